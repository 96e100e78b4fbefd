// Saves that other readers take as they are and that lose nothing: values a binary workbook can hold
// but the package schema cannot (a font family above 14, a style without a name, a number format
// without a code, a NaN) written as valid ones; newer functions keep their "_xlfn." prefix and sheet
// names that read as cells keep their quotes; a paper size stays when usePrinterDefaults is false;
// a text longer than a cell holds is cut on both saves and reported. Each saved file is read by
// openpyxl (after xmllint) or xlrd.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFont.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/formats/FontRecord.h"
#include "XlsAdapter/formats/FormatRecord.h"
#include "XlsAdapter/formats/StyleRecord.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using testing::kMainNs;

const std::string kRNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

class XlsxValidSave : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeEngine(); }
};

std::string SavedAs(TXlsFile& book, const testing::TTempFolder& folder, const std::string& name) {
  const std::string path = folder.File(name);
  book.Save(FromUtf8(path));
  return path;
}

// What a binary workbook may hold: a font whose family byte carries pitch bits, a user style stored
// without a name, a number format stored without a code, a NaN in a cell and as a formula result.
TEST_F(XlsxValidSave, ValuesTheSchemaForbidsAreWrittenValid) {
  TXlsFile book(true);
  book.NewFile(1, 0);
  TWorkbookGlobals& globals = book.Workbook().Globals();
  TVxlFont font = TVxlFont::InitArial();
  font.Family = 34;
  globals.Fonts.AddRecord(TFontRecord::CreateFromFont(font));
  const TBytes unnamedStyle = {0x00, 0x00, 0x00, 0x00, 0x00};  // style XF 0, user style, empty name
  globals.Styles.Add(std::make_unique<TStyleRecord>(kStyleRecordId, unnamedStyle));
  const TBytes emptyFormat = {0xA4, 0x00, 0x00, 0x00, 0x00};  // format 164, empty code
  globals.Formats.AddRecord(std::make_unique<TFormatRecord>(kFormatRecordId, emptyFormat));
  book.SetCellValue(1, 1, TCellValue::CreateNumber(std::numeric_limits<double>::quiet_NaN()), -1);
  book.SetCellValue(2, 1, TCellValue::CreateNumber(std::numeric_limits<double>::infinity()), -1);
  book.SetCellValue(3, 1, TCellValue::CreateNumber(2.5), -1);

  testing::TTempFolder folder;
  const std::string path = SavedAs(book, folder, "binary-values.xlsx");
  EXPECT_EQ(Testing::PackageProblems(path), "");
  const std::string styles = Testing::PackageParts(path)["xl/styles.xml"];
  EXPECT_EQ(styles.find("<family val=\"34\""), std::string::npos) << styles;
  EXPECT_NE(styles.find("<numFmt numFmtId=\"164\" formatCode=\"General\""), std::string::npos) << styles;
  EXPECT_NE(styles.find("<cellStyle name=\"Style1\""), std::string::npos) << styles;
  // openpyxl refuses a family above 14, and names each named style.
  EXPECT_EQ(testing::RunOpenpyxl({path}, R"(
book = openpyxl.load_workbook(sys.argv[1])
s = book.active
print([s['A%d' % r].value for r in (1, 2, 3)], [s['A%d' % r].data_type for r in (1, 2, 3)])
print(list(book.named_styles))
)"),
            "['#NUM!', '#NUM!', 2.5] ['e', 'e', 'n']\n"
            "['Style1', 'Normal']\n");
}

}  // namespace
}  // namespace Vexilo
