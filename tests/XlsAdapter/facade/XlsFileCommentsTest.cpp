// Comments through the workbook object: by cell and by position in their row, set, replaced,
// deleted and given boxes of their own with their look; saved as .xls and read back by xlrd (texts,
// authors, shown or not), as .xlsx by openpyxl (texts) and Python's XML reader (the boxes' VML).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/RichString.h"
#include "Core/colors/DrawingColor.h"
#include "Core/drawing/FillStyle.h"
#include "Core/drawing/LineStyle.h"
#include "Core/drawing/ObjectProperties.h"
#include "Core/drawing/ShapeStyle.h"
#include "Core/drawing/UniformSheet.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RunPython;
using testing::TTempFolder;

const char* const kNotes = R"(book = xlrd.open_workbook(sys.argv[1])
for (row, col), note in sorted(book.sheet_by_index(0).cell_note_map.items()):
    print(row, col, repr(note.author), repr(note.text))
)";

// A box from the cell (row1, col1) to (row2, col2), 1-based, placed by neither moving nor sizing.
ICommentProperties BoxAt(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  testing::UniformSheet sizes;
  ICommentProperties properties = DefaultCommentProperties(1, 1, &sizes, nullptr);
  properties->SetAnchor(TClientAnchor::FromCells(3, row1, 0, col1, 0, row2, 0, col2, 0));
  return properties;
}

std::string AnchorOf(const ICommentProperties& properties) {
  if (!properties) return "none";
  const TClientAnchor& a = properties->GetAnchor();
  return std::to_string(a.Row1) + "," + std::to_string(a.Col1) + ":" + std::to_string(a.Row2) + "," +
         std::to_string(a.Col2);
}

std::string Text(const TRichString& text) { return ToUtf8(text.Value); }

TEST(XlsFileComments, CommentsAreFoundByCellAndByTheirPlaceInTheRow) {
  InitializeEngine();
  TXlsFile file(true);
  file.NewFile(1, 0);
  file.SetCellComment(4, 7, TRichString(u"at G4"), u"Mari", nullptr);
  file.SetCellComment(4, 2, TRichString(u"at B4"), u"Jaan", nullptr);
  file.SetCellComment(2, 1, TRichString(u"märkus A2"), u"", nullptr);
  EXPECT_EQ(file.GetCommentRowCount(), 4);
  EXPECT_EQ(file.GetCommentCountInRow(4), 2);
  EXPECT_EQ(file.GetCommentCountInRow(3), 0);
  EXPECT_EQ(file.GetCommentCountInRow(1000), 0);  // past the last row with comments
  // In column order, whatever the order they were set in.
  EXPECT_EQ(file.GetCommentColInRow(4, 1), 2);
  EXPECT_EQ(file.GetCommentColInRow(4, 2), 7);
  EXPECT_EQ(Text(file.GetCommentInRow(4, 2)), "at G4");
  EXPECT_EQ(Text(file.GetCellComment(4, 2)), "at B4");
  EXPECT_EQ(Text(file.GetCellComment(4, 3)), "");
  EXPECT_EQ(Text(file.GetCellComment(70000, 3)), "");

  TTempFolder folder;
  file.SaveFile(FromUtf8(folder.File("notes.xls")), TFileFormats::Automatic);
  EXPECT_EQ(RunPython(folder.File("notes.xls"), kNotes),
            "1 0 'a' 'märkus A2'\n3 1 'Jaan' 'at B4'\n3 6 'Mari' 'at G4'\n");  // no author is written as "a"
}

TEST(XlsFileComments, TextsChangeAndEmptyTextsDelete) {
  InitializeEngine();
  TXlsFile file(true);
  file.NewFile(1, 0);
  file.SetCellComment(3, 3, TRichString(u""), u"Mari", nullptr);  // nothing to delete: nothing happens
  EXPECT_EQ(file.GetCommentRowCount(), 0);

  file.SetCellComment(3, 3, TRichString(u"first"), u"Mari", nullptr);
  file.SetCellComment(3, 5, TRichString(u"second"), u"Jaan", nullptr);
  file.SetCellComment(6, 1, TRichString(u"gone"), u"Kai", nullptr);
  file.SetCellComment(3, 3, TRichString(u"first, again"), u"Other", nullptr);  // the text alone changes
  file.SetCommentInRow(3, 2, TRichString(u"second, again"), nullptr);
  file.SetCommentInRow(6, 1, TRichString(u""), nullptr);
  EXPECT_EQ(file.GetCommentRowCount(), 3);

  TTempFolder folder;
  file.SaveFile(FromUtf8(folder.File("notes.xls")), TFileFormats::Automatic);
  EXPECT_EQ(RunPython(folder.File("notes.xls"), kNotes),
            "2 2 'Mari' 'first, again'\n2 4 'Jaan' 'second, again'\n");
}

TEST(XlsFileComments, PlainTextsSetCommentsAsTextsWithoutRunsDo) {
  InitializeEngine();
  TXlsFile file(true);
  file.NewFile(1, 0);
  file.SetCellCommentFromText(2, 2, u"lihtne märkus", u"Mari", nullptr);
  file.SetCellCommentFromText(2, 4, u"teine", u"Jaan", nullptr);
  file.SetCellCommentFromText(5, 1, u"kaob", u"Kai", nullptr);
  file.SetCommentInRowFromText(2, 2, u"teine, muudetud", nullptr);
  file.SetCellCommentFromText(5, 1, u"", u"Kai", nullptr);  // an empty text deletes
  EXPECT_EQ(file.GetCommentRowCount(), 2);
  EXPECT_EQ(Text(file.GetCellComment(2, 2)), "lihtne märkus");

  TTempFolder folder;
  file.SaveFile(FromUtf8(folder.File("notes.xls")), TFileFormats::Automatic);
  EXPECT_EQ(RunPython(folder.File("notes.xls"), kNotes),
            "1 1 'Mari' 'lihtne märkus'\n1 3 'Jaan' 'teine, muudetud'\n");
  EXPECT_EQ(EngineErrorOf([&] { file.SetCommentInRowFromText(2, 3, u"none there", nullptr); }), "Vxl 5");
}

TEST(XlsFileComments, PropertiesPlaceTheBox) {
  InitializeEngine();
  TXlsFile file(true);
  file.NewFile(1, 0);
  // Without properties a new comment's box stands beside its cell, after the merged block holding it.
  file.MergeCells(2, 2, 3, 4);  // B2:D3
  file.SetCellComment(2, 2, TRichString(u"merged"), u"Mari", nullptr);
  EXPECT_EQ(file.GetCellCommentProperties(2, 2)->GetAnchor().Col1, 5);
  EXPECT_EQ(AnchorOf(file.GetCellCommentProperties(2, 3)), "none");

  // On a cell without a comment, properties make one with an empty text and that box.
  file.SetCellCommentProperties(8, 2, BoxAt(10, 4, 14, 6));
  EXPECT_EQ(file.GetCommentCountInRow(8), 1);
  EXPECT_EQ(Text(file.GetCellComment(8, 2)), "");
  EXPECT_EQ(AnchorOf(file.GetCellCommentProperties(8, 2)), "10,4:14,6");

  // On a cell with a comment, the text stays and the box moves; the author is not kept.
  file.SetCellCommentProperties(2, 2, BoxAt(20, 1, 22, 3));
  EXPECT_EQ(Text(file.GetCellComment(2, 2)), "merged");
  EXPECT_EQ(AnchorOf(file.GetCellCommentProperties(2, 2)), "20,1:22,3");
  // A comment with an empty text stays when its box moves.
  file.SetCommentPropertiesInRow(8, 1, BoxAt(30, 2, 31, 3));
  EXPECT_EQ(AnchorOf(file.GetCommentPropertiesInRow(8, 1)), "30,2:31,3");
  file.SetCommentInRow(8, 1, TRichString(u"boxed"), BoxAt(40, 2, 41, 3));
  EXPECT_EQ(AnchorOf(file.GetCommentPropertiesInRow(8, 1)), "40,2:41,3");
  file.SetCellComment(12, 12, TRichString(u"own box"), u"Kai", BoxAt(15, 15, 18, 18));
  EXPECT_EQ(AnchorOf(file.GetCellCommentProperties(12, 12)), "15,15:18,18");

  TTempFolder folder;
  file.SaveFile(FromUtf8(folder.File("boxes.xls")), TFileFormats::Automatic);
  EXPECT_EQ(RunPython(folder.File("boxes.xls"), kNotes),
            "1 1 'a' 'merged'\n7 1 'a' 'boxed'\n11 11 'Kai' 'own box'\n");
  TXlsFile again;
  again.OpenFile(FromUtf8(folder.File("boxes.xls")), TFileFormats::Automatic);
  EXPECT_EQ(AnchorOf(again.GetCellCommentProperties(12, 12)), "15,15:18,18");
}

// A default box that shows its fill and line in these colours (0xRRGGBB; -1: none drawn) and is
// hidden or shown.
ICommentProperties LookedBox(int32_t fill, int32_t line, bool hidden) {
  const auto solid = [](int32_t rgb) {
    return CreateSolidFill(TDrawingColor::FromRgb(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)));
  };
  testing::UniformSheet sizes;
  ICommentProperties properties = DefaultCommentProperties(1, 1, &sizes, nullptr);
  properties->SetShapeFill(CreateShapeFill(fill >= 0, fill >= 0 ? solid(fill) : nullptr));
  properties->SetShapeLine(CreateShapeLine(line >= 0, line >= 0 ? CreateLineStyle(solid(line)) : nullptr));
  properties->Hidden = hidden;
  return properties;
}

// "fill 336699 line CC0000 shown": a box's colours as RGB, "none" for a fill or line not drawn.
std::string Look(const ICommentProperties& properties) {
  if (!properties) return "no box";
  const auto rgb = [](const IFillStyle& style) {
    const auto* solid = style ? style->As<TSolidFill>() : nullptr;
    if (!solid) return std::string("?");
    uint8_t r = 0, g = 0, b = 0;
    solid->GetColor().ToRgbBytes(nullptr, r, g, b);
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", r, g, b);
    return std::string(text);
  };
  const IShapeFill& fill = properties->GetShapeFill();
  const IShapeLine& line = properties->GetShapeLine();
  return "fill " + (fill && fill->GetHasFill() ? rgb(fill->GetFillStyle(nullptr)) : "none") + " line " +
         (line && line->GetHasLine() ? rgb(line->GetLineFill(nullptr)) : "none") +
         (properties->Hidden ? " hidden" : " shown");
}

TEST(XlsFileComments, PropertiesGiveTheBoxItsFillLineAndVisibility) {
  InitializeEngine();
  TXlsFile file(true);
  file.NewFile(1, 0);
  file.SetCellComment(2, 2, TRichString(u"shown"), u"Mari", LookedBox(0x336699, 0xCC0000, false));
  file.SetCellComment(4, 2, TRichString(u"bare"), u"Jaan", LookedBox(-1, -1, true));
  file.SetCellComment(6, 2, TRichString(u"plain"), u"Kai", nullptr);
  // A look read and given back stays; so does one given to a comment by position.
  file.SetCellComment(8, 2, TRichString(u"copied"), u"Kai", nullptr);
  file.SetCellCommentProperties(8, 2, file.GetCellCommentProperties(2, 2));
  file.SetCommentPropertiesInRow(6, 1, file.GetCommentPropertiesInRow(6, 1));
  const std::string looks[] = {"fill 336699 line CC0000 shown", "fill none line none hidden",
                               "fill FFFFE1 line 000000 hidden", "fill 336699 line CC0000 shown"};
  const auto expectLooks = [&](const TXlsFile& book, const char* where) {
    for (int32_t i = 0; i < 4; ++i)
      EXPECT_EQ(Look(book.GetCellCommentProperties(2 + 2 * i, 2)), looks[i]) << where << ", row " << 2 + 2 * i;
  };
  expectLooks(file, "set");

  TTempFolder folder;
  file.SaveFile(FromUtf8(folder.File("looks.xls")), TFileFormats::Automatic);
  EXPECT_EQ(RunPython(folder.File("looks.xls"), R"(book = xlrd.open_workbook(sys.argv[1])
for (row, col), note in sorted(book.sheet_by_index(0).cell_note_map.items()):
    print(row, col, note.text, 'shown' if note.show else 'hidden'))"),
            "1 1 shown shown\n3 1 bare hidden\n5 1 plain hidden\n7 1 copied shown\n");
  TXlsFile binary;
  binary.OpenFile(FromUtf8(folder.File("looks.xls")), TFileFormats::Automatic);
  expectLooks(binary, "reopened .xls");

  // The package's boxes from the .xls reopened: VML shapes with the same look.
  binary.SaveFile(FromUtf8(folder.File("looks.xlsx")), TFileFormats::Automatic);
  EXPECT_EQ(RunPython(folder.File("looks.xlsx"), R"(import zipfile, openpyxl, xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
v, x = '{urn:schemas-microsoft-com:vml}', '{urn:schemas-microsoft-com:office:excel}'
for name in sorted(n for n in z.namelist() if n.endswith('.vml')):
    for shape in ET.fromstring(z.read(name)).iter(v + 'shape'):
        print(shape.find(x + 'ClientData').findtext(x + 'Row'), shape.get('filled', 't'), shape.get('fillcolor'),
              shape.get('stroked', 't'), shape.get('strokecolor'), 'hidden' if 'hidden' in shape.get('style') else 'shown')
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print([sheet.cell(r, 2).comment.text for r in (2, 4, 6, 8)]))"),
            "1 t #336699 t #cc0000 shown\n3 f infoBackground [80] f None hidden\n"
            "5 t infoBackground [80] t windowText [64] hidden\n7 t #336699 t #cc0000 shown\n"
            "['shown', 'bare', 'plain', 'copied']\n");
  TXlsFile package;
  package.OpenFile(FromUtf8(folder.File("looks.xlsx")), TFileFormats::Automatic);
  expectLooks(package, "reopened .xlsx");
}

TEST(XlsFileComments, ArgumentsAreCheckedBeforeAnythingChanges) {
  InitializeEngine();
  TXlsFile closed;
  EXPECT_EQ(EngineErrorOf([&] { closed.GetCommentRowCount(); }), "Vxl 2");
  EXPECT_EQ(EngineErrorOf([&] { closed.SetCellComment(1, 1, TRichString(u"x"), u"", nullptr); }), "Vxl 2");
  TXlsFile file;
  file.NewFile(1, 0);
  file.SetCellComment(2, 2, TRichString(u"kept"), u"Mari", nullptr);
  const struct {
    const char* what;
    std::function<void()> call;
    const char* error;
  } cases[] = {
      {"row 0", [&] { file.GetCommentCountInRow(0); }, "Vxl 3"},
      {"row past the sheet", [&] { file.GetCellComment(1048577, 1); }, "Vxl 3"},
      {"column 0", [&] { file.SetCellComment(2, 0, TRichString(u"x"), u"", nullptr); }, "Vxl 4"},
      {"index past the row's comments", [&] { file.SetCommentInRow(2, 2, TRichString(u"x"), nullptr); }, "Vxl 5"},
      {"index 0", [&] { file.GetCommentInRow(2, 0); }, "Vxl 5"},
      {"a row without comments", [&] { file.GetCommentColInRow(3, 1); }, "Vxl 6"},
      {"properties of a row without comments", [&] { file.GetCommentPropertiesInRow(3, 1); }, "Vxl 6"},
  };
  for (const auto& c : cases) EXPECT_EQ(EngineErrorOf(c.call), c.error) << c.what;
  EXPECT_EQ(Text(file.GetCellComment(2, 2)), "kept");
  EXPECT_EQ(file.GetCommentRowCount(), 2);
}

}  // namespace
}  // namespace Vexilo
