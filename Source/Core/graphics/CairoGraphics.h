#pragma once
// The canvas of the Cairo back end: IVxlGraphics over one TCairoUIGraphics. Every coordinate is held
// within +-kCanvasLimit before it reaches Cairo (whose fixed-point numbers could not hold much more);
// a shape lying wholly beyond the limit is skipped.

#include <cairo.h>

#include <memory>
#include <vector>

#include "Core/collections/UStack.h"
#include "Core/graphics/CairoUIBrush.h"
#include "Core/graphics/CairoUIGraphics.h"
#include "Core/graphics/VxlGraphics.h"

namespace Vexilo {

// The limits on coordinates. Each returns whether anything changed, or (for rectangles and
// extents) whether the shape lies wholly outside, in which case it is left as it was.
bool ClampXY(double& x, double& y);
bool ClampPointF(TUIPointF& point);
bool RectangleOutsideLimits(TUIRectangle& rect);
bool ExtentOutsideLimits(double& x, double& y, double& width, double& height);
// The points clamped; none when every point needed clamping.
std::vector<TUIPointF> ClampPoints(std::span<const TUIPointF> points);
// The count of Bézier points made 4 + 3k by repeating the last point; no points is a range error.
std::vector<TUIPointF> CompleteBezierPoints(std::span<const TUIPointF> points);

class TCairoGraphics : public IVxlGraphics {
 public:
  // With ownsGraphics the canvas frees the graphics when it is released or destroyed.
  TCairoGraphics(TCairoUIGraphics* graphics, bool ownsGraphics);
  ~TCairoGraphics() override;
  TCairoGraphics(const TCairoGraphics&) = delete;
  TCairoGraphics& operator=(const TCairoGraphics&) = delete;

  void CreateDrawingResources() override;
  void FreeDrawingResources() override;
  void ReleaseGraphics() override;
  void Rotate(double x, double y, double angle) override;
  void Scale(double x, double y) override;
  TUIPointF TransformPoint(TUIPointF point) const override;
  TUITransform GetTransform() const override;
  int32_t SaveState() override;
  void RestoreState() override;
  void DrawString(std::u16string_view text, const TUIFont& font, TReadingOrder order, double x, double y,
                  TUIBrush* brush) override;
  void DrawStringWithOutline(std::u16string_view text, const TUIFont& font, TReadingOrder order, double x, double y,
                             TUIBrush* brush, TUIPen* pen) override;
  TUISize MeasureStringAt(std::u16string_view text, const TUIFont& font, TUIPointF point) const override;
  TUISize MeasureString(std::u16string_view text, const TUIFont& font) const override;
  TUISize MeasureStringMinHeight(std::u16string_view text, const TUIFont& font) const override;
  double FontDescent(const TUIFont& font) const override { return font.GetDescent(); }
  double FontLeading(const TUIFont& font) const override { return font.GetLeading(); }
  void DrawLines(TUIPen* pen, std::span<const TUIPointF> points) override;
  void DrawLine(TUIPen* pen, double x1, double y1, double x2, double y2) override;
  void FillRectangle(TUIBrush* brush, const TUIRectangle& rect) override;
  void FillRectangleOrClip(TUIBrush* brush, const TUIRectangle& rect, TClipMode mode) override;
  void FillRectangleXYWH(TUIBrush* brush, double x, double y, double width, double height) override;
  void DrawRectangle(TUIPen* pen, double x, double y, double width, double height) override;
  void DrawAndFillRectangle(TUIPen* pen, TUIBrush* brush, double x, double y, double width, double height) override;
  void DrawImage(const TUIImage& image, const TUIRectangle& destination, const TUIRectangle& source,
                 const TCanvasImageSettings& settings) override;
  void DrawAndFillBeziersClip(TUIPen* pen, TUIBrush* brush, TClipMode mode,
                              std::span<const TUIPointF> points) override;
  void DrawAndFillBeziers(TUIPen* pen, TUIBrush* brush, std::span<const TUIPointF> points) override;
  void DrawAndFillPolygonClip(TUIPen* pen, TUIBrush* brush, TClipMode mode,
                              std::span<const TUIPointF> points) override;
  void DrawAndFillPolygon(TUIPen* pen, TUIBrush* brush, std::span<const TUIPointF> points) override;
  void IntersectClip(const TUIRectangle& rect) override;
  void SetClip(const TUIRectangle& rect) override;
  void ResetClip() override;
  int32_t SaveClipState() override { return SaveState(); }
  void RestoreClipState() override { RestoreState(); }
  TUIRectangle GetClipBounds() const override;
  TUIBrush* GetWhiteBrush() override { return whiteBrush_.get(); }
  TUIBrush* GetBlackBrush() override { return blackBrush_.get(); }
  TUIPen* GetBlackPen() override { return blackPen_.get(); }

 private:
  // The context to draw on; a released canvas raises.
  cairo_t* Context() const;
  void FillPath(TUIBrush* brush);
  void StrokePath(TUIPen* pen);
  // Closes the current path into the clip: narrowing it, or cutting the path out of it.
  void ClipToPath(TClipMode mode);
  void SelectFont(const TUIFont& font) const;
  void DrawText(std::u16string_view text, const TUIFont& font, double x, double y, TUIBrush* brush, TUIPen* pen);

  TCairoUIGraphics* graphics_;
  bool ownsGraphics_;
  TuStack<int32_t> states_;
  int32_t resourceCount_ = 0;
  std::unique_ptr<TCairoUISolidBrush> whiteBrush_, blackBrush_;
  std::unique_ptr<TCairoUIPen> blackPen_;
};

}  // namespace Vexilo
