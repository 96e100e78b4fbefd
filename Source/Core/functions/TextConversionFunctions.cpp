#include "Core/functions/TextConversionFunctions.h"

#include <algorithm>
#include <cmath>

#include "Core/cells/CellValue.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/ArgumentReaders.h"
#include "Core/formula/FormulaDates.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/numberformat/FormatSections.h"
#include "Core/numberformat/NumberFormat.h"
#include "Core/workbook/EvaluationWorkbook.h"
#include "Core/text/FormatSettings.h"
#include "Core/text/NumberText.h"

namespace Vexilo {

void TTextToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                          uint8_t options, TFormulaValue& result) {
  std::u16string format;
  if (!ReadSingleText(list, info, calcState, options, format, result)) return list.SkipNext();
  TFormulaValue read, value;
  if (!ReadSingleValue(list, info, calcState, options, read, result)) return;
  FormulaValueDatesToSerial(read, value);
  // Dates show in the date system of the workbook being calculated, as its cells show them.
  TNumberFormatWorkbook dates;
  dates.Dates1904 = ThreadDates1904();
  // A number, a text that reads as a number or date, and an empty value are formatted as numbers;
  // a boolean is formatted as its text "TRUE" or "FALSE" (through a text section: ";;;""x""@"
  // shows "xTRUE"), as is any other text.
  double number = 0;
  if (!value.IsBoolean() && TryGetNumber(value, number)) {
    if (format.empty()) return result.SetString(u"");
    return result.SetString(TVxlNumberFormat::FormatValueToString(TCellValue::CreateNumber(number), format, &dates));
  }
  result.SetString(TVxlNumberFormat::FormatValueToString(TCellValue::CreateString(value.ToText()), format, &dates));
}

void TValueToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                           uint8_t options, TFormulaValue& result) {
  std::vector<TArgType> kinds{TArgType::Object};
  std::vector<TFormulaValue> values(1);
  EvaluateArrayArgs(list, info, result, false, kinds, values, 1, options, calcState);
}

void TValueToken::CalcFromValues(TWorkbookInfo&, const std::vector<TFormulaValue>& values, TFormulaValue& result) {
  TFormulaValue value;
  FormulaValueDatesToSerial(values[0], value);
  // A text reads as every operand does; a boolean is no number here.
  double number = 0;
  if (value.IsBoolean() || !TryGetNumber(value, number)) return result.SetError(kErrorValue);
  result.SetNumber(number);
}

void TCodeToken::CalcString(const std::u16string& text, TFormulaValue& result) const {
  if (text.empty()) return result.SetError(kErrorValue);
  // The code page is Windows-1252, the one CHAR uses; a character it lacks is "?".
  const int32_t code = Windows1252Code(text[0]);
  result.SetNumber(code < 0 ? u'?' : code);
}

void TTToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                       uint8_t options, TFormulaValue& result) {
  TFormulaValue value;
  if (!ReadSingleValue(list, info, calcState, options, value, result)) return;
  result.SetString(value.IsString() ? value.AsString() : u"");
}

void TNToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                       uint8_t options, TFormulaValue& result) {
  TFormulaValue read, value;
  if (!ReadSingleValue(list, info, calcState, options, read, result)) return;
  FormulaValueDatesToSerial(read, value);
  if (value.IsBoolean()) return result.SetNumber(value.AsBoolean() ? 1 : 0);
  result.SetNumber(value.IsNumber() ? value.AsNumber() : 0);
}

namespace {

// The decimals of DOLLAR and FIXED, read when the call has them; 128 or more is #VALUE!.
bool ReadDecimals(TBaseFunctionToken& token, int32_t position, TParsedTokenList& list, TWorkbookInfo& info,
                  TCalcState& calcState, uint8_t options, int32_t& decimals, TFormulaValue& result) {
  if (token.ArgCount < position) return true;
  TFormulaValue value;
  int32_t code = kErrorValue;
  bool ok = ReadSingleValue(list, info, calcState, options, value, result);
  if (ok && !value.IsMissingArg() && !TryGetInteger(value, decimals, code)) {
    result.SetError(code);
    ok = false;
  }
  if (ok && decimals >= 128) {
    result.SetError(kErrorValue);
    ok = false;
  }
  if (!ok) list.SkipOperands(position - 1);
  return ok;
}

// The number of DOLLAR and FIXED rounded to the decimals, halves away from zero.
bool ReadRoundedNumber(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                       int32_t decimals, double& rounded, TFormulaValue& result) {
  TFormulaValue value;
  if (!ReadSingleValue(list, info, calcState, options, value, result)) return false;
  double number = 0;
  if (!TryGetNumber(value, number) || !std::isfinite(number)) {
    result.SetError(kErrorValue);
    return false;
  }
  rounded = RoundHalfAwayFromZero(number, decimals);
  return true;
}

// The number-format code of an amount: digits grouped by thousands (or not) with the decimals
// shown, at most 15; decimals beyond those are zeros written right after the digits.
std::u16string AmountCode(int32_t decimals, bool grouped) {
  const int32_t shown = std::clamp(decimals, 0, 15);
  std::u16string code = grouped ? u"#,##0" : u"0";
  if (shown > 0) code += u"." + std::u16string(size_t(shown), u'0');
  if (decimals > 15) code += u"\"" + std::u16string(size_t(decimals - 15), u'0') + u"\"";
  return code;
}

// The rounded amount formatted with the code as a cell shows it: digits beyond the fifteenth
// significant one are zeros, and an integer part of any length is written out.
std::u16string FormatAmount(double rounded, const std::u16string& code) {
  return TVxlNumberFormat::FormatNumber(rounded, code).Text;
}

bool IsPlaceholder(char16_t c) { return c == u'#' || c == u'0' || c == u'?'; }

// One section of a currency format with its digits replaced by the amount's code: symbols, text and
// currency brackets stay where they are; padding ("_)"), fills, colours and conditions go, as DOLLAR
// writes no width ("$4.57", not "$4.57 ").
std::u16string AmountInSection(std::u16string_view section, const std::u16string& amount) {
  std::u16string code;
  bool placed = false;
  for (size_t i = 0; i < section.size();) {
    const char16_t c = section[i];
    if (c == u'"') {
      const size_t close = std::min(section.size() - 1, section.find(u'"', i + 1));
      code += section.substr(i, close + 1 - i);
      i = close + 1;
    } else if (c == u'\\') {
      code += section.substr(i, 2);
      i += 2;
    } else if (c == u'_' || c == u'*') {
      i += 2;
    } else if (c == u'[') {
      const size_t close = std::min(section.size() - 1, section.find(u']', i));
      if (i + 1 < section.size() && section[i + 1] == u'$') code += section.substr(i, close + 1 - i);
      i = close + 1;
    } else if (IsPlaceholder(c)) {
      if (!placed) code += amount;
      placed = true;
      while (i < section.size() && (IsPlaceholder(section[i]) || section[i] == u',' || section[i] == u'.')) ++i;
    } else {
      code += c;
      ++i;
    }
  }
  if (!placed) code += amount;
  return code;
}

// The code of DOLLAR: the workbook's currency format (built-in format 7, which a file saved in
// another country spells out with that country's symbol and signs), or a US English one where the
// workbook has none, with its digits replaced by the amount's. The symbol and its place do not
// depend on the settings of the process that calculates; the separators are the settings', as
// FIXED's.
std::u16string CurrencyCode(const std::u16string& amount, const TWorkbookInfo& info) {
  std::u16string currency = info.Workbook != nullptr ? info.Workbook->GetNumberFormatText(kCurrencyFormatId) : u"";
  if (currency.empty()) currency = kUsCurrencyFormat;
  const TFormatSections sections(currency);
  const std::u16string positive = AmountInSection(sections.Section(0).Text, amount);
  if (sections.Count() < 2) return positive + u";\\-" + positive;
  return positive + u";" + AmountInSection(sections.Section(1).Text, amount);
}

}  // namespace

void TDollarToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                            uint8_t options, TFormulaValue& result) {
  int32_t decimals = 2;
  if (!ReadDecimals(*this, 2, list, info, calcState, options, decimals, result)) return;
  double rounded = 0;
  if (!ReadRoundedNumber(list, info, calcState, options, decimals, rounded, result)) return;
  result.SetString(FormatAmount(rounded, CurrencyCode(AmountCode(decimals, true), info)));
}

void TFixedToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                           uint8_t options, TFormulaValue& result) {
  bool noCommas = false;
  if (ArgCount >= 3 && !ReadSingleBoolean(list, info, calcState, options, noCommas, result))
    return list.SkipOperands(2);
  int32_t decimals = 2;
  if (!ReadDecimals(*this, 2, list, info, calcState, options, decimals, result)) return;
  double rounded = 0;
  if (!ReadRoundedNumber(list, info, calcState, options, decimals, rounded, result)) return;
  result.SetString(FormatAmount(rounded, AmountCode(decimals, !noCommas)));
}

void THyperlinkToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                               uint8_t options, TFormulaValue& result) {
  // No link is made: the cell shows the friendly name, or the link location without one.
  TFormulaValue friendly, link;
  if (ArgCount >= 2 && !ReadSingleValue(list, info, calcState, options, friendly, result)) return list.SkipNext();
  if (!ReadSingleValue(list, info, calcState, options, link, result)) return;
  result = ArgCount >= 2 ? friendly : link;
}

void TTrueToken::Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, uint8_t,
                          TFormulaValue& result) {
  result.SetBoolean(true);
}

void TFalseToken::Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, uint8_t,
                           TFormulaValue& result) {
  result.SetBoolean(false);
}

}  // namespace Vexilo
