#pragma once
// What the theme part's reader keeps as raw XML, element by element in document order, per level
// of the theme, so that the writer can put it back where it was. It travels with the workbook's
// theme; the format scheme's unknown children have no place here (they are dropped).

#include <string>
#include <vector>

namespace Vexilo {

struct TThemeKeptXml {
  std::vector<std::u16string> Theme;          // children of theme other than themeElements
  std::vector<std::u16string> ThemeElements;  // children of themeElements other than the schemes
  std::vector<std::u16string> ColorScheme;    // children of clrScheme other than the twelve colours
  std::vector<std::u16string> FontScheme;     // children of fontScheme other than the two fonts
  std::vector<std::u16string> MajorFont;      // children of majorFont other than latin, ea, cs, font
  std::vector<std::u16string> MinorFont;
  void Clear() { *this = {}; }
  bool operator==(const TThemeKeptXml&) const = default;
};

}  // namespace Vexilo
