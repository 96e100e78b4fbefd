// The older workbook's formats, fonts and palette: the older records, whose colours are palette
// indexes, converted to and from the engine's formats, whose colours may be anything.
#include "Core/colors/ExcelColor.h"
#include "Core/colors/UIColor.h"
#include "Core/cells/VxlFormat.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/legacy/XLSXAdapter.h"

namespace Vexilo {

namespace {

using OlderFont = UVxlFormats::TVxlFont;
using OlderFormat = UVxlFormats::TVxlFormat;

constexpr uint8_t kOlderStyleBits = 0x1F;  // bold, italic, strike-out, superscript, subscript

// The converters use this check in both directions, so the underline numbers 1 to 4 must mean the
// same in both enumerations. Any other number, such as 5 or a negative one, becomes 0 before the
// cast.
int32_t UnderlineOrNone(int32_t value) { return value >= 1 && value <= 4 ? value : 0; }
// Pattern codes: 0 and 2 to 19 stand as they are; anything else is no fill.
int32_t PatternOrNone(int32_t value) { return value == 0 || (value >= 2 && value <= 19) ? value : 1; }
// Numbers 1 to 6 pass unchanged and the rest fall back to 0, so a stray 7 is stored as general
// alignment.
int32_t HAlignOrGeneral(int32_t value) { return value >= 1 && value <= 6 ? value : 0; }
// The fallback here is 2, not 0, because 0 is a valid vertical alignment of its own. 2 is left out
// of the test since it comes out as 2 anyway.
int32_t VAlignOrBottom(int32_t value) { return value == 0 || value == 1 || value == 3 || value == 4 ? value : 2; }

// Starts from a complete Arial font, so a field the older record does not have keeps a defined
// value. A field added to the older record must be copied here and in OlderFontOf.
TVxlFont EngineFont(const OlderFont& older) {
  TVxlFont font = TVxlFont::InitArial();
  font.Name = older.Name;
  font.Size20 = older.Size20;
  // The palette index is passed on as an index. The way back searches the palette by colour
  // instead, so when two entries hold the same colour the index read may differ from the one set.
  font.Color = TExcelColor::FromIndex(older.ColorIndex);
  font.Style = TVxlFontStyles(older.Style & kOlderStyleBits);
  font.Underline = TVxlUnderline(UnderlineOrNone(int32_t(older.Underline)));
  font.Family = older.Family;
  font.CharSet = older.CharSet;
  return font;
}

// The style number is cast without a table, which relies on both border enumerations being
// numbered alike.
TVxlOneBorder EngineBorder(const UVxlFormats::TVxlOneBorder& older) {
  return TVxlOneBorder::Create(TVxlBorderStyle(older.Style), TExcelColor::FromIndex(older.ColorIndex));
}

// The two Init calls run before the fields they cover are assigned, so that they supply defaults
// and do not overwrite converted values. The older record's Parent is not read.
TVxlFormat EngineFormat(const OlderFormat& older) {
  TVxlFormat format;
  format.InitLinked();
  format.Font = EngineFont(older.Font);
  format.Borders.InitDefault();
  format.Borders.Left = EngineBorder(older.Borders.Left);
  format.Borders.Right = EngineBorder(older.Borders.Right);
  format.Borders.Top = EngineBorder(older.Borders.Top);
  format.Borders.Bottom = EngineBorder(older.Borders.Bottom);
  format.Borders.Diagonal = EngineBorder(older.Borders.Diagonal);
  format.Borders.DiagonalStyle = TVxlDiagonalBorder(older.Borders.DiagonalStyle);
  format.Format = older.Format;
  format.FillPattern.Pattern = TVxlPatternStyle(PatternOrNone(older.FillPattern.Pattern));
  format.FillPattern.FgColor = TExcelColor::FromIndex(older.FillPattern.FgColorIndex);
  format.FillPattern.BgColor = TExcelColor::FromIndex(older.FillPattern.BgColorIndex);
  format.HAlignment = THVxlAlignment(HAlignOrGeneral(int32_t(older.HAlignment)));
  format.VAlignment = TVVxlAlignment(VAlignOrBottom(int32_t(older.VAlignment)));
  format.Locked = older.Locked;
  format.Hidden = older.Hidden;
  format.WrapText = older.WrapText;
  format.ShrinkToFit = older.ShrinkToFit;
  format.Rotation = older.Rotation;
  format.Indent = older.Indent;
  return format;
}

}  // namespace

// A colour of this workbook as the nearest palette entry; the round trip through the Windows colour
// value makes it opaque and resolves system colours.
int32_t TXLSXFile::NearestPaletteIndex(const TExcelColor& color, uint32_t defaultArgb) {
  // The workbook is passed because an indexed colour can only be resolved against its palette.
  // Callers choose the fallback: opaque black for fonts, borders and pattern foregrounds, opaque
  // white for pattern backgrounds.
  const TUIColor resolved = color.ToUIColorWithDefault(workbook_.get(), TUIColor::Create(defaultArgb));
  return workbook_->GetNearestColorIndex(TUIColor::FromVclColor(resolved.ToVclColor()));
}

// A member, unlike EngineFont, because finding the nearest colour needs the workbook's palette.
// Engine font fields without an older counterpart are dropped.
OlderFont TXLSXFile::OlderFontOf(const TVxlFont& font) {
  OlderFont older;
  older.Name = font.Name;
  older.Size20 = uint16_t(font.Size20);
  older.ColorIndex = NearestPaletteIndex(font.Color, 0xFF000000u);
  // The mask comes before the narrowing to eight bits, so only the five shared style bits survive:
  // 0x23 becomes 0x03.
  older.Style = uint8_t(uint16_t(font.Style) & kOlderStyleBits);
  older.Underline = UVxlFormats::TVxlFontUnderline(UnderlineOrNone(int32_t(font.Underline)));
  older.Family = font.Family;
  older.CharSet = font.CharSet;
  return older;
}

UVxlFormats::TVxlOneBorder TXLSXFile::OlderBorderOf(const TVxlOneBorder& border) {
  return {UVxlFormats::TVxlBorderStyle(border.Style), NearestPaletteIndex(border.Color, 0xFF000000u)};
}

// Reads an engine format into a new older record. A colour outside the palette comes back as its
// nearest entry, so the result can be an approximation of the format.
OlderFormat TXLSXFile::OlderFormatOf(const TVxlFormat& format) {
  OlderFormat older;
  older.Font = OlderFontOf(format.Font);
  older.Borders.Left = OlderBorderOf(format.Borders.Left);
  older.Borders.Right = OlderBorderOf(format.Borders.Right);
  older.Borders.Top = OlderBorderOf(format.Borders.Top);
  older.Borders.Bottom = OlderBorderOf(format.Borders.Bottom);
  older.Borders.Diagonal = OlderBorderOf(format.Borders.Diagonal);
  older.Borders.DiagonalStyle = UVxlFormats::TVxlDiagonalStyle(format.Borders.DiagonalStyle);
  older.Format = format.Format;
  older.FillPattern.Pattern = uint8_t(PatternOrNone(int32_t(format.FillPattern.Pattern)));
  older.FillPattern.FgColorIndex = NearestPaletteIndex(format.FillPattern.FgColor, 0xFF000000u);
  older.FillPattern.BgColorIndex = NearestPaletteIndex(format.FillPattern.BgColor, 0xFFFFFFFFu);
  older.HAlignment = UVxlFormats::THFlxAlignment(HAlignOrGeneral(int32_t(format.HAlignment)));
  older.VAlignment = UVxlFormats::TVFlxAlignment(VAlignOrBottom(int32_t(format.VAlignment)));
  older.Locked = format.Locked;
  older.Hidden = format.Hidden;
  older.WrapText = format.WrapText;
  older.ShrinkToFit = format.ShrinkToFit;
  older.Rotation = format.Rotation;
  older.Indent = format.Indent;
  // The older record always reports parent 0, whatever the engine format is linked to.
  older.Parent = 0;
  return older;
}

// Returns a converted copy, so changes to it reach the workbook only through SetFormatList.
// Reading a format and writing it back replaces its colours with palette indexes.
OlderFormat TXLSXFile::GetFormatList(int32_t index) { return OlderFormatOf(workbook_->GetFormat(index)); }
void TXLSXFile::SetFormatList(int32_t index, const OlderFormat& format) {
  workbook_->SetFormat(index, EngineFormat(format));
}
OlderFont TXLSXFile::GetFontList(int32_t index) { return OlderFontOf(workbook_->GetFont(index)); }
void TXLSXFile::SetFontList(int32_t index, const OlderFont& font) { workbook_->SetFont(index, EngineFont(font)); }
int32_t TXLSXFile::AddFormat(const OlderFormat& format) { return workbook_->AddFormat(EngineFormat(format)); }
int32_t TXLSXFile::AddFont(const OlderFont& font) { return workbook_->AddFont(EngineFont(font)); }

// The format is added to the workbook first and its index is passed along with the text. The
// engine gets three patterns to read the text by: date, time, and both joined by a space, so
// "d/m/yyyy" and "hh:mm" also give "d/m/yyyy hh:mm".
void TXLSXFile::SetCellString(int32_t row, int32_t col, const std::u16string& text, const OlderFormat& fm,
                              const std::u16string& dateFormat, const std::u16string& timeFormat) {
  workbook_->SetCellFromTextWithFormat(row, col, text, workbook_->AddFormat(EngineFormat(fm)),
                                       {dateFormat, timeFormat, dateFormat + u" " + timeFormat});
}

int32_t TXLSXFile::GetRowFormat(int32_t row) { return workbook_->GetRowFormat(row); }
int32_t TXLSXFile::GetColumnFormat(int32_t col) { return workbook_->GetColFormat(col); }

// The older interface expects a Windows colour value, with red in the lowest byte and no alpha. An
// entry of 0xFFFF8000 is therefore returned as 0x0080FF.
int32_t TXLSXFile::GetColorPalette(int32_t index) {
  return int32_t(SwapRedBlue(workbook_->GetColorPalette(index).Argb) & 0xFFFFFFu);
}

// The reverse of GetColorPalette: the top byte is cleared before the swap and full alpha is set
// after it, so 0x0080FF is stored as 0xFFFF8000 and palette entries set here are opaque.
void TXLSXFile::SetColorPalette(int32_t index, int32_t color) {
  workbook_->SetColorPalette(index, TUIColor::Create(0xFF000000u | SwapRedBlue(uint32_t(color) & 0xFFFFFFu)));
}

UVxlMessages::BooleanArray TXLSXFile::GetUsedPaletteColors() { return workbook_->GetUsedPaletteColors(); }

}  // namespace Vexilo
