#pragma once
// The render engine of this platform for autofit: texts measured with the fonts of the registered
// graphics factory (fontconfig, FreeType and HarfBuzz on Linux), in points.
//
// Breaking a text into lines follows what a cell shows: every line feed starts a new line; a line
// wider than the room it has breaks after the last space that lets it fit, and a word wider than
// the room by itself breaks between characters (at least one to a line). The spaces where a line
// breaks belong to no line. Stacked (vertical) text puts each character on a line of its own.

#include "Core/graphics/RenderEngine.h"

namespace Vexilo {

class TFontRenderEngine : public TRenderEngine {
 public:
  std::unique_ptr<TRenderMeasurer> CreateMeasurer() override;
  // 0..90: that angle; 91..180: 90 minus it (turned clockwise); 255: stacked, angle 0; any other
  // byte: horizontal.
  double GetTextAngle(uint8_t rotation, bool& vertical) const override;
  void SplitText(const TRichString& text, bool vertical, TRenderTextSize& size, TRenderLineList& lines,
                 double availableWidth, const TUIFont& font, double scale) override;
};

// Registers a TFontRenderEngine with SetRenderGraphicsFactory.
void RegisterFontRenderEngine();

}  // namespace Vexilo
