#pragma once
// The DrawingML element writers (colours with their transforms, fills, lines, text fonts) and the
// theme part written from the theme model and what its reader kept. Elements use the prefix "a".

#include <cstdint>
#include <string>

#include "Core/drawing/FillStyle.h"
#include "Core/drawing/LineStyle.h"
#include "Core/drawing/ThemeFont.h"

namespace Vexilo {

class TXmlWriter;
class TPackageWriter;
class TTheme;
struct TThemeKeptXml;

inline constexpr std::u16string_view kThemePartName = u"/xl/theme/theme1.xml";
inline constexpr std::u16string_view kThemeContentType = u"application/vnd.openxmlformats-officedocument.theme+xml";
inline constexpr std::u16string_view kThemeManagerPartName = u"/xl/theme/theme/themeManager.xml";
inline constexpr std::u16string_view kThemeManagerContentType =
    u"application/vnd.openxmlformats-officedocument.themeManager+xml";

class TXlsxDrawingWriter {
 public:
  explicit TXlsxDrawingWriter(TXmlWriter& writer) : writer_(writer) {}

  // The colour's element (srgbClr, schemeClr, ...) with its transforms.
  void WriteColor(const TDrawingColor& color);
  // Nothing for no fill object; noFill when hasFill is off; else the fill by its kind.
  void WriteFill(const IFillStyle& fill, bool hasFill);
  // Nothing for no line.
  void WriteLine(const ILineStyle& line);
  void WriteTextFont(std::u16string_view element, const TThemeTextFont& font);
  // The a:theme element.
  void WriteTheme(const TTheme& theme, const TThemeKeptXml& kept);

 private:
  void Start(std::u16string_view name);
  void End();
  void Attribute(std::u16string_view name, std::u16string_view value);
  void IntAttribute(std::u16string_view name, int64_t value);
  void PercentAttribute(std::u16string_view name, double fraction);
  void WriteRelativeRect(std::u16string_view element, const TDrawingRelativeRect& rect);
  void WriteGradientFill(const TGradientFill& fill);
  void WriteBlipFill(const TBlipFill& fill);
  void WriteLineArrow(std::u16string_view element, const TLineArrow& arrow);
  void WriteRaw(const std::vector<std::u16string>& xml);

  void WriteColorScheme(const TTheme& theme, const TThemeKeptXml& kept);
  void WriteFontScheme(const TTheme& theme, const TThemeKeptXml& kept);
  void WriteThemeFont(std::u16string_view element, const TThemeFont& font, const std::vector<std::u16string>& kept);
  void WriteFormatScheme(const TTheme& theme);

  TXmlWriter& writer_;
};

// The theme part "/xl/theme/theme1.xml" with its relationship from the workbook part (or from the
// theme manager part of a binary workbook's theme data), numbered sheet count + 3.
// The id is relIdPrefix followed by the number.
void WriteThemePart(TPackageWriter& package, const TTheme& theme, const TThemeKeptXml& kept, int32_t sheetCount,
                    bool forThemeManager, std::u16string_view relIdPrefix = u"rId");
// The empty theme manager part that a binary workbook's theme data relates its theme to.
void WriteThemeManagerPart(TPackageWriter& package);

}  // namespace Vexilo
