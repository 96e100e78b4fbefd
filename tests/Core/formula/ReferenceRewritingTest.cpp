#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/AttrTokens.h"
#include "Core/formula/CellPointerToken.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/ReferenceRewriting.h"
#include "Core/formula/RefNToken.h"
#include "FormulaTextUtil.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

constexpr int32_t kLastCol = 16383;
constexpr int32_t kLastRow = 1048575;

// Whole rows from..to (0-based) and whole columns.
TXlsCellRange Rows(int32_t top, int32_t bottom) { return TXlsCellRange::Create(top, 0, bottom, kLastCol); }
TXlsCellRange Cols(int32_t left, int32_t right) { return TXlsCellRange::Create(0, left, kLastRow, right); }

class ChangedSheet : public IChangedSheetTest {
 public:
  explicit ChangedSheet(int32_t entry) : entry_(entry) {}
  bool PointsToChangedSheet(int32_t externSheet) const override { return externSheet == entry_; }

 private:
  int32_t entry_;
};

class ReferenceRewriting : public ::testing::Test {
 protected:
  void SetUp() override { SetUpFormulaText(); }
  std::u16string Text(const TParsedTokenList& tokens, int32_t row = 0, int32_t col = 0) {
    TFormulaTextOptions options;
    options.Globals = &Book;
    return TokensToFormulaText(tokens, row, col, options);
  }
  // The formula text at (row, col) after inserting (copies > 0) or deleting rows or columns.
  std::u16string Insert(std::u16string_view text, const TXlsCellRange& block, int32_t rowCopies, int32_t colCopies,
                        int32_t row = 0, int32_t col = 0) {
    auto tokens = ParseText(&Book, text);
    InsertRowsColsInTokens(*tokens, block, row, col, rowCopies, colCopies, true, nullptr);
    return Text(*tokens, row, col);
  }
  std::u16string Move(std::u16string_view text, const TXlsCellRange& block, int32_t destRow, int32_t destCol,
                      int32_t row = 0, int32_t col = 0) {
    auto tokens = ParseText(&Book, text);
    MoveRangeInTokens(*tokens, block, row, col, destRow, destCol, true, nullptr);
    return Text(*tokens, row, col);
  }
  TFakeWorkbook Book{{u"Sheet1", u"Sheet2"}};
};

TEST_F(ReferenceRewriting, InsertingAndDeletingRowsAndColumns) {
  struct TCase {
    std::u16string_view Text;
    TXlsCellRange Block;
    int32_t RowCopies, ColCopies;
    std::u16string_view Expected;
  };
  const TCase cases[] = {
      // Two rows above row 5: row 10 moves to 12, row 3 stays, absolute rows move too.
      {u"=A10+A3+$A$10", Rows(4, 4), 2, 0, u"=A12+A3+$A$12"},
      // Rows 5-6 deleted: row 5 is gone, row 8 moves up to 6.
      {u"=A5+A8+A4", Rows(4, 5), -1, 0, u"=#REF!+A6+A4"},
      // An area grows by rows inserted inside it; one ending on the last row stays whole.
      {u"=SUM(A2:A10)+SUM(B2:B1048576)+SUM(C:C)", Rows(4, 4), 3, 0, u"=SUM(A2:A13)+SUM(B2:B1048576)+SUM(C:C)"},
      // Deleting rows inside an area shrinks it; an area wholly deleted is gone.
      {u"=SUM(A2:A10)+SUM(B5:B6)", Rows(4, 5), -1, 0, u"=SUM(A2:A8)+SUM(#REF!)"},
      {u"=C1+A1+$C$1:D2", Cols(1, 1), 0, 1, u"=D1+A1+$D$1:E2"},
      {u"=C1+B1", Cols(1, 1), 0, -1, u"=B1+#REF!"},
      // Rows inserted in other columns than the reference's: nothing moves.
      {u"=A10", TXlsCellRange::Create(4, 2, 4, 5), 1, 0, u"=A10"},
      // Pushed off the sheet.
      {u"=A1048575", Rows(4, 4), 2, 0, u"=#REF!"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Insert(c.Text, c.Block, c.RowCopies, c.ColCopies), c.Expected) << ToUtf8(c.Text);
}

TEST_F(ReferenceRewriting, RelativeReferencesOfSharedFormulas) {
  // A formula at row 10 (0-based) whose relative token points 3 rows up (row 7).
  auto shared = [](int32_t rowOffset) {
    std::vector<TTokenPtr> tokens;
    tokens.emplace_back(new TRefNToken(0x2C, 2, rowOffset, 0, false, false));
    return TParsedTokenList(std::move(tokens));
  };
  auto offsetOf = [](const TParsedTokenList& list) { return static_cast<const TRefToken&>(list.GetToken(0)).Row; };
  // Rows inserted between target and formula: the formula moves away, the offset grows by 2.
  TParsedTokenList apart = shared(-3);
  InsertRowsColsInTokens(apart, Rows(8, 8), 10, 0, 2, 0, true, nullptr);
  EXPECT_EQ(offsetOf(apart), -5);
  // Both below the inserted rows: both move, the offset stays.
  TParsedTokenList together = shared(-3);
  InsertRowsColsInTokens(together, Rows(2, 2), 10, 0, 2, 0, true, nullptr);
  EXPECT_EQ(offsetOf(together), -3);
  // A second insert next to the same cell (now at row 12) still rewrites.
  InsertRowsColsInTokens(together, Rows(11, 11), 12, 0, 1, 0, true, nullptr);
  EXPECT_EQ(offsetOf(together), -4);
  // Deleting the target's row: #REF! although formula and target both move up.
  TParsedTokenList deleted = shared(-3);
  InsertRowsColsInTokens(deleted, Rows(7, 7), 10, 0, -1, 0, true, nullptr);
  EXPECT_TRUE(static_cast<const TBaseRefToken&>(deleted.GetToken(0)).IsInvalid());
}

TEST_F(ReferenceRewriting, MovingABlock) {
  const TXlsCellRange block = TXlsCellRange::Create(1, 1, 2, 2);  // B2:C3
  EXPECT_EQ(Move(u"=E5+B2+SUM(B2:C3)+A1", block, 4, 4), u"=#REF!+E5+SUM(E5:F6)+A1");
  // A formula inside the block moving with it keeps pointing at the cells outside.
  EXPECT_EQ(Move(u"=A1", block, 4, 4, 1, 1), u"=A1");
}

TEST_F(ReferenceRewriting, ThreeDReferencesFollowTheirOwnSheet) {
  auto tokens = ParseText(&Book, u"=Sheet2!A10+A10");
  const ChangedSheet sheet2(tokens->GetToken(0).GetExternSheet());
  InsertRowsColsInTokens(*tokens, Rows(4, 4), 0, 0, 1, 0, false, &sheet2);
  EXPECT_EQ(Text(*tokens), u"=Sheet2!A11+A10");
  const ChangedSheet other(99);
  InsertRowsColsInTokens(*tokens, Rows(4, 4), 0, 0, 1, 0, true, &other);
  EXPECT_EQ(Text(*tokens), u"=Sheet2!A11+A11");
}

TEST_F(ReferenceRewriting, ArrayMastersAndMemoryAreas) {
  std::vector<TTokenPtr> tokens;
  tokens.emplace_back(new TExp_Token(9, 0));
  TParsedTokenList exp(std::move(tokens));
  InsertRowsColsInTokens(exp, Rows(4, 4), 9, 0, 2, 0, true, nullptr);
  EXPECT_EQ(static_cast<const TExp_Token&>(exp.GetToken(0)).Row, 11);
  try {
    InsertRowsColsInTokens(exp, Rows(11, 11), 11, 0, -1, 0, true, nullptr);
    FAIL();
  } catch (const EVexiloXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), int32_t(XlsErr::CannotChangePartOfArrayFormula));
  }

  std::vector<TTokenPtr> withMemory;
  withMemory.emplace_back(new TMemAreaToken(0x26, 2, {TRefRange{0, 0, 0, 0}}));
  withMemory.emplace_back(new TRefToken(0x24, 9, 0, false, false));
  TParsedTokenList memory(std::move(withMemory));
  InsertRowsColsInTokens(memory, Rows(4, 4), 0, 0, 1, 0, true, nullptr);
  ASSERT_EQ(memory.Count(), 1);
  EXPECT_EQ(Text(memory), u"=A11");
}

}  // namespace
