/*
 * Turns date and time text into one floating-point date-time by trying patterns in a fixed order
 * until one accounts for the whole text. The public functions pick the settings, style bits and
 * patterns, and ParseDateTimeText runs one attempt on a fresh TDateTimeTextParser, so nothing read
 * by a failed attempt reaches the next. Within an attempt, elements move a text position and fill
 * the fields, then Complete supplies missing parts, checks them and builds the value. Flexible
 * parsing uses the built-in pattern tables and forgives separators, names and white space, while
 * exact parsing takes the caller's patterns closely. An attempt that matched only the front of the
 * text reports "incomplete", which is how dates get paired with times.
 */
#include "Core/numberformat/DateTimeParser.h"

#include <unicode/uchar.h>

#include <chrono>
#include <cmath>
#include <ctime>

#include "Core/text/CalendarDate.h"
#include "Core/text/FormatSettings.h"
#include "Core/base/VexiloException.h"
#include "Core/numberformat/SerialDates.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kNotRecognized = u"String was not recognized as a valid DateTime.";

// ---- the pattern sets -----------------------------------------------------------------------------

using TPatternSet = std::vector<std::u16string_view>;

// Order matters in these tables, because the first pattern that accounts for the whole text wins.
// Under flexible parsing "MMMM" takes a month number or a name, but "MMM" takes a name only. So
// "d/MMM/yyyy" beside "MMMM/d/yyyy" adds "5 Jan 2020" without giving "5/1/2020" a second reading.
const TPatternSet kYearMonthDay = {u"yyyy/M/dT",   u"M/yyyy/dT",   u"yyyy'年'M'月'd'日", u"yyyy/MMMM/d",
                                   u"yyyy/d/MMM",  u"MMMM/d/yyyy", u"d/MMM/yyyy",       u"MMMM/yyyy/d",
                                   u"d/yyyy/MMM",  u"yy/MMMM/d",   u"yy/d/MMM",         u"MMM/yy/d"};
const TPatternSet kYearDayMonth = {u"yyyy/M/dT",  u"M/yyyy/dT",   u"yyyy'年'M'月'd'日", u"yyyy/d/MMMM",
                                   u"yyyy/MMM/d", u"d/MMMM/yyyy", u"MMM/d/yyyy",        u"d/yyyy/MMMM",
                                   u"MMM/yyyy/d", u"yy/d/M"};
const TPatternSet kDayMonthYear = {u"yyyy/M/dT",   u"M/yyyy/dT",  u"yyyy'年'M'月'd'日", u"yyyy/MMMM/d",
                                   u"yyyy/d/MMM",  u"d/MMMM/yyyy", u"MMM/d/yyyy",       u"MMMM/yyyy/d",
                                   u"d/yyyy/MMM",  u"d/MMMM/yy",   u"yy/MMM/d",         u"d/yy/MMM",
                                   u"yy/d/MMM",    u"MMM/d/yy",    u"MMM/yy/d"};
const TPatternSet kMonthDayYear = {u"yyyy/M/dT",  u"M/yyyy/dT",  u"yyyy'年'M'月'd'日", u"yyyy/MMMM/d",
                                   u"yyyy/d/MMM", u"MMMM/d/yyyy", u"d/MMM/yyyy",       u"MMMM/yyyy/d",
                                   u"d/yyyy/MMM", u"MMMM/d/yy",   u"MMM/yy/d",         u"d/MMM/yy",
                                   u"yy/MMM/d",   u"d/yy/MMM",    u"yy/d/MMM"};
// Fallback for a short date format that lacks a day, month or year letter, or puts the year in the
// middle; these patterns have the year first or a year of three or four digits after the month.
const TPatternSet kGeneric = {u"yyyy/M/dT", u"yyyy/M/d",           u"M/yyyy/dT",    u"M/yyyy/d",
                              u"yyyy'年'M'月'd'日", u"yyyy'-'M'-'dT", u"yyyy'-'M'-'d"};
constexpr std::u16string_view kYearAndMonth = u"yyyy/MMMM";
// The month after a year by its name only ("2019 Jan"), for DateStyleMonthNameAfterYear.
constexpr std::u16string_view kYearAndMonthName = u"yyyy/MMM";
// A month by number or name and its year, for DateStyleMonthThenYear: "1/2019" and "Jan 2019" are
// 1 January 2019. Tried after the day-and-month patterns, so "Jan 19" stays the 19th of January.
constexpr std::u16string_view kMonthAndYear = u"MMMM/yyyy";
const TPatternSet kDayBeforeMonth = {u"d/MMMM", u"MMM/yy", u"yyyy/MMMM"};
const TPatternSet kMonthBeforeDay = {u"MMMM/d", u"d/MMM", u"yyyy/MMMM"};
// Patterns with a fraction or zone come before the plain ones. A shorter pattern cannot take a
// longer text by mistake, since Parse succeeds only when no text is left: "H:m" on "10:30:15"
// stops at the second colon and fails.
const TPatternSet kTime = {u"H:m:s.fff zzz", u"H:m:s.fffffffzzz", u"H:m:s.fffffff", u"H:m:s.ffffff",
                           u"H:m:s.ffffffzzz", u"H:m:s.fffff",    u"H:m:s.ffff",    u"H:m:s.fff",
                           u"H:m:s.ff",      u"H:m:s.f",          u"H:m:s tt zzz",  u"H:m:szzz",
                           u"H:m:s",         u"H:mzzz",           u"H:m",           u"H tt",
                           u"H'時'm'分's'秒'"};

// Picks the table by the order in which the letters first appear. "M/d/yyyy" has M at 0, d at 2
// and y at 4, which leads to kMonthDayYear. A lower-case "m" counts as the month only when there
// is no "M".
const TPatternSet& ChooseDatePatternSet(std::u16string_view shortDate) {
  const size_t d = shortDate.find(u'd');
  size_t m = shortDate.find(u'M');
  if (m == std::u16string_view::npos) m = shortDate.find(u'm');
  const size_t y = shortDate.find(u'y');
  constexpr size_t npos = std::u16string_view::npos;
  if (d == npos || m == npos || y == npos) return kGeneric;
  if (y < m) {
    if (m < d) return kYearMonthDay;
    if (y < d) return kYearDayMonth;
    return kGeneric;
  }
  if (d < m) return kDayMonthYear;
  if (d < y) return kMonthDayYear;
  return kGeneric;
}

// Built once, on first use. Flexible parsing falls back on these names and designators when those
// of the settings do not match.
const TDateTimeFormatInfo& InvariantInfo() {
  static const TDateTimeFormatInfo info = DefaultDatePatterns(InitInvariantFormatSettings());
  return info;
}

// ---- characters -----------------------------------------------------------------------------------

char16_t UpperAsciiChar(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// Looks at a single UTF-16 unit, so one half of a surrogate pair is no letter.
bool IsLetter(char16_t c) { return u_isalpha(c); }
bool IsWhite(char16_t c) { return u_isUWhiteSpace(c); }
bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

std::u16string_view TrimLeft(std::u16string_view s) {
  while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
  return s;
}

std::u16string_view TrimRight(std::u16string_view s) {
  while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
  return s;
}

// Folds case for ASCII letters only, so an accented or non-Latin letter has to match exactly.
// Empty text never matches, which keeps an empty name or designator in the settings from matching
// everywhere.
bool MatchesAt(std::u16string_view text, size_t pos, std::u16string_view what) {
  if (what.empty() || pos + what.size() > text.size()) return false;
  for (size_t i = 0; i < what.size(); ++i)
    if (UpperAsciiChar(text[pos + i]) != UpperAsciiChar(what[i])) return false;
  return true;
}

// ---- one parse ------------------------------------------------------------------------------------

class TDateTimeTextParser {
 public:
  // The text and the info are not copied, so both must outlive the parser.
  TDateTimeTextParser(std::u16string_view text, bool exact, uint32_t styles, const TDateTimeFormatInfo& info)
      : text_(text), exact_(exact), styles_(styles), info_(info) {}

  bool Parse(std::u16string_view pattern, std::optional<std::u16string_view> second, double& result,
             bool& incomplete);
  TDateTimeTextParts Parts() const;

 private:
  enum class TAmPm { None, AM, PM };

  // The matching methods return false to abandon the whole attempt. They may have moved the
  // position by then, so a caller that wants to try something else has to restore it, as
  // SkipFlexible does.
  bool MatchPattern(std::u16string_view pattern);
  bool MatchElement(std::u16string_view pattern, size_t& pi);
  void SkipFlexible(bool namesAllowed);
  bool SkipWhiteAndCommas();
  bool ReadNumber(size_t minDigits, size_t maxDigits, int32_t& value, size_t* digitsRead = nullptr);
  bool MatchName(const std::array<std::u16string, 12>* names, const std::array<std::u16string, 12>* invariant,
                 int32_t& index);
  bool MatchDayName(bool longNames, int32_t& index);
  bool MatchMonthName(size_t run, int32_t& index);
  bool MatchDesignator(bool firstLetterOnly, TAmPm& result);
  bool ReadZone(bool withMinutes, bool zAllowed);
  bool SetOnce(int32_t& field, int32_t value);
  bool Complete(double& result) const;
  bool Flexible() const { return !exact_; }
  // The digit counts of a numeric element: exact n in exact mode, 1 to n otherwise.
  size_t MinDigits(size_t n) const { return exact_ && !(styles_ & DateStyleInnerWhite) ? n : 1; }

  std::u16string_view text_;
  size_t ti_ = 0;
  bool exact_;
  uint32_t styles_;
  const TDateTimeFormatInfo& info_;

  // -1 means not read yet. Zero cannot serve for that, because it is a real hour, minute and
  // second.
  int32_t year_ = -1, month_ = -1, day_ = -1, hour_ = -1, minute_ = -1, second_ = -1;
  double fraction_ = 0;
  // Set when the hour came from "H"; an exact parse then refuses a designator that contradicts the
  // hour.
  bool hourIs24_ = false;
  TAmPm amPm_ = TAmPm::None;
  // Zero-based index of a day name found in the text. It does not help to find the date; Complete
  // only checks the date against it.
  int32_t dayName_ = -1;
  bool monthName_ = false;
};

TDateTimeTextParts TDateTimeTextParser::Parts() const {
  TDateTimeTextParts parts;
  parts.Day = day_ >= 0;
  parts.Month = month_ >= 0;
  parts.Year = year_ >= 0;
  parts.MonthName = monthName_;
  parts.Hour = hour_ >= 0;
  parts.Minute = minute_ >= 0;
  parts.Second = second_ >= 0;
  parts.AmPm = amPm_ != TAmPm::None;
  return parts;
}

// Also keeps a time or date given by a first pattern from being overwritten by the second one.
bool TDateTimeTextParser::SetOnce(int32_t& field, int32_t value) {
  if (field >= 0) return false;  // a second day, month or year
  field = value;
  return true;
}

// Stops after maxDigits even if more digits follow, leaving them for the next element: "2020" read
// with a maximum of 2 gives 20 and leaves "20". The callers ask for at most 4 digits, so the sum
// cannot overflow. On failure neither the position nor the value changes.
bool TDateTimeTextParser::ReadNumber(size_t minDigits, size_t maxDigits, int32_t& value, size_t* digitsRead) {
  size_t n = 0;
  int32_t v = 0;
  while (n < maxDigits && ti_ + n < text_.size() && IsDigit(text_[ti_ + n])) v = v * 10 + (text_[ti_ + n++] - u'0');
  if (n < minDigits || n == 0) return false;
  ti_ += n;
  value = v;
  if (digitsRead) *digitsRead = n;
  return true;
}

// The longest name of the list (and, flexible, of the invariant list) at the position.
bool TDateTimeTextParser::MatchName(const std::array<std::u16string, 12>* names,
                                    const std::array<std::u16string, 12>* invariant, int32_t& index) {
  size_t best = 0;
  for (const auto* list : {names, Flexible() ? invariant : nullptr}) {
    if (list == nullptr) continue;
    for (size_t i = 0; i < list->size(); ++i) {
      const std::u16string& name = (*list)[i];
      // Taking the longest match matters where one name begins another. On equal length the
      // earlier find stays, so the names of the settings go before the invariant ones.
      if (name.size() > best && MatchesAt(text_, ti_, name)) {
        best = name.size();
        index = static_cast<int32_t>(i);
      }
    }
  }
  ti_ += best;
  return best > 0;
}

// A month's name for a run of three "M" (the short name; flexible, the long one first) or more (the
// long name; flexible, also the short one and the invariant names).
bool TDateTimeTextParser::MatchMonthName(size_t run, int32_t& index) {
  // The long names go first because a short one may be their beginning: "Jan" taken from "January"
  // would leave "uary" unmatched.
  if ((run > 3 || Flexible()) && MatchName(&info_.LongMonthNames, &InvariantInfo().LongMonthNames, index))
    return true;
  return (run == 3 || Flexible()) && MatchName(&info_.ShortMonthNames, &InvariantInfo().ShortMonthNames, index);
}

bool TDateTimeTextParser::MatchDayName(bool longNames, int32_t& index) {
  size_t best = 0;
  const TDateTimeFormatInfo* sources[] = {&info_, Flexible() ? &InvariantInfo() : nullptr};
  for (const TDateTimeFormatInfo* source : sources) {
    if (source == nullptr) continue;
    const auto& names = longNames ? source->LongDayNames : source->ShortDayNames;
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i].size() > best && MatchesAt(text_, ti_, names[i])) {
        best = names[i].size();
        index = static_cast<int32_t>(i);
      }
    }
  }
  ti_ += best;
  return best > 0;
}

// With firstLetterOnly, for a single "t", just the first character of each designator is compared.
// Ties keep the earlier candidate: the settings before the invariant ones, AM before PM.
bool TDateTimeTextParser::MatchDesignator(bool firstLetterOnly, TAmPm& result) {
  size_t best = 0;
  const TDateTimeFormatInfo* sources[] = {&info_, Flexible() ? &InvariantInfo() : nullptr};
  for (const TDateTimeFormatInfo* source : sources) {
    if (source == nullptr) continue;
    for (TAmPm kind : {TAmPm::AM, TAmPm::PM}) {
      std::u16string_view designator = kind == TAmPm::AM ? source->AMDesignator : source->PMDesignator;
      if (firstLetterOnly) designator = designator.substr(0, 1);
      if (designator.size() > best && MatchesAt(text_, ti_, designator)) {
        best = designator.size();
        result = kind;
      }
    }
  }
  ti_ += best;
  return best > 0;
}

// The offset is checked for form and passed over but not stored, so "10:00+02:00" reads as 10:00.
// The separator before the minutes may be absent: "+0200" is accepted like "+02:00".
bool TDateTimeTextParser::ReadZone(bool withMinutes, bool zAllowed) {
  if (Flexible())
    while (ti_ < text_.size() && IsWhite(text_[ti_])) ++ti_;
  if (zAllowed && ti_ < text_.size() && UpperAsciiChar(text_[ti_]) == u'Z') {
    ++ti_;
    return true;
  }
  if (ti_ >= text_.size() || (text_[ti_] != u'+' && text_[ti_] != u'-')) return false;
  ++ti_;
  int32_t hours;
  // "+200" fails here, because the first two digits are read as 20 hours.
  if (!ReadNumber(1, 2, hours) || hours > 14) return false;
  if (!withMinutes) return true;
  if (ti_ < text_.size() && (text_[ti_] == u':' || info_.TimeSeparator.find(text_[ti_]) != std::u16string::npos)) ++ti_;
  int32_t minutes;
  return ReadNumber(2, 2, minutes) && minutes < 60;
}

bool TDateTimeTextParser::SkipWhiteAndCommas() {
  const size_t start = ti_;
  while (ti_ < text_.size() && (IsWhite(text_[ti_]) || text_[ti_] == u',')) ++ti_;
  return ti_ > start;
}

// What a flexible parse passes over between patterns: time-zone marks, designators, day names,
// white space and commas.
void TDateTimeTextParser::SkipFlexible(bool namesAllowed) {
  // A mark or name counts only as a whole word, so that the beginning of a longer word is not
  // swallowed.
  const auto notLetterAt = [this](size_t pos) { return pos >= text_.size() || !IsLetter(text_[pos]); };
  // Repeats until a round consumes nothing, so that marks may come in any order and number, as in
  // "Mon, PM ".
  for (;;) {
    const size_t start = ti_;
    SkipWhiteAndCommas();
    if (ti_ < text_.size() && UpperAsciiChar(text_[ti_]) == u'Z' && notLetterAt(ti_ + 1)) {
      ++ti_;
    } else if (MatchesAt(text_, ti_, u"GMT") && notLetterAt(ti_ + 3)) {
      ti_ += 3;
    } else if (namesAllowed) {
      // The match methods move the position even if a letter follows the word, so each failed try
      // goes back here. Long day names are tried before short ones.
      const size_t mark = ti_;
      TAmPm designator = TAmPm::None;
      int32_t day = -1;
      if (MatchDesignator(false, designator) && notLetterAt(ti_)) {
        amPm_ = designator;
      } else {
        ti_ = mark;
        if (MatchDayName(true, day) && notLetterAt(ti_)) {
          dayName_ = day;
        } else {
          ti_ = mark;
          if (MatchDayName(false, day) && notLetterAt(ti_))
            dayName_ = day;
          else
            ti_ = mark;
        }
      }
    }
    if (ti_ == start) return;
  }
}

// Matches the one element at pi against the text and moves pi past it. An element may succeed
// without using any text, for example an optional fraction or flexible white space.
bool TDateTimeTextParser::MatchElement(std::u16string_view p, size_t& pi) {
  const char16_t c = p[pi];
  size_t run = 1;
  if (IsAsciiLetter(c))
    while (pi + run < p.size() && p[pi + run] == c) ++run;
  const auto atText = [this](char16_t ch) { return ti_ < text_.size() && text_[ti_] == ch; };
  int32_t value = 0;

  // Must be taken as a whole before the switch: letter by letter, the "G" would be a literal but
  // the "M" a month number.
  if (p.substr(pi, 3) == u"GMT") {
    pi += 3;
    if (!MatchesAt(text_, ti_, u"GMT")) return false;
    ti_ += 3;
    return true;
  }
  switch (c) {
    case u'd':
      pi += run;
      // The range is not checked here; a day such as 45 gets through and is left to TryEncodeDate
      // in Complete.
      if (run <= 2) return ReadNumber(MinDigits(run), 2, value) && SetOnce(day_, value);
      if (!MatchDayName(run >= 4, value)) return false;
      dayName_ = value;
      return true;
    case u'M':
      pi += run;
      if (run <= 2) return ReadNumber(MinDigits(run), 2, value) && SetOnce(month_, value + 0);
      // This lets "MMMM/d/yyyy" read both "3/14/2020" and "March 14 2020". Three "M" do not get
      // here and need a name.
      if (Flexible() && run > 3 && ReadNumber(1, 2, value)) return SetOnce(month_, value);
      if (!MatchMonthName(run, value)) return false;
      monthName_ = true;
      // The index counts from 0 and the month from 1: "March" is index 2 and is stored as 3.
      return SetOnce(month_, value + 1);
    case u'y': {
      pi += run;
      size_t digits = 0;
      if (run <= 2) {
        if (!ReadNumber(MinDigits(run), 2, value, &digits)) return false;
        // Two-digit years: 00-29 are 2000-2029, 30-99 are 1930-1999.
        value += value < 30 ? 2000 : 1900;
        return SetOnce(year_, value);
      }
      // A flexible year needs at least three digits, so "12/25/20" fails "MMMM/d/yyyy" and goes on
      // to "MMMM/d/yy", which reads 2020.
      return ReadNumber(exact_ ? 4 : 3, 4, value, &digits) && SetOnce(year_, value);
    }
    case u'h':
    case u'H':
      pi += run;
      // In an exact parse without DateStyleInnerWhite, "hh" insists on two digits: "9:05" fails
      // "hh:mm" but matches "h:mm".
      if (!ReadNumber(MinDigits(std::min<size_t>(run, 2)), 2, value)) return false;
      if (c == u'h') {
        if (value > 12) return false;
        // On the 12-hour clock 12 is stored as 0, so that PM can simply add 12 in Complete: "12:30
        // PM" goes from 0 to 12, and "12:30 AM" stays 0.
        if (value == 12) value = 0;
      } else {
        if (value > 23) return false;
        hourIs24_ = true;
      }
      return SetOnce(hour_, value);
    case u'm':
      pi += run;
      return ReadNumber(MinDigits(std::min<size_t>(run, 2)), 2, value) && value < 60 && SetOnce(minute_, value);
    case u's':
      pi += run;
      return ReadNumber(MinDigits(std::min<size_t>(run, 2)), 2, value) && value < 60 && SetOnce(second_, value);
    case u'f':
    case u'F': {
      pi += run;
      if (run > 7) return false;
      const size_t start = ti_;
      size_t n = 0;
      while (n < run && ti_ < text_.size() && IsDigit(text_[ti_])) ++ti_, ++n;
      // "f" requires digits, all of its run in a strict exact parse and at least one otherwise;
      // "F" also accepts none.
      if (c == u'f' && n < MinDigits(run)) return false;
      double f = 0, scale = 0.1;
      // Each digit weighs a tenth of the one before, so "25" gives 0.2 + 0.05 = 0.25 whatever the
      // length of the run.
      for (size_t i = start; i < ti_; ++i, scale /= 10) f += (text_[i] - u'0') * scale;
      fraction_ = f;
      return true;
    }
    case u't': {
      pi += run;
      TAmPm designator = TAmPm::None;
      if (!MatchDesignator(run == 1, designator)) return false;
      amPm_ = designator;
      return true;
    }
    case u'z':
      pi += run;
      // "z" and "zz" read hours only; three or more also require minutes.
      return ReadZone(run >= 3, false);
    case u'K':
      pi += run;
      // Needs a zone or "Z" if text is left; at the end of the text OptionalRest lets it go
      // unmatched.
      return ReadZone(true, true);
    case u'Z':
      pi += 1;
      if (!atText(u'Z') && !atText(u'z')) return false;
      ++ti_;
      return true;
    case u'%':
      ++pi;
      return true;
    case u'\'':
    case u'"': {
      // Without a closing quote the rest of the pattern is the literal. Quoted text must match in
      // case too, unlike bare letters.
      const size_t close = p.find(c, pi + 1);
      const std::u16string_view literal = p.substr(pi + 1, (close == std::u16string_view::npos ? p.size() : close) - pi - 1);
      pi = close == std::u16string_view::npos ? p.size() : close + 1;
      if (text_.substr(ti_, literal.size()) != literal) return false;
      ti_ += literal.size();
      return true;
    }
    case u'\\':
      if (pi + 1 >= p.size()) return false;
      pi += 2;
      if (!atText(p[pi - 1])) return false;
      ++ti_;
      return true;
    case u'/':
      ++pi;
      if (ti_ >= text_.size()) return false;
      // "5/Jan/2020", "5-Jan-2020" and "5 Jan 2020" all satisfy "d/MMM/yyyy". At least one
      // character has to be passed over, so "5Jan" does not. Refusing the time separator keeps
      // "10:30" from being read as a day and month.
      if (Flexible()) {
        // Any separator that is no time separator, with white space and commas around it.
        const size_t start = ti_;
        SkipWhiteAndCommas();
        if (ti_ < text_.size()) {
          const char16_t t = text_[ti_];
          if (!IsDigit(t) && !IsLetter(t) && !IsWhite(t) && info_.TimeSeparator.find(t) == std::u16string::npos) {
            ++ti_;
            SkipWhiteAndCommas();
          }
        }
        return ti_ > start;
      }
      if (info_.DateSeparator.empty() || text_[ti_] != info_.DateSeparator[0]) return false;
      ++ti_;
      return true;
    case u':':
      ++pi;
      // A flexible parse takes a plain colon even where the settings use another time separator.
      if (ti_ < text_.size() && ((!info_.TimeSeparator.empty() && text_[ti_] == info_.TimeSeparator[0]) ||
                                 (Flexible() && text_[ti_] == u':'))) {
        ++ti_;
        return true;
      }
      return false;
    case u'.':
      ++pi;
      if (atText(u'.')) {
        ++ti_;
        return true;
      }
      // "s.FFF" without a fraction in the text: the fraction is optional.
      if (pi < p.size() && p[pi] == u'F') {
        while (pi < p.size() && p[pi] == u'F') ++pi;
        // Reached when text follows the missing fraction, as in "10:20:30 PM" under "H:m:s.FFF
        // tt"; when the text has ended, MatchPattern stops earlier.
        return true;
      }
      return false;
    default:
      break;
  }
  if (IsWhite(c) || (c == u',' && !exact_)) {
    // A strict exact parse wants one white-space character for each one in the pattern. Otherwise
    // a whole run in the pattern stands for any amount of white space and commas in the text, even
    // none.
    if (exact_ && !(styles_ & DateStyleInnerWhite)) {
      ++pi;
      if (ti_ >= text_.size() || !IsWhite(text_[ti_])) return false;
      ++ti_;
      return true;
    }
    while (pi < p.size() && (IsWhite(p[pi]) || p[pi] == u',')) ++pi;
    SkipWhiteAndCommas();
    // A "/" that now faces a letter or digit is passed over with the white space.
    if (Flexible() && pi < p.size() && p[pi] == u'/' && ti_ < text_.size() &&
        (IsDigit(text_[ti_]) || IsLetter(text_[ti_])))
      ++pi;
    return true;
  }
  // Any other character, or a letter run that is no element, stands for itself.
  for (size_t k = 0; k < run; ++k) {
    // This is how the "T" between date and time is matched, in either case.
    if (ti_ >= text_.size() || UpperAsciiChar(text_[ti_]) != UpperAsciiChar(c)) return false;
    ++ti_;
  }
  pi += run;
  return true;
}

// Whether the rest of a pattern may stay unmatched at the end of the text: an optional fraction
// (".FFF", "FFF") and "K" letters.
bool OptionalRest(std::u16string_view p, size_t pi) {
  if (pi < p.size() && p[pi] == u'.' && pi + 1 < p.size() && p[pi + 1] == u'F') ++pi;
  while (pi < p.size() && (p[pi] == u'F' || p[pi] == u'K')) ++pi;
  return pi == p.size();
}

// True means that the pattern was used up, not the text; Parse decides about what is left.
bool TDateTimeTextParser::MatchPattern(std::u16string_view pattern) {
  size_t pi = 0;
  while (pi < pattern.size()) {
    if (ti_ >= text_.size()) {
      if (OptionalRest(pattern, pi)) return true;
      // White space at the end of the pattern matches the end of a flexible text.
      if (Flexible() && IsWhite(pattern[pi])) {
        ++pi;
        continue;
      }
      return false;
    }
    if (!MatchElement(pattern, pi)) return false;
  }
  return true;
}

// Sets incomplete when the pattern matched the front of the text and stopped at a sensible
// boundary, telling the caller that adding a second pattern may succeed. It stays false when the
// pattern itself failed or when the resulting date or time was refused.
bool TDateTimeTextParser::Parse(std::u16string_view pattern, std::optional<std::u16string_view> second,
                                double& result, bool& incomplete) {
  incomplete = false;
  if (styles_ & DateStyleLeadingWhite) {
    // Text and pattern are trimmed together, so that a blank at the edge of the pattern does not
    // demand one that was just removed from the text.
    text_ = TrimLeft(text_);
    pattern = TrimLeft(pattern);
  }
  if (styles_ & DateStyleTrailingWhite) {
    text_ = TrimRight(text_);
    pattern = TrimRight(pattern);
  }
  const bool firstEndsInT = !pattern.empty() && pattern.back() == u'T';
  if (Flexible()) SkipFlexible(true);
  if (!MatchPattern(pattern)) return false;
  if (second) {
    // After a "T" the time has to follow, so designators and day names are not passed over there.
    if (Flexible()) SkipFlexible(!firstEndsInT);
    if (!MatchPattern(*second)) return false;
  } else if (firstEndsInT) {
    // "2020/12/25T": a time must follow the T.
    if (ti_ >= text_.size()) return false;
  }
  if (Flexible()) SkipFlexible(!(firstEndsInT && !second));
  if (ti_ < text_.size()) {
    const char16_t next = text_[ti_];
    const char16_t previous = ti_ > 0 ? text_[ti_ - 1] : 0;
    // A stop inside a number or word is no boundary: "2020/1/234" under "yyyy/M/d" reads day 23
    // and faces "4", so trying times after it would be pointless. In "1/5/2020 10:30" the blank
    // before "10" has been skipped, so the rest may be a time.
    const bool runsOn = ti_ > 0 && ((IsDigit(next) && IsDigit(previous)) || (IsLetter(next) && IsLetter(previous)));
    incomplete = ti_ > 0 && !runsOn;
    return false;
  }
  return Complete(result);
}

// Writes the result only on success. Missing clock parts count as 0.
bool TDateTimeTextParser::Complete(double& result) const {
  int32_t hour = hour_ < 0 ? 0 : hour_;
  const int32_t minute = minute_ < 0 ? 0 : minute_;
  const int32_t second = second_ < 0 ? 0 : second_;
  int32_t year = year_, month = month_, day = day_;
  double date = 0;
  // Text with only a time gets today's date or, with DateStyleNoCurrentDate, a date of 0. In the
  // latter case the year stays -1, and the encoding below is skipped.
  if (year < 0 && month < 0 && day < 0) {
    if (!(styles_ & DateStyleNoCurrentDate)) {
      const std::time_t now = std::time(nullptr);
      std::tm local{};
      localtime_r(&now, &local);
      year = local.tm_year + 1900;
      month = local.tm_mon + 1;
      day = local.tm_mday;
    }
  } else {
    // With some of the date given, a missing day or month becomes 1 and a missing year the current
    // one: "Jan 2019" is 1 January 2019.
    if (day < 0) day = 1;
    if (month < 0) month = 1;
    if (year < 0) {
      const std::time_t now = std::time(nullptr);
      std::tm local{};
      localtime_r(&now, &local);
      year = local.tm_year + 1900;
    }
  }
  if (amPm_ == TAmPm::AM) {
    // An exact "H" hour must agree with its designator, so "13 AM" and "3 PM" are refused. A
    // flexible parse keeps 13 with AM and turns 3 with PM into 15; 12 with PM remains 12.
    if (exact_ && hourIs24_ && hour > 11) return false;
    if (hour == 12) hour = 0;
  } else if (amPm_ == TAmPm::PM) {
    if (exact_ && hourIs24_ && hour < 12) return false;
    if (hour < 12) hour += 12;
  }
  if (hour > 23 || minute > 59 || second > 59) return false;
  if (year >= 0 && !TryEncodeDate(year, month, day, date)) return false;
  // Rounded to whole milliseconds, so 0.1236 becomes 124. A fraction of 0.9996 becomes 1000 and
  // carries into the next second through the sum below.
  const double ms = std::round(fraction_ * 1000);
  const double time = ((hour * 3600.0 + minute * 60.0 + second) * 1000 + ms) / 86400000.0;
  const double value = CombineDateAndTime(date, time);
  // A day name that contradicts the date refuses the text: "Wed 1 Jan 2020" passes and "Mon 1 Jan
  // 2020" does not.
  if (dayName_ >= 0) {
    TDateTimeFields fields;
    if (!TryDecodeDateTime(value, fields) || fields.DayOfWeek != dayName_) return false;
  }
  result = value;
  return true;
}

}  // namespace

// The day and month order and the full date order both come from the short date format here.
TDateTimeFormatInfo DefaultDatePatterns(const TRegionalSettings& settings) {
  TDateTimeFormatInfo info;
  info.DayMonthPattern = settings.ShortDateFormat;
  info.ShortDatePattern = settings.ShortDateFormat;
  info.AMDesignator = settings.TimeAMString;
  info.PMDesignator = settings.TimePMString;
  info.TimeSeparator = std::u16string(1, settings.TimeSeparator);
  info.DateSeparator = std::u16string(1, settings.DateSeparator);
  info.LongMonthNames = settings.LongMonthNames;
  info.ShortMonthNames = settings.ShortMonthNames;
  info.LongDayNames = settings.LongDayNames;
  info.ShortDayNames = settings.ShortDayNames;
  return info;
}

// On failure dateTime and parts keep what they held, but incomplete is set in either case, so
// callers may test it after any attempt.
bool ParseDateTimeText(std::u16string_view text, std::u16string_view pattern,
                       std::optional<std::u16string_view> secondPattern, bool exact, uint32_t styles,
                       const TDateTimeFormatInfo& info, double& dateTime, bool& incomplete,
                       TDateTimeTextParts* parts) {
  TDateTimeTextParser parser(text, exact, styles, info);
  if (!parser.Parse(pattern, secondPattern, dateTime, incomplete)) return false;
  if (parts) *parts = parser.Parts();
  return true;
}

// Tries dates first, alone and followed by a time, then a day with a month or a month with a year,
// and last a time, alone or followed by a date. On failure dateTime is EarliestCalendarDateTime,
// and with raise set an EConvertError is thrown instead of returning false.
bool TryParseDateTimeCore(std::u16string_view text, const TRegionalSettings& settings, uint32_t styles, bool raise,
                          double& dateTime, TDateTimeTextParts* parts) {
  dateTime = EarliestCalendarDateTime;
  const auto fail = [&](std::u16string message) {
    if (raise) throw EConvertError(std::move(message));
    return false;
  };
  if (text.empty()) return fail(std::u16string(kNotRecognized));
  const TDateTimeFormatInfo info = DefaultDatePatterns(settings);
  const TPatternSet& dates = ChooseDatePatternSet(info.ShortDatePattern);
  double value = 0;
  bool incomplete = false;
  const auto parse = [&](std::u16string_view pattern, std::optional<std::u16string_view> second) {
    return ParseDateTimeText(text, pattern, second, false, styles, info, value, incomplete, parts);
  };
  for (std::u16string_view pattern : dates) {
    if (parse(pattern, std::nullopt)) return dateTime = value, true;
    // Times are tried only if the date matched the front of the text. "12/25/2020 10:30" in
    // month-first order stops "MMMM/d/yyyy" before "10:30", and "H:m" then completes it.
    if (!incomplete) continue;
    for (std::u16string_view time : kTime)
      if (parse(pattern, time)) return dateTime = value, true;
  }
  size_t d = info.DayMonthPattern.find(u'd');
  size_t m = info.DayMonthPattern.find(u'M');
  if (m == std::u16string::npos) m = info.DayMonthPattern.find(u'm');
  if (d == std::u16string::npos || m == std::u16string::npos)
    return fail(u"Order of month and date is not defined by " + info.DayMonthPattern);
  // Decides ambiguous text: "3/4" is 3 April when the day comes first and 4 March otherwise.
  const TPatternSet& dayMonth = d < m ? kDayBeforeMonth : kMonthBeforeDay;
  for (std::u16string_view pattern : dayMonth) {
    // "MMMM" would also take a number, so with this style "2019/1" is no longer read as a year and
    // month here, while "2019 Jan" still is.
    if ((styles & DateStyleMonthNameAfterYear) && pattern == kYearAndMonth) pattern = kYearAndMonthName;
    if (parse(pattern, std::nullopt)) return dateTime = value, true;
  }
  // "1/2019" gets this far in month-first order because "MMMM/d" reads 1/20 and stops inside the
  // number.
  if ((styles & DateStyleMonthThenYear) && parse(kMonthAndYear, std::nullopt)) return dateTime = value, true;
  for (std::u16string_view time : kTime) {
    if (parse(time, std::nullopt)) return dateTime = value, true;
    // Has to be tested before the loops below, whose attempts overwrite incomplete.
    if (!incomplete) continue;
    for (std::u16string_view pattern : dayMonth)
      if (parse(time, pattern)) return dateTime = value, true;
    // Patterns ending in "T" are left out, since their "T" announces a time after the date and
    // here the time has already been read.
    for (std::u16string_view pattern : dates)
      if (pattern.back() != u'T' && parse(time, pattern)) return dateTime = value, true;
  }
  return fail(std::u16string(kNotRecognized));
}

bool TryStrToDateTimeWith(std::u16string_view text, const TRegionalSettings& settings, uint32_t styles,
                          double& dateTime) {
  return TryParseDateTimeCore(text, settings, styles, false, dateTime);
}

// The result is returned only after success, because failure throws.
double StrToDateTimeWith(std::u16string_view text, const TRegionalSettings& settings, uint32_t styles) {
  double result;
  TryParseDateTimeCore(text, settings, styles, true, result);
  return result;
}

// Exact parse against the caller's patterns in their order. Blank patterns are skipped and the
// others trimmed, but matchedPattern receives the pattern as it was given. The text itself is
// trimmed only if the styles ask for it.
bool TryStrToDateTimeFormatWith(std::u16string_view text, const std::vector<std::u16string>& patterns,
                                const TRegionalSettings& settings, double& dateTime, uint32_t styles,
                                std::u16string* matchedPattern, TDateTimeTextParts* parts) {
  dateTime = EarliestCalendarDateTime;
  const TDateTimeFormatInfo info = DefaultDatePatterns(settings);
  for (const std::u16string& candidate : patterns) {
    const std::u16string_view pattern = TrimRight(TrimLeft(candidate));
    if (pattern.empty()) continue;
    double value;
    bool incomplete;
    if (ParseDateTimeText(text, pattern, std::nullopt, true, styles, info, value, incomplete, parts)) {
      dateTime = value;
      if (matchedPattern) *matchedPattern = candidate;
      return true;
    }
  }
  return false;
}

bool TryStrToDateTimeCurrent(std::u16string_view text, double& dateTime) {
  return TryStrToDateTimeWith(text, CurrentFormatSettings().Settings(), DateStyleNoCurrentDate, dateTime);
}

bool TryStrToDateTimeCurrentEx(std::u16string_view text, const std::vector<std::u16string>& formats, double& dateTime,
                               std::u16string& matchedFormat) {
  return TryStrToDateTimeFormatWith(text, formats, CurrentFormatSettings().Settings(), dateTime,
                                    DateStyleNoCurrentDate, &matchedFormat);
}

// Throws EConvertError on failure. The invariant settings make the reading independent of the
// current ones.
double StrToDateTimeInvariant(std::u16string_view text) {
  return StrToDateTimeWith(text, InvariantFormatSettings().Settings(), DateStyleNoCurrentDate);
}

// Without formats the text is read flexibly; with them, exactly, so an empty list matches nothing.
// When false is returned, dateTime is EarliestCalendarDateTime, but parts may already be filled if
// the text was read and only the serial check failed.
bool TryParseDateTimeEx(std::u16string_view text, const std::vector<std::u16string>* formats, double& dateTime,
                        TDateTimeTextParts* parts) {
  dateTime = EarliestCalendarDateTime;
  if (text.empty()) return false;
  const TRegionalSettings& settings = CurrentFormatSettings().Settings();
  constexpr uint32_t kAsExcelReads = DateStyleNoCurrentDate | DateStyleMonthNameAfterYear | DateStyleMonthThenYear;
  double value = 0;
  const bool parsed = formats != nullptr
                          ? TryStrToDateTimeFormatWith(text, *formats, settings, value, DateStyleNoCurrentDate, nullptr, parts)
                          : TryParseDateTimeCore(text, settings, kAsExcelReads, false, value, parts);
  double serial;
  // The value has to convert to a serial with either flag; the serials themselves are discarded,
  // and the caller gets the date-time value.
  if (!parsed || !TryDateTimeToSerial(false, value, serial) || !TryDateTimeToSerial(true, value, serial)) return false;
  dateTime = value;
  return true;
}

bool TryParseDateTime(std::u16string_view text, double& dateTime) { return TryParseDateTimeEx(text, nullptr, dateTime); }

}  // namespace Vexilo
