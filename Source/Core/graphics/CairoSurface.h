#pragma once
// What the Cairo back end shares: the status check every Cairo call passes through, colours as
// Cairo takes them, and pictures moved between our pixels (ARGB, not premultiplied) and Cairo's
// image surfaces (ARGB, premultiplied).

#include <cairo.h>

#include <memory>

#include "Core/colors/UIColor.h"
#include "Core/graphics/ImageCodecs.h"

namespace Vexilo {

// Raises "Error in Cairo: " with the status number and Cairo's description, unless it is success.
void CheckCairoStatus(cairo_status_t status);
// The status of the context and of its target surface.
void CheckCairoContext(cairo_t* context);

// The empty colour has no value to draw with: a range error.
void CheckDrawableColor(TUIColor color);
void SetSourceColor(cairo_t* context, TUIColor color);
void AddColorStop(cairo_pattern_t* pattern, double offset, TUIColor color);

struct TCairoSurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using TCairoSurfacePtr = std::unique_ptr<cairo_surface_t, TCairoSurfaceDeleter>;
struct TCairoContextDeleter {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using TCairoContextPtr = std::unique_ptr<cairo_t, TCairoContextDeleter>;
struct TCairoPatternDeleter {
  void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};
using TCairoPatternPtr = std::unique_ptr<cairo_pattern_t, TCairoPatternDeleter>;

// A new transparent surface; sizes outside the pixel limit are engine error 42, raised before
// anything is allocated.
TCairoSurfacePtr CreateImageSurface(int32_t width, int32_t height);
TCairoSurfacePtr SurfaceFromImage(const TDecodedImage& image);
// The surface's pixels into an image of the same size.
void CopySurfaceInto(cairo_surface_t* surface, TDecodedImage& image);
TDecodedImage ImageFromSurface(cairo_surface_t* surface, double dpiX, double dpiY);

}  // namespace Vexilo
