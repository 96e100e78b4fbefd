#pragma once
// The result of formatting one value with a number-format code.

#include <cstdint>
#include <string>

namespace Vexilo {

// The text and what came with it: the colour the chosen section names, and whether a date or a time
// was shown.
struct TFormattedValue {
  std::u16string Text;
  bool HasColor = false;
  uint32_t ColorArgb = 0;
  bool HasDate = false;
  bool HasTime = false;
};

}  // namespace Vexilo
