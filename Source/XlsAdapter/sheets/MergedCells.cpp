/*
 * Stores merged blocks as 0-based inclusive ranges in a RangeValuesList and reads, writes,
 * searches and edits them there. Merging takes two calls: PreMerge removes the blocks the new one
 * meets and grows it over them, then MergeCells appends the grown block. The size methods use the
 * same counts and empty checks as the save methods, so both must change together.
 */
#include "XlsAdapter/sheets/MergedCells.h"

#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

TMergedCells::TMergedCells() {
  RangeValuesList = std::make_unique<TRangeValuesList>(RangesPerRecord, false, false);
}

void TMergedCells::LoadFromStream(const TxBaseRecord& record) {
  Clear();
  RangeValuesList->Load(record, 0);
}

void TMergedCells::SaveToStream(IDataStream& stream, TSaveData* saveData) const {
  // The blocks are split over records of at most RangesPerRecord, each with its own header: 1000
  // blocks make one record of 513 and one of 487.
  const int32_t count = MergedCount();
  if (count == 0) return;
  for (int32_t k = 0; k < RangeValuesList->RepeatCountR(count); ++k) {
    stream.WriteHeader(kMergedCellsRecordId, uint16_t(RangeValuesList->RecordSizeR(k, count, 0)));
    RangeValuesList->SaveToStreamR(stream, saveData, k);
  }
}

void TMergedCells::SaveRangeToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange& cellRange) const {
  // Counted first, because the number of records and their sizes depend on the blocks inside
  // cellRange, not on the whole list.
  const int32_t inside = RangeValuesList->CountRangeRecords(cellRange);
  if (inside == 0) return;
  for (int32_t k = 0; k < RangeValuesList->RepeatCountR(inside); ++k) {
    stream.WriteHeader(kMergedCellsRecordId, uint16_t(RangeValuesList->RecordSizeR(k, inside, 0)));
    RangeValuesList->SaveRangeToStreamR(stream, saveData, cellRange, inside, k);
  }
}

int64_t TMergedCells::TotalSize() const {
  const int32_t count = MergedCount();
  return count == 0 ? 0 : RangeValuesList->TotalSizeR(count, 0);
}

int64_t TMergedCells::TotalRangeSize(const TXlsCellRange& cellRange) const {
  const int32_t inside = RangeValuesList->CountRangeRecords(cellRange);
  return inside == 0 ? 0 : RangeValuesList->TotalSizeR(inside, 0);
}

void TMergedCells::InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, const TSheetInfo* sheetInfo,
                                      int32_t insertMode, int32_t copyMode, int32_t colCount, int32_t rowCount,
                                      int32_t destCol) {
  // Runs before the copying, so that the insertion does not shift the new copies too.
  TRangeEntry::InsertAndCopyRange(sourceRange, destRow, sheetInfo, insertMode, copyMode, colCount, rowCount, destCol);
  if (copyMode != 2) RangeValuesList->CopyRangesInBlock(sourceRange, destRow, colCount, rowCount, destCol);
}

TXlsCellRange TMergedCells::MergedCell(int32_t index) const {
  const TExcelRange& r = *RangeValuesList->GetItem(index);
  // Stored rows 2 to 3 come out as 3 to 4; CheckCell, by contrast, returns the stored numbers.
  return TXlsCellRange::Create(r.R1 + 1, r.C1 + 1, r.R2 + 1, r.C2 + 1);
}

bool TMergedCells::CheckCell(int32_t row, int32_t col, TXlsCellRange& range) const {
  for (int32_t i = 0; i < MergedCount(); ++i) {
    const TExcelRange& r = *RangeValuesList->GetItem(i);
    if (r.R1 <= row && row <= r.R2 && r.C1 <= col && col <= r.C2) {
      range = TXlsCellRange::Create(r.R1, r.C1, r.R2, r.C2);
      return true;
    }
  }
  return false;
}

void TMergedCells::PreMerge(int32_t& firstRow, int32_t& firstCol, int32_t& lastCol, int32_t& lastRow) {
  // The list takes lastRow before lastCol, the reverse of this signature; all are int32_t, so a
  // mix-up would compile.
  RangeValuesList->PreAddNewRange(firstRow, firstCol, lastRow, lastCol);
}

void TMergedCells::MergeCells(int32_t firstRow, int32_t firstCol, int32_t lastCol, int32_t lastRow) {
  RangeValuesList->AddNewRange(firstRow, firstCol, lastRow, lastCol);
}

template <class TTest>
void TMergedCells::DeleteWhere(TTest test) {
  // Goes from the end because Delete closes the gap: going up, deleting entry 2 would bring entry
  // 3 into its place and skip it.
  for (int32_t i = MergedCount() - 1; i >= 0; --i)
    if (test(*RangeValuesList->GetItem(i))) RangeValuesList->Delete(i);
}

void TMergedCells::UnMergeCells(int32_t firstRow, int32_t firstCol, int32_t lastCol, int32_t lastRow) {
  DeleteWhere([&](const TExcelRange& r) {
    return r.R1 == firstRow && r.C1 == firstCol && r.R2 == lastRow && r.C2 == lastCol;
  });
}

void TMergedCells::DeleteRangesInside(int32_t firstRow, int32_t firstCol, int32_t lastCol, int32_t lastRow) {
  DeleteWhere([&](const TExcelRange& r) {
    return r.R1 >= firstRow && r.R2 <= lastRow && r.C1 >= firstCol && r.C2 <= lastCol;
  });
}

void TMergedCells::DeleteRangesIntersecting(int32_t firstRow, int32_t firstCol, int32_t lastCol, int32_t lastRow) {
  DeleteWhere([&](const TExcelRange& r) {
    // Ends are inclusive: rows 2 to 4 meet rows 4 to 6, as 2 <= 6 and 4 >= 4. The whole block
    // goes, not just the shared cells.
    return r.R1 <= lastRow && r.R2 >= firstRow && r.C1 <= lastCol && r.C2 >= firstCol;
  });
}

}  // namespace Vexilo
