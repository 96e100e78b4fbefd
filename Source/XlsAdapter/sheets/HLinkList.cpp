/*
 * Keeps a sheet's hyperlink records in step with its cells: adds, copies, shifts, cuts out and
 * writes them. Inserting and deleting both go through ArrangeInsert, which hands the link's row or
 * column edges to ShiftEdges; a deletion is an insertion with negative counts. Copying, moving and
 * clearing act on links lying wholly inside a block, while saving and sizing also take links that
 * only touch the range. The list owns its records and keeps them in order of arrival unless Sort
 * is called; saving orders a temporary list of pointers instead.
 */
#include "XlsAdapter/sheets/HLinkList.h"

#include <algorithm>

#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/records/SheetInfo.h"

namespace Vexilo {

namespace {

// Highest zero-based row and column a link edge may reach.
constexpr int32_t kMaxRow = 1048575, kMaxCol = 16383;

// A link that sticks out of the block by one row or column does not count.
bool Inside(const THLinkRecord& link, const TXlsCellRange& block) {
  return link.FirstRow >= block.Top && link.LastRow <= block.Bottom && link.FirstCol >= block.Left &&
         link.LastCol <= block.Right;
}

bool Intersects(const THLinkRecord& link, const TXlsCellRange& block) {
  return link.FirstRow <= block.Bottom && link.LastRow >= block.Top && link.FirstCol <= block.Right &&
         link.LastCol >= block.Left;
}

// Changes happen on one sheet only: links follow the cells of their own sheet.
bool OnOneSheet(const TSheetInfo* info) {
  // Without info the change is taken as local; equal but negative indexes are refused.
  return !info || (info->SourceIndex == info->DestIndex && info->SourceIndex >= 0);
}

// Positions arrive as 64-bit sums, so an overlarge shift is caught here instead of wrapping. The
// error shows one-based numbers: row 1048576 is reported as 1048577 against a limit of 1048576.
int32_t Checked(int64_t value, int32_t max, XlsErr code) {
  if (value < 0 || value > max) RaiseXlsError(code, {value + 1, int64_t(max) + 1});
  return static_cast<int32_t>(value);
}

// Moves the edges at or after `from` by `shift`. On deletion (shift < 0) an edge inside the deleted
// band [from, from - shift) stops at the band: a first edge at its start, a last edge just before it.
void ShiftEdges(int32_t& first, int32_t& last, int32_t from, int64_t shift, int32_t max, XlsErr code) {
  // With from 5 and shift -3 the band is 5 to 7 and bandEnd is 8: a link on 3 to 6 becomes 3 to 4,
  // one on 6 to 10 becomes 5 to 7, and one on 5 to 7 becomes 5 to 4, which is empty.
  const int64_t bandEnd = int64_t(from) - shift;  // first position after a deleted band
  auto moved = [&](int32_t edge, bool isFirst) -> int64_t {
    if (edge < from) return edge;
    if (shift < 0 && edge < bandEnd) return isFirst ? from : int64_t(from) - 1;
    return edge + shift;
  };
  const int64_t newFirst = moved(first, true), newLast = moved(last, false);
  // Must come before Checked: deleting row 0 under a one-row link gives a last edge of -1, which
  // would raise an error instead of marking the link as gone.
  if (newLast < newFirst) {  // nothing left: the caller removes it
    first = 1, last = 0;
    return;
  }
  first = Checked(newFirst, max, code);
  last = Checked(newLast, max, code);
}

// Shifts one link (or a copy of its bounds) for rows (or columns) inserted or deleted in the block;
// false when a deletion leaves nothing of it.
template <class TLink>
bool ArrangeInsert(TLink& link, const TXlsCellRange& block, int32_t rowCount, int32_t colCount) {
  // Rows shift only for links whose columns all lie within the block; a wider link stays put,
  // since only part of it would move.
  if (rowCount != 0 && link.FirstCol >= block.Left && link.LastCol <= block.Right)
    ShiftEdges(link.FirstRow, link.LastRow, block.Top, int64_t(rowCount) * block.RowCount(), kMaxRow,
               XlsErr::TooManyRows);
  if (colCount != 0 && link.FirstRow >= block.Top && link.LastRow <= block.Bottom)
    ShiftEdges(link.FirstCol, link.LastCol, block.Left, int64_t(colCount) * block.ColCount(), kMaxCol,
               XlsErr::TooManyColumns);
  return link.LastRow >= link.FirstRow && link.LastCol >= link.FirstCol;
}

}  // namespace

THLinkRecord& THLinkList::GetItem(int32_t index) const {
  if (index < 0 || index >= Count()) throw ERangeError(u"Range check error");
  return *links_[size_t(index)];
}

int32_t THLinkList::Add(std::unique_ptr<THLinkRecord> link) {
  links_.push_back(std::move(link));
  return Count() - 1;
}

void THLinkList::Delete(int32_t index) {
  // Called only for its range check, before the erase.
  GetItem(index);
  links_.erase(links_.begin() + index);
}

void THLinkList::Sort() {
  std::stable_sort(links_.begin(), links_.end(), [](const auto& a, const auto& b) { return a->CompareTo(*b) < 0; });
}

void THLinkList::CopyFrom(const THLinkList& other, const TSheetInfo*) {
  // Appending to the list while iterating over it would invalidate the loop.
  if (&other == this) RaiseXlsError(XlsErr::InternalError);
  for (const auto& link : other.links_) links_.push_back(std::make_unique<THLinkRecord>(*link));
}

void THLinkList::CopyRangeFrom(const THLinkList* other, const TXlsCellRange& range, const TSheetInfo*,
                               int32_t colOffset, int32_t rowOffset) {
  if (!other) return;
  // The other list may be this one: copy what is there now.
  const int32_t count = other->Count();
  for (int32_t i = 0; i < count; ++i) {
    if (!Inside(other->GetItem(i), range)) continue;
    auto copy = std::make_unique<THLinkRecord>(other->GetItem(i));
    copy->Offset(rowOffset, colOffset);
    links_.push_back(std::move(copy));
  }
}

std::vector<const THLinkRecord*> THLinkList::Sorted(const TXlsCellRange* range) const {
  std::vector<const THLinkRecord*> links;
  for (const auto& link : links_)
    if (!range || Intersects(*link, *range)) links.push_back(link.get());
  // Stable, so links that compare equal are written in the order they were added.
  std::stable_sort(links.begin(), links.end(), [](auto* a, auto* b) { return a->CompareTo(*b) < 0; });
  return links;
}

void THLinkList::SaveToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange* range) const {
  for (const THLinkRecord* link : Sorted(range)) link->SaveToStream(stream, saveData, 0);
}

int64_t THLinkList::TotalSize(const TXlsCellRange* range) const {
  int64_t size = 0;
  for (const THLinkRecord* link : Sorted(range)) size += link->TotalSize();
  return size;
}

void THLinkList::InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t insertMode, const TSheetInfo* sheetInfo,
                                    int32_t copyMode, int32_t rowCount, int32_t colCount, int32_t destRow,
                                    int32_t destCol) {
  if (!OnOneSheet(sheetInfo)) return;
  const TXlsCellRange inserted = sourceRange.OffsetToForInsertMode(destRow, destCol, insertMode);
  // Modes 0 and 1 open no space, so existing links keep their place.
  if (insertMode != 0 && insertMode != 1)
    for (const auto& link : links_) ArrangeInsert(*link, inserted, rowCount, colCount);
  if (copyMode == 2 || (rowCount <= 0 && colCount <= 0)) return;
  // The source where the insertion left it.
  TXlsCellRange source = sourceRange;
  if (insertMode != 0 && insertMode != 1) {
    // Source rows 10 to 11 copied three times to row 5 now sit at 16 to 17, and the copies land at
    // 5, 7 and 9.
    if (source.Top >= destRow && rowCount > 0) source = source.OffsetTo(source.Top + rowCount * source.RowCount(), source.Left);
    if (source.Left >= destCol && colCount > 0) source = source.OffsetTo(source.Top, source.Left + colCount * source.ColCount());
  }
  const int32_t count = Count();
  for (int32_t i = 0; i < count; ++i) {
    // The reference survives the push_back calls below: the vector may reallocate, but the record
    // itself stays where it is on the heap.
    const THLinkRecord& link = *links_[size_t(i)];
    if (!Inside(link, source)) continue;
    for (int32_t k = 0; k < rowCount; ++k) {
      auto copy = std::make_unique<THLinkRecord>(link);
      copy->Offset(destRow - source.Top + k * source.RowCount(), destCol - source.Left);
      links_.push_back(std::move(copy));
    }
    for (int32_t k = 0; k < colCount; ++k) {
      auto copy = std::make_unique<THLinkRecord>(link);
      copy->Offset(destRow - source.Top, destCol - source.Left + k * source.ColCount());
      links_.push_back(std::move(copy));
    }
  }
}

// Dry run on copies of the bounds, raising the same overflow error while the links are untouched.
// InsertAndCopyRange shifts in place, so an error there leaves earlier links already moved. The
// block is the inserted one, not the copy source.
void THLinkList::CheckInsert(const TXlsCellRange& block, int32_t rowCount, int32_t colCount) const {
  struct {
    int32_t FirstRow, LastRow, FirstCol, LastCol;
  } bounds;
  for (const auto& link : links_) {
    bounds = {link->FirstRow, link->LastRow, link->FirstCol, link->LastCol};
    ArrangeInsert(bounds, block, rowCount, colCount);
  }
}

void THLinkList::DeleteRange(const TXlsCellRange& block, int32_t rowCount, const TSheetInfo* sheetInfo,
                             int32_t colCount) {
  if (!OnOneSheet(sheetInfo)) return;
  TXlsCellRange deleted = block;
  // A count of 0 still covers the block once. Rows 4 to 5 with a count of 3 give a bottom of 9.
  deleted.Bottom = block.Top + std::max(rowCount, 1) * block.RowCount() - 1;
  deleted.Right = block.Left + std::max(colCount, 1) * block.ColCount() - 1;
  // Backwards, so that erasing does not disturb the indexes still to visit.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    THLinkRecord& link = *links_[size_t(i)];
    if (Inside(link, deleted) || !ArrangeInsert(link, block, -rowCount, -colCount)) Delete(i);
  }
}

void THLinkList::MoveRange(const TXlsCellRange& block, int32_t newRow, const TSheetInfo* sheetInfo, int32_t newCol) {
  if (!OnOneSheet(sheetInfo)) return;
  const TXlsCellRange destination = block.OffsetTo(newRow, newCol);
  for (int32_t i = Count() - 1; i >= 0; --i) {
    THLinkRecord& link = *links_[size_t(i)];
    // The source is tested first, so when the two blocks overlap a link lying in both is moved,
    // not deleted as an occupant of the destination.
    if (Inside(link, block)) link.Offset(newRow - block.Top, newCol - block.Left);
    else if (Inside(link, destination)) Delete(i);
  }
}

// A link only partly covered by the block is kept whole.
void THLinkList::ClearRange(const TXlsCellRange& block) {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (Inside(*links_[size_t(i)], block)) Delete(i);
}

}  // namespace Vexilo
