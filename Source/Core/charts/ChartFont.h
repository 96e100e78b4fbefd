#pragma once
// The font of a chart text: a cell font and the scale at which the chart draws it. Every font read
// from a chart has scale 1; an unset font has no name.

#include "Core/cells/VxlFont.h"

namespace Vexilo {

struct TVxlChartFont {
  double Scale = 0;
  TVxlFont Font;

  // Every field zero, no name.
  void Clear() { *this = TVxlChartFont(); }
  // Clear, then Arial of 200 twips; the scale stays 0.
  void InitDefault() {
    Clear();
    Font = TVxlFont::InitArial();
  }
  // Scale -1 and the empty font.
  void InitEmpty() {
    Scale = -1.0;
    Font = TVxlFont::InitEmpty();
  }
  bool IsEmpty() const { return Font.HasNoName(); }
  bool HasFont() const { return !IsEmpty(); }

  static TVxlChartFont Empty() {
    TVxlChartFont font;
    font.InitEmpty();
    return font;
  }

  bool operator==(const TVxlChartFont& other) const { return Scale == other.Scale && Font == other.Font; }
};

}  // namespace Vexilo
