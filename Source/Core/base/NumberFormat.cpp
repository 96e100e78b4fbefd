/*
 * Turns numbers, date-times and texts into display text with colour and date/time flags. Each
 * Format method builds a context from the optional workbook and settings, answers an empty code
 * itself, and otherwise has the compiled form of the code fill a text and an outcome, which
 * ResultOf joins. The default date codes are derived from the current regional settings instead.
 */
#include "Core/base/NumberFormat.h"

#include "Core/base/CompiledNumberFormat.h"
#include "Core/base/FormatSettings.h"

namespace Vexilo {

namespace {

// The context points at the settings and the palette rather than copying them, so both must
// outlive the formatting call. Without a workbook, Dates1904 and Palette keep their defaults.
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
  // The first of the three letters decides, whatever its case: "M/d/yyyy" gives 'm', "dd.MM.yyyy"
  // gives 'd'. Other characters are passed over.
  for (char16_t c : CurrentFormatSettings().Settings().ShortDateFormat) {
    const char16_t lower = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    if (lower == u'd' || lower == u'm' || lower == u'y') return lower;
  }
  return 0;
}

}  // namespace

TFormattedValue TVxlNumberFormat::FormatNumber(double x, std::u16string_view code, const TNumberFormatWorkbook* workbook,
                                               const TRegionalSettings* settings) {
  const TNumberFormatContext context = ContextOf(workbook, settings);
  // Tested before the code is looked at, so a hidden zero gives an empty text under every code;
  // -0.0 equals 0 and is hidden too.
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
    TCompiledNumberFormat::FormatSettingsPattern(dateTime, u"c", *context.Settings, text);
    return ResultOf(std::move(text), outcome);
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
  // Formats a zero just for its flags. No workbook is passed, so HideZeroValues cannot cut the
  // call short before the code is applied.
  const TFormattedValue result = FormatNumber(0, code);
  return result.HasDate || result.HasTime;
}

std::u16string TVxlNumberFormat::DefaultDateFormat() {
  // Only the order follows the settings, not their separator: "yyyy-MM-dd" gives "YYYY/mm/dd".
  // Month first also serves when no order is found.
  switch (DateOrder()) {
    case u'd': return u"dd/mm/YYYY";
    case u'y': return u"YYYY/mm/dd";
    default: return u"mm/dd/YYYY";
  }
}

std::u16string TVxlNumberFormat::DefaultDateTimeFormat() {
  // With day first and ':' as time separator this builds "dd/mm/YYYY hh:mm".
  std::u16string code = DefaultDateFormat();
  code += u" hh";
  code += CurrentFormatSettings().Settings().TimeSeparator;
  code += u"mm";
  return code;
}

}  // namespace Vexilo
