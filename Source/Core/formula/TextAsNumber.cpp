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

std::u16string_view TrimmedOfSpaces(std::u16string_view text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  return text;
}

// The 1900 system counts a 29 February 1900 the calendar lacks (serial 60), and a text naming that
// day reads as it ("2/29/1900" is 60): the text is read with the leap year 1904 in place of its
// year 1900, and taken when it names 29 February then.
bool TryReadLeapDay1900(std::u16string_view text, const std::vector<std::u16string>* patterns,
                        TDateTextReading& reading) {
  const size_t year = text.find(u"1900");
  if (year == text.npos || text.find(u"1900", year + 1) != text.npos) return false;
  std::u16string leapText(text);
  leapText.replace(year, 4, u"1904");
  double dateTime = 0;
  TDateTimeFields fields;
  if (!TryParseDateTimeEx(leapText, patterns, dateTime, &reading.Parts) ||
      !TryDecodeDateTime(std::floor(dateTime), fields) || fields.Year != 1904 || fields.Month != 2 || fields.Day != 29)
    return false;
  reading.Serial = 60 + (dateTime - std::floor(dateTime));
  return true;
}

// A number by the current settings with what it wrote besides its digits (a percent sign, the
// currency symbol, an exponent); the number is left alone when the text is none.
bool TryParseSettingsNumber(std::u16string_view text, TNumberTextReading& reading) {
  TNumberTextInfo info;
  double number = 0;
  if (!TryParseNumberEx(text, kReadByCurrentSettings, number, info)) return false;
  reading.Number = number;
  reading.Percent = info.HasPercent;
  reading.Currency = info.HasCurrency;
  reading.Exponent = info.HasExponent;
  return true;
}

// A number written with the thousands separator of the settings between groups of three digits of
// its integer part ("1,234", "$12,345.5", "-1,000%"), read as the number without the separators.
// A separator anywhere else, or a group of another length, is no number written that way.
bool TryParseGroupedNumber(std::u16string_view text, TNumberTextReading& reading) {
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
  if (!TryParseSettingsNumber(plain, reading)) return false;
  reading.Grouped = true;
  return true;
}

// A number with or without its groups of thousands.
bool TryParsePlainOrGroupedNumber(std::u16string_view text, TNumberTextReading& reading) {
  if (!TryParseSettingsNumber(text, reading) && !TryParseGroupedNumber(text, reading)) return false;
  reading.Decimals = text.find(CurrentFormatSettings().Settings().DecimalSeparator) != text.npos;
  return true;
}

// A number in parentheses is negative, as an accounting format shows it: "($1,000)" and "(12%)"
// read as -1000 and -0.12. Only a number without its own sign stands inside; a date does not.
bool TryParseParenthesizedNumber(std::u16string_view text, TNumberTextReading& reading) {
  text = TrimmedOfSpaces(text);
  if (text.size() < 3 || text.front() != u'(' || text.back() != u')') return false;
  const std::u16string_view inside = text.substr(1, text.size() - 2);
  if (inside.find_first_of(u"+-()") != inside.npos || !TryParsePlainOrGroupedNumber(inside, reading)) return false;
  reading.Number = -reading.Number;
  return true;
}

// Decimal digits from pos on, at most maxDigits of them (more fail); pos moves past them.
bool ReadDigits(std::u16string_view text, size_t& pos, size_t maxDigits, double& value) {
  const size_t start = pos;
  value = 0;
  while (pos < text.size() && IsDecimalDigit(text[pos])) {
    if (pos - start == maxDigits) return false;
    value = value * 10 + (text[pos++] - u'0');
  }
  return pos > start;
}

// An elapsed time of more than a day ("25:00", "36:15:30.5"): hours up to 9999, the most Excel
// takes, and minutes and seconds below 60. Times within a day are read as dates and times are.
bool TryReadElapsedTime(std::u16string_view text, TDateTextReading& reading) {
  const TRegionalSettings& settings = CurrentFormatSettings().Settings();
  text = TrimmedOfSpaces(text);
  size_t pos = 0;
  double hours = 0, minutes = 0, seconds = 0;
  if (!ReadDigits(text, pos, 4, hours) || hours < 24) return false;
  if (pos == text.size() || text[pos++] != settings.TimeSeparator) return false;
  if (!ReadDigits(text, pos, 2, minutes) || minutes >= 60) return false;
  reading.Parts = TDateTimeTextParts();
  reading.Parts.Hour = reading.Parts.Minute = true;
  if (pos < text.size() && text[pos] == settings.TimeSeparator) {
    ++pos;
    if (!ReadDigits(text, pos, 2, seconds) || seconds >= 60) return false;
    reading.Parts.Second = true;
    if (pos < text.size() && text[pos] == settings.DecimalSeparator) {
      double fraction = 0, scale = 1;
      for (++pos; pos < text.size() && IsDecimalDigit(text[pos]); ++pos) fraction += (text[pos] - u'0') * (scale /= 10);
      seconds += fraction;
    }
  }
  if (pos != text.size()) return false;
  reading.Serial = (hours * 3600 + minutes * 60 + seconds) / 86400;
  reading.ElapsedTime = true;
  return true;
}

// A date or time by the settings, or an elapsed time of more than a day, as a serial of the
// calculation's date system.
bool TryDateOrTimeText(std::u16string_view text, double& serial) {
  TDateTextReading reading;
  if (!TryReadDateText(text, ThreadDates1904(), nullptr, reading)) return false;
  serial = reading.Serial;
  return true;
}

// Every number, date and time text holds a digit: a text without one is passed over at once, as
// most texts of a range a criterion reads are.
bool HasDecimalDigit(std::u16string_view text) {
  for (char16_t c : text)
    if (IsDecimalDigit(c)) return true;
  return false;
}

// A whole number, spaces and a fraction, signed or not: "1 1/2" is 1.5, "-1 1/2" -1.5, "0 3/2" 1.5.
// A fraction alone ("1/2") is none: it is a date. The digits of the denominator are kept, as a
// typed fraction's number format shows as many.
bool TryParseMixedFraction(std::u16string_view text, TNumberTextReading& reading) {
  text = TrimmedOfSpaces(text);
  size_t pos = 0;
  const bool negative = !text.empty() && text[0] == u'-';
  if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) ++pos;
  double whole = 0, numerator = 0, denominator = 0;
  constexpr size_t kMostDigits = 15;
  if (!ReadDigits(text, pos, kMostDigits, whole) || pos == text.size() || text[pos] != u' ') return false;
  while (pos < text.size() && text[pos] == u' ') ++pos;
  if (!ReadDigits(text, pos, kMostDigits, numerator) || pos == text.size() || text[pos++] != u'/') return false;
  const size_t denominatorStart = pos;
  if (!ReadDigits(text, pos, kMostDigits, denominator) || pos != text.size() || denominator == 0) return false;
  reading.FractionDigits = int32_t(pos - denominatorStart);
  reading.Number = (negative ? -1 : 1) * (whole + numerator / denominator);
  return true;
}

}  // namespace

bool TryReadNumberText(std::u16string_view text, TNumberTextReading& reading) {
  reading = TNumberTextReading();
  return HasDecimalDigit(text) && (TryParsePlainOrGroupedNumber(text, reading) ||
                                   TryParseParenthesizedNumber(text, reading) || TryParseMixedFraction(text, reading));
}

bool TryReadDateText(std::u16string_view text, bool dates1904, const std::vector<std::u16string>* patterns,
                     TDateTextReading& reading) {
  reading = TDateTextReading();
  double dateTime = 0;
  if (TryParseDateTimeEx(text, patterns, dateTime, &reading.Parts))
    return TryCellDateTimeToSerial(dates1904, dateTime, reading.Serial);
  if (!dates1904 && TryReadLeapDay1900(text, patterns, reading)) return true;
  return patterns == nullptr && TryReadElapsedTime(text, reading);
}

bool TryDateTextToSerial(std::u16string_view text, double& serial) {
  if (!HasDecimalDigit(text)) return false;
  // A text that reads as a number is no date, though the date reading would take it ("1.5" as 5
  // January, "2000.5" as May 2000): Excel's DATEVALUE refuses it as VALUE reads it as a number.
  TNumberTextReading number;
  if (TryReadNumberText(text, number)) return false;
  return TryDateOrTimeText(text, serial);
}

bool TryTextToNumber(std::u16string_view text, double& number) {
  if (!HasDecimalDigit(text)) return false;
  // Numbers are read before dates: "1,234.5" is no date, nor is "1 1/2".
  TNumberTextReading reading;
  if (TryReadNumberText(text, reading)) {
    number = reading.Number;
    return true;
  }
  return TryDateOrTimeText(text, number);
}

}  // namespace Vexilo
