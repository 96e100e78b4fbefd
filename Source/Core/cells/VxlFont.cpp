/*
 * Builds the preset fonts and compares fonts field by field. The hash reads the same eight fields
 * as the equality, so equal fonts hash alike.
 */
#include "Core/cells/VxlFont.h"

#include "Core/text/Hashing.h"

namespace Vexilo {

TVxlFont TVxlFont::Create(std::u16string name, int32_t size20, const TExcelColor& color,
                          TVxlFontStyles style, TVxlUnderline underline, uint8_t family,
                          uint8_t charSet, TFontScheme scheme) {
  // The values fill the members by position, so their order must follow the declaration order in
  // the struct.
  return TVxlFont{std::move(name), size20, color, style, underline, family, charSet, scheme};
}

TVxlFont TVxlFont::InitArial() {
  TVxlFont font;
  font.Name = u"Arial";
  font.Size20 = 200;
  return font;
}

TVxlFont TVxlFont::InitEmpty() {
  TVxlFont font;
  // A size of -1 keeps an empty font unequal to a cleared one, whose size is 0.
  font.Size20 = -1;
  font.Color = TExcelColor::Automatic();
  return font;
}

bool TVxlFont::operator==(const TVxlFont& other) const {
  return Name == other.Name && Size20 == other.Size20 && Color == other.Color &&
         Style == other.Style && Underline == other.Underline && Family == other.Family &&
         CharSet == other.CharSet && Scheme == other.Scheme;
}

int32_t TVxlFont::GetHashCode() const {
  return HashValues({Name, Size20, Color, Style, Underline, Family, CharSet, Scheme});
}

}  // namespace Vexilo
