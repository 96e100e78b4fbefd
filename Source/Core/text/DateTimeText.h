#pragma once
// A date-time serial (days since 30 December 1899, the fraction the time of day) as text with the
// date and time patterns of a settings record.

#include <string>
#include <string_view>

namespace Vexilo {

struct TRegionalSettings;

// The short date, and when the time of day is not zero a blank and the long time. A serial outside
// the years 1..9999 (or not a number) is written as a number instead: it cannot be a date.
std::u16string DateTimeToText(double serial, const TRegionalSettings& settings);
// One pattern of the engine's letters: d dd ddd dddd, M MM MMM MMMM, yy yyyy, h hh (12-hour when the
// pattern has AMPM), m mm, s ss, AMPM, and "quoted" text; anything else is copied.
std::u16string FormatDateTimePattern(double serial, std::u16string_view pattern, const TRegionalSettings& settings);

}  // namespace Vexilo
