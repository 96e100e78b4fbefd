/*
 * Supplies the built-in script-to-typeface table and the value operations of theme fonts. One
 * constant table feeds the major and minor lists, the single-script lookup and the ready-made
 * default font, so an edit to a row reaches all of them. A theme font keeps its script typefaces
 * in a map for lookup and the script names in a vector for order, and SetFont changes both
 * together. References such as "+mj-lt" are resolved in two steps: the prefix gives the scheme,
 * the rest gives the text font.
 */
#include "Core/drawing/ThemeFont.h"

#include "Core/drawing/DrawingCompare.h"
#include "Core/text/Hashing.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

namespace {

// The scripts of the built-in font scheme with their heading (major) and body (minor) typefaces,
// in the order a theme lists them.
struct TScriptPair {
  const char16_t* Script;
  const char16_t* Major;
  const char16_t* Minor;
};

constexpr TScriptPair kDefaultScripts[] = {
    {u"Jpan", u"ＭＳ Ｐゴシック", u"ＭＳ Ｐゴシック"},
    {u"Hang", u"맑은 고딕", u"맑은 고딕"},
    {u"Hans", u"宋体", u"宋体"},
    {u"Hant", u"新細明體", u"新細明體"},
    {u"Arab", u"Times New Roman", u"Arial"},
    {u"Hebr", u"Times New Roman", u"Arial"},
    {u"Thai", u"Tahoma", u"Tahoma"},
    {u"Ethi", u"Nyala", u"Nyala"},
    {u"Beng", u"Vrinda", u"Vrinda"},
    {u"Gujr", u"Shruti", u"Shruti"},
    {u"Khmr", u"MoolBoran", u"DaunPenh"},
    {u"Knda", u"Tunga", u"Tunga"},
    {u"Guru", u"Raavi", u"Raavi"},
    {u"Cans", u"Euphemia", u"Euphemia"},
    {u"Cher", u"Plantagenet Cherokee", u"Plantagenet Cherokee"},
    {u"Yiii", u"Microsoft Yi Baiti", u"Microsoft Yi Baiti"},
    {u"Tibt", u"Microsoft Himalaya", u"Microsoft Himalaya"},
    {u"Thaa", u"MV Boli", u"MV Boli"},
    {u"Deva", u"Mangal", u"Mangal"},
    {u"Telu", u"Gautami", u"Gautami"},
    {u"Taml", u"Latha", u"Latha"},
    {u"Syrc", u"Estrangelo Edessa", u"Estrangelo Edessa"},
    {u"Orya", u"Kalinga", u"Kalinga"},
    {u"Mlym", u"Kartika", u"Kartika"},
    {u"Laoo", u"DokChampa", u"DokChampa"},
    {u"Sinh", u"Iskoola Pota", u"Iskoola Pota"},
    {u"Mong", u"Mongolian Baiti", u"Mongolian Baiti"},
    {u"Viet", u"Times New Roman", u"Arial"},
    {u"Uigh", u"Microsoft Uighur", u"Microsoft Uighur"},
    {u"Geor", u"Sylfaen", u"Sylfaen"},
};

// Copies only pointers to string literals, which live as long as the program, so the entries stay
// valid wherever the table goes.
std::vector<TFontScriptDef> BuildTable(bool major) {
  std::vector<TFontScriptDef> table;
  for (const TScriptPair& pair : kDefaultScripts) table.push_back({pair.Script, major ? pair.Major : pair.Minor});
  return table;
}

}  // namespace

// The first field that differs decides; zero means that all four match, which is what Equals and
// operator== rely on.
int32_t TThemeTextFont::CompareTo(const TThemeTextFont& other) const {
  if (int32_t c = CompareOrdinal(Typeface, other.Typeface)) return c;
  if (int32_t c = CompareOrdinal(Panose, other.Panose)) return c;
  if (int32_t c = CompareInt(PitchFamily, other.PitchFamily)) return c;
  return CompareInt(CharSet, other.CharSet);
}

int32_t TThemeTextFont::GetHashCode() const { return HashValues({Typeface, Panose, PitchFamily, CharSet}); }

// Tests for the state of a fresh text font with only its typeface set, as
// CreateDefaultThemeFont(true) leaves Latin with "Cambria".
bool TThemeTextFont::IsDefaultWith(std::u16string_view typeface) const {
  return Typeface == typeface && Panose.empty() && PitchFamily == 0 && CharSet == 1;
}

void TThemeFont::SetFont(const std::u16string& script, const std::u16string& typeface) {
  auto found = typefaces_.find(script);
  // Map and order list must lose the script together, or GetScripts would still name it. An empty
  // typeface for an absent script falls through and is stored as an entry.
  if (typeface.empty() && found != typefaces_.end()) {
    typefaces_.erase(found);
    std::erase(scripts_, script);
    return;
  }
  if (found == typefaces_.end()) {
    typefaces_.emplace(script, typeface);
    scripts_.push_back(script);
  } else {
    // Replacing a typeface leaves the script at its old place in the order.
    found->second = typeface;
  }
}

std::u16string TThemeFont::GetFont(const std::u16string& script) const {
  auto found = typefaces_.find(script);
  return found == typefaces_.end() ? std::u16string() : found->second;
}

bool TThemeFont::Equals(const TThemeFont& other) const {
  if (!(Latin == other.Latin && EastAsian == other.EastAsian && ComplexScript == other.ComplexScript)) return false;
  // With equal sizes and unique keys, finding each entry of this map in the other proves both
  // equal, so no second pass is needed.
  if (typefaces_.size() != other.typefaces_.size()) return false;
  for (const auto& [script, typeface] : typefaces_) {
    auto found = other.typefaces_.find(script);
    if (found == other.typefaces_.end() || found->second != typeface) return false;
  }
  return true;
}

// Script typefaces are left out: fonts that differ only there share a hash, while equal fonts
// still hash alike.
int32_t TThemeFont::GetHashCode() const {
  return HashValues({Latin.GetHashCode(), EastAsian.GetHashCode(), ComplexScript.GetHashCode()});
}

const std::vector<TFontScriptDef>& DefaultMajorScriptFonts() {
  // Built once, on the first call; the returned reference then stays valid until the program ends.
  static const std::vector<TFontScriptDef> table = BuildTable(true);
  return table;
}

const std::vector<TFontScriptDef>& DefaultMinorScriptFonts() {
  static const std::vector<TFontScriptDef> table = BuildTable(false);
  return table;
}

// The match is exact and case-sensitive: "Khmr" gives "MoolBoran" for major and "DaunPenh" for
// minor, while "khmr" gives nullptr.
const char16_t* DefaultScriptTypeface(bool major, std::u16string_view script) {
  // Thirty entries: a scan is as quick as a dictionary and needs no start-up step.
  for (const TScriptPair& pair : kDefaultScripts) {
    if (script == pair.Script) return major ? pair.Major : pair.Minor;
  }
  return nullptr;
}

std::unique_ptr<TThemeFont> CreateDefaultThemeFont(bool major) {
  auto font = std::make_unique<TThemeFont>();
  font->Latin.Typeface = major ? u"Cambria" : u"Calibri";
  // Going through SetFont fills the order list too, so GetScripts returns the table's order.
  for (const TScriptPair& pair : kDefaultScripts) font->SetFont(pair.Script, major ? pair.Major : pair.Minor);
  return font;
}

TFontScheme FontSchemeOfTypeface(std::u16string_view typeface) {
  if (typeface.starts_with(u"+mj-")) return TFontScheme::Major;
  if (typeface.starts_with(u"+mn-")) return TFontScheme::Minor;
  return TFontScheme::None;
}

// The result points into the given font and is valid only as long as that font. The first four
// characters are skipped unread, since FontSchemeOfTypeface is what tells major from minor.
const TThemeTextFont* SelectThemeTextFont(std::u16string_view typeface, const TThemeFont* font) {
  if (typeface.size() <= 3 || !font) return nullptr;
  // "+mj-ea" leaves "ea"; a text of exactly four characters leaves an empty slot, which matches
  // none of the names below.
  const std::u16string_view slot = typeface.size() >= 4 ? typeface.substr(4) : std::u16string_view();
  if (slot == u"cs") return &font->ComplexScript;
  if (slot == u"ea") return &font->EastAsian;
  if (slot == u"lt") return &font->Latin;
  return nullptr;
}

}  // namespace Vexilo
