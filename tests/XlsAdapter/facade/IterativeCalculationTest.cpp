// Circular references calculate by iteration when the workbook says so: the formulas of a circle
// are calculated again, up to the workbook's count of passes, until no result changes by more than
// its delta. Without iteration such formulas give #REF!.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/errors/ErrorCodes.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RunPython;
using testing::TTempFolder;

TSingleFormulaValue ResultAt(const TXlsFile& file, int32_t row, int32_t col) {
  return file.GetCellValueOnly(row, col).Result;
}

// A1 = B1/2 + 1 and B1 = A1 meet at 2: each pass halves the distance to it.
void HalvingCircle(TXlsFile& file) {
  file.SetCellFromText(1, 1, u"=B1/2+1");
  file.SetCellFromText(1, 2, u"=A1");
}

TEST(IterativeCalculation, ACircleIteratesUpToTheCountOrUntilTheDeltaIsReached) {
  InitializeEngine();
  struct TCase {
    bool Iterate;
    int32_t Count;
    double Delta;
    double Tolerance;  // how far A1 may be from 2; negative: A1 is #REF!
  } cases[] = {
      {false, 100, 0.001, -1},
      {true, 100, 0.001, 0.002},
      {true, 100, 1e-9, 1e-8},
      // Few passes stop far from the meeting point, whatever the delta.
      {true, 3, 1e-9, 0.5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Count) + " passes, delta " + std::to_string(c.Delta));
    TXlsFile file(true);
    file.NewFile(1, 0);
    file.SetOptionsIterate(c.Iterate);
    file.SetOptionsIterateCount(c.Count);
    file.SetOptionsIterateDelta(c.Delta);
    HalvingCircle(file);
    file.RecalcForced();
    const TSingleFormulaValue a1 = ResultAt(file, 1, 1);
    if (c.Tolerance < 0) {
      EXPECT_EQ(a1, TSingleFormulaValue::CreateError(kErrorRef));
      continue;
    }
    ASSERT_EQ(a1.Kind, TFormulaValueKind::Number);
    EXPECT_LE(std::fabs(a1.Number - 2), c.Tolerance);
    if (c.Count < 10) { EXPECT_GT(std::fabs(a1.Number - 2), 0.1); }
  }
}

TEST(IterativeCalculation, TheSettingsNeedAnOpenFile) {
  TXlsFile file(true);
  EXPECT_EQ(EngineErrorOf([&] { file.GetOptionsIterate(); }), "Vxl 2");
  EXPECT_EQ(EngineErrorOf([&] { file.SetOptionsIterateCount(5); }), "Vxl 2");
  file.NewFile(1, 0);
  EXPECT_FALSE(file.GetOptionsIterate());
  EXPECT_EQ(file.GetOptionsIterateCount(), 100);
  EXPECT_EQ(file.GetOptionsIterateDelta(), 0.001);
}

TEST(IterativeCalculation, APackageWithIterationOnCalculatesItsCircles) {
  InitializeEngine();
  TTempFolder folder;
  const std::string source = folder.File("circle.xlsx");
  ASSERT_EQ(RunPython(source,
                      "import openpyxl\n"
                      "from openpyxl.workbook.properties import CalcProperties\n"
                      "w = openpyxl.Workbook()\n"
                      "s = w.active\n"
                      "s['A1'] = '=B1/2+1'\n"
                      "s['B1'] = '=A1'\n"
                      "s['C1'] = '=A1*10'\n"
                      "w.calculation = CalcProperties(iterate=True, iterateCount=50, iterateDelta=0.0001)\n"
                      "w.save(sys.argv[1])\n"
                      "print('ok')"),
            "ok\n");
  TXlsFile file(true);
  file.Open(FromUtf8(source));
  EXPECT_TRUE(file.GetOptionsIterate());
  EXPECT_EQ(file.GetOptionsIterateCount(), 50);
  EXPECT_EQ(file.GetOptionsIterateDelta(), 0.0001);
  file.RecalcForced();
  EXPECT_NEAR(ResultAt(file, 1, 1).Number, 2, 0.0002);
  EXPECT_NEAR(ResultAt(file, 1, 2).Number, 2, 0.0002);
  // A cell that reads the circle takes its final value.
  EXPECT_NEAR(ResultAt(file, 1, 3).Number, 20, 0.002);
  // Saved with the settings, as another reader sees them.
  const std::string saved = folder.File("saved.xlsx");
  file.Save(FromUtf8(saved));
  EXPECT_EQ(RunPython(saved,
                      "import openpyxl\n"
                      "c = openpyxl.load_workbook(sys.argv[1]).calculation\n"
                      "print(c.iterate, c.iterateCount, c.iterateDelta)"),
            "True 50 0.0001\n");
}

// Without iteration a circle shows #REF!, and both saves write that as the cells' result: the binary file used to
// keep the empty text of a formula never calculated, so that the reopened file showed blank cells.
TEST(IterativeCalculation, ACircleWithoutIterationSavesTheErrorItShows) {
  InitializeEngine();
  TTempFolder folder;
  TXlsFile file(true);
  file.NewFile(1, 0);
  file.SetCellFromText(1, 1, u"=A1+1");  // reads itself
  file.SetCellFromText(2, 1, u"=B2/2+1");  // A2 and B2 read each other
  file.SetCellFromText(2, 2, u"=A2");
  file.RecalcForced();
  for (int32_t row : {1, 2}) EXPECT_EQ(ResultAt(file, row, 1), TSingleFormulaValue::CreateError(kErrorRef)) << row;
  for (const char* name : {"circle.xls", "circle.xlsx"}) {
    const std::string saved = folder.File(name);
    file.Save(FromUtf8(saved));
    TXlsFile reopened(true);
    reopened.Open(FromUtf8(saved));
    for (int32_t row : {1, 2})
      EXPECT_EQ(ResultAt(reopened, row, 1), TSingleFormulaValue::CreateError(kErrorRef)) << name << " row " << row;
  }
  EXPECT_EQ(RunPython(folder.File("circle.xls"),
                      "import xlrd, openpyxl\n"
                      "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                      "print([(s.cell(r, 0).ctype, xlrd.error_text_from_code.get(s.cell(r, 0).value)) for r in (0, 1)])\n"
                      "w = openpyxl.load_workbook(sys.argv[1][:-4] + '.xlsx', data_only=True).active\n"
                      "print(w['A1'].value, w['A2'].value)"),
            "[(5, '#REF!'), (5, '#REF!')]\n#REF! #REF!\n");
}

}  // namespace
}  // namespace Vexilo
