#include "Core/graphics/GraphicsFactory.h"

#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/CoreErrors.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace {

// Registered once at start-up and read afterwards; the engine's callers run on one thread.
std::unique_ptr<TGraphicsFactory>& RegisteredFactory() {
  static std::unique_ptr<TGraphicsFactory> factory;
  return factory;
}

}  // namespace

std::u16string_view TrimFontName(std::u16string_view name) {
  while (!name.empty() && name.front() <= u' ') name.remove_prefix(1);
  while (!name.empty() && name.back() <= u' ') name.remove_suffix(1);
  return name;
}

TGraphicsFactory& GetGraphicsFactory() {
  auto& factory = RegisteredFactory();
  if (!factory) {
    throw EPlatformError(
        u"Vexilo has not been initialized for the current platform. Register a graphics back end at "
        u"start-up (RegisterFreeTypeGraphicsFactory in Core/graphics/FreeTypeGraphicsFactory.h).");
  }
  return *factory;
}

bool HasGraphicsFactory() { return RegisteredFactory() != nullptr; }

void SetGraphicsFactory(std::unique_ptr<TGraphicsFactory> factory) {
  auto& registered = RegisteredFactory();
  std::unique_ptr<TGraphicsFactory> old = std::move(registered);
  registered = std::move(factory);
}

void FreeGraphicsFactory() { RegisteredFactory().reset(); }

std::unique_ptr<TUIFont> CreateUIFont(std::u16string_view name, TUIFontStyle style, double sizeInPoints) {
  std::unique_ptr<TUIFont> font = GetGraphicsFactory().CreateFont(name, style, sizeInPoints);
  if (TraceHandlerActive()) {
    const std::u16string created = font->GetName();
    if (!StrEquals(TrimFontName(name), TrimFontName(created), 1)) {
      const std::u16string requested(name);
      ReportAndFree(std::make_unique<TPdfFontNotFoundError>(
          FormatErrorMessage(VxlErr::FontNotFound, {requested, created}), requested, created));
    }
  }
  return font;
}

std::unique_ptr<TUIFont> CreateUIFontWithStyleRetry(std::u16string_view name, TUIFontStyle style,
                                                    double sizeInPoints) {
  return GetGraphicsFactory().CreateFontWithStyleRetry(name, style, sizeInPoints);
}

}  // namespace Vexilo
