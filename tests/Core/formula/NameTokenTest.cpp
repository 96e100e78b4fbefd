/*
 * Evaluates formulas that refer to defined names in a fake workbook and compares the results as
 * text. Names are added first, and the index AddName returns goes into the tokens; evaluation then
 * replaces each such token by the value of the name's own token list, worked out for the cell that
 * asks. The NameX tests take one more step, from an extern sheet number to the workbook or add-in
 * that holds the name. What cannot be computed gives an error value, and in some cases also an
 * entry in the workbook's Unsupported list, which the tests read afterwards.
 */
#include <gtest/gtest.h>

#include "Core/base/Utf.h"
#include "Core/formula/tokens/DataToken.h"
#include "Core/formula/tokens/NameToken.h"
#include "Core/formula/tokens/OperatorTokens.h"
#include "Core/formula/tokens/RefNToken.h"
#include "Core/formula/tokens/RefToken.h"
#include "Core/formula/EvaluateList.h"
#include "Core/formula/FakeWorkbook.h"
#include "Core/formula/TestSum.h"
#include "Core/formula/TestTokens.h"

namespace Vexilo {
namespace {

constexpr int32_t kAdd = 3;

// Indexes count from 1; 0 names nothing. The token is new on each call and passes to the list it
// is put in.
TBaseParsedToken* Name(int32_t index) { return new TNameToken(0x43, index); }
TBaseParsedToken* NumberToken(double value) { return new TNumDataToken(value); }
// A shared operator token, not a new one, so the same pointer may stand in several lists.
TBaseParsedToken* AddToken() { return SharedOperatorToken(kAdd); }

// row and col count from 0, while SetValue and SetFormula count from 1: Calc with row 1, col 3
// stands for cell D2.
std::string Calc(TFakeWorkbook& book, TParsedTokenList list, int32_t row = 0, int32_t col = 0) {
  return ToUtf8(EvaluateListAt(&book, list, row, col, 0, false).ToText());
}

TEST(NameToken, NamesThatReferToThemselvesGiveNameErrorAndLeaveNothingBehind) {
  TFakeWorkbook book({u"Sheet1"});
  // Self = Self + 1; Left = 1 + Left (the name on the right of the operator); A = B * 2 with B = A + 1.
  const int32_t self = book.AddName(u"Self", 0, MakeList(Name(1), NumberToken(1), AddToken()));
  const int32_t left = book.AddName(u"Left", 0, MakeList(NumberToken(1), Name(2), AddToken()));
  const int32_t a = book.AddName(u"A", 0, MakeList(Name(4), NumberToken(2), SharedOperatorToken(5)));
  const int32_t b = book.AddName(u"B", 0, MakeList(Name(3), NumberToken(1), AddToken()));
  const int32_t ok = book.AddName(u"Ok", 0, MakeList(NumberToken(40), NumberToken(2), AddToken()));
  const int32_t loop = book.AddName(u"Loop", 0, MakeList(Name(6)));
  // The lists above had to use indexes before AddName returned them. If the numbering differed,
  // they would not form the intended cycles and the test would prove nothing.
  ASSERT_EQ(self, 1);
  ASSERT_EQ(left, 2);
  ASSERT_EQ(a, 3);
  ASSERT_EQ(b, 4);
  ASSERT_EQ(loop, 6);

  for (int32_t name : {self, left, a, b, loop}) {
    book.Unsupported.clear();
    EXPECT_EQ(Calc(book, MakeList(Name(name))), "#NAME?") << name;
    ASSERT_FALSE(book.Unsupported.empty());
    // The pair holds a number for the kind of problem and a text, which is empty for a cycle.
    EXPECT_EQ(book.Unsupported.front(), std::make_pair(3, std::u16string()));
    // A second evaluation finds nothing left over from the first one.
    EXPECT_EQ(Calc(book, MakeList(Name(name))), "#NAME?") << name;
  }
  // Using one name twice in a formula is no cycle, since the first use has ended before the second
  // begins: 42 + 42 = 84. It also shows that the cycles left the workbook usable.
  EXPECT_EQ(Calc(book, MakeList(Name(ok), Name(ok), AddToken())), "84");
  // As a reference the cycle ends the same way.
  TParsedTokenList asRef = MakeList(Name(loop));
  EXPECT_EQ(ToUtf8(EvaluateListAt(&book, asRef, 0, 0, 0, true).ToText()), "#NAME?");
}

TEST(NameToken, NamesFoldIntoSumAndAnswerTheirReferences) {
  TFakeWorkbook book({u"Sheet1"});
  // A1:A3 hold 10, 20 and 30.
  for (int32_t row = 1; row <= 3; ++row) book.SetValue(1, row, 1, TCellValue::CreateNumber(row * 10));
  const int32_t data = book.AddName(u"Data", 0, MakeList(new TAreaToken(0x25, AllAbsolute(0, 0, 2, 0))));
  const int32_t twice = book.AddName(u"Twice", 0, MakeList(Name(data), NumberToken(2), SharedOperatorToken(5)));
  const int32_t broken = book.AddName(u"Broken", 0, MakeList(new TErrDataToken(7)));

  // SUM(Data, 5): the name's area is folded by SUM's aggregate.
  TTestSumAggregate sum;
  // 10 + 20 + 30 + 5 = 65.
  EXPECT_EQ(Calc(book, MakeList(new TNameToken(0x23, data), NumberToken(5), new TTestSumToken(2, &sum))), "65");
  ASSERT_EQ(sum.Blocks.size(), 1u);
  // The area behind the name reaches the aggregate as one block covering rows 1 to 3, not cell by
  // cell.
  EXPECT_EQ(sum.Blocks[0], (TTestBlock{1, 1, 1, 1, 3, 1}));
  // An error inside a name stops the fold.
  EXPECT_EQ(Calc(book, MakeList(new TNameToken(0x23, data), new TNameToken(0x23, broken), new TTestSumToken(2, &sum))),
            "#DIV/0!");
  // In a plain cell the area meets the formula's row (implicit intersection); a name in another name.
  EXPECT_EQ(Calc(book, MakeList(Name(data)), 1, 3), "20");
  // The formula stands in row 3, and that row carries through both names: Twice asks for Data,
  // which gives 30, and 30 * 2 = 60.
  EXPECT_EQ(Calc(book, MakeList(Name(twice)), 2, 3), "60");

  TParsedTokenList asRef = MakeList(new TNameToken(0x23, data));
  // Asked for a reference, the name answers with the two corners of its area instead of picking
  // the value in the formula's row.
  const TFormulaValue corners = EvaluateListAt(&book, asRef, 0, 3, 0, true);
  ASSERT_TRUE(corners.IsCellAddress());
  ASSERT_EQ(corners.AsCellAddress().size(), 2u);
  EXPECT_EQ(corners.AsCellAddress()[0].Row, 1);
  EXPECT_EQ(corners.AsCellAddress()[1].Row, 3);
}

TEST(NameToken, RelativeNamesResolveAgainstTheCellThatUsesThem) {
  TFakeWorkbook book({u"Sheet1"});
  // LeftCell: the cell one column to the left of the formula.
  const int32_t leftCell = book.AddName(u"LeftCell", 0, MakeList(new TRefNToken(0x2C, 2, 0, -1, false, false)));
  book.SetValue(1, 2, 1, TCellValue::CreateNumber(7));   // A2
  book.SetValue(1, 5, 2, TCellValue::CreateNumber(11));  // B5
  // From B2 the name means A2; from C5, on the next line, it means B5. The stored offset of -1
  // column stays the same and only the asking cell changes.
  EXPECT_EQ(Calc(book, MakeList(Name(leftCell)), 1, 1), "7");
  EXPECT_EQ(Calc(book, MakeList(Name(leftCell)), 4, 2), "11");

  // A1 = 1, B1..E1 = Next with Next = 1 + the cell to the left: each cell's formula evaluates the
  // name while the name is halfway through its evaluation for the cell to its right.
  const int32_t next =
      book.AddName(u"Next", 0, MakeList(NumberToken(1), new TRefNToken(0x2C, 2, 0, -1, false, false), AddToken()));
  book.SetValue(1, 1, 1, TCellValue::CreateNumber(1));
  for (int32_t col = 2; col <= 5; ++col) book.SetFormula(1, 1, col, MakeList(Name(next)));
  // E1 needs D1, and so on down to A1: 1, then 2, 3, 4 and 5. The same name is active four times
  // over, once for each cell.
  EXPECT_EQ(book.Read(1, 1, 5).ToFormulaValue().AsNumber(), 5);
  EXPECT_EQ(book.Read(1, 1, 3).ToFormulaValue().AsNumber(), 3);
  // Nothing is reported, so the cycle check must not treat a name in use for another cell as a
  // cycle.
  EXPECT_TRUE(book.Unsupported.empty());
}

TEST(NameToken, MissingEmptyAndFunctionNames) {
  TFakeWorkbook book({u"Sheet1"});
  const int32_t empty = book.AddName(u"Empty", 0, TParsedTokenList());
  const int32_t udf = book.AddFunctionName(u"MyUdf");
  const int32_t unknown = book.AddFunctionName(u"NotThere");
  book.RegisterUserFunction(u"MyUdf");

  // One index beyond the last name and one below the first.
  EXPECT_EQ(Calc(book, MakeList(Name(99))), "#N/A");
  EXPECT_EQ(Calc(book, MakeList(Name(0))), "#N/A");
  // A name that exists but holds no tokens gives a different error from a name that is missing.
  EXPECT_EQ(Calc(book, MakeList(Name(empty))), "#NAME?");
  // A function name evaluates to its own text once the user function is registered; unregistered,
  // it gives an error and is reported.
  EXPECT_EQ(Calc(book, MakeList(Name(udf))), "MyUdf");
  EXPECT_TRUE(book.Unsupported.empty());
  EXPECT_EQ(Calc(book, MakeList(Name(unknown))), "#N/A");
  ASSERT_EQ(book.Unsupported.size(), 1u);
  EXPECT_EQ(book.Unsupported[0], std::make_pair(1, std::u16string(u"NotThere")));
  TParsedTokenList withoutWorkbook = MakeList(Name(1));
  // A null workbook is allowed: there is nowhere to look the name up, so the result is an error,
  // not a crash.
  EXPECT_EQ(ToUtf8(EvaluateListAt(nullptr, withoutWorkbook, 0, 0, 0, false).ToText()), "#N/A");
}

TEST(NameToken, NamesNestedTooDeepOrExpandingWithoutEndGiveNotAvailable) {
  // N1 = 1 + N2, N2 = 1 + N3, ... far deeper than any evaluation may nest.
  TFakeWorkbook deep({u"Sheet1"});
  const int32_t levels = 20000;
  // Every name is called N, as the tokens find names by index and not by text.
  for (int32_t i = 1; i < levels; ++i) deep.AddName(u"N", 0, MakeList(NumberToken(1), Name(i + 1), AddToken()));
  deep.AddName(u"N", 0, MakeList(NumberToken(1)));
  // Without a limit the sum would be 20000, at the price of 20000 evaluations nested on the stack.
  EXPECT_EQ(Calc(deep, MakeList(Name(1))), "#N/A");

  // N1 = N2 + N2, N2 = N3 + N3, ...: 2^40 expansions if nothing stopped them.
  TFakeWorkbook wide({u"Sheet1"});
  // Name 40 is 1 and each lower index doubles it, so name 30 comes to 2^10 = 1024. The chain is
  // only 40 deep; it is the number of expansions that has to be bounded.
  for (int32_t i = 1; i < 40; ++i) wide.AddName(u"N", 0, MakeList(Name(i + 1), Name(i + 1), AddToken()));
  wide.AddName(u"N", 0, MakeList(NumberToken(1)));
  EXPECT_EQ(Calc(wide, MakeList(Name(1))), "#N/A");
  // A modest expansion is computed.
  EXPECT_EQ(Calc(wide, MakeList(Name(30))), "1024");
}

TEST(NameXToken, NamesOfThisWorkbookAddInsAndOtherWorkbooks) {
  TFakeWorkbook other({u"Data", u"Prices"});
  // Two names called Rate, worth 5 * 2 = 10 and 20, told apart by the second argument.
  other.AddName(u"Rate", 0, MakeList(NumberToken(5), NumberToken(2), SharedOperatorToken(5)));
  other.AddName(u"Rate", 2, MakeList(NumberToken(20)));
  TFakeWorkbook book({u"Sheet1"});
  book.LinkFile(u"Other.xlsx", &other);
  const int32_t own = book.AddName(u"Own", 0, MakeList(NumberToken(3)));
  const int32_t self = book.AddExternSheet(0, 0);
  const int32_t addIns = book.AddAddInEntry({u"MyUdf", u"NotThere"});
  // The -1 finds the Rate added with 0, the 2 finds the one added with 2, and Gone has no
  // counterpart in the linked workbook.
  const int32_t linked = book.AddExternalBook(u"Other.xlsx", 0, 0, {{u"Rate", -1}, {u"Rate", 2}, {u"Gone", -1}});
  // No LinkFile call was made for this file name, so its names cannot be reached.
  const int32_t closed = book.AddExternalBook(u"Closed.xlsx", 0, 0, {{u"Rate", -1}});
  book.RegisterUserFunction(u"MyUdf");

  struct Case {
    int32_t ExternSheet, NameIndex;
    const char* Expected;
  };
  // A name listed for the linked file but absent from it gives #REF!. A name index outside the
  // list, or an extern sheet number that does not exist, gives #N/A.
  const Case cases[] = {
      {self, own, "3"},    {self, 42, "#N/A"},    {addIns, 1, "MyUdf"},  {linked, 1, "10"},
      {linked, 2, "20"},   {linked, 3, "#REF!"},  {linked, 9, "#N/A"},   {77, 1, "#N/A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Calc(book, MakeList(new TNameXToken(0x59, c.NameIndex, c.ExternSheet))), c.Expected)
        << c.ExternSheet << " " << c.NameIndex;
  }
  // Failed lookups in the cases above are plain error results and leave no report, unlike the two
  // calls that follow.
  EXPECT_TRUE(book.Unsupported.empty());

  EXPECT_EQ(Calc(book, MakeList(new TNameXToken(0x59, 2, addIns))), "#N/A");
  EXPECT_EQ(Calc(book, MakeList(new TNameXToken(0x59, 1, closed))), "#N/A");
  ASSERT_EQ(book.Unsupported.size(), 2u);
  EXPECT_EQ(book.Unsupported[0], std::make_pair(1, std::u16string(u"NotThere")));
  EXPECT_EQ(book.Unsupported[1], std::make_pair(4, std::u16string(u"Closed.xlsx")));

  TNameXToken token(0x39, 1, linked);
  EXPECT_TRUE(token.Clone()->SameToken(&token));
  // Equal name indexes are not enough: the extern sheet and the kind of token have to match too.
  EXPECT_FALSE(TNameXToken(0x39, 1, closed).SameToken(&token));
  EXPECT_FALSE(TNameToken(0x39, 1).SameToken(&token));
  // This token is not shared, so its id changes in place, no cache is needed and the same pointer
  // comes back.
  EXPECT_EQ(token.ChangeTokenId(0x79, nullptr), &token);
  EXPECT_EQ(token.GetTokenId(), 0x79);
}

TEST(NameXToken, NamesThatReferToEachOtherAcrossWorkbooksEnd) {
  TFakeWorkbook first({u"Sheet1"});
  TFakeWorkbook second({u"Sheet1"});
  first.LinkFile(u"Second.xlsx", &second);
  second.LinkFile(u"First.xlsx", &first);
  // The external names are entered before X and Y exist; they are matched to the real names only
  // during evaluation.
  const int32_t toSecond = first.AddExternalBook(u"Second.xlsx", 0, 0, {{u"Y", -1}});
  const int32_t toFirst = second.AddExternalBook(u"First.xlsx", 0, 0, {{u"X", -1}});
  // X is Y + 1 and Y is 1 + X, so the way back to X leads through the other workbook, and the
  // cycle has to be noticed across both.
  first.AddName(u"X", 0, MakeList(new TNameXToken(0x59, 1, toSecond), NumberToken(1), AddToken()));
  second.AddName(u"Y", 0, MakeList(NumberToken(1), new TNameXToken(0x59, 1, toFirst), AddToken()));

  EXPECT_EQ(Calc(first, MakeList(Name(1)), 3, 3), "#NAME?");
  // Either workbook may be the one that records the cycle; the test asks only that one of them
  // does.
  EXPECT_FALSE(first.Unsupported.empty() && second.Unsupported.empty());
}

}  // namespace
}  // namespace Vexilo
