#include "XlsAdapter/xlsx/sheets/XlsxCellValues.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <system_error>

#include "Core/base/EngineLimits.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/XlsErrors.h"
#include "Core/text/StringUtils.h"
#include "Core/numberformat/SerialDates.h"
#include "Core/text/CalendarDate.h"

namespace Vexilo {

void ReportCellTextCut(std::u16string_view text) {
  ReportAndFree(std::make_unique<TXlsxCellTextCut>(
      GetXlsErrorMessage(XlsErr::StringTooLong, {TextForMessage(text), MaxCellTextLength()})));
}

namespace {

constexpr int32_t kMaxRow = 1048575;
constexpr int32_t kMaxCol = 16383;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

[[noreturn]] void RaiseInvalidCell(std::string_view text) { RaiseCoreError(VxlErr::InvalidCell, {FromUtf8(text)}); }

[[noreturn]] void RaiseNotNumber(std::string_view text) {
  throw EConvertError(u"'" + FromUtf8(text) + u"' is not a valid floating point value");
}

[[noreturn]] void RaiseNotDate(std::string_view text) {
  throw EConvertError(u"'" + FromUtf8(text) + u"' is not a valid date and time");
}

// Reads up to three column letters from pos; -1 when there are none or too many.
int32_t ReadColumnLetters(std::string_view text, size_t& pos) {
  int32_t col = 0;
  int32_t letters = 0;
  while (pos < text.size()) {
    char c = text[pos];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    if (++letters > 3) return -1;
    col = col * 26 + (c - 'A' + 1);
    ++pos;
  }
  return letters == 0 ? -1 : col - 1;
}

// Reads a run of digits as a whole number (at most maxDigits); false when there is none.
bool ReadDigits(std::string_view text, size_t& pos, size_t maxDigits, int32_t& value) {
  const size_t start = pos;
  value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < maxDigits)
    value = value * 10 + (text[pos++] - '0');
  return pos > start;
}

bool Expect(std::string_view text, size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

int32_t XlsxColumnOfReference(std::string_view reference) {
  const int32_t plain = PlainColumnOfReference(reference);
  if (plain >= 0) return plain;
  const std::string_view text = Trim(reference);
  size_t pos = 0;
  const int32_t col = ReadColumnLetters(text, pos);
  if (col < 0 || col > kMaxCol) RaiseInvalidCell(reference);
  return col;
}

void XlsxCellOfReference(std::string_view reference, int32_t& row, int32_t& col) {
  const std::string_view text = Trim(reference);
  size_t pos = 0;
  Expect(text, pos, '$');
  col = ReadColumnLetters(text, pos);
  Expect(text, pos, '$');
  int32_t r = 0;
  if (col < 0 || col > kMaxCol || !ReadDigits(text, pos, 8, r) || pos != text.size() || r < 1 || r > kMaxRow + 1)
    RaiseInvalidCell(reference);
  row = r - 1;
}

bool XlsxBoolean(std::string_view text) {
  if (text == "1" || text == "true" || text == "on") return true;
  if (text == "0" || text == "false" || text == "off") return false;
  RaiseCoreError(VxlErr::InvalidCellValue, {FromUtf8(text)});
}

namespace {

// The number of a plain decimal text ("-12.375", "40001", "1.5E-3"), when its digits and exponent
// leave it exact in one multiplication or division by a power of ten: at most 2^53 for the digits
// and a power of at most 10^22, both exactly doubles, so the one rounding of that operation is the
// correctly rounded value of the text, as from_chars gives it. Other texts (more digits, larger
// exponents, anything from_chars reads otherwise or refuses) answer false and go to from_chars.
bool TryExactDecimal(std::string_view text, double& value) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  uint64_t digits = 0;
  int32_t count = 0, exponent = 0;
  const char* const first = p;
  for (; p != end && uint8_t(*p - '0') < 10; ++p, ++count) digits = digits * 10 + uint64_t(*p - '0');
  if (p == first) return false;  // ".5", "inf", "nan": from_chars decides
  if (p != end && *p == '.') {
    const char* const fraction = ++p;
    for (; p != end && uint8_t(*p - '0') < 10; ++p, ++count) digits = digits * 10 + uint64_t(*p - '0');
    if (p == fraction) return false;  // "1."
    exponent = -int32_t(p - fraction);
  }
  if (count > 19) return false;  // the digits may have wrapped
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool negativeExponent = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    const char* const exponentFirst = p;
    int32_t written = 0;
    for (; p != end && uint8_t(*p - '0') < 10 && p - exponentFirst < 4; ++p) written = written * 10 + (*p - '0');
    if (p == exponentFirst) return false;
    exponent += negativeExponent ? -written : written;
  }
  if (p != end || digits > (uint64_t(1) << 53) || exponent < -22 || exponent > 22) return false;
  const double magnitude = exponent < 0 ? double(digits) / kPowers[-exponent] : double(digits) * kPowers[exponent];
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

bool TryXlsxNumber(std::string_view text, double& value) {
  // Most texts are plain decimals without blanks around them.
  if (!text.empty() && !IsBlank(text.front()) && !IsBlank(text.back()) && TryExactDecimal(text, value)) return true;
  const std::string_view t = Trim(text);
  // from_chars takes no leading "+"; the file may write one.
  const std::string_view digits = !t.empty() && t.front() == '+' ? t.substr(1) : t;
  double read = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), read);
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() || !std::isfinite(read))
    return false;
  value = read;
  return true;
}

double XlsxNumber(std::string_view text) {
  double value = 0;
  if (!TryXlsxNumber(text, value)) RaiseNotNumber(text);
  return value;
}

int64_t XlsxInteger(std::string_view text) {
  // Most are a few digits alone, which 18 of cannot overflow.
  if (!text.empty() && text.size() <= 18) {
    int64_t plain = 0;
    size_t i = 0;
    for (; i < text.size() && uint8_t(text[i] - '0') < 10; ++i) plain = plain * 10 + (text[i] - '0');
    if (i == text.size()) return plain;
  }
  const std::string_view t = Trim(text);
  const std::string_view digits = !t.empty() && t.front() == '+' ? t.substr(1) : t;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
    throw EConvertError(u"'" + FromUtf8(text) + u"' is not a valid integer value");
  return value;
}

int32_t XlsxErrorCode(std::string_view text, bool& exact) {
  struct TErrorText {
    std::string_view Text;
    int32_t Code;
  };
  static constexpr TErrorText kErrors[] = {{"#NULL!", 0}, {"#DIV/0!", 7}, {"#VALUE!", 15}, {"#REF!", 23},
                                           {"#NAME?", 29}, {"#NUM!", 36},  {"#N/A", 42}};
  // The errors of newer programs, by what they mean: a result that has no room or a field that
  // is not there is a reference that cannot be made (#REF!); a calculation that cannot take its
  // values is #VALUE!; a value that is not (yet, or not here) available is #N/A.
  static constexpr TErrorText kNewerErrors[] = {
      {"#SPILL!", 23},   {"#FIELD!", 23},        {"#CALC!", 15},    {"#PYTHON!", 15}, {"#GETTING_DATA", 42},
      {"#BLOCKED!", 42}, {"#UNKNOWN!", 42}, {"#CONNECT!", 42}, {"#BUSY!", 42}};
  exact = true;
  for (const TErrorText& e : kErrors)
    if (e.Text == text) return e.Code;
  exact = false;
  for (const TErrorText& e : kNewerErrors)
    if (e.Text == text) return e.Code;
  return 42;
}

double XlsxDateTimeSerial(std::string_view text, bool dates1904) {
  const std::string_view t = Trim(text);
  size_t pos = 0;
  double date = 0;
  int32_t hour = 0, minute = 0, second = 0;
  double fraction = 0;
  if (pos < t.size() && t[pos] != 'T') {
    int32_t year = 0, month = 0, day = 0;
    if (!ReadDigits(t, pos, 4, year) || !Expect(t, pos, '-') || !ReadDigits(t, pos, 2, month) ||
        !Expect(t, pos, '-') || !ReadDigits(t, pos, 2, day) || !TryEncodeDate(year, month, day, date))
      RaiseNotDate(text);
  }
  if (Expect(t, pos, 'T')) {
    if (!ReadDigits(t, pos, 2, hour) || !Expect(t, pos, ':') || !ReadDigits(t, pos, 2, minute)) RaiseNotDate(text);
    if (Expect(t, pos, ':')) {
      if (!ReadDigits(t, pos, 2, second)) RaiseNotDate(text);
      if (Expect(t, pos, '.')) {
        double scale = 0.1;
        const size_t start = pos;
        for (; pos < t.size() && t[pos] >= '0' && t[pos] <= '9'; ++pos, scale /= 10) fraction += (t[pos] - '0') * scale;
        if (pos == start) RaiseNotDate(text);
      }
    }
    if (hour > 23 || minute > 59 || second > 59) RaiseNotDate(text);
  }
  Expect(t, pos, 'Z');
  if (pos != t.size() || t.empty()) RaiseNotDate(text);
  const double timeOfDay = (hour * 3600.0 + minute * 60.0 + second + fraction) / 86400.0;
  double serial = 0;
  if (!TryDateTimeToSerial(dates1904, CombineDateAndTime(date, timeOfDay), serial)) RaiseNotDate(text);
  return serial;
}

}  // namespace Vexilo
