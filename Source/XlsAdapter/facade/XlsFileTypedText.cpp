// A typed text turned into the value it stands for, as a spreadsheet does when text is entered in
// a cell: a formula, a number (percent, exponent, currency, thousands separators and a mixed
// fraction adapt the number format), a boolean, a date or time (with a format that shows it as
// typed), else the text itself.

#include <string>

#include "Core/base/VexiloException.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/TextAsNumber.h"
#include "Core/formula/tokens/FunctionToken.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/numberformat/DateTimeParser.h"
#include "Core/numberformat/NumberFormat.h"
#include "Core/text/FormatSettings.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/formats/FormatRecordList.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

namespace {

// Built-in number formats a typed value may get.
constexpr int32_t kGroupedFormat = 3;             // "#,##0"
constexpr int32_t kGroupedDecimalsFormat = 4;     // "#,##0.00"
constexpr int32_t kPercentFormat = 9;             // "0%"
constexpr int32_t kPercentDecimalsFormat = 10;    // "0.00%"
constexpr int32_t kScientificFormat = 11;         // "0.00E+00"
constexpr int32_t kFractionFormat = 12;           // "# ?/?"
constexpr int32_t kFractionTwoDigitsFormat = 13;  // "# ??/??"

bool CallsFunctionWithoutEvaluator(const TParsedTokenList& tokens) {
  for (int32_t i = 0; i < tokens.Count(); ++i)
    if (dynamic_cast<const TUnsupportedFunction*>(&tokens.GetToken(i))) return true;
  return false;
}

// A text of more than one character starting with "=" or "{" is a formula when it parses and every
// function it calls can be evaluated.
bool IsFormulaText(TExcelFile& workbook, int32_t sheet, const std::u16string& text) {
  if (text.size() < 2 || (text[0] != u'=' && text[0] != u'{')) return false;
  try {
    TFormulaConvertTextToInternal parser(&workbook, sheet, text);
    parser.SetTableReferences(true);
    parser.Parse();
    std::unique_ptr<TParsedTokenList> tokens = parser.GetParsedTokens();
    return !parser.HasUnsupported() && tokens && !CallsFunctionWithoutEvaluator(*tokens);
  } catch (const EVexiloException&) {
    return false;
  }
}

// The built-in format that shows a typed date or time as it was written, chosen by what it wrote
// as Excel chooses: "1/2/2019" m/d/yyyy, "2-Jan-2019" d-mmm-yy, "1/2" and "2-Jan" d-mmm, "1/2019"
// and "Jan 2019" mmm-yy, a date with a time m/d/yyyy h:mm, "12:30" h:mm, "12:30:15" h:mm:ss,
// "1:30 PM" h:mm AM/PM and an elapsed time past a day ("25:00") [h]:mm:ss.
int32_t BuiltInDateFormatFor(const TDateTextReading& date) {
  const TDateTimeTextParts& parts = date.Parts;
  if (date.ElapsedTime) return 46;
  if (parts.HasDate() && parts.HasTime()) return 22;
  if (parts.HasTime()) return parts.Second ? (parts.AmPm ? 19 : 21) : (parts.AmPm ? 18 : 20);
  if (!parts.Year) return 16;
  if (!parts.Day) return 17;
  return parts.MonthName ? 15 : 14;
}

// The currency format of the current settings, as Excel gives a typed amount: the number grouped by
// thousands, with the currency decimals when the text has a decimal separator, the symbol placed by
// the positive currency pattern ("$1,000" "$"#,##0 and "$1,000.5" "$"#,##0.00 in en-US). It has no
// negative section: a negative amount shows with its minus sign.
std::u16string CurrencyFormat(const TRegionalSettings& s, bool hasDecimals) {
  std::u16string number = u"#,##0";
  if (hasDecimals && s.CurrencyDecimals > 0) number += u"." + std::u16string(s.CurrencyDecimals, u'0');
  const std::u16string c = u"\"" + s.CurrencyString + u"\"";
  const std::u16string blank = u"\\ ";
  switch (s.CurrencyFormat) {
    case 1: return number + c;
    case 2: return c + blank + number;
    case 3: return number + blank + c;
    default: return c + number;
  }
}

// The number format that shows a typed number as it was written, as Excel chooses it: an exponent
// 0.00E+00; a percent 0% or 0.00%; an amount the currency format; thousands separators #,##0 or
// #,##0.00 (two decimals for any typed); a mixed fraction as many denominator digits as typed (two
// at most, as the built-in fraction formats have). Empty for a number written plainly, whose cell
// keeps its format.
std::u16string NumberFormatFor(const TNumberTextReading& number, const TRegionalSettings& settings,
                               const TFormatRecordList& formats) {
  if (number.Exponent) return formats.GetFormat(kScientificFormat);
  if (number.Percent) return formats.GetFormat(number.Decimals ? kPercentDecimalsFormat : kPercentFormat);
  if (number.Currency) return CurrencyFormat(settings, number.Decimals);
  if (number.Grouped) return formats.GetFormat(number.Decimals ? kGroupedDecimalsFormat : kGroupedFormat);
  if (number.FractionDigits > 0)
    return formats.GetFormat(number.FractionDigits == 1 ? kFractionFormat : kFractionTwoDigitsFormat);
  return {};
}

}  // namespace

void TXlsFile::AdaptNumberFormat(int32_t& xf, const std::u16string& code) {
  TVxlFormat format = GetFormat(xf);
  if (format.Format == code) return;
  format.Format = code;
  xf = AddFormat(format);
}

TCellValue TXlsFile::ConvertStringToCellValue(const TRichString& richText, int32_t& xf,
                                              const std::vector<std::u16string>& dateFormats) {
  const std::u16string& text = richText.ToString();
  if (text.empty()) return TCellValue();
  if (IsFormulaText(*this, activeSheet_, text)) return TCellValue::CreateFormula(TFormula::CreateFromText(text));

  // A number is read as a formula reads a text ("1,000", "($5)", "1 1/2"); a fraction alone is a date.
  TNumberTextReading number;
  if (TryReadNumberText(text, number)) {
    const std::u16string format = NumberFormatFor(number, CurrentFormatSettings().Settings(), Globals().Formats);
    if (!format.empty()) AdaptNumberFormat(xf, format);
    return TCellValue::CreateNumber(number.Number);
  }

  if (StrEquals(text, u"TRUE", 1)) return TCellValue::CreateBoolean(true);
  if (StrEquals(text, u"FALSE", 1)) return TCellValue::CreateBoolean(false);

  // A date or time is its serial in the workbook's date system, as a formula reads the text; one
  // the system cannot hold ("1/234/5", a day before its first) is no date: it stays a text.
  TDateTextReading date;
  if (TryReadDateText(text, GetOptions1904Dates(), dateFormats.empty() ? nullptr : &dateFormats, date)) {
    const TCellValue value = TCellValue::CreateNumber(date.Serial);
    // A format that already shows the date as typed stays.
    const std::u16string own = NumberFormatCode(xf);
    if (own.empty() || TVxlNumberFormat::FormatValueToString(value, own, &NumberFormatWorkbook()) != text)
      AdaptNumberFormat(xf, Globals().Formats.GetFormat(BuiltInDateFormatFor(date)));
    return value;
  }

  std::u16string withoutReturns;
  for (char16_t c : text)
    if (c != u'\r') withoutReturns += c;
  if (withoutReturns.find(u'\n') != std::u16string::npos) {
    TVxlFormat format = GetFormat(xf);
    if (!format.WrapText) {
      format.WrapText = true;
      xf = AddFormat(format);
    }
  }
  return TCellValue::CreateRichString(richText);
}

}  // namespace Vexilo
