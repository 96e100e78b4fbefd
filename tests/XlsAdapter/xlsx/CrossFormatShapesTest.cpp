// Shapes through a save in the other file format: outlines and fills in the automatic and other
// system colours of a binary file stay drawn (and keep their arrowheads), shapes without an outline
// stay without one. Each save is read back by an independent reader of its format.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/facade/XlsRecordFixture.h"
#include "support/XlsRecordsScript.h"
#include "XlsAdapter/xlsx/DrawingPartFixtures.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace cross_format_shapes {

using namespace Testing;
using namespace testing;

const std::string kXdr = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
const std::string kA = "http://schemas.openxmlformats.org/drawingml/2006/main";

const std::string kTransform = "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"952500\" cy=\"476250\"/></a:xfrm>";

// A shape of the geometry given with the fill and outline markup given; a text box when txBox.
std::string ShapeElement(int id, const std::string& geometry, const std::string& fillAndLine, bool txBox = false) {
  return "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"" + std::to_string(id) + "\" name=\"Kujund " +
         std::to_string(id) + "\"/><xdr:cNvSpPr" + (txBox ? " txBox=\"1\"" : "") + "/></xdr:nvSpPr><xdr:spPr>" + kTransform +
         geometry + fillAndLine + "</xdr:spPr><xdr:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>Tekst</a:t></a:r></a:p>"
         "</xdr:txBody></xdr:sp>";
}

std::string Preset(const char* name) { return std::string("<a:prstGeom prst=\"") + name + "\"><a:avLst/></a:prstGeom>"; }

const std::string kRedLine = "<a:ln w=\"19050\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>";
const std::string kBlueFill = "<a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill>";

// A line with arrowheads at both ends.
std::string ArrowLine(int id) {
  return "<xdr:cxnSp macro=\"\"><xdr:nvCxnSpPr><xdr:cNvPr id=\"" + std::to_string(id) + "\" name=\"Joon\"/><xdr:cNvCxnSpPr/>"
         "</xdr:nvCxnSpPr><xdr:spPr>" + kTransform + Preset("line") + kRedLine +
         "<a:headEnd type=\"oval\"/><a:tailEnd type=\"triangle\"/></a:ln></xdr:spPr></xdr:cxnSp>";
}

TBytes PackageWithDrawing(const std::string& anchors) {
  return ZipOf(DrawingPackage("<xdr:wsDr xmlns:xdr=\"" + kXdr + "\" xmlns:a=\"" + kA + "\">" + anchors + "</xdr:wsDr>", ""));
}

// Sets the property of every property table of the section's drawing records to the value.
void SetEveryProperty(TRecordList& section, uint16_t property, uint32_t value) {
  ForEachDrawingRecord(section, [&](Bytes& body, size_t at, uint16_t instance, uint16_t type, size_t size) {
    for (size_t p = 0; type == 0xF00B && p < size_t(instance >> 4) && p * 6 + 6 <= size; ++p) {
      const size_t entry = at + 8 + p * 6;
      if ((body[entry] | (body[entry + 1] & 0x3F) << 8) != property) continue;
      for (int k = 0; k < 4; ++k) body[entry + 2 + size_t(k)] = uint8_t(value >> (8 * k));
    }
  });
}

// Each shape and line of a package's first drawing: geometry, outline colour ("none" without one,
// a system colour as name/last colour), fill colour, and the arrowheads of the outline.
const char* const kPackageOutlines = R"py(
import zipfile
import xml.etree.ElementTree as ET
X = '{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}'
A = '{http://schemas.openxmlformats.org/drawingml/2006/main}'
openpyxl.load_workbook(sys.argv[1])
def colour(fill):
    if fill is None:
        return 'none'
    c = fill[0]
    if c.tag == A + 'sysClr':
        return '%s/%s' % (c.get('val'), c.get('lastClr'))
    return c.get('val')
for shape in ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('xl/drawings/drawing1.xml')).iter():
    if shape.tag not in (X + 'sp', X + 'cxnSp'):
        continue
    pr = shape.find(X + 'spPr')
    ln = pr.find(A + 'ln')
    ends = [ln.find(A + e) if ln is not None else None for e in ('headEnd', 'tailEnd')]
    print(pr.find(A + 'prstGeom').get('prst'), colour(ln.find(A + 'solidFill') if ln is not None else None),
          colour(pr.find(A + 'solidFill')), ' '.join(e.get('type') if e is not None else '-' for e in ends))
)py";

// The outline of each property table of a binary file's first sheet: "on"/"off" by its line bit
// (with its use bit), "-" where the table leaves it unset, and its line colour in hexadecimal.
const std::string kXlsOutlines = kXlsRecordsImport + R"py(
xlrd.open_workbook(sys.argv[1])
for level, records in xls.shapes(xls.drawing(xls.records(sys.argv[1]), 1)):
    for pre, rid, body in records:
        if rid != 0xF00B:
            continue
        o = xls.options(body, pre >> 4)
        bits = o.get(0x1FF, 0)
        state = '-' if not bits & 0x80000 else ('on' if bits & 8 else 'off')
        print(state, '%08X' % o[0x1C0] if 0x1C0 in o else '-')
)py";

// A binary file draws the lines and outlines of the automatic colour (64, the window text) in black,
// with their arrowheads, and fills of the automatic colour (65) in white; the other system colours
// of its colour indexes and the palette's colours are followed too. The .xls is the engine's save
// of a package whose line and shape colours the test changes in the drawing records, as Excel 97-2003
// writes them; the package saved from it holds each colour (the system colours as such, with the
// colour they show), and a .xls saved from that package writes the same indexes again.
TEST(CrossFormatShapes, SystemAndPaletteColoursOfABinaryFileStayDrawnInAPackage) {
  InitializeEngine();
  TTempFolder folder;
  auto package = OpenedXlsFile(PackageWithDrawing(TwoCellAnchorAt(1, ArrowLine(2)) +
                                                  TwoCellAnchorAt(5, ShapeElement(3, Preset("rect"), kBlueFill + kRedLine + "</a:ln>"))));
  const std::string original = folder.File("colours.xls");
  package->Save(FromUtf8(original));
  struct Case {
    const char* name;
    uint32_t line, fill;
    const char* outlines;  // the package's line and shape
    const char* indexes;   // the outlines of the .xls saved from the package
  };
  const Case cases[] = {
      {"automatic", 0x08000040, 0x08000041,
       "line windowText/000000 window/FFFFFF oval triangle\nrect windowText/000000 window/FFFFFF - -\n",
       "on 08000040\non 08000040\n"},
      {"comment colours", 0x08000051, 0x08000050,
       "line infoText/000000 infoBk/FFFFE1 oval triangle\nrect infoText/000000 infoBk/FFFFE1 - -\n",
       "on 08000051\non 08000051\n"},
      // 70 less 56 is the Windows index of the highlight text colour, which has no index of its own.
      {"other system colour", 0x08000046, 0x08000046,
       "line highlightText/FFFFFF highlightText/FFFFFF oval triangle\nrect highlightText/FFFFFF highlightText/FFFFFF - -\n",
       "on 00FFFFFF\non 00FFFFFF\n"},
      // Palette entries 10 (red) and 12 (blue) of the default palette.
      {"palette", 0x0800000A, 0x0800000C, "line FF0000 0000FF oval triangle\nrect FF0000 0000FF - -\n",
       "on 000000FF\non 000000FF\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TXlsRecordFixture fixture(original);
    SetEveryProperty(fixture.Sections.at(1), 0x1C0, c.line);
    SetEveryProperty(fixture.Sections.at(1), 0x181, c.fill);
    std::string name = c.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    const std::string xls = folder.File(name + ".xls"), xlsx = folder.File(name + ".xlsx");
    fixture.Write(xls);
    auto book = OpenedXlsFile(ReadBytesFile(xls));
    EXPECT_EQ(ObjectsLeftOutDuring([&] { book->Save(FromUtf8(xlsx)); }), std::vector<std::string>{});
    EXPECT_EQ(PackageProblems(xlsx), "");
    EXPECT_EQ(RunOpenpyxl({xlsx}, kPackageOutlines), c.outlines);
    auto again = OpenedXlsFile(ReadBytesFile(xlsx));
    const std::string back = folder.File(name + "_back.xls");
    again->Save(FromUtf8(back));
    EXPECT_EQ(RunPython(back, kXlsOutlines), c.indexes);
  }
}

// A package's text box or shape without an outline (no a:ln, or one of no fill) has none in a binary
// file either: its property table says so, where a table that is silent about it draws the default
// black outline. A shape with an outline keeps it.
TEST(CrossFormatShapes, ShapesWithoutAnOutlineGetNoneInABinaryFile) {
  InitializeEngine();
  TTempFolder folder;
  auto book = OpenedXlsFile(PackageWithDrawing(
      TwoCellAnchorAt(1, ShapeElement(2, Preset("rect"), kBlueFill, true)) +
      TwoCellAnchorAt(5, ShapeElement(3, Preset("ellipse"), kBlueFill + "<a:ln><a:noFill/></a:ln>")) +
      TwoCellAnchorAt(9, ShapeElement(4, Preset("rect"), kBlueFill + kRedLine + "</a:ln>", true))));
  const std::string xls = folder.File("outlines.xls"), xlsx = folder.File("outlines.xlsx");
  book->Save(FromUtf8(xls));
  EXPECT_EQ(RunPython(xls, kXlsOutlines), "off 00000000\noff 00000000\non 000000FF\n");
  auto binary = OpenedXlsFile(ReadBytesFile(xls));
  binary->Save(FromUtf8(xlsx));
  EXPECT_EQ(RunOpenpyxl({xlsx}, kPackageOutlines), "rect none 0000FF - -\nellipse none 0000FF - -\nrect FF0000 0000FF - -\n");
}

}  // namespace cross_format_shapes
}  // namespace Vexilo
