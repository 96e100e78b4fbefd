#pragma once
// The date and time part of a number-format section ("dd/mm/yyyy", "h:mm AM/PM", "ss.000") compiled
// into elements.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vexilo {

struct TRegionalSettings;
struct TDateTimeFields;

// The units of the elapsed-time brackets ("[h]", "[mm]", "[ss]") of a section, as bits.
enum TElapsedUnits : uint8_t { kElapsedHours = 1, kElapsedMinutes = 2, kElapsedSeconds = 4 };

// What an elapsed count is taken from: the serial, the unit in milliseconds to which its time is
// rounded (as the clock parts of its section round it) and the date system.
struct TElapsedClock {
  double Serial = 0;
  int32_t RoundingMs = 1000;
  bool Dates1904 = false;
};

// Appends the whole hours, minutes or seconds (unit 'H', 'M', 'S') that the serial counts, at
// least `digits` long, and `decimals` (0 to 3) of a second after the decimal separator. False when
// the count is too large to be written.
bool AppendElapsedCount(const TElapsedClock& clock, char16_t unit, int32_t digits, int32_t decimals,
                        char16_t decimalSeparator, std::u16string& out);

class TDateFormatPart {
 public:
  // Reads the date part of a number-format section from pos up to a "[" or the end of a fraction
  // of a second. False, with pos unchanged, when it holds no element that changes the output
  // (day, month, year, hour, minute, second, AM/PM, fraction of a second). afterHourBracket tells
  // that an "[h]" ends right before pos, so that "mm" there means minutes. elapsedUnits: the units
  // of the section's elapsed brackets, whose plain letters count the elapsed time too ("[h] h").
  bool Compile(std::u16string_view section, size_t& pos, bool afterHourBracket, uint8_t elapsedUnits = 0);

  bool HasDate() const noexcept { return hasDate_; }
  bool HasTime() const noexcept { return hasTime_; }
  // The unit, in milliseconds, to which the value is rounded before it is split into fields: a
  // second, or the fraction of a second shown.
  int32_t RoundingMs() const noexcept { return roundingMs_; }
  // The language code of a locale bracket at the start of the part.
  bool HasLcid() const noexcept { return hasLcid_; }
  uint16_t Lcid() const noexcept { return lcid_; }
  // The culture of a locale bracket earlier in the section, unless the part has its own.
  void InheritLcid(uint16_t lcid) {
    if (hasLcid_) return;
    hasLcid_ = true;
    lcid_ = lcid;
  }

  // fields: the calendar value dateTime split after rounding; names: the working settings (names,
  // designators, patterns; a locale bracket may have replaced them); current: the settings in
  // force, whose separators always apply; clock: what elapsed counts are taken from. False when an
  // elapsed count cannot be written.
  bool Render(const TDateTimeFields& fields, double dateTime, const TRegionalSettings& names,
              const TRegionalSettings& current, const TElapsedClock& clock, std::u16string& out) const;

 private:
  enum class TKind : uint8_t {
    Text, Day, DayShortName, DayLongName, ShortDate, LongDate, Month, MonthShortName, MonthLongName, MonthInitial,
    Minute, Year2, Year4, Hour, Second, AmPm, AP, DateAndTime, DateSeparator, TimeSeparator, SecondFraction,
    ElapsedHours, ElapsedMinutes, ElapsedSeconds
  };
  struct TItem {
    TKind Kind = TKind::Text;
    bool Padded = false;      // two digits (day, month, minute, hour, second)
    bool TwelveHour = false;  // hour on a 12-hour clock
    int32_t Digits = 0;       // fraction of a second; least digits of an elapsed count
    std::u16string Text;      // literal text, or the letters of an AM/PM element as written
  };

  void AddText(std::u16string_view text);
  void Add(TKind kind, bool padded = false);
  // An hour, minute or second; the count of elapsed time when the unit is among elapsedUnits.
  void AddClockPart(TKind kind, TKind elapsedKind, uint8_t unitBit, uint8_t elapsedUnits, size_t run);
  // The kind of the last element that is no text or separator; Text when there is none.
  TKind LastElement() const;
  // Whether every element is a number of the date or time, a separator or a short literal, whose
  // text is written without a name or pattern of the settings.
  bool ShowsNumbersOnly() const;
  void RenderNumbers(const TDateTimeFields& fields, const TRegionalSettings& current, std::u16string& out) const;

  std::vector<TItem> items_;
  bool hasDate_ = false;
  bool hasTime_ = false;
  bool hasLcid_ = false;
  uint16_t lcid_ = 0;
  int32_t roundingMs_ = 1000;
  bool numbersOnly_ = false;
};

}  // namespace Vexilo
