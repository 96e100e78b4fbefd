#include "Core/text/FloatText.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <cmath>
#include <cstring>
#include <string>

namespace Vexilo {

namespace {

constexpr int SignificantDigits = 15;

// A finite number rounded to a count of significant digits: value = 0.d1 d2 ... x 10^Exponent.
// Digits holds no trailing zeros and is empty for zero.
struct TDecimalDigits {
  bool Negative = false;
  std::string Digits;
  int Exponent = 0;

  char DigitAt(long k) const { return k >= 0 && k < static_cast<long>(Digits.size()) ? Digits[k] : '0'; }
};

TDecimalDigits ToDecimalDigits(double value, int precision = SignificantDigits) {
  TDecimalDigits d;
  d.Negative = std::signbit(value);
  if (value == 0) return d;
  if (precision == SignificantDigits) {
    char digits[16];
    int firstPower = 0;
    if (const int count = ShortDecimalDigits(std::fabs(value), digits, firstPower); count > 0) {
      d.Digits.assign(digits, size_t(count));
      d.Exponent = firstPower + 1;
      return d;
    }
  }
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                                 precision - 1);
  const std::string_view text(buf, res.ptr - buf);  // "d.dddddddddddddde+XX"
  const size_t e = text.find('e');
  d.Digits.push_back(text[0]);
  if (e > 2) d.Digits.append(text.substr(2, e - 2));
  int exp10 = 0;
  std::string_view expText = text.substr(e + 1);
  if (!expText.empty() && expText[0] == '+') expText.remove_prefix(1);
  std::from_chars(expText.data(), expText.data() + expText.size(), exp10);
  d.Exponent = exp10 + 1;
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  return d;
}

std::u16string NonFiniteText(double value) {
  if (std::isnan(value)) return u"NAN";
  return value < 0 ? u"-INF" : u"INF";
}

void AppendAscii(std::u16string& out, std::string_view text) { out.append(text.begin(), text.end()); }

// Keeps the first count digits, rounding half away from zero on the next one.
void RoundToDigitCount(TDecimalDigits& d, long count) {
  if (count >= static_cast<long>(d.Digits.size())) return;
  if (count < 0) {
    d.Digits.clear();
    return;
  }
  const bool up = d.Digits[count] >= '5';
  d.Digits.resize(count);
  if (up) {
    long i = count - 1;
    while (i >= 0 && d.Digits[i] == '9') d.Digits[i--] = '0';
    if (i >= 0) {
      ++d.Digits[i];
    } else {
      d.Digits.insert(d.Digits.begin(), '1');
      ++d.Exponent;
    }
  }
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
}

bool IsPlaceholder(char16_t c) { return c == u'0' || c == u'#'; }

struct TDigitFormat {
  size_t MinIntegerDigits = 0;
  size_t MinDecimals = 0;
  size_t MaxDecimals = 0;
  bool Grouping = false;
};

TDigitFormat ParseDigitFormat(std::u16string_view body) {
  TDigitFormat f;
  const size_t point = body.find(u'.');
  const std::u16string_view integerPart = body.substr(0, point);
  bool seenZero = false;
  for (char16_t c : integerPart) {
    if (c == u',') f.Grouping = true;
    if (c == u'0') seenZero = true;
    if (seenZero && IsPlaceholder(c)) ++f.MinIntegerDigits;
  }
  if (point == std::u16string_view::npos) return f;
  for (char16_t c : body.substr(point + 1)) {
    if (!IsPlaceholder(c)) continue;
    ++f.MaxDecimals;
    if (c == u'0') f.MinDecimals = f.MaxDecimals;
  }
  return f;
}

void InsertGrouping(std::u16string& integerDigits, char16_t separator) {
  for (long i = static_cast<long>(integerDigits.size()) - 3; i > 0; i -= 3) {
    integerDigits.insert(integerDigits.begin() + i, separator);
  }
}

}  // namespace

namespace {

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kLargestScale = int(std::size(kPowersOfTen)) - 1;

// v * 10^k, -1 when it reaches 10^15 (no larger k can serve either).
double ScaledBelowLimit(double v, int k) {
  const double scaled = v * kPowersOfTen[k];
  return scaled < 1e15 ? scaled : -1;
}

// Whether whole / 10^k, rounded correctly, gives v back.
bool IsDecimalOf(double v, int k, double scaled, uint64_t& whole) {
  // scaled + 0.5 is exact below 2^52: the nearest whole number without a library call.
  whole = static_cast<uint64_t>(scaled + 0.5);
  return static_cast<double>(whole) / kPowersOfTen[k] == v;
}

// The rounded digits in fixed notation, or scientific with at least exponentDigits digits in the
// exponent and, with plusSign, a "+" before a positive one.
std::u16string WriteDecimalDigits(const TDecimalDigits& d, bool scientific, int exponentDigits, bool plusSign,
                                  char16_t decimalSeparator) {
  std::u16string out;
  if (d.Negative) out += u'-';
  if (scientific) {
    out += static_cast<char16_t>(d.Digits[0]);
    if (d.Digits.size() > 1) {
      out += decimalSeparator;
      AppendAscii(out, std::string_view(d.Digits).substr(1));
    }
    out += u'E';
    const int exponent = d.Exponent - 1;
    if (exponent < 0) out += u'-';
    else if (plusSign) out += u'+';
    const std::string exponentText = std::to_string(exponent < 0 ? -exponent : exponent);
    if (int(exponentText.size()) < exponentDigits) out.append(size_t(exponentDigits - int(exponentText.size())), u'0');
    AppendAscii(out, exponentText);
    return out;
  }
  if (d.Exponent <= 0) {
    out += u'0';
    out += decimalSeparator;
    out.append(static_cast<size_t>(-d.Exponent), u'0');
    AppendAscii(out, d.Digits);
    return out;
  }
  for (long k = 0; k < d.Exponent; ++k) out += static_cast<char16_t>(d.DigitAt(k));
  if (static_cast<long>(d.Digits.size()) > d.Exponent) {
    out += decimalSeparator;
    AppendAscii(out, std::string_view(d.Digits).substr(d.Exponent));
  }
  return out;
}

// The powers of five 5^0 .. 5^22.
constexpr auto kPowersOfFive = [] {
  std::array<uint64_t, kLargestScale + 1> powers{};
  uint64_t power = 1;
  for (uint64_t& p : powers) {
    p = power;
    power *= 5;
  }
  return powers;
}();
constexpr uint64_t kShortDecimalLimit = 999999999999999;  // 10^15 - 1
// The largest whole number whose product with 5^k stays below 10^15, for each k: looked up, as a
// division would cost more than the rest of a number's text.
constexpr auto kFactorsBelowLimit = [] {
  std::array<uint64_t, kLargestScale + 1> factors{};
  for (size_t k = 0; k < factors.size(); ++k) factors[k] = kShortDecimalLimit / kPowersOfFive[k];
  return factors;
}();

// A double that is a whole number of halves, quarters, eighths... (1.25, 62499.75, and every whole
// number) is exactly the decimal with as many decimals as it has binary fractional digits:
// m / 2^t is m * 5^t / 10^t. With m odd, that decimal ends in a digit other than zero (or is
// whole), so no decimal of fewer digits lies as near the double: it is the short decimal, found
// from the double's bits without a division. False for any other double, or where the decimal has
// 10^15 or more units of its last place.
bool BinaryFractionDecimal(double v, uint64_t& whole, int& scale) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  const int biased = int(bits >> 52);  // with the sign: a negative v is none
  if (biased == 0 || biased >= 0x7FF) return false;
  uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int zeros = std::countr_zero(mantissa);
  mantissa >>= zeros;
  const int power = biased - 1075 + zeros;  // v = mantissa * 2^power, mantissa odd
  if (power >= 0) {
    if (power >= 50 || mantissa > kShortDecimalLimit >> power) return false;
    whole = mantissa << power;
    scale = 0;
    return true;
  }
  if (-power > kLargestScale || mantissa > kFactorsBelowLimit[size_t(-power)]) return false;
  whole = mantissa * kPowersOfFive[size_t(-power)];
  scale = -power;
  return true;
}

// The digits of whole / 10^scale without trailing zeros, and the power of ten of the first.
int WriteDecimalOf(uint64_t whole, int scale, char* digits, int& firstPower) {
  char* const end = std::to_chars(digits, digits + 16, whole).ptr;
  int count = int(end - digits);
  firstPower = count - 1 - scale;
  while (digits[count - 1] == '0') --count;
  return count;
}

}  // namespace

int ShortDecimalDigits(double v, char* digits, int& firstPower) {
  uint64_t whole = 0;
  int scale = 0;
  if (BinaryFractionDecimal(v, whole, scale)) return WriteDecimalOf(whole, scale, digits, firstPower);
  for (int k = 0; k <= kLargestScale; ++k) {
    const double scaled = ScaledBelowLimit(v, k);
    if (!(scaled >= 0)) return 0;
    // whole / 10^k gives v back only where v * 10^k lies within about one unit in the last place of
    // the whole number (10^k times half of v's, and the product's own rounding): a scale further
    // off is passed over without the division, which a value that is no short decimal (0.37 * 3 is
    // 1.1099999999999999) would otherwise pay at every scale up to 10^15.
    const double nearest = double(uint64_t(scaled + 0.5));
    if (std::fabs(scaled - nearest) > scaled * 1e-15) continue;
    if (!IsDecimalOf(v, k, scaled, whole) || whole == 0) continue;
    return WriteDecimalOf(whole, k, digits, firstPower);
  }
  return 0;
}

bool ShortDecimalWithDecimals(double v, int decimals, uint64_t& whole) {
  if (decimals < 0 || decimals > kLargestScale || !(v >= 0)) return false;
  const double scaled = ScaledBelowLimit(v, decimals);
  return scaled >= 0 && IsDecimalOf(v, decimals, scaled, whole);
}

bool RoundedDecimalUnits(double v, int decimals, uint64_t& units) {
  if (decimals < 0 || decimals > kLargestScale || !(v >= 0)) return false;
  const double scaled = ScaledBelowLimit(v, decimals);
  if (!(scaled >= 0)) return false;
  const uint64_t below = static_cast<uint64_t>(scaled);
  const double fraction = scaled - static_cast<double>(below);  // exact below 2^52
  if (std::fabs(fraction - 0.5) <= scaled * 1e-14) return false;
  units = below + (fraction > 0.5 ? 1 : 0);
  return true;
}

std::u16string FloatToTextGeneral(double value, char16_t decimalSeparator) {
  return FloatToTextGeneral(value, SignificantDigits, 0, decimalSeparator);
}

std::u16string FloatToTextGeneral(double value, int precision, int exponentDigits, char16_t decimalSeparator) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  precision = precision < 1 ? 1 : (precision > 17 ? 17 : precision);
  exponentDigits = exponentDigits < 0 ? 0 : (exponentDigits > 4 ? 4 : exponentDigits);
  if (value == std::trunc(value) && std::fabs(value) < 1e17) {
    // A whole number with no more digits than the precision prints as itself; that is most cells,
    // and it spares the rounding conversion below.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(value));
    if (res.ptr - buf - (value < 0 ? 1 : 0) <= precision) {
      if (value == 0) return u"0";
      return std::u16string(buf, res.ptr);
    }
  }
  const TDecimalDigits d = ToDecimalDigits(value, precision);
  if (d.Digits.empty()) return u"0";
  return WriteDecimalDigits(d, d.Exponent > precision || d.Exponent < -3, exponentDigits, false, decimalSeparator);
}

std::u16string FloatToValueText(double value, char16_t decimalSeparator) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  const TDecimalDigits d = ToDecimalDigits(value);
  if (d.Digits.empty()) return u"0";
  // Exponent counts the digits before the point: 1E-9 has -8, 1E15 has 16.
  return WriteDecimalDigits(d, d.Exponent > SignificantDigits || d.Exponent < -8, 2, true, decimalSeparator);
}

std::u16string FloatToTextWithFormat(double value, std::u16string_view format, char16_t decimalSeparator,
                                     char16_t thousandSeparator) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  size_t first = std::u16string_view::npos;
  size_t last = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (!IsPlaceholder(format[i])) continue;
    if (first == std::u16string_view::npos) first = i;
    last = i;
  }
  if (first == std::u16string_view::npos) return std::u16string(format);
  const TDigitFormat f = ParseDigitFormat(format.substr(first, last - first + 1));

  TDecimalDigits d = ToDecimalDigits(value);
  RoundToDigitCount(d, d.Exponent + static_cast<long>(f.MaxDecimals));

  std::u16string integerDigits;
  for (long k = 0; k < d.Exponent; ++k) integerDigits += static_cast<char16_t>(d.DigitAt(k));
  const size_t firstNonZero = integerDigits.find_first_not_of(u'0');
  integerDigits.erase(0, firstNonZero == std::u16string::npos ? integerDigits.size() : firstNonZero);
  if (integerDigits.size() < f.MinIntegerDigits) {
    integerDigits.insert(0, f.MinIntegerDigits - integerDigits.size(), u'0');
  }
  if (f.Grouping) InsertGrouping(integerDigits, thousandSeparator);

  std::u16string decimals;
  for (size_t m = 0; m < f.MaxDecimals; ++m) decimals += static_cast<char16_t>(d.DigitAt(d.Exponent + long(m)));
  while (decimals.size() > f.MinDecimals && decimals.back() == u'0') decimals.pop_back();

  std::u16string out;
  if (d.Negative && !d.Digits.empty()) out += u'-';
  out += format.substr(0, first);
  out += integerDigits;
  if (!decimals.empty()) {
    out += decimalSeparator;
    out += decimals;
  }
  out += format.substr(last + 1);
  return out;
}

}  // namespace Vexilo
