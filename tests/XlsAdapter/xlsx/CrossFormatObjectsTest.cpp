// Drawing content through a save in the other file format: the shapes and lines of a binary file
// arrive in the package's drawing (groups with their members), its form controls become the
// package's controls (VML shapes with control properties parts) and come back, a package's picture
// linked to its file keeps its link in both formats; what a format has no form for is reported, kind
// by kind. Each feature is counted in the original and in the save from the files themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/cells/CellAddress.h"
#include "Core/drawing/ClientAnchor.h"
#include "Core/drawing/ImageProperties.h"
#include "Core/drawing/ObjectRecords.h"
#include "Core/graphics/UIImage.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/drawing/OpenDocumentControls.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/facade/XlsRecordFixture.h"
#include "XlsAdapter/ole2/Ole2NewFile.h"
#include "support/XlsRecordsScript.h"
#include "XlsAdapter/xlsx/DrawingPartFixtures.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using namespace Testing;
using namespace testing;

const std::string kXdr = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
const std::string kA = "http://schemas.openxmlformats.org/drawingml/2006/main";

std::string Transform(int x, int y) {
  return "<a:xfrm><a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
         "\"/><a:ext cx=\"952500\" cy=\"476250\"/></a:xfrm>";
}

std::string Shape(int id, const std::string& name, const std::string& geometry, int x, int y) {
  return "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name +
         "\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>" + Transform(x, y) + "<a:prstGeom prst=\"" + geometry +
         "\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"4F81BD\"/></a:solidFill>"
         "<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"C0504D\"/></a:solidFill></a:ln></xdr:spPr></xdr:sp>";
}

std::string Line(int id, int x, int y) {
  return "<xdr:cxnSp macro=\"\"><xdr:nvCxnSpPr><xdr:cNvPr id=\"" + std::to_string(id) + "\" name=\"Joon " +
         std::to_string(id) + "\"/><xdr:cNvCxnSpPr/></xdr:nvCxnSpPr><xdr:spPr>" + Transform(x, y) +
         "<a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom><a:ln w=\"19050\"><a:solidFill><a:srgbClr val=\"FF0000\"/>"
         "</a:solidFill></a:ln></xdr:spPr></xdr:cxnSp>";
}

// A package of one sheet "A" whose drawing part holds the anchors given.
TBytes PackageWithDrawing(const std::string& anchors) {
  return ZipOf(DrawingPackage("<xdr:wsDr xmlns:xdr=\"" + kXdr + "\" xmlns:a=\"" + kA + "\">" + anchors + "</xdr:wsDr>", ""));
}

// The drawing objects of a binary file's first sheet: "kind:count" per OBJ type, in type order, and
// per group the types of its members.
const std::string kXlsObjects = kXlsRecordsImport + R"(
import collections
recs = xls.records(sys.argv[1])
kinds = collections.Counter(struct.unpack_from('<H', r.body, 4)[0] for r in recs if r.id == xls.OBJ and r.sheet == 1)
print(' '.join('%d:%d' % (k, kinds[k]) for k in sorted(kinds)))
)";

// The same of a package's drawing parts: "element:count" per frame kind, then each group's frames.
const char* const kPackageObjects = R"py(
import zipfile, collections
import xml.etree.ElementTree as ET
X = '{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}'
A = '{http://schemas.openxmlformats.org/drawingml/2006/main}'
package = zipfile.ZipFile(sys.argv[1])
kinds, groups, lines = collections.Counter(), [], []
for name in sorted(n for n in package.namelist() if n.startswith('xl/drawings/drawing')):
    root = ET.fromstring(package.read(name))
    for e in root.iter():
        if e.tag in (X + 'sp', X + 'cxnSp', X + 'grpSp', X + 'pic'):
            kinds[e.tag[len(X):]] += 1
        if e.tag == X + 'grpSp':
            groups.append(','.join(c.tag[len(X):] for c in e if c.tag in (X + 'sp', X + 'cxnSp', X + 'grpSp')))
        if e.tag in (X + 'sp', X + 'cxnSp'):
            geometry = e.find('.//' + A + 'prstGeom')
            line = e.find('.//' + A + 'ln/' + A + 'solidFill/' + A + 'srgbClr')
            lines.append('%s/%s' % (geometry.get('prst') if geometry is not None else '-', line.get('val') if line is not None else '-'))
print(' '.join('%s:%d' % (k, kinds[k]) for k in sorted(kinds)), '|', ' '.join(groups), '|', ' '.join(sorted(lines)))
)py";

// Shapes, lines and a group of a binary file arrive in the package's drawing: as many frames as the
// binary file has objects, each line and shape with its geometry and line colour, the group with its
// members. The binary file is the engine's own save of a package that holds them; its objects are
// counted in the records.
TEST(CrossFormatObjects, ShapesAndLinesOfABinaryFileArriveInThePackageDrawing) {
  struct Case {
    const char* name;
    std::string anchors;
    const char* xlsObjects;      // OBJ type:count of the binary file
    const char* packageObjects;  // frames, groups and shape geometry/line of the package saved from it
  };
  const Case cases[] = {
      {"lines", TwoCellAnchorAt(1, Line(2, 0, 0)) + TwoCellAnchorAt(5, Line(3, 0, 0)) + TwoCellAnchorAt(9, Line(4, 0, 0)),
       "30:3", "sp:3 |  | line/FF0000 line/FF0000 line/FF0000"},
      {"shapes", TwoCellAnchorAt(1, Shape(2, "Ristkülik", "rect", 0, 0)) + TwoCellAnchorAt(5, Shape(3, "Ovaal", "ellipse", 0, 0)),
       "30:2", "sp:2 |  | ellipse/C0504D rect/C0504D"},
      {"group",
       TwoCellAnchorAt(1, "<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"5\" name=\"Rühm\"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr>"
                        "<xdr:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1905000\" cy=\"952500\"/>"
                        "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"1905000\" cy=\"952500\"/></a:xfrm></xdr:grpSpPr>" +
                            Shape(6, "Sees", "rect", 0, 0) + Line(7, 952500, 476250) + "</xdr:grpSp>"),
       "0:1 30:2", "grpSp:1 sp:2 | sp,sp | line/FF0000 rect/C0504D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto book = OpenedXlsFile(PackageWithDrawing(c.anchors));
    const auto xls = WriteBytesFile(std::string("shapes_") + c.name + ".xls", SavedXlsFile(*book, TFileFormats::Xls));
    EXPECT_EQ(RunPython(xls.string(), kXlsObjects), std::string(c.xlsObjects) + "\n");
    auto binary = OpenedXlsFile(ReadBytesFile(xls));
    const auto saved = WriteBytesFile(std::string("shapes_") + c.name + ".xlsx", SavedXlsFile(*binary, TFileFormats::Xlsx));
    EXPECT_EQ(PackageProblems(saved), "");
    EXPECT_EQ(RunOpenpyxl({saved}, kPackageObjects), std::string(c.packageObjects) + "\n");
  }
}

// Columns B to D over the rows.
TClientAnchor Rows(int32_t row1, int32_t row2) {
  TClientAnchor anchor = TClientAnchor::InitDefault();
  anchor.Row1 = row1, anchor.Col1 = 2, anchor.Row2 = row2, anchor.Col2 = 4;
  return anchor;
}

TCellAddress Cell(const char16_t* a1) { return TCellAddress::CreateFromText(a1); }

// The controls of a package: "kind link range" per control properties part, in part order.
const char* const kControlParts = R"py(
import zipfile, re
package = zipfile.ZipFile(sys.argv[1])
openpyxl.load_workbook(sys.argv[1])
parts = sorted((n for n in package.namelist() if re.match(r'xl/ctrlProps/ctrlProp\d+\.xml$', n)), key=lambda n: int(re.findall(r'\d+', n)[0]))
for name in parts:
    xml = package.read(name).decode()
    get = lambda a: (re.findall(' ' + a + '="([^"]*)"', xml) or ['-'])[0]
    print(get('objectType'), get('fmlaLink'), get('fmlaRange'), get('checked'))
sheet = package.read('xl/worksheets/sheet1.xml').decode()
print(len(re.findall('<control ', sheet)), 'entries')
print(' '.join(('move' if 'moveWithCells="1"' in a else '-') + '/' + ('size' if 'sizeWithCells="1"' in a else '-')
               for a in re.findall('<anchor[^>]*>', sheet)))
)py";

// The form controls of a binary file, each kind once, become the package's form controls: a VML
// shape each and a control properties part naming its kind, linked cell and listed cells, which
// LibreOffice reads back as the same controls; the package saved as a binary file again has them
// all as OBJ records.
TEST(CrossFormatObjects, FormControlsOfABinaryFileBecomeThePackagesControlsAndComeBack) {
  TTempFolder folder;
  TXlsFile book(true);
  book.NewFile(1, 0);
  for (int32_t row = 1; row <= 4; ++row) book.SetCellValue(row, 1, TCellValue::CreateString(u"Valik"), -1);
  TCellAddressRange items;
  items.SetBoth(TCellAddress::CreateAbs(1, 1, true, true), TCellAddress::CreateAbs(4, 1, true, true));
  book.AddCheckbox(Rows(1, 2), u"Nõus", 1, Cell(u"F1"), u"Nõus");
  book.AddGroupBox(Rows(3, 8), u"Suurus", u"Suurus");
  book.AddRadioButton(Rows(4, 5), u"Väike", u"Väike");
  book.AddComboBox(Rows(9, 10), u"Valikud", Cell(u"F3"), items, 2);
  book.AddListBox(Rows(11, 13), u"Loend", Cell(u"F5"), items, 0, 3);
  book.AddSpinButton(Rows(14, 15), u"Loendur", Cell(u"F7"), CreateSpinProperties(1, 20, 2, 5, 16));
  book.AddScrollBar(Rows(16, 17), u"Liugur", Cell(u"F9"), CreateSpinProperties(0, 100, 1, 10, 16));
  book.AddLabel(Rows(18, 19), u"Pealkiri", u"Silt");
  book.AddButton(Rows(20, 21), u"Vajuta", u"", u"");
  // How each control follows its cells: the check box moves and sizes, the group box and the radio
  // button move only, the combo box stays put; the others keep the default.
  const int32_t anchorTypes[] = {0, 2, 2, 3};
  for (int32_t i = 0; i < 4; ++i) {
    TClientAnchor anchor = book.GetObjectAnchor(i + 1);
    anchor.AnchorType = anchorTypes[i];
    book.SetObjectAnchor(i + 1, u"", anchor);
  }
  const auto anchorTypesOf = [](const TXlsFile& file) {
    std::string types;
    for (int32_t i = 1; i <= file.GetObjectCount(); ++i) types += std::to_string(file.GetObjectAnchor(i).AnchorType);
    return types;
  };
  const std::string types = anchorTypesOf(book);
  const std::string xls = folder.File("controls.xls");
  book.Save(FromUtf8(xls));
  EXPECT_EQ(RunPython(xls, kXlsObjects), "7:1 11:1 12:1 14:1 16:1 17:1 18:1 19:1 20:1\n");

  auto binary = OpenedXlsFile(ReadBytesFile(xls));
  const std::string saved = folder.File("controls.xlsx");
  binary->Save(FromUtf8(saved));
  EXPECT_EQ(PackageProblems(saved), "");
  EXPECT_EQ(RunOpenpyxl({saved}, kControlParts),
            "CheckBox F1 - Checked\n"
            "GBox - - -\n"
            "Radio - - -\n"
            "Drop F3 $A$1:$A$4 -\n"
            "List F5 $A$1:$A$4 -\n"
            "Spin F7 - -\n"
            "Scroll F9 - -\n"
            "Label - - -\n"
            "Button - - -\n"
            "9 entries\n"
            "move/size move/- move/- -/- move/size move/size move/size move/size move/size\n");
  EXPECT_EQ(anchorTypesOf(*OpenedXlsFile(ReadBytesFile(saved))), types);
  // LibreOffice finds each control with its kind and linked cell.
  EXPECT_EQ(OpenDocumentControlsOf(folder, saved, "controls.ods"),
            "checkbox Nõus Nõus checked Sheet1.F1 -\n"
            "frame Suurus Suurus - - -\n"
            "radio Väike Väike - - -\n"
            "listbox Valikud - - Sheet1.F3 Sheet1.A1:Sheet1.A4\n"
            "listbox Loend - - Sheet1.F5 Sheet1.A1:Sheet1.A4\n"
            "value-range Loendur - 1 Sheet1.F7 -\n"
            "value-range Liugur - 0 Sheet1.F9 -\n"
            "fixed-text Silt Pealkiri - - -\n"
            "button Button 9 Vajuta - - -\n");
  // And back: the package's controls are the binary file's OBJ records again.
  auto package = OpenedXlsFile(ReadBytesFile(saved));
  const std::string again = folder.File("controls_again.xls");
  package->Save(FromUtf8(again));
  EXPECT_EQ(RunPython(again, kXlsObjects), "7:1 11:1 12:1 14:1 16:1 17:1 18:1 19:1 20:1\n");
}

// The sub-records of an OBJ body but its picture flags, its picture formula and its end.
Bytes WithoutPictureFormula(const Bytes& obj) {
  Bytes out;
  for (size_t at = 0; at + 4 <= obj.size();) {
    const uint16_t ft = uint16_t(obj[at] | obj[at + 1] << 8), cb = uint16_t(obj[at + 2] | obj[at + 3] << 8);
    if (ft == 0) break;
    if (ft != 8 && ft != 9) out.insert(out.end(), obj.begin() + ptrdiff_t(at), obj.begin() + ptrdiff_t(at + 4 + cb));
    at += 4 + cb;
  }
  return out;
}

// The OBJ body of a picture with picture flags and a picture formula (the cells B2:C3) in place of
// its own: a camera picture (linked to the cells it shows) or an embedded object.
Bytes WithPictureFormula(const Bytes& obj, uint16_t pictureFlags) {
  const Bytes out = WithoutPictureFormula(obj);
  // ftPictFmla: the formula's size, its token size, 4 unused bytes, ptgArea, a padding byte, then the
  // position in the control stream.
  return out + Words({8, 2, pictureFlags}) + Words({9, 22, 16, 9, 0, 0}) + Bytes{0x25} + Words({1, 2, 1, 2}) + Bytes{0} +
         Words({0, 0}) + Words({0, 0});
}

// A binary file's picture that is more than a picture arrives in the package as what it can be
// there: linked to its file it keeps the link (the drawing names the file); a camera picture and an
// embedded object arrive as their pictures, and what they lose is reported with a kind of its own.
// The line beside them is written and not reported.
TEST(CrossFormatObjects, PicturesThatAreMoreThanPicturesKeepTheirLinksOrAreReported) {
  InitializeEngine();
  TTempFolder folder;
  struct Case {
    const char* name;
    int32_t pictureFlags;  // of the OBJ; -1 for none
    bool linkedToFile;
    std::vector<std::string> reports;  // "kind sheet count"
    const char* link;                  // the external picture relationship of the drawing, if any
  };
  const Case cases[] = {
      {"plain", -1, false, {}, ""},
      {"file", -1, true, {}, "file:///C:\\pildid\\valge.bmp"},
      {"camera", 0x80, false, {"275 A 1"}, ""},
      {"embedded", 0x01, false, {"276 A 1"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto book = OpenedXlsFile(PackageWithDrawing(TwoCellAnchorAt(1, Line(2, 0, 0))));
    book->AddImage(kWhitePixelBmp, TXlsImgType::Bmp, CreateImageProperties(Rows(6, 9), u"C:\\pildid\\valge.bmp"));
    if (c.linkedToFile) book->SetObjectIntProperty(2, u"", 0x106, 0x08);
    std::string xls = folder.File(std::string(c.name) + ".xls");
    book->Save(FromUtf8(xls));
    if (c.pictureFlags >= 0) {
      TXlsRecordFixture fixture(xls);
      for (auto& [id, body] : fixture.Sections.at(1))
        if (id == 0x5D && body.size() > 6 && body[4] == 8) body = WithPictureFormula(body, uint16_t(c.pictureFlags));
      xls = folder.File(std::string(c.name) + "_formula.xls");
      fixture.Write(xls);
    }
    auto binary = OpenedXlsFile(ReadBytesFile(xls));
    const std::string saved = folder.File(std::string(c.name) + ".xlsx");
    const auto reports = ObjectsLeftOutDuring([&] { binary->Save(FromUtf8(saved)); });
    EXPECT_EQ(reports, c.reports);
    EXPECT_EQ(PackageProblems(saved), "");
    EXPECT_EQ(RunOpenpyxl({saved}, kPackageObjects), "pic:1 sp:1 |  | line/FF0000\n");
    EXPECT_EQ(RunOpenpyxl({saved}, R"py(
import zipfile, re
rels = zipfile.ZipFile(sys.argv[1]).read('xl/drawings/_rels/drawing1.xml.rels').decode()
print(' '.join(re.findall(r'Target="([^"]*)" TargetMode="External"', rels)))
)py"), std::string(c.link) + "\n");
  }
}

// The OBJ body of a picture made an embedded object of the class, whose data is the storage
// "MBD" + the id in hex: auto-sized picture flags, and a picture formula of the object's own table
// token, the class name and the storage id.
Bytes WithEmbeddedObject(const Bytes& obj, const std::string& progId, uint32_t storage) {
  Bytes formula = Words({5, 0, 0}) + Bytes{0x02, 0, 0, 0, 0} + Bytes{0x03, uint8_t(progId.size()), 0, 0} +
                  Bytes(progId.begin(), progId.end());
  if (formula.size() % 2) formula.push_back(0);
  return WithoutPictureFormula(obj) + Words({8, 2, 0x0001}) +
         Words({9, uint16_t(2 + formula.size() + 4), uint16_t(formula.size())}) + formula +
         Words({uint16_t(storage), uint16_t(storage >> 16)}) + Words({0, 0});
}

// The compound file with a storage of streams added, of the class given (16 bytes).
Bytes WithStorage(const Bytes& file, const std::u16string& storage, const std::vector<TOle2NewEntry>& streams,
                  const Bytes& classId) {
  std::vector<TOle2NewEntry> entries = streams;
  for (TOle2NewEntry& entry : entries) entry.Path = storage + u'\0' + entry.Path;
  Bytes out = RewriteOle2File(file, entries, {});
  // The storage's directory entry starts with its name in UTF-16; the class follows at 80.
  Bytes name;
  for (const char16_t c : storage) name.push_back(uint8_t(c)), name.push_back(0);
  const auto at = std::search(out.begin(), out.end(), name.begin(), name.end());
  EXPECT_TRUE(at != out.end() && (at - out.begin()) % 128 == 0);
  if (at != out.end()) std::copy(classId.begin(), classId.end(), at + 80);
  return out;
}

// The compound file (of 512-byte sectors) with the chain of a small stream of more than one mini
// sector pointing back at its first sector.
Bytes WithLoopedMiniChain(Bytes file, const std::u16string& stream) {
  Bytes name;
  for (const char16_t c : stream) name.push_back(uint8_t(c)), name.push_back(0);
  auto at = std::search(file.begin(), file.end(), name.begin(), name.end());
  while (at != file.end() && (at - file.begin()) % 128 != 0) at = std::search(at + 1, file.end(), name.begin(), name.end());
  EXPECT_TRUE(at != file.end());
  if (at == file.end()) return file;
  const uint32_t start = GetUInt32At(file, size_t(at - file.begin()) + 0x74);
  const uint32_t miniFat = GetUInt32At(file, 0x3C);
  PutUInt32At(file, 512 * (size_t(miniFat) + 1) + 4 * size_t(start), start);
  return file;
}

// A package's embedded objects as independent readers see them, with the binary file (argv[2])
// whose storage (argv[3]) the object came from: per "oleObjects" entry its class, shape, the parts
// its relationships name with their content types, the anchor's first cell, and whether the
// embeddings part (opened by olefile) holds the storage's streams byte for byte and its class;
// per VML shape its number, kind, whether its picture is the entry's picture, and its anchor; the
// pictures of the drawing parts.
const char* const kPackageEmbeddedObjects = R"py(
import zipfile, io, posixpath, olefile
import xml.etree.ElementTree as ET
M = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'
MC = '{http://schemas.openxmlformats.org/markup-compatibility/2006}'
P = '{http://schemas.openxmlformats.org/package/2006/relationships}'
XDR = '{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}'
V, O, X = '{urn:schemas-microsoft-com:vml}', '{urn:schemas-microsoft-com:office:office}', '{urn:schemas-microsoft-com:office:excel}'
package = zipfile.ZipFile(sys.argv[1])
openpyxl.load_workbook(sys.argv[1])
xls, storage = olefile.OleFileIO(sys.argv[2]), sys.argv[3]
def rels(part):
    folder, name = posixpath.split(part)
    root = ET.fromstring(package.read(folder + '/_rels/' + name + '.rels'))
    return {r.get('Id'): (r.get('Type').rsplit('/', 1)[1], posixpath.normpath(posixpath.join(folder, r.get('Target'))))
            for r in root.iter(P + 'Relationship')}
types = ET.fromstring(package.read('[Content_Types].xml'))
overrides = {t.get('PartName'): t.get('ContentType') for t in types if t.tag.endswith('Override')}
defaults = {t.get('Extension'): t.get('ContentType') for t in types if t.tag.endswith('Default')}
def typed(part):
    return '%s(%s)' % (posixpath.basename(part), overrides.get('/' + part) or defaults.get(part.rsplit('.', 1)[1]))
sheet = 'xl/worksheets/sheet1.xml'
root, sheetRels = ET.fromstring(package.read(sheet)), rels(sheet)
pictures = set()
for entry in root.iter(M + 'oleObjects'):
    for content in entry.iter(MC + 'AlternateContent'):
        choice, fallback = content.find(MC + 'Choice/' + M + 'oleObject'), content.find(MC + 'Fallback/' + M + 'oleObject')
        kind, embedding = sheetRels[choice.get(R + 'id')]
        properties = choice.find(M + 'objectPr')
        pictureKind, picture = sheetRels[properties.get(R + 'id')]
        pictures.add(picture)
        start = properties.find(M + 'anchor/' + M + 'from')
        inner = olefile.OleFileIO(io.BytesIO(package.read(embedding)))
        mine = sorted('/'.join(p) for p in inner.listdir())
        theirs = sorted('/'.join(p[1:]) for p in xls.listdir() if p[0] == storage)
        same = mine == theirs and all(inner.openstream(p).read() == xls.openstream(storage + '/' + p).read() for p in mine)
        print(choice.get('progId'), choice.get('shapeId'), kind, typed(embedding), pictureKind, typed(picture),
              'fallback' if fallback.get(R + 'id') == choice.get(R + 'id') and fallback.get('shapeId') == choice.get('shapeId') else '-',
              'from', start.find(XDR + 'col').text, start.find(XDR + 'row').text)
        print(' '.join(p.replace('\x01', '^A') for p in mine), 'same' if same else 'DIFFERENT',
              'class' if inner.root.clsid == xls.getclsid(storage) != '' else 'other class')
legacy = root.find(M + 'legacyDrawing')
vml = sheetRels[legacy.get(R + 'id')][1] if legacy is not None else None
vmlRels = rels(vml) if vml else {}
for shape in ET.fromstring(package.read(vml)).iter(V + 'shape') if vml else []:
    client, image = shape.find(X + 'ClientData'), shape.find(V + 'imagedata')
    print('vml', shape.get(O + 'spid') or shape.get('id'), client.get('ObjectType'),
          'picture' if image is not None and vmlRels[image.get(O + 'relid')][1] in pictures else '-', client.find(X + 'Anchor').text)
print('drawing pictures', sum(package.read(n).count(b'<xdr:pic>') for n in package.namelist() if n.startswith('xl/drawings/drawing')))
)py";

// A binary file's embedded objects as xlrd and olefile see them: per picture OBJ of the first sheet
// with a picture formula, the class name and the storage; per storage "MBD" its streams.
const std::string kXlsEmbeddedObjects = kXlsRecordsImport + R"py(
import olefile
xlrd.open_workbook(sys.argv[1])
for r in xls.records(sys.argv[1]):
    if r.id != xls.OBJ or r.sheet != 1: continue
    at = 0
    while at + 4 <= len(r.body):
        ft, cb = struct.unpack_from('<HH', r.body, at)
        if ft == 0: break
        if ft == 9:
            size, cce = struct.unpack_from('<HH', r.body, at + 4)
            info = r.body[at + 12 + cce:at + 6 + size]
            storage = struct.unpack_from('<I', r.body, at + 6 + size)[0]
            print(struct.unpack_from('<H', r.body, 4)[0], r.body[at + 12], info[4:4 + info[1]].decode('latin-1'), 'MBD%08X' % storage)
        at += 4 + cb
ole = olefile.OleFileIO(sys.argv[1])
print(sorted('/'.join(p) for p in ole.listdir() if p[0].startswith('MBD')))
)py";

// Makes the package's first embeddings part (argv[1], changed in place) a damaged compound file: the
// chain of its directory's sectors points back at itself.
const char* const kLoopedEmbedding = R"py(
import struct, zipfile
with zipfile.ZipFile(sys.argv[1]) as package:
    items = [(item, package.read(item.filename)) for item in package.infolist()]
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as package:
    for item, data in items:
        if item.filename == 'xl/embeddings/oleObject1.bin':
            data = bytearray(data)
            size = 1 << struct.unpack_from('<H', data, 0x1E)[0]
            directory, fat = struct.unpack_from('<I', data, 0x30)[0], struct.unpack_from('<I', data, 0x4C)[0]
            struct.pack_into('<I', data, size * (fat + 1) + 4 * directory, directory)
        package.writestr(item, bytes(data))
)py";

// A binary file's embedded object arrives in the package as Excel writes one: the sheet's entry
// (its class, its shape, its properties with the picture and the anchor, the bare entry as the
// fallback), the embeddings part holding the storage's streams byte for byte under the storage's
// class, the VML shape showing its picture; it is reported as left out no more, it survives the
// package's own save, and a binary save of that package makes it a binary file's embedded object
// again. An object whose storage the file lacks is still written as its picture, and reported.
TEST(CrossFormatObjects, EmbeddedObjectsOfABinaryFileArriveAsThePackagesEmbeddedObjects) {
  InitializeEngine();
  TTempFolder folder;
  const TBytes white = {0x42, 0x4D, 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 0x28, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0,
                        0x18, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
  const std::u16string storage = u"MBD00AB12CD";
  const std::u16string one(1, u'\x01');
  Bytes contents(5000);  // past the size of the small streams
  for (size_t i = 0; i < contents.size(); ++i) contents[i] = uint8_t(i * 7);
  const std::vector<TOle2NewEntry> streams = {
      {one + u"Ole", false, {1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {one + u"CompObj", false, Bytes(76, 0x11)},
      {u"CONTENTS", false, contents},
      {u"Sisu" + std::u16string(1, u'\0') + u"Andmed", false, {9, 8, 7}},
  };
  const Bytes classId = {0x06, 0x09, 0x02, 0x00, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  struct Case {
    const char* name;
    bool storage;  // the file keeps the object's storage
    bool damaged;  // the chain of a small stream of the storage (\1CompObj) loops
    std::vector<std::string> reports;
    const char* objects;  // as kPackageEmbeddedObjects prints them
  };
  const Case cases[] = {
      {"with_storage", true, false, {},
       "Word.Document.8 1026 oleObject oleObject1.bin(application/vnd.openxmlformats-officedocument.oleObject) image "
       "image2.bmp(image/bmp) fallback from 1 5\n"
       "^ACompObj ^AOle CONTENTS Sisu/Andmed same class\n"
       "vml _x0000_s1026 Pict picture 1, 0, 5, 0, 3, 0, 8, 0\n"
       "drawing pictures 0\n"},
      {"without_storage", false, false, {"276 A 1"}, "drawing pictures 1\n"},
      // The object cannot be carried whole: it is written as its picture, as one without storage.
      {"damaged_storage", true, true, {"276 A 1"}, "drawing pictures 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto book = OpenedXlsFile(PackageWithDrawing(TwoCellAnchorAt(1, Line(2, 0, 0))));
    book->AddImage(white, TXlsImgType::Bmp, CreateImageProperties(Rows(6, 9), u"Objekt"));
    std::string xls = folder.File(std::string(c.name) + "_picture.xls");
    book->Save(FromUtf8(xls));
    TXlsRecordFixture fixture(xls);
    for (auto& [id, body] : fixture.Sections.at(1))
      if (id == 0x5D && body.size() > 6 && body[4] == 8) body = WithEmbeddedObject(body, "Word.Document.8", 0x00AB12CD);
    xls = folder.File(std::string(c.name) + ".xls");
    fixture.Write(xls);
    if (c.storage) WriteFileBytes(xls, WithStorage(ReadFileBytes(xls), storage, streams, classId));
    if (c.damaged) WriteFileBytes(xls, WithLoopedMiniChain(ReadFileBytes(xls), one + u"CompObj"));

    auto binary = OpenedXlsFile(ReadBytesFile(xls));
    const std::string saved = folder.File(std::string(c.name) + ".xlsx");
    EXPECT_EQ(ObjectsLeftOutDuring([&] { binary->Save(FromUtf8(saved)); }), c.reports);
    EXPECT_EQ(PackageProblems(saved), "");
    EXPECT_EQ(RunOpenpyxl({saved, xls, "MBD00AB12CD"}, kPackageEmbeddedObjects), c.objects);
    // The workbook is as it was: a second save writes the same.
    const std::string twice = folder.File(std::string(c.name) + "_twice.xlsx");
    binary->Save(FromUtf8(twice));
    EXPECT_EQ(RunOpenpyxl({twice, xls, "MBD00AB12CD"}, kPackageEmbeddedObjects), c.objects);
    if (!c.storage || c.damaged) continue;
    // The package's own save keeps the object as it read it.
    auto package = OpenedXlsFile(ReadBytesFile(saved));
    const std::string again = folder.File(std::string(c.name) + "_again.xlsx");
    EXPECT_EQ(ObjectsLeftOutDuring([&] { package->Save(FromUtf8(again)); }), std::vector<std::string>{});
    EXPECT_EQ(PackageProblems(again), "");
    EXPECT_EQ(RunOpenpyxl({again, xls, "MBD00AB12CD"}, kPackageEmbeddedObjects), c.objects);
    // And back in a binary file: a picture whose OBJ names the class and a storage of the object's
    // streams, read by xlrd and olefile; from there into a package once more, the same object.
    const std::string back = folder.File(std::string(c.name) + "_back.xls");
    EXPECT_EQ(ObjectsLeftOutDuring([&] { package->Save(FromUtf8(back)); }), std::vector<std::string>{});
    EXPECT_EQ(RunPython(back, kXlsEmbeddedObjects),
              "8 2 Word.Document.8 MBD00000001\n"
              "['MBD00000001/\\x01CompObj', 'MBD00000001/\\x01Ole', 'MBD00000001/CONTENTS', 'MBD00000001/Sisu/Andmed']\n");
    // Its storage holds the streams and the class of the package's embeddings part.
    EXPECT_EQ(RunOpenpyxl({again, back, "MBD00000001"}, kPackageEmbeddedObjects), c.objects);
    auto binaryAgain = OpenedXlsFile(ReadBytesFile(back));
    const std::string last = folder.File(std::string(c.name) + "_last.xlsx");
    EXPECT_EQ(ObjectsLeftOutDuring([&] { binaryAgain->Save(FromUtf8(last)); }), std::vector<std::string>{});
    EXPECT_EQ(RunOpenpyxl({last, back, "MBD00000001"}, kPackageEmbeddedObjects), c.objects);
    // A copy of the package whose embeddings part is a damaged compound file (the chain of its
    // directory's sectors loops) is saved as a binary file all the same: the object is left out, its
    // picture kept and reported, and xlrd and olefile read the file, which holds no storage.
    const std::string damaged = folder.File(std::string(c.name) + "_damaged.xlsx");
    std::filesystem::copy_file(saved, damaged);
    ASSERT_EQ(RunPython(damaged, kLoopedEmbedding), "");
    auto damagedPackage = OpenedXlsFile(ReadBytesFile(damaged));
    const std::string picture = folder.File(std::string(c.name) + "_damaged.xls");
    EXPECT_EQ(ObjectsLeftOutDuring([&] { damagedPackage->Save(FromUtf8(picture)); }), std::vector<std::string>{"276 A 1"});
    EXPECT_EQ(RunPython(picture, kXlsEmbeddedObjects), "[]\n");
    EXPECT_EQ(RunPython(picture, kXlsObjects), "8:1 30:1\n");
  }
}

// The blips of a package's first drawing, one word each: "embed" for a picture of the package,
// "link=<target>" for an external relationship it links to ("internal" for a link inside the package).
const char* const kPackageBlips = R"py(
import zipfile
import xml.etree.ElementTree as ET
R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'
A = '{http://schemas.openxmlformats.org/drawingml/2006/main}'
openpyxl.load_workbook(sys.argv[1])
package = zipfile.ZipFile(sys.argv[1])
rels = {r.get('Id'): r for r in ET.fromstring(package.read('xl/drawings/_rels/drawing1.xml.rels'))}
out = []
for blip in ET.fromstring(package.read('xl/drawings/drawing1.xml')).iter(A + 'blip'):
    words = ['embed'] if blip.get(R + 'embed') else []
    if blip.get(R + 'link'):
        rel = rels[blip.get(R + 'link')]
        words.append('link=' + rel.get('Target') if rel.get('TargetMode') == 'External' else 'internal')
    out.append(' '.join(words))
print(' | '.join(out))
)py";

// The pictures of a binary file's first sheet, as xlrd opens the file: the file and the picture
// flags of each picture linked to its file, "picture" for another.
const std::string kXlsPictureLinks = kXlsRecordsImport + R"py(
xlrd.open_workbook(sys.argv[1])
out = []
for level, records in xls.shapes(xls.drawing(xls.records(sys.argv[1]), 1)):
    for pre, rid, body in records:
        if rid != 0xF00B: continue
        o = xls.options(body, pre >> 4)
        if 0x104 not in o: continue
        out.append('%s %d' % (xls.text(o[0x105]), o[0x106]) if o.get(0x106, 0) & 8 else 'picture')
print(' | '.join(out))
)py";

// A package's picture linked to its file (with its picture or without) is read with its link: a
// package save names the same file through an external relationship, a binary save writes the file
// and the picture flags into the picture's drawing record (linked, a file or an address, the
// picture not to be saved when it had none), and that file comes back to a package with its link.
// Nothing is reported left out; a link of a shape's fill, which the drawing layer does not keep, is.
TEST(CrossFormatObjects, APackagesPictureLinkedToItsFileKeepsItsLinkInBothFormats) {
  InitializeEngine();
  TTempFolder folder;
  const std::string r = kRelTypes.substr(0, kRelTypes.size() - 1);
  const std::string filledShape =
      "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"3\" name=\"Kujund\"/><xdr:cNvSpPr/></xdr:nvSpPr>"
      "<xdr:spPr><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:blipFill><a:blip r:embed=\"rIdPicture\" "
      "r:link=\"rIdFile\"/><a:stretch><a:fillRect/></a:stretch></a:blipFill></xdr:spPr></xdr:sp>";
  struct Case {
    const char* name;
    std::string anchor;
    const char* target;                // of the external relationship rIdFile
    const char* blips;                 // in the package save
    bool back;                         // the same in the package saved from the binary file
    const char* xlsPictures;           // in the binary save
    std::vector<std::string> reports;  // of the binary save: "kind sheet count"
  };
  const Case cases[] = {
      {"embedded only", PictureElement(2, "<a:blip r:embed=\"rIdPicture\"/>"), "file:///C:\\pildid\\valge.bmp", "embed", true,
       "picture", {}},
      {"linked to a path, with its picture", PictureElement(2, "<a:blip r:embed=\"rIdPicture\" r:link=\"rIdFile\"/>"),
       "file:///C:\\pildid\\valge.bmp", "embed link=file:///C:\\pildid\\valge.bmp", true, "C:\\pildid\\valge.bmp 9", {}},
      {"linked to a relative path alone", PictureElement(2, "<a:blip r:link=\"rIdFile\"/>"), "pildid/valge.bmp",
       "link=pildid/valge.bmp", true, "pildid/valge.bmp 13", {}},
      {"linked to an address", PictureElement(2, "<a:blip r:embed=\"rIdPicture\" r:link=\"rIdFile\"/>"),
       "https://example.com/valge.bmp", "embed link=https://example.com/valge.bmp", true,
       "https://example.com/valge.bmp 10", {}},
      {"a shape's fill linked", filledShape, "file:///C:\\pildid\\valge.bmp", "embed", false, "", {"275 A 1"}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    auto book = OpenedXlsFile(ZipOf(DrawingPackage(
        "<xdr:wsDr xmlns:xdr=\"" + kXdr + "\" xmlns:a=\"" + kA + "\" xmlns:r=\"" + r + "\">" + TwoCellAnchorAt(1, c.anchor) +
            "</xdr:wsDr>",
        "<Relationship Id=\"rIdPicture\" Type=\"" + kRelTypes + "image\" Target=\"../media/image1.bmp\"/>"
        "<Relationship Id=\"rIdFile\" Type=\"" + kRelTypes + "image\" Target=\"" + c.target + "\" TargetMode=\"External\"/>",
        {{"xl/media/image1.bmp", std::string(kWhitePixelBmp.begin(), kWhitePixelBmp.end())}},
        "<Override PartName=\"/xl/media/image1.bmp\" ContentType=\"image/bmp\"/>")));
    const std::string name = "linked" + std::to_string(i);
    const std::string package = folder.File(name + ".xlsx"), binary = folder.File(name + ".xls");
    const std::string back = folder.File(name + "_back.xlsx");
    book->Save(FromUtf8(package));
    EXPECT_EQ(PackageProblems(package), "");
    EXPECT_EQ(RunOpenpyxl({package}, kPackageBlips), std::string(c.blips) + "\n");
    const auto reports = ObjectsLeftOutDuring([&] { book->Save(FromUtf8(binary)); });
    EXPECT_EQ(reports, c.reports);
    EXPECT_EQ(RunPython(binary, kXlsPictureLinks), std::string(c.xlsPictures) + "\n");
    if (!c.back) continue;
    OpenedXlsFile(ReadBytesFile(binary))->Save(FromUtf8(back));
    EXPECT_EQ(RunOpenpyxl({back}, kPackageBlips), std::string(c.blips) + "\n") << "through the binary file";
  }
}

// What a binary file holds of a package's chart sheet (the second sheet), as xlrd opens it: the
// drawing records of its sub-stream and the pictures of the workbook's picture store.
const std::string kXlsChartSheetDrawing = kXlsRecordsImport + R"py(
xlrd.open_workbook(sys.argv[1])
recs = xls.records(sys.argv[1])
store = [rid for level, pre, rid, body in xls.escher(b''.join(r.body for r in recs if r.of == 0xEB)) if rid == 0xF007]
print('drawing records', sum(1 for r in recs if r.sheet == 2 and r.id == xls.MSODRAWING), 'pictures', len(store))
)py";

// A package's chart sheet keeps its drawing whole as a part, which a binary save does not write: its
// chart is reported with the charts, and the pictures and shapes drawn on the chart are reported
// with kinds of their own (a picture of the fallback of alternate content not beside its choice):
// the binary file's chart sheet holds none of them.
TEST(CrossFormatObjects, PicturesOnAPackagesChartSheetAreReportedByABinarySave) {
  InitializeEngine();
  TTempFolder folder;
  const std::string r = kRelTypes.substr(0, kRelTypes.size() - 1);
  const std::string picture = PictureElement(3, "<a:blip xmlns:r=\"" + r + "\" r:embed=\"rIdPicture\"/>");
  const auto absolute = [](const std::string& body) {
    return "<xdr:absoluteAnchor><xdr:pos x=\"952500\" y=\"952500\"/><xdr:ext cx=\"952500\" cy=\"476250\"/>" + body +
           "<xdr:clientData/></xdr:absoluteAnchor>";
  };
  struct Case {
    const char* name;
    std::string anchors;  // added to the chart sheet's drawing
    std::vector<std::string> reports;
  };
  const Case cases[] = {
      {"the chart alone", "", {"other"}},
      {"pictures and a shape",
       absolute(picture) + absolute(Shape(4, "Kujund", "rect", 0, 0)) +
           "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
           "<mc:Choice Requires=\"a14\">" + absolute(picture) + "</mc:Choice><mc:Fallback>" + absolute(picture) +
           "</mc:Fallback></mc:AlternateContent>",
       {"273 Chart1 1", "280 Chart1 2", "other"}},
  };
  const TUnpackedPackage original(RealFixture("xlsxwriter/chartsheet01.xlsx"));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> entries;
    for (const std::string& name : original.Names()) entries[name] = original.Text(name);
    std::string& drawing = entries.at("xl/drawings/drawing1.xml");
    drawing.insert(drawing.rfind("</xdr:wsDr>"), c.anchors);
    std::string& relationships = entries.at("xl/drawings/_rels/drawing1.xml.rels");
    relationships.insert(relationships.rfind("</Relationships>"), "<Relationship Id=\"rIdPicture\" Type=\"" + kRelTypes +
                                                                      "image\" Target=\"../media/image1.bmp\"/>");
    entries["xl/media/image1.bmp"] = std::string(kWhitePixelBmp.begin(), kWhitePixelBmp.end());
    std::string& types = entries.at("[Content_Types].xml");
    types.insert(types.rfind("</Types>"), "<Default Extension=\"bmp\" ContentType=\"image/bmp\"/>");
    auto book = OpenedXlsFile(ZipOf(entries));
    const std::string binary = folder.File("chartsheet" + std::to_string(i) + ".xls");
    EXPECT_EQ(ObjectsLeftOutDuring([&] { book->Save(FromUtf8(binary)); }), c.reports);
    EXPECT_EQ(RunPython(binary, kXlsChartSheetDrawing), "drawing records 0 pictures 0\n");
  }
}

// A Macintosh picture (PICT) of a binary file's picture store as Excel keeps it: the entry's Windows
// type says a metafile (WMF), its Macintosh type PICT, and its blip record (0xF01C, one digest) holds
// a metafile header (not compressed: 0xFE) and the PICT bytes. The file (mac.xls in the folder), one
// picture at B3:C5; pict gets the picture's bytes.
std::string MacPictureFile(const TTempFolder& folder, Bytes& pict) {
  TXlsFile made(true);
  made.NewFile(1, 0);
  TClientAnchor anchor = TClientAnchor::InitDefault();
  anchor.Row1 = 2, anchor.Col1 = 1, anchor.Row2 = 4, anchor.Col2 = 2;
  made.AddImage(kWhitePixelBmp, TXlsImgType::Bmp, CreateImageProperties(anchor, u""));
  const std::string plain = folder.File("plain.xls"), mac = folder.File("mac.xls");
  made.Save(FromUtf8(plain));
  TXlsRecordFixture fixture(plain);
  int32_t entries = 0;
  for (auto& [id, body] : fixture.Sections.at(0)) {
    if (id != 0x00EB) continue;
    for (size_t at = 0; at + 8 <= body.size();) {
      const bool container = (GetUInt16At(body, at) & 0xF) == 0xF;
      if (GetUInt16At(body, at + 2) == 0xF007) {
        // The entry's types, then its blip record, in place of the picture's and of the same size.
        const size_t blip = at + 8 + 36 + body[at + 8 + 33];
        const uint32_t size = GetUInt32At(body, blip + 4);
        EXPECT_GT(size, 60u);
        body[at + 8] = 3, body[at + 9] = 4;
        PutUInt16At(body, blip, 0x542 << 4), PutUInt16At(body, blip + 2, 0xF01C);
        pict.clear();
        for (uint32_t i = 0; i < size - 50; ++i) pict.push_back(uint8_t(0x11 + i * 7));
        Bytes header(34, 0);
        PutUInt32At(header, 0, uint32_t(pict.size())), PutUInt32At(header, 28, uint32_t(pict.size()));
        header[32] = 0xFE, header[33] = 0xFE;
        const Bytes content = Bytes(16, 0xAB) + header + pict;
        std::copy(content.begin(), content.end(), body.begin() + std::ptrdiff_t(blip + 8));
        ++entries;
      }
      at += container ? 8 : 8 + GetUInt32At(body, at + 4);
    }
  }
  EXPECT_EQ(entries, 1);
  fixture.Write(mac);
  return mac;
}

std::string PictureHex(const Bytes& bytes) {
  std::string hex;
  for (const uint8_t b : bytes) hex += "0123456789abcdef"[b >> 4], hex += "0123456789abcdef"[b & 15];
  return hex;
}

// A package's pictures: the content type and bytes (hex) of each part under xl/media.
const char* const kPackageMedia = R"(import zipfile, posixpath, xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
types = ET.fromstring(z.read('[Content_Types].xml'))
defaults = {t.get('Extension'): t.get('ContentType') for t in types if t.get('Extension')}
overrides = {t.get('PartName'): t.get('ContentType') for t in types if t.get('PartName')}
for name in sorted(n for n in z.namelist() if n.startswith('xl/media/')):
    print(overrides.get('/' + name, defaults.get(name.rsplit('.', 1)[-1])), z.read(name).hex())
)";

// Saved as a package, the picture is a part of type image/pict holding those bytes alone, no
// metafile header put before them; the package is valid and nothing is reported.
TEST(CrossFormatObjects, AMacintoshPictureOfABinaryFileIsWrittenAsWhatItHolds) {
  InitializeEngine();
  TTempFolder folder;
  Bytes pict;
  const std::string mac = MacPictureFile(folder, pict), saved = folder.File("mac.xlsx");
  ASSERT_FALSE(pict.empty());
  auto book = OpenedXlsFile(ReadBytesFile(mac));
  EXPECT_EQ(ObjectsLeftOutDuring([&] { book->Save(FromUtf8(saved)); }), std::vector<std::string>{});
  EXPECT_EQ(PackageProblems(saved), "");
  EXPECT_EQ(RunPython(saved, kPackageMedia), "image/pict " + PictureHex(pict) + "\n");
}

// The binary file's PICT bytes in each picture store entry of a binary file (olefile): the entry's
// Windows and Macintosh types, its blip record's id, and the picture, inflated when the metafile
// header says it is deflated (0).
const std::string kXlsPicts = kXlsRecordsImport + R"(
import zlib
group = b''.join(r.body for r in xls.records(sys.argv[1]) if r.sheet == 0 and r.of == 0xEB)
for level, pre, rid, body in xls.escher(group):
    if rid != 0xF007: continue
    blip = 36 + body[33]
    bid = struct.unpack_from('<H', body, blip + 2)[0]
    data = body[blip + 8 + 16:]
    picture = data[34:]
    if data[32] == 0: picture = zlib.decompress(picture)
    print(body[0], body[1], hex(bid), picture.hex())
)";

// The package a Mac binary file was saved as holds its PICT picture as an image/pict part; opened
// again, the part is a Macintosh picture as the binary file held it: saved as a package it stays
// that part, and saved as a binary file it is a PICT entry of the picture store again. A part named
// .pict whose content type names no picture is read by its name alike. Nothing is reported.
TEST(CrossFormatObjects, AMacintoshPictureOfAPackageReadsBackAsOne) {
  InitializeEngine();
  TTempFolder folder;
  Bytes pict;
  const std::string mac = MacPictureFile(folder, pict), first = folder.File("first.xlsx");
  ASSERT_FALSE(pict.empty());
  auto book = OpenedXlsFile(ReadBytesFile(mac));
  book->Save(FromUtf8(first));
  ASSERT_EQ(RunPython(first, kPackageMedia), "image/pict " + PictureHex(pict) + "\n");
  // The same package with the picture's part named .pict and typed as bytes of no kind.
  std::map<std::string, std::string> entries = ZipEntries(ReadBytesFile(first));
  std::string picturePart;
  for (const auto& [name, data] : entries)
    if (name.starts_with("xl/media/")) picturePart = name;
  ASSERT_FALSE(picturePart.empty());
  const std::string renamed = "xl/media/picture1.pict", oldName = picturePart.substr(picturePart.rfind('/') + 1);
  entries[renamed] = entries[picturePart];
  entries.erase(picturePart);
  std::string& relationships = entries.at("xl/drawings/_rels/drawing1.xml.rels");
  relationships.replace(relationships.find(oldName), oldName.size(), "picture1.pict");
  std::string& types = entries.at("[Content_Types].xml");
  types.insert(types.rfind("</Types>"), "<Override PartName=\"/" + renamed + "\" ContentType=\"application/octet-stream\"/>");
  const std::string bytesTyped = folder.File("bytes_typed.xlsx");
  WriteFileBytes(bytesTyped, ZipOf(entries));
  for (const std::string& package : {first, bytesTyped}) {
    SCOPED_TRACE(package);
    auto opened = OpenedXlsFile(ReadBytesFile(package));
    const std::string again = package + ".again.xlsx", binary = package + ".again.xls";
    EXPECT_EQ(ObjectsLeftOutDuring([&] { opened->Save(FromUtf8(again)); }), std::vector<std::string>{});
    EXPECT_EQ(PackageProblems(again), "");
    EXPECT_EQ(RunPython(again, kPackageMedia), "image/pict " + PictureHex(pict) + "\n");
    EXPECT_EQ(ObjectsLeftOutDuring([&] { opened->Save(FromUtf8(binary)); }), std::vector<std::string>{});
    EXPECT_EQ(RunPython(binary, kXlsPicts), "3 4 0xf01c " + PictureHex(pict) + "\n");
  }
}

// A sheet's drawing with an anchor the drawing layer has no place for (ink) is kept whole as a part,
// which a binary save does not write: its picture and shape are reported, and the binary file's
// sheet holds no drawing records.
TEST(CrossFormatObjects, PicturesOfASheetDrawingKeptWholeAreReportedByABinarySave) {
  InitializeEngine();
  TTempFolder folder;
  const std::string r = kRelTypes.substr(0, kRelTypes.size() - 1);
  const std::string picture = PictureElement(2, "<a:blip r:embed=\"rIdPicture\"/>");
  auto book = OpenedXlsFile(ZipOf(DrawingPackage(
      "<xdr:wsDr xmlns:xdr=\"" + kXdr + "\" xmlns:a=\"" + kA + "\" xmlns:r=\"" + r + "\">" + TwoCellAnchorAt(1, picture) +
          TwoCellAnchorAt(5, Shape(3, "Kujund", "rect", 0, 0)) +
          TwoCellAnchorAt(9, "<xdr:contentPart r:id=\"rIdInk\"/>") + "</xdr:wsDr>",
      "<Relationship Id=\"rIdPicture\" Type=\"" + kRelTypes + "image\" Target=\"../media/image1.bmp\"/>"
      "<Relationship Id=\"rIdInk\" Type=\"http://schemas.microsoft.com/office/2011/relationships/ink\" "
      "Target=\"../ink/ink1.xml\"/>",
      {{"xl/media/image1.bmp", std::string(kWhitePixelBmp.begin(), kWhitePixelBmp.end())},
       {"xl/ink/ink1.xml", "<inkml:ink xmlns:inkml=\"http://www.w3.org/2003/InkML\"/>"}},
      "<Override PartName=\"/xl/media/image1.bmp\" ContentType=\"image/bmp\"/>")));
  const std::string binary = folder.File("kept.xls");
  EXPECT_EQ(ObjectsLeftOutDuring([&] { book->Save(FromUtf8(binary)); }),
            (std::vector<std::string>{"273 A 1", "280 A 1"}));
  EXPECT_EQ(RunPython(binary, kXlsRecordsImport + R"py(
xlrd.open_workbook(sys.argv[1])
print('drawing records', sum(1 for r in xls.records(sys.argv[1]) if r.sheet == 1 and r.id == xls.MSODRAWING))
)py"), "drawing records 0\n");
}

// The drawing content of a file of either format in one vocabulary, counted from the file itself:
// "group:N line:N shape:N picture:N control:N" (kinds it has none of left out); a package's form
// controls are its VML controls, each of which must have a control properties part once any has.
const std::string kDrawingFeatures = kXlsRecordsImport + R"py(
import collections, re, zipfile
CONTROLS = {7, 11, 12, 14, 16, 17, 18, 19, 20}
count = collections.Counter()
path = sys.argv[1]
if path.endswith('.xls'):
    for r in xls.records(path):
        if r.id != xls.OBJ or r.sheet < 1: continue
        kind = struct.unpack_from('<H', r.body, 4)[0]
        count['group' if kind == 0 else 'picture' if kind == 8 else 'control' if kind in CONTROLS else 'chart' if kind == 5 else 'note' if kind == 25 else 'shape'] += 1
else:
    package = zipfile.ZipFile(path)
    for name in package.namelist():
        text = package.read(name).decode('utf-8', 'replace')
        if re.match(r'xl/drawings/drawing\d+\.xml$', name):
            count['group'] += len(re.findall(r'<xdr:grpSp>', text))
            count['shape'] += len(re.findall(r'<xdr:(?:sp|cxnSp)[ >]', text))
            count['picture'] += len(re.findall(r'<xdr:pic[ >]', text))
        elif re.match(r'xl/drawings/vmlDrawing\d+\.vml$', name):
            count['control'] += len(re.findall(r'ObjectType="(?:Button|Checkbox|Radio|Label|Spin|Scroll|List|GBox|Drop)"', text))
    parts = [n for n in package.namelist() if n.startswith('xl/ctrlProps/')]
    if parts and len(parts) != count['control']: print('control parts', len(parts))
print(' '.join('%s:%d' % (k, count[k]) for k in sorted(count) if count[k]))
)py";

// The real files that hold drawing content, saved in the other format and back: the content is the
// same in each, counted from the files.
TEST(CrossFormatObjects, RealFilesKeepTheirDrawingContentBothWays) {
  TTempFolder folder;
  struct Case {
    const char* fixture;
    const char* features;
  };
  const Case cases[] = {
      {"xlsxwriter/button01.xlsx", "control:1"},
      {"xlsxwriter/textbox01.xlsx", "shape:1"},
      {"xlsxwriter/image01.xlsx", "picture:1"},
      {"xlrd/picture_in_cell.xls", "picture:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string original = RealFixture(c.fixture);
    EXPECT_EQ(RunPython(original, kDrawingFeatures), std::string(c.features) + "\n");
    const bool binary = original.ends_with(".xls");
    const std::string name = std::filesystem::path(original).stem().string();
    const std::string other = folder.File(name + (binary ? ".xlsx" : ".xls"));
    const std::string back = folder.File(name + "_back" + (binary ? ".xls" : ".xlsx"));
    auto book = OpenedXlsFile(ReadBytesFile(original));
    book->Save(FromUtf8(other));
    EXPECT_EQ(RunPython(other, kDrawingFeatures), std::string(c.features) + "\n") << "in the other format";
    auto again = OpenedXlsFile(ReadBytesFile(other));
    again->Save(FromUtf8(back));
    EXPECT_EQ(RunPython(back, kDrawingFeatures), std::string(c.features) + "\n") << "back";
  }
}

}  // namespace
}  // namespace Vexilo
