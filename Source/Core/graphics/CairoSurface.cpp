/*
 * Turns Cairo's status codes into exceptions and converts pixels between straight and
 * premultiplied alpha. A picture goes in through SurfaceFromImage, which builds on
 * CreateImageSurface, and comes back through ImageFromSurface, which sizes a new image and leaves
 * the copying to CopySurfaceInto. Both copies touch the surface's memory directly, so they flush
 * it first, and SurfaceFromImage marks it dirty after writing.
 */
#include "Core/graphics/CairoSurface.h"

#include <algorithm>
#include <string>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"

namespace Vexilo {

void CheckCairoStatus(cairo_status_t status) {
  if (status == CAIRO_STATUS_SUCCESS) return;
  throw EVexiloException(u"Error in Cairo: " + FromUtf8(std::to_string(int(status))) + u" (" +
                         FromUtf8(cairo_status_to_string(status)) + u")");
}

void CheckCairoContext(cairo_t* context) {
  if (!context) CheckCairoStatus(CAIRO_STATUS_NULL_POINTER);
  CheckCairoStatus(cairo_status(context));
  // The context and its target carry separate errors, so a healthy context can still sit on a
  // failed surface.
  CheckCairoStatus(cairo_surface_status(cairo_get_target(context)));
}

void CheckDrawableColor(TUIColor color) {
  if (color.IsEmpty()) throw ERangeError(u"Range check error: the empty colour cannot be drawn");
}

void SetSourceColor(cairo_t* context, TUIColor color) {
  CheckDrawableColor(color);
  cairo_set_source_rgba(context, color.R() / 255.0, color.G() / 255.0, color.B() / 255.0, color.A() / 255.0);
}

void AddColorStop(cairo_pattern_t* pattern, double offset, TUIColor color) {
  CheckDrawableColor(color);
  cairo_pattern_add_color_stop_rgba(pattern, offset, color.R() / 255.0, color.G() / 255.0, color.B() / 255.0,
                                    color.A() / 255.0);
}

TCairoSurfacePtr CreateImageSurface(int32_t width, int32_t height) {
  CheckImageSize(width, height);
  TCairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  // Cairo reports a failed creation through a surface in an error state, not a null pointer, so
  // the status is what has to be tested.
  CheckCairoStatus(cairo_surface_status(surface.get()));
  return surface;
}

TCairoSurfacePtr SurfaceFromImage(const TDecodedImage& image) {
  TCairoSurfacePtr surface = CreateImageSurface(image.Width, image.Height);
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int32_t y = 0; y < image.Height; ++y) {
    // The stride counts bytes and may exceed four times the width, so rows are located by it.
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
    for (int32_t x = 0; x < image.Width; ++x) {
      const uint32_t p = image.Pixels[size_t(y) * size_t(image.Width) + size_t(x)];
      const uint32_t a = p >> 24;
      // Adding 127 rounds to nearest: c = 200 at a = 128 gives 25727 / 255 = 100. The result
      // cannot exceed a, as premultiplied data requires.
      auto scaled = [a](uint32_t c) { return (c * a + 127) / 255; };
      row[x] = a << 24 | scaled((p >> 16) & 0xFF) << 16 | scaled((p >> 8) & 0xFF) << 8 | scaled(p & 0xFF);
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

// The loops follow the image's size, so Pixels must already hold Width * Height entries and the
// surface must be no smaller.
void CopySurfaceInto(cairo_surface_t* surface, TDecodedImage& image) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int32_t y = 0; y < image.Height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
    for (int32_t x = 0; x < image.Width; ++x) {
      const uint32_t p = row[x], a = p >> 24;
      // Division by alpha loses precision: 100 at a = 128 gives 25564 / 128 = 199, where 200 went
      // in. Alpha 0 would divide by zero and gives 0; a channel above its alpha is capped at 255.
      auto plain = [a](uint32_t c) { return a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
      image.Pixels[size_t(y) * size_t(image.Width) + size_t(x)] =
          a << 24 | plain((p >> 16) & 0xFF) << 16 | plain((p >> 8) & 0xFF) << 8 | plain(p & 0xFF);
    }
  }
}

TDecodedImage ImageFromSurface(cairo_surface_t* surface, double dpiX, double dpiY) {
  TDecodedImage image;
  image.Width = cairo_image_surface_get_width(surface);
  image.Height = cairo_image_surface_get_height(surface);
  image.DpiX = dpiX;
  image.DpiY = dpiY;
  image.Pixels.assign(size_t(image.Width) * size_t(image.Height), 0);
  CopySurfaceInto(surface, image);
  return image;
}

}  // namespace Vexilo
