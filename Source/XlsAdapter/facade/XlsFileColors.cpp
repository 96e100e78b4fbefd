// The workbook's palette and theme as the workbook object hands them out: the globals hold both
// (the palette record and the theme with what its reader kept).
#include "Core/drawing/Theme.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

TUIColor TXlsFile::GetColorPalette(int32_t index) { return Globals().GetColorPalette(index); }

int32_t TXlsFile::GetNearestColorIndex(TUIColor color) { return Globals().GetNearestColorIndex(color); }

TDrawingColor TXlsFile::GetThemeColor(TThemeColor theme) { return Globals().GetThemeColor(theme); }

int32_t TXlsFile::GetPaletteVersion() { return Globals().GetPaletteVersion(); }

void TXlsFile::SetColorPalette(int32_t index, TUIColor color) {
  CheckOpen();
  Globals().SetPaletteColor(index - 1, color);
}

ITheme TXlsFile::GetTheme() const { return Globals().GetTheme(); }

ITheme TXlsFile::GetThemeCopy() const { return Globals().GetTheme()->Clone(); }

// What the theme reader kept stays: a theme copied, changed and set back writes it where it was.
void TXlsFile::SetTheme(ITheme theme) { Globals().SetTheme(std::move(theme)); }

void TXlsFile::SetThemeColor(TThemeColor theme, const TDrawingColor& color) {
  CheckOpen();
  Globals().GetTheme()->ColorScheme().SetColor(theme, color);
  Globals().ResetTheme();
}

const TThemeFont* TXlsFile::GetThemeFont(int32_t scheme) const {
  return ThemeFontOfScheme(Globals().GetTheme().get(), TFontScheme(scheme));
}

void TXlsFile::SetThemeFont(int32_t scheme, std::unique_ptr<TThemeFont> font) {
  Globals().ResetTheme();
  TThemeFontScheme& fonts = Globals().GetTheme()->FontScheme();
  if (scheme == int32_t(TFontScheme::Major)) fonts.SetMajorFont(std::move(font));
  if (scheme == int32_t(TFontScheme::Minor)) fonts.SetMinorFont(std::move(font));
}

}  // namespace Vexilo
