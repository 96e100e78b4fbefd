/*
 * Tests how function and operator numbers become tokens, when a token is shared instead of made
 * anew, and what a user-defined function receives and leaves behind. Some tests call the factory
 * directly and compare classes and pointers; others parse a text against a fake workbook, evaluate
 * it, and then read the result together with what the workbook recorded.
 */
#include <gtest/gtest.h>

#include "Core/formula/tokens/FunctionTokenFactory.h"
#include "Core/formula/tokens/OperatorTokens.h"
#include "Core/formula/tokens/TokenListBuilder.h"
#include "Core/formula/tokens/UserDefinedToken.h"
#include "EvaluateList.h"
#include "FormulaTextUtil.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

class TokenFactory : public ::testing::Test {
 protected:
  void SetUp() override { SetUpFormulaText(); }
  // Built anew for each test, so the recorded calls and counters checked below start fresh.
  TFakeWorkbook Book{{u"Sheet1"}};
};

TEST_F(TokenFactory, FunctionNumbersSelectTheirClass) {
  auto udf = CreateFunctionToken(0x42, GetFunctionById(255), 2);
  EXPECT_NE(dynamic_cast<TUserDefinedToken*>(udf.get()), nullptr);
  EXPECT_EQ(udf->ArgCount, 2);
  EXPECT_EQ(udf->GetTokenId(), 0x42);
  for (int32_t id : {270, 49, 0x8000}) {  // BETADIST, LINEST, a macro command
    auto token = CreateFunctionToken(0x42, GetFunctionDataLocked(id), 1);
    EXPECT_NE(dynamic_cast<TUnsupportedFunction*>(token.get()), nullptr) << id;
  }
}

TEST_F(TokenFactory, UnsupportedFunctionsGiveNotAvailableAndAreReported) {
  auto tokens = ParseText(&Book, u"=BETADIST(1,2,3)");
  const TFormulaValue result = EvaluateListAt(&Book, *tokens, 0, 0, 0, false);
  EXPECT_TRUE(result.IsError());
  EXPECT_EQ(result.AsError(), kErrorNA);
  // An assertion rather than an expectation, because the next lines index the first entry.
  ASSERT_EQ(Book.Unsupported.size(), 1u);
  EXPECT_EQ(Book.Unsupported[0].first, 1);
  EXPECT_EQ(Book.Unsupported[0].second, u"BETADIST");
}

TEST_F(TokenFactory, OperatorsAreSharedAndUnknownNumbersUnsupported) {
  for (int32_t ptg : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 18, 19, 20}) {
    TTokenPtr token = GetStaticOperatorToken(ptg);
    EXPECT_TRUE(token->IsShared()) << ptg;
    EXPECT_EQ(token->GetTokenId(), ptg);
  }
  // A number that is no known operator still yields a token: it keeps the number and claims two
  // operands.
  TTokenPtr unknown = GetStaticOperatorToken(99);
  EXPECT_NE(dynamic_cast<TUnsupportedToken*>(unknown.get()), nullptr);
  EXPECT_EQ(unknown->GetTokenId(), 99);
  EXPECT_EQ(unknown->ArgCount, 2);
}

TEST_F(TokenFactory, CacheGivesOneTokenPerFunctionIdAndCount) {
  // The key is made of function, token id and argument count. Four requests leave three tokens: a
  // and b agree in all parts, c differs in the count and d in the id.
  TFunctionCache cache;
  const TCellFunctionData& sum = GetFunctionById(4);
  TTokenPtr a = GetFunctionToken(0x42, sum, 2, &cache);
  TTokenPtr b = GetFunctionToken(0x42, sum, 2, &cache);
  TTokenPtr c = GetFunctionToken(0x42, sum, 1, &cache);
  TTokenPtr d = GetFunctionToken(0x62, sum, 2, &cache);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_NE(a.get(), c.get());
  EXPECT_NE(a.get(), d.get());
  EXPECT_EQ(cache.FunctionTokenCount(), 3);
}

TEST_F(TokenFactory, WithoutACacheEveryFormulaSharesOneTokenPerFunctionIdAndCount) {
  const TCellFunctionData& sum = GetFunctionById(4);
  TTokenPtr made;
  {
    TSheetArenaScope load;  // made during a load, the token outlives it
    // No other test here asks for SUM with 7 arguments, so the shared token is first made inside
    // the load scope, which is the case under test.
    made = GetFunctionToken(0x42, sum, 7, nullptr);
  }
  // Runs after the scope has closed: the lookup must find the very same token, and reading its
  // count touches memory that has to have survived the load.
  EXPECT_EQ(GetFunctionToken(0x42, sum, 7, nullptr).get(), made.get());
  EXPECT_EQ(made->ArgCount, 7);
  TTokenPtr a = GetFunctionToken(0x42, sum, 2, nullptr);
  TTokenPtr b = GetFunctionToken(0x42, sum, 2, nullptr);
  TTokenPtr c = GetFunctionToken(0x42, sum, 3, nullptr);
  TTokenPtr d = GetFunctionToken(0x22, sum, 2, nullptr);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_TRUE(a->IsShared());
  EXPECT_NE(a.get(), c.get());
  EXPECT_NE(a.get(), d.get());
  EXPECT_EQ(c->ArgCount, 3);
  EXPECT_EQ(d->GetTokenId(), 0x22);
  // Compares addresses: the token refers to the function table's own entry, not to a copy.
  EXPECT_EQ(&static_cast<const TBaseFunctionToken&>(*b).GetFunctionData(), &sum);
  // Changing the class of a shared token leaves it alone: the caller gets a token of its own.
  TBaseParsedToken* changed = a->ChangeTokenId(0x62, nullptr);
  EXPECT_NE(changed, a.get());
  EXPECT_EQ(a->GetTokenId(), 0x42);
  // The changed token is not shared, so somebody must own it; this pointer frees it at the end of
  // the test.
  TTokenPtr own(changed);
  EXPECT_EQ(own->GetTokenId(), 0x62);
  EXPECT_FALSE(own->IsShared());
}

// Shared tokens pass through the builder without being freed (the sanitizer would see a double free).
TEST_F(TokenFactory, BuilderReleasesOnlyWhatItOwns) {
  TParsedTokenListBuilder builder;
  builder.Add(GetStaticOperatorToken(3));
  builder.Add(TTokenPtr(new TUnsupportedToken(2, 99)));
  builder.Add(GetStaticOperatorToken(4));
  // Positions shift after each deletion, so deleting 0 twice removes token 3 and then token 99,
  // leaving only token 4. That covers one shared and one owned token.
  builder.Delete(0);
  builder.Delete(0);
  EXPECT_EQ(builder.Count(), 1);
  EXPECT_EQ(builder.GetToken(0).GetTokenId(), 4);
  // The replaced token is handed back to the caller instead of being dropped.
  TTokenPtr previous = builder.SetToken(0, GetStaticOperatorToken(5));
  EXPECT_EQ(previous->GetTokenId(), 4);
  TParsedTokenList list = builder.ToTokenList();
  // Building the list empties the builder, so position 0 is out of range from here on.
  EXPECT_EQ(builder.Count(), 0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_THROW(builder.Delete(0), ERangeError);
  EXPECT_THROW(builder.GetToken(-1), ERangeError);
}

// ---- user-defined functions --------------------------------------------------------------------

class UserDefinedFunction : public TokenFactory {
 protected:
  // Filled by the registered callback through its captured this, so the arguments can be checked
  // after the evaluation has ended.
  std::vector<TFormulaValue> Seen;
  TUdfEventArgs SeenArgs;
};

TEST_F(UserDefinedFunction, ArgumentsArriveAsReferencesArraysAndValues) {
  Book.RegisterUdf(u"Probe", u"ProbeImpl", 1, [this](const TUdfEventArgs& args, std::vector<TFormulaValue>& values,
                                                      TFormulaValue& result) {
    Seen = values;
    SeenArgs = args;
    result.SetNumber(42);
  });
  auto tokens = ParseText(&Book, u"=Probe(B2:C3,{1,2},,#DIV/0!,\"x\")");
  // Evaluated at row 4 and column 1 counted from 0, which the function sees below as row 5 and
  // column 2.
  const TFormulaValue result = EvaluateListAt(&Book, *tokens, 4, 1, 0, false);
  EXPECT_EQ(result.AsNumber(), 42);
  // The empty place between the two commas counts as an argument, which makes five.
  ASSERT_EQ(Seen.size(), 5u);
  ASSERT_TRUE(Seen[0].IsRange3D());  // the reference, not its values
  EXPECT_EQ(Seen[0].AsRange3D(), TXls3DRange::Create(1, 1, 2, 2, 3, 3));
  EXPECT_TRUE(Seen[1].IsArray());
  EXPECT_TRUE(Seen[2].IsEmpty());  // a missing argument
  EXPECT_EQ(Seen[3].AsError(), kErrorDiv0);  // errors reach the function
  EXPECT_EQ(Seen[4].AsString(), u"x");
  EXPECT_EQ(SeenArgs.Workbook, &Book);
  EXPECT_EQ(SeenArgs.Row, 5);
  EXPECT_EQ(SeenArgs.Col, 2);
  // One call saves the calculation state once and restores it once.
  EXPECT_EQ(Book.CalcStatePushes, 1);
  EXPECT_EQ(Book.CalcStatePops, 1);
}

TEST_F(UserDefinedFunction, StateIsRestoredWhenTheFunctionRaises) {
  Book.RegisterUdf(u"Boom", u"Boom", 0, [this](const TUdfEventArgs&, std::vector<TFormulaValue>&, TFormulaValue&) {
    // Changes the active sheet before throwing, so the check for 1 below passes only if the old
    // value is put back on the way out.
    Book.ActiveSheet = 7;
    throw std::runtime_error("boom");
  });
  Book.ActiveSheet = 1;
  auto tokens = ParseText(&Book, u"=Boom(1)");
  const TFormulaValue result = EvaluateListAt(&Book, *tokens, 0, 0, 0, false);
  EXPECT_EQ(result.AsError(), kErrorNA);  // what escapes a token becomes #N/A
  EXPECT_EQ(Book.ActiveSheet, 1);
  EXPECT_EQ(Book.CalcStatePushes, 1);
  // The pop has to happen on the exception path too, or the state would stay pushed after a
  // failing function.
  EXPECT_EQ(Book.CalcStatePops, 1);
}

TEST_F(UserDefinedFunction, UnknownFunctionsOfAFileGiveName) {
  TParseOptions file;
  // In file mode an unregistered name gets through parsing, and the error shows up only when the
  // formula is evaluated.
  file.FileMode = true;
  auto tokens = ParseText(&Book, u"=MYFUNC(1)", file);
  EXPECT_EQ(EvaluateListAt(&Book, *tokens, 0, 0, 0, false).AsError(), kErrorName);
}

}  // namespace
