// The formats of Excel's built-in cell styles.
#include "Core/cells/VxlFormat.h"
#include "XlsAdapter/formats/BuiltInStyles.h"
#include "XlsAdapter/formats/FormatRecord.h"

namespace Vexilo {

namespace {

// The top byte FF makes the colour opaque, so callers give only the red, green and blue bytes.
TExcelColor Rgb(uint32_t rgb) { return TExcelColor::FromArgb(0xFF000000u | rgb); }
TExcelColor Theme(int32_t theme, double tint = 0) { return TExcelColor::FromThemeTint(theme, tint); }

void SolidFill(TVxlFormat& f, const TExcelColor& color) {
  f.FillPattern.Pattern = TVxlPatternStyle::Solid;
  f.FillPattern.FgColor = color;
}

void FourSides(TVxlFormat& f, TVxlBorderStyle style, const TExcelColor& color) { f.Borders.SetAllSides(style, color); }

// Bold is only ever added here: with bold false, a bold flag that is already set stays.
void FontColor(TVxlFormat& f, const TExcelColor& color, bool bold = false) {
  f.Font.Color = color;
  if (bold) f.Font.Style = f.Font.Style | TVxlFontStyles::Bold;
}

// The number styles take the accounting formats of the built-in format ids.
constexpr int32_t kComma = 43, kCurrency = 44, kComma0 = 41, kCurrency0 = 42;

// A positive tint lightens a theme colour towards white by that share, so the 20 % styles carry
// the largest value: about 0.8 of the way to white leaves 20 % of the accent.
constexpr double kTint20 = 0.799981688894314, kTint40 = 0.599993896298105, kTint60 = 0.399975585192419;

}  // namespace

// Starts from the default format and changes only what the style defines, so an id without a case,
// such as 0 or 100, gives the default format marked as a style. A negative id returns early, with
// just the blank font set up.
TVxlFormat GetBuiltInStyleFormat(int32_t id) {
  TVxlFormat f;
  if (id < 0) {
    f.InitBlankFont();
    return f;
  }
  f.InitDefault();
  f.IsStyle = true;
  switch (id) {
    case 3: f.Format = GetBuiltInFormat(kComma); break;
    case 4: f.Format = GetBuiltInFormat(kCurrency); break;
    case 6: f.Format = GetBuiltInFormat(kComma0); break;
    case 7: f.Format = GetBuiltInFormat(kCurrency0); break;
    case 8:
    case 9:
      // The link and the followed link differ only in their theme colour, 10 against 11.
      f.Font.Color = Theme(id == 8 ? 10 : 11);
      f.Font.Underline = TVxlUnderline::Single;
      f.VAlignment = TVVxlAlignment::Top;
      f.Locked = false;
      break;
    case 10:
      FourSides(f, TVxlBorderStyle::Thin, Rgb(0xB2B2B2));
      SolidFill(f, Rgb(0xFFFFCC));
      break;
    case 11: FontColor(f, Rgb(0xFF0000)); break;
    case 15:
      f.Font.Name = u"Cambria";
      // Sizes are in twentieths of a point: 360 is 18 points, and the headings' 300 and 260 are 15
      // and 13.
      f.Font.Size20 = 360;
      f.Font.Scheme = TFontScheme::Major;
      FontColor(f, Theme(3), true);
      break;
    case 16:
    case 17:
    case 18:
    case 19:
      // The four headings share this bold theme colour; 16 to 18 add a bottom border, and 16 and
      // 17 a size as well, while 19 adds nothing more.
      FontColor(f, Theme(3), true);
      // The comma joins both assignments into one statement, so the border depends on the if as
      // well.
      if (id == 16) f.Font.Size20 = 300, f.Borders.Bottom = TVxlOneBorder::Create(TVxlBorderStyle::Thick, Theme(4));
      if (id == 17) {
        f.Font.Size20 = 260;
        f.Borders.Bottom = TVxlOneBorder::Create(TVxlBorderStyle::Thick, Theme(4, 0.499984740745262));
      }
      if (id == 18) f.Borders.Bottom = TVxlOneBorder::Create(TVxlBorderStyle::Medium, Theme(4, kTint60));
      break;
    case 20:
      FontColor(f, Rgb(0x3F3F76));
      FourSides(f, TVxlBorderStyle::Thin, Rgb(0x7F7F7F));
      SolidFill(f, Rgb(0xFFCC99));
      break;
    case 21:
      FontColor(f, Rgb(0x3F3F3F), true);
      FourSides(f, TVxlBorderStyle::Thin, Rgb(0x3F3F3F));
      SolidFill(f, Rgb(0xF2F2F2));
      break;
    case 22:
      FontColor(f, Rgb(0xFA7D00), true);
      FourSides(f, TVxlBorderStyle::Thin, Rgb(0x7F7F7F));
      SolidFill(f, Rgb(0xF2F2F2));
      break;
    case 23:
      FontColor(f, Theme(0), true);
      FourSides(f, TVxlBorderStyle::Double, Rgb(0x3F3F3F));
      SolidFill(f, Rgb(0xA5A5A5));
      break;
    case 24:
      FontColor(f, Rgb(0xFA7D00));
      f.Borders.Bottom = TVxlOneBorder::Create(TVxlBorderStyle::Double, Rgb(0xFF8001));
      break;
    case 25:
      f.Font.Style = f.Font.Style | TVxlFontStyles::Bold;
      f.Borders.Top = TVxlOneBorder::Create(TVxlBorderStyle::Thin, Theme(4));
      f.Borders.Bottom = TVxlOneBorder::Create(TVxlBorderStyle::Double, Theme(4));
      break;
    case 26: FontColor(f, Rgb(0x006100)), SolidFill(f, Rgb(0xC6EFCE)); break;
    case 27: FontColor(f, Rgb(0x9C0006)), SolidFill(f, Rgb(0xFFC7CE)); break;
    case 28: FontColor(f, Rgb(0x9C6500)), SolidFill(f, Rgb(0xFFEB9C)); break;
    case 53:
      FontColor(f, Rgb(0x7F7F7F));
      f.Font.Style = f.Font.Style | TVxlFontStyles::Italic;
      break;
    default:
      // Example: id 38 is 9 past 29, so accentTheme is 3 + 2 + 1 = 6, the third accent, and 9 % 4
      // = 1 picks its 20 % fill.
      if (id >= 29 && id <= 52) {
        // Four styles per accent k = 1..6: the accent, 20 %, 40 % and 60 %; accent k is theme colour 3 + k.
        const int32_t accentTheme = 3 + (id - 29) / 4 + 1;
        switch ((id - 29) % 4) {
          // The full accent and its 60 % shade take theme colour 0 for the text; the two paler
          // fills keep the default text colour.
          case 0: FontColor(f, Theme(0)), SolidFill(f, Theme(accentTheme)); break;
          case 1: SolidFill(f, Theme(accentTheme, kTint20)); break;
          case 2: SolidFill(f, Theme(accentTheme, kTint40)); break;
          default: FontColor(f, Theme(0)), SolidFill(f, Theme(accentTheme, kTint60)); break;
        }
      }
      break;
  }
  return f;
}

}  // namespace Vexilo
