// The styles part: each list read into the format tables, the apply-flag defaults, font index
// mapping, the palette and kept elements; and every style of the real workbooks compared with
// what openpyxl reads.
#include <gtest/gtest.h>

#include <sstream>

#include "Core/cells/ExcelGradient.h"
#include "XlsAdapter/formats/FontRecord.h"
#include "XlsAdapter/formats/FormatRecord.h"
#include "XlsAdapter/formats/XFRecord.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "XlsAdapter/xlsx/XlsxWorkbookFile.h"
#include "XlsAdapter/xlsx/styles/XlsxFormatElements.h"
#include "XlsAdapter/xlsx/styles/XlsxStylesLoader.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using namespace testing;

// Most tests here write a small styles part as text, load it into fresh workbook globals and check
// the resulting tables by index. The tests at the end work on whole workbooks instead: each cell
// XF is turned into one line of text in which font, fill and border indexes are replaced by what
// they point to. Those lines are compared between two ways of loading, and with the lines an
// embedded Python script prints. The line helpers and the script must therefore agree character
// for character, so a change of format in one needs the same change in the other.
std::string XfLine(const TWorkbookGlobals& g, const TXFValues& v);

// The styles part made of the given children, read into fresh globals.
std::unique_ptr<TWorkbookGlobals> LoadStyles(const std::string& children) {
  // Children are pasted inside the root element exactly as given, so a test decides which lists
  // exist and in what order. The package is local to this function, so the returned globals are
  // examined after it is gone.
  TPackageUnderTest p(WorkbookPackage({{"xl/styles.xml", "styles", "<styleSheet xmlns=\"" + kMainNs + "\">" + children + "</styleSheet>"}}));
  auto globals = std::make_unique<TWorkbookGlobals>();
  LoadStylesPart(p.Reader, *globals);
  return globals;
}

// Font i is named "F" plus i and has a size of 10 + i points, so either value tells which position
// a font came from: Fonts(2) holds F0 at 10 points and F1 at 11.
std::string Fonts(int n) {
  std::string out = "<fonts count=\"" + std::to_string(n) + "\">";
  for (int i = 0; i < n; ++i) out += "<font><sz val=\"" + std::to_string(10 + i) + "\"/><name val=\"F" + std::to_string(i) + "\"/></font>";
  return out + "</fonts>";
}

// A fontId in the file is a plain position, while the font table has no index 4. The test checks
// both sides of that mapping: where the fonts are stored, and what the XFs that refer to them
// hold.
TEST(StylesReader, FontPositionsSkipIndexFour) {
  // The three XFs use positions 3, 4 and 5, the last one before the gap and the two after it.
  auto g = LoadStyles(Fonts(6) + "<cellXfs><xf fontId=\"3\"/><xf fontId=\"4\"/><xf fontId=\"5\"/></cellXfs>");
  ASSERT_EQ(g->Fonts.Count(), 6);
  for (int position = 0; position < 6; ++position) {
    // Positions 0 to 3 keep their number and later ones move up by one, so position 4 is found at
    // index 5 and position 5 at index 6.
    const int index = position < 4 ? position : position + 1;
    EXPECT_EQ(g->Fonts.GetFont(index).Name, u"F" + FromUtf8(std::to_string(position))) << position;
    // Size20 counts twentieths of a point: the font at position 2 has 12 points and is stored as
    // 240.
    EXPECT_EQ(g->Fonts.GetFont(index).Size20, (10 + position) * 20) << position;
  }
  // Table indexes expected for the fontId values 3, 4 and 5.
  const int expected[] = {3, 5, 6};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g->CellXFs[i]->Values().FontIndex, expected[i]);
    // Following the stored index back to a name shows that the XF still reaches the font the file
    // meant, which the number alone would not.
    EXPECT_EQ(g->Fonts.GetFont(g->CellXFs[i]->Values().FontIndex).Name, u"F" + FromUtf8(std::to_string(i + 3)));
  }
}

// LinkedStyle is read from the apply attributes with opposite meanings. In a cell XF a member is
// true when its attribute is absent or 0, so applyFont="1" turns the font member to false. In a
// style XF a member follows its attribute and is true when that is absent, so applyBorder="0"
// turns the border member to false. With no attributes at all both lists end up with the same
// values.
TEST(StylesReader, ApplyFlagsDefaultOppositeWaysForStyleAndCellXfs) {
  struct Case {
    std::string list, attributes;
    TLinkedStyle linked;  // automatic choice, number format, font, alignment, border, fill, protection
  } cases[] = {
      {"cellXfs", "", {false, true, true, true, true, true, true}},
      {"cellStyleXfs", "", {false, true, true, true, true, true, true}},
      {"cellXfs", "applyFont=\"0\"", {false, true, true, true, true, true, true}},
      {"cellXfs", "applyFont=\"1\" applyFill=\"true\"", {false, true, false, true, true, false, true}},
      {"cellStyleXfs", "applyNumberFormat=\"0\" applyBorder=\"0\"", {false, false, true, true, false, true, true}},
      {"cellXfs", "applyNumberFormat=\"1\" applyAlignment=\"1\" applyProtection=\"1\" applyBorder=\"1\"",
       {false, false, true, false, false, true, false}},
  };
  // Each case loads one XF into the list it names. For a style case no extra style XFs are
  // written, so either list under test holds exactly one entry.
  for (const Case& c : cases) {
    // A cell XF's parent is a style XF the file holds: four of them.
    const std::string styleXfs = c.list == "cellXfs" ? "<cellStyleXfs><xf/><xf/><xf/><xf/></cellStyleXfs>" : "";
    // Both kinds of XF get the same xfId and quotePrefix, so the checks below show that it is the
    // list, not the element, that decides whether they count.
    auto g = LoadStyles(styleXfs + "<" + c.list + "><xf " + c.attributes + " xfId=\"3\" quotePrefix=\"1\"/></" + c.list + ">");
    const TXFRecordList& list = c.list == "cellXfs" ? g->CellXFs : g->StyleXFs;
    ASSERT_EQ(list.Count(), 1) << c.list;
    const TXFValues& v = list[0]->Values();
    EXPECT_EQ(v.LinkedStyle, c.linked) << c.list << " " << c.attributes;
    // A style XF has no parent style and no quote prefix, whatever the element says.
    EXPECT_EQ(v.IsStyle, c.list == "cellStyleXfs");
    // A cell XF keeps xfId 3 as its parent, which is the last of the four style XFs written above.
    EXPECT_EQ(v.Parent, v.IsStyle ? kNoParent : 3);
    EXPECT_EQ(v.QuotePrefix, !v.IsStyle);
  }
}

// The expected numbers follow the order of the word tables in XfLine: horizontal 0 is general and
// 6 is centerContinuous; vertical 0 is top, 2 is bottom and 4 is distributed. Without an alignment
// element the result is general and bottom, and without a protection element the cell is locked
// and its formula visible. Unknown words such as "sideways" and "middle", and an empty protection
// element, give those same defaults.
TEST(StylesReader, AlignmentAndProtection) {
  struct Case {
    std::string children;
    int32_t hAlign, vAlign, rotation, indent;
    bool wrap, shrink, locked, hidden;
  } cases[] = {
      {"", 0, 2, 0, 0, false, false, true, false},
      // Only vertical: horizontal stays general, the rest is reset.
      {"<alignment vertical=\"top\"/>", 0, 0, 0, 0, false, false, true, false},
      {"<alignment horizontal=\"centerContinuous\" vertical=\"distributed\" textRotation=\"255\" indent=\"3\" "
       "wrapText=\"1\" shrinkToFit=\"true\"/><protection locked=\"0\" hidden=\"1\"/>",
       6, 4, 255, 3, true, true, false, true},
      {"<alignment horizontal=\"sideways\" vertical=\"middle\"/><protection/>", 0, 2, 0, 0, false, false, true, false},
  };
  for (const Case& c : cases) {
    auto g = LoadStyles("<cellXfs><xf>" + c.children + "</xf></cellXfs>");
    const TXFValues& v = g->CellXFs[0]->Values();
    EXPECT_EQ(v.HAlign, c.hAlign) << c.children;
    EXPECT_EQ(v.VAlign, c.vAlign) << c.children;
    EXPECT_EQ(v.Rotation, c.rotation) << c.children;
    EXPECT_EQ(v.Indent, c.indent) << c.children;
    EXPECT_EQ(v.WrapText, c.wrap) << c.children;
    EXPECT_EQ(v.ShrinkToFit, c.shrink) << c.children;
    EXPECT_EQ(v.Locked, c.locked) << c.children;
    EXPECT_EQ(v.FormulaHidden, c.hidden) << c.children;
  }
}

// Formats are looked up by the id the file gives them, not by position, and ids may be far apart.
TEST(StylesReader, NumberFormatsAreStoredAtTheirIdsSparsely) {
  auto g = LoadStyles("<numFmts><numFmt numFmtId=\"164\" formatCode=\"0.000\"/>"
                      "<numFmt numFmtId=\"2000000000\" formatCode=\"&quot;far&quot;0\"/></numFmts>");
  EXPECT_EQ(g->Formats.GetFormat(164), u"0.000");
  EXPECT_EQ(g->Formats.GetFormat(2000000000), u"\"far\"0");
  // Only the two stored formats are counted, although the higher id is two thousand million. A
  // table filled up to the highest id would fail here.
  EXPECT_EQ(g->Formats.StoredCount(), 2);

  struct Case {
    std::string numFmt;
    int32_t error;
  } errors[] = {
      {"<numFmt formatCode=\"0\"/>", int32_t(XlsErr::TooManyNumberFormats)},
      {"<numFmt numFmtId=\"-3\" formatCode=\"0\"/>", int32_t(XlsErr::TooManyNumberFormats)},
  };
  // A missing id is refused with the same error as a negative one, so a format without an id is
  // never stored under some default number.
  for (const Case& c : errors) EXPECT_EQ(ErrorOf([&] { LoadStyles("<numFmts>" + c.numFmt + "</numFmts>"); }), c.error) << c.numFmt;
  // An empty code is read as General (a format id without a built-in code of its own).
  EXPECT_EQ(LoadStyles("<numFmts><numFmt numFmtId=\"170\" formatCode=\"\"/></numFmts>")->Formats.GetFormat(170), u"General");
  // A code is of escaped-string type: its Office escapes are decoded ("_x005F_" an underscore), and
  // the character U+0000 a damaged one holds is left out.
  EXPECT_EQ(LoadStyles("<numFmts><numFmt numFmtId=\"170\" formatCode=\"&quot;_x0041__x005F_x0042_&quot;0_x0000_\"/>"
                       "</numFmts>")
                ->Formats.GetFormat(170),
            u"\"A_x0042_\"0");
  // A package has no limit on a code's length (only a binary file has one, of 255 characters).
  EXPECT_EQ(LoadStyles("<numFmts><numFmt numFmtId=\"170\" formatCode=\"" + std::string(256, '0') + "\"/></numFmts>")
                ->Formats.GetFormat(170),
            std::u16string(256, u'0'));
}

// Covers pattern fills, fills whose pattern is unknown or absent, and both gradient kinds, in one
// list so that a fill's position in the file is also its index in the table.
TEST(StylesReader, FillsKeepPatternsColoursAndGradients) {
  auto g = LoadStyles(
      "<fills><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>"
      "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/><bgColor indexed=\"64\"/></patternFill></fill>"
      "<fill><patternFill patternType=\"lightTrellis\"><fgColor theme=\"4\" tint=\"0.5\"/><bgColor auto=\"1\"/></patternFill></fill>"
      "<fill><patternFill patternType=\"unheard\"/></fill><fill><patternFill/></fill>"
      "<fill><gradientFill degree=\"90\"><stop position=\"0\"><color rgb=\"FF000000\"/></stop>"
      "<stop position=\"1\"><color theme=\"1\"/></stop></gradientFill></fill>"
      "<fill><gradientFill type=\"path\" left=\"0.5\" right=\"0.5\" top=\"0.25\" bottom=\"0.75\"><stop position=\"0.5\"><color rgb=\"FF00FF00\"/></stop></gradientFill></fill>"
      "<fill><gradientFill degree=\"45\"/></fill></fills>");
  // Fills that cannot be understood still take a place. Dropping one would shift the fills after
  // it, and every fillId pointing to them would then select the wrong one.
  ASSERT_EQ(g->Fills.Count(), 9);
  // Colours are compared as text: "rgb:", "idx:" or "theme:" plus the value, with a tint after
  // "~", and "auto" where no colour was given. An explicit auto="1" on the background reads as
  // "idx:64", the same as indexed="64" does.
  struct Expected {
    TVxlPatternStyle pattern;
    std::string fg, bg;
  } expected[] = {
      {TVxlPatternStyle::None, "auto", "auto"},          {TVxlPatternStyle::Gray16, "auto", "auto"},
      {TVxlPatternStyle::Solid, "rgb:FFFF0000", "idx:64"}, {TVxlPatternStyle::CrissCross, "theme:4~0.5", "idx:64"},
      {TVxlPatternStyle::None, "auto", "auto"},          {TVxlPatternStyle::None, "auto", "auto"},
      {TVxlPatternStyle::Gradient, "auto", "auto"},      {TVxlPatternStyle::Gradient, "auto", "auto"},
      {TVxlPatternStyle::None, "auto", "auto"},  // an empty gradient leaves the fill as it was
  };
  for (int i = 0; i < 9; ++i) {
    const TVxlFillPattern fill = g->Fills.GetPattern(i);
    EXPECT_EQ(fill.Pattern, expected[i].pattern) << i;
    EXPECT_EQ(ColorText(fill.FgColor), expected[i].fg) << i;
    EXPECT_EQ(ColorText(fill.BgColor), expected[i].bg) << i;
  }
  // A gradientFill without a type becomes a linear gradient, and one with type="path" a
  // rectangular gradient. The cast gives null for the other kind, so the assertion after it checks
  // the type before it is used.
  const auto linear = std::dynamic_pointer_cast<TExcelLinearGradient>(g->Fills.GetPattern(6).GetGradient());
  ASSERT_TRUE(linear);
  EXPECT_DOUBLE_EQ(linear->RotationAngle(), 90);
  ASSERT_EQ(linear->GetStops().size(), 2u);
  EXPECT_DOUBLE_EQ(linear->GetStops()[1].Position, 1);
  EXPECT_EQ(ColorText(linear->GetStops()[1].Color), "theme:1");
  const auto path = std::dynamic_pointer_cast<TExcelRectangularGradient>(g->Fills.GetPattern(7).GetGradient());
  ASSERT_TRUE(path);
  // Top and bottom have different values, so mixing up the two would be noticed.
  EXPECT_DOUBLE_EQ(path->Top(), 0.25);
  EXPECT_DOUBLE_EQ(path->Bottom(), 0.75);
  EXPECT_EQ(ColorText(path->GetStops()[0].Color), "rgb:FF00FF00");

  // A stop outside 0..1 is refused.
  EXPECT_THROW(LoadStyles("<fills><fill><gradientFill><stop position=\"2\"/></gradientFill></fill></fills>"), EVexiloException);
}

// Three borders are read: one with empty sides, one with nearly everything set, and one that has
// only a diagonal direction.
TEST(StylesReader, BordersKeepSidesAndDiagonals) {
  auto g = LoadStyles(
      "<borders><border><left/><right/><top/><bottom/><diagonal/></border>"
      "<border diagonalUp=\"1\" diagonalDown=\"1\"><left style=\"thin\"><color indexed=\"8\"/></left>"
      "<right style=\"mediumDashDotDot\"/><top style=\"bogus\"/><bottom style=\"double\"><color theme=\"2\"/></bottom>"
      "<diagonal style=\"hair\"><color rgb=\"FF123456\"/></diagonal><vertical style=\"thick\"/></border>"
      "<border diagonalDown=\"true\"/></borders>");
  ASSERT_EQ(g->Borders.Count(), 3);
  const TVxlBorders b = g->Borders.GetBorders(1);
  // diagonalUp and diagonalDown are two attributes in the file but one value here, so having both
  // set gives Both.
  EXPECT_EQ(b.DiagonalStyle, TVxlDiagonalBorder::Both);
  EXPECT_EQ(b.Left.Style, TVxlBorderStyle::Thin);
  EXPECT_EQ(ColorText(b.Left.Color), "idx:8");
  EXPECT_EQ(b.Right.Style, TVxlBorderStyle::MediumDashDotDot);
  // An unknown line style reads as no line and does not stop the rest of the border from loading.
  EXPECT_EQ(b.Top.Style, TVxlBorderStyle::None);
  EXPECT_EQ(ColorText(b.Bottom.Color), "theme:2");
  EXPECT_EQ(b.Diagonal.Style, TVxlBorderStyle::Hair);
  // The direction comes from the border's own attribute and is kept even though this border has no
  // diagonal element.
  EXPECT_EQ(g->Borders.GetBorders(2).DiagonalStyle, TVxlDiagonalBorder::DiagDown);
  // Empty side elements leave a border equal to a default one.
  EXPECT_EQ(g->Borders.GetBorders(0), TVxlBorders());

  // A differential border marks what it holds and reads the inner borders when asked.
  TXmlUnderTest t("<border diagonalUp=\"0\"><top style=\"thin\"/><horizontal style=\"dashed\"/></border>");
  // The mask records which parts the element mentions, so that an absent part can be told from one
  // that is present but off. It is made active before the call, which then fills in its members.
  TVxlApplyBorders mask;
  mask.Active = true;
  TVxlOutsideBorders inner;
  const TVxlBorders d = LoadBordersFromXml(*t.Reader, mask, &inner);
  EXPECT_EQ(d.Top.Style, TVxlBorderStyle::Thin);
  // diagonalUp="0" still marks the direction: the attribute being there is what counts, not its
  // value. Left and the diagonal line are absent and stay unmarked.
  EXPECT_TRUE(mask.Top && mask.DiagonalDirection);
  EXPECT_FALSE(mask.Left || mask.Diagonal);
  // Inner borders carry a flag of their own: horizontal was given and vertical was not.
  EXPECT_TRUE(inner.HorizontalSet);
  EXPECT_FALSE(inner.VerticalSet);
  EXPECT_EQ(inner.Horizontal.Style, TVxlBorderStyle::Dashed);

  // The reader must stand on a border element when the function is called; any other element is an
  // assertion failure.
  TXmlUnderTest notBorder("<fill/>");
  EXPECT_THROW(LoadBordersFromXml(*notBorder.Reader, mask, nullptr), EAssertionFailed);
}

// Checks how cell styles are found by name, then how indexedColors maps to the palette, first with
// a short list and then with one longer than the palette.
TEST(StylesReader, NamedStylesAndPalette) {
  std::string colors = "<colors><indexedColors>";
  // Ten colours are written: eight white ones at positions 0 to 7, then 102030 and 405060. The
  // white ones have no palette entry, so none of them may show up below. The alpha of 00 lets the
  // checks see that colours are made opaque.
  for (int i = 0; i < 10; ++i) colors += "<rgbColor rgb=\"00" + std::string(i < 8 ? "FFFFFF" : i == 8 ? "102030" : "405060") + "\"/>";
  colors += "</indexedColors><mruColors><color rgb=\"FF00FF00\"/></mruColors></colors>";
  auto g = LoadStyles("<cellStyleXfs><xf/><xf/></cellStyleXfs><cellStyles><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
                      "<cellStyle name=\"Mine\" xfId=\"1\" hidden=\"1\"><extLst><ext uri=\"x\"/></extLst></cellStyle>"
                      "<cellStyle name=\"Whatever\" xfId=\"1\" builtinId=\"2\" iLevel=\"1\"/></cellStyles>" + colors);
  TStyleRecord* style = nullptr;
  ASSERT_TRUE(g->Styles.TryGetStyle(u"Normal", style));
  EXPECT_EQ(style->StyleXF, 0);
  EXPECT_EQ(style->BuiltInId, 0);
  ASSERT_TRUE(g->Styles.TryGetStyle(u"Mine", style));
  EXPECT_TRUE(style->Hidden);
  // A style without a builtinId gets -1, since 0 is a real id and belongs to Normal.
  EXPECT_EQ(style->BuiltInId, -1);
  // The extLst child is kept as one piece of XML text on the style.
  ASSERT_EQ(style->FutureStorage.size(), 1u);
  EXPECT_NE(style->FutureStorage[0].find(u"ext"), std::u16string::npos);
  // A built-in id names the style, whatever its name says.
  ASSERT_TRUE(g->Styles.TryGetStyle(u"ColLevel_2", style));
  // The level is stored counting from 0 as in iLevel, while the name counts from 1: iLevel 1 is
  // the style ColLevel_2.
  EXPECT_EQ(style->Level, 1);

  // Child i of indexedColors is palette entry i - 8, made opaque; the others keep their colours.
  ASSERT_TRUE(g->Palette);
  // The short list reaches only palette entries 0 and 1, so entries 2 to 55 are compared with a
  // palette nobody has changed.
  const std::unique_ptr<TPaletteRecord> defaults = CreateDefaultPaletteRecord();
  EXPECT_EQ(g->GetPaletteColor(0).Argb, 0xFF102030u);
  EXPECT_EQ(g->GetPaletteColor(1).Argb, 0xFF405060u);
  for (int i = 2; i < 56; ++i) EXPECT_EQ(g->GetPaletteColor(i).Argb, defaults->GetColor(i).Argb) << i;
  ASSERT_EQ(g->XlsxMruColors.size(), 1u);

  std::string all = "<colors><indexedColors>";
  // Colour i has i as its blue part, padded to two hex digits: 10 becomes FF00000A and 65 becomes
  // FF000041. Every colour thus says which child it was.
  for (int i = 0; i < 66; ++i) all += "<rgbColor rgb=\"FF0000" + std::string(i < 16 ? "0" : "") + [&] {
    // Two digits and the terminator fit, as the largest value, 65, is 41 in hex.
    char hex[3];
    std::snprintf(hex, sizeof hex, "%X", i);
    return std::string(hex);
  }() + "\"/>";
  auto full = LoadStyles(all + "</indexedColors></colors>");
  // Palette entry 0 comes from child 8 and entry 55 from child 63. Children 64 and 65 lie past the
  // last of the 56 entries, and the file must still load with them there.
  for (int i = 0; i < 56; ++i) EXPECT_EQ(full->GetPaletteColor(i).Argb, 0xFF000000u + uint32_t(i + 8)) << i;
}

// Content without a model of its own is kept as XML text beside whatever it belongs to: the XF,
// the differential formats, the table styles or the styles part as a whole.
TEST(StylesReader, UnknownElementsAreKeptWhereTheyBelong) {
  // The Choice and Fallback branches hold differently named elements, so a search of the kept text
  // shows which branch survived.
  const std::string ac = "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
                         "<mc:Choice Requires=\"x14\"><new/></mc:Choice><mc:Fallback><old a=\"1\"/></mc:Fallback></mc:AlternateContent>";
  auto g = LoadStyles("<fonts><font><b/></font><lost/></fonts><cellXfs><xf><extLst><ext uri=\"u\">" + ac +
                      "</ext></extLst></xf></cellXfs><dxfs count=\"2\"><dxf><font><b/></font></dxf><dxf/></dxfs>"
                      "<tableStyles count=\"0\"/><extLst><ext uri=\"s\"/></extLst>");
  EXPECT_EQ(g->Fonts.Count(), 1);  // the unknown child of fonts is lost
  ASSERT_EQ(g->XlsxStylesFutureStorage.size(), 1u);
  EXPECT_NE(g->XlsxStylesFutureStorage[0].find(u"extLst"), std::u16string::npos);
  ASSERT_EQ(g->TableStyleRecords.XlsxTableStyles.size(), 1u);
  // The empty dxf counts too, which keeps each differential format at its own position.
  ASSERT_EQ(g->XlsxDxfs.size(), 2u);
  EXPECT_NE(g->XlsxDxfs[0].find(u"<b"), std::u16string::npos);
  // Kept XML holds the Fallback of an AlternateContent, not its Choice.
  const std::vector<std::u16string>& kept = g->CellXFs[0]->Values().FutureStorage;
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NE(kept[0].find(u"<old"), std::u16string::npos) << ToUtf8(kept[0]);
  EXPECT_EQ(kept[0].find(u"new"), std::u16string::npos) << ToUtf8(kept[0]);
  EXPECT_EQ(kept[0].find(u"AlternateContent"), std::u16string::npos) << ToUtf8(kept[0]);
}

// Loads the same file twice, once as a complete workbook and once through the styles loader alone,
// and expects equal styles. This shows that opening a workbook runs the loader and that later
// steps leave the cell XFs as they were read.
TEST(StylesReader, OpeningAWorkbookReadsItsStyles) {
  const auto path = std::filesystem::path(VEXILO_FIXTURES_DIR) / "real/xlsxwriter/format01.xlsx";
  TMemoryStream file(FileBytes(path));
  TWorkbook workbook;
  LoadXlsxWorkbook(file, workbook, nullptr);
  TMemoryStream again(FileBytes(path));
  TOpenXmlReader reader(again, true, u"format01.xlsx");
  TWorkbookGlobals alone;
  LoadStylesPart(reader, alone);
  const TWorkbookGlobals& opened = workbook.Globals();
  // Asserted first because the loop below uses the count of one list to index the other.
  ASSERT_EQ(opened.CellXFs.Count(), alone.CellXFs.Count());
  // Comparing lines instead of raw indexes also compares the fonts, fills and borders that the
  // indexes lead to.
  for (int32_t i = 0; i < alone.CellXFs.Count(); ++i) EXPECT_EQ(XfLine(opened, opened.CellXFs[i]->Values()), XfLine(alone, alone.CellXFs[i]->Values()));
  EXPECT_EQ(opened.Fills.Count(), alone.Fills.Count());
}

// A package without a styles part is accepted without an error, and the loader adds no default
// font or XF in its place.
TEST(StylesReader, NoStylesPartReadsNothing) {
  TPackageUnderTest p(WorkbookPackage({}));
  TWorkbookGlobals globals;
  LoadStylesPart(p.Reader, globals);
  EXPECT_EQ(globals.Fonts.Count(), 0);
  EXPECT_EQ(globals.CellXFs.Count(), 0);
}

// Each cellXfs entry as one line: number format, font, fill, border, alignment and protection.
const std::string kStylesScript = kPyColorText + R"PY(
import zipfile, posixpath
from openpyxl.xml.functions import fromstring
from openpyxl.styles.stylesheet import Stylesheet
from openpyxl.styles.fills import PatternFill, GradientFill
def col(c):
    if c is None or (c.type == 'rgb' and c.rgb == '00000000' and not c.tint): return 'auto'
    return color_text(c)
def font(f):
    return '%s|%d|%d%d%d|%d|%s|%s|%d|%d|%s' % (f.name or 'Arial', round((f.sz if f.sz is not None else 10) * 20),
        bool(f.b), bool(f.i), bool(f.strike),
        {'single': 1, 'double': 2, 'singleAccounting': 3, 'doubleAccounting': 4}.get(f.u, 0),
        f.vertAlign or '-', col(f.color), int(f.family or 0), int(f.charset or 0), f.scheme or '-')
def fill(f):
    if isinstance(f, GradientFill):
        stops = ','.join('%g:%s' % (s.position, col(s.color)) for s in f.stop)
        if f.type == 'path': return 'path %g %g %g %g %s' % (f.top, f.left, f.bottom, f.right, stops)
        return 'linear %g %s' % (f.degree, stops)
    return '%s %s %s' % (f.patternType or 'none', col(f.fgColor), col(f.bgColor))
def side(s):
    if s is None or s.style is None: return 'none'
    return s.style + ' ' + col(s.color)
def border(b):
    return '%s/%s/%s/%s/%s %d%d' % (side(b.left), side(b.right), side(b.top), side(b.bottom), side(b.diagonal),
        bool(b.diagonalUp), bool(b.diagonalDown))
for path in sys.argv[1:]:
    print('==', path)
    z = zipfile.ZipFile(path)
    rels = z.read('xl/_rels/workbook.xml.rels').decode('utf-8')
    m = re.search(r'<Relationship [^>]*Type="[^"]*/styles"[^>]*>', rels)
    if not m: continue
    target = re.search(r'Target="([^"]*)"', m.group(0)).group(1)
    name = target[1:] if target.startswith('/') else posixpath.normpath('xl/' + target)
    sheet = Stylesheet.from_tree(fromstring(z.read(name)))
    custom = sheet.custom_formats
    for xf in sheet.cellXfs.xf:
        a = xf.alignment
        p = xf.protection
        print('%s || %s || %s || %s || %s %s %d %d %d || %d%d' % (
            custom.get(xf.numFmtId, 'builtin:%d' % xf.numFmtId), font(sheet.fonts[xf.fontId]), fill(sheet.fills[xf.fillId]),
            border(sheet.borders[xf.borderId]),
            (a.horizontal if a else None) or 'general', (a.vertical if a else None) or 'bottom',
            int(a.textRotation or 0) if a else 0, int(a.indent or 0) if a else 0, bool(a.wrapText) if a else 0,
            p.locked if p and p.locked is not None else 1, bool(p.hidden) if p else 0))
)PY";

// Prints the same fields in the same order as font() in the script. Underline is written as a
// number, so its enum must keep the order the script's table uses: single 1, double 2,
// singleAccounting 3, doubleAccounting 4.
std::string FontLine(const TVxlFont& f) {
  static constexpr const char* kVertAlign[] = {"-", "superscript", "subscript", "superscript"};
  // Superscript adds 1 and subscript adds 2, giving an index from 0 to 3. A font with both flags
  // gets 3, which prints as superscript.
  const int vert = HasStyle(f.Style, TVxlFontStyles::Superscript) + 2 * HasStyle(f.Style, TVxlFontStyles::Subscript);
  static constexpr const char* kSchemes[] = {"-", "minor", "major"};
  std::ostringstream out;
  out << ToUtf8(f.Name) << '|' << f.Size20 << '|' << HasStyle(f.Style, TVxlFontStyles::Bold)
      << HasStyle(f.Style, TVxlFontStyles::Italic) << HasStyle(f.Style, TVxlFontStyles::StrikeOut) << '|'
      << int32_t(f.Underline) << '|' << kVertAlign[vert] << '|' << ColorText(f.Color) << '|' << int(f.Family) << '|'
      << int(f.CharSet) << '|' << kSchemes[int32_t(f.Scheme)];
  return out.str();
}

// Python's %g gives the same text, so 90 prints as "90" and 0.5 as "0.5"; std::to_string would
// write "90.000000" and no line would match.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Matches fill() in the script. A linear gradient at 90 degrees from black to theme colour 1
// prints as "linear 90 0:rgb:FF000000,1:theme:1".
std::string FillLine(const TVxlFillPattern& fill) {
  if (const auto gradient = fill.GetGradient()) {
    std::string stops;
    for (const TGradientStop& stop : gradient->GetStops())
      stops += (stops.empty() ? "" : ",") + Number(stop.Position) + ":" + ColorText(stop.Color);
    // The rectangular kind is tested first and whatever is left is treated as linear, so a further
    // kind of gradient would need a branch here and in the script. The edges go top, left, bottom,
    // right, as the script prints them.
    if (const auto* path = dynamic_cast<const TExcelRectangularGradient*>(gradient.get()))
      return "path " + Number(path->Top()) + " " + Number(path->Left()) + " " + Number(path->Bottom()) + " " +
             Number(path->Right()) + " " + stops;
    return "linear " + Number(static_cast<const TExcelLinearGradient&>(*gradient).RotationAngle()) + " " + stops;
  }
  return std::string(PatternTypeText(int32_t(fill.Pattern))) + " " + ColorText(fill.FgColor) + " " + ColorText(fill.BgColor);
}

std::string SideLine(const TVxlOneBorder& side) {
  // The colour of a side without a line is left out, as side() in the script does, so a leftover
  // colour makes no difference.
  if (side.Style == TVxlBorderStyle::None) return "none";
  return std::string(BorderStyleText(int32_t(side.Style))) + " " + ColorText(side.Color);
}

std::string BorderLine(const TVxlBorders& b) {
  // The two digits stand for up and then down, in the order of the script. Kind 1 is down only and
  // prints "01", 2 is up only and prints "10", and 3 is both and prints "11".
  const int kind = int(b.DiagonalStyle);
  return SideLine(b.Left) + "/" + SideLine(b.Right) + "/" + SideLine(b.Top) + "/" + SideLine(b.Bottom) + "/" +
         SideLine(b.Diagonal) + " " + std::to_string(kind == 2 || kind == 3) + std::to_string(kind == 1 || kind == 3);
}

// The five parts are separated by " || " just as in the script's final print. Every index in the
// XF must exist in the tables of the globals passed with it, so an XF cannot be printed against
// another workbook's globals.
std::string XfLine(const TWorkbookGlobals& g, const TXFValues& v) {
  // Indexed by the stored alignment numbers, so the order of the words is fixed: HAlign 6 must
  // give centerContinuous and VAlign 2 must give bottom.
  static constexpr const char* kHorizontal[] = {"general", "left", "center", "right", "fill", "justify", "centerContinuous", "distributed"};
  static constexpr const char* kVertical[] = {"top", "center", "bottom", "justify", "distributed"};
  // Null when the file defines no format under that id. The line then shows the id itself, such as
  // "builtin:14", and the script falls back in the same way.
  const TFormatRecord* format = g.Formats.GetItem(v.FormatIndex);
  std::ostringstream out;
  out << (format ? ToUtf8(format->Text) : "builtin:" + std::to_string(v.FormatIndex)) << " || "
      << FontLine(g.Fonts.GetFont(v.FontIndex)) << " || " << FillLine(g.Fills.GetPattern(v.FillIndex)) << " || "
      << BorderLine(g.Borders.GetBorders(v.BorderIndex)) << " || " << kHorizontal[v.HAlign] << ' ' << kVertical[v.VAlign]
      << ' ' << int(v.Rotation) << ' ' << int(v.Indent) << ' ' << v.WrapText << " || " << v.Locked << v.FormulaHidden;
  return out.str();
}

TEST(StylesReader, RealWorkbooksReadAsOpenpyxlReadsThem) {
  std::vector<std::filesystem::path> packages;
  int xfs = 0;
  // The callback runs on a package's reader and returns one line for each cell XF in file order.
  // The list of packages is filled by the same call and then handed to the script, so both sides
  // cover the same files.
  const std::string ours = ReadRealPackages(packages, [&](TOpenXmlReader& reader) {
    // New globals for each package, so that indexes start from zero and nothing carries over from
    // the file before.
    TWorkbookGlobals globals;
    LoadStylesPart(reader, globals);
    std::string lines;
    for (int32_t i = 0; i < globals.CellXFs.Count(); ++i) lines += XfLine(globals, globals.CellXFs[i]->Values()) + "\n";
    xfs += globals.CellXFs.Count();
    return lines;
  });
  // Two empty outputs would also be equal, so a minimum number of XFs is required before the match
  // means anything.
  EXPECT_GT(xfs, 100);  // the comparison covers real styles
  EXPECT_EQ(ours, RunOpenpyxl(packages, kStylesScript));
}

}  // namespace
}  // namespace Vexilo
