// Drawing content that a save used to drop without a word, in the same format and in the other:
// a picture of no height, a VML line, a filter a writer put among the rows, a binary file's picture
// that is only a link to its file, OBJ records that stand without drawing records, a second drawing
// tree of a sheet and the arrowheads of lines. Each is checked in the saved file by an independent
// reader; what a format cannot hold is reported.
#include <gtest/gtest.h>

#include <algorithm>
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
names = package.namelist()
rels = {r.get('Id'): r for r in ET.fromstring(package.read('xl/drawings/_rels/drawing1.xml.rels'))} \
    if 'xl/drawings/_rels/drawing1.xml.rels' in names else {}
for anchor in ET.fromstring(package.read('xl/drawings/drawing1.xml')):
    ext = anchor.find(X + 'ext')
    words = [anchor.tag[len(X):], '%sx%s' % (ext.get('cx'), ext.get('cy')) if ext is not None else '-']
    for blip in anchor.iter(A + 'blip'):
        if blip.get(R + 'embed'):
            target = posixpath.normpath(posixpath.join('xl/drawings', rels[blip.get(R + 'embed')].get('Target')))
            words.append('embed' if target in names else 'embed-missing')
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

// A sheet's VML drawing holding a line (as some writers draw one) beside the layout: from the
// bottom left of its box to the top right, red, 2pt.
const std::string kVmlLine =
    "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
    "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/>"
    "</o:shapelayout><v:line id=\"_x0000_s1025\" o:spid=\"_x0000_s1025\" from=\"20pt,60pt\" to=\"120pt,20pt\" "
    "strokecolor=\"red\" strokeweight=\"2pt\"><x:ClientData ObjectType=\"LineA\"><x:Anchor>1, 0, 1, 0, 3, 0, 4, 0"
    "</x:Anchor></x:ClientData></v:line></xml>";

// The drawn elements of a package's VML drawings: "element from to" each, and how many shapes its
// drawing parts hold, after openpyxl opened it.
const char* const kVmlElements = R"py(
import zipfile
import xml.etree.ElementTree as ET
openpyxl.load_workbook(sys.argv[1])
package = zipfile.ZipFile(sys.argv[1])
for name in sorted(n for n in package.namelist() if n.endswith('.vml')):
    for e in ET.fromstring(package.read(name)):
        print(e.tag.split('}')[1], e.get('from') or '-', e.get('to') or '-')
print('drawing shapes', sum(package.read(n).count(b'<xdr:sp>') for n in package.namelist() if n.startswith('xl/drawings/drawing')))
)py";

// The lines of a binary file's first sheet: "shape type, flips, line colour and width, the cell
// anchor's columns and rows" per shape with a line.
const std::string kXlsLines = kXlsRecordsImport + R"py(
import xlrd
xlrd.open_workbook(sys.argv[1])
for level, records in xls.shapes(xls.drawing(xls.records(sys.argv[1]), 1)):
    sp = [(pre, body) for pre, rid, body in records if rid == 0xF00A]
    opt = [xls.options(body, pre >> 4) for pre, rid, body in records if rid == 0xF00B]
    anchor = [struct.unpack_from('<8H', body, 2) for pre, rid, body in records if rid == 0xF010]
    if not sp or not opt or 0x1C0 not in opt[0]: continue
    flags = struct.unpack_from('<I', sp[0][1], 4)[0]
    a = anchor[0]
    print('type', sp[0][0] >> 4, 'flipH' if flags & 0x40 else '-', 'flipV' if flags & 0x80 else '-',
          '%06X' % opt[0][0x1C0], opt[0].get(0x1CB, '-'), 'cols %d-%d rows %d-%d' % (a[0], a[4], a[2], a[6]))
)py";

// A line of a sheet's VML drawing is the user's drawing: a package save writes it back into the
// VML drawing as read (with the layout); a binary save draws it as a line of the sheet's drawing
// at its anchor, running the way its points go, in its colour and weight, for that save only (a
// package save afterwards has the VML line alone). Nothing is reported left out.
TEST(KeptDrawingContent, AVmlLineIsKeptInBothFormats) {
  InitializeEngine();
  TTempFolder folder;
  auto book = OpenedXlsFile(ZipOf(SheetPackage(
      "<sheetData/><legacyDrawing r:id=\"rIdV\"/>",
      "<Relationship Id=\"rIdV\" Type=\"" + kRelTypes + "vmlDrawing\" Target=\"../drawings/vmlDrawing1.vml\"/>",
      {{"xl/drawings/vmlDrawing1.vml", kVmlLine}},
      "<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>")));
  const std::string vml = "shapelayout - -\nline 20pt,60pt 120pt,20pt\ndrawing shapes 0\n";
  const std::string package = folder.File("line.xlsx"), binary = folder.File("line.xls"), again = folder.File("again.xlsx");
  EXPECT_EQ(ObjectsLeftOutDuring([&] { book->Save(FromUtf8(package)); }), std::vector<std::string>{});
  EXPECT_EQ(PackageProblems(package), "");
  EXPECT_EQ(RunOpenpyxl({package}, kVmlElements), vml);
  EXPECT_EQ(ObjectsLeftOutDuring([&] { book->Save(FromUtf8(binary)); }), std::vector<std::string>{});
  EXPECT_EQ(RunPython(binary, kXlsLines), "type 20 - flipV 0000FF 25400 cols 1-3 rows 1-4\n");
  book->Save(FromUtf8(again));
  EXPECT_EQ(RunOpenpyxl({again}, kVmlElements), vml) << "the binary save's line is gone again";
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

// The pictures of the property tables in the drawing records of a binary file's section cleared
// (the picture number 0x104 set to 0, as a file that holds no picture for the shape has it).
void ClearPictureNumbers(TRecordList& section) {
  ForEachDrawingRecord(section, [](Bytes& body, size_t at, uint16_t instance, uint16_t type, size_t size) {
    for (size_t p = 0; type == 0xF00B && p < size_t(instance >> 4) && p * 6 + 6 <= size; ++p) {
      const size_t entry = at + 8 + p * 6;
      if ((body[entry] | (body[entry + 1] & 0x3F) << 8) == 0x104) std::fill_n(body.begin() + ptrdiff_t(entry + 2), 4, 0);
    }
  });
}

// The pictures of a binary file's first sheet: "number file flags" each (the picture number 0
// for none).
const std::string kXlsPictures = kXlsRecordsImport + R"py(
import xlrd
xlrd.open_workbook(sys.argv[1])
for level, records in xls.shapes(xls.drawing(xls.records(sys.argv[1]), 1)):
    for pre, rid, body in records:
        if rid != 0xF00B: continue
        o = xls.options(body, pre >> 4)
        if 0x105 in o or 0x104 in o: print(o.get(0x104, '-'), xls.text(o.get(0x105, b'')), o.get(0x106, 0))
)py";

// A binary file's picture that is only a link to its file (the file holds no picture for it)
// arrives in a package as its link alone (r:link to an external relationship, no r:embed), as a
// picture linked to its file with its picture keeps its link, and is not reported; from that
// package the picture comes back to a binary file still linked.
TEST(KeptDrawingContent, ABinaryFilesPictureThatIsOnlyALinkArrivesInAPackageAsTheLink) {
  InitializeEngine();
  TTempFolder folder;
  auto book = OpenedXlsFile(PackageWithDrawing(
      TwoCellAnchorAt(1, PictureElement(2, "<a:blip r:link=\"rIdFile\"/>")),
      "<Relationship Id=\"rIdFile\" Type=\"" + kRelTypes + "image\" Target=\"pildid/valge.bmp\" TargetMode=\"External\"/>"));
  const std::string withPicture = folder.File("placeholder.xls");
  book->Save(FromUtf8(withPicture));
  TXlsRecordFixture fixture(withPicture);
  ClearPictureNumbers(fixture.Sections.at(1));
  const std::string linkOnly = folder.File("link.xls");
  fixture.Write(linkOnly);
  EXPECT_EQ(RunPython(linkOnly, kXlsPictures), "0 pildid/valge.bmp 13\n");

  auto binary = OpenedXlsFile(ReadBytesFile(linkOnly));
  const std::string package = folder.File("link.xlsx");
  EXPECT_EQ(ObjectsLeftOutDuring([&] { binary->Save(FromUtf8(package)); }), std::vector<std::string>{});
  EXPECT_EQ(PackageProblems(package), "");
  EXPECT_EQ(RunOpenpyxl({package}, kDrawingAnchors), "twoCellAnchor - link=pildid/valge.bmp Pilt\n");
  const std::string back = folder.File("link_back.xls");
  OpenedXlsFile(ReadBytesFile(package))->Save(FromUtf8(back));
  EXPECT_EQ(RunPython(back, kXlsPictures).substr(1), " pildid/valge.bmp 13\n");
}

// An OBJ body of the object type and id: its common data (printed, locked) and its end.
Bytes ObjBody(uint16_t type, uint16_t id) { return Words({0x15, 0x12, type, id, 0x6011}) + Bytes(12, 0) + Words({0, 0}); }

// The OBJ and drawing records of a binary file's first sheet: "OBJ types | drawing records".
const std::string kXlsObjRecords = kXlsRecordsImport + R"py(
import xlrd
xlrd.open_workbook(sys.argv[1])
recs = [r for r in xls.records(sys.argv[1]) if r.sheet == 1]
print(' '.join(str(struct.unpack_from('<H', r.body, 4)[0]) for r in recs if r.id == xls.OBJ), '|',
      sum(1 for r in recs if r.id == xls.MSODRAWING))
)py";

// Lines and rectangles that a writer made of OBJ records alone, without drawing records: a binary
// save keeps them as read; a package, whose drawing part has nothing to show them by, leaves them
// out and says so.
TEST(KeptDrawingContent, ObjRecordsWithoutDrawingRecordsAreReportedByAPackageSave) {
  InitializeEngine();
  TTempFolder folder;
  TXlsRecordFixture fixture(folder.File(""), 1);
  fixture.InsertBefore(1, 0x023E, {{0x5D, ObjBody(1, 1)}, {0x5D, ObjBody(2, 2)}, {0x5D, ObjBody(2, 3)}});
  const std::string original = folder.File("objs.xls");
  fixture.Write(original);
  EXPECT_EQ(RunPython(original, kXlsObjRecords), "1 2 2 | 0\n");
  auto book = OpenedXlsFile(ReadBytesFile(original));
  const std::string binary = folder.File("objs_again.xls"), package = folder.File("objs.xlsx");
  EXPECT_EQ(ObjectsLeftOutDuring([&] { book->Save(FromUtf8(binary)); }), std::vector<std::string>{});
  EXPECT_EQ(RunPython(binary, kXlsObjRecords), "1 2 2 | 0\n");
  EXPECT_EQ(ObjectsLeftOutDuring([&] { book->Save(FromUtf8(package)); }), std::vector<std::string>{"273 Sheet1 3"});
  EXPECT_EQ(PackageProblems(package), "");
  EXPECT_EQ(RunOpenpyxl({package}, "print(openpyxl.load_workbook(sys.argv[1]).sheetnames)\n"), "['Sheet1']\n");
}

// The lines of a package's first drawing: "head tail" per line, each end "type/w/len" or "-".
const char* const kLineEnds = R"py(
import zipfile
import xml.etree.ElementTree as ET
A = '{http://schemas.openxmlformats.org/drawingml/2006/main}'
openpyxl.load_workbook(sys.argv[1])
for line in ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('xl/drawings/drawing1.xml')).iter(A + 'ln'):
    ends = [line.find(A + name) for name in ('headEnd', 'tailEnd')]
    print(' '.join('%s/%s/%s' % (e.get('type'), e.get('w'), e.get('len')) if e is not None else '-' for e in ends))
)py";

// A binary file's lines carry their arrowheads into a package (a:headEnd and a:tailEnd with their
// widths and lengths); the lines of a second drawing tree of the sheet, as a file may hold one,
// arrive too rather than go without a word.
TEST(KeptDrawingContent, LinesOfABinaryFileArriveInAPackageWithTheirArrowsAndFromEveryDrawingTree) {
  InitializeEngine();
  TTempFolder folder;
  auto book = OpenedXlsFile(PackageWithDrawing(
      TwoCellAnchorAt(1, LineElement(2, "<a:headEnd type=\"oval\" w=\"sm\" len=\"lg\"/><a:tailEnd type=\"triangle\"/>")) +
      TwoCellAnchorAt(5, LineElement(3, "<a:tailEnd type=\"stealth\" w=\"lg\" len=\"sm\"/>")) +
      TwoCellAnchorAt(9, LineElement(4, ""))));
  const std::string binary = folder.File("arrows.xls");
  book->Save(FromUtf8(binary));
  struct Case {
    const char* name;
    bool secondTree;  // the sheet's drawing records written twice: a second tree with the same lines
    const char* ends;
  };
  const Case cases[] = {
      {"one tree", false, "oval/sm/lg triangle/med/med\n- stealth/lg/sm\n- -\n"},
      {"two trees", true, "oval/sm/lg triangle/med/med\n- stealth/lg/sm\n- -\noval/sm/lg triangle/med/med\n- stealth/lg/sm\n- -\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string xls = binary;
    if (c.secondTree) {
      TXlsRecordFixture fixture(binary);
      TRecordList& sheet = fixture.Sections.at(1);
      TRecordList drawing;
      for (const auto& record : sheet)
        if (record.first == 0xEC || record.first == 0x5D) drawing.push_back(record);
      fixture.InsertBefore(1, 0x023E, drawing);
      xls = folder.File("two_trees.xls");
      fixture.Write(xls);
    }
    auto read = OpenedXlsFile(ReadBytesFile(xls));
    const std::string package = folder.File(std::string(c.name) + ".xlsx");
    EXPECT_EQ(ObjectsLeftOutDuring([&] { read->Save(FromUtf8(package)); }), std::vector<std::string>{});
    EXPECT_EQ(PackageProblems(package), "");
    EXPECT_EQ(RunOpenpyxl({package}, kLineEnds), c.ends);
  }
}

// A shape of a binary file without a property table (some writers leave it out) has nothing a
// drawing part's frame is written from: a package save leaves it out and says so, rather than
// writing an anchor that holds no shape, and the shapes beside it arrive.
TEST(KeptDrawingContent, AShapeWithoutAPropertyTableIsReportedByAPackageSave) {
  InitializeEngine();
  TTempFolder folder;
  auto book = OpenedXlsFile(PackageWithDrawing(TwoCellAnchorAt(1, LineElement(2, "")) + TwoCellAnchorAt(5, LineElement(3, ""))));
  const std::string binary = folder.File("tables.xls");
  book->Save(FromUtf8(binary));
  TXlsRecordFixture fixture(binary);
  // The first shape's table becomes a record no reader knows, of the same size.
  bool changed = false;
  ForEachDrawingRecord(fixture.Sections.at(1), [&](Bytes& body, size_t at, uint16_t, uint16_t type, size_t) {
    if (type != 0xF00B || changed) return;
    body[at + 2] = 0xFF, body[at + 3] = 0xF1;
    changed = true;
  });
  ASSERT_TRUE(changed);
  const std::string withoutTable = folder.File("without_table.xls");
  fixture.Write(withoutTable);
  auto read = OpenedXlsFile(ReadBytesFile(withoutTable));
  const std::string package = folder.File("without_table.xlsx");
  EXPECT_EQ(ObjectsLeftOutDuring([&] { read->Save(FromUtf8(package)); }), std::vector<std::string>{"273 A 1"});
  EXPECT_EQ(PackageProblems(package), "");
  EXPECT_EQ(RunOpenpyxl({package}, kDrawingAnchors), "twoCellAnchor - Joon 3\n");
}

}  // namespace kept_drawing_content
}  // namespace Vexilo
