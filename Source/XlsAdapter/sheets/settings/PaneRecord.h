#pragma once
// PANE (0x41): split or frozen panes. X and Y are the positions of the vertical and horizontal
// splits (columns left of and rows above the split when frozen), TopRow and LeftCol the first cell
// of the lower and right panes. Panes: 0 lower right, 1 upper right, 2 lower left, 3 upper left.

#include <cstdint>
#include <memory>

#include "XlsAdapter/records/BaseRecord.h"
#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

struct TXlsCellRange;

inline constexpr int32_t kPaneRecordId = 0x41;

class TPaneRecord : public TBaseRecord {
 public:
  TPaneRecord() = default;
  TPaneRecord(int32_t id, const TBytes& data);

  int32_t Id = kPaneRecordId;
  int32_t Y = 0;
  int32_t X = 0;
  int32_t TopRow = 0;
  int32_t LeftCol = 0;
  int32_t ActivePane = 0;

  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo*) const override { return Clone(); }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TPaneRecord>(*this); }
  int32_t GetId() const override { return Id; }
  // XlsErr 49 / 50 when TopRow / LeftCol lie beyond the file's limits.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  void SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const override;
  int64_t TotalSize() const override { return 14; }
  int64_t TotalSizeNoHeaders() const override { return 10; }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;

  // The pane the splits make active: lower right with both, lower left with only a horizontal split,
  // upper right with only a vertical one, upper left with none.
  int32_t DefaultActivePane() const;
  bool PaneExists(int32_t pane) const;
  // Moves an active pane the splits do not provide to one they do.
  void FixActivePane();
  // Frozen panes follow whole rows or columns inserted (positive counts) or deleted (negative) above
  // or left of the split; a deletion never moves the split above the first deleted row or column.
  void ArrangeInsert(const TXlsCellRange& range, int32_t rowCount, bool frozen, int32_t colCount);
};

}  // namespace Vexilo
