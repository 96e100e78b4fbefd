// Real workbooks through the workbook object: opened by detection, walked as the viewer walks them
// (stored cells per row, values, display texts, row heights), changed, saved and read back by xlrd.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "Core/text/FormatSettings.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileDumps.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {
namespace {

using testing::RealFixture;
using testing::RunPython;
using testing::TTempFolder;
using testing::AsOpenpyxlSees;
using testing::Dump;
using testing::kOpenpyxlDump;
using testing::XlrdDump;

const char* const kBiff8Fixtures[] = {
    "xlrd/Formate.xls",       "xlrd/formula_test_names.xls", "xlrd/formula_test_sjmachin.xls",
    "xlrd/issue20.xls",       "xlrd/namesdemo.xls",          "xlrd/picture_in_cell.xls",
    "xlrd/profiles.xls",      "xlrd/ragged.xls",             "xlrd/xf_class.xls",
    "msoffcrypto/plain.xls",  "msoffcrypto/decrypted-xor_password_123456789012345_plain.xls",
};

TEST(XlsFileRealFiles, TheViewersWalkSeesEveryCellAndRowXlrdSees) {
  for (const char* name : kBiff8Fixtures) {
    SCOPED_TRACE(name);
    TXlsFile workbook;
    workbook.Open(FromUtf8(RealFixture(name)));
    EXPECT_EQ(workbook.GetFileFormat(), TFileFormats::Xls);
    EXPECT_EQ(workbook.GetActiveFileName(), FromUtf8(RealFixture(name)));
    const std::string expected = XlrdDump(RealFixture(name));
    ASSERT_EQ(expected.rfind("ERROR", 0), std::string::npos) << expected;
    EXPECT_EQ(Dump(workbook), expected);
  }
}

TEST(XlsFileRealFiles, EveryCellHasADisplayTextAndGeneralCellsShowTheirValues) {
  TScopedSystemFormatSettings english("en-US");
  int32_t texts = 0, numbers = 0;
  for (const char* name : kBiff8Fixtures) {
    SCOPED_TRACE(name);
    TXlsFile workbook;
    workbook.Open(FromUtf8(RealFixture(name)));
    for (int32_t sheet = 1; sheet <= workbook.GetSheetCount(); ++sheet) {
      workbook.SetActiveSheet(sheet);
      for (int32_t row = 1; row <= workbook.GetRowCount(); ++row) {
        for (int32_t index = 1; index <= workbook.GetColCountInRow(row); ++index) {
          const int32_t col = workbook.GetColFromIndex(row, index);
          const std::u16string shown = workbook.GetCellDisplayText(row, col).ToString();
          int32_t xf = -1;
          const TCellValue value = workbook.GetCellValue(row, col, xf);
          const std::u16string code = workbook.GetFormat(xf < 0 ? 0 : xf).Format;
          const bool general = code.empty() || code == u"General";
          if (value.IsString() && (general || code == u"@")) {
            EXPECT_EQ(shown, value.Text.ToString());
            ++texts;
          }
          // General shows at most eleven characters of a number.
          if (value.IsNumber() && general) {
            const double read = std::stod(ToUtf8(shown));
            EXPECT_NEAR(read, value.Number, 1e-8 * std::max(1.0, std::abs(value.Number))) << ToUtf8(shown);
            ++numbers;
          }
          if (value.IsEmpty()) {
            EXPECT_EQ(shown, u"");
          }
        }
      }
    }
  }
  EXPECT_GT(texts, 0);
  EXPECT_GT(numbers, 100);
}

TEST(XlsFileRealFiles, ACellSetAndSavedAsXlsIsReadBackByXlrdWithEveryOtherCell) {
  for (const char* name : kBiff8Fixtures) {
    SCOPED_TRACE(name);
    TTempFolder folder;
    TXlsFile workbook;
    workbook.Open(FromUtf8(RealFixture(name)));
    workbook.SetActiveSheet(1);
    workbook.SetCellFromText(2, 3, u"Tõlge ✓");
    workbook.SetCellValueKeepFormat(3, 3, TCellValue::CreateNumber(1234.5));
    // The save recalculates volatile formulas (TODAY() in namesdemo.xls): take their results of today first.
    workbook.Recalc(true);
    const std::string expected = Dump(workbook, false);
    const std::string saved = folder.File("saved.xls");
    workbook.Save(FromUtf8(saved));
    EXPECT_EQ(workbook.GetActiveFileName(), FromUtf8(saved));
    TXlsFile reopened;
    reopened.Open(FromUtf8(saved));
    EXPECT_EQ(Dump(reopened, false), expected);
    // Saving writes a row record for every row with cells: xlrd sees those rows too.
    EXPECT_EQ(XlrdDump(saved), Dump(reopened));

    const std::string package = folder.File("saved.xlsx");
    workbook.Save(FromUtf8(package));
    EXPECT_EQ(RunPython(package, kOpenpyxlDump), AsOpenpyxlSees(expected));
  }
}

// Packages whose cells the package reader fully reads (styles and formula tokens of packages are
// not carried into binary files yet).
const char* const kPackageFixtures[] = {
    "xlrd/sample.xlsx",
    "xlsxwriter/types01.xlsx",
    "xlsxwriter/utf8_01.xlsx",
    "xlsxwriter/macro01.xlsm",
};

TEST(XlsFileRealFiles, PackagesOpenByDetectionAndSaveAsBothFormats) {
  for (const char* name : kPackageFixtures) {
    SCOPED_TRACE(name);
    TTempFolder folder;
    TXlsFile workbook;
    workbook.Open(FromUtf8(RealFixture(name)));
    EXPECT_EQ(workbook.GetFileFormat(), TFileFormats::Xlsx);
    const std::string cells = Dump(workbook, false);
    EXPECT_EQ(RunPython(RealFixture(name), kOpenpyxlDump), AsOpenpyxlSees(cells));
    for (int32_t row = 1; row <= workbook.GetRowCount(); ++row)
      for (int32_t index = 1; index <= workbook.GetColCountInRow(row); ++index)
        workbook.GetCellDisplayText(row, workbook.GetColFromIndex(row, index));

    workbook.SetActiveSheet(1);
    workbook.SetCellFromText(1, 1, u"changed");
    const std::string changed = Dump(workbook, false);
    const std::string binary = folder.File("saved.xls");
    workbook.Save(FromUtf8(binary));
    TXlsFile reopened;
    reopened.Open(FromUtf8(binary));
    EXPECT_EQ(reopened.GetFileFormat(), TFileFormats::Xls);
    EXPECT_EQ(Dump(reopened, false), changed);
    EXPECT_EQ(XlrdDump(binary), Dump(reopened));
    const std::string package = folder.File("saved.xlsx");
    workbook.Save(FromUtf8(package));
    EXPECT_EQ(RunPython(package, kOpenpyxlDump), AsOpenpyxlSees(changed));
  }
}

// namesdemo.xls holds a formula typed with a label: Sheet3!A6 is ='Dec' Profit, the column under
// the label "Dec" (M1) intersected with the name Profit (row 4). It shows as typed, calculates with
// the reference the label stands for, goes back into a .xls as read and into a package as that
// reference.
TEST(XlsFileRealFiles, AFormulaTypedWithALabelShowsTheLabelAndCalculatesWithItsReference) {
  TTempFolder folder;
  TXlsFile workbook;
  workbook.Open(FromUtf8(RealFixture("xlrd/namesdemo.xls")));
  workbook.SetActiveSheet(3);
  int32_t xf = 0;
  TCellValue value = workbook.GetCellValue(6, 1, xf);
  ASSERT_TRUE(value.IsFormula());
  EXPECT_EQ(ToUtf8(value.Text.Value), "='Dec' Profit");
  EXPECT_EQ(value.Result.AsNumber(), 4321);
  workbook.SetCellValueKeepFormat(4, 13, TCellValue::CreateNumber(5000));
  workbook.RecalcForced();
  EXPECT_EQ(workbook.GetCellValue(6, 1, xf).Result.AsNumber(), 5000);

  const std::string binary = folder.File("saved.xls");
  workbook.Save(FromUtf8(binary));
  TXlsFile reopened;
  reopened.Open(FromUtf8(binary));
  reopened.SetActiveSheet(3);
  EXPECT_EQ(ToUtf8(reopened.GetCellValue(6, 1, xf).Text.Value), "='Dec' Profit");
  EXPECT_EQ(RunPython(binary, "print(xlrd.open_workbook(sys.argv[1]).sheet_by_name('Sheet3').cell_value(5, 0))"),
            "5000.0\n");

  const std::string package = folder.File("saved.xlsx");
  workbook.Save(FromUtf8(package));
  EXPECT_EQ(RunPython(package, "import openpyxl\n"
                               "print(openpyxl.load_workbook(sys.argv[1])['Sheet3']['A6'].value)"),
            "=$M$2:$M$4 Profit\n");
  // "Dec" is no name of the workbook but the text of M1; a package's formulas have no labels, so the
  // name Profit stays and the label's reference takes its place, with the same result.
  TXlsFile fromPackage;
  fromPackage.Open(FromUtf8(package));
  fromPackage.SetActiveSheet(3);
  value = fromPackage.GetCellValue(6, 1, xf);
  EXPECT_EQ(ToUtf8(value.Text.Value), "=$M$2:$M$4 Profit");
  EXPECT_EQ(value.Result.AsNumber(), 5000);
  fromPackage.SetCellValueKeepFormat(4, 13, TCellValue::CreateNumber(6000));
  fromPackage.RecalcForced();
  EXPECT_EQ(fromPackage.GetCellValue(6, 1, xf).Result.AsNumber(), 6000);
}

}  // namespace
}  // namespace Vexilo
