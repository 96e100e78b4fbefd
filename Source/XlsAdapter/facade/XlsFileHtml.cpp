// Cells as HTML: a text cell with its formatting runs as tags, any other value as the text its
// number format shows (in the colour the format names), and rich text read back from HTML.

#include <cstdio>

#include "Core/cells/CellValue.h"
#include "Core/cells/HtmlRichText.h"
#include "Core/cells/RichString.h"
#include "Core/cells/VxlFormat.h"
#include "Core/colors/UIColor.h"
#include "Core/numberformat/NumberFormat.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

namespace {

// "#RRGGBB" of a colour.
std::u16string HtmlColor(const TUIColor& color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", unsigned(color.Argb & 0xFFFFFF));
  return std::u16string(text, text + 7);
}

}  // namespace

std::u16string TXlsFile::GetCellHtml(int32_t row, int32_t col, THtmlVersion version, bool useCss) const {
  CheckOpen();
  CheckRow(row);
  CheckCol(col);
  const TCellList& cells = ActiveSheet().Cells;
  TCellValue value = cells.GetValue(row - 1, col - 1, FontList());
  const int32_t xf = cells.GetXF(row - 1, col - 1);
  if (value.IsFormula()) value = TCellValue::FromSingleFormulaValue(value.Result);
  if (value.IsString()) return value.AsStringValue().ToHtml(ColorContext(), GetFormat(EffectiveFormat(row, col)), useCss, version);
  TUIColor color = TUIColor::Empty();
  TRichString text;
  TVxlNumberFormat::FormatValue(value, NumberFormatCode(xf), color, text, &NumberFormatWorkbook());
  if (text.Length() == 0) return {};
  std::u16string html = HtmlEncode(text.ToString(), version);
  if (color.IsEmpty()) return html;
  const std::u16string rgb = HtmlColor(color);
  return useCss ? u"<span style = 'color:" + rgb + u";'>" + html + u"</span>"
                : u"<font color = '" + rgb + u"'>" + html + u"</font>";
}

void TXlsFile::SetCellFromHtml(int32_t row, int32_t col, std::u16string_view html, int32_t xf) {
  CheckOpen();
  CheckRow(row);
  CheckCol(col);
  const TVxlFormat base = GetFormat(xf < 0 ? EffectiveFormat(row, col) : xf);
  SetCellValue(row, col, TCellValue::CreateRichString(TRichString::FromHtml(html, base, ColorContext())), xf);
}

int32_t TXlsFile::EffectiveFormat(int32_t row, int32_t col) const { return EffectiveFormatOn(ActiveSheet(), row, col); }

// The cell's format, else its row's, else its column's, else format 0.
int32_t TXlsFile::EffectiveFormatOn(const TSheet& sheet, int32_t row, int32_t col) const {
  if (const int32_t own = sheet.Cells.GetXF(row - 1, col - 1); own >= 0) return own;
  if (const TRowRecord* record = row <= sheet.Cells.RowCount() ? sheet.Cells.GetRowRecord(row - 1) : nullptr;
      record && record->IsFormatted())
    return record->GetXF();
  return std::max(ColumnFormat(sheet, col), 0);
}

}  // namespace Vexilo
