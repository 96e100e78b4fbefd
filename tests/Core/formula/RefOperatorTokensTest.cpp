#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/formula/tokens/DataToken.h"
#include "Core/formula/tokens/Ref3dToken.h"
#include "Core/formula/tokens/RefOperatorTokens.h"
#include "Core/formula/tokens/RefToken.h"
#include "Core/formula/EvaluateList.h"
#include "Core/formula/FakeWorkbook.h"
#include "Core/formula/TestSum.h"
#include "Core/formula/TestTokens.h"

namespace Vexilo {
namespace {

// A1-style block, 0-based rows and columns.
TBaseParsedToken* AreaToken(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  return new TAreaToken(0x25, AllAbsolute(row1, col1, row2, col2));
}

// The corners of a reference result as "r1c1:r2c2;..." (1-based), or the value's text.
std::string Corners(const TFormulaValue& value) {
  std::vector<TAddress> pairs;
  if (value.IsError() || ValueToAddressList(value, pairs, 23) != 255) return ToUtf8(value.ToText());
  std::string out;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    if (!out.empty()) out += ";";
    out += std::to_string(pairs[i].Row) + "," + std::to_string(pairs[i].Col) + ":" + std::to_string(pairs[i + 1].Row) +
           "," + std::to_string(pairs[i + 1].Col);
  }
  return out;
}

struct TBook {
  TFakeWorkbook Book{{u"Sheet1"}};
  TFormulaValue Run(TParsedTokenList list, bool asRef) { return EvaluateListAt(&Book, list, 9, 9, 0, asRef); }
};

TEST(RefOperatorTokens, IntersectionAndRangeCombineTheOperandsRanges) {
  TBook b;
  EXPECT_EQ(Corners(b.Run(MakeList(AreaToken(0, 0, 1, 1), AreaToken(1, 1, 2, 2), SharedRefOperatorToken(15)), true)),
            "2,2:2,2");
  EXPECT_EQ(Corners(b.Run(MakeList(AreaToken(0, 0, 1, 0), AreaToken(0, 2, 1, 2), SharedRefOperatorToken(15)), true)),
            "#NULL!");
  // (A1:B2 B1:C3) A1:C1: the left operand is the list of two areas.
  EXPECT_EQ(Corners(b.Run(MakeList(AreaToken(0, 0, 1, 1), AreaToken(0, 1, 2, 2), SharedRefOperatorToken(16),
                                   AreaToken(0, 0, 0, 2), SharedRefOperatorToken(15)),
                          true)),
            "1,2:1,3;1,1:1,2");
  // A1:B2:D4 is A1:D4.
  EXPECT_EQ(
      Corners(b.Run(MakeList(AreaToken(0, 0, 1, 1), new TRefToken(0x24, 3, 3, true, true), SharedRefOperatorToken(17)),
                    true)),
      "1,1:4,4");
  // An operand that is no reference answers its error as a reference (#N/A for a constant).
  EXPECT_EQ(Corners(b.Run(MakeList(new TNumDataToken(1), AreaToken(0, 0, 1, 1), SharedRefOperatorToken(17)), true)),
            "#N/A");
  EXPECT_EQ(Corners(b.Run(MakeList(AreaToken(0, 0, 1, 1), new TErrDataToken(23), SharedRefOperatorToken(15)), true)),
            "#REF!");
  // Unary plus and parentheses hand a reference through: +(A1:B2) B2:C3 is B2.
  EXPECT_EQ(Corners(b.Run(MakeList(AreaToken(0, 0, 1, 1), &ParenToken(), SharedOperatorToken(18), AreaToken(1, 1, 2, 2),
                                   SharedRefOperatorToken(15)),
                          true)),
            "2,2:2,2");
}

TEST(RefOperatorTokens, ValuesGoThroughTheCallersAggregate) {
  TBook b;
  b.Book.SetValue(1, 2, 2, TCellValue::CreateNumber(22));  // B2
  EXPECT_EQ(
      ToUtf8(b.Run(MakeList(AreaToken(0, 0, 1, 1), AreaToken(1, 1, 2, 2), SharedRefOperatorToken(15)), false).ToText()),
      "22");
  // A union in a plain value context has no single value.
  EXPECT_EQ(ToUtf8(b.Run(MakeList(new TRefToken(0x24, 0, 0, true, true), new TRefToken(0x24, 0, 1, true, true),
                                  SharedRefOperatorToken(16)),
                         false)
                       .ToText()),
            "#VALUE!");
  EXPECT_EQ(
      ToUtf8(b.Run(MakeList(AreaToken(0, 0, 1, 0), AreaToken(0, 2, 1, 2), SharedRefOperatorToken(15)), false).ToText()),
      "#NULL!");
  // The union as a reference lists the right operand's ranges first.
  EXPECT_EQ(Corners(b.Run(MakeList(AreaToken(0, 0, 0, 0), AreaToken(4, 4, 5, 5), SharedRefOperatorToken(16)), true)),
            "5,5:6,6;1,1:1,1");
  EXPECT_EQ(SharedRefOperatorToken(18), nullptr);
}

TEST(RefOperatorTokens, NestingBeyondTheLimitIsAnErrorValueNotAStackOverflow) {
  // A1:B2 A1:B2 A1:B2 ... nests one level per operator.
  const auto chain = [](int32_t operators, int32_t ptg) {
    std::vector<TTokenPtr> tokens;
    tokens.emplace_back(AreaToken(0, 0, 1, 1));
    for (int32_t i = 0; i < operators; ++i) {
      tokens.emplace_back(AreaToken(0, 0, 1, 1));
      tokens.emplace_back(SharedRefOperatorToken(ptg));
    }
    return TParsedTokenList(std::move(tokens));
  };
  TBook b;
  EXPECT_EQ(Corners(b.Run(chain(500, 15), true)), "1,1:2,2");
  for (int32_t ptg : {15, 16, 17}) {
    // A union as a value reads its left operand too, though its right one has no single value in a
    // plain cell (the left one's error comes first): the nesting ends it as well.
    for (bool asRef : {true, false}) EXPECT_EQ(Corners(b.Run(chain(200000, ptg), asRef)), "#N/A") << ptg << asRef;
  }
}

TEST(RefOperatorTokens, FoldingFunctionsAddUpEveryAreaTheOperatorsGive) {
  // Sheet1: A1 1, A2 2, C1 10, C2 20, D4 100; Sheet2: B2 1000; and an open workbook linked.
  TFakeWorkbook other({u"Rates"});
  other.SetValue(1, 2, 2, TCellValue::CreateNumber(0.5));
  TFakeWorkbook book({u"Sheet1", u"Sheet2"});
  for (auto [row, col, value] : {std::tuple{1, 1, 1.0}, {2, 1, 2.0}, {1, 3, 10.0}, {2, 3, 20.0}, {4, 4, 100.0}})
    book.SetValue(1, row, col, TCellValue::CreateNumber(value));
  book.SetValue(2, 2, 2, TCellValue::CreateNumber(1000));
  book.LinkFile(u"Other.xlsx", &other);
  const int32_t sheet1 = book.AddExternSheet(0, 0), sheet2 = book.AddExternSheet(1, 1);
  const int32_t linked = book.AddExternalBook(u"Other.xlsx", 0, 0);
  const auto op = [](int32_t ptg) { return SharedRefOperatorToken(ptg); };
  struct OperatorCase {
    const char* Formula;
    std::vector<TBaseParsedToken*> Operands;
    const char* Expected;
  };
  std::vector<OperatorCase> cases;
  cases.push_back({"SUM((A1:A2,C1:C2))", {AreaToken(0, 0, 1, 0), AreaToken(0, 2, 1, 2), op(16)}, "33"});
  cases.push_back({"SUM(A1:B2:D4)", {AreaToken(0, 0, 1, 1), new TRefToken(0x24, 3, 3, true, true), op(17)}, "133"});
  cases.push_back({"SUM((A1:A2,C1:C2) A1:C1)",
                   {AreaToken(0, 0, 1, 0), AreaToken(0, 2, 1, 2), op(16), AreaToken(0, 0, 0, 2), op(15)},
                   "11"});
  cases.push_back({"SUM(Sheet1!A1:Sheet2!B2)",
                   {new TRef3dToken(0x3A, sheet1, 0, 0, true, true), new TRef3dToken(0x3A, sheet2, 1, 1, true, true),
                    op(17)},
                   "#REF!"});
  cases.push_back({"SUM([Other.xlsx]Rates!B2 [Other.xlsx]Rates!B2)",
                   {new TRef3dToken(0x3A, linked, 1, 1, true, true), new TRef3dToken(0x3A, linked, 1, 1, true, true),
                    op(15)},
                   "#REF!"});
  for (OperatorCase& c : cases) {
    TTestSumAggregate sum;
    std::vector<TTokenPtr> tokens;
    for (TBaseParsedToken* token : c.Operands) tokens.emplace_back(token);
    tokens.emplace_back(new TTestSumToken(1, &sum));
    TParsedTokenList list(std::move(tokens));
    EXPECT_EQ(ToUtf8(EvaluateListAt(&book, list, 9, 9, 0, false).ToText()), c.Expected) << c.Formula;
  }
}

}  // namespace
}  // namespace Vexilo
