#include <gtest/gtest.h>

#include "Core/formula/RefNToken.h"
#include "FakeWorkbook.h"
#include "TestTokens.h"

namespace Vexilo {
namespace {

TEST(RefNToken, OffsetsResolveAgainstTheFormulaCellAndWrapAroundTheSheet) {
  TFakeWorkbook book({u"Sheet1"});
  book.SetValue(1, 4, 1, TCellValue::CreateNumber(4));        // A4
  book.SetValue(1, 1048576, 1, TCellValue::CreateNumber(9));  // A1048576
  struct Case {
    int32_t StoredRow, Mode, FormulaRow;  // 0-based formula row
    double Expected;
  };
  const Case cases[] = {
      {65535, 1, 4, 4},  // the BIFF8 offset 65535 is one row up: from A5 to A4
      {-1, 2, 4, 4},
      {-1, 2, 0, 9},     // one row above row 1 is the sheet's last row
      {1, 2, 1048575, 0},
  };
  for (const Case& c : cases) {
    TParsedTokenList list = MakeList(new TRefNToken(0x4C, c.Mode, c.StoredRow, 0, false, true));
    TWorkbookInfo info(&book, 1, c.FormulaRow, 0, 0, 0, 0, 0, false);
    TCalcState state;
    TFormulaValue result;
    list.Evaluate(info, state, 0, result);
    double number = -1;
    ASSERT_TRUE(result.TryGetNumber(number, false)) << c.StoredRow;
    EXPECT_EQ(number, c.Expected) << c.StoredRow << " from row " << c.FormulaRow;
  }
  EXPECT_EQ(TRefNToken(0x2C, 1, 65535, 255, false, false).Row, -1);
  EXPECT_EQ(TRefNToken(0x2C, 1, 65535, 255, false, false).Col, -1);
  EXPECT_EQ(TRefNToken(0x2C, 1, 65535, 255, true, true).Row, 65535);
}

TEST(RefNToken, BecomesAnAbsoluteTokenForOneCell) {
  TTokenPtr cell = TRefNToken(0x4C, 1, -1, 2, false, false).ToAbsoluteToken(0, 3, 1);
  const auto& ref = static_cast<const TRefToken&>(*cell);
  EXPECT_EQ(ref.GetTokenId(), 0x44);
  EXPECT_EQ(ref.Row, 65535);
  EXPECT_EQ(ref.Col, 5);
  EXPECT_FALSE(ref.IsRelative());

  TTokenPtr area = TAreaNToken(0x2D, 2, 0, 0, 7, 1, false, true, true, false).ToAbsoluteToken(10, 3, 2);
  const auto& box = static_cast<const TAreaToken&>(*area);
  EXPECT_EQ(box.GetTokenId(), 0x25);
  EXPECT_EQ(box.FirstRow, 10);
  EXPECT_EQ(box.FirstCol, 0);
  EXPECT_EQ(box.LastRow, 7);
  EXPECT_EQ(box.LastCol, 4);

  TRefNToken invalid(0x4C, 2, 0, 0, false, false);
  invalid.MarkInvalid();
  EXPECT_EQ(invalid.GetTokenId(), 0x4A);
  invalid.MarkInvalid();
  EXPECT_EQ(invalid.GetTokenId(), 0x4A);
  TAreaNToken area2(0x6D, 2, 0, 0, 0, 0, false, false, false, false);
  area2.MarkInvalid();
  EXPECT_EQ(area2.GetTokenId(), 0x6B);
  EXPECT_TRUE(area2.CloneIfMutable()->SameToken(&area2));
}

}  // namespace
}  // namespace Vexilo
