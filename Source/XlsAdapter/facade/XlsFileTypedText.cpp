// A typed text turned into the value it stands for, as a spreadsheet does when text is entered in
// a cell: a formula, a number (percent, exponent, currency and a mixed fraction adapt the number
// format), a boolean, a date or time (with a format that shows it as typed), else the text itself.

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
#include "Core/text/NumberText.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/formats/FormatRecordList.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

namespace {

// Built-in number formats a typed value may get.
constexpr int32_t kPercentFormat = 9;           // "0%"
constexpr int32_t kPercentDecimalsFormat = 10;  // "0.00%"
constexpr int32_t kScientificFormat = 11;       // "0.00E+00"
constexpr int32_t kFractionFormat = 12;         // "# ?/?"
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

// The currency format of the current settings: "###,###" with the currency decimals when the text
// has a decimal separator, the symbol placed by the positive and negative currency patterns, the
// negative section red.
std::u16string CurrencyFormat(const TRegionalSettings& s, bool hasDecimals) {
  std::u16string number = u"###,###";
  if (hasDecimals && s.CurrencyDecimals > 0) number += u"." + std::u16string(s.CurrencyDecimals, u'0');
  const std::u16string c = u"\"" + s.CurrencyString + u"\"";
  const std::u16string blank = u"\\ ";
  std::u16string positive;
  switch (s.CurrencyFormat) {
    case 1: positive = number + c; break;
    case 2: positive = c + blank + number; break;
    case 3: positive = number + blank + c; break;
    default: positive = c + number; break;
  }
  switch (s.NegCurrFormat) {
    case 1: return positive + u";[Red]-" + c + number;
    case 2: return positive + u";[Red]" + c + u"-" + number;
    case 3: return positive + u";[Red]" + c + number + u"-";
    case 5: return positive + u";[Red]-" + number + c;
    case 6: return positive + u";[Red]" + number + u"-" + c;
    case 7: return positive + u";[Red]" + number + c + u"-";
    case 8: return positive + u";[Red]-" + number + blank + c;
    case 9: return positive + u";[Red]-" + c + blank + number;
    case 10: return positive + u";[Red]" + number + blank + c + u"-";
    case 11: return positive + u";[Red]" + c + blank + number + u"-";
    case 12: return positive + u";[Red]" + c + blank + u"-" + number;
    case 13: return positive + u";[Red]" + number + u"-" + blank + c;
    case 4: return positive + u"_);[Red]\\(" + number + c + u"\\)";
    case 14: return positive + u"_);[Red]\\(" + c + blank + number + u"\\)";
    case 15: return positive + u"_);[Red]\\(" + number + blank + c + u"\\)";
    default: return positive + u"_);[Red]\\(" + c + number + u"\\)";
  }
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

  const TRegionalSettings& settings = CurrentFormatSettings().Settings();
  double number = 0;
  TNumberTextInfo info;
  if (TryParseNumberEx(text, 1, number, info)) {
    if (info.HasExponent) {
      AdaptNumberFormat(xf, Globals().Formats.GetFormat(kScientificFormat));
    } else if (info.HasPercent) {
      const bool decimals = text.find(settings.DecimalSeparator) != std::u16string::npos;
      AdaptNumberFormat(xf, Globals().Formats.GetFormat(decimals ? kPercentDecimalsFormat : kPercentFormat));
    } else if (info.HasCurrency) {
      AdaptNumberFormat(xf, CurrencyFormat(settings, text.find(settings.DecimalSeparator) != std::u16string::npos));
    }
    return TCellValue::CreateNumber(number);
  }

  // A mixed fraction ("1 1/2") is its number, shown as a fraction of as many denominator digits as
  // were typed (two at most, as the built-in fraction formats have); a fraction alone is a date.
  int32_t denominatorDigits = 0;
  if (TryParseMixedFraction(text, number, &denominatorDigits)) {
    AdaptNumberFormat(xf, Globals().Formats.GetFormat(denominatorDigits == 1 ? kFractionFormat : kFractionTwoDigitsFormat));
    return TCellValue::CreateNumber(number);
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
