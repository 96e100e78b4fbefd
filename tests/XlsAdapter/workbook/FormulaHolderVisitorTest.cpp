// The walk over the places a workbook keeps formulas: its order, the places it gives, and that a walk
// visits only the kinds of holder it asks for.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/drawing/DataValidationInfo.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/records/ExcelRange.h"
#include "XlsAdapter/sheets/CondFmt.h"
#include "XlsAdapter/sheets/DataValidation.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/FormulaHolderVisitor.h"
#include "XlsAdapter/workbook/NameRecord.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {
namespace {

TCellValue Formula(std::u16string text, int32_t rows = 1) {
  return TCellValue::CreateFormula(TFormula::Create(std::move(text), {}, TFormulaExtent::Create(rows, 1, true)));
}

// Sheet1: A1 "=1+2" and the array formula "=A1:A2*2" over C2:C3. Sheet2: D4 "=5", a validation
// rule over D5:E6 with two formulas, a conditional format over B2:C3 with one. Two defined names.
void MakeWorkbook(TXlsFile& file) {
  file.NewFile(2, 1);
  file.SetActiveSheet(1);
  file.SetCellValue(1, 1, Formula(u"=1+2"), -1);
  file.SetCellValue(2, 3, Formula(u"=A1:A2*2", 2), -1);
  file.SetActiveSheet(2);
  file.SetCellValue(4, 4, Formula(u"=5"), -1);
  TDataValidationInfo between;
  between.ValidationType = 1;  // whole numbers between the two formulas
  between.FirstFormula = u"=1";
  between.SecondFormula = u"=10";
  file.AddDataValidation(TXlsCellRange::CreateFromText(u"D5:E6"), between);
  TSheet& sheet = *file.Workbook().Sheets[1];
  auto block = std::make_unique<TCondFmt>();
  block->RangeValuesList->AddRaw(std::make_unique<TExcelRange>(1, 1, 2, 2));
  block->RecalcBounds();
  auto rule = std::make_unique<TCFRecord>();
  rule->FirstFormula.Tokens = ParseRuleFormula(u"=B2>1", &file, true, 1, 1);
  block->Rules.push_back(std::move(rule));
  sheet.ConditionalFormats.Add(std::move(block));
  file.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"Rate", 0, 0, u"=0.25"));
  file.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"Total", 0, 0, u"=Sheet2!$B$2"));
}

// What a walk met, a line per holder.
struct TWalkLog {
  std::vector<std::string> Lines;
  TFormulaHolderVisitor Visits(bool cells, bool rules, bool formatRules, bool names) {
    TFormulaHolderVisitor visit;
    const auto line = [this](std::string text) { Lines.push_back(std::move(text)); };
    const auto at = [](int32_t a, int32_t b, int32_t c) {
      return std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
    };
    if (cells)
      visit.Cell = [=](int32_t s, int32_t row, int32_t col, TFormulaRecord&, TArrayRecord* array) {
        line("cell " + at(s, row, col) + (array ? " array" : ""));
      };
    if (rules)
      visit.Rule = [=](int32_t s, TDataValidation& rule, int32_t row, int32_t col, TKeptFormula& formula) {
        line("rule " + at(s, row, col) + (&formula == &rule.FirstFormula ? " first" : " second") +
             (formula.IsSet() ? "" : " unset"));
      };
    if (formatRules)
      visit.FormatRule = [=](int32_t s, int32_t row, int32_t col, TKeptFormula& formula) {
        line("format " + at(s, row, col) + (formula.IsSet() ? "" : " unset"));
      };
    if (names)
      visit.Name = [=](int32_t index, TNameRecord& name) { line("name " + std::to_string(index) + " " + ToUtf8(name.Name)); };
    return visit;
  }
};

TEST(FormulaHolderVisitor, WalksEachSheetsCellsRulesAndFormatsThenTheNames) {
  TXlsFile file;
  MakeWorkbook(file);
  TWalkLog log;
  VisitFormulaHolders(file.Workbook(), log.Visits(true, true, true, true));
  const std::vector<std::string> expected = {
      "cell 0 0 0",
      "cell 0 1 2 array",  // the array formula's master cell holds the block's tokens
      "cell 0 2 2",        // the other cell of the block refers to it
      "cell 1 3 3",
      "rule 1 4 3 first",  // at the rule's top-left cell, D5
      "rule 1 4 3 second",
      "format 1 1 1",  // at the block's top-left cell, B2; its rule has no second formula
      "format 1 1 1 unset",
      "name 0 Rate",
      "name 1 Total",
  };
  EXPECT_EQ(log.Lines, expected);
}

TEST(FormulaHolderVisitor, VisitsOnlyTheKindsOfHolderAskedFor) {
  TXlsFile file;
  MakeWorkbook(file);
  const struct {
    bool cells, rules, formatRules, names;
    std::vector<std::string> expected;
  } cases[] = {
      {false, false, false, false, {}},
      {false, true, false, true, {"rule 1 4 3 first", "rule 1 4 3 second", "name 0 Rate", "name 1 Total"}},
      {false, false, true, false, {"format 1 1 1", "format 1 1 1 unset"}},
      {true, false, false, false, {"cell 0 0 0", "cell 0 1 2 array", "cell 0 2 2", "cell 1 3 3"}},
  };
  for (const auto& c : cases) {
    TWalkLog log;
    VisitFormulaHolders(file.Workbook(), log.Visits(c.cells, c.rules, c.formatRules, c.names));
    EXPECT_EQ(log.Lines, c.expected) << c.cells << c.rules << c.formatRules << c.names;
  }
}

}  // namespace
}  // namespace Vexilo
