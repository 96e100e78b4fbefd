#include "XlsAdapter/drawing/SheetMeasure.h"

#include <algorithm>
#include <cmath>

#include "Core/graphics/RowColSize.h"

namespace Vexilo {

namespace {
constexpr int32_t kRowUnit = 255, kColUnit = 1024;
}

TLineMeasure::TLineMeasure(const IRowColSize* sizes, bool rows, int32_t last)
    : sizes_(sizes), rows_(rows), last_(std::max(last, 0)), unit_(rows ? kRowUnit : kColUnit), begins_{0} {}

int64_t TLineMeasure::Size(int32_t cell) const {
  if (!sizes_) return unit_;
  const int32_t size = rows_ ? sizes_->GetRowHeightOrZero(cell + 1, true) : sizes_->GetColWidthOrZero(cell + 1, true);
  return int64_t(size) * unit_;
}

void TLineMeasure::Reach(int32_t cell) {
  if (cell < int32_t(begins_.size())) return;
  for (int32_t i = int32_t(begins_.size()); i <= cell; ++i) begins_.push_back(begins_.back() + Size(i - 1));
}

int64_t TLineMeasure::Begin(int32_t cell) {
  if (cell <= 0) return 0;
  Reach(cell);
  return begins_[size_t(cell)];
}

int64_t TLineMeasure::Position(int32_t start, int32_t cell, int32_t offset) {
  return Begin(cell) - Begin(start) + Size(cell) / unit_ * offset;
}

void TLineMeasure::Locate(int32_t start, int64_t amount, bool keepStart, int32_t& cell, int32_t& offset) {
  start = std::max(start, 0);
  const int64_t origin = Begin(start), target = origin + amount;
  cell = start;
  if (!keepStart && amount < 0) {
    // The last cell before start that begins at or before the target (cell 0 when none does).
    int32_t low = 0, high = start;  // Begin(high) lies beyond the target
    cell = 0;
    if (target >= 0) {
      while (high - low > 1) {
        const int32_t middle = low + (high - low) / 2;
        (Begin(middle) <= target ? low : high) = middle;
      }
      cell = low;
    }
  } else if (!keepStart && start < last_) {
    // The last cell from start on that begins at or before the target (cells without size are
    // passed over), no further than the last: galloping, then halving.
    int32_t low = start, high = start;
    for (int64_t step = 1;; step *= 2) {
      high = int32_t(std::min<int64_t>(int64_t(low) + step, last_));
      if (high == low || Begin(high) > target) break;
      low = high;
    }
    while (high - low > 1) {
      const int32_t middle = low + (high - low) / 2;
      (Begin(middle) <= target ? low : high) = middle;
    }
    cell = low;
  }
  const int64_t begin = Begin(cell) - origin;
  const int64_t cellSize = Size(cell) / unit_;
  offset = cellSize == 0 ? 0
                         : int32_t(std::clamp<int64_t>(int64_t(std::nearbyint(double(amount - begin) / double(cellSize))),
                                                       0, unit_));
}

}  // namespace Vexilo
