#pragma once
// Where a sheet finds its merged blocks fast: every block of every merged-cell record in list order
// (so the n-th block is one step away), and a grid of tiles over the sheet that says which blocks
// may hold a cell. Tiles come in levels of growing size; each block sits at the lowest level where
// it covers at most a few tiles, so a lookup reads one tile per level that holds blocks, however
// many blocks the sheet has. Rows and columns are 0-based.

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "XlsAdapter/sheets/RangeList.h"

namespace Vexilo {

class TMergedCells;

class TMergedBlockIndex {
 public:
  struct TBlock {
    int32_t R1, C1, R2, C2;
  };

  void Build(const TRangeList<TMergedCells>& records);
  // A block that was appended at the end of the list.
  void Append(const TBlock& block);

  int32_t Count() const { return static_cast<int32_t>(blocks_.size()); }
  const TBlock& Block(int32_t index) const { return blocks_[size_t(index)]; }
  // The list position of the first block holding the cell, -1 when none does.
  int32_t Find(int32_t row, int32_t col) const;
  // False only when no block shares a cell with the given one.
  bool MayIntersect(const TBlock& block) const;

 private:
  static constexpr int32_t kLevels = 5;
  std::vector<TBlock> blocks_;
  // Key (level, tile row, tile column) -> the blocks of that level touching the tile, in list order.
  std::unordered_map<uint64_t, std::vector<int32_t>> tiles_;
  std::array<int32_t, kLevels> levelCounts_{};
  // Blocks reaching past the sheet's limits, looked through one by one for cells out there.
  bool anyOutside_ = false;
};

}  // namespace Vexilo
