#pragma once
// The colours the formats of a workbook use, each flagged once it was added as a palette colour.

#include <cstdint>
#include <vector>

#include "Core/collections/UDictionary.h"

namespace Vexilo {

class TUsedColorDictionary {
 public:
  // A colour once added as a palette colour stays one.
  void Add(uint32_t argb, bool paletteColor) {
    if (bool* flag = colors_.Find(argb)) *flag = *flag || paletteColor;
    else colors_.Add(argb, paletteColor);
  }
  bool Contains(uint32_t argb) const { return colors_.ContainsKey(argb); }
  bool IsPaletteColor(uint32_t argb) const {
    const bool* flag = colors_.Find(argb);
    return flag && *flag;
  }
  int32_t Count() const { return colors_.Count(); }
  // The colours in the order they were first added.
  std::vector<uint32_t> GetColors() {
    std::vector<uint32_t> result;
    for (auto& entry : colors_) result.push_back(entry.Key);
    return result;
  }

 private:
  TuDictionary<uint32_t, bool> colors_;
};

}  // namespace Vexilo
