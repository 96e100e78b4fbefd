// The sheet's operations on its merged blocks.
#include <algorithm>

#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

namespace {
// Rows and columns are swapped separately, so any two opposite corners will do: (5, 3)-(2, 7)
// becomes (2, 3)-(5, 7).
void PutInOrder(int32_t& row1, int32_t& col1, int32_t& row2, int32_t& col2) {
  if (row1 > row2) std::swap(row1, row2);
  if (col1 > col2) std::swap(col1, col2);
}
}  // namespace

// Rebuilds the index only when the list is not marked Current, so a run of lookups pays once. Code
// that alters the blocks must mark the list Changed or update the index itself, as MergeCells
// does; otherwise lookups answer from old blocks.
const TMergedBlockIndex& TSheet::MergedIndex() const {
  if (MergedCells.Changed != TRangeListState::Current) {
    mergedIndex_.Build(MergedCells);
    MergedCells.Changed = TRangeListState::Current;
  }
  return mergedIndex_;
}

bool TSheet::CellMergedBounds(int32_t row, int32_t col, TXlsCellRange& range) const {
  const int32_t found = MergedIndex().Find(row, col);
  if (found < 0) {
    // An unmerged cell counts as a block of its own, which lets GetMergedColumnSpans step over
    // both kinds alike.
    range = TXlsCellRange::Create(row, col, row, col);
    return false;
  }
  const TMergedBlockIndex::TBlock& b = MergedIndex().Block(found);
  range = TXlsCellRange::Create(b.R1, b.C1, b.R2, b.C2);
  return true;
}

int32_t TSheet::CellMergedListCount() const { return MergedIndex().Count(); }

TXlsCellRange TSheet::CellMergedList(int32_t index) const {
  if (index < 0 || index >= MergedIndex().Count()) return TXlsCellRange::CreateNull();
  const TMergedBlockIndex::TBlock& b = MergedIndex().Block(index);
  // Unlike CellMergedBounds, this raises each bound by one: a block held as (0, 0)-(1, 2) is
  // returned as (1, 1)-(2, 3).
  return TXlsCellRange::Create(b.R1 + 1, b.C1 + 1, b.R2 + 1, b.C2 + 1);
}

// The caller's position is the cursor: Index steps through one record, then Record moves on and
// Index restarts at 0. Past the last record the null range is returned.
TXlsCellRange TSheet::NextMergedRange(TMergedPosition& position) const {
  while (position.Record >= 0 && position.Record < MergedCells.Count()) {
    const TMergedCells& record = MergedCells[position.Record];
    if (position.Index >= 0 && position.Index < record.MergedCount()) return record.MergedCell(position.Index++);
    ++position.Record;
    position.Index = 0;
  }
  return TXlsCellRange::CreateNull();
}

void TSheet::MergeCells(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  PutInOrder(row1, col1, row2, col2);
  // A block that touches none is appended as it is and added to the index; otherwise the blocks
  // it swallows go and the index is built again when next asked.
  if (!MergedIndex().MayIntersect({row1, col1, row2, col2})) {
    if (MergedCells.Count() == 0) {
      // An empty record holds no block, so the index, brought up to date by the test above, still
      // fits.
      MergedCells.Add(std::make_unique<TMergedCells>());
      MergedCells.Changed = TRangeListState::Current;
    }
    TMergedCells& last = MergedCells[MergedCells.Count() - 1];
    // The index takes the block only if the record did, which keeps the two equal.
    const int32_t before = last.MergedCount();
    last.MergeCells(row1, col1, col2, row2);
    if (last.MergedCount() > before) mergedIndex_.Append({row1, col1, row2, col2});
    return;
  }
  // A block that grows may reach blocks it did not touch before: pass again until nothing changes.
  for (bool grown = true; grown;) {
    grown = false;
    for (int32_t i = 0; i < MergedCells.Count(); ++i) {
      // PreMerge may widen the bounds. Merging (0, 0)-(2, 2) over a block (2, 2)-(4, 4) grows to
      // (0, 0)-(4, 4), which now meets a block (4, 0)-(5, 1) that the first bounds missed; if that
      // one was already passed, only another round takes it in.
      const int32_t r1 = row1, c1 = col1, r2 = row2, c2 = col2;
      MergedCells[i].PreMerge(row1, col1, col2, row2);
      grown = grown || r1 != row1 || c1 != col1 || r2 != row2 || c2 != col2;
    }
  }
  if (MergedCells.Count() == 0) MergedCells.Add(std::make_unique<TMergedCells>());
  MergedCells[MergedCells.Count() - 1].MergeCells(row1, col1, col2, row2);
  MergedCells.Changed = TRangeListState::Changed;
}

void TSheet::UnMergeCells(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  PutInOrder(row1, col1, row2, col2);
  // Backwards, since deleting an emptied record shifts those after it.
  for (int32_t i = MergedCells.Count() - 1; i >= 0; --i) {
    MergedCells[i].UnMergeCells(row1, col1, col2, row2);
    if (MergedCells[i].MergedCount() == 0) MergedCells.Delete(i);
  }
  MergedCells.Changed = TRangeListState::Changed;
}

void TSheet::UnMergeRange(int32_t row1, int32_t col1, bool onlyInside, int32_t row2, int32_t col2) {
  PutInOrder(row1, col1, row2, col2);
  for (int32_t i = MergedCells.Count() - 1; i >= 0; --i) {
    TMergedCells& record = MergedCells[i];
    if (onlyInside) record.DeleteRangesInside(row1, col1, col2, row2);
    else record.DeleteRangesIntersecting(row1, col1, col2, row2);
    if (record.MergedCount() == 0) MergedCells.Delete(i);
  }
  MergedCells.Changed = TRangeListState::Changed;
}

// Walks the row block by block. With columns 2 to 4 merged, asking for 1 to 6 gives (1, 1), (2,
// 4), (5, 5), (6, 6). A block that starts left of firstCol is left out, while one that starts by
// lastCol keeps its full width, even beyond lastCol.
std::vector<std::pair<int32_t, int32_t>> TSheet::GetMergedColumnSpans(int32_t row, int32_t firstCol,
                                                                      int32_t lastCol) const {
  std::vector<std::pair<int32_t, int32_t>> spans;
  for (int32_t col = firstCol; col <= lastCol;) {
    TXlsCellRange bounds;
    CellMergedBounds(row, col, bounds);
    if (bounds.Left == col) spans.emplace_back(col, bounds.Right);
    col = std::max(bounds.Right, col) + 1;
  }
  return spans;
}

}  // namespace Vexilo
