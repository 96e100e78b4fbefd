/*
 * Checks the conversion between rich strings and HTML in both directions. Reading first parses the
 * HTML into plain text and a list of tags with positions in that text, then turns the tags into
 * font runs laid over a base format; writing goes through the runs and states where a font departs
 * from the base. The smaller steps, such as entities, colours, header colour codes and attributes,
 * are tested on their own as well. The last test writes a string and reads it back to tie both
 * directions together.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Core/cells/FakeColorContext.h"
#include "Core/text/HtmlEntities.h"
#include "Core/cells/HtmlRichText.h"
#include "Core/cells/RichString.h"
#include "Core/cells/VxlFormat.h"

using namespace Vexilo;
using Vexilo::Testing::FakeColorContext;

namespace {

// A regular 11-point Calibri in automatic colour.
TVxlFormat BaseFormat() {
  TVxlFormat format;
  format.InitDefault();
  // An automatic base colour means that unstyled text needs no colour tag, so a colour in the
  // output comes from a run.
  format.Font.Color = TExcelColor::Automatic();
  return format;
}

TVxlFont BaseFont() { return BaseFormat().Font; }

// Adds a style to those the font already has, so nested calls build up combinations such as bold
// and italic.
TVxlFont With(TVxlFont font, TVxlFontStyles style) {
  font.Style = font.Style | style;
  return font;
}

}  // namespace

TEST(HtmlEncode, EntitiesBlanksAndLineFeeds) {
  struct Case { std::u16string text; THtmlVersion version; int32_t mode; std::u16string html; };
  // In mode 0 a blank at either end or after another blank becomes &nbsp;, since a browser would
  // drop or merge it. The mode also decides the line feed: 0 writes the break of the HTML version,
  // 1 a character reference, 2 a blank and 3 the closed form even for Html4. Mode 1 leaves blanks
  // alone, and mode 3 keeps one and puts the rest in a span. A carriage return with its line feed
  // is one break.
  const Case cases[] = {
      {u"a  b", THtmlVersion::Html4, 0, u"a &nbsp;b"},
      {u" x", THtmlVersion::Html4, 0, u"&nbsp;x"},
      {u"x ", THtmlVersion::Html4, 0, u"x&nbsp;"},
      {u"a<b", THtmlVersion::Html4, 0, u"a&lt;b"},
      {u"a\r\nb", THtmlVersion::Html4, 0, u"a<br>b"},
      {u"a\nb", THtmlVersion::XHtml, 0, u"a<br />b"},
      {u"a\nb", THtmlVersion::Html4, 1, u"a&#x0A;b"},
      {u"a\nb", THtmlVersion::Html4, 2, u"a b"},
      {u"a\nb", THtmlVersion::Html4, 3, u"a<br />b"},
      {u"caf\u00e9\u00a0\u20ac", THtmlVersion::Html4, 0, u"caf&eacute;&nbsp;&euro;"},
      {u"a  b", THtmlVersion::Html4, 1, u"a  b"},
      {u"a   b", THtmlVersion::Html4, 3, u"a <span style='mso-spacerun:yes'>\u00a0\u00a0</span>b"},
      {u"\u00e9'&\"", THtmlVersion::Html4, 3, u"\u00e9&apos;&amp;&quot;"},
      {u"it's", THtmlVersion::Html4, 0, u"it's"},
      {u"", THtmlVersion::Html4, 0, u""},
  };
  for (const Case& c : cases) EXPECT_EQ(HtmlEncodeEx(c.text, c.version, c.mode), c.html) << int(c.mode);
  EXPECT_EQ(HtmlEncode(u"\n", THtmlVersion::XHtml), u"<br />");
  EXPECT_EQ(HtmlTagEnd(THtmlVersion::Html4), u">");
  BuildHtmlEntityTables();
  EXPECT_EQ(HtmlEntityCode(u"thetasym"), 977);
  EXPECT_EQ(HtmlEntityCode(u"Amp"), -1);  // names are case-sensitive
}

TEST(HtmlParse, WhiteSpaceEntitiesAndBreaks) {
  struct Case { std::u16string html, text; };
  // Blanks merge and those at the ends vanish, except inside pre; a stray closing pre does not
  // upset this. What cannot be read as an entity or tag, such as a lone & or <, an unknown name or
  // a number past U+10FFFF, stays in the text as written. A paragraph gives one line feed before
  // and two after, a div just one after it when it comes first.
  const Case cases[] = {
      {u"  Hello   world ", u"Hello world"},
      {u"a&amp;b", u"a&b"},
      {u"a&#65;", u"aA"},
      {u"a&#x41;&#X42;", u"aAB"},
      {u"a&bogus;", u"a&bogus;"},
      {u"a & b", u"a & b"},
      {u"a&verylongname;", u"a&verylongname;"},
      {u"<p>x</p>y", u"\nx\n\ny"},
      {u"a<br/>b<BR>c", u"a\nb\nc"},
      {u"a < b", u"a < b"},
      {u"x&nbsp;y", u"x y"},
      {u"<pre>a  b\r\n</pre>c", u"a  b\nc"},
      {u"<div>a</div>b", u"a\nb"},
      {u"&#x1F600;", u"\U0001F600"},
      // References to U+0000 and to surrogates would make invalid text later: U+FFFD instead.
      {u"&#0;&#xD800;&#57343;", u"\uFFFD\uFFFD\uFFFD"},
      {u"&#x110000;", u"&#x110000;"},
      {u"&#1234567890;", u"&#1234567890;"},
      {u"<pre>", u""},
      {u"</pre></pre>a  b", u"a b"},
  };
  for (const Case& c : cases) EXPECT_EQ(THtmlParsedString::Create(c.html).Text, c.text) << std::string(c.html.begin(), c.html.end());
  const THtmlParsedString parsed = THtmlParsedString::Create(u"a <b>x</b>");
  ASSERT_EQ(parsed.Tags.size(), 2u);
  // Tag names come without brackets, and positions count in the text without tags: in "a x" the x
  // is at index 2, so the opening tag is at 2 and the closing one at 3.
  EXPECT_EQ(parsed.Tags[0].Text, u"b");
  EXPECT_EQ(parsed.Tags[0].Position, 2);  // the pending blank is written before the tag
  EXPECT_EQ(parsed.Tags[1].Position, 3);
}

TEST(HtmlToRuns, TagsChangeTheFontOfRuns) {
  const TVxlFormat base = BaseFormat();
  const TRichString bold = TRichString::FromHtml(u"<b>bold</b> plain", base, nullptr);
  EXPECT_EQ(bold.Value, u"bold plain");
  // Asserted and not just expected, because the run numbers used below need both runs to exist.
  ASSERT_EQ(bold.RunCount(), 2);
  EXPECT_EQ(bold.GetRun(0).FirstChar, 0);
  EXPECT_EQ(bold.GetRun(0).Font, With(BaseFont(), TVxlFontStyles::Bold));
  // The closing tag starts a run in the base font at index 4, the length of "bold"; without it the
  // blank and "plain" would stay bold.
  EXPECT_EQ(bold.GetRun(1).FirstChar, 4);
  EXPECT_EQ(bold.GetRun(1).Font, BaseFont());

  const TRichString face = TRichString::FromHtml(u"<font face=\"Arial,Helvetica\" color=\"#ff0000\">x</font>", base, nullptr);
  ASSERT_EQ(face.RunCount(), 1);
  // The first name of the face list is taken, in lower case; the names after the comma are
  // dropped.
  EXPECT_EQ(face.GetRun(0).Font.Name, u"arial");
  EXPECT_EQ(face.GetRun(0).Font.Color.RGB().Argb, 0xFFFF0000u);
  // A face named in the HTML takes the font out of its theme scheme.
  EXPECT_EQ(face.GetRun(0).Font.Scheme, TFontScheme::None);

  struct Case { std::u16string html; int32_t size20; bool bold; };
  // HTML sizes are held to their scale: -9 ends at the smallest, 8 points or 160, and 99 at the
  // largest, 34 points or 680. Blanks inside the quotes do not matter. A point size is multiplied
  // by 20, so 10.5 gives 210, and a percentage is divided by 100 first, so 1500% gives 15 points
  // or 300.
  const Case sizes[] = {
      {u"<font size=+1>x</font>", 280, false},   // HTML size 3 (12 pt) is nearest to 11 pt; +1 is 14 pt
      {u"<font size=\" 5 \">x</font>", 360, false},
      {u"<font size=-9>x</font>", 160, false},
      {u"<font size=99>x</font>", 680, false},
      {u"<big>x</big>", 280, false},
      {u"<small>x</small>", 180, false},
      {u"<h2>x</h2>", 360, true},
      {u"<font point-size=10.5>x</font>", 210, false},
      {u"<font point-size='1500%'>x</font>", 300, false},
  };
  for (const Case& c : sizes) {
    const TRichString s = TRichString::FromHtml(c.html, base, nullptr);
    ASSERT_EQ(s.RunCount(), 1) << std::string(c.html.begin(), c.html.end());
    EXPECT_EQ(s.GetRun(0).Font.Size20, c.size20) << std::string(c.html.begin(), c.html.end());
    EXPECT_EQ(HasStyle(s.GetRun(0).Font.Style, TVxlFontStyles::Bold), c.bold);
  }
  // With true the size attribute is already in twentieths of a point, so 300 is taken as it is and
  // not held to the HTML scale.
  EXPECT_EQ(TRichString::FromHtmlEx(u"<font size=300>x</font>", base, true, nullptr).GetRun(0).Font.Size20, 300);

  const TRichString styles = TRichString::FromHtml(u"<i>a<u>b<s>c<sub>d</sub><sup>e</sup></s></u></i><tt>f</tt>g", base, nullptr);
  std::vector<int32_t> starts;
  for (const TRTFRun& r : styles.GetRuns()) starts.push_back(r.FirstChar);
  // A tag opens or closes before each of the seven letters, so a run starts at each index.
  EXPECT_EQ(starts, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
  // The styles of the open tags add up: "d" is inside i, s and sub. Underline is missing here
  // because it is a separate field of the font, checked on the next line.
  EXPECT_EQ(styles.GetRun(3).Font.Style,
            TVxlFontStyles::Italic | TVxlFontStyles::StrikeOut | TVxlFontStyles::Subscript);
  EXPECT_EQ(styles.GetRun(1).Font.Underline, TVxlUnderline::Single);
  EXPECT_EQ(styles.GetRun(5).Font.Name, u"Courier New");
  // Once the closing tags have undone their changes, the font must be exactly the base font again.
  EXPECT_EQ(styles.GetRun(6).Font, BaseFont());
  // Unknown tags, stray closing tags and tags at the end make no runs.
  EXPECT_EQ(TRichString::FromHtml(u"</font><blink>a</blink><b>", base, nullptr).RunCount(), 0);
}

TEST(HtmlToRuns, UnusableSizesAndColoursAreIgnored) {
  const TVxlFormat base = BaseFormat();
  // Sizes outside the range a spreadsheet accepts would not fit the font record: they are ignored.
  for (const char16_t* html : {u"<font point-size=1e300>x</font>", u"<font point-size=nan>x</font>",
                               u"<font point-size=0>x</font>", u"<font point-size=-4>x</font>"}) {
    // With the size ignored the font equals the base font, so no run is made at all.
    EXPECT_EQ(TRichString::FromHtml(html, base, nullptr).RunCount(), 0) << std::u16string(html).size();
  }
  EXPECT_EQ(TRichString::FromHtmlEx(u"<font size=99999999999>x</font>", base, true, nullptr).RunCount(), 0);
  // A plain HTML size is held to the scale, however large: 1e300 ends at 680 just as 99 does. A
  // point size has no such scale and is dropped instead.
  EXPECT_EQ(TRichString::FromHtml(u"<font size=1e300>x</font>", base, nullptr).GetRun(0).Font.Size20, 680);
  // A bad colour ends the reading of the attributes: the face after it is not read.
  EXPECT_EQ(TRichString::FromHtml(u"<font color=bogus face=x>x</font>", base, nullptr).RunCount(), 0);
  // A bad point size is skipped and the reading goes on.
  EXPECT_EQ(TRichString::FromHtml(u"<font point-size=big face=x>x</font>", base, nullptr).GetRun(0).Font.Name, u"x");
}

TEST(HtmlColors, ParsingAndNaming) {
  struct Case { std::u16string text; TUIColor color; };
  // Three digits are doubled, so f00 is ff0000. Digits after the sixth are ignored and missing
  // ones count as 0, so #12 is 120000. A wrong digit gives the empty colour, and names are matched
  // without regard to case.
  const Case cases[] = {
      {u"#f00", TUIColor::Create(0xFFFF0000)},
      {u"#ff0000zz", TUIColor::Create(0xFFFF0000)},
      {u"#12", TUIColor::Create(0xFF120000)},
      {u"#gg0000", TUIColor::Empty()},
      {u"Red", TUIColor::Create(0xFFFF0000)},
      {u"teal", TUIColor::Create(0xFF008080)},
      {u"bogus", TUIColor::Empty()},
      {u"", TUIColor::Empty()},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseHtmlColor(c.text), c.color) << std::string(c.text.begin(), c.text.end());

  FakeColorContext wb;
  EXPECT_EQ(ParseHtmlColorToExcel(&wb, u"10"), TUIColor::Create(0xFFFF0000));  // palette entry 3
  // Lands on the same palette entry as 10 above: small numbers are entries themselves, while the
  // higher index is counted from 8, so 10 - 7 = 3.
  EXPECT_EQ(ParseHtmlColorToExcel(&wb, u"3"), TUIColor::Create(0xFFFF0000));
  EXPECT_TRUE(ParseHtmlColorToExcel(&wb, u"0").IsEmpty());
  // A number needs a palette to be looked up in, so without a workbook there is no colour.
  EXPECT_TRUE(ParseHtmlColorToExcel(nullptr, u"10").IsEmpty());
  // Numbers in this range stand 63 above a Windows system colour: 81 - 63 = 18, which gives black,
  // and 88 - 63 = 25, which gives nothing.
  EXPECT_EQ(ParseHtmlColorToExcel(&wb, u"81"), TUIColor::Create(0xFF000000));   // Windows index 18
  EXPECT_TRUE(ParseHtmlColorToExcel(&wb, u"88").IsEmpty());                      // Windows index 25
  EXPECT_EQ(ParseHtmlColorToExcel(&wb, u"#00ff00"), TUIColor::Create(0xFF00FF00));

  EXPECT_EQ(HtmlColorName(TUIColor::Create(0xFFFF0000)), u"red");
  EXPECT_EQ(HtmlColorName(TUIColor::Create(0xFF00FFFF)), u"aqua");
  // A colour without a name is written as lower-case hexadecimal, whereas ExcelColorToHtml gives
  // upper-case digits and no name, even for red.
  EXPECT_EQ(HtmlColorName(TUIColor::Create(0xFF12AB56)), u"#12ab56");
  EXPECT_EQ(ExcelColorToHtml(&wb, TExcelColor::FromIndex(3)), u"#FF0000");
  // The flag chooses between a span with a style and a font tag. The closing tag has to be asked
  // for with the same flag or the two will not match.
  EXPECT_EQ(HtmlFontColorStart(TUIColor::Create(0xFF0000FF), true), u"<span style = 'color:blue;'>");
  EXPECT_EQ(HtmlFontColorStart(TUIColor::Create(0xFF0000FF), false), u"<font color = 'blue'>");
  EXPECT_EQ(HtmlFontColorEnd(false), u"</font>");
}

TEST(HtmlColors, HexColourCodesOfHeaders) {
  struct Case { std::u16string text; int32_t start; TExcelColor color; int32_t end; };
  // The start index 1 points at the K. Six characters follow it, either RGB digits or a two-digit
  // theme number with a signed tint in percent: 04+050 is theme colour 4 with tint 0.5. A code
  // that is malformed gives the automatic colour but is still skipped, so the end is 8 as well;
  // one that is too short ends with the text, at 4.
  const Case cases[] = {
      {u"&KFF0000x", 1, TExcelColor::FromArgb(0xFFFF0000), 8},
      {u"&K04+050", 1, TExcelColor::FromThemeTint(4, 0.5), 8},
      {u"&K01-025", 1, TExcelColor::FromThemeTint(1, -0.25), 8},
      {u"&K12", 1, TExcelColor::Automatic(), 4},
      {u"&K99+000", 1, TExcelColor::Automatic(), 8},
      {u"&KZZ0000", 1, TExcelColor::Automatic(), 8},
  };
  for (const Case& c : cases) {
    // The position goes in as the start and comes back as the index after the code, which is where
    // a caller reads on.
    int32_t position = c.start;
    EXPECT_EQ(ReadHexColorAt(c.text, position), c.color) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(position, c.end);
  }
}

TEST(HtmlAttributes, ReadingNamesAndValues) {
  const std::u16string tag = u"font color = \"red\" face='a b' size=+2 x";
  // Index 4 is just behind the tag name, where the attributes begin.
  int32_t position = 4;
  std::u16string name, value;
  std::vector<std::u16string> read;
  while (ReadHtmlAttribute(tag, position, name, value)) read.push_back(name + u"=" + value);
  // Blanks around the equals sign and either kind of quotes are removed. The last x has no value,
  // so it ends the loop and is not reported.
  EXPECT_EQ(read, (std::vector<std::u16string>{u"color=red", u"face=a b", u"size=+2"}));
  position = 0;
  // A quote that is not closed makes the attribute unreadable, and the call returns false.
  EXPECT_FALSE(ReadHtmlAttribute(u"a='open", position, name, value));
  EXPECT_TRUE(IsHtmlAttributeChar(u'#'));
  EXPECT_FALSE(IsHtmlAttributeChar(u'"'));
  EXPECT_EQ(TextUntilWhiteSpace(u"font\tsize=1"), u"font");
  EXPECT_EQ(TextUntilWhiteSpace(u"b"), u"b");
}

TEST(RunsToHtml, TagAndCssModes) {
  const TVxlFormat base = BaseFormat();
  TVxlFont red = BaseFont();
  red.Color = TExcelColor::FromArgb(0xFFFF0000);
  const TRichString colored = TRichString::CreateWithRuns(u"ab", {{1, red}});
  // The run starts at 1, so "a" takes the base font and gets no tag around it.
  EXPECT_EQ(colored.ToHtml(nullptr, base, false, THtmlVersion::Html4), u"a<font color = 'red'>b</font>");
  EXPECT_EQ(colored.ToHtml(nullptr, base, true, THtmlVersion::Html4), u"a<span style ='color:red;'>b</span>");

  TVxlFont styled = With(With(BaseFont(), TVxlFontStyles::Bold), TVxlFontStyles::Italic);
  styled.Size20 = 360;
  styled.Name = u"Times New Roman";
  // The second run has the base font itself, which ends the styling of "x" without opening tags
  // for the rest.
  const TRichString rich = TRichString::CreateWithRuns(u"xy z", {{0, styled}, {1, BaseFont()}});
  EXPECT_EQ(rich.ToHtml(nullptr, base, false, THtmlVersion::Html4),
            u"<b><i><font size = '5' face = 'Times New Roman'>x</font></i></b>y z");
  // Here the size is written in twentieths, 360, where the call above gives the HTML size 5 for
  // the same 18 points. It is the counterpart of reading with FromHtmlEx and true.
  EXPECT_EQ(rich.ToHtmlEx(nullptr, base, 0, true, nullptr, false, THtmlVersion::Html4),
            u"<b><i><font size = '360' face = 'Times New Roman'>x</font></i></b>y z");
  EXPECT_EQ(rich.ToHtml(nullptr, base, true, THtmlVersion::Html4),
            u"<span style ='font-weight:bold;font-style:italic;font-size:18pt;font-family:\"Times New Roman\";'>x</span>y z");

  // The handler can change the font family before it is written, so the fallback lands behind the
  // quoted name and inside the same property.
  struct TEvent : IHtmlFontEvent {
    void DoHtmlFont(THtmlFontEventArgs& args) override { args.FontFamily += u", serif"; }
  } event;
  EXPECT_NE(rich.ToHtmlWithEvent(nullptr, base, true, THtmlVersion::Html4, &event).find(u"font-family:\"Times New Roman\", serif;"),
            std::u16string::npos);

  // An underlined base font is stated before a first run that starts later.
  TVxlFormat underlined = base;
  underlined.Font.Underline = TVxlUnderline::Single;
  TVxlFont sub = With(underlined.Font, TVxlFontStyles::Subscript);
  const TRichString withSub = TRichString::CreateWithRuns(u"H2O", {{1, sub}, {2, underlined.Font}});
  // The H lies before the first run yet needs a span, because the base font is underlined. The
  // spans are not nested, so the underline has to be stated again in the ones that follow.
  EXPECT_EQ(withSub.ToHtml(nullptr, underlined, true, THtmlVersion::Html4),
            u"<span style = 'text-decoration: underline;'>H</span>"
            u"<span style ='text-decoration: underline;vertical-align:sub;'>2</span>"
            u"<span style ='text-decoration: underline;'>O</span>");
  EXPECT_EQ(TRichString(u"a\nb").ToHtml(nullptr, base, false, THtmlVersion::XHtml), u"a<br />b");
  EXPECT_EQ(TRichString().ToHtml(nullptr, base, false, THtmlVersion::Html4), u"");
  // Runs that start before the end of the previous piece, or past the text, do not break the output.
  const TRichString odd = TRichString::CreateWithRuns(u"abc", {{2, red}, {1, styled}, {9, BaseFont()}});
  // The run at 2 colours "c". The run at 1 would go back behind it and the run at 9 lies past the
  // three characters, so neither leaves a trace.
  EXPECT_EQ(odd.ToHtml(nullptr, base, false, THtmlVersion::Html4), u"ab<font color = 'red'>c</font>");
}

TEST(RunsToHtml, WrittenHtmlReadsBackToTheSameRuns) {
  const TVxlFormat base = BaseFormat();
  TVxlFont big = With(BaseFont(), TVxlFontStyles::Bold);
  // 280 is 14 points, which is a size on the HTML scale, so it can survive the trip through a size
  // attribute unchanged.
  big.Size20 = 280;
  TVxlFont blue = With(BaseFont(), TVxlFontStyles::Italic);
  blue.Color = TExcelColor::FromArgb(0xFF0000FF);
  blue.Underline = TVxlUnderline::Single;
  const TRichString original = TRichString::CreateWithRuns(u"one two  three", {{0, big}, {4, BaseFont()}, {9, blue}});
  const std::u16string html = original.ToHtml(nullptr, base, false, THtmlVersion::Html4);
  const TRichString back = TRichString::FromHtml(html, base, nullptr);
  // The two blanks before "three" would be merged in reading if they were written as plain blanks,
  // so this also checks that they are protected and come back as they were.
  EXPECT_EQ(back.Value, original.Value);
  ASSERT_EQ(back.RunCount(), 3);
  EXPECT_EQ(back.GetRun(0).Font.Size20, 280);
  EXPECT_TRUE(HasStyle(back.GetRun(0).Font.Style, TVxlFontStyles::Bold));
  EXPECT_EQ(back.GetRun(1).Font, BaseFont());
  // Comparing the whole font covers the colour, the underline and the italic style in one go.
  EXPECT_EQ(back.GetRun(2).Font, blue);
}
