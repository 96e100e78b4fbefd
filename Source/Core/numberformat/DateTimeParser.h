#pragma once
// Text to calendar date-time ("25/12/2020 10:30", "December 25, 2020", "10:30 PM"). A text is
// matched against patterns of a small date-pattern language (d, dd, MMM, yyyy, H, mm, ss, fff, tt,
// zzz, "/", ":", quoted literals): either a given list of patterns exactly, or fixed sets of patterns
// chosen by the day-month-year order of the short date format, in a flexible mode that tolerates
// white space, commas, day names and AM/PM designators.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vexilo {

struct TRegionalSettings;

// Style flags of the parser.
enum TDateTimeStyles : uint32_t {
  DateStyleLeadingWhite = 1,     // skip leading white space
  DateStyleTrailingWhite = 2,    // skip trailing white space
  DateStyleInnerWhite = 4,       // white space inside, and fewer digits than the pattern shows
  DateStyleNoCurrentDate = 8,    // a text without day, month and year is on 30 December 1899, not today
  DateStyleNone16 = 16,          // no effect
  DateStyleMonthNameAfterYear = 32,  // a year and its month alone take the month's name ("2019/01" is none)
  DateStyleMonthThenYear = 64,  // a month and a year of three or four digits alone ("1/2019", "Jan 2019")
};

// Which fields a parsed text wrote, so that a caller can show the value as it was written.
struct TDateTimeTextParts {
  bool Day = false, Month = false, Year = false;
  bool MonthName = false;  // the month by its name ("Jan"), not its number
  bool Hour = false, Minute = false, Second = false;
  bool AmPm = false;  // an AM or PM designator
  bool HasDate() const { return Day || Month || Year; }
  bool HasTime() const { return Hour || Minute || Second; }
};

// The names and separators that parsing uses, taken from format settings.
struct TDateTimeFormatInfo {
  std::u16string DayMonthPattern;
  std::u16string ShortDatePattern;
  std::u16string AMDesignator;
  std::u16string PMDesignator;
  std::u16string TimeSeparator;
  std::u16string DateSeparator;
  std::array<std::u16string, 12> LongMonthNames;
  std::array<std::u16string, 12> ShortMonthNames;
  std::array<std::u16string, 7> LongDayNames;  // Sunday first
  std::array<std::u16string, 7> ShortDayNames;
};

TDateTimeFormatInfo DefaultDatePatterns(const TRegionalSettings& settings);

// The earliest calendar value (1 January 100): what a failed parse leaves.
inline constexpr double EarliestCalendarDateTime = -657434.0;

// Flexible parse; raises EConvertError "String was not recognized as a valid DateTime." on failure.
double StrToDateTimeWith(std::u16string_view text, const TRegionalSettings& settings, uint32_t styles);
bool TryStrToDateTimeWith(std::u16string_view text, const TRegionalSettings& settings, uint32_t styles,
                          double& dateTime);
// Each non-empty pattern of the list matched exactly; the first match wins. matchedPattern, when
// given, receives the pattern that matched.
bool TryStrToDateTimeFormatWith(std::u16string_view text, const std::vector<std::u16string>& patterns,
                                const TRegionalSettings& settings, double& dateTime, uint32_t styles,
                                std::u16string* matchedPattern = nullptr, TDateTimeTextParts* parts = nullptr);
bool TryParseDateTimeCore(std::u16string_view text, const TRegionalSettings& settings, uint32_t styles, bool raise,
                          double& dateTime, TDateTimeTextParts* parts = nullptr);
// One pattern (and an optional second one that continues it); incomplete tells that the patterns
// matched the start of the text and more text followed. parts, when given, receives what a
// successful parse read.
bool ParseDateTimeText(std::u16string_view text, std::u16string_view pattern,
                       std::optional<std::u16string_view> secondPattern, bool exact, uint32_t styles,
                       const TDateTimeFormatInfo& info, double& dateTime, bool& incomplete,
                       TDateTimeTextParts* parts = nullptr);

// The parser with the current settings and style flag 8; the Ex form tries the given formats
// exactly and tells which one matched.
bool TryStrToDateTimeCurrent(std::u16string_view text, double& dateTime);
bool TryStrToDateTimeCurrentEx(std::u16string_view text, const std::vector<std::u16string>& formats, double& dateTime,
                               std::u16string& matchedFormat);
// The parser with the invariant settings and style flag 8; raises EConvertError on failure.
double StrToDateTimeInvariant(std::u16string_view text);

// A typed text as a date-time: parsed with the current settings (against the formats exactly when a
// list is given, else flexibly, a year and a month alone taking the month's name and a month and
// its year alone being the month's first day, as Excel reads them) and accepted only when it has a
// serial number in both date systems. A failure leaves the earliest calendar value; parts, when
// given, receives what a successful parse read.
bool TryParseDateTimeEx(std::u16string_view text, const std::vector<std::u16string>* formats, double& dateTime,
                        TDateTimeTextParts* parts = nullptr);
bool TryParseDateTime(std::u16string_view text, double& dateTime);

}  // namespace Vexilo
