/*
 * Checks relative cell and area tokens, which store offsets from the formula's cell instead of
 * positions. The tests follow one offset through its uses: normalised on construction, resolved
 * during evaluation, turned into a plain absolute token for one cell, and queried through the
 * ForCell methods. In all of them a result beyond an edge wraps round to the opposite side of the
 * sheet, whose size depends on the mode argument.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "Core/base/VexiloException.h"
#include "Core/formula/tokens/DataToken.h"
#include "Core/formula/tokens/Ref3dNToken.h"
#include "Core/formula/tokens/RefNToken.h"
#include "Core/formula/FakeWorkbook.h"
#include "Core/formula/TestTokens.h"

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
  // The formula row differs per case, so the evaluation info is built here by hand. In the last
  // case 1048575 + 1 wraps to row index 0, the empty A1, which reads as 0.
  for (const Case& c : cases) {
    TParsedTokenList list = MakeList(new TRefNToken(0x4C, c.Mode, c.StoredRow, 0, false, true));
    TWorkbookInfo info(&book, 1, c.FormulaRow, 0, 0, 0, 0, 0, false);
    TCalcState state;
    TFormulaValue result;
    list.Evaluate(info, state, 0, result);
    // Starts at a value no case expects, so a number that was never written cannot pass for the
    // empty cell's 0.
    double number = -1;
    ASSERT_TRUE(result.TryGetNumber(number, false)) << c.StoredRow;
    EXPECT_EQ(number, c.Expected) << c.StoredRow << " from row " << c.FormulaRow;
  }
  // In mode 1 relative rows are signed 16-bit and columns signed 8-bit, so 65535 and 255 both
  // become -1. Absolute parts keep their stored value.
  EXPECT_EQ(TRefNToken(0x2C, 1, 65535, 255, false, false).Row, -1);
  EXPECT_EQ(TRefNToken(0x2C, 1, 65535, 255, false, false).Col, -1);
  EXPECT_EQ(TRefNToken(0x2C, 1, 65535, 255, true, true).Row, 65535);
}

TEST(RefNToken, BecomesAnAbsoluteTokenForOneCell) {
  TTokenPtr cell = TRefNToken(0x4C, 1, -1, 2, false, false).ToAbsoluteToken(0, 3, 1);
  const auto& ref = static_cast<const TRefToken&>(*cell);
  EXPECT_EQ(ref.GetTokenId(), 0x44);
  // Row 0 - 1 wraps to 65535, the last row in mode 1; column 3 + 2 is 5.
  EXPECT_EQ(ref.Row, 65535);
  EXPECT_EQ(ref.Col, 5);
  EXPECT_FALSE(ref.IsRelative());

  TTokenPtr area =
      TAreaNToken(
          0x2D, 2,
          {.FirstRow = 0, .FirstCol = 0, .LastRow = 7, .LastCol = 1, .FirstColAbsolute = true, .LastRowAbsolute = true})
          .ToAbsoluteToken(10, 3, 2);
  const auto& box = static_cast<const TAreaToken&>(*area);
  EXPECT_EQ(box.GetTokenId(), 0x25);
  // Each corner resolves by its own flags: the relative ones become 10 + 0 and 3 + 1, the absolute
  // ones stay. The corners are not sorted, so the first row, 10, may lie below the last, 7.
  EXPECT_EQ(box.FirstRow, 10);
  EXPECT_EQ(box.FirstCol, 0);
  EXPECT_EQ(box.LastRow, 7);
  EXPECT_EQ(box.LastCol, 4);

  TRefNToken invalid(0x4C, 2, 0, 0, false, false);
  invalid.MarkInvalid();
  EXPECT_EQ(invalid.GetTokenId(), 0x4A);
  invalid.MarkInvalid();
  EXPECT_EQ(invalid.GetTokenId(), 0x4A);
  TAreaNToken area2(0x6D, 2, {.FirstRow = 0, .FirstCol = 0, .LastRow = 0, .LastCol = 0});
  area2.MarkInvalid();
  EXPECT_EQ(area2.GetTokenId(), 0x6B);
  EXPECT_TRUE(area2.CloneIfMutable()->SameToken(&area2));
}

TEST(RefNToken, OnlyRelativeCellsAndAreasAreReplacedByAbsoluteTokensInAList) {
  TParsedTokenList list = MakeList(new TRefNToken(0x2C, 1, 65535, 1, false, false),
                                   new TRefToken(0x24, 1, 1, false, false),
                                   new TRef3dNToken(0x3A, 1, 0, 65535, 0, false, true), new TNumDataToken(1));
  list.SetPosition(0);
  list.ReplaceCurrentRefToken(0, 3, 1);  // one row above row 1 of the BIFF8 sheet wraps to its last row
  const auto& cell = dynamic_cast<const TRefToken&>(list.GetToken(0));
  // The cast would also accept a class derived from TRefToken; typeid demands the plain type
  // itself.
  EXPECT_EQ(typeid(cell), typeid(TRefToken));
  EXPECT_EQ(cell.GetTokenId(), 0x24);
  EXPECT_EQ(cell.Row, 65535);
  EXPECT_EQ(cell.Col, 4);
  for (int32_t position : {1, 2}) {  // references without an absolute form for one cell
    list.SetPosition(position);
    try {
      list.ReplaceCurrentRefToken(0, 3, 1);
      // ADD_FAILURE does not leave the test, so the second position is still tried.
      ADD_FAILURE() << position;
    } catch (const EVexiloCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), 0) << position;
    }
  }
  list.SetPosition(3);
  // A token that is no reference raises a different exception type, and the number token stays in
  // its place.
  EXPECT_THROW(list.ReplaceCurrentRefToken(0, 3, 1), EPlatformError);
  EXPECT_EQ(list.GetToken(3).GetTokenId(), 31);
}

TEST(RefNToken, CoordinatesForACellResolveOnlyTheRelativeParts) {
  const TRefNToken relative(0x2C, 2, -2, 3, false, false);
  EXPECT_EQ(relative.RowForCell(10), 8);
  // 0 - 2 is -2, and adding the 1048576 rows gives 1048574.
  EXPECT_EQ(relative.RowForCell(0), 1048574);  // wrapped, as evaluation does
  EXPECT_EQ(relative.ColForCell(1), 4);
  const TRefToken plain(0x24, 7, 2, false, false);
  EXPECT_EQ(plain.RowForCell(100), 7);
  EXPECT_EQ(plain.ColForCell(100), 2);
  const TAreaNToken area(
      0x2D, 2,
      {.FirstRow = 1, .FirstCol = 5, .LastRow = -1, .LastCol = 6, .FirstColAbsolute = true, .LastColAbsolute = true});
  // 3 + 1 = 4 and 3 - 1 = 2: here too the first row may come out below the last.
  EXPECT_EQ(area.FirstRowForCell(3), 4);
  EXPECT_EQ(area.LastRowForCell(3), 2);
  EXPECT_EQ(area.FirstColForCell(3), 5);  // absolute parts stay
  EXPECT_EQ(area.LastColForCell(3), 6);
}

}  // namespace
}  // namespace Vexilo
