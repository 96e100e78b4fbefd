#pragma once
// The one reading of a text as a number that operators, function arguments, VALUE and the date
// functions share, so that "($1,000)"+0, SUM("($1,000)",0) and VALUE("($1,000)") agree. The regional
// settings of the thread give the decimal and thousands separators and the currency symbol; the
// date system of the calculation gives a date's serial.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Core/numberformat/DateTimeParser.h"

namespace Vexilo {

// A date or time text as the one reading takes it, with what it wrote, so that a typed one can be
// shown as it was written.
struct TDateTextReading {
  double Serial = 0;         // in the date system asked for
  bool ElapsedTime = false;  // hours past a day ("25:00")
  TDateTimeTextParts Parts;  // the fields the text wrote
};

// The date and time reading of TryDateTextToSerial and TryTextToNumber (a text that is a number is
// not looked at here), in the given date system; with a list of date patterns, the text is matched
// against them exactly instead (and no elapsed time is read). What a text typed into a cell is read by.
bool TryReadDateText(std::u16string_view text, bool dates1904, const std::vector<std::u16string>* patterns,
                     TDateTextReading& reading);

// A date or time text by the current settings, as the serial of the thread's date system, or an
// elapsed time of more than a day ("25:00" is 1.0416...). In the 1900 system "2/29/1900" names the
// day the system counts that the calendar lacks (serial 60). False for a text that is no date or
// time, a date before the first day of the system, and a text TryTextToNumber reads as a number
// before dates ("1.5", "1 1/2").
bool TryDateTextToSerial(std::u16string_view text, double& serial);

// A number text as the one reading takes it, with what it wrote besides its digits, so that a typed
// number can be shown as it was written.
struct TNumberTextReading {
  double Number = 0;
  bool Percent = false;        // a percent sign: the number is divided by 100
  bool Currency = false;       // the currency symbol of the settings
  bool Exponent = false;       // an exponent ("1E3")
  bool Grouped = false;        // thousands separators between groups of three digits ("1,000")
  bool Decimals = false;       // the decimal separator ("1.5", "10.0%")
  int32_t FractionDigits = 0;  // a mixed fraction ("1 1/2"): the digits of its denominator; else 0
};

// The readings of TryTextToNumber that come before dates: a number by the current settings, grouped
// or not, in parentheses or not, or a mixed fraction. What a text typed into a cell is read by.
bool TryReadNumberText(std::u16string_view text, TNumberTextReading& reading);

// A text as a number: a number by the current settings (spaces around, a sign, an exponent, a
// percent sign dividing by 100, the currency symbol), the thousands separator between groups of
// three digits of its integer part ("$1,000"), a number without sign in parentheses as its negative
// ("($1,000)" is -1000), a mixed fraction ("1 1/2"), else a date or time as TryDateTextToSerial
// reads it. False for an empty text and for any other. Every place a formula makes a number of a
// text reads it so: operators, number and integer arguments, VALUE and criteria.
bool TryTextToNumber(std::u16string_view text, double& number);

}  // namespace Vexilo
