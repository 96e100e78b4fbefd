#include "XlsAdapter/sheets/MergedBlockIndex.h"

#include <algorithm>

#include "Core/base/EngineLimits.h"
#include "XlsAdapter/sheets/MergedCells.h"

namespace Vexilo {

namespace {

// Tile height and width of each level as powers of two: 8 x 8 cells, then 128 x 64, 2048 x 512,
// 32768 x 4096, and last the whole sheet as one tile.
constexpr std::array<int32_t, 5> kRowShift = {3, 7, 11, 15, 20};
constexpr std::array<int32_t, 5> kColShift = {3, 6, 9, 12, 14};
// A block covering more tiles than this goes one level up.
constexpr int64_t kMaxTilesPerBlock = 16;
// A query covering more tiles than this at a level is answered "maybe" without looking.
constexpr int64_t kMaxTilesPerQuery = 64;

using TBlock = TMergedBlockIndex::TBlock;

uint64_t TileKey(int32_t level, int32_t tileRow, int32_t tileCol) {
  return uint64_t(level) << 56 | uint64_t(uint32_t(tileRow)) << 24 | uint64_t(uint32_t(tileCol));
}

bool Holds(const TBlock& b, int32_t row, int32_t col) { return b.R1 <= row && row <= b.R2 && b.C1 <= col && col <= b.C2; }

bool InsideSheet(int32_t row, int32_t col) { return row >= 0 && row <= MaxRowIndex() && col >= 0 && col <= MaxColumnIndex(); }

// The part of a block inside the sheet; false when nothing of it is.
bool Clamped(const TBlock& b, TBlock& out) {
  out = {std::max(b.R1, 0), std::max(b.C1, 0), std::min(b.R2, MaxRowIndex()), std::min(b.C2, MaxColumnIndex())};
  return out.R1 <= out.R2 && out.C1 <= out.C2;
}

int64_t TileCount(const TBlock& b, int32_t level) {
  return int64_t((b.R2 >> kRowShift[level]) - (b.R1 >> kRowShift[level]) + 1) *
         ((b.C2 >> kColShift[level]) - (b.C1 >> kColShift[level]) + 1);
}

template <class TVisit>
void ForEachTile(const TBlock& b, int32_t level, TVisit visit) {
  for (int32_t tr = b.R1 >> kRowShift[level]; tr <= b.R2 >> kRowShift[level]; ++tr)
    for (int32_t tc = b.C1 >> kColShift[level]; tc <= b.C2 >> kColShift[level]; ++tc) visit(TileKey(level, tr, tc));
}

}  // namespace

void TMergedBlockIndex::Build(const TRangeList<TMergedCells>& records) {
  blocks_.clear();
  tiles_.clear();
  levelCounts_.fill(0);
  anyOutside_ = false;
  for (int32_t i = 0; i < records.Count(); ++i) {
    const TRangeValuesList& ranges = *records[i].RangeValuesList;
    for (int32_t k = 0; k < ranges.Count(); ++k) {
      const TExcelRange& r = *ranges.GetItem(k);
      Append({r.R1, r.C1, r.R2, r.C2});
    }
  }
}

void TMergedBlockIndex::Append(const TBlock& block) {
  const int32_t index = Count();
  blocks_.push_back(block);
  TBlock inside;
  if (!Clamped(block, inside)) {
    anyOutside_ = anyOutside_ || (block.R1 <= block.R2 && block.C1 <= block.C2);
    return;
  }
  anyOutside_ = anyOutside_ || inside.R1 != block.R1 || inside.C1 != block.C1 || inside.R2 != block.R2 ||
                inside.C2 != block.C2;
  int32_t level = 0;
  while (level < kLevels - 1 && TileCount(inside, level) > kMaxTilesPerBlock) ++level;
  ++levelCounts_[size_t(level)];
  ForEachTile(inside, level, [&](uint64_t key) { tiles_[key].push_back(index); });
}

int32_t TMergedBlockIndex::Find(int32_t row, int32_t col) const {
  if (!InsideSheet(row, col)) {
    if (anyOutside_)
      for (int32_t i = 0; i < Count(); ++i)
        if (Holds(blocks_[size_t(i)], row, col)) return i;
    return -1;
  }
  int32_t found = -1;
  for (int32_t level = 0; level < kLevels; ++level) {
    if (levelCounts_[size_t(level)] == 0) continue;
    const auto tile = tiles_.find(TileKey(level, row >> kRowShift[level], col >> kColShift[level]));
    if (tile == tiles_.end()) continue;
    // A tile lists its blocks in list order: the first holding one is the level's answer.
    for (const int32_t i : tile->second) {
      if (found >= 0 && i >= found) break;
      if (Holds(blocks_[size_t(i)], row, col)) {
        found = i;
        break;
      }
    }
  }
  return found;
}

bool TMergedBlockIndex::MayIntersect(const TBlock& block) const {
  TBlock query;
  if (!Clamped(block, query) || anyOutside_) return true;
  for (int32_t level = 0; level < kLevels; ++level) {
    if (levelCounts_[size_t(level)] == 0) continue;
    if (TileCount(query, level) > kMaxTilesPerQuery) return true;
    bool hit = false;
    ForEachTile(query, level, [&](uint64_t key) {
      const auto tile = tiles_.find(key);
      if (hit || tile == tiles_.end()) return;
      for (const int32_t i : tile->second) {
        const TBlock& b = blocks_[size_t(i)];
        if (b.R1 <= query.R2 && b.R2 >= query.R1 && b.C1 <= query.C2 && b.C2 >= query.C1) hit = true;
      }
    });
    if (hit) return true;
  }
  return false;
}

}  // namespace Vexilo
