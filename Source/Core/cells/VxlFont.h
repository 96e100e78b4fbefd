#pragma once
// The font of a cell format and of every rich-text run.

#include <cstdint>
#include <string>

#include "Core/colors/ExcelColor.h"

namespace Vexilo {

enum class TVxlFontStyles : uint16_t {
  None = 0,
  Bold = 1,
  Italic = 2,
  StrikeOut = 4,
  Superscript = 8,
  Subscript = 16,
  Outline = 32,
  Shadow = 64,
  Condense = 128,
  Extend = 256,
};
constexpr TVxlFontStyles operator|(TVxlFontStyles a, TVxlFontStyles b) {
  return TVxlFontStyles(uint16_t(a) | uint16_t(b));
}
constexpr TVxlFontStyles operator&(TVxlFontStyles a, TVxlFontStyles b) {
  return TVxlFontStyles(uint16_t(a) & uint16_t(b));
}
constexpr TVxlFontStyles operator~(TVxlFontStyles a) { return TVxlFontStyles(~uint16_t(a) & 0x1FF); }
constexpr bool HasStyle(TVxlFontStyles set, TVxlFontStyles style) { return (set & style) != TVxlFontStyles::None; }
constexpr TVxlFontStyles WithStyle(TVxlFontStyles set, TVxlFontStyles style, bool on) {
  return on ? set | style : set & ~style;
}

enum class TVxlUnderline : int32_t { None = 0, Single = 1, Double = 2, SingleAccounting = 3, DoubleAccounting = 4 };
// Minor is the body font of the theme, major the heading font.
enum class TFontScheme : int32_t { None = 0, Minor = 1, Major = 2 };

struct TVxlFont {
  std::u16string Name;  // empty: no font set
  int32_t Size20 = 0;   // twips; -1 in an empty font
  TExcelColor Color;
  TVxlFontStyles Style = TVxlFontStyles::None;
  TVxlUnderline Underline = TVxlUnderline::None;
  uint8_t Family = 0;  // 0 none, 1 roman, 2 swiss, 3 modern, 4 script, 5 decorative
  uint8_t CharSet = 0;
  TFontScheme Scheme = TFontScheme::None;

  static TVxlFont Create(std::u16string name, int32_t size20, const TExcelColor& color,
                         TVxlFontStyles style, TVxlUnderline underline, uint8_t family,
                         uint8_t charSet, TFontScheme scheme);
  // "Arial", 200 twips, cleared (automatic) colour, everything else 0.
  static TVxlFont InitArial();
  // No name, size -1, automatic colour.
  static TVxlFont InitEmpty();
  void Assign(const TVxlFont& other) { *this = other; }
  void Clear() { *this = TVxlFont(); }
  bool HasNoName() const { return Name.empty(); }
  bool HasName() const { return !Name.empty(); }

  // Every field; the name compares case-sensitively.
  bool operator==(const TVxlFont& other) const;
  bool Equals(const TVxlFont& other) const { return *this == other; }
  int32_t GetHashCode() const;
};

}  // namespace Vexilo
