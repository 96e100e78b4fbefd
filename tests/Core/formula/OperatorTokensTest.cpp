/*
 * Checks the arithmetic, joining, comparison and unary operators of the formula engine by running
 * hand-built token lists. Each list is in postfix order, operands before their operator, and is
 * evaluated from its end, so an operator reads its right operand before its left. Binary wraps
 * that for two values, and Text turns the result into a string that covers single values and
 * arrays alike. The later tests put operators inside functions and very long chains, where an
 * operator that stops early must still leave the list positioned for whoever reads next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/formula/tokens/DataToken.h"
#include "Core/formula/tokens/OperatorTokens.h"
#include "Core/formula/tokens/RefToken.h"
#include "Core/formula/FakeWorkbook.h"
#include "Core/formula/TestSum.h"
#include "Core/formula/TestTokens.h"

namespace Vexilo {
namespace {

// An operand that gives a fixed value.
class TValueToken : public TBaseParsedToken {
 public:
  explicit TValueToken(TFormulaValue value) : Value(std::move(value)) {}
  TFormulaValue Value;
  TTokenPtr Clone() const override { return TTokenPtr(new TValueToken(Value)); }
  int32_t GetTokenId() const override { return 0x1F; }
  // Takes nothing from the list, so the token is a complete operand by itself and the walk can
  // continue with the token before it.
  void Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, uint8_t, TFormulaValue& result) override {
    result = Value;
  }
};

TFormulaValue N(double v) { return TFormulaValue::FromNumber(v); }
TFormulaValue S(std::u16string v) { return TFormulaValue::FromString(std::move(v)); }
TFormulaValue B(bool v) { return TFormulaValue::FromBoolean(v); }
// Code 7 prints as #DIV/0! and 42 as #N/A, which is how the cases that compare text name the same
// errors.
TFormulaValue E(int32_t code) { return TFormulaValue::FromError(code); }
// Needs at least one row, because the column count comes from the first, and no later row may be
// longer than that. Two rows of one item each give a column of size 2 by 1.
TFormulaValue Rows2(std::initializer_list<std::initializer_list<TFormulaValue>> rows) {
  TFormulaValue v;
  v.CreateArray(int32_t(rows.size()), int32_t(rows.begin()->size()));
  int32_t r = 0;
  for (const auto& row : rows) {
    int32_t c = 0;
    for (const TFormulaValue& item : row) v.SetItem(r, c++, item.ToSingle());
    ++r;
  }
  return v;
}

// State and workbook info are new for each call, so nothing carries over between evaluations. The
// workbook may stay null as long as the tokens in the list need no cells and report nothing.
TFormulaValue Evaluate(TParsedTokenList& list, IEvaluationWorkbook* book = nullptr, bool arrayFormula = false) {
  TWorkbookInfo info(book, 1, 0, 0, 0, 0, 0, 0, arrayFormula);
  TCalcState state;
  TFormulaValue result;
  list.Evaluate(info, state, EmptyCalcOptions(), result);
  return result;
}

// The order left, right, operator matters: 7, 2 and ptg 4 give 7 - 2 = 5, and swapping the
// operands would give -5.
TFormulaValue Binary(const TFormulaValue& left, int32_t ptg, const TFormulaValue& right) {
  TParsedTokenList list = MakeList(new TValueToken(left), new TValueToken(right), SharedOperatorToken(ptg));
  return Evaluate(list);
}

// Writes arrays with commas between columns and semicolons between rows, so a 2 by 2 result reads
// {11,12;21,22}. The braces also tell a 1 by 1 array from a single value.
std::string Text(const TFormulaValue& v) {
  if (!v.IsArray()) return ToUtf8(v.ToText());
  std::string out = "{";
  for (int32_t r = 0; r < v.GetLength(0); ++r) {
    if (r > 0) out += ";";
    for (int32_t c = 0; c < v.GetLength(1); ++c)
      out += (c > 0 ? "," : "") + ToUtf8(TFormulaValue::FromSingle(v.GetItem(r, c)).ToText());
  }
  return out + "}";
}

// When both operands are errors the left one wins here, so 7 + 42 gives 7. Comparisons and joining
// do the opposite.
TEST(OperatorTokens, ArithmeticReadsOperandsAsNumbersWithTheErrorOrder) {
  struct ValueCase {
    TFormulaValue Left;
    int32_t Ptg;
    TFormulaValue Right;
    TFormulaValue Expected;
  };
  // An empty value reads as 0 but an empty text is error 15, as is a date operand. Powers give 1
  // for 0^0, and error 36 for 0^-1 and for -8^(1/3), which is not taken as the real root -2. A
  // product too large for a double, 1e200 * 1e200, is also error 36.
  const ValueCase cases[] = {
      {N(1), 6, N(0), E(7)},           {N(0), 7, N(0), N(1)},         {N(0), 7, N(-1), E(36)},
      {N(0), 7, N(0.5), N(0)},         {N(-8), 7, N(1.0 / 3), E(36)}, {N(4), 7, N(0.5), N(2)},
      {N(2), 7, N(-2), N(0.25)},       {N(-2), 7, N(3), N(-8)},       {N(1e200), 5, N(1e200), E(36)},
      {S(u"3"), 3, S(u"4"), N(7)},     {S(u"abc"), 3, N(1), E(15)},   {B(true), 3, B(true), N(2)},
      {TFormulaValue(), 3, N(5), N(5)}, {E(7), 3, E(42), E(7)},       {N(1), 3, E(42), E(42)},
      {N(7), 4, N(2), N(5)},           {N(3), 5, N(4), N(12)},        {S(u""), 3, N(1), E(15)},
      {TFormulaValue::FromDateTime(2), 3, N(1), E(15)},
  };
  for (const ValueCase& c : cases) {
    const TFormulaValue result = Binary(c.Left, c.Ptg, c.Right);
    EXPECT_EQ(Text(result), Text(c.Expected)) << Text(c.Left) << " op " << c.Ptg << " " << Text(c.Right);
    // Text alone can't tell the number 7 from the text "7", so the kind is compared too.
    EXPECT_EQ(result.Kind(), c.Expected.Kind()) << Text(c.Left) << " op " << c.Ptg << " " << Text(c.Right);
  }
  // Unary operators take one operand: 19 negates 4 to -4, 20 divides it by 100 to 0.04, and 18
  // leaves it at 4.
  for (auto [ptg, expected] : {std::pair{19, -4.0}, {20, 0.04}, {18, 4.0}}) {
    TParsedTokenList list = MakeList(new TValueToken(N(4)), SharedOperatorToken(ptg));
    EXPECT_DOUBLE_EQ(Evaluate(list).AsNumber(), expected) << ptg;
  }
  EXPECT_NEAR(Binary(N(2), 7, N(0.5)).AsNumber(), std::sqrt(2.0), 1e-15);
  TParsedTokenList plus = MakeList(new TValueToken(S(u"x")), SharedOperatorToken(18));
  EXPECT_EQ(Evaluate(plus).AsString(), u"x");  // unary plus keeps a text
}

// Left operand, operator ptg, right operand and the text of the result.
struct Case {
  TFormulaValue Left;
  int32_t Ptg;
  TFormulaValue Right;
  const char* Expected;
};

// The result is as large as the larger operand in each direction. A side of length one is
// repeated, so {1,2} plus the column {10;20} gives 1+10, 2+10 in the first row and 1+20, 2+20 in
// the second. A longer side is not repeated: {1,2,3} plus {1,2} has no partner for the 3 and gives
// #N/A there.
TEST(OperatorTokens, ArraysBroadcastAndMismatchedSizesGiveNAWhereMissing) {
  // A bad element spoils only its own place, but a single text "x" added to an array makes the
  // whole result one #VALUE!. Joining a 1 by 1 array with a text gives a single text, not an
  // array.
  const Case cases[] = {
      {Rows2({{N(1), N(2)}}), 3, Rows2({{N(10)}, {N(20)}}), "{11,12;21,22}"},
      {Rows2({{N(1), N(2), N(3)}}), 3, Rows2({{N(1), N(2)}}), "{2,4,#N/A}"},
      {Rows2({{N(1), S(u"a")}}), 3, N(1), "{2,#VALUE!}"},  // a text element: #VALUE! there only
      {Rows2({{N(1), N(2)}}), 5, N(3), "{3,6}"},
      {N(10), 4, Rows2({{N(1), N(2)}}), "{9,8}"},
      {Rows2({{N(1), N(2)}}), 6, Rows2({{N(0), N(2)}}), "{#DIV/0!,1}"},
      {Rows2({{N(1), E(42)}}), 3, Rows2({{N(1)}, {N(2)}}), "{2,#N/A;3,#N/A}"},  // an error element stays in its column
      {Rows2({{N(1), N(2)}}), 3, S(u"x"), "#VALUE!"},
      {Rows2({{N(1), N(2)}}), 11, Rows2({{N(1)}, {N(2)}}), "{TRUE,FALSE;FALSE,TRUE}"},
      {Rows2({{N(1), N(2), N(3)}}), 9, Rows2({{N(2), N(2)}}), "{TRUE,FALSE,#N/A}"},
      {Rows2({{N(1), E(7)}}), 11, N(1), "{TRUE,#DIV/0!}"},
      {N(1), 8, N(2), "12"},
      {B(true), 8, S(u"x"), "TRUEx"},
      {TFormulaValue(), 8, S(u"x"), "x"},
      {E(7), 8, E(42), "#N/A"},
      {E(7), 8, S(u"x"), "#DIV/0!"},
      {Rows2({{N(1), N(2)}}), 8, S(u"a"), "{1a,2a}"},
      {Rows2({{N(1), E(7), N(3)}}), 8, Rows2({{S(u"a"), S(u"b")}}), "{1a,#DIV/0!,#N/A}"},
      {Rows2({{N(1)}}), 8, S(u"a"), "1a"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Text(Binary(c.Left, c.Ptg, c.Right)), c.Expected) << Text(c.Left) << " op " << c.Ptg << " " << Text(c.Right);
  // The operands' arrays are not changed.
  const TFormulaValue row = Rows2({{N(1), N(2)}});
  // Only the effect on row matters, so the result is dropped. An addition that wrote into its left
  // operand would leave {6,7}.
  Binary(row, 3, N(5));
  EXPECT_EQ(Text(row), "{1,2}");
}

TEST(OperatorTokens, ABroadcastTooLargeForAnyArrayIsANumError) {
  // A long column against a long row would make billions of elements: refused before allocating.
  TFormulaValue column, row;
  // Broadcasting 3000 rows against 2000 columns would need 6,000,000 elements.
  column.CreateArray(3000, 1);
  row.CreateArray(1, 2000);
  for (int32_t ptg : {3, 8, 11}) EXPECT_EQ(Text(Binary(column, ptg, row)), "#NUM!") << ptg;
  // The same column against two columns needs only 6,000 elements and is calculated, so the
  // refusal depends on the size of the result and not on the length of an operand.
  EXPECT_EQ(Binary(column, 3, Rows2({{N(1), N(2)}})).GetLength(1), 2);
}

// Numbers sort before texts and texts before booleans, and texts compare without regard to case.
// An empty value equals both 0 and an empty text, and a date equals its serial number.
TEST(OperatorTokens, ComparisonsOrderValuesAndTakeTheRightErrorFirst) {
  const Case cases[] = {
      {S(u"abc"), 11, S(u"ABC"), "TRUE"},       {N(1), 9, S(u"a"), "TRUE"},
      {S(u"a"), 9, B(true), "TRUE"},            {TFormulaValue(), 11, N(0), "TRUE"},
      {TFormulaValue(), 11, S(u""), "TRUE"},    {N(0.1 + 0.2), 11, N(0.3), "TRUE"},
      {E(7), 11, E(42), "#N/A"},                {E(7), 11, N(1), "#DIV/0!"},
      {N(2), 10, N(2), "TRUE"},                 {N(2), 12, N(3), "FALSE"},
      {N(3), 13, N(2), "TRUE"},                 {N(3), 14, N(3), "FALSE"},
      {TFormulaValue::FromDateTime(36526), 11, N(36526), "TRUE"},
      {B(false), 9, B(true), "TRUE"},
      // Numbers are equal when they agree to 15 significant digits, and no closer than that.
      {N(1 + 2e-16), 11, N(1), "TRUE"},         {N(1 + 1e-14), 11, N(1), "FALSE"},
      {N(2.0000000000001), 13, N(2), "TRUE"},   {N(0.1 + 0.2), 13, N(0.3), "FALSE"},
      {N(1e-13), 11, N(0), "FALSE"},            {N(1e-13), 13, TFormulaValue(), "TRUE"},
      {N(-1e-300), 9, N(0), "TRUE"},            {N(123456789012345.6), 11, N(123456789012346), "TRUE"},
      {N(1e300), 14, N(1e300 * (1 + 1e-15)), "FALSE"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Text(Binary(c.Left, c.Ptg, c.Right)), c.Expected) << Text(c.Left) << " op " << c.Ptg << " " << Text(c.Right);
}

void SetA1OneAndB1NotAvailable(TFakeWorkbook& book) {
  // SetValue counts rows and columns from 1, so B1 is 1, 2, while the TRefToken for B1 further
  // down counts from 0 and is 0, 1.
  book.SetValue(1, 1, 1, TCellValue::CreateNumber(1));
  book.SetValue(1, 1, 2, TCellValue::CreateError(42));
}

TEST(OperatorTokens, AnErrorPassesOverTheRestOfItsOperandsOnly) {
  // F(5, A1=B1) with B1 #N/A: the comparison passes over A1, so F still reads 5 as its first operand.
  TFakeWorkbook book({u"Sheet1"});
  SetA1OneAndB1NotAvailable(book);
  TWorkbookInfo info(&book, 1, 4, 4, 0, 0, 0, 0, false);
  TCalcState state;
  TFormulaValue first, second;
  // Operands arrive last first, so the comparison is read before the 5. If the failed comparison
  // left A1 unread, the second call would give 1 instead of 5. AtStart then confirms that no token
  // remains.
  auto* function = new TTestFunctionToken(2, [&](TParsedTokenList& list, TFormulaValue& result) {
    list.EvaluateNext(info, state, 0, second);
    list.EvaluateNext(info, state, 0, first);
    result.SetBoolean(list.AtStart());
  });
  TParsedTokenList list = MakeList(new TValueToken(N(5)), new TTestAreaToken(0x24, 1, 1, 1, 1, 1, 1),
                                   new TTestAreaToken(0x24, 1, 1, 1, 2, 1, 2), SharedOperatorToken(11), function);
  TFormulaValue result;
  list.Evaluate(info, state, 0, result);
  EXPECT_TRUE(result.AsBoolean());
  EXPECT_EQ(second.AsError(), 42);
  EXPECT_EQ(first.AsNumber(), 5);
}

TEST(OperatorTokens, AFunctionAroundAFailedOperatorStillFindsItsOwnOperands) {
  // SUM(5, IFERROR(expression, 0)) with A1 holding 1 and B1 #N/A: whatever the expression leaves
  // unread when it stops on the error must be passed over, or SUM reads the wrong tokens.
  TFakeWorkbook book({u"Sheet1"});
  SetA1OneAndB1NotAvailable(book);
  TWorkbookInfo info(&book, 1, 4, 4, 0, 0, 0, 0, false);
  TCalcState state;
  TTestSumAggregate sum;
  // Lambdas make a new token at each use, because the list takes over the pointers it is given and
  // one expression may hold A1 twice.
  const auto a1 = [] { return new TRefToken(0x44, 0, 0, false, false); };
  const auto b1 = [] { return new TRefToken(0x44, 0, 1, false, false); };
  const auto ifError = [&] {
    // The fallback is the last operand and so is read first; the expression follows and is
    // replaced only when it gives an error.
    return new TTestFunctionToken(2, [&](TParsedTokenList& list, TFormulaValue& result) {
      TFormulaValue fallback;
      list.EvaluateNext(info, state, 0, fallback);
      list.EvaluateNext(info, state, 0, result);
      if (result.IsError()) result = fallback;
    });
  };
  struct ExpressionCase {
    const char* Text;
    std::vector<TBaseParsedToken*> Tokens;
  };
  std::vector<ExpressionCase> cases;
  cases.push_back({"A1=B1", {a1(), b1(), SharedOperatorToken(11)}});
  cases.push_back({"A1<>B1", {a1(), b1(), SharedOperatorToken(14)}});
  cases.push_back({"A1&B1", {a1(), b1(), SharedOperatorToken(8)}});
  // In postfix this is A1, B1, A1, *, +. The error rises in the inner product, and the addition
  // must still pass over the first A1.
  cases.push_back({"A1+B1*A1", {a1(), b1(), a1(), SharedOperatorToken(5), SharedOperatorToken(3)}});
  cases.push_back({"SUM(A1,B1,A1)", {a1(), b1(), a1(), new TTestSumToken(3, &sum)}});
  for (ExpressionCase& c : cases) {
    // The list becomes 5, expression, 0, IFERROR, SUM. If A1 were left over, SUM would take its 1
    // as the other operand and give 0 + 1 = 1 instead of 5 + 0 = 5.
    std::vector<TTokenPtr> tokens;
    tokens.emplace_back(new TNumDataToken(5));
    for (TBaseParsedToken* token : c.Tokens) tokens.emplace_back(token);
    tokens.emplace_back(new TNumDataToken(0));
    tokens.emplace_back(ifError());
    tokens.emplace_back(new TTestSumToken(2, &sum));
    TParsedTokenList list(std::move(tokens));
    TFormulaValue result;
    list.Evaluate(info, state, 0, result);
    EXPECT_EQ(Text(result), "5") << c.Text;
  }
}

TEST(OperatorTokens, NestingBeyondTheLimitIsAnErrorValueNotAStackOverflow) {
  // 1+1+...+1 nests one level per operator in the walk of the list.
  const auto chain = [](int32_t operators, int32_t ptg) {
    std::vector<TTokenPtr> tokens;
    tokens.emplace_back(new TNumDataToken(1));
    for (int32_t i = 0; i < operators; ++i) {
      // A binary operator needs a new right operand each time, while a negation works on what is
      // already there.
      if (ptg != 19) tokens.emplace_back(new TNumDataToken(1));
      tokens.emplace_back(SharedOperatorToken(ptg));
    }
    return TParsedTokenList(std::move(tokens));
  };
  // A depth of 1000 must still calculate: 1 plus a thousand ones is 1001, and an even number of
  // negations gives back 1.
  TParsedTokenList sum = chain(1000, 3);
  EXPECT_EQ(Text(Evaluate(sum)), "1001");
  TParsedTokenList negation = chain(1000, 19);
  EXPECT_EQ(Text(Evaluate(negation)), "1");
  for (int32_t ptg : {3, 19, 11, 8}) {
    TParsedTokenList deep = chain(200000, ptg);
    EXPECT_EQ(Text(Evaluate(deep)), "#N/A") << ptg;
  }
  // An error on the right passes over a deep left operand without walking into it.
  std::vector<TTokenPtr> tokens;
  // Walking into the 200000 negations would give #N/A, so #DIV/0! shows that the right operand was
  // read first and the left one skipped.
  tokens.emplace_back(new TNumDataToken(1));
  for (int32_t i = 0; i < 200000; ++i) tokens.emplace_back(SharedOperatorToken(19));
  tokens.emplace_back(new TErrDataToken(7));
  tokens.emplace_back(SharedOperatorToken(11));
  TParsedTokenList comparison(std::move(tokens));
  EXPECT_EQ(Text(Evaluate(comparison)), "#DIV/0!");
}

TEST(OperatorTokens, OperatorsAreSharedAndUnsupportedOnesReportThemselves) {
  for (int32_t ptg : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 18, 19, 20}) {
    TBaseParsedToken* token = SharedOperatorToken(ptg);
    ASSERT_NE(token, nullptr) << ptg;
    EXPECT_EQ(token->GetTokenId(), ptg);
    EXPECT_TRUE(token->IsShared());
    // Clone hands out the same object, and the temporary pointer must not destroy it, since token
    // is used again on the next line.
    EXPECT_EQ(token->Clone().get(), token);
    EXPECT_EQ(token->ArgCount, ptg >= 18 ? 1 : 2);
  }
  // 15 lies in the gap between the binary ids, which end at 14, and the unary ones, which start at
  // 18.
  EXPECT_EQ(SharedOperatorToken(15), nullptr);
  EXPECT_EQ(SharedOperatorToken(-1), nullptr);

  TFakeWorkbook book({u"Sheet1"});
  auto* unsupported = new TUnsupportedToken(2, 0x15);
  TParsedTokenList list = MakeList(new TValueToken(N(1)), new TValueToken(N(2)), unsupported);
  EXPECT_EQ(Text(Evaluate(list, &book)), "#N/A");
  ASSERT_EQ(book.Unsupported.size(), 1u);
  EXPECT_EQ(book.Unsupported[0].first, 0);
  // The id changes in place, so the list that holds the token sees the new one. The copy made
  // afterwards carries 0x16 and matches, while 0x17 with the same operand count does not.
  EXPECT_EQ(unsupported->ChangeTokenId(0x16, nullptr), unsupported);
  EXPECT_EQ(unsupported->GetTokenId(), 0x16);
  TTokenPtr copy = unsupported->Clone();
  EXPECT_TRUE(copy->SameToken(unsupported));
  EXPECT_FALSE(TUnsupportedToken(2, 0x17).SameToken(unsupported));
}

}  // namespace
}  // namespace Vexilo
