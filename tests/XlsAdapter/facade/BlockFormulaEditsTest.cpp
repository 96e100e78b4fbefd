// Block edits over array formulas and what-if data tables: an insertion, deletion, move, clearing or
// copy that would take part of one away from the rest is refused before anything changes (XlsErr 69
// for an array, 68 for a data table), whole ones go through; both saves then open again with the
// cells the workbook object holds (openpyxl and xlrd read the saves, the engine reopens them).

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/XlsCellRange.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RealFixture;
using testing::RunPython;
using testing::TTempFolder;

std::string CellText(const TCellValue& value) {
  if (value.IsFormula())
    return ToUtf8(value.Text.Value) + " -> " + ToUtf8(TCellValue::FromSingleFormulaValue(value.Result).ToString().Value);
  return ToUtf8(value.ToString().Value);
}

// Every stored cell of the first sheet: its address, and its value or formula text with its result.
std::string Cells(TXlsFile& book) {
  book.SetActiveSheet(1);
  std::string text;
  for (int32_t row = 1; row <= book.GetRowCount(); ++row)
    for (int32_t index = 1; index <= book.GetColCountInRow(row); ++index) {
      const int32_t col = book.GetColFromIndex(row, index);
      int32_t xf = 0;
      const TCellValue value = book.GetCellValue(row, col, xf);
      if (!value.IsEmpty()) text += "R" + std::to_string(row) + "C" + std::to_string(col) + " " + CellText(value) + "\n";
    }
  return text;
}

// The workbook saved in both formats and opened again holds the same cells.
void ExpectSavesReopenWithTheCells(TXlsFile& book, const TTempFolder& folder) {
  const std::string model = Cells(book);
  for (const char* name : {"saved.xls", "saved.xlsx"}) {
    SCOPED_TRACE(name);
    const std::string path = folder.File(name);
    book.Save(FromUtf8(path));
    TXlsFile reopened(true);
    reopened.Open(FromUtf8(path));
    EXPECT_EQ(Cells(reopened), model);
  }
}

struct TEditCase {
  const char* Name;
  std::function<void(TXlsFile&)> Edit;
};

// Excel's own file: {=SUM(B1:C1*B2:C2)} in A1:A3.
TEST(BlockFormulaEdits, WholeRowsCopiedThroughPartOfAnArrayAreRefused) {
  InitializeEngine();
  const TEditCase cases[] = {
      // The block given misses the array; the whole row 2 it copies holds A2.
      {"whole rows copied from a cell beside it",
       [](TXlsFile& w) {
         w.InsertAndCopyRange(TXlsCellRange::Create(2, 2, 2, 2), 5, 1, 1, TVxlInsertMode::WholeRowsDown,
                              TRangeCopyMode::CopyAll);
       }},
      {"whole rows copied, formulas only",
       [](TXlsFile& w) {
         w.InsertAndCopyRange(TXlsCellRange::Create(1, 3, 2, 3), 6, 1, 2, TVxlInsertMode::WholeRowsDown,
                              TRangeCopyMode::CopyFormulasOnly);
       }},
  };
  for (const TEditCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsFile book(true);
    book.Open(FromUtf8(RealFixture("xlsxwriter/array_formula01.xlsx")));
    const std::string before = Cells(book);
    EXPECT_EQ(EngineErrorOf([&] { c.Edit(book); }), "Xls 69");
    EXPECT_EQ(Cells(book), before);
  }
  // Its three whole rows are copied with it; whole columns of it likewise.
  TXlsFile book(true);
  book.Open(FromUtf8(RealFixture("xlsxwriter/array_formula01.xlsx")));
  book.InsertAndCopyRange(TXlsCellRange::Create(1, 2, 3, 2), 5, 1, 1, TVxlInsertMode::WholeRowsDown,
                          TRangeCopyMode::CopyAll);
  book.InsertAndCopyRange(TXlsCellRange::Create(2, 1, 2, 1), 1, 5, 1, TVxlInsertMode::WholeColsRight,
                          TRangeCopyMode::CopyAll);
  int32_t xf = 0;
  EXPECT_EQ(book.GetCellValue(5, 1, xf).Text.Value, u"{=SUM(B5:C5*B6:C6)}");
  EXPECT_EQ(book.GetCellValue(7, 1, xf).Text.Value, u"{=SUM(B5:C5*B6:C6)}");
  EXPECT_EQ(book.GetCellValue(1, 5, xf).Text.Value, u"{=SUM(F1:G1*F2:G2)}");
  TTempFolder folder;
  ExpectSavesReopenWithTheCells(book, folder);
  // One array element per block: none overlaps another.
  EXPECT_EQ(RunPython(folder.File("saved.xlsx"), R"py(import zipfile, re
sheet = zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml').decode()
print(re.findall(r'<c r="(\w+)"[^>]*><f t="array" ref="([\w:]+)"', sheet)))py"),
            "[('A1', 'A1:A3'), ('E1', 'E1:E3'), ('A5', 'A5:A7'), ('E5', 'E5:E7')]\n");
}

// A two-input what-if table as Excel writes it: A1 is the row input cell, A2 the column input
// cell, B2 the formula =A1*A2, C2:E2 and B3:B4 the values put in, and the table's interior C3:E4
// holds TABLE(A1,A2) in its first cell's f element, the other cells their results alone (Excel's
// results stored).
std::string DataTablePackage(const std::string& folder) {
  const auto number = [](const std::string& ref, const std::string& value) {
    return "<c r=\"" + ref + "\"><v>" + value + "</v></c>";
  };
  const std::string sheet =
      "<sheetData><row r=\"1\">" + number("A1", "2") + "</row>"
      "<row r=\"2\">" + number("A2", "3") + "<c r=\"B2\"><f>A1*A2</f><v>6</v></c>" + number("C2", "1") +
      number("D2", "2") + number("E2", "3") + "</row>"
      "<row r=\"3\">" + number("B3", "10") +
      "<c r=\"C3\"><f t=\"dataTable\" ref=\"C3:E4\" dt2D=\"1\" dtr=\"1\" r1=\"A1\" r2=\"A2\"/><v>10</v></c>" +
      number("D3", "20") + number("E3", "30") + "</row>"
      "<row r=\"4\">" + number("B4", "20") + number("C4", "20") + number("D4", "40") + number("E4", "60") + "</row>"
      "</sheetData>";
  const TBytes bytes = testing::ZipOf(testing::SheetPackage(sheet, ""));
  const std::string path = folder + "/table.xlsx";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

TEST(BlockFormulaEdits, EditsThatSplitADataTableAreRefused) {
  InitializeEngine();
  const TEditCase cases[] = {
      {"a row inserted through it",
       [](TXlsFile& w) {
         w.InsertAndCopyRange(TXlsCellRange::Create(4, 1, 4, 1), 4, 1, 1, TVxlInsertMode::WholeRowsDown,
                              TRangeCopyMode::CopyNone);
       }},
      {"a column inserted through it",
       [](TXlsFile& w) {
         w.InsertAndCopyRange(TXlsCellRange::Create(1, 4, 1, 4), 1, 4, 1, TVxlInsertMode::WholeColsRight,
                              TRangeCopyMode::CopyNone);
       }},
      {"cells inserted through it, pushing its lower row",
       [](TXlsFile& w) {
         w.InsertAndCopyRange(TXlsCellRange::Create(4, 3, 4, 5), 4, 3, 1, TVxlInsertMode::BlockDown,
                              TRangeCopyMode::CopyNone);
       }},
      {"a row inserted at its first row, parting it from the row of its formula",
       [](TXlsFile& w) {
         w.InsertAndCopyRange(TXlsCellRange::Create(3, 1, 3, 1), 3, 1, 1, TVxlInsertMode::WholeRowsDown,
                              TRangeCopyMode::CopyNone);
       }},
      {"a column inserted at its first column, parting it from the values put in",
       [](TXlsFile& w) {
         w.InsertAndCopyRange(TXlsCellRange::Create(1, 3, 1, 3), 1, 3, 1, TVxlInsertMode::WholeColsRight,
                              TRangeCopyMode::CopyNone);
       }},
      {"one of its rows deleted",
       [](TXlsFile& w) { w.DeleteRange(TXlsCellRange::Create(4, 1, 4, 1), TVxlInsertMode::WholeRowsDown); }},
      {"the row of its formula deleted",
       [](TXlsFile& w) { w.DeleteRange(TXlsCellRange::Create(2, 1, 2, 1), TVxlInsertMode::WholeRowsDown); }},
      {"one of its cells deleted, the others moving left",
       [](TXlsFile& w) { w.DeleteRange(TXlsCellRange::Create(3, 4, 3, 4), TVxlInsertMode::BlockRight); }},
      {"part of it cleared",
       [](TXlsFile& w) { w.DeleteRange(TXlsCellRange::Create(3, 3, 4, 4), TVxlInsertMode::NoneDown); }},
      {"two of its three columns copied into inserted rows",
       [](TXlsFile& w) {
         w.InsertAndCopyRange(TXlsCellRange::Create(3, 3, 4, 4), 8, 3, 1, TVxlInsertMode::BlockDown,
                              TRangeCopyMode::CopyAll);
       }},
      {"two of its three columns copied over other cells",
       [](TXlsFile& w) {
         w.InsertAndCopyRange(TXlsCellRange::Create(3, 3, 4, 4), 8, 3, 1, TVxlInsertMode::NoneDown,
                              TRangeCopyMode::CopyAll);
       }},
      {"whole rows copied from a cell beside it",
       [](TXlsFile& w) {
         w.InsertAndCopyRange(TXlsCellRange::Create(3, 1, 3, 1), 8, 1, 1, TVxlInsertMode::WholeRowsDown,
                              TRangeCopyMode::CopyAll);
       }},
      {"a cell copied over one of its cells",
       [](TXlsFile& w) {
         w.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 4, 4, 1, TVxlInsertMode::NoneDown,
                              TRangeCopyMode::CopyAll);
       }},
      {"part of it moved away",
       [](TXlsFile& w) { w.MoveRange(TXlsCellRange::Create(3, 5, 4, 5), 8, 8, TVxlInsertMode::NoneDown); }},
  };
  TTempFolder folder;
  const std::string source = DataTablePackage(folder.File(""));
  for (const TEditCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsFile book(true);
    book.Open(FromUtf8(source));
    const std::string before = Cells(book);
    EXPECT_EQ(EngineErrorOf([&] { c.Edit(book); }), "Xls 68");
    EXPECT_EQ(Cells(book), before);
  }
}

// Rows inserted above it and columns before it move the whole table with its formula and inputs; its cells copied
// whole make a second table. Both saves hold the tables where the workbook has them, with no cell more or less.
TEST(BlockFormulaEdits, ADataTableMovesAndCopiesWhole) {
  InitializeEngine();
  TTempFolder folder;
  TXlsFile book(true);
  book.Open(FromUtf8(DataTablePackage(folder.File(""))));
  book.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 1, 1, TVxlInsertMode::WholeRowsDown,
                          TRangeCopyMode::CopyNone);
  book.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 1, 1, TVxlInsertMode::WholeColsRight,
                          TRangeCopyMode::CopyNone);
  book.InsertAndCopyRange(TXlsCellRange::Create(4, 4, 5, 6), 8, 4, 1, TVxlInsertMode::NoneDown,
                          TRangeCopyMode::CopyAll);
  book.RecalcForced();
  TXlsCellRange range;
  TOneCellRef rowInput, colInput;
  ASSERT_TRUE(book.GetDataTable(1, 4, 4, range, rowInput, colInput));
  EXPECT_EQ(range, TXlsCellRange::Create(4, 4, 5, 6));
  EXPECT_EQ(rowInput, TOneCellRef::Create(2, 2));
  EXPECT_EQ(colInput, TOneCellRef::Create(3, 2));
  int32_t xf = 0;
  EXPECT_EQ(book.GetCellValue(5, 6, xf).Result, TSingleFormulaValue::CreateNumber(60));
  ExpectSavesReopenWithTheCells(book, folder);
  EXPECT_EQ(RunPython(folder.File("saved.xlsx"), R"py(import zipfile, re
sheet = zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml').decode()
print(re.findall(r'<c r="(\w+)"[^>]*><f t="dataTable" ref="([\w:]+)"', sheet)))py"),
            "[('D4', 'D4:F5'), ('D8', 'D8:F9')]\n");
  EXPECT_EQ(RunPython(folder.File("saved.xls"), R"(s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
print([[s.cell_value(r, c) for c in range(3, 6)] for r in (3, 4)]))"),
            "[[10.0, 20.0, 30.0], [20.0, 40.0, 60.0]]\n");
}

}  // namespace
}  // namespace Vexilo
