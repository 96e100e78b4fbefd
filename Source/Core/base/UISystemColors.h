#pragma once
// The system colours of the drawing layer: each value 1..30 of the drawing layer's system-colour
// enumeration stands for a Windows system colour. This program does not run on a desktop that has
// those colours, so they resolve to the Windows default colour scheme.

#include <cstdint>

namespace Vexilo {

// The Windows system-colour index (0 scroll bar .. 30 menu bar) of a system colour 1..30; -1 for
// other values.
int32_t WindowsSystemColorIndex(int32_t systemColor);
// The opaque ARGB value (alpha 255) of a system colour 1..30; 0xFF000000 (opaque black) for other
// values.
uint32_t SystemColorArgb(int32_t systemColor);

}  // namespace Vexilo
