// Drawings of packages in the sheets' drawing layers: pictures and shapes of a drawing part read into
// objects and written back as drawing parts from them, following inserted rows and copied sheets
// and crossing to binary files. Checked through openpyxl (pictures, anchors, picture bytes),
// python's zipfile (relationships of the drawing parts), olefile (the binary file's drawing records)
// and xmllint (every part).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/drawing/ClientAnchor.h"
#include "Core/drawing/ImageProperties.h"
#include "Core/formula/DrawingObjectNames.h"
#include "Core/graphics/UIImage.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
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
  book->InsertAndCopyRange(TXlsCellRange::Create(1, 1, 2, 1), 1, 1, 1, TVxlInsertMode::WholeRowsDown,
                           TRangeCopyMode::CopyNone);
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

// A shape's click link gets a relationship of the new drawing part to its address; a picture's
// kept extension that names a part the package had (the vector version of the picture) is left
// out rather than written with an id that names nothing.
TEST_F(XlsxDrawingFiles, ShapeLinksAreWrittenAndNoIdIsLeftDangling) {
  const std::string xdr = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
  const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
  const std::string r = kRelTypes.substr(0, kRelTypes.size() - 1);
  const std::string drawing =
      "<xdr:wsDr xmlns:xdr=\"" + xdr + "\" xmlns:a=\"" + a + "\" xmlns:r=\"" + r + "\">"
      "<xdr:oneCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row>"
      "<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx=\"952500\" cy=\"476250\"/>"
      "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"Link\"><a:hlinkClick r:id=\"rIdLink\"/></xdr:cNvPr>"
      "<xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:prstGeom prst=\"ellipse\"><a:avLst/></a:prstGeom></xdr:spPr>"
      "</xdr:sp><xdr:clientData/></xdr:oneCellAnchor>"
      "<xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/><xdr:ext cx=\"914400\" cy=\"914400\"/><xdr:pic><xdr:nvPicPr>"
      "<xdr:cNvPr id=\"3\" name=\"Svg\"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"rIdPng\">"
      "<a:extLst><a:ext uri=\"{96DAC541-7B7A-43D3-8B79-37D633B846F1}\"><asvg:svgBlip "
      "xmlns:asvg=\"http://schemas.microsoft.com/office/drawing/2016/SVG/main\" r:embed=\"rIdSvg\"/></a:ext>"
      "</a:extLst></a:blip><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr/></xdr:pic>"
      "<xdr:clientData/></xdr:absoluteAnchor></xdr:wsDr>";
  std::map<std::string, std::string> entries;
  entries["[Content_Types].xml"] =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"png\" ContentType=\"image/png\"/>"
      "<Default Extension=\"svg\" ContentType=\"image/svg+xml\"/>"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
      "<Override PartName=\"/xl/drawings/drawing1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/></Types>";
  entries["_rels/.rels"] = "<Relationships xmlns=\"" + kRelsNs + "\"><Relationship Id=\"rId1\" Type=\"" + kRelTypes +
                           "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  entries["xl/workbook.xml"] = "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + r +
                               "\"><sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  entries["xl/_rels/workbook.xml.rels"] = "<Relationships xmlns=\"" + kRelsNs + "\"><Relationship Id=\"rId1\" Type=\"" +
                                          kRelTypes + "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
  entries["xl/worksheets/sheet1.xml"] = "<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + r +
                                        "\"><sheetData/><drawing r:id=\"rIdD\"/></worksheet>";
  entries["xl/worksheets/_rels/sheet1.xml.rels"] = "<Relationships xmlns=\"" + kRelsNs + "\"><Relationship Id=\"rIdD\" Type=\"" +
                                                   kRelTypes + "drawing\" Target=\"../drawings/drawing1.xml\"/></Relationships>";
  entries["xl/drawings/drawing1.xml"] = drawing;
  entries["xl/drawings/_rels/drawing1.xml.rels"] =
      "<Relationships xmlns=\"" + kRelsNs + "\"><Relationship Id=\"rIdLink\" Type=\"" + kRelTypes +
      "hyperlink\" Target=\"https://example.com/kaart\" TargetMode=\"External\"/><Relationship Id=\"rIdPng\" Type=\"" +
      kRelTypes + "image\" Target=\"../media/image1.png\"/><Relationship Id=\"rIdSvg\" Type=\"" + kRelTypes +
      "image\" Target=\"../media/image2.svg\"/></Relationships>";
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

}  // namespace
}  // namespace Vexilo
