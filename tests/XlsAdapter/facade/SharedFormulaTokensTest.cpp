// A shared formula is held once: its cells read one token array at their own offsets. Reading the
// formula texts of its cells or saving the workbook reads the tokens for each cell without giving
// any cell a copy of its own to keep, so that the memory a workbook takes after a save is what it
// took after the open.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VirtualCellEvents.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using testing::RealFixture;
using testing::RunPython;
using testing::TTempFolder;

struct TSharedCell {
  int32_t Sheet, Row, Col;  // 1-based
};

// The cells whose formula records share their tokens with other cells.
std::vector<TSharedCell> SharingCells(const TXlsFile& book) {
  std::vector<TSharedCell> cells;
  for (int32_t sheet = 1; sheet <= book.GetSheetCount(); ++sheet) {
    const TCellList& list = book.Workbook().Sheets[sheet - 1]->Cells;
    for (int32_t row = 0; row < list.RowCount(); ++row)
      for (int32_t i = 0; i < list.CellCount(row); ++i) {
        const TCell& cell = list.CellAt(row, i);
        const TFormulaRecord* formula = cell.Kind == TCellKind::Record ? cell.Payload.Record->AsFormulaRecord() : nullptr;
        if (formula != nullptr && formula->SharesTokens()) cells.push_back({sheet, row + 1, cell.Col + 1});
      }
  }
  return cells;
}

bool StillShares(const TXlsFile& book, const TSharedCell& cell) {
  const TFormulaRecord* formula = book.Workbook().Sheets[cell.Sheet - 1]->Cells.FormulaRecordAt(cell.Row - 1, cell.Col - 1);
  return formula != nullptr && formula->SharesTokens();
}

// "sheet!row,col" for a message.
std::string Where(const TSharedCell& cell) {
  return std::to_string(cell.Sheet) + "!" + std::to_string(cell.Row) + "," + std::to_string(cell.Col);
}

// Python's list of (sheet, row, col) of the cells, 0-based for xlrd or 1-based for openpyxl.
std::string PythonCells(const std::vector<TSharedCell>& cells, int base) {
  std::ostringstream out;
  out << "[";
  for (const TSharedCell& c : cells) out << "(" << c.Sheet - 1 << "," << c.Row - 1 + base << "," << c.Col - 1 + base << "),";
  out << "]";
  return out.str();
}

// readxl's deaths.xls and deaths.xlsx (both saved by Excel) each hold ten shared formulas, on C6:C15
// of both sheets among them. Every cell of them reads its own formula text (the cells of one group
// differ), the texts read the same after both saves, the saved package holds them (openpyxl) and
// the saved binary file the values Excel stored (xlrd, beside the fixture), and through all of it every cell that
// shared its tokens after the open still does.
TEST(SharedFormulaTokens, TextsAndSavesLeaveTheTokensShared) {
  for (const char* fixture : {"readxl/deaths.xls", "readxl/deaths.xlsx"}) {
    SCOPED_TRACE(fixture);
    TTempFolder folder;
    TXlsFile book(true);
    book.Open(FromUtf8(RealFixture(fixture)));
    const std::vector<TSharedCell> shared = SharingCells(book);
    ASSERT_GE(shared.size(), 20u);
    const auto texts = [&] {
      std::vector<std::u16string> all;
      for (const TSharedCell& cell : shared) {
        int32_t xf = 0;
        const TCellValue value = book.GetCellValueOnSheet(cell.Sheet, cell.Row, cell.Col, xf);
        all.push_back(value.IsFormula() ? value.AsFormula().Text : u"<no formula>");
      }
      return all;
    };
    const int64_t copies = TParsedTokenList::SharedCopiesMade();
    const std::vector<std::u16string> before = texts();
    EXPECT_EQ(TParsedTokenList::SharedCopiesMade(), copies) << "the texts read the shared tokens where they stand";
    EXPECT_NE(before[0], before[1]);  // two cells of one group, each with its own references
    for (const TSharedCell& cell : shared) EXPECT_TRUE(StillShares(book, cell)) << "after the texts " << Where(cell);

    const std::string binary = folder.File("saved.xls"), package = folder.File("saved.xlsx");
    book.Save(FromUtf8(binary));
    book.Save(FromUtf8(package));
    for (const TSharedCell& cell : shared) EXPECT_TRUE(StillShares(book, cell)) << "after the saves " << Where(cell);
    EXPECT_EQ(texts(), before);

    std::string expected;
    for (const std::u16string& text : before) expected += "'" + ToUtf8(text) + "' ";
    EXPECT_EQ(testing::RunOpenpyxl({package}, "b = openpyxl.load_workbook(sys.argv[1])\n"
                                              "print(''.join(repr(b.worksheets[s].cell(r, c).value) + ' ' for s, r, c in " +
                                                  PythonCells(shared, 1) + "))"),
              expected + "\n");
    const std::string values = "b = xlrd.open_workbook(sys.argv[1])\n"
                               "print([b.sheet_by_index(s).cell_value(r, c) for s, r, c in " + PythonCells(shared, 0) + "])";
    EXPECT_EQ(RunPython(binary, values), RunPython(RealFixture(fixture), values));
  }
}

// The same shared formulas read in R1C1 (where the cells of one group read alike, as their one
// formula does) and read by a virtual read, which keeps no cell: the virtual read delivers the
// texts the opened workbook gives, and neither reading copies the shared tokens.
TEST(SharedFormulaTokens, R1C1TextsAndAVirtualReadReadTheTokensWhereTheyStand) {
  for (const char* fixture : {"readxl/deaths.xls", "readxl/deaths.xlsx"}) {
    SCOPED_TRACE(fixture);
    TXlsFile book(true);
    book.Open(FromUtf8(RealFixture(fixture)));
    const std::vector<TSharedCell> shared = SharingCells(book);
    ASSERT_GE(shared.size(), 20u);
    const auto text = [&](const TSharedCell& cell) {
      int32_t xf = 0;
      const TCellValue value = book.GetCellValueOnSheet(cell.Sheet, cell.Row, cell.Col, xf);
      return value.IsFormula() ? value.AsFormula().Text : u"<no formula>";
    };
    std::vector<std::u16string> a1;
    for (const TSharedCell& cell : shared) a1.push_back(text(cell));

    const int64_t copies = TParsedTokenList::SharedCopiesMade();
    // C6:C15 of each sheet: one formula, DATEDIF(E6,F6,"y") in C6, read in R1C1 from each cell's
    // held tokens with the cell's own offsets.
    for (const TSharedCell& cell : shared) {
      if (cell.Col != 3 || cell.Row < 6 || cell.Row > 15) continue;
      const TCellList& list = book.Workbook().Sheets[cell.Sheet - 1]->Cells;
      int32_t rowOffset = 0, colOffset = 0;
      const TParsedTokenList* tokens = list.FormulaRecordAt(cell.Row - 1, 2)->HeldTokens(rowOffset, colOffset);
      ASSERT_NE(tokens, nullptr) << Where(cell);
      EXPECT_EQ(ToUtf8(GetFormulaTextOfCell(*tokens, cell.Row - 1, 2, 1, &list.TextCells(), nullptr, rowOffset,
                                            colOffset)),
                "=DATEDIF(RC[2],RC[3],\"y\")")
          << Where(cell);
    }

    TXlsFile virtualBook;
    std::vector<std::u16string> delivered(shared.size());
    virtualBook.VirtualMode = true;
    virtualBook.OnVirtualCellRead = [&](TExcelFile&, TVirtualCellReadEventArgs& args) {
      for (size_t i = 0; i < shared.size(); ++i)
        if (shared[i].Sheet == args.Cell.Sheet && shared[i].Row == args.Cell.Row && shared[i].Col == args.Cell.Col)
          delivered[i] = args.Cell.Value.IsFormula() ? args.Cell.Value.AsFormula().Text : u"<no formula>";
    };
    virtualBook.Open(FromUtf8(RealFixture(fixture)));
    EXPECT_EQ(delivered, a1);
    EXPECT_EQ(TParsedTokenList::SharedCopiesMade(), copies);
  }
}

}  // namespace
}  // namespace Vexilo
