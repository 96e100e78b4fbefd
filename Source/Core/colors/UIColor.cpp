/*
 * Converts between ARGB values and Windows colour values, which hold red in the lowest byte.
 */
#include "Core/colors/UIColor.h"

#include "Core/colors/SystemColors.h"

namespace Vexilo {

namespace {
constexpr uint32_t kNoVclColor = 0x1FFFFFFF;
}

TUIColor TUIColor::FromVclColor(uint32_t value) {
  if (value == kNoVclColor) return Empty();
  // Only the low byte selects the system colour: 0xFF000005 gives index 5, the window colour.
  if ((value & 0xFF000000) == 0xFF000000) return WindowsDefaultSystemColor(int32_t(value & 0xFF));
  return Create(0xFF000000 | SwapRedBlue(value));
}

uint32_t TUIColor::ToVclColor() const {
  if (IsEmpty()) return kNoVclColor;
  // The swap drops the alpha, so 0x80FF0000 becomes 0x000000FF.
  return SwapRedBlue(Argb);
}

}  // namespace Vexilo
