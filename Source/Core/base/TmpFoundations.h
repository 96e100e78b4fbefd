#pragma once
// TEMPORARY stand-ins for the foundation helpers until they land on main. Not committed to main.
#include <cmath>
#include <cstring>
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include "Core/base/VexiloException.h"

namespace Vexilo {
inline int32_t CombineHashCodes(std::initializer_list<int32_t> codes) {
  static const uint32_t primes[] = {23, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107, 109, 113, 127, 131};
  uint32_t h = 17; int i = 0;
  for (int32_t c : codes) { h = h * primes[i % 19] + uint32_t(c); ++i; }
  return int32_t(h);
}
inline int32_t HashDouble(double x) { if (x == 0) x = 0; uint64_t b; memcpy(&b, &x, 8); return int32_t(b ^ (b >> 32)); }
inline int32_t HashString(std::u16string_view s) { uint32_t h = 0; for (char16_t c : s) h = h * 31 + c; return int32_t(h); }
inline int32_t HashBoolean(bool b) { return b ? 1 : 0; }
inline int CompareDouble(double x, double y) {
  double tol = std::max(1e-12, 1e-12 * std::min(std::fabs(x), std::fabs(y)));
  if (std::fabs(x - y) <= tol) return 0;
  return x < y ? -1 : 1;
}
inline int CompareInt(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
inline double RoundBanker(double x) { return std::nearbyint(x); }
}
#include <variant>
namespace Vexilo {
class TFormatArg {
 public:
  TFormatArg(int32_t v) : v_(std::to_string(v)) {}
  TFormatArg(double v) : v_(std::to_string(v)) {}
  TFormatArg(const char16_t* s) : s_(s) {}
  TFormatArg(std::u16string_view s) : s_(s) {}
  TFormatArg(const std::u16string& s) : s_(s) {}
  std::u16string Text() const { if (!s_.empty()) return s_; return std::u16string(v_.begin(), v_.end()); }
 private:
  std::string v_; std::u16string s_;
};
inline std::u16string FormatWithArgs(std::u16string_view pattern, std::initializer_list<TFormatArg> args) {
  std::u16string out; std::u16string p(pattern);
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] == u'{' && i + 2 < p.size() && p[i + 2] == u'}') { size_t k = p[i + 1] - u'0'; if (k < args.size()) out += (args.begin() + k)->Text(); i += 2; }
    else out += p[i];
  }
  return out;
}
enum class VxlErr : int32_t { InternalError = 0, InvalidParameterValue = 5, ColorKindMismatch = 149, InvalidColorEnumValue = 151 };
[[noreturn]] inline void RaiseCoreError(VxlErr code, std::initializer_list<TFormatArg> args = {}) {
  std::u16string pat = u"code {0}";
  if (code == VxlErr::ColorKindMismatch) pat = u"Cannot read property \"{0}\". The class contains a color of type \"{1}\" and the property \"{0}\" is only valid when ColorType is of kind \"{2}\".";
  if (code == VxlErr::InvalidColorEnumValue) pat = u"The value is invalid for TExcelColor.{0}. It must be a member of the enumeration, and not be \"None\".";
  if (code == VxlErr::InvalidParameterValue) pat = u"Invalid value for parameter \"{0}\": {1} is not on the range {2} - {3}";
  throw EVexiloCoreException::CreateWithCode(FormatWithArgs(pat, args), int32_t(code));
}
}
