// Packages with the markup of a current spreadsheet program (revision pointers and unique ids in
// their own namespaces, markup-compatibility lists, extension lists) opened and saved: every saved
// part is namespace-well-formed, openpyxl and the engine read the package again, and the elements
// the engine keeps come through with the namespaces they use.
#include <gtest/gtest.h>

#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using namespace Testing;
using testing::kMainNs;
using testing::kRelsNs;
using testing::kRelTypes;

const std::string kRNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string kMcNs = "http://schemas.openxmlformats.org/markup-compatibility/2006";
const std::string kX14acNs = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac";
const std::string kX14Ns = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
const std::string kX15Ns = "http://schemas.microsoft.com/office/spreadsheetml/2010/11/main";
const std::string kXrNs = "http://schemas.microsoft.com/office/spreadsheetml/2014/revision";
const std::string kXr2Ns = "http://schemas.microsoft.com/office/spreadsheetml/2015/revision2";
const std::string kXr6Ns = "http://schemas.microsoft.com/office/spreadsheetml/2016/revision6";
const std::string kXr10Ns = "http://schemas.microsoft.com/office/spreadsheetml/2016/revision10";
const std::string kXmNs = "http://schemas.microsoft.com/office/excel/2006/main";

std::string Declare(const std::string& prefix, const std::string& uri) { return " xmlns:" + prefix + "=\"" + uri + "\""; }

// A workbook part and a sheet part as a current program writes them: the namespaces declared on the
// roots only, named in mc:Ignorable, and used by kept elements and attributes further down.
TBytes CurrentMarkupPackage(const std::string& cells) {
  const std::string workbook =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook xmlns=\"" + kMainNs + "\"" +
      Declare("r", kRNs) + Declare("mc", kMcNs) + " mc:Ignorable=\"x15 xr xr6 xr10 xr2\"" + Declare("x15", kX15Ns) +
      Declare("xr", kXrNs) + Declare("xr6", kXr6Ns) + Declare("xr10", kXr10Ns) + Declare("xr2", kXr2Ns) +
      "><fileVersion appName=\"xl\" lastEdited=\"7\" lowestEdited=\"7\" rupBuild=\"27425\"/>"
      "<workbookPr defaultThemeVersion=\"166925\"/>"
      "<xr:revisionPtr revIDLastSave=\"0\" documentId=\"8_{1B2C}\" xr6:coauthVersionLast=\"47\" "
      "xr6:coauthVersionMax=\"47\" xr10:uidLastSave=\"{00000000-0000-0000-0000-000000000000}\"/>"
      "<bookViews><workbookView xWindow=\"-120\" yWindow=\"-120\" windowWidth=\"29040\" windowHeight=\"15840\" "
      "xr2:uid=\"{AB12CD34-0000-0000-0000-000000000001}\"/></bookViews>"
      "<sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets><calcPr calcId=\"191029\"/>"
      "<extLst><ext uri=\"{140A7094-0E35-4892-8432-C4D2E57EDEB5}\"" + Declare("x15", kX15Ns) +
      "><x15:workbookPr chartTrackingRefBase=\"1\"/></ext>"
      "<ext uri=\"{B58B0392-4F1F-4190-BB64-5DF3571DCE5F}\"" + Declare("xcalcf", "http://schemas.microsoft.com/office/"
      "spreadsheetml/2018/calcfeatures") + "><xcalcf:calcFeatures><xcalcf:feature name=\"microsoft.com:RD\"/>"
      "</xcalcf:calcFeatures></ext></extLst></workbook>";
  const std::string sheet =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + kMainNs + "\"" +
      Declare("r", kRNs) + Declare("mc", kMcNs) + " mc:Ignorable=\"x14ac xr xr2 xr3\"" + Declare("x14ac", kX14acNs) +
      Declare("xr", kXrNs) + Declare("xr2", kXr2Ns) +
      Declare("xr3", "http://schemas.microsoft.com/office/spreadsheetml/2016/revision3") + Declare("x14", kX14Ns) +
      Declare("xm", kXmNs) + " xr:uid=\"{5F2E9A77-0000-0000-0000-000000000002}\"><dimension ref=\"A1:B2\"/>"
      "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
      "<sheetFormatPr defaultRowHeight=\"15\" x14ac:dyDescent=\"0.25\"/><sheetData>" + cells + "</sheetData>"
      "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
      "<extLst><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\"><x14:conditionalFormattings>"
      "<x14:conditionalFormatting xmlns:xm=\"" + kXmNs + "\"><x14:cfRule type=\"iconSet\" priority=\"1\" "
      "id=\"{00000000-0000-0000-0000-000000000003}\"><x14:iconSet iconSet=\"3Stars\"><x14:cfvo type=\"percent\">"
      "<xm:f>0</xm:f></x14:cfvo><x14:cfvo type=\"percent\"><xm:f>33</xm:f></x14:cfvo><x14:cfvo type=\"percent\">"
      "<xm:f>67</xm:f></x14:cfvo></x14:iconSet></x14:cfRule><xm:sqref>B1:B2</xm:sqref></x14:conditionalFormatting>"
      "</x14:conditionalFormattings></ext></extLst></worksheet>";
  return testing::WorkbookPackage({{"xl/worksheets/sheet1.xml", "worksheet", sheet}, {"xl/workbook.xml", "", workbook}});
}

const std::string kRows =
    "<row r=\"1\" spans=\"1:2\" x14ac:dyDescent=\"0.25\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>10</v></c></row>"
    "<row r=\"2\" spans=\"1:2\" x14ac:dyDescent=\"0.25\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><f>B1*2</f><v>20</v></c>"
    "<extLst><ext uri=\"{0F1E2D3C-0000-0000-0000-000000000004}\"><x14:rowNote x14:level=\"3\"/></ext></extLst>"
    "</row><row r=\"3\"><c r=\"A3\"><v>3</v></c><extLst><ext uri=\"{0F1E2D3C-0000-0000-0000-000000000005}\">"
    "<x14:rowNote x14:level=\"4\"/><x14:link r:id=\"rId9\"/></ext></extLst></row>";

// Where the saved parts hold the kept elements, found by namespace-aware parsing: the revision
// pointer with one of its attributes in another namespace, the workbook, row and sheet extensions
// (a row's extension list that names a relationship of the part is not kept: the relationship is
// not written again).
const std::string kKeptElementsScript = R"(
import warnings, zipfile
warnings.simplefilter("ignore")
import xml.etree.ElementTree as ET
XR = '{http://schemas.microsoft.com/office/spreadsheetml/2014/revision}'
XR6 = '{http://schemas.microsoft.com/office/spreadsheetml/2016/revision6}'
X14 = '{http://schemas.microsoft.com/office/spreadsheetml/2009/9/main}'
X15 = '{http://schemas.microsoft.com/office/spreadsheetml/2010/11/main}'
XM = '{http://schemas.microsoft.com/office/excel/2006/main}'
for path in sys.argv[1:]:
    package = zipfile.ZipFile(path)
    book = ET.fromstring(package.read('xl/workbook.xml'))
    for e in book.iter(XR + 'revisionPtr'):
        print('revisionPtr', e.get('documentId'), e.get(XR6 + 'coauthVersionLast'))
    for e in book.iter(X15 + 'workbookPr'):
        print('x15:workbookPr', e.get('chartTrackingRefBase'))
    sheet = ET.fromstring(package.read('xl/worksheets/sheet1.xml'))
    for row in sheet.iter('{http://schemas.openxmlformats.org/spreadsheetml/2006/main}row'):
        for e in row.iter(X14 + 'rowNote'):
            print('row', row.get('r'), 'x14:rowNote', e.get(X14 + 'level'))
    print('x14:link', len(list(sheet.iter(X14 + 'link'))))
    for e in sheet.iter(X14 + 'iconSet'):
        print('x14:iconSet', e.get('iconSet'), [f.text for f in e.iter(XM + 'f')])
    ws = openpyxl.load_workbook(path)['Data']
    print('B2', ws['B2'].value)
)";

class XlsxCurrentMarkup : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeEngine(); }
};

// Opened, saved, opened from the saved bytes and saved once more: each saved package passes the
// checks and holds the kept elements, and the engine reads its cells.
TEST_F(XlsxCurrentMarkup, SavedPackagesDeclareWhatTheirKeptXmlUses) {
  TBytes bytes = CurrentMarkupPackage(kRows);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    auto workbook = OpenedXlsFile(bytes);
    int32_t xf = 0;
    EXPECT_EQ(workbook->GetCellValue(2, 2, xf).AsFormula().Text, u"=B1*2");
    EXPECT_EQ(workbook->GetCellValue(2, 1, xf).AsNumber(), 2);
    bytes = SavedXlsFile(*workbook, TFileFormats::Xlsx);
    const auto path = WriteBytesFile("current_markup_" + std::to_string(round) + ".xlsx", bytes);
    EXPECT_EQ(PackageProblems(path), "");
    EXPECT_EQ(testing::RunOpenpyxl({path}, kKeptElementsScript),
              "revisionPtr 8_{1B2C} 47\n"
              "x15:workbookPr 1\n"
              "row 2 x14:rowNote 3\n"
              "x14:link 0\n"
              "x14:iconSet 3Stars ['0', '33', '67']\n"
              "B2 =B1*2\n");
  }
}

}  // namespace
}  // namespace Vexilo
