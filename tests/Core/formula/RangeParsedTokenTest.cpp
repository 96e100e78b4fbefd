/*
 * Tests the shared folding code behind functions that reduce many arguments to one value, through
 * a small token whose fold is chosen by an enum. EvaluateRange builds a postfix list from the
 * operands and that token, evaluates it and returns the result as text. Sum, minimum and product
 * go through the base Evaluate, which calls back into Accumulate for the numbers. Count, average
 * and the product with a count use the averaging helpers instead, with an aggregate that folds
 * arrays into a sum and a count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/formula/tokens/DataToken.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/ErrAggregate.h"
#include "Core/formula/FunctionTable.h"
#include "Core/formula/tokens/RangeParsedToken.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/formula/TestTokens.h"

namespace Vexilo {
namespace {

// Folds arrays into a sum and count of their numbers, as averaging aggregates do.
class TAverageTestAggregate : public TBaseAggregate {
 public:
  // No operand in these tests is a cell range, so error 23 in a result would mean that the range
  // path was taken.
  void AggregateRange(TWorkbookInfo&, const TCellBlock&, TCalcState&, uint8_t, TFormulaValue& result) override {
    result.SetError(23);
  }
  void CombineValues(const TFormulaValue&, const TFormulaValue&, TFormulaValue& result) override { result.SetError(15); }
  // Items that are not numbers add neither to the sum nor to the count.
  void AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) override {
    double sum = 0;
    int64_t count = 0;
    for (const auto& row : *array)
      for (const TSingleFormulaValue& item : row)
        if (item.Kind == TFormulaValueKind::Number) sum += item.Number, ++count;
    // Sum and count stay apart so that later arguments can still join in. {1,2,3} gives 6 and 3,
    // and a further 6 makes 12 / 4 = 3, while averaging the means 2 and 6 would give 4.
    result.SetAverage(sum, count);
  }
};

enum class TFold { Sum, Min, Product, Count, Average, GeoProduct };

class TTestRangeToken : public TRangeParsedToken {
 public:
  // Every fold borrows the function data of SUM, which must exist in the function table because
  // the lookup result is dereferenced.
  TTestRangeToken(TFold fold, int32_t argCount, bool ignoreMissing, bool textCounts = false)
      : TRangeParsedToken(argCount, ignoreMissing, textCounts, 0, *FindFunctionByName(u"SUM"), 0x42), Fold(fold) {}
  TFold Fold;
  std::unique_ptr<TBaseFunctionToken> CloneWithId(int32_t) const override {
    return std::make_unique<TTestRangeToken>(Fold, ArgCount, IgnoreMissing, TextCounts);
  }
  // Minimum and product take the first number as it is, since starting from 0 would give 0 for
  // both 5 and 2 * 3. The sum ignores the flag and so relies on running starting at 0.
  void Accumulate(double& running, bool first, double number) const override {
    if (Fold == TFold::Min) running = first ? number : std::min(running, number);
    else if (Fold == TFold::Product) running = first ? number : running * number;
    else running += number;
  }
  // The aggregate passed in is ignored: the averaging paths use the local one, which lives until
  // the call returns, and the plain folds use ErrorAggregate.
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState, uint8_t options,
                TFormulaValue& result) override {
    TAverageTestAggregate aggregate;
    if (Fold == TFold::Count || Fold == TFold::Average) {
      return EvaluateAverage(list, info, result, Fold == TFold::Count, options, calcState, aggregate);
    }
    // This path leaves its result as a product with a count and takes no root.
    if (Fold == TFold::GeoProduct) return AggregateArguments(list, info, result, false, true, options, calcState, aggregate);
    TRangeParsedToken::Evaluate(list, info, ErrorAggregate(), calcState, options, result);
  }
};

// The operand count must equal the argument count given to the function, or the walk would stop
// short or run past the start of the list.
std::string EvaluateRange(std::vector<TBaseParsedToken*> operands, TTestRangeToken* function) {
  std::vector<TTokenPtr> tokens;
  for (TBaseParsedToken* t : operands) tokens.emplace_back(t);
  tokens.emplace_back(function);
  TParsedTokenList list(std::move(tokens));
  TWorkbookInfo info(nullptr, 1, 0, 0, 0, 0, 0, 0, false);
  TCalcState state;
  TFormulaValue result;
  list.Evaluate(info, state, 0, result);
  // Only the product with a count arrives here undivided: 2, 3 and 4 print as avg 24/3.
  if (result.IsAverage()) {
    const TSingleFormulaValue average = result.AsAverage();
    return "avg " + ToUtf8(TFormulaValue::FromNumber(average.Number).ToText()) + "/" + std::to_string(average.Count);
  }
  return ToUtf8(result.ToText());
}

TBaseParsedToken* NumToken(double v) { return new TNumDataToken(v); }
TBaseParsedToken* StrToken(const char16_t* v) { return new TStrDataToken(v, false, u""); }
TBaseParsedToken* RowToken(std::initializer_list<double> items) {
  auto array = std::make_shared<TFormulaValueArray2>(1);
  for (double item : items) (*array)[0].push_back(TSingleFormulaValue::CreateNumber(item));
  return new TArrayDataToken(0x60, array);
}

TEST(RangeParsedToken, FoldsNumbersTextsAndBooleansWithTheMissingRule) {
  EXPECT_EQ(EvaluateRange({NumToken(1), StrToken(u"2"), new TBoolDataToken(true)}, new TTestRangeToken(TFold::Sum, 3, true)), "4");
  EXPECT_EQ(EvaluateRange({StrToken(u"x")}, new TTestRangeToken(TFold::Sum, 1, true)), "#VALUE!");
  EXPECT_EQ(EvaluateRange({NumToken(1), &MissingArgToken(), NumToken(2)}, new TTestRangeToken(TFold::Sum, 3, true)), "3");
  // With the missing rule off, an omitted argument counts as 0 and becomes the minimum; with it
  // on, as in the next line, the 5 stays.
  EXPECT_EQ(EvaluateRange({NumToken(5), &MissingArgToken()}, new TTestRangeToken(TFold::Min, 2, false)), "0");
  EXPECT_EQ(EvaluateRange({NumToken(5), &MissingArgToken()}, new TTestRangeToken(TFold::Min, 2, true)), "5");
  EXPECT_EQ(EvaluateRange({NumToken(2), NumToken(3), NumToken(4)}, new TTestRangeToken(TFold::Product, 3, true)), "24");
  // With no arguments the sum is 0, not an error.
  EXPECT_EQ(EvaluateRange({}, new TTestRangeToken(TFold::Sum, 0, true)), "0");
  // An error stops the fold; the operands before it are passed over, not left for the caller.
  EXPECT_EQ(EvaluateRange({NumToken(1), new TErrDataToken(7), NumToken(2)}, new TTestRangeToken(TFold::Sum, 3, true)), "#DIV/0!");
}

TEST(RangeParsedToken, AveragesAndCountsFoldIntoSumAndCount) {
  // The text is left out of the mean, so the count stays 0 and the division fails.
  EXPECT_EQ(EvaluateRange({StrToken(u"x")}, new TTestRangeToken(TFold::Average, 1, false)), "#DIV/0!");
  // Counting passes over the text that is no number and also over the error, leaving 1 and "2". An
  // average returns the error instead.
  EXPECT_EQ(EvaluateRange({NumToken(1), StrToken(u"2"), StrToken(u"x"), new TErrDataToken(42)}, new TTestRangeToken(TFold::Count, 4, false)),
            "2");
  EXPECT_EQ(EvaluateRange({NumToken(1), new TErrDataToken(42)}, new TTestRangeToken(TFold::Average, 2, false)), "#N/A");
  EXPECT_EQ(EvaluateRange({RowToken({1, 2, 3}), NumToken(6)}, new TTestRangeToken(TFold::Average, 2, false)), "3");
  // With the text flag a boolean counts 1 or 0 and a typed text its number to the mean, one that reads
  // as none #VALUE! (AVERAGEA("TRUE",1) is #VALUE! in Excel), while the count counts every text.
  EXPECT_EQ(EvaluateRange({NumToken(3), StrToken(u"2"), new TBoolDataToken(true)}, new TTestRangeToken(TFold::Average, 3, false, true)),
            "2");
  EXPECT_EQ(EvaluateRange({NumToken(3), StrToken(u"x"), new TBoolDataToken(true)}, new TTestRangeToken(TFold::Average, 3, false, true)),
            "#VALUE!");
  // With the text flag even an empty text is counted.
  EXPECT_EQ(EvaluateRange({StrToken(u"x"), StrToken(u"")}, new TTestRangeToken(TFold::Count, 2, false, true)), "2");
  // Without it a typed boolean still counts 1 or 0 to the mean, and COUNT counts it.
  EXPECT_EQ(EvaluateRange({new TBoolDataToken(true), NumToken(4)}, new TTestRangeToken(TFold::Average, 2, false)), "2.5");
  EXPECT_EQ(EvaluateRange({new TBoolDataToken(true), NumToken(4)}, new TTestRangeToken(TFold::Count, 2, false)), "2");
  // Product mode: numbers multiply, one not above 0 is #NUM!.
  EXPECT_EQ(EvaluateRange({NumToken(2), NumToken(3), NumToken(4)}, new TTestRangeToken(TFold::GeoProduct, 3, false)), "avg 24/3");
  EXPECT_EQ(EvaluateRange({NumToken(2), NumToken(0)}, new TTestRangeToken(TFold::GeoProduct, 2, false)), "#NUM!");
}

}  // namespace
}  // namespace Vexilo
