#pragma once
// The engine never calls a graphics library directly: what it needs of one (measuring fonts,
// decoding and re-encoding pictures) goes through the one registered TGraphicsFactory. A back end
// supplies the factory and registers it once at start-up; the layer owns it from then on.

#include <memory>
#include <string>
#include <string_view>

#include "Core/graphics/UIFont.h"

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

}  // namespace Vexilo
