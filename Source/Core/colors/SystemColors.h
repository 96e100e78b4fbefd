#pragma once
// The 30 system colours of drawings (TSystemColor 1..30) with their names and Windows colour
// indexes. Their values come from a fixed table of the Windows default scheme: the engine runs
// on platforms that have no system palette to ask.

#include <cstdint>
#include <string>

#include "Core/colors/UIColor.h"

namespace Vexilo {

using TSystemColor = int32_t;

bool IsValidSystemColor(TSystemColor color);
// The name used in files; four values have none and give the empty text.
std::u16string SystemColorName(TSystemColor color);
// The Windows system colour index, -1 outside 1..30.
int32_t SystemColorToWinIndex(TSystemColor color);
// Inverse of SystemColorToWinIndex; 0 for index 25 and anything outside 0..30.
TSystemColor SystemColorFromWinIndex(int32_t winIndex);
// The colour value; the empty colour for 0 and values outside 1..30.
TUIColor SystemColorToUIColor(TSystemColor color);
// The Windows default colour of a system colour index (opaque; black for unknown indexes).
TUIColor WindowsDefaultSystemColor(int32_t winIndex);

}  // namespace Vexilo
