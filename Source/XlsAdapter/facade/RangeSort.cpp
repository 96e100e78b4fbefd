/*
 * Reorders the lines of a block in place. SortRange prepares the block and drives a local TKeyList
 * through Build, Sort and Apply, which must run in that order and on the same block. After Sort,
 * the index of an item is the place its line must take, counted from the first line, while its
 * Position still tells where the line stands. Apply works from that difference and brings each
 * Position up to date as lines move.
 */
#include "XlsAdapter/facade/RangeSort.h"

#include <algorithm>

#include "Core/cells/CellAddress.h"
#include "Core/errors/CoreErrors.h"
#include "Core/workbook/ExcelFile.h"

namespace Vexilo {

namespace {

constexpr int32_t kDefaultKeyCount = 8;

// The one-line block of line `line` over the span of the range.
TXlsCellRange LineBlock(const TXlsCellRange& range, bool byRows, int32_t line) {
  // Only the span comes from the range; the line itself may lie outside it, as the scratch line in
  // Apply does.
  return byRows ? TXlsCellRange::Create(line, range.Left, line, range.Right)
                : TXlsCellRange::Create(range.Top, line, range.Bottom, line);
}

}  // namespace

// Key items keep a pointer to their comparer, so these live in a function static and outlast any
// list.
const TCellComparer& TCellComparer::Shared(bool dates1904) {
  static const TCellComparer comparers[] = {TCellComparer(false), TCellComparer(true)};
  return comparers[dates1904 ? 1 : 0];
}

int TKeyItem::CompareTo(const TKeyItem& other) const {
  if (other.Keys.size() < Keys.size()) return 1;
  if (Keys.size() < other.Keys.size()) return -1;
  // With a descending key, 5 against 7 compares below zero and is turned around, so 7 comes first;
  // 5 against an empty value keeps its sign. Keys beyond the end of the orders are ascending.
  for (size_t i = 0; i < Keys.size(); ++i) {
    int result = comparer_->Compare(Keys[i], other.Keys[i]);
    const bool descending = orders_ && i < orders_->size() && (*orders_)[i] == TSortOrder::Descending;
    if (descending && !Keys[i].IsEmpty() && !other.Keys[i].IsEmpty()) result = -result;
    if (result != 0) return result;
  }
  return 0;
}

// Key indexes are sheet columns or rows, not offsets into the range. Each item points at this
// list's own orders_, so the items must not outlive the list.
void TKeyList::Build(TExcelFile& workbook, const TXlsCellRange& range, bool byRows, const std::vector<int32_t>& keys,
                     const std::vector<TSortOrder>& orders, const TCellComparer& comparer) {
  orders_ = orders;
  items_.clear();
  const int32_t first = byRows ? range.Top : range.Left, last = byRows ? range.Bottom : range.Right;
  const int32_t width = byRows ? range.Right - range.Left + 1 : range.Bottom - range.Top + 1;
  const int32_t spanStart = byRows ? range.Left : range.Top;
  items_.reserve(size_t(std::max(0, last - first + 1)));
  for (int32_t line = first; line <= last; ++line) {
    std::vector<TCellValue> values;
    // Without keys, a block 3 columns wide gives 3 keys and one 20 wide gives 8.
    const int32_t count = keys.empty() ? std::min(width, kDefaultKeyCount) : int32_t(keys.size());
    for (int32_t i = 0; i < count; ++i) {
      const int32_t other = keys.empty() ? spanStart + i : keys[size_t(i)];
      values.push_back(byRows ? workbook.GetCellValueOnly(line, other) : workbook.GetCellValueOnly(other, line));
    }
    items_.emplace_back(line, std::move(values), &orders_, comparer);
  }
}

void TKeyList::Sort() {
  std::stable_sort(items_.begin(), items_.end(),
                   [](const TKeyItem& a, const TKeyItem& b) { return a.CompareTo(b) < 0; });
}

void TKeyList::Apply(TExcelFile& workbook, const TXlsCellRange& range, bool byRows) {
  const int32_t f = byRows ? range.Top : range.Left, l = byRows ? range.Bottom : range.Right;
  // Needs exactly one item for each line of the block, as Build leaves them.
  const auto outOfPlace = [&](int32_t line) { return items_[size_t(line - f)].Position != line; };
  int32_t first = f;
  while (first <= l && !outOfPlace(first)) ++first;
  if (first > l) return;
  // At once where the workbook can: each line straight to its place, references rewritten once.
  std::vector<int32_t> sources;
  sources.reserve(items_.size());
  // Entry k names the line that now holds what belongs at f + k: rows 5 to 7 that should read 7,
  // 5, 6 give {7, 5, 6}. The moves further down start from the same Positions, so they count on a
  // false answer meaning that nothing moved.
  for (const TKeyItem& item : items_) sources.push_back(item.Position);
  if (workbook.PermuteLines(range, byRows, sources)) {
    for (size_t k = 0; k < items_.size(); ++k) items_[k].Position = f + int32_t(k);
    return;
  }
  const int32_t scratch = l + 1;
  const TVxlInsertMode insertMode = byRows ? TVxlInsertMode::BlockDown : TVxlInsertMode::BlockRight;
  const TXlsCellRange scratchBlock = LineBlock(range, byRows, scratch);
  workbook.InsertAndCopyRange(scratchBlock, scratchBlock.Top, scratchBlock.Left, 1, insertMode,
                              TRangeCopyMode::CopyNone);
  const auto move = [&](int32_t from, int32_t to) {
    if (from == to) RaiseCoreError(VxlErr::InternalError);
    const TXlsCellRange block = LineBlock(range, byRows, from);
    workbook.MoveRange(block, byRows ? to : block.Top, byRows ? block.Left : to, TVxlInsertMode::NoneDown);
  };
  while (first <= l) {
    // One cycle: line `first` waits in the scratch line while each line receives its content.
    const int32_t start = first;
    // With those rows the moves are 5 to 8 (scratch), 7 to 5, 6 to 7 and 8 to 6.
    int32_t dest = scratch, src = start;
    TKeyItem* placing = nullptr;
    while (true) {
      move(src, dest);
      if (placing) placing->Position = dest;
      if (src == scratch) break;
      placing = &items_[size_t(src - f)];
      dest = src;
      // The content of the start line was overwritten early in the cycle, so whoever needs it
      // takes it from the scratch line, and that ends the cycle.
      src = placing->Position == start ? scratch : placing->Position;
    }
    const int32_t before = first;
    while (first <= l && !outOfPlace(first)) ++first;
    // A finished cycle has at least its first line in place; without progress the loop would never
    // end.
    if (first == before) RaiseCoreError(VxlErr::InternalError);
  }
  workbook.DeleteRange(scratchBlock, insertMode);
}

void TExcelFile::SortRange(const TXlsCellRange& range, bool byRows, const std::vector<int32_t>& keys,
                           const std::vector<TSortOrder>& orders, const TCellComparer* comparer) {
  RecalcForced();
  // The corners may come in any order. Rows 20 to 10 become 10 to 20, and on a sheet of 4 rows the
  // trim leaves only row 10, which needs no move.
  TXlsCellRange block = TXlsCellRange::Create(std::min(range.Top, range.Bottom), std::min(range.Left, range.Right),
                                              std::max(range.Top, range.Bottom), std::max(range.Left, range.Right));
  // Lines past the used part are empty in the whole span: they sort last and stay where they are,
  // so a block reaching the sheet's last row or column keeps the room for the scratch line.
  if (byRows) block.Bottom = std::min(block.Bottom, std::max(block.Top, GetRowCount()));
  else block.Right = std::min(block.Right, std::max(block.Left, GetColCount()));
  TKeyList list;
  list.Build(*this, block, byRows, keys, orders, comparer ? *comparer : TCellComparer::Shared(GetOptions1904Dates()));
  list.Sort();
  list.Apply(*this, block, byRows);
}

}  // namespace Vexilo
