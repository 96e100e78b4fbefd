/*
 * Checks what evaluating a token list gives over a TFakeWorkbook: ranges cut down to one cell or
 * turned into arrays, unions joined, and long, circular or shared chains of formula cells
 * calculated on demand. The range and union tests run a list through EvaluateIn without storing it
 * in a cell. The recalculation tests store formulas and start from Read, so the work passes
 * through the recalculation stack and Evaluations shows how much was done.
 */
#include <gtest/gtest.h>

#include "Core/base/VexiloException.h"
#include "Core/formula/ArrayAggregate.h"
#include "Core/formula/ErrAggregate.h"
#include "Core/formula/FakeWorkbook.h"
#include "Core/formula/TestTokens.h"

namespace Vexilo {
namespace {

// Takes a 1-based cell and passes it on 0-based: C9 comes in as 9, 3 and becomes 8, 2. The cell
// only tells where the formula stands; nothing is stored there.
TFormulaValue EvaluateIn(TFakeWorkbook& book, TParsedTokenList& list, int32_t row, int32_t col, bool arrayFormula) {
  TWorkbookInfo info(&book, 1, row - 1, col - 1, 0, 0, 0, 0, arrayFormula);
  TCalcState state;
  TFormulaValue result;
  list.Evaluate(info, state, EmptyCalcOptions(), result);
  return result;
}

TParsedTokenList AreaList(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t lastSheet = 1) {
  return MakeList(new TTestAreaToken(0x25, 1, lastSheet, row1, col1, row2, col2));
}

double Add(double a, double b) { return a + b; }

TParsedTokenList Plus1Of(int32_t row, int32_t col) {
  return MakeList(new TTestAreaToken(0x24, 1, 1, row, col, row, col), new TTestNumToken(1), new TTestBinaryToken(Add));
}

TEST(ImplicitIntersectionTest, OneCellOfARowOrColumnRangeInTheFormulasLine) {
  TFakeWorkbook book({u"Sheet1", u"Sheet2"});
  for (int32_t r = 1; r <= 10; ++r) book.SetValue(1, r, 1, TCellValue::CreateNumber(r));
  for (int32_t c = 2; c <= 6; ++c) book.SetValue(1, 7, c, TCellValue::CreateNumber(100 + c));
  // From C9, A5:A10 crosses row 9 and gives A9, which is 9; B7:F7 crosses column C and gives C7,
  // 100 + 3 = 103. A1:A5 ends above the row, D7:F7 starts right of the column, B7:F8 has two
  // dimensions, A10:A5 has reversed corners and A1 spans two sheets, so each gives error 15. A
  // single cell gives its value wherever it lies.
  const struct {
    int32_t row1, col1, row2, col2, lastSheet;
    bool isError;
    double value;
  } cases[] = {{5, 1, 10, 1, 1, false, 9},   {1, 1, 5, 1, 1, true, 15},  {7, 2, 7, 6, 1, false, 103},
               {7, 4, 7, 6, 1, true, 15},    {7, 2, 8, 6, 1, true, 15},  {10, 1, 5, 1, 1, true, 15},
               {1, 1, 1, 1, 2, true, 15},    {3, 1, 3, 1, 1, false, 3}};
  for (const auto& c : cases) {
    TParsedTokenList list = AreaList(c.row1, c.col1, c.row2, c.col2, c.lastSheet);
    const TFormulaValue v = EvaluateIn(book, list, 9, 3, false);  // the formula is in C9
    if (c.isError) {
      EXPECT_EQ(v.AsError(), int32_t(c.value)) << c.row1 << ":" << c.col1;
    } else {
      EXPECT_EQ(v.AsNumber(), c.value) << c.row1 << ":" << c.col1;
    }
  }
}

TEST(ArrayAggregateTest, RangesBecomeArraysOfTheStoredCells) {
  TFakeWorkbook book({u"Sheet1"});
  book.SetValue(1, 1, 1, TCellValue::CreateNumber(1));
  book.SetValue(1, 2, 2, TCellValue::CreateString(u"b2"));
  book.SetValue(1, 2, 5, TCellValue::CreateNumber(99));  // outside the range, right of it
  TParsedTokenList list = AreaList(1, 1, 2, 2);
  const TFormulaValue v = EvaluateIn(book, list, 1, 3, true);
  ASSERT_TRUE(v.IsArray());
  EXPECT_EQ(v.GetLength(0), 2);
  EXPECT_EQ(v.GetLength(1), 2);
  EXPECT_EQ(v.GetItem(0, 0).Number, 1);
  // Cells of the range that were never stored still take their place in the array, as empty items
  // rather than zeros.
  EXPECT_TRUE(v.GetItem(0, 1).IsEmpty());
  EXPECT_TRUE(v.GetItem(1, 0).IsEmpty());
  EXPECT_EQ(v.GetItem(1, 1).Text, u"b2");
  // In a cell formula in row 5 the column range A1:A10 gives A5; in an array formula all ten.
  for (int32_t r = 1; r <= 10; ++r) book.SetValue(1, r, 1, TCellValue::CreateNumber(r));
  TParsedTokenList column = AreaList(1, 1, 10, 1);
  EXPECT_EQ(EvaluateIn(book, column, 5, 3, false).AsNumber(), 5);
  EXPECT_EQ(EvaluateIn(book, column, 5, 3, true).GetLength(0), 10);
}

TEST(ArrayAggregateTest, DatesBecomeSerialsInArraysButNotAlone) {
  TFakeWorkbook book({u"Sheet1"}, true);
  // With 1904 dates on, the stored 1462 + 10 comes out of the array as the number 10; read alone,
  // the same cell stays a date.
  book.SetValue(1, 2, 1, TCellValue::CreateDateTime(1462 + 10));
  TParsedTokenList column = AreaList(1, 1, 3, 1);
  const TFormulaValue v = EvaluateIn(book, column, 1, 2, true);
  EXPECT_TRUE(v.GetItem(1, 0).IsNumber());
  EXPECT_EQ(v.GetItem(1, 0).Number, 10);
  TParsedTokenList single = AreaList(2, 1, 2, 1);
  EXPECT_TRUE(EvaluateIn(book, single, 1, 2, true).IsDateTime());
}

TEST(ArrayAggregateTest, HugeRangesGiveNumErrorInsteadOfExhaustingMemory) {
  TFakeWorkbook book({u"Sheet1"});
  book.SetValue(1, 1, 1, TCellValue::CreateNumber(1));
  // 1048576 rows by 16384 columns are 2^34 cells, more than an int32_t can count.
  TParsedTokenList everything = AreaList(1, 1, 1048576, 16384);
  EXPECT_EQ(EvaluateIn(book, everything, 1, 2, true).AsError(), 36);
  // A whole column still works as an array of its full height.
  TParsedTokenList column = AreaList(1, 1, 1048576, 1);
  const TFormulaValue v = EvaluateIn(book, column, 1, 2, true);
  EXPECT_EQ(v.GetLength(0), 1048576);
  EXPECT_EQ(v.GetItem(0, 0).Number, 1);
}

TEST(ArrayAggregateTest, UnionsKeepTheLeftOperandFirst) {
  TFakeWorkbook book({u"Sheet1"});
  for (int32_t r = 1; r <= 2; ++r) {
    book.SetValue(1, r, 1, TCellValue::CreateNumber(r));
    book.SetValue(1, r, 2, TCellValue::CreateNumber(10 + r));
  }
  TParsedTokenList constants = MakeList(new TTestNumToken(1), new TTestNumToken(2), new TTestUnionToken());
  TFormulaValue v = EvaluateIn(book, constants, 5, 5, true);
  EXPECT_EQ(v.ToText(), u"{(1), (2)}");
  TParsedTokenList columns = MakeList(new TTestAreaToken(0x25, 1, 1, 1, 1, 2, 1),
                                      new TTestAreaToken(0x25, 1, 1, 1, 2, 2, 2), new TTestUnionToken());
  v = EvaluateIn(book, columns, 5, 5, true);
  EXPECT_EQ(v.ToText(), u"{(1, 11), (2, 12)}");
  // Outside array evaluation a union has no single value.
  EXPECT_EQ(EvaluateIn(book, constants, 5, 5, false).AsError(), 15);
}

TEST(ArrayAggregateTest, CombiningShapes) {
  // Fills row by row with consecutive numbers: array(2, 2, 1) is {(1, 2), (3, 4)}.
  auto array = [](int32_t rows, int32_t cols, double start) {
    TFormulaValue v;
    v.CreateArray(rows, cols);
    for (int32_t i = 0; i < rows * cols; ++i) v.SetItem(i / cols, i % cols, TSingleFormulaValue::CreateNumber(start + i));
    return v;
  };
  // Equal widths stack and equal heights stand side by side. A single value extends a row or
  // column along its direction, and a column and a row of different lengths become one column. A
  // column as long as the other's width is laid down as a new row: 2 by 3 with a column of three
  // becomes 3 by 3.
  const struct {
    TFormulaValue left, right;
    const char16_t* text;
  } cases[] = {
      {TFormulaValue::FromNumber(1), array(3, 1, 10), u"{(1), (10), (11), (12)}"},
      {array(1, 2, 10), TFormulaValue::FromNumber(1), u"{(10, 11, 1)}"},
      {array(3, 1, 1), array(1, 2, 10), u"{(1), (2), (3), (10), (11)}"},
      {array(2, 2, 1), array(1, 2, 10), u"{(1, 2), (3, 4), (10, 11)}"},
      {array(2, 3, 1), array(3, 1, 10), u"{(1, 2, 3), (4, 5, 6), (10, 11, 12)}"},
      {array(3, 2, 1), array(1, 3, 10), u"{(1, 2, 10), (3, 4, 11), (5, 6, 12)}"},
      {array(2, 2, 1), array(3, 3, 10), u"#VALUE!"},
      {TFormulaValue::FromNumber(1), array(2, 2, 10), u"#VALUE!"},
  };
  for (const auto& c : cases) {
    TFormulaValue result;
    // The right operand is passed first, yet the left one's items lead in the result.
    ArrayAggregate().CombineValues(c.right, c.left, result);
    EXPECT_EQ(result.ToText(), c.text);
  }
  EXPECT_THROW(StackFormulaArrays(*array(2, 1, 1).ToArray(), {}, 2), EAssertionFailed);
}

TEST(RecalculationTest, AMillionCellChainGivesItsValueWithoutDeepRecursion) {
  TFakeWorkbook book({u"Sheet1"});
  constexpr int32_t kChain = 1000000;
  // A1 = A2 + 1, A2 = A3 + 1, ..., and the last cell holds 0.
  for (int32_t r = 1; r < kChain; ++r) book.SetFormula(1, r, 1, Plus1Of(r + 1, 1));
  book.SetValue(1, kChain, 1, TCellValue::CreateNumber(0));
  const TCellValue top = book.Read(1, 1, 1);
  EXPECT_EQ(top.ToFormulaValue().AsNumber(), kChain - 1);
  // An evaluation that meets an uncalculated cell may be given up and repeated, so more than one
  // per cell is allowed, but the total must stay proportional to the chain.
  EXPECT_LE(book.Evaluations, 3 * int64_t(kChain));
  // StoredValue does not calculate, so this proves that the cells on the way kept their results.
  EXPECT_EQ(book.StoredValue(1, 500000, 1).ToFormulaValue().AsNumber(), kChain - 500000);
}

TEST(RecalculationTest, CircularChainsEndInRefErrors) {
  for (int32_t length : {1, 3, 500}) {
    TFakeWorkbook book({u"Sheet1"});
    // The last cell points back to the first: with length 3, A1 reads A2, A2 reads A3 and A3 reads
    // A1; with length 1, A1 reads itself.
    for (int32_t r = 1; r <= length; ++r) book.SetFormula(1, r, 1, Plus1Of(r % length + 1, 1));
    EXPECT_EQ(book.Read(1, 1, 1).ToFormulaValue().AsError(), 23) << length;
  }
}

TEST(RecalculationTest, SharedDependenciesAreCalculatedOnce) {
  // A diamond lattice: each cell reads the next one twice, far deeper than the nesting allowed.
  TFakeWorkbook book({u"Sheet1"});
  // If results were not kept, the two reads per cell would double the work at each level; with
  // them, 3000 cells must manage with 9000 evaluations.
  constexpr int32_t kDepth = 3000;
  for (int32_t r = 1; r < kDepth; ++r) {
    book.SetFormula(1, r, 1,
                    MakeList(new TTestAreaToken(0x24, 1, 1, r + 1, 1, r + 1, 1),
                             new TTestAreaToken(0x24, 1, 1, r + 1, 1, r + 1, 1),
                             new TTestBinaryToken([](double a, double b) { return std::max(a, b) + 1; })));
  }
  book.SetValue(1, kDepth, 1, TCellValue::CreateNumber(0));
  EXPECT_EQ(book.Read(1, 1, 1).ToFormulaValue().AsNumber(), kDepth - 1);
  EXPECT_LE(book.Evaluations, 3 * int64_t(kDepth));
}

}  // namespace
}  // namespace Vexilo
