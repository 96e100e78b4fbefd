#include "XlsAdapter/xlsx/sheets/XlsxSheetFormat.h"

#include <cmath>
#include <cstdint>

namespace Vexilo {

double ComputeDefaultColWidth(double baseWidth, double digitWidth) {
  if (!(digitWidth > 0) || !(baseWidth >= 0)) return 0;
  // A column holds at most 255 characters; wider texts would only overflow the arithmetic.
  if (baseWidth > 255) baseWidth = 255;
  if (digitWidth > 255) digitWidth = 255;
  const double w = digitWidth;
  const int64_t a = (int64_t(std::trunc((w + 3) / 16)) + 1) * 8;
  // Round halves to even, as the remainders below expect.
  const int64_t k = 4 - ((int64_t(std::nearbyint(w)) + 4) % 8);
  const int64_t c = (int64_t(std::nearbyint(baseWidth)) % 8) * k;
  const int64_t l = int64_t(std::trunc((w - 1) / 4)) * 2 + 10;
  int64_t padding = a + c;
  while (padding < l - 7) padding += 8;
  while (padding > l) padding -= 8;
  return std::trunc((baseWidth * w + double(padding)) / w * 256) / 256;
}

}  // namespace Vexilo
