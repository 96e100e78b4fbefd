/*
 * Checks how functions read their arguments from a list of parsed tokens. The tokens stand in
 * postfix order and are read from the end, so a function comes after its arguments and gets the
 * last one first. ReadOne calls a reader directly on a single argument, while EvaluateFormula runs
 * a complete list through a function token such as TElementFunction, whose callback receives the
 * converted values. Reading must also leave the list at the right position, because the next
 * operand is taken from there, even after an error.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Core/text/FormatSettings.h"
#include "Core/base/Utf.h"
#include "Core/formula/ArgumentReaders.h"
#include "Core/formula/tokens/DataToken.h"
#include "Core/formula/FormulaDates.h"
#include "Core/formula/tokens/FunctionToken.h"
#include "Core/formula/tokens/RefOperatorTokens.h"
#include "Core/formula/tokens/RefToken.h"
#include "Core/formula/FakeWorkbook.h"
#include "Core/formula/TestTokens.h"

namespace Vexilo {
namespace {

TTokenPtr Num(double v) { return TTokenPtr(new TNumDataToken(v)); }
TTokenPtr Str(std::u16string v) { return TTokenPtr(new TStrDataToken(std::move(v), false, u"")); }
TTokenPtr Bool(bool v) { return TTokenPtr(new TBoolDataToken(v)); }
TTokenPtr Err(int32_t code) { return TTokenPtr(new TErrDataToken(code)); }
// Wraps the address of an existing token, where the makers above pass one created with new.
TTokenPtr Missing() { return TTokenPtr(&MissingArgToken()); }
// A reference to one cell, 0-based.
TTokenPtr Cell(int32_t row, int32_t col) { return TTokenPtr(new TRefToken(0x44, row, col, true, true)); }
// The corners are 0-based and passed on in the order given, so a test can also build an area that
// runs upwards.
TTokenPtr Area(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  return TTokenPtr(new TAreaToken(0x25, AllAbsolute(row1, col1, row2, col2)));
}
// An array constant from rows of numbers.
TTokenPtr Array(std::initializer_list<std::initializer_list<double>> rows) {
  // An inner list is a row: {{1}, {2}} is two rows of one column and {{1, 2}} one row of two
  // columns.
  auto data = std::make_shared<TFormulaValueArray2>();
  for (const auto& row : rows) {
    data->emplace_back();
    for (double v : row) data->back().push_back(TSingleFormulaValue::CreateNumber(v));
  }
  return TTokenPtr(new TArrayDataToken(0x60, std::move(data)));
}

TParsedTokenList ListOf(std::vector<TTokenPtr> tokens) { return TParsedTokenList(std::move(tokens)); }
std::vector<TTokenPtr> Tokens(TTokenPtr a) {
  std::vector<TTokenPtr> v;
  // Added with push_back because a braced list would have to copy the pointer instead of moving
  // it.
  v.push_back(std::move(a));
  return v;
}

// Gives each test a new workbook with one sheet and a few cells of different kinds. SetValue takes
// sheet, row and column counted from 1, while the token makers count from 0: A3, set with (1, 3,
// 1), is read by Cell(2, 0).
class ArgumentReaders : public ::testing::Test {
 protected:
  ArgumentReaders() : book({u"Sheet1"}) {
    book.SetValue(1, 1, 1, TCellValue::CreateString(u"5"));  // A1
    book.SetValue(1, 2, 1, TCellValue::CreateBoolean(true));  // A2
    book.SetValue(1, 3, 1, TCellValue::CreateString(u"x"));   // A3
    book.SetValue(1, 1, 2, TCellValue::CreateNumber(2));      // B1
    book.SetValue(1, 2, 2, TCellValue::CreateNumber(4));      // B2
  }
  // Positions the list at its end and reads one argument with read.
  template <class Read>
  TFormulaValue ReadOne(TParsedTokenList& list, Read read, bool arrayFormula = false) {
    TWorkbookInfo info(&book, 1, 9, 9, 0, 0, 0, 0, arrayFormula);
    TCalcState state;
    // Stays empty when the reader succeeds, since the converted value goes to the reader's own
    // output. An error arrives here, which is why the tests check IsEmpty() for success.
    TFormulaValue result;
    // Readers move the position towards the start, so a list that is read a second time has to be
    // set back first.
    list.ResetPositionToEnd();
    read(list, info, state, result);
    return result;
  }
  TFakeWorkbook book;
  // Fixes the separators, so that 1.5 becomes the text 1.5 whatever the settings of the machine.
  TScopedSystemFormatSettings settings{"en-US"};
};

TEST_F(ArgumentReaders, TextAndBooleansConvertTheSameInCellsAndGivenDirectly) {
  struct Case {
    const char* name;
    // A function that makes the token, not the token itself: the list takes its tokens by move,
    // and a const case can't be moved from.
    TTokenPtr (*make)();
    double number;
  };
  const Case cases[] = {
      {"text 5", [] { return Str(u"5"); }, 5},
      {"cell with text 5", [] { return Cell(0, 0); }, 5},
      {"TRUE", [] { return Bool(true); }, 1},
      {"cell with TRUE", [] { return Cell(1, 0); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No case expects -1, so a number that was not written is noticed.
    double number = -1;
    int32_t integer = -1;
    TFormulaArrayPtr array;
    TParsedTokenList list = ListOf(Tokens(c.make()));
    EXPECT_TRUE(ReadOne(list, [&](auto& l, auto& i, auto& s, auto& r) {
                  EvaluateNumberArg(l, i, s, 0, number, array, r);
                }).IsEmpty());
    EXPECT_EQ(number, c.number);
    // Reads the same list again with another reader; ReadOne sets the position back to the end.
    EXPECT_TRUE(ReadOne(list, [&](auto& l, auto& i, auto& s, auto& r) {
                  EvaluateIntArg(l, i, s, 0, integer, array, r);
                }).IsEmpty());
    EXPECT_EQ(integer, int32_t(c.number));
    // The array output is for array arguments, and for single values it stays null, which is how a
    // caller tells the two apart.
    EXPECT_EQ(array, nullptr);
  }
  // A text that is no number fails alike in a cell and directly.
  for (TTokenPtr (*make)() : {+[] { return Str(u"x"); }, +[] { return Cell(2, 0); }}) {
    double number = -1;
    TFormulaArrayPtr array;
    TParsedTokenList list = ListOf(Tokens(make()));
    EXPECT_EQ(ReadOne(list, [&](auto& l, auto& i, auto& s, auto& r) {
                EvaluateNumberArg(l, i, s, 0, number, array, r);
              }).AsError(),
              15);
  }
}

TEST_F(ArgumentReaders, EachReaderConvertsByItsKindAndTakesOverErrors) {
  struct Case {
    const char* name;
    TTokenPtr (*make)();
    // The conversion is chosen at run time from this value, so one table can cover all the kinds.
    TArgType kind;
    TFormulaValue expected;
  };
  // Fractions are cut towards zero, so -3.9 becomes -3, but a count refuses -0.5 before cutting. A
  // value that can't be converted gives 15 and one out of range 36, while an error in the argument
  // keeps its own code: 7, 29 and 23 come back unchanged. An empty cell reads as FALSE or 0.
  const Case cases[] = {
      {"3.9 as integer", [] { return Num(3.9); }, TArgType::Int, TFormulaValue::FromNumber(3)},
      {"-3.9 as integer", [] { return Num(-3.9); }, TArgType::Int, TFormulaValue::FromNumber(-3)},
      {"-0.5 as count", [] { return Num(-0.5); }, TArgType::UInt, TFormulaValue::FromError(15)},
      {"3e9 as count", [] { return Num(3e9); }, TArgType::UInt, TFormulaValue::FromError(36)},
      {"-3e9 as integer", [] { return Num(-3e9); }, TArgType::Int, TFormulaValue::FromError(36)},
      {"empty text as integer", [] { return Str(u""); }, TArgType::Int, TFormulaValue::FromError(15)},
      {"text true", [] { return Str(u"tRuE"); }, TArgType::Boolean, TFormulaValue::FromBoolean(true)},
      {"text yes", [] { return Str(u"yes"); }, TArgType::Boolean, TFormulaValue::FromError(15)},
      {"number as boolean", [] { return Num(0); }, TArgType::Boolean, TFormulaValue::FromBoolean(false)},
      {"empty cell as boolean", [] { return Cell(5, 5); }, TArgType::Boolean, TFormulaValue::FromBoolean(false)},
      {"empty cell as number", [] { return Cell(5, 5); }, TArgType::Double, TFormulaValue::FromNumber(0)},
      {"number as text", [] { return Num(1.5); }, TArgType::String, TFormulaValue::FromString(u"1.5")},
      {"boolean as text", [] { return Bool(false); }, TArgType::String, TFormulaValue::FromString(u"FALSE")},
      {"text as value", [] { return Str(u"abc"); }, TArgType::Object, TFormulaValue::FromString(u"abc")},
      {"1 x 1 array as number", [] { return Array({{8}}); }, TArgType::Double, TFormulaValue::FromNumber(8)},
      {"error as text", [] { return Err(7); }, TArgType::String, TFormulaValue::FromError(7)},
      {"error as value", [] { return Err(29); }, TArgType::Object, TFormulaValue::FromError(29)},
      {"error as count", [] { return Err(23); }, TArgType::UInt, TFormulaValue::FromError(23)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TParsedTokenList list = ListOf(Tokens(c.make()));
    std::vector<TFormulaValue> values(1);
    std::vector<TFormulaArrayPtr> arrays;
    const TFormulaValue result = ReadOne(list, [&](auto& l, auto& i, auto& s, auto& r) {
      const std::vector<TArgType> kinds{c.kind};
      EvaluateArgsForArray(l, i, s, 0, {.Kinds = kinds, .Count = 1}, arrays, values, r);
    });
    // A failed conversion reports its error through result and a successful one leaves its value
    // in values, so the place to look depends on the case.
    const TFormulaValue& got = c.expected.IsError() ? result : values[0];
    EXPECT_EQ(got.ValueKind(), c.expected.ValueKind());
    EXPECT_EQ(ToUtf8(got.ToText()), ToUtf8(c.expected.ToText()));
    if (!c.expected.IsError()) {
      EXPECT_TRUE(result.IsEmpty());
    }
    // The single token has been used up, after an error as well as after a success.
    EXPECT_EQ(list.GetPosition(), 0);
  }
}

TEST_F(ArgumentReaders, AMissingArgumentKeepsTheDefaultAndAnArrayIsHandedOut) {
  TParsedTokenList missing = ListOf(Tokens(Missing()));
  // The variable holds the default before the call. The reader must leave it alone when the
  // argument is missing, so 17 is expected back.
  int32_t integer = 17;
  std::u16string text = u"default";
  TFormulaArrayPtr array;
  EXPECT_TRUE(ReadOne(missing, [&](auto& l, auto& i, auto& s, auto& r) {
                EvaluateIntArg(l, i, s, 0, integer, array, r);
              }).IsEmpty());
  EXPECT_EQ(integer, 17);
  // The missing argument is read again, now as text, where the default has to survive in the same
  // way.
  ReadOne(missing, [&](auto& l, auto& i, auto& s, auto& r) { EvaluateStringArg(l, i, s, 0, text, array, r); });
  EXPECT_EQ(text, u"default");

  TParsedTokenList constant = ListOf(Tokens(Array({{1, 2}})));
  EXPECT_TRUE(ReadOne(constant, [&](auto& l, auto& i, auto& s, auto& r) {
                EvaluateIntArg(l, i, s, 0, integer, array, r);
              }).IsEmpty());
  // Stops the test before a null array is read.
  ASSERT_NE(array, nullptr);
  EXPECT_EQ((*array)[0][1].Number, 2);
  // The array is handed out in its own variable and the integer is left as it was, so the caller
  // must look at the array first.
  EXPECT_EQ(integer, 17);
}

TEST_F(ArgumentReaders, RangeArgumentsGiveCornerPairsOrArraysOfValues) {
  const auto readRange = [&](TTokenPtr token, bool allowValues, TFormulaArrayPtr& array,
                             std::vector<TAddress>& addresses) {
    TParsedTokenList list = ListOf(Tokens(std::move(token)));
    int32_t code = 0;
    ReadOne(list, [&](auto& l, auto& i, auto& s, auto&) {
      // This reader returns its code instead of storing an error in the result, which is why the
      // fourth parameter of the lambda has no name. 99 is the code the caller chooses for a value
      // that can't be used.
      code = EvaluateRangeArg(l, i, s, allowValues, 99, array, addresses, 0);
    });
    EXPECT_EQ(list.GetPosition(), 0);
    return code;
  };
  TFormulaArrayPtr array;
  std::vector<TAddress> addresses;
  ASSERT_EQ(readRange(Area(0, 0, 1, 1), false, array, addresses), kRangeReadOk);
  // A1:B2 comes back as its two corners, counted from 1: the token's last row and column of 1
  // become 2.
  ASSERT_EQ(addresses.size(), 2u);
  EXPECT_EQ(addresses[1].Row, 2);
  EXPECT_EQ(addresses[1].Col, 2);
  EXPECT_EQ(array, nullptr);

  EXPECT_EQ(readRange(Num(5), false, array, addresses), 42);  // a constant is no reference
  // With values allowed, a single value is converted to a number and handed out as an array of one
  // element, so the caller has a single form to deal with.
  ASSERT_EQ(readRange(Str(u"5"), true, array, addresses), kRangeReadOk);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ((*array)[0][0].Number, 5);
  // The corners found by the earlier read must be gone, or a caller would take them for part of
  // this argument.
  EXPECT_TRUE(addresses.empty());
  ASSERT_EQ(readRange(Array({{1}, {2}}), true, array, addresses), kRangeReadOk);
  EXPECT_EQ(array->size(), 2u);
  // The text is no number, so the caller's code comes back; the error below has its own code 7,
  // which goes before it.
  EXPECT_EQ(readRange(Str(u"x"), true, array, addresses), 99);
  EXPECT_EQ(readRange(Err(7), true, array, addresses), 7);

  // One range only: a union of two gives the caller's code, an array stays an array.
  TAddress first, last;
  std::vector<TTokenPtr> unionTokens;
  // Postfix order again: both operands first and then the operator that joins them.
  unionTokens.push_back(Cell(0, 0));
  unionTokens.push_back(Cell(1, 1));
  unionTokens.push_back(TTokenPtr(SharedRefOperatorToken(16)));
  TParsedTokenList twoRanges = ListOf(std::move(unionTokens));
  int32_t code = 0;
  ReadOne(twoRanges, [&](auto& l, auto& i, auto& s, auto&) {
    code = EvaluateSingleRangeArgRef(l, i, s, false, array, first, last, 0);
  });
  // EvaluateSingleRangeArgRef is given no code by its caller and answers 23 when there is more
  // than one range.
  EXPECT_EQ(code, 23);
  TParsedTokenList oneRange = ListOf(Tokens(Area(2, 1, 0, 1)));
  ReadOne(oneRange, [&](auto& l, auto& i, auto& s, auto&) {
    code = EvaluateSingleRangeArg(l, i, s, false, 15, array, first, last, 0);
  });
  EXPECT_EQ(code, kRangeReadOk);
  // The area was built from row 2 up to row 0, and the corners come back in that order. A caller
  // that loops from first to last has to sort them itself.
  EXPECT_EQ(first.Row, 3);
  EXPECT_EQ(last.Row, 1);
}

// A function whose result is computed from its converted arguments by a callback, element by
// element when an argument is an array.
class TElementFunction : public TBaseParsedToken {
 public:
  using Body = std::function<void(const std::vector<TFormulaValue>&, TFormulaValue&)>;
  // The size is taken before kinds is moved from, because the base class is initialized ahead of
  // the members whatever the text of the list.
  TElementFunction(std::vector<TArgType> kinds, Body body, bool storeErrors = false)
      : TBaseParsedToken(int32_t(kinds.size())), Kinds(std::move(kinds)), Calc(std::move(body)), StoreErrors(storeErrors) {}
  std::vector<TArgType> Kinds;
  Body Calc;
  // When true, errors in the arguments are passed to the callback as values; otherwise they become
  // the result without a call.
  bool StoreErrors;
  TTokenPtr Clone() const override { return TTokenPtr(new TElementFunction(Kinds, Calc, StoreErrors)); }
  int32_t GetTokenId() const override { return 0x42; }
  // The way back from EvaluateArrayArgs: Evaluate does not run the callback itself, so the
  // converted values reach it through this override.
  void CalcFromValues(TWorkbookInfo&, const std::vector<TFormulaValue>& values, TFormulaValue& result) override {
    Calc(values, result);
  }
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState, uint8_t options,
                TFormulaValue& result) override {
    // Sized by the kinds, while the number of arguments passed on is ArgCount. The two normally
    // agree, but a test below sets them apart.
    std::vector<TFormulaValue> values(Kinds.size());
    EvaluateArrayArgs(list, info, result, StoreErrors, Kinds, values, ArgCount, options, calcState);
  }
};

// Returns a plain pointer, which the callers wrap in a TTokenPtr at once.
TElementFunction* Sum2() {
  return new TElementFunction({TArgType::Double, TArgType::Double},
                              [](const std::vector<TFormulaValue>& v, TFormulaValue& r) {
                                r.SetNumber(v[0].AsNumber() + v[1].AsNumber());
                              });
}

// Runs a whole list whose last token is a function, where ReadOne calls a reader without one. The
// tokens are moved in, so a test has to build them anew for another run.
TFormulaValue EvaluateFormula(IEvaluationWorkbook* book, std::vector<TTokenPtr> tokens, bool arrayFormula = false) {
  TParsedTokenList list(std::move(tokens));
  TWorkbookInfo info(book, 1, 9, 9, 0, 0, 0, 0, arrayFormula);
  TCalcState state;
  TFormulaValue result;
  list.Evaluate(info, state, 0, result);
  return result;
}

template <class... T>
std::vector<TTokenPtr> Seq(T... tokens) {
  // The fold below runs from left to right, so the tokens keep the order in which they are
  // written, which the postfix order depends on.
  std::vector<TTokenPtr> v;
  (v.push_back(std::move(tokens)), ...);
  return v;
}

// The elements of an array result as numbers, errors as minus their code.
std::vector<std::vector<double>> Grid(const TFormulaValue& value) {
  std::vector<std::vector<double>> grid;
  for (int32_t r = 0; r < value.GetLength(0); ++r) {
    grid.emplace_back();
    for (int32_t c = 0; c < value.GetLength(1); ++c) {
      const TSingleFormulaValue item = value.GetItem(r, c);
      // An error item holds its code in Number, so 42 shows as -42. Expected numbers must be
      // chosen so that they can't be mistaken for an error.
      grid.back().push_back(item.Kind == TFormulaValueKind::Error ? -item.Number : item.Number);
    }
  }
  return grid;
}

using TGrid = std::vector<std::vector<double>>;

TEST_F(ArgumentReaders, ArraysBroadcastOverAScalarFunction) {
  struct Case {
    const char* name;
    TTokenPtr (*first)();
    TTokenPtr (*second)();
    TGrid expected;
  };
  // The result takes the larger number of rows and of columns, and a dimension of length 1
  // repeats: 3x1 with 1x2 gives 3x2, whose second row is 2 + 10 and 2 + 20. A longer dimension
  // does not repeat, so the third row of 3x1 with 2x1 has no partner and becomes error 42.
  const Case cases[] = {
      {"3x1 and a number", [] { return Array({{1}, {2}, {3}}); }, [] { return Num(10); }, {{11}, {12}, {13}}},
      {"3x1 and 1x2", [] { return Array({{1}, {2}, {3}}); }, [] { return Array({{10, 20}}); },
       {{11, 21}, {12, 22}, {13, 23}}},
      {"3x1 and 2x1", [] { return Array({{1}, {2}, {3}}); }, [] { return Array({{10}, {20}}); },
       {{11}, {22}, {-42}}},
      {"2x2 and 1x3", [] { return Array({{1, 2}, {3, 4}}); }, [] { return Array({{10, 20, 30}}); },
       {{11, 22, -42}, {13, 24, -42}}},
      {"a text number and 1x2", [] { return Str(u"5"); }, [] { return Array({{1, 2}}); }, {{6, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TFormulaValue result = EvaluateFormula(&book, Seq(c.first(), c.second(), TTokenPtr(Sum2())));
    ASSERT_TRUE(result.IsArray());
    EXPECT_EQ(Grid(result), c.expected);
  }
  // A long column against a long row would make billions of elements: refused before allocating.
  auto column = std::make_shared<TFormulaValueArray2>(3000, std::vector<TSingleFormulaValue>(1));
  // 3000 rows against 2000 columns would need 6,000,000 elements, although the arguments
  // themselves hold just 5000.
  auto row = std::make_shared<TFormulaValueArray2>(1, std::vector<TSingleFormulaValue>(2000));
  EXPECT_EQ(EvaluateFormula(&book, Seq(TTokenPtr(new TArrayDataToken(0x60, column)),
                                       TTokenPtr(new TArrayDataToken(0x60, row)), TTokenPtr(Sum2())))
                .AsError(),
            36);

  // One argument, and a 1 x 1 array answered as its element.
  auto* negate = new TElementFunction({TArgType::Double}, [](const std::vector<TFormulaValue>& v, TFormulaValue& r) {
    r.SetNumber(-v[0].AsNumber());
  });
  EXPECT_EQ(Grid(EvaluateFormula(&book, Seq(Array({{1}, {2}, {3}}), TTokenPtr(negate)))), (TGrid{{-1}, {-2}, {-3}}));
  // 4 + 1 is computed once, and the answer is a plain number, not an array of one element.
  const TFormulaValue single = EvaluateFormula(&book, Seq(Array({{4}}), Num(1), TTokenPtr(Sum2())));
  EXPECT_FALSE(single.IsArray());
  EXPECT_EQ(single.AsNumber(), 5);
}

TEST_F(ArgumentReaders, ErrorsInElementsStayAtTheirPositions) {
  // In an array formula A1:A3 holds "5", TRUE and "x": the last cannot be a number.
  const TFormulaValue cells = EvaluateFormula(&book, Seq(Area(0, 0, 2, 0), Num(1), TTokenPtr(Sum2())), true);
  // The text 5 gives 5 + 1 = 6 and TRUE counts as 1, giving 2. The text x fails with 15, which
  // stays in its own row and does not replace the whole result.
  EXPECT_EQ(Grid(cells), (TGrid{{6}, {2}, {-15}}));

  auto errorArray = std::make_shared<TFormulaValueArray2>(TFormulaValueArray2{
      {TSingleFormulaValue::CreateNumber(1), TSingleFormulaValue::CreateError(7), TSingleFormulaValue::CreateNumber(3)}});
  // The tokens share one array, so evaluating the first must leave it unchanged for those made
  // later.
  const auto withErrors = [&] { return TTokenPtr(new TArrayDataToken(0x60, errorArray)); };
  // The neighbours of the error are still computed: 1 + 1 and 3 + 1 around the unchanged code 7.
  EXPECT_EQ(Grid(EvaluateFormula(&book, Seq(withErrors(), Num(1), TTokenPtr(Sum2())))), (TGrid{{2, -7, 4}}));

  // A function that asks for errors sees them, element by element as for a single value.
  const auto isError = [] {
    return new TElementFunction(
        {TArgType::Object}, [](const std::vector<TFormulaValue>& v, TFormulaValue& r) { r.SetBoolean(v[0].IsError()); },
        true);
  };
  const TFormulaValue flags = EvaluateFormula(&book, Seq(withErrors(), TTokenPtr(isError())));
  ASSERT_TRUE(flags.IsArray());
  EXPECT_FALSE(flags.GetItem(0, 0).AsBoolean());
  EXPECT_TRUE(flags.GetItem(0, 1).AsBoolean());
  // A single error behaves like one in an array: it is passed to the callback and the answer is
  // TRUE, not the error.
  EXPECT_TRUE(EvaluateFormula(&book, Seq(Err(42), TTokenPtr(isError()))).AsBoolean());

  // A boolean argument given as an array is read element by element too.
  auto* notToken = new TElementFunction({TArgType::Boolean}, [](const std::vector<TFormulaValue>& v, TFormulaValue& r) {
    r.SetBoolean(!v[0].AsBoolean());
  });
  const TFormulaValue negated = EvaluateFormula(&book, Seq(Array({{0, 2}}), TTokenPtr(notToken)));
  ASSERT_TRUE(negated.IsArray());
  // The numbers are converted element by element before the callback runs: 0 is FALSE and negates
  // to TRUE, 2 is TRUE and negates to FALSE.
  EXPECT_TRUE(negated.GetItem(0, 0).AsBoolean());
  EXPECT_FALSE(negated.GetItem(0, 1).AsBoolean());
}

TEST_F(ArgumentReaders, AFailedArgumentPassesOverTheRestOfTheCall) {
  // 100 + F(7, #DIV/0!): F fails on its last argument; the operator must still find 100.
  std::vector<double> seen;
  // Makes a function of two operands that stands in for the operator and notes what it finds on
  // the list. It is a lambda because both formulas below need a token of their own.
  const auto recorder = [&seen] {
    return TTokenPtr(new TTestFunctionToken(2, [&seen](TParsedTokenList& list, TFormulaValue& result) {
      // There is no workbook here, which is enough because the operands in these formulas contain
      // no cell references.
      TWorkbookInfo info(nullptr, 1, 0, 0, 0, 0, 0, 0, false);
      TCalcState state;
      TFormulaValue right, left;
      // The right operand is read first, as the list runs from the end to the start. If the failed
      // function left one of its arguments behind, the next read would return that instead of 100.
      list.EvaluateNext(info, state, 0, right);
      list.EvaluateNext(info, state, 0, left);
      seen = {left.IsError() ? -left.AsError() : left.AsNumber(), right.IsError() ? -right.AsError() : right.AsNumber()};
      result.SetNumber(0);
    }));
  };
  int32_t calls = 0;
  auto* sum = new TElementFunction({TArgType::Double, TArgType::Double},
                                   [&calls](const std::vector<TFormulaValue>&, TFormulaValue& r) {
                                     ++calls;
                                     r.SetNumber(0);
                                   });
  EvaluateFormula(&book, Seq(Num(100), Num(7), Err(7), TTokenPtr(sum), recorder()));
  // The error is the last argument and so the first one read. The 7 before it then has to be
  // passed over, after which the recorder gets the error as its right operand and 100 as its left
  // one.
  EXPECT_EQ(seen, (std::vector<double>{100, -7}));
  // The callback must not run once an argument has failed.
  EXPECT_EQ(calls, 0);

  // A function that announces more arguments than it has kinds for gives #N/A, passed over whole.
  auto* tooMany = new TElementFunction({TArgType::Double}, [&calls](const std::vector<TFormulaValue>&, TFormulaValue& r) {
    ++calls;
    r.SetNumber(0);
  });
  // Set after construction, which had taken the count 1 from the kinds. The token now claims two
  // arguments but can convert just one.
  tooMany->ArgCount = 2;
  EvaluateFormula(&book, Seq(Num(100), Num(1), Num(2), TTokenPtr(tooMany), recorder()));
  // Both arguments were passed over, not just the one with a kind, or the left operand would be 1.
  EXPECT_EQ(seen, (std::vector<double>{100, -42}));
  EXPECT_EQ(calls, 0);
}

TEST_F(ArgumentReaders, DatesInArgumentsBecomeSerials) {
  // Set explicitly, since the serials below hold for the 1900 system and the setting belongs to
  // the thread.
  SetThreadDates1904(false);
  TFormulaValue resolved;
  ResolveArgumentValue(TFormulaValue::FromDateTime(2), resolved);  // 1 January 1900
  EXPECT_TRUE(resolved.IsNumber());
  // The date value and the serial differ by one here: 2 becomes 1.
  EXPECT_EQ(resolved.AsNumber(), 1);
  TFormulaValue missing;
  missing.SetMissingArg();
  ResolveArgumentValue(missing, resolved);
  // The mark of a missing argument is removed, so later code has to deal with plain empty values
  // alone.
  EXPECT_TRUE(resolved.IsEmpty());

  TFormulaValue array;
  array.CreateArray(1, 3);
  array.SetItem(0, 0, TSingleFormulaValue::CreateDateTime(2));
  TSingleFormulaValue missingItem;
  missingItem.SetMissingArg();
  array.SetItem(0, 1, missingItem);
  array.SetItem(0, 2, TSingleFormulaValue::CreateString(u"a"));
  ConvertArrayDates(array, resolved);
  ASSERT_TRUE(resolved.IsArray());
  EXPECT_EQ(resolved.GetItem(0, 0).Kind, TFormulaValueKind::Number);
  EXPECT_EQ(resolved.GetItem(0, 0).Number, 1);
  // A missing element becomes empty, as the single value above does, while the text next to it is
  // copied unchanged.
  EXPECT_EQ(resolved.GetItem(0, 1).Kind, TFormulaValueKind::Empty);
  EXPECT_EQ(resolved.GetItem(0, 2).Text, u"a");
  EXPECT_EQ(array.GetItem(0, 0).Kind, TFormulaValueKind::DateTime);  // the argument is left as it was
}

TEST_F(ArgumentReaders, ResultShapesOfArrayArguments) {
  TFormulaValue column;
  column.CreateArray(3, 1);
  TFormulaValue row;
  row.CreateArray(1, 4);
  TFormulaArrayPtr a, b, result;
  int32_t rows = 0, cols = 0;
  // The column count comes before the row count in this call. b is null on entry and gets the
  // number as an array of one element, so that both operands can be read alike.
  PrepareTwoArrayArgs(a, b, column, cols, rows, TFormulaValue::FromNumber(1));
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(cols, 1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ((*b)[0][0].Number, 1);

  TFormulaArrayPtr c;
  // Filled before the call, unlike c, which is still null when it is passed.
  a = column.ToArray();
  b = row.ToArray();
  PrepareThreeArrayArgs(a, b, c, result, TFormulaValue::FromNumber(2), row, column);
  // The shape takes the larger size in both directions: three rows from the column and four
  // columns from the row.
  EXPECT_EQ(FormulaArrayLength(*result, 0), 3);
  EXPECT_EQ(FormulaArrayLength(*result, 1), 4);

  CreateResultArrayFor(column, row, result);
  EXPECT_EQ(FormulaArrayLength(*result, 0), 3);
  // A single value counts as 1x1, so the shape comes from the row alone.
  CreateResultArrayFor(TFormulaValue::FromNumber(1), row, result);
  EXPECT_EQ(FormulaArrayLength(*result, 1), 4);
  CreateResultArrayFor(TFormulaValue::FromNumber(1), TFormulaValue(), result);
  // Neither argument is an array, and one is empty, yet the result still has room for one element.
  EXPECT_EQ(FormulaArrayLength(*result, 0), 1);
  EXPECT_EQ(FormulaArrayLength(*result, 1), 1);
}

}  // namespace
}  // namespace Vexilo
