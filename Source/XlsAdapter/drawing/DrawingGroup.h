#pragma once
// One drawing-group tree of a workbook: the MSODRAWINGGROUP data (the shape-id clusters, the
// picture store, the default properties) or the header/footer picture group of HFPicture records,
// whose every record opens with a 14-byte prefix. It is read into the record tree when the globals
// are loaded and written back split over records of at most 8224 data bytes.

#include <cstdint>
#include <memory>
#include <vector>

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
  // A sheet's drawing read while the file brought no drawing group: the group is made for it (and
  // written with the workbook) and keeps the drawing's id and the clusters of its shape ids, so that
  // new drawings and shapes take others. Nothing for a group read from the file or made before.
  void AdoptLoadedDrawing(int32_t drawingId, const std::vector<int64_t>& shapeIds);
  // Every picture-store entry gets its 1-based position as the number tables refer to it by.
  void RenumberBlips();
  TEscherBStoreRecord* GetBlipStore() const { return groupCache_->BStore; }
  TEscherDggRecord* GetDggRecord() const { return groupCache_->Dgg; }

 private:
  int32_t recordId_;
  bool adopting_ = false;  // made for drawings read without a group
  TBytes header_;  // the prefix of every record: 14 bytes for HFPicture records, none otherwise
  // Declared before the tree: records leave the caches as the tree is freed.
  std::unique_ptr<TEscherDwgGroupCache> groupCache_;
  std::unique_ptr<TEscherDwgCache> drawingCache_;
  std::unique_ptr<TEscherContainerRecord> container_;
};

}  // namespace Vexilo
