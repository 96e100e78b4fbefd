#pragma once
// A small stand-in for the workbook's font list in rich-text tests.

#include <vector>

#include "Core/cells/FontList.h"
#include "Core/cells/VxlFont.h"

namespace Vexilo::Testing {

class FakeFontList : public IFontList {
 public:
  TVxlFont GetFont(int32_t index) override {
    return index >= 0 && size_t(index) < fonts.size() ? fonts[size_t(index)] : TVxlFont::InitArial();
  }
  int32_t AddFont(const TVxlFont& font) override {
    for (size_t i = 0; i < fonts.size(); ++i) {
      if (fonts[i] == font) return int32_t(i);
    }
    fonts.push_back(font);
    return int32_t(fonts.size() - 1);
  }
  std::vector<TVxlFont> fonts;
};

// A font that differs from Arial by its size, so runs with different n are different.
inline TVxlFont FontOfSize(int32_t size20) {
  TVxlFont font = TVxlFont::InitArial();
  font.Size20 = size20;
  return font;
}

}  // namespace Vexilo::Testing
