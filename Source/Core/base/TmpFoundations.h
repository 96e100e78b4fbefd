/*
 * Small inline helpers for comparing and rounding numbers and for turning numeric error codes into
 * their display text.
 */
#pragma once
// TEMPORARY stand-ins for the number helpers until they land on main.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Vexilo {
inline int CompareDouble(double x, double y) {
  // The tolerance grows with the smaller magnitude but stays at least 1e-12: near 1000000 it is
  // 1e-6, so 1000000 and 1000000.0000005 compare equal.
  double tol = std::max(1e-12, 1e-12 * std::min(std::fabs(x), std::fabs(y)));
  if (std::fabs(x - y) <= tol) return 0;
  return x < y ? -1 : 1;
}
inline int CompareInt(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
inline double RoundBanker(double x) { return std::nearbyint(x); }
}
#include <string>
namespace Vexilo {
inline std::u16string ErrorCodeText(int32_t code) {
  switch (code) {
    case 0: return u"#NULL!"; case 7: return u"#DIV/0!"; case 15: return u"#VALUE!"; case 23: return u"#REF!";
    case 29: return u"#NAME?"; case 36: return u"#NUM!"; case 42: return u"#N/A"; default: return u"";
  }
}
}
