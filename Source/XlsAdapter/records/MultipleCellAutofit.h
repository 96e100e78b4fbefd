#pragma once
// Merged blocks that autofit met while measuring: a block's text needs room across several rows or
// columns, so no one row or column asks for it; the caller shares the need out afterwards.

#include <cstdint>
#include <vector>

#include "Core/base/VexiloException.h"
#include "Core/cells/XlsCellRange.h"

namespace Vexilo {

struct TMultipleCellAutofit {
  TXlsCellRange Range;     // 1-based
  int32_t NeededSize = 0;  // twips for rows, 1/256 character for columns
};

class TMultipleCellAutofitList {
 public:
  void Add(const TXlsCellRange& range, int32_t neededSize) { items_.push_back({range, neededSize}); }
  int32_t Count() const { return int32_t(items_.size()); }
  const TMultipleCellAutofit& Item(int32_t index) const {
    if (index < 0 || index >= Count()) throw EArgumentOutOfRange(u"Index out of bounds");
    return items_[size_t(index)];
  }

 private:
  std::vector<TMultipleCellAutofit> items_;
};

}  // namespace Vexilo
