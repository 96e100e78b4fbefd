#pragma once
// The canvas of the drawing layer: everything that draws (text, lines, rectangles, polygons,
// Bézier curves, pictures, clipping) talks to this interface. Coordinates are in the graphics'
// current unit and are held within +-4,000,000 (kCanvasLimit): a shape lying wholly beyond the
// limit is not drawn, the others are drawn with their coordinates clamped. A missing pen or brush
// (nullptr) means that part is not drawn.

#include <cstdint>
#include <span>
#include <string_view>

#include "Core/graphics/UIBrush.h"
#include "Core/graphics/UIFont.h"
#include "Core/graphics/UIGeometry.h"

namespace Vexilo {

class TUIImage;

inline constexpr double kCanvasLimit = 4000000;

// What a closed shape does: fill it, narrow the clip to it, or cut it out of the clip.
enum class TClipMode : int32_t { None = 0, Intersect = 1, Exclude = 2 };

// Text is always laid out left to right; the reading order is kept for the callers that pass it.
enum class TReadingOrder : int32_t { Context = 0, LeftToRight = 1, RightToLeft = 2 };

// The picture settings DrawImage applies (contrast 65536, brightness and gamma 0 and no transparent
// colour (-1) change nothing).
struct TCanvasImageSettings {
  TUIColor Recolor = TUIColor::Empty();
  int32_t Gamma = 0;
  int32_t Contrast = 65536;
  int32_t Brightness = 0;
  int64_t TransparentColor = -1;  // red in the lowest byte, then green and blue
};

class IVxlGraphics {
 public:
  virtual ~IVxlGraphics() = default;

  // The black and white brushes and the black pen exist between the first CreateDrawingResources
  // and the matching FreeDrawingResources; the calls nest by count.
  virtual void CreateDrawingResources() = 0;
  virtual void FreeDrawingResources() = 0;
  // Frees the graphics when the canvas owns it and forgets it; drawing afterwards raises.
  virtual void ReleaseGraphics() = 0;

  // Turns what is drawn afterwards by -angle degrees around (x, y); nothing when the point needed
  // clamping.
  virtual void Rotate(double x, double y, double angle) = 0;
  virtual void Scale(double x, double y) = 0;
  virtual TUIPointF TransformPoint(TUIPointF point) const = 0;
  virtual TUITransform GetTransform() const = 0;
  // Saves the whole state (transform, clip); returns the position on the stack. Restoring with
  // nothing saved raises "Index out of bounds".
  virtual int32_t SaveState() = 0;
  virtual void RestoreState() = 0;

  // Text whose bottom lies at y; line feeds are dropped.
  virtual void DrawString(std::u16string_view text, const TUIFont& font, TReadingOrder order, double x, double y,
                          TUIBrush* brush) = 0;
  // As DrawString with a brush, and the outline of the glyphs drawn with the pen when one is given.
  virtual void DrawStringWithOutline(std::u16string_view text, const TUIFont& font, TReadingOrder order, double x,
                                     double y, TUIBrush* brush, TUIPen* pen) = 0;
  virtual TUISize MeasureStringAt(std::u16string_view text, const TUIFont& font, TUIPointF point) const = 0;
  virtual TUISize MeasureString(std::u16string_view text, const TUIFont& font) const = 0;
  // An empty text measures as "Mg" of width 0.
  virtual TUISize MeasureStringMinHeight(std::u16string_view text, const TUIFont& font) const = 0;
  virtual double FontDescent(const TUIFont& font) const = 0;
  virtual double FontLeading(const TUIFont& font) const = 0;

  virtual void DrawLines(TUIPen* pen, std::span<const TUIPointF> points) = 0;
  virtual void DrawLine(TUIPen* pen, double x1, double y1, double x2, double y2) = 0;
  virtual void FillRectangle(TUIBrush* brush, const TUIRectangle& rect) = 0;
  virtual void FillRectangleOrClip(TUIBrush* brush, const TUIRectangle& rect, TClipMode mode) = 0;
  virtual void FillRectangleXYWH(TUIBrush* brush, double x, double y, double width, double height) = 0;
  virtual void DrawRectangle(TUIPen* pen, double x, double y, double width, double height) = 0;
  virtual void DrawAndFillRectangle(TUIPen* pen, TUIBrush* brush, double x, double y, double width,
                                    double height) = 0;
  // The source rectangle of the picture (pixels) drawn into the destination rectangle.
  virtual void DrawImage(const TUIImage& image, const TUIRectangle& destination, const TUIRectangle& source,
                         const TCanvasImageSettings& settings) = 0;
  // Cubic Bézier curves over 4 + 3k points; other counts are extended by repeating the last point.
  virtual void DrawAndFillBeziersClip(TUIPen* pen, TUIBrush* brush, TClipMode mode,
                                      std::span<const TUIPointF> points) = 0;
  virtual void DrawAndFillBeziers(TUIPen* pen, TUIBrush* brush, std::span<const TUIPointF> points) = 0;
  virtual void DrawAndFillPolygonClip(TUIPen* pen, TUIBrush* brush, TClipMode mode,
                                      std::span<const TUIPointF> points) = 0;
  virtual void DrawAndFillPolygon(TUIPen* pen, TUIBrush* brush, std::span<const TUIPointF> points) = 0;

  virtual void IntersectClip(const TUIRectangle& rect) = 0;
  virtual void SetClip(const TUIRectangle& rect) = 0;
  virtual void ResetClip() = 0;
  virtual int32_t SaveClipState() = 0;
  virtual void RestoreClipState() = 0;
  virtual TUIRectangle GetClipBounds() const = 0;

  virtual TUIBrush* GetWhiteBrush() = 0;
  virtual TUIBrush* GetBlackBrush() = 0;
  virtual TUIPen* GetBlackPen() = 0;
};

}  // namespace Vexilo
