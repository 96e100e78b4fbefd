#include <gtest/gtest.h>

#include "Core/formula/FormulaTextUtil.h"
#include "Core/formula/LookupCache.h"
#include "Core/text/FormatSettings.h"
#include "XlsAdapter/records/SheetsBook.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

// Exact VLOOKUPs recalculated through a sheet's formula cache share the pass's lookup cache. The
// table's keys are a chain of formulas, each one more than the cell below it, and the lookups are
// calculated first: the first lookup meets the chain too deep down, so the recalculation abandons
// that evaluation (its reads give stand-ins) and repeats it once the chain is calculated. Nothing
// read in the abandoned evaluation may answer a later lookup.
TEST(LookupRecalc, LookupsOverFormulasThatNeedCalculatingAnswerFromTheCalculatedTable) {
  SetUpFormulaText();
  TScopedSystemFormatSettings settings{"en-US"};
  TSheetsBook book{1};
  constexpr int32_t kRows = 300;
  const double keys[] = {150, 299, 1, 300, 150, 7};
  for (int32_t i = 0; i < int32_t(std::size(keys)); ++i) {
    book.SetFormula(1, i, 3, ParseText(&book, u"=VLOOKUP(" + IntToString(int32_t(keys[i])) + u",A1:B300,2,FALSE)"));
  }
  // A(r) = A(r+1) + 1 and A300 = 1: the key of row r is 301 - r; its value 10 r.
  for (int32_t row = 0; row < kRows; ++row) {
    const std::u16string below = row + 1 < kRows ? u"=A" + IntToString(row + 2) + u"+1" : u"=1";
    book.SetFormula(1, row, 0, ParseText(&book, below));
    book.Cells().SetNumber(row, 1, 10.0 * (row + 1));
  }
  book.RecalcAll();
  for (int32_t i = 0; i < int32_t(std::size(keys)); ++i) {
    const TSingleFormulaValue result = book.ResultAt(1, i, 3);
    EXPECT_EQ(result.Kind, TFormulaValueKind::Number) << keys[i];
    EXPECT_EQ(result.Number, 10 * (301 - keys[i])) << keys[i];
  }
  EXPECT_EQ(book.GetLookupCache(), nullptr);  // the pass's cache is gone with the pass
}

}  // namespace
