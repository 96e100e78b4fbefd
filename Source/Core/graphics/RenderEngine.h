#pragma once
// What autofit measures cell texts with: a render engine registered once per process. It breaks a
// text into the lines a cell shows and measures them in points, with fonts that its measurer makes
// from cell fonts. With no engine registered every autofit fails before anything is measured.

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/cells/RichString.h"
#include "Core/cells/VxlFont.h"
#include "Core/graphics/UIFont.h"

namespace Vexilo {

// The lines a text was broken into, each with its width and height in points.
class TRenderLineList {
 public:
  struct TLine {
    double Width = 0;
    double Height = 0;
  };
  int32_t Count() const { return int32_t(lines_.size()); }
  // An index outside the list raises the range error "Index out of bounds".
  double LineWidth(int32_t index) const { return At(index).Width; }
  double LineHeight(int32_t index) const { return At(index).Height; }
  void Add(double width, double height) { lines_.push_back({width, height}); }
  void Clear() { lines_.clear(); }

 private:
  const TLine& At(int32_t index) const;
  std::vector<TLine> lines_;
};

// Turns cell fonts into fonts to measure with; the fonts stay the measurer's.
class TRenderMeasurer {
 public:
  virtual ~TRenderMeasurer() = default;
  virtual const TUIFont& GetFontHandle(const TVxlFont& font, double scale) = 0;
};

struct TRenderTextSize {
  double Width = 0;   // the widest line, points
  double Height = 0;  // all lines together, points
};

class TRenderEngine {
 public:
  virtual ~TRenderEngine() = default;
  virtual std::unique_ptr<TRenderMeasurer> CreateMeasurer() = 0;
  std::unique_ptr<TRenderLineList> CreateLineList() { return std::make_unique<TRenderLineList>(); }
  // The angle in degrees of a cell format's rotation byte (positive: turned counter-clockwise);
  // vertical tells that the characters are stacked one above the other.
  virtual double GetTextAngle(uint8_t rotation, bool& vertical) const = 0;
  // Breaks the text into the lines that fit availableWidth (points) and fills lines with them.
  virtual void SplitText(const TRichString& text, bool vertical, TRenderTextSize& size, TRenderLineList& lines,
                         double availableWidth, const TUIFont& font, double scale) = 0;
};

// The registered engine; with none registered a platform error saying so.
TRenderEngine& GetRenderGraphicsFactory();
bool HasRenderGraphicsFactory();
// Frees the engine registered before (if any) and registers this one.
void SetRenderGraphicsFactory(std::unique_ptr<TRenderEngine> engine);
void FreeRenderGraphicsFactory();

}  // namespace Vexilo
