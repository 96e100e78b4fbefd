#include "Core/numberformat/NumberFormat.h"

#include <cmath>
#include <optional>

#include "Core/cells/CellValue.h"
#include "Core/numberformat/CompiledNumberFormat.h"
#include "Core/text/DateTimeText.h"
#include "Core/text/FormatSettings.h"
#include "Core/text/OrdinalStringComparer.h"
#include "Core/errors/ErrorCodes.h"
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

TFormattedValue PlainText(std::u16string text) {
  TFormattedValue result;
  result.Text = std::move(text);
  return result;
}

// The general format: an empty code, or a code that is the word "General" in any case (files store
// it so, also as a custom code). Such a code formats exactly as the empty one: 1131.2857142857 shows
// as "1131.285714", and a date-time value as its date and time.
bool IsGeneralCode(std::u16string_view code) {
  return code.empty() || IgnoreCaseStringComparer().Equals(code, u"General");
}

// The compiled form of a code, nullptr for the general format (valid until the next compiled form
// is asked for on this thread).
const TCompiledNumberFormat* CompiledOrGeneral(std::u16string_view code) {
  return IsGeneralCode(code) ? nullptr : &TCompiledNumberFormat::Get(code);
}

// result as a value made anew, keeping the room its text had: a caller that shows cell after cell
// formats each into the same result.
void Reset(TFormattedValue& result) {
  result.Text.clear();
  result.HasColor = false;
  result.ColorArgb = 0;
  result.HasDate = false;
  result.HasTime = false;
  result.FillAt = -1;
}

// A number with the general format (compiled nullptr). A value no spreadsheet number can be (NaN or an
// infinity, as a damaged file may store in a cell) shows as the error arithmetic would have given.
void NumberInto(double x, const TCompiledNumberFormat* compiled, const TNumberFormatContext& context,
                TFormattedValue& result) {
  Reset(result);
  if (!std::isfinite(x)) {
    result.Text = ErrorCodeText(kErrorNum);
    return;
  }
  if (compiled == nullptr) {
    AppendGeneralNumberText(x, context.Settings->DecimalSeparator, kGeneralNumberWidth, result.Text);
    return;
  }
  compiled->FormatNumber(x, context, result);
}

TFormattedValue NumberWith(double x, const TCompiledNumberFormat* compiled, const TNumberFormatContext& context) {
  TFormattedValue result;
  NumberInto(x, compiled, context, result);
  return result;
}

TFormattedValue DateTimeWith(double dateTime, const TCompiledNumberFormat* compiled,
                             const TNumberFormatContext& context) {
  // A date-time value under the general format: its own date and time text.
  if (compiled == nullptr) return PlainText(DateTimeToText(dateTime, *context.Settings));
  TFormattedValue result;
  compiled->FormatDateTime(dateTime, context, result);
  return result;
}

TFormattedValue TextWith(std::u16string_view text, const TCompiledNumberFormat* compiled,
                         const TNumberFormatContext& context) {
  if (compiled == nullptr) return PlainText(std::u16string(text));
  TFormattedValue result;
  compiled->FormatText(text, context, result);
  return result;
}

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// The short date of the settings as a number-format code: its days, months and years as written
// there ("M/d/yyyy" gives "m/d/yyyy", "dd.MM.yyyy" "dd/mm/yyyy"), its date separator as "/", which
// shows the separator in force, and other characters escaped. No such elements: "m/d/yyyy".
std::u16string ShortDateCode(const TRegionalSettings& settings) {
  const std::u16string& pattern = settings.ShortDateFormat;
  std::u16string code;
  bool hasElement = false;
  for (size_t i = 0; i < pattern.size();) {
    const char16_t c = LowerAscii(pattern[i]);
    size_t run = 1;
    while (i + run < pattern.size() && LowerAscii(pattern[i + run]) == c) ++run;
    if (c == u'd' || c == u'm') {
      code.append(std::min<size_t>(run, 4), c);
      hasElement = true;
    } else if (c == u'y') {
      code += run <= 2 ? u"yy" : u"yyyy";
      hasElement = true;
    } else if (pattern[i] == u'\'' || pattern[i] == u'"') {
      // Quoted text of the pattern: shown as it is.
      const size_t close = pattern.find(pattern[i], i + 1);
      const size_t end = close == std::u16string::npos ? pattern.size() : close;
      for (size_t k = i + 1; k < end; ++k) code += std::u16string{u'\\', pattern[k]};
      i = end + 1;
      continue;
    } else {
      for (size_t k = 0; k < run; ++k) {
        if (pattern[i] == settings.DateSeparator || pattern[i] == u'/') code += u'/';
        else code += std::u16string{u'\\', pattern[i]};
      }
    }
    i += run;
  }
  return hasElement ? code : u"m/d/yyyy";
}

// The hour of the settings' short time: two digits when it is written with two letters.
std::u16string_view ShortTimeHour(const TRegionalSettings& settings) {
  const std::u16string& pattern = settings.ShortTimeFormat;
  const size_t h = pattern.find_first_of(u"hH");
  const bool padded = h != std::u16string::npos && h + 1 < pattern.size() && LowerAscii(pattern[h + 1]) == u'h';
  return padded ? u"hh" : u"h";
}

}  // namespace

namespace {

// The text of a value that is neither a rich text kept as it is nor a zero hidden by the workbook.
TFormattedValue FormattedOf(const TCellValue& value, const TCompiledNumberFormat* compiled,
                            const TNumberFormatContext& context) {
  switch (value.Kind) {
    case TCellValueKind::Number: return NumberWith(value.Number, compiled, context);
    case TCellValueKind::DateTime: return DateTimeWith(value.Number, compiled, context);
    case TCellValueKind::StringValue: return TextWith(value.Text.Value, compiled, context);
    case TCellValueKind::Empty: return {};
    case TCellValueKind::Boolean: return PlainText(BooleanText(value.Number != 0));
    default: return PlainText(value.ToString().Value);
  }
}

}  // namespace

void TVxlNumberFormat::FormatValueEx(const TCellValue& cell, std::u16string_view code, TUIColor& color,
                                     TRichString& text, bool& hasTime, bool& hasDate,
                                     const TNumberFormatWorkbook* workbook, const TRegionalSettings* settings) {
  FormatValueCompiled(cell, CompiledOrGeneral(code), color, text, hasTime, hasDate, workbook, settings);
}

std::shared_ptr<const TCompiledNumberFormat> TVxlNumberFormat::Compile(std::u16string_view code) {
  return IsGeneralCode(code) ? nullptr : TCompiledNumberFormat::Share(code);
}

void TVxlNumberFormat::FormatValueCompiled(const TCellValue& cell, const TCompiledNumberFormat* compiled,
                                           TUIColor& color, TRichString& text, bool& hasTime, bool& hasDate,
                                           const TNumberFormatWorkbook* workbook, const TRegionalSettings* settings,
                                           int32_t* fillAt) {
  if (fillAt != nullptr) *fillAt = -1;
  // A formula shows its result; any other cell is read where it stands, not copied.
  std::optional<TCellValue> result;
  if (cell.IsFormula()) result = TCellValue::FromSingleFormulaValue(cell.Result);
  const TCellValue& value = result ? *result : cell;
  if (value.IsNumber()) return FormatNumberCompiled(value.Number, compiled, color, text, hasTime, hasDate, workbook, settings);
  hasTime = hasDate = false;
  const TNumberFormatContext context = ContextOf(workbook, settings);
  // A rich text keeps its runs unless the code changes how text looks.
  if (value.IsString() && value.Text.RunCount() > 0 && (compiled == nullptr || !compiled->Sections().FormatsText())) {
    text = value.Text;
    return;
  }
  TFormattedValue formatted = FormattedOf(value, compiled, context);
  text = TRichString(std::move(formatted.Text));
  if (formatted.HasColor) color = TUIColor::Create(formatted.ColorArgb);
  hasTime = formatted.HasTime;
  hasDate = formatted.HasDate;
  if (fillAt != nullptr) *fillAt = formatted.FillAt;
}

void TVxlNumberFormat::FormatNumberCompiled(double x, const TCompiledNumberFormat* compiled, TUIColor& color,
                                            TRichString& text, bool& hasTime, bool& hasDate,
                                            const TNumberFormatWorkbook* workbook, const TRegionalSettings* settings) {
  TFormattedValue formatted;
  FormatNumberCompiled(x, compiled, formatted, workbook, settings);
  text = TRichString(std::move(formatted.Text));
  if (formatted.HasColor) color = TUIColor::Create(formatted.ColorArgb);
  hasTime = formatted.HasTime;
  hasDate = formatted.HasDate;
}

void TVxlNumberFormat::FormatNumberCompiled(double x, const TCompiledNumberFormat* compiled, TFormattedValue& result,
                                            const TNumberFormatWorkbook* workbook, const TRegionalSettings* settings) {
  if (x == 0 && workbook != nullptr && workbook->HideZeroValues) {
    Reset(result);
    return;
  }
  NumberInto(x, compiled, ContextOf(workbook, settings), result);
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
  if (x == 0 && workbook != nullptr && workbook->HideZeroValues) return {};
  return NumberWith(x, CompiledOrGeneral(code), ContextOf(workbook, settings));
}

TFormattedValue TVxlNumberFormat::FormatDateTime(double dateTime, std::u16string_view code,
                                                 const TNumberFormatWorkbook* workbook,
                                                 const TRegionalSettings* settings) {
  return DateTimeWith(dateTime, CompiledOrGeneral(code), ContextOf(workbook, settings));
}

TFormattedValue TVxlNumberFormat::FormatText(std::u16string_view value, std::u16string_view code,
                                             const TNumberFormatWorkbook* workbook, const TRegionalSettings* settings) {
  return TextWith(value, CompiledOrGeneral(code), ContextOf(workbook, settings));
}

bool TVxlNumberFormat::IsDateTimeFormat(std::u16string_view code) {
  const TFormattedValue result = FormatNumber(0, code);
  return result.HasDate || result.HasTime;
}

std::u16string TVxlNumberFormat::DefaultDateFormat() { return ShortDateCode(CurrentFormatSettings().Settings()); }

std::u16string TVxlNumberFormat::DefaultDateTimeFormat() {
  const TRegionalSettings& settings = CurrentFormatSettings().Settings();
  std::u16string code = ShortDateCode(settings);
  code += u' ';
  code += ShortTimeHour(settings);
  code += u":mm";  // ":" shows the time separator in force
  return code;
}

}  // namespace Vexilo
