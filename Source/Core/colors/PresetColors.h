#pragma once
// The 140 preset colours of DrawingML (TPresetColor 1..140), numbered in ascending ordinal order of
// their names ("aliceBlue" = 1 ... "yellowGreen" = 140); 0 is none.

#include <cstdint>
#include <string>

#include "Core/colors/UIColor.h"

namespace Vexilo {

using TPresetColor = int32_t;

constexpr int32_t kPresetColorCount = 140;

bool IsValidPresetColor(TPresetColor preset);
// The name of the preset in files; empty for 0 and values outside 1..140.
std::u16string PresetColorName(TPresetColor preset);
// Opaque colour of 1..140; the empty colour otherwise.
TUIColor PresetColorToUIColor(TPresetColor preset);
// Builds the colour-to-preset index (once; later calls do nothing). A colour shared by two
// presets maps to the later one ("cyan" rather than "aqua").
void BuildPresetColorIndex();
// The preset of exactly this ARGB value, 0 when none.
TPresetColor PresetColorOfUIColor(TUIColor color);

}  // namespace Vexilo
