#include "Core/numberformat/DigitTemplate.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

#include "Core/text/DigitPairs.h"
#include "Core/text/FloatText.h"
#include "Core/text/FormatSettings.h"
#include "Core/text/LocaleIds.h"

namespace Vexilo {

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Characters taken as a whole after "\", "*": one code unit, or a surrogate pair.
size_t CharLength(std::u16string_view text, size_t i) {
  return i + 1 < text.size() && IsHighSurrogate(text[i]) ? 2 : 1;
}

bool IsBlank(std::u16string_view text) {
  for (char16_t c : text)
    if (c != u' ') return false;
  return true;
}

int32_t FloorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

// The decimal digits of a non-negative value: Text[0] stands for 10^Exponent, Text[1] for
// 10^(Exponent-1) and so on; no trailing zeros; Length 0 is the value 0.
struct TDigitTemplate::TDigits {
  std::array<char, 24> Text{};
  int32_t Length = 0;
  int32_t Exponent = 0;

  // v correctly rounded to 15 significant digits: a number is never shown with more.
  static TDigits Of(double v) {
    TDigits d;
    if (!(v > 0)) return d;
    if (OfShortDecimal(v, d)) return d;
    char buffer[40];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 14);
    if (ec != std::errc()) return d;
    const char* p = buffer;
    const char* e = std::find(buffer, end, 'e');
    for (; p < e; ++p)
      if (*p != '.') d.Text[static_cast<size_t>(d.Length++)] = *p;
    std::from_chars(e + 1 + (e[1] == '+'), end, d.Exponent);
    d.StripZeros();
    return d;
  }

  // A short decimal's digits are v's fifteen-digit rounding as they stand.
  static bool OfShortDecimal(double v, TDigits& d) {
    d.Length = ShortDecimalDigits(v, d.Text.data(), d.Exponent);
    return d.Length > 0;
  }

  // The digits of a whole number as they are (the exponent of a scientific code).
  static TDigits OfInteger(int32_t n) {
    TDigits d;
    char buffer[16];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, n);
    (void)ec;
    for (const char* p = buffer; p < end; ++p) d.Text[static_cast<size_t>(d.Length++)] = *p;
    d.Exponent = d.Length - 1;
    return d;
  }

  void StripZeros() {
    while (Length > 0 && Text[static_cast<size_t>(Length - 1)] == '0') --Length;
    if (Length == 0) Exponent = 0;
  }

  // Rounds to the power 10^limit, halves away from zero.
  void RoundTo(int32_t limit) {
    if (Length == 0) return;
    const int32_t keep = Exponent - limit + 1;
    if (keep >= Length) return;
    if (keep < 0) {
      Length = 0;
      Exponent = 0;
      return;
    }
    const bool up = Text[static_cast<size_t>(keep)] >= '5';
    Length = keep;
    if (up) {
      int32_t i = keep - 1;
      while (i >= 0 && Text[static_cast<size_t>(i)] == '9') Text[static_cast<size_t>(i--)] = '0';
      if (i >= 0) {
        ++Text[static_cast<size_t>(i)];
      } else {
        // Carry past the first digit: 9.99 becomes 10.0.
        Text[0] = '1';
        Length = 1;
        ++Exponent;
        if (keep == 0) Exponent = limit;
      }
    }
    StripZeros();
  }

  char Digit(int32_t power) const {
    const int32_t index = Exponent - power;
    return index >= 0 && index < Length ? Text[static_cast<size_t>(index)] : '0';
  }

  // Whether the digit of placeholder power p (shifted by shift) is shown by "#" and "?": integer
  // places from the first digit on, decimal places up to the last digit that is not zero.
  bool Significant(int32_t p, int32_t shift) const {
    if (Length == 0) return false;
    const int32_t power = p + shift;
    return p >= 0 ? power <= Exponent : power >= Exponent - (Length - 1);
  }
};

struct TDigitTemplate::TFraction {
  bool HasWhole = false;
  // With a whole number: the characters between its last placeholder and the numerator, and the
  // width of the fraction part from there to the end of the denominator, which a fraction that
  // rounds to nothing leaves blank ("# ?/?" of 5 is "5" and four spaces).
  size_t WholeTailLength = 0;
  size_t BlankWidth = 0;
  bool WholeTailBlank = false;  // those characters are spaces only ("# ?/?")
  // A "?" in the whole number or the numerator: a whole number that shows no digit leaves the
  // literal text after it as spaces ("|#\:?=/=#|" of 0.75 is "| 3=/=4|").
  bool WholeTailKeepsRoom = false;
  // A "?" anywhere in the whole number, the numerator or the denominator: a fraction part that
  // rounds to nothing stays as wide as it is written, as spaces ("|#\:#=/=?|" of 0 is "|0      |"),
  // where without one the whole number stands alone ("|#\:#=/=#|" of 0 is "|0|").
  bool FractionKeepsWidth = false;
  bool WholeKeepsRoom = false;  // a "?" among the whole number's placeholders
  bool WholeShowsZero = false;  // a "0" among the whole number's placeholders
  bool NumeratorShowsZero = false;
  double FixedDenominator = -1;
  int32_t DenominatorDigits = 0;
  std::unique_ptr<TDigitTemplate> Whole;
  // The whole number's piece with its units placeholder made a "0": a whole number shown alone has
  // at least its units digit ("# ?/?" of 0.001 is "0" and four spaces).
  std::unique_ptr<TDigitTemplate> WholeZero;
  std::unique_ptr<TDigitTemplate> Numerator;
  // Without a whole number, the numerator's piece with its units placeholder made a "0": a zero
  // numerator among other text shows its digit ("|#_#/#|" of 0 is "|0 /1|").
  std::unique_ptr<TDigitTemplate> NumeratorZero;
  std::unique_ptr<TDigitTemplate> Denominator;
  std::unique_ptr<TDigitTemplate> After;
};

TDigitTemplate::TDigitTemplate(std::u16string_view section, size_t start, bool allowFraction) {
  Scan(section, start, allowFraction);
}

TDigitTemplate::~TDigitTemplate() = default;
TDigitTemplate::TDigitTemplate(TDigitTemplate&&) noexcept = default;
TDigitTemplate& TDigitTemplate::operator=(TDigitTemplate&&) noexcept = default;

void TDigitTemplate::Scan(std::u16string_view s, size_t start, bool allowFraction) {
  const size_t length = s.size();
  auto push = [this](char16_t c, TChar kind = TChar::Text) {
    template_.push_back(c);
    kinds_.push_back(kind);
  };
  auto pushText = [&](std::u16string_view text) {
    for (char16_t c : text) push(c);
  };
  TRun* current = &mantissa_;
  // The commas among the mantissa's placeholders: how many placeholders stand before each, and
  // whether it stands before the decimal point.
  struct TComma {
    int32_t PlaceholdersBefore;
    bool BeforePoint;
  };
  std::vector<TComma> commas;
  // Where the pieces of a fraction lie in the section text.
  int64_t slashPos = -1, numFirst = -1, numLast = -1, denFirst = -1, denLast = -1, wholeLast = -1;
  // The same places in the template: after the whole number's last placeholder, the numerator's
  // first placeholder, after the denominator.
  size_t wholeEndT = 0, numFirstT = 0, denEndT = 0, lastPlaceholderT = 0;
  bool hasWhole = false, denominatorClosed = false;
  double fixedDenominator = -1;
  std::u16string currency;
  uint16_t lcid;
  bool hasLcid;

  size_t i = start;
  while (i < length) {
    const char16_t c = s[i];
    // A currency and locale bracket: its currency text is shown; the locale changes no separator.
    if (ReadLocaleBracket(s, i, currency, lcid, hasLcid)) {
      pushText(currency);
      continue;
    }
    if (slashPos >= 0 && denFirst < 0 && c >= u'1' && c <= u'9' && allowFraction) {
      size_t j = i;
      double value = 0;
      while (j < length && j - i < 15 && s[j] >= u'0' && s[j] <= u'9') value = value * 10 + (s[j++] - u'0');
      denFirst = static_cast<int64_t>(i);
      denLast = static_cast<int64_t>(j);
      fixedDenominator = value;
      pushText(s.substr(i, j - i));
      denEndT = template_.size();
      i = j;
      continue;
    }
    switch (c) {
      case u'"': {
        const size_t close = s.find(u'"', i + 1);
        const size_t end = close == std::u16string_view::npos ? length : close;
        pushText(s.substr(i + 1, end - i - 1));
        i = end + 1;
        continue;
      }
      case u'#':
      case u'0':
      case u'?': {
        const size_t t = template_.size();
        current->Positions.push_back(static_cast<int32_t>(t));
        push(c, TChar::Placeholder);
        const int64_t pos = static_cast<int64_t>(i);
        if (current == &mantissa_ && slashPos < 0) {
          // Any text between placeholders parts a whole number from the numerator, a space ("# ?/?")
          // as any other ("#\:#/#", "#-#/#", "#\" \"#/#").
          if (numLast >= 0 && pos != numLast + 1) {
            hasWhole = true;
            wholeLast = numLast;
            numFirst = pos;
            wholeEndT = lastPlaceholderT + 1;
            numFirstT = t;
          } else if (numFirst < 0) {
            numFirst = pos;
          }
          numLast = pos;
          lastPlaceholderT = t;
        } else if (current == &mantissa_ && fixedDenominator < 0) {
          if (denFirst < 0) {
            denFirst = denLast = pos;
            denEndT = t + 1;
          } else if (!denominatorClosed && pos == denLast + 1) {
            denLast = pos;
            denEndT = t + 1;
          } else {
            denominatorClosed = true;
          }
        }
        break;
      }
      case u'%':
        ++percentCount_;
        push(c);
        break;
      case u'*':   // the next character once; the cell's width is filled with it where it is shown
      case u'\\':  // the next character as it is
        if (c == u'*' && fillPos_ < 0 && i + 1 < length) fillPos_ = static_cast<int32_t>(template_.size());
        if (i + 1 < length) {
          const size_t n = CharLength(s, i + 1);
          pushText(s.substr(i + 1, n));
          i += n;
        }
        break;
      case u',':
        // Before any placeholder a comma is plain text (",#" shows ",1234567"); in the exponent
        // it means nothing.
        if (current == &mantissa_ && mantissa_.Positions.empty())
          push(c);
        else if (current == &mantissa_)
          commas.push_back({static_cast<int32_t>(mantissa_.Positions.size()), mantissa_.IntegerCount < 0});
        break;
      case u'.':
        if (current->IntegerCount < 0) {
          current->IntegerCount = static_cast<int32_t>(current->Positions.size());
          current->DecimalPos = static_cast<int32_t>(template_.size());
        }
        push(c, TChar::DecimalSeparator);
        break;
      case u'/':
        push(c);
        if (slashPos < 0 && current == &mantissa_) slashPos = static_cast<int64_t>(i);
        break;
      case u'E':
      case u'e':
        if (i + 1 >= length) break;  // an "E" at the very end is dropped
        if (exponentPos_ >= 0) {
          push(c);
          break;
        }
        exponentPos_ = static_cast<int32_t>(template_.size());
        exponentMinusOnly_ = s[i + 1] == u'-';
        current = &exponent_;
        push(c);
        ++i;  // the sign
        break;
      case u'_':
        push(u' ');
        ++i;
        break;
      default:
        push(c);
        break;
    }
    ++i;
  }

  if (mantissa_.IntegerCount < 0) {
    mantissa_.IntegerCount = static_cast<int32_t>(mantissa_.Positions.size());
    mantissa_.DecimalPos = exponentPos_ >= 0 ? std::max(0, exponentPos_ - 1) : static_cast<int32_t>(template_.size());
  }
  if (exponent_.IntegerCount < 0) {
    exponent_.IntegerCount = static_cast<int32_t>(exponent_.Positions.size());
    exponent_.DecimalPos = static_cast<int32_t>(template_.size());
  }

  // A comma with an integer placeholder after it groups ("#,#" shows 1234567 as "1,234,567"); a
  // blank "?" before it keeps a space for the separator where one stands ("?,???" keeps its
  // width). A comma after the last
  // integer placeholder scales by 1000, before the decimal point as after the last placeholder
  // ("#,.#," shows 1234567 as "1.2"); one between decimal placeholders groups.
  const int32_t placeholders = static_cast<int32_t>(mantissa_.Positions.size());
  for (const TComma& comma : commas) {
    const bool scales = comma.PlaceholdersBefore >= mantissa_.IntegerCount &&
                        (comma.BeforePoint || comma.PlaceholdersBefore == placeholders);
    if (scales) {
      ++thousandsDivisions_;
      continue;
    }
    grouping_ = true;
    const int32_t before = comma.PlaceholdersBefore - 1;
    if (comma.PlaceholdersBefore < mantissa_.IntegerCount &&
        template_[static_cast<size_t>(mantissa_.Positions[static_cast<size_t>(before)])] == u'?')
      spaceAfterBlank_.push_back(before);
  }
  FindPlainLayout();

  if (!allowFraction || slashPos < 0 || numFirst < 0 || denFirst < 0 || exponentPos_ >= 0) return;
  auto fraction = std::make_unique<TFraction>();
  const auto piece = [&](int64_t from, int64_t to) {
    return std::u16string(s.substr(static_cast<size_t>(from), static_cast<size_t>(std::max<int64_t>(0, to - from))));
  };
  const int64_t sectionEnd = static_cast<int64_t>(length);
  fraction->HasWhole = hasWhole;
  fraction->FixedDenominator = fixedDenominator;
  if (hasWhole) {
    fraction->WholeTailLength = numFirstT - wholeEndT;
    fraction->BlankWidth = denEndT - wholeEndT;
    fraction->WholeTailBlank = IsBlank(std::u16string_view(template_).substr(wholeEndT, numFirstT - wholeEndT));
    std::u16string whole = piece(static_cast<int64_t>(start), numFirst);
    fraction->Whole = std::make_unique<TDigitTemplate>(whole, 0, false);
    fraction->WholeShowsZero = fraction->Whole->HasPlaceholder(u'0');
    whole[static_cast<size_t>(wholeLast) - start] = u'0';
    fraction->WholeZero = std::make_unique<TDigitTemplate>(whole, 0, false);
  }
  const int64_t numeratorStart = hasWhole ? numFirst : static_cast<int64_t>(start);
  std::u16string numerator = piece(numeratorStart, slashPos);
  fraction->Numerator = std::make_unique<TDigitTemplate>(numerator, 0, false);
  if (!hasWhole) {
    numerator[static_cast<size_t>(numLast - numeratorStart)] = u'0';
    fraction->NumeratorZero = std::make_unique<TDigitTemplate>(numerator, 0, false);
  }
  fraction->NumeratorShowsZero = fraction->Numerator->HasPlaceholder(u'0');
  if (hasWhole) {
    fraction->WholeKeepsRoom = fraction->Whole->HasPlaceholder(u'?');
    fraction->WholeTailKeepsRoom = fraction->WholeKeepsRoom || fraction->Numerator->HasPlaceholder(u'?');
  }
  std::u16string after = u"#";
  if (fixedDenominator >= 0) {
    fraction->Denominator = std::make_unique<TDigitTemplate>(piece(slashPos + 1, denFirst) + u"#", 0, false);
    after += piece(denLast, sectionEnd);
  } else {
    fraction->DenominatorDigits = static_cast<int32_t>(std::min<int64_t>(denLast - denFirst + 1, 15));
    fraction->Denominator = std::make_unique<TDigitTemplate>(piece(slashPos + 1, denLast + 1), 0, false);
    after += piece(denLast + 1, sectionEnd);
  }
  fraction->After = std::make_unique<TDigitTemplate>(after, 0, false);
  fraction->FractionKeepsWidth = fraction->WholeTailKeepsRoom || fraction->Denominator->HasPlaceholder(u'?');
  fraction_ = std::move(fraction);
}

bool TDigitTemplate::HasPlaceholder(char16_t placeholder) const {
  return std::any_of(mantissa_.Positions.begin(), mantissa_.Positions.end(),
                     [&](int32_t at) { return template_[static_cast<size_t>(at)] == placeholder; });
}

void TDigitTemplate::FindPlainLayout() {
  if (exponentPos_ >= 0 || mantissa_.Positions.empty()) return;
  const std::vector<int32_t>& positions = mantissa_.Positions;
  const int32_t length = static_cast<int32_t>(template_.size());
  const int32_t point = mantissa_.DecimalPos;
  const bool hasPoint = point < length && kinds_[static_cast<size_t>(point)] == TChar::DecimalSeparator;
  const int32_t first = hasPoint ? std::min(positions.front(), point) : positions.front();
  const int32_t end = (hasPoint ? std::max(positions.back(), point) : positions.back()) + 1;
  for (int32_t j = first; j < end; ++j)
    if (kinds_[static_cast<size_t>(j)] != TChar::Placeholder && !(hasPoint && j == point)) return;
  TPlainLayout layout;
  // "#"s then "0"s before the point, "0"s then "#"s after it.
  for (size_t i = 0; i < positions.size(); ++i) {
    const char16_t c = template_[static_cast<size_t>(positions[i])];
    const bool integer = static_cast<int32_t>(i) < mantissa_.IntegerCount;
    if (c == u'?') return;
    if (integer && c == u'0') {
      ++layout.IntegerZeros;
    } else if (integer && layout.IntegerZeros > 0) {
      return;
    } else if (!integer) {
      if (c == u'0' && layout.Decimals > layout.DecimalZeros) return;
      if (c == u'0') ++layout.DecimalZeros;
      ++layout.Decimals;
    }
  }
  layout.Plain = true;
  layout.DigitsStart = first;
  layout.DigitsEnd = end;
  layout.HasPoint = hasPoint;
  plain_ = layout;
}

void TDigitTemplate::AppendTemplateText(int32_t from, int32_t to, const TRegionalSettings& settings,
                                        char16_t* at) const {
  for (int32_t j = from; j < to; ++j)
    *at++ = kinds_[static_cast<size_t>(j)] == TChar::DecimalSeparator ? settings.DecimalSeparator
                                                                        : template_[static_cast<size_t>(j)];
}

void TDigitTemplate::RenderPlainLayout(const TDigits& digits, const TRegionalSettings& settings,
                                       std::u16string& out) const {
  const TPlainLayout& layout = plain_;
  // The integer digits of the value, at least as many as "0"s ask for; the decimals the "0"s ask
  // for and then those the "#"s show, down to the value's last digit that is not zero.
  const int32_t top = digits.Length > 0 && digits.Exponent >= 0 ? digits.Exponent + 1 : 0;
  const int32_t integers = std::max(top, layout.IntegerZeros);
  const char16_t thousands = settings.ThousandSeparator;
  const bool grouping = grouping_ && thousands != 0;
  const int32_t separators = grouping && integers > 1 ? (integers - 1) / 3 : 0;
  int32_t decimals = layout.DecimalZeros;
  if (digits.Length > 0) {
    const int32_t lowest = digits.Exponent - (digits.Length - 1);
    decimals = std::max(decimals, std::min(layout.Decimals, -lowest));
  }
  const int32_t length = static_cast<int32_t>(template_.size());
  const size_t count = static_cast<size_t>(layout.DigitsStart + integers + separators + (layout.HasPoint ? 1 : 0) +
                                           decimals + length - layout.DigitsEnd);
  // The usual text is written on the stack and appended at once; a longer one in place.
  char16_t local[64];
  const size_t start = out.size();
  if (count > std::size(local)) out.resize(start + count);
  char16_t* const first = count > std::size(local) ? out.data() + start : local;
  char16_t* at = first;
  AppendTemplateText(0, layout.DigitsStart, settings, at);
  at += layout.DigitsStart;
  // Digit k of the text stands for the power Exponent - k; places beyond the digits are zeros.
  const auto digitAt = [&digits](int32_t k) {
    return static_cast<char16_t>(k >= 0 && k < digits.Length ? digits.Text[static_cast<size_t>(k)] : '0');
  };
  int32_t k = digits.Exponent - (integers - 1);
  // A separator follows the digits of the powers 3, 6, 9...: phase counts down to the next one.
  int32_t phase = integers > 0 ? (integers - 1) % 3 : 0;
  for (int32_t p = integers - 1; p >= 0; --p, ++k) {
    *at++ = digitAt(k);
    if (phase-- == 0) {
      if (grouping && p > 0) *at++ = thousands;
      phase = 2;
    }
  }
  if (layout.HasPoint) *at++ = settings.DecimalSeparator;
  k = digits.Exponent + 1;
  for (int32_t p = 0; p < decimals; ++p, ++k) *at++ = digitAt(k);
  AppendTemplateText(layout.DigitsEnd, length, settings, at);
  if (first == local) out.append(local, count);
}

bool TDigitTemplate::RenderPlainWhole(double v, const TRegionalSettings& settings, std::u16string& out) const {
  // Most values shown with a fixed count of decimals have no more decimals than that (prices,
  // amounts): such a value is a whole number of the last decimal's units, whose digits need no
  // rounding.
  uint64_t whole = 0;
  return ShortDecimalWithDecimals(v, plain_.Decimals, whole) && RenderPlainUnits(whole, settings, out);
}

bool TDigitTemplate::RenderPlainUnits(uint64_t whole, const TRegionalSettings& settings, std::u16string& out) const {
  const TPlainLayout& layout = plain_;
  // Written from the right into room for the template, fifteen digits beyond it and separators.
  const size_t length = template_.size();
  char16_t buffer[128];
  if (length + 15 + (length + 15) / 3 + 1 > std::size(buffer)) return false;
  char16_t* const end = buffer + std::size(buffer);
  char16_t* at = end - (length - static_cast<size_t>(layout.DigitsEnd));
  AppendTemplateText(layout.DigitsEnd, static_cast<int32_t>(length), settings, at);
  // The decimals the "0"s ask for, and then those the "#"s show down to the last one not zero.
  int32_t decimals = layout.Decimals;
  while (decimals > layout.DecimalZeros && whole % 10 == 0) {
    whole /= 10;
    --decimals;
  }
  for (int32_t i = 0; i < decimals; ++i) {
    *--at = static_cast<char16_t>(u'0' + whole % 10);
    whole /= 10;
  }
  if (layout.HasPoint) *--at = settings.DecimalSeparator;
  // The integer digits, at least as many as "0"s ask for, a separator before every third: whole
  // groups of three (or pairs, without separators) while more digits follow, then one by one.
  const char16_t thousands = grouping_ ? settings.ThousandSeparator : char16_t(0);
  int32_t written = 0;
  if (thousands != 0) {
    for (; whole >= 1000; whole /= 1000, written += 3) {
      if (written > 0) *--at = thousands;
      const uint32_t group = static_cast<uint32_t>(whole % 1000);
      at = PutDigitPairBefore(at, group % 100);
      *--at = static_cast<char16_t>(u'0' + group / 100);
    }
  } else {
    for (; whole >= 100; whole /= 100, written += 2) at = PutDigitPairBefore(at, static_cast<uint32_t>(whole % 100));
  }
  for (; whole > 0 || written < layout.IntegerZeros; ++written) {
    if (thousands != 0 && written > 0 && written % 3 == 0) *--at = thousands;
    *--at = static_cast<char16_t>(u'0' + whole % 10);
    whole /= 10;
  }
  at -= layout.DigitsStart;
  AppendTemplateText(0, layout.DigitsStart, settings, at);
  out.append(at, static_cast<size_t>(end - at));
  return true;
}

namespace {

// The fraction closest to f whose denominator stays within maxDenominator, as a search of every
// such denominator finds it: the last convergent of f's continued fraction within the bound, or
// the semiconvergent after it with the largest denominator the bound allows, whichever is closer
// (3.14159 with two digits is 3 14/99, where the convergent 1/7 is further off).
void ClosestFraction(double f, double maxDenominator, double& numerator, double& denominator) {
  numerator = 0;
  denominator = 1;
  if (!(f > 0)) return;
  double curN = 1, curD = 0, prevN = 0, prevD = 1;
  double a = f, b = 1;
  for (int32_t step = 0; step < 100; ++step) {
    const double q = std::floor(a / b);
    const double r = a - b * q;
    const double nextD = prevD + curD * q;
    if (nextD > maxDenominator || !std::isfinite(nextD)) {
      const double k = curD > 0 ? std::floor((maxDenominator - prevD) / curD) : 0;
      const double semiN = prevN + curN * k, semiD = prevD + curD * k;
      if (k >= 1 && std::fabs(f - semiN / semiD) < std::fabs(f - curN / curD)) {
        curN = semiN;
        curD = semiD;
      }
      break;
    }
    const double nextN = prevN + curN * q;
    prevN = curN;
    prevD = curD;
    curN = nextN;
    curD = nextD;
    a = b;
    b = r;
    if (r == 0) break;
  }
  if (curD > 0) {
    numerator = curN;
    denominator = curD;
  }
}

}  // namespace

void TDigitTemplate::MarkPlainFill(size_t before, const std::u16string& out, int32_t* fillAt) const {
  if (fillAt == nullptr || fillPos_ < 0) return;
  *fillAt = static_cast<int32_t>(fillPos_ < plain_.DigitsStart ? before + static_cast<size_t>(fillPos_)
                                                                : out.size() - (template_.size() - static_cast<size_t>(fillPos_)));
}

bool TDigitTemplate::Render(double x, const TRegionalSettings& settings, std::u16string& out, int32_t* fillAt) const {
  // The usual code and value ("#,##0.00" of a price) go straight to the plain layout.
  const size_t before = out.size();
  if (plain_.Plain && percentCount_ == 0 && thousandsDivisions_ == 0 && RenderPlainWhole(std::fabs(x), settings, out)) {
    if (fillPos_ >= 0) MarkPlainFill(before, out, fillAt);
    return true;
  }
  // A fraction shows its "*" character once.
  if (!fraction_) return RenderPlain(std::fabs(x), false, settings, out, fillAt);
  double v = std::fabs(x);
  for (int32_t i = 0; i < percentCount_; ++i) v *= 100;
  if (!std::isfinite(v)) return false;
  const TFraction& f = *fraction_;
  double whole = 0, numerator = 0, denominator = 1;
  if (f.FixedDenominator >= 0) {
    denominator = f.FixedDenominator;
    if (f.HasWhole) {
      whole = std::floor(v);
      numerator = std::nearbyint((v - whole) * denominator);
      if (numerator >= denominator) {
        whole += 1;
        numerator -= denominator;
      }
    } else {
      numerator = std::nearbyint(v * denominator);
    }
  } else {
    const double maxDenominator = std::pow(10.0, f.DenominatorDigits) - 1;
    double rest = v;
    if (f.HasWhole) {
      whole = std::floor(v);
      rest = v - whole;
    }
    ClosestFraction(rest, maxDenominator, numerator, denominator);
    // A fraction that comes to a whole one carries into the whole number (5.99 as "# ?/?" is 6).
    if (f.HasWhole && numerator >= denominator) {
      whole += 1;
      numerator = 0;
    }
  }
  std::u16string numeratorText;
  f.Numerator->RenderPlain(numerator, false, settings, numeratorText);
  bool numeratorBlank = IsBlank(numeratorText);
  // A zero numerator that shows no digit: alone it is the fraction's "0" (" 0" for "?/?" of 0); among
  // other text it shows its units digit and the denominator.
  if (!f.HasWhole && numerator == 0 && !numeratorBlank && !f.NumeratorShowsZero) {
    numeratorText.clear();
    f.NumeratorZero->RenderPlain(0, false, settings, numeratorText);
  }
  if (f.HasWhole) {
    // The fraction part is left out where its numerator shows no digit: the whole number stands
    // alone, with at least its units digit. It is followed by blank as wide as the fraction part
    // where a space parts it from the numerator ("# ?/?" of 5 is "5" and four spaces) or a "?"
    // keeps room for digits ("|#\:#=/=?|" of 0 is "|0      |"); parted by other text without a
    // "?", it stands alone ("|#\:#/#|" of 0 is "|0|"). A zero shows its "0" beside a fraction part
    // after spaces, and beside a shown zero fraction where the whole number keeps room
    // ("|?\:0=/=#|" of 0 is "|0:0=/=1|").
    numeratorBlank = numerator == 0 && !f.NumeratorShowsZero;
    const bool zeroShown =
        numeratorBlank || (v == 0 && f.WholeTailBlank) || (whole == 0 && numerator == 0 && f.WholeKeepsRoom);
    const TDigitTemplate& wholePiece = zeroShown ? *f.WholeZero : *f.Whole;
    const size_t mark = out.size();
    wholePiece.RenderPlain(whole, false, settings, out);
    // A whole number that shows no digit takes the text that parts it from the numerator along
    // ("|#\:#/#|" of 0.75 is "|3/4|"), or leaves it as spaces where a "?" keeps room for digits
    // ("|#\:?=/=#|" of 0.75 is "| 3=/=4|"); a space stays, keeping the fraction in its place.
    const bool wholeEmpty = whole == 0 && &wholePiece == f.Whole.get() && !f.WholeShowsZero;
    if ((numeratorBlank || (wholeEmpty && !f.WholeTailBlank)) && out.size() - mark >= f.WholeTailLength) {
      out.resize(out.size() - f.WholeTailLength);
      if (!numeratorBlank && f.WholeTailKeepsRoom) out.append(f.WholeTailLength, u' ');
    }
    if (numeratorBlank) {
      if (f.WholeTailBlank || f.FractionKeepsWidth) out.append(f.BlankWidth, u' ');
      f.After->RenderPlain(0, false, settings, out);
      return true;
    }
  }
  out += numeratorText;
  if (numeratorBlank) out += u'0';
  if (!numeratorBlank) {
    out += u'/';
    f.Denominator->RenderPlain(denominator, true, settings, out);
  }
  f.After->RenderPlain(0, false, settings, out);
  return true;
}

void TDigitTemplate::PlaceRun(const TRun& run, const TDigits& digits, const TRunPlacing& placing,
                              std::vector<TReplacement>& replacement, std::u16string& overflow,
                              int32_t& trailingSpaces) const {
  const auto& [shift, grouping, force, denominatorMode, thousands, spaceAfterBlank] = placing;
  const int32_t count = static_cast<int32_t>(run.Positions.size());
  // By the fields: clang before version 16 cannot capture a structured binding.
  const auto separatorAfter = [&](int32_t p) {
    return placing.Grouping && placing.Thousands != 0 && p > 0 && p % 3 == 0;
  };
  for (int32_t i = 0; i < count; ++i) {
    const int32_t p = run.IntegerCount - i - 1;
    TReplacement& rep = replacement[static_cast<size_t>(i)];
    rep = TReplacement{};
    const char16_t placeholder = template_[static_cast<size_t>(run.Positions[static_cast<size_t>(i)])];
    // Forced, the integer places show their digit (zeros of a scientific zero); decimals do not.
    if ((force && p >= 0) || digits.Significant(p, shift)) {
      rep.First = static_cast<char16_t>(digits.Digit(p + shift));
    } else if (placeholder == u'0') {
      rep.First = u'0';
    } else if (placeholder == u'?') {
      if (denominatorMode) {
        ++trailingSpaces;
      } else {
        rep.First = u' ';
        // A blank "?" keeps a space for the separator after it where the code writes its comma, and
        // where the value's first digit follows ("?,??????" shows 123 in "      123").
        const bool listed = spaceAfterBlank != nullptr &&
                            std::find(spaceAfterBlank->begin(), spaceAfterBlank->end(), i) != spaceAfterBlank->end();
        if (separatorAfter(p) && (listed || digits.Significant(p - 1, shift))) rep.Second = u' ';
      }
      continue;
    } else {
      continue;
    }
    if (separatorAfter(p)) rep.Second = thousands;
  }
  // Integer digits without a placeholder of their own all appear before the first placeholder.
  overflow.clear();
  int32_t top = run.IntegerCount;
  while (digits.Significant(top, shift)) ++top;
  for (int32_t p = top - 1; p >= run.IntegerCount; --p) {
    overflow += static_cast<char16_t>(digits.Digit(p + shift));
    if (separatorAfter(p)) overflow += thousands;
  }
}

bool TDigitTemplate::RenderPlain(double v, bool denominatorMode, const TRegionalSettings& settings,
                                 std::u16string& out, int32_t* fillAt) const {
  const size_t before = out.size();
  const bool scientific = exponentPos_ >= 0;
  const double unscaled = v;
  if (!scientific) {
    for (int32_t i = 0; i < percentCount_; ++i) v *= 100;
    for (int32_t i = 0; i < thousandsDivisions_; ++i) v /= 1000;
  }
  if (!std::isfinite(v)) return false;
  const int32_t decimals = static_cast<int32_t>(mantissa_.Positions.size()) - mantissa_.IntegerCount;
  if (!scientific && plain_.Plain) {
    // A percentage of a short decimal with no more decimals than it shows two places on (0.123 as
    // "12.30%") is a whole number of the last decimal's units, as the product's rounding
    // (12.299999999999999) is not: the decimal's units are the text's.
    uint64_t units = 0;
    const bool percentOfUnits = percentCount_ == 1 && thousandsDivisions_ == 0 &&
                                ShortDecimalWithDecimals(unscaled, plain_.Decimals + 2, units) &&
                                RenderPlainUnits(units, settings, out);
    const bool plainUnits = percentOfUnits || RenderPlainWhole(v, settings, out) ||
                            (RoundedDecimalUnits(v, plain_.Decimals, units) && RenderPlainUnits(units, settings, out));
    if (!plainUnits) {
      // A percentage of a short decimal (0.123 is 12.3%) has that decimal's digits two places on:
      // the product's rounding (12.299999999999999) stays within 1.3 of its units in the last place
      // of 100 times the decimal, nearer than any other decimal of fifteen digits lies, so its
      // fifteen-digit rounding is those digits, which are found without the rounding conversion.
      TDigits digits;
      if (percentCount_ == 1 && thousandsDivisions_ == 0 && unscaled >= std::numeric_limits<double>::min() &&
          TDigits::OfShortDecimal(unscaled, digits))
        digits.Exponent += 2;
      else
        digits = TDigits::Of(v);
      digits.RoundTo(-decimals);
      RenderPlainLayout(digits, settings, out);
    }
    if (fillPos_ >= 0) MarkPlainFill(before, out, fillAt);
    return true;
  }
  TDigits digits = TDigits::Of(v);
  int32_t shift = 0;
  if (scientific) {
    const int32_t m = std::max(1, mantissa_.IntegerCount);
    shift = digits.Length > 0 ? FloorDiv(digits.Exponent, m) * m : 0;
    digits.RoundTo(shift - decimals);
    // Rounding may carry into a new leading digit (9.99 as "0.0E+0"): take the next exponent step.
    if (digits.Length > 0 && digits.Exponent >= shift + m) shift += m;
  } else {
    digits.RoundTo(-decimals);
  }

  thread_local std::vector<TReplacement> mantissaReps, exponentReps;
  mantissaReps.resize(mantissa_.Positions.size());
  exponentReps.resize(exponent_.Positions.size());
  std::u16string mantissaOverflow, exponentOverflow;
  int32_t trailingSpaces = 0;
  const char16_t thousands = settings.ThousandSeparator;
  const TRunPlacing mantissaPlacing{.Shift = shift,
                                    .Grouping = grouping_,
                                    .Force = scientific && v == 0,
                                    .DenominatorMode = denominatorMode,
                                    .Thousands = thousands,
                                    .SpaceAfterBlank = &spaceAfterBlank_};
  PlaceRun(mantissa_, digits, mantissaPlacing, mantissaReps, mantissaOverflow, trailingSpaces);
  char16_t sign = 0;
  if (scientific) {
    const TRunPlacing exponentPlacing{.DenominatorMode = denominatorMode, .Thousands = thousands};
    PlaceRun(exponent_, TDigits::OfInteger(shift < 0 ? -shift : shift), exponentPlacing, exponentReps,
             exponentOverflow, trailingSpaces);
    sign = shift < 0 ? u'-' : (exponentMinusOnly_ ? 0 : u'+');
  }

  const auto overflowPos = [](const TRun& run) {
    const int32_t first = run.Positions.empty() ? run.DecimalPos : run.Positions.front();
    return std::max(0, std::min(first, run.DecimalPos));
  };
  const int32_t mantissaAt = overflowPos(mantissa_);
  const int32_t exponentAt = scientific ? overflowPos(exponent_) : -1;
  const int32_t length = static_cast<int32_t>(template_.size());
  // The text is written into room made at once (at most two characters per template character,
  // the overflows and a sign) and cut to its length after.
  const size_t start = out.size();
  out.resize(start + 2 * template_.size() + mantissaOverflow.size() + exponentOverflow.size() + 1);
  char16_t* at = out.data() + start;
  const auto put = [&at](std::u16string_view text) { at = std::copy(text.begin(), text.end(), at); };
  size_t mantissaIndex = 0, exponentIndex = 0;
  for (int32_t j = 0; j <= length; ++j) {
    if (j == mantissaAt) put(mantissaOverflow);
    // The exponent's sign stands right before its digits, after any text that follows the "E+".
    if (j == exponentAt) {
      if (sign != 0) *at++ = sign;
      put(exponentOverflow);
    }
    if (j == length) break;
    if (j == fillPos_ && fillAt != nullptr) *fillAt = static_cast<int32_t>(at - out.data());
    switch (kinds_[static_cast<size_t>(j)]) {
      case TChar::Placeholder:
      {
        const TReplacement& rep = mantissaIndex < mantissa_.Positions.size() && mantissa_.Positions[mantissaIndex] == j
                                      ? mantissaReps[mantissaIndex++]
                                      : exponentReps[exponentIndex++];
        if (rep.First != 0) *at++ = rep.First;
        if (rep.Second != 0) *at++ = rep.Second;
        break;
      }
      case TChar::DecimalSeparator:
        *at++ = settings.DecimalSeparator;
        break;
      case TChar::Text:
        *at++ = template_[static_cast<size_t>(j)];
        break;
    }
  }
  out.resize(static_cast<size_t>(at - out.data()));
  out.append(static_cast<size_t>(trailingSpaces), u' ');
  return true;
}

}  // namespace Vexilo
