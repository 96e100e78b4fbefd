#pragma once
// The RK form of a number: 32 bits that hold either the upper 30 bits of a double whose lower 34
// bits are zero, or a signed 30-bit integer, optionally to be divided by 100.
// Bit 0 = divide by 100, bit 1 = integer form, bits 2-31 = the value.
// Cells keep their numbers inline as doubles; the RK form is chosen when a row is written.

#include <cstdint>

namespace Vexilo {

class TRKRecord {
 public:
  // The RK form of x, only when decoding it gives back exactly the bits of x (-0 becomes +0).
  // The float form is tried before the integer form, first without and then with the x100 flag.
  static bool TryEncode(double x, uint32_t& rk);
  static bool IsRKNumber(double x) {
    uint32_t rk;
    return TryEncode(x, rk);
  }
  static double RKToDouble(uint32_t rk);
};

}  // namespace Vexilo
