/*
 * Builds fonts, pictures and drawing objects for the engine. A font request first makes sure the
 * locator and the FreeType library are loaded, then looks up a family, picks a face in it and
 * passes both to MakeFont. Requests for pictures, graphics, pens, brushes and printers use neither
 * of those two and wrap the raster and Cairo classes directly. The mutex guards the loading and
 * dropping of the two objects, not their use afterwards, which is why Finalize must not overlap
 * the making of a font.
 */
#include "Core/graphics/FreeTypeGraphicsFactory.h"

#include <algorithm>
#include <cmath>

#include "Core/errors/CoreErrors.h"
#include "Core/graphics/CairoGraphics.h"
#include "Core/graphics/CairoUIBrush.h"
#include "Core/graphics/CairoUIGraphics.h"
#include "Core/graphics/CairoUIPrinter.h"
#include "Core/graphics/FontLocator.h"
#include "Core/graphics/FreeTypeLibrary.h"
#include "Core/graphics/FreeTypeUIFont.h"
#include "Core/graphics/RasterImage.h"
#include "Core/streams/Stream.h"

namespace Vexilo {

namespace {

// Being noreturn, it lets CreateFont dereference family and face right after its checks, and lets
// CreateFontWithStyleRetry end without a return value.
[[noreturn]] void RaiseCannotCreateFont(std::u16string_view name, double size, TUIFontStyle style,
                                        std::u16string_view reason) {
  RaiseCoreError(VxlErr::CannotCreateFont, {name, size, int32_t(style), reason});
}

void CheckSize(std::u16string_view name, double size, TUIFontStyle style) {
  // isfinite turns away NaN and both infinities; the range is open at both ends, so 0 and 100000
  // raise while 0.5 and 99999 pass.
  if (!(std::isfinite(size) && size > 0 && size < 100000)) RaiseCannotCreateFont(name, size, style, u"Invalid Parameter");
}

}  // namespace

// Defined here and not in the header, where TFontLocator is only declared: the unique_ptr member
// needs the complete type.
TFreeTypeGraphicsFactory::TFreeTypeGraphicsFactory() = default;

TFreeTypeGraphicsFactory::~TFreeTypeGraphicsFactory() = default;

void TFreeTypeGraphicsFactory::Initialize() {
  // Held across both tests, so a second thread waits and then finds the objects in place instead
  // of loading them again.
  const std::lock_guard<std::mutex> lock(starting_);
  // A constructor that throws leaves its pointer null, so the next call tries again. If only the
  // library fails, the locator already loaded is kept.
  if (!locator_) locator_ = std::make_unique<TFontLocator>();
  if (!library_) library_ = std::make_shared<TFreeTypeLibrary>();
}

void TFreeTypeGraphicsFactory::Finalize() {
  const std::lock_guard<std::mutex> lock(starting_);
  locator_.reset();
  // Gives up the factory's share only; each TFreeTypeUIFont holds its own, so FreeType ends with
  // the last font still alive.
  library_.reset();
}

std::unique_ptr<TUIFont> TFreeTypeGraphicsFactory::MakeFont(const TFontFamilyFaces& family, const TFontFaceFile& face,
                                                           TUIFontStyle style, double sizeInPoints) {
  return std::make_unique<TFreeTypeUIFont>(library_, face, family.Name, style, sizeInPoints);
}

std::unique_ptr<TUIFont> TFreeTypeGraphicsFactory::CreateFont(std::u16string_view name, TUIFontStyle style,
                                                              double sizeInPoints) {
  // Must come before any use of locator_, which is null until then and again after Finalize. It
  // also precedes the size check, so a configuration that cannot be loaded is raised first.
  Initialize();
  CheckSize(name, sizeInPoints, style);
  std::optional<TFontFamilyFaces> family = locator_->FindFamily(name);
  if (!family) family = locator_->SansSerifFamily();
  if (!family) RaiseCannotCreateFont(name, sizeInPoints, style, u"FontFamily Not Found");
  // With synthesize set, a regular face can serve a missing bold or italic. The style passed on
  // below stays the requested one, so GetStyle may say bold for a font measured on a regular face.
  const auto face = family->FaceFor(HasStyle(style, TUIFontStyle::Bold), HasStyle(style, TUIFontStyle::Italic), true);
  if (!face) RaiseCannotCreateFont(name, sizeInPoints, style, u"FontStyle Not Found");
  return MakeFont(*family, *face, style, sizeInPoints);
}

std::unique_ptr<TUIFont> TFreeTypeGraphicsFactory::CreateFontWithStyleRetry(std::u16string_view name,
                                                                            TUIFontStyle style,
                                                                            double sizeInPoints) {
  Initialize();
  std::optional<TFontFamilyFaces> family = locator_->FindFamily(name);
  // Leaves before CheckSize, so on this path the size is handed on unchecked.
  if (!family) return CreateUIFont(u"Arial", style, sizeInPoints);
  CheckSize(name, sizeInPoints, style);
  // The order decides which style wins. For Bold the tries are Bold, Bold Italic, Bold, Bold,
  // Regular, Regular; the repeats cost a lookup and change nothing. As a regular face already
  // satisfies the first try, the later ones matter for families without one: a family with just a
  // bold italic face serves Bold at the second try.
  const TUIFontStyle tries[] = {
      style,
      style | TUIFontStyle::Italic,
      style & ~TUIFontStyle::Italic,
      style | TUIFontStyle::Bold,
      style & ~TUIFontStyle::Bold,
      TUIFontStyle::Regular,
  };
  for (TUIFontStyle tried : tries) {
    const auto face =
        family->FaceFor(HasStyle(tried, TUIFontStyle::Bold), HasStyle(tried, TUIFontStyle::Italic), true);
    // Passes the style that was tried, so unlike in CreateFont the font reports the style it was
    // found under.
    if (face) return MakeFont(*family, *face, tried, sizeInPoints);
  }
  RaiseCannotCreateFont(name, sizeInPoints, style, u"Font can't be created");
}

std::unique_ptr<TUIImage> TFreeTypeGraphicsFactory::CreateImageFromStream(TStream& stream) {
  constexpr int64_t kMaxPictureBytes = int64_t(512) * 1024 * 1024;
  const int64_t size = stream.GetSize();
  // Tested before the buffer is allocated; a negative size would turn into a huge one in the cast
  // below. Exactly 512 MB still passes.
  if (size < 0 || size > kMaxPictureBytes) RaiseInvalidImage();
  TBytes bytes(static_cast<size_t>(size));
  // The size is that of the whole stream, so reading starts at its beginning wherever the caller
  // left the position.
  stream.SetPosition(0);
  ReadStreamBuffer(stream, bytes.data(), size);
  return std::make_unique<TRasterImage>(DecodeImage(bytes));
}

std::unique_ptr<TUIImage> TFreeTypeGraphicsFactory::CreateBitmap(int32_t width, int32_t height, double dpiX,
                                                                double dpiY, int32_t colorDepth) {
  // The format serves the size check alone, and a depth not listed below counts as 32 bits.
  // Whatever the depth, the picture holds one 32-bit value per pixel.
  uint32_t pixelFormat = kPixelFormat32bppArgb;
  if (colorDepth == ImageColorDepth::Rgb24) pixelFormat = kPixelFormat24bppRgb;
  if (colorDepth == ImageColorDepth::Indexed8) pixelFormat = kPixelFormat8bppIndexed;
  if (colorDepth == ImageColorDepth::Indexed1) pixelFormat = kPixelFormat1bppIndexed;
  TDecodedImage image;
  // A zero or negative extent becomes 1, so the products below are never zero or negative.
  image.Width = std::max(width, 1);
  image.Height = std::max(height, 1);
  // Has to precede the allocation of the pixels, which it keeps within the limit.
  CheckImageSize(image.Width, image.Height, pixelFormat);
  image.DpiX = dpiX;
  image.DpiY = dpiY;
  image.Indexed8 = colorDepth == ImageColorDepth::Indexed8;
  // Zero is fully transparent black, alpha being the top byte.
  image.Pixels.assign(size_t(image.Width) * size_t(image.Height), 0);
  return std::make_unique<TRasterImage>(std::move(image));
}

std::unique_ptr<TUIImageAttributes> TFreeTypeGraphicsFactory::CreateImageAttributes() {
  return std::make_unique<TRasterImageAttributes>();
}

std::unique_ptr<TUIGraphics> TFreeTypeGraphicsFactory::CreateGraphicsForImage(TUIImage& image) {
  // Drawing needs the pixels of a TRasterImage; a picture of another class is refused.
  auto* raster = dynamic_cast<TRasterImage*>(&image);
  if (!raster) RaiseCoreError(VxlErr::InvalidImageFormat);
  return std::make_unique<TCairoUIGraphics>(*raster);
}

std::unique_ptr<TUIGraphics> TFreeTypeGraphicsFactory::CreateGraphicsFromHandle(cairo_t* device, float scale) {
  auto graphics = std::make_unique<TCairoUIGraphics>(device, 96);
  cairo_matrix_t world;
  // The same factor on both axes: with scale 2 the matrix takes (10, 5) to (20, 10).
  cairo_matrix_init_scale(&world, scale, scale);
  graphics->SetWorldTransform(world);
  return graphics;
}

std::unique_ptr<TUIGraphicsCreator> TFreeTypeGraphicsFactory::CreateGraphicsCreator(
    int32_t width, int32_t height, double dpi, TUIColor background, TUISmoothingMode smoothing,
    TUIInterpolationMode interpolation, bool antiAliasedText) {
  return std::make_unique<TCairoUIGraphicsCreator>(width, height, dpi, background, smoothing, interpolation,
                                                   antiAliasedText);
}

std::shared_ptr<IVxlGraphics> TFreeTypeGraphicsFactory::CreateCanvas(TUIGraphics& graphics) {
  auto* own = dynamic_cast<TCairoUIGraphics*>(&graphics);
  // No Cairo call has failed here; a fixed failure status reports a graphics of another back end
  // through the same check as real Cairo errors.
  if (!own) CheckCairoStatus(CAIRO_STATUS_SURFACE_TYPE_MISMATCH);
  return std::make_shared<TCairoGraphics>(own, false);
}

// Pens and brushes need no Initialize: they use neither the locator nor the library, so they can
// also be made after Finalize.
std::unique_ptr<TUIPen> TFreeTypeGraphicsFactory::CreatePen(TUIColor color, double width) {
  return std::make_unique<TCairoUIPen>(color, width);
}

std::unique_ptr<TUISolidBrush> TFreeTypeGraphicsFactory::CreateSolidBrush(TUIColor color) {
  return std::make_unique<TCairoUISolidBrush>(color);
}

std::unique_ptr<TUIHatchBrush> TFreeTypeGraphicsFactory::CreateHatchBrush(TUIHatchStyle style, TUIColor foreground,
                                                                         TUIColor background) {
  return std::make_unique<TCairoUIHatchBrush>(style, foreground, background);
}

std::unique_ptr<TUITextureBrush> TFreeTypeGraphicsFactory::CreateTextureBrush(const TUIImage& image,
                                                                             const TUIRectangle& source,
                                                                             const TUITransform& transform) {
  return std::make_unique<TCairoUITextureBrush>(image, source, transform);
}

std::unique_ptr<TUILinearGradientBrush> TFreeTypeGraphicsFactory::CreateLinearGradientBrush(
    const TUIRectangle& rect, TUIColor start, TUIColor end, double angle, bool angleIsScalable) {
  return std::make_unique<TCairoUILinearGradientBrush>(rect, start, end, angle, angleIsScalable);
}

std::unique_ptr<TUIPathGradientBrush> TFreeTypeGraphicsFactory::CreatePathGradientBrush(const TUIRectangle& rect) {
  return std::make_unique<TCairoUIPathGradientBrush>(rect);
}

std::unique_ptr<TUIPrinter> TFreeTypeGraphicsFactory::CreatePrinter(int32_t resolution) {
  return std::make_unique<TCairoUIPrinter>(resolution);
}

// Cheap at start-up, since the constructor leaves the locator and the library unloaded.
void RegisterFreeTypeGraphicsFactory() { SetGraphicsFactory(std::make_unique<TFreeTypeGraphicsFactory>()); }

}  // namespace Vexilo
