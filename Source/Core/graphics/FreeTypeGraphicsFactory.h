#pragma once
// The graphics back end of this platform: fonts found through fontconfig, read with FreeType and
// measured with HarfBuzz; pictures decoded and encoded by the codecs of ImageCodecs.h; drawing
// (pens, brushes, canvases) on Cairo, and printing into PDF documents.

#include <memory>
#include <mutex>

#include "Core/graphics/GraphicsFactory.h"

namespace Vexilo {

class TFontLocator;
class TFreeTypeLibrary;

class TFreeTypeGraphicsFactory : public TGraphicsFactory {
 public:
  // Loads nothing yet: the font configuration is read by the first call that needs a font (reading
  // it takes longer than the rest of the engine's set-up, and opening a workbook rarely measures one).
  TFreeTypeGraphicsFactory();
  ~TFreeTypeGraphicsFactory() override;

  // Loads the font configuration and starts FreeType unless already started; callers on several
  // threads at once load them once. A configuration that cannot be loaded raises here, and again at
  // the next call.
  void Initialize() override;
  // Drops both; fonts created before keep what they use. Not while another thread makes a font.
  void Finalize() override;
  // A family that is not installed (nor a metric-compatible stand-in) gives the configuration's
  // sans-serif family; a family without the style and without a regular face raises error 140.
  std::unique_ptr<TUIFont> CreateFont(std::u16string_view name, TUIFontStyle style, double sizeInPoints) override;
  // A family that is not installed gives CreateUIFont of "Arial"; otherwise the requested style,
  // then with italic added, italic removed, bold added, bold removed, and regular; the first the
  // family has wins. None of them: error 140 "Font can't be created".
  std::unique_ptr<TUIFont> CreateFontWithStyleRetry(std::u16string_view name, TUIFontStyle style,
                                                    double sizeInPoints) override;
  // Streams longer than 512 MB are not read: engine error 41.
  std::unique_ptr<TUIImage> CreateImageFromStream(TStream& stream) override;
  // Sizes beyond the pixel limit: engine error 42.
  std::unique_ptr<TUIImage> CreateBitmap(int32_t width, int32_t height, double dpiX, double dpiY,
                                         int32_t colorDepth) override;
  std::unique_ptr<TUIImageAttributes> CreateImageAttributes() override;
  std::unique_ptr<TUIGraphics> CreateGraphicsForImage(TUIImage& image) override;
  std::unique_ptr<TUIGraphics> CreateGraphicsFromHandle(cairo_t* device, float scale) override;
  std::unique_ptr<TUIGraphicsCreator> CreateGraphicsCreator(int32_t width, int32_t height, double dpi,
                                                            TUIColor background, TUISmoothingMode smoothing,
                                                            TUIInterpolationMode interpolation,
                                                            bool antiAliasedText) override;
  std::shared_ptr<IVxlGraphics> CreateCanvas(TUIGraphics& graphics) override;
  std::unique_ptr<TUIPen> CreatePen(TUIColor color, double width) override;
  std::unique_ptr<TUISolidBrush> CreateSolidBrush(TUIColor color) override;
  std::unique_ptr<TUIHatchBrush> CreateHatchBrush(TUIHatchStyle style, TUIColor foreground,
                                                  TUIColor background) override;
  std::unique_ptr<TUITextureBrush> CreateTextureBrush(const TUIImage& image, const TUIRectangle& source,
                                                      const TUITransform& transform) override;
  std::unique_ptr<TUILinearGradientBrush> CreateLinearGradientBrush(const TUIRectangle& rect, TUIColor start,
                                                                   TUIColor end, double angle,
                                                                   bool angleIsScalable) override;
  std::unique_ptr<TUIPathGradientBrush> CreatePathGradientBrush(const TUIRectangle& rect) override;
  // A print job over a PDF document of A4 pages (TPdfPrinter).
  std::unique_ptr<TUIPrinter> CreatePrinter(int32_t resolution) override;

 private:
  std::unique_ptr<TUIFont> MakeFont(const struct TFontFamilyFaces& family, const struct TFontFaceFile& face,
                                    TUIFontStyle style, double sizeInPoints);
  std::mutex starting_;
  std::unique_ptr<TFontLocator> locator_;
  std::shared_ptr<TFreeTypeLibrary> library_;
};

// Creates the factory and registers it with SetGraphicsFactory.
void RegisterFreeTypeGraphicsFactory();

}  // namespace Vexilo
