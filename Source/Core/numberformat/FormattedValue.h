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
  // The index in Text of the character that a "*" of the code repeats to fill the cell's width
  // (written once here; "_(* #,##0_)"); -1 when the code fills nothing.
  int32_t FillAt = -1;
};

}  // namespace Vexilo
