/*
 * Keeps the process's single graphics back end and puts thin creation helpers in front of it. The
 * helpers reach it through GetGraphicsFactory, which throws while none is registered, so
 * SetGraphicsFactory has to run before a font, pen, brush or picture is asked for. CreateUIFont
 * adds a substitution report to the plain forwarding. TrimFontName and ImageFormatFromExtension
 * work on text alone and need no back end.
 */
#include "Core/graphics/GraphicsFactory.h"

#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/CoreErrors.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace {

// Registered once at start-up and read afterwards; the engine's callers run on one thread.
std::unique_ptr<TGraphicsFactory>& RegisteredFactory() {
  // Built on the first call, so a registration made during static initialization of another file
  // still finds it constructed.
  static std::unique_ptr<TGraphicsFactory> factory;
  return factory;
}

}  // namespace

// The result is a view into the caller's characters and lives no longer than they do. A name made
// up of blanks alone gives an empty view.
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
  // The old factory is destroyed when this function returns, after the new one is in place.
  // Passing null leaves none registered.
  std::unique_ptr<TGraphicsFactory> old = std::move(registered);
  registered = std::move(factory);
}

// References obtained earlier from GetGraphicsFactory dangle after this call.
void FreeGraphicsFactory() { RegisteredFactory().reset(); }

std::unique_ptr<TUIFont> CreateUIFont(std::u16string_view name, TUIFontStyle style, double sizeInPoints) {
  std::unique_ptr<TUIFont> font = GetGraphicsFactory().CreateFont(name, style, sizeInPoints);
  if (TraceHandlerActive()) {
    const std::u16string created = font->GetName();
    // Both names are trimmed and compared ignoring case, so asking for " arial " and getting
    // "Arial" is not reported.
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

std::unique_ptr<TUIPen> CreateUIPen(TUIColor color) { return CreateUIPenWithWidth(color, 1); }

std::unique_ptr<TUIPen> CreateUIPenWithWidth(TUIColor color, double width) {
  return GetGraphicsFactory().CreatePen(color, width);
}

std::unique_ptr<TUISolidBrush> CreateUISolidBrush(TUIColor color) { return GetGraphicsFactory().CreateSolidBrush(color); }

std::unique_ptr<TUIImage> CreateImageFromStream(TStream& stream) {
  return GetGraphicsFactory().CreateImageFromStream(stream);
}

TXlsImgType ImageFormatFromExtension(std::u16string_view fileName) {
  struct TExtension {
    std::u16string_view Text;
    TXlsImgType Format;
  };
  static constexpr TExtension kExtensions[] = {
      {u".emf", TXlsImgType::Emf}, {u".wmf", TXlsImgType::Wmf},   {u".jpeg", TXlsImgType::Jpeg},
      {u".png", TXlsImgType::Png}, {u".bmp", TXlsImgType::Bmp},   {u".pict", TXlsImgType::Pict},
      {u".tiff", TXlsImgType::Tiff}, {u".gif", TXlsImgType::Gif},
  };
  // The extension is what follows the last dot of the last path element.
  const size_t dot = fileName.find_last_of(u'.');
  // In "a.b/pic" the dot is at 1 and the separator at 3, so the dot belongs to the folder and the
  // name has no extension.
  const size_t separator = fileName.find_last_of(u"/\\");
  if (dot == std::u16string_view::npos || (separator != std::u16string_view::npos && separator > dot)) {
    return TXlsImgType::Png;
  }
  const std::u16string_view extension = fileName.substr(dot);
  for (const TExtension& e : kExtensions) {
    if (StrEquals(extension, e.Text, 1)) return e.Format;
  }
  return TXlsImgType::Png;
}

}  // namespace Vexilo
