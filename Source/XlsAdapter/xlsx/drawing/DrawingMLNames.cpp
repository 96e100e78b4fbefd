/*
 * Converts between the tokens of DrawingML markup and the numbers the drawing model stores, using
 * constant tables in which a token's position is its value. One macro wraps each table in an
 * accessor that returns a shared TTokenList, and Find and Name search or index that table. Scheme
 * colours, preset colours and colour transforms add rules of their own on top: aliases, a second
 * spelling, and kinds told apart by table index. The last functions turn a linked picture's path
 * into a relationship target and back.
 */
#include "XlsAdapter/xlsx/drawing/DrawingMLNames.h"

#include "Core/colors/PresetColors.h"

namespace Vexilo {

// The search is linear and case-sensitive. The fallback is returned as given, without a range
// check, so a caller can pass -1 to detect an unknown name.
int32_t TTokenList::Find(std::u16string_view name, int32_t fallback) const {
  for (size_t i = 0; i < names_.size(); ++i) {
    if (name == names_[i]) return int32_t(i);
  }
  return fallback;
}

std::u16string_view TTokenList::Name(int32_t value, int32_t fallback) const {
  // The fallback is itself used as an index and is not checked, so it has to lie inside the list;
  // -1, which Find accepts, is not allowed here.
  if (value < 0 || size_t(value) >= names_.size()) value = fallback;
  return names_[size_t(value)];
}

namespace {

constexpr const char16_t* kPatterns[] = {
    u"pct5",      u"pct10",      u"pct20",      u"pct25",     u"pct30",      u"pct40",     u"pct50",
    u"pct60",     u"pct70",      u"pct75",      u"pct80",     u"pct90",      u"horz",      u"vert",
    u"ltHorz",    u"ltVert",     u"dkHorz",     u"dkVert",    u"narHorz",    u"narVert",   u"dashHorz",
    u"dashVert",  u"cross",      u"dnDiag",     u"upDiag",    u"ltDnDiag",   u"ltUpDiag",  u"dkDnDiag",
    u"dkUpDiag",  u"wdDnDiag",   u"wdUpDiag",   u"dashDnDiag", u"dashUpDiag", u"diagCross", u"smCheck",
    u"lgCheck",   u"smGrid",     u"lgGrid",     u"dotGrid",   u"smConfetti", u"lgConfetti", u"horzBrick",
    u"diagBrick", u"solidDmnd",  u"openDmnd",   u"dotDmnd",   u"plaid",      u"sphere",    u"weave",
    u"divot",     u"shingle",    u"wave",       u"trellis",   u"zigZag"};
// The empty text at index 0 makes the real names start at 1. An empty name matches it and gives 0,
// the same answer ReadColor asks for as its fallback.
constexpr const char16_t* kSystemColors[] = {
    u"",          u"3dDkShadow",  u"3dLight",     u"activeBorder",        u"activeCaption", u"appWorkspace",
    u"background", u"btnFace",    u"btnHighlight", u"btnShadow",          u"btnText",       u"captionText",
    u"gradientActiveCaption",     u"gradientInactiveCaption",             u"grayText",      u"highlight",
    u"highlightText", u"hotLight", u"inactiveBorder", u"inactiveCaption", u"inactiveCaptionText",
    u"infoBk",    u"infoText",    u"menu",        u"menuBar",             u"menuHighlight", u"menuText",
    u"scrollBar", u"window",      u"windowFrame", u"windowText"};
// The light colour stands before the dark one in both pairs, so lt1 is 0 and dk1 is 1. The alias
// numbers in SchemeColorIndexFromName and the limit of 12 in ThemeColorElementName depend on this
// order and length.
constexpr const char16_t* kSchemeColors[] = {u"lt1",     u"dk1",     u"lt2",     u"dk2",   u"accent1", u"accent2",
                                             u"accent3", u"accent4", u"accent5", u"accent6", u"hlink", u"folHlink"};
// ColorTransformIsAngle and ColorTransformHasNoValue test these positions as bare numbers: 2 comp,
// 3 inv, 4 gray, 8 hue, 9 hueOff, 26 gamma, 27 invGamma. A change of order has to be made there
// too.
constexpr const char16_t* kTransforms[] = {
    u"tint",  u"shade",    u"comp",   u"inv",      u"gray",    u"alpha",  u"alphaOff",   u"alphaMod", u"hue",
    u"hueOff", u"hueMod",  u"sat",    u"satOff",   u"satMod",  u"lum",    u"lumOff",     u"lumMod",   u"red",
    u"redOff", u"redMod",  u"green",  u"greenOff", u"greenMod", u"blue",  u"blueOff",    u"blueMod",  u"gamma",
    u"invGamma"};
constexpr const char16_t* kDashes[] = {u"solid", u"sysDash", u"sysDot",    u"sysDashDot", u"sysDashDotDot", u"dot",
                                       u"dash",  u"lgDash",  u"dashDot",   u"lgDashDot",  u"lgDashDotDot"};
constexpr const char16_t* kCaps[] = {u"flat", u"rnd", u"sq"};
constexpr const char16_t* kCompounds[] = {u"sng", u"dbl", u"thickThin", u"thinThick", u"tri"};
constexpr const char16_t* kPenAlignments[] = {u"ctr", u"in"};
constexpr const char16_t* kArrowStyles[] = {u"none", u"triangle", u"stealth", u"diamond", u"oval", u"arrow"};
constexpr const char16_t* kArrowSizes[] = {u"sm", u"med", u"lg"};
constexpr const char16_t* kFlips[] = {u"none", u"x", u"y", u"xy"};
constexpr const char16_t* kPathShades[] = {u"shape", u"circle", u"rect"};
constexpr const char16_t* kRectAligns[] = {u"tl", u"t", u"tr", u"l", u"ctr", u"r", u"bl", u"b", u"br"};
constexpr const char16_t* kCompressions[] = {u"none", u"email", u"screen", u"print", u"hqprint"};

// The long prefixes of preset colour aliases and their short forms.
struct TAlias {
  std::u16string_view Long, Short;
};
constexpr TAlias kPrefixes[] = {{u"dark", u"dk"}, {u"light", u"lt"}, {u"medium", u"med"}};

}  // namespace

// The list is a constexpr static over a table with static storage, so the returned reference stays
// valid for the whole run.
#define VEXILO_TOKENS(function, table)          \
  const TTokenList& function() {                \
    static constexpr TTokenList list{table};    \
    return list;                                \
  }
VEXILO_TOKENS(PatternTokens, kPatterns)
VEXILO_TOKENS(SystemColorTokens, kSystemColors)
VEXILO_TOKENS(SchemeColorTokens, kSchemeColors)
VEXILO_TOKENS(ColorTransformTokens, kTransforms)
VEXILO_TOKENS(LineDashTokens, kDashes)
VEXILO_TOKENS(LineCapTokens, kCaps)
VEXILO_TOKENS(CompoundLineTokens, kCompounds)
VEXILO_TOKENS(PenAlignmentTokens, kPenAlignments)
VEXILO_TOKENS(ArrowStyleTokens, kArrowStyles)
VEXILO_TOKENS(ArrowSizeTokens, kArrowSizes)
VEXILO_TOKENS(FlipTokens, kFlips)
VEXILO_TOKENS(PathShadeTokens, kPathShades)
VEXILO_TOKENS(RectAlignTokens, kRectAligns)
VEXILO_TOKENS(BlipCompressionTokens, kCompressions)
#undef VEXILO_TOKENS

int32_t SchemeColorIndexFromName(std::u16string_view name) {
  // The aliases are not in the table and are answered before the search; tx1 gives 1, the index of
  // dk1.
  if (name == u"bg1") return 0;
  if (name == u"tx1") return 1;
  if (name == u"bg2") return 2;
  if (name == u"tx2") return 3;
  return SchemeColorTokens().Find(name, -1);
}

// Not a full inverse of SchemeColorIndexFromName: bg1 reads as 0 and comes back as lt1.
std::u16string_view ThemeColorElementName(int32_t theme) {
  if (theme == -1) return u"phClr";
  if (theme < 0 || theme >= 12) return u"";
  return kSchemeColors[theme];
}

// Brings the name to its short spelling and compares that, case included, with each preset's name:
// lightGrey becomes ltGrey, then ltGray. Presets count from 1, which leaves 0 free for an unknown
// name.
int32_t PresetColorFromName(std::u16string_view name) {
  std::u16string shortName(name);
  for (const TAlias& alias : kPrefixes) {
    // A long prefix is shortened only when a capital follows, the start of the next word; the
    // prefix alone stays as it is.
    if (shortName.size() > alias.Long.size() && shortName.starts_with(alias.Long) &&
        shortName[alias.Long.size()] >= u'A' && shortName[alias.Long.size()] <= u'Z') {
      shortName.replace(0, alias.Long.size(), alias.Short);
      break;
    }
  }
  if (shortName.ends_with(u"Grey")) shortName.replace(shortName.size() - 4, 4, u"Gray");
  // The lower-case word on its own does not end in the capitalised form tested above, so it needs
  // its own case.
  if (shortName == u"grey") shortName = u"gray";
  for (int32_t preset = 1; preset <= kPresetColorCount; ++preset) {
    if (PresetColorName(preset) == shortName) return preset;
  }
  return 0;
}

bool ColorTransformIsAngle(int32_t kind) { return kind == 8 || kind == 9; }

bool ColorTransformHasNoValue(int32_t kind) { return kind == 2 || kind == 3 || kind == 4 || kind == 26 || kind == 27; }

namespace {

constexpr std::u16string_view kFileAddress = u"file:///";

// "C:..." or "\\server\share...".
bool IsAbsoluteWindowsPath(std::u16string_view path) {
  // Only the letter and the colon are tested, so "c:pic.png" counts as absolute too.
  const bool drive = path.size() >= 2 && path[1] == u':' &&
                     ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
  return drive || path.starts_with(u"\\\\");
}

}  // namespace

std::u16string LinkedPictureTarget(std::u16string_view file) {
  return IsAbsoluteWindowsPath(file) ? std::u16string(kFileAddress) + std::u16string(file) : std::u16string(file);
}

std::u16string LinkedPictureFile(std::u16string_view target) {
  if (target.starts_with(kFileAddress) && IsAbsoluteWindowsPath(target.substr(kFileAddress.size())))
    return std::u16string(target.substr(kFileAddress.size()));
  return std::u16string(target);
}

}  // namespace Vexilo
