#include "Core/numberformat/DateFormatPart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "Core/text/CalendarDate.h"
#include "Core/text/DateTimeText.h"
#include "Core/text/FormatSettings.h"
#include "Core/text/LocaleIds.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace {

char16_t UpperAsciiLetter(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }
bool IsLower(char16_t c) { return c >= u'a' && c <= u'z'; }

// The characters that are read one (or two) at a time.
constexpr std::u16string_view kNoRunChars = u"\"'\\_*C/:.";

size_t RunLength(std::u16string_view s, size_t i) {
  const char16_t u = UpperAsciiLetter(s[i]);
  size_t j = i;
  while (j < s.size() && UpperAsciiLetter(s[j]) == u) ++j;
  return j - i;
}

bool StartsWithUpper(std::u16string_view s, size_t i, std::u16string_view what) {
  if (i + what.size() > s.size()) return false;
  for (size_t k = 0; k < what.size(); ++k)
    if (UpperAsciiLetter(s[i + k]) != what[k]) return false;
  return true;
}

// Moves i past quoted text or an escaped character at i; false when there is none.
bool SkipQuotedOrEscaped(std::u16string_view s, size_t& i) {
  if (s[i] == u'"' || s[i] == u'\'') {
    const size_t close = s.find(s[i], i + 1);
    i = close == std::u16string_view::npos ? s.size() : close + 1;
    return true;
  }
  if (s[i] == u'\\') {
    i += 2;
    return true;
  }
  return false;
}

// A run of one or two "m" is a minute when an "s" follows before any other date element.
bool SecondFollows(std::u16string_view s, size_t i) {
  while (i < s.size()) {
    if (SkipQuotedOrEscaped(s, i)) continue;
    switch (UpperAsciiLetter(s[i])) {
      case u'S': return true;
      case u'[': case u']': case u'D': case u'M': case u'Y': case u'H': return false;
      default: ++i;
    }
  }
  return false;
}

// An hour is on a 12-hour clock when an AM/PM element follows before the next hour.
bool AmPmFollows(std::u16string_view s, size_t i) {
  while (i < s.size()) {
    if (SkipQuotedOrEscaped(s, i)) continue;
    if (UpperAsciiLetter(s[i]) == u'H') return false;
    if (StartsWithUpper(s, i, u"AM/PM") || StartsWithUpper(s, i, u"A/P")) return true;
    ++i;
  }
  return false;
}

// The letters of an AM/PM or A/P element re-cased after the settings' designators: "A" takes the
// case of the "a" in the AM designator, "P" that of the "p" in the PM designator, other letters the
// case of the designator of the "A" or "P" before them.
std::u16string MatchAmPmCase(std::u16string_view letters, std::u16string_view am, std::u16string_view pm) {
  std::u16string result(letters);
  bool afterP = false;
  for (char16_t& c : result) {
    const char16_t u = UpperAsciiLetter(c);
    if (u < u'A' || u > u'Z') continue;
    if (u == u'A')
      afterP = false;
    else if (u == u'P')
      afterP = true;
    const char16_t key = afterP ? u'P' : u'A';
    for (char16_t d : afterP ? pm : am) {
      if (UpperAsciiLetter(d) != key) continue;
      c = IsLower(d) ? static_cast<char16_t>(u + 32) : u;
      break;
    }
  }
  return result;
}

}  // namespace

void TDateFormatPart::AddText(std::u16string_view text) {
  if (text.empty()) return;
  if (!items_.empty() && items_.back().Kind == TKind::Text) {
    items_.back().Text += text;
    return;
  }
  TItem item;
  item.Text.assign(text);
  items_.push_back(std::move(item));
}

void TDateFormatPart::Add(TKind kind, bool padded) {
  TItem item;
  item.Kind = kind;
  item.Padded = padded;
  items_.push_back(std::move(item));
}

void TDateFormatPart::AddClockPart(TKind kind, TKind elapsedKind, uint8_t unitBit, uint8_t elapsedUnits,
                                   size_t run) {
  if ((elapsedUnits & unitBit) == 0) return Add(kind, run >= 2);
  Add(elapsedKind);
  items_.back().Digits = static_cast<int32_t>(std::min<size_t>(run, 32));
}

TDateFormatPart::TKind TDateFormatPart::LastElement() const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (it->Kind != TKind::Text && it->Kind != TKind::DateSeparator && it->Kind != TKind::TimeSeparator)
      return it->Kind;
  }
  return TKind::Text;
}

bool TDateFormatPart::Compile(std::u16string_view s, size_t& pos, bool afterHourBracket, uint8_t elapsedUnits) {
  const size_t n = s.size();
  size_t i = pos;
  bool counts = false;
  bool hourSeen = afterHourBracket;
  std::u16string currency;
  if (ReadLocaleBracket(s, i, currency, lcid_, hasLcid_)) AddText(currency);
  // A code that names no known culture leaves the names as they are.
  if (hasLcid_ && CultureNameOfLcid(lcid_).empty()) hasLcid_ = false;
  while (i < n) {
    const char16_t c = s[i];
    const char16_t u = UpperAsciiLetter(c);
    // A bracket ends the part; it is read again by the rules of the section.
    if (c == u'[') break;
    // Runs are measured only for the characters that go by runs: a long code of one other
    // character must not cost a scan of the rest at every step.
    const size_t run = kNoRunChars.find(u) == std::u16string_view::npos ? RunLength(s, i) : 1;
    switch (u) {
      case u'"':
      case u'\'': {
        const size_t close = s.find(c, i + 1);
        const size_t end = close == std::u16string_view::npos ? n : close;
        AddText(s.substr(i + 1, end - i - 1));
        i = end + 1;
        continue;
      }
      case u'\\':
        if (i + 1 < n) AddText(s.substr(i + 1, 1));
        i += 2;
        continue;
      case u'_':
        AddText(u" ");
        i += 2;
        continue;
      case u'*':
        if (i + 1 < n) AddText(s.substr(i + 1, 1));
        i += 2;
        continue;
      case u'D':
        if (run <= 2)
          Add(TKind::Day, run == 2);
        else if (run <= 4)
          Add(run == 3 ? TKind::DayShortName : TKind::DayLongName);
        else
          Add(run == 5 ? TKind::ShortDate : TKind::LongDate);
        hasDate_ = counts = true;
        i += run;
        continue;
      case u'M':
        // Minutes after an hour, and a short run next to a second on either side ("mm:ss", "s:m").
        if (hourSeen || (run <= 2 && (SecondFollows(s, i + run) || LastElement() == TKind::Second ||
                                      LastElement() == TKind::ElapsedSeconds))) {
          AddClockPart(TKind::Minute, TKind::ElapsedMinutes, kElapsedMinutes, elapsedUnits, run);
          hasTime_ = true;
          hourSeen = false;
        } else {
          switch (run) {
            case 1: case 2: Add(TKind::Month, run == 2); break;
            case 3: Add(TKind::MonthShortName); break;
            case 5: Add(TKind::MonthInitial); break;
            default: Add(TKind::MonthLongName); break;
          }
          hasDate_ = true;
        }
        counts = true;
        i += run;
        continue;
      case u'Y':
        Add(run <= 2 ? TKind::Year2 : TKind::Year4);
        hasDate_ = counts = true;
        i += run;
        continue;
      case u'H':
        AddClockPart(TKind::Hour, TKind::ElapsedHours, kElapsedHours, elapsedUnits, run);
        items_.back().TwelveHour = AmPmFollows(s, i + run);
        hasTime_ = counts = true;
        hourSeen = true;
        i += run;
        continue;
      case u'S':
        AddClockPart(TKind::Second, TKind::ElapsedSeconds, kElapsedSeconds, elapsedUnits, run);
        hasTime_ = counts = true;
        i += run;
        continue;
      case u'N':
        Add(TKind::Minute, run >= 2);
        i += run;
        continue;
      case u'A':
        if (StartsWithUpper(s, i, u"AM/PM")) {
          Add(TKind::AmPm);
          items_.back().Text.assign(s.substr(i, 5));
          counts = true;
          i += 5;
        } else if (StartsWithUpper(s, i, u"A/P")) {
          Add(TKind::AP);
          items_.back().Text.assign(s.substr(i, 3));
          counts = true;
          i += 3;
        } else if (run >= 3) {
          Add(run == 3 ? TKind::DayShortName : TKind::DayLongName);
          i += run;
        } else {
          AddText(s.substr(i, run));
          i += run;
        }
        continue;
      case u'C':
        Add(TKind::DateAndTime);
        ++i;
        continue;
      case u'E':
        Add(TKind::Year4);
        i += run;
        continue;
      case u'/':
        Add(TKind::DateSeparator);
        ++i;
        continue;
      case u':':
        Add(TKind::TimeSeparator);
        ++i;
        continue;
      case u'.': {
        // "ss.00": a fraction of a second, which ends the part. A "." not followed by "0" is plain
        // text, so that "h.mm" keeps reading minutes and "dd.mm.yyyy" stays one part.
        const bool afterElement = !items_.empty() && items_.back().Kind != TKind::Text;
        if (!afterElement || i + 1 >= n || s[i + 1] != u'0') break;
        size_t zeros = 0;
        while (i + 1 + zeros < n && s[i + 1 + zeros] == u'0') ++zeros;
        Add(TKind::SecondFraction);
        items_.back().Digits = static_cast<int32_t>(zeros < 3 ? zeros : 3);
        roundingMs_ = items_.back().Digits == 1 ? 100 : (items_.back().Digits == 2 ? 10 : 1);
        counts = true;
        i += 1 + zeros;
        pos = i;
        numbersOnly_ = ShowsNumbersOnly();
        return true;
      }
      default:
        break;
    }
    // Any other character stands for itself, and so does its run.
    AddText(s.substr(i, run));
    i += run;
  }
  if (!counts) {
    items_.clear();
    hasDate_ = hasTime_ = hasLcid_ = false;
    lcid_ = 0;
    return false;
  }
  pos = i;
  numbersOnly_ = ShowsNumbersOnly();
  return true;
}

namespace {

// The room of a date text written by numbers alone.
constexpr size_t kNumbersRoom = 64;

}  // namespace

bool TDateFormatPart::ShowsNumbersOnly() const {
  size_t room = 0;
  for (const TItem& item : items_) {
    switch (item.Kind) {
      case TKind::Text: room += item.Text.size(); break;
      case TKind::Day: case TKind::Month: case TKind::Minute: case TKind::Second: case TKind::Hour:
      case TKind::Year2: case TKind::Year4: room += 4; break;
      case TKind::DateSeparator: case TKind::TimeSeparator: room += 1; break;
      default: return false;
    }
  }
  return room <= kNumbersRoom;
}

namespace {

// A date's text is put together in a small buffer and appended to the cell's text once: an append
// for each day, month and separator costs more than writing their digits.
class TDateTextBuffer {
 public:
  explicit TDateTextBuffer(std::u16string& out) : out_(out) {}
  TDateTextBuffer(const TDateTextBuffer&) = delete;
  TDateTextBuffer& operator=(const TDateTextBuffer&) = delete;

  void Put(char16_t c) {
    if (size_ == kSize) Flush();
    chars_[size_++] = c;
  }
  void Put(std::u16string_view text) {
    if (text.size() > kSize - size_) {
      Flush();
      if (text.size() > kSize) {
        out_.append(text.data(), text.size());
        return;
      }
    }
    // Separators and names are a few characters: copied one by one, not through memmove.
    for (char16_t c : text) chars_[size_++] = c;
  }
  // Days, months, hours and four-digit years are written here; other numbers (fractions of a
  // second) as AppendInt writes them.
  void PutInt(int32_t value, int32_t minDigits) {
    if (kSize - size_ < 4) Flush();
    char16_t* at = chars_ + size_;
    if (value >= 0 && value < 100 && minDigits <= 2) {
      if (value >= 10 || minDigits == 2) *at++ = char16_t(u'0' + value / 10);
      *at++ = char16_t(u'0' + value % 10);
    } else if (value >= 1000 && value <= 9999 && minDigits <= 4) {
      at[0] = char16_t(u'0' + value / 1000);
      at[1] = char16_t(u'0' + value / 100 % 10);
      at[2] = char16_t(u'0' + value / 10 % 10);
      at[3] = char16_t(u'0' + value % 10);
      at += 4;
    } else {
      return PutOtherInt(value, minDigits);
    }
    size_ = size_t(at - chars_);
  }
  // Kept out of PutInt, so that its usual cases stay short enough to be written in place.
  [[gnu::cold]] void PutOtherInt(int32_t value, int32_t minDigits) {
    Flush();
    AppendInt(out_, value, minDigits);
  }
  void Flush() {
    out_.append(chars_, size_);
    size_ = 0;
  }

 private:
  static constexpr size_t kSize = 48;
  std::u16string& out_;
  char16_t chars_[kSize];
  size_t size_ = 0;
};

}  // namespace

namespace {

// Writes a day, month, hour, minute or second (0 to 99) at at, with two digits when padded.
char16_t* PutDateNumber(char16_t* at, int32_t value, bool padded) {
  if (padded || value >= 10) *at++ = static_cast<char16_t>(u'0' + value / 10);
  *at++ = static_cast<char16_t>(u'0' + value % 10);
  return at;
}

}  // namespace

// Numbers and separators only ("dd.mm.yyyy", "hh:mm:ss"): written into room that the elements
// cannot overrun and appended at once.
void TDateFormatPart::RenderNumbers(const TDateTimeFields& f, const TRegionalSettings& current,
                                    std::u16string& out) const {
  char16_t buffer[kNumbersRoom];
  char16_t* at = buffer;
  for (const TItem& item : items_) {
    switch (item.Kind) {
      case TKind::Text:  // mostly one separator, which is no work for a copy routine
        if (item.Text.size() == 1)
          *at++ = item.Text[0];
        else
          at = std::copy(item.Text.begin(), item.Text.end(), at);
        break;
      case TKind::Day: at = PutDateNumber(at, f.Day, item.Padded); break;
      case TKind::Month: at = PutDateNumber(at, f.Month, item.Padded); break;
      case TKind::Minute: at = PutDateNumber(at, f.Minute, item.Padded); break;
      case TKind::Second: at = PutDateNumber(at, f.Second, item.Padded); break;
      case TKind::Hour: {
        int32_t hour = f.Hour;
        if (item.TwelveHour) {
          hour %= 12;
          if (hour == 0) hour = 12;
        }
        at = PutDateNumber(at, hour, item.Padded);
        break;
      }
      case TKind::Year2: at = PutDateNumber(at, f.Year % 100, true); break;
      case TKind::Year4:  // years 1 to 9999, with leading zeros
        at = PutDateNumber(PutDateNumber(at, f.Year / 100, true), f.Year % 100, true);
        break;
      case TKind::DateSeparator: *at++ = current.DateSeparator; break;
      case TKind::TimeSeparator: *at++ = current.TimeSeparator; break;
      default: break;
    }
  }
  out.append(buffer, static_cast<size_t>(at - buffer));
}

bool TDateFormatPart::Render(const TDateTimeFields& f, double dateTime, const TRegionalSettings& names,
                             const TRegionalSettings& current, const TElapsedClock& clock, std::u16string& out) const {
  if (numbersOnly_) {
    RenderNumbers(f, current, out);
    return true;
  }
  // Names are looked up only by the elements that show them: most codes have numbers only.
  const auto month = [&f] { return static_cast<size_t>(f.Month - 1) % 12; };
  const auto weekday = [&f] { return static_cast<size_t>(f.DayOfWeek) % 7; };
  TDateTextBuffer text(out);
  for (const TItem& item : items_) {
    switch (item.Kind) {
      // Most literals are one separator: put without the loop of a longer text.
      case TKind::Text:
        if (item.Text.size() == 1)
          text.Put(item.Text[0]);
        else
          text.Put(item.Text);
        break;
      case TKind::Day: text.PutInt(f.Day, item.Padded ? 2 : 1); break;
      case TKind::DayShortName: text.Put(names.ShortDayNames[weekday()]); break;
      case TKind::DayLongName: text.Put(names.LongDayNames[weekday()]); break;
      case TKind::ShortDate: text.Put(FormatDateTimePattern(dateTime, names.ShortDateFormat, names)); break;
      case TKind::LongDate: text.Put(FormatDateTimePattern(dateTime, names.LongDateFormat, names)); break;
      case TKind::Month: text.PutInt(f.Month, item.Padded ? 2 : 1); break;
      case TKind::MonthShortName: text.Put(names.ShortMonthNames[month()]); break;
      case TKind::MonthLongName: text.Put(names.LongMonthNames[month()]); break;
      case TKind::MonthInitial: {
        const std::u16string_view name = names.LongMonthNames[month()];
        if (!name.empty()) text.Put(name.substr(0, name.size() > 1 && name[0] >= 0xD800 && name[0] <= 0xDBFF ? 2 : 1));
        break;
      }
      case TKind::Minute: text.PutInt(f.Minute, item.Padded ? 2 : 1); break;
      case TKind::Year2: text.PutInt(f.Year % 100, 2); break;
      case TKind::Year4: text.PutInt(f.Year, 4); break;
      case TKind::Hour: {
        int32_t hour = f.Hour;
        if (item.TwelveHour) {
          hour %= 12;
          if (hour == 0) hour = 12;
        }
        text.PutInt(hour, item.Padded ? 2 : 1);
        break;
      }
      case TKind::Second: text.PutInt(f.Second, item.Padded ? 2 : 1); break;
      case TKind::AmPm: {
        // The element's letters as the code has them ("AM/PM", "am/pm"): the first two before
        // noon, the last two from noon. The start is kept inside the letters, so that no length of
        // them can make the cut fail.
        const std::u16string_view am = names.TimeAMString.empty() ? u"AM" : std::u16string_view(names.TimeAMString);
        const std::u16string_view pm = names.TimePMString.empty() ? u"PM" : std::u16string_view(names.TimePMString);
        const std::u16string cased = MatchAmPmCase(item.Text, am, pm);
        const size_t from = f.Hour < 12 ? 0 : std::min<size_t>(3, cased.size());
        text.Put(std::u16string_view(cased).substr(from, 2));
        break;
      }
      case TKind::AP:  // "a/p" keeps the case it is written in
        text.Put(f.Hour < 12 ? item.Text[0] : item.Text[2]);
        break;
      case TKind::DateAndTime: text.Put(DateTimeToText(dateTime, names)); break;
      case TKind::DateSeparator: text.Put(current.DateSeparator); break;
      case TKind::TimeSeparator: text.Put(current.TimeSeparator); break;
      case TKind::SecondFraction: {
        text.Put(item.Digits > 0 ? current.DecimalSeparator : u'.');
        static constexpr int32_t kDivisor[4] = {1000, 100, 10, 1};
        if (item.Digits > 0) text.PutInt(f.Millisecond / kDivisor[item.Digits], item.Digits);
        break;
      }
      case TKind::ElapsedHours:
      case TKind::ElapsedMinutes:
      case TKind::ElapsedSeconds: {
        text.Flush();
        const char16_t unit = item.Kind == TKind::ElapsedHours ? u'H' : item.Kind == TKind::ElapsedMinutes ? u'M' : u'S';
        if (!AppendElapsedCount(clock, unit, item.Digits, 0, current.DecimalSeparator, out)) return false;
        break;
      }
    }
  }
  text.Flush();
  return true;
}

bool AppendElapsedCount(const TElapsedClock& clock, char16_t unit, int32_t digits, int32_t decimals,
                        char16_t decimalSeparator, std::u16string& out) {
  const double unitMs = unit == u'H' ? 3600000 : (unit == u'M' ? 60000 : 1000);
  // The time rounded as the clock parts of the section round it, then cut to whole units.
  const double rounded = std::round(clock.Serial * (86400000.0 / clock.RoundingMs)) * clock.RoundingMs;
  double count;
  int64_t restMs = 0;  // the milliseconds past the whole units, for the decimals of "[s].000"
  if (std::fabs(rounded) < 0x1p62) {
    const int64_t ms = static_cast<int64_t>(rounded);
    count = static_cast<double>(ms / static_cast<int64_t>(unitMs));  // division cuts toward zero
    restMs = std::abs(ms % static_cast<int64_t>(unitMs));
  } else {
    count = std::trunc(rounded / unitMs);
  }
  if (!std::isfinite(count)) return false;
  if (clock.Dates1904) count = std::fabs(count);
  // Counts far beyond any integer type are written from the double itself.
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(count), std::chars_format::fixed, 0);
  if (ec != std::errc()) return false;
  if (count < 0 || (!clock.Dates1904 && count == 0 && restMs > 0 && rounded < 0)) out += u'-';
  for (int64_t k = end - buffer; k < digits; ++k) out += u'0';
  for (const char* p = buffer; p < end; ++p) out += static_cast<char16_t>(*p);
  if (decimals == 0) return true;
  out += decimalSeparator;
  const char shown[3] = {char('0' + restMs / 100), char('0' + restMs / 10 % 10), char('0' + restMs % 10)};
  for (int32_t k = 0; k < decimals; ++k) out += static_cast<char16_t>(shown[k]);
  return true;
}

}  // namespace Vexilo
