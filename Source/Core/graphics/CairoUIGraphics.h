#pragma once
// Graphics contexts of the Cairo back end. A context draws in a page unit (pixels of the device, or
// points) through a world transform that callers change; Cairo's own matrix is the world transform,
// then the page unit's scale, then the context's matrix as it was given.

#include <cairo.h>

#include "Core/graphics/CairoSurface.h"
#include "Core/graphics/UIGraphics.h"

namespace Vexilo {

class TRasterImage;

enum class TPageUnit : int32_t { Pixel = 2, Point = 3 };

class TCairoUIGraphics : public TUIGraphics {
 public:
  // Over a context of the caller's (a reference is taken); dpi is the device's pixels per inch.
  TCairoUIGraphics(cairo_t* context, double dpi);
  // Draws on the image's pixels, which take what was drawn when the graphics is destroyed.
  explicit TCairoUIGraphics(TRasterImage& image);
  ~TCairoUIGraphics() override;

  void Clear(TUIColor color) override;
  void BeginPointUnits() override;
  void EndPointUnits() override;
  void SetQuality(TUIInterpolationMode interpolation, TUISmoothingMode smoothing) override;

  cairo_t* Context() const { return context_.get(); }
  void SetPageUnit(TPageUnit unit);
  // User units of the page unit per point, the world transform left out.
  double UnitsPerPoint() const;
  cairo_matrix_t GetWorldTransform() const;
  void SetWorldTransform(const cairo_matrix_t& world);
  TUISmoothingMode GetSmoothingMode() const { return smoothing_; }
  void SetSmoothingMode(TUISmoothingMode mode);
  cairo_filter_t ImageFilter() const { return filter_; }
  bool AntiAliasedText() const { return antiAliasedText_; }
  void SetAntiAliasedText(bool on) { antiAliasedText_ = on; }

 private:
  cairo_matrix_t PageMatrix() const;
  TCairoContextPtr context_;
  double dpi_;
  cairo_matrix_t base_;
  TPageUnit unit_ = TPageUnit::Pixel;
  TPageUnit remembered_ = TPageUnit::Pixel;
  TUISmoothingMode smoothing_ = TUISmoothingMode::None;
  cairo_filter_t filter_ = CAIRO_FILTER_BILINEAR;
  bool antiAliasedText_ = false;
  TRasterImage* image_ = nullptr;
  TCairoSurfacePtr imageSurface_;
};

// A 32-bit bitmap at a resolution with a graphics context on it drawing in points.
class TCairoUIGraphicsCreator : public TUIGraphicsCreator {
 public:
  // A width or height of 0 or less becomes 1; sizes beyond the pixel limit are engine error 42,
  // raised before the bitmap is allocated. The background fills the bitmap unless it is empty.
  TCairoUIGraphicsCreator(int32_t width, int32_t height, double dpi, TUIColor background,
                          TUISmoothingMode smoothing, TUIInterpolationMode interpolation, bool antiAliasedText);
  ~TCairoUIGraphicsCreator() override;
  TUISmoothingMode GetSmoothingMode() const override { return graphics_->GetSmoothingMode(); }
  void SetSmoothingMode(TUISmoothingMode mode) override { graphics_->SetSmoothingMode(mode); }
  std::shared_ptr<IVxlGraphics> GetCanvas() override;
  TUIGraphics& GetGraphics() override { return *graphics_; }
  std::unique_ptr<TUIImage> DetachImage() override;

 private:
  TCairoSurfacePtr surface_;
  double dpi_;
  std::unique_ptr<TCairoUIGraphics> graphics_;
};

}  // namespace Vexilo
