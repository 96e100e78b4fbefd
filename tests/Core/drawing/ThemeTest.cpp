// The theme model: the built-in theme's values, default tests, copies, colour and font access, and
// colour resolution of cell colours through a theme.
#include <gtest/gtest.h>

#include "Core/base/VexiloException.h"
#include "Core/colors/ExcelColor.h"
#include "Core/drawing/Theme.h"
#include "support/CoreErrorCode.h"

namespace Vexilo {
namespace {
using testing::CoreErrorOf;

// These values are also what the default tests further down compare with, so changing one of them
// changes which themes count as default.
TEST(Theme, NewThemeHoldsTheBuiltInValues) {
  const ITheme theme = CreateTheme();
  EXPECT_EQ(theme->GetName(), u"Office Theme");
  EXPECT_EQ(theme->GetThemeVersion(), 124226);
  const TThemeColorScheme& colors = theme->ColorScheme();
  EXPECT_EQ(colors.GetName(), u"Office");
  ASSERT_EQ(colors.GetColors().size(), 12u);
  EXPECT_EQ(colors.GetColor(0).Kind(), TDrawingColorType::System);
  EXPECT_EQ(SystemColorName(colors.GetColor(0).System()), u"window");
  EXPECT_EQ(SystemColorName(colors.GetColor(1).System()), u"windowText");
  const uint32_t rgb[] = {0xEEECE1, 0x1F497D, 0x4F81BD, 0xC0504D, 0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646, 0x0000FF, 0x800080};
  // Entries 0 and 1 are system colours, checked by name above, so the table starts at entry 2.
  // Index 4 takes rgb[2] and expects 0xFF4F81BD, with full alpha added.
  for (int i = 2; i < 12; ++i) EXPECT_EQ(colors.GetColor(i).RGB().Argb, 0xFF000000 | rgb[i - 2]) << i;

  const TThemeFontScheme& fonts = theme->FontScheme();
  EXPECT_EQ(fonts.GetName(), u"Office");
  EXPECT_EQ(fonts.GetMajorFont().Latin.Typeface, u"Cambria");
  EXPECT_EQ(fonts.GetMinorFont().Latin.Typeface, u"Calibri");
  EXPECT_TRUE(fonts.GetMinorFont().EastAsian.IsDefaultWith(u""));
  ASSERT_EQ(fonts.GetMajorFont().GetScripts().size(), 30u);
  EXPECT_EQ(fonts.GetMajorFont().GetScripts().front(), u"Jpan");
  EXPECT_EQ(fonts.GetMajorFont().GetScripts().back(), u"Geor");
  // The heading and body fonts differ for this script, which catches a mix-up of the two tables.
  EXPECT_EQ(fonts.GetMajorFont().GetFont(u"Khmr"), u"MoolBoran");
  EXPECT_EQ(fonts.GetMinorFont().GetFont(u"Khmr"), u"DaunPenh");
  EXPECT_EQ(fonts.GetMinorFont().GetFont(u"Hang"), u"맑은 고딕");

  EXPECT_EQ(theme->FormatScheme().GetName(), u"Office");
  // The format scheme starts with no fill entries and the theme still counts as default.
  EXPECT_EQ(theme->FormatScheme().GetFillStyleList().Count(), 0);
  EXPECT_TRUE(theme->IsDefault());
}

// The version is ignored in both directions: 0 leaves an untouched theme default, and the built-in
// number cannot restore one whose colour was changed.
TEST(Theme, DefaultDependsOnNameAndContentNotOnTheVersion) {
  const ITheme theme = CreateTheme();
  theme->SetThemeVersion(0);
  EXPECT_TRUE(theme->IsDefault());
  theme->ColorScheme().SetColor(4, TDrawingColor::FromRgb(1, 2, 3));
  EXPECT_FALSE(theme->IsDefault());
  // The built-in version does not make a changed theme default again.
  theme->SetThemeVersion(kDefaultThemeVersion);
  EXPECT_FALSE(theme->IsDefault());
}

// A clone copies the content but not the name or version. Since the default test looks at the
// name, the copy is not default until it is named again; the version may stay 0.
TEST(Theme, CloneIsDeepAndUnnamed) {
  const ITheme theme = CreateTheme();
  const ITheme copy = theme->Clone();
  EXPECT_EQ(copy->GetName(), u"");
  EXPECT_EQ(copy->GetThemeVersion(), 0);
  EXPECT_FALSE(copy->IsDefault());
  copy->SetName(u"Office Theme");
  EXPECT_TRUE(copy->IsDefault());

  copy->ColorScheme().SetColor(5, TDrawingColor::FromRgb(9, 9, 9));
  copy->FontScheme().GetMajorFont().SetFont(u"Arab", u"Arial");
  // One change in each of the three schemes, so a clone that shared any of them would alter the
  // original and fail below.
  copy->FormatScheme().GetFillStyleList().Add(CreateNoFill());
  EXPECT_TRUE(theme->IsDefault()) << "changing the copy leaves the original alone";
  EXPECT_EQ(theme->FontScheme().GetMajorFont().GetFont(u"Arab"), u"Times New Roman");
}

// The getter hands out the scheme itself, not a copy. Renaming it changes the theme, so a caller
// wanting a private scheme has to clone first.
TEST(Theme, SchemesAreSharedWithTheTheme) {
  const ITheme theme = CreateTheme();
  std::shared_ptr<TThemeColorScheme> scheme = theme->GetElements()->GetColorScheme();
  scheme->SetName(u"Mine");
  EXPECT_EQ(theme->ColorScheme().GetName(), u"Mine");
}

// Bad indexes give error 151. A theme colour as an entry gives 154, because the entries are what
// theme colours resolve to.
TEST(Theme, ColourAccessChecksIndexAndKind) {
  TThemeColorScheme scheme;
  EXPECT_EQ(CoreErrorOf([&] { scheme.GetColor(-1); }), 151);
  EXPECT_EQ(CoreErrorOf([&] { scheme.GetColor(12); }), 151);
  const TDrawingColor before = scheme.GetColor(0);
  EXPECT_EQ(CoreErrorOf([&] { scheme.SetColor(0, TDrawingColor::FromTheme(3)); }), 154);
  // The rejected call must leave the old entry in place.
  EXPECT_EQ(scheme.GetColor(0), before);

  // The list may be shorter than twelve. With eleven colours the valid indexes are 0 to 10, so 11
  // now fails as 12 did before, and the scheme is no longer default.
  std::vector<TDrawingColor> eleven(scheme.GetColors().begin(), scheme.GetColors().end() - 1);
  scheme.SetColors(eleven);
  EXPECT_FALSE(scheme.IsDefault());
  EXPECT_EQ(CoreErrorOf([&] { scheme.GetColor(11); }), 151);
  scheme.Reset();
  EXPECT_TRUE(scheme.IsDefault());
}

// An empty typeface acts differently by case: it removes a script that is present, but adds an
// entry with an empty typeface for one that is not.
TEST(Theme, ScriptFontsKeepTheirOrderAndRemoveOnEmptyTypeface) {
  TThemeFont font;
  font.SetFont(u"Arab", u"Arial");
  font.SetFont(u"Hebr", u"David");
  // Setting a script again keeps its place, so Arab stays before Hebr and is listed once.
  font.SetFont(u"Arab", u"Arial");
  EXPECT_EQ(font.GetScripts(), (std::vector<std::u16string>{u"Arab", u"Hebr"}));
  font.SetFont(u"Arab", u"");
  EXPECT_EQ(font.GetScripts(), (std::vector<std::u16string>{u"Hebr"}));
  EXPECT_EQ(font.GetFont(u"Arab"), u"");
  font.SetFont(u"Thai", u"");
  EXPECT_EQ(font.GetScripts(), (std::vector<std::u16string>{u"Hebr", u"Thai"}));

  TThemeFont reordered;
  reordered.SetFont(u"Thai", u"");
  reordered.SetFont(u"Hebr", u"David");
  // Equality looks up scripts regardless of order: this font lists Thai before Hebr and the other
  // one the reverse.
  EXPECT_TRUE(font.Equals(reordered));
  reordered.Latin.Panose = u"020F0502020204030204";
  EXPECT_FALSE(font.Equals(reordered));
}

// A script may be absent, but one that is present must have exactly the built-in typeface of its
// own font. That is why the minor font's DaunPenh is refused in the major font, and why an
// additional script counts as a change.
TEST(Theme, FontSchemeDefaultToleratesMissingScriptsOnly) {
  struct Case {
    const char* name;
    std::function<void(TThemeFontScheme&)> change;
    bool isDefault;
  } cases[] = {
      {"major lacks Khmr", [](TThemeFontScheme& s) { s.GetMajorFont().SetFont(u"Khmr", u""); }, true},
      {"major Khmr is the minor typeface", [](TThemeFontScheme& s) { s.GetMajorFont().SetFont(u"Khmr", u"DaunPenh"); },
       false},
      {"unknown script", [](TThemeFontScheme& s) { s.GetMinorFont().SetFont(u"Zzzz", u"Arial"); }, false},
      {"latin panose", [](TThemeFontScheme& s) { s.GetMinorFont().Latin.Panose = u"020F0502020204030204"; }, false},
      {"east asian typeface", [](TThemeFontScheme& s) { s.GetMajorFont().EastAsian.Typeface = u"x"; }, false},
      {"name", [](TThemeFontScheme& s) { s.SetName(u"Office 2"); }, false},
      {"major reset to nothing", [](TThemeFontScheme& s) { s.SetMajorFont(nullptr); }, true},
  };
  for (const Case& c : cases) {
    // Each case starts from a new scheme, so changes do not add up.
    TThemeFontScheme scheme;
    c.change(scheme);
    EXPECT_EQ(scheme.IsDefault(), c.isDefault) << c.name;
  }
}

// A list is compared entry by entry with the built-in styles, and a shorter list passes. The flag
// selects the background styles as the reference, so one list can be default for false and not for
// true.
TEST(Theme, StyleListsAreDefaultWithFewerThanFourBuiltInEntries) {
  TFillStyleList fills;
  EXPECT_TRUE(fills.IsDefault(false));
  fills.Add(DefaultFillStyle(0));
  fills.Add(DefaultFillStyle(1));
  EXPECT_TRUE(fills.IsDefault(false));
  EXPECT_FALSE(fills.IsDefault(true)) << "entry 1 differs from the background style 1";
  fills.Add(nullptr);
  EXPECT_TRUE(fills.IsDefault(false)) << "empty entries are passed over";
  // The entry is the built-in style for its index, but it is the fourth, and that alone ends the
  // default state.
  fills.Add(DefaultFillStyle(3));
  EXPECT_FALSE(fills.IsDefault(false));

  TLineStyleList lines;
  lines.Add(DefaultLineStyle(0));
  EXPECT_TRUE(lines.IsDefault());
  lines.Add(CreateLineStyleWithWidth(CreateSolidFill(PlaceholderColor()), 1));
  EXPECT_FALSE(lines.IsDefault());
  // The list holds two lines and counts from 0, so 2 is the first index out of range.
  EXPECT_THROW(lines.GetItem(2), ERangeError);
  EXPECT_THROW(fills.GetTransformed(-1, TDrawingColor::FromTheme(4)), ERangeError);
}

TEST(Theme, BuiltInStylesHaveTheirExactValues) {
  // The shared pointer is kept in a variable because As returns a plain pointer into the same
  // object. Calling it on a temporary would leave that pointer dangling on the next line.
  const IFillStyle fill0 = DefaultFillStyle(0);
  const auto* solid = fill0->As<TSolidFill>();
  ASSERT_NE(solid, nullptr);
  EXPECT_EQ(solid->GetColor().Theme(), TDrawingColor::kPlaceholderTheme);

  const IFillStyle bg1 = DefaultBgFillStyle(1);
  const auto* gradient = bg1->As<TGradientFill>();
  ASSERT_NE(gradient, nullptr);
  EXPECT_TRUE(gradient->GetRotateWithShape());
  ASSERT_EQ(gradient->GetStops().size(), 3u);
  // The transforms are compared as a sequence, so their order matters as well as their values.
  const TColorTransforms middle = {{TColorTransformType::Tint, 0.45},
                                   {TColorTransformType::Shade, 0.99},
                                   {TColorTransformType::SatMod, 3.5}};
  EXPECT_EQ(gradient->GetStops()[1].Color.GetTransforms(), middle);
  const auto* path = AsDrawingPathGradient(gradient->GetGradientDef());
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->Path, TPathShadeType::Circle);
  EXPECT_EQ(path->FillToRect.GetValue(), TDrawingRelativeRect::Create(0.5, -0.8, 0.5, 1.8));
  const IFillStyle fill2 = DefaultFillStyle(2);
  EXPECT_FALSE(AsDrawingLinearGradient(fill2->As<TGradientFill>()->GetGradientDef())->Scaled);

  const ILineStyle line = DefaultLineStyle(2);
  // Widths are in EMU, 12700 to a point, so this line is 3 points wide.
  EXPECT_EQ(line->Width.GetValue(), 38100);
  EXPECT_EQ(line->LineCap.GetValue(), TLineCap::Flat);
  EXPECT_FALSE(line->Join.HasValue());
  // An index past the built-in styles does not throw: it gives a line of width 0 without a fill,
  // and the fill lookup gives a no-fill style.
  const ILineStyle beyond = DefaultLineStyle(3);
  EXPECT_EQ(beyond->Width.GetValue(), 0);
  EXPECT_EQ(beyond->Fill, nullptr);
  EXPECT_EQ(DefaultFillStyle(7)->GetFillKind(), TFillStyleType::NoFill);
}

// Only a complete reference is replaced. One that is too short, too long or has an unknown suffix
// comes back unchanged, while +mj-ea is known and gives the theme's empty typeface.
TEST(Theme, TypefaceReferencesResolveThroughTheTheme) {
  const ITheme theme = CreateTheme();
  struct Case {
    std::u16string text, expected;
  } cases[] = {
      {u"+mn-lt", u"Calibri"}, {u"+mj-lt", u"Cambria"}, {u"+mj-ea", u""},       {u"+mj-xy", u"+mj-xy"},
      {u"Arial", u"Arial"},    {u"+mn", u"+mn"},        {u"+mn-ltx", u"+mn-ltx"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveThemeTypeface(c.text, theme.get()), c.expected);
  EXPECT_EQ(ResolveThemeTypeface(u"+mn-lt", nullptr), u"+mn-lt");
  // The match is case-sensitive, so an upper-case prefix is treated as an ordinary font name.
  EXPECT_EQ(FontSchemeOfTypeface(u"+MN-lt"), TFontScheme::None);
}

// A positive tint t moves the lightness L to L * (1 - t) + 255 * t. For 4F81BD, L is (79 + 189) /
// 2 = 134, and a tint of 0.4 gives 80.4 + 102 = 182.4; the expected 95B3D7 has (149 + 215) / 2 =
// 182.
TEST(Theme, CellThemeColoursWithTintResolveThroughTheTheme) {
  TThemeColorContext context(CreateTheme(), nullptr);
  struct Case {
    int32_t theme;
    double tint;
    uint32_t rgb;
  } cases[] = {
      {0, 0, 0xFFFFFF},     // window
      {1, 0, 0x000000},     // window text
      {4, 0, 0x4F81BD},     // accent 1
      {4, 0.4, 0x95B3D7},   // accent 1, lighter 40%
      {3, 0.8, 0xC6D9F1},   // text 2, lighter 80%
  };
  for (const Case& c : cases) {
    const TUIColor color = TExcelColor::FromThemeTint(c.theme, c.tint).ToUIColor(&context);
    // The mask drops the alpha byte, so only the colour channels are compared.
    EXPECT_EQ(color.Argb & 0xFFFFFF, c.rgb) << c.theme << " " << c.tint;
  }
}

}  // namespace
}  // namespace Vexilo
