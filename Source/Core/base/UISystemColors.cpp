#include "Core/base/UISystemColors.h"

namespace Vexilo {

namespace {

// Indexed by system colour 1..30 (entry 0 unused).
constexpr int32_t WindowsIndex[31] = {-1, 16, 22, 10, 2,  12, 15, 15, 20, 16, 18, 9,  27, 28, 17, 13,
                                      14, 22, 11, 3,  19, 24, 23, 4,  30, 29, 7,  0,  5,  6,  8};

// The Windows default colour scheme as RGB, by Windows system-colour index 0..30.
constexpr uint32_t DefaultSchemeRgb[31] = {
    0xC8C8C8,  // 0 scroll bar
    0x000000,  // 1 desktop
    0x99B4D1,  // 2 active caption
    0xBFCDDB,  // 3 inactive caption
    0xF0F0F0,  // 4 menu
    0xFFFFFF,  // 5 window
    0x646464,  // 6 window frame
    0x000000,  // 7 menu text
    0x000000,  // 8 window text
    0x000000,  // 9 caption text
    0xB4B4B4,  // 10 active border
    0xF4F7FC,  // 11 inactive border
    0xABABAB,  // 12 application workspace
    0x0078D7,  // 13 highlight
    0xFFFFFF,  // 14 highlight text
    0xF0F0F0,  // 15 button face
    0xA0A0A0,  // 16 button shadow
    0x6D6D6D,  // 17 grey text
    0x000000,  // 18 button text
    0x000000,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x696969,  // 21 3D dark shadow
    0xE3E3E3,  // 22 3D light
    0x000000,  // 23 tooltip text
    0xFFFFE1,  // 24 tooltip background
    0x000000,  // 25 (unused)
    0x0066CC,  // 26 hot-tracked item
    0xB9D1EA,  // 27 gradient of the active caption
    0xD7E4F2,  // 28 gradient of the inactive caption
    0x0078D7,  // 29 menu highlight
    0xF0F0F0,  // 30 menu bar
};

constexpr uint32_t OpaqueAlpha = 0xFF000000u;

}  // namespace

int32_t WindowsSystemColorIndex(int32_t systemColor) {
  if (systemColor < 1 || systemColor > 30) return -1;
  return WindowsIndex[systemColor];
}

uint32_t SystemColorArgb(int32_t systemColor) {
  const int32_t index = WindowsSystemColorIndex(systemColor);
  return OpaqueAlpha | (index < 0 ? 0u : DefaultSchemeRgb[index]);
}

}  // namespace Vexilo
