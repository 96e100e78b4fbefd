#pragma once
// The graphics back end of this platform: fonts found through fontconfig, read with FreeType and
// measured with HarfBuzz.

#include <memory>

#include "Core/graphics/GraphicsFactory.h"

namespace Vexilo {

class TFontLocator;
class TFreeTypeLibrary;

class TFreeTypeGraphicsFactory : public TGraphicsFactory {
 public:
  TFreeTypeGraphicsFactory();
  ~TFreeTypeGraphicsFactory() override;

  // Loads the font configuration and starts FreeType unless already started.
  void Initialize() override;
  // Drops both; fonts created before keep what they use.
  void Finalize() override;
  // A family that is not installed (nor a metric-compatible stand-in) gives the configuration's
  // sans-serif family; a family without the style and without a regular face raises error 140.
  std::unique_ptr<TUIFont> CreateFont(std::u16string_view name, TUIFontStyle style, double sizeInPoints) override;
  // A family that is not installed gives CreateUIFont of "Arial"; otherwise the requested style,
  // then with italic added, italic removed, bold added, bold removed, and regular; the first the
  // family has wins. None of them: error 140 "Font can't be created".
  std::unique_ptr<TUIFont> CreateFontWithStyleRetry(std::u16string_view name, TUIFontStyle style,
                                                    double sizeInPoints) override;

 private:
  std::unique_ptr<TUIFont> MakeFont(const struct TFontFamilyFaces& family, const struct TFontFaceFile& face,
                                    TUIFontStyle style, double sizeInPoints);
  std::unique_ptr<TFontLocator> locator_;
  std::shared_ptr<TFreeTypeLibrary> library_;
};

// Creates the factory and registers it with SetGraphicsFactory.
void RegisterFreeTypeGraphicsFactory();

}  // namespace Vexilo
