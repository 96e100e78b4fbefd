/*
 * Follows function call tokens from the cache that makes them into formulas, copies and
 * evaluation, and contrasts them with array constants. A call token is shared: TFunctionCache
 * keeps one per function, token id and argument count, and lists merely point at it, so a cache
 * has to outlive the formulas that use it. An array constant token belongs to its list and goes
 * away with it, though copies share the elements behind it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Core/base/VexiloException.h"
#include "Core/formula/ArrayAggregate.h"
#include "Core/formula/ErrAggregate.h"
#include "Core/formula/FunctionCache.h"
#include "Core/formula/FunctionTable.h"
#include "Core/formula/tokens/FunctionToken.h"
#include "Core/formula/FakeWorkbook.h"
#include "Core/formula/TestTokens.h"

namespace Vexilo {
namespace {

// Two token ids for the same kind of call. The id is part of the cache's key, so SUM with one
// argument has a separate token under each.
constexpr int32_t kFuncVarValue = 0x42;
constexpr int32_t kFuncVarRef = 0x22;

// The token of a call as the converters obtain it: from the cache, made on first use.
TBaseFunctionToken* CallOf(TFunctionCache& cache, const char16_t* name, int32_t tokenId, int32_t argCount) {
  // The result is dereferenced at once, so the name must be in the function table in exact upper
  // case.
  const TCellFunctionData& data = *FindFunctionByName(name);
  // The pointer returned stays the cache's property; callers put it into lists but never delete
  // it.
  return cache.GetFunctionToken(data.Id, tokenId, argCount,
                                [&] { return std::make_unique<TUnsupportedFunction>(argCount, data, tokenId); });
}

std::shared_ptr<const TFormulaValueArray2> Row(std::initializer_list<double> items) {
  auto array = std::make_shared<TFormulaValueArray2>(1);
  for (double item : items) (*array)[0].push_back(TSingleFormulaValue::CreateNumber(item));
  return array;
}

TEST(FunctionToken, CallsWithTheSameFunctionClassAndCountShareOneToken) {
  TFunctionCache cache;
  TBaseFunctionToken* sumA1 = CallOf(cache, u"SUM", kFuncVarValue, 1);
  TBaseFunctionToken* sumB1B3 = CallOf(cache, u"SUM", kFuncVarValue, 1);
  TBaseFunctionToken* sumTwo = CallOf(cache, u"SUM", kFuncVarValue, 2);
  EXPECT_EQ(sumA1, sumB1B3);
  EXPECT_NE(sumA1, sumTwo);
  EXPECT_TRUE(sumA1->IsShared());
  // Three calls made two tokens: SUM with one argument was found again the second time.
  EXPECT_EQ(cache.FunctionTokenCount(), 2);
  // Registering the same key twice is refused.
  EXPECT_THROW(cache.AddFunctionToken(std::make_unique<TUnsupportedFunction>(1, *FindFunctionByName(u"SUM"), kFuncVarValue)),
               EPlatformError);

  // Another class for one formula's call leaves the shared token as it is.
  TBaseParsedToken* asRef = sumA1->ChangeTokenId(kFuncVarRef, &cache);
  EXPECT_NE(asRef, sumA1);
  EXPECT_EQ(sumA1->GetTokenId(), kFuncVarValue);
  EXPECT_EQ(asRef->GetTokenId(), kFuncVarRef);
  // Asking again finds the token made above, and asking for the id a token already has returns the
  // token itself.
  EXPECT_EQ(sumA1->ChangeTokenId(kFuncVarRef, &cache), asRef);
  EXPECT_EQ(sumA1->ChangeTokenId(kFuncVarValue, &cache), sumA1);
  EXPECT_TRUE(sumA1->SameToken(sumB1B3));
  EXPECT_FALSE(sumA1->SameToken(sumTwo));
  EXPECT_FALSE(sumA1->SameToken(asRef));
}

TEST(FunctionToken, CopiesIntoAnotherWorkbookUseThatWorkbooksCache) {
  // Held by pointer so that this cache can be destroyed in the middle of the test.
  auto source = std::make_unique<TFunctionCache>();
  TFunctionCache target;
  TParsedTokenList formula = MakeList(new TTestNumToken(1), CallOf(*source, u"SUM", kFuncVarValue, 1));
  // With a target cache given, the call is looked up or made there, so the copy keeps no pointer
  // into the source cache.
  TParsedTokenList copy = formula.Clone(true, &target);
  TBaseParsedToken& copied = copy.GetToken(1);
  EXPECT_EQ(&copied, CallOf(target, u"SUM", kFuncVarValue, 1));
  // The list still points at a token of the source cache, so it is emptied before that cache is
  // destroyed.
  formula.Clear();
  source.reset();  // the first workbook goes away
  EXPECT_EQ(copied.GetTokenId(), kFuncVarValue);
  // A plain clone belongs to its list and is freed with it.
  TTokenPtr plain = copied.Clone();
  EXPECT_FALSE(plain->IsShared());
  EXPECT_TRUE(plain->SameToken(&copied));
}

TEST(FunctionToken, FunctionsWithoutEvaluationGiveNAAndReportTheirName) {
  TFakeWorkbook book({u"Sheet1"});
  TFunctionCache cache;
  // Evaluating such a call does not throw: the formula gets an error value and the workbook notes
  // the function's name.
  TParsedTokenList list = MakeList(new TTestNumToken(1), new TTestNumToken(2), CallOf(cache, u"BETADIST", 0x42, 2));
  TWorkbookInfo info(&book, 1, 0, 0, 0, 0, 0, 0, false);
  TCalcState state;
  TFormulaValue result;
  list.Evaluate(info, state, 0, result);
  EXPECT_EQ(result.AsError(), 42);
  ASSERT_EQ(book.Unsupported.size(), 1u);
  EXPECT_EQ(book.Unsupported[0].first, 1);
  EXPECT_EQ(book.Unsupported[0].second, u"BETADIST");
}

TEST(FunctionToken, ArrayConstantsBelongToTheirListAndCompareByElements) {
  TArrayDataToken row(0x60, Row({1, 2}));
  TWorkbookInfo info(nullptr, 1, 0, 0, 0, 0, 0, 0, false);
  TCalcState state;
  TParsedTokenList list;
  TFormulaValue result;
  // The list is empty because a constant takes no operands; its value comes from the token alone.
  row.Evaluate(list, info, ErrorAggregate(), state, 0, result);
  ASSERT_TRUE(result.IsArray());
  EXPECT_EQ(result.GetLength(1), 2);
  // An array without rows has no value to give and becomes an error.
  TArrayDataToken empty(0x60, std::make_shared<TFormulaValueArray2>());
  empty.Evaluate(list, info, ErrorAggregate(), state, 0, result);
  EXPECT_EQ(result.AsError(), 15);

  // The same elements 1 and 2 as the row, but two rows of one column: comparison has to look at
  // the shape too.
  auto column = std::make_shared<TFormulaValueArray2>(2);
  (*column)[0].push_back(TSingleFormulaValue::CreateNumber(1));
  (*column)[1].push_back(TSingleFormulaValue::CreateNumber(2));
  EXPECT_TRUE(row.SameToken(&*TTokenPtr(new TArrayDataToken(0x60, Row({1, 2})))));
  EXPECT_FALSE(row.SameToken(&*TTokenPtr(new TArrayDataToken(0x60, column))));
  EXPECT_FALSE(row.SameToken(&*TTokenPtr(new TArrayDataToken(0x60, Row({1, 3})))));
  EXPECT_FALSE(row.IsShared());
  // The token is not shared, so a real copy is made; a shared one could stand in for itself.
  TTokenPtr copy = row.CloneIfMutable();
  EXPECT_NE(copy.get(), &row);
  EXPECT_EQ(&static_cast<TArrayDataToken&>(*copy).Data(), &row.Data());  // elements shared, not copied
}

TEST(FunctionToken, ArrayConstantsOfEditedFormulasAreFreedWhileTheWorkbookStaysOpen) {
  TFunctionCache cache;  // the open workbook's
  std::weak_ptr<const TFormulaValueArray2> elements;
  {
    std::shared_ptr<const TFormulaValueArray2> row = Row({1, 2});
    // A weak pointer watches the elements without keeping them alive.
    elements = row;
    // Moving the pointer leaves the formula's token as the sole owner; a copy left in this scope
    // would hide what the token itself holds.
    TParsedTokenList formula = MakeList(new TArrayDataToken(0x60, std::move(row)), CallOf(cache, u"SUM", kFuncVarValue, 1));
    for (int32_t edit = 0; edit < 3; ++edit) {  // copies made through the workbook's cache, then dropped
      TParsedTokenList copy = formula.Clone(true, &cache);
      EXPECT_FALSE(copy.GetToken(0).IsShared());
      EXPECT_EQ(&copy.GetToken(1), &formula.GetToken(1));
    }
    EXPECT_FALSE(elements.expired());
  }
  EXPECT_TRUE(elements.expired());  // nothing but the formulas held the constant
  // The call token, by contrast, stays in the cache after the last formula using it is gone.
  EXPECT_EQ(cache.FunctionTokenCount(), 1);
}

}  // namespace
}  // namespace Vexilo
