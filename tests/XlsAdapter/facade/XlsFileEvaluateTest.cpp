// Formula texts evaluated without a cell, the cell ranges a reference text yields, and the
// calculation stack through which a user-defined function reads the cells its arguments name.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellAddress.h"
#include "Core/cells/CellValue.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/UserDefinedFunction.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;

// Sheet1: A1 3, A2 4, B1 =A1*2; Sheet2: A1 "other".
void FillBook(TXlsFile& workbook) {
  InitializeEngine();  // the worksheet functions
  workbook.NewFile(2, 0);
  workbook.SetCellValueKeepFormat(1, 1, TCellValue::CreateNumber(3));
  workbook.SetCellValueKeepFormat(2, 1, TCellValue::CreateNumber(4));
  workbook.SetCellFromText(1, 2, u"=A1*2");
  workbook.SetActiveSheet(2);
  workbook.SetCellValueKeepFormat(1, 1, TCellValue::CreateString(u"other"));
  workbook.SetActiveSheet(1);
}

struct TEvaluateCase {
  std::u16string Formula;
  TCellValue Expected;
};

TEST(XlsFileEvaluate, AFormulaTextIsEvaluatedOnTheActiveSheetWithoutStoringIt) {
  TXlsFile workbook;
  EXPECT_EQ(EngineErrorOf([&] { workbook.EvaluateFormula(u"=1+1", false); }), "Vxl 2");
  FillBook(workbook);
  const TEvaluateCase cases[] = {
      {u"=A1+1", TCellValue::CreateNumber(4)},
      // B1 is calculated first: setting A1 left the formulas to be recalculated.
      {u"=SUM(A1:B1)", TCellValue::CreateNumber(9)},
      {u"=Sheet2!A1&\"!\"", TCellValue::CreateString(u"other!")},
      {u"=1/0", TCellValue::CreateError(kErrorDiv0)},
      {u"={5,6}", TCellValue::CreateNumber(5)},  // an array gives its first element
      {u"=ROW()", TCellValue::CreateNumber(1)},  // as if it stood in A1
      {u"=INDEX((A1:A2,B1),1,1,2)", TCellValue::CreateNumber(6)},  // the second area of a union
      {u"", TCellValue()},
  };
  for (const TEvaluateCase& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Formula));
    EXPECT_EQ(workbook.EvaluateFormula(c.Formula, false), c.Expected);
  }
  // On another sheet A1 is that sheet's; nothing was stored anywhere.
  workbook.SetActiveSheet(2);
  EXPECT_EQ(workbook.EvaluateFormula(u"=A1", false), TCellValue::CreateString(u"other"));
  EXPECT_EQ(workbook.GetColCountInRow(1), 1);
  // A text that does not parse is the parser's error.
  EXPECT_THROW(workbook.EvaluateFormula(u"=SUM(", false), EVexiloException);
  EXPECT_THROW(workbook.EvaluateFormula(u"A1", false), EVexiloException);
}

TEST(XlsFileEvaluate, ChangedCellsAreRecalculatedWhenTheModeAsksOrWhenForced) {
  TXlsFile workbook;
  FillBook(workbook);
  workbook.Recalc(true);
  EXPECT_EQ(workbook.GetCellValueOnly(1, 2).Result.Number, 6);
  // A1 changes and the formulas are then marked current: B1 keeps its result unless the evaluation
  // is forced.
  workbook.SetCellValueKeepFormat(1, 1, TCellValue::CreateNumber(10));
  workbook.SetInvalidateFormulas(false);
  EXPECT_EQ(workbook.EvaluateFormula(u"=B1", false), TCellValue::CreateNumber(6));
  EXPECT_EQ(workbook.EvaluateFormula(u"=B1", true), TCellValue::CreateNumber(20));
  // After a change the mode's decision recalculates.
  workbook.SetCellValueKeepFormat(1, 1, TCellValue::CreateNumber(1));
  EXPECT_EQ(workbook.EvaluateFormula(u"=B1", false), TCellValue::CreateNumber(2));
}

struct TRangeCase {
  std::u16string Formula;
  std::vector<std::u16string> Expected;  // "Sheet!A1:B2" for each range
};

// Each corner's text carries its sheet.
std::vector<std::u16string> RangeTexts(const std::vector<TCellAddressRange>& ranges) {
  std::vector<std::u16string> texts;
  for (const TCellAddressRange& range : ranges)
    texts.push_back(range.TopLeft.GetA1Text() + u":" + range.BottomRight.GetA1Text());
  return texts;
}

TEST(XlsFileEvaluate, EachWorkbookCountsDatesInItsOwnSystemWhateverWasCalculatedBefore) {
  InitializeEngine();
  TXlsFile of1900, of1904;
  of1900.NewFile(1, 0);
  of1904.NewFile(1, 0);
  of1904.SetOptions1904Dates(true);
  for (TXlsFile* book : {&of1900, &of1904}) book->SetCellFromText(1, 1, u"=DATE(2024,1,1)");
  // Each way of calculating, run on one workbook right after the other workbook was recalculated:
  // nothing of the other's calculation may reach it.
  struct TCase {
    const char* What;
    std::function<double(TXlsFile&)> Calculate;
  } cases[] = {
      {"a formula text", [](TXlsFile& book) { return book.EvaluateFormula(u"=DATE(2024,1,1)", false).Number; }},
      {"one cell", [](TXlsFile& book) { return book.RecalcCell(1, 1, 1, true).Number; }},
      {"the whole workbook", [](TXlsFile& book) {
         book.Recalc(true);
         return book.GetCellValueOnly(1, 1).Result.Number;
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    of1904.Recalc(true);
    EXPECT_EQ(c.Calculate(of1900), 45292);
    of1900.Recalc(true);
    EXPECT_EQ(c.Calculate(of1904), 45292 - 1462);
  }
  // Today's serials of the two systems are as far apart (midnight may pass between the reads).
  of1904.Recalc(true);
  const double today1900 = of1900.EvaluateFormula(u"=TODAY()", false).Number;
  const double today1904 = of1904.EvaluateFormula(u"=TODAY()", false).Number;
  EXPECT_NEAR(today1900 - today1904, 1462, 1);
}

TEST(XlsFileEvaluate, AReferenceTextGivesItsRanges) {
  TXlsFile workbook;
  EXPECT_EQ(EngineErrorOf([&] { workbook.EvaluateFormulaAsRanges(u"=A1", false, 1, 1, 1); }), "Vxl 2");
  FillBook(workbook);
  const TRangeCase cases[] = {
      {u"=A1", {u"Sheet1!A1:Sheet1!A1"}},
      {u"=Sheet2!B2:C3", {u"Sheet2!B2:Sheet2!C3"}},
      {u"=B2:A1", {u"Sheet1!A1:Sheet1!B2"}},
      {u"=(A1:B2,D4)", {u"Sheet1!A1:Sheet1!B2", u"Sheet1!D4:Sheet1!D4"}},
      {u"=(A1,B1,C1:C2)", {u"Sheet1!A1:Sheet1!A1", u"Sheet1!B1:Sheet1!B1", u"Sheet1!C1:Sheet1!C2"}},
      {u"=OFFSET(A1,2,1)", {u"Sheet1!B3:Sheet1!B3"}},
      {u"=1+2", {}},
      {u"", {}},
  };
  for (const TRangeCase& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Formula));
    EXPECT_EQ(RangeTexts(workbook.EvaluateFormulaAsRanges(c.Formula, false, 1, 5, 5)), c.Expected);
  }
  // Evaluated on the sheet given, not the active one.
  EXPECT_EQ(RangeTexts(workbook.EvaluateFormulaAsRanges(u"=C7", false, 2, 1, 1)),
            std::vector<std::u16string>{u"Sheet2!C7:Sheet2!C7"});
  EXPECT_EQ(EngineErrorOf([&] { workbook.EvaluateFormulaAsRanges(u"=A1", false, 3, 1, 1); }), "Xls 34");
  EXPECT_EQ(EngineErrorOf([&] { workbook.EvaluateFormulaAsRanges(u"=A1", false, 1, 0, 1); }), "Vxl 3");
  EXPECT_EQ(EngineErrorOf([&] { workbook.EvaluateFormulaAsRanges(u"=A1", false, 1, 1, 16385); }), "Vxl 4");
}

TEST(XlsFileEvaluate, TheCalculationStackHoldsTheCallersStateAndRecalcEmptiesIt) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  TCalcStateAndStack top;
  top.Options = 7;
  workbook.GetCalcState(top);
  EXPECT_EQ(top.CalcState, nullptr);
  EXPECT_EQ(top.Options, EmptyCalcOptions());
  EXPECT_THROW(workbook.PopCalcState(), EPlatformError);

  TCalcState first, second;
  workbook.PushCalcState(first, 1);
  workbook.PushCalcState(second, 2);
  workbook.GetCalcState(top);
  EXPECT_EQ(top.CalcState, &second);
  EXPECT_EQ(top.Options, 2);
  workbook.PopCalcState();
  workbook.GetCalcState(top);
  EXPECT_EQ(top.CalcState, &first);
  workbook.Recalc(false);
  workbook.GetCalcState(top);
  EXPECT_EQ(top.CalcState, nullptr);
}

// Gives the value of the cell its one argument names, read as user-defined functions read cells.
class TCellReader : public TUserDefinedFunction {
 public:
  explicit TCellReader(std::u16string name) : TUserDefinedFunction(std::move(name)) {}
  TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) override {
    TCalcStateAndStack running;
    args.Workbook->GetCalcState(running);
    SawCallersState = running.CalcState != nullptr;
    return GetArgumentValue(args, parameters.at(0));
  }
  static inline bool SawCallersState = false;
};

TEST(XlsFileEvaluate, AUserDefinedFunctionReadsItsArgumentCellsWithinTheCallersCalculation) {
  InitializeEngine();
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  workbook.AddUserDefinedFunction(TUserDefinedFunctionScope::Local, 1, std::make_unique<TCellReader>(u"READCELL"));
  workbook.SetCellValueKeepFormat(1, 1, TCellValue::CreateNumber(3));
  workbook.SetCellFromText(1, 2, u"=A1*2");
  workbook.SetCellFromText(1, 3, u"=READCELL(B1)+1");
  workbook.SetCellFromText(1, 4, u"=READCELL(A1:B1)");
  workbook.SetCellFromText(1, 5, u"=READCELL(\"text\")");
  workbook.Recalc(true);
  EXPECT_TRUE(TCellReader::SawCallersState);
  EXPECT_EQ(workbook.GetCellValueOnly(1, 3).Result.Number, 7);
  EXPECT_EQ(workbook.GetCellValueOnly(1, 4).Result, TSingleFormulaValue::CreateError(kErrorValue));
  EXPECT_EQ(workbook.GetCellValueOnly(1, 5).Result, TSingleFormulaValue::CreateString(u"text"));
  // A1 changes: B1 is read anew through the reader.
  workbook.SetCellValueKeepFormat(1, 1, TCellValue::CreateNumber(10));
  workbook.Recalc(false);
  EXPECT_EQ(workbook.GetCellValueOnly(1, 3).Result.Number, 21);
  // Outside a calculation the reader makes a calculation of its own.
  TFormulaValue reference;
  reference.SetSingleWrapped(TSingleFormulaValue::CreateRange3D(TXls3DRange::Create(1, 1, 2, 1, 2, 1)));
  std::vector<TFormulaValue> arguments{reference};
  TFormulaValue result;
  workbook.EvaluateUserDefinedFunction(u"READCELL", {&workbook, 1, 9, 9}, result, arguments);
  EXPECT_EQ(result.ToSingle().Number, 20);
}

// Registered once for the process, as the add-in functions are at start-up.
class TAddInAnswer : public TUserDefinedFunction {
 public:
  TAddInAnswer() : TUserDefinedFunction(u"ADDIN.ANSWER.FOR.TEST") {}
  TFormulaValue Evaluate(const TUdfEventArgs&, const std::vector<TFormulaValue>&) override {
    TFormulaValue result;
    result.SetNumber(42);
    return result;
  }
};

class TLocalAnswer : public TUserDefinedFunction {
 public:
  TLocalAnswer() : TUserDefinedFunction(u"ADDIN.ANSWER.FOR.TEST") {}
  TFormulaValue Evaluate(const TUdfEventArgs&, const std::vector<TFormulaValue>&) override {
    TFormulaValue result;
    result.SetNumber(-1);
    return result;
  }
};

TEST(XlsFileEvaluate, AnAddInFunctionCannotBeShadowedByARegisteredOne) {
  if (!AddInFunctionList().FindByInternalName(u"ADDIN.ANSWER.FOR.TEST"))
    AddInFunctionList().Add(0, std::make_unique<TAddInAnswer>());
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  workbook.AddUserDefinedFunction(TUserDefinedFunctionScope::Local, 1, std::make_unique<TLocalAnswer>());
  int32_t location = -1;
  EXPECT_TRUE(workbook.IsUserDefinedFunction(u"addin.answer.for.test", location));
  EXPECT_EQ(location, 0);
  std::vector<TFormulaValue> none;
  TFormulaValue result;
  workbook.EvaluateUserDefinedFunction(u"ADDIN.ANSWER.FOR.TEST", {&workbook, 1, 1, 1}, result, none);
  EXPECT_EQ(result.ToSingle().Number, 42);
}

}  // namespace
}  // namespace Vexilo
