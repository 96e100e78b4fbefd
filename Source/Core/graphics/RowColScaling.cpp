#include "Core/graphics/RowColScaling.h"

#include <algorithm>
#include <exception>

#include "Core/base/VexiloException.h"
#include "Core/graphics/GraphicsFactory.h"
#include "Core/text/NumberHelpers.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace {

// The width of "0" that Excel uses for its two usual default fonts, answered without measuring.
constexpr double kCommonDefaultCharWidth = 7;

bool IsPlainFont(const TVxlFont& font, std::u16string_view name, int32_t size20) {
  return StrEquals(font.Name, name, 1) && font.Size20 == size20 && font.Style == TVxlFontStyles::None;
}

// A font smaller than a point (a FONT record may say 0) is measured at one point, the smallest size
// a cell's font takes: such a workbook opens, and its columns and anchors have a measure.
std::unique_ptr<TUIFont> MeasuringFontOf(const TVxlFont& font) {
  return CreateMeasuringFont(font.Name, UIFontStyleOf(font), std::max(font.Size20, 20) / 20.0);
}

double MeasureCharWidth(const TVxlFont& font) {
  const std::unique_ptr<TUIFont> measuring = MeasuringFontOf(font);
  const int32_t width = RoundToInt(measuring->MeasureString(u"0", 96));
  // A font whose "0" is narrower than half a pixel would make every column infinitely wide: the
  // scale factors divide by this width, so it is never below one pixel.
  return std::max(1, width);
}

}  // namespace

TCachedFontWidth TCachedFontWidth::Create(const TVxlFont& font, double charWidth) {
  return TCachedFontWidth{charWidth, font.Name, font.Size20, font.Style};
}

bool TCachedFontWidth::SameFont(const TVxlFont& font) const {
  return StrEquals(FontName, font.Name, 1) && FontSize == font.Size20 && FontStyle == font.Style;
}

TUIFontStyle UIFontStyleOf(const TVxlFont& font) {
  TUIFontStyle style = TUIFontStyle::Regular;
  if (HasStyle(font.Style, TVxlFontStyles::Bold)) style = style | TUIFontStyle::Bold;
  if (HasStyle(font.Style, TVxlFontStyles::Italic)) style = style | TUIFontStyle::Italic;
  if (font.Underline != TVxlUnderline::None) style = style | TUIFontStyle::Underline;
  if (HasStyle(font.Style, TVxlFontStyles::StrikeOut)) style = style | TUIFontStyle::Strikeout;
  return style;
}

std::unique_ptr<TUIFont> CreateMeasuringFont(std::u16string_view name, TUIFontStyle style, double sizeInPoints) {
  try {
    return CreateUIFont(name, style, sizeInPoints);
  } catch (const std::exception&) {
    return CreateUIFontWithStyleRetry(name, style, sizeInPoints);
  }
}

double FontCharWidth(const TVxlFont& font, TCachedFontWidth& cache) {
  if (IsPlainFont(font, u"ARIAL", 200) || IsPlainFont(font, u"CALIBRI", 220)) return kCommonDefaultCharWidth;
  // A record that was never filled matches a font without name and size: it holds no width.
  if (cache.SameFont(font) && cache.CharWidth >= 1) return cache.CharWidth;
  const double width = MeasureCharWidth(font);
  cache = TCachedFontWidth::Create(font, width);
  return width;
}

double DefaultFontCharWidth(IRowColSize& sizes) {
  TVxlFont font;
  sizes.GetDefaultFont(font);
  TCachedFontWidth cached;
  sizes.GetCachedFontWidth(cached);
  const TCachedFontWidth before = cached;
  const double width = FontCharWidth(font, cached);
  if (!(cached == before)) sizes.SetCachedFontWidth(cached);
  return width;
}

double PageScaleFactor(const IRowColSize& sizes) { return sizes.GetShowFormulaText() ? 0.5 : 1.0; }

double ExcelFileRowHeightScale(const IRowColSize& sizes) { return sizes.GetRowHeightCorrection() * 14.83; }

double ExcelFileColWidthScale(IRowColSize& sizes) { return PageScaleFactor(sizes) * 256 / DefaultFontCharWidth(sizes); }

double SheetWidthScale(IRowColSize& sizes) {
  return ExcelFileColWidthScale(sizes) * sizes.GetColWidthCorrection();
}

int32_t CalcFontRowHeight(const TVxlFont& font) {
  if (font.Size20 < 160) {
    // Heights of the small sizes, by whole points.
    static constexpr int32_t kSmallRows[] = {105, 105, 105, 120, 135, 165, 165, 180, 180};
    const int32_t points = RoundToInt(font.Size20 / 20.0);
    if (points < 0) throw ERangeError(u"Range check error: negative font size");
    return kSmallRows[points];
  }
  if ((StrEquals(font.Name, u"ARIAL", 1) || StrEquals(font.Name, u"TIMES NEW ROMAN", 1)) && font.Size20 == 200 &&
      font.Style == TVxlFontStyles::None) {
    return 255;
  }
  const std::unique_ptr<TUIFont> measuring = MeasuringFontOf(font);
  return RoundToInt(measuring->GetHeight(75) * 20.87 + 5);
}

int32_t CharsToColumnWidth(int32_t chars) {
  if (chars == 8) return 2340;
  if (chars == 10) return 2925;
  return RoundToInt((chars + 0.43) * 256 * 1.09);
}

int32_t ColumnWidthToChars(int32_t width) {
  if (width == 2340) return 8;
  if (width == 2925) return 10;
  return RoundToInt(width / 256.0 / 1.09 - 0.43);
}

}  // namespace Vexilo
