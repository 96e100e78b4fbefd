// Colours, font and run properties, fills, borders and rich text as SpreadsheetML fragments.
#include <gtest/gtest.h>

#include "Core/cells/ExcelGradient.h"
#include "XlsAdapter/records/ExcelString.h"
#include "XlsAdapter/xlsx/styles/XlsxFormatElements.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"

namespace Vexilo {
namespace {

using Testing::WriteFragment;

// Checks the XML text the style writers produce for colours, fonts, fills, borders and rich text
// runs. Each test sets up values, passes them to a writer inside an element "e" and compares the
// whole fragment as a string, so the order of attributes and child elements counts as much as
// their values. The body runs while the start tag of "e" is still open: attributes it writes first
// land on "e" itself, and elements it writes become children. In the tables with a Name,
// SCOPED_TRACE puts it in the failure message, since all cases share one EXPECT_EQ.
std::string InElement(const std::function<void(TOpenXmlWriter&)>& body) {
  return WriteFragment([&](TOpenXmlWriter& w) {
    w.WriteStartElement("e", false);
    body(w);
    w.WriteEndElement();
  });
}

TEST(XlsxColor, AttributesByKind) {
  struct Case {
    TExcelColor Color;
    std::string Expected;
  };
  // An alpha byte of 0 is dropped, so 0x00102030 gives the six digits 102030, while 0xFF102030
  // keeps all eight.
  const Case cases[] = {
      {TExcelColor::FromArgb(0xFF102030), "<e rgb=\"FF102030\" />"},
      {TExcelColor::FromArgb(0x00102030), "<e rgb=\"102030\" />"},
      {TExcelColor::Automatic(), "<e auto=\"1\" />"},
      {TExcelColor::FromThemeTint(4, -0.25), "<e tint=\"-0.25\" theme=\"4\" />"},
      {TExcelColor::FromIndex(10), "<e indexed=\"17\" />"},  // palette entry 10 is indexed 17
  };
  for (const Case& c : cases) EXPECT_EQ(InElement([&](TOpenXmlWriter& w) { WriteXlsxColor(w, c.Color); }), c.Expected);
}

TEST(XlsxRunProperties, WholeFontsAndMaskedOnes) {
  TVxlFont font = TVxlFont::InitArial();
  font.Style = TVxlFontStyles::Bold | TVxlFontStyles::Superscript;
  // Double underline shows up in the two whole-font cases and must vanish in the masked one, whose
  // mask does not name it.
  font.Underline = TVxlUnderline::Double;
  struct Case {
    const char* Name;
    TVxlApplyFont Mask;
    bool FontMode;
    std::string Expected;
  };
  // An empty mask writes the whole font. With the mask active, size, colour, name and underline
  // drop out because it does not set them; bold stays although it is not in the mask, and italic,
  // in the mask but not in the font, becomes val 0. Family and character set are written even when
  // 0, once the mask asks for them.
  const Case cases[] = {
      {"a whole font leaves family and character set 0 out", {}, true,
       "<e><b /><u val=\"double\" /><vertAlign val=\"superscript\" /><sz val=\"10\" /><color auto=\"1\" />"
       "<name val=\"Arial\" /></e>"},
      {"run mode names the font rFont", {}, false,
       "<e><b /><u val=\"double\" /><vertAlign val=\"superscript\" /><sz val=\"10\" /><color auto=\"1\" />"
       "<rFont val=\"Arial\" /></e>"},
      // Style bits that are on show whatever the mask says; the mask adds cleared ones as val 0.
      {"a mask writes what it sets, cleared bits as val 0",
       TVxlApplyFont{.Active = true, .Style = uint16_t(TVxlFontStyles::Italic), .Family = true, .CharSet = true},
       true,
       "<e><b /><i val=\"0\" /><vertAlign val=\"superscript\" /><family val=\"0\" /><charset val=\"0\" /></e>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(InElement([&](TOpenXmlWriter& w) { WriteXlsxRunProperties(w, font, c.FontMode, c.Mask); }), c.Expected);
  }
}

TEST(XlsxFill, PatternAndGradientFills) {
  const auto solid = [](TExcelColor fg, TExcelColor bg) {
    TVxlFillPattern fill;
    fill.Pattern = TVxlPatternStyle::Solid;
    fill.FgColor = fg;
    fill.BgColor = bg;
    return fill;
  };
  TVxlFillPattern none;
  none.Pattern = TVxlPatternStyle::None;
  TVxlFillPattern hatch;
  // Gray16 is written as gray125. The background keeps its initial value, and no bgColor is
  // expected for it.
  hatch.Pattern = TVxlPatternStyle::Gray16;
  hatch.FgColor = TExcelColor::FromTheme(1);
  TVxlFillPattern gradient;
  gradient.Pattern = TVxlPatternStyle::Gradient;
  const TExcelLinearGradient linear({TGradientStop::Create(TExcelColor::FromArgb(0xFFFF0000), 0),
                                     TGradientStop::Create(TExcelColor::FromTheme(4), 1)},
                                    90);
  // The gradient is handed over by address; linear is a local of the whole test, so it outlives
  // the loop that writes the fill.
  gradient.SetGradient(&linear);
  struct Case {
    const char* Name;
    TVxlFillPattern Fill;
    bool Differential;
    std::string Expected;
  };
  // In the differential case the red foreground comes out as bgColor, and the automatic
  // background, which would become fgColor, is not written at all. Outside it the same red stays
  // fgColor.
  const Case cases[] = {
      {"no fill: the pattern and no colours", none, false, "<e><patternFill patternType=\"none\" /></e>"},
      {"a hatch with its colour", hatch, false,
       "<e><patternFill patternType=\"gray125\"><fgColor theme=\"1\" /></patternFill></e>"},
      {"a differential solid fill swaps its colours and has no pattern type",
       solid(TExcelColor::FromArgb(0xFFFF0000), TExcelColor::Automatic()), true,
       "<e><patternFill><bgColor rgb=\"FFFF0000\" /></patternFill></e>"},
      {"the same fill outside differential formats",
       solid(TExcelColor::FromArgb(0xFFFF0000), TExcelColor::Automatic()), false,
       "<e><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\" /></patternFill></e>"},
      {"a linear gradient", gradient, false,
       "<e><gradientFill type=\"linear\" degree=\"90\"><stop position=\"0\"><color rgb=\"FFFF0000\" /></stop>"
       "<stop position=\"1\"><color theme=\"4\" /></stop></gradientFill></e>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(InElement([&](TOpenXmlWriter& w) { SaveFillToXml(w, c.Fill, c.Differential); }), c.Expected);
  }
}

TEST(XlsxBorder, FiveSidesOutsideDifferentialFormats) {
  TVxlBorders borders;
  borders.InitDefault();
  borders.Top = TVxlOneBorder::Create(TVxlBorderStyle::Thick, TExcelColor::FromArgb(0xFF0000FF));
  borders.DiagonalStyle = TVxlDiagonalBorder::Both;
  // The mask names no side here, yet all five are written, the unset ones as empty elements:
  // outside differential formats the mask does not narrow them. The diagonal directions are
  // attributes of the enclosing element, so they appear although the diagonal side itself is
  // empty.
  EXPECT_EQ(InElement([&](TOpenXmlWriter& w) { SaveBordersToXml(w, borders, TVxlApplyBorders{.Active = true}, false, nullptr); }),
            "<e diagonalDown=\"1\" diagonalUp=\"1\"><left /><right /><top style=\"thick\"><color rgb=\"FF0000FF\" />"
            "</top><bottom /><diagonal /></e>");
  // A differential border writes the sides its mask sets, and the diagonal directions when asked.
  TVxlApplyBorders mask{.Active = true, .Top = true, .DiagonalDirection = true};
  // With the directions in the mask, None is written as two explicit zeros instead of being left
  // out. The thick top from above is reused; left, right, bottom and diagonal disappear because
  // the mask does not set them.
  borders.DiagonalStyle = TVxlDiagonalBorder::None;
  TVxlOutsideBorders inner;
  // Only the inner horizontal side is marked as set, so it is written, empty for lack of a style,
  // and no vertical element follows.
  inner.HorizontalSet = true;
  EXPECT_EQ(InElement([&](TOpenXmlWriter& w) { SaveBordersToXml(w, borders, mask, true, &inner); }),
            "<e diagonalDown=\"0\" diagonalUp=\"0\"><top style=\"thick\"><color rgb=\"FF0000FF\" /></top>"
            "<horizontal /></e>");
}

TEST(XlsxRichText, RunsSplitTheText) {
  TVxlFont bold = TVxlFont::InitArial();
  bold.Style = TVxlFontStyles::Bold;
  // A run holds only its first character, counted from 0, and reaches to the start of the next run
  // or the end of the text.
  const auto run = [&](int32_t first) { return TRTFRun{first, bold}; };
  const std::string boldProps = "<rPr><b /><sz val=\"10\" /><color auto=\"1\" /><rFont val=\"Arial\" /></rPr>";
  struct Case {
    const char* Name;
    TRTFRuns Runs;
    std::string Expected;
  };
  // The text has 10 characters. Runs at 3, 3 and 7 cut it into 0 to 3 (abc, before any run), 3 to
  // 3 (empty), 3 to 7 (defg) and 7 to 10 (hij). A run at 12 starts past the end, so all the text
  // lies before it and gets an r without rPr, unlike the case with no runs, which has a bare t.
  const Case cases[] = {
      {"no runs: one text", {}, "<e><t>abcdefghij</t></e>"},
      {"an empty run is skipped; text before the first run has no properties",
       {run(3), run(3), run(7)},
       "<e><r><t>abc</t></r><r>" + boldProps + "<t>defg</t></r><r>" + boldProps + "<t>hij</t></r></e>"},
      {"a run beyond the text writes nothing of its own", {run(12)}, "<e><r><t>abcdefghij</t></r></e>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(InElement([&](TOpenXmlWriter& w) { WriteRichTextRuns(w, u"abcdefghij", c.Runs); }), c.Expected);
  }
}

}  // namespace
}  // namespace Vexilo
