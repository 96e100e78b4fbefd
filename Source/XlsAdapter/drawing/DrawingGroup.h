#pragma once
// One drawing-group tree of a workbook: the MSODRAWINGGROUP data (the shape-id clusters, the
// picture store, the default properties) or the header/footer picture group of HFPicture records,
// whose every record opens with a 14-byte prefix. It is read into the record tree when the globals
// are loaded and written back split over records of at most 8224 data bytes.

#include <cstdint>
#include <memory>

#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/drawing/EscherCaches.h"
#include "XlsAdapter/drawing/EscherRecord.h"

namespace Vexilo {

class TBaseRecordLoader;
class TEscherBStoreRecord;
class TEscherDggRecord;

constexpr int32_t kDrawingGroupRecordId = 0x00EB;
constexpr int32_t kDrawingRecordId = 0x00EC;
constexpr int32_t kHeaderImageRecordId = 0x0866;

class TDrawingGroup {
 public:
  // 0x00EB for the drawing group, 0x0866 for the header/footer pictures (with their prefix).
  explicit TDrawingGroup(int32_t recordId);
  ~TDrawingGroup();
  TDrawingGroup(const TDrawingGroup&) = delete;
  TDrawingGroup& operator=(const TDrawingGroup&) = delete;

  int32_t RecordId() const { return recordId_; }
  const TBytes& Header() const { return header_; }
  TEscherContainerRecord* Container() const { return container_.get(); }
  TEscherDwgGroupCache* GroupCache() const { return groupCache_.get(); }
  TEscherDwgCache* DrawingCache() const { return drawingCache_.get(); }

  void Clear();
  // Drops the tree when its drawing-group record counts no drawing.
  void RemoveIfEmpty();
  // Reads the tree from the first record and, through the loader, from the records of the same id
  // that follow. XlsErr 4 for a second load or a record of another id in between.
  void LoadFromStream(TBaseRecordLoader* loader, TxBaseRecord& first);
  void SaveToStream(IDataStream& stream, TSaveData* saveData) const;
  // The bytes SaveToStream writes (BIFF headers included); 0 without a tree.
  int64_t TotalSize() const;
  // Creates what a group needs to take drawings: the container with a drawing-group record, a
  // picture store, the default property table and the split-menu colours.
  void EnsureDwgGroup();
  // Every picture-store entry gets its 1-based position as the number tables refer to it by.
  void RenumberBlips();
  TEscherBStoreRecord* GetBlipStore() const { return groupCache_->BStore; }
  TEscherDggRecord* GetDggRecord() const { return groupCache_->Dgg; }

 private:
  int32_t recordId_;
  TBytes header_;  // the prefix of every record: 14 bytes for HFPicture records, none otherwise
  // Declared before the tree: records leave the caches as the tree is freed.
  std::unique_ptr<TEscherDwgGroupCache> groupCache_;
  std::unique_ptr<TEscherDwgCache> drawingCache_;
  std::unique_ptr<TEscherContainerRecord> container_;
};

}  // namespace Vexilo
