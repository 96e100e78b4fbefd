// Array formulas and what-if data tables in the cell list: blocks of cells that point at their
// master, the ARRAY and TABLE records the master owns, their evaluation, and their bytes.
#include <gtest/gtest.h>

#include <string>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/Formula.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/tokens/BinaryTokens.h"
#include "Core/formula/FormulaTextUtil.h"
#include "Core/text/FormatSettings.h"
#include "XlsAdapter/records/ArrayRecord.h"
#include "XlsAdapter/records/CellTestUtil.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/records/SheetsBook.h"
#include "XlsAdapter/records/TableRecord.h"

using namespace Vexilo;
using namespace Vexilo::Testing;
using Vexilo::testing::AppendRecord;
using Vexilo::testing::Bytes;
using Vexilo::testing::SplitRecords;
using Vexilo::testing::XlsErrorOf;

namespace {

class ArrayAndTable : public ::testing::Test {
 protected:
  void SetUp() override { SetUpFormulaText(); }
  TScopedSystemFormatSettings Settings{"en-US"};
  TSheetsBook Book{1};

  TCellList& Cells() { return Book.Cells(); }
  void Formula(int32_t row, int32_t col, std::u16string_view text) { Book.SetFormula(1, row, col, ParseText(&Book, text)); }
  TSingleFormulaValue At(int32_t row, int32_t col) { return Book.ResultAt(1, row, col); }
};

TEST_F(ArrayAndTable, ArrayFormulaBlocksPointAtTheirMasterAndShowTheirElement) {
  // A1:B2 = 1, 3 / 2, 4; D1:F2 holds {=A1:B2*10}: a block one column wider than the result.
  const double values[2][2] = {{1, 3}, {2, 4}};
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t c = 0; c < 2; ++c) Cells().SetNumber(r, c, values[r][c]);
  Cells().SetArrayFormula(0, 3, 0, std::move(*ParseText(&Book, u"=A1:B2*10")), 2, 3);

  int32_t masters = 0;
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t c = 3; c < 6; ++c) {
      const TFormulaRecord* formula = Cells().FormulaRecordAt(r, c);
      ASSERT_NE(formula, nullptr);
      int32_t masterRow = -1, masterCol = -1;
      EXPECT_TRUE(formula->PointsToMaster(masterRow, masterCol));
      EXPECT_EQ(masterRow, 0);
      EXPECT_EQ(masterCol, 3);
      masters += formula->ArrayRecord() != nullptr ? 1 : 0;
    }
  EXPECT_EQ(masters, 1);
  ASSERT_NE(Cells().TryGetArrayRecord(0, 3), nullptr);
  EXPECT_EQ(Cells().TryGetArrayRecord(1, 4), nullptr);
  EXPECT_EQ(Cells().GetArrayFormula(0, 3).Count(), 3);

  Book.RecalcAll();
  EXPECT_EQ(At(0, 3).Number, 10);
  EXPECT_EQ(At(0, 4).Number, 30);
  EXPECT_EQ(At(1, 3).Number, 20);
  EXPECT_EQ(At(1, 4).Number, 40);
  // Outside the 2 x 2 result: #N/A.
  EXPECT_EQ(At(0, 5).Kind, TFormulaValueKind::Error);
  EXPECT_EQ(At(0, 5).Number, kErrorNA);

  // A one-row result serves every row of the block.
  Cells().SetArrayFormula(4, 0, 0, std::move(*ParseText(&Book, u"={7,8}")), 2, 2);
  Book.RecalcAll();
  EXPECT_EQ(At(5, 0).Number, 7);
  EXPECT_EQ(At(5, 1).Number, 8);

  // Changing a cell the formula reads changes the whole block on the next recalculation.
  Cells().SetNumber(1, 1, 5);
  Book.RecalcAll();
  EXPECT_EQ(At(1, 4).Number, 50);
}

TEST_F(ArrayAndTable, LookupsOfArraysAndTablesAndTheirErrors) {
  Cells().SetNumber(0, 0, 1);
  EXPECT_EQ(Cells().TryGetArrayRecord(0, 0), nullptr);
  EXPECT_EQ(Cells().TryGetTableRecord(0, 0), nullptr);
  EXPECT_EQ(Cells().TryGetArrayRecord(-1, 0), nullptr);
  EXPECT_EQ(Cells().TryGetArrayRecord(0, 16384), nullptr);
  EXPECT_EQ(XlsErrorOf([&] { Cells().GetArrayFormula(0, 0); }), int32_t(XlsErr::SharedFormulaNotFound));
  EXPECT_EQ(XlsErrorOf([&] { Cells().GetArrayFormula(-1, 0); }), int32_t(XlsErr::InvalidRow));
  EXPECT_EQ(XlsErrorOf([&] { Cells().GetTableRecord(0, 20000); }), int32_t(XlsErr::InvalidColumn));
  Formula(0, 1, u"=1+1");
  EXPECT_EQ(XlsErrorOf([&] { Cells().GetArrayFormula(0, 1); }), int32_t(XlsErr::FormulaNotSupported));
  EXPECT_EQ(XlsErrorOf([&] { Cells().GetTableRecord(0, 1); }), int32_t(XlsErr::FormulaNotSupported));
}

TEST_F(ArrayAndTable, DataTablesComputeEachCellWithItsInputValues) {
  // One-input table with a row input cell A1 (= 1): interior C3:E4, input values in C2:E2, the
  // formulas in B3 and B4.
  Cells().SetNumber(0, 0, 1);
  for (int32_t c = 2; c <= 4; ++c) Cells().SetNumber(1, c, 10 * (c - 1));
  Formula(2, 1, u"=A1*2");
  Formula(3, 1, u"=B3+A1+100");  // reads another formula that reads the input cell
  Cells().SetDataTable(TXlsCellRange::Create(2, 2, 3, 4), TOneCellRef::Create(1, 1), TOneCellRef(), 0);
  const TTableRecord* table = Cells().TryGetTableRecord(2, 2);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Options, TTableRecord::kRowInput);

  // Two-input table: row input A1 (values in H6:I6), column input A2 (values in G7:G8), the
  // formula in the corner G6.
  Cells().SetNumber(1, 0, 1);
  Formula(5, 6, u"=A1*A2");
  Cells().SetNumber(5, 7, 2);
  Cells().SetNumber(5, 8, 3);
  Cells().SetNumber(6, 6, 5);
  Cells().SetNumber(7, 6, 7);
  Cells().SetDataTable(TXlsCellRange::Create(6, 7, 7, 8), TOneCellRef::Create(1, 1), TOneCellRef::Create(2, 1), 0);
  EXPECT_EQ(Cells().TryGetTableRecord(6, 7)->Options, TTableRecord::kTwoInputs);

  Book.RecalcAll();
  const double expected[2][3] = {{20, 40, 60}, {20 + 10 + 100, 40 + 20 + 100, 60 + 30 + 100}};
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(At(2 + r, 2 + c).Number, expected[r][c]) << r << "," << c;
  EXPECT_EQ(At(6, 7).Number, 10);
  EXPECT_EQ(At(6, 8).Number, 15);
  EXPECT_EQ(At(7, 7).Number, 14);
  EXPECT_EQ(At(7, 8).Number, 21);
  // The formulas themselves keep their own results.
  EXPECT_EQ(At(2, 1).Number, 2);
  EXPECT_EQ(At(3, 1).Number, 103);
  EXPECT_EQ(At(5, 6).Number, 1);

  // The table reads back as it was set.
  TXlsCellRange range;
  TOneCellRef rowInput, colInput;
  ASSERT_TRUE(Cells().GetDataTableInfo(6, 7, range, rowInput, colInput));
  EXPECT_EQ(range.Top, 7);
  EXPECT_EQ(range.Left, 8);
  EXPECT_EQ(rowInput, TOneCellRef::Create(1, 1));
  EXPECT_EQ(colInput, TOneCellRef::Create(2, 1));
  EXPECT_FALSE(Cells().GetDataTableInfo(2, 3, range, rowInput, colInput));
}

// A cell a data table computes again inside a SUBTOTAL or AGGREGATE folds its own ranges by its own
// rules: the reader's (a subtotal cell read as empty, errors passed over) are not its.
TEST_F(ArrayAndTable, ACellADataTableComputesInsideASubtotalFoldsByItsOwnRules) {
  struct TCase {
    const char16_t* Total;  // the table's formula, B3, over K1:K2
    const char16_t* K2;     // reads the input cell A1
    double Expected[3];     // for the input values 1, 2, 3
  } cases[] = {
      {u"=SUBTOTAL(9,K1:K2)", u"=A1*SUM(F1:F1)", {20, 40, 60}},  // F1 is a subtotal cell (10)
      {u"=AGGREGATE(9,6,K1:K2)", u"=A1*IFERROR(SUM(G1:G3),-1)", {9, 18, 27}},  // G3 holds #N/A
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Total));
    TSheetsBook book{1};
    TCellList& cells = book.Cells();
    cells.SetNumber(0, 0, 1);  // the row input A1
    for (int32_t r = 0; r < 2; ++r) cells.SetNumber(r, 6, 5);
    cells.SetValue(2, 6, TCellValue::CreateError(kErrorNA));
    book.SetFormula(1, 0, 5, ParseText(&book, u"=SUBTOTAL(9,G1:G2)"));
    book.SetFormula(1, 0, 10, ParseText(&book, u"=A1*10"));
    book.SetFormula(1, 1, 10, ParseText(&book, c.K2));
    book.SetFormula(1, 2, 1, ParseText(&book, c.Total));
    for (int32_t col = 2; col <= 4; ++col) cells.SetNumber(1, col, col - 1);  // input values C2:E2
    cells.SetDataTable(TXlsCellRange::Create(2, 2, 2, 4), TOneCellRef::Create(1, 1), TOneCellRef(), 0);
    book.RecalcAll();
    EXPECT_EQ(book.ResultAt(1, 2, 1).Number, c.Expected[0]);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(book.ResultAt(1, 2, 2 + i).Number, c.Expected[i]) << i;
  }
}

// A lookup inside a data table reads the table's keys as they are with the input values, and a
// lookup outside it as they are: what one of them read is not what the other finds.
TEST_F(ArrayAndTable, LookupsInsideAndOutsideADataTableReadTheKeysTheyHaveThere) {
  // Keys A11:A18 = A1 * 10 + 1 ... + 8 over the input cell A1 (= 1), values B11:B18 = 100 ... 800.
  Cells().SetNumber(0, 0, 1);
  for (int32_t i = 1; i <= 8; ++i) {
    Formula(9 + i, 0, u"=$A$1*10+" + FromUtf8(std::to_string(i)));
    Cells().SetNumber(9 + i, 1, 100 * i);
  }
  // Before the table: a lookup with the keys as they are.
  Formula(0, 4, u"=VLOOKUP(12,A11:B18,2,FALSE)");
  // Column input A1: input values B3:B5, the formula in C2, the results in C3:C5.
  Formula(1, 2, u"=VLOOKUP(A1*10+3,A11:B18,2,FALSE)");
  for (int32_t r = 2; r <= 4; ++r) Cells().SetNumber(r, 1, r);
  Cells().SetDataTable(TXlsCellRange::Create(2, 2, 4, 2), TOneCellRef(), TOneCellRef::Create(1, 1), 0);
  // After the table: keys the table's inputs made, and keys as they are.
  Formula(1, 4, u"=VLOOKUP(25,A11:B18,2,FALSE)");
  Formula(2, 4, u"=VLOOKUP(15,A11:B18,2,FALSE)");
  Book.RecalcAll();
  EXPECT_EQ(At(0, 4).Number, 200);
  EXPECT_EQ(At(1, 2).Number, 300);
  for (int32_t r = 2; r <= 4; ++r) EXPECT_EQ(At(r, 2).Number, 300) << r;
  EXPECT_TRUE(At(1, 4).IsError()) << At(1, 4).Number;
  EXPECT_EQ(At(2, 4).Number, 500);
}

TEST_F(ArrayAndTable, DataTableInputsAndFlags) {
  struct TCase {
    TOneCellRef RowInput, ColInput;
    uint16_t Options;
    int32_t Row1, Col1;
    bool RowBack, ColBack;
  };
  const TCase cases[] = {
      // Both inputs empty: both marked deleted, the first input (-1, -1); nothing reads back.
      {{}, {}, 0x34, -1, -1, false, false},
      // Only a column input: no flag, the first input is the column input cell.
      {{}, TOneCellRef::Create(3, 2), 0x00, 2, 1, false, true},
      {TOneCellRef::Create(3, 2), {}, 0x04, 2, 1, true, false},
  };
  for (const TCase& c : cases) {
    TSheetsBook book(1);
    book.Cells().SetDataTable(TXlsCellRange::Create(4, 4, 5, 5), c.RowInput, c.ColInput, 0);
    const TTableRecord* table = book.Cells().TryGetTableRecord(4, 4);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Options, c.Options);
    EXPECT_EQ(table->Row1, c.Row1);
    EXPECT_EQ(table->Col1, c.Col1);
    TXlsCellRange range;
    TOneCellRef rowInput, colInput;
    ASSERT_TRUE(book.Cells().GetDataTableInfo(4, 4, range, rowInput, colInput));
    EXPECT_EQ(!rowInput.IsEmpty(), c.RowBack);
    EXPECT_EQ(!colInput.IsEmpty(), c.ColBack);
  }
  // An empty range builds nothing.
  Cells().SetDataTable(TXlsCellRange::Create(3, 3, 2, 3), TOneCellRef::Create(1, 1), {}, 0);
  EXPECT_EQ(Cells().FormulaRecordAt(3, 3), nullptr);
  // A table without a row above its interior has nowhere to take its formula from.
  Cells().SetDataTable(TXlsCellRange::Create(0, 2, 0, 2), TOneCellRef::Create(5, 5), {}, 0);
  Book.RecalcAll();
  EXPECT_EQ(At(0, 2).Number, kErrorRef);
}

TEST(TableRecord, BytesAndDeletedInputs) {
  // Rows 2..3, columns 1..2, options 0x0A (bit 1 is cleared on reading), the first input column
  // word 300 (past the format's columns: deleted), the second input (0, 0).
  const Bytes body = {2, 0, 3, 0, 1, 2, 0x0A, 0, 5, 0, 0x2C, 0x01, 0, 0, 0, 0};
  auto table = TTableRecord::CreateFromData(body);
  EXPECT_EQ(table->Options, 0x08 | TTableRecord::kFirstDeleted);
  EXPECT_TRUE(table->FirstInputRefDeleted());
  EXPECT_FALSE(table->SecondInputRefDeleted());
  EXPECT_EQ(table->Row1, -1);
  MemOle2 out;
  table->SaveToStream(out);
  const Bytes expected = {0x36, 0x02, 16, 0, 2, 0, 3, 0, 1, 2, 0x18, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  EXPECT_EQ(out.GetBytes(), expected);
  EXPECT_THROW(TTableRecord::CreateFromData(Bytes{2, 0, 3, 0}), EVexiloException);  // cut short
}

TEST(TableRecord, InsertingMovingAndCopying) {
  // Interior C3:D4 (0-based rows 2..3, columns 2..3), row input A1, column input B2.
  auto make = [] {
    return TTableRecord(TTableRecord::kTwoInputs, TXlsCellRange::Create(2, 2, 3, 3), 0, 0, 1, 1);
  };
  // Two columns inserted before column B in rows 0..5: the table and both inputs move right except
  // A1, which lies left of the insertion.
  TTableRecord inserted = make();
  inserted.ArrangeInsertRange(TXlsCellRange::Create(0, 1, 5, 1), 0, 2);
  EXPECT_EQ(inserted.FirstCol, 4);
  EXPECT_EQ(inserted.LastCol, 5);
  EXPECT_EQ(inserted.Col1, 0);
  EXPECT_EQ(inserted.Col2, 3);
  EXPECT_EQ(inserted.Row2, 1);
  // Deleting the row of the row input deletes the input; deleting part of the table is refused.
  TTableRecord deleted = make();
  deleted.ArrangeInsertRange(TXlsCellRange::Create(0, 0, 0, 16383), -1, 0);
  EXPECT_TRUE(deleted.FirstInputRefDeleted());
  EXPECT_EQ(deleted.FirstRow, 1);
  TTableRecord cut = make();
  EXPECT_EQ(XlsErrorOf([&] { cut.ArrangeInsertRange(TXlsCellRange::Create(3, 0, 3, 16383), -1, 0); }),
            int32_t(XlsErr::CannotChangePartOfTable));
  // Moving a block holding the whole table moves it; part of it is refused; a block beside it in
  // the same columns moves freely, taking an input cell with it.
  TTableRecord moved = make();
  moved.ArrangeMoveRange(TXlsCellRange::Create(2, 2, 3, 3), 10, 10);
  EXPECT_EQ(moved.FirstRow, 10);
  EXPECT_EQ(moved.LastCol, 11);
  TTableRecord part = make();
  EXPECT_EQ(XlsErrorOf([&] { part.ArrangeMoveRange(TXlsCellRange::Create(3, 3, 5, 5), 10, 10); }),
            int32_t(XlsErr::CannotChangePartOfTable));
  TTableRecord beside = make();
  beside.ArrangeMoveRange(TXlsCellRange::Create(0, 0, 1, 1), 20, 0);
  EXPECT_EQ(beside.Row1, 20);
  EXPECT_EQ(beside.FirstRow, 2);
  // A copy off the sheet is refused; an input cell pushed off it becomes deleted.
  TTableRecord copied = make();
  EXPECT_EQ(XlsErrorOf([&] { copied.OffsetBy(1048575, 0); }), int32_t(XlsErr::TooManyRows));
  copied.OffsetBy(-1, 0);
  EXPECT_TRUE(copied.FirstInputRefDeleted());
  EXPECT_EQ(copied.Row2, 0);
}

TEST(ArrayRecord, LoadsIntoTokensAndWritesTheSameBytes) {
  // Master B3 (row 2, col 1) with ptgExp to itself; ARRAY over B3:B5 holding =A1:A3*2; a member B4.
  auto formula = [](int32_t row) {
    Bytes body = {uint8_t(row), 0, 1, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 5, 0,
                  0x01, 2, 0, 1, 0};
    return body;
  };
  // Range rows 2..4, columns 1..1, options, reserved bytes, cce 13: an array-class area A1:A3 (9
  // bytes), Int 2, Mul.
  const Bytes arrayBody = {2, 0, 4, 0, 1, 1, 0, 0, 0, 0, 0, 0, 13, 0,
                           0x65, 0, 0, 2, 0, 0, 0xC0, 0, 0xC0, 0x1E, 2, 0, 0x05};
  Bytes stream;
  AppendRecord(stream, 0x0006, formula(2));
  AppendRecord(stream, 0x0221, arrayBody);
  AppendRecord(stream, 0x0006, formula(3));
  TSST sst;
  TCellList cells(sst);
  cells.BeginLoading();
  for (const auto& loaded : Vexilo::testing::ReadRecords(stream)) ASSERT_TRUE(cells.LoadRecord(*loaded));
  cells.EndLoading();
  const TArrayRecord* loaded = cells.TryGetArrayRecord(2, 1);
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->Tokens(), nullptr);
  EXPECT_EQ(loaded->RowCount(), 3);
  EXPECT_EQ(loaded->ColCount(), 1);
  EXPECT_TRUE(cells.FormulaRecordAt(3, 1)->IsArrayMember());
  MemOle2 out;
  cells.SaveToStream(out);
  EXPECT_EQ(cells.TotalSize(), int64_t(out.GetBytes().size()));
  std::vector<std::pair<int32_t, Bytes>> kept;
  for (auto& record : SplitRecords(out.GetBytes()))
    if (record.first == 0x0006 || record.first == 0x0221) kept.push_back(record);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0], std::make_pair(0x0006, formula(2)));
  EXPECT_EQ(kept[1], std::make_pair(0x0221, arrayBody));
  EXPECT_EQ(kept[2], std::make_pair(0x0006, formula(3)));

  // A copy of the master carries its own ARRAY.
  const auto copy = cells.FormulaRecordAt(2, 1)->Clone();
  EXPECT_NE(static_cast<TFormulaRecord&>(*copy).ArrayRecord(), nullptr);
  EXPECT_NE(static_cast<TFormulaRecord&>(*copy).ArrayRecord(), loaded);

  // An ARRAY whose range does not start at its formula's cell is damage.
  Bytes wrong = arrayBody;
  wrong[0] = 7;
  EXPECT_EQ(XlsErrorOf([&] { TArrayRecord::CreateFromData(wrong, 2, 1); }), int32_t(XlsErr::ErrorReadingRecords));
}

}  // namespace
