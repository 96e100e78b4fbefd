#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/tokens/AttrTokens.h"
#include "Core/formula/tokens/CellPointerToken.h"
#include "Core/formula/FormulaBounds.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/ReferenceRewriting.h"
#include "Core/formula/tokens/RefNToken.h"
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
  // Every entry of the test workbook covers sheet 1 (0-based).
  bool SheetsOf(int32_t, int32_t& first, int32_t& last) const override {
    first = last = 1;
    return true;
  }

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

TEST_F(ReferenceRewriting, RelativeAreasOutsideTheInsertedBlockStayWhenOnlyTheFormulaMoves) {
  // The formula stands in C11 (row 10, column 2); its relative area is A1:B2 (offsets from C11).
  struct TCase {
    const char* What;
    TXlsCellRange Block;
    int32_t RowCopies, ColCopies;
    std::u16string_view Expected;  // the text for the cell the formula ends up in
    int32_t NewRow, NewCol;
  };
  const TCase cases[] = {
      {"cells inserted down under the formula only", TXlsCellRange::Create(4, 2, 4, 4), 2, 0, u"=A1:B2", 12, 2},
      {"cells inserted right of the formula only", TXlsCellRange::Create(10, 1, 10, 1), 0, 3, u"=A1:B2", 10, 5},
      // The area is partly inside the block's columns (B): it cannot move, only the formula does.
      {"down, through part of the area", TXlsCellRange::Create(0, 1, 0, 3), 1, 0, u"=A1:B2", 11, 2},
      // Whole rows move both: the area grows by the rows inserted inside it.
      {"whole rows inside the area", Rows(1, 1), 1, 0, u"=A1:B3", 11, 2},
      {"rows inserted in other columns", TXlsCellRange::Create(4, 5, 4, 6), 1, 0, u"=A1:B2", 10, 2},
  };
  for (const TCase& c : cases) {
    std::vector<TTokenPtr> list;
    list.emplace_back(new TAreaNToken(0x2D, 2, {.FirstRow = -10, .FirstCol = -2, .LastRow = -9, .LastCol = -1}));
    TParsedTokenList tokens(std::move(list));
    InsertRowsColsInTokens(tokens, c.Block, 10, 2, c.RowCopies, c.ColCopies, true, nullptr);
    EXPECT_EQ(Text(tokens, c.NewRow, c.NewCol), c.Expected) << c.What;
  }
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

TEST_F(ReferenceRewriting, CopyOffsetsMoveWhatACopyMoves) {
  struct TCase {
    std::u16string_view Text;
    TReferenceCopy Copy;
    std::u16string_view Expected;
  };
  // The copied block for CopiedRange is the inserted one, rows 5-6 (0-based 4..5) of every column.
  const TCase cases[] = {
      // A plain copy two rows down: relative and absolute coordinates both move.
      {u"=A1+$B$2+SUM(C1:$D$3)", {2, 0, false, false}, u"=A3+$B$4+SUM(C3:$D$5)"},
      // Keeping $-coordinates outside the block: only the relative parts move.
      {u"=A1+$B$2+B$1", {2, 1, true, false}, u"=B3+$B$2+C$1"},
      // ...but a $-coordinate inside the copied block moves with it.
      {u"=$A$5+$A$1", {3, 0, true, true}, u"=$A$8+$A$1"},
      // Pushed off the sheet.
      {u"=A1048575+A1", {2, 0, false, false}, u"=#REF!+A3"},
  };
  for (const TCase& c : cases) {
    auto tokens = ParseText(&Book, c.Text);
    TRewriteContext context;
    context.FormulaRow = 0;
    context.FormulaCol = 0;
    InsertRowsColsInTokens(*tokens, Rows(4, 5), 0, 0, [&] {
      TRewriteContext withCopy = context;
      withCopy.Copy = c.Copy;
      return withCopy;
    }());
    EXPECT_EQ(Text(*tokens), c.Expected) << ToUtf8(c.Text);
  }
}

TEST_F(ReferenceRewriting, BoundsHoldResolvedCoordinates) {
  // A shared formula's relative token at row 10 pointing 3 rows up and 2 columns right: the bounds
  // hold row 7 and column 2, not the offsets -3 and 2.
  std::vector<TTokenPtr> list;
  list.emplace_back(new TRefNToken(0x2C, 2, -3, 2, false, false));
  list.emplace_back(new TRefToken(0x24, 20, 5, true, true));
  TParsedTokenList tokens(std::move(list));
  TFormulaBounds bounds;
  TRewriteContext context;
  context.FormulaRow = 10;
  context.FormulaCol = 0;
  CollectFormulaBounds(tokens, context, bounds);
  ASSERT_TRUE(bounds.Rows().IsSet && bounds.Cols().IsSet);
  EXPECT_EQ(bounds.Rows().First, 7);
  EXPECT_EQ(bounds.Rows().Last, 20);
  EXPECT_EQ(bounds.Cols().First, 2);
  EXPECT_EQ(bounds.Cols().Last, 5);
  EXPECT_FALSE(bounds.Sheets().IsSet);
  EXPECT_FALSE(bounds.IsUnbounded());

  // After inserting 2 rows above row 9 the formula stands at row 12: its target is still row 7
  // (the offset grew), the absolute one moved to 22.
  TFormulaBounds after;
  context.Bounds = &after;
  InsertRowsColsInTokens(tokens, Rows(8, 8), 2, 0, context);
  EXPECT_EQ(after.Rows().First, 7);
  EXPECT_EQ(after.Rows().Last, 22);

  // A relative coordinate of a formula without a cell (a name) cannot be placed; neither can an
  // array formula's cells.
  TFormulaBounds nameBounds;
  CollectFormulaBounds(tokens, TRewriteContext(), nameBounds);
  EXPECT_TRUE(nameBounds.IsUnbounded());
  std::vector<TTokenPtr> pointer;
  pointer.emplace_back(new TExp_Token(3, 3));
  TFormulaBounds expBounds;
  CollectFormulaBounds(TParsedTokenList(std::move(pointer)), context, expBounds);
  EXPECT_TRUE(expBounds.IsUnbounded());
}

TEST_F(ReferenceRewriting, BoundsTellWhichChangesCannotTouchAFormula) {
  auto boundsOf = [&](std::u16string_view text) {
    auto tokens = ParseText(&Book, text);
    TFormulaBounds bounds;
    TRewriteContext context;
    context.FormulaRow = 0;
    context.FormulaCol = 0;
    ChangedSheet sheets(-1);
    context.Sheets = &sheets;
    CollectFormulaBounds(*tokens, context, bounds);
    return bounds;
  };
  const TFormulaBounds plain = boundsOf(u"=B2+SUM(C3:D10)");  // rows 1..9, columns 1..3
  const TFormulaBounds threeD = boundsOf(u"=Sheet2!B2");       // sheet 1
  const TFormulaBounds none = boundsOf(u"=1+2");
  struct TCase {
    const TFormulaBounds* Bounds;
    TXlsCellRange Range;
    int32_t ChangedSheet, FormulaSheet;
    bool SkipRows, SkipCols;
    bool Unaffected;
  };
  const TCase cases[] = {
      {&plain, Rows(10, 10), 0, 0, false, true, true},    // rows inserted below every reference
      {&plain, Rows(9, 9), 0, 0, false, true, false},     // at the last row reached
      {&plain, Rows(0, 0), 0, 0, false, true, false},     // above them
      {&plain, TXlsCellRange::Create(0, 5, 0, 9), 0, 0, false, true, true},  // in columns right of them
      {&plain, Cols(4, 4), 0, 0, true, false, true},      // columns right of them
      {&plain, Cols(2, 2), 0, 0, true, false, false},
      {&plain, Rows(0, 0), 1, 0, false, true, true},      // another sheet, no 3-D reference
      {&threeD, Rows(0, 0), 1, 0, false, true, false},    // the sheet a 3-D reference reaches
      {&threeD, Rows(0, 0), 2, 0, false, true, true},     // a sheet it does not reach
      {&none, Rows(0, 0), 0, 0, false, true, true},       // no references at all
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TCase& c = cases[i];
    EXPECT_EQ(c.Bounds->IsUnaffectedBy(c.Range, c.ChangedSheet, c.FormulaSheet, c.SkipRows, c.SkipCols), c.Unaffected)
        << "case " << i;
  }
  TFormulaBounds unbounded = plain;
  unbounded.MarkUnbounded();
  EXPECT_FALSE(unbounded.IsUnaffectedBy(Rows(100, 100), 3, 0, false, true));
  // A sheet range given backwards adds nothing.
  TFormulaBounds sheets;
  sheets.AddSheetRange(3, 1);
  EXPECT_FALSE(sheets.Sheets().IsSet);
  // -1 is a coordinate like any other, not "no bound yet".
  sheets.AddRow(-1);
  sheets.AddRow(4);
  EXPECT_EQ(sheets.Rows().First, -1);
  EXPECT_EQ(sheets.Rows().Last, 4);
}

}  // namespace
