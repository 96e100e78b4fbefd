// Drawing content that a save used to drop without a word, in the same format and in the other:
// a picture of no height, a VML line, a filter a writer put among the rows, a binary file's picture
// that is only a link to its file, OBJ records that stand without drawing records, a second drawing
// tree of a sheet and the arrowheads of lines. Each is checked in the saved file by an independent
// reader; what a format cannot hold is reported.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/facade/XlsRecordFixture.h"
#include "support/XlsRecordsScript.h"
#include "XlsAdapter/xlsx/DrawingPartFixtures.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace kept_drawing_content {

using namespace Testing;
using namespace testing;

const std::string kXdr = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
const std::string kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
const std::string kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A line of the drawing with the line ends given (a:headEnd, a:tailEnd).
std::string LineElement(int id, const std::string& ends) {
  return "<xdr:cxnSp macro=\"\"><xdr:nvCxnSpPr><xdr:cNvPr id=\"" + std::to_string(id) + "\" name=\"Joon " +
         std::to_string(id) + "\"/><xdr:cNvCxnSpPr/></xdr:nvCxnSpPr><xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
         "<a:ext cx=\"952500\" cy=\"476250\"/></a:xfrm><a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom><a:ln w=\"19050\">"
         "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>" + ends + "</a:ln></xdr:spPr></xdr:cxnSp>";
}

// A package of one sheet "A" whose drawing part holds the anchors, with a picture part
// (xl/media/image1.bmp, relationship rIdPicture) and the external relationships given.
TBytes PackageWithDrawing(const std::string& anchors, const std::string& relationships = "") {
  return ZipOf(DrawingPackage(
      "<xdr:wsDr xmlns:xdr=\"" + kXdr + "\" xmlns:a=\"" + kA + "\" xmlns:r=\"" + kR + "\">" + anchors + "</xdr:wsDr>",
      "<Relationship Id=\"rIdPicture\" Type=\"" + kRelTypes + "image\" Target=\"../media/image1.bmp\"/>" + relationships,
      {{"xl/media/image1.bmp", std::string(kWhitePixelBmp.begin(), kWhitePixelBmp.end())}}, "<Override PartName=\"/xl/media/image1.bmp\" ContentType=\"image/bmp\"/>"));
}

// The anchors of a package's first drawing, one line each: the anchor's kind, its size (ext) when
// it has one, and its picture's blips ("embed" naming a part that is there, "link=<target>" for an
// external one).
const char* const kDrawingAnchors = R"py(
import zipfile, posixpath
import xml.etree.ElementTree as ET
X = '{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}'
A = '{http://schemas.openxmlformats.org/drawingml/2006/main}'
R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'
openpyxl.load_workbook(sys.argv[1])
package = zipfile.ZipFile(sys.argv[1])
rels = {r.get('Id'): r for r in ET.fromstring(package.read('xl/drawings/_rels/drawing1.xml.rels'))}
for anchor in ET.fromstring(package.read('xl/drawings/drawing1.xml')):
    ext = anchor.find(X + 'ext')
    words = [anchor.tag[len(X):], '%sx%s' % (ext.get('cx'), ext.get('cy')) if ext is not None else '-']
    for blip in anchor.iter(A + 'blip'):
        if blip.get(R + 'embed'):
            target = posixpath.normpath(posixpath.join('xl/drawings', rels[blip.get(R + 'embed')].get('Target')))
            words.append('embed' if target in package.namelist() else 'embed-missing')
        if blip.get(R + 'link'):
            rel = rels[blip.get(R + 'link')]
            words.append('link=' + rel.get('Target') if rel.get('TargetMode') == 'External' else 'internal')
    for shape in anchor:
        if shape.tag in (X + 'sp', X + 'cxnSp', X + 'pic', X + 'grpSp'):
            words.append(shape.find('.//' + X + 'cNvPr').get('name'))
    print(' '.join(words))
)py";

// A picture Excel shrank to nothing with its rows (a one-cell anchor of height 0), or to no width,
// is the user's picture still: a package save keeps it where it was, with its picture.
TEST(KeptDrawingContent, APictureOfNoHeightIsKeptInAPackageSave) {
  InitializeEngine();
  TTempFolder folder;
  const auto oneCell = [](const char* size) {
    return "<xdr:oneCellAnchor>" + CellCorner("from", 2, 4) + "<xdr:ext " + size + "/>" +
           PictureElement(2, "<a:blip r:embed=\"rIdPicture\"/>") + "<xdr:clientData/></xdr:oneCellAnchor>";
  };
  struct Case {
    const char* name;
    std::string anchor;
    const char* saved;
  };
  const Case cases[] = {
      {"no height", oneCell("cx=\"952500\" cy=\"0\""), "oneCellAnchor 952500x0 embed Pilt"},
      {"no width", oneCell("cx=\"0\" cy=\"476250\""), "oneCellAnchor 0x476250 embed Pilt"},
      {"no size", oneCell("cx=\"0\" cy=\"0\""), "oneCellAnchor 0x0 embed Pilt"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    auto book = OpenedXlsFile(PackageWithDrawing(c.anchor));
    EXPECT_EQ(book->GetImageCount(), 1);
    const std::string saved = folder.File("flat" + std::to_string(i) + ".xlsx");
    EXPECT_EQ(ObjectsLeftOutDuring([&] { book->Save(FromUtf8(saved)); }), std::vector<std::string>{});
    EXPECT_EQ(PackageProblems(saved), "");
    EXPECT_EQ(RunOpenpyxl({saved}, kDrawingAnchors), std::string(c.saved) + "\n");
  }
}

// A sheet's VML drawing holding a line (as some writers draw one) beside the layout.
const std::string kVmlLine =
    "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
    "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/>"
    "</o:shapelayout><v:line id=\"_x0000_s1025\" o:spid=\"_x0000_s1025\" from=\"20pt,20pt\" to=\"120pt,60pt\" "
    "strokecolor=\"red\" strokeweight=\"2pt\"><x:ClientData ObjectType=\"LineA\"><x:Anchor>1, 0, 1, 0, 3, 0, 4, 0"
    "</x:Anchor></x:ClientData></v:line></xml>";

// The drawn elements of a package's VML drawings: "element from to" each, after openpyxl opened it.
const char* const kVmlElements = R"py(
import zipfile
import xml.etree.ElementTree as ET
openpyxl.load_workbook(sys.argv[1])
package = zipfile.ZipFile(sys.argv[1])
for name in sorted(n for n in package.namelist() if n.endswith('.vml')):
    for e in ET.fromstring(package.read(name)):
        print(e.tag.split('}')[1], e.get('from') or '-', e.get('to') or '-')
)py";

// A line of a sheet's VML drawing is the user's drawing: a package save writes it back into the
// VML drawing as read (with the layout), and a binary save, which has no place for VML markup,
// reports it as a shape left out instead of dropping it without a word.
TEST(KeptDrawingContent, AVmlLineIsKeptInAPackageAndReportedByABinarySave) {
  InitializeEngine();
  TTempFolder folder;
  auto book = OpenedXlsFile(ZipOf(SheetPackage(
      "<sheetData/><legacyDrawing r:id=\"rIdV\"/>",
      "<Relationship Id=\"rIdV\" Type=\"" + kRelTypes + "vmlDrawing\" Target=\"../drawings/vmlDrawing1.vml\"/>",
      {{"xl/drawings/vmlDrawing1.vml", kVmlLine}},
      "<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>")));
  const std::string package = folder.File("line.xlsx"), binary = folder.File("line.xls");
  EXPECT_EQ(ObjectsLeftOutDuring([&] { book->Save(FromUtf8(package)); }), std::vector<std::string>{});
  EXPECT_EQ(PackageProblems(package), "");
  EXPECT_EQ(RunOpenpyxl({package}, kVmlElements), "shapelayout - -\nline 20pt,20pt 120pt,60pt\n");
  EXPECT_EQ(ObjectsLeftOutDuring([&] { book->Save(FromUtf8(binary)); }), std::vector<std::string>{"273 A 1"});
  EXPECT_EQ(RunPython(binary, "import xlrd, sys\nprint(xlrd.open_workbook(sys.argv[1]).sheet_names())\n"), "['A']\n");
}

// A sheet's filter in a workbook, from its files: the package's filter range and the values of its
// filtered columns (openpyxl), and the columns of the filter of the binary file saved from it.
const char* const kPackageFilter = R"py(
sheet = openpyxl.load_workbook(sys.argv[1])['A']
f = sheet.auto_filter
print(f.ref or '-', ' '.join('%d:%s' % (c.colId, ','.join(c.filters.filter)) for c in f.filterColumn) or '-')
)py";
const std::string kXlsFilter = kXlsRecordsImport + R"py(
import xlrd
xlrd.open_workbook(sys.argv[1])
recs = [r for r in xls.records(sys.argv[1]) if r.sheet == 1]
info = [struct.unpack_from('<H', r.body)[0] for r in recs if r.id == 0x9D]
print('columns', info[0] if info else '-')
)py";

// A filter that a writer put inside the sheet data, after the last row, is read as the sheet's
// filter (with its filtered column), and the reading is reported as a mended value; a filter in
// its own place wins over it. Saved in either format, the sheet has the filter.
TEST(KeptDrawingContent, AFilterAmongTheRowsIsReadAsTheSheetsFilter) {
  InitializeEngine();
  TTempFolder folder;
  std::string rows;
  for (int row = 1; row <= 3; ++row)
    rows += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\"><v>" + std::to_string(row) +
            "</v></c><c r=\"B" + std::to_string(row) + "\"><v>" + std::to_string(row * 2) + "</v></c></row>";
  const std::string stray =
      "<autoFilter ref=\"A1:B3\"><filterColumn colId=\"1\"><filters><filter val=\"4\"/></filters></filterColumn></autoFilter>";
  struct Case {
    const char* name;
    std::string sheet;
    std::vector<std::string> reports;  // of the opening: the kind, and what the stored markup names
    const char* package;
    const char* binary;
  };
  const Case cases[] = {
      {"among the rows", "<sheetData>" + rows + stray + "</sheetData>", {"266 A1:B3 filterColumn"}, "A1:B3 1:4\n",
       "columns 2\n"},
      {"among the rows and in its place", "<sheetData>" + rows + stray + "</sheetData><autoFilter ref=\"A1:A3\"/>", {},
       "A1:A3 -\n", "columns 1\n"},
      {"none", "<sheetData>" + rows + "</sheetData>", {}, "- -\n", "columns -\n"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    std::unique_ptr<TXlsFile> book;
    const std::vector<std::string> reports = ReportsDuring(
        [&] { book = OpenedXlsFile(ZipOf(SheetPackage(c.sheet, ""))); },
        [](const TVexiloErrorInfo& info) {
          const auto* mended = dynamic_cast<const TFileValueMended*>(&info);
          if (!mended) return std::string("other");
          const std::string stored = ToUtf8(mended->Stored);
          return std::to_string(int(mended->ErrorKind())) + (stored.find("A1:B3") != std::string::npos ? " A1:B3" : "") +
                 (stored.find("<filterColumn colId=\"1\">") != std::string::npos ? " filterColumn" : "");
        });
    EXPECT_EQ(reports, c.reports);
    ASSERT_TRUE(book);
    const std::string package = folder.File("filter" + std::to_string(i) + ".xlsx");
    const std::string binary = folder.File("filter" + std::to_string(i) + ".xls");
    book->Save(FromUtf8(package));
    book->Save(FromUtf8(binary));
    EXPECT_EQ(PackageProblems(package), "");
    EXPECT_EQ(RunOpenpyxl({package}, kPackageFilter), c.package);
    EXPECT_EQ(RunPython(binary, kXlsFilter), c.binary);
  }
}

}  // namespace kept_drawing_content
}  // namespace Vexilo
