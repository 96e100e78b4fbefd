// Statistics functions in real workbooks: recalculated after a change, saved in both formats (the
// newer names keep their "_xlfn." prefix) and read back, and SUBTOTAL and AGGREGATE passing over
// cells that hold subtotals of their own and rows an auto filter hides, while a cell they calculate
// as they meet it keeps its own rules. gnumeric recalculates every saved file as a second opinion.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/text/FormatSettings.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::GnumericRecalculated;
using testing::RealFixture;
using testing::RunPython;
using testing::TTempFolder;

double ResultAt(TXlsFile& file, int32_t row, int32_t col) {
  const TCellValue value = file.GetCellValueOnly(row, col);
  EXPECT_EQ(value.Kind, TCellValueKind::Formula) << "row " << row << " col " << col;
  EXPECT_EQ(value.Result.Kind, TFormulaValueKind::Number) << "row " << row << " col " << col;
  return value.Result.Number;
}

void SetNumber(TXlsFile& file, int32_t row, int32_t col, double number) {
  file.SetCellValue(row, col, TCellValue::CreateNumber(number), -1);
}

TEST(StatisticsRecalc, ChangedCellsReachTheStatisticsAndSavedFilesKeepThem) {
  InitializeEngine();
  TScopedSystemFormatSettings settings("en-US");
  TTempFolder folder;
  TXlsFile file(true);
  file.NewFile(1, 0);
  for (int32_t row = 1; row <= 3; ++row) SetNumber(file, row, 1, row);
  file.SetCellFromText(1, 2, u"=STDEV(A1:A3)");
  file.SetCellFromText(2, 2, u"=STDEV.S(A1:A3)");
  file.SetCellFromText(3, 2, u"=STDEV(1,2,3)");
  file.SetCellFromText(4, 2, u"=MEDIAN(A1:A3)+SUMPRODUCT(A1:A3,A1:A3)");
  file.RecalcForced();
  EXPECT_DOUBLE_EQ(ResultAt(file, 1, 2), 1);
  EXPECT_DOUBLE_EQ(ResultAt(file, 3, 2), 1);  // typed text with a call becomes a formula
  SetNumber(file, 1, 1, 100);
  file.RecalcForced();
  EXPECT_NEAR(ResultAt(file, 1, 2), 56.293871780150276, 1e-12);
  EXPECT_NEAR(ResultAt(file, 2, 2), 56.293871780150276, 1e-12);
  EXPECT_DOUBLE_EQ(ResultAt(file, 4, 2), 3 + 10013);

  const std::string xlsx = folder.File("stats.xlsx");
  const std::string xls = folder.File("stats.xls");
  file.Save(FromUtf8(xlsx));
  file.Save(FromUtf8(xls));
  EXPECT_EQ(RunPython(xlsx, "import openpyxl\n"
                            "s = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                            "print(s['B1'].value, s['B2'].value)"),
            "=STDEV(A1:A3) =_xlfn.STDEV.S(A1:A3)\n");
  const std::string expected = "100,56.293871780150279517\n2,56.293871780150279517\n3,1\n,10016\n";
  EXPECT_EQ(GnumericRecalculated(xlsx), expected);
  EXPECT_EQ(GnumericRecalculated(xls), expected);
  for (const std::string& saved : {xlsx, xls}) {
    SCOPED_TRACE(saved);
    TXlsFile reopened(true);
    reopened.Open(FromUtf8(saved));
    EXPECT_EQ(reopened.GetCellValueOnly(2, 2).Text.ToString(), u"=STDEV.S(A1:A3)");
    SetNumber(reopened, 1, 1, 1);
    reopened.RecalcForced();
    EXPECT_DOUBLE_EQ(ResultAt(reopened, 1, 2), 1);
    EXPECT_DOUBLE_EQ(ResultAt(reopened, 2, 2), 1);
    EXPECT_DOUBLE_EQ(ResultAt(reopened, 4, 2), 2 + 14);
  }
}

TEST(StatisticsRecalc, OutlineSubtotalsLeaveNestedSubtotalsOut) {
  InitializeEngine();
  TXlsFile file(true);
  file.Open(FromUtf8(RealFixture("xlsxwriter/outline01.xlsx")));
  SetNumber(file, 3, 2, 1300);
  file.RecalcForced();
  EXPECT_DOUBLE_EQ(ResultAt(file, 6, 2), 4400);
  EXPECT_DOUBLE_EQ(ResultAt(file, 12, 2), 6500);  // B6 and B11 hold subtotals: not counted again
}

// A3 holds a subtotal of A1:A2 (by SUBTOTAL or by AGGREGATE); the cases total A1:A5.
struct TNestedCase {
  const char16_t* Nested;
  const char16_t* Total;
  double Result;
};

TEST(StatisticsRecalc, CellsHoldingSubtotalsReadAsEmptyInFilesOfEveryKind) {
  InitializeEngine();
  constexpr TNestedCase kCases[] = {
      {u"=SUBTOTAL(9,A1:A2)", u"=SUBTOTAL(9,A1:A5)", 1 + 2 + 8 + 16},
      {u"=AGGREGATE(9,4,A1:A2)", u"=SUBTOTAL(9,A1:A5)", 27},
      {u"=SUBTOTAL(9,A1:A2)", u"=AGGREGATE(9,0,A1:A5)", 27},
      {u"=SUBTOTAL(9,A1:A2)", u"=AGGREGATE(9,4,A1:A5)", 30},  // option 4 counts nested subtotals
      {u"=SUBTOTAL(9,A1:A2)", u"=SUM(A1:A5)", 30},
      {u"=SUBTOTAL(9,A1:A2)*2", u"=SUBTOTAL(4,A1:A5)", 16},
  };
  TTempFolder folder;
  for (const TNestedCase& c : kCases) {
    SCOPED_TRACE(ToUtf8(c.Nested) + " " + ToUtf8(c.Total));
    TXlsFile file(true);
    file.NewFile(1, 0);
    for (int32_t row : {1, 2, 4, 5}) SetNumber(file, row, 1, 1 << (row - 1));
    file.SetCellFromText(3, 1, c.Nested);
    file.SetCellFromText(1, 2, c.Total);
    file.RecalcForced();
    EXPECT_DOUBLE_EQ(ResultAt(file, 1, 2), c.Result);
    for (const char* name : {"nested.xlsx", "nested.xls"}) {
      const std::string saved = folder.File(name);
      file.Save(FromUtf8(saved));
      TXlsFile reopened(true);
      reopened.Open(FromUtf8(saved));
      SetNumber(reopened, 5, 1, 32);  // 16 more, and the largest
      reopened.RecalcForced();
      EXPECT_DOUBLE_EQ(ResultAt(reopened, 1, 2), c.Result + 16) << name;
    }
  }
}

TEST(StatisticsRecalc, SubtotalLeavesOutRowsAnAutoFilterHides) {
  InitializeEngine();
  TTempFolder folder;
  const std::string source = folder.File("filtered.xlsx");
  // Two sheets with rows 3 and 4 hidden: the first by an auto filter with criteria, the second by hand.
  ASSERT_EQ(RunPython(source,
                      "import xlsxwriter\n"
                      "w = xlsxwriter.Workbook(sys.argv[1])\n"
                      "for name, filtered in (('Filtered', True), ('Hidden', False)):\n"
                      "    s = w.add_worksheet(name)\n"
                      "    s.write_row(0, 0, ['Region', 'Sales'])\n"
                      "    for i, (region, sales) in enumerate([('North', 1), ('South', 2), ('South', 4), ('North', 8)]):\n"
                      "        s.write_row(i + 1, 0, [region, sales])\n"
                      "    for row in (2, 3):\n"
                      "        s.set_row(row, None, None, {'hidden': True})\n"
                      "    if filtered:\n"
                      "        s.autofilter('A1:B5')\n"
                      "        s.filter_column(0, 'x == North')\n"
                      "    s.write_formula('D1', '=SUBTOTAL(9,B2:B5)')\n"
                      "    s.write_formula('D2', '=SUBTOTAL(109,B2:B5)')\n"
                      "    s.write_formula('D3', '=SUBTOTAL(2,B2:B5)')\n"
                      "w.close()\n"
                      "print('ok')"),
            "ok\n");
  TXlsFile file(true);
  file.Open(FromUtf8(source));
  file.RecalcForced();
  file.SetActiveSheet(1);
  EXPECT_DOUBLE_EQ(ResultAt(file, 1, 4), 9);
  EXPECT_DOUBLE_EQ(ResultAt(file, 2, 4), 9);
  EXPECT_DOUBLE_EQ(ResultAt(file, 3, 4), 2);
  file.SetActiveSheet(2);
  EXPECT_DOUBLE_EQ(ResultAt(file, 1, 4), 15);  // hidden by hand: counted from 1 to 11
  EXPECT_DOUBLE_EQ(ResultAt(file, 2, 4), 9);
  EXPECT_DOUBLE_EQ(ResultAt(file, 3, 4), 4);
  // Saved and read again, the filter keeps its criteria.
  const std::string saved = folder.File("saved.xlsx");
  file.Save(FromUtf8(saved));
  TXlsFile reopened(true);
  reopened.Open(FromUtf8(saved));
  reopened.SetActiveSheet(1);
  SetNumber(reopened, 5, 2, 16);
  reopened.RecalcForced();
  EXPECT_DOUBLE_EQ(ResultAt(reopened, 1, 4), 17);
}

// A cell that SUBTOTAL or AGGREGATE meets uncalculated in its range is calculated then, by its own
// formula's rules: a subtotal it reads counts, and so do the hidden rows and errors its own folds
// meet. A1 is 1, A2 the formula typed after the total in B1 (so that B1 calculates it); C1 is the
// subtotal 30 of D1:D2, D4 is 1 above the hidden D5 (100), D6 is #N/A above D7 (5).
TEST(StatisticsRecalc, ACellCalculatedInsideASubtotalFoldsByItsOwnRules) {
  InitializeEngine();
  struct TCase {
    const char16_t* Total;
    const char16_t* Read;
    double Result;
  } cases[] = {
      {u"=SUBTOTAL(9,A1:A2)", u"=C1", 31},
      {u"=AGGREGATE(9,0,A1:A2)", u"=C1*2", 61},
      {u"=SUBTOTAL(109,A1:A2)", u"=SUM(D4:D5)", 102},
      {u"=AGGREGATE(9,7,A1:A2)", u"=IFERROR(SUM(D6:D7),-1)", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Total) + " " + ToUtf8(c.Read));
    TXlsFile file(true);
    file.NewFile(1, 0);
    SetNumber(file, 1, 1, 1);
    for (const auto& [row, number] : {std::pair{1, 10}, {2, 20}, {4, 1}, {5, 100}, {7, 5}}) SetNumber(file, row, 4, number);
    file.SetCellValue(6, 4, TCellValue::CreateError(kErrorNA), -1);
    file.SetRowHidden(5, true);
    file.SetCellFromText(1, 3, u"=SUBTOTAL(9,D1:D2)");
    file.SetCellFromText(1, 2, c.Total);
    file.SetCellFromText(2, 1, c.Read);
    file.RecalcForced();
    EXPECT_DOUBLE_EQ(ResultAt(file, 1, 2), c.Result);
  }
}

}  // namespace
}  // namespace Vexilo
