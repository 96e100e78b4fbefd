// Reading a locale's regional settings from ICU.
#include <memory>
#include <string>

#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>

#include "Core/text/FormatSettings.h"

namespace Vexilo {

namespace {

std::u16string ToU16(const icu::UnicodeString& text) {
  return std::u16string(text.getBuffer(), text.getBuffer() + text.length());
}

bool IsSpaceLike(char16_t c) { return c == u' ' || c == 0x00A0 || c == 0x202F; }
bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

std::u16string Repeat(char16_t c, size_t count) { return std::u16string(count, c); }

enum class TYearStyle { AsIcu, FourDigits };

// ICU's pattern letters in the engine's: "yyyy"/"yy" years, "M".."MMMM" months, "d"/"dd" days,
// "ddd"/"dddd" weekdays, "h"/"hh" hours (12- or 24-hour by the presence of "AMPM"), "mm", "ss",
// "AMPM". Quoted text becomes double-quoted; eras and zones are dropped; ICU's narrow and
// no-break spaces become plain spaces.
std::u16string EnginePattern(std::u16string_view p, TYearStyle years) {
  std::u16string out;
  size_t i = 0;
  while (i < p.size()) {
    const char16_t c = p[i];
    if (c == u'\'') {
      const size_t close = p.find(u'\'', i + 1);
      const size_t end = close == std::u16string::npos ? p.size() : close;
      if (end == i + 1) {
        out += u'\'';  // '' is a quote
      } else {
        out += u'"';
        out += p.substr(i + 1, end - i - 1);
        out += u'"';
      }
      i = end + 1;
      continue;
    }
    if (!IsAsciiLetter(c)) {
      out += IsSpaceLike(c) ? u' ' : c;
      ++i;
      continue;
    }
    size_t run = 1;
    while (i + run < p.size() && p[i + run] == c) ++run;
    i += run;
    switch (c) {
      case u'y': case u'Y': case u'u':
        out += (run == 2 && years == TYearStyle::AsIcu) ? u"yy" : u"yyyy";
        break;
      case u'M': case u'L':
        out += Repeat(u'M', run > 4 ? 4 : run);
        break;
      case u'd':
        out += Repeat(u'd', run > 2 ? 2 : run);
        break;
      case u'E': case u'c': case u'e':
        out += run >= 4 ? u"dddd" : u"ddd";
        break;
      case u'H': case u'h': case u'k': case u'K':
        out += Repeat(u'h', run > 2 ? 2 : run);
        break;
      case u'm': case u's':
        out += Repeat(c, run > 2 ? 2 : run);
        break;
      case u'a': case u'b': case u'B':
        out += u"AMPM";
        break;
      default:
        break;  // eras, zones, fractions of seconds: not part of the engine's patterns
    }
  }
  // Dropped fields can leave separators at either end ("EEEE, d. MMMM y G").
  while (!out.empty() && out.back() == u' ') out.pop_back();
  return out;
}

// The first character that is neither a letter nor a space nor a quote, or the fallback.
char16_t FirstSeparator(std::u16string_view pattern, char16_t fallback) {
  for (char16_t c : pattern) {
    if (!IsAsciiLetter(c) && c != u' ' && c != u'"' && c != u'\'') return c;
  }
  return fallback;
}

std::u16string PatternOf(const icu::DateFormat* format) {
  const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(format);
  if (simple == nullptr) return {};
  icu::UnicodeString pattern;
  simple->toPattern(pattern);
  return ToU16(pattern);
}

std::u16string IcuPattern(icu::DateFormat::EStyle dateStyle, icu::DateFormat::EStyle timeStyle,
                          const icu::Locale& locale) {
  std::unique_ptr<icu::DateFormat> format;
  if (timeStyle == icu::DateFormat::kNone) {
    format.reset(icu::DateFormat::createDateInstance(dateStyle, locale));
  } else {
    format.reset(icu::DateFormat::createTimeInstance(timeStyle, locale));
  }
  return PatternOf(format.get());
}

// The shape of a currency pattern: "$" the symbol, "n" the number, "-" "(" ")" the sign, " " a space.
std::u16string CurrencyShape(std::u16string_view pattern) {
  std::u16string shape;
  bool inNumber = false;
  for (char16_t c : pattern) {
    const bool numberChar = c == u'#' || c == u'0' || c == u',' || c == u'.' || (c >= u'1' && c <= u'9');
    if (numberChar) {
      if (!inNumber) shape += u'n';
      inNumber = true;
      continue;
    }
    inNumber = false;
    if (c == 0x00A4) {
      shape += u'$';
    } else if (c == u'-' || c == u'(' || c == u')') {
      shape += c;
    } else if (IsSpaceLike(c)) {
      shape += u' ';
    }
  }
  return shape;
}

void ReadCurrencyPatterns(const icu::Locale& locale, TRegionalSettings& s) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> currency(icu::NumberFormat::createCurrencyInstance(locale, status));
  const auto* decimal = dynamic_cast<const icu::DecimalFormat*>(currency.get());
  if (U_FAILURE(status) || decimal == nullptr) return;
  s.CurrencyDecimals = static_cast<uint8_t>(decimal->getMaximumFractionDigits());
  icu::UnicodeString icuPattern;
  decimal->toPattern(icuPattern);
  const std::u16string pattern = ToU16(icuPattern);
  const size_t semicolon = pattern.find(u';');
  const std::u16string positive = CurrencyShape(pattern.substr(0, semicolon));
  const std::u16string negative = semicolon == std::u16string::npos ? u"-" + positive
                                                                    : CurrencyShape(pattern.substr(semicolon + 1));
  static constexpr std::u16string_view PositiveShapes[] = {u"$n", u"n$", u"$ n", u"n $"};
  for (uint8_t i = 0; i < std::size(PositiveShapes); ++i) {
    if (positive == PositiveShapes[i]) s.CurrencyFormat = i;
  }
  // The operating system's numbering of the negative currency patterns.
  static constexpr std::u16string_view NegativeShapes[] = {
      u"($n)", u"-$n",  u"$-n",  u"$n-",  u"(n$)",  u"-n$",  u"n-$",   u"n$-",
      u"-n $", u"-$ n", u"n $-", u"$ n-", u"$ -n", u"n- $", u"($ n)", u"(n $)"};
  static constexpr uint8_t NegativeForPositive[] = {1, 5, 9, 8};
  s.NegCurrFormat = NegativeForPositive[s.CurrencyFormat];
  for (uint8_t i = 0; i < std::size(NegativeShapes); ++i) {
    if (negative == NegativeShapes[i]) s.NegCurrFormat = i;
  }
}

// ICU returns each name array with its length; first skips leading entries (the weekday arrays
// start at index 1 with Sunday).
template <size_t N>
void CopyNames(const icu::UnicodeString* names, int32_t count, int32_t first, std::array<std::u16string, N>& out) {
  for (size_t i = 0; i < N; ++i) {
    const int32_t index = first + static_cast<int32_t>(i);
    out[i] = index < count ? ToU16(names[index]) : std::u16string();
  }
}

void ReadNamesAndDesignators(const icu::Locale& locale, TRegionalSettings& s) {
  UErrorCode status = U_ZERO_ERROR;
  icu::DateFormatSymbols symbols(locale, status);
  if (U_FAILURE(status)) return;
  using Symbols = icu::DateFormatSymbols;
  int32_t count = 0;
  const icu::UnicodeString* names = symbols.getMonths(count, Symbols::FORMAT, Symbols::ABBREVIATED);
  CopyNames(names, count, 0, s.ShortMonthNames);
  names = symbols.getMonths(count, Symbols::FORMAT, Symbols::WIDE);
  CopyNames(names, count, 0, s.LongMonthNames);
  names = symbols.getWeekdays(count, Symbols::FORMAT, Symbols::ABBREVIATED);
  CopyNames(names, count, 1, s.ShortDayNames);
  names = symbols.getWeekdays(count, Symbols::FORMAT, Symbols::WIDE);
  CopyNames(names, count, 1, s.LongDayNames);
  const icu::UnicodeString* amPm = symbols.getAmPmStrings(count);
  if (count >= 2) {
    s.TimeAMString = ToU16(amPm[0]);
    s.TimePMString = ToU16(amPm[1]);
  }
}

char16_t FirstUnit(const icu::UnicodeString& text, char16_t fallback) {
  return text.length() > 0 ? text.charAt(0) : fallback;
}

TRegionalSettings SettingsOfLocale(const icu::Locale& locale) {
  TRegionalSettings s = InitInvariantFormatSettings();
  UErrorCode status = U_ZERO_ERROR;
  const icu::DecimalFormatSymbols numbers(locale, status);
  if (U_SUCCESS(status)) {
    using Symbols = icu::DecimalFormatSymbols;
    s.DecimalSeparator = FirstUnit(numbers.getSymbol(Symbols::kDecimalSeparatorSymbol), u'.');
    s.ThousandSeparator = FirstUnit(numbers.getSymbol(Symbols::kGroupingSeparatorSymbol), u',');
    s.CurrencyString = ToU16(numbers.getSymbol(Symbols::kCurrencySymbol));
  }
  // ICU has no list separator; the operating systems use ";" where "," is the decimal separator.
  s.ListSeparator = s.DecimalSeparator == u',' ? u';' : u',';
  ReadCurrencyPatterns(locale, s);

  using Style = icu::DateFormat::EStyle;
  // Short dates show four-digit years, as the operating systems' defaults for these locales do.
  s.ShortDateFormat = EnginePattern(IcuPattern(Style::kShort, Style::kNone, locale), TYearStyle::FourDigits);
  s.LongDateFormat = EnginePattern(IcuPattern(Style::kFull, Style::kNone, locale), TYearStyle::AsIcu);
  s.ShortTimeFormat = EnginePattern(IcuPattern(Style::kNone, Style::kShort, locale), TYearStyle::AsIcu);
  s.LongTimeFormat = EnginePattern(IcuPattern(Style::kNone, Style::kMedium, locale), TYearStyle::AsIcu);
  s.DateSeparator = FirstSeparator(s.ShortDateFormat, u'/');
  s.TimeSeparator = FirstSeparator(s.ShortTimeFormat, u':');
  ReadNamesAndDesignators(locale, s);
  s.TwoDigitYearCenturyWindow = 50;
  return s;
}

}  // namespace

TRegionalSettings RegionalSettingsForLocale(std::string_view localeName) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(icu::StringPiece(localeName.data(), localeName.size()), status);
  if (U_FAILURE(status)) locale = icu::Locale::getRoot();
  return SettingsOfLocale(locale);
}

TRegionalSettings DefaultLocaleSettings() {
  // The default locale's tag read back names the same locale, but reading back the tag of the C
  // locale ("en-US-u-va-posix") loads ICU's whole table of extension keys and types first, which takes
  // longer than the rest: the locale is used as it is. Only a locale that has no tag takes DefaultLocaleName's
  // stand-in.
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale& locale = icu::Locale::getDefault();
  (void)locale.toLanguageTag<std::string>(status);
  if (U_FAILURE(status)) return RegionalSettingsForLocale(DefaultLocaleName());
  return SettingsOfLocale(locale);
}

std::string DefaultLocaleName() {
  UErrorCode status = U_ZERO_ERROR;
  const std::string tag = icu::Locale::getDefault().toLanguageTag<std::string>(status);
  return U_SUCCESS(status) ? tag : std::string("en-US");
}

}  // namespace Vexilo
