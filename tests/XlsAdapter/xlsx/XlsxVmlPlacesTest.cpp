// ActiveX controls of a sheet as Excel 2007 lays them out, kept as VML markup through a package
// save: a group of check boxes placed by its style alone (no "o:spid" on the group, no "x:Anchor" on
// its shapes, no anchor on the sheet's "control" entries), and a control standing on its own with
// an "x:Anchor". The VML is written as Excel writes it, CR LF line ends inside the attributes.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using namespace Testing;
using namespace testing;

const std::string kCheckBoxState = std::string("\xD0\xCF\x11\xE0 check box state", 21);
const std::string kCheckBoxPreview = std::string("\x01\x00\x00\x00 EMF of a check box", 23);

// A check box of the group, in the group's coordinates, as Excel writes each of them.
std::string GroupedCheckBox(int number, int top) {
  return "  <v:shape id=\"CheckBox" + std::to_string(number - 2057) + "\" o:spid=\"_x0000_s" + std::to_string(number) +
         "\" type=\"#_x0000_t201\" style='position:absolute;\r\n"
         "   left:9;top:" + std::to_string(top) + ";width:22;height:23' stroked=\"f\" strokecolor=\"windowText [64]\"\r\n"
         "   o:insetmode=\"auto\">\r\n"
         "   <v:imagedata o:relid=\"rId2\" o:title=\"\"/>\r\n"
         "   <x:ClientData ObjectType=\"Pict\">\r\n"
         "    <x:AutoLine>False</x:AutoLine>\r\n"
         "    <x:CF>Pict</x:CF>\r\n"
         "    <x:AutoPict/>\r\n"
         "   </x:ClientData>\r\n"
         "  </v:shape>";
}

// One sheet whose first 30 rows are 12pt high (as the sheet's default, which rows inserted take) and
// the next 30 15pt, with a check box standing on its own (shape 2049, its anchor from B41 10px in to
// D42, its style saying the same by columns of 64 pixels) and a group of three check boxes at
// margin-top 729pt (row 55, 9pt in), each an ActiveX control with its part and preview picture;
// groupTop: the group's margin-top entry as its style writes it.
TBytes WorkbookWithControlGroup(const std::string& groupTop = "margin-top:729pt") {
  const std::string r = kRelTypes.substr(0, kRelTypes.size() - 1);
  const int numbers[] = {2049, 2101, 2102, 2103};
  std::string rows, controls, sheetRels, types;
  for (int row = 1; row <= 60; ++row)
    rows += "<row r=\"" + std::to_string(row) + "\" ht=\"" + (row <= 30 ? "12" : "15") + "\" customHeight=\"1\"/>";
  std::map<std::string, std::string> parts;
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1), id = "rId" + std::to_string(i + 2);
    controls += "<control shapeId=\"" + std::to_string(numbers[i]) + "\" r:id=\"" + id + "\" name=\"CheckBox" +
                std::to_string(i == 0 ? 1 : numbers[i] - 2057) + "\"/>";
    sheetRels += "<Relationship Id=\"" + id + "\" Type=\"" + kRelTypes + "control\" Target=\"../activeX/activeX" + n +
                 ".xml\"/>";
    types += "<Override PartName=\"/xl/activeX/activeX" + n + ".xml\" ContentType=\"application/vnd.ms-office.activeX+xml\"/>";
    parts["xl/activeX/activeX" + n + ".xml"] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n<ax:ocx ax:classid=\"{8BD21D40-EC42-11CE-9E0D-"
        "00AA006002F3}\" ax:persistence=\"persistStreamInit\" r:id=\"rId1\" xmlns:ax=\"http://schemas.microsoft.com/"
        "office/2006/activeX\" xmlns:r=\"" + r + "\"/>";
    parts["xl/activeX/_rels/activeX" + n + ".xml.rels"] =
        "<Relationships xmlns=\"" + kRelsNs + "\"><Relationship Id=\"rId1\" Type=\"http://schemas.microsoft.com/office/"
        "2006/relationships/activeXControlBinary\" Target=\"activeX" + n + ".bin\"/></Relationships>";
    parts["xl/activeX/activeX" + n + ".bin"] = kCheckBoxState;
  }
  parts["xl/media/image1.emf"] = kCheckBoxPreview;
  parts["xl/media/image2.emf"] = kCheckBoxPreview + "2";
  parts["xl/drawings/vmlDrawing1.vml"] =
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\"\r\n xmlns:o=\"urn:schemas-microsoft-com:office:office\"\r\n"
      " xmlns:x=\"urn:schemas-microsoft-com:office:excel\">\r\n"
      " <o:shapelayout v:ext=\"edit\">\r\n  <o:idmap v:ext=\"edit\" data=\"2\"/>\r\n </o:shapelayout><v:shapetype\r\n"
      "  id=\"_x0000_t201\" coordsize=\"21600,21600\" o:spt=\"201\" path=\"m,l,21600r21600,l21600,xe\">\r\n"
      "  <v:stroke joinstyle=\"miter\"/>\r\n"
      "  <v:path shadowok=\"f\" o:extrusionok=\"f\" strokeok=\"f\" fillok=\"f\" o:connecttype=\"rect\"/>\r\n"
      "  <o:lock v:ext=\"edit\" shapetype=\"t\"/>\r\n"
      " </v:shapetype><v:shape id=\"CheckBox1\" o:spid=\"_x0000_s2049\" type=\"#_x0000_t201\" style='position:absolute;\r\n"
      "  margin-left:55.5pt;margin-top:513pt;width:103.5pt;height:19.5pt;z-index:1' stroked=\"f\"\r\n"
      "  strokecolor=\"windowText [64]\" o:insetmode=\"auto\">\r\n"
      "  <v:imagedata o:relid=\"rId1\" o:title=\"\"/>\r\n"
      "  <x:ClientData ObjectType=\"Pict\">\r\n"
      "   <x:SizeWithCells/>\r\n"
      "   <x:Anchor>\r\n"
      "    1, 10, 40, 4, 3, 20, 41, 10</x:Anchor>\r\n"
      "   <x:CF>Pict</x:CF>\r\n"
      "   <x:AutoPict/>\r\n"
      "  </x:ClientData>\r\n"
      " </v:shape><v:group id=\"_x0000_s2138\" style='position:absolute;margin-left:7.5pt;\r\n"
      "  " + groupTop + ";width:416.25pt;height:137.25pt;z-index:12' coordorigin=\"9,1206\"\r\n"
      "  coordsize=\"494,183\">\r\n"
      "  <o:lock v:ext=\"edit\" text=\"t\"/>\r\n" +
      GroupedCheckBox(2101, 1206) + GroupedCheckBox(2102, 1236) + GroupedCheckBox(2103, 1266) + "</v:group></xml>";
  parts["xl/drawings/_rels/vmlDrawing1.vml.rels"] =
      "<Relationships xmlns=\"" + kRelsNs + "\"><Relationship Id=\"rId1\" Type=\"" + kRelTypes +
      "image\" Target=\"../media/image1.emf\"/><Relationship Id=\"rId2\" Type=\"" + kRelTypes +
      "image\" Target=\"../media/image2.emf\"/></Relationships>";
  return ZipOf(SheetPackage(
      "<sheetFormatPr defaultRowHeight=\"12\"/><sheetData>" + rows +
          "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
          "footer=\"0.3\"/><legacyDrawing r:id=\"rId1\"/><controls>" + controls + "</controls>",
      "<Relationship Id=\"rId1\" Type=\"" + kRelTypes + "vmlDrawing\" Target=\"../drawings/vmlDrawing1.vml\"/>" + sheetRels,
      parts,
      "<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>"
      "<Default Extension=\"emf\" ContentType=\"image/x-emf\"/>"
      "<Override PartName=\"/xl/activeX/activeX1.bin\" ContentType=\"application/vnd.ms-office.activeX\"/>"
      "<Override PartName=\"/xl/activeX/activeX2.bin\" ContentType=\"application/vnd.ms-office.activeX\"/>"
      "<Override PartName=\"/xl/activeX/activeX3.bin\" ContentType=\"application/vnd.ms-office.activeX\"/>"
      "<Override PartName=\"/xl/activeX/activeX4.bin\" ContentType=\"application/vnd.ms-office.activeX\"/>" + types));
}

// The saved VML drawing's top-level shapes and groups: id, margin-left, margin-top, width, height
// and the "x:Anchor" when there is one (spaces left out); then the number of shapes in the group, and
// the shapes the sheet's "control" entries name.
const std::string kVmlPlaces = R"(
import zipfile, xml.etree.ElementTree as ET
V, X = '{urn:schemas-microsoft-com:vml}', '{urn:schemas-microsoft-com:office:excel}'
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('xl/drawings/vmlDrawing1.vml'))
for shape in root:
    if shape.tag not in (V + 'group', V + 'shape'):
        continue
    style = dict((k.strip().lower(), v.strip()) for k, v in (e.split(':', 1) for e in shape.get('style').split(';') if ':' in e))
    anchor = shape.find(X + 'ClientData/' + X + 'Anchor')
    print(shape.get('id'), *(style[k] for k in ('margin-left', 'margin-top', 'width', 'height')),
          '' if anchor is None else anchor.text.replace(' ', '').strip())
    if shape.tag == V + 'group':
        print('grouped', len(shape.findall(V + 'shape')))
M = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
sheet = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml'))
print('entries', *sorted(c.get('shapeId') for c in sheet.iter(M + 'control')))
)";

// Rows inserted or deleted above the controls and columns inserted or deleted left of them move the
// group by their height or width, keeping its size (753pt for two rows of 12pt above 729pt); the
// control standing on its own moves its anchor and its style says where that anchor now is (its
// style moves by the rows inserted, not by those its anchor's rows had before). Saved, opened again
// and saved again, they stay.
TEST(XlsxVmlPlaces, AnExcelControlGroupAndTheControlBesideItFollowTheCells) {
  const auto insertColumns = [](TXlsFile& book) {
    book.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 2), 1, 1, 1, TVxlInsertMode::WholeColsRight,
                            TRangeCopyMode::CopyNone);
  };
  const struct {
    const char* Name;
    std::function<void(TXlsFile&)> Change;
    const char* Control;  // the control's line
    const char* Group;    // the group's line
  } kCases[] = {
      {"as read", [](TXlsFile&) {}, "CheckBox1 55.5pt 513pt 103.5pt 19.5pt 1,10,40,4,3,20,41,10",
       "_x0000_s2138 7.5pt 729pt 416.25pt 137.25pt "},
      {"two rows of 12pt inserted on top", [](TXlsFile& book) { InsertTwoRowsOnTop(book); },
       "CheckBox1 55.5pt 537pt 103.5pt 19.5pt 1,10,42,4,3,20,43,10", "_x0000_s2138 7.5pt 753pt 416.25pt 137.25pt "},
      {"the first row deleted",
       [](TXlsFile& book) { book.DeleteRange(TXlsCellRange::Create(1, 1, 1, 1), TVxlInsertMode::WholeRowsDown); },
       "CheckBox1 55.5pt 501pt 103.5pt 19.5pt 1,10,39,4,3,20,40,10", "_x0000_s2138 7.5pt 717pt 416.25pt 137.25pt "},
      {"two columns inserted at A", insertColumns, "CheckBox1 151.5pt 513pt 103.5pt 19.5pt 3,10,40,4,5,20,41,10",
       "_x0000_s2138 103.5pt 729pt 416.25pt 137.25pt "},
      // Columns deleted left of the group: two inserted before it, then one of them deleted.
      {"two columns inserted at A, then column A deleted",
       [&](TXlsFile& book) {
         insertColumns(book);
         book.DeleteRange(TXlsCellRange::Create(1, 1, 1, 1), TVxlInsertMode::WholeColsRight);
       },
       "CheckBox1 103.5pt 513pt 103.5pt 19.5pt 2,10,40,4,4,20,41,10", "_x0000_s2138 55.5pt 729pt 416.25pt 137.25pt "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    auto book = OpenedXlsFile(WorkbookWithControlGroup());
    c.Change(*book);
    auto saved = WriteBytesFile("vml_places.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx));
    const std::string expected = std::string(c.Control) + "\n" + c.Group + "\ngrouped 3\nentries 2049 2101 2102 2103\n";
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round == 0 ? "saved" : "saved again");
      EXPECT_EQ(PackageProblems(saved), "");
      EXPECT_EQ(RunOpenpyxl({saved}, kVmlPlaces), expected);
      auto again = OpenedXlsFile(ReadBytesFile(saved));
      saved = WriteBytesFile("vml_places_again.xlsx", SavedXlsFile(*again, TFileFormats::Xlsx));
    }
  }
}


// A group's style as other writers give it: its property name in capitals (CSS's names are of either
// case), its length without a unit (VML's unit, pixels: 972px are 729pt) or in percent. Two rows of
// 12pt inserted on top move the first two by 24pt, as Excel moves them; a percentage is of the
// group's container, which no row moves, so it stays as written.
TEST(XlsxVmlPlaces, AGroupWhoseStyleIsInCapitalsOrWithoutAUnitFollowsTheCells) {
  const struct {
    const char* Top;    // the group's margin-top entry
    const char* Group;  // the group's line after the rows were inserted
  } kCases[] = {
      {"MARGIN-TOP:729pt", "_x0000_s2138 7.5pt 753pt 416.25pt 137.25pt "},
      {"margin-top:972", "_x0000_s2138 7.5pt 753pt 416.25pt 137.25pt "},
      {"margin-top:50%", "_x0000_s2138 7.5pt 50% 416.25pt 137.25pt "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Top);
    auto book = OpenedXlsFile(WorkbookWithControlGroup(c.Top));
    InsertTwoRowsOnTop(*book);
    const auto saved = WriteBytesFile("vml_group_style.xlsx", SavedXlsFile(*book, TFileFormats::Xlsx));
    EXPECT_EQ(PackageProblems(saved), "");
    EXPECT_EQ(RunOpenpyxl({saved}, kVmlPlaces), "CheckBox1 55.5pt 537pt 103.5pt 19.5pt 1,10,42,4,3,20,43,10\n" +
                                                    std::string(c.Group) + "\ngrouped 3\nentries 2049 2101 2102 2103\n");
  }
}

}  // namespace
}  // namespace Vexilo
