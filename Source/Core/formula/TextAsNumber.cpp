#include "Core/formula/TextAsNumber.h"

#include <cmath>
#include <string>

#include "Core/formula/FormulaDates.h"
#include "Core/numberformat/DateTimeParser.h"
#include "Core/text/CalendarDate.h"
#include "Core/text/FormatSettings.h"
#include "Core/text/NumberText.h"

namespace Vexilo {

namespace {

constexpr int32_t kReadByCurrentSettings = 1;

bool IsDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The 1900 system counts a 29 February 1900 the calendar lacks (serial 60), and a text naming that
// day reads as it ("2/29/1900" is 60): the text is read with the leap year 1904 in place of its
// year 1900, and taken when it names 29 February then.
bool TrySerialOfLeapDay1900(std::u16string_view text, double& serial) {
  const size_t year = text.find(u"1900");
  if (ThreadDates1904() || year == text.npos || text.find(u"1900", year + 1) != text.npos) return false;
  std::u16string leapText(text);
  leapText.replace(year, 4, u"1904");
  double dateTime = 0;
  TDateTimeFields fields;
  if (!TryParseDateTime(leapText, dateTime) || !TryDecodeDateTime(std::floor(dateTime), fields) ||
      fields.Year != 1904 || fields.Month != 2 || fields.Day != 29)
    return false;
  serial = 60 + (dateTime - std::floor(dateTime));
  return true;
}

// A number written with the thousands separator of the settings between groups of three digits of
// its integer part ("1,234", "$12,345.5", "-1,000%"), read as the number without the separators.
// A separator anywhere else, or a group of another length, is no number written that way.
bool TryParseGroupedNumber(std::u16string_view text, double& number) {
  const TRegionalSettings& settings = CurrentFormatSettings().Settings();
  const char16_t separator = settings.ThousandSeparator;
  if (separator == 0 || separator == settings.DecimalSeparator || text.find(separator) == text.npos) return false;
  std::u16string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == settings.DecimalSeparator) {
      plain.append(text.substr(i));
      break;
    }
    if (text[i] != separator) {
      plain += text[i];
      continue;
    }
    const bool betweenGroups = i > 0 && IsDecimalDigit(text[i - 1]) && i + 3 < text.size() &&
                               IsDecimalDigit(text[i + 1]) && IsDecimalDigit(text[i + 2]) &&
                               IsDecimalDigit(text[i + 3]) && (i + 4 == text.size() || !IsDecimalDigit(text[i + 4]));
    if (!betweenGroups) return false;
  }
  return TryParseNumber(plain, kReadByCurrentSettings, number);
}

// A number with or without its groups of thousands.
bool TryParsePlainOrGroupedNumber(std::u16string_view text, double& number) {
  return TryParseNumber(text, kReadByCurrentSettings, number) || TryParseGroupedNumber(text, number);
}

// A number in parentheses is negative, as an accounting format shows it: "($1,000)" and "(12%)"
// read as -1000 and -0.12. Only a number without its own sign stands inside; a date does not.
bool TryParseParenthesizedNumber(std::u16string_view text, double& number) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  if (text.size() < 3 || text.front() != u'(' || text.back() != u')') return false;
  const std::u16string_view inside = text.substr(1, text.size() - 2);
  if (inside.find_first_of(u"+-()") != inside.npos || !TryParsePlainOrGroupedNumber(inside, number)) return false;
  number = -number;
  return true;
}

}  // namespace

bool TryDateTextToSerial(std::u16string_view text, double& serial) {
  double dateTime = 0;
  if (TryParseDateTime(text, dateTime)) return TryTextDateTimeToSerial(ThreadDates1904(), dateTime, serial);
  return TrySerialOfLeapDay1900(text, serial);
}

bool TryTextToNumber(std::u16string_view text, double& number) {
  if (text.empty()) return false;
  // Numbers are read before dates: "1,234.5" is no date.
  return TryParsePlainOrGroupedNumber(text, number) || TryParseParenthesizedNumber(text, number) ||
         TryDateTextToSerial(text, number);
}

}  // namespace Vexilo
