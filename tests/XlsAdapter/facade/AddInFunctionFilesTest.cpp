// Analysis-pack functions in workbook files: calls read from a package are calculated again when an
// input changes (they were #NAME? after a recalculation), keep their texts in a saved package
// (python3-openpyxl reads them), and calculate the same after a trip through a .xls (python3-xlrd
// reads the saved results), ours or one another spreadsheet program (LibreOffice) made.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::RunCommand;
using testing::RunPython;
using testing::TTempFolder;

// A1 5 January 2011 (serial 40548); B1 EDATE, C1 NETWORKDAYS.INTL (only Sundays off), D1 NPV and E1
// NORM.INV over it, each with a stale cached result of 0.
std::string WriteWorkbookWithAddInCalls(const TTempFolder& folder) {
  const std::string path = folder.File("addin-calls.xlsx");
  const std::string made = RunPython(path,
                                     "import xlsxwriter\n"
                                     "w = xlsxwriter.Workbook(sys.argv[1])\n"
                                     "s = w.add_worksheet('Data')\n"
                                     "s.write('A1', 40548)\n"
                                     "s.write_formula('B1', '=EDATE(A1,1)', None, 0)\n"
                                     "s.write_formula('C1', '=_xlfn.NETWORKDAYS.INTL(A1,A1+6,11)', None, 0)\n"
                                     "s.write_formula('D1', '=NPV(0.1,A1,100)', None, 0)\n"
                                     "s.write_formula('E1', '=_xlfn.NORM.INV(0.5,A1,2)', None, 0)\n"
                                     "w.close()\n"
                                     "print('ok')");
  EXPECT_EQ(made, "ok\n");
  return path;
}

// With A1 set to Friday 7 January 2011 (40550): 7 February, six days without the Sunday, the
// discounted flows, the mean (in the columns asked for).
void ExpectCalculatedFromFriday(const TXlsFile& file, std::initializer_list<int32_t> columns = {2, 3, 4, 5}) {
  const double expected[] = {40581, 6, 40550 / 1.1 + 100 / 1.21, 40550};
  for (int32_t col : columns) {
    SCOPED_TRACE(col);
    const TSingleFormulaValue result = file.GetCellValueOnly(1, col).Result;
    ASSERT_EQ(result.Kind, TFormulaValueKind::Number);
    EXPECT_NEAR(result.Number, expected[col - 2], 1e-9 * expected[col - 2]);
  }
}

// B1:E1 of a .xls as python3-xlrd reads them, rounded to 6 decimals.
std::string XlrdResults(const std::string& path) {
  return RunPython(path,
                   "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                   "print(*[round(s.cell_value(0, c), 6) for c in range(1, 5)])\n");
}

TEST(AddInFunctionFiles, CallsReadFromAPackageCalculateWhenAnInputChanges) {
  InitializeEngine();
  TTempFolder folder;
  TXlsFile file(true);
  file.Open(FromUtf8(WriteWorkbookWithAddInCalls(folder)));
  file.SetCellValue(1, 1, TCellValue::CreateNumber(40550), -1);
  file.RecalcForced();
  ExpectCalculatedFromFriday(file);
}

TEST(AddInFunctionFiles, SavedPackagesKeepTheCallTexts) {
  InitializeEngine();
  TTempFolder folder;
  TXlsFile file(true);
  file.Open(FromUtf8(WriteWorkbookWithAddInCalls(folder)));
  const std::string saved = folder.File("saved.xlsx");
  file.Save(FromUtf8(saved));
  EXPECT_EQ(RunPython(saved,
                      "import openpyxl\n"
                      "s = openpyxl.load_workbook(sys.argv[1]).active\n"
                      "print(s['B1'].value)\n"
                      "print(s['C1'].value)\n"),
            "=EDATE(A1,1)\n=_xlfn.NETWORKDAYS.INTL(A1,A1+6,11)\n");
}

TEST(AddInFunctionFiles, CallsSavedAsXlsCalculateTheSame) {
  InitializeEngine();
  TTempFolder folder;
  TXlsFile package(true);
  package.Open(FromUtf8(WriteWorkbookWithAddInCalls(folder)));
  const std::string saved = folder.File("saved.xls");
  package.Save(FromUtf8(saved));
  TXlsFile binary(true);
  binary.Open(FromUtf8(saved));
  binary.SetCellValue(1, 1, TCellValue::CreateNumber(40550), -1);
  binary.RecalcForced();
  ExpectCalculatedFromFriday(binary);
  const std::string resaved = folder.File("resaved.xls");
  binary.Save(FromUtf8(resaved));
  EXPECT_EQ(XlrdResults(resaved),
            "40581.0 6.0 36946.280992 40550.0\n");
}

// The package converted to a .xls by LibreOffice (headless, with a profile of the folder's own so
// that test processes running at once do not share one); "" when the conversion failed.
std::string ConvertedByLibreOffice(const TTempFolder& folder, const std::string& package) {
  const std::string output = RunCommand("soffice -env:UserInstallation=file://" + folder.File("profile") +
                                        " --headless --convert-to xls --outdir " + folder.File("converted") + " " +
                                        package + " 2>&1");
  const std::string converted = folder.File("converted/addin-calls.xls");
  EXPECT_TRUE(std::filesystem::exists(converted)) << output;
  return std::filesystem::exists(converted) ? converted : "";
}

// LibreOffice writes EDATE as a call of an add-in name and NORM.INV with its prefix: both resolve to
// the engine's functions and calculate when an input changes, and a save of them reads back in xlrd.
// NETWORKDAYS.INTL it cannot write to a .xls: it stores the constant #N/A in its place (xlrd's 42).
TEST(AddInFunctionFiles, CallsInAnXlsOfAnotherProgramCalculate) {
  InitializeEngine();
  TTempFolder folder;
  const std::string converted = ConvertedByLibreOffice(folder, WriteWorkbookWithAddInCalls(folder));
  ASSERT_FALSE(converted.empty());
  TXlsFile file(true);
  file.Open(FromUtf8(converted));
  file.SetCellValue(1, 1, TCellValue::CreateNumber(40550), -1);
  file.RecalcForced();
  ExpectCalculatedFromFriday(file, {2, 4, 5});
  const std::string resaved = folder.File("resaved.xls");
  file.Save(FromUtf8(resaved));
  EXPECT_EQ(XlrdResults(resaved),
            "40581.0 42 36946.280992 40550.0\n");
}

TEST(AddInFunctionFiles, TypedCallsOfTheIntlFormsAreFormulas) {
  InitializeEngine();
  TXlsFile file(true);
  file.NewFile(1, 0);
  file.SetCellValue(1, 1, TCellValue::CreateNumber(40550), -1);
  file.SetCellFromText(1, 2, u"=WORKDAY.INTL(A1,1,11)");
  file.RecalcForced();
  const TCellValue cell = file.GetCellValueOnly(1, 2);
  EXPECT_EQ(cell.Kind, TCellValueKind::Formula);
  EXPECT_EQ(cell.Result, TSingleFormulaValue::CreateNumber(40551));  // only Sunday off: Saturday works
}


// Add-in functions the engine has no evaluator for (complex numbers, Bessel functions, bond prices)
// keep the results they were read with, as other calls without an evaluator do.
TEST(AddInFunctionFiles, AddInCallsWithoutAnEvaluatorKeepTheirResults) {
  InitializeEngine();
  TTempFolder folder;
  const std::string path = folder.File("unsupported-addins.xlsx");
  ASSERT_EQ(RunPython(path,
                      "import xlsxwriter\n"
                      "w = xlsxwriter.Workbook(sys.argv[1])\n"
                      "s = w.add_worksheet('Data')\n"
                      "s.write('A1', 1)\n"
                      "s.write_formula('B1', '=IMABS(COMPLEX(A1,2))', None, 2.5)\n"
                      "s.write_formula('C1', '=BESSELJ(A1,1)', None, 0.25)\n"
                      "s.write_formula('D1', '=B1+C1', None, 0)\n"
                      "w.close()\n"
                      "print('ok')"),
            "ok\n");
  TXlsFile file(true);
  file.Open(FromUtf8(path));
  file.SetCellValue(1, 1, TCellValue::CreateNumber(3), -1);
  file.RecalcForced();
  EXPECT_EQ(file.GetCellValueOnly(1, 2).Result, TSingleFormulaValue::CreateNumber(2.5));
  EXPECT_EQ(file.GetCellValueOnly(1, 3).Result, TSingleFormulaValue::CreateNumber(0.25));
  EXPECT_EQ(file.GetCellValueOnly(1, 4).Result, TSingleFormulaValue::CreateNumber(2.75));
}

}  // namespace
}  // namespace Vexilo
