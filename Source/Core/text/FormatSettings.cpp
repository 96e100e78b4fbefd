/*
 * Keeps one system settings record for the process and one fixed invariant record, and hands both
 * out through wrappers that point at the record in force. The system record is filled on first
 * access, whichever function gets there first. The current wrapper, the setter and the scoped
 * replacement then share that same record, so a replacement shows through the current wrapper at
 * once. The copy functions return snapshots that later replacements leave alone.
 */
#include "Core/text/FormatSettings.h"

#include <mutex>
#include <system_error>
#include <thread>

#include "Core/text/Hashing.h"

namespace Vexilo {

namespace {

// The system settings start as those of ICU's default locale, read once, by the first use or by the
// thread ReadSystemFormatSettingsAhead starts; a use meanwhile waits for that thread's reading.
class TSystemSettings {
 public:
  TRegionalSettings& Get() {
    // When the reading throws, call_once leaves the flag unset, so the next call tries again
    // instead of returning a half-filled record.
    std::call_once(read_, [this] { settings_ = DefaultLocaleSettings(); });
    return settings_;
  }

  void ReadAhead() {
    // The lock keeps two callers from both finding reader_ empty and assigning it twice; assigning
    // to a thread that is still joinable ends the program.
    const std::lock_guard<std::mutex> lock(starting_);
    // A finished thread stays joinable until it is joined, so this also holds after the reading is
    // over.
    if (reader_.joinable()) return;
    try {
      reader_ = std::thread([this] {
        try {
          Get();
        } catch (...) {
          // Not read (out of memory): the first use reads them and raises there.
        }
      });
    } catch (const std::system_error&) {
      // No thread to be had: the first use reads them.
    }
  }

  // A program that ends before the reading does waits for it: the thread writes into this object.
  ~TSystemSettings() {
    if (reader_.joinable()) reader_.join();
  }

 private:
  std::once_flag read_;
  TRegionalSettings settings_;
  std::mutex starting_;
  std::thread reader_;
};

TSystemSettings& System() {
  static TSystemSettings system;
  return system;
}

TRegionalSettings& SystemSettings() { return System().Get(); }

}  // namespace

void ReadSystemFormatSettingsAhead() { System().ReadAhead(); }

// inForce_ points into this same object, so a memberwise copy would point at the source's own_;
// hence the deleted copy operations.
TVexiloFormatSettings::TVexiloFormatSettings(const TRegionalSettings& settings) : own_(settings), inForce_(&own_) {}

// Taking the address goes through Get, so the constructor waits for the first reading; own_ stays
// at its defaults and is not consulted.
TVexiloFormatSettings::TVexiloFormatSettings(TWrapTag) : inForce_(&SystemSettings()) {}

TVexiloFormatSettings TVexiloFormatSettings::WrapSystemSettings() { return TVexiloFormatSettings(TWrapTag{}); }

TRegionalSettings InitInvariantFormatSettings() {
  TRegionalSettings s;
  s.CurrencyString = u"$";
  s.CurrencyFormat = 0;
  s.CurrencyDecimals = 2;
  s.DateSeparator = u'/';
  s.TimeSeparator = u':';
  s.ListSeparator = u',';
  s.ShortDateFormat = u"M/d/yyyy";
  s.LongDateFormat = u"dddd, MMMM dd, yyyy";
  s.TimeAMString = u"AM";
  s.TimePMString = u"PM";
  s.ShortTimeFormat = u"h:mm AMPM";
  s.LongTimeFormat = u"h:mm:ss AMPM";
  s.ShortMonthNames = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                       u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  s.LongMonthNames = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                      u"July",    u"August",   u"September", u"October", u"November", u"December"};
  s.ShortDayNames = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
  s.LongDayNames = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
  s.ThousandSeparator = u',';
  s.DecimalSeparator = u'.';
  s.TwoDigitYearCenturyWindow = 50;
  s.NegCurrFormat = 0;
  return s;
}

const TVexiloFormatSettings& InvariantFormatSettings() {
  static const TVexiloFormatSettings settings(InitInvariantFormatSettings());
  return settings;
}

const TVexiloFormatSettings& CurrentFormatSettings() {
  static const TVexiloFormatSettings settings = TVexiloFormatSettings::WrapSystemSettings();
  return settings;
}

TRegionalSettings CopyCurrentFormatSettings() { return CurrentFormatSettings().Settings(); }
TRegionalSettings CopyInvariantFormatSettings() { return InvariantFormatSettings().Settings(); }

// SystemSettings() completes the first reading before the assignment, so a late reading cannot
// overwrite the replacement.
void SetSystemFormatSettings(const TRegionalSettings& settings) { SystemSettings() = settings; }

TScopedSystemFormatSettings::TScopedSystemFormatSettings(const TRegionalSettings& settings)
    : saved_(SystemSettings()) {
  SetSystemFormatSettings(settings);
}

TScopedSystemFormatSettings::TScopedSystemFormatSettings(std::string_view localeName)
    : TScopedSystemFormatSettings(RegionalSettingsForLocale(localeName)) {}

TScopedSystemFormatSettings::~TScopedSystemFormatSettings() { SystemSettings() = saved_; }

bool TFFSComparer::Equals(const TVexiloFormatSettings* a, const TVexiloFormatSettings* b) const {
  // Two nulls are equal; a null and an object are not.
  if (a == nullptr || b == nullptr) return a == b;
  return a->Settings() == b->Settings();
}

int32_t TFFSComparer::GetHashCode(const TVexiloFormatSettings* settings) const {
  if (settings == nullptr) return 0;
  const TRegionalSettings& s = settings->Settings();
  // Each zero still takes a step in the combination, so the later fields keep their primes. Month
  // and day names are left out too: records that differ only there or in separators share a hash,
  // and Equals tells them apart.
  constexpr int32_t SeparatorHash = 0;  // single characters take no part in the hash
  return HashValues({s.CurrencyString, s.CurrencyFormat, s.CurrencyDecimals, SeparatorHash, SeparatorHash,
                     SeparatorHash, s.ShortDateFormat, s.LongDateFormat, s.TimeAMString, s.TimePMString,
                     s.ShortTimeFormat, s.LongTimeFormat, SeparatorHash, SeparatorHash,
                     s.TwoDigitYearCenturyWindow, s.NegCurrFormat});
}

}  // namespace Vexilo
