// Block operations of the workbook container: rows, columns and blocks inserted with copies,
// deleted and moved on one sheet, with every part of that sheet (cells, formulas, merged blocks,
// hyperlinks, comments, validations, panes, page breaks) and the formulas of the other sheets
// following; and the limits checked before anything changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Core/cells/CellValue.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/NoteRecord.h"
#include "XlsAdapter/sheets/settings/SheetGlobals.h"
#include "XlsAdapter/sheets/settings/Window.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;

constexpr int32_t kLastRow = TCellList::MaxRow, kLastCol = TCellList::MaxCol;

TXlsCellRange Rows(int32_t first, int32_t last) { return TXlsCellRange::Create(first, 0, last, kLastCol); }
TXlsCellRange Cols(int32_t first, int32_t last) { return TXlsCellRange::Create(0, first, kLastRow, last); }

std::string A1(const TXlsCellRange& r) {
  const auto cell = [](int32_t row, int32_t col) { return std::string(1, char('A' + col)) + std::to_string(row + 1); };
  const std::string first = cell(r.Top, r.Left), last = cell(r.Bottom, r.Right);
  return first == last ? first : first + ":" + last;
}

// A workbook of two sheets. Sheet 1: numbers 1..8 in A1:A8, =SUM($A$3:$A$6) in C1, =A5*2 in C8, a
// merged block A5:B6, a link on A5, a comment on B7, a rule on A4:A5 whose list is $A$7:$A$8,
// frozen rows above row 5 and a page break at row 6. Sheet 2: =Sheet1!A5 in A1.
struct TRangeBook {
  TXlsFile File;
  TWorkbook& Book() { return File.Workbook(); }
  TSheet& Sheet() { return *Book().Sheets[0]; }

  TRangeBook() {
    InitializeEngine();  // the function table: typed formulas are formulas only when they can be calculated
    File.NewFile(2, 0);
    File.SetActiveSheet(1);
    for (int32_t row = 1; row <= 8; ++row) File.SetCellValue(row, 1, TCellValue::CreateNumber(row), -1);
    File.SetCellFromText(1, 3, u"=SUM($A$3:$A$6)");
    File.SetCellFromText(8, 3, u"=A5*2");
    Sheet().MergeCells(4, 0, 5, 1);
    THyperLink link;
    link.LinkType = THyperLinkType::hl_URL;
    link.Text = u"https://example.com/";
    Sheet().Hyperlinks.Add(THLinkRecord::CreateForRange(TXlsCellRange::Create(4, 0, 4, 0), link));
    Sheet().Notes.Add(6, 1, std::make_unique<TNoteRecord>(u"Ann"));
    TDataValidationInfo rule;
    rule.ValidationType = 3;
    rule.FirstFormula = u"=$A$7:$A$8";
    Sheet().DataValidations.SetValidation(TXlsCellRange::Create(3, 0, 4, 0), rule, &File, -1, -1, false, true);
    Sheet().Window().Pane = std::make_unique<TPaneRecord>();
    Sheet().Window().Pane->Y = Sheet().Window().Pane->TopRow = 4;
    Sheet().Window().Window2->SetFrozen(true);
    Sheet().SheetGlobals().HPageBreaks.AddBreak(5, false);
    File.SetActiveSheet(2);
    File.SetCellFromText(1, 1, u"=Sheet1!A5");
    File.SetActiveSheet(1);
  }

  std::u16string Formula(int32_t sheet, int32_t row, int32_t col) {
    File.SetActiveSheet(sheet);
    const std::u16string text = File.GetCellValueOnly(row, col).Text.ToString();
    File.SetActiveSheet(1);
    return text;
  }
  // Sheet 2's formula after recalculation: the number it reads, or "error".
  std::string OtherSheetResult() {
    File.RecalcForced();
    File.SetActiveSheet(2);
    const TSingleFormulaValue result = File.GetCellValueOnly(1, 1).Result;
    File.SetActiveSheet(1);
    return result.IsNumber() ? std::to_string(int(result.AsNumber())) : "error";
  }
  // The numbers of column A (1-based rows), blank for empty cells.
  std::string ColumnA(int32_t rows) {
    std::string text;
    for (int32_t row = 0; row < rows; ++row) {
      const TCellValue value = Sheet().Cells.GetValue(row, 0);
      text += (row ? " " : "") + (value.IsNumber() ? std::to_string(int(value.AsNumber())) : std::string("."));
    }
    return text;
  }
  std::string Parts() {
    std::string text = "merged";
    for (int32_t i = 0; i < Sheet().CellMergedListCount(); ++i) text += " " + A1(Sheet().CellMergedList(i).ToZeroBased());
    text += "; links";
    for (int32_t i = 0; i < Sheet().Hyperlinks.Count(); ++i) text += " " + A1(Sheet().Hyperlinks[i].GetCellRange());
    text += "; notes";
    for (int32_t row = 0; row < 40; ++row)
      for (const TNoteRecord* note : Sheet().Notes.GetRow(row)) text += " " + A1(TXlsCellRange::Create(row, note->Col, row, note->Col));
    text += "; rule";
    TDataValidationInfo info;
    TXlsCellRange range;
    for (int32_t row = 0; row < 40; ++row)
      if (Sheet().DataValidations.GetValidationAt(row, 0, TFormulaTextOptions(), false, info, range)) {
        text += " " + A1(range.ToZeroBased()) + " " + std::string(info.FirstFormula.begin(), info.FirstFormula.end());
        break;
      }
    text += "; pane " + std::to_string(Sheet().Window().Pane->Y);
    text += "; break";
    const THPageBreakList& breaks = Sheet().SheetGlobals().HPageBreaks;
    for (int32_t i = 0; i < breaks.Count(); ++i) text += " " + std::to_string(breaks.GetItem(i).Position);
    return text;
  }
};

TEST(WorkbookRanges, InsertedRowsMoveEveryPartOfTheSheetAndReferencesFromOtherSheets) {
  TRangeBook book;
  // Two empty whole rows above row 4 (0-based 3), nothing copied.
  book.Book().InsertAndCopyRange(0, Rows(3, 3), 2, 2, 0, 2, 0, 3);
  EXPECT_EQ(book.ColumnA(10), "1 2 3 . . 4 5 6 7 8");
  EXPECT_EQ(book.Formula(1, 1, 3), u"=SUM($A$3:$A$8)");
  EXPECT_EQ(book.Formula(1, 10, 3), u"=A7*2");
  EXPECT_EQ(book.OtherSheetResult(), "5");  // Sheet1!A7 now
  EXPECT_EQ(book.Parts(), "merged A7:B8; links A7; notes B9; rule A6:A7 =$A$9:$A$10; pane 6; break 7");
}

TEST(WorkbookRanges, DeletedRowsCloseTheGapAndReferencesIntoThemBecomeErrors) {
  TRangeBook book;
  book.Book().DeleteRange(0, Rows(3, 4), 2);  // rows 4 and 5
  EXPECT_EQ(book.ColumnA(7), "1 2 3 6 7 8 .");
  EXPECT_EQ(book.Formula(1, 1, 3), u"=SUM($A$3:$A$4)");
  EXPECT_EQ(book.Formula(1, 6, 3), u"=#REF!*2");
  EXPECT_EQ(book.OtherSheetResult(), "error");
  // The merged block keeps its row 6, the link on row 5 goes with the rule on rows 4-5, and the
  // frozen split stops at the first deleted row.
  EXPECT_EQ(book.Parts(), "merged A4:B4; links; notes B5; rule; pane 3; break 3");
}

TEST(WorkbookRanges, PartialBlocksShiftOnlyTheirColumns) {
  TRangeBook book;
  // Cells of A4:B5 and below move down two rows; column C stays where it is.
  book.Book().InsertAndCopyRange(0, TXlsCellRange::Create(3, 0, 4, 1), 4, 2, 0, 1, 0, 3);
  EXPECT_EQ(book.ColumnA(10), "1 2 3 . . 4 5 6 7 8");
  EXPECT_EQ(book.Formula(1, 8, 3), u"=A7*2");
  EXPECT_EQ(book.Formula(1, 1, 3), u"=SUM($A$3:$A$8)");
  // Page breaks and panes follow whole rows only.
  EXPECT_EQ(book.Parts(), "merged A7:B8; links A7; notes B9; rule A6:A7 =$A$9:$A$10; pane 4; break 5");
  // Deleting A1:A2 moves column A up alone.
  book.Book().DeleteRange(0, TXlsCellRange::Create(0, 0, 1, 0), 4);
  EXPECT_EQ(book.ColumnA(8), "3 . . 4 5 6 7 8");
}

TEST(WorkbookRanges, CopiedRowsFillTheInsertedRoom) {
  TRangeBook book;
  // Two copies of rows 1-2 inserted at row 9: values, and the merged block of a copied block.
  book.Sheet().MergeCells(0, 1, 1, 2);
  book.Book().InsertAndCopyRange(0, Rows(0, 1), 2, 0, 0, 2, 0, 8);
  EXPECT_EQ(book.ColumnA(13), "1 2 3 4 5 6 7 8 1 2 1 2 .");
  EXPECT_EQ(book.Sheet().CellMergedListCount(), 4);
  EXPECT_EQ(A1(book.Sheet().CellMergedList(2).ToZeroBased()), "B9:C10");
  EXPECT_EQ(A1(book.Sheet().CellMergedList(3).ToZeroBased()), "B11:C12");
  // Formulas only: the numbers are not copied, the formula is.
  book.Book().InsertAndCopyRange(0, Rows(0, 0), 2, 1, 0, 1, 0, 20);
  EXPECT_FALSE(book.Sheet().Cells.GetValue(20, 0).IsNumber());
  EXPECT_TRUE(book.Sheet().Cells.GetValue(20, 2).IsFormula());
}

TEST(WorkbookRanges, InsertedColumnsMoveCellsAndColumnReferences) {
  TRangeBook book;
  book.Book().InsertAndCopyRange(0, Cols(0, 0), 3, 2, 1, 0, 0, 0);
  EXPECT_EQ(book.Sheet().Cells.GetValue(4, 1).AsNumber(), 5.0);
  EXPECT_EQ(book.Formula(1, 1, 4), u"=SUM($B$3:$B$6)");
  // Sheet 2's formula stands in column A too, but on another sheet: only its reference moves.
  EXPECT_EQ(book.OtherSheetResult(), "5");
  EXPECT_EQ(A1(book.Sheet().CellMergedList(0).ToZeroBased()), "B5:C6");
}

TEST(WorkbookRanges, AMovedBlockTakesItsReferencesAlong) {
  TRangeBook book;
  book.Book().MoveRange(0, TXlsCellRange::Create(4, 0, 5, 1), 4, 20);  // A5:B6 to E21
  EXPECT_EQ(book.Sheet().Cells.GetValue(20, 4).AsNumber(), 5.0);
  EXPECT_FALSE(book.Sheet().Cells.GetValue(4, 0).IsNumber());
  EXPECT_EQ(book.Formula(1, 8, 3), u"=E21*2");
  EXPECT_EQ(book.OtherSheetResult(), "5");
  EXPECT_EQ(book.Parts(), "merged E21:F22; links E21; notes B7; rule A4 =$A$7:$A$8; pane 4; break 5");
}

TEST(WorkbookRanges, ArgumentsOutsideTheSheetAreRefusedBeforeAnythingChanges) {
  TRangeBook book;
  const std::string before = book.ColumnA(9) + book.Parts();
  struct Case {
    const char* Name;
    std::function<void(TWorkbook&)> Operation;
    const char* Error;
  } cases[] = {
      {"rows past the last", [](TWorkbook& b) { b.InsertAndCopyRange(0, Rows(3, 4), 2, 2, 0, 1, 0, kLastRow); }, "Xls 43"},
      {"copied into itself", [](TWorkbook& b) { b.InsertAndCopyRange(0, Rows(3, 5), 2, 0, 0, 1, 0, 4); }, "Xls 43"},
      {"a block upside down", [](TWorkbook& b) { b.InsertAndCopyRange(0, TXlsCellRange::Create(5, 0, 3, 0), 4, 2, 0, 1, 0, 0); },
       "Xls 43"},
      {"columns past the last", [](TWorkbook& b) { b.InsertAndCopyRange(0, Cols(1, 2), 3, 2, 8192, 0, 1, 0); }, "Xls 44"},
      {"no such sheet", [](TWorkbook& b) { b.InsertAndCopyRange(2, Rows(3, 3), 2, 2, 0, 1, 0, 3); }, "Xls 34"},
      {"delete on no such sheet", [](TWorkbook& b) { b.DeleteRange(-1, Rows(3, 3), 2); }, "Xls 34"},
      {"moved past the last row", [](TWorkbook& b) { b.MoveRange(0, TXlsCellRange::Create(0, 0, 1, 0), 0, kLastRow); }, "Xls 45"},
      {"moved past the last column", [](TWorkbook& b) { b.MoveRange(0, TXlsCellRange::Create(0, 0, 0, 1), kLastCol, 0); },
       "Xls 45"},
      {"moved on no such sheet", [](TWorkbook& b) { b.MoveRange(5, TXlsCellRange::Create(0, 0, 0, 0), 1, 1); }, "Xls 34"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(EngineErrorOf([&] { c.Operation(book.Book()); }), c.Error);
    EXPECT_EQ(book.ColumnA(9) + book.Parts(), before);
  }
}

TEST(WorkbookRanges, FormulasBecomeTheirResultsKeepingTheirFormats) {
  TRangeBook book;
  book.File.SetCellFromText(2, 4, u"=[Other.xls]Sheet1!A1+1");
  ASSERT_TRUE(book.File.GetCellValueOnly(2, 4).IsFormula());
  book.File.RecalcForced();
  book.Sheet().Cells.SetXF(0, 2, 7);
  // Only the formula that refers to another workbook.
  book.Book().ConvertFormulasToValues(0, true);
  EXPECT_FALSE(book.Sheet().Cells.GetValue(1, 4).IsFormula());
  EXPECT_TRUE(book.Sheet().Cells.GetValue(0, 2).IsFormula());
  book.Book().ConvertFormulasToValues(0, false);
  EXPECT_EQ(book.Sheet().Cells.GetValue(0, 2), TCellValue::CreateNumber(18));  // =SUM($A$3:$A$6)
  EXPECT_EQ(book.Sheet().Cells.GetXF(0, 2), 7);
  EXPECT_EQ(book.Sheet().Cells.GetValue(7, 2), TCellValue::CreateNumber(10));
  EXPECT_EQ(book.Sheet().Cells.Formulas().Count(), 0);
  EXPECT_EQ(EngineErrorOf([&] { book.Book().ConvertFormulasToValues(2, false); }), "Xls 34");
}

// A block operation refused by a later part of the sheet must not have changed the earlier ones.
TEST(WorkbookRanges, APartThatRefusesLeavesTheWholeSheetAsItWas) {
  TRangeBook book;
  const auto unchanged = [&, before = book.ColumnA(9) + book.Parts()] { EXPECT_EQ(book.ColumnA(9) + book.Parts(), before); };
  {
    SCOPED_TRACE("a link at the last row would be pushed off the sheet");
    THyperLink link;
    link.LinkType = THyperLinkType::hl_URL;
    link.Text = u"https://example.com/end";
    book.Sheet().Hyperlinks.Add(THLinkRecord::CreateForRange(TXlsCellRange::Create(kLastRow, 3, kLastRow, 3), link));
    EXPECT_EQ(EngineErrorOf([&] { book.Book().InsertAndCopyRange(0, Rows(3, 3), 2, 2, 0, 1, 0, 3); }), "Xls 49");
    EXPECT_EQ(book.Formula(1, 8, 3), u"=A5*2");
    book.Sheet().Hyperlinks.Delete(book.Sheet().Hyperlinks.Count() - 1);
    unchanged();
  }
  {
    SCOPED_TRACE("a column format run reaching the last column");
    EXPECT_EQ(EngineErrorOf([&] { book.Book().InsertAndCopyRange(0, Cols(16000, 16383), 3, 2, 1, 0, 16000, 0); }),
              "Xls 50");
    EXPECT_EQ(book.Formula(1, 1, 3), u"=SUM($A$3:$A$6)");
    unchanged();
  }
}

}  // namespace
}  // namespace Vexilo
