/*
 * Turns a date-time serial into text by decoding it into calendar fields and walking a pattern
 * from left to right. Quoted text and the AMPM marker are recognised first; otherwise a run of one
 * repeated character forms a unit whose length selects the form. DateTimeToText joins the results
 * of the settings' date and time patterns. Serials that cannot be decoded come out as plain
 * numbers.
 */
#include "Core/text/DateTimeText.h"

#include "Core/text/CalendarDate.h"
#include "Core/text/FloatText.h"
#include "Core/text/FormatSettings.h"

namespace Vexilo {

namespace {

// Expects a value of 0 or more. The minimum pads but never cuts: 5 with 2 digits gives "05", 2024
// with 2 stays "2024".
void AppendNumber(std::u16string& out, int32_t value, int32_t minDigits) {
  std::u16string digits;
  // The body runs before the test so that 0 still yields a digit.
  do {
    digits.insert(digits.begin(), char16_t(u'0' + value % 10));
    value /= 10;
  } while (value > 0);
  while (int32_t(digits.size()) < minDigits) digits.insert(digits.begin(), u'0');
  out += digits;
}

}  // namespace

std::u16string FormatDateTimePattern(double serial, std::u16string_view pattern, const TRegionalSettings& settings) {
  TDateTimeFields p;
  if (!TryDecodeDateTime(serial, p)) return FloatToTextGeneral(serial, settings.DecimalSeparator);
  // Looked up ahead of the walk, because the hour usually stands before the marker and is already
  // written when the marker is reached.
  const bool twelveHour = pattern.find(u"AMPM") != std::u16string_view::npos;
  std::u16string out;
  size_t i = 0;
  while (i < pattern.size()) {
    const char16_t c = pattern[i];
    if (c == u'"') {
      const size_t close = pattern.find(u'"', i + 1);
      // An unclosed quote takes the rest of the pattern as literal text, and the index then lands
      // past the end, which stops the loop.
      const size_t end = close == std::u16string_view::npos ? pattern.size() : close;
      out.append(pattern.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    // Must precede the run logic, which would read the M letters of the marker as months.
    if (pattern.substr(i, 4) == u"AMPM") {
      out += p.Hour < 12 ? settings.TimeAMString : settings.TimePMString;
      i += 4;
      continue;
    }
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    const int32_t n = int32_t(run);
    switch (c) {
      case u'd':
        if (n <= 2) AppendNumber(out, p.Day, n);
        else out += n == 3 ? settings.ShortDayNames[size_t(p.DayOfWeek)] : settings.LongDayNames[size_t(p.DayOfWeek)];
        break;
      case u'M':
        // Months count from 1 and the name arrays from 0, so December uses index 11; DayOfWeek
        // already starts at 0 for Sunday.
        if (n <= 2) AppendNumber(out, p.Month, n);
        else out += n == 3 ? settings.ShortMonthNames[size_t(p.Month - 1)] : settings.LongMonthNames[size_t(p.Month - 1)];
        break;
      case u'y':
        // Two digits of the year, zero-padded: 1905 gives "05".
        if (n <= 2) AppendNumber(out, p.Year % 100, 2);
        else AppendNumber(out, p.Year, 4);
        break;
      case u'h': {
        int32_t hour = p.Hour;
        // Midnight and noon both show as 12, and 13 becomes 1.
        if (twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
        AppendNumber(out, hour, n >= 2 ? 2 : 1);
        break;
      }
      case u'm': AppendNumber(out, p.Minute, n >= 2 ? 2 : 1); break;
      case u's': AppendNumber(out, p.Second, n >= 2 ? 2 : 1); break;
      default: out.append(run, c); break;
    }
    i += run;
  }
  return out;
}

std::u16string DateTimeToText(double serial, const TRegionalSettings& settings) {
  TDateTimeFields parts;
  // Decoded here as well, to decide whether a time follows and to write an undecodable serial once
  // as a number.
  if (!TryDecodeDateTime(serial, parts)) return FloatToTextGeneral(serial, settings.DecimalSeparator);
  std::u16string text = FormatDateTimePattern(serial, settings.ShortDateFormat, settings);
  if (parts.Hour != 0 || parts.Minute != 0 || parts.Second != 0) {
    text += u' ';
    text += FormatDateTimePattern(serial, settings.LongTimeFormat, settings);
  }
  return text;
}

}  // namespace Vexilo
