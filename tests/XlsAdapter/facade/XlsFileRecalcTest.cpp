// Recalculating formulas whose calls the engine cannot evaluate (a workbook's macro function, an
// add-in that is not installed): they keep the results they were read with through recalculation
// and save, their dependents calculate from those results, and the recalculation that collects
// unsupported formulas lists exactly the cells whose own formulas make such calls.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/UserDefinedFunction.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/UnsupportedFormulaList.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::RunPython;
using testing::TTempFolder;

// A package as Excel saves one with a macro function: MYFUNC has no evaluator anywhere. Results
// stored: B1 5, the block B2:B3 {7;8}, the dependents with stale results (0). A5 reads B6 (so the
// calculation of B6 runs inside A5's), A7 reads a cell of the block.
std::string WriteWorkbookWithMacroCalls(const TTempFolder& folder) {
  const std::string path = folder.File("macro-calls.xlsx");
  const std::string made = RunPython(path,
                                     "import xlsxwriter\n"
                                     "w = xlsxwriter.Workbook(sys.argv[1])\n"
                                     "s = w.add_worksheet('Data')\n"
                                     "s.write('A1', 2)\n"
                                     "s.write_formula('B1', '=MYFUNC(A1)', None, 5)\n"
                                     "s.write_formula('C1', '=B1*10', None, 0)\n"
                                     "s.write_array_formula('B2:B3', '{=MYFUNC(A1:A2)}', None, 7)\n"
                                     "s.write_formula('C2', '=B2+B3', None, 0)\n"
                                     "s.write_formula('A5', '=B6*2', None, 0)\n"
                                     "s.write_formula('B6', '=MYFUNC(3)+1', None, 4)\n"
                                     "s.write_formula('A7', '=B3+1', None, 0)\n"
                                     "w.close()\n"
                                     "print('ok')");
  EXPECT_EQ(made, "ok\n");
  return path;
}

// Cell and value pairs as the tables below write them.
struct TCellCase {
  int32_t Row;
  int32_t Col;
  double Value;
};

// B3's stored result is what the package gave it (xlsxwriter writes 0 for the other cells of a
// block), so its dependents calculate from that.
constexpr TCellCase kAfterRecalc[] = {
    {1, 2, 5}, {1, 3, 50}, {2, 2, 7}, {3, 2, 0}, {2, 3, 7}, {5, 1, 8}, {6, 2, 4}, {7, 1, 1},
};

TEST(XlsFileRecalc, FormulasCallingWhatCannotBeEvaluatedKeepTheirResultsAndDependentsUseThem) {
  InitializeEngine();
  TTempFolder folder;
  TXlsFile file(true);
  file.Open(FromUtf8(WriteWorkbookWithMacroCalls(folder)));
  file.RecalcForced();
  for (const TCellCase& c : kAfterRecalc) {
    SCOPED_TRACE(std::to_string(c.Row) + "," + std::to_string(c.Col));
    EXPECT_EQ(file.GetCellValueOnly(c.Row, c.Col).Result, TSingleFormulaValue::CreateNumber(c.Value));
  }
  // A changed input reaches the dependents; the kept results stay.
  file.SetCellValue(1, 1, TCellValue::CreateNumber(100), -1);
  file.RecalcForced();
  EXPECT_EQ(file.GetCellValueOnly(1, 2).Result, TSingleFormulaValue::CreateNumber(5));
  EXPECT_EQ(file.GetCellValueOnly(1, 3).Result, TSingleFormulaValue::CreateNumber(50));
}

TEST(XlsFileRecalc, KeptResultsReachBothSavedFormats) {
  InitializeEngine();
  TTempFolder folder;
  const std::string source = WriteWorkbookWithMacroCalls(folder);
  struct TSaveCase {
    const char* File;
    const char* Reader;  // prints B1, C1, B2, C2, A5 as the saved file holds them
  };
  const TSaveCase cases[] = {
      {"saved.xlsx",
       "import openpyxl\n"
       "s = openpyxl.load_workbook(sys.argv[1], data_only=True).active\n"
       "print(*[float(s[a].value) for a in ('B1', 'C1', 'B2', 'C2', 'A5')])"},
      {"saved.xls",
       "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
       "print(*[s.cell_value(r, c) for r, c in ((0, 1), (0, 2), (1, 1), (1, 2), (4, 0))])"},
  };
  for (const TSaveCase& c : cases) {
    SCOPED_TRACE(c.File);
    TXlsFile file(true);
    file.SetRecalcMode(TRecalcMode::Always);  // the save recalculates
    file.Open(FromUtf8(source));
    const std::string saved = folder.File(c.File);
    file.Save(FromUtf8(saved));
    EXPECT_EQ(RunPython(saved, c.Reader), "5.0 50.0 7.0 7.0 8.0\n");
  }
}

TEST(XlsFileRecalc, TheUnsupportedListNamesExactlyTheCellsThatMakeTheCalls) {
  InitializeEngine();
  TTempFolder folder;
  TXlsFile file(true);
  file.Open(FromUtf8(WriteWorkbookWithMacroCalls(folder)));
  const std::unique_ptr<TUnsupportedFormulaList> list = file.RecalcCollectingUnsupported();
  std::set<std::tuple<int32_t, int32_t, int32_t, std::string>> listed;
  for (int32_t i = 0; i < list->Count(); ++i) {
    const TUnsupportedFormula& entry = (*list)[i];
    EXPECT_EQ(entry.SheetName, u"Data");
    listed.insert({entry.Row, entry.Col, entry.Code, ToUtf8(entry.FormulaText)});
  }
  const std::set<std::tuple<int32_t, int32_t, int32_t, std::string>> expected = {
      {1, 2, 1, "MYFUNC"}, {2, 2, 1, "MYFUNC"}, {6, 2, 1, "MYFUNC"}};
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(file.GetCellValueOnly(6, 2).Result, TSingleFormulaValue::CreateNumber(4));
}

// A workbook function that answers 1 while it is registered.
class TOne : public TUserDefinedFunction {
 public:
  TOne() : TUserDefinedFunction(u"LATER") {}
  TFormulaValue Evaluate(const TUdfEventArgs&, const std::vector<TFormulaValue>&) override {
    TFormulaValue result;
    result.SetNumber(1);
    return result;
  }
};

TEST(XlsFileRecalc, ATypedFormulaCallingAFunctionNoLongerThereShowsNameError) {
  InitializeEngine();
  TTempFolder folder;
  TXlsFile file(true);
  file.Open(FromUtf8(WriteWorkbookWithMacroCalls(folder)));
  // Typed while the function is registered, calculated once, then the function goes: the typed
  // formula has no stored result to keep.
  file.AddUserDefinedFunction(TUserDefinedFunctionScope::Local, 1, std::make_unique<TOne>());
  file.SetCellFromText(1, 4, u"=LATER(A1)");
  file.SetCellFromText(1, 5, u"=D1+1");
  file.RecalcForced();
  EXPECT_EQ(file.GetCellValueOnly(1, 5).Result, TSingleFormulaValue::CreateNumber(2));
  file.ClearUserDefinedFunctions(TUserDefinedFunctionScope::Local);
  file.RecalcForced();
  EXPECT_EQ(file.GetCellValueOnly(1, 4).Result, TSingleFormulaValue::CreateError(kErrorName));
  EXPECT_EQ(file.GetCellValueOnly(1, 5).Result, TSingleFormulaValue::CreateError(kErrorName));
  EXPECT_EQ(file.GetCellValueOnly(1, 2).Result, TSingleFormulaValue::CreateNumber(5));
}

}  // namespace
}  // namespace Vexilo
