#include "XlsAdapter/records/RKRecord.h"

#include <bit>
#include <cmath>

namespace Vexilo {

double TRKRecord::RKToDouble(uint32_t rk) {
  double result;
  if (rk & 2) {
    result = double(static_cast<int32_t>(rk) >> 2);
  } else {
    result = std::bit_cast<double>(uint64_t(rk & 0xFFFFFFFCu) << 32);
  }
  return (rk & 1) ? result / 100 : result;
}

bool TRKRecord::TryEncode(double x, uint32_t& rk) {
  if (x == 0) {  // -0 too: a cell shows no sign on zero
    rk = 0;
    return true;
  }
  if (!std::isfinite(x) || x > 1e300 || x < -1e300) return false;
  for (uint32_t flag = 0; flag <= 1; ++flag) {
    const double y = flag ? x * 100 : x;
    if (!std::isfinite(y)) return false;
    const uint64_t bits = std::bit_cast<uint64_t>(y);
    uint32_t candidate = 0;
    bool found = false;
    if ((bits & 0x3FFFFFFFFull) == 0) {
      candidate = uint32_t(bits >> 32) + flag;
      found = true;
    } else if (y == std::floor(y) && y >= -536870912.0 && y <= 536870911.0) {
      candidate = uint32_t(int32_t(y) * 4) + 2 + flag;
      found = true;
    }
    // Dividing by 100 does not always give back x (0.07 * 100 is 7.000000000000001; 1.1 * 100 is
    // 110.00000000000001): such numbers are stored as full doubles.
    if (found && std::bit_cast<uint64_t>(RKToDouble(candidate)) == std::bit_cast<uint64_t>(x)) {
      rk = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace Vexilo
