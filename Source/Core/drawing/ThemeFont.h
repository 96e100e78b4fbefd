#pragma once
// The fonts of a theme's font scheme: a text font (typeface with its panose, pitch and family and
// character set), a theme font (Latin, East Asian and complex-script text fonts plus one typeface
// per script), the built-in per-script tables, and the "+mj-lt"/"+mn-lt" typeface references that
// name a scheme font instead of a typeface.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Core/cells/VxlFont.h"  // TFontScheme

namespace Vexilo {

// Pitch in the low bits; families 1..5 of a cell font as 16, 32, 48, 64, 80.
using TPitchFamily = int32_t;
using TFontCharSet = int32_t;

struct TThemeTextFont {
  std::u16string Typeface;
  std::u16string Panose;  // as written in the file, empty when absent
  TPitchFamily PitchFamily = 0;
  TFontCharSet CharSet = 1;

  static TThemeTextFont Create(std::u16string typeface, std::u16string panose, TPitchFamily pitchFamily,
                               TFontCharSet charSet) {
    return {std::move(typeface), std::move(panose), pitchFamily, charSet};
  }
  // Typeface and panose exact and ordinal, then pitch family, then character set.
  int32_t CompareTo(const TThemeTextFont& other) const;
  bool Equals(const TThemeTextFont& other) const { return CompareTo(other) == 0; }
  bool operator==(const TThemeTextFont& other) const { return Equals(other); }
  int32_t GetHashCode() const;
  // This typeface, no panose, pitch family 0, character set 1.
  bool IsDefaultWith(std::u16string_view typeface) const;
};

struct TFontScriptDef {
  const char16_t* Script;
  const char16_t* Typeface;
};

// The base through which the engine core refers to theme fonts.
class TCoreThemeFont {
 public:
  virtual ~TCoreThemeFont() = default;
};

class TThemeFont : public TCoreThemeFont {
 public:
  TThemeFont() = default;
  TThemeFont(const TThemeTextFont& latin, const TThemeTextFont& eastAsian, const TThemeTextFont& complexScript)
      : Latin(latin), EastAsian(eastAsian), ComplexScript(complexScript) {}

  TThemeTextFont Latin;
  TThemeTextFont EastAsian;
  TThemeTextFont ComplexScript;

  // An empty typeface removes a script that is there; otherwise the script maps to the typeface
  // (a new script is appended to the order, also with an empty typeface).
  void SetFont(const std::u16string& script, const std::u16string& typeface);
  std::u16string GetFont(const std::u16string& script) const;  // empty when absent
  const std::vector<std::u16string>& GetScripts() const { return scripts_; }  // in the order added
  std::unique_ptr<TThemeFont> Clone() const { return std::make_unique<TThemeFont>(*this); }
  // Text fonts equal and the same script typefaces, in any order.
  bool Equals(const TThemeFont& other) const;
  int32_t GetHashCode() const;

 private:
  std::unordered_map<std::u16string, std::u16string> typefaces_;
  std::vector<std::u16string> scripts_;
};

// The built-in per-script fonts (30 entries each, in the order written).
const std::vector<TFontScriptDef>& DefaultMajorScriptFonts();
const std::vector<TFontScriptDef>& DefaultMinorScriptFonts();
// The built-in typeface of a script, or nullptr when the table has none.
const char16_t* DefaultScriptTypeface(bool major, std::u16string_view script);
// "Cambria" with the major scripts, or "Calibri" with the minor ones.
std::unique_ptr<TThemeFont> CreateDefaultThemeFont(bool major);

// 2 for "+mj-...", 1 for "+mn-...", else 0 (exact comparison).
TFontScheme FontSchemeOfTypeface(std::u16string_view typeface);
// The text font the slot after the first four characters names ("lt", "ea", "cs"); nullptr for any
// other text or no font.
const TThemeTextFont* SelectThemeTextFont(std::u16string_view typeface, const TThemeFont* font);

}  // namespace Vexilo
