// Text in drawings: plain text and order, and the conversions to and from cell rich strings.
#include <gtest/gtest.h>

#include "Core/base/VexiloException.h"
#include "Core/drawing/DrawingRichString.h"
#include "Core/drawing/Theme.h"

namespace Vexilo {
namespace {

// A workbook with the built-in theme, no palette and "Calibri" 11 as its default font.
class ThemedWorkbook : public IDrawingWorkbook {
 public:
  // Font sizes count twentieths of a point, so 220 is 11 points. Tests that set no size of their
  // own expect this 220 back.
  TVxlFont GetDefaultFont() override {
    return TVxlFont::Create(u"Calibri", 220, TExcelColor::FromTheme(1), TVxlFontStyles::None, TVxlUnderline::None,
                            2, 0, TFontScheme::Minor);
  }
  // The pointers returned here and below stay owned by the workbook, which must outlive the
  // conversions that use them.
  const TTheme* GetTheme() override { return theme_.get(); }
  IColorContext* GetColorContext() override { return &colors_; }

 private:
  ITheme theme_ = CreateTheme();
  // Built from theme_, so it has to be declared after it: members are initialised in the order of
  // their declaration.
  TThemeColorContext colors_{theme_, nullptr};
};

// Size 200 is 10 points, which drawing text stores as 1000 hundredths of a point. The style, name
// and size are chosen to differ from the defaults, so that a run that lost its font is noticed.
TVxlFont BoldArial() {
  return TVxlFont::Create(u"Arial", 200, TExcelColor::FromArgb(0xFF000000), TVxlFontStyles::Bold, TVxlUnderline::None,
                          2, 0, TFontScheme::None);
}

// Plain text gets fixed paragraph values, a left margin with a hanging indent, while its run
// carries no properties at all. Indexes outside the lists, one past the end or negative, throw
// instead of reading beyond them.
TEST(DrawingRichString, FromStringIsOneParagraphWithDefaultProperties) {
  const TDrawingRichString text = TDrawingRichString::FromString(u"abc");
  ASSERT_EQ(text.GetParagraphCount(), 1);
  const TDrawingTextParagraph& paragraph = text.GetParagraph(0);
  EXPECT_EQ(paragraph.GetParagraphProperties().MarginLeft, 347663);
  EXPECT_EQ(paragraph.GetParagraphProperties().Indent, -342900);
  EXPECT_TRUE(paragraph.GetParagraphProperties().LatinLineBreak);
  ASSERT_EQ(paragraph.GetRunCount(), 1);
  EXPECT_TRUE(paragraph.GetRun(0).Properties.IsEmpty());
  EXPECT_EQ(text.GetText(), u"abc");
  EXPECT_THROW(text.GetParagraph(1), ERangeError);
  EXPECT_THROW(paragraph.GetRun(-1), ERangeError);
}

TEST(DrawingRichString, BoldRunAcrossALineFeedConvertsBothWays) {
  // A run holds from its first character up to the next run or the end of the text, so this one
  // covers "b", the line feed and "cd". The line feed becomes the paragraph break and belongs to
  // neither drawing run.
  const TRichString rich = TRichString::CreateWithRuns(u"ab\ncd", {TRTFRun{1, BoldArial()}});
  const TDrawingRichString drawing = TDrawingRichString::FromRichStringDefault(rich, nullptr);
  ASSERT_EQ(drawing.GetParagraphCount(), 2);
  const TDrawingTextParagraph& first = drawing.GetParagraph(0);
  ASSERT_EQ(first.GetRunCount(), 2);
  EXPECT_EQ(first.GetRun(0).Text, u"a");
  // Characters before the first run have no font of their own, so their drawing run stays without
  // properties.
  EXPECT_TRUE(first.GetRun(0).Properties.IsEmpty());
  EXPECT_EQ(first.GetRun(1).Text, u"b");
  EXPECT_TRUE(first.GetRun(1).Properties.Attributes.Bold);
  EXPECT_EQ(first.GetRun(1).Properties.Latin.GetValue().Typeface, u"Arial");
  // Twentieths of a point become hundredths: 200 * 5 = 1000.
  EXPECT_EQ(first.GetRun(1).Properties.Attributes.Size, 1000);
  const TDrawingTextParagraph& second = drawing.GetParagraph(1);
  ASSERT_EQ(second.GetRunCount(), 1);
  EXPECT_EQ(second.GetRun(0).Text, u"cd");
  EXPECT_TRUE(second.GetRun(0).Properties.Attributes.Bold);

  // Going back, each paragraph contributes its own run, so the one run from the start returns as
  // two with the same font. In "ab\ncd" they begin at 1, the "b", and at 3, the "c", as the line
  // feed takes position 2. The leading "a" has empty properties and gives no run.
  const TRichString back = drawing.ToRichString(nullptr, nullptr);
  EXPECT_EQ(back.GetText(), u"ab\ncd");
  ASSERT_EQ(back.RunCount(), 2);
  EXPECT_EQ(back.GetRun(0).FirstChar, 1);
  EXPECT_EQ(back.GetRun(1).FirstChar, 3);
  for (int i = 0; i < 2; ++i) {
    const TVxlFont font = back.GetRun(i).Font;
    EXPECT_TRUE(HasStyle(font.Style, TVxlFontStyles::Bold));
    EXPECT_EQ(font.Name, u"Arial");
    EXPECT_EQ(font.Size20, 200);
    EXPECT_EQ(font.Family, 2);
  }
}

TEST(DrawingRichString, RunsSplitAtLineFeedsAndRunBoundaries) {
  struct Case {
    const char* name;
    std::u16string text;
    TRTFRuns runs;
    // One inner list for each paragraph, holding the texts of its drawing runs. An empty inner
    // list means a paragraph with no runs, as for an empty line or after a trailing line feed. In
    // "abcd", runs starting at 1 and 3 cut the line into "a", "bc" and "d".
    std::vector<std::vector<std::u16string>> paragraphs;
  } cases[] = {
      {"run starting after the line feed", u"ab\ncd", {{3, BoldArial()}}, {{u"ab"}, {u"cd"}}},
      {"run over two line feeds", u"a\nb\nc", {{0, BoldArial()}}, {{u"a"}, {u"b"}, {u"c"}}},
      {"empty line", u"a\n\nb", {}, {{u"a"}, {}, {u"b"}}},
      {"runs inside one line", u"abcd", {{1, BoldArial()}, {3, TVxlFont()}}, {{u"a", u"bc", u"d"}}},
      {"trailing line feed", u"ab\n", {}, {{u"ab"}, {}}},
  };
  for (const Case& c : cases) {
    const TDrawingRichString drawing =
        TDrawingRichString::FromRichStringDefault(TRichString::CreateWithRuns(c.text, c.runs), nullptr);
    // Stops the test on a mismatch, because the loop below indexes the paragraphs by the expected
    // count.
    ASSERT_EQ(size_t(drawing.GetParagraphCount()), c.paragraphs.size()) << c.name;
    for (size_t p = 0; p < c.paragraphs.size(); ++p) {
      std::vector<std::u16string> texts;
      for (const TDrawingTextRun& run : drawing.GetParagraph(int32_t(p)).GetRuns()) texts.push_back(run.Text);
      EXPECT_EQ(texts, c.paragraphs[p]) << c.name << " paragraph " << p;
    }
    // Joining the paragraphs with line feeds must give back the whole source text, including empty
    // lines and a line feed at the end.
    EXPECT_EQ(drawing.GetText(), c.text) << c.name;
  }
}

// Wholly empty text is a case apart: it yields one run with an empty string, while an empty line
// within longer text yields a paragraph with no runs.
TEST(DrawingRichString, EmptyTextIsOneParagraphWithOneEmptyRun) {
  const TDrawingRichString drawing = TDrawingRichString::FromRichStringDefault(TRichString(), nullptr);
  ASSERT_EQ(drawing.GetParagraphCount(), 1);
  ASSERT_EQ(drawing.GetParagraph(0).GetRunCount(), 1);
  EXPECT_EQ(drawing.GetParagraph(0).GetRun(0).Text, u"");
}

TEST(DrawingRichString, TemplateGivesParagraphAndRunProperties) {
  TDrawingParagraphProperties centred;
  centred.Alignment = TDrawingAlignment::Ctr;
  TDrawingTextProperties italic;
  italic.Attributes.Italic = true;
  // The template has a single paragraph, yet its alignment is also expected on the second
  // paragraph of the result. "a" lies before the first font run and takes the template's run
  // properties, italic included. "b" has a font, and that font's attributes replace the
  // template's, so the italic is gone.
  const TDrawingRichString templateText = TDrawingRichString::FromParagraphs(
      {TDrawingTextParagraph({TDrawingTextRun{u"x", italic}}, centred, {})});
  const TDrawingRichString drawing = TDrawingRichString::FromRichStringLike(
      templateText, TRichString::CreateWithRuns(u"ab\nc", {{1, BoldArial()}}), nullptr);
  EXPECT_EQ(drawing.GetParagraph(1).GetParagraphProperties().Alignment, TDrawingAlignment::Ctr);
  EXPECT_TRUE(drawing.GetParagraph(0).GetRun(0).Properties.Attributes.Italic) << "template run as it is";
  EXPECT_FALSE(drawing.GetParagraph(0).GetRun(1).Properties.Attributes.Italic) << "attributes come from the font";
}

TEST(DrawingRichString, FormattingTakesNoPartInTheOrder) {
  TDrawingTextProperties bold;
  bold.Attributes.Bold = true;
  // Builds one paragraph with one run, so that two results differ only in the text or the run
  // properties passed in.
  const auto make = [](const TDrawingTextProperties& properties, std::u16string text) {
    return TDrawingRichString::FromParagraphs({TDrawingTextParagraph({TDrawingTextRun{std::move(text), properties}}, {}, {})});
  };
  // Equality and order look at the text alone, so a bold and a plain "x" are equal. Code that must
  // notice a change of formatting cannot rely on Equals.
  EXPECT_TRUE(make(bold, u"x").Equals(make({}, u"x")));
  EXPECT_EQ(make({}, u"").CompareTo(make({}, u"a")), -1);
  EXPECT_EQ(make({}, u"b").CompareTo(make({}, u"a")), 1);
  EXPECT_EQ(TDrawingRichString().CompareTo(make({}, u"")), -1) << "fewer paragraphs first";
}

TEST(DrawingRichString, RunAttributesBecomeFontSettings) {
  ThemedWorkbook workbook;
  struct Case {
    const char* name;
    // Changes one attribute of otherwise empty run properties, and check then looks at the font
    // that comes out. Sizes are divided by five, so 1150 gives 230. A baseline shift of 0.05 is
    // still normal text, while 0.06 either way gives superscript or subscript. Styles the font
    // cannot express fall back to a near one, such as wavy to a single underline.
    std::function<void(TDrawingTextProperties&)> set;
    std::function<void(const TVxlFont&)> check;
  } cases[] = {
      {"size 1100", [](auto& p) { p.Attributes.Size = 1100; }, [](const TVxlFont& f) { EXPECT_EQ(f.Size20, 220); }},
      {"size 1150", [](auto& p) { p.Attributes.Size = 1150; }, [](const TVxlFont& f) { EXPECT_EQ(f.Size20, 230); }},
      {"baseline 0.05", [](auto& p) { p.Attributes.Baseline = 0.05; },
       [](const TVxlFont& f) { EXPECT_EQ(f.Style, TVxlFontStyles::None); }},
      {"baseline 0.06", [](auto& p) { p.Attributes.Baseline = 0.06; },
       [](const TVxlFont& f) { EXPECT_EQ(f.Style, TVxlFontStyles::Superscript); }},
      {"baseline -0.06", [](auto& p) { p.Attributes.Baseline = -0.06; },
       [](const TVxlFont& f) { EXPECT_EQ(f.Style, TVxlFontStyles::Subscript); }},
      {"wavy underline", [](auto& p) { p.Attributes.Underline = TDrawingUnderlineStyle::Wavy; },
       [](const TVxlFont& f) { EXPECT_EQ(f.Underline, TVxlUnderline::Single); }},
      {"double strike", [](auto& p) { p.Attributes.Strike = TDrawingTextStrike::DblStrike; },
       [](const TVxlFont& f) { EXPECT_EQ(f.Style, TVxlFontStyles::StrikeOut); }},
      {"latin +mn-lt", [](auto& p) { p.Latin = TThemeTextFont::Create(u"+mn-lt", u"", 34, 1); },
       [](const TVxlFont& f) {
         EXPECT_EQ(f.Name, u"Calibri");
         EXPECT_EQ(f.Scheme, TFontScheme::Minor);
         EXPECT_EQ(f.Family, 2);
         EXPECT_EQ(f.CharSet, 1);
       }},
      {"latin wins over east asian",
       [](auto& p) {
         p.EastAsian = TThemeTextFont::Create(u"MS Gothic", u"", 0, 128);
         p.Latin = TThemeTextFont::Create(u"Arial", u"", 35, 0);
       },
       [](const TVxlFont& f) {
         EXPECT_EQ(f.Name, u"Arial");
         EXPECT_EQ(f.Family, 0);
         EXPECT_EQ(f.CharSet, 0);
       }},
      {"solid fill of accent 2", [](auto& p) { p.Fill = CreateSolidFill(TDrawingColor::FromTheme(5)); },
       [](const TVxlFont& f) { EXPECT_EQ(f.Color.RGB().Argb, 0xFFC0504Du); }},
  };
  for (const Case& c : cases) {
    // The expectations sit inside the check functions, so without this trace a failure would not
    // say which case it came from.
    SCOPED_TRACE(c.name);
    TDrawingTextProperties properties;
    c.set(properties);
    const TDrawingRichString drawing =
        TDrawingRichString::FromParagraphs({TDrawingTextParagraph({TDrawingTextRun{u"x", properties}}, {}, {})});
    // The workbook is needed here because its theme turns "+mn-lt" into Calibri and theme colour 5
    // into C0504D.
    const TRichString rich = drawing.ToRichString(&workbook, nullptr);
    ASSERT_EQ(rich.RunCount(), 1);
    c.check(rich.GetRun(0).Font);
  }
}

TEST(DrawingRichString, ShapeFontGivesEveryRunTheSchemeFontAndColour) {
  ThemedWorkbook workbook;
  const IShapeFont shapeFont = CreateShapeFont(TFontScheme::Major, TDrawingColor::FromTheme(4));
  // The text has no run properties, so the name and colour come from the shape font, resolved
  // through the theme, and the size comes from the workbook's default font.
  const TRichString rich = TDrawingRichString::FromString(u"title").ToRichString(&workbook, shapeFont.get());
  ASSERT_EQ(rich.RunCount(), 1);
  EXPECT_EQ(rich.GetRun(0).Font.Name, u"Cambria");
  EXPECT_EQ(rich.GetRun(0).Font.Color.RGB().Argb, 0xFF4F81BDu);
  EXPECT_EQ(rich.GetRun(0).Font.Size20, 220);

  // With no workbook there is no theme to look up the major font in and no default font, so the
  // result falls back to Tahoma at 160, which is 8 points.
  const TRichString noWorkbook = TDrawingRichString::FromString(u"x").ToRichString(nullptr, shapeFont.get());
  EXPECT_EQ(noWorkbook.GetRun(0).Font.Name, u"Tahoma");
  EXPECT_EQ(noWorkbook.GetRun(0).Font.Size20, 160);
  EXPECT_TRUE(CreateShapeFont(TFontScheme::Major, TDrawingColor::FromTheme(4))->Equals(*shapeFont));
  EXPECT_FALSE(CreateShapeFont(TFontScheme::Minor, TDrawingColor::FromTheme(4))->Equals(*shapeFont));
}

TEST(DrawingRichString, FontBecomesRunPropertiesThroughTheWorkbook) {
  ThemedWorkbook workbook;
  // The opposite direction to the attribute cases above: 240 becomes 1200, and double accounting
  // becomes a plain double underline, so its accounting part cannot be restored later. The
  // subscript becomes a baseline of -0.25, well beyond the shift that reads back as subscript.
  const TVxlFont font = TVxlFont::Create(u"Calibri", 240, TExcelColor::FromTheme(4),
                                         TVxlFontStyles::Italic | TVxlFontStyles::Subscript,
                                         TVxlUnderline::DoubleAccounting, 2, 0, TFontScheme::Minor);
  const TDrawingRichString drawing =
      TDrawingRichString::FromRichStringDefault(TRichString::CreateWithRuns(u"x", {{0, font}}), &workbook);
  const TDrawingTextProperties& p = drawing.GetParagraph(0).GetRun(0).Properties;
  // Because the font belongs to the minor scheme, the theme reference is written in place of the
  // name Calibri. The text therefore follows a later change of theme.
  EXPECT_EQ(p.Latin.GetValue(), TThemeTextFont::Create(u"+mn-lt", u"", 32, 0));
  EXPECT_EQ(p.Attributes.Size, 1200);
  EXPECT_TRUE(p.Attributes.Italic);
  EXPECT_EQ(p.Attributes.Underline, TDrawingUnderlineStyle::Dbl);
  EXPECT_EQ(p.Attributes.Baseline, -0.25);
  EXPECT_EQ(p.Fill->As<TSolidFill>()->GetColor().RGB().Argb, 0xFF4F81BDu);
}

}  // namespace
}  // namespace Vexilo
