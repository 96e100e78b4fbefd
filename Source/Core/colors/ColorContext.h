#pragma once
// What colour resolution needs of a workbook: its 56-entry palette, its theme colours and the stamp
// that tells colour caches when the palette changed. The workbook object implements it; a null
// pointer stands for "no workbook".

#include <cstdint>

#include "Core/colors/UIColor.h"

namespace Vexilo {

struct TDrawingColor;
using TThemeColor = int32_t;

class IColorContext {
 public:
  virtual ~IColorContext() = default;
  // Palette entry 1..56 as an ARGB colour.
  virtual TUIColor GetColorPalette(int32_t index) = 0;
  // 1-based index of the palette entry nearest to the colour.
  virtual int32_t GetNearestColorIndex(TUIColor color) = 0;
  // Colour 0..11 of the theme's colour scheme.
  virtual TDrawingColor GetThemeColor(TThemeColor theme) = 0;
  // 0 while the workbook uses the default palette, else a process-wide change counter.
  virtual int32_t GetPaletteVersion() = 0;
};

}  // namespace Vexilo
