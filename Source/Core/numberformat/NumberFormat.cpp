#include "Core/numberformat/NumberFormat.h"

#include "Core/cells/CellValue.h"
#include "Core/numberformat/CompiledNumberFormat.h"
#include "Core/text/DateTimeText.h"
#include "Core/text/FormatSettings.h"
#include "Core/errors/MessageFormatter.h"
#include "Core/cells/RichString.h"
#include "Core/colors/UIColor.h"

namespace Vexilo {

namespace {

TNumberFormatContext ContextOf(const TNumberFormatWorkbook* workbook, const TRegionalSettings* settings) {
  TNumberFormatContext context;
  context.Settings = settings != nullptr ? settings : &CurrentFormatSettings().Settings();
  if (workbook != nullptr) {
    context.Dates1904 = workbook->Dates1904;
    context.Palette = &workbook->Palette;
  }
  return context;
}

TFormattedValue ResultOf(std::u16string&& text, const TNumberFormatOutcome& outcome) {
  TFormattedValue result;
  result.Text = std::move(text);
  result.HasColor = outcome.HasColor;
  result.ColorArgb = outcome.ColorArgb;
  result.HasDate = outcome.HasDate;
  result.HasTime = outcome.HasTime;
  return result;
}

// The order of day, month and year in the short date format: 'd', 'm', 'y', or 0 when unknown.
char16_t DateOrder() {
  for (char16_t c : CurrentFormatSettings().Settings().ShortDateFormat) {
    const char16_t lower = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    if (lower == u'd' || lower == u'm' || lower == u'y') return lower;
  }
  return 0;
}

}  // namespace

void TVxlNumberFormat::FormatValueEx(const TCellValue& cell, std::u16string_view code, TUIColor& color,
                                     TRichString& text, bool& hasTime, bool& hasDate,
                                     const TNumberFormatWorkbook* workbook, const TRegionalSettings* settings) {
  hasTime = hasDate = false;
  const TCellValue value = cell.IsFormula() ? TCellValue::FromSingleFormulaValue(cell.Result) : cell;
  const TNumberFormatContext context = ContextOf(workbook, settings);
  if (value.IsNumber() && value.Number == 0 && workbook != nullptr && workbook->HideZeroValues) {
    text = TRichString();
    return;
  }
  TFormattedValue result;
  switch (value.Kind) {
    case TCellValueKind::Number:
      result = FormatNumber(value.Number, code, workbook, context.Settings);
      break;
    case TCellValueKind::DateTime:
      result = FormatDateTime(value.Number, code, workbook, context.Settings);
      break;
    case TCellValueKind::StringValue:
      // A rich text keeps its runs unless the code changes how text looks.
      if (value.Text.RunCount() > 0 && !TCompiledNumberFormat::Get(code).Sections().FormatsText()) {
        text = value.Text;
        return;
      }
      result = FormatText(value.Text.Value, code, workbook, context.Settings);
      break;
    case TCellValueKind::Empty:
      break;
    case TCellValueKind::Boolean:
      result.Text = BooleanText(value.Number != 0);
      break;
    default:
      result.Text = value.ToString().Value;
      break;
  }
  text = TRichString(std::move(result.Text));
  if (result.HasColor) color = TUIColor::Create(result.ColorArgb);
  hasTime = result.HasTime;
  hasDate = result.HasDate;
}

void TVxlNumberFormat::FormatValue(const TCellValue& value, std::u16string_view code, TUIColor& color,
                                   TRichString& text, const TNumberFormatWorkbook* workbook) {
  bool hasTime, hasDate;
  FormatValueEx(value, code, color, text, hasTime, hasDate, workbook);
}

std::u16string TVxlNumberFormat::FormatValueToString(const TCellValue& value, std::u16string_view code,
                                                     const TNumberFormatWorkbook* workbook) {
  TUIColor color = TUIColor::Empty();
  TRichString text;
  FormatValue(value, code, color, text, workbook);
  return text.Value;
}

TFormattedValue TVxlNumberFormat::FormatNumber(double x, std::u16string_view code, const TNumberFormatWorkbook* workbook,
                                               const TRegionalSettings* settings) {
  const TNumberFormatContext context = ContextOf(workbook, settings);
  if (x == 0 && workbook != nullptr && workbook->HideZeroValues) return {};
  std::u16string text;
  TNumberFormatOutcome outcome;
  if (code.empty()) return ResultOf(GeneralNumberText(x, context.Settings->DecimalSeparator), outcome);
  TCompiledNumberFormat::Get(code).FormatNumber(x, context, text, outcome);
  return ResultOf(std::move(text), outcome);
}

TFormattedValue TVxlNumberFormat::FormatDateTime(double dateTime, std::u16string_view code,
                                                 const TNumberFormatWorkbook* workbook,
                                                 const TRegionalSettings* settings) {
  const TNumberFormatContext context = ContextOf(workbook, settings);
  std::u16string text;
  TNumberFormatOutcome outcome;
  if (code.empty()) {
    // A date-time value under the general format: its own date and time text.
    return ResultOf(DateTimeToText(dateTime, *context.Settings), outcome);
  }
  TCompiledNumberFormat::Get(code).FormatDateTime(dateTime, context, text, outcome);
  return ResultOf(std::move(text), outcome);
}

TFormattedValue TVxlNumberFormat::FormatText(std::u16string_view value, std::u16string_view code,
                                             const TNumberFormatWorkbook* workbook, const TRegionalSettings* settings) {
  const TNumberFormatContext context = ContextOf(workbook, settings);
  std::u16string text;
  TNumberFormatOutcome outcome;
  if (code.empty()) return ResultOf(std::u16string(value), outcome);
  TCompiledNumberFormat::Get(code).FormatText(value, context, text, outcome);
  return ResultOf(std::move(text), outcome);
}

bool TVxlNumberFormat::IsDateTimeFormat(std::u16string_view code) {
  const TFormattedValue result = FormatNumber(0, code);
  return result.HasDate || result.HasTime;
}

std::u16string TVxlNumberFormat::DefaultDateFormat() {
  switch (DateOrder()) {
    case u'd': return u"dd/mm/YYYY";
    case u'y': return u"YYYY/mm/dd";
    default: return u"mm/dd/YYYY";
  }
}

std::u16string TVxlNumberFormat::DefaultDateTimeFormat() {
  std::u16string code = DefaultDateFormat();
  code += u" hh";
  code += CurrentFormatSettings().Settings().TimeSeparator;
  code += u"mm";
  return code;
}

}  // namespace Vexilo
