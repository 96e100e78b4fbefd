// Shapes through a save in the other file format: outlines and fills in the automatic and other
// system colours of a binary file stay drawn (and keep their arrowheads), shapes without an outline
// stay without one. Each save is read back by an independent reader of its format.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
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

// One property of a table: its id word (with the complex bit), its value and its complex data.
struct TTableEntry {
  uint16_t id;
  uint32_t value;
  Bytes complex;
};

// Rewrites property tables of a binary file's sheet section: edit(shape record body offset, entries)
// is called for each table with the entries of the table and the place of its shape record (whose
// type it may change), the table is written again in property order, and the containers around it
// grow or shrink with it. Tables are rewritten from the last, so the places of earlier ones hold.
void EditTables(TRecordList& section, const std::function<void(Bytes& record, size_t shapeAt, std::vector<TTableEntry>&)>& edit) {
  struct Place {
    size_t record, at, global;
  };
  std::vector<Place> containers, tables, shapes;
  size_t base = 0;
  for (size_t r = 0; r < section.size(); ++r) {
    if (section[r].first != 0xEC) continue;
    Bytes& body = section[r].second;
    const std::function<void(size_t, size_t)> walk = [&](size_t at, size_t end) {
      while (at + 8 <= end) {
        const uint16_t instance = uint16_t(body[at] | body[at + 1] << 8), type = uint16_t(body[at + 2] | body[at + 3] << 8);
        const size_t size = size_t(body[at + 4] | body[at + 5] << 8 | body[at + 6] << 16 | body[at + 7] << 24);
        if ((instance & 0xF) == 0xF) {
          containers.push_back({r, at, base + at});
          walk(at + 8, std::min(end, at + 8 + size));
        } else if (type == 0xF00A) {
          shapes.push_back({r, at, base + at});
        } else if (type == 0xF00B && !shapes.empty()) {
          tables.push_back({r, at, base + at});
        }
        at = std::min(end, at + 8 + size);
      }
    };
    walk(0, body.size());
    base += body.size();
  }
  for (size_t t = tables.size(); t-- > 0;) {
    const Place& table = tables[t];
    Place shape = shapes.front();
    for (const Place& candidate : shapes)
      if (candidate.global < table.global) shape = candidate;
    Bytes& body = section[table.record].second;
    const size_t at = table.at;
    const size_t count = size_t(body[at] | body[at + 1] << 8) >> 4;
    const size_t oldSize = size_t(body[at + 4] | body[at + 5] << 8 | body[at + 6] << 16 | body[at + 7] << 24);
    std::vector<TTableEntry> entries;
    size_t extra = at + 8 + count * 6;
    for (size_t i = 0; i < count; ++i) {
      const size_t e = at + 8 + i * 6;
      TTableEntry entry{uint16_t(body[e] | body[e + 1] << 8),
                        uint32_t(body[e + 2] | body[e + 3] << 8 | body[e + 4] << 16 | uint32_t(body[e + 5]) << 24), {}};
      if (entry.id & 0x8000) {
        entry.complex.assign(body.begin() + std::ptrdiff_t(extra), body.begin() + std::ptrdiff_t(extra + entry.value));
        extra += entry.value;
      }
      entries.push_back(std::move(entry));
    }
    edit(section[shape.record].second, shape.at, entries);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TTableEntry& a, const TTableEntry& b) { return (a.id & 0x3FFF) < (b.id & 0x3FFF); });
    Bytes made, data;
    for (const TTableEntry& entry : entries) {
      made.insert(made.end(), {uint8_t(entry.id), uint8_t(entry.id >> 8), uint8_t(entry.value), uint8_t(entry.value >> 8),
                               uint8_t(entry.value >> 16), uint8_t(entry.value >> 24)});
      data.insert(data.end(), entry.complex.begin(), entry.complex.end());
    }
    made.insert(made.end(), data.begin(), data.end());
    const std::ptrdiff_t delta = std::ptrdiff_t(made.size()) - std::ptrdiff_t(oldSize);
    body.erase(body.begin() + std::ptrdiff_t(at + 8), body.begin() + std::ptrdiff_t(at + 8 + oldSize));
    body.insert(body.begin() + std::ptrdiff_t(at + 8), made.begin(), made.end());
    const uint16_t instance = uint16_t(entries.size() << 4 | 3);
    body[at] = uint8_t(instance);
    body[at + 1] = uint8_t(instance >> 8);
    const auto setSize = [](Bytes& bytes, size_t header, size_t size) {
      for (int k = 0; k < 4; ++k) bytes[header + 4 + size_t(k)] = uint8_t(size >> (8 * k));
    };
    setSize(body, at, made.size());
    for (const Place& container : containers) {
      Bytes& holder = section[container.record].second;
      const size_t size = size_t(holder[container.at + 4] | holder[container.at + 5] << 8 | holder[container.at + 6] << 16 |
                                 holder[container.at + 7] << 24);
      if (container.global + 8 <= table.global && table.global < container.global + 8 + size)
        setSize(holder, container.at, size_t(std::ptrdiff_t(size) + delta));
    }
  }
}

// The outline of each shape and line of a package's first drawing: geometry, then its line's width,
// colour and arrowheads, or "none" without a line.
const char* const kPackageLines = R"py(
import zipfile
import xml.etree.ElementTree as ET
X = '{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}'
A = '{http://schemas.openxmlformats.org/drawingml/2006/main}'
openpyxl.load_workbook(sys.argv[1])
for shape in ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('xl/drawings/drawing1.xml')).iter():
    if shape.tag not in (X + 'sp', X + 'cxnSp'):
        continue
    pr = shape.find(X + 'spPr')
    ln = pr.find(A + 'ln')
    fill = ln.find(A + 'solidFill') if ln is not None else None
    if fill is None:
        print(pr.find(A + 'prstGeom').get('prst'), 'none')
        continue
    ends = [ln.find(A + e) for e in ('headEnd', 'tailEnd')]
    print(pr.find(A + 'prstGeom').get('prst'), ln.get('w'), fill[0].get('val'),
          ' '.join(e.get('type') if e is not None else '-' for e in ends))
)py";

// A binary file's line, arrow and rectangle whose property tables say nothing of their line (no
// line booleans, colour or width, as Excel 97-2003 leaves them for a line of the default look) are
// drawn with the default line: black, 0.75 pt, with the arrowheads the tables name. A shape whose
// table turns its line off keeps none. The package is read back by openpyxl and the drawing part
// checked with xmllint; nothing is reported.
TEST(CrossFormatShapes, LinesOnByTheDefaultsOfABinaryFileStayDrawnInAPackage) {
  InitializeEngine();
  TTempFolder folder;
  auto package = OpenedXlsFile(PackageWithDrawing(
      TwoCellAnchorAt(1, ArrowLine(2)) + TwoCellAnchorAt(5, ShapeElement(3, Preset("rect"), kBlueFill + kRedLine + "</a:ln>")) +
      TwoCellAnchorAt(9, ShapeElement(4, Preset("ellipse"), kBlueFill + "<a:ln><a:noFill/></a:ln>"))));
  const std::string carrier = folder.File("carrier.xls");
  package->Save(FromUtf8(carrier));
  TXlsRecordFixture fixture(carrier);
  EditTables(fixture.Sections.at(1), [](Bytes&, size_t, std::vector<TTableEntry>& entries) {
    const auto lineOn = [](const TTableEntry& e) { return (e.id & 0x3FFF) == 0x1FF && (e.value & 0x80008) == 0x80008; };
    if (std::none_of(entries.begin(), entries.end(), lineOn)) return;
    std::erase_if(entries, [](const TTableEntry& e) {
      const int id = e.id & 0x3FFF;
      return id == 0x1C0 || id == 0x1C1 || id == 0x1CB || id == 0x1CE || id == 0x1FF;
    });
  });
  const std::string xls = folder.File("defaults.xls"), xlsx = folder.File("defaults.xlsx");
  fixture.Write(xls);
  ASSERT_EQ(RunPython(xls, kXlsOutlines), "- -\n- -\noff 00000000\n");
  auto binary = OpenedXlsFile(ReadBytesFile(xls));
  EXPECT_EQ(ReportsDuring([&] { binary->Save(FromUtf8(xlsx)); }, [](const TVexiloErrorInfo&) { return std::string("report"); }),
            std::vector<std::string>{});
  EXPECT_EQ(PackageProblems(xlsx), "");
  EXPECT_EQ(RunOpenpyxl({xlsx}, kPackageLines), "line 9525 000000 oval triangle\nrect 9525 000000 - -\nellipse none\n");
  // LibreOffice draws the lines of the package as it draws those of the binary file: in the same
  // colour, with the same arrowheads (a line of the binary file's default width is its own
  // hairline, 9360 EMU, where the package says 0.75 pt).
  std::vector<std::string> drawn;
  for (const std::string& file : {xls, xlsx}) {
    const std::string out = folder.File(file == xls ? "lo-xls" : "lo-xlsx");
    RunCommand("soffice -env:UserInstallation=file://" + folder.File("lo-profile") +
               " --headless --convert-to xlsx --outdir '" + out + "' '" + file + "' >/dev/null 2>&1");
    drawn.push_back(RunOpenpyxl({out + "/defaults.xlsx"}, kPackageLines));
  }
  EXPECT_EQ(drawn[0], "line 9360 000000 oval triangle\nrect 9360 000000 - -\nellipse none\n");
  EXPECT_EQ(drawn[1], "line 9525 000000 oval triangle\nrect 9525 000000 - -\nellipse none\n");
}

// Little-endian words of an array property (count, allocated count, element size, elements).
Bytes Words16(std::initializer_list<uint16_t> words) {
  Bytes out;
  for (const uint16_t word : words) {
    out.push_back(uint8_t(word));
    out.push_back(uint8_t(word >> 8));
  }
  return out;
}

// Makes the first shape of a binary file's sheet section that is no group a freeform of the shape
// type given: its property table gets the geometry rectangle (0..right, 0..bottom), the vertices
// and the segment info, whose sizes count the arrays' 6-byte headers unless told otherwise.
void MakeFreeform(TRecordList& section, const Bytes& vertices, const Bytes& segments, uint32_t right, uint32_t bottom,
                  uint16_t shapeType = 0, bool sizesWithHeaders = true) {
  bool made = false;
  std::vector<std::pair<Bytes*, size_t>> candidates;
  EditTables(section, [&](Bytes& record, size_t shapeAt, std::vector<TTableEntry>&) {
    if (!(record[shapeAt + 12] & 0x05)) candidates.emplace_back(&record, shapeAt);  // not a group or the patriarch
  });
  ASSERT_FALSE(candidates.empty());
  const auto [first, firstAt] = candidates.back();  // the tables were visited from the last
  EditTables(section, [&](Bytes& record, size_t shapeAt, std::vector<TTableEntry>& entries) {
    if (made || &record != first || shapeAt != firstAt) return;
    made = true;
    const uint16_t word = uint16_t(2 | shapeType << 4);  // version 2, the shape type
    record[shapeAt] = uint8_t(word);
    record[shapeAt + 1] = uint8_t(word >> 8);
    entries.push_back({0x140, 0, {}});
    entries.push_back({0x141, 0, {}});
    entries.push_back({0x142, right, {}});
    entries.push_back({0x143, bottom, {}});
    const uint32_t header = sizesWithHeaders ? 0 : 6;
    entries.push_back({0x8145, uint32_t(vertices.size()) - header, vertices});
    entries.push_back({0x8146, uint32_t(segments.size()) - header, segments});
  });
}

// The custom geometry of each shape of a package's first drawing, a path each: its space, then its
// commands with their points; a preset's name for a shape without one.
const char* const kPackagePaths = R"py(
import zipfile
import xml.etree.ElementTree as ET
X = '{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}'
A = '{http://schemas.openxmlformats.org/drawingml/2006/main}'
openpyxl.load_workbook(sys.argv[1])
letters = {'moveTo': 'M', 'lnTo': 'L', 'cubicBezTo': 'C', 'quadBezTo': 'Q', 'arcTo': 'A', 'close': 'Z'}
for shape in ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('xl/drawings/drawing1.xml')).iter(X + 'sp'):
    pr = shape.find(X + 'spPr')
    if pr.find(A + 'custGeom') is None:
        print(pr.find(A + 'prstGeom').get('prst'))
        continue
    for path in pr.find(A + 'custGeom').find(A + 'pathLst'):
        words = [path.get('w') + 'x' + path.get('h') + ':']
        for command in path:
            words.append(letters[command.tag[len(A):]])
            words.extend(p.get('x') + ',' + p.get('y') for p in command.findall(A + 'pt'))
        print(' '.join(words))
)py";

// The type of each shape of a binary file's first sheet that is no group, its geometry rectangle
// and its vertices and segment info in hexadecimal.
const std::string kXlsPaths = kXlsRecordsImport + R"py(
xlrd.open_workbook(sys.argv[1])
import olefile
assert olefile.isOleFile(sys.argv[1])
for level, records in xls.shapes(xls.drawing(xls.records(sys.argv[1]), 1)):
    kind = None
    for pre, rid, body in records:
        if rid == 0xF00A and not body[4] & 5:
            kind = pre >> 4
        if rid == 0xF00B and kind is not None:
            o = xls.options(body, pre >> 4)
            print(kind, [o.get(p) for p in (0x140, 0x141, 0x142, 0x143)],
                  o[0x145].hex() if 0x145 in o else '-', o[0x146].hex() if 0x146 in o else '-')
)py";

// A freeform of a binary file (a triangle, closed, and an open cubic curve, in a space of 2000 by
// 1000, as Excel 97-2003 writes one: a segment entry per line or curve) becomes a custom geometry of
// two paths in a package, and a binary file saved from that package holds the same vertices and
// segments again.
TEST(CrossFormatShapes, FreeformOfABinaryFileKeepsItsPathThroughAPackage) {
  InitializeEngine();
  TTempFolder folder;
  auto package = OpenedXlsFile(PackageWithDrawing(TwoCellAnchorAt(1, ShapeElement(2, Preset("rect"), kBlueFill))));
  const std::string carrier = folder.File("carrier.xls");
  package->Save(FromUtf8(carrier));
  const Bytes vertices = Words16({7, 7, 0xFFF0, 0, 1000, 1000, 0, 2000, 1000, 0, 500, 500, 0, 1500, 1000, 2000, 500});
  const Bytes segments = Words16({8, 8, 2, 0x4000, 0x0001, 0x0001, 0x6001, 0x8000, 0x4000, 0x2001, 0x8000});
  TXlsRecordFixture fixture(carrier);
  MakeFreeform(fixture.Sections.at(1), vertices, segments, 2000, 1000);
  const std::string xls = folder.File("freeform.xls"), xlsx = folder.File("freeform.xlsx"), back = folder.File("back.xls");
  fixture.Write(xls);
  const std::string expectedRecords =
      "0 [0, 0, 2000, 1000] 07000700f0ff0000e803e8030000d007e8030000f401f4010000dc05e803d007f401 "
      "08000800020000400100010001600080004001200080\n";
  ASSERT_EQ(RunPython(xls, kXlsPaths), expectedRecords);
  auto binary = OpenedXlsFile(ReadBytesFile(xls));
  EXPECT_EQ(ObjectsLeftOutDuring([&] { binary->Save(FromUtf8(xlsx)); }), std::vector<std::string>{});
  EXPECT_EQ(PackageProblems(xlsx), "");
  EXPECT_EQ(RunOpenpyxl({xlsx}, kPackagePaths),
            "2000x1000: M 0,1000 L 1000,0 L 2000,1000 Z\n2000x1000: M 0,500 C 500,0 1500,1000 2000,500\n");
  auto again = OpenedXlsFile(ReadBytesFile(xlsx));
  EXPECT_EQ(ObjectsLeftOutDuring([&] { again->Save(FromUtf8(back)); }), std::vector<std::string>{});
  EXPECT_EQ(RunPython(back, kXlsPaths), expectedRecords);
}

// A freeform as LibreOffice writes it into a .xls: shape type 0x0FFF rather than 0, an empty
// geometry rectangle (all four sides 0), the vertices as 32-bit points and both arrays' sizes
// without their headers (a triangle: move, two lines, close, end). The package draws its path in
// the vertices' bounds, unreported, and a .xls saved from the package holds it as a freeform. The
// .xls LibreOffice writes of that package is drawn with the path LibreOffice draws from it.
TEST(CrossFormatShapes, FreeformOfAnotherProgramIsDrawnByItsPathWhateverItsShapeType) {
  InitializeEngine();
  TTempFolder folder;
  auto package = OpenedXlsFile(PackageWithDrawing(TwoCellAnchorAt(1, ShapeElement(2, Preset("rect"), kBlueFill))));
  const std::string carrier = folder.File("carrier.xls");
  package->Save(FromUtf8(carrier));
  const Bytes vertices = Words16({3, 3, 8, 0, 0, 1000, 0, 1000, 0, 0, 0, 2000, 0, 1000, 0});
  const Bytes segments = Words16({4, 4, 2, 0x4000, 0x0002, 0x6001, 0x8000});
  TXlsRecordFixture fixture(carrier);
  MakeFreeform(fixture.Sections.at(1), vertices, segments, 0, 0, 0x0FFF, false);
  const std::string xls = folder.File("other.xls"), xlsx = folder.File("other.xlsx"), back = folder.File("back.xls");
  fixture.Write(xls);
  ASSERT_EQ(RunPython(xls, kXlsPaths),
            "4095 [0, 0, 0, 0] 03000300080000000000e8030000e803000000000000d0070000e8030000 0400040002000040020001600080\n");
  auto binary = OpenedXlsFile(ReadBytesFile(xls));
  EXPECT_EQ(ObjectsLeftOutDuring([&] { binary->Save(FromUtf8(xlsx)); }), std::vector<std::string>{});
  EXPECT_EQ(PackageProblems(xlsx), "");
  EXPECT_EQ(RunOpenpyxl({xlsx}, kPackagePaths), "2000x1000: M 0,1000 L 1000,0 L 2000,1000 Z\n");
  // The freeform as LibreOffice itself writes it, its .xls of the package (shape type 0x0FFF, 32-bit
  // vertices): the engine's package draws the path LibreOffice draws from that file.
  const std::string lo = folder.File("lo"), loPackage = folder.File("lo-package");
  const auto convert = [&](const std::string& file, const char* to, const std::string& out) {
    RunCommand("soffice -env:UserInstallation=file://" + folder.File("lo-profile") + " --headless --convert-to " + to +
               " --outdir '" + out + "' '" + file + "' >/dev/null 2>&1");
  };
  convert(xlsx, "xls", lo);
  EXPECT_EQ(RunPython(lo + "/other.xls", kXlsPaths).substr(0, 5), "4095 ");
  convert(lo + "/other.xls", "xlsx", loPackage);
  auto written = OpenedXlsFile(ReadBytesFile(lo + "/other.xls"));
  const std::string fromLo = folder.File("from-lo.xlsx");
  EXPECT_EQ(ObjectsLeftOutDuring([&] { written->Save(FromUtf8(fromLo)); }), std::vector<std::string>{});
  const std::string loDrawn = RunOpenpyxl({loPackage + "/other.xlsx"}, kPackagePaths);
  EXPECT_NE(loDrawn.find(": M 0,1000 L 1000,0 L 2000,1000 Z"), std::string::npos) << loDrawn;
  EXPECT_EQ(RunOpenpyxl({fromLo}, kPackagePaths), loDrawn);
  auto again = OpenedXlsFile(ReadBytesFile(xlsx));
  again->Save(FromUtf8(back));
  EXPECT_EQ(RunPython(back, kXlsPaths),
            "0 [0, 0, 2000, 1000] 03000300f0ff0000e803e8030000d007e803 05000500020000400100010001600080\n");
}

// A package's custom geometries through a binary file and back: paths of their own spaces (the
// second scaled to the first's), a quadratic curve as the cubic one it equals. A path with an arc
// has no vertices to become: the binary save reports the shape.
TEST(CrossFormatShapes, CustomGeometryOfAPackageKeepsItsPathThroughABinaryFile) {
  InitializeEngine();
  TTempFolder folder;
  const auto custom = [](const std::string& paths) { return "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/>"
                                                             "<a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/><a:pathLst>" + paths +
                                                             "</a:pathLst></a:custGeom>"; };
  const auto pt = [](int x, int y) { return "<a:pt x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/>"; };
  const std::string twoPaths =
      "<a:path w=\"400\" h=\"200\"><a:moveTo>" + pt(0, 200) + "</a:moveTo><a:lnTo>" + pt(200, 0) + "</a:lnTo><a:lnTo>" +
      pt(400, 200) + "</a:lnTo><a:close/></a:path><a:path w=\"800\" h=\"400\"><a:moveTo>" + pt(0, 200) +
      "</a:moveTo><a:cubicBezTo>" + pt(200, 0) + pt(600, 400) + pt(800, 200) + "</a:cubicBezTo></a:path>";
  const std::string quadratic = "<a:path w=\"600\" h=\"300\"><a:moveTo>" + pt(0, 0) + "</a:moveTo><a:quadBezTo>" +
                                pt(300, 300) + pt(600, 0) + "</a:quadBezTo></a:path>";
  const std::string arc = "<a:path w=\"600\" h=\"300\"><a:moveTo>" + pt(0, 150) +
                          "</a:moveTo><a:arcTo wR=\"300\" hR=\"150\" stAng=\"10800000\" swAng=\"10800000\"/></a:path>";
  auto book = OpenedXlsFile(PackageWithDrawing(TwoCellAnchorAt(1, ShapeElement(2, custom(twoPaths), kBlueFill)) +
                                               TwoCellAnchorAt(5, ShapeElement(3, custom(quadratic), kBlueFill)) +
                                               TwoCellAnchorAt(9, ShapeElement(4, custom(arc), kBlueFill))));
  const std::string xls = folder.File("custom.xls"), xlsx = folder.File("custom.xlsx");
  EXPECT_EQ(ObjectsLeftOutDuring([&] { book->Save(FromUtf8(xls)); }), std::vector<std::string>{"273 A 1"});
  EXPECT_EQ(RunPython(xls, kXlsPaths),
            "0 [0, 0, 400, 200] 07000700f0ff0000c800c80000009001c80000006400640000002c01c80090016400 "
            "08000800020000400100010001600080004001200080\n"
            "0 [0, 0, 600, 300] 04000400f0ff00000000c800c8009001c80058020000 030003000200004001200080\n"
            "0 [None, None, None, None] - -\n");
  auto binary = OpenedXlsFile(ReadBytesFile(xls));
  binary->Save(FromUtf8(xlsx));
  EXPECT_EQ(PackageProblems(xlsx), "");
  EXPECT_EQ(RunOpenpyxl({xlsx}, kPackagePaths),
            "400x200: M 0,200 L 200,0 L 400,200 Z\n400x200: M 0,100 C 100,0 300,200 400,100\n"
            "600x300: M 0,0 C 200,200 400,200 600,0\nrect\n");
}

}  // namespace cross_format_shapes
}  // namespace Vexilo
