/*
 * Runs a Cairo context in pixels or points by composing its matrix from the world transform, the
 * page unit's scale and the matrix found at construction. Getting and setting the world transform
 * both go through PageMatrix, so a change of unit has to take the world out and put it back. The
 * creator makes a bitmap, wraps a context on it, hands out canvases and copies the result into an
 * image.
 */
#include "Core/graphics/CairoUIGraphics.h"

#include <algorithm>

#include "Core/graphics/CairoGraphics.h"
#include "Core/graphics/RasterImage.h"

namespace Vexilo {

TCairoUIGraphics::TCairoUIGraphics(cairo_t* context, double dpi) : dpi_(dpi) {
  if (!context) CheckCairoStatus(CAIRO_STATUS_NULL_POINTER);
  context_.reset(cairo_reference(context));
  CheckCairoContext(context);
  // Taken once, so whatever transform the caller has set by now stays beneath later world
  // transforms.
  cairo_get_matrix(context, &base_);
  SetSmoothingMode(smoothing_);
}

// A resolution of 0 or less counts as 96. The image must outlive this object, because the
// destructor writes the drawn pixels back into it.
TCairoUIGraphics::TCairoUIGraphics(TRasterImage& image) : dpi_(image.Data().DpiX > 0 ? image.Data().DpiX : 96) {
  imageSurface_ = SurfaceFromImage(image.Data());
  context_.reset(cairo_create(imageSurface_.get()));
  CheckCairoContext(context_.get());
  cairo_get_matrix(context_.get(), &base_);
  SetSmoothingMode(smoothing_);
  image_ = &image;
}

TCairoUIGraphics::~TCairoUIGraphics() {
  // The image keeps its size, so taking the pixels allocates nothing.
  if (image_) CopySurfaceInto(imageSurface_.get(), image_->MutableData());
}

void TCairoUIGraphics::Clear(TUIColor color) {
  cairo_t* cr = context_.get();
  cairo_save(cr);
  // The source operator replaces pixels, alpha included, so a transparent colour erases; the
  // default one would leave the old drawing visible. Save and restore keep this operator and
  // colour from later drawing.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  SetSourceColor(cr, color);
  cairo_paint(cr);
  cairo_restore(cr);
  CheckCairoContext(cr);
}

cairo_matrix_t TCairoUIGraphics::PageMatrix() const {
  cairo_matrix_t page;
  // At 96 dpi a point is 96 / 72 = 1.33 pixels.
  const double scale = unit_ == TPageUnit::Point ? dpi_ / 72 : 1;
  cairo_matrix_init_scale(&page, scale, scale);
  cairo_matrix_multiply(&page, &page, &base_);
  return page;
}

double TCairoUIGraphics::UnitsPerPoint() const { return unit_ == TPageUnit::Point ? 1 : dpi_ / 72; }

cairo_matrix_t TCairoUIGraphics::GetWorldTransform() const {
  cairo_matrix_t current, inverse = PageMatrix(), world;
  cairo_get_matrix(context_.get(), &current);
  // Cairo's matrix is world times page, so multiplying by the inverted page leaves the world. If
  // the page cannot be inverted, the full matrix is returned as it is.
  if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return current;
  cairo_matrix_multiply(&world, &current, &inverse);
  return world;
}

void TCairoUIGraphics::SetWorldTransform(const cairo_matrix_t& world) {
  const cairo_matrix_t page = PageMatrix();
  cairo_matrix_t full;
  cairo_matrix_multiply(&full, &world, &page);
  cairo_set_matrix(context_.get(), &full);
  CheckCairoContext(context_.get());
}

void TCairoUIGraphics::SetPageUnit(TPageUnit unit) {
  // The world must be read before unit_ changes, since PageMatrix depends on it; afterwards the
  // old page scale could no longer be divided out.
  const cairo_matrix_t world = GetWorldTransform();
  unit_ = unit;
  SetWorldTransform(world);
}

void TCairoUIGraphics::BeginPointUnits() {
  // There is a single slot, so pairs do not nest: a second Begin would overwrite the remembered
  // unit with Point.
  remembered_ = unit_;
  SetPageUnit(TPageUnit::Point);
}

void TCairoUIGraphics::EndPointUnits() { SetPageUnit(remembered_); }

// The test compares enum values as numbers, so it depends on the order in which TUISmoothingMode
// declares them.
void TCairoUIGraphics::SetSmoothingMode(TUISmoothingMode mode) {
  smoothing_ = mode;
  // Without smoothing (the default) edges fall on whole pixels.
  const bool smooth = mode == TUISmoothingMode::HighQuality || int32_t(mode) >= int32_t(TUISmoothingMode::AntiAlias);
  cairo_set_antialias(context_.get(), smooth ? CAIRO_ANTIALIAS_GOOD : CAIRO_ANTIALIAS_NONE);
}

// The filter is just stored for ImageFilter to report, while the smoothing mode goes to the
// context at once.
void TCairoUIGraphics::SetQuality(TUIInterpolationMode interpolation, TUISmoothingMode smoothing) {
  switch (interpolation) {
    case TUIInterpolationMode::NearestNeighbor: filter_ = CAIRO_FILTER_NEAREST; break;
    case TUIInterpolationMode::HighQuality:
    case TUIInterpolationMode::Bicubic:
    case TUIInterpolationMode::HighQualityBilinear:
    case TUIInterpolationMode::HighQualityBicubic: filter_ = CAIRO_FILTER_BEST; break;
    default: filter_ = CAIRO_FILTER_BILINEAR; break;
  }
  SetSmoothingMode(smoothing);
}

TCairoUIGraphicsCreator::TCairoUIGraphicsCreator(int32_t width, int32_t height, double dpi, TUIColor background,
                                                 TUISmoothingMode smoothing, TUIInterpolationMode interpolation,
                                                 bool antiAliasedText)
    : dpi_(dpi) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  surface_ = CreateImageSurface(width, height);
  TCairoContextPtr context(cairo_create(surface_.get()));
  // The graphics takes its own reference, so the local context may go at the end of the
  // constructor.
  graphics_ = std::make_unique<TCairoUIGraphics>(context.get(), dpi);
  if (!background.IsEmpty()) {
    cairo_t* cr = graphics_->Context();
    SetSourceColor(cr, background);
    // These are pixels, which is why the background is filled before the switch to points at the
    // end.
    cairo_rectangle(cr, 0, 0, width + 1, height + 1);
    cairo_fill(cr);
  }
  graphics_->SetQuality(interpolation, smoothing);
  graphics_->SetAntiAliasedText(antiAliasedText);
  graphics_->SetPageUnit(TPageUnit::Point);
}

TCairoUIGraphicsCreator::~TCairoUIGraphicsCreator() = default;

std::shared_ptr<IVxlGraphics> TCairoUIGraphicsCreator::GetCanvas() {
  // The canvas gets a plain pointer; the graphics still belongs to this creator.
  return std::make_shared<TCairoGraphics>(graphics_.get(), false);
}

std::unique_ptr<TUIImage> TCairoUIGraphicsCreator::DetachImage() {
  // An error from earlier drawing is raised here and no image is made. The result is a copy, so
  // the surface stays and can be drawn on further.
  CheckCairoContext(graphics_->Context());
  return std::make_unique<TRasterImage>(ImageFromSurface(surface_.get(), dpi_, dpi_));
}

}  // namespace Vexilo
