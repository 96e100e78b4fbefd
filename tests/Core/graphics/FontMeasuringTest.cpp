// Font measuring with the FreeType back end over the project's own fonts (tests/Core/graphics/
// fonts.conf): the metric-compatible families give the widths and heights spreadsheets show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/graphics/FreeTypeGraphicsFactory.h"
#include "Core/graphics/FreeTypeUIFont.h"
#include "Core/graphics/RowColScaling.h"
#include "Core/text/NumberHelpers.h"
#include "GraphicsTestSupport.h"

namespace Vexilo {
namespace {

// Creates fonts through the registered FreeType factory and compares their widths, heights and
// metrics with the values spreadsheets use, then follows those measures into row heights and
// column widths. Further tests cover how a requested family name is matched, replaced and
// reported, and which sizes are refused. The fixture selects the project's fonts before it
// registers the factory, and afterwards frees the factory and resets tracing, since these are
// shared by the whole program. The registry test at the end stands outside the fixture because it
// needs no factory to be present.
class FontMeasuringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Testing::UseProjectFonts();
    RegisterFreeTypeGraphicsFactory();
  }
  void TearDown() override {
    FreeGraphicsFactory();
    // The handler set by a test refers to that test's local variables, so it must not stay behind
    // for the next one.
    SetOnTraceError(nullptr);
    SetTraceEnabled(false);
  }
  // Builds a cell font on the Arial defaults. Size20 is in twentieths of a point, so 220 is 11
  // points.
  static TVxlFont Font(std::u16string name, int32_t size20, TVxlFontStyles style = TVxlFontStyles::None) {
    TVxlFont font = TVxlFont::InitArial();
    font.Name = std::move(name);
    font.Size20 = size20;
    font.Style = style;
    return font;
  }
  // Width of "0" at 96 dpi in whole pixels. Rounding comes last: Calibri 11 measures 7.43 and
  // gives 7.
  static int32_t ZeroWidth(std::u16string_view name, TUIFontStyle style, double points) {
    return RoundToInt(CreateUIFont(name, style, points)->MeasureString(u"0", 96));
  }
};

// The fixed answers for Arial 10 and Calibri 11 agree with what measuring gives.
TEST_F(FontMeasuringTest, DefaultFontsMeasureTheWidthsSpreadsheetsAssume) {
  EXPECT_EQ(ZeroWidth(u"Arial", TUIFontStyle::Regular, 10), 7);
  EXPECT_EQ(ZeroWidth(u"Calibri", TUIFontStyle::Regular, 11), 7);
  // Calibri 11: "0" is 1038/2048 em of 14.67 pixels.
  EXPECT_NEAR(CreateUIFont(u"Calibri", TUIFontStyle::Regular, 11)->MeasureString(u"0", 96), 7.43, 0.01);
  EXPECT_EQ(ZeroWidth(u"Arial", TUIFontStyle::Bold, 10), 7);
  // Twice the size isn't twice the rounded width: it gives 15 and not 14, because the fraction
  // lost at 10 points counts here.
  EXPECT_EQ(ZeroWidth(u"Arial", TUIFontStyle::Regular, 20), 15);
  EXPECT_EQ(ZeroWidth(u"Cambria", TUIFontStyle::Regular, 11), 8);
  EXPECT_EQ(ZeroWidth(u"Courier New", TUIFontStyle::Regular, 10), 8);
}

TEST_F(FontMeasuringTest, MeasuringRules) {
  auto font = CreateUIFont(u"Arial", TUIFontStyle::Regular, 10);
  EXPECT_EQ(font->MeasureString(u"", 96), 0);
  const double a = font->MeasureString(u"a", 96);
  const double space = font->MeasureString(u" ", 96);
  EXPECT_GT(space, 0);
  // A trailing space counts in full; widths are plain sums of the characters.
  EXPECT_DOUBLE_EQ(font->MeasureString(u"a ", 96), a + space);
  // Measures grow in step with the resolution, so no character is rounded to whole pixels on the
  // way.
  EXPECT_DOUBLE_EQ(font->MeasureString(u"a", 192), 2 * a);
  // No kerning: a pair that kerns in the font is as wide as its two letters.
  EXPECT_DOUBLE_EQ(font->MeasureString(u"AV", 96), font->MeasureString(u"A", 96) + font->MeasureString(u"V", 96));
  // A character outside the basic plane is one character, not two halves.
  EXPECT_GT(font->MeasureString(u"\U0001F600", 96), 0);
  EXPECT_GT(font->MeasureString(u"\xD800x", 96), 0);  // a lone surrogate measures without failing
}

TEST_F(FontMeasuringTest, MetricsFollowTheWindowsCellOfTheFont) {
  auto arial = CreateUIFont(u"Arial", TUIFontStyle::Regular, 10);
  // The metrics in font units are members of the FreeType class, hence the cast; a font of another
  // class would make it throw.
  const auto& ft = dynamic_cast<const TFreeTypeUIFont&>(*arial);
  EXPECT_EQ(ft.EmHeight(), 2048);
  EXPECT_EQ(ft.CellAscent(), 1854);
  EXPECT_EQ(ft.CellDescent(), 434);
  // Ascent and descent make 1854 + 434 = 2288; the 67 left over are the leading checked below. The
  // height at 96 dpi is 13.33 pixels times 2355 / 2048, or 15.33.
  EXPECT_EQ(ft.LineSpacing(), 2355);
  EXPECT_NEAR(arial->GetHeight(96), 15.33, 0.01);
  // Descent and leading take no resolution and come in points.
  EXPECT_NEAR(arial->GetDescent(), 10 * 434 / 2048.0, 1e-9);
  EXPECT_NEAR(arial->GetLeading(), 10 * 67 / 2048.0, 1e-9);
  auto calibri = CreateUIFont(u"Calibri", TUIFontStyle::Regular, 11);
  EXPECT_EQ(dynamic_cast<const TFreeTypeUIFont&>(*calibri).LineSpacing(), 2500);
  EXPECT_EQ(calibri->GetLeading(), 0);
}

// Published default row heights at 96 dpi and no corrections: Calibri 11 is 15 pt (20 px), Arial 11
// 14.25 pt (19 px), Calibri 14 18.75 pt (25 px); Arial 10 is 12.75 pt (17 px).
TEST_F(FontMeasuringTest, DefaultRowsOfTheCommonFonts) {
  struct Case {
    TVxlFont Font;
    int32_t Pixels;
  };
  const Case cases[] = {
      {Font(u"Calibri", 220), 20},
      {Font(u"Arial", 220), 19},  // measured; the fixed 255 is for 10 points only
      {Font(u"Calibri", 280), 25},
  };
  Testing::TTestSheetSizes sheet;
  for (const Case& c : cases) {
    // The height comes in twips. At 96 dpi a pixel is 1440 / 96 = 15 twips, so the 20 pixels of
    // Calibri 11 are 300 twips, or 15 points.
    const int32_t twips = CalcFontRowHeight(c.Font);
    EXPECT_EQ(RoundToInt(twips / ExcelFileRowHeightScale(sheet)), c.Pixels) << twips;
  }
  // Arial 10 measured agrees with its fixed answer.
  EXPECT_EQ(RoundToInt(CreateUIFont(u"Arial", TUIFontStyle::Regular, 10)->GetHeight(75) * 20.87 + 5), 255);
  // Times New Roman has to reach the same 255 twips, which are 12.75 points. For Arial the sum is
  // 10 * 75 / 72 * 2355 / 2048 = 11.98, times 20.87 plus 5, or 254.98.
  EXPECT_EQ(RoundToInt(CreateUIFont(u"Times New Roman", TUIFontStyle::Regular, 10)->GetHeight(75) * 20.87 + 5), 255);
}

TEST_F(FontMeasuringTest, ColumnsOfABoldDefaultFontAreMeasuredOnce) {
  Testing::TTestSheetSizes sheet;
  // Bold keeps this font off the fixed answer for Arial 10, so its width has to be measured and
  // stored with the sheet.
  sheet.DefaultFont = Font(u"Arial", 200, TVxlFontStyles::Bold);
  EXPECT_EQ(DefaultFontCharWidth(sheet), 7);
  EXPECT_EQ(sheet.CacheWrites, 1);
  // A changed default font must not be answered with the stored width of 7. At 22 points "0" is
  // 1038 / 2048 of 29.33 pixels, or 14.87, so 15.
  sheet.DefaultFont = Font(u"Calibri", 440);
  EXPECT_EQ(DefaultFontCharWidth(sheet), 15);
  EXPECT_EQ(RoundToInt(2340 / ExcelFileColWidthScale(sheet)), 137);
  // One write per font: working out the column scale used the stored width and measured nothing
  // again.
  EXPECT_EQ(sheet.CacheWrites, 2);
}

TEST_F(FontMeasuringTest, FamiliesAreFoundIgnoringCaseAndStandInsKeepTheRequestedName) {
  struct Case {
    std::u16string_view Requested;
    std::u16string_view Created;
  };
  for (const Case c : {Case{u"Calibri", u"Calibri"}, Case{u"calibri", u"Calibri"}, Case{u"Arial", u"Arial"},
                       Case{u"Liberation Sans", u"Liberation Sans"}, Case{u"liberation serif", u"Liberation Serif"},
                       Case{u"Carlito", u"Carlito"}, Case{u"No Such Family", u"Liberation Sans"}}) {
    auto font = CreateUIFont(c.Requested, TUIFontStyle::Bold | TUIFontStyle::Underline, 11);
    EXPECT_EQ(font->GetName(), c.Created);
    EXPECT_EQ(font->GetSizeInPoints(), 11.0f);
    EXPECT_EQ(font->GetStyle(), TUIFontStyle::Bold | TUIFontStyle::Underline);
  }
  // A stand-in measures as the original: Carlito and "Calibri" give the same widths.
  EXPECT_EQ(CreateUIFont(u"Calibri", TUIFontStyle::Regular, 11)->MeasureString(u"Tabrovik 0123", 96),
            CreateUIFont(u"Carlito", TUIFontStyle::Regular, 11)->MeasureString(u"Tabrovik 0123", 96));
}

TEST_F(FontMeasuringTest, SubstitutedFamilyIsTracedOnce) {
  std::vector<std::u16string> traced;
  SetTraceEnabled(true);
  SetOnTraceError([&](const TVexiloErrorInfo& info) {
    // A failed ASSERT leaves this handler only, not the test, so the count of traced entries is
    // checked again further down.
    ASSERT_EQ(info.ErrorKind(), VexiloError::PdfFontNotFound);
    const auto& missing = dynamic_cast<const TPdfFontNotFoundError&>(info);
    traced.push_back(missing.RequestedFont + u"|" + missing.SubstituteFont + u"|" + info.ErrorMessage());
  });
  CreateUIFont(u"Calibri", TUIFontStyle::Regular, 11);
  // A trailing blank or another case still finds the family and must not be reported as a
  // substitution.
  CreateUIFont(u"Arial ", TUIFontStyle::Regular, 11);
  CreateUIFont(u"arial", TUIFontStyle::Regular, 11);
  EXPECT_TRUE(traced.empty());
  auto font = CreateUIFont(u"Wingdingz", TUIFontStyle::Regular, 11);
  // Stops the test when nothing was traced, as the next check reads the first entry.
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0],
            u"Wingdingz|Liberation Sans|Can't find font \"Wingdingz\". We will use font \"Liberation Sans\" as a "
            u"substitute font.");
  // The substitute is a working font, not just a name.
  EXPECT_GT(font->MeasureString(u"0", 96), 0);
}

TEST_F(FontMeasuringTest, StyleRetryAndItsFailures) {
  // A family that is not installed: the retry creates Arial in the style asked for.
  auto retried = CreateUIFontWithStyleRetry(u"No Such Family", TUIFontStyle::Italic, 9);
  // The name is Arial here, whereas plain creation answers the same unknown family with
  // "Liberation Sans".
  EXPECT_EQ(retried->GetName(), u"Arial");
  EXPECT_EQ(retried->GetStyle(), TUIFontStyle::Italic);
  EXPECT_EQ(CreateUIFontWithStyleRetry(u"Caladea", TUIFontStyle::Bold, 9)->GetStyle(), TUIFontStyle::Bold);
  // Zero, negative and enormous sizes fail alike with error 140; none of them is replaced by a
  // usable size.
  for (double size : {0.0, -3.0, 1e300}) {
    try {
      CreateUIFont(u"Arial", TUIFontStyle::Regular, size);
      ADD_FAILURE() << size;
    } catch (const EVexiloCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), 140);
      EXPECT_NE(e.Message().find(u"cannot be created"), std::u16string::npos);
    }
  }
  // The retry changes the family, not the size, so a size of zero fails again and the error
  // reaches the caller.
  EXPECT_THROW(CreateUIFontWithStyleRetry(u"Arial", TUIFontStyle::Regular, 0), EVexiloCoreException);
}

TEST(GraphicsFactoryRegistryTest, NoFactoryIsAClearError) {
  // The registry outlives single tests, so whatever an earlier one left is removed first.
  FreeGraphicsFactory();
  EXPECT_FALSE(HasGraphicsFactory());
  try {
    CreateUIFont(u"Arial", TUIFontStyle::Regular, 10);
    FAIL();
  } catch (const EPlatformError& e) {
    // Searching backwards from position 0 matches at the very start only, so the message must
    // begin with this sentence but may go on after it.
    EXPECT_EQ(e.Message().rfind(u"Vexilo has not been initialized for the current platform.", 0), 0u);
  }
}

}  // namespace
}  // namespace Vexilo
