#pragma once
// The hyperlinks of a worksheet, written in the order of their top-left cells. They follow inserted,
// deleted, moved and copied cells: a link moves when the change spans all of its columns (rows
// inserted or deleted) or all of its rows (columns); a link inside a deleted area goes, and one that
// a deletion cuts keeps what lies outside the deleted area.

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/cells/XlsCellRange.h"
#include "XlsAdapter/sheets/HLinkRecord.h"

namespace Vexilo {

class IDataStream;
class TSaveData;
class TSheetInfo;

class THLinkList {
 public:
  int32_t Count() const { return static_cast<int32_t>(links_.size()); }
  THLinkRecord& GetItem(int32_t index) const;
  THLinkRecord& operator[](int32_t index) const { return GetItem(index); }
  int32_t Add(std::unique_ptr<THLinkRecord> link);
  void Delete(int32_t index);
  void Clear() { links_.clear(); }
  // By first row, then first column; links on the same cell keep no particular order.
  void Sort();

  // Copies for another sheet; XlsErr 0 onto itself.
  void CopyFrom(const THLinkList& other, const TSheetInfo* sheetInfo);
  // Copies of the other list's links that lie inside the range, moved by the offsets.
  void CopyRangeFrom(const THLinkList* other, const TXlsCellRange& range, const TSheetInfo* sheetInfo,
                     int32_t colOffset, int32_t rowOffset);

  // Every link (range null), or the links that share a cell with the range, in sorted order.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange* range) const;
  int64_t TotalSize(const TXlsCellRange* range) const;

  // rowCount and colCount copies of the source block inserted at the destination (one of them 0);
  // unless copyMode is 2 the links inside the source are copied into the inserted cells.
  void InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t insertMode, const TSheetInfo* sheetInfo,
                          int32_t copyMode, int32_t rowCount, int32_t colCount, int32_t destRow, int32_t destCol);
  // What InsertAndCopyRange refuses for links pushed off the sheet (XlsErr 49, 50), checked without
  // changing anything: rowCount or colCount copies of the block inserted at its top or left.
  void CheckInsert(const TXlsCellRange& block, int32_t rowCount, int32_t colCount) const;
  // rowCount (or colCount) times the block's rows (columns) deleted.
  void DeleteRange(const TXlsCellRange& block, int32_t rowCount, const TSheetInfo* sheetInfo, int32_t colCount);
  void MoveRange(const TXlsCellRange& block, int32_t newRow, const TSheetInfo* sheetInfo, int32_t newCol);
  // Removes the links that lie inside the block.
  void ClearRange(const TXlsCellRange& block);

 private:
  std::vector<const THLinkRecord*> Sorted(const TXlsCellRange* range) const;
  std::vector<std::unique_ptr<THLinkRecord>> links_;
};

}  // namespace Vexilo
