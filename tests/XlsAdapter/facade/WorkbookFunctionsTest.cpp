// Worksheet functions that need a real workbook (cell formats, column widths, formula cells read as
// text): formula text evaluated in a workbook object the test builds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "Core/functions/FunctionCases.h"
#include "Core/text/FormatSettings.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"

namespace Vexilo {
namespace {

using Testing::ResultText;
using Testing::SameResult;
using Testing::TFormulaCase;

class WorkbookFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeEngine();
    Book.NewFile(2, 0);
  }

  // The value formula text gives in a cell of sheet 1 far from the test's data.
  std::string Evaluate(const std::u16string& formula) {
    Book.SetCellValueOnSheet(1, 900, 30, TCellValue::CreateFormula(TFormula::CreateFromText(formula)), -1);
    return ResultText(Book.RecalcCell(1, 900, 30, true).ToFormulaValue());
  }
  void ExpectCases(const std::vector<TFormulaCase>& cases) {
    for (const TFormulaCase& c : cases) {
      const std::string actual = Evaluate(c.Formula);
      EXPECT_TRUE(SameResult(actual, c.Expected))
          << ToUtf8(c.Formula) << "\n  gives    " << actual << "\n  expected " << c.Expected;
    }
  }
  // A cell format like XF 0 changed by the caller.
  template <class TChange>
  int32_t FormatWith(TChange change) {
    TVxlFormat format = Book.GetFormat(0);
    change(format);
    return Book.AddFormat(format);
  }
  void SetText(int32_t sheet, int32_t row, int32_t col, const char16_t* text, int32_t xf = -1) {
    Book.SetCellValueOnSheet(sheet, row, col, TCellValue::CreateString(text), xf);
  }
  void SetNumber(int32_t sheet, int32_t row, int32_t col, double number, int32_t xf = -1) {
    Book.SetCellValueOnSheet(sheet, row, col, TCellValue::CreateNumber(number), xf);
  }

  TScopedSystemFormatSettings Settings{"en-US"};
  TXlsFile Book;
};

TEST_F(WorkbookFunctions, CellPrefixFollowsTheAlignmentOfATextCell) {
  const auto align = [&](THVxlAlignment a) { return FormatWith([&](TVxlFormat& f) { f.HAlignment = a; }); };
  SetText(1, 1, 1, u"plain");
  SetText(1, 1, 2, u"middle", align(THVxlAlignment::Center));
  SetText(1, 1, 3, u"right", align(THVxlAlignment::Right));
  SetText(1, 1, 4, u"fill", align(THVxlAlignment::Fill));
  SetText(1, 1, 5, u"across", align(THVxlAlignment::CenteredAcrossSelection));
  SetText(1, 1, 6, u"left", align(THVxlAlignment::Left));
  SetNumber(1, 1, 7, 5, align(THVxlAlignment::Right));
  SetText(2, 3, 3, u"other sheet", align(THVxlAlignment::Right));
  Book.SetCellValueOnSheet(1, 1, 8, TCellValue::CreateFormula(TFormula::CreateFromText(u"=\"a\"&\"b\"")), -1);
  ExpectCases({
      {u"=CELL(\"prefix\",A1)", "\"'\""},
      {u"=CELL(\"prefix\",B1)", "\"^\""},
      {u"=CELL(\"PREFIX\",C1)", "\"\"\""},
      {u"=CELL(\"prefix\",D1)", "\"\\\""},
      {u"=CELL(\"prefix\",E1)", "\"^\""},
      {u"=CELL(\"prefix\",F1)", "\"'\""},
      {u"=CELL(\"prefix\",G1)", "\"\""},   // a number has no prefix, whatever its alignment
      {u"=CELL(\"prefix\",Z9)", "\"\""},   // nor has an empty cell
      {u"=CELL(\"prefix\",H1)", "\"\""},   // nor a formula, even one that gives a text
      {u"=CELL(\"prefix\",Sheet2!C3)", "\"\"\""},
      {u"=CELL(\"prefix\",B1:C1)", "\"^\""},  // the top-left cell of a range
  });
}

TEST_F(WorkbookFunctions, CellProtectReadsTheLockOfTheFormatTheCellShows) {
  const int32_t unlocked = FormatWith([](TVxlFormat& f) { f.Locked = false; });
  const int32_t locked = FormatWith([](TVxlFormat& f) { f.Locked = true; });
  SetNumber(1, 2, 1, 1, unlocked);
  SetNumber(1, 2, 2, 1, locked);
  SetText(1, 2, 3, u"x");
  SetText(2, 2, 1, u"x", unlocked);
  ExpectCases({
      {u"=CELL(\"protect\",A2)", "0"},
      {u"=CELL(\"protect\",B2)", "1"},
      {u"=CELL(\"protect\",C2)", "1"},   // the default format is locked
      {u"=CELL(\"protect\",Q50)", "1"},  // so is an empty cell
      {u"=CELL(\"protect\",Sheet2!A2)", "0"},
      {u"=CELL(\"protect\",Sheet2!B2)", "1"},
  });
}

TEST_F(WorkbookFunctions, CellWidthIsTheColumnWidthInWholeCharacters) {
  Book.SetActiveSheet(1);
  Book.SetColWidth(1, 2340);  // 8.43 characters, the usual default
  Book.SetColWidth(2, 3000);  // 11.72 characters with 0.75 of padding: 10.97
  Book.SetColWidth(3, 2880);  // exactly 10.5: rounded to even
  Book.SetColWidth(4, 3136);  // exactly 11.5
  Book.SetColWidth(5, 100);   // narrower than the padding
  Book.SetColWidth(6, 3000);
  Book.SetColHidden(6, true);
  Book.SetActiveSheet(2);
  Book.SetColWidth(2, 5000);
  Book.SetActiveSheet(1);
  ExpectCases({
      {u"=CELL(\"width\",A1)", "8"},
      {u"=CELL(\"width\",B7)", "11"},
      {u"=CELL(\"width\",C1)", "10"},
      {u"=CELL(\"width\",D1)", "12"},
      {u"=CELL(\"width\",E1)", "0"},
      {u"=CELL(\"width\",F1)", "0"},  // hidden
      {u"=CELL(\"width\",Sheet2!B1)", "19"},
      {u"=CELL(\"width\",B1:C1)", "11"},
      {u"=CELL(\"color\",A1)", "#VALUE!"},
  });
}

}  // namespace
}  // namespace Vexilo
