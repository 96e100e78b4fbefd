#pragma once
// The ranges of a range-based sheet item (merged cells, conditional formats, data validation), their
// BIFF8 form (a count word and 8-byte ranges, split over several records when there are many) and
// the arithmetic that keeps them right when rows and columns are inserted, deleted, copied or moved.
// Rows and columns are 0-based; ranges may reach the engine's limits (row 1048575, column 16383).

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/cells/XlsCellRange.h"
#include "XlsAdapter/records/ExcelRange.h"

namespace Vexilo {

class IDataStream;
class TSaveData;
class TSheetInfo;
class TxBaseRecord;

class TRangeValuesList {
 public:
  // allowJoin: Add joins touching ranges and single cells are normal ranges; when clear, ranges are
  // appended as they come and a piece that becomes a single cell is removed (merged cells).
  // biff8Limits: ranges reaching the BIFF8 last row or column mean the engine's (conditional
  // formats, data validation); when clear, ranges beyond the BIFF8 limits cannot be written.
  TRangeValuesList(int32_t rangesPerRecord, bool allowJoin, bool biff8Limits);
  virtual ~TRangeValuesList();
  TRangeValuesList(const TRangeValuesList&) = delete;
  TRangeValuesList& operator=(const TRangeValuesList&) = delete;

  const int32_t RangesPerRecord;
  const bool AllowJoin;
  const bool Biff8Limits;

  int32_t Count() const { return static_cast<int32_t>(ranges_.size()); }
  TExcelRange* GetItem(int32_t index) const;
  void Delete(int32_t index);
  void AddRaw(std::unique_ptr<TExcelRange> range) { ranges_.push_back(std::move(range)); }
  // With AllowJoin, grows the last range that has the same columns and touching rows (or the same
  // rows and touching columns) instead of appending; at most one join per add.
  void Add(std::unique_ptr<TExcelRange> range);
  void CopyFrom(const TRangeValuesList& source);
  virtual void Clear() { ranges_.clear(); }

  // A count word, then the ranges, from startOffset of the body (across its continuations).
  void Load(const TxBaseRecord& record, int64_t startOffset);
  // Writes the count word and the ranges of record recordIndex; the caller writes the header and
  // whatever comes before the count.
  void SaveToStreamR(IDataStream& stream, TSaveData* saveData, int32_t recordIndex) const;
  // The same over the ranges that lie completely inside cellRange (countInside of them).
  void SaveRangeToStreamR(IDataStream& stream, TSaveData* saveData, const TXlsCellRange& cellRange,
                          int32_t countInside, int32_t recordIndex) const;
  // Records, headers and count words included, with `extra` bytes per record before the count.
  int64_t TotalSizeR(int32_t rangeCount, int32_t extra) const;
  int32_t RepeatCountR(int32_t rangeCount) const;
  // Body size of record recordIndex: its ranges, the count word and `extra`.
  int64_t RecordSizeR(int32_t recordIndex, int32_t rangeCount, int32_t extra) const;
  int32_t CountRangeRecords(const TXlsCellRange& cellRange) const;
  // The next index after `index` whose range lies inside cellRange, -1 when none.
  int32_t NextRangeInside(const TXlsCellRange& cellRange, int32_t index) const;

  // Removes every range that intersects the new one and grows the new one to cover them; nothing
  // for an invalid range or a single cell.
  void PreAddNewRange(int32_t& firstRow, int32_t& firstCol, int32_t& lastRow, int32_t& lastCol);
  // Appends the range unless it is invalid or a single cell.
  void AddNewRange(int32_t firstRow, int32_t firstCol, int32_t lastRow, int32_t lastCol);
  // Cuts away the parts of the ranges inside block; true when anything was removed.
  bool ClearRange(const TXlsCellRange& block);
  // The first range's top-left corner, moved by any later range that starts further left or higher;
  // false when the list is empty.
  bool GetTopLeftCorner(int32_t& row, int32_t& col) const;

  // block is the inserted band (rowCount or colCount copies of its height or width); negative counts
  // delete it.
  void ArrangeInsertRange(const TXlsCellRange& block, int32_t rowCount, const TSheetInfo* sheetInfo,
                          int32_t colCount);
  // Moves what lies in block to (destRow, destCol) and cuts away what lay under the destination;
  // only for the sheet where the move happens (the sheet info's SheetIndex and DestIndex agree).
  void ArrangeMoveRange(const TXlsCellRange& block, int32_t destRow, const TSheetInfo& sheetInfo, int32_t destCol);
  // Copies the ranges inside the block for an insertion with colCopies and rowCopies copies.
  void CopyRangesInBlock(const TXlsCellRange& sourceBlock, int32_t destRow, int32_t colCopies, int32_t rowCopies,
                         int32_t destCol);
  // Ranges that overlap copied cells grow over the inserted copies or get copies of their
  // overlapping part; bounds covers every range grown or created (null when none).
  void InsertAndCopyRange(const TXlsCellRange& sourceBlock, int32_t destRow, TXlsCellRange& bounds,
                          int32_t colCount, int32_t rowCount, int32_t destCol);

 private:
  // A piece split off a range: appended, and dropped again when it is a single cell and the list
  // does not keep single cells.
  void AppendPiece(std::unique_ptr<TExcelRange> piece);
  // Deletes the range at index when it is empty, or a single cell that the list does not keep;
  // true when it was deleted.
  bool DropIfVoid(int32_t index);
  void CutOutside(int32_t index, const TXlsCellRange& block);
  // rows: the insertion along rows (columns across), else along columns.
  void ArrangeInsertAxis(const TXlsCellRange& block, int32_t count, bool rows);
  void InsertAndCopyAxis(const TXlsCellRange& block, int32_t destRow, int32_t destCol, int32_t copies,
                         TXlsCellRange& bounds, bool rows);

  std::vector<std::unique_ptr<TExcelRange>> ranges_;
};

}  // namespace Vexilo
