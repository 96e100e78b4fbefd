/*
 * Checks plain cell and area tokens, whose relative parts shift by a row offset when evaluated,
 * and the coordinate arithmetic behind them. The first two tests evaluate tokens through
 * EvaluateAt, as values or as addresses. The third changes areas in place for deleted rows and
 * columns, and the last calls the wrapping functions directly. Two rules stand side by side:
 * shifting a plain reference off the sheet makes it #REF!, while relative offsets wrap round.
 */
#include <gtest/gtest.h>

#include "Core/base/EngineLimits.h"
#include "Core/base/Utf.h"
#include "Core/formula/tokens/RefToken.h"
#include "Core/formula/EvaluateList.h"
#include "Core/formula/FakeWorkbook.h"
#include "Core/formula/TestTokens.h"

namespace Vexilo {
namespace {

// Evaluates one token in a formula at E5 (0-based 4, 4) of the first sheet; asRef asks for the
// address instead of the cell's value.
TFormulaValue EvaluateAt(TFakeWorkbook& book, TBaseParsedToken* token, int32_t rowOffset, bool asRef) {
  TParsedTokenList list = MakeList(token);
  return EvaluateListAt(&book, list, 4, 4, rowOffset, asRef);
}

TEST(RefToken, CellsMoveWithTheOffsetUnlessAbsoluteAndNeverWrap) {
  TFakeWorkbook book({u"Sheet1"});
  book.SetValue(1, 1, 1, TCellValue::CreateNumber(10));  // A1
  book.SetValue(1, 3, 1, TCellValue::CreateNumber(30));  // A3
  struct Case {
    int32_t Row;
    bool RowAbsolute;
    int32_t Offset;
    const char16_t* Expected;
  };
  const Case cases[] = {
      {0, false, 2, u"30"}, {0, true, 2, u"10"},         {0, false, -1, u"#REF!"},
      {1048575, false, 1, u"#REF!"}, {1048575, true, 0, u""},
  };
  // Row 0 with offset 2 reads A3, or still A1 when absolute. 0 - 1 and 1048575 + 1 leave the sheet
  // and must not wrap. The last case reads an empty cell, whose text is empty.
  for (const Case& c : cases)
    EXPECT_EQ(EvaluateAt(book, new TRefToken(0x44, c.Row, 0, c.RowAbsolute, true), c.Offset, false).ToText(),
              c.Expected)
        << c.Row << " " << c.Offset;

  const TFormulaValue address = EvaluateAt(book, new TRefToken(0x24, 0, 1, false, false), 2, true);
  ASSERT_TRUE(address.IsCellAddress());
  // Tokens count from 0 and addresses from 1: row 0 + 2 becomes 3, column 1 becomes 2.
  EXPECT_EQ(address.AsCellAddress()[0].Row, 3);
  EXPECT_EQ(address.AsCellAddress()[0].Col, 2);
  EXPECT_EQ(EvaluateAt(book, new TRefToken(0x24, 0, 0, true, true), 0, true).AsCellAddress()[0].Sheet, 1);
}

TEST(RefToken, AreasGiveBothCornersAndInvalidTokensGiveRef) {
  TFakeWorkbook book({u"Sheet1"});
  const TFormulaValue corners = EvaluateAt(book,
                                           new TAreaToken(0x25, {.FirstRow = 0,
                                                                 .FirstCol = 1,
                                                                 .LastRow = 2,
                                                                 .LastCol = 1,
                                                                 .FirstColAbsolute = true,
                                                                 .LastColAbsolute = true}),
                                           1, true);
  ASSERT_TRUE(corners.IsCellAddress());
  ASSERT_EQ(corners.AsCellAddress().size(), 2u);
  // Both rows are relative, so 0..2 moves to 1..3, which is 2 and 4 in 1-based addresses.
  EXPECT_EQ(corners.AsCellAddress()[0].Row, 2);
  EXPECT_EQ(corners.AsCellAddress()[1].Row, 4);
  // One corner off the sheet spoils the whole area: the first row becomes -1, though the absolute
  // last row is still valid. 23 is the code of #REF!.
  EXPECT_EQ(EvaluateAt(book,
                       new TAreaToken(0x25, {.FirstRow = 0,
                                             .FirstCol = 0,
                                             .LastRow = 5,
                                             .LastCol = 0,
                                             .FirstColAbsolute = true,
                                             .LastRowAbsolute = true,
                                             .LastColAbsolute = true}),
                       -1, true)
                .AsError(),
            23);

  TRefToken cell(0x44, 0, 0, true, true);
  cell.MarkInvalid();
  EXPECT_EQ(cell.GetTokenId(), 0x4A);
  cell.MarkInvalid();
  EXPECT_EQ(cell.GetTokenId(), 0x4A);
  // The mark survives cloning, and evaluation answers with the error without regard to the
  // coordinates, which are still those of A1.
  EXPECT_EQ(EvaluateAt(book, cell.Clone().release(), 0, false).AsError(), 23);
  TAreaToken area(0x65, AllAbsolute(0, 0, 1, 1));
  area.MarkInvalid();
  EXPECT_EQ(area.GetTokenId(), 0x6B);
  EXPECT_TRUE(area.IsInvalid());
  EXPECT_TRUE(area.Clone()->SameToken(&area));
  EXPECT_FALSE(TAreaToken(0x65, AllAbsolute(0, 0, 1, 2)).SameToken(&area));
}

TEST(RefToken, DeletedRowsShrinkMoveOrInvalidateAreas) {
  struct Case {
    int32_t FirstRow, LastRow;  // 1-based rows of column B
    int32_t ExpectedFirst, ExpectedLast;
    bool Invalid;
  };
  // Rows 5..7 deleted once.
  const Case cases[] = {
      {2, 10, 2, 7, false}, {3, 6, 3, 4, false}, {6, 10, 5, 7, false},
      {5, 7, 5, 7, true},   {1, 1048576, 1, 1048576, false}, {1, 4, 1, 4, false}, {9, 12, 6, 9, false},
  };
  // Rows 2:10 lose three and end at 7. Rows 6:10 start inside the block, so they now start at 5,
  // where the deletion began, and end at 10 - 3 = 7. An area wholly inside turns invalid but keeps
  // its coordinates, and one covering every row stays whole.
  for (const Case& c : cases) {
    TAreaToken area(0x25, AllAbsolute(c.FirstRow - 1, 1, c.LastRow - 1, 1));
    // 4 is the 0-based first deleted row and 3 the number of rows, which makes 5..7 in the table's
    // 1-based terms.
    area.DeleteRowsFromArea(0, -1, 4, 3);
    EXPECT_EQ(area.FirstRow + 1, c.ExpectedFirst) << c.FirstRow << ":" << c.LastRow;
    EXPECT_EQ(area.LastRow + 1, c.ExpectedLast) << c.FirstRow << ":" << c.LastRow;
    EXPECT_EQ(area.IsInvalid(), c.Invalid) << c.FirstRow << ":" << c.LastRow;
  }
  TAreaToken columns(0x25, AllAbsolute(0, 2, 0, 6));  // C1:G1, columns D..E deleted
  columns.DeleteColsFromArea(0, -1, 3, 2);
  // Index 6 less the two deleted columns is 4, so C1:G1 ends at E1.
  EXPECT_EQ(columns.LastCol, 4);
  TAreaToken area(0x25, AllAbsolute(5, 0, 6, 0));
  // Works on the area's own field: row index 5 lies in the deleted 4..6, so there is nowhere to
  // move it and the token is marked invalid.
  area.OffsetCoordinate(area.FirstRow, 4, -3, MaxRowIndex(), true);  // inside the deleted block
  EXPECT_TRUE(area.IsInvalid());
  TAreaToken edge(0x25, AllAbsolute(1048575, 0, 1048575, 0));
  edge.OffsetCoordinate(edge.FirstRow, 0, 1, MaxRowIndex(), false);  // off the sheet
  EXPECT_TRUE(edge.IsInvalid());
  // The rejected move is not written back; the row keeps its old value.
  EXPECT_EQ(edge.FirstRow, 1048575);
}

TEST(RefToken, RelativeCoordinatesWrapAtTheSheetsEdges) {
  // 40000 is above 32767, so as a signed 16-bit offset it is 40000 - 65536 = -25536.
  EXPECT_EQ(WrapRelativeRow(40000, false, 1), -25536);
  EXPECT_EQ(WrapRelativeRow(65535, false, 1), -1);  // a stored offset of 65535 means one row up
  EXPECT_EQ(WrapRelativeRow(40000, true, 1), 40000);
  EXPECT_EQ(WrapRow(-1, 1), 65535);
  EXPECT_EQ(WrapRow(-1, 2), 1048575);  // above row 1 is row 1048576
  // Mode 0 has 16384 rows, so index 16384 is the first one past the end and wraps to 0.
  EXPECT_EQ(WrapRow(16384, 0), 0);
  EXPECT_EQ(WrapCol(256, 1), 0);
  // Column 256 wraps in mode 1 with its 256 columns, but is an ordinary column in mode 2, which
  // has 16384.
  EXPECT_EQ(WrapCol(256, 2), 256);
  EXPECT_EQ(WrapCol(-1, 2), 16383);
  EXPECT_EQ(WrapRelativeCol(200, false, 1), -56);
  EXPECT_EQ(WrapSigned(65535, 65535), -1);
  EXPECT_EQ(WrapSigned(32767, 65535), 32767);
  // The second argument is the highest unsigned value, so the period is 65536: -32769 + 65536 =
  // 32767.
  EXPECT_EQ(WrapSigned(-32769, 65535), 32767);
  // The largest int32_t must wrap without overflowing: 2147483647 is 2048 * 1048576 - 1, which
  // leaves 1048575.
  EXPECT_EQ(WrapRow(2147483647, 2), 1048575);
}

}  // namespace
}  // namespace Vexilo
