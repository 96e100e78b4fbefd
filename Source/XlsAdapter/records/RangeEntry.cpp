/*
 * Passes changes of the sheet's cells on to the item's list of ranges and does nothing while the
 * item has no list. Inserting and deleting both end in ArrangeInsertRange, and moving ends in
 * ArrangeMoveRange, so a subclass that overrides one of these two also changes the operations
 * built on it.
 */
#include "XlsAdapter/records/RangeEntry.h"

namespace Vexilo {

std::unique_ptr<TRangeEntry> TRangeEntry::DoCopyTo(const TSheetInfo*) const {
  std::unique_ptr<TRangeEntry> copy = Clone();
  if (RangeValuesList) {
    const TRangeValuesList& source = *RangeValuesList;
    // The copy gets a new list with the source's settings, since CopyFrom appends ranges and
    // leaves the settings alone.
    copy->RangeValuesList =
        std::make_unique<TRangeValuesList>(source.RangesPerRecord, source.AllowJoin, source.Biff8Limits);
    copy->RangeValuesList->CopyFrom(source);
  }
  return copy;
}

void TRangeEntry::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, const TSheetInfo* sheetInfo,
                                     int32_t colCount) {
  if (RangeValuesList) RangeValuesList->ArrangeInsertRange(range, rowCount, sheetInfo, colCount);
}

void TRangeEntry::ArrangeMoveRange(const TXlsCellRange& range, int32_t destRow, const TSheetInfo& sheetInfo,
                                   int32_t destCol) {
  if (RangeValuesList) RangeValuesList->ArrangeMoveRange(range, destRow, sheetInfo, destCol);
}

void TRangeEntry::InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, const TSheetInfo* sheetInfo,
                                     int32_t insertMode, int32_t, int32_t colCount, int32_t rowCount,
                                     int32_t destCol) {
  if (insertMode == 0 || insertMode == 1) return;
  ArrangeInsertRange(sourceRange.OffsetToForInsertMode(destRow, destCol, insertMode), rowCount, sheetInfo, colCount);
}

void TRangeEntry::DeleteRange(const TXlsCellRange& range, int32_t rowCount, const TSheetInfo* sheetInfo,
                              int32_t colCount) {
  // A deletion is an insertion with negative counts: deleting rows 5 to 7 once arrives as rowCount
  // -1 and shifts later rows by -3.
  ArrangeInsertRange(range, -rowCount, sheetInfo, -colCount);
}

void TRangeEntry::MoveRange(const TXlsCellRange& range, int32_t destRow, const TSheetInfo& sheetInfo, int32_t destCol) {
  ArrangeMoveRange(range, destRow, sheetInfo, destCol);
}

}  // namespace Vexilo
