#include "Core/numberformat/CompiledNumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "Core/text/CalendarDate.h"
#include "Core/numberformat/DateFormatPart.h"
#include "Core/text/DateTimeText.h"
#include "Core/numberformat/DigitTemplate.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/text/FloatText.h"
#include "Core/text/FormatSettings.h"
#include "Core/text/LocaleIds.h"
#include "Core/base/Utf.h"
#include "Core/numberformat/SerialDates.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kNoRoom = u"###################";

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

std::u16string UpperAscii(std::u16string_view s) {
  std::u16string result(s);
  for (char16_t& c : result) c = Upper(c);
  return result;
}

bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// The settings of a locale bracket's culture: names, designators and patterns of that culture,
// separators and currency of the settings in force. Looked up once per language code.
const TRegionalSettings* CultureSettings(uint16_t lcid) {
  static std::mutex mutex;
  static std::unordered_map<uint16_t, std::unique_ptr<TRegionalSettings>> cache;
  std::lock_guard lock(mutex);
  auto it = cache.find(lcid);
  if (it == cache.end()) {
    std::unique_ptr<TRegionalSettings> settings;
    const std::u16string_view name = CultureNameOfLcid(lcid);
    if (!name.empty()) settings = std::make_unique<TRegionalSettings>(RegionalSettingsForLocale(ToUtf8(name)));
    it = cache.emplace(lcid, std::move(settings)).first;
  }
  return it->second.get();
}

// The working settings of a date part: the culture's names with the current separators. Only a
// part with a locale bracket touches the thread's scratch settings.
const TRegionalSettings& NamesFor(const TDateFormatPart& part, const TRegionalSettings& current) {
  if (!part.HasLcid()) return current;
  const TRegionalSettings* culture = CultureSettings(part.Lcid());
  if (culture == nullptr) return current;
  thread_local TRegionalSettings scratch;
  scratch = *culture;
  scratch.DecimalSeparator = current.DecimalSeparator;
  scratch.ThousandSeparator = current.ThousandSeparator;
  scratch.CurrencyString = current.CurrencyString;
  scratch.CurrencyFormat = current.CurrencyFormat;
  scratch.CurrencyDecimals = current.CurrencyDecimals;
  scratch.NegCurrFormat = current.NegCurrFormat;
  scratch.DateSeparator = current.DateSeparator;
  scratch.TimeSeparator = current.TimeSeparator;
  return scratch;
}

// The colour of a section's first bracket: a colour name or "[ColorN]" (1 to 56).
struct TSectionColor {
  bool Present = false;
  bool FromPalette = false;
  uint32_t Argb = 0;
  int32_t PaletteIndex = 0;
};

size_t ReadSectionColor(std::u16string_view s, TSectionColor& color) {
  if (s.empty() || s[0] != u'[') return 0;
  const size_t close = s.find(u']');
  if (close == std::u16string_view::npos) return 0;
  const std::u16string_view name = s.substr(1, close - 1);
  static constexpr struct {
    std::u16string_view Name;
    uint32_t Argb;
  } kColors[] = {{u"BLACK", 0xFF000000}, {u"CYAN", 0xFF00FFFF},    {u"BLUE", 0xFF0000FF},  {u"GREEN", 0xFF008000},
                 {u"MAGENTA", 0xFFFF00FF}, {u"RED", 0xFFFF0000}, {u"WHITE", 0xFFFFFFFF}, {u"YELLOW", 0xFFFFFF00}};
  for (const auto& entry : kColors) {
    if (EqualsIgnoreCase(name, entry.Name)) {
      color.Present = true;
      color.Argb = entry.Argb;
      return close + 1;
    }
  }
  if (name.size() >= 6 && name.size() <= 8 && EqualsIgnoreCase(name.substr(0, 5), u"COLOR")) {
    int32_t n = 0;
    for (char16_t c : name.substr(5)) {
      if (c < u'0' || c > u'9') return 0;
      n = n * 10 + (c - u'0');
    }
    if (n < 1 || n > 56) return 0;
    color.Present = true;
    color.FromPalette = true;
    color.PaletteIndex = n;
    return close + 1;
  }
  return 0;
}

void ApplyColor(const TSectionColor& color, const TNumberFormatContext& context, TFormattedValue& outcome) {
  if (!color.Present) return;
  if (!color.FromPalette) {
    outcome.HasColor = true;
    outcome.ColorArgb = color.Argb;
    return;
  }
  const std::vector<uint32_t>* palette = context.Palette;
  if (palette == nullptr || static_cast<size_t>(color.PaletteIndex) > palette->size()) return;
  outcome.HasColor = true;
  outcome.ColorArgb = (*palette)[static_cast<size_t>(color.PaletteIndex - 1)];
}

// Rule of the literal characters of a section: copied, escaped, repeated once, spaced or quoted.
// Returns the position after the literal, or pos when there is none.
size_t ReadLiteral(std::u16string_view s, size_t pos, std::u16string& text) {
  const size_t n = s.size();
  const char16_t c = s[pos];
  const auto nextChar = [&](size_t i) {
    return s.substr(i, i + 1 < n && s[i] >= 0xD800 && s[i] <= 0xDBFF ? 2 : 1);
  };
  switch (c) {
    case u' ': case u'$': case u'(': case u')': case u'!': case u'^': case u'&': case u'\'': case u'-':
    case u'\u00B4': case u'~': case u'{': case u'}': case u'=': case u'<': case u'>': case u'/':
    case u'1': case u'2': case u'3': case u'4': case u'5': case u'6': case u'7': case u'8': case u'9':
      text += c;
      return pos + 1;
    case u'\\':
    case u'*': {
      if (pos + 1 >= n) return n;
      const std::u16string_view next = nextChar(pos + 1);
      text += next;
      return pos + 1 + next.size();
    }
    case u'_':
      text += u' ';
      return std::min(n, pos + 2);
    case u'"': {
      const size_t close = s.find(u'"', pos + 1);
      const size_t end = close == std::u16string_view::npos ? n : close;
      text += s.substr(pos + 1, end - pos - 1);
      return std::min(n, end + 1);
    }
    default:
      return pos;
  }
}

}  // namespace

namespace {

// The significant digits of a positive finite number rounded to precision digits (halves away from
// zero, from the 17 digits that identify the double), trailing zeros dropped, and the decimal
// exponent of the first digit. Held in place: a cell's text is made without the heap.
struct TRoundedDigits {
  char Digits[24];  // at most 17 significant digits, ASCII
  int32_t Count = 0;
  int32_t Exponent = 0;
};

// The digits of a scientific text ("1.25e+02") before its exponent, without the point, and the exponent.
void ReadScientific(const char* text, const char* end, TRoundedDigits& rounded) {
  const char* e = std::find(text, end, 'e');
  rounded.Count = 0;
  for (const char* p = text; p < e; ++p)
    if (*p != '.') rounded.Digits[rounded.Count++] = *p;
  rounded.Exponent = 0;
  std::from_chars(e + 1 + (e[1] == '+'), end, rounded.Exponent);
}

// The doubles nearest 10^-22 .. 10^22.
constexpr int32_t kLowestPower = -22;
constexpr double kNearestPowersOfTen[] = {1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12,
                                   1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,
                                   1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,
                                   1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21, 1e22};
constexpr int32_t kHighestPower = kLowestPower + int32_t(std::size(kNearestPowersOfTen)) - 1;

double PowerOfTen(int32_t power) { return kNearestPowersOfTen[size_t(power - kLowestPower)]; }

// The power of ten of the first digit of a double from 10^-22 to below 10^22, as the doubles nearest
// the powers of ten bound it; false outside. From the binary exponent, which gives the power or the
// one below it.
bool DecimalExponent(double magnitude, int32_t& exponent) {
  if (!(magnitude >= PowerOfTen(kLowestPower) && magnitude < PowerOfTen(kHighestPower))) return false;
  uint64_t bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int32_t binary = int32_t((bits >> 52) & 0x7FF) - 1023;
  // 1233 / 4096 is log10(2) a little short.
  int32_t power = std::max((binary * 1233) >> 12, kLowestPower);
  while (power < kHighestPower - 1 && magnitude >= PowerOfTen(power + 1)) ++power;
  exponent = power;
  return true;
}

// A value of no short decimal (a computed 1/7, 0.37 * 3) rounded to precision digits from its product
// with the power of ten that makes them whole, where that product lies clear of a half unit by more
// than the product's rounding and the double's distance from its shortest digits can move it: the
// digits of the double rounded, without the conversion to its shortest digits. False for a value
// near a tie, which those digits decide.
bool RoundedFromProduct(double magnitude, int32_t precision, TRoundedDigits& rounded) {
  int32_t exponent = 0;
  if (precision > 14 || !DecimalExponent(magnitude, exponent)) return false;
  const int32_t decimals = precision - 1 - exponent;
  uint64_t units = 0;  // below 10^precision
  if (!RoundedDecimalUnits(magnitude, decimals, units)) return false;
  char* const end = std::to_chars(rounded.Digits, rounded.Digits + 20, units).ptr;
  int32_t count = int32_t(end - rounded.Digits);
  rounded.Exponent = count - 1 - decimals;
  while (count > 1 && rounded.Digits[count - 1] == '0') --count;
  rounded.Count = count;
  return count <= precision;
}

TRoundedDigits RoundSignificant(double magnitude, int32_t precision) {
  TRoundedDigits rounded;
  // Most cells hold short decimals (ShortDecimalDigits): one of no more digits than the precision
  // (at most 15) is the number rounded to that precision, as no other decimal of that many digits
  // lies as near the double.
  if (precision <= 15 && magnitude >= std::numeric_limits<double>::min()) {
    int firstPower = 0;
    const int count = ShortDecimalDigits(magnitude, rounded.Digits, firstPower);
    if (count > 0 && count <= precision) {
      rounded.Count = count;
      rounded.Exponent = firstPower;
      return rounded;
    }
  }
  if (RoundedFromProduct(magnitude, precision, rounded)) return rounded;
  char buffer[40];
  // From the shortest digits that identify the double, which are several times quicker to make than
  // its 17 digits and, for a normal double (within 2^-53 of them relatively), round alike to at most
  // 14 digits: no number of 15 digits or fewer lies between the two except a tie, shortest digits
  // ending in a 5 just past the digits kept, where the double may lie on either side and its 17
  // digits decide. A subnormal double is further from its shortest digits (5E-324 is 4.94...E-324).
  std::to_chars_result made = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
  ReadScientific(buffer, made.ptr, rounded);
  char* const digits = rounded.Digits;
  if (precision > 14 || magnitude < std::numeric_limits<double>::min() ||
      (rounded.Count == precision + 1 && digits[rounded.Count - 1] == '5')) {
    made = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 16);
    ReadScientific(buffer, made.ptr, rounded);
  }
  // The shortest digits end in no zero; the 17 digits always round.
  if (rounded.Count <= precision) return rounded;
  const bool up = digits[precision] >= '5';
  rounded.Count = precision;
  if (up) {
    int32_t i = precision - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      // 9.99.. rounds up to 10: the digits become a one and zeros, one power higher.
      digits[0] = '1';
      for (int32_t k = 1; k < precision; ++k) digits[k] = '0';
      ++rounded.Exponent;
    }
  }
  while (rounded.Count > 1 && digits[rounded.Count - 1] == '0') --rounded.Count;
  return rounded;
}

// A general number is shown in at most width characters besides its sign: fixed notation while the
// rounded value has at most precision digits before the point and its whole part (or, from 0.0001,
// "0." with the zeros that start a fraction and one digit) fits the width; below 0.0001 while all
// its digits fit ("0.000000001" in 11 characters, where "1.234E-05" keeps more digits).
bool ShowsFixed(const TRoundedDigits& rounded, int32_t precision, int32_t width) {
  const int32_t exponent = rounded.Exponent;
  if (exponent + 1 > precision) return false;
  if (exponent >= 0) return exponent + 1 <= width;
  if (exponent >= -4) return 2 - exponent <= width;
  return 1 - exponent + rounded.Count <= width;
}

// The significant digits that fit the width: a whole number, or the digits beside the point; after
// "0." and the zeros that start a fraction; beside the point and the exponent ("E+05", "E-100") in
// scientific notation.
int32_t DigitsThatFit(const TRoundedDigits& rounded, bool fixed, int32_t width) {
  if (fixed && rounded.Exponent >= 0) return std::max(rounded.Exponent + 1, width - 1);
  if (fixed) return width - 1 + rounded.Exponent;
  const int32_t exponentDigits = std::abs(rounded.Exponent) >= 100 ? 3 : 2;
  return width - 3 - exponentDigits;
}

// The rounded digits written at out: fixed ("0.00125", "1250", "12.5") or scientific ("1.25E+11",
// with the exponent's sign and at least two digits). Returns the end of what was written.
char16_t* WriteRoundedDigits(const TRoundedDigits& rounded, bool fixed, char16_t decimalSeparator, char16_t* out) {
  const char* const digits = rounded.Digits;
  const int32_t exponent = rounded.Exponent;
  const int32_t count = rounded.Count;
  if (fixed && exponent < 0) {
    *out++ = u'0';
    *out++ = decimalSeparator;
    for (int32_t i = exponent + 1; i < 0; ++i) *out++ = u'0';
    for (int32_t i = 0; i < count; ++i) *out++ = char16_t(digits[i]);
    return out;
  }
  if (fixed) {
    for (int32_t i = 0; i <= std::max(exponent, count - 1); ++i) {
      if (i == exponent + 1) *out++ = decimalSeparator;
      *out++ = i < count ? char16_t(digits[i]) : u'0';
    }
    return out;
  }
  *out++ = char16_t(digits[0]);
  if (count > 1) {
    *out++ = decimalSeparator;
    for (int32_t i = 1; i < count; ++i) *out++ = char16_t(digits[i]);
  }
  *out++ = u'E';
  *out++ = exponent < 0 ? u'-' : u'+';
  const int32_t magnitude = std::abs(exponent);
  if (magnitude >= 100) *out++ = char16_t(u'0' + magnitude / 100);
  *out++ = char16_t(u'0' + magnitude / 10 % 10);
  *out++ = char16_t(u'0' + magnitude % 10);
  return out;
}

}  // namespace

void AppendGeneralNumberText(double x, char16_t decimalSeparator, int32_t width, std::u16string& out) {
  if (x == 0) {
    out += u'0';
    return;
  }
  if (!std::isfinite(x)) {
    out += FloatToTextGeneral(x, decimalSeparator);
    return;
  }
  width = std::max(width, 1);
  const double magnitude = std::fabs(x);
  const int32_t precision = magnitude < 1e10 ? 10 : (magnitude < 1e11 ? 11 : 6);
  TRoundedDigits rounded = RoundSignificant(magnitude, precision);
  bool fixed = ShowsFixed(rounded, precision, width);
  // Fewer digits where the text would be wider; rounding them may carry into the next power of ten.
  const int32_t fitting = std::max(DigitsThatFit(rounded, fixed, width), 1);
  if (fitting < rounded.Count) {
    rounded = RoundSignificant(magnitude, fitting);
    fixed = ShowsFixed(rounded, precision, width);
  }
  // Written in place: the sign, at most 17 digits, the point and an exponent, or in fixed notation
  // the zeros that start a fraction (fewer than the width, or than the digits that fit the width).
  char16_t room[64];
  std::u16string wide;
  const size_t needed = size_t(width) + 32;
  char16_t* const begin = needed <= std::size(room) ? room : (wide.resize(needed), wide.data());
  char16_t* at = begin;
  if (x < 0) *at++ = u'-';
  at = WriteRoundedDigits(rounded, fixed, decimalSeparator, at);
  out.append(begin, size_t(at - begin));
}

std::u16string GeneralNumberText(double x, char16_t decimalSeparator, int32_t width) {
  std::u16string text;
  AppendGeneralNumberText(x, decimalSeparator, width, text);
  return text;
}

// ---- compiled sections --------------------------------------------------------------------------

namespace {

enum class TOpKind : uint8_t {
  Literal,             // text
  Fill,                // "*" and a character: the character, repeated to fill a cell where it is shown
  Elapsed,             // "[h]", "[mm]", "[ss]"
  DatePart,            // date and time elements
  Digits,              // digit placeholders, fractions
  ValueText,           // "@": the number's own text
  General,             // the word "General"
  ReplaceWithGeneral,  // no rule could read the section: the general text of the value alone
};

struct TOp {
  TOpKind Kind = TOpKind::Literal;
  char16_t ElapsedUnit = 0;  // 'H', 'M' or 'S'
  int32_t ElapsedDigits = 0;
  int32_t ElapsedDecimals = 0;  // "[s].000": decimals of a second (0..3)
  std::u16string Text;
  std::unique_ptr<TDateFormatPart> Date;
  std::unique_ptr<TDigitTemplate> Digits;
};

// An elapsed-time bracket at pos: "[h]", "[mm]", "[sss]"; its unit and number of letters.
bool ReadElapsedBracket(std::u16string_view s, size_t pos, char16_t& unit, int32_t& digits, size_t& end) {
  if (s[pos] != u'[') return false;
  const size_t close = s.find(u']', pos);
  if (close == std::u16string_view::npos || close == pos + 1) return false;
  unit = Upper(s[pos + 1]);
  if (unit != u'H' && unit != u'M' && unit != u'S') return false;
  for (size_t i = pos + 1; i < close; ++i)
    if (Upper(s[i]) != unit) return false;
  digits = static_cast<int32_t>(close - pos - 1);
  end = close + 1;
  return true;
}

// The units of the elapsed brackets of a section, outside quoted text. One pass: the next "]" is
// looked up once per bracket, and a bracket's letters are read up to the first other character.
uint8_t ElapsedUnitsOf(std::u16string_view s) {
  uint8_t units = 0;
  size_t close = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'"') {
      i = std::min(s.size(), s.find(u'"', i + 1));
      continue;
    }
    if (s[i] == u'\\') {
      ++i;
      continue;
    }
    if (s[i] != u'[') continue;
    if (close <= i) close = s.find(u']', i + 1);
    if (close == std::u16string_view::npos) break;
    const char16_t unit = Upper(s[i + 1]);
    if (unit != u'H' && unit != u'M' && unit != u'S') continue;
    size_t j = i + 1;
    while (j < close && Upper(s[j]) == unit) ++j;
    if (j != close) continue;
    units |= unit == u'H' ? kElapsedHours : unit == u'M' ? kElapsedMinutes : kElapsedSeconds;
    i = close;
  }
  return units;
}

// Appends literal text, joined to a literal right before it.
void AddLiteralOp(std::vector<TOp>& ops, std::u16string_view text) {
  if (text.empty()) return;
  if (!ops.empty() && ops.back().Kind == TOpKind::Literal) {
    ops.back().Text += text;
    return;
  }
  TOp op;
  op.Text.assign(text);
  ops.push_back(std::move(op));
}

// A fill character at pos ("* ", "*."): an operation that writes it once and marks it for a cell
// to repeat. Returns the position after it (pos when there is none).
size_t ReadFillOp(std::u16string_view s, size_t pos, std::vector<TOp>& ops) {
  const size_t n = s.size();
  if (pos + 1 >= n || s[pos] != u'*') return pos;
  TOp op;
  op.Kind = TOpKind::Fill;
  op.Text.assign(s.substr(pos + 1, pos + 2 < n && s[pos + 1] >= 0xD800 && s[pos + 1] <= 0xDBFF ? 2 : 1));
  pos += 1 + op.Text.size();
  ops.push_back(std::move(op));
  return pos;
}

// A bracket that no other rule reads ("[>100]", "[$€]"): skipped, showing the text after a "$" up
// to a "-"; an unclosed bracket skips the rest of the section. Returns the position after it.
template <class TTarget>
size_t SkipBracket(std::u16string_view s, size_t pos, TTarget& target) {
  const size_t close = s.find(u']', pos);
  if (close == std::u16string_view::npos) return s.size();
  if (pos + 1 < close && s[pos + 1] == u'$') {
    const size_t dash = s.find(u'-', pos + 2);
    target.AddLiteral(s.substr(pos + 2, std::min(dash, close) - (pos + 2)));
  }
  return close + 1;
}

}  // namespace

struct TCompiledNumberFormat::TSection {
  TSectionColor Color;
  std::vector<TOp> Ops;
  bool HasDate = false;
  bool HasTime = false;
  bool InsertsValue = false;  // "@" shows the value with its own sign
  // The time is shown rounded to whole seconds, or to the finest fraction of a second a date part
  // shows; elapsed counts round with it, so that "[h]:mm:ss" carries into the hours.
  int32_t RoundingMs = 1000;

  void AddLiteral(std::u16string_view text) { AddLiteralOp(Ops, text); }

  TElapsedClock ElapsedClock(double x, const TNumberFormatContext& context) const {
    return {.Serial = x, .RoundingMs = RoundingMs, .Dates1904 = context.Dates1904};
  }

  void Add(TOpKind kind) {
    TOp op;
    op.Kind = kind;
    Ops.push_back(std::move(op));
  }

  void Compile(std::u16string_view s);
  // fillAt receives the index in out of the first fill character, -1 when none is shown.
  void Render(double x, bool signFlag, const TNumberFormatContext& context, std::u16string& out,
              int32_t& fillAt) const;
};

void TCompiledNumberFormat::TSection::Compile(std::u16string_view s) {
  const size_t n = s.size();
  size_t pos = ReadSectionColor(s, Color);
  bool afterHourBracket = false;
  uint16_t sectionLcid = 0;
  bool hasSectionLcid = false;
  std::u16string text;
  // Each pass may try a date part and digit placeholders on the rest of the section, while the
  // literals before them go one by one. A try can only succeed when a character that makes it count
  // is left; and one that failed from an earlier position fails again from a later one the literals
  // led to, unless a character between them reads differently there (a quote or bracket for dates;
  // a fraction slash, exponent or bracket for digits). So a long code costs a few scans, not one
  // scan per character. Codes made to defeat this still get a fixed budget of scanned characters,
  // far beyond what any real code needs; a section that runs out of it is shown as General.
  const size_t lastDateChar = s.find_last_of(u"dDmMyYhHsSaA.");
  const size_t lastPlaceholder = s.find_last_of(u"0#?");
  size_t dateFailedFrom = std::u16string_view::npos, dateFailedUntil = 0;
  size_t digitsFailedFrom = std::u16string_view::npos, digitsFailedUntil = 0;
  const uint8_t elapsedUnits = ElapsedUnitsOf(s);
  const auto failedBefore = [&pos](size_t from, size_t until) { return from <= pos && pos < until; };
  const auto nextOf = [&s, n](std::u16string_view chars, size_t from) { return std::min(n, s.find_first_of(chars, from)); };
  int64_t scanBudget = std::max<int64_t>(int64_t{1} << 20, 64 * static_cast<int64_t>(n));
  const auto affordScan = [&] { return (scanBudget -= static_cast<int64_t>(n - pos)) >= 0; };
  while (pos < n) {
    const size_t passStart = pos;
    // Locale bracket "[$€-425]": its currency text; the culture's names apply to the date parts
    // that follow in the section.
    uint16_t lcid;
    bool hasLcid;
    if (ReadLocaleBracket(s, pos, text, lcid, hasLcid)) {
      AddLiteral(text);
      if (hasLcid && !CultureNameOfLcid(lcid).empty()) {
        sectionLcid = lcid;
        hasSectionLcid = true;
      }
    }
    // Elapsed time.
    char16_t unit;
    int32_t digits;
    size_t end;
    if (pos < n && ReadElapsedBracket(s, pos, unit, digits, end)) {
      TOp op;
      op.Kind = TOpKind::Elapsed;
      op.ElapsedUnit = unit;
      op.ElapsedDigits = digits;
      // "[s].0" to "[s].000": elapsed seconds with their fraction, which the time then rounds to.
      size_t zeros = 0;
      while (unit == u'S' && end < n && s[end] == u'.' && zeros < 3 && end + 1 + zeros < n &&
             s[end + 1 + zeros] == u'0')
        ++zeros;
      if (zeros > 0) {
        op.ElapsedDecimals = static_cast<int32_t>(zeros);
        static constexpr int32_t kMsOfLastDecimal[] = {1000, 100, 10, 1};
        RoundingMs = std::min(RoundingMs, kMsOfLastDecimal[zeros]);
        end += 1 + zeros;
      }
      Ops.push_back(std::move(op));
      HasTime = true;
      pos = end;
      if (unit == u'H') afterHourBracket = true;
    }
    // Any other bracket: a condition, or a currency "[$€]" whose text is shown.
    if (pos < n && s[pos] == u'[') pos = SkipBracket(s, pos, *this);
    // A fill character: written once, marked for a cell to repeat.
    pos = ReadFillOp(s, pos, Ops);
    // Literal characters.
    if (pos < n) {
      text.clear();
      pos = ReadLiteral(s, pos, text);
      AddLiteral(text);
    }
    // Date and time part: the whole rest up to a bracket when it holds a date or time element.
    if (pos < n && lastDateChar != std::u16string_view::npos && pos <= lastDateChar &&
        !failedBefore(dateFailedFrom, dateFailedUntil) && affordScan()) {
      auto part = std::make_unique<TDateFormatPart>();
      // "[h]:mm", "[h] mm": the first "m" after an hour bracket is a minute.
      if (!part->Compile(s, pos, afterHourBracket, elapsedUnits)) {
        dateFailedFrom = pos;
        dateFailedUntil = nextOf(u"'[", pos);
      } else {
        afterHourBracket = false;
        if (hasSectionLcid) part->InheritLcid(sectionLcid);
        HasDate = HasDate || part->HasDate();
        HasTime = HasTime || part->HasTime();
        RoundingMs = std::min(RoundingMs, part->RoundingMs());
        TOp op;
        op.Kind = TOpKind::DatePart;
        op.Date = std::move(part);
        Ops.push_back(std::move(op));
      }
    }
    // Digit placeholders take the whole rest of the section.
    if (pos < n && !HasDate && !HasTime && lastPlaceholder != std::u16string_view::npos && pos <= lastPlaceholder &&
        !failedBefore(digitsFailedFrom, digitsFailedUntil) && affordScan()) {
      auto digitsPart = std::make_unique<TDigitTemplate>(s, pos);
      if (digitsPart->HasPlaceholder()) {
        TOp op;
        op.Kind = TOpKind::Digits;
        op.Digits = std::move(digitsPart);
        Ops.push_back(std::move(op));
        pos = n;
      } else {
        digitsFailedFrom = pos;
        digitsFailedUntil = nextOf(u"/Ee[", pos);
      }
    }
    if (scanBudget < 0) {
      Ops.clear();
      Add(TOpKind::ReplaceWithGeneral);
      break;
    }
    if (pos < n && s[pos] == u'@') {
      Add(TOpKind::ValueText);
      InsertsValue = true;
      ++pos;
    }
    if (pos == passStart) {
      if (n - pos >= 7 && EqualsIgnoreCase(s.substr(pos, 7), u"GENERAL")) {
        Add(TOpKind::General);
        pos += 7;
      } else {
        Ops.clear();
        Add(TOpKind::ReplaceWithGeneral);
        break;
      }
    }
  }
}

void TCompiledNumberFormat::TSection::Render(double x, bool signFlag, const TNumberFormatContext& context,
                                             std::u16string& out, int32_t& fillAt) const {
  const TRegionalSettings& settings = *context.Settings;
  const size_t start = out.size();
  fillAt = -1;
  const auto replaceAll = [&](std::u16string_view text) {
    out.resize(start);
    out += text;
    fillAt = -1;
  };
  // A value a date or time part cannot show fills the cell with "#", without a sign.
  const auto fill = [&] { replaceAll(kNoRoom); };
  for (const TOp& op : Ops) {
    switch (op.Kind) {
      case TOpKind::Literal:
        out += op.Text;
        break;
      case TOpKind::Fill:
        if (fillAt < 0) fillAt = static_cast<int32_t>(out.size());
        out += op.Text;
        break;
      case TOpKind::Elapsed:
        if (!AppendElapsedCount(ElapsedClock(x, context), op.ElapsedUnit, op.ElapsedDigits, op.ElapsedDecimals,
                                settings.DecimalSeparator, out))
          return fill();
        break;
      case TOpKind::DatePart: {
        // Negative serials: the 1904 system shows the date of |x| after a minus sign, the 1900
        // system has no such dates.
        double dateTime;
        TDateTimeFields fields;
        const double serial = context.Dates1904 ? std::fabs(x) : x;
        // The fields come from the date functions' calendar: 0 January and 29 February 1900 of the
        // 1900 system show as those days.
        if ((!context.Dates1904 && x < 0) || !TrySerialToDateTime(context.Dates1904, serial, dateTime) ||
            !TryDecodeSerial(context.Dates1904, serial, dateTime, fields, op.Date->RoundingMs())) {
          return fill();
        }
        if (!op.Date->Render(fields, dateTime, NamesFor(*op.Date, settings), settings, ElapsedClock(x, context), out))
          return fill();
        break;
      }
      case TOpKind::Digits:
        if (!op.Digits->Render(x, settings, out, fillAt < 0 ? &fillAt : nullptr)) {
          replaceAll(ErrorCodeText(36));  // "#NUM!"
          return;
        }
        break;
      // General inside a section has the digits a cell of the general format shows
      // (1131.2857142857 is "1131.285714"), not every digit of the value.
      case TOpKind::ValueText:
        AppendGeneralNumberText(x, settings.DecimalSeparator, kGeneralNumberWidth, out);
        break;
      case TOpKind::General:
        AppendGeneralNumberText(std::fabs(x), settings.DecimalSeparator, kGeneralNumberWidth, out);
        break;
      case TOpKind::ReplaceWithGeneral:
        out.resize(start);
        fillAt = -1;
        AppendGeneralNumberText(std::fabs(x), settings.DecimalSeparator, kGeneralNumberWidth, out);
        break;
    }
  }
  const bool datePartRendered = HasDate || HasTime;
  if (x < 0 && !signFlag && !InsertsValue && !(datePartRendered && !context.Dates1904)) {
    out.insert(start, 1, u'-');
    if (fillAt >= 0) ++fillAt;
  }
}

// ---- text sections ------------------------------------------------------------------------------

struct TCompiledNumberFormat::TTextSection {
  TSectionColor Color;
  bool PlainText = false;  // the value's own text, unchanged
  std::vector<TOp> Ops;    // literals, fill characters, and ValueText for "@"

  void Compile(std::u16string_view s) {
    const size_t n = s.size();
    size_t pos = ReadSectionColor(s, Color);
    std::u16string text;
    while (pos < n) {
      const size_t passStart = pos;
      if (s[pos] == u'[') pos = SkipBracket(s, pos, *this);
      // A fill character fills a text's cell as a number's ("@*." leads the eye to the cell's edge).
      pos = ReadFillOp(s, pos, Ops);
      if (pos < n) {
        text.clear();
        pos = ReadLiteral(s, pos, text);
        AddLiteral(text);
      }
      if (pos < n && s[pos] == u'@') {
        TOp op;
        op.Kind = TOpKind::ValueText;
        Ops.push_back(std::move(op));
        ++pos;
      }
      if (pos == passStart) {
        Ops.clear();
        PlainText = true;
        return;
      }
    }
  }

  void AddLiteral(std::u16string_view text) { AddLiteralOp(Ops, text); }
};

// ---- the compiled format ------------------------------------------------------------------------

TCompiledNumberFormat::TCompiledNumberFormat(std::u16string_view code) : sections_(code) {
  for (int32_t i = 0; i < sections_.Count(); ++i) {
    const std::u16string& text = sections_.Section(i).Text;
    const std::u16string upper = UpperAscii(text);
    TSystemFormat system = TSystemFormat::None;
    if (upper.find(u"[$-F800]") != std::u16string::npos)
      system = TSystemFormat::LongDate;
    else if (upper.find(u"[$-F400]") != std::u16string::npos)
      system = TSystemFormat::LongTime;
    systemFormats_.push_back(system);
    auto section = std::make_unique<TSection>();
    if (system == TSystemFormat::None) section->Compile(text);
    compiled_.push_back(std::move(section));
  }
  // The section that formats text values.
  auto textSection = std::make_unique<TTextSection>();
  if (sections_.Count() >= 4) {
    textSection->Compile(sections_.Section(3).Text);
  } else if (sections_.Count() > 0) {
    const std::u16string& first = sections_.Section(0).Text;
    if (first.find(u'@') != std::u16string::npos) {
      textSection->Compile(first);
    } else {
      // Only a colour alone, or a colour and "General", colours a text value.
      textSection->PlainText = true;
      TSectionColor color;
      const size_t end = ReadSectionColor(first, color);
      if (end > 0 && (end == first.size() || EqualsIgnoreCase(std::u16string_view(first).substr(end), u"GENERAL")))
        textSection->Color = color;
    }
  } else {
    textSection->PlainText = true;
  }
  textSection_ = std::move(textSection);
  oneSection_ = sections_.Count() == 1 && sections_.Section(0).ConditionPos == 0 &&
                systemFormats_[0] == TSystemFormat::None && !sections_.Section(0).Text.empty();
}

TCompiledNumberFormat::~TCompiledNumberFormat() = default;

namespace {

// Codes longer than any a spreadsheet program writes are compiled for the call alone, so that a
// hostile file cannot fill the cache with huge codes.
constexpr size_t kLongestCachedCode = 1024;

// This thread's compiled form of a code no longer than kLongestCachedCode. Workbooks use a few dozen
// distinct codes; a hostile file with very many only costs recompiling. Looked up by the code's view
// (no copy of it per cell shown).
const std::shared_ptr<const TCompiledNumberFormat>& CachedForm(std::u16string_view code) {
  struct TCodeHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>()(text); }
  };
  thread_local std::unordered_map<std::u16string, std::shared_ptr<const TCompiledNumberFormat>, TCodeHash,
                                  std::equal_to<>>
      cache;
  auto it = cache.find(code);
  if (it != cache.end()) return it->second;
  if (cache.size() >= 4096) cache.clear();
  return cache.emplace(std::u16string(code), std::make_shared<const TCompiledNumberFormat>(code)).first->second;
}

}  // namespace

const TCompiledNumberFormat& TCompiledNumberFormat::Get(std::u16string_view code) {
  if (code.size() > kLongestCachedCode) {
    thread_local std::shared_ptr<const TCompiledNumberFormat> oversized;
    oversized = std::make_shared<const TCompiledNumberFormat>(code);
    return *oversized;
  }
  return *CachedForm(code);
}

std::shared_ptr<const TCompiledNumberFormat> TCompiledNumberFormat::Share(std::u16string_view code) {
  if (code.size() > kLongestCachedCode) return std::make_shared<const TCompiledNumberFormat>(code);
  return CachedForm(code);
}

std::u16string TCompiledNumberFormat::SystemDateTimeText(TSystemFormat system, double dateTime,
                                                         const TRegionalSettings& settings) {
  return FormatDateTimePattern(dateTime,
                               system == TSystemFormat::LongDate ? settings.LongDateFormat : settings.LongTimeFormat,
                               settings);
}

void TCompiledNumberFormat::RenderSection(int32_t index, double x, bool signFlag, const TNumberFormatContext& context,
                                          TFormattedValue& result) const {
  const TSystemFormat system = systemFormats_[static_cast<size_t>(index)];
  if (system != TSystemFormat::None) {
    // The system's long date or long time; the rest of the section is ignored.
    (system == TSystemFormat::LongDate ? result.HasDate : result.HasTime) = true;
    double dateTime;
    if (TrySerialToDateTime(context.Dates1904, x, dateTime))
      result.Text = SystemDateTimeText(system, dateTime, *context.Settings);
    else
      result.Text.assign(kNoRoom);
    return;
  }
  // A chosen section with no text shows nothing, not even a minus sign.
  if (sections_.Section(index).Text.empty()) return;
  RenderCompiled(*compiled_[static_cast<size_t>(index)], x, signFlag, context, result);
}

void TCompiledNumberFormat::RenderCompiled(const TSection& section, double x, bool signFlag,
                                           const TNumberFormatContext& context, TFormattedValue& result) {
  ApplyColor(section.Color, context, result);
  result.HasDate = section.HasDate;
  result.HasTime = section.HasTime;
  section.Render(x, signFlag, context, result.Text, result.FillAt);
}

void TCompiledNumberFormat::FormatNumber(double x, const TNumberFormatContext& context, TFormattedValue& result) const {
  result.Text.clear();
  // One compiled section takes every number (the common "#,##0.00", "dd.mm.yyyy").
  if (oneSection_) return RenderCompiled(*compiled_[0], x, false, context, result);
  int32_t index = 0;
  bool signFlag = false;
  // A value that no section's condition takes ("[<10]0" for 10) is shown with the general format,
  // as a spreadsheet program shows it in a cell and TEXT returns it.
  if (!sections_.SectionIndexFor(x, index, signFlag)) {
    AppendGeneralNumberText(x, context.Settings->DecimalSeparator, kGeneralNumberWidth, result.Text);
    return;
  }
  RenderSection(index, x, signFlag, context, result);
}

void TCompiledNumberFormat::FormatDateTime(double dateTime, const TNumberFormatContext& context,
                                           TFormattedValue& result) const {
  result.Text.clear();
  double serial;
  int32_t index = 0;
  bool signFlag = false;
  if (!TryDateTimeToSerial(context.Dates1904, dateTime, serial)) {
    result.Text.assign(kNoRoom);
    return;
  }
  if (!sections_.SectionIndexFor(serial, index, signFlag)) {
    result.Text = GeneralNumberText(serial, context.Settings->DecimalSeparator);
    return;
  }
  const TSystemFormat system = systemFormats_[static_cast<size_t>(index)];
  if (system != TSystemFormat::None) {
    (system == TSystemFormat::LongDate ? result.HasDate : result.HasTime) = true;
    result.Text = SystemDateTimeText(system, dateTime, *context.Settings);
    return;
  }
  if (serial < 0 && !context.Dates1904) {
    result.Text.assign(kNoRoom);
    return;
  }
  // A negative serial of the 1904 system: the date of the absolute value after a minus sign.
  RenderSection(index, std::fabs(serial), signFlag, context, result);
  if (serial < 0) {
    result.Text.insert(0, 1, u'-');
    if (result.FillAt >= 0) ++result.FillAt;
  }
}

void TCompiledNumberFormat::FormatText(std::u16string_view plainText, const TNumberFormatContext& context,
                                       TFormattedValue& result) const {
  const TTextSection& section = *textSection_;
  ApplyColor(section.Color, context, result);
  result.Text.clear();
  result.FillAt = -1;
  if (section.PlainText) {
    result.Text.assign(plainText);
    return;
  }
  for (const TOp& op : section.Ops) {
    if (op.Kind == TOpKind::Fill && result.FillAt < 0) result.FillAt = static_cast<int32_t>(result.Text.size());
    if (op.Kind == TOpKind::ValueText)
      result.Text += plainText;
    else
      result.Text += op.Text;
  }
}

}  // namespace Vexilo
