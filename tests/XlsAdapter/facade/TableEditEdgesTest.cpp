// Table edits at their edges: an edit that takes every data row, a whole table or a refused cut, a
// header whose text has spaces around it, and a calculated column that reads the table's own totals
// row. Each workbook is a package of sheet "Data" whose tables are written as Excel writes them;
// saved files are read back by openpyxl and xlrd.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellValue.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/workbook/ExcelFile.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/SheetTables.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using testing::FormulaCell;
using testing::InlineTextCell;
using testing::NumberCell;
using testing::RunPython;
using testing::TTempFolder;

// A table part as Excel writes one: its columns (name, then the calculated column's formula or
// nothing), a filter over the header and data rows, a totals row when totals is given (the
// columns' totalsRowFunction or totalsRowLabel attributes, "" for none).
struct TTablePartLayout {
  std::string Name;
  std::string Ref;
  std::string FilterRef;
  std::vector<std::pair<std::string, std::string>> Columns;
  std::vector<std::string> Totals;
};

std::string TablePartXml(const TTablePartLayout& layout, int id) {
  std::string xml = "<table xmlns=\"" + testing::kMainNs + "\" id=\"" + std::to_string(id) + "\" name=\"" + layout.Name +
                    "\" displayName=\"" + layout.Name + "\" ref=\"" + layout.Ref + "\"" +
                    (layout.Totals.empty() ? " totalsRowShown=\"0\"" : " totalsRowCount=\"1\"") + "><autoFilter ref=\"" +
                    layout.FilterRef + "\"/><tableColumns count=\"" + std::to_string(layout.Columns.size()) + "\">";
  for (size_t i = 0; i < layout.Columns.size(); ++i) {
    const auto& [name, formula] = layout.Columns[i];
    xml += "<tableColumn id=\"" + std::to_string(i + 1) + "\" name=\"" + name + "\"";
    if (i < layout.Totals.size() && !layout.Totals[i].empty()) xml += " " + layout.Totals[i];
    xml += formula.empty() ? "/>" : "><calculatedColumnFormula>" + formula + "</calculatedColumnFormula></tableColumn>";
  }
  return xml +
         "</tableColumns><tableStyleInfo name=\"TableStyleMedium2\" showFirstColumn=\"0\" showLastColumn=\"0\" "
         "showRowStripes=\"1\" showColumnStripes=\"0\"/></table>";
}

// A text cell as Excel keeps one whose text starts or ends with a space.
std::string SpacedTextCell(const std::string& ref, const std::string& text) {
  return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + text + "</t></is></c>";
}

// The package of sheet "Data" with the rows and tables given, written to path.
void WriteTablesPackage(const std::string& path, const std::string& rows, const std::vector<TTablePartLayout>& tables) {
  std::string parts, relations, types;
  std::map<std::string, std::string> extra;
  for (size_t i = 0; i < tables.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    parts += "<tablePart r:id=\"rIdT" + n + "\"/>";
    relations += "<Relationship Id=\"rIdT" + n + "\" Type=\"" + testing::kRelTypes + "table\" Target=\"../tables/table" +
                 n + ".xml\"/>";
    types += "<Override PartName=\"/xl/tables/table" + n +
             ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml\"/>";
    extra["xl/tables/table" + n + ".xml"] = TablePartXml(tables[i], int(i + 1));
  }
  std::map<std::string, std::string> entries = testing::SheetPackage(
      "<sheetData>" + rows + "</sheetData><tableParts count=\"" + std::to_string(tables.size()) + "\">" + parts +
          "</tableParts>",
      relations, extra, types);
  const std::string r = testing::kRelTypes.substr(0, testing::kRelTypes.size() - 1);
  entries["xl/workbook.xml"] = "<workbook xmlns=\"" + testing::kMainNs + "\" xmlns:r=\"" + r +
                               "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  const TBytes bytes = testing::ZipOf(entries);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A formula's result: the number, or the error's text.
std::string ShownResult(const TCellValue& value) {
  const TSingleFormulaValue& result = value.Result;
  if (result.Kind == TFormulaValueKind::Error) return ToUtf8(ErrorCodeText(int32_t(result.Number)));
  std::string text = std::to_string(result.Number);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

// A cell's A1 name from its 0-based row and column (columns up to ZZ are all the tests reach).
std::string CellName(int32_t row, int32_t col) {
  std::string letters = col >= 26 ? std::string(1, char('A' + col / 26 - 1)) : "";
  return letters + char('A' + col % 26) + std::to_string(row + 1);
}

// The sheet's tables as "Name A1:C4" lines, read from the model.
std::string TablesOf(TXlsFile& book) {
  const TSheetTableList& tables = book.Workbook().Sheets[0]->Tables;
  std::string text;
  for (int32_t i = 0; i < tables.Count(); ++i) {
    const TXlsCellRange& range = tables[i].Range;
    text += ToUtf8(tables[i].DisplayName) + " " + CellName(range.Top, range.Left) + ":" +
            CellName(range.Bottom, range.Right) + "\n";
  }
  return text;
}

const char* const kTablesReader =
    "import openpyxl\n"
    "s = openpyxl.load_workbook(sys.argv[1])['Data']\n"
    "for n in sorted(s.tables):\n"
    "    t = s.tables[n]\n"
    "    print(n, t.ref, [c.name for c in t.tableColumns])\n";

class TableEditEdges : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeEngine(); }
  std::unique_ptr<TXlsFile> Open(const std::string& rows, const std::vector<TTablePartLayout>& tables) {
    const std::string path = folder_.File("tables.xlsx");
    WriteTablesPackage(path, rows, tables);
    auto book = std::make_unique<TXlsFile>(true);
    book->Open(FromUtf8(path));
    return book;
  }
  std::string Saved(TXlsFile& book, const std::string& name) {
    const std::string path = folder_.File(name);
    book.Save(FromUtf8(path));
    return path;
  }
  TTempFolder folder_;
};

// Table T1 on A3:C4 (one data row) above table T2 on A6:D8; F1:F3 read them.
const std::vector<TTablePartLayout> kTwoTables = {
    {"T1", "A3:C4", "A3:C4", {{"a", ""}, {"b", ""}, {"c", ""}}, {}},
    {"T2", "A6:D8", "A6:D8", {{"p", ""}, {"q", ""}, {"r", ""}, {"s", ""}}, {}},
};
std::string TwoTablesRows() {
  std::string rows = "<row r=\"1\">" + FormulaCell("F1", "SUM(T2[q])", "9") + "</row><row r=\"2\">" +
                     FormulaCell("F2", "ROWS(T2)", "2") + "</row><row r=\"3\">" + InlineTextCell("A3", "a") +
                     InlineTextCell("B3", "b") + InlineTextCell("C3", "c") + FormulaCell("F3", "SUM(T1[b])", "2") +
                     "</row><row r=\"4\">" + NumberCell("A4", "1") + NumberCell("B4", "2") + NumberCell("C4", "3") +
                     "</row><row r=\"6\">" + InlineTextCell("A6", "p") + InlineTextCell("B6", "q") +
                     InlineTextCell("C6", "r") + InlineTextCell("D6", "s") + "</row>";
  for (int r = 7; r <= 8; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\">" + NumberCell("A" + n, n) + NumberCell("B" + n, std::to_string(r - 3)) +
            NumberCell("C" + n, "0") + NumberCell("D" + n, "0") + "</row>";
  }
  return rows;
}

// Cells deleted with a shift up over T1's only data row and beyond its columns, over the whole of
// T2 below: T1 keeps one empty data row, and the cells below move as one block (T2 with them), so
// nothing is cut and the edit is made whole.
TEST_F(TableEditEdges, DeletingTheOnlyDataRowOfATableAboveAnotherMovesBothWhole) {
  const std::unique_ptr<TXlsFile> book = Open(TwoTablesRows(), kTwoTables);
  book->DeleteRange(TXlsCellRange::Create(4, 1, 5, 4), TVxlInsertMode::BlockDown);
  EXPECT_EQ(TablesOf(*book), "T1 A3:C4\nT2 A5:D7\n");
  book->Recalc(true);
  int32_t xf = 0;
  EXPECT_EQ(ShownResult(book->GetCellValue(1, 6, xf)), "9");
  for (int32_t col = 1; col <= 4; ++col) EXPECT_TRUE(book->GetCellValue(4, col, xf).IsEmpty()) << col;
  EXPECT_EQ(ToUtf8(book->GetCellValue(5, 4, xf).ToString().ToString()), "s");
  EXPECT_EQ(book->GetCellValue(6, 2, xf).AsNumber(), 4);
  const std::string saved = Saved(*book, "deleted.xlsx");
  EXPECT_EQ(RunPython(saved, kTablesReader), "T1 A3:C4 ['a', 'b', 'c']\nT2 A5:D7 ['p', 'q', 'r', 's']\n");
}

// A refused cut names the table and its range.
TEST_F(TableEditEdges, ARefusedCutNamesTheTableAndItsRange) {
  const std::unique_ptr<TXlsFile> book = Open(TwoTablesRows(), kTwoTables);
  std::string message;
  try {
    book->DeleteRange(TXlsCellRange::Create(7, 1, 7, 2), TVxlInsertMode::BlockDown);
  } catch (const EVexiloException& e) {
    message = ToUtf8(e.Message());
  }
  EXPECT_EQ(message, "Cannot change part of the table T2 at A6:D8.");
  EXPECT_EQ(TablesOf(*book), "T1 A3:C4\nT2 A6:D8\n");
}

// A table deleted whole: every reference to it reads #REF! as Excel writes it then. Its name alone
// would too, but "T2" alone reads as the cell T2, as Excel reads it (Excel names no table so; a
// package may hold one), before the deletion and after it.
TEST_F(TableEditEdges, FormulasNamingADeletedTableReadRef) {
  std::string rows = TwoTablesRows();
  rows.insert(rows.find("</row>"), FormulaCell("G1", "SUM(T2)+SUM(T2[q])", "54") +
                                       FormulaCell("H1", "T2[[#Headers],[p]]", "0"));
  const std::unique_ptr<TXlsFile> book = Open(rows, kTwoTables);
  book->DeleteRange(TXlsCellRange::Create(6, 1, 8, 1), TVxlInsertMode::WholeRowsDown);
  EXPECT_EQ(TablesOf(*book), "T1 A3:C4\n");
  book->Recalc(true);
  int32_t xf = 0;
  const struct {
    int32_t Col;
    const char16_t* Text;
  } cells[] = {{6, u"=SUM(#REF!)"}, {7, u"=SUM(T2)+SUM(#REF!)"}, {8, u"=#REF!"}};
  for (const auto& cell : cells) {
    const TCellValue value = book->GetCellValue(1, cell.Col, xf);
    EXPECT_EQ(value.AsFormula().Text, cell.Text) << cell.Col;
    EXPECT_EQ(ShownResult(value), "#REF!") << cell.Col;
  }
  const std::string saved = Saved(*book, "gone.xlsx");
  EXPECT_EQ(RunPython(saved, "import openpyxl\n"
                             "s = openpyxl.load_workbook(sys.argv[1])['Data']\n"
                             "print(sorted(s.tables), s['F1'].value, s['G1'].value, s['H1'].value)\n"),
            "['T1'] =SUM(#REF!) =SUM(T2)+SUM(#REF!) =#REF!\n");
}

// Sales on A1:C4 with the calculated column Tax as Excel writes "=[@Amount]*0.1", and no totals row.
const std::vector<TTablePartLayout> kSalesTable = {
    {"Sales", "A1:C4", "A1:C4", {{"Item", ""}, {"Amount", ""}, {"Tax", "Sales[[#This Row],[Amount]]*0.1"}}, {}}};
std::string SalesRows() {
  std::string rows = "<row r=\"1\">" + InlineTextCell("A1", "Item") + InlineTextCell("B1", "Amount") +
                     InlineTextCell("C1", "Tax") + "</row>";
  for (int r = 2; r <= 4; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\">" + InlineTextCell("A" + n, "i" + n) + NumberCell("B" + n, n + "0") +
            FormulaCell("C" + n, "Sales[[#This Row],[Amount]]*0.1", n) + "</row>";
  }
  return rows;
}

// Every data row of a table deleted: the empty data row Excel keeps takes the calculated column's
// formula, which calculates once the row has its data.
TEST_F(TableEditEdges, TheDataRowLeftTakesTheCalculatedColumn) {
  const struct {
    const char* Name;
    TXlsCellRange Deleted;
    TVxlInsertMode Mode;
  } cases[] = {
      {"whole rows", TXlsCellRange::Create(2, 1, 4, 1), TVxlInsertMode::WholeRowsDown},
      {"the table's cells", TXlsCellRange::Create(2, 1, 4, 3), TVxlInsertMode::BlockDown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::unique_ptr<TXlsFile> book = Open(SalesRows(), kSalesTable);
    book->DeleteRange(c.Deleted, c.Mode);
    EXPECT_EQ(TablesOf(*book), "Sales A1:C2\n");
    int32_t xf = 0;
    EXPECT_EQ(book->GetCellValue(2, 3, xf).AsFormula().Text, u"=Sales[[#This Row],[Amount]]*0.1");
    book->SetCellValue(2, 2, TCellValue::CreateNumber(50), -1);
    book->Recalc(true);
    EXPECT_EQ(ShownResult(book->GetCellValue(2, 3, xf)), "5");
    const std::string package = Saved(*book, "left.xlsx"), binary = Saved(*book, "left.xls");
    EXPECT_EQ(RunPython(package, "import openpyxl\n"
                                 "s = openpyxl.load_workbook(sys.argv[1])['Data']\n"
                                 "print(s.tables['Sales'].ref, s['C2'].value)\n"),
              "A1:C2 =Sales[[#This Row],[Amount]]*0.1\n");
    EXPECT_EQ(RunPython(binary, "s = xlrd.open_workbook(sys.argv[1]).sheet_by_name('Data')\n"
                                "print(s.cell_value(1, 2))\n"),
              "5.0\n");
  }
}

// Header texts with spaces around them, as the file holds them ("Gender ", " Column4 "), stay as
// they are through rows and columns inserted and deleted through the table and a move of the whole
// table: in the header cells, the column names and the formulas that name the columns.
TEST_F(TableEditEdges, HeaderSpacesSurviveEditsThroughTheTable) {
  const std::vector<TTablePartLayout> table = {
      {"People", "A1:C3", "A1:C3", {{"Name", ""}, {"Gender ", ""}, {" Column4 ", ""}}, {}}};
  const std::string rows = "<row r=\"1\">" + InlineTextCell("A1", "Name") + SpacedTextCell("B1", "Gender ") +
                           SpacedTextCell("C1", " Column4 ") + FormulaCell("H1", "COUNTA(People[[Gender ]])", "2") +
                           FormulaCell("I1", "COUNTA(People[[ Column4 ]])", "1") + "</row><row r=\"2\">" +
                           InlineTextCell("A2", "a") + InlineTextCell("B2", "f") + InlineTextCell("C2", "x") +
                           "</row><row r=\"3\">" + InlineTextCell("A3", "b") + InlineTextCell("B3", "m") + "</row>";
  using enum TVxlInsertMode;
  const struct {
    const char* Name;
    std::function<void(TXlsFile&)> Edit;
    const char* Headers;  // openpyxl: the table's ref, its column names, its header cells
    const char* Counts = "2 1";  // what the two formulas count
  } cases[] = {
      {"a row inserted inside",
       [](TXlsFile& b) { b.InsertAndCopyRange(TXlsCellRange::Create(3, 1, 3, 1), 3, 1, 1, WholeRowsDown, TRangeCopyMode::CopyNone); },
       "A1:C4 ['Name', 'Gender ', ' Column4 '] ['Name', 'Gender ', ' Column4 ']"},
      {"a data row deleted", [](TXlsFile& b) { b.DeleteRange(TXlsCellRange::Create(3, 1, 3, 1), WholeRowsDown); },
       "A1:C2 ['Name', 'Gender ', ' Column4 '] ['Name', 'Gender ', ' Column4 ']", "1 1"},
      {"a column inserted inside",
       [](TXlsFile& b) { b.InsertAndCopyRange(TXlsCellRange::Create(1, 2, 1, 2), 1, 2, 1, WholeColsRight, TRangeCopyMode::CopyNone); },
       "A1:D3 ['Name', 'Column1', 'Gender ', ' Column4 '] ['Name', 'Column1', 'Gender ', ' Column4 ']"},
      {"a column deleted", [](TXlsFile& b) { b.DeleteRange(TXlsCellRange::Create(1, 1, 1, 1), WholeColsRight); },
       "A1:B3 ['Gender ', ' Column4 '] ['Gender ', ' Column4 ']"},
      {"the table moved", [](TXlsFile& b) { b.MoveRange(TXlsCellRange::Create(1, 1, 3, 3), 5, 2, NoneDown); },
       "B5:D7 ['Name', 'Gender ', ' Column4 '] ['Name', 'Gender ', ' Column4 ']"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::unique_ptr<TXlsFile> book = Open(rows, table);
    c.Edit(*book);
    book->Recalc(true);
    // The counting formulas stand where the edit left them: the first two cells holding a formula
    // in rows 1 of columns F to J.
    std::vector<std::string> formulas;
    int32_t xf = 0;
    for (int32_t col = 6; col <= 10; ++col) {
      const TCellValue value = book->GetCellValue(1, col, xf);
      if (value.IsFormula()) formulas.push_back(ToUtf8(value.AsFormula().Text) + " " + ShownResult(value));
    }
    const std::string counts = c.Counts;
    ASSERT_EQ(formulas.size(), 2u);
    EXPECT_EQ(formulas[0], "=COUNTA(People[[Gender ]]) " + counts.substr(0, 1));
    EXPECT_EQ(formulas[1], "=COUNTA(People[[ Column4 ]]) " + counts.substr(2, 1));
    const std::string saved = Saved(*book, "spaces.xlsx");
    EXPECT_EQ(RunPython(saved, "import openpyxl\n"
                               "s = openpyxl.load_workbook(sys.argv[1])['Data']\n"
                               "t = s.tables['People']\n"
                               "r = openpyxl.worksheet.cell_range.CellRange(t.ref)\n"
                               "print(t.ref, [c.name for c in t.tableColumns],\n"
                               "      [s.cell(r.min_row, c).value for c in range(r.min_col, r.max_col + 1)])\n"),
              std::string(c.Headers) + "\n");
  }
}

// Tabelle1 on A1:C5 as Excel writes a table whose calculated column Anteil divides each row's Total
// by the table's own totals cell: three data rows (10, 30, 60), a totals row of SUBTOTAL(109,...).
const std::string kShare = "Tabelle1[[#This Row],[Total]]/Tabelle1[[#Totals],[Total]]";
const std::vector<TTablePartLayout> kShareTable = {
    {"Tabelle1", "A1:C5", "A1:C4", {{"Name", ""}, {"Total", ""}, {"Anteil", kShare}},
     {"totalsRowLabel=\"Ergebnis\"", "totalsRowFunction=\"sum\"", "totalsRowFunction=\"sum\""}}};
std::string ShareRows() {
  std::string rows = "<row r=\"1\">" + InlineTextCell("A1", "Name") + InlineTextCell("B1", "Total") +
                     InlineTextCell("C1", "Anteil") + "</row>";
  const char* const totals[] = {"10", "30", "60"};
  const char* const shares[] = {"0.1", "0.3", "0.6"};
  for (int r = 2; r <= 4; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\">" + InlineTextCell("A" + n, "n" + n) + NumberCell("B" + n, totals[r - 2]) +
            FormulaCell("C" + n, kShare, shares[r - 2]) + "</row>";
  }
  return rows + "<row r=\"5\">" + InlineTextCell("A5", "Ergebnis") +
         FormulaCell("B5", "SUBTOTAL(109,Tabelle1[Total])", "100") +
         FormulaCell("C5", "SUBTOTAL(109,Tabelle1[Anteil])", "1") + "</row>";
}

// A whole empty row inserted among the data rows takes the share formula: its share is 0, and the
// totals stay 100 and 100% (the new cell is calculated inside the totals row's SUBTOTAL, and reads
// the Total's subtotal as its own formula does, not as one SUBTOTAL leaves out). A deleted row
// leaves the shares of the rest. The same results after a recalculation of what changed, after a
// full one, in the package saved (whose formulas openpyxl reads) reopened and in the .xls saved
// (whose results xlrd reads).
TEST_F(TableEditEdges, ACalculatedColumnOverTheTotalsRowThroughRowEdits) {
  using enum TVxlInsertMode;
  const auto rowAt = [](int32_t row) { return TXlsCellRange::Create(row, 1, row, 1); };
  const struct {
    const char* Name;
    std::function<void(TXlsFile&)> Edit;
    int32_t Row;          // the row whose share formula openpyxl reads: the new one, or the one moved up
    int32_t Totals;       // the totals row after the edit
    const char* Results;  // C2:C5 or C2:C4, then the totals of Total and Anteil
  } cases[] = {
      {"a row inside", [&](TXlsFile& b) { b.InsertAndCopyRange(rowAt(3), 3, 1, 1, WholeRowsDown, TRangeCopyMode::CopyNone); },
       3, 6, "0.1 0 0.3 0.6 100 1"},
      {"a row at the first data row",
       [&](TXlsFile& b) { b.InsertAndCopyRange(rowAt(2), 2, 1, 1, WholeRowsDown, TRangeCopyMode::CopyNone); }, 2, 6,
       "0 0.1 0.3 0.6 100 1"},
      {"a row at the last data row",
       [&](TXlsFile& b) { b.InsertAndCopyRange(rowAt(4), 4, 1, 1, WholeRowsDown, TRangeCopyMode::CopyNone); }, 4, 6,
       "0.1 0.3 0 0.6 100 1"},
      {"a data row deleted", [&](TXlsFile& b) { b.DeleteRange(rowAt(3), WholeRowsDown); }, 3, 4,
       "0.142857 0.857143 70 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::unique_ptr<TXlsFile> book = Open(ShareRows(), kShareTable);
    c.Edit(*book);
    const int32_t totals = c.Totals;
    const auto results = [&](TXlsFile& file) {
      std::string text;
      int32_t xf = 0;
      for (int32_t row = 2; row < totals; ++row) text += ShownResult(file.GetCellValue(row, 3, xf)) + " ";
      return text + ShownResult(file.GetCellValue(totals, 2, xf)) + " " + ShownResult(file.GetCellValue(totals, 3, xf));
    };
    book->Recalc(false);
    EXPECT_EQ(results(*book), c.Results);
    book->Recalc(true);
    EXPECT_EQ(results(*book), c.Results);

    const std::string package = Saved(*book, "shares.xlsx"), binary = Saved(*book, "shares.xls");
    const std::string row = std::to_string(c.Row), last = std::to_string(totals);
    EXPECT_EQ(RunPython(package, "import openpyxl\n"
                                 "s = openpyxl.load_workbook(sys.argv[1])['Data']\n"
                                 "print(s.tables['Tabelle1'].ref, s['C" + row + "'].value, s['B" + last +
                                     "'].value, s['C" + last + "'].value)\n"),
              "A1:C" + last + " =" + kShare + " =SUBTOTAL(109,Tabelle1[Total]) =SUBTOTAL(109,Tabelle1[Anteil])\n");
    TXlsFile reopened(true);
    reopened.Open(FromUtf8(package));
    reopened.Recalc(true);
    EXPECT_EQ(results(reopened), c.Results);
    // xlrd counts rows from 0: the totals row is last - 1.
    EXPECT_EQ(RunPython(binary, "s = xlrd.open_workbook(sys.argv[1]).sheet_by_name('Data')\n"
                                "t = " + last + " - 1\n"
                                "print(' '.join('%g' % s.cell_value(r, 2) for r in range(1, t)),\n"
                                "      '%g %g' % (s.cell_value(t, 1), s.cell_value(t, 2)))\n"),
              std::string(c.Results) + "\n");
  }
}

}  // namespace
}  // namespace Vexilo
