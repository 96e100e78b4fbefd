// Deleting blocks through the workbook object, and its manual page breaks.
#include <gtest/gtest.h>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/XlsCellRange.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;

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

double At(TXlsFile& workbook, int32_t sheet, int32_t row, int32_t col) {
  int32_t xf = -1;
  const TCellValue value = workbook.GetCellValueOnSheet(sheet, row, col, xf);
  return value.IsEmpty() ? 0 : value.AsNumber();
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

}  // namespace Vexilo
