/*
 * Finds which conditional-format block covers a cell by keeping, for the rows that hold cells, the
 * column spans of the blocks touching them. A lookup rebuilds these rows when the list's Changed
 * state is not Current, and the build sets that state at its end, so later lookups reuse the rows.
 */
#include "XlsAdapter/sheets/CondFmtRowIndex.h"

#include <algorithm>

namespace Vexilo {

void TCondFmtRowIndex::Build(const TRangeList<TCondFmt>& blocks, int32_t rowCount) {
  rows_.assign(size_t(std::max(rowCount, 0)), {});
  for (int32_t block = 0; block < blocks.Count(); ++block) {
    const TRangeValuesList* ranges = blocks[block].RangeValuesList.get();
    for (int32_t i = 0; ranges && i < ranges->Count(); ++i) {
      const TExcelRange& r = *ranges->GetItem(i);
      // The range is clipped to the indexed rows: with rowCount 10, a range over rows 5 to 100
      // adds entries to rows 5 to 9.
      for (int32_t row = std::max(r.R1, 0); row <= std::min(r.R2, rowCount - 1); ++row)
        rows_[size_t(row)].push_back({r.C1, r.C2, block});
    }
  }
  for (auto& entries : rows_)
    std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
      return a.FirstCol != b.FirstCol ? a.FirstCol < b.FirstCol : a.Block < b.Block;
    });
  blocks.Changed = TRangeListState::Current;
}

int32_t TCondFmtRowIndex::FindBlock(const TRangeList<TCondFmt>& blocks, int32_t rowCount, int32_t row, int32_t col) {
  if (blocks.Changed != TRangeListState::Current) Build(blocks, rowCount);
  if (row < 0 || row >= int32_t(rows_.size())) {
    for (int32_t block = 0; block < blocks.Count(); ++block)
      if (blocks[block].Contains(row, col)) return block;
    return -1;
  }
  // Every entry starting at or before the column may hold it (ranges of blocks may overlap): the
  // holding one of the first block wins.
  const std::vector<TEntry>& entries = rows_[size_t(row)];
  // With spans starting at columns 0, 3 and 8, a lookup of column 5 stops before the third.
  const auto end = std::upper_bound(entries.begin(), entries.end(), col,
                                    [](int32_t c, const TEntry& e) { return c < e.FirstCol; });
  int32_t found = -1;
  for (auto it = entries.begin(); it != end; ++it)
    if (it->LastCol >= col && (found < 0 || it->Block < found)) found = it->Block;
  return found;
}

}  // namespace Vexilo
