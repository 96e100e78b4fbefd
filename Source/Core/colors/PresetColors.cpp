/*
 * Converts between preset numbers, their names in files and ARGB colours. One constant table holds
 * the names and RGB values, with preset p in slot p - 1, and the lookups by number read it
 * directly. The way back from a colour to a number goes through a hash map that is filled from the
 * forward conversion on first use and then stays unchanged. Both directions therefore follow the
 * table, and a change there needs no second edit.
 */
#include "Core/colors/PresetColors.h"

#include <array>
#include <unordered_map>

namespace Vexilo {

namespace {

// One table row. The colour is plain RGB with a zero top byte; the alpha is added when the row is
// read.
struct TPresetEntry {
  const char16_t* Name;
  uint32_t Rgb;
};

// The position is the preset number: "aqua" in slot 2 is preset 3, so inserting or reordering rows
// would renumber the presets after them. A row too many does not compile, but a row too few does
// and leaves a null Name at the end.
constexpr std::array<TPresetEntry, kPresetColorCount> kPresets = {{
    {u"aliceBlue", 0xF0F8FF},      {u"antiqueWhite", 0xFAEBD7},    {u"aqua", 0x00FFFF},
    {u"aquamarine", 0x7FFFD4},     {u"azure", 0xF0FFFF},           {u"beige", 0xF5F5DC},
    {u"bisque", 0xFFE4C4},         {u"black", 0x000000},           {u"blanchedAlmond", 0xFFEBCD},
    {u"blue", 0x0000FF},           {u"blueViolet", 0x8A2BE2},      {u"brown", 0xA52A2A},
    {u"burlyWood", 0xDEB887},      {u"cadetBlue", 0x5F9EA0},       {u"chartreuse", 0x7FFF00},
    {u"chocolate", 0xD2691E},      {u"coral", 0xFF7F50},           {u"cornflowerBlue", 0x6495ED},
    {u"cornsilk", 0xFFF8DC},       {u"crimson", 0xDC143C},         {u"cyan", 0x00FFFF},
    {u"deepPink", 0xFF1493},       {u"deepSkyBlue", 0x00BFFF},     {u"dimGray", 0x696969},
    {u"dkBlue", 0x00008B},         {u"dkCyan", 0x008B8B},          {u"dkGoldenrod", 0xB8860B},
    {u"dkGray", 0xA9A9A9},         {u"dkGreen", 0x006400},         {u"dkKhaki", 0xBDB76B},
    {u"dkMagenta", 0x8B008B},      {u"dkOliveGreen", 0x556B2F},    {u"dkOrange", 0xFF8C00},
    {u"dkOrchid", 0x9932CC},       {u"dkRed", 0x8B0000},           {u"dkSalmon", 0xE9967A},
    {u"dkSeaGreen", 0x8FBC8B},     {u"dkSlateBlue", 0x483D8B},     {u"dkSlateGray", 0x2F4F4F},
    {u"dkTurquoise", 0x00CED1},    {u"dkViolet", 0x9400D3},        {u"dodgerBlue", 0x1E90FF},
    {u"firebrick", 0xB22222},      {u"floralWhite", 0xFFFAF0},     {u"forestGreen", 0x228B22},
    {u"fuchsia", 0xFF00FF},        {u"gainsboro", 0xDCDCDC},       {u"ghostWhite", 0xF8F8FF},
    {u"gold", 0xFFD700},           {u"goldenrod", 0xDAA520},       {u"gray", 0x808080},
    {u"green", 0x008000},          {u"greenYellow", 0xADFF2F},     {u"honeydew", 0xF0FFF0},
    {u"hotPink", 0xFF69B4},        {u"indianRed", 0xCD5C5C},       {u"indigo", 0x4B0082},
    {u"ivory", 0xFFFFF0},          {u"khaki", 0xF0E68C},           {u"lavender", 0xE6E6FA},
    {u"lavenderBlush", 0xFFF0F5},  {u"lawnGreen", 0x7CFC00},       {u"lemonChiffon", 0xFFFACD},
    {u"lime", 0x00FF00},           {u"limeGreen", 0x32CD32},       {u"linen", 0xFAF0E6},
    {u"ltBlue", 0xADD8E6},         {u"ltCoral", 0xF08080},         {u"ltCyan", 0xE0FFFF},
    {u"ltGoldenrodYellow", 0xFAFAD2}, {u"ltGray", 0xD3D3D3},       {u"ltGreen", 0x90EE90},
    {u"ltPink", 0xFFB6C1},         {u"ltSalmon", 0xFFA07A},        {u"ltSeaGreen", 0x20B2AA},
    {u"ltSkyBlue", 0x87CEFA},      {u"ltSlateGray", 0x778899},     {u"ltSteelBlue", 0xB0C4DE},
    {u"ltYellow", 0xFFFFE0},       {u"magenta", 0xFF00FF},         {u"maroon", 0x800000},
    {u"medAquamarine", 0x66CDAA},  {u"medBlue", 0x0000CD},         {u"medOrchid", 0xBA55D3},
    {u"medPurple", 0x9370DB},      {u"medSeaGreen", 0x3CB371},     {u"medSlateBlue", 0x7B68EE},
    {u"medSpringGreen", 0x00FA9A}, {u"medTurquoise", 0x48D1CC},    {u"medVioletRed", 0xC71585},
    {u"midnightBlue", 0x191970},   {u"mintCream", 0xF5FFFA},       {u"mistyRose", 0xFFE4E1},
    {u"moccasin", 0xFFE4B5},       {u"navajoWhite", 0xFFDEAD},     {u"navy", 0x000080},
    {u"oldLace", 0xFDF5E6},        {u"olive", 0x808000},           {u"oliveDrab", 0x6B8E23},
    {u"orange", 0xFFA500},         {u"orangeRed", 0xFF4500},       {u"orchid", 0xDA70D6},
    {u"paleGoldenrod", 0xEEE8AA},  {u"paleGreen", 0x98FB98},       {u"paleTurquoise", 0xAFEEEE},
    {u"paleVioletRed", 0xDB7093},  {u"papayaWhip", 0xFFEFD5},      {u"peachPuff", 0xFFDAB9},
    {u"peru", 0xCD853F},           {u"pink", 0xFFC0CB},            {u"plum", 0xDDA0DD},
    {u"powderBlue", 0xB0E0E6},     {u"purple", 0x800080},          {u"red", 0xFF0000},
    {u"rosyBrown", 0xBC8F8F},      {u"royalBlue", 0x4169E1},       {u"saddleBrown", 0x8B4513},
    {u"salmon", 0xFA8072},         {u"sandyBrown", 0xF4A460},      {u"seaGreen", 0x2E8B57},
    {u"seaShell", 0xFFF5EE},       {u"sienna", 0xA0522D},          {u"silver", 0xC0C0C0},
    {u"skyBlue", 0x87CEEB},        {u"slateBlue", 0x6A5ACD},       {u"slateGray", 0x708090},
    {u"snow", 0xFFFAFA},           {u"springGreen", 0x00FF7F},     {u"steelBlue", 0x4682B4},
    {u"tan", 0xD2B48C},            {u"teal", 0x008080},            {u"thistle", 0xD8BFD8},
    {u"tomato", 0xFF6347},         {u"turquoise", 0x40E0D0},       {u"violet", 0xEE82EE},
    {u"wheat", 0xF5DEB3},          {u"white", 0xFFFFFF},           {u"whiteSmoke", 0xF5F5F5},
    {u"yellow", 0xFFFF00},         {u"yellowGreen", 0x9ACD32},
}};

// The local static is built by the first caller, and the language makes that initialisation happen
// once even with several threads. Afterwards the map is only read, so it needs no lock.
const std::unordered_map<uint32_t, TPresetColor>& PresetIndex() {
  static const std::unordered_map<uint32_t, TPresetColor> index = [] {
    std::unordered_map<uint32_t, TPresetColor> map;
    // Starts at 1 because preset 0 gives the empty colour, whose Argb is the same key as opaque
    // white.
    for (TPresetColor p = 1; p <= kPresetColorCount; ++p) {
      // Plain assignment overwrites an earlier entry, which emplace or insert would keep:
      // 0xFF00FFFF is first stored as 3 (aqua) and then replaced by 21 (cyan).
      map[PresetColorToUIColor(p).Argb] = p;  // later presets win
    }
    return map;
  }();
  return index;
}

}  // namespace

// 0 passes as "none", so a valid preset need not have a name or a colour.
bool IsValidPresetColor(TPresetColor preset) { return preset >= 0 && preset <= kPresetColorCount; }

std::u16string PresetColorName(TPresetColor preset) {
  // 0 has to be turned away here too, since it would index slot -1.
  if (preset < 1 || preset > kPresetColorCount) return {};
  return kPresets[preset - 1].Name;
}

TUIColor PresetColorToUIColor(TPresetColor preset) {
  if (preset < 1 || preset > kPresetColorCount) return TUIColor::Empty();
  // The table has no alpha, so it is set to opaque here: preset 114 (red) becomes 0xFFFF0000.
  return TUIColor::Create(0xFF000000 | kPresets[preset - 1].Rgb);
}

// Calling this early only moves the cost of building the map; PresetColorOfUIColor builds it by
// itself when needed.
void BuildPresetColorIndex() { PresetIndex(); }

TPresetColor PresetColorOfUIColor(TUIColor color) {
  // The empty colour has the Argb of opaque white, so without this test it would be reported as
  // the preset "white".
  if (color.Extra != 0) return 0;
  const auto& index = PresetIndex();
  // The keys are opaque, so a translucent colour finds nothing: 0x80FF0000 gives 0, not red.
  auto it = index.find(color.Argb);
  return it == index.end() ? 0 : it->second;
}

}  // namespace Vexilo
