/*
 * Owns the workbook's sheets and spreads block edits over them. An insertion, deletion or move
 * runs first on the sheet at info.SheetIndex, which may refuse by throwing; only when it returns
 * do the other sheets adjust what refers to the changed block, so a refusal leaves them untouched.
 * A bad index raises ERangeError, except in DeleteSheets, which ignores it.
 */
#include "XlsAdapter/sheets/SheetList.h"

#include <algorithm>

#include "Core/base/VexiloException.h"
#include "XlsAdapter/records/SheetInfo.h"

namespace Vexilo {

void TSheetList::RaiseRangeError() { throw ERangeError(u"Range check error"); }

int32_t TSheetList::Add(std::unique_ptr<TSheet> sheet) {
  sheets_.push_back(std::move(sheet));
  return Count() - 1;
}

void TSheetList::Insert(int32_t index, std::unique_ptr<TSheet> sheet) {
  if (index < 0 || index > Count()) throw ERangeError(u"Range check error");
  sheets_.insert(sheets_.begin() + index, std::move(sheet));
}

void TSheetList::TakeOver(TSheetList& other) {
  // Without this test the clear below would free the very sheets to be kept.
  if (&other == this) return;
  // Freed first: the sheets being replaced must go while the globals they refer to still exist.
  sheets_.clear();
  sheets_ = std::move(other.sheets_);
  other.sheets_.clear();
}

void TSheetList::SetItem(int32_t index, std::unique_ptr<TSheet> sheet) {
  // Called for its range check alone: a bad index throws before the old sheet is touched.
  GetItem(index);
  sheets_[size_t(index)] = std::move(sheet);
}

void TSheetList::DeleteSheets(int32_t index, int32_t count) {
  if (index < 0 || index > Count() || count <= 0) return;
  // With 5 sheets, index 3 and count 10 this gives min(10, 2) = 2; an index equal to Count()
  // erases nothing.
  const int32_t n = std::min(count, Count() - index);
  sheets_.erase(sheets_.begin() + index, sheets_.begin() + index + n);
}

int32_t TSheetList::IndexOf(const TSheet* sheet) const {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (sheets_[size_t(i)].get() == sheet) return i;
  return -1;
}

void TSheetList::InsertAndCopyRange(const TXlsCellRange& range, int32_t destRow, const TSheetInfo& info,
                                    int32_t insertMode, int32_t copyMode, int32_t colCount, int32_t rowCount,
                                    int32_t destCol, const IChangedSheetTest* sheets) {
  GetItem(info.SheetIndex)
      ->InsertAndCopyRange(range, destRow, info, insertMode, copyMode, colCount, rowCount, destCol, sheets);
  if (insertMode == 0 || insertMode == 1) return;  // nothing moved
  // rowCount and colCount count copies of the block, not lines: a 2-row block with rowCount 3
  // makes room for 6 rows.
  const TXlsCellRange inserted = range.OffsetToForInsertMode(destRow, destCol, insertMode);
  for (int32_t i = 0; i < Count(); ++i)
    if (i != info.SheetIndex) GetItem(i)->ArrangeInsertRange(inserted, rowCount, colCount, sheets);
}

void TSheetList::DeleteRange(const TXlsCellRange& range, int32_t rowShift, const TSheetInfo& info, int32_t colShift,
                             const IChangedSheetTest* sheets) {
  GetItem(info.SheetIndex)->DeleteRange(range, rowShift, info, colShift, sheets);
  // Negative counts turn the insertion rewrite into a deletion; a 3-row range with rowShift 1
  // takes out 3 rows.
  for (int32_t i = 0; i < Count(); ++i)
    if (i != info.SheetIndex) GetItem(i)->ArrangeInsertRange(range, -rowShift, -colShift, sheets);
}

void TSheetList::MoveRange(const TXlsCellRange& range, int32_t newRow, const TSheetInfo& info, int32_t newCol,
                           const IChangedSheetTest* sheets) {
  GetItem(info.SheetIndex)->MoveRange(range, newRow, info, newCol, sheets);
  for (int32_t i = 0; i < Count(); ++i)
    if (i != info.SheetIndex) GetItem(i)->ArrangeMoveRange(range, newRow, newCol, sheets);
}

}  // namespace Vexilo
