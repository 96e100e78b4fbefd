// Comments of packages: the VML drawing's note shapes and the comments part read into the sheet's
// comments (each with its box in the drawing), and written back as a comments part and a VML
// drawing; checked through openpyxl on our .xlsx saves, xlrd on our .xls saves and xmllint on the
// parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/RichString.h"
#include "Core/cells/VxlFormat.h"
#include "Core/colors/ColorContext.h"
#include "Core/drawing/UniformSheet.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/facade/XlsRecordFixture.h"
#include "XlsAdapter/sheets/NoteRecord.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "support/XlsRecordsScript.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/drawing/XlsxCommentsLoader.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "XlsAdapter/xlsx/XlsxVmlTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"
#include "XlsAdapter/xlsx/drawing/XlsxVmlLoader.h"

namespace Vexilo {
namespace {

using namespace Testing;
using namespace testing;


// A palette whose entry n is the grey n, n, n.
class TGreyPalette final : public IColorContext {
 public:
  TUIColor GetColorPalette(int32_t index) override { return TUIColor::FromRgb(uint8_t(index), uint8_t(index), uint8_t(index)); }
  int32_t GetNearestColorIndex(TUIColor) override { return 1; }
  TDrawingColor GetThemeColor(TThemeColor) override { return TDrawingColor(); }
  int32_t GetPaletteVersion() override { return 0; }
};

TEST(XlsxVml, BooleansStylesAndColours) {
  struct TBool {
    const char16_t* text;
    bool attribute, element;
  };
  // Attributes are true only for the four spellings of true; element texts false only for three of false.
  for (const TBool& c : {TBool{u"t", true, true}, TBool{u"True", true, true}, TBool{u"1", false, true},
                         TBool{u"", false, true}, TBool{u"f", false, false}, TBool{u"False", false, false},
                         TBool{u"FALSE", false, true}})
    EXPECT_EQ(std::make_pair(VmlBoolText(c.text), VmlBoolElementText(c.text)), std::make_pair(c.attribute, c.element))
        << ToUtf8(c.text);

  EXPECT_EQ(VmlStyleValue(u"position:absolute; visibility : hidden ;width:96pt", u"visibility"), u"hidden");
  EXPECT_EQ(VmlStyleValue(u"visibility;:hidden;visibility:", u"visibility"), u"");

  TGreyPalette palette;
  struct TColor {
    const char16_t* text;
    int64_t option;  // -1: no colour read
  };
  for (const TColor& c : {
           TColor{u"#ffffe1", 0xE1FFFF},
           TColor{u"red", 0x0000FF},
           TColor{u"#00ff00 [80]", 0x00FF00},          // the colour before the index wins
           TColor{u"infoBackground [80]", 0x08000050},  // a system colour keeps its index
           TColor{u"buttonFace [67]", 0x08000043},
           TColor{u"blue [12]", 0x0C0C0C},             // palette entry 12 of the workbook
           TColor{u"blue [x]", -1},
           TColor{u"blue [81", -1},
           TColor{u"nocolour", -1},
       }) {
    TDrawingColor color;
    const bool read = ReadVmlColor(c.text, &palette, color);
    EXPECT_EQ(read ? VmlColorToOption(color, &palette) : -1, c.option) << ToUtf8(c.text);
  }
}

std::string NoteShape(const std::string& clientData, const std::string& attributes = "fillcolor=\"#ffffe1\"") {
  return "<v:shape type=\"#_x0000_t202\" style=\"position:absolute;visibility:hidden\" " + attributes + "><v:textbox style=\"mso-direction-alt:auto\"><div style=\"text-align:left\"></div></v:textbox>"
         "<x:ClientData ObjectType=\"Note\">" + clientData + "</x:ClientData></v:shape>";
}

TEST(XlsxVml, NoteShapesByCellWithTheirAnchorTypes) {
  struct TCase {
    std::string flags;
    int32_t anchorType;
  };
  // The flags say what the box does not do: present, it keeps its size, or its place too.
  for (const TCase& c : {TCase{"", 0}, TCase{"<x:SizeWithCells/>", 2}, TCase{"<x:MoveWithCells/>", 3},
                         TCase{"<x:MoveWithCells/><x:SizeWithCells/>", 3},
                         TCase{"<x:MoveWithCells>False</x:MoveWithCells>", 0}}) {
    const TVmlDrawing vml =
        ReadVmlFragment(NoteShape(c.flags + "<x:Anchor>2, 15, 0, 10, 4, 15, 4, 4</x:Anchor><x:Row>1</x:Row><x:Column>1</x:Column>"));
    ASSERT_EQ(vml.Notes.size(), 1u) << c.flags;
    const TVmlShape& note = vml.Notes.begin()->second;
    EXPECT_EQ(vml.Notes.begin()->first, std::make_pair(1, 1));
    const TClientAnchor& anchor = note.Properties->GetAnchor();
    ASSERT_TRUE(anchor.HasValue());
    EXPECT_EQ(anchor.AnchorType, c.anchorType) << c.flags;
    // 1-based cells; 15 pixels of a 56-pixel column are 274 of 1024, 10 of a 20-pixel row 128 of 255.
    EXPECT_EQ((std::vector<int32_t>{anchor.Col1, anchor.Dx1, anchor.Row1, anchor.Dy1, anchor.Col2, anchor.Row2}),
              (std::vector<int32_t>{3, 274, 1, 128, 5, 5}));
    EXPECT_TRUE(note.Properties->Hidden);
    EXPECT_EQ(note.FillColor, 0xE1FFFF);
  }
}

// Shapes of a kind the engine has no object for are kept as markup, with the layout and shape types;
// a control goes into the list of controls.
TEST(XlsxVml, NoteShapesBesideOtherShapes) {
  const TVmlDrawing vml = ReadVmlFragment(
      "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>" +
      NoteShape("<x:Row>0</x:Row>") +  // no column: no cell to go with
      NoteShape("<x:Row>4</x:Row><x:Column>2</x:Column>", "stroked=\"f\" filled=\"False\" fillcolor=\"blue\"") +
      NoteShape("<x:Row>4</x:Row><x:Column>2</x:Column>", "fillcolor=\"red\"") +  // replaces the one before
      "<v:shape id=\"b\"><x:ClientData ObjectType=\"Button\"><x:Anchor>1,0,1,0,2,0,2,0</x:Anchor>"
      "<x:FmlaMacro>[0]!Go</x:FmlaMacro></x:ClientData></v:shape>"
      "<v:shape id=\"m\"><x:ClientData ObjectType=\"Movie\"><x:Anchor>1,0,1,0,2,0,2,0</x:Anchor></x:ClientData></v:shape>");
  ASSERT_EQ(vml.Notes.size(), 1u);
  const TVmlShape& note = vml.Notes.at({4, 2});
  EXPECT_EQ(note.FillColor, 0x0000FF);
  EXPECT_TRUE(note.Stroked && note.Filled);
  EXPECT_FALSE(note.Properties->GetAnchor().HasValue());
  ASSERT_EQ(vml.KeptXml.size(), 2u);
  EXPECT_TRUE(vml.KeptShapes);
  EXPECT_NE(ToUtf8(vml.KeptXml[0]).find("o:idmap"), std::string::npos);
  EXPECT_NE(ToUtf8(vml.KeptXml[1]).find("ObjectType=\"Movie\""), std::string::npos);
  ASSERT_EQ(vml.Controls.size(), 1u);
  EXPECT_EQ(vml.Controls[0].ObjectType, 7);
  EXPECT_EQ(ToUtf8(vml.Controls[0].Properties->GetMacro()), "[0]!Go");
}

TEST(XlsxComments, CommentsPartGivesCellsAuthorsAndTexts) {
  const std::string text =
      "<comments xmlns=\"" + kMainNs + "\"><authors><author>Mari</author><author>Jaan</author></authors>"
      "<commentList><comment ref=\"B2\" authorId=\"1\"><text><r><rPr><b/></rPr><t>Tere</t></r><r><t> maailm</t></r>"
      "</text></comment><comment ref=\"C5\" authorId=\"7\"><text><t>no author</t></text></comment>"
      "<comment ref=\"D1\" authorId=\"0\"><text><t></t></text></comment><comment ref=\"E1\" authorId=\"0\"/>"
      "</commentList><extLst/></comments>";
  TMemoryStream stream(TBytes(text.begin(), text.end()));
  const std::vector<TXlsxComment> comments = ReadCommentsPart(stream, nullptr);
  // Comments without text are comments all the same (D1, and E1 whose element is empty).
  ASSERT_EQ(comments.size(), 4u);
  EXPECT_EQ(std::make_tuple(comments[0].Row, comments[0].Col, ToUtf8(comments[0].Author), ToUtf8(comments[0].Text.Value)),
            std::make_tuple(1, 1, std::string("Jaan"), std::string("Tere maailm")));
  ASSERT_GE(comments[0].Text.RunCount(), 1);
  EXPECT_EQ(comments[0].Text.GetRun(0).FirstChar, 0);
  EXPECT_TRUE((comments[0].Text.GetRun(0).Font.Style & TVxlFontStyles::Bold) == TVxlFontStyles::Bold);
  EXPECT_EQ(std::make_tuple(comments[1].Row, comments[1].Col, ToUtf8(comments[1].Author)),
            std::make_tuple(4, 2, std::string("")));
  for (size_t i : {2u, 3u})
    EXPECT_EQ(std::make_tuple(comments[i].Row, comments[i].Col, ToUtf8(comments[i].Author), comments[i].Text.Value),
              std::make_tuple(0, int32_t(i + 1), std::string("Mari"), std::u16string()));
}

class XlsxCommentFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeEngine(); }
};

const char* const kOpenpyxlComments = R"(
for path in sys.argv[1:]:
    book = openpyxl.load_workbook(path)
    for row in book.worksheets[0].iter_rows():
        for cell in row:
            if cell.comment:
                print(cell.coordinate, repr(cell.comment.author), repr(cell.comment.text))
)";

std::string XlrdNotes(const std::filesystem::path& path) {
  const std::string code = testing::ProcessTempName("vexilo_notes_") + ".py";
  std::ofstream(code) << "import sys, xlrd\nbook = xlrd.open_workbook(sys.argv[1])\n"
                         "for (row, col), note in sorted(book.sheet_by_index(0).cell_note_map.items()):\n"
                         "    print(row, col, repr(note.author), repr(note.text))\n";
  const std::string output = testing::RunCommand("/usr/bin/python3 " + code + " '" + path.string() + "' 2>&1");
  std::remove(code.c_str());
  return output;
}

TEST_F(XlsxCommentFiles, CommentsTravelThroughBothFormats) {
  auto book = OpenedXlsFile(FileBytes(VEXILO_TEST_DATA_DIR "/real/xlsxwriter/comment01.xlsx"));
  EXPECT_EQ(ToUtf8(book->GetCellComment(2, 2).Value), "Some text");
  // The box keeps the place the note shape gives it: from column C, row 1, to column E, row 5.
  const ICommentProperties box = book->GetCellCommentProperties(2, 2);
  ASSERT_TRUE(box);
  EXPECT_EQ((std::vector<int32_t>{box->GetAnchor().Col1, box->GetAnchor().Row1, box->GetAnchor().Col2,
                                  box->GetAnchor().Row2}),
            (std::vector<int32_t>{3, 1, 5, 5}));
  EXPECT_TRUE(box->Hidden);

  const auto xlsx = WriteBytesFile("comment01_saved.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx));
  EXPECT_EQ(PackageProblems(xlsx), "");
  EXPECT_EQ(RunOpenpyxl({xlsx}, kOpenpyxlComments), "B2 'John' 'Some text'\n");
  const std::string vml = PackageParts(xlsx)["xl/drawings/vmlDrawing1.vml"];
  for (const char* text : {"fillcolor=\"#ffffe1\"", "visibility:hidden", "<x:Anchor>2, 15, 0, 10, 4, 15, 4, 4</x:Anchor>",
                           "<x:Row>1</x:Row>", "<x:Column>1</x:Column>"})
    EXPECT_NE(vml.find(text), std::string::npos) << text << "\n" << vml;

  const auto xls = WriteBytesFile("comment01_saved.xls", SavedXlsFile(*book, TFileFormats::Xls));
  EXPECT_EQ(XlrdNotes(xls), "1 1 'John' 'Some text'\n");
  auto fromXls = OpenedXlsFile(ReadBytesFile(xls));
  const auto again = WriteBytesFile("comment01_again.xlsx", SavedXlsFile(*fromXls, TFileFormats::Xlsx));
  EXPECT_EQ(PackageProblems(again), "");
  EXPECT_EQ(RunOpenpyxl({again}, kOpenpyxlComments), "B2 'John' 'Some text'\n");
}

TEST_F(XlsxCommentFiles, CommentsFollowInsertedAndDeletedRows) {
  auto book = OpenedXlsFile(FileBytes(VEXILO_TEST_DATA_DIR "/real/xlsxwriter/comment01.xlsx"));
  InsertTwoRowsOnTop(*book);
  const auto moved = WriteBytesFile("comment01_moved.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx));
  EXPECT_EQ(RunOpenpyxl({moved}, kOpenpyxlComments), "B4 'John' 'Some text'\n");
  EXPECT_NE(PackageParts(moved)["xl/drawings/vmlDrawing1.vml"].find("<x:Row>3</x:Row>"), std::string::npos);

  book->DeleteRange(TXlsCellRange::Create(4, 1, 4, 1), TVxlInsertMode::WholeRowsDown);
  const auto deleted = WriteBytesFile("comment01_deleted.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx));
  EXPECT_EQ(PackageProblems(deleted), "");
  EXPECT_EQ(RunOpenpyxl({deleted}, kOpenpyxlComments), "");
  const auto parts = PackageParts(deleted);
  EXPECT_EQ(parts.count("xl/comments1.xml") + parts.count("xl/drawings/vmlDrawing1.vml"), 0u);
}

// A package of one sheet "A" whose legacy drawing and comments parts hold vml and comments.
TBytes PackageWithComments(const std::string& vml, const std::string& comments) {
  const std::string sheet = "<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelTypes.substr(0, kRelTypes.size() - 1) +
                            "\"><sheetData/><legacyDrawing r:id=\"rIdV\"/></worksheet>";
  std::map<std::string, std::string> entries = {
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"vml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>"
       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Override PartName=\"/xl/workbook.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
       "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
       "<Override PartName=\"/xl/comments9.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml\"/></Types>"},
      {"_rels/.rels", "<Relationships xmlns=\"" + kRelsNs + "\"><Relationship Id=\"rId1\" Type=\"" + kRelTypes +
                          "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelTypes.substr(0, kRelTypes.size() - 1) +
                              "\"><sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", "<Relationships xmlns=\"" + kRelsNs + "\"><Relationship Id=\"rId1\" Type=\"" +
                                         kRelTypes + "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml", sheet},
      {"xl/worksheets/_rels/sheet1.xml.rels",
       "<Relationships xmlns=\"" + kRelsNs + "\"><Relationship Id=\"rIdV\" Type=\"" + kRelTypes +
           "vmlDrawing\" Target=\"../drawings/vmlDrawing7.vml\"/><Relationship Id=\"rIdC\" Type=\"" + kRelTypes +
           "comments\" Target=\"../comments9.xml\"/></Relationships>"},
      {"xl/drawings/vmlDrawing7.vml", vml},
      {"xl/comments9.xml", comments}};
  return ZipOf(entries);
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The comment boxes of a binary file's first sheet (olefile): the shape type of each text box's
// shape with its rounding option (0x147) when it has one, in drawing order.
const std::string kXlsBoxOutlines = testing::kXlsRecordsImport + R"(
recs = list(xls.records(sys.argv[1]))
for _, children in xls.shapes(xls.drawing(recs, 1)):
    kind = [pre >> 4 for pre, rid, body in children if rid == 0xF00A]
    opt = {}
    for pre, rid, body in children:
        if rid == 0xF00B: opt.update(xls.options(body, pre >> 4))
    if kind and any(rid == 0xF00D for _, rid, _ in children):
        print(kind[0], opt.get(0x147, '-'))
)";

// Excel writes a comment's box as a "v:roundrect" once the user changed its outline (a "v:rect" or
// "v:oval" for others): the box is read from it (place, look, outline) and is the comment's only
// shape, in a package save, after inserted rows and in a binary save, which keeps the outline.
TEST_F(XlsxCommentFiles, ABoxOfAnotherOutlineIsTheCommentsOnlyShape) {
  const std::string note = "<x:ClientData ObjectType=\"Note\"><x:MoveWithCells/><x:SizeWithCells/><x:Anchor>";
  const std::string vml =
      kVmlRoot +
      "<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\">"
      "<v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>"
      "<v:roundrect id=\"_x0000_s1025\" style=\"position:absolute;margin-left:155pt;margin-top:45pt;width:108pt;"
      "height:75pt;z-index:1\" arcsize=\"10923f\" fillcolor=\"#ccffcc\" o:insetmode=\"auto\"><v:fill color2=\"#ccffcc\"/>"
      "<v:shadow on=\"t\" color=\"black\" obscured=\"t\"/><v:path o:connecttype=\"none\"/><v:textbox "
      "style=\"mso-direction-alt:auto\"><div style=\"text-align:left\"></div></v:textbox>" + note +
      "5, 15, 3, 10, 7, 15, 8, 4</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>1</x:Row><x:Column>1</x:Column>"
      "</x:ClientData></v:roundrect>"
      "<v:oval id=\"_x0000_s1026\" style=\"position:absolute;visibility:hidden\" fillcolor=\"#ffffe1\"><v:textbox/>" +
      note + "6, 3, 6, 7, 8, 20, 10, 13</x:Anchor><x:Row>5</x:Row><x:Column>3</x:Column></x:ClientData></v:oval>" +
      NoteShape("<x:Anchor>1, 15, 9, 2, 3, 15, 13, 16</x:Anchor><x:Row>9</x:Row><x:Column>0</x:Column>") + "</xml>";
  const std::string comments = "<comments xmlns=\"" + kMainNs + "\"><authors><author>Mari</author></authors>"
                               "<commentList><comment ref=\"B2\" authorId=\"0\"><text><t>ümar</t></text></comment>"
                               "<comment ref=\"D6\" authorId=\"0\"><text><t>ovaal</t></text></comment>"
                               "<comment ref=\"A10\" authorId=\"0\"><text><t>tavaline</t></text></comment>"
                               "</commentList></comments>";
  auto book = OpenedXlsFile(PackageWithComments(vml, comments));
  const ICommentProperties box = book->GetCellCommentProperties(2, 2);
  ASSERT_TRUE(box);
  // Its own place (the default box would stand from C1), shown.
  EXPECT_EQ((std::vector<int32_t>{box->GetAnchor().Col1, box->GetAnchor().Row1, box->GetAnchor().Col2,
                                  box->GetAnchor().Row2}),
            (std::vector<int32_t>{6, 4, 8, 9}));
  EXPECT_FALSE(box->Hidden);

  const std::string expected = "B2 'Mari' 'ümar'\nD6 'Mari' 'ovaal'\nA10 'Mari' 'tavaline'\n";
  // The VML drawing of a package save: one shape per comment, the outlines and places as read.
  const auto checkPackage = [&](const std::filesystem::path& saved, const std::string& rows,
                                const std::vector<std::string>& texts) {
    EXPECT_EQ(PackageProblems(saved), "");
    const std::string written = PackageParts(saved)["xl/drawings/vmlDrawing1.vml"];
    EXPECT_EQ(Occurrences(written, "ObjectType=\"Note\""), 3u) << written;
    EXPECT_EQ(Occurrences(written, "<v:roundrect "), 1u) << written;
    EXPECT_EQ(Occurrences(written, "<v:oval "), 1u) << written;
    for (const std::string& text : texts) EXPECT_NE(written.find(text), std::string::npos) << text << "\n" << written;
    EXPECT_EQ(RunOpenpyxl({saved}, kOpenpyxlComments), rows);
  };
  checkPackage(WriteBytesFile("comment_outlines.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx)), expected,
               {"arcsize=\"10923f\"", "fillcolor=\"#ccffcc\"", "<x:Anchor>5, 15, 3, 10, 7, 15, 8, 4</x:Anchor>",
                "<x:Anchor>6, 3, 6, 7, 8, 20, 10, 13</x:Anchor>", "<x:Anchor>1, 15, 9, 2, 3, 15, 13, 16</x:Anchor>"});

  // The binary save holds each box once with its outline: a rounded rectangle rounded by a sixth
  // (3600 of 21600), an oval, a text box; opened again and saved as a package they are the same.
  const auto xls = WriteBytesFile("comment_outlines.xls", SavedXlsFile(*book, TFileFormats::Xls));
  EXPECT_EQ(XlrdNotes(xls), "1 1 'Mari' 'ümar'\n5 3 'Mari' 'ovaal'\n9 0 'Mari' 'tavaline'\n");
  EXPECT_EQ(RunOpenpyxl({xls}, kXlsBoxOutlines), "2 3600\n3 -\n202 -\n");
  auto fromXls = OpenedXlsFile(ReadBytesFile(xls));
  checkPackage(WriteBytesFile("comment_outlines_again.xlsx", SavedXlsFile(*fromXls, TFileFormats::Xlsx)), expected,
               {"arcsize=\"10923f\""});

  // Two rows on top: every box goes with its comment, none stays behind on the cells it stood on.
  InsertTwoRowsOnTop(*book);
  checkPackage(WriteBytesFile("comment_outlines_moved.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx)),
               "B4 'Mari' 'ümar'\nD8 'Mari' 'ovaal'\nA12 'Mari' 'tavaline'\n",
               {"<x:Row>3</x:Row>", "<x:Anchor>5, 15, 5, 10, 7, 15, 10, 4</x:Anchor>"});
}

// A comment whose cell no note shape names keeps the default box beside its cell; one without
// author is written under the author "a". The form controls go back into the drawing after the
// comments.
TEST_F(XlsxCommentFiles, CommentsWithoutShapesAndControlsBesideThem) {
  const std::string vml = kVmlRoot +
                          "<v:shape id=\"_x0000_s1025\" o:button=\"t\"><x:ClientData ObjectType=\"Button\">"
                          "<x:Anchor>2, 0, 1, 0, 3, 0, 2, 0</x:Anchor><x:FmlaMacro>[0]!Go</x:FmlaMacro>"
                          "</x:ClientData></v:shape></xml>";
  const std::string comments = "<comments xmlns=\"" + kMainNs + "\"><authors><author></author></authors><commentList>"
                               "<comment ref=\"C3\" authorId=\"0\"><text><t>vaikimisi</t></text></comment>"
                               "</commentList></comments>";
  auto book = OpenedXlsFile(PackageWithComments(vml, comments));
  EXPECT_EQ(ToUtf8(book->GetCellComment(3, 3).Value), "vaikimisi");
  const ICommentProperties box = book->GetCellCommentProperties(3, 3);
  ASSERT_TRUE(box);
  // The default box: from the column after the cell's, a row above it.
  EXPECT_EQ((std::vector<int32_t>{box->GetAnchor().Col1, box->GetAnchor().Row1}), (std::vector<int32_t>{4, 2}));

  const auto saved = WriteBytesFile("comment_default_box.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx));
  EXPECT_EQ(PackageProblems(saved), "");
  EXPECT_EQ(RunOpenpyxl({saved}, kOpenpyxlComments), "C3 'a' 'vaikimisi'\n");
  const auto parts = PackageParts(saved);
  const std::string& written = parts.at("xl/drawings/vmlDrawing1.vml");
  EXPECT_LT(written.find("<x:Row>2</x:Row>"), written.find("[0]!Go")) << written;
  EXPECT_NE(parts.at("xl/worksheets/_rels/sheet1.xml.rels").find("comments1.xml"), std::string::npos);
}

// A comment without text is still the user's comment: its text may be an empty run, an empty text
// or missing, with a note shape or without. Each stays, in its cell, through a package save, a
// package opened from that save, and a binary save.
TEST_F(XlsxCommentFiles, CommentsWithoutTextStayThroughTheSaves) {
  const auto shape = [](const std::string& row, const std::string& col) {
    return NoteShape("<x:Anchor>3, 15, 0, 10, 5, 15, 4, 4</x:Anchor><x:Row>" + row + "</x:Row><x:Column>" + col +
                     "</x:Column>");
  };
  const std::string vml = kVmlRoot + shape("0", "0") + shape("0", "1") + shape("1", "2") + "</xml>";
  const std::string comments = "<comments xmlns=\"" + kMainNs + "\"><authors><author>Mari</author></authors>"
                               "<commentList><comment ref=\"A1\" authorId=\"0\"><text><t></t></text></comment>"
                               "<comment ref=\"B1\" authorId=\"0\"><text><r><t></t></r></text></comment>"
                               "<comment ref=\"C2\" authorId=\"0\"><text><t>x</t></text></comment>"
                               "<comment ref=\"D1\" authorId=\"0\"/></commentList></comments>";
  auto book = OpenedXlsFile(PackageWithComments(vml, comments));
  const std::string expected = "A1 'Mari' ''\nB1 'Mari' ''\nD1 'Mari' ''\nC2 'Mari' 'x'\n";
  const TBytes package = SavedXlsFile(*book, TFileFormats::Xlsx);
  const auto saved = WriteBytesFile("comments_without_text.xlsx", package);
  EXPECT_EQ(PackageProblems(saved), "");
  EXPECT_EQ(RunOpenpyxl({saved}, kOpenpyxlComments), expected);

  auto again = OpenedXlsFile(package);
  const auto savedAgain = WriteBytesFile("comments_without_text_again.xlsx", SavedXlsFile(*again, TFileFormats::Xlsx));
  EXPECT_EQ(RunOpenpyxl({savedAgain}, kOpenpyxlComments), expected);

  const auto xls = WriteBytesFile("comments_without_text.xls", SavedXlsFile(*book, TFileFormats::Xls));
  EXPECT_EQ(XlrdNotes(xls), "0 0 'Mari' ''\n0 1 'Mari' ''\n0 3 'Mari' ''\n1 2 'Mari' 'x'\n");
}

// A comment whose box went missing (a binary file can lose it) is written with the default box beside
// its cell, hidden, as a new comment would get.
TEST_F(XlsxCommentFiles, ACommentWithoutBoxIsWrittenWithTheDefaultBox) {
  TXlsFile book(true);
  book.NewFile(1, 0);
  book.Workbook().Sheets[0]->Notes.Add(4, 2, std::make_unique<TNoteRecord>(u"Mari"));
  const auto saved = WriteBytesFile("comment_without_box.xlsx", SavedXlsFile(book, TFileFormats::Xlsx));
  EXPECT_EQ(PackageProblems(saved), "");
  EXPECT_EQ(RunOpenpyxl({saved}, kOpenpyxlComments), "C5 'Mari' ''\n");
  const std::string vml = PackageParts(saved)["xl/drawings/vmlDrawing1.vml"];
  EXPECT_NE(vml.find("visibility:hidden"), std::string::npos) << vml;
  // From the column after the cell's, a row above it.
  EXPECT_NE(vml.find("<x:Anchor>3, "), std::string::npos) << vml;
  EXPECT_NE(vml.find(", 3, "), std::string::npos) << vml;
}

// A FONT record may give a height of 0 (a damaged or hand-made file opens with it): the workbook's
// default font then measures the columns that place a comment's box. Built here by patching the
// height of the first FONT, the default font, of a file with a comment: both saves write the comment,
// which openpyxl and xlrd read back.
TEST_F(XlsxCommentFiles, AFontOfHeightZeroStillLetsEverySaveMeasureTheComments) {
  TXlsFile made(true);
  made.NewFile(1, 0);
  made.SetCellCommentFromText(2, 2, u"mõõt", u"Mari", nullptr);
  const auto plain = WriteBytesFile("font_height_zero_plain.xls", SavedXlsFile(made, TFileFormats::Xls));
  TXlsRecordFixture fixture(plain.string());
  auto font = std::find_if(fixture.Sections.at(0).begin(), fixture.Sections.at(0).end(),
                           [](const auto& record) { return record.first == 0x0031; });
  ASSERT_NE(font, fixture.Sections.at(0).end());
  ASSERT_GE(font->second.size(), 2u);
  font->second[0] = font->second[1] = 0;
  const auto damaged = XlsxTempFolder() / "font_height_zero.xls";
  fixture.Write(damaged.string());
  ASSERT_EQ(RunPython(damaged.string(), "print(xlrd.open_workbook(sys.argv[1], formatting_info=True).font_list[0].height)"), "0\n");

  auto book = OpenedXlsFile(ReadBytesFile(damaged));
  const auto xlsx = WriteBytesFile("font_height_zero.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx));
  EXPECT_EQ(PackageProblems(xlsx), "");
  EXPECT_EQ(RunOpenpyxl({xlsx}, kOpenpyxlComments), "B2 'Mari' 'mõõt'\n");
  const auto xls = WriteBytesFile("font_height_zero_saved.xls", SavedXlsFile(*book, TFileFormats::Xls));
  EXPECT_EQ(XlrdNotes(xls), "1 1 'Mari' 'mõõt'\n");
}

}  // namespace
}  // namespace Vexilo
