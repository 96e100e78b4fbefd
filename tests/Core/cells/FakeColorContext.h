#pragma once
// A small stand-in for the workbook's palette and theme in colour tests.

#include <array>

#include "Core/colors/ColorContext.h"
#include "Core/colors/DrawingColor.h"
#include "Core/colors/LabColor.h"

namespace Vexilo::Testing {

class FakeColorContext : public IColorContext {
 public:
  FakeColorContext() {
    // The first eight entries of the default palette, then greys so that every index is filled.
    const uint32_t first[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};
    for (int i = 0; i < 56; ++i) {
      palette[i] = TUIColor::Create(0xFF000000 | (i < 8 ? first[i] : uint32_t(i * 4) * 0x010101));
    }
    for (int i = 0; i < 12; ++i) theme[i] = TDrawingColor::FromRgb(uint8_t(i * 20), 0, 0);
    theme[1] = TDrawingColor::FromRgb(0, 0, 0);        // dark 1
    theme[0] = TDrawingColor::FromRgb(255, 255, 255);  // light 1
  }
  TUIColor GetColorPalette(int32_t index) override { return palette.at(index - 1); }
  int32_t GetNearestColorIndex(TUIColor color) override {
    const TLabColor target = TLabColor::FromColor(color);
    int32_t best = 1;
    double bestDistance = -1;
    for (int32_t i = 1; i <= 56; ++i) {
      const double d = TLabColor::FromColor(palette[i - 1]).DistanceSquared(target);
      if (bestDistance < 0 || d < bestDistance) {
        best = i;
        bestDistance = d;
      }
      if (d == 0) break;
    }
    ++nearestCalls;
    return best;
  }
  TDrawingColor GetThemeColor(TThemeColor t) override { return theme.at(t); }
  int32_t GetPaletteVersion() override { return version; }

  std::array<TUIColor, 56> palette;
  std::array<TDrawingColor, 12> theme;
  int32_t version = 0;
  int nearestCalls = 0;
};

}  // namespace Vexilo::Testing
