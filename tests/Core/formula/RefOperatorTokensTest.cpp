#include <gtest/gtest.h>

#include "Core/base/Utf.h"
#include "Core/formula/DataToken.h"
#include "Core/formula/RefOperatorTokens.h"
#include "Core/formula/RefToken.h"
#include "EvaluateList.h"
#include "FakeWorkbook.h"
#include "TestTokens.h"

namespace Vexilo {
namespace {

// A1-style block, 0-based rows and columns.
TBaseParsedToken* Area(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  return new TAreaToken(0x25, row1, col1, row2, col2, true, true, true, true);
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
  EXPECT_EQ(Corners(b.Run(MakeList(Area(0, 0, 1, 1), Area(1, 1, 2, 2), SharedRefOperatorToken(15)), true)), "2,2:2,2");
  EXPECT_EQ(Corners(b.Run(MakeList(Area(0, 0, 1, 0), Area(0, 2, 1, 2), SharedRefOperatorToken(15)), true)), "#NULL!");
  // (A1:B2 B1:C3) A1:C1: the left operand is the list of two areas.
  EXPECT_EQ(Corners(b.Run(MakeList(Area(0, 0, 1, 1), Area(0, 1, 2, 2), SharedRefOperatorToken(16), Area(0, 0, 0, 2),
                                   SharedRefOperatorToken(15)),
                          true)),
            "1,2:1,3;1,1:1,2");
  // A1:B2:D4 is A1:D4.
  EXPECT_EQ(Corners(b.Run(MakeList(Area(0, 0, 1, 1), new TRefToken(0x24, 3, 3, true, true), SharedRefOperatorToken(17)),
                          true)),
            "1,1:4,4");
  // An operand that is no reference answers its error as a reference (#N/A for a constant).
  EXPECT_EQ(Corners(b.Run(MakeList(new TNumDataToken(1), Area(0, 0, 1, 1), SharedRefOperatorToken(17)), true)), "#N/A");
  EXPECT_EQ(Corners(b.Run(MakeList(Area(0, 0, 1, 1), new TErrDataToken(23), SharedRefOperatorToken(15)), true)), "#REF!");
}

TEST(RefOperatorTokens, ValuesGoThroughTheCallersAggregate) {
  TBook b;
  b.Book.SetValue(1, 2, 2, TCellValue::CreateNumber(22));  // B2
  EXPECT_EQ(ToUtf8(b.Run(MakeList(Area(0, 0, 1, 1), Area(1, 1, 2, 2), SharedRefOperatorToken(15)), false).ToText()),
            "22");
  // A union in a plain value context has no single value.
  EXPECT_EQ(ToUtf8(b.Run(MakeList(new TRefToken(0x24, 0, 0, true, true), new TRefToken(0x24, 0, 1, true, true),
                                  SharedRefOperatorToken(16)),
                         false)
                       .ToText()),
            "#VALUE!");
  EXPECT_EQ(ToUtf8(b.Run(MakeList(Area(0, 0, 1, 0), Area(0, 2, 1, 2), SharedRefOperatorToken(15)), false).ToText()),
            "#NULL!");
  // The union as a reference lists the right operand's ranges first.
  EXPECT_EQ(Corners(b.Run(MakeList(Area(0, 0, 0, 0), Area(4, 4, 5, 5), SharedRefOperatorToken(16)), true)),
            "5,5:6,6;1,1:1,1");
  EXPECT_EQ(SharedRefOperatorToken(18), nullptr);
}

}  // namespace
}  // namespace Vexilo
