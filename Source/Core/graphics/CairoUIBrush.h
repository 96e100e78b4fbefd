#pragma once
// The pens and brushes of the Cairo back end. A brush is a Cairo pattern; a pen sets the colour,
// width and dash pattern of a context's strokes. Colours reach Cairo when the pen or the solid
// brush is first used and when the other brushes are made; the empty colour is a range error then.

#include <cairo.h>

#include <optional>
#include <utility>
#include <vector>

#include "Core/graphics/CairoSurface.h"
#include "Core/graphics/RasterImage.h"
#include "Core/graphics/UIBrush.h"

namespace Vexilo {

class TCairoUIPen : public TUIPen {
 public:
  TCairoUIPen(TUIColor color, double width) : color_(color), width_(width) {}
  TUIColor GetColor() const override { return color_; }
  void SetColor(TUIColor color) override { color_ = color; }
  double GetWidth() const override { return width_; }
  void SetWidth(double width) override { width_ = width; }
  TUIDashStyle GetDashStyle() const override { return dash_; }
  void SetDashStyle(TUIDashStyle style) override { dash_ = style; }
  // Makes the context's strokes this pen's: colour, width and dashes (in multiples of the width).
  void Apply(cairo_t* context) const;

 private:
  TUIColor color_;
  double width_;
  TUIDashStyle dash_ = TUIDashStyle::Solid;
};

// What the canvas fills with: the brush's pattern, prepared for the context it fills on.
class ICairoUIBrush {
 public:
  virtual ~ICairoUIBrush() = default;
  virtual cairo_pattern_t* GetPattern(cairo_t* context) = 0;
};

class TCairoUISolidBrush : public TUISolidBrush, public ICairoUIBrush {
 public:
  explicit TCairoUISolidBrush(TUIColor color) : color_(color) {}
  TUIColor GetColor() const override { return color_; }
  cairo_pattern_t* GetPattern(cairo_t* context) override;

 private:
  TUIColor color_;
  TCairoPatternPtr pattern_;
};

// The tile repeats on the device's pixels whatever the transform, as hatching does on screen.
class TCairoUIHatchBrush : public TUIHatchBrush, public ICairoUIBrush {
 public:
  TCairoUIHatchBrush(TUIHatchStyle style, TUIColor foreground, TUIColor background);
  TUIColor GetForegroundColor() const override { return foreground_; }
  TUIColor GetBackgroundColor() const override { return background_; }
  TUIHatchStyle GetHatchStyle() const override { return style_; }
  cairo_pattern_t* GetPattern(cairo_t* context) override;

 private:
  TUIHatchStyle style_;
  TUIColor foreground_, background_;
  TCairoSurfacePtr tile_;
  TCairoPatternPtr pattern_;
};

class TCairoUITextureBrush : public TUITextureBrush, public ICairoUIBrush {
 public:
  // The image must be one of this back end; the transform maps the texture onto the canvas.
  TCairoUITextureBrush(const TUIImage& image, const TUIRectangle& source, const TUITransform& transform);
  TUIImage& GetImage() override { return *texture_; }
  TUITransform GetTransform() const override { return transform_; }
  cairo_pattern_t* GetPattern(cairo_t* context) override;

 private:
  std::unique_ptr<TRasterImage> texture_;
  TUITransform transform_;
  TCairoSurfacePtr surface_;
  TCairoPatternPtr pattern_;
};

// The colours along a gradient between its first colour (position 0) and its second (position 1):
// a preset list of colours, or blend factors (the second colour's share at each position).
class TGradientBlend {
 public:
  TGradientBlend(TUIColor first, TUIColor second) : first_(first), second_(second) {}
  TUIColor First() const { return first_; }
  TUIColor Second() const { return second_; }
  void SetFirst(TUIColor color) { first_ = color, cache_.reset(); }
  void SetSecond(TUIColor color) { second_ = color, cache_.reset(); }
  // As reported: factors give colours of full alpha, truncated per channel.
  const TUIColorBlend& Get();
  void SetPreset(std::unique_ptr<TUIColorBlend> blend);
  const TUIColorBlend& SetSigmaBellShape(double focus);
  // The stops to paint with, sorted by position, alpha blended too.
  std::vector<TUIGradientStop> PaintStops() const;

 private:
  TUIColor first_, second_;
  std::unique_ptr<TUIColorBlend> preset_;
  std::vector<std::pair<double, double>> factors_;  // (position, factor); empty: from 0 to 1
  std::unique_ptr<TUIColorBlend> cache_;
};

// The factors of a bell from 0 at both ends to 1 at the focus, monotone on each side.
std::vector<std::pair<double, double>> SigmaBellFactors(double focus);

class TCairoUILinearGradientBrush : public TUILinearGradientBrush, public ICairoUIBrush {
 public:
  // Both colours are checked here. The angle-is-scalable flag matters only to transformed brushes,
  // which this one never is.
  TCairoUILinearGradientBrush(const TUIRectangle& rect, TUIColor start, TUIColor end, double angle,
                              bool angleIsScalable);
  TUIRectangle GetRectangle() const override { return rect_; }
  TUITransform GetTransform() const override { return kIdentityTransform; }
  const TUIColorBlend& GetInterpolationColors() override { return blend_.Get(); }
  void SetInterpolationColors(std::unique_ptr<TUIColorBlend> blend) override;
  const TUIColorBlend& SetSigmaBellShape(double focus) override;
  cairo_pattern_t* GetPattern(cairo_t* context) override;

 private:
  TUIRectangle rect_;
  double angle_;
  TGradientBlend blend_;
  TCairoPatternPtr pattern_;
};

// A mesh over the rectangle: from each side of its outline to the centre point.
class TCairoUIPathGradientBrush : public TUIPathGradientBrush, public ICairoUIBrush {
 public:
  explicit TCairoUIPathGradientBrush(const TUIRectangle& rect);
  TUIRectangle GetRectangle() const override { return rect_; }
  TUITransform GetTransform() const override { return kIdentityTransform; }
  const TUIColorBlend& GetInterpolationColors() override { return blend_.Get(); }
  void SetInterpolationColors(std::unique_ptr<TUIColorBlend> blend) override;
  const TUIColorBlend& SetSigmaBellShape(double focus) override;
  TUIPointF GetCenterPoint() const override { return center_; }
  void SetCenterPoint(TUIPointF point) override;
  TUIColor GetCenterColor() const override { return blend_.Second(); }
  void SetCenterColor(TUIColor color) override;
  TUIColor GetSurroundColors() const override { return surround_; }
  void SetSurroundColors(TUIColor color) override;
  cairo_pattern_t* GetPattern(cairo_t* context) override;

 private:
  TUIRectangle rect_;
  TUIPointF center_;
  TUIColor surround_ = TUIColor::Create(0xFFFFFFFF);
  TGradientBlend blend_;
  TCairoPatternPtr pattern_;
};

}  // namespace Vexilo
