/*
 * Keeps a list of cell ranges in step with its sheet: it loads and saves them in records of
 * limited length, and splits, shifts, drops or copies them as cells are inserted, deleted, moved
 * or cleared. Row and column insertions share one implementation that reaches the coordinates
 * through a TAxis. Pieces split off a range go to the end of the list, so the loops that split run
 * from the end down and do not visit the new pieces.
 */
#include "XlsAdapter/records/RangeValuesList.h"

#include <algorithm>

#include "Core/base/EngineLimits.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/BaseRecordLoader.h"
#include "XlsAdapter/records/RecordBytes.h"
#include "XlsAdapter/records/SheetInfo.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

namespace {

// One direction of the range arithmetic: along rows (with columns across), or along columns.
struct TAxis {
  // Pointers to members, so that r.*a.First reads R1 when working along rows and C1 when working
  // along columns.
  int32_t TExcelRange::*First;
  int32_t TExcelRange::*Last;
  int32_t TExcelRange::*CrossFirst;
  int32_t TExcelRange::*CrossLast;
  int32_t TXlsCellRange::*BlockFirst;
  int32_t TXlsCellRange::*BlockLast;
  int32_t TXlsCellRange::*BlockCrossFirst;
  int32_t TXlsCellRange::*BlockCrossLast;
  int32_t Max;
  int32_t CrossMax;
};

const TAxis kRows{&TExcelRange::R1, &TExcelRange::R2, &TExcelRange::C1, &TExcelRange::C2,
                  &TXlsCellRange::Top, &TXlsCellRange::Bottom, &TXlsCellRange::Left, &TXlsCellRange::Right,
                  MaxRowIndex(), MaxColumnIndex()};
const TAxis kCols{&TExcelRange::C1, &TExcelRange::C2, &TExcelRange::R1, &TExcelRange::R2,
                  &TXlsCellRange::Left, &TXlsCellRange::Right, &TXlsCellRange::Top, &TXlsCellRange::Bottom,
                  MaxColumnIndex(), MaxRowIndex()};

const TAxis& AxisOf(bool rows) { return rows ? kRows : kCols; }

bool RangeInsideBlock(const TExcelRange& r, const TXlsCellRange& block) {
  return r.R1 >= block.Top && r.R2 <= block.Bottom && r.C1 >= block.Left && r.C2 <= block.Right;
}

bool Intersects(const TExcelRange& r, const TXlsCellRange& block) {
  return r.R1 <= block.Bottom && r.R2 >= block.Top && r.C1 <= block.Right && r.C2 >= block.Left;
}

// The limits are inclusive indexes. A single cell is valid here; callers that do not want one test
// for it themselves.
bool Invalid(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  return r1 < 0 || r2 < r1 || r2 > MaxRowIndex() || c1 < 0 || c2 < c1 || c2 > MaxColumnIndex();
}

// ArrangeInsertAxis marks a range of which nothing is left by setting its last position just
// before its first.
bool Empty(const TExcelRange& r) { return r.R2 < r.R1 || r.C2 < r.C1; }

int32_t Clamp(int64_t value, int64_t low, int64_t high) {
  // std::clamp requires low <= high, so high is raised to low when needed and low wins. The 64-bit
  // arguments let callers add a large shift without overflow before the result is cut to the
  // limits.
  return static_cast<int32_t>(std::clamp(value, low, std::max(low, high)));
}

// A clone of the range whose `field` is set to value.
std::unique_ptr<TExcelRange> CloneWith(const TExcelRange& r, int32_t TExcelRange::*field, int32_t value) {
  std::unique_ptr<TExcelRange> piece = r.Clone();
  (*piece).*field = value;
  return piece;
}

// Moves a range by whole rows and columns, within the engine's limits.
void Offset(TExcelRange& r, int64_t rows, int64_t cols) {
  r.R1 = Clamp(r.R1 + rows, 0, MaxRowIndex());
  r.R2 = Clamp(r.R2 + rows, 0, MaxRowIndex());
  r.C1 = Clamp(r.C1 + cols, 0, MaxColumnIndex());
  r.C2 = Clamp(r.C2 + cols, 0, MaxColumnIndex());
}

void Extend(TXlsCellRange& bounds, const TExcelRange& r) {
  // Bounds without a value have no corners to compare with, so the first range is taken whole.
  if (!bounds.HasValue) {
    bounds = TXlsCellRange::Create(r.R1, r.C1, r.R2, r.C2);
    return;
  }
  bounds.Top = std::min(bounds.Top, r.R1);
  bounds.Left = std::min(bounds.Left, r.C1);
  bounds.Bottom = std::max(bounds.Bottom, r.R2);
  bounds.Right = std::max(bounds.Right, r.C2);
}
}  // namespace

// At least one range per record, because RepeatCountR divides by this number.
TRangeValuesList::TRangeValuesList(int32_t rangesPerRecord, bool allowJoin, bool biff8Limits)
    : RangesPerRecord(std::max(rangesPerRecord, 1)), AllowJoin(allowJoin), Biff8Limits(biff8Limits) {}

TRangeValuesList::~TRangeValuesList() = default;

TExcelRange* TRangeValuesList::GetItem(int32_t index) const {
  if (index < 0 || index >= Count()) throw ERangeError(u"Range check error");
  return ranges_[index].get();
}

void TRangeValuesList::Delete(int32_t index) {
  // Called for its range check alone; the result is not needed.
  GetItem(index);
  ranges_.erase(ranges_.begin() + index);
}

// In a joining list, a range that spans the same columns (or rows) as an existing one and overlaps
// or touches it is merged into that one: rows 1-3 and 4-6 of the same columns become rows 1-6. The
// existing range keeps its place and the new object is discarded. The widened range is not
// compared with the others again.
void TRangeValuesList::Add(std::unique_ptr<TExcelRange> range) {
  if (AllowJoin) {
    TExcelRange& n = *range;
    for (int32_t i = Count() - 1; i >= 0; --i) {
      TExcelRange& e = *ranges_[i];
      const bool sameCols = e.C1 == n.C1 && e.C2 == n.C2 && e.R2 + 1 >= n.R1 && n.R2 + 1 >= e.R1;
      const bool sameRows = e.R1 == n.R1 && e.R2 == n.R2 && e.C2 + 1 >= n.C1 && n.C2 + 1 >= e.C1;
      if (!sameCols && !sameRows) continue;
      e.R1 = std::min(e.R1, n.R1);
      e.R2 = std::max(e.R2, n.R2);
      e.C1 = std::min(e.C1, n.C1);
      e.C2 = std::max(e.C2, n.C2);
      return;
    }
  }
  ranges_.push_back(std::move(range));
}

void TRangeValuesList::CopyFrom(const TRangeValuesList& source) {
  // The loop below appends to this list while it walks the source, so the two must be different
  // lists.
  if (&source == this) RaiseXlsError(XlsErr::InternalError);
  ranges_.reserve(ranges_.size() + source.ranges_.size());
  // The clones are pushed directly rather than through Add, so ranges are not joined and keep the
  // source's order.
  for (const auto& r : source.ranges_) ranges_.push_back(r->Clone());
}

void TRangeValuesList::Load(const TxBaseRecord& record, int64_t startOffset) {
  const TxBaseRecord* current = &record;
  int64_t position = startOffset;
  uint8_t countBytes[2];
  ReadRecordBytes(current, position, countBytes);
  const int32_t count = GetUInt16At(countBytes, 0);
  // One range at a time: the count comes from the file and is not trusted for an allocation.
  for (int32_t i = 0; i < count; ++i) {
    uint8_t bytes[8];
    ReadRecordBytes(current, position, bytes);
    auto range = std::make_unique<TExcelRange>();
    range->Load(bytes, Biff8Limits);
    AddRaw(std::move(range));
  }
}

int32_t TRangeValuesList::RepeatCountR(int32_t rangeCount) const {
  // Rounds up: with 100 ranges per record, 100 ranges take one record and 101 take two. An empty
  // list still counts as one record.
  return rangeCount <= 0 ? 1 : (rangeCount - 1) / RangesPerRecord + 1;
}

int64_t TRangeValuesList::RecordSizeR(int32_t recordIndex, int32_t rangeCount, int32_t extra) const {
  // The product is taken in 64 bits, and a record index past the last range gives 0 ranges instead
  // of a negative number.
  const int64_t inRecord = std::clamp<int64_t>(rangeCount - int64_t(recordIndex) * RangesPerRecord, 0, RangesPerRecord);
  // 8 bytes for each range, 2 for the count word, and what the caller writes besides. The 4 bytes
  // of the record header are not included here, while TotalSizeR counts them for each record.
  return 8 * inRecord + extra + 2;
}

int64_t TRangeValuesList::TotalSizeR(int32_t rangeCount, int32_t extra) const {
  return int64_t(RepeatCountR(rangeCount)) * (extra + 6) + 8 * int64_t(std::max(rangeCount, 0));
}

void TRangeValuesList::SaveToStreamR(IDataStream& stream, TSaveData*, int32_t recordIndex) const {
  const int32_t first = recordIndex * RangesPerRecord;
  // The last record takes what remains: with 250 ranges and 100 per record, record 2 starts at
  // range 200 and writes 50.
  const int32_t count = std::clamp(Count() - first, 0, RangesPerRecord);
  stream.Write16(static_cast<uint16_t>(count));
  uint8_t bytes[8];
  for (int32_t i = first; i < first + count; ++i) {
    ranges_[i]->Save(Biff8Limits, bytes);
    stream.WriteMem(bytes, 8);
  }
}

// countInside has to be the number of ranges inside this same cellRange, as CountRangeRecords
// gives it, since the count word is written before the ranges are looked up.
void TRangeValuesList::SaveRangeToStreamR(IDataStream& stream, TSaveData*, const TXlsCellRange& cellRange,
                                          int32_t countInside, int32_t recordIndex) const {
  const int32_t first = recordIndex * RangesPerRecord;
  const int32_t count = std::clamp(countInside - first, 0, RangesPerRecord);
  stream.Write16(static_cast<uint16_t>(count));
  int32_t index = -1;
  // Earlier records hold the first ranges that lie inside the block. Their positions in the list
  // are not known, so they are found again by walking from the start.
  for (int32_t skipped = 0; skipped < first; ++skipped) index = NextRangeInside(cellRange, index);
  uint8_t bytes[8];
  for (int32_t written = 0; written < count; ++written) {
    index = NextRangeInside(cellRange, index);
    if (index < 0) RaiseXlsError(XlsErr::InternalError);
    ranges_[index]->Save(Biff8Limits, bytes);
    stream.WriteMem(bytes, 8);
  }
}

int32_t TRangeValuesList::CountRangeRecords(const TXlsCellRange& cellRange) const {
  return static_cast<int32_t>(
      std::count_if(ranges_.begin(), ranges_.end(), [&](const auto& r) { return RangeInsideBlock(*r, cellRange); }));
}

// Searches after index, so -1 starts at the beginning and each result can be passed back in to get
// the next one.
int32_t TRangeValuesList::NextRangeInside(const TXlsCellRange& cellRange, int32_t index) const {
  for (int32_t i = std::max(index + 1, 0); i < Count(); ++i)
    if (RangeInsideBlock(*ranges_[i], cellRange)) return i;
  return -1;
}

// Widens the caller's corners to take in the ranges they meet and removes those ranges from the
// list. The caller has to add the widened range afterwards, for example with AddNewRange, or the
// absorbed ranges are lost.
void TRangeValuesList::PreAddNewRange(int32_t& firstRow, int32_t& firstCol, int32_t& lastRow, int32_t& lastCol) {
  if (Invalid(firstRow, firstCol, lastRow, lastCol) || (firstRow == lastRow && firstCol == lastCol)) return;
  for (int32_t i = Count() - 1; i >= 0; --i) {
    const TExcelRange& r = *ranges_[i];
    // The block is rebuilt on each turn, because a range absorbed earlier may have widened the
    // corners enough to meet this one.
    if (!Intersects(r, TXlsCellRange::Create(firstRow, firstCol, lastRow, lastCol))) continue;
    firstRow = std::min(firstRow, r.R1);
    firstCol = std::min(firstCol, r.C1);
    lastRow = std::max(lastRow, r.R2);
    lastCol = std::max(lastCol, r.C2);
    ranges_.erase(ranges_.begin() + i);
  }
}

void TRangeValuesList::AddNewRange(int32_t firstRow, int32_t firstCol, int32_t lastRow, int32_t lastCol) {
  if (Invalid(firstRow, firstCol, lastRow, lastCol) || (firstRow == lastRow && firstCol == lastCol)) return;
  AddRaw(std::make_unique<TExcelRange>(firstRow, firstCol, lastRow, lastCol));
}

bool TRangeValuesList::GetTopLeftCorner(int32_t& row, int32_t& col) const {
  for (int32_t i = 0; i < Count(); ++i) {
    const TExcelRange& r = *ranges_[i];
    if (i == 0 || r.C1 < col || r.R1 < row) {
      row = r.R1;
      col = r.C1;
    }
  }
  return Count() > 0;
}

void TRangeValuesList::AppendPiece(std::unique_ptr<TExcelRange> piece) {
  ranges_.push_back(std::move(piece));
  DropIfVoid(Count() - 1);
}

bool TRangeValuesList::DropIfVoid(int32_t index) {
  const TExcelRange& r = *ranges_[index];
  // A lone cell is kept only in a list that joins ranges; in other lists a range must cover at
  // least two cells.
  if (!Empty(r) && (AllowJoin || !r.IsSingleCell())) return false;
  ranges_.erase(ranges_.begin() + index);
  return true;
}

// Trims the range at index to its part inside the block, which it must intersect, and appends the
// parts outside. Each cut trims the range before the next, so the pieces do not overlap. For rows
// 1-10, columns 1-10 and a block of rows 3-5, columns 4-6, the pieces are columns 7-10 of rows
// 1-10, rows 6-10 of columns 1-6, columns 1-3 of rows 1-5, and rows 1-2 of columns 4-6. The index
// stays valid, because pieces are added and dropped only at the end.
void TRangeValuesList::CutOutside(int32_t index, const TXlsCellRange& block) {
  TExcelRange& r = *ranges_[index];
  r.Processed = true;
  // Right of the block, below it, left of it, above it: each split-off piece is a clone.
  if (r.C2 > block.Right) {
    AppendPiece(CloneWith(r, &TExcelRange::C1, block.Right + 1));
    r.C2 = block.Right;
  }
  if (r.R2 > block.Bottom) {
    AppendPiece(CloneWith(r, &TExcelRange::R1, block.Bottom + 1));
    r.R2 = block.Bottom;
  }
  if (r.C1 < block.Left) {
    AppendPiece(CloneWith(r, &TExcelRange::C2, block.Left - 1));
    r.C1 = block.Left;
  }
  if (r.R1 < block.Top) {
    AppendPiece(CloneWith(r, &TExcelRange::R2, block.Top - 1));
    r.R1 = block.Top;
  }
}

bool TRangeValuesList::ClearRange(const TXlsCellRange& block) {
  bool removed = false;
  for (int32_t i = Count() - 1; i >= 0; --i) {
    if (!Intersects(*ranges_[i], block)) continue;
    CutOutside(i, block);
    // What is left at i now lies wholly inside the block; the parts outside it survive as separate
    // pieces.
    ranges_.erase(ranges_.begin() + i);
    removed = true;
  }
  return removed;
}

void TRangeValuesList::ArrangeInsertRange(const TXlsCellRange& block, int32_t rowCount, const TSheetInfo*,
                                          int32_t colCount) {
  if (rowCount != 0) ArrangeInsertAxis(block, rowCount, true);
  if (colCount != 0) ArrangeInsertAxis(block, colCount, false);
}

void TRangeValuesList::ArrangeInsertAxis(const TXlsCellRange& block, int32_t count, bool rows) {
  const TAxis& a = AxisOf(rows);
  const int32_t bFirst = block.*a.BlockFirst, bLast = block.*a.BlockLast;
  const int32_t bCrossFirst = block.*a.BlockCrossFirst, bCrossLast = block.*a.BlockCrossLast;
  // The size of the block along the axis times the count, negative for a deletion: rows 5-7 with
  // count -1 give a shift of -3.
  const int64_t shift = int64_t(count) * (int64_t(bLast) - bFirst + 1);

  // The last position deleted when the counts are negative.
  const int64_t deletedLast = int64_t(bFirst) - shift - 1;
  // Shifts the range at index along the axis, dropping it when nothing (or a lone cell the list does
  // not keep) is left: on deletion its part inside the band disappears and the part after it moves
  // back; on insertion at or before it, it moves on, and a range that contains the band grows.
  // A range that ends inside a deleted band keeps what lies before the band (shifting its end by the
  // band's size would cut off rows that stay).
  const auto shiftAt = [&](int32_t index) {
    TExcelRange& r = *ranges_[index];
    // When rows 5-7 are deleted, a range of rows 6-10 starts at 5 and ends at 7, rows 3-6 become
    // 3-4, and rows 6-7 become 5-4, which is empty and is dropped.
    if (r.*a.First >= bFirst) r.*a.First = Clamp(r.*a.First + shift, bFirst, a.Max);
    if (r.*a.Last >= bFirst) {
      if (shift < 0 && r.*a.Last <= deletedLast) r.*a.Last = bFirst - 1;
      else r.*a.Last = Clamp(r.*a.Last + shift, int64_t(r.*a.First) - 1, a.Max);
    }
    DropIfVoid(index);
  };
  // Splits the range at index after cross position `at`; the piece after it is appended.
  const auto splitAcross = [&](int32_t index, int32_t at) {
    // The reference survives the push_back below, because the list holds pointers and its growth
    // does not move the range itself.
    TExcelRange& r = *ranges_[index];
    ranges_.push_back(CloneWith(r, a.CrossFirst, at + 1));
    r.*a.CrossLast = at;
  };

  for (int32_t i = Count() - 1; i >= 0; --i) {
    const TExcelRange& r = *ranges_[i];
    // A range that ends just before the band is left alone, so inserting directly after a range
    // does not make it grow.
    if (r.*a.Last < bFirst) continue;  // ends before the band
    const bool firstInside = r.*a.CrossFirst >= bCrossFirst && r.*a.CrossFirst <= bCrossLast;
    const bool lastInside = r.*a.CrossLast >= bCrossFirst && r.*a.CrossLast <= bCrossLast;
    // Only the part of a range that lies within the block's width moves. The following cases cut
    // off what sticks out on either side first, and that part stays where it is.
    if (firstInside && lastInside) {
      shiftAt(i);
    } else if (firstInside) {
      splitAcross(i, bCrossLast);
      DropIfVoid(Count() - 1);
      shiftAt(i);
    } else if (lastInside) {
      splitAcross(i, bCrossFirst - 1);
      shiftAt(Count() - 1);
      DropIfVoid(i);
    } else if (r.*a.CrossFirst < bCrossFirst && r.*a.CrossLast > bCrossLast) {
      // The range sticks out on both sides: with a block of columns 3-5, a range of columns 1-8 is
      // cut into 6-8, then 3-5, and keeps 1-2. The middle piece is split off last, so it is the
      // one at the end of the list when shiftAt is called.
      splitAcross(i, bCrossLast);
      DropIfVoid(Count() - 1);
      splitAcross(i, bCrossFirst - 1);
      shiftAt(Count() - 1);
      DropIfVoid(i);
    }
  }
}

void TRangeValuesList::ArrangeMoveRange(const TXlsCellRange& block, int32_t destRow, const TSheetInfo& sheetInfo,
                                        int32_t destCol) {
  // The positions are changed only when source and destination are the same sheet.
  if (sheetInfo.SheetIndex != sheetInfo.DestIndex) return;
  // CutOutside sets this flag, and the second pass reads it to tell the ranges just moved from
  // those the move overwrites, so flags left by an earlier call have to go first.
  for (auto& r : ranges_) r->Processed = false;
  const int64_t rowOffset = int64_t(destRow) - block.Top, colOffset = int64_t(destCol) - block.Left;
  for (int32_t i = Count() - 1; i >= 0; --i) {
    if (!Intersects(*ranges_[i], block)) continue;
    CutOutside(i, block);
    Offset(*ranges_[i], rowOffset, colOffset);
    DropIfVoid(i);
  }
  // The destination is cleared only after the source has moved out. Moving rows 1-5 to row 3 makes
  // the two blocks overlap in rows 3-5, and clearing first would lose ranges that are meant to
  // move.
  const TXlsCellRange dest = block.OffsetTo(destRow, destCol);
  for (int32_t i = Count() - 1; i >= 0; --i) {
    if (ranges_[i]->Processed || !Intersects(*ranges_[i], dest)) continue;
    CutOutside(i, dest);
    ranges_.erase(ranges_.begin() + i);
  }
}

void TRangeValuesList::CopyRangesInBlock(const TXlsCellRange& sourceBlock, int32_t destRow, int32_t colCopies,
                                         int32_t rowCopies, int32_t destCol) {
  const int32_t rowCount = sourceBlock.RowCount(), colCount = sourceBlock.ColCount();
  TXlsCellRange block = sourceBlock;
  // The insertion has already taken place, so a source at or after the destination is looked for
  // where it was pushed to: rows 5-6 copied twice to row 2 are now rows 9-10.
  if (block.Top >= destRow) block = block.OffsetTo(Clamp(int64_t(block.Top) + int64_t(rowCopies) * rowCount, 0, MaxRowIndex()), block.Left);
  if (block.Left >= destCol) block = block.OffsetTo(block.Top, Clamp(int64_t(block.Left) + int64_t(colCopies) * colCount, 0, MaxColumnIndex()));
  const int32_t original = Count();
  const auto addCopy = [&](const TExcelRange& r, int32_t top, int32_t left) {
    auto copy = std::make_unique<TExcelRange>(r.R1, r.C1, r.R2, r.C2);
    const int32_t rowDelta = top - block.Top, colDelta = left - block.Left;
    IncIntChecked(copy->R1, rowDelta, MaxRowIndex(), XlsErr::TooManyRows);
    IncIntChecked(copy->R2, rowDelta, MaxRowIndex(), XlsErr::TooManyRows);
    IncIntChecked(copy->C1, colDelta, MaxColumnIndex(), XlsErr::TooManyColumns);
    IncIntChecked(copy->C2, colDelta, MaxColumnIndex(), XlsErr::TooManyColumns);
    Add(std::move(copy));
  };
  // The count from before the loop keeps the new copies from being copied themselves.
  for (int32_t i = 0; i < original; ++i) {
    // A value is also needed because Add can join a copy to this very range and widen it, which
    // would distort the copies that follow.
    const TExcelRange r = *ranges_[i];  // the list grows below
    if (!RangeInsideBlock(r, block)) continue;
    for (int32_t j = 0; j < rowCopies; ++j) addCopy(r, destRow + j * rowCount, destCol);
    for (int32_t k = 0; k < colCopies; ++k) addCopy(r, destRow, destCol + k * colCount);
  }
}

void TRangeValuesList::InsertAndCopyRange(const TXlsCellRange& sourceBlock, int32_t destRow, TXlsCellRange& bounds,
                                          int32_t colCount, int32_t rowCount, int32_t destCol) {
  // Starts empty and then gathers the ranges created or widened in both passes; it stays null when
  // there are none.
  bounds = TXlsCellRange::CreateNull();
  if (rowCount > 0) InsertAndCopyAxis(sourceBlock, destRow, destCol, rowCount, bounds, true);
  if (colCount > 0) InsertAndCopyAxis(sourceBlock, destRow, destCol, colCount, bounds, false);
}

// Expects the ranges to be already shifted for the insertion, and fills the inserted band with
// copies of the source's ranges, either by widening a range that borders the band or by creating
// new ones.
void TRangeValuesList::InsertAndCopyAxis(const TXlsCellRange& block, int32_t destRow, int32_t destCol, int32_t copies,
                                         TXlsCellRange& bounds, bool rows) {
  const TAxis& a = AxisOf(rows);
  // Positions along the axis (dest) and across it (destCross).
  const int32_t dest = rows ? destRow : destCol, destCross = rows ? destCol : destRow;
  const int32_t bFirst = block.*a.BlockFirst, bLast = block.*a.BlockLast;
  const int32_t bCrossFirst = block.*a.BlockCrossFirst, bCrossLast = block.*a.BlockCrossLast;
  const int64_t size = int64_t(bLast) - bFirst + 1, crossSize = int64_t(bCrossLast) - bCrossFirst + 1;
  const int64_t inserted = copies * size;
  // The source after the insertion.
  const int64_t srcFirst = bFirst + (bFirst >= dest ? inserted : 0);
  const int64_t srcLast = bLast + (bLast >= dest ? inserted : 0);
  const bool aligned = destCross == bCrossFirst;
  const bool sourceBefore = bFirst < dest;

  // Copies are held back until the loop is done, because Add may join them to ranges that the loop
  // has yet to compare with the source.
  std::vector<std::unique_ptr<TExcelRange>> created;
  const auto makeCopies = [&](const TExcelRange& r) {
    const int64_t crossShift = int64_t(destCross) - bCrossFirst;
    // Only the part within the block's width is copied: for a block of columns 3-5 copied to
    // column 10, a range of columns 1-4 gives columns 10-11.
    const int32_t cf = Clamp(std::max<int64_t>(r.*a.CrossFirst + crossShift, destCross), 0, a.CrossMax);
    const int32_t cl = Clamp(std::min<int64_t>(r.*a.CrossLast + crossShift, destCross + crossSize - 1), 0, a.CrossMax);
    if (cf > cl) return;
    const auto piece = [&](int64_t first, int64_t last) {
      auto copy = std::make_unique<TExcelRange>();
      (*copy).*a.First = Clamp(first, 0, a.Max);
      (*copy).*a.Last = Clamp(last, 0, a.Max);
      (*copy).*a.CrossFirst = cf;
      (*copy).*a.CrossLast = cl;
      Extend(bounds, *copy);
      created.push_back(std::move(copy));
    };
    // A range that covers the source from end to end gives one piece over the whole band, so
    // adjoining copies are not left as separate ranges.
    if (r.*a.First <= srcFirst && r.*a.Last >= srcLast) {
      piece(dest, dest + inserted - 1);
      return;
    }
    const int64_t startGap = std::max<int64_t>(0, r.*a.First - srcFirst);
    const int64_t endGap = std::max<int64_t>(0, srcLast - r.*a.Last);
    // Each copy keeps its distance from both ends of the source: for rows 2-3 copied twice to row
    // 6, a range of row 2 alone gives rows 6 and 8.
    for (int64_t j = 0; j < copies; ++j) piece(dest + j * size + startGap, dest + (j + 1) * size - 1 - endGap);
  };

  const int32_t original = Count();
  for (int32_t i = 0; i < original; ++i) {
    TExcelRange& r = *ranges_[i];
    const bool overlaps = r.*a.First <= srcLast && r.*a.Last >= srcFirst && r.*a.CrossFirst <= bCrossLast &&
                          r.*a.CrossLast >= bCrossFirst;
    if (!overlaps) continue;
    if (sourceBefore) {
      // The range covers the source and ends right at the insertion point, so it is lengthened
      // over the band instead of being copied.
      if (r.*a.Last == dest - 1 && r.*a.First <= srcFirst && aligned) {
        r.*a.Last = Clamp(r.*a.Last + inserted, 0, a.Max);
        Extend(bounds, r);
      } else if (r.*a.Last < dest || !aligned) {
        // An aligned range that starts before the insertion point and runs past it gets no copy,
        // because the insertion has already stretched it over the band.
        makeCopies(r);
      }
    } else {
      if (r.*a.First == dest + inserted && r.*a.Last <= srcLast && aligned) {
        r.*a.First = Clamp(r.*a.First - inserted, 0, a.Max);
        Extend(bounds, r);
      } else if (r.*a.First >= dest + inserted || !aligned) {
        makeCopies(r);
      }
    }
  }
  for (auto& copy : created) Add(std::move(copy));
}

}  // namespace Vexilo
