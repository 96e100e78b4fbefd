#pragma once
// The 8 x 8 tiles of the hatch styles: one byte per row, top row first, the highest bit the
// leftmost pixel; a set bit is painted in the foreground colour, a clear one in the background.

#include <array>
#include <cstdint>

#include "Core/graphics/UIBrush.h"

namespace Vexilo {

using THatchTile = std::array<uint8_t, 8>;

// A style outside the 53 is a range error.
const THatchTile& HatchTile(TUIHatchStyle style);

}  // namespace Vexilo
