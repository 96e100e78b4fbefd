/*
 * Pins how the cell colour and the drawing colour are built, compared, turned into palette indexes
 * and resolved to ARGB. A fake colour context plays the workbook: it supplies the palette and
 * theme, carries a version and counts nearest-colour searches. Passing null instead shows what can
 * be resolved without a workbook; indexed and theme colours then come out empty. Errors are caught
 * by a helper that returns code and message, so a test can check both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>
#include <vector>

#include "Core/colors/DrawingColor.h"
#include "Core/colors/ExcelColor.h"
#include "Core/cells/FakeColorContext.h"
#include "Core/colors/PresetColors.h"
#include "Core/colors/SystemColors.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"

using namespace Vexilo;
using Vexilo::Testing::FakeColorContext;

namespace {

// Returns -1 and an empty text when the call raises nothing, which keeps "no error" apart from an
// error whose code is 0. Exceptions of other types pass through and fail the test.
template <typename F>
std::pair<int32_t, std::u16string> CoreErrorOf(F f) {
  try {
    f();
  } catch (const EVexiloCoreException& e) {
    return {e.ErrorCode(), e.Message()};
  }
  return {-1, u""};
}

// Looks a preset up by its exact name, so the tests need not hard-code ids. Ids start at 1, and 0
// means not found.
TPresetColor PresetByName(std::u16string_view name) {
  for (TPresetColor p = 1; p <= kPresetColorCount; ++p) {
    if (PresetColorName(p) == name) return p;
  }
  return 0;
}

}  // namespace

TEST(ExcelColor, IndexesOutsideThePaletteBecomeAutomatic) {
  struct Case { TExcelColor color; TColorType kind; int32_t value; int32_t biff; };
  // Palette index n is written as n + 7, so 12 becomes 19. The low record values 0 to 7 name the
  // same entries without that shift: 3 reads as index 4 and is written back as 3. For 0x8040 the
  // top bit is dropped, leaving 64, an automatic kind. Values that fit neither the palette nor an
  // automatic kind become automatic kind 0, written as 32767.
  const Case cases[] = {
      {TExcelColor::FromIndex(0), TColorType::Automatic, 0, 32767},
      {TExcelColor::FromIndex(57), TColorType::Automatic, 2, 64},
      {TExcelColor::FromIndex(12), TColorType::Indexed, 12, 19},
      {TExcelColor::FromBiffIndex(3), TColorType::Indexed, 4, 3},
      {TExcelColor::FromBiffIndex(64), TColorType::Automatic, 2, 64},
      {TExcelColor::FromBiffIndex(0x8040), TColorType::Automatic, 2, 64},
      {TExcelColor::FromBiffIndex(81), TColorType::Automatic, 7, 81},
      {TExcelColor::FromBiffIndex(100), TColorType::Automatic, 0, 32767},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.color.Kind, c.kind);
    // Each accessor is valid only for its own kind of colour, so the kind decides which one is
    // read.
    const int32_t value = c.kind == TColorType::Indexed ? c.color.Index() : c.color.AutomaticKind();
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(c.color.ToBiffIndex(nullptr, 0), c.biff);
  }
  // Adding the offset of 7 to this index would overflow, so the range has to be judged on the
  // index itself.
  EXPECT_EQ(TExcelColor::FromIndex(INT32_MAX).Kind, TColorType::Automatic);
}

TEST(ExcelColor, AutomaticKindZeroWritesTheDefaultKind) {
  // Kind 0 has no record value of its own and takes the default kind passed in, here 3, which is
  // written as 65. A colour with its own kind, such as 8 below, ignores that default.
  EXPECT_EQ(TExcelColor::Automatic().ToBiffIndex(nullptr, 3), 65);
  EXPECT_EQ(TExcelColor::Automatic().ToBiffIndex(nullptr, 0), 32767);
  EXPECT_EQ(TExcelColor::FromAutomatic(8).ToBiffIndex(nullptr, 3), 127);
}

TEST(ExcelColor, TintIsLimitedAndComparedWithToleranceButHashesAgree) {
  // Tints are limited to -1 through 1, so 2 becomes 1. NaN, which compares false with everything,
  // must still end inside the range, and becomes -1.
  EXPECT_DOUBLE_EQ(TExcelColor::FromArgbTint(0xFF000000, 2).Tint, 1);
  EXPECT_DOUBLE_EQ(TExcelColor::FromArgbTint(0xFF000000, std::nan("")).Tint, -1);
  const TExcelColor a = TExcelColor::FromThemeTint(4, 0.5);
  // The tints differ by 0.0000005 and count as equal. Equal colours must hash alike, or a hash
  // table would store both.
  const TExcelColor b = TExcelColor::FromThemeTint(4, 0.5000005);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  EXPECT_FALSE(a == TExcelColor::FromThemeTint(4, 0.6));
  EXPECT_LT(TExcelColor::FromThemeTint(4, 0.1).CompareTo(TExcelColor::FromThemeTint(4, 0.2)), 0);
  // A cleared colour and the automatic colour are the same colour.
  TExcelColor cleared;
  cleared.Clear();
  EXPECT_TRUE(cleared == TExcelColor::Automatic());
  EXPECT_EQ(cleared.GetHashCode(), TExcelColor::Automatic().GetHashCode());
}

TEST(ExcelColor, TintLightensAndDarkensTheLuminance) {
  // Black has luminance 0, and a tint of 0.5 moves it halfway to 1. The channels become 127.5,
  // which rounds to 128, or 0x80.
  EXPECT_EQ(TExcelColor::FromArgbTint(0xFF000000, 0.5).ToUIColor(nullptr).Argb, 0xFF808080u);
  const TUIColor darker = TExcelColor::FromArgbTint(0xFFFFFFFF, -0.5).ToUIColor(nullptr);
  EXPECT_EQ(darker.R(), 128);  // luminance 0.5
  // The alpha byte of the input is 0 but the result is opaque: cell colours carry no transparency.
  EXPECT_EQ(TExcelColor::FromArgb(0x00123456).ToUIColor(nullptr).Argb, 0xFF123456u);
}

TEST(ExcelColor, ResolvesThroughTheWorkbook) {
  FakeColorContext wb;
  // Indexed and theme colours need a workbook; without one the result is the empty colour, not an
  // error.
  EXPECT_TRUE(TExcelColor::FromIndex(3).ToUIColor(nullptr).IsEmpty());
  EXPECT_TRUE(TExcelColor::FromTheme(1).ToUIColor(nullptr).IsEmpty());
  EXPECT_EQ(TExcelColor::FromIndex(3).ToUIColor(&wb).Argb, 0xFFFF0000u);
  EXPECT_EQ(TExcelColor::FromBiffIndex(1).ToUIColor(&wb).Argb, 0xFFFFFFFFu);  // index 1 reads entry 2
  EXPECT_EQ(TExcelColor::FromTheme(1).ToUIColor(&wb).Argb, 0xFF000000u);
  // The tint is applied after the theme entry is resolved: theme 1 is black here, so half
  // lightened it gives 0x80 in each channel.
  EXPECT_EQ(TExcelColor::FromThemeTint(1, 0.5).ToUIColor(&wb).Argb, 0xFF808080u);
  const TUIColor white = TUIColor::Create(0xFFFFFFFF);
  EXPECT_EQ(TExcelColor::Automatic().ToUIColorWithDefault(&wb, white), white);
  // The tint of an automatic colour also acts on the default given: white at -0.5 drops to
  // luminance 0.5, so red is 128.
  EXPECT_EQ(TExcelColor::CreateCore(TColorType::Automatic, 0, -1, 0, 0, -0.5)
                .ToUIColorWithDefault(nullptr, white).R(), 128);
  // Without a default, automatic colours are their system colour (window text: black).
  EXPECT_EQ(TExcelColor::FromAutomatic(2).ToUIColor(nullptr).Argb, 0xFF000000u);
}

TEST(ExcelColor, ReadingAnotherKindOrABadThemeRaises) {
  auto [code, message] = CoreErrorOf([] { (void)TExcelColor::FromIndex(5).RGB(); });
  EXPECT_EQ(code, 149);
  // The message names both the property that was read and the kind the colour really has.
  EXPECT_NE(message.find(u"TExcelColor.RGB"), std::u16string::npos);
  EXPECT_NE(message.find(u"\"Indexed\""), std::u16string::npos);
  EXPECT_EQ(CoreErrorOf([] { (void)TExcelColor::FromTheme(12); }).first, 151);
  EXPECT_EQ(CoreErrorOf([] { (void)TExcelColor::FromTheme(-1); }).first, 151);
  EXPECT_EQ(ColorTypeName(TColorType(9)), u"");
  // This check accepts -1, while FromTheme raises for it, so the one cannot stand in for the
  // other.
  EXPECT_TRUE(IsValidThemeColor(-1));
  EXPECT_FALSE(IsValidThemeColor(12));
}

TEST(ExcelColor, ExtendedColoursOfBinaryRecords) {
  // Full colour record: kind 2 (RGB), tint -16384/32767, bytes 11 22 33.
  const std::vector<uint8_t> rgb = {2, 0, 0x00, 0xC0, 0x11, 0x22, 0x33, 0x00};
  // Bytes 2 and 3 are a signed little-endian number: 00 C0 is 0xC000, or -16384, and dividing by
  // 32767 gives the tint. The colour bytes follow in the order red, green, blue.
  const TExcelColor c = TExcelColor::FromExtColorBytes(rgb);
  EXPECT_EQ(c.RGB().Argb, 0xFF112233u);
  EXPECT_NEAR(c.Tint, -16384 / 32767.0, 1e-12);
  const std::vector<uint8_t> theme = {3, 0, 0, 0, 5, 0, 0, 0};
  EXPECT_EQ(TExcelColor::FromExtColorBytes(theme).Theme(), 5);
  const std::vector<uint8_t> indexed = {1, 0, 0, 0, 10, 0, 0, 0};
  // The stored number is a record index, so 10 becomes palette index 10 - 7 = 3.
  EXPECT_EQ(TExcelColor::FromExtColorBytes(indexed).Index(), 3);
  const std::vector<uint8_t> other = {0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(TExcelColor::FromExtColorBytes(other).IsAutomatic());
  // Five bytes are too few for a record of eight, so it raises rather than reading past the end.
  const std::vector<uint8_t> shortRecord = {2, 0, 0, 0, 0x11};
  EXPECT_THROW(TExcelColor::FromExtColorBytes(shortRecord), EVexiloException);
  EXPECT_THROW(TExcelColor::FromExtColorBytes({}), EVexiloException);
}

TEST(ExcelColor, BiffIndexOfRgbIsTheNearestPaletteEntryAndIsCached) {
  FakeColorContext wb;
  const TExcelColor red = TExcelColor::FromArgb(0xFFFF0000);
  // Red is palette index 3, written as 10. The nearest-entry search counts from 0 and so returns 2
  // for the same entry.
  EXPECT_EQ(red.ToBiffIndex(&wb, 0), 3 + 7);
  EXPECT_EQ(red.NearestPaletteIndex(&wb), 2);
  // Without a workbook there is no palette to search, and -1 says so.
  EXPECT_EQ(red.ToBiffIndex(nullptr, 0), -1);
  EXPECT_EQ(TExcelColor::Automatic().NearestPaletteIndex(&wb), 255);

  TColorIndexCache cache;
  // The calls above have already counted searches, so the counter starts again before the cache is
  // measured.
  wb.nearestCalls = 0;
  EXPECT_EQ(red.ToBiffIndexCached(&wb, 0, cache), 10);
  EXPECT_EQ(red.ToBiffIndexCached(&wb, 0, cache), 10);
  EXPECT_EQ(wb.nearestCalls, 1);  // the second call was served by the cache
  wb.palette[2] = TUIColor::Create(0xFFFE0000);
  // The palette entry and the version change together. The cached index must no longer match, and
  // the result has to agree with a fresh search.
  wb.version = 7;
  EXPECT_FALSE(red.CacheMatches(cache, &wb));
  EXPECT_EQ(red.ToBiffIndexCached(&wb, 0, cache), red.ToBiffIndex(&wb, 0));
  // A filled cache must not answer for a missing workbook.
  EXPECT_EQ(red.ToBiffIndexCached(nullptr, 0, cache), -1);
  EXPECT_FALSE(TExcelColor::FromArgb(0xFF00FF00).CacheMatches(cache, &wb));
}

TEST(ExcelColor, RemapIndexedKeepsTheLookWhenPalettesDiffer) {
  FakeColorContext source, target;
  // Entry 4 counted from 0 is palette index 5, so only that index looks different in the target.
  target.palette[4] = TUIColor::Create(0xFF010203);
  const TExcelColor five = TExcelColor::FromIndexTint(5, 0.25);
  // The palettes disagree on index 5, so it becomes the source's blue as a fixed RGB, with its
  // tint kept. Index 6 is the same in both and stays indexed.
  const TExcelColor remapped = five.RemapIndexed(&source, &target);
  EXPECT_EQ(remapped.RGB().Argb, 0xFF0000FFu);
  EXPECT_DOUBLE_EQ(remapped.Tint, 0.25);
  EXPECT_TRUE(TExcelColor::FromIndex(6).RemapIndexed(&source, &target) == TExcelColor::FromIndex(6));
}

TEST(DrawingColor, PresetTableIsSortedAndComplete) {
  EXPECT_EQ(PresetColorName(1), u"aliceBlue");
  EXPECT_EQ(PresetColorName(8), u"black");
  EXPECT_EQ(PresetColorName(140), u"yellowGreen");
  for (TPresetColor p = 1; p < kPresetColorCount; ++p) {
    // Strictly ascending names also rule out duplicates.
    EXPECT_LT(PresetColorName(p), PresetColorName(p + 1)) << p;
  }
  EXPECT_EQ(PresetColorToUIColor(PresetByName(u"dkSeaGreen")).Argb, 0xFF8FBC8Bu);
  EXPECT_TRUE(PresetColorToUIColor(0).IsEmpty());
  EXPECT_TRUE(PresetColorToUIColor(141).IsEmpty());
  // The lookup from colour to preset uses an index, which is built before the first such lookup
  // here.
  BuildPresetColorIndex();
  // The standard colour names give this value to aqua as well, and the next one to fuchsia, so
  // these lines fix which of the two names wins.
  EXPECT_EQ(PresetColorName(PresetColorOfUIColor(TUIColor::Create(0xFF00FFFF))), u"cyan");
  EXPECT_EQ(PresetColorName(PresetColorOfUIColor(TUIColor::Create(0xFFFF00FF))), u"magenta");
  EXPECT_EQ(PresetColorOfUIColor(TUIColor::Create(0xFF010203)), 0);
  EXPECT_EQ(PresetColorOfUIColor(TUIColor::Empty()), 0);
}

TEST(DrawingColor, SystemColourNamesAndWindowsIndexes) {
  // Id 12 has no name, yet the loop below still expects it to have a Windows index and an opaque
  // colour.
  EXPECT_EQ(SystemColorName(12), u"");
  EXPECT_EQ(SystemColorName(30), u"windowText");
  EXPECT_EQ(SystemColorFromWinIndex(26), 17);
  EXPECT_EQ(SystemColorToWinIndex(17), 26);
  EXPECT_EQ(SystemColorFromWinIndex(25), 0);
  EXPECT_EQ(SystemColorToWinIndex(0), -1);
  // Converting to the Windows index and back must return each id, so no two ids may share an
  // index.
  for (TSystemColor s = 1; s <= 30; ++s) {
    EXPECT_EQ(SystemColorFromWinIndex(SystemColorToWinIndex(s)), s);
    EXPECT_EQ(SystemColorToUIColor(s).A(), 255);
  }
  EXPECT_TRUE(SystemColorToUIColor(0).IsEmpty());
  EXPECT_EQ(SystemColorToUIColor(28).Argb, 0xFFFFFFFFu);  // window
}

TEST(DrawingColor, ComparisonIgnoresTransformsAndHashesAgree) {
  const TDrawingColor red = TDrawingColor::FromPreset(PresetByName(u"red"));
  const TDrawingColor blue = TDrawingColor::FromPreset(PresetByName(u"blue"));
  EXPECT_GT(red.CompareTo(blue), 0);
  const TDrawingColor faded = TDrawingColor::AddTransforms(red, {{TColorTransformType::Alpha, 0.5}});
  // Equality looks only at the base colour. Two equal colours can therefore draw differently, and
  // as hash keys they fall together.
  EXPECT_TRUE(faded == red);
  EXPECT_EQ(faded.GetHashCode(), red.GetHashCode());
  const TDrawingColor h1 = TDrawingColor::FromHsl(THSLColor::Create(120, 0.5, 0.5));
  THSLColor near = h1.HSL();
  // The shift is far below the comparison tolerance, so the colours must be equal and also hash
  // alike.
  near.Hue += 1e-13;
  const TDrawingColor h2 = TDrawingColor::FromHsl(near);
  EXPECT_TRUE(h1 == h2);
  EXPECT_EQ(h1.GetHashCode(), h2.GetHashCode());
  EXPECT_LT(TDrawingColor::FromHsl(THSLColor()).CompareTo(TDrawingColor::FromTheme(3)), 0);
}

TEST(DrawingColor, TransformsApplyInOrder) {
  using T = TColorTransformType;
  struct Case { const char* name; TUIColor base; std::vector<TColorTransform> transforms; uint32_t argb; };
  const TUIColor blue = TUIColor::FromRgb(0, 0, 255);
  // For "lumMod then lumOff", blue has luminance 0.5; x 0.75 gives 0.375, and + 0.25 gives 0.625,
  // hence 4040FF. The reverse order would give 0.5625, so order matters. "hueOff" takes magenta
  // from 300 to 390, and the result is hue 0, not 30. For "satMod", saturation 0.5 at luminance
  // 0.5 puts the channels at 0.75 and 0.25, or BF and 40. A kind outside the enumeration changes
  // nothing.
  const Case cases[] = {
      {"lumMod", blue, {{T::LumMod, 0.75}}, 0xFF0000BF},
      {"lumMod then lumOff", blue, {{T::LumMod, 0.75}, {T::LumOff, 0.25}}, 0xFF4040FF},
      {"alpha", blue, {{T::Alpha, 0.5}}, 0x800000FF},
      {"alphaMod", TUIColor::Create(0xC80000FF), {{T::AlphaMod, 2}}, 0xFF0000FF},
      {"alphaOff below zero", blue, {{T::AlphaOff, -3}}, 0x000000FF},
      {"hueOff wraps to 0", TUIColor::FromRgb(255, 0, 255), {{T::HueOff, 90}}, 0xFFFF0000},
      {"tint 0 keeps alpha", TUIColor::Create(0x40123456), {{T::Tint, 0}}, 0x40FFFFFF},
      {"shade 0", TUIColor::Create(0x40123456), {{T::Shade, 0}}, 0x40000000},
      {"inv", TUIColor::FromRgb(0, 0, 0), {{T::Inv, 0}}, 0xFFFFFFFF},
      {"gray", TUIColor::FromRgb(255, 0, 0), {{T::Gray, 0}}, 0xFF808080},
      {"comp", TUIColor::FromRgb(255, 0, 0), {{T::Comp, 0}}, 0xFF00FFFF},
      {"red", TUIColor::FromRgb(0, 0, 0), {{T::Red, 1}}, 0xFFFF0000},
      {"greenOff", TUIColor::FromRgb(0, 0, 0), {{T::GreenOff, 2}}, 0xFF00FF00},
      {"blueMod", blue, {{T::BlueMod, 0}}, 0xFF000000},
      {"gamma", TUIColor::FromRgb(0, 255, 0), {{T::Gamma, 0}}, 0xFF00FF00},
      {"sat", TUIColor::FromRgb(255, 0, 0), {{T::Sat, 0}}, 0xFF808080},
      {"satOff", TUIColor::FromRgb(255, 0, 0), {{T::SatOff, -2}}, 0xFF808080},
      {"satMod", TUIColor::FromRgb(255, 0, 0), {{T::SatMod, 0.5}}, 0xFFBF4040},
      {"lum", blue, {{T::Lum, 1}}, 0xFFFFFFFF},
      {"hue", TUIColor::FromRgb(255, 0, 0), {{T::Hue, 120}}, 0xFF00FF00},
      {"hueMod", blue, {{T::HueMod, 0.5}}, 0xFF00FF00},
      {"redOff", TUIColor::FromRgb(255, 255, 255), {{T::RedOff, -1}}, 0xFF00FFFF},
      {"redMod", TUIColor::FromRgb(255, 255, 255), {{T::RedMod, 0}}, 0xFF00FFFF},
      {"green", TUIColor::FromRgb(0, 0, 0), {{T::Green, 1}}, 0xFF00FF00},
      {"greenMod", TUIColor::FromRgb(255, 255, 255), {{T::GreenMod, 0}}, 0xFFFF00FF},
      {"blue", TUIColor::FromRgb(0, 0, 0), {{T::Blue, 1}}, 0xFF0000FF},
      {"blueOff", TUIColor::FromRgb(0, 0, 0), {{T::BlueOff, 1}}, 0xFF0000FF},
      {"invGamma", TUIColor::FromRgb(0, 255, 0), {{T::InvGamma, 0}}, 0xFF00FF00},
      {"gamma of grey", TUIColor::FromRgb(128, 128, 128), {{T::Gamma, 0}}, 0xFFBCBCBC},
      {"alpha above one", blue, {{T::Alpha, 3}}, 0xFF0000FF},
      {"unknown kind", blue, {{T(99), 0.3}}, 0xFF0000FF},
  };
  for (const Case& c : cases) {
    // The black colour only carries the transforms; they are applied to the base passed in, not to
    // the colour's own value.
    const TDrawingColor color = TDrawingColor::AddTransforms(TDrawingColor::FromRgb(0, 0, 0), c.transforms);
    EXPECT_EQ(color.ApplyTransforms(c.base).Argb, c.argb) << c.name;
  }
  EXPECT_EQ(TDrawingColor::InitBlackAlphaZero().ToUIColor(nullptr).Argb, 0x00000000u);
}

TEST(DrawingColor, KindsResolveAndThemesGoThroughTheWorkbook) {
  FakeColorContext wb;
  // A theme entry can carry transforms of its own, and these are applied when a colour refers to
  // it: blue at 0.75 luminance gives BF.
  wb.theme[4] = TDrawingColor::AddTransforms(TDrawingColor::FromRgb(0, 0, 255),
                                             {{TColorTransformType::LumMod, 0.75}});
  EXPECT_EQ(TDrawingColor::FromTheme(4).ToUIColor(&wb).Argb, 0xFF0000BFu);
  EXPECT_TRUE(TDrawingColor::FromTheme(4).ToUIColor(nullptr).IsEmpty());
  // A theme entry that is itself a theme colour is refused, which keeps resolution from chasing
  // references. The expected 0 is the error code; no error at all would give -1.
  wb.theme[5] = TDrawingColor::FromTheme(2);
  EXPECT_EQ(CoreErrorOf([&] { (void)TDrawingColor::FromTheme(5).ToUIColor(&wb); }).first, 0);
  EXPECT_EQ(TDrawingColor::FromPreset(8).ToUIColor(nullptr).Argb, 0xFF000000u);
  EXPECT_EQ(TDrawingColor::FromSystem(28).ToUIColor(nullptr).Argb, 0xFFFFFFFFu);
  EXPECT_EQ(TDrawingColor::FromScRgb({1, 0, 0}).ToUIColor(nullptr).Argb, 0xFFFF0000u);
  // The alpha byte 0x10 is not kept: an RGB drawing colour is opaque, and transparency is
  // expressed by a transform.
  EXPECT_EQ(TDrawingColor::FromUIColor(TUIColor::Create(0x10203040)).RGB().Argb, 0xFF203040u);
  uint8_t r, g, b;
  TDrawingColor::FromHsl(THSLColor::Create(120, 1, 0.5)).ToRgbBytes(nullptr, r, g, b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{0, 255, 0}));
}

TEST(DrawingColor, InvalidEnumerationsAndWrongKindsRaise) {
  // Presets end at 140, so 141 is the first invalid id above the range.
  auto [code, message] = CoreErrorOf([] { (void)TDrawingColor::FromPreset(141); });
  EXPECT_EQ(code, 151);
  EXPECT_NE(message.find(u"Preset"), std::u16string::npos);
  EXPECT_EQ(CoreErrorOf([] { (void)TDrawingColor::FromSystem(0); }).first, 151);
  auto [code2, message2] = CoreErrorOf([] { (void)TDrawingColor::FromPreset(3).Theme(); });
  EXPECT_EQ(code2, 149);
  EXPECT_NE(message2.find(u"TDrawingColor.Theme"), std::u16string::npos);
  EXPECT_EQ(DrawingColorTypeName(TDrawingColorType::ScRGB), u"scRGB");
  EXPECT_EQ(DrawingColorTypeName(TDrawingColorType(6)), u"");
}

TEST(DrawingColor, PlaceholderTakesTheGivenColourFollowedByItsTransforms) {
  using T = TColorTransformType;
  const TDrawingColor placeholder = TDrawingColor::AddTransforms(
      TDrawingColor::FromTheme(TDrawingColor::kPlaceholderTheme), {{T::LumMod, 0.5}});
  const TDrawingColor red = TDrawingColor::AddTransforms(TDrawingColor::FromRgb(255, 0, 0), {{T::Alpha, 0.5}});
  // The given colour replaces the placeholder, and its transforms come first, followed by those of
  // the placeholder. As transforms apply in order, swapping the two lists could change the result.
  const TDrawingColor resolved = placeholder.ResolvePlaceholder(red);
  EXPECT_EQ(resolved.RGB().Argb, 0xFFFF0000u);
  EXPECT_EQ(resolved.GetTransforms(), (TColorTransforms{{T::Alpha, 0.5}, {T::LumMod, 0.5}}));
  EXPECT_EQ(TDrawingColor::FromTheme(TDrawingColor::kPlaceholderTheme).ResolvePlaceholder(red).GetTransforms(),
            red.GetTransforms());
  // A theme colour that is not the placeholder comes back unchanged.
  EXPECT_EQ(TDrawingColor::FromTheme(3).ResolvePlaceholder(red).Theme(), 3);
  // The second argument works as the index of the last transform to copy, not as a count: of two
  // transforms, 0 copies one and -1 none.
  EXPECT_EQ(CopyColorTransforms(resolved.GetTransforms(), 0).size(), 1u);
  EXPECT_EQ(CopyColorTransforms(resolved.GetTransforms(), -1).size(), 0u);
}
