#pragma once
// The separators, names and patterns with which the engine writes and reads numbers and dates as
// text: the current settings (the user's regional settings, taken from ICU) and the fixed
// invariant settings.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Vexilo {

struct TRegionalSettings {
  std::u16string CurrencyString;
  uint8_t CurrencyFormat = 0;  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  uint8_t CurrencyDecimals = 0;
  char16_t DateSeparator = u'/';
  char16_t TimeSeparator = u':';
  char16_t ListSeparator = u',';
  std::u16string ShortDateFormat;
  std::u16string LongDateFormat;
  std::u16string TimeAMString;
  std::u16string TimePMString;
  std::u16string ShortTimeFormat;
  std::u16string LongTimeFormat;
  std::array<std::u16string, 12> ShortMonthNames;  // January first
  std::array<std::u16string, 12> LongMonthNames;
  std::array<std::u16string, 7> ShortDayNames;  // Sunday first
  std::array<std::u16string, 7> LongDayNames;
  char16_t ThousandSeparator = u',';
  char16_t DecimalSeparator = u'.';
  uint16_t TwoDigitYearCenturyWindow = 0;
  uint8_t NegCurrFormat = 0;  // 0..15 as the operating system numbers the negative currency patterns

  bool operator==(const TRegionalSettings&) const = default;
};

// A settings record in a class: its own copy, or (for the current settings) the process's system
// record, so that changes of the system settings are seen without rebuilding the wrapper.
class TVexiloFormatSettings {
 public:
  explicit TVexiloFormatSettings(const TRegionalSettings& settings);
  TVexiloFormatSettings(const TVexiloFormatSettings&) = delete;
  TVexiloFormatSettings& operator=(const TVexiloFormatSettings&) = delete;

  // The record in force.
  const TRegionalSettings& Settings() const noexcept { return *inForce_; }

  static TVexiloFormatSettings WrapSystemSettings();

 private:
  struct TWrapTag {};
  explicit TVexiloFormatSettings(TWrapTag);

  TRegionalSettings own_;
  const TRegionalSettings* inForce_;
};

// The fixed settings: "." decimal, "," thousands, "M/d/yyyy", English names.
TRegionalSettings InitInvariantFormatSettings();
// The settings of a locale ("et-EE", "en-US", "de-DE", ...) as ICU describes it, with ICU's date and
// time patterns rewritten in the engine's pattern letters ("d", "M", "yyyy", "h", "mm", "AMPM").
// An unknown name gives ICU's fallback for it (in the end the root locale).
TRegionalSettings RegionalSettingsForLocale(std::string_view localeName);
// The BCP 47 tag of ICU's default locale, which follows the environment (LANG, LC_ALL).
std::string DefaultLocaleName();
// The settings of ICU's default locale: RegionalSettingsForLocale(DefaultLocaleName()), without reading
// the locale back from its tag.
TRegionalSettings DefaultLocaleSettings();

const TVexiloFormatSettings& InvariantFormatSettings();
const TVexiloFormatSettings& CurrentFormatSettings();
TRegionalSettings CopyCurrentFormatSettings();
TRegionalSettings CopyInvariantFormatSettings();

// The process's system settings, which CurrentFormatSettings follows. At start they are those of
// ICU's default locale (taken from the environment); the program or a test may replace them. Not thread-safe:
// replace them only while no other thread reads the current settings.
void SetSystemFormatSettings(const TRegionalSettings& settings);

// Starts reading the system settings on a thread of its own, so that the milliseconds ICU takes to
// load the default locale's data pass while the program goes on (the engine's set-up calls it); the
// first use of the settings waits for the reading to end. A second call does nothing.
void ReadSystemFormatSettingsAhead();

// Replaces the system settings for the lifetime of the object, then puts the old ones back.
class TScopedSystemFormatSettings {
 public:
  explicit TScopedSystemFormatSettings(const TRegionalSettings& settings);
  explicit TScopedSystemFormatSettings(std::string_view localeName);
  ~TScopedSystemFormatSettings();
  TScopedSystemFormatSettings(const TScopedSystemFormatSettings&) = delete;
  TScopedSystemFormatSettings& operator=(const TScopedSystemFormatSettings&) = delete;

 private:
  TRegionalSettings saved_;
};

// Equality and hash of settings objects, for dictionaries keyed by settings. Equal when every
// field is equal; the hash combines the texts and numbers (separators count as 0); none hashes to 0.
class TFFSComparer {
 public:
  bool Equals(const TVexiloFormatSettings* a, const TVexiloFormatSettings* b) const;
  int32_t GetHashCode(const TVexiloFormatSettings* settings) const;
};

}  // namespace Vexilo
