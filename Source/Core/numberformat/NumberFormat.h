#pragma once
// Number formats: a value and a format code give the text a spreadsheet shows, its colour, and
// whether a date or a time was shown. Formatting never raises for a bad code: a value the code
// cannot show gives 19 "#".

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Core/numberformat/FormattedValue.h"

namespace Vexilo {

struct TCellValue;
class TCompiledNumberFormat;
class TRichString;
struct TRegionalSettings;
struct TUIColor;

// Built-in format 7, the currency amount with two decimals, as a US English spreadsheet program
// shows it where a file does not spell it out.
inline constexpr int32_t kCurrencyFormatId = 7;
inline constexpr std::u16string_view kUsCurrencyFormat = u"\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)";

// What the workbook contributes; formatting without a workbook uses these defaults.
struct TNumberFormatWorkbook {
  bool Dates1904 = false;
  bool HideZeroValues = false;
  std::vector<uint32_t> Palette;  // ARGB of "[Color1]" .. "[Color56]"
};

class TVxlNumberFormat {
 public:
  TVxlNumberFormat() = delete;

  // The display text of a cell value: a formula shows its cached result, a rich string whose code
  // leaves text alone keeps its runs, everything else comes back without runs. color is written
  // only when the chosen section names a colour; the flags tell whether a date or time was shown.
  static void FormatValueEx(const TCellValue& value, std::u16string_view code, TUIColor& color, TRichString& text,
                            bool& hasTime, bool& hasDate, const TNumberFormatWorkbook* workbook = nullptr,
                            const TRegionalSettings* settings = nullptr);
  static void FormatValue(const TCellValue& value, std::u16string_view code, TUIColor& color, TRichString& text,
                          const TNumberFormatWorkbook* workbook = nullptr);
  // A code compiled once for FormatValueCompiled, which formats as FormatValueEx with that code;
  // nullptr for the general format. Callers that show many cells keep these per cell format.
  // fillAt, when given, receives TFormattedValue::FillAt of the text of a value that is no number.
  static std::shared_ptr<const TCompiledNumberFormat> Compile(std::u16string_view code);
  static void FormatValueCompiled(const TCellValue& value, const TCompiledNumberFormat* compiled, TUIColor& color,
                                  TRichString& text, bool& hasTime, bool& hasDate,
                                  const TNumberFormatWorkbook* workbook = nullptr,
                                  const TRegionalSettings* settings = nullptr, int32_t* fillAt = nullptr);
  // A number value as FormatValueCompiled shows it, for callers that hold the number without a
  // cell value made for it.
  static void FormatNumberCompiled(double x, const TCompiledNumberFormat* compiled, TUIColor& color, TRichString& text,
                                   bool& hasTime, bool& hasDate, const TNumberFormatWorkbook* workbook = nullptr,
                                   const TRegionalSettings* settings = nullptr);
  // The same as a formatted value (text, colour, date and time flags), for callers that make their
  // result from it. result is written whole; its text keeps its room, so a caller that formats cell
  // after cell into one result allocates nothing for it.
  static void FormatNumberCompiled(double x, const TCompiledNumberFormat* compiled, TFormattedValue& result,
                                   const TNumberFormatWorkbook* workbook = nullptr,
                                   const TRegionalSettings* settings = nullptr);
  // The plain text, as the TEXT() function and the older interface want it.
  static std::u16string FormatValueToString(const TCellValue& value, std::u16string_view code,
                                            const TNumberFormatWorkbook* workbook = nullptr);

  // A number; an empty code is the general format. settings nullptr: the current settings.
  static TFormattedValue FormatNumber(double x, std::u16string_view code, const TNumberFormatWorkbook* workbook = nullptr,
                                      const TRegionalSettings* settings = nullptr);
  // A calendar date-time (days since 30 December 1899), shown as its serial in the workbook's
  // date system.
  static TFormattedValue FormatDateTime(double dateTime, std::u16string_view code,
                                        const TNumberFormatWorkbook* workbook = nullptr,
                                        const TRegionalSettings* settings = nullptr);
  // A text value through the code's text section.
  static TFormattedValue FormatText(std::u16string_view text, std::u16string_view code,
                                    const TNumberFormatWorkbook* workbook = nullptr,
                                    const TRegionalSettings* settings = nullptr);

  // Whether the code shows a date or a time (it formats the number 0 without a workbook).
  static bool IsDateTimeFormat(std::u16string_view code);
  // Built-in formats 14 and 22: the current short date format ("m/d/yyyy" with US English
  // settings), and the same with the hour and minutes ("m/d/yyyy h:mm").
  static std::u16string DefaultDateFormat();
  static std::u16string DefaultDateTimeFormat();
};

}  // namespace Vexilo
