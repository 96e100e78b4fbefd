#pragma once
// Whole numbers written as text from the right, two digits a step from a table of the hundred digit
// pairs: the formula text writer's rows and the number formats' integer digits.

#include <cstdint>

namespace Vexilo {

// Writes the two digits of n (below 100) just before end and returns where they start.
inline char16_t* PutDigitPairBefore(char16_t* end, uint32_t n) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  end[-1] = static_cast<char16_t>(kPairs[2 * n + 1]);
  end[-2] = static_cast<char16_t>(kPairs[2 * n]);
  return end - 2;
}

}  // namespace Vexilo
