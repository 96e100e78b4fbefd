// Drawings of packages in the sheets' drawing layers: pictures and shapes of a drawing part read into
// objects and written back as drawing parts from them, following inserted rows and copied sheets
// and crossing to binary files. Checked through openpyxl (pictures, anchors, picture bytes),
// python's zipfile (relationships of the drawing parts), olefile (the binary file's drawing records)
// and xmllint (every part).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/drawing/ClientAnchor.h"
#include "Core/drawing/ImageProperties.h"
#include "Core/formula/DrawingObjectNames.h"
#include "Core/graphics/UIImage.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "support/XlsRecordsScript.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using namespace Testing;
using namespace testing;

class XlsxDrawingFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeEngine(); }
};

std::filesystem::path Fixture(const std::string& name) { return VEXILO_TEST_DATA_DIR "/real/xlsxwriter/" + name; }

// One line per picture: sheet, anchor kind and edit mode, corners with offsets in EMU, the size of
// a one-cell or absolute anchor, and the digest of the picture's bytes.
const char* const kOpenpyxlPictures = R"py(
import hashlib
for path in sys.argv[1:]:
    book = openpyxl.load_workbook(path)
    for sheet in book.worksheets:
        for image in sheet._images:
            a = image.anchor
            kind = type(a).__name__
            line = "%s %s %s" % (sheet.title, kind, getattr(a, "editAs", None))
            if kind != "AbsoluteAnchor":
                line += " from %d,%d+%d,%d" % (a._from.row, a._from.col, a._from.rowOff, a._from.colOff)
            if kind == "TwoCellAnchor":
                line += " to %d,%d+%d,%d" % (a.to.row, a.to.col, a.to.rowOff, a.to.colOff)
            else:
                line += " ext %d,%d" % (a.ext.width, a.ext.height)
            print(line, hashlib.md5(image._data()).hexdigest())
)py";

// Every relationship id the drawing parts name has a relationship of its part; prints the parts'
// relationships (type, target) and the dangling ids.
const char* const kDrawingRelationships = R"py(
import posixpath, zipfile
for path in sys.argv[1:]:
    package = zipfile.ZipFile(path)
    names = package.namelist()
    for name in sorted(n for n in names if re.match(r"xl/drawings/drawing\d+\.xml$", n)):
        xml = package.read(name).decode("utf-8")
        rels_name = posixpath.join(posixpath.dirname(name), "_rels", posixpath.basename(name) + ".rels")
        rels = package.read(rels_name).decode("utf-8") if rels_name in names else ""
        ids = {}
        for element in re.findall(r"<Relationship\b[^>]*>", rels):
            ids[re.search(r'Id="([^"]*)"', element).group(1)] = re.search(r'Target="([^"]*)"', element).group(1)
        for id in sorted(set(re.findall(r'r:(?:embed|id|link)\s*=\s*"([^"]*)"', xml))):
            print(name, id, ids.get(id, "DANGLING"))
)py";

TEST(XlsxDrawingNames, ObjectAndShapeTypeNames) {
  struct TCase {
    int32_t type;
    const char* objectName;
    const char* shapeName;
  };
  for (const TCase& c : {TCase{-1, "Undefined", ""}, TCase{0, "Group", "NotPrimitive"}, TCase{2, "Rectangle", "RoundRectangle"},
                         TCase{5, "Chart", "IsocelesTriangle"}, TCase{8, "Picture", "Trapezoid"}, TCase{10, "", "Octagon"},
                         TCase{25, "Comment", "TextOctagon"}, TCase{30, "MicrosoftOfficeDrawing", "TextOnCurve"},
                         TCase{202, "", "TextBox"}, TCase{203, "", ""}, TCase{1000, "", "LineInv"}, TCase{1005, "", ""},
                         TCase{1047, "", "Trapezoid2007"}, TCase{1048, "", ""}, TCase{4095, "", "Nil"}})
    EXPECT_EQ(std::make_pair(ToUtf8(ObjectNames::ObjectTypeName(c.type)), ToUtf8(ObjectNames::ShapeTypeName(c.type))),
              std::make_pair(std::string(c.objectName), std::string(c.shapeName)))
        << c.type;
}

// The pictures of the real drawings come back with their anchors and bytes, the text box with its
// text, geometry and theme references; nothing names a relationship its part lacks.
TEST_F(XlsxDrawingFiles, PicturesAndShapesSurviveASave) {
  std::vector<std::filesystem::path> originals, saved;
  for (const char* name : {"image01.xlsx", "image_anchor01.xlsx", "textbox01.xlsx"}) {
    auto book = OpenedXlsFile(FileBytes(Fixture(name)));
    originals.push_back(Fixture(name));
    saved.push_back(WriteBytesFile(std::string("saved_") + name, SavedXlsFile(*book, TFileFormats::Xlsx)));
    EXPECT_EQ(PackageProblems(saved.back()), "") << name;
  }
  const std::string expected = RunOpenpyxl(originals, kOpenpyxlPictures);
  EXPECT_EQ(RunOpenpyxl(saved, kOpenpyxlPictures), expected);
  EXPECT_NE(expected.find("Sheet1 TwoCellAnchor absolute from 8,4+0,0 to 9,4+114300,304800"), std::string::npos)
      << expected;
  const std::string relationships = RunOpenpyxl(saved, kDrawingRelationships);
  EXPECT_EQ(relationships.find("DANGLING"), std::string::npos) << relationships;
  EXPECT_NE(relationships.find("xl/drawings/drawing1.xml"), std::string::npos) << relationships;

  const std::string drawing = PackageParts(saved[2])["xl/drawings/drawing1.xml"];
  for (const char* text : {"<a:t>This is some text</a:t>", "<a:prstGeom prst=\"rect\">", "<a:fontRef idx=\"minor\">",
                           "name=\"TextBox 1\"", "<xdr:from><xdr:col>4</xdr:col>", "<xdr:to><xdr:col>7</xdr:col>"})
    EXPECT_NE(drawing.find(text), std::string::npos) << text << "\n" << drawing;
}

// Two rows inserted above the picture move it two rows down; a copied sheet carries a copy of it.
TEST_F(XlsxDrawingFiles, PicturesFollowInsertedRowsAndCopiedSheets) {
  auto book = OpenedXlsFile(FileBytes(Fixture("image01.xlsx")));
  InsertTwoRowsOnTop(*book);
  book->InsertAndCopySheets(1, 2, 1);
  const auto moved = WriteBytesFile("image01_moved.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx));
  EXPECT_EQ(PackageProblems(moved), "");
  const std::string pictures = RunOpenpyxl({moved}, kOpenpyxlPictures);
  const std::regex line(R"((\S+) TwoCellAnchor oneCell from 10,4\+0,0 to 11,4\+114300,304800 ([0-9a-f]+)\n)");
  std::vector<std::string> sheets, digests;
  for (std::sregex_iterator it(pictures.begin(), pictures.end(), line), end; it != end; ++it) {
    sheets.push_back((*it)[1]);
    digests.push_back((*it)[2]);
  }
  ASSERT_EQ(sheets.size(), 2u) << pictures;
  EXPECT_NE(sheets[0], sheets[1]);
  EXPECT_EQ(digests[0], digests[1]);
  // One picture in the package, shown by both drawings.
  const std::string relationships = RunOpenpyxl({moved}, kDrawingRelationships);
  EXPECT_EQ(relationships.find("DANGLING"), std::string::npos) << relationships;
  EXPECT_EQ(std::count(relationships.begin(), relationships.end(), '\n'), 2) << relationships;
  EXPECT_EQ(relationships.find("image2"), std::string::npos) << relationships;
}

// Pictures of the workbook's store keep their store numbers as relationship numbers in every
// drawing part: with three pictures, the second is rId2 to ../media/image2.png wherever it shows,
// and a part that shows it twice relates to it once.
TEST_F(XlsxDrawingFiles, StorePicturesKeepTheirNumbersInEveryDrawing) {
  const auto folder = XlsxTempFolder();
  RunOpenpyxl({}, "from PIL import Image\nfor n, colour in enumerate(['red', 'green', 'blue']):\n"
                  "    Image.new('RGB', (4 + n, 4), colour).save('" + folder.string() + "/store%d.png' % (n + 1))\n");
  const auto picture = [&](int n) { return ReadBytesFile(folder / ("store" + std::to_string(n) + ".png")); };
  TXlsFile book(true);
  book.NewFile(2, 0);
  book.SetUseRIdPrefix(true);
  const auto at = [](int32_t row) {
    return CreateImageProperties(TClientAnchor::FromCells(0, row, 0, 2, 0, row + 2, 0, 4, 0), u"");
  };
  book.SetActiveSheet(1);
  for (int n = 1; n <= 3; ++n) book.AddImage(picture(n), TXlsImgType::Png, at(2 * n));
  book.SetActiveSheet(2);
  book.AddImage(picture(2), TXlsImgType::Png, at(2));
  book.AddImage(picture(2), TXlsImgType::Png, at(8));
  const auto saved = WriteBytesFile("store_pictures.xlsx", SavedXlsFile(book, TFileFormats::Xlsx));
  EXPECT_EQ(PackageProblems(saved), "");
  EXPECT_EQ(RunOpenpyxl({saved}, kDrawingRelationships),
            "xl/drawings/drawing1.xml rId1 ../media/image1.png\n"
            "xl/drawings/drawing1.xml rId2 ../media/image2.png\n"
            "xl/drawings/drawing1.xml rId3 ../media/image3.png\n"
            "xl/drawings/drawing2.xml rId2 ../media/image2.png\n");
  const std::string rels = PackageParts(saved)["xl/drawings/_rels/drawing2.xml.rels"];
  EXPECT_EQ(rels.find("<Relationship "), rels.rfind("<Relationship ")) << rels;
  const std::string pictures = RunOpenpyxl({saved}, kOpenpyxlPictures);
  EXPECT_EQ(std::count(pictures.begin(), pictures.end(), '\n'), 5) << pictures;
}


// The book's first sheet copied count times into a new workbook of one sheet, before the sheet
// insertBefore; the book is freed and the new workbook saved under the name (every part valid).
std::filesystem::path SavedCopiesInAnotherWorkbook(std::unique_ptr<TXlsFile> book, int32_t insertBefore, int32_t count,
                                                   const std::string& name) {
  TXlsFile other(true);
  other.NewFile(1, 0);
  other.InsertAndCopySheets(1, insertBefore, count, book.get());
  book.reset();
  const auto saved = WriteBytesFile(name, SavedXlsFile(other, TFileFormats::Xlsx));
  EXPECT_EQ(PackageProblems(saved), "");
  return saved;
}

// Groups as deep as the drawing layer holds them open into it; a drawing nested deeper is a file
// the workbook refuses (XlsErr 4), whatever depth the drawing records would have failed at.
TEST_F(XlsxDrawingFiles, GroupsNestedDeeperThanTheDrawingLayerHoldsAreRefused) {
  const auto nested = [](int depth) {
    std::string shape =
        "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"900\" name=\"Sisim\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>"
        "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"95250\" cy=\"95250\"/></a:xfrm></xdr:spPr></xdr:sp>";
    for (int i = 0; i < depth; ++i)
      shape = "<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"" + std::to_string(i + 2) +
              "\" name=\"G\"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr><xdr:grpSpPr/>" + shape + "</xdr:grpSp>";
    return "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><xdr:twoCellAnchor><xdr:from>"
           "<xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>"
           "<xdr:to><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>5</xdr:row><xdr:rowOff>0</xdr:rowOff>"
           "</xdr:to>" + shape + "<xdr:clientData/></xdr:twoCellAnchor></xdr:wsDr>";
  };
  for (const auto& [depth, error] : std::vector<std::pair<int, int32_t>>{{60, -1}, {61, 4}, {64, 4}}) {
    std::unique_ptr<TXlsFile> book;
    EXPECT_EQ(ErrorOf([&] { book = OpenedXlsFile(ZipOf(DrawingPackage(nested(depth), ""))); }), error) << depth;
    if (!book) continue;
    // The innermost shape is there, and a save keeps every level for openpyxl's reader.
    const auto saved = WriteBytesFile("groups_" + std::to_string(depth) + ".xlsx", SavedXlsFile(*book, TFileFormats::Xlsx));
    EXPECT_EQ(PackageProblems(saved), "");
    EXPECT_EQ(RunOpenpyxl({saved}, R"py(
import zipfile
openpyxl.load_workbook(sys.argv[1])
xml = zipfile.ZipFile(sys.argv[1]).read("xl/drawings/drawing1.xml").decode()
print(xml.count("<xdr:grpSp>"), "Sisim" in xml)
)py"), std::to_string(depth) + " True\n");
  }
}

// A shape's click and hover links get relationships of the new drawing part to their addresses; a
// picture's kept extension that names a part the package had (the vector version of the picture) is
// left out rather than written with an id that names nothing.
TEST_F(XlsxDrawingFiles, ShapeLinksAreWrittenAndNoIdIsLeftDangling) {
  const std::string xdr = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
  const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
  const std::string r = kRelTypes.substr(0, kRelTypes.size() - 1);
  const std::string drawing =
      "<xdr:wsDr xmlns:xdr=\"" + xdr + "\" xmlns:a=\"" + a + "\" xmlns:r=\"" + r + "\">"
      "<xdr:oneCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row>"
      "<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx=\"952500\" cy=\"476250\"/>"
      "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"Link\"><a:hlinkClick r:id=\"rIdLink\"/>"
      "<a:hlinkHover r:id=\"rIdHover\"/></xdr:cNvPr>"
      "<xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:prstGeom prst=\"ellipse\"><a:avLst/></a:prstGeom></xdr:spPr>"
      "</xdr:sp><xdr:clientData/></xdr:oneCellAnchor>"
      "<xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/><xdr:ext cx=\"914400\" cy=\"914400\"/><xdr:pic><xdr:nvPicPr>"
      "<xdr:cNvPr id=\"3\" name=\"Svg\"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"rIdPng\">"
      "<a:extLst><a:ext uri=\"{96DAC541-7B7A-43D3-8B79-37D633B846F1}\"><asvg:svgBlip "
      "xmlns:asvg=\"http://schemas.microsoft.com/office/drawing/2016/SVG/main\" r:embed=\"rIdSvg\"/></a:ext>"
      "</a:extLst></a:blip><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr/></xdr:pic>"
      "<xdr:clientData/></xdr:absoluteAnchor></xdr:wsDr>";
  std::map<std::string, std::string> entries = DrawingPackage(
      drawing, "<Relationship Id=\"rIdLink\" Type=\"" + kRelTypes +
                   "hyperlink\" Target=\"https://example.com/kaart\" TargetMode=\"External\"/><Relationship Id=\"rIdHover\" "
                   "Type=\"" + kRelTypes + "hyperlink\" Target=\"https://example.com/vihje\" TargetMode=\"External\"/>"
                   "<Relationship Id=\"rIdPng\" Type=\"" +
                   kRelTypes + "image\" Target=\"../media/image1.png\"/><Relationship Id=\"rIdSvg\" Type=\"" + kRelTypes +
                   "image\" Target=\"../media/image2.svg\"/>");
  {
    // The picture of image01.xlsx.
    TMemoryStream stream(FileBytes(Fixture("image01.xlsx")));
    TPackageReader package(stream);
    const TBytes png = [&] {
      auto part = package.OpenPart(u"/xl/media/image1.png");
      TBytes bytes(size_t(part->Stream().GetSize()));
      part->Stream().Read(bytes.data(), int64_t(bytes.size()));
      return bytes;
    }();
    entries["xl/media/image1.png"] = std::string(png.begin(), png.end());
  }
  entries["xl/media/image2.svg"] = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
  auto book = OpenedXlsFile(ZipOf(entries));
  const auto saved = WriteBytesFile("drawing_links.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx));
  EXPECT_EQ(PackageProblems(saved), "");
  const std::string relationships = RunOpenpyxl({saved}, kDrawingRelationships);
  EXPECT_EQ(relationships.find("DANGLING"), std::string::npos) << relationships;
  EXPECT_NE(relationships.find("https://example.com/kaart"), std::string::npos) << relationships;
  EXPECT_NE(relationships.find("https://example.com/vihje"), std::string::npos) << relationships;
  EXPECT_EQ(relationships.find(".svg"), std::string::npos) << relationships;
  // The absolute anchor at 0,0 of 914400 EMU spans 96 pixels from the corner of A1.
  EXPECT_NE(RunOpenpyxl({saved}, kOpenpyxlPictures).find("A AbsoluteAnchor None ext 914400,914400"), std::string::npos)
      << RunOpenpyxl({saved}, kOpenpyxlPictures);
}

// A picture crosses to a binary file with its bytes in the picture store and its anchor (cells,
// offsets in 1/1024 of the column and 1/255 of the row, moves but does not size), read from the
// file's streams by olefile; opened again and saved as a package it is what it was.
TEST_F(XlsxDrawingFiles, PicturesCrossToBinaryFilesAndBack) {
  auto book = OpenedXlsFile(FileBytes(Fixture("image01.xlsx")));
  const auto xls = WriteBytesFile("image01_saved.xls", SavedXlsFile(*book, TFileFormats::Xls));
  const std::string binary = RunOpenpyxl({Fixture("image01.xlsx"), xls}, R"py(
import olefile, struct, zipfile
png = zipfile.ZipFile(sys.argv[1]).read("xl/media/image1.png")
data = olefile.OleFileIO(sys.argv[2]).openstream("Workbook").read()
pos, last, group, drawing = 0, None, b"", b""
while pos + 4 <= len(data):
    kind, size = struct.unpack_from("<HH", data, pos)
    body = data[pos + 4:pos + 4 + size]
    pos += 4 + size
    if kind == 0x3C:
        if last == "group": group += body
        if last == "drawing": drawing += body
        continue
    last = "group" if kind == 0xEB else "drawing" if kind == 0xEC else None
    if kind == 0xEB: group += body
    if kind == 0xEC: drawing += body
at = drawing.find(b"\x10\xf0\x12\x00\x00\x00")
print("anchor", *struct.unpack_from("<9H", drawing, at + 6))
print("picture in store:", png in group)
)py");
  EXPECT_EQ(binary, "anchor 2 4 0 8 0 4 512 9 153\npicture in store: True\n");

  auto again = OpenedXlsFile(ReadBytesFile(xls));
  const auto back = WriteBytesFile("image01_back.xlsx", SavedXlsFile(*again, TFileFormats::Xlsx));
  EXPECT_EQ(PackageProblems(back), "");
  EXPECT_EQ(RunOpenpyxl({back}, kOpenpyxlPictures), RunOpenpyxl({Fixture("image01.xlsx")}, kOpenpyxlPictures));
}

// A frame of another graphic (a table, a diagram) is an object of the sheet's drawing too: it moves
// with inserted rows and is written back with its graphic as read, the parts a diagram names
// related from the new drawing part under new ids; a sheet copied into another workbook takes
// copies of those parts with it (the source workbook freed before the save). A diagram naming a
// part the package lacks keeps the whole drawing as it was read.
TEST_F(XlsxDrawingFiles, OtherGraphicFramesAreKeptInTheDrawing) {
  const std::string xdr = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
  const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
  const std::string dgm = "http://schemas.openxmlformats.org/drawingml/2006/diagram";
  const std::string r = kRelTypes.substr(0, kRelTypes.size() - 1);
  const auto frame = [&](int row, int id, const std::string& graphic) {
    return "<xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" +
           std::to_string(row) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>5</xdr:col>"
           "<xdr:colOff>0</xdr:colOff><xdr:row>" + std::to_string(row + 6) + "</xdr:row><xdr:rowOff>0</xdr:rowOff>"
           "</xdr:to><xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"" + std::to_string(id) +
           "\" name=\"Raam " + std::to_string(id) + "\"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm>"
           "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></xdr:xfrm>" + graphic + "</xdr:graphicFrame>"
           "<xdr:clientData/></xdr:twoCellAnchor>";
  };
  const std::string table =
      "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblGrid>"
      "<a:gridCol w=\"914400\"/></a:tblGrid><a:tr h=\"370840\"><a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:t>Lahter</a:t>"
      "</a:r></a:p></a:txBody><a:tcPr/></a:tc></a:tr></a:tbl></a:graphicData></a:graphic>";
  const auto diagram = [&](const std::string& data) {
    return "<a:graphic><a:graphicData uri=\"" + dgm + "\"><dgm:relIds xmlns:dgm=\"" + dgm + "\" r:dm=\"" + data +
           "\" r:lo=\"rIdLo\" r:qs=\"rIdQs\" r:cs=\"rIdCs\"/></a:graphicData></a:graphic>";
  };
  const auto package = [&](const std::string& data) {
    std::map<std::string, std::string> diagramParts;
    std::string relationships;
    for (const auto& [id, kind] : std::vector<std::pair<std::string, std::string>>{
             {"rIdDm", "data"}, {"rIdLo", "layout"}, {"rIdQs", "quickStyle"}, {"rIdCs", "colors"}}) {
      diagramParts["xl/diagrams/" + kind + "1.xml"] = "<dgm:" + kind + " xmlns:dgm=\"" + dgm + "\" kind=\"" + kind + "\"/>";
      relationships += "<Relationship Id=\"" + id + "\" Type=\"" + kRelTypes + "diagram" +
                       (kind == "data" ? "Data" : kind == "layout" ? "Layout" : kind == "quickStyle" ? "QuickStyle" : "Colors") +
                       "\" Target=\"../diagrams/" + kind + "1.xml\"/>";
    }
    return ZipOf(DrawingPackage("<xdr:wsDr xmlns:xdr=\"" + xdr + "\" xmlns:a=\"" + a + "\" xmlns:r=\"" + r + "\">" +
                                    frame(1, 2, table) + frame(10, 3, diagram(data)) + "</xdr:wsDr>",
                                relationships, diagramParts));
  };

  auto book = OpenedXlsFile(package("rIdDm"));
  InsertTwoRowsOnTop(*book);
  const auto saved = WriteBytesFile("graphic_frames.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx));
  // Per drawing part: the rows of its anchors, whether the table's text is there, and the kind of
  // each diagram part it relates to, with the part's name.
  const char* const framesScript = R"py(
import posixpath, zipfile
openpyxl.load_workbook(sys.argv[1])
package = zipfile.ZipFile(sys.argv[1])
for name in sorted(n for n in package.namelist() if re.match(r"xl/drawings/drawing\d+\.xml$", n)):
    xml = package.read(name).decode("utf-8")
    rels = package.read(name.replace("drawings/", "drawings/_rels/") + ".rels").decode("utf-8")
    targets = {re.search(r'Id="([^"]*)"', e).group(1): re.search(r'Target="([^"]*)"', e).group(1)
               for e in re.findall(r"<Relationship\b[^>]*>", rels)}
    print(name, re.findall(r"<xdr:row>(\d+)</xdr:row>", xml), "Lahter" in xml)
    for kind, id in re.findall(r'r:(dm|lo|qs|cs)="([^"]*)"', xml):
        target = posixpath.normpath(posixpath.join("xl/drawings", targets[id]))
        print(kind, re.search(r'kind="([^"]*)"', package.read(target).decode()).group(1), target)
)py";
  EXPECT_EQ(PackageProblems(saved), "");
  EXPECT_EQ(RunOpenpyxl({saved}, framesScript),
            "xl/drawings/drawing1.xml ['3', '9', '12', '18'] True\ndm data xl/diagrams/data1.xml\n"
            "lo layout xl/diagrams/layout1.xml\nqs quickStyle xl/diagrams/quickStyle1.xml\n"
            "cs colors xl/diagrams/colors1.xml\n");

  // Copied twice into another workbook, the frames carry copies of the diagram's parts, each copy
  // its own.
  const auto copied = SavedCopiesInAnotherWorkbook(std::move(book), 2, 2, "graphic_frames_copied.xlsx");
  EXPECT_EQ(RunOpenpyxl({copied}, framesScript),
            "xl/drawings/drawing2.xml ['3', '9', '12', '18'] True\ndm data xl/diagrams/data1.xml\n"
            "lo layout xl/diagrams/layout1.xml\nqs quickStyle xl/diagrams/quickStyle1.xml\n"
            "cs colors xl/diagrams/colors1.xml\n"
            "xl/drawings/drawing3.xml ['3', '9', '12', '18'] True\ndm data xl/diagrams/data1_1.xml\n"
            "lo layout xl/diagrams/layout1_1.xml\nqs quickStyle xl/diagrams/quickStyle1_1.xml\n"
            "cs colors xl/diagrams/colors1_1.xml\n");

  // The data part named by an id the drawing part has no relationship for: kept as read.
  auto kept = OpenedXlsFile(package("rIdGone"));
  InsertTwoRowsOnTop(*kept);
  const auto asRead = WriteBytesFile("graphic_frames_kept.xlsx", SavedXlsFile(*kept, TFileFormats::Xlsx));
  EXPECT_EQ(PackageProblems(asRead), "");
  const std::string drawing = PackageParts(asRead)["xl/drawings/drawing1.xml"];
  EXPECT_NE(drawing.find("<xdr:row>1</xdr:row>"), std::string::npos) << drawing;
  EXPECT_NE(drawing.find("r:dm=\"rIdGone\""), std::string::npos) << drawing;
}

// ---- chart frames ---------------------------------------------------------------------------------

// One line per chart: sheet, anchor kind, corners, and the references of its series (its own sheet
// named "own").
const char* const kOpenpyxlCharts = R"py(
for path in sys.argv[1:]:
    book = openpyxl.load_workbook(path)
    for sheet in book.worksheets:
        for chart in sheet._charts:
            a = chart.anchor
            refs = [s.val.numRef.f for s in chart.series if s.val is not None and s.val.numRef is not None]
            own = [sheet.title + "!", "'" + sheet.title.replace("'", "''") + "'!"]
            refs = ["own!" + r.split("!", 1)[1] if any(r.startswith(o) for o in own) else r for r in refs]
            print(sheet.title, type(a).__name__, "from %d,%d to %d,%d" % (a._from.row, a._from.col, a.to.row, a.to.col),
                  *refs)
)py";

// A chart's frame is an object of the sheet's drawing: it moves with rows inserted above it while
// its series follow the cells, and a copied sheet carries a chart of its own, in a part of its own,
// showing the copy's cells.
TEST_F(XlsxDrawingFiles, ChartFramesFollowInsertedRowsAndCopiedSheets) {
  EXPECT_EQ(RunOpenpyxl({Fixture("chart_bar01.xlsx")}, kOpenpyxlCharts),
            "Sheet1 TwoCellAnchor from 8,4 to 22,11 own!$B$1:$B$5 own!$C$1:$C$5\n");
  auto book = OpenedXlsFile(FileBytes(Fixture("chart_bar01.xlsx")));
  InsertTwoRowsOnTop(*book);
  book->InsertAndCopySheets(1, 2, 1);
  const auto moved = WriteBytesFile("chart_bar01_moved.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx));
  EXPECT_EQ(PackageProblems(moved), "");
  const std::string charts = RunOpenpyxl({moved}, kOpenpyxlCharts);
  const std::regex line(R"((.+) TwoCellAnchor from 10,4 to 24,11 own!\$B\$3:\$B\$7 own!\$C\$3:\$C\$7\n)");
  EXPECT_EQ(std::distance(std::sregex_iterator(charts.begin(), charts.end(), line), std::sregex_iterator()), 2)
      << charts;
  const std::string relationships = RunOpenpyxl({moved}, kDrawingRelationships);
  EXPECT_EQ(relationships.find("DANGLING"), std::string::npos) << relationships;
  EXPECT_NE(relationships.find("../charts/chart1.xml"), std::string::npos) << relationships;
  EXPECT_NE(relationships.find("../charts/chart2.xml"), std::string::npos) << relationships;
}

// Chart relationships of a drawing part come after the workbook's store pictures: with three
// pictures the first chart is rId4, to the package's first chart part.
TEST_F(XlsxDrawingFiles, ChartRelationshipsFollowTheStorePictures) {
  const auto folder = XlsxTempFolder();
  RunOpenpyxl({}, "from PIL import Image\nfor n, colour in enumerate(['red', 'green', 'blue']):\n"
                  "    Image.new('RGB', (4 + n, 4), colour).save('" + folder.string() + "/chartstore%d.png' % (n + 1))\n");
  auto book = OpenedXlsFile(FileBytes(Fixture("chart_bar01.xlsx")));
  book->SetUseRIdPrefix(true);
  for (int n = 1; n <= 3; ++n)
    book->AddImage(ReadBytesFile(folder / ("chartstore" + std::to_string(n) + ".png")), TXlsImgType::Png,
                   CreateImageProperties(TClientAnchor::FromCells(0, 30 + 3 * n, 0, 2, 0, 32 + 3 * n, 0, 4, 0), u""));
  const auto saved = WriteBytesFile("chart_after_pictures.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx));
  EXPECT_EQ(PackageProblems(saved), "");
  EXPECT_EQ(RunOpenpyxl({saved}, kDrawingRelationships),
            "xl/drawings/drawing1.xml rId1 ../media/image1.png\n"
            "xl/drawings/drawing1.xml rId2 ../media/image2.png\n"
            "xl/drawings/drawing1.xml rId3 ../media/image3.png\n"
            "xl/drawings/drawing1.xml rId4 ../charts/chart1.xml\n");
  EXPECT_EQ(RunOpenpyxl({saved}, kOpenpyxlCharts),
            "Sheet1 TwoCellAnchor from 8,4 to 22,11 own!$B$1:$B$5 own!$C$1:$C$5\n");
}

// The parts a chart part relates to (its user shapes, its style) are written with it under the ids
// its XML names them with; a copy of the chart on a copied sheet relates to the same parts, a copy
// in another workbook to copies of them. A frame whose chart part is no chart space is no chart: it
// is left out, naming nothing, and reported.
TEST_F(XlsxDrawingFiles, ChartPartsKeepTheirRelatedParts) {
  const std::string xdr = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
  const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
  const std::string c = "http://schemas.openxmlformats.org/drawingml/2006/chart";
  const std::string r = kRelTypes.substr(0, kRelTypes.size() - 1);
  const auto frame = [&](int row, const std::string& id) {
    return "<xdr:twoCellAnchor><xdr:from><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" +
           std::to_string(row) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>8</xdr:col>"
           "<xdr:colOff>0</xdr:colOff><xdr:row>" + std::to_string(row + 10) + "</xdr:row><xdr:rowOff>0</xdr:rowOff>"
           "</xdr:to><xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"" + std::to_string(row + 2) +
           "\" name=\"Diagramm " + id + "\"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" "
           "y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></xdr:xfrm><a:graphic><a:graphicData uri=\"" + c + "\"><c:chart "
           "xmlns:c=\"" + c + "\" r:id=\"" + id + "\"/></a:graphicData></a:graphic></xdr:graphicFrame>"
           "<xdr:clientData/></xdr:twoCellAnchor>";
  };
  const std::string drawing = "<xdr:wsDr xmlns:xdr=\"" + xdr + "\" xmlns:a=\"" + a + "\" xmlns:r=\"" + r + "\">" +
                              frame(1, "rIdChart") + frame(20, "rIdNot") + "</xdr:wsDr>";
  const std::string chart =
      "<c:chartSpace xmlns:c=\"" + c + "\" xmlns:a=\"" + a + "\" xmlns:r=\"" + r + "\"><c:chart><c:plotArea><c:layout/>"
      "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
      "<c:val><c:numRef><c:f>A!$A$1:$A$3</c:f></c:numRef></c:val></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/>"
      "</c:barChart><c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
      "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx></c:plotArea>"
      "</c:chart><c:userShapes r:id=\"rIdShapes\"/></c:chartSpace>";
  const std::string userShapes =
      "<c:userShapes xmlns:c=\"" + c + "\" xmlns:cdr=\"http://schemas.openxmlformats.org/drawingml/2006/chartDrawing\" "
      "xmlns:a=\"" + a + "\"><cdr:relSizeAnchor><cdr:from><cdr:x>0.1</cdr:x><cdr:y>0.1</cdr:y></cdr:from><cdr:to>"
      "<cdr:x>0.4</cdr:x><cdr:y>0.3</cdr:y></cdr:to><cdr:sp macro=\"\" textlink=\"\"><cdr:nvSpPr><cdr:cNvPr id=\"2\" "
      "name=\"Märkus\"/><cdr:cNvSpPr txBox=\"1\"/></cdr:nvSpPr><cdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1\" "
      "cy=\"1\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></cdr:spPr><cdr:txBody><a:bodyPr/><a:p><a:r>"
      "<a:t>Tähtis</a:t></a:r></a:p></cdr:txBody></cdr:sp></cdr:relSizeAnchor></c:userShapes>";
  const std::string chartType = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
  auto entries = DrawingPackage(
      drawing,
      "<Relationship Id=\"rIdChart\" Type=\"" + kRelTypes + "chart\" Target=\"../charts/chart7.xml\"/>"
      "<Relationship Id=\"rIdNot\" Type=\"" + kRelTypes + "chart\" Target=\"../charts/chart8.xml\"/>",
      {{"xl/charts/chart7.xml", chart},
       {"xl/charts/chart8.xml", "<notAChart/>"},
       {"xl/charts/_rels/chart7.xml.rels",
        "<Relationships xmlns=\"" + kRelsNs + "\"><Relationship Id=\"rIdShapes\" Type=\"" + kRelTypes +
            "chartUserShapes\" Target=\"../drawings/drawing9.xml\"/><Relationship Id=\"rIdStyle\" "
            "Type=\"http://schemas.microsoft.com/office/2011/relationships/chartStyle\" Target=\"style7.xml\"/>"
            "</Relationships>"},
       {"xl/charts/style7.xml", "<cs:chartStyle xmlns:cs=\"http://schemas.microsoft.com/office/drawing/2012/chartStyle\" id=\"201\"/>"},
       {"xl/drawings/drawing9.xml", userShapes}},
      "<Override PartName=\"/xl/charts/chart7.xml\" ContentType=\"" + chartType + "\"/>"
      "<Override PartName=\"/xl/charts/chart8.xml\" ContentType=\"" + chartType + "\"/>"
      "<Override PartName=\"/xl/charts/style7.xml\" ContentType=\"application/vnd.ms-office.chartstyle+xml\"/>"
      "<Override PartName=\"/xl/drawings/drawing9.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.drawingml.chartshapes+xml\"/>");
  auto book = OpenedXlsFile(ZipOf(entries));
  book->InsertAndCopySheets(1, 2, 1);
  TBytes bytes;
  // The frames without a chart are reported, one on each sheet.
  EXPECT_EQ(testing::ReportsDuring([&] { bytes = SavedXlsFile(*book, TFileFormats::Xlsx); },
                                   [](const TVexiloErrorInfo& info) {
                                     const auto* left = dynamic_cast<const TChartsLeftOut*>(&info);
                                     return left ? ToUtf8(left->SheetName) + " " + std::to_string(left->Count) + " " +
                                                       ToUtf8(left->ErrorMessage())
                                                 : std::string("other");
                                   }),
            std::vector<std::string>({"A 1 A chart frame whose chart part holds no chart was left out of the save.",
                                      "Sheet2 1 A chart frame whose chart part holds no chart was left out of the save."}));
  const auto saved = WriteBytesFile("chart_related_parts.xlsx", bytes);
  EXPECT_EQ(PackageProblems(saved), "");
  // Every relationship id of the drawings and chart parts names a part that is there; the user
  // shapes' text is in the part both charts relate to.
  const char* const relatedScript = R"py(
import posixpath, zipfile
openpyxl.load_workbook(sys.argv[1])
package = zipfile.ZipFile(sys.argv[1])
names = package.namelist()
for name in sorted(n for n in names if re.match(r"xl/(drawings/drawing|charts/chart)\d+\.xml$", n)):
    xml = package.read(name).decode("utf-8")
    rels_name = posixpath.join(posixpath.dirname(name), "_rels", posixpath.basename(name) + ".rels")
    rels = package.read(rels_name).decode("utf-8") if rels_name in names else ""
    targets = {}
    for element in re.findall(r"<Relationship\b[^>]*>", rels):
        target = re.search(r'Target="([^"]*)"', element).group(1)
        targets[re.search(r'Id="([^"]*)"', element).group(1)] = posixpath.normpath(
            posixpath.join(posixpath.dirname(name), target))
    for id in sorted(set(re.findall(r'r:(?:embed|id)\s*=\s*"([^"]*)"', xml))):
        target = targets.get(id)
        text = package.read(target).decode("utf-8-sig") if target in names else ""
        root = re.search(r"<([A-Za-z:]+)[\s>]", re.sub(r"<\?.*?\?>", "", text))
        kind = "DANGLING" if target is None else "MISSING" if target not in names else root.group(1)
        print(name, "->", kind, "Tähtis" in text)
)py";
  EXPECT_EQ(RunOpenpyxl({saved}, relatedScript),
            "xl/charts/chart1.xml -> c:userShapes True\n"
            "xl/charts/chart2.xml -> c:userShapes True\n"
            "xl/drawings/drawing1.xml -> c:chartSpace False\n"
            "xl/drawings/drawing2.xml -> c:chartSpace False\n");
  // The chart's style goes with it.
  std::map<std::string, std::string> parts = PackageParts(saved);
  EXPECT_NE(parts["xl/charts/_rels/chart1.xml.rels"].find("Id=\"rIdStyle\""), std::string::npos);
  EXPECT_NE(parts["xl/charts/style7.xml"].find("id=\"201\""), std::string::npos);
  // One frame per sheet: the one without a chart is gone.
  const std::string first = parts["xl/drawings/drawing1.xml"];
  EXPECT_EQ(first.find("<xdr:graphicFrame"), first.rfind("<xdr:graphicFrame")) << first;
  EXPECT_NE(first.find("<xdr:graphicFrame"), std::string::npos) << first;
  EXPECT_NE(first.find("name=\"Diagramm rIdChart\""), std::string::npos) << first;
  EXPECT_EQ(first.find("rIdNot"), std::string::npos) << first;

  // Copied into another workbook (the source freed before the save), the chart takes its user
  // shapes and its style with it.
  const auto copied = SavedCopiesInAnotherWorkbook(std::move(book), 1, 1, "chart_related_parts_copied.xlsx");
  EXPECT_EQ(RunOpenpyxl({copied}, relatedScript),
            "xl/charts/chart1.xml -> c:userShapes True\nxl/drawings/drawing1.xml -> c:chartSpace False\n");
  parts = PackageParts(copied);
  EXPECT_NE(parts["xl/charts/_rels/chart1.xml.rels"].find("Id=\"rIdStyle\""), std::string::npos);
  EXPECT_NE(parts["xl/charts/style7.xml"].find("id=\"201\""), std::string::npos);
}

// A chart part has no records a binary file could hold: a binary save leaves the chart's object out
// (a picture of the same drawing and a comment cross), its drawing record counting only the shapes
// written as olefile reads them, and xlrd reads the comment; LibreOffice converts the binary file to
// a package where openpyxl finds the picture where it was, the comment's text and no chart.
TEST_F(XlsxDrawingFiles, ChartFramesAreLeftOutOfBinaryFiles) {
  auto book = OpenedXlsFile(FileBytes(Fixture("chart_bar01.xlsx")));
  const TBytes png = [] {
    TMemoryStream stream(FileBytes(Fixture("image01.xlsx")));
    TPackageReader package(stream);
    auto part = package.OpenPart(u"/xl/media/image1.png");
    TBytes bytes(size_t(part->Stream().GetSize()));
    part->Stream().Read(bytes.data(), int64_t(bytes.size()));
    return bytes;
  }();
  book->AddImage(png, TXlsImgType::Png,
                 CreateImageProperties(TClientAnchor::FromCells(0, 30, 0, 2, 0, 34, 0, 4, 0), u""));
  book->SetCellComment(2, 2, TRichString(u"Vaata üle"), u"Mari", nullptr);
  const auto xls = WriteBytesFile("chart_bar01_saved.xls", SavedXlsFile(*book, TFileFormats::Xls));
  const std::string binary = RunOpenpyxl({xls}, kXlsRecordsImport + R"py(
import xlrd
sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
print("cell", sheet.cell_value(0, 0), [(cell, note.author, note.text) for cell, note in sheet.cell_note_map.items()])
recs = xls.records(sys.argv[1])
objects = [struct.unpack_from("<H", r.body, 4)[0] for r in recs if r.id == xls.OBJ]
drawing = xls.drawing(recs, 1)
counted = [struct.unpack_from("<I", body)[0] for level, pre, rid, body in xls.escher(drawing) if rid == 0xF008]
print("charts", objects.count(5), "pictures", objects.count(8), "shapes", len(list(xls.shapes(drawing))), counted)
)py");
  // The patriarch's own shape, the picture's and the comment box's, each counted by the drawing's
  // record; the chart's shape is neither written nor counted.
  EXPECT_EQ(binary, "cell 1.0 [((1, 1), 'Mari', 'Vaata üle')]\ncharts 0 pictures 1 shapes 3 [3]\n");

  const auto folder = XlsxTempFolder();
  RunCommand("soffice -env:UserInstallation=file://" + (folder / "lo-profile").string() +
             " --headless --convert-to xlsx --outdir '" + (folder / "lo").string() + "' '" + xls.string() +
             "' >/dev/null 2>&1");
  EXPECT_EQ(RunOpenpyxl({folder / "lo" / "chart_bar01_saved.xlsx"}, R"py(
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(sheet["A1"].value, len(sheet._charts), [i.anchor._from.row for i in sheet._images], sheet["B2"].comment.text)
)py"),
            "1 0 [29] Vaata üle\n");
}


// What a reader script prints for each of the files, read in one run of python: the script sees one
// file at a time as sys.argv[1].
std::vector<std::string> EachFile(const std::vector<std::filesystem::path>& files, const std::string& script) {
  const std::string body = testing::ProcessTempName("vexilo_each_") + ".py";
  std::ofstream(body) << script << "\n";
  const std::string output = RunOpenpyxl(
      files, "files = sys.argv[1:]\nfor name in files:\n    sys.argv = [sys.argv[0], name]\n    print('\\x1e')\n"
             "    exec(open('" + body + "').read())\n");
  std::remove(body.c_str());
  std::vector<std::string> each;
  for (size_t at = output.find("\x1e\n"); at != std::string::npos;) {
    const size_t next = output.find("\x1e\n", at + 2);
    each.push_back(output.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2));
    at = next;
  }
  EXPECT_EQ(each.size(), files.size()) << output;
  each.resize(files.size());
  return each;
}

// Pictures of a package by sheet in the workbook's order: the sheet's name, how many pictures its
// drawing parts hold (group members too) and each one's name with the digest of the part it shows.
const char* const kPicturesBySheet = R"py(
import hashlib, posixpath, zipfile
def related(package, part):
    name = posixpath.join(posixpath.dirname(part), "_rels", posixpath.basename(part) + ".rels")
    if name not in package.namelist(): return {}
    found = {}
    for element in re.findall(r"<Relationship\b[^>]*>", package.read(name).decode("utf-8")):
        target = re.search(r'Target="([^"]*)"', element).group(1)
        found[re.search(r'Id="([^"]*)"', element).group(1)] = posixpath.normpath(posixpath.join(posixpath.dirname(part), target))
    return found
for path in sys.argv[1:]:
    package = zipfile.ZipFile(path)
    sheets = related(package, "xl/workbook.xml")
    for sheet, id in re.findall(r'<sheet\b[^>]*name="([^"]*)"[^>]*r:id="([^"]*)"', package.read("xl/workbook.xml").decode("utf-8")):
        xml, pictures = package.read(sheets[id]).decode("utf-8"), []
        for drawing_id in re.findall(r'<drawing r:id="([^"]*)"', xml):
            drawing = related(package, sheets[id])[drawing_id]
            targets = related(package, drawing)
            for picture in re.findall(r"<xdr:pic>.*?</xdr:pic>", package.read(drawing).decode("utf-8"), re.S):
                embed = re.search(r'r:embed\s*=\s*"([^"]*)"', picture).group(1)
                pictures.append(re.search(r'<xdr:cNvPr[^>]*name="([^"]*)"', picture).group(1) + ":" +
                                hashlib.md5(package.read(targets[embed])).hexdigest()[:8])
        print(sheet, len(pictures), *pictures)
)py";

// The picture shapes of a binary file's sheets as olefile reads the drawing records: by sheet, how
// many, and each one's name, picture-store number and cells (0-based first row and column, last
// row and column; "member" for a picture inside a group).
const std::string kXlsPicturesBySheet = kXlsRecordsImport + R"py(
for path in sys.argv[1:]:
    recs = xls.records(path)
    for sheet in range(1, max(r.sheet for r in recs) + 1):
        pictures = []
        for level, shape in xls.shapes(xls.drawing(recs, sheet)):
            sp = [pre for pre, rid, body in shape if rid == 0xF00A]
            if not sp or sp[0] >> 4 != 75: continue
            pre, table = [(pre, body) for pre, rid, body in shape if rid == 0xF00B][0]
            options = xls.options(table, pre >> 4)
            anchor = [body for pre, rid, body in shape if rid == 0xF010]
            place = "member"
            if anchor:
                flags, c1, dx1, r1, dy1, c2, dx2, r2, dy2 = struct.unpack_from("<9H", anchor[0])
                place = "%d,%d-%d,%d" % (r1, c1, r2, c2)
            pictures.append("%s:%d@%s" % (xls.text(options.get(0x380, b"")), options.get(0x104, 0), place))
        print(sheet, len(pictures), *pictures)
)py";

// Two pictures may share one name and one picture part on a sheet (Excel keeps a pasted picture's
// name): each stays an object of its own, with its anchor, through a save as .xlsx and as .xls, and
// through the .xls opened again and saved both ways. Variants a real file may hold: the same shape
// id too, the same cells, a link on one, the part named by two relationship ids, names differing in
// case, one of them (and a third of the name) in a group, the pair on a second sheet, and one
// drawing part shown by two sheets.
TEST_F(XlsxDrawingFiles, PicturesSharingANameAndAPictureAllStay) {
  const std::string xdr = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
  const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
  const std::string r = kRelTypes.substr(0, kRelTypes.size() - 1);
  const auto marker = [](const char* side, int row, int col) {
    return "<xdr:" + std::string(side) + "><xdr:col>" + std::to_string(col) + "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" +
           std::to_string(row) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:" + side + ">";
  };
  const auto picture = [](int id, const std::string& name, const std::string& embed, const std::string& link = "",
                          const std::string& place = "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"76200\" cy=\"57150\"/>") {
    return "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name + "\">" + link +
           "</xdr:cNvPr><xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr><xdr:blipFill>"
           "<a:blip r:embed=\"" + embed + "\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr><a:xfrm>" +
           place + "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic>";
  };
  const auto anchored = [&](int row, const std::string& shape) {
    return "<xdr:twoCellAnchor>" + marker("from", row, 1) + marker("to", row + 3, 3) + shape +
           "<xdr:clientData/></xdr:twoCellAnchor>";
  };
  const auto drawing = [&](const std::string& anchors) {
    return "<xdr:wsDr xmlns:xdr=\"" + xdr + "\" xmlns:a=\"" + a + "\" xmlns:r=\"" + r + "\">" + anchors + "</xdr:wsDr>";
  };
  const std::string pair = drawing(anchored(1, picture(2, "Foto", "rIdP")) + anchored(6, picture(3, "Foto", "rIdP")));
  const std::string group =
      "<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"9\" name=\"Rühm\"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr><xdr:grpSpPr><a:xfrm>"
      "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"1000000\" cy=\"500000\"/><a:chOff x=\"0\" y=\"0\"/>"
      "<a:chExt cx=\"1000000\" cy=\"500000\"/></a:xfrm></xdr:grpSpPr>" +
      picture(4, "Foto", "rIdP", "", "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"400000\" cy=\"400000\"/>") +
      picture(5, "Foto", "rIdP", "", "<a:off x=\"500000\" y=\"0\"/><a:ext cx=\"400000\" cy=\"400000\"/>") + "</xdr:grpSp>";
  const std::string image = "<Relationship Id=\"rIdP\" Type=\"" + kRelTypes + "image\" Target=\"../media/image1.png\"/>";
  const std::string drawingType = "application/vnd.openxmlformats-officedocument.drawing+xml";
  // The package with a second sheet "B" whose drawing is drawing1 (shared) or a drawing2 of its own.
  const auto withSecondSheet = [&](std::map<std::string, std::string> entries, const std::string& secondDrawing) {
    const auto replace = [&](const std::string& part, const std::string& what, const std::string& with) {
      std::string& text = entries[part];
      text.replace(text.find(what), what.size(), with);
    };
    replace("xl/workbook.xml", "</sheets>", "<sheet name=\"B\" sheetId=\"2\" r:id=\"rId2\"/></sheets>");
    replace("xl/_rels/workbook.xml.rels", "</Relationships>",
            "<Relationship Id=\"rId2\" Type=\"" + kRelTypes + "worksheet\" Target=\"worksheets/sheet2.xml\"/></Relationships>");
    replace("[Content_Types].xml", "</Types>",
            "<Override PartName=\"/xl/worksheets/sheet2.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>");
    entries["xl/worksheets/sheet2.xml"] = entries["xl/worksheets/sheet1.xml"];
    std::string target = "drawing1.xml";
    if (!secondDrawing.empty()) {
      target = "drawing2.xml";
      entries["xl/drawings/drawing2.xml"] = secondDrawing;
      entries["xl/drawings/_rels/drawing2.xml.rels"] = entries["xl/drawings/_rels/drawing1.xml.rels"];
      replace("[Content_Types].xml", "</Types>",
              "<Override PartName=\"/xl/drawings/drawing2.xml\" ContentType=\"" + drawingType + "\"/></Types>");
    }
    entries["xl/worksheets/_rels/sheet2.xml.rels"] = "<Relationships xmlns=\"" + kRelsNs +
                                                     "\"><Relationship Id=\"rIdD\" Type=\"" + kRelTypes +
                                                     "drawing\" Target=\"../drawings/" + target + "\"/></Relationships>";
    return entries;
  };
  const auto folder = XlsxTempFolder();
  RunOpenpyxl({}, "from PIL import Image\nImage.new('RGB', (8, 6), 'red').save('" + folder.string() + "/namesake.png')\n");
  const TBytes png = ReadBytesFile(folder / "namesake.png");
  const std::map<std::string, std::string> media{{"xl/media/image1.png", std::string(png.begin(), png.end())}};

  struct TCase {
    const char* Name;
    std::map<std::string, std::string> Entries;
    const char* Xls;  // the pictures olefile finds in the binary save
  } cases[] = {
      {"pair", DrawingPackage(pair, image, media), "1 2 Foto:1@1,1-4,3 Foto:1@6,1-9,3\n"},
      {"same_id", DrawingPackage(drawing(anchored(1, picture(2, "Foto", "rIdP")) + anchored(6, picture(2, "Foto", "rIdP"))),
                                 image, media),
       "1 2 Foto:1@1,1-4,3 Foto:1@6,1-9,3\n"},
      {"same_cells",
       DrawingPackage(drawing(anchored(1, picture(2, "Foto", "rIdP")) + anchored(1, picture(3, "Foto", "rIdP"))), image,
                      media),
       "1 2 Foto:1@1,1-4,3 Foto:1@1,1-4,3\n"},
      {"link_on_one",
       DrawingPackage(drawing(anchored(1, picture(2, "Foto", "rIdP", "<a:hlinkClick r:id=\"rIdL\"/>")) +
                              anchored(6, picture(3, "Foto", "rIdP"))),
                      image + "<Relationship Id=\"rIdL\" Type=\"" + kRelTypes +
                          "hyperlink\" Target=\"https://example.com/\" TargetMode=\"External\"/>",
                      media),
       "1 2 Foto:1@1,1-4,3 Foto:1@6,1-9,3\n"},
      {"two_ids",
       DrawingPackage(drawing(anchored(1, picture(2, "Foto", "rIdP")) + anchored(6, picture(3, "Foto", "rIdQ"))),
                      image + "<Relationship Id=\"rIdQ\" Type=\"" + kRelTypes + "image\" Target=\"../media/image1.png\"/>",
                      media),
       "1 2 Foto:1@1,1-4,3 Foto:1@6,1-9,3\n"},
      {"case", DrawingPackage(drawing(anchored(1, picture(2, "Foto", "rIdP")) + anchored(6, picture(3, "FOTO", "rIdP"))),
                              image, media),
       "1 2 Foto:1@1,1-4,3 FOTO:1@6,1-9,3\n"},
      {"group", DrawingPackage(drawing(anchored(1, picture(2, "Foto", "rIdP")) + anchored(6, group)), image, media),
       "1 3 Foto:1@1,1-4,3 Foto:1@member Foto:1@member\n"},
      {"second_sheet", withSecondSheet(DrawingPackage(pair, image, media), pair),
       "1 2 Foto:1@1,1-4,3 Foto:1@6,1-9,3\n2 2 Foto:1@1,1-4,3 Foto:1@6,1-9,3\n"},
      {"shared_drawing", withSecondSheet(DrawingPackage(pair, image, media), ""),
       "1 2 Foto:1@1,1-4,3 Foto:1@6,1-9,3\n2 2 Foto:1@1,1-4,3 Foto:1@6,1-9,3\n"},
  };
  // Every file is made first; each reader then runs once over all of them.
  std::vector<std::filesystem::path> originals, xlsx, xls, xlsAgain, back;
  for (const TCase& c : cases) {
    const std::string name = std::string("namesakes_") + c.Name;
    originals.push_back(WriteBytesFile(name + ".xlsx", ZipOf(c.Entries)));
    auto book = OpenedXlsFile(ReadBytesFile(originals.back()));
    xlsx.push_back(WriteBytesFile(name + "_saved.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx)));
    xls.push_back(WriteBytesFile(name + "_saved.xls", SavedXlsFile(*book, TFileFormats::Xls)));
    auto again = OpenedXlsFile(ReadBytesFile(xls.back()));
    xlsAgain.push_back(WriteBytesFile(name + "_again.xls", SavedXlsFile(*again, TFileFormats::Xls)));
    back.push_back(WriteBytesFile(name + "_back.xlsx", SavedXlsFile(*again, TFileFormats::Xlsx)));
    EXPECT_EQ(PackageProblems(xlsx.back()), "") << c.Name;
    EXPECT_EQ(PackageProblems(back.back()), "") << c.Name;
  }
  const auto pictures = [](const std::vector<std::filesystem::path>& files) {
    return std::make_pair(EachFile(files, kOpenpyxlPictures), EachFile(files, kPicturesBySheet));
  };
  const auto [anchors, bySheet] = pictures(originals);
  const auto [savedAnchors, savedBySheet] = pictures(xlsx);
  const auto [backAnchors, backBySheet] = pictures(back);
  const std::vector<std::string> binary = EachFile(xls, kXlsPicturesBySheet), binaryAgain = EachFile(xlsAgain, kXlsPicturesBySheet);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].Name);
    EXPECT_EQ(savedAnchors[i], anchors[i]);
    EXPECT_EQ(savedBySheet[i], bySheet[i]);
    EXPECT_EQ(binary[i], cases[i].Xls);
    EXPECT_EQ(binaryAgain[i], cases[i].Xls);
    EXPECT_EQ(backAnchors[i], anchors[i]);
    EXPECT_EQ(backBySheet[i], bySheet[i]);
  }
  // The first package as the readers see it, so that a reading that finds nothing cannot pass.
  EXPECT_TRUE(std::regex_match(bySheet[0], std::regex("A 2 Foto:([0-9a-f]{8}) Foto:\\1\n"))) << bySheet[0];
  EXPECT_TRUE(std::regex_match(anchors[0], std::regex("A TwoCellAnchor None from 1,1\\+0,0 to 4,3\\+0,0 ([0-9a-f]{32})\n"
                                                      "A TwoCellAnchor None from 6,1\\+0,0 to 9,3\\+0,0 \\1\n")))
      << anchors[0];
}


// The same in a binary file another program wrote (four pictures, of which the second is made to
// show the first's picture under the first's name, olefile rewriting the drawing records in place):
// the four picture shapes stay through a .xls save with their names, store numbers and cells, and a
// .xlsx save holds four pictures, the first two of one name showing one picture part, at those cells.
TEST_F(XlsxDrawingFiles, BinaryPicturesSharingANameAndAPictureAllStay) {
  const auto folder = XlsxTempFolder();
  const auto original = folder / "namesakes_binary.xls";
  EXPECT_EQ(RunOpenpyxl({std::filesystem::path(VEXILO_TEST_DATA_DIR "/drawing/pictures.xls"), original}, R"py(
import olefile, shutil, struct
shutil.copy(sys.argv[1], sys.argv[2])
ole = olefile.OleFileIO(sys.argv[2], write_mode=True)
data = bytearray(ole.openstream("Workbook").read())
at = data.find("Picture 2".encode("utf-16-le"))
data[at:at + 18] = "Picture 1".encode("utf-16-le")
table = data.rfind(b"\x0b\xf0", 0, at) - 2
for i in range(struct.unpack_from("<H", data, table)[0] >> 4):
    if struct.unpack_from("<H", data, table + 8 + 6 * i)[0] & 0x3FFF == 0x104:
        struct.pack_into("<I", data, table + 10 + 6 * i, 1)
ole.write_stream("Workbook", bytes(data))
ole.close()
)py"),
            "");
  auto book = OpenedXlsFile(ReadBytesFile(original));
  const auto xls = WriteBytesFile("namesakes_binary_saved.xls", SavedXlsFile(*book, TFileFormats::Xls));
  const auto xlsx = WriteBytesFile("namesakes_binary_saved.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx));
  const std::vector<std::string> binary = EachFile({original, xls}, kXlsPicturesBySheet);
  EXPECT_EQ(binary[0], "1 4 Picture 1:1@1,1-1,1 Picture 1:1@1,4-2,4 Picture 3:3@11,1-11,1 Picture 4:4@11,4-15,5\n");
  EXPECT_EQ(binary[1], binary[0]);
  EXPECT_EQ(PackageProblems(xlsx), "");
  const std::string bySheet = RunOpenpyxl({xlsx}, kPicturesBySheet);
  EXPECT_TRUE(std::regex_match(
      bySheet, std::regex("Pildid 4 Picture 1:([0-9a-f]{8}) Picture 1:\\1 Picture 3:[0-9a-f]{8} Picture 4:[0-9a-f]{8}\n")))
      << bySheet;
  const std::string cells = RunOpenpyxl({xlsx}, R"py(
for image in openpyxl.load_workbook(sys.argv[1]).worksheets[0]._images:
    print(image.anchor._from.row, image.anchor._from.col, image.anchor.to.row, image.anchor.to.col)
)py");
  EXPECT_EQ(cells, "1 1 1 1\n1 4 2 4\n11 1 11 1\n11 4 15 5\n");
}

}  // namespace
}  // namespace Vexilo
