#pragma once
// The engine never calls a graphics library directly: what it needs of one (measuring fonts,
// decoding and re-encoding pictures) goes through the one registered TGraphicsFactory. A back end
// supplies the factory and registers it once at start-up; the layer owns it from then on. The
// canvas, pens, brushes and printers come with the drawing code that asks for them.

#include <memory>
#include <string>
#include <string_view>

#include "Core/graphics/UIFont.h"
#include "Core/graphics/UIImage.h"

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

// The factory's picture decoder.
std::unique_ptr<TUIImage> CreateImageFromStream(TStream& stream);
// The picture kind of a file name's extension, compared ignoring case: ".emf", ".wmf", ".jpeg",
// ".png", ".bmp", ".pict", ".tiff", ".gif"; every other extension (".jpg" and ".tif" too) is PNG.
TXlsImgType ImageFormatFromExtension(std::u16string_view fileName);

}  // namespace Vexilo
