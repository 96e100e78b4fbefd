// Block operations through the workbook object (deleting, inserting copies, moving), the auto
// filter, and the manual page breaks.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/Formula.h"
#include "Core/cells/VxlFormat.h"
#include "Core/cells/XlsCellRange.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RealFixture;
using testing::RunPython;
using testing::TTempFolder;

// A workbook whose sheets hold their own number times 100 plus row times 10 plus column in A1:C4.
std::unique_ptr<TXlsFile> Numbered(int32_t sheets) {
  auto workbook = std::make_unique<TXlsFile>();
  workbook->NewFile(sheets, 0);
  for (int32_t sheet = 1; sheet <= sheets; ++sheet) {
    workbook->SetActiveSheet(sheet);
    for (int32_t row = 1; row <= 4; ++row)
      for (int32_t col = 1; col <= 3; ++col)
        workbook->SetCellValueKeepFormat(row, col, TCellValue::CreateNumber(sheet * 100 + row * 10 + col));
  }
  workbook->SetActiveSheet(1);
  return workbook;
}

// The number a cell shows (a formula's cached result); 0 for an empty cell.
double At(TXlsFile& workbook, int32_t sheet, int32_t row, int32_t col) {
  int32_t xf = -1;
  TCellValue value = workbook.GetCellValueOnSheet(sheet, row, col, xf);
  if (value.IsFormula()) value = TCellValue::FromSingleFormulaValue(value.Result);
  return value.IsNumber() ? value.AsNumber() : 0;
}

std::string Range(const TXlsCellRange& range) {
  if (!range.HasValue) return "null";
  return std::to_string(range.Top) + "," + std::to_string(range.Left) + ":" + std::to_string(range.Bottom) + "," +
         std::to_string(range.Right);
}

// The numbers of rows 1..rows, columns 1..cols of the active sheet, "." for an empty cell.
std::string Grid(TXlsFile& workbook, int32_t rows, int32_t cols) {
  std::string text;
  for (int32_t row = 1; row <= rows; ++row) {
    for (int32_t col = 1; col <= cols; ++col) {
      const double value = At(workbook, workbook.GetActiveSheet(), row, col);
      text += (col > 1 ? " " : "") + (value == 0 ? std::string(".") : std::to_string(int(value)));
    }
    text += row < rows ? "|" : "";
  }
  return text;
}

}  // namespace

TEST(XlsFileRanges, DeletedBlocksCloseTheGapByMode) {
  const struct {
    TVxlInsertMode mode;
    double b2, b3, c2, a2;  // what B2, B3, C2 and A2 hold afterwards
  } cases[] = {
      {TVxlInsertMode::NoneDown, 0, 132, 123, 121},        // cleared only
      {TVxlInsertMode::BlockDown, 132, 142, 123, 121},     // B3 moves up into B2
      {TVxlInsertMode::BlockRight, 123, 132, 0, 121},      // C2 moves left into B2
      {TVxlInsertMode::WholeRowsDown, 132, 142, 133, 131},  // row 3 moves up, every column
      {TVxlInsertMode::WholeColsRight, 123, 133, 0, 121},   // column C moves left, every row
  };
  for (const auto& c : cases) {
    auto workbook = Numbered(1);
    workbook->DeleteRange(TXlsCellRange::Create(2, 2, 2, 2), c.mode);
    EXPECT_EQ(At(*workbook, 1, 2, 2), c.b2) << int(c.mode);
    EXPECT_EQ(At(*workbook, 1, 3, 2), c.b3) << int(c.mode);
    EXPECT_EQ(At(*workbook, 1, 2, 3), c.c2) << int(c.mode);
    EXPECT_EQ(At(*workbook, 1, 2, 1), c.a2) << int(c.mode);
  }
}

TEST(XlsFileRanges, DeletingOnSeveralSheetsAndTheChecks) {
  InitializeEngine();  // the worksheet functions of formulas
  auto workbook = Numbered(3);
  workbook->SetCellFromText(6, 1, u"=SUM(A1:A4)");
  // Corners given the other way round mean the same block.
  workbook->DeleteRangeOnSheets(1, 2, TXlsCellRange::Create(2, 1, 1, 1), TVxlInsertMode::WholeRowsDown);
  EXPECT_EQ(At(*workbook, 1, 1, 1), 131);
  EXPECT_EQ(At(*workbook, 2, 1, 1), 231);
  EXPECT_EQ(At(*workbook, 3, 1, 1), 311);  // not among the sheets
  EXPECT_EQ(At(*workbook, 1, 3, 1), 0);
  EXPECT_TRUE(workbook->GetInvalidateFormulas());
  // The formula moved up with its rows and sums what is left of its range.
  EXPECT_EQ(workbook->GetCellValueOnly(4, 1).Text.ToString(), u"=SUM(A1:A2)");
  // A last sheet before the first deletes nothing.
  workbook->DeleteRangeOnSheets(3, 2, TXlsCellRange::Create(1, 1, 1, 1), TVxlInsertMode::WholeRowsDown);
  EXPECT_EQ(At(*workbook, 3, 1, 1), 311);
  const struct {
    TXlsCellRange range;
    const char* error;
  } checks[] = {
      {TXlsCellRange::Create(0, 1, 1, 1), "Vxl 3"},
      {TXlsCellRange::Create(1, 1, 1, 16385), "Vxl 4"},
      {TXlsCellRange::Create(1, 1, 1048577, 1), "Vxl 3"},
      {TXlsCellRange::Create(1, 0, 1, 1), "Vxl 4"},
  };
  for (const auto& c : checks)
    EXPECT_EQ(EngineErrorOf([&] { workbook->DeleteRange(c.range, TVxlInsertMode::BlockDown); }), c.error);
  EXPECT_EQ(EngineErrorOf([&] {
              workbook->DeleteRangeOnSheets(3, 4, TXlsCellRange::Create(1, 1, 1, 1), TVxlInsertMode::BlockDown);
            }),
            "Xls 34");
  TXlsFile closed;
  EXPECT_EQ(EngineErrorOf([&] { closed.DeleteRange(TXlsCellRange::Create(1, 1, 1, 1), TVxlInsertMode::NoneDown); }),
            "Vxl 2");
}

TEST(XlsFileRanges, FormulasFollowDeletedRowsAndColumns) {
  InitializeEngine();
  const struct {
    int32_t row, col;             // the formula's cell
    const char16_t* formula;
    TXlsCellRange deleted;
    TVxlInsertMode mode;
    int32_t rowAfter, colAfter;   // where the formula is afterwards
    const char16_t* expected;
  } cases[] = {
      // An area whose first rows are deleted keeps its first row and loses the deleted ones; the
      // formula moves up with its rows while its references are offsets from its cell.
      {6, 2, u"=SUM(A1:A4)", TXlsCellRange::Create(1, 1, 2, 1), TVxlInsertMode::WholeRowsDown, 4, 2, u"=SUM(A1:A2)"},
      {6, 2, u"=SUM(A2:A4)", TXlsCellRange::Create(1, 1, 2, 1), TVxlInsertMode::WholeRowsDown, 4, 2, u"=SUM(A1:A2)"},
      {6, 2, u"=SUM(A$1:A4)", TXlsCellRange::Create(1, 1, 1, 1), TVxlInsertMode::WholeRowsDown, 5, 2, u"=SUM(A$1:A3)"},
      {6, 2, u"=SUM($A$1:$A$4)", TXlsCellRange::Create(1, 1, 2, 1), TVxlInsertMode::WholeRowsDown, 4, 2,
       u"=SUM($A$1:$A$2)"},
      {6, 2, u"=SUM(A7:A9)", TXlsCellRange::Create(1, 1, 2, 1), TVxlInsertMode::WholeRowsDown, 4, 2, u"=SUM(A5:A7)"},
      {6, 2, u"=SUM(A1:A2)", TXlsCellRange::Create(1, 1, 2, 1), TVxlInsertMode::WholeRowsDown, 4, 2, u"=SUM(#REF!)"},
      {6, 2, u"=SUM(A:A)", TXlsCellRange::Create(1, 1, 2, 1), TVxlInsertMode::WholeRowsDown, 4, 2, u"=SUM(A:A)"},
      // Columns the same way.
      {1, 6, u"=SUM(A1:D1)", TXlsCellRange::Create(1, 1, 1, 1), TVxlInsertMode::WholeColsRight, 1, 5, u"=SUM(A1:C1)"},
      {1, 6, u"=SUM(A1:A1)", TXlsCellRange::Create(1, 1, 1, 1), TVxlInsertMode::WholeColsRight, 1, 5, u"=SUM(#REF!)"},
      // Only the formula moves: its area stays where it was.
      {3, 2, u"=SUM(A1:A2)", TXlsCellRange::Create(1, 2, 1, 2), TVxlInsertMode::BlockDown, 2, 2, u"=SUM(A1:A2)"},
  };
  for (const auto& c : cases) {
    TXlsFile workbook;
    workbook.NewFile(1, 0);
    workbook.SetCellFromText(c.row, c.col, c.formula);
    workbook.DeleteRange(c.deleted, c.mode);
    EXPECT_EQ(workbook.GetCellValueOnly(c.rowAfter, c.colAfter).Text.ToString(), c.expected) << ToUtf8(c.formula);
  }
}

TEST(XlsFileRanges, PageBreaksAfterRowsAndColumns) {
  auto workbook = Numbered(1);
  workbook->InsertHPageBreak(10);
  workbook->InsertHPageBreak(10);  // a second break at the same row is the same break
  workbook->InsertHPageBreakEx(3, true);
  workbook->InsertVPageBreak(2);
  EXPECT_EQ(workbook->GetHPageBreakCount(), 2);
  EXPECT_TRUE(workbook->HasHPageBreak(10));
  EXPECT_FALSE(workbook->HasHPageBreak(11));
  EXPECT_TRUE(workbook->HasVPageBreak(2));
  // Deleting row 1 moves the breaks below it up.
  workbook->DeleteRange(TXlsCellRange::Create(1, 1, 1, 1), TVxlInsertMode::WholeRowsDown);
  EXPECT_TRUE(workbook->HasHPageBreak(9));
  EXPECT_TRUE(workbook->HasHPageBreak(2));
  workbook->DeleteHPageBreak(9);
  EXPECT_EQ(workbook->GetHPageBreakCount(), 1);
  workbook->ClearPageBreaks();
  EXPECT_EQ(workbook->GetHPageBreakCount() + workbook->GetVPageBreakCount(), 0);
  EXPECT_EQ(EngineErrorOf([&] { workbook->InsertHPageBreak(1048577); }), "Vxl 3");
  EXPECT_EQ(EngineErrorOf([&] { workbook->InsertVPageBreak(0); }), "Vxl 4");
}

TEST(XlsFileRanges, CopiesInsideTheSheetByInsertMode) {
  // A1:C4 hold 111..143; the copies of A1:B2 (111 112 / 121 122) go to the destination by the mode.
  const struct {
    TVxlInsertMode mode;
    int32_t destRow, destCol, count;
    const char* grid;  // rows 1..7, columns 1..5 afterwards
  } cases[] = {
      // Nothing shifts: two copies laid down over what was there (C1:D4 cleared first).
      {TVxlInsertMode::NoneDown, 1, 3, 2, "111 112 111 112 .|121 122 121 122 .|131 132 111 112 .|141 142 121 122 .|. . . . .|. . . . .|. . . . ."},
      {TVxlInsertMode::NoneRight, 3, 2, 2, "111 112 113 . .|121 122 123 . .|131 111 112 111 112|141 121 122 121 122|. . . . .|. . . . .|. . . . ."},
      // Whole rows: four rows inserted at row 3, every column moves down.
      {TVxlInsertMode::WholeRowsDown, 3, 1, 2, "111 112 113 . .|121 122 123 . .|111 112 113 . .|121 122 123 . .|111 112 113 . .|121 122 123 . .|131 132 133 . ."},
      // Only the columns of the block move down; C3 stays.
      {TVxlInsertMode::BlockDown, 3, 1, 1, "111 112 113 . .|121 122 123 . .|111 112 133 . .|121 122 143 . .|131 132 . . .|141 142 . . .|. . . . ."},
      {TVxlInsertMode::BlockRight, 1, 3, 1, "111 112 111 112 113|121 122 121 122 123|131 132 133 . .|141 142 143 . .|. . . . .|. . . . .|. . . . ."},
      {TVxlInsertMode::WholeColsRight, 1, 3, 1, "111 112 111 112 113|121 122 121 122 123|131 132 131 132 133|141 142 141 142 143|. . . . .|. . . . .|. . . . ."},
  };
  for (const auto& c : cases) {
    auto workbook = Numbered(1);
    workbook->InsertAndCopyRange(TXlsCellRange::Create(1, 1, 2, 2), c.destRow, c.destCol, c.count, c.mode,
                                 TRangeCopyMode::CopyAll);
    EXPECT_EQ(Grid(*workbook, 7, 5), c.grid) << int(c.mode);
    EXPECT_TRUE(workbook->GetInvalidateFormulas());
  }
}

TEST(XlsFileRanges, CopyModesOfAnInsertion) {
  InitializeEngine();
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  TVxlFormat bold = workbook.GetFormat(0);
  bold.Font.Style = TVxlFontStyles::Bold;
  const int32_t boldXF = workbook.AddFormat(bold);
  workbook.SetCellValue(1, 1, TCellValue::CreateNumber(5), boldXF);
  workbook.SetCellFromText(1, 2, u"=A1*2");
  // Formats only: the destination keeps its values and takes the source's formats.
  workbook.SetCellValueKeepFormat(5, 1, TCellValue::CreateNumber(7));
  workbook.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 2), 5, 1, 1, TVxlInsertMode::NoneDown,
                              TRangeCopyMode::CopyFormatsOnly);
  EXPECT_EQ(At(workbook, 1, 5, 1), 7);
  EXPECT_EQ(workbook.GetCellFormat(5, 1), boldXF);
  EXPECT_TRUE(workbook.GetCellValueOnly(5, 2).IsEmpty()) << "a blank cell with the format";
  // Formulas only: the value is not copied, the formula takes its references from where it lands.
  workbook.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 2), 7, 1, 1, TVxlInsertMode::NoneDown,
                              TRangeCopyMode::CopyFormulasOnly);
  EXPECT_TRUE(workbook.GetCellValueOnly(7, 1).IsEmpty());
  EXPECT_EQ(workbook.GetCellValueOnly(7, 2).Text.ToString(), u"=A7*2");
  // Nothing copied: the insertion only makes room.
  workbook.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 2), 1, 1, 1, TVxlInsertMode::WholeRowsDown,
                              TRangeCopyMode::CopyNone);
  EXPECT_TRUE(workbook.GetCellValueOnly(1, 1).IsEmpty());
  EXPECT_EQ(At(workbook, 1, 2, 1), 5);
  EXPECT_EQ(workbook.GetCellValueOnly(2, 2).Text.ToString(), u"=A2*2");
}

// Binary files hold formulas of at most 1024 characters: a formula parsed from a longer text is
// refused by the binary save wherever it went, copied or moved by an insertion, as it is where it
// was written, and one that fits is saved from its new cell.
TEST(XlsFileRanges, CopiedAndMovedFormulasKeepTheLengthOfTheirText) {
  InitializeEngine();
  const struct {
    const char* operation;
    std::function<void(TXlsFile&)> apply;
    int32_t row, col;  // where the formula stands afterwards
  } cases[] = {
      {"as written", [](TXlsFile&) {}, 1, 1},
      {"copied", [](TXlsFile& w) {
         w.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 3, 1, TVxlInsertMode::NoneRight,
                              TRangeCopyMode::CopyAll);
         w.SetCellValueKeepFormat(1, 1, TCellValue::CreateNumber(5));  // only the copy is left
       }, 1, 3},
      {"moved by inserted rows", [](TXlsFile& w) {
         w.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 1, 1, TVxlInsertMode::WholeRowsDown,
                              TRangeCopyMode::CopyNone);
       }, 2, 1},
  };
  // "=B5+B5+..." of 341 references (1,023 characters) fits; of 342 (1,026) it does not.
  for (const int32_t references : {341, 342}) {
    std::u16string text = u"=B5";
    for (int32_t i = 1; i < references; ++i) text += u"+B5";
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.operation) + ", " + std::to_string(text.size()) + " characters");
      TTempFolder folder;
      const std::string file = folder.File("long.xls");
      TXlsFile workbook;
      workbook.NewFile(1, 0);
      workbook.SetCellValueKeepFormat(5, 2, TCellValue::CreateNumber(2));
      workbook.SetCellValueKeepFormat(5, 4, TCellValue::CreateNumber(2));  // B5 seen from C1
      workbook.SetCellFromText(1, 1, text);
      c.apply(workbook);
      ASSERT_TRUE(workbook.GetCellValueOnly(c.row, c.col).IsFormula());
      workbook.RecalcForced();
      const std::string error = EngineErrorOf([&] { workbook.Save(FromUtf8(file)); });
      if (references == 342) {
        EXPECT_EQ(error, "Vxl 10");
        continue;
      }
      ASSERT_EQ(error, "none");
      EXPECT_EQ(RunPython(file, "book = xlrd.open_workbook(sys.argv[1])\n"
                                "sh = book.sheet_by_index(0)\n"
                                "print(sh.cell_value(" + std::to_string(c.row - 1) + ", " +
                                std::to_string(c.col - 1) + "))"),
                "682.0\n");
    }
  }
}

TEST(XlsFileRanges, ACopyInsideTheSheetFollowsEveryReference) {
  InitializeEngine();
  auto workbook = Numbered(2);
  workbook->SetCellFromText(6, 1, u"=SUM(A1:A4)");
  workbook->SetActiveSheet(2);
  workbook->SetCellFromText(1, 5, u"=Sheet1!A3");
  workbook->SetActiveSheet(1);
  // Two whole rows inserted at row 2 with copies of rows 3-4 (from where the insertion leaves them).
  workbook->InsertAndCopyRange(TXlsCellRange::Create(3, 1, 4, 1), 2, 1, 1, TVxlInsertMode::WholeRowsDown,
                               TRangeCopyMode::CopyAll);
  EXPECT_EQ(Grid(*workbook, 6, 1), "111|131|141|121|131|141");
  EXPECT_EQ(workbook->GetCellValueOnly(8, 1).Text.ToString(), u"=SUM(A1:A6)");
  // The other sheet's reference follows the row it pointed at (now row 5).
  workbook->Recalc(true);
  EXPECT_EQ(At(*workbook, 2, 1, 5), 131);
}

TEST(XlsFileRanges, CopiesFromAnotherWorkbookTranslateFormatsOnce) {
  InitializeEngine();
  auto source = Numbered(2);
  source->SetActiveSheet(2);
  TVxlFormat italic = source->GetFormat(0);
  italic.Font.Style = TVxlFontStyles::Italic;
  const int32_t italicXF = source->AddFormat(italic);
  for (int32_t row = 1; row <= 2; ++row) source->SetCellValue(row, 1, TCellValue::CreateNumber(row), italicXF);
  source->MergeCells(1, 2, 2, 3);  // B1:C2, cut by the block to B1:B2
  source->SetActiveSheet(1);
  auto dest = Numbered(1);
  const int32_t formatsBefore = dest->GetFormatCount();
  // Whole rows: room is made first (every column moves), then each copy of the whole rows is laid
  // cell by cell.
  dest->InsertAndCopyRange(TXlsCellRange::Create(1, 1, 2, 2), 2, 1, 2, TVxlInsertMode::WholeRowsDown,
                           TRangeCopyMode::CopyAll, source.get(), 2);
  EXPECT_EQ(Grid(*dest, 7, 3), "111 112 113|1 212 213|2 222 223|1 212 213|2 222 223|121 122 123|131 132 133");
  EXPECT_EQ(dest->GetFormatCount(), formatsBefore + 1) << "the source's format added once";
  EXPECT_EQ(dest->GetFormat(dest->GetCellFormat(4, 1)).Font.Style, TVxlFontStyles::Italic);
  TXlsCellRange merged;
  EXPECT_TRUE(dest->GetMergedCellRange(5, 2, merged));
  EXPECT_EQ(Range(merged), "4,2:5,3");
  // A block that cuts the merged block merges only its part of it again.
  dest->InsertAndCopyRange(TXlsCellRange::Create(1, 1, 2, 2), 10, 1, 1, TVxlInsertMode::NoneDown,
                           TRangeCopyMode::CopyAll, source.get(), 2);
  EXPECT_EQ(Grid(*dest, 11, 3).substr(Grid(*dest, 9, 3).size()), "|1 212 .|2 222 .");
  EXPECT_TRUE(dest->GetMergedCellRange(11, 2, merged));
  EXPECT_EQ(Range(merged), "10,2:11,2");
  EXPECT_EQ(source->GetActiveSheet(), 1) << "the source's active sheet stays";
  // The source sheet is checked against the source's sheets.
  EXPECT_EQ(EngineErrorOf([&] {
              dest->InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 1, 1, TVxlInsertMode::NoneDown,
                                       TRangeCopyMode::CopyAll, source.get(), 3);
            }),
            "Vxl 5");
}

TEST(XlsFileRanges, AWholeSheetCopiedFromAnotherWorkbookBringsItsSettings) {
  auto source = Numbered(1);
  source->SetDefaultRowHeight(400);
  source->SetDefaultColWidth(3000);
  source->SetColWidth(2, 5000);
  source->MergeCells(6, 1, 7, 2);
  source->SetAutoFilter(1, 1, 3);
  TXlsFile dest;
  dest.NewFile(1, 0);
  dest.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1048576, 16384), 1, 1, 1, TVxlInsertMode::NoneDown,
                          TRangeCopyMode::CopyAll, source.get(), 1);
  EXPECT_EQ(Grid(dest, 4, 3), Grid(*source, 4, 3));
  EXPECT_EQ(dest.GetDefaultRowHeight(), 400);
  EXPECT_EQ(dest.GetDefaultColWidth(), 3000);
  EXPECT_EQ(dest.GetColWidth(2), 5000);
  EXPECT_EQ(dest.GetCellMergedListCount(), 1);
  EXPECT_EQ(Range(dest.GetMergedRangeByIndex(1)), "6,1:7,2");
  EXPECT_EQ(Range(dest.GetAutoFilterRange()), "1,1:1,3");
}

TEST(XlsFileRanges, TheChecksOfAnInsertionComeFirst) {
  auto workbook = Numbered(1);
  const struct {
    TXlsCellRange range;
    int32_t destRow, destCol;
    const char* error;
  } cases[] = {
      {TXlsCellRange::Create(0, 1, 1, 1), 1, 1, "Vxl 3"},
      {TXlsCellRange::Create(1, 1, 1, 16385), 1, 1, "Vxl 4"},
      {TXlsCellRange::Create(1, 1, 1048577, 1), 1, 1, "Vxl 3"},
      {TXlsCellRange::Create(1, 0, 1, 1), 1, 1, "Vxl 4"},
      {TXlsCellRange::Create(1, 1, 1, 1), 0, 1, "Vxl 3"},
      {TXlsCellRange::Create(1, 1, 1, 1), 1, 16385, "Vxl 4"},
      // The copies would pass the last row: refused before anything changes.
      {TXlsCellRange::Create(1, 1, 4, 1), 1048574, 1, "Xls 43"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EngineErrorOf([&] {
                workbook->InsertAndCopyRange(c.range, c.destRow, c.destCol, 1, TVxlInsertMode::NoneDown,
                                             TRangeCopyMode::CopyAll);
              }),
              c.error);
    EXPECT_EQ(Grid(*workbook, 4, 3), Grid(*Numbered(1), 4, 3));
  }
  // A copy laid strictly inside the rows it copies is the container's refusal.
  EXPECT_EQ(EngineErrorOf([&] {
              workbook->InsertAndCopyRange(TXlsCellRange::Create(1, 1, 3, 1), 2, 1, 1, TVxlInsertMode::WholeRowsDown,
                                           TRangeCopyMode::CopyAll);
            }),
            "Xls 43");
  TXlsFile closed;
  EXPECT_EQ(EngineErrorOf([&] {
              closed.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 1, 1, TVxlInsertMode::NoneDown,
                                        TRangeCopyMode::CopyAll);
            }),
            "Vxl 2");
}

TEST(XlsFileRanges, MovingBlocksByMode) {
  const struct {
    TXlsCellRange range;
    int32_t newRow, newCol;
    TVxlInsertMode mode;
    const char* grid;  // rows 1..6, columns 1..4 afterwards, or the error
  } cases[] = {
      // To where it is: nothing happens.
      {TXlsCellRange::Create(2, 2, 3, 3), 2, 2, TVxlInsertMode::BlockDown, "111 112 113 .|121 122 123 .|131 132 133 .|141 142 143 .|. . . .|. . . ."},
      // Nothing shifts: the block lands over what was there, its old place emptied.
      {TXlsCellRange::Create(2, 2, 3, 3), 3, 3, TVxlInsertMode::NoneDown, "111 112 113 .|121 . . .|131 . 122 123|141 142 132 133|. . . .|. . . ."},
      // Whole rows: rows 1-2 go below row 4, the rows between close up.
      {TXlsCellRange::Create(1, 1, 2, 1), 5, 1, TVxlInsertMode::WholeRowsDown, "131 132 133 .|141 142 143 .|111 112 113 .|121 122 123 .|. . . .|. . . ."},
      {TXlsCellRange::Create(3, 1, 4, 1), 1, 1, TVxlInsertMode::WholeRowsDown, "131 132 133 .|141 142 143 .|111 112 113 .|121 122 123 .|. . . .|. . . ."},
      // Only the block's column: A3:A4 to the top of column A.
      {TXlsCellRange::Create(3, 1, 4, 1), 1, 1, TVxlInsertMode::BlockDown, "131 112 113 .|141 122 123 .|111 132 133 .|121 142 143 .|. . . .|. . . ."},
      // The room made at A1:B1 pushes only the first column of B3:C3: the block moves as two pieces,
      // and the places they leave close up in their own columns.
      {TXlsCellRange::Create(3, 2, 3, 3), 1, 1, TVxlInsertMode::BlockDown, "132 133 113 .|111 112 123 .|121 122 143 .|131 142 . .|141 . . .|. . . ."},
      {TXlsCellRange::Create(1, 1, 1, 1), 1, 4, TVxlInsertMode::BlockRight, "112 113 111 .|121 122 123 .|131 132 133 .|141 142 143 .|. . . .|. . . ."},
      {TXlsCellRange::Create(2, 2, 3, 3), 3, 3, TVxlInsertMode::BlockDown, "Xls 67"},
      {TXlsCellRange::Create(1, 1, 10, 1), 1048570, 1, TVxlInsertMode::NoneDown, "Xls 70"},
  };
  for (const auto& c : cases) {
    auto workbook = Numbered(1);
    const std::string error = EngineErrorOf([&] { workbook->MoveRange(c.range, c.newRow, c.newCol, c.mode); });
    EXPECT_EQ(error == "none" ? Grid(*workbook, 6, 4) : error, c.grid) << Range(c.range) << " mode " << int(c.mode);
  }
}

TEST(XlsFileRanges, FormulasFollowAMovedBlock) {
  InitializeEngine();
  auto workbook = Numbered(1);
  workbook->SetCellFromText(6, 1, u"=SUM(A1:A2)+C1");
  // Rows 1-2 moved below row 4: the formula's references go with them.
  workbook->MoveRange(TXlsCellRange::Create(1, 1, 2, 1), 5, 1, TVxlInsertMode::WholeRowsDown);
  EXPECT_EQ(workbook->GetCellValueOnly(6, 1).Text.ToString(), u"=SUM(A3:A4)+C3");
  workbook->Recalc(true);
  EXPECT_EQ(At(*workbook, 1, 6, 1), 111 + 121 + 113);
  EXPECT_EQ(At(*workbook, 1, 3, 1), 111);
}

TEST(XlsFileRanges, PartOfAnArrayFormulaIsNeverCutOrMoved) {
  InitializeEngine();
  // B1:B3 hold one array formula over A1:A3; a block operation that would take its first cell away
  // from the rest of it is refused before anything changes.
  const struct {
    const char* name;
    std::function<void(TXlsFile&)> action;
  } cases[] = {
      {"delete the first row of the block",
       [](TXlsFile& w) { w.DeleteRange(TXlsCellRange::Create(1, 1, 1, 2), TVxlInsertMode::WholeRowsDown); }},
      {"delete its first cell, the others moving up",
       [](TXlsFile& w) { w.DeleteRange(TXlsCellRange::Create(1, 2, 1, 2), TVxlInsertMode::BlockDown); }},
      {"move its last rows away", [](TXlsFile& w) {
         w.MoveRange(TXlsCellRange::Create(2, 2, 3, 2), 2, 5, TVxlInsertMode::NoneDown);
       }},
      {"move its first cell away", [](TXlsFile& w) {
         w.MoveRange(TXlsCellRange::Create(1, 2, 1, 2), 1, 5, TVxlInsertMode::NoneDown);
       }},
      {"move a block over part of it", [](TXlsFile& w) {
         w.MoveRange(TXlsCellRange::Create(1, 1, 1, 1), 2, 2, TVxlInsertMode::NoneDown);
       }},
      {"clear part of it", [](TXlsFile& w) {
         w.DeleteRange(TXlsCellRange::Create(2, 2, 2, 2), TVxlInsertMode::NoneDown);
       }},
      {"insert rows through it", [](TXlsFile& w) {
         w.InsertAndCopyRange(TXlsCellRange::Create(2, 1, 2, 1), 2, 1, 1, TVxlInsertMode::WholeRowsDown,
                              TRangeCopyMode::CopyNone);
       }},
      {"delete a cell left of it, its row moving left", [](TXlsFile& w) {
         w.DeleteRange(TXlsCellRange::Create(2, 1, 2, 1), TVxlInsertMode::BlockRight);
       }},
      // A value typed into one of its cells, or its first cell, would leave a block that no save writes as it is.
      {"type a number into one of its cells", [](TXlsFile& w) { w.SetCellValue(2, 2, TCellValue::CreateNumber(5), -1); }},
      {"type a text into its first cell, keeping the format",
       [](TXlsFile& w) { w.SetCellValueKeepFormat(1, 2, TCellValue::CreateString(u"x")); }},
      {"empty its last cell", [](TXlsFile& w) { w.SetCellValue(3, 2, TCellValue(), -1); }},
      {"type a plain formula into its first cell",
       [](TXlsFile& w) { w.SetCellValue(1, 2, TCellValue::CreateFormula(TFormula::CreateFromText(u"=A1")), -1); }},
      {"a smaller array formula in its first cell", [](TXlsFile& w) {
         w.SetCellValue(1, 2, TCellValue::CreateFormula(TFormula::Create(u"=A1:A2", {}, TFormulaExtent::Create(2, 1, true))),
                        -1);
       }},
      // A copy of part of it would be a second block over cells the first still covers.
      {"copy two of its rows into inserted rows", [](TXlsFile& w) {
         w.InsertAndCopyRange(TXlsCellRange::Create(1, 2, 2, 2), 6, 2, 1, TVxlInsertMode::BlockDown,
                              TRangeCopyMode::CopyAll);
       }},
      {"copy two of its rows over other cells", [](TXlsFile& w) {
         w.InsertAndCopyRange(TXlsCellRange::Create(2, 2, 3, 2), 6, 2, 1, TVxlInsertMode::NoneDown,
                              TRangeCopyMode::CopyAll);
       }},
      {"copy a cell over one of its cells", [](TXlsFile& w) {
         w.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 2, 2, 1, TVxlInsertMode::NoneDown,
                              TRangeCopyMode::CopyAll);
       }},
  };
  for (const auto& c : cases) {
    auto workbook = Numbered(1);
    workbook->SetCellValueKeepFormat(
        1, 2, TCellValue::CreateFormula(TFormula::Create(u"=A1:A3*2", {}, TFormulaExtent::Create(3, 1, true))));
    const std::string before = Grid(*workbook, 4, 4);
    EXPECT_EQ(EngineErrorOf([&] { c.action(*workbook); }), "Xls 69") << c.name;
    EXPECT_EQ(Grid(*workbook, 4, 4), before) << c.name;
    EXPECT_EQ(workbook->GetCellValueOnly(1, 2).Text.ToString(), u"{=A1:A3*2}") << c.name;
  }
  // Whole, it is copied, replaced from its first cell, moves, and goes with its rows.
  auto workbook = Numbered(1);
  workbook->SetCellValueKeepFormat(
      1, 2, TCellValue::CreateFormula(TFormula::Create(u"=A1:A3*2", {}, TFormulaExtent::Create(3, 1, true))));
  workbook->InsertAndCopyRange(TXlsCellRange::Create(1, 2, 3, 2), 1, 3, 1, TVxlInsertMode::NoneRight,
                               TRangeCopyMode::CopyAll);
  EXPECT_EQ(workbook->GetCellValueOnly(1, 3).Text.ToString(), u"{=B1:B3*2}");
  EXPECT_EQ(EngineErrorOf([&] { workbook->SetCellValue(2, 3, TCellValue(), -1); }), "Xls 69");
  workbook->SetCellValueKeepFormat(
      1, 3, TCellValue::CreateFormula(TFormula::Create(u"=A1:A3*3", {}, TFormulaExtent::Create(3, 1, true))));
  EXPECT_EQ(workbook->GetCellValueOnly(3, 3).Text.ToString(), u"{=A1:A3*3}");
  workbook->MoveRange(TXlsCellRange::Create(1, 2, 3, 2), 1, 5, TVxlInsertMode::NoneDown);
  workbook->Recalc(true);
  EXPECT_EQ(workbook->GetCellValueOnly(1, 5).Text.ToString(), u"{=A1:A3*2}");
  EXPECT_EQ(At(*workbook, 1, 3, 5), 262);
  workbook->DeleteRange(TXlsCellRange::Create(1, 1, 3, 1), TVxlInsertMode::WholeRowsDown);
  EXPECT_TRUE(workbook->GetCellValueOnly(1, 5).IsEmpty());
  EXPECT_EQ(At(*workbook, 1, 1, 1), 141);
}

TEST(XlsFileRanges, AutoFilterSetReadAndRemoved) {
  auto workbook = Numbered(1);
  EXPECT_FALSE(workbook->HasAutoFilter());
  EXPECT_FALSE(workbook->GetAutoFilterRange().HasValue);
  workbook->SetAutoFilter(1, 3, 1);  // columns in any order
  EXPECT_TRUE(workbook->HasAutoFilter());
  EXPECT_EQ(Range(workbook->GetAutoFilterRange()), "1,1:1,3");
  EXPECT_TRUE(workbook->HasAutoFilterAt(1, 2));
  EXPECT_FALSE(workbook->HasAutoFilterAt(2, 2));
  EXPECT_FALSE(workbook->HasAutoFilterAt(1, 4));
  // Set again elsewhere: the one name of the sheet is replaced.
  workbook->SetAutoFilter(2, 2, 2);
  EXPECT_EQ(Range(workbook->GetAutoFilterRange()), "2,2:2,2");
  workbook->RemoveAutoFilter();
  EXPECT_FALSE(workbook->HasAutoFilter());
  EXPECT_FALSE(workbook->GetAutoFilterRange().HasValue);
  EXPECT_FALSE(workbook->HasAutoFilterAt(2, 2));
  // A header row wholly inside a merged block that starts further left has no column of its own.
  workbook->MergeCells(1, 1, 1, 4);
  workbook->SetAutoFilter(1, 2, 3);
  EXPECT_FALSE(workbook->HasAutoFilter());
  const struct {
    int32_t row, first, last;
    const char* error;
  } checks[] = {{0, 1, 1, "Vxl 3"}, {1, 0, 1, "Vxl 4"}, {1, 1, 16385, "Vxl 4"}};
  for (const auto& c : checks)
    EXPECT_EQ(EngineErrorOf([&] { workbook->SetAutoFilter(c.row, c.first, c.last); }), c.error);
}

TEST(XlsFileRanges, AutoFilterFollowsInsertedDeletedAndMovedCells) {
  const struct {
    const char* name;
    std::function<void(TXlsFile&)> action;
    const char* range;  // of the filter set over B2:D2 afterwards
  } cases[] = {
      {"a column inserted inside", [](TXlsFile& w) {
         w.InsertAndCopyRange(TXlsCellRange::Create(1, 3, 1, 3), 1, 3, 1, TVxlInsertMode::WholeColsRight,
                              TRangeCopyMode::CopyNone);
       }, "2,2:2,5"},
      {"a column inserted before", [](TXlsFile& w) {
         w.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 1, 2, TVxlInsertMode::WholeColsRight,
                              TRangeCopyMode::CopyNone);
       }, "2,4:2,6"},
      {"rows inserted above", [](TXlsFile& w) {
         w.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 1, 1, TVxlInsertMode::WholeRowsDown,
                              TRangeCopyMode::CopyNone);
       }, "3,2:3,4"},
      {"a column deleted inside", [](TXlsFile& w) {
         w.DeleteRange(TXlsCellRange::Create(1, 3, 1, 3), TVxlInsertMode::WholeColsRight);
       }, "2,2:2,3"},
      {"cells of the header row deleted, the rest moving left", [](TXlsFile& w) {
         w.DeleteRange(TXlsCellRange::Create(2, 1, 2, 1), TVxlInsertMode::BlockRight);
       }, "2,1:2,3"},
      {"every filtered column deleted", [](TXlsFile& w) {
         w.DeleteRange(TXlsCellRange::Create(1, 2, 1, 4), TVxlInsertMode::WholeColsRight);
       }, "null"},
      {"the header row deleted", [](TXlsFile& w) {
         w.DeleteRange(TXlsCellRange::Create(2, 1, 2, 1), TVxlInsertMode::WholeRowsDown);
       }, "null"},
      {"the header row moved", [](TXlsFile& w) {
         w.MoveRange(TXlsCellRange::Create(2, 1, 2, 5), 8, 2, TVxlInsertMode::NoneDown);
       }, "8,3:8,5"},
  };
  for (const auto& c : cases) {
    auto workbook = Numbered(1);
    workbook->SetAutoFilter(2, 2, 4);
    c.action(*workbook);
    EXPECT_EQ(Range(workbook->GetAutoFilterRange()), c.range) << c.name;
    EXPECT_EQ(workbook->HasAutoFilter(), std::string(c.range) != "null") << c.name;
  }
}

// What the saved copies of the real workbook below must hold, computed by Python from the two
// original files: rows 2-4 copied twice above row 2, column C (Volume) moved after column D, the
// first sheet of the German workbook laid from F1, and the auto filter over A1:D1.
const char* const kRealRangeCheck = R"(import openpyxl
orig = [list(r) for r in openpyxl.load_workbook(sys.argv[2]).active.iter_rows(values_only=True)]
rows = [orig[0]] + orig[1:4] * 2 + orig[1:]
rows = [[r[0], r[1], r[3], r[2]] for r in rows]
german = xlrd.open_workbook(sys.argv[3]).sheet_by_index(0)
expected = {}
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        if v is not None:
            expected[(r, c)] = v
for r in range(german.nrows):
    for c in range(german.ncols):
        cell = german.cell(r, c)
        if cell.ctype in (1, 2, 3):
            expected[(r, 5 + c)] = cell.value
def same(a, b):
    if isinstance(b, (int, float)) and not isinstance(b, bool):
        return isinstance(a, (int, float)) and abs(a - b) < 1e-9
    return a == b
problems = []
xls = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)
got = {(r, c): xls.cell(r, c).value for r in range(xls.nrows) for c in range(xls.ncols)
       if xls.cell(r, c).ctype in (1, 2, 3)}
if set(got) != set(expected):
    problems.append('xls cells differ: %s' % sorted(set(got) ^ set(expected))[:5])
problems += ['xls %s: %r != %r' % (k, got[k], v) for k, v in expected.items() if k in got and not same(got[k], v)]
dates = sorted(r for r in range(german.nrows) if german.cell(r, 1).ctype == 3)
problems += ['xls G%d not a date' % (r + 1) for r in dates if xls.cell(r, 6).ctype != 3]
names = [n for n in xlrd.open_workbook(sys.argv[1]).name_obj_list if n.name == '_FilterDatabase']
if len(names) != 1 or names[0].scope != 0 or names[0].area2d()[1:] != (0, 1, 0, 4):
    problems.append('xls filter name %r' % [(n.scope, n.formula_text) for n in names])
ws = openpyxl.load_workbook(sys.argv[1][:-4] + '.xlsx', data_only=True).active
got = {(c.row - 1, c.column - 1): c.value for row in ws.iter_rows() for c in row if c.value not in (None, '')}
for k, v in expected.items():
    g = got.get(k)
    if hasattr(g, 'year'):
        g = (g - __import__('datetime').datetime(1899, 12, 30)).total_seconds() / 86400
    elif hasattr(g, 'hour'):
        g = (g.hour * 3600 + g.minute * 60 + g.second + g.microsecond / 1e6) / 86400
    if not same(g, v):
        problems.append('xlsx %s: %r != %r' % (k, g, v))
if set(got) != set(expected):
    problems.append('xlsx cells differ: %s' % sorted(set(got) ^ set(expected))[:5])
if ws.auto_filter.ref != 'A1:D1':
    problems.append('xlsx filter %r' % ws.auto_filter.ref)
print('\n'.join(problems[:10]) or 'same'))";

TEST(XlsFileRanges, BlocksCopiedAndMovedInARealWorkbookReadTheSameElsewhere) {
  InitializeEngine();
  TTempFolder folder;
  const std::string data = RealFixture("xlsxwriter/autofilter00.xlsx");
  const std::string german = RealFixture("xlrd/Formate.xls");
  TXlsFile other;
  other.Open(FromUtf8(german));
  TXlsFile workbook(true);
  workbook.Open(FromUtf8(data));
  workbook.InsertAndCopyRange(TXlsCellRange::Create(2, 1, 4, 4), 2, 1, 2, TVxlInsertMode::WholeRowsDown,
                              TRangeCopyMode::CopyAll);
  workbook.MoveRange(TXlsCellRange::Create(1, 3, 1, 3), 1, 5, TVxlInsertMode::WholeColsRight);
  workbook.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 10, 3), 1, 6, 1, TVxlInsertMode::NoneRight,
                              TRangeCopyMode::CopyAll, &other, 1);
  workbook.SetAutoFilter(1, 1, 4);
  workbook.Save(FromUtf8(folder.File("moved.xls")));
  workbook.Save(FromUtf8(folder.File("moved.xlsx")));
  const std::string script = std::string("sys.argv += [") + "'" + data + "', '" + german + "']\n" + kRealRangeCheck;
  EXPECT_EQ(RunPython(folder.File("moved.xls"), script), "same\n");
  // The engine reads its own copies the same way.
  for (const char* name : {"moved.xls", "moved.xlsx"}) {
    TXlsFile saved;
    saved.Open(FromUtf8(folder.File(name)));
    EXPECT_EQ(Range(saved.GetAutoFilterRange()), "1,1:1,4") << name;
    EXPECT_EQ(saved.GetCellValueOnly(8, 4).ToString().ToString(), u"9000") << name;
  }
}

TEST(XlsFileRanges, FilterCriteriaOfARealPackageFollowTheirColumns) {
  TTempFolder folder;
  const std::string input = folder.File("filtered.xlsx");
  // The input: a filter over A1:D5 with criteria on C and D, written by another program.
  const std::string made = RunPython(input, R"(import xlsxwriter
book = xlsxwriter.Workbook(sys.argv[1])
sheet = book.add_worksheet()
for r in range(5):
    sheet.write_row(r, 0, ['h%d' % c if r == 0 else r * 10 + c for c in range(4)])
sheet.autofilter('A1:D5')
sheet.filter_column('C', 'x > 20')
sheet.filter_column('D', 'x == 33')
book.close())");
  ASSERT_EQ(made, "");
  TXlsFile workbook(true);
  workbook.Open(FromUtf8(input));
  ASSERT_EQ(Range(workbook.GetAutoFilterRange()), "1,1:5,4");
  // A column inserted before C moves both criteria; deleting that new column and column C takes
  // C's criteria away and brings D's back to column C.
  workbook.InsertAndCopyRange(TXlsCellRange::Create(1, 2, 1, 2), 1, 2, 1, TVxlInsertMode::WholeColsRight,
                              TRangeCopyMode::CopyNone);
  workbook.Save(FromUtf8(folder.File("inserted.xlsx")));
  workbook.DeleteRange(TXlsCellRange::Create(1, 2, 1, 2), TVxlInsertMode::WholeColsRight);
  workbook.DeleteRange(TXlsCellRange::Create(1, 3, 1, 3), TVxlInsertMode::WholeColsRight);
  workbook.Save(FromUtf8(folder.File("deleted.xlsx")));
  const char* const read = R"(import openpyxl
f = openpyxl.load_workbook(sys.argv[1]).active.auto_filter
print(f.ref, sorted(c.colId for c in f.filterColumn)))";
  EXPECT_EQ(RunPython(folder.File("inserted.xlsx"), read), "A1:E5 [3, 4]\n");
  EXPECT_EQ(RunPython(folder.File("deleted.xlsx"), read), "A1:C5 [2]\n");
}

}  // namespace Vexilo
