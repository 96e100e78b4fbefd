#pragma once
// The engine never calls a graphics library directly: what it needs of one (measuring fonts,
// decoding and re-encoding pictures) goes through the one registered TGraphicsFactory. A back end
// supplies the factory and registers it once at start-up; the layer owns it from then on. For
// drawing and printing it makes pens, brushes, graphics contexts over bitmaps and devices (a
// device is a cairo_t), canvases over them and print jobs. What the factory makes, the caller owns.

#include <memory>
#include <string>
#include <string_view>

#include "Core/graphics/UIBrush.h"
#include "Core/graphics/UIFont.h"
#include "Core/graphics/UIGraphics.h"
#include "Core/graphics/UIImage.h"
#include "Core/graphics/UIPrinter.h"
#include "Core/graphics/VxlGraphics.h"

namespace Vexilo {

class TGraphicsFactory {
 public:
  virtual ~TGraphicsFactory() = default;

  // Starts and stops the back end.
  virtual void Initialize() = 0;
  virtual void Finalize() = 0;
  // A font of the family, style and size (points). A family that does not exist gives a substitute
  // family; a family without the style raises.
  virtual std::unique_ptr<TUIFont> CreateFont(std::u16string_view name, TUIFontStyle style, double sizeInPoints) = 0;
  // The second chance after CreateFont raised: tries nearby styles before giving up.
  virtual std::unique_ptr<TUIFont> CreateFontWithStyleRetry(std::u16string_view name, TUIFontStyle style,
                                                            double sizeInPoints) = 0;
  // A picture decoded from the whole stream, read from its start; the image keeps its own copy.
  virtual std::unique_ptr<TUIImage> CreateImageFromStream(TStream& stream) = 0;
  // An empty (transparent) bitmap; a width or height of 0 or less becomes 1. colorDepth is one of
  // ImageColorDepth.
  virtual std::unique_ptr<TUIImage> CreateBitmap(int32_t width, int32_t height, double dpiX, double dpiY,
                                                 int32_t colorDepth) = 0;
  virtual std::unique_ptr<TUIImageAttributes> CreateImageAttributes() = 0;

  // A graphics context that draws on the bitmap (an image of this back end).
  virtual std::unique_ptr<TUIGraphics> CreateGraphicsForImage(TUIImage& image) = 0;
  // A graphics context on a device (96 dpi pixels), its transform scaled by the factor.
  virtual std::unique_ptr<TUIGraphics> CreateGraphicsFromHandle(cairo_t* device, float scale) = 0;
  // A bitmap of the size (pixels) and resolution with a graphics context drawing in points; an empty
  // background leaves it transparent.
  virtual std::unique_ptr<TUIGraphicsCreator> CreateGraphicsCreator(int32_t width, int32_t height, double dpi,
                                                                    TUIColor background, TUISmoothingMode smoothing,
                                                                    TUIInterpolationMode interpolation,
                                                                    bool antiAliasedText) = 0;
  // A canvas over the graphics (of this back end); it does not own it.
  virtual std::shared_ptr<IVxlGraphics> CreateCanvas(TUIGraphics& graphics) = 0;
  virtual std::unique_ptr<TUIPen> CreatePen(TUIColor color, double width) = 0;
  virtual std::unique_ptr<TUISolidBrush> CreateSolidBrush(TUIColor color) = 0;
  virtual std::unique_ptr<TUIHatchBrush> CreateHatchBrush(TUIHatchStyle style, TUIColor foreground,
                                                          TUIColor background) = 0;
  // The source rectangle of the image, tiled through the transform.
  virtual std::unique_ptr<TUITextureBrush> CreateTextureBrush(const TUIImage& image, const TUIRectangle& source,
                                                              const TUITransform& transform) = 0;
  // From the start colour to the end colour across the rectangle along the angle (degrees,
  // clockwise); the pattern repeats mirrored beyond the rectangle.
  virtual std::unique_ptr<TUILinearGradientBrush> CreateLinearGradientBrush(const TUIRectangle& rect, TUIColor start,
                                                                           TUIColor end, double angle,
                                                                           bool angleIsScalable) = 0;
  // From the rectangle's outline (the surround colour) to its centre (the centre colour).
  virtual std::unique_ptr<TUIPathGradientBrush> CreatePathGradientBrush(const TUIRectangle& rect) = 0;
  // A print job; a negative resolution draws directly on the device.
  virtual std::unique_ptr<TUIPrinter> CreatePrinter(int32_t resolution) = 0;
};

// The registered factory; with none registered a general exception.
TGraphicsFactory& GetGraphicsFactory();
bool HasGraphicsFactory();
// Frees the factory registered before (if any) and registers this one.
void SetGraphicsFactory(std::unique_ptr<TGraphicsFactory> factory);
void FreeGraphicsFactory();

// A family name as families are compared: without surrounding spaces and control characters.
std::u16string_view TrimFontName(std::u16string_view name);

// The factory's CreateFont; while the engine's trace is on, a substituted family is reported
// (message 136) with the requested and the substitute name. The font is returned either way.
std::unique_ptr<TUIFont> CreateUIFont(std::u16string_view name, TUIFontStyle style, double sizeInPoints);
// The factory's CreateFontWithStyleRetry, nothing else.
std::unique_ptr<TUIFont> CreateUIFontWithStyleRetry(std::u16string_view name, TUIFontStyle style,
                                                    double sizeInPoints);

// The factory's pens (width 1 unless given) and solid brushes.
std::unique_ptr<TUIPen> CreateUIPen(TUIColor color);
std::unique_ptr<TUIPen> CreateUIPenWithWidth(TUIColor color, double width);
std::unique_ptr<TUISolidBrush> CreateUISolidBrush(TUIColor color);

// The factory's picture decoder.
std::unique_ptr<TUIImage> CreateImageFromStream(TStream& stream);
// The picture kind of a file name's extension, compared ignoring case: ".emf", ".wmf", ".jpeg",
// ".png", ".bmp", ".pict", ".tiff", ".gif"; every other extension (".jpg" and ".tif" too) is PNG.
TXlsImgType ImageFormatFromExtension(std::u16string_view fileName);

}  // namespace Vexilo
