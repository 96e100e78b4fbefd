#include "Core/colors/SystemColors.h"

#include <array>

namespace Vexilo {

namespace {

struct TSystemColorEntry {
  const char16_t* Name;
  int32_t WinIndex;       // the index the colour is known by in files and HTML
  int32_t ValueWinIndex;  // the index whose colour it resolves to
};

// Indexed by TSystemColor - 1. Three colours resolve through another index than they are known by
// (1 and 9 both give the button shadow, 6 and 7 the button face, 2 and 17 the 3-D light colour).
constexpr std::array<TSystemColorEntry, 30> kSystemColors = {{
    {u"threeDDarkShadow", 21, 16},
    {u"threeDFace", 22, 22},
    {u"activeBorder", 10, 10},
    {u"activeCaption", 2, 2},
    {u"appWorkspace", 12, 12},
    {u"background", 1, 15},
    {u"buttonFace", 15, 15},
    {u"buttonHighlight", 20, 20},
    {u"buttonShadow", 16, 16},
    {u"buttonText", 18, 18},
    {u"captionText", 9, 9},
    {u"", 27, 27},
    {u"", 28, 28},
    {u"grayText", 17, 17},
    {u"highlight", 13, 13},
    {u"highlightText", 14, 14},
    {u"threeDHighlight", 26, 22},
    {u"inactiveBorder", 11, 11},
    {u"inactiveCaption", 3, 3},
    {u"inactiveCaptionText", 19, 19},
    {u"infoBackground", 24, 24},
    {u"infoText", 23, 23},
    {u"menu", 4, 4},
    {u"", 30, 30},
    {u"", 29, 29},
    {u"menuText", 7, 7},
    {u"scrollbar", 0, 0},
    {u"window", 5, 5},
    {u"windowFrame", 6, 6},
    {u"windowText", 8, 8},
}};

// The Windows 10 default scheme, RGB by system colour index 0..30 (25 is unused).
constexpr std::array<uint32_t, 31> kWindowsDefaults = {
    0xC8C8C8,  //  0 scroll bar
    0x000000,  //  1 desktop background
    0x99B4D1,  //  2 active caption
    0xBFCDDB,  //  3 inactive caption
    0xF0F0F0,  //  4 menu
    0xFFFFFF,  //  5 window
    0x646464,  //  6 window frame
    0x000000,  //  7 menu text
    0x000000,  //  8 window text
    0x000000,  //  9 caption text
    0xB4B4B4,  // 10 active border
    0xF4F7FC,  // 11 inactive border
    0xABABAB,  // 12 application workspace
    0x0078D7,  // 13 highlight
    0xFFFFFF,  // 14 highlight text
    0xF0F0F0,  // 15 button face
    0xA0A0A0,  // 16 button shadow
    0x6D6D6D,  // 17 gray text
    0x000000,  // 18 button text
    0x000000,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x696969,  // 21 3-D dark shadow
    0xE3E3E3,  // 22 3-D light
    0x000000,  // 23 tooltip text
    0xFFFFE1,  // 24 tooltip background
    0x000000,  // 25 (unused)
    0x0066CC,  // 26 hot-tracked item
    0xB9D1EA,  // 27 active caption gradient
    0xD7E4F2,  // 28 inactive caption gradient
    0x0078D7,  // 29 menu highlight
    0xF0F0F0,  // 30 menu bar
};

}  // namespace

bool IsValidSystemColor(TSystemColor color) { return color >= 0 && color <= 30; }

std::u16string SystemColorName(TSystemColor color) {
  if (color < 1 || color > 30) return {};
  return kSystemColors[color - 1].Name;
}

int32_t SystemColorToWinIndex(TSystemColor color) {
  if (color < 1 || color > 30) return -1;
  return kSystemColors[color - 1].WinIndex;
}

TSystemColor SystemColorFromWinIndex(int32_t winIndex) {
  if (winIndex < 0 || winIndex > 30 || winIndex == 25) return 0;
  for (size_t i = 0; i < kSystemColors.size(); ++i) {
    if (kSystemColors[i].WinIndex == winIndex) return TSystemColor(i + 1);
  }
  return 0;
}

TUIColor SystemColorToUIColor(TSystemColor color) {
  if (color < 1 || color > 30) return TUIColor::Empty();
  return WindowsDefaultSystemColor(kSystemColors[color - 1].ValueWinIndex);
}

TUIColor WindowsDefaultSystemColor(int32_t winIndex) {
  if (winIndex < 0 || winIndex > 30) return TUIColor::Create(0xFF000000);
  return TUIColor::Create(0xFF000000 | kWindowsDefaults[winIndex]);
}

}  // namespace Vexilo
