// A package's tables follow the block operations of their sheet as Excel's do: rows or columns
// inserted or deleted inside a table grow or shrink it, above or left of it move it, a move of the
// whole table takes it along; an operation that would shift part of a table is refused before
// anything changes. After each edit the formulas over the table calculate over its cells as they
// stand, a package save writes the table part from the table (openpyxl reads it back, the engine
// opens it again with the same values) and a .xls save writes each table reference as the range the
// table gives now (xlrd reads the results, the engine reopens it with the same values).

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Core/base/TablePartsLeftOut.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/cells/CellValue.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/streams/MemoryStream.h"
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

// Writes at path a package of two sheets: "Data", with the children of its worksheet given and its
// one table part, and "Report", whose worksheet is given; the workbook's definedNames element too,
// if given.
void WriteDataReportPackage(const std::string& path, const std::string& dataChildren, const std::string& table,
                            const std::string& report, const std::string& definedNames = "") {
  const std::string r = testing::kRelTypes.substr(0, testing::kRelTypes.size() - 1);
  std::map<std::string, std::string> entries = testing::SheetPackage(
      dataChildren + "<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>",
      "<Relationship Id=\"rId1\" Type=\"" + testing::kRelTypes + "table\" Target=\"../tables/table1.xml\"/>",
      {{"xl/tables/table1.xml", table}, {"xl/worksheets/sheet2.xml", report}},
      "<Override PartName=\"/xl/tables/table1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet2.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>");
  entries["xl/workbook.xml"] = "<workbook xmlns=\"" + testing::kMainNs + "\" xmlns:r=\"" + r +
                               "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>"
                               "<sheet name=\"Report\" sheetId=\"2\" r:id=\"rId2\"/></sheets>" + definedNames +
                               "</workbook>";
  entries["xl/_rels/workbook.xml.rels"] =
      "<Relationships xmlns=\"" + testing::kRelsNs + "\"><Relationship Id=\"rId1\" Type=\"" + testing::kRelTypes +
      "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + testing::kRelTypes +
      "worksheet\" Target=\"worksheets/sheet2.xml\"/></Relationships>";
  const TBytes bytes = testing::ZipOf(entries);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Sheet "Data" holds the table Sales on A1:D6 as Excel 2016 writes one: a header row, four data
// rows whose Amounts sum to 100, a calculated column Tax and a totals row. Sheet "Report" reads the
// table; its stored results are Excel's for these cells.
std::string SalesReportPackage(const std::string& folder) {
  const std::string tax = "Sales[[#This Row],[Amount]]*0.1";
  std::string rows = "<row r=\"1\">" + InlineTextCell("A1", "Item") + InlineTextCell("B1", "Amount") +
                     InlineTextCell("C1", "Tax") + InlineTextCell("D1", "Note") + "</row>";
  const char* items[] = {"a", "b", "c", "d"};
  for (int i = 0; i < 4; ++i) {
    const std::string r = std::to_string(i + 2);
    rows += "<row r=\"" + r + "\">" + InlineTextCell("A" + r, items[i]) +
            NumberCell("B" + r, std::to_string(10 * (i + 1))) + FormulaCell("C" + r, tax, std::to_string(i + 1)) +
            InlineTextCell("D" + r, std::string("n") + items[i]) + "</row>";
  }
  rows += "<row r=\"6\">" + InlineTextCell("A6", "Total") + FormulaCell("B6", "SUBTOTAL(109,Sales[Amount])", "100") +
          FormulaCell("C6", "SUBTOTAL(109,Sales[Tax])", "10") + "</row>";
  const std::string table =
      "<table xmlns=\"" + testing::kMainNs +
      "\" "
      "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"xr xr3\" "
      "xmlns:xr=\"http://schemas.microsoft.com/office/spreadsheetml/2014/revision\" "
      "xmlns:xr3=\"http://schemas.microsoft.com/office/spreadsheetml/2016/revision3\" id=\"1\" "
      "xr:uid=\"{5C0D2E1A-0B7B-4C1E-9D3C-2B9E1F0A7D11}\" name=\"Sales\" displayName=\"Sales\" ref=\"A1:D6\" "
      "totalsRowCount=\"1\"><autoFilter ref=\"A1:D5\" xr:uid=\"{6D1E3F2B-1C8C-4D2F-8E4D-3CAF2A1B8E22}\"/>"
      "<tableColumns count=\"4\">"
      "<tableColumn id=\"1\" xr3:uid=\"{7E2F4A3C-2D9D-4E3A-9F5E-4DB03B2C9F33}\" name=\"Item\" "
      "totalsRowLabel=\"Total\"/>"
      "<tableColumn id=\"2\" xr3:uid=\"{8F3A5B4D-3EAE-4F4B-A06F-5EC14C3DA044}\" name=\"Amount\" "
      "totalsRowFunction=\"sum\"/>"
      "<tableColumn id=\"3\" xr3:uid=\"{9A4B6C5E-4FBF-405C-B170-6FD25D4EB155}\" name=\"Tax\" totalsRowFunction=\"sum\" "
      "dataDxfId=\"0\"><calculatedColumnFormula>" +
      tax +
      "</calculatedColumnFormula></tableColumn>"
      "<tableColumn id=\"4\" xr3:uid=\"{AB5C7D6F-50C0-416D-C281-70E36E5FC266}\" name=\"Note\"/></tableColumns>"
             "<tableStyleInfo name=\"TableStyleMedium2\" showFirstColumn=\"0\" showLastColumn=\"0\" showRowStripes=\"1\" "
      "showColumnStripes=\"0\"/></table>";
  // C1:C4 read the table as D1:D4 read its cells.
  const std::string report =
      "<worksheet xmlns=\"" + testing::kMainNs + "\"><sheetData><row r=\"1\">" +
      FormulaCell("A1", "SUM(Sales[Amount])", "100") + FormulaCell("C1", "SUM(Sales[[#All],[Amount]])", "200") +
      FormulaCell("D1", "SUM(Data!B1:B6)", "200") + "</row><row r=\"2\">" +
      FormulaCell("A2", "SUM(Sales[[#Totals],[Amount]])", "100") + FormulaCell("C2", "COUNT(Sales[#All])", "10") +
      FormulaCell("D2", "COUNT(Data!A1:D6)", "10") + "</row><row r=\"3\">" +
      FormulaCell("A3", "ROWS(Sales[#Data])", "4") + FormulaCell("C3", "SUM(Sales[[#All],[Tax]])", "20") +
      FormulaCell("D3", "SUM(Data!C1:C6)", "20") + "</row><row r=\"4\">" + FormulaCell("A4", "SUM(Sales[Tax])", "10") +
      FormulaCell("C4", "COUNTA(Sales[#All])", "23") + FormulaCell("D4", "COUNTA(Data!A1:D6)", "23") +
      "</row><row r=\"5\">" + FormulaCell("A5", "COUNTA(Sales[#Headers])", "4") + "</row></sheetData></worksheet>";
  const std::string path = folder + "/sales.xlsx";
  WriteDataReportPackage(path, "<sheetData>" + rows + "</sheetData>", table, report);
  return path;
}

// A formula's result as a text: the number, or the error's text.
std::string CellResultText(const TCellValue& value) {
  const TSingleFormulaValue& result = value.Result;
  if (result.Kind == TFormulaValueKind::Error) return ToUtf8(ErrorCodeText(int32_t(result.Number)));
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, result.Number).ptr;
  return std::string(buffer, end);
}

// The results of the report's formulas A1:A5 after a full recalculation, space-separated.
std::string ReportResults(TXlsFile& book) {
  book.Recalc(true);
  std::string results;
  int32_t xf = 0;
  for (int32_t row = 1; row <= 5; ++row)
    results += (row > 1 ? " " : "") + CellResultText(book.GetCellValueOnSheet(2, row, 1, xf));
  return results;
}

// What openpyxl reads of the saved table: its ref, its filter's ref, the column names and the
// header cells.
const char* const kTableReader =
    "import openpyxl\n"
    "s = openpyxl.load_workbook(sys.argv[1])['Data']\n"
    "t = s.tables['Sales']\n"
    "r = openpyxl.worksheet.cell_range.CellRange(t.ref)\n"
    "print(t.ref, t.autoFilter.ref, [c.name for c in t.tableColumns],\n"
    "      [s.cell(r.min_row, c).value for c in range(r.min_col, r.max_col + 1)])\n";

class TableEdits : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeEngine(); }
  // The workbook of SalesPackage opened, its sheet Data active.
  std::unique_ptr<TXlsFile> OpenSales() {
    if (source_.empty()) source_ = SalesReportPackage(folder_.File(""));
    auto book = std::make_unique<TXlsFile>(true);
    book->Open(FromUtf8(source_));
    book->SetActiveSheet(1);
    return book;
  }
  // The workbook saved as a package and as a .xls named stem in the test's folder: their paths.
  std::pair<std::string, std::string> SaveBoth(TXlsFile& book, const std::string& stem) {
    const std::string package = folder_.File(stem + ".xlsx"), binary = folder_.File(stem + ".xls");
    book.Save(FromUtf8(package));
    book.Save(FromUtf8(binary));
    return {package, binary};
  }
  // Saves the workbook as the package and the .xls given: the package has no problem a reader finds,
  // and the .xls save reports nothing written otherwise than the workbook holds it.
  static void SaveBothUnreported(TXlsFile& book, const std::string& package, const std::string& binary) {
    book.Save(FromUtf8(package));
    EXPECT_EQ(Testing::PackageProblems(package), "");
    EXPECT_EQ(testing::ReportsDuring([&] { book.Save(FromUtf8(binary)); },
                                     [](const TVexiloErrorInfo& info) { return ToUtf8(info.ErrorMessage()); }),
              std::vector<std::string>{});
  }
  TTempFolder folder_;
  std::string source_;
};

TEST_F(TableEdits, TablesFollowTheBlocksOfTheirSheet) {
  using enum TVxlInsertMode;
  const auto rows = [](int32_t first, int32_t last) { return TXlsCellRange::Create(first, 1, last, 1); };
  const auto cols = [](int32_t first, int32_t last) { return TXlsCellRange::Create(1, first, 1, last); };
  struct TCase {
    const char* Name;
    std::function<void(TXlsFile&)> Edit;
    const char* Table;          // openpyxl: ref, filter ref, column names, header cells
    const char* Results;        // Report!A1:A5 after the edit, in the engine and in both saves reopened
    const char16_t* BinarySum;  // Report!A1's formula in the .xls reopened
  } cases[] = {
      {"a copy of a data row inserted inside",
       [&](TXlsFile& b) { b.InsertAndCopyRange(rows(3, 3), 3, 1, 1, WholeRowsDown, TRangeCopyMode::CopyAll); },
       "A1:D7 A1:D6 ['Item', 'Amount', 'Tax', 'Note'] ['Item', 'Amount', 'Tax', 'Note']", "120 120 5 12 4",
       u"=SUM(Data!$B$2:$B$6)"},
      {"an empty row inserted above",
       [&](TXlsFile& b) { b.InsertAndCopyRange(rows(1, 1), 1, 1, 1, WholeRowsDown, TRangeCopyMode::CopyNone); },
       "A2:D7 A2:D6 ['Item', 'Amount', 'Tax', 'Note'] ['Item', 'Amount', 'Tax', 'Note']", "100 100 4 10 4",
       u"=SUM(Data!$B$3:$B$6)"},
      {"two data rows deleted", [&](TXlsFile& b) { b.DeleteRange(rows(2, 3), WholeRowsDown); },
       "A1:D4 A1:D3 ['Item', 'Amount', 'Tax', 'Note'] ['Item', 'Amount', 'Tax', 'Note']", "70 70 2 7 4",
       u"=SUM(Data!$B$2:$B$3)"},
      // Excel keeps one data row, empty.
      {"every data row deleted", [&](TXlsFile& b) { b.DeleteRange(rows(2, 5), WholeRowsDown); },
       "A1:D3 A1:D2 ['Item', 'Amount', 'Tax', 'Note'] ['Item', 'Amount', 'Tax', 'Note']", "0 0 1 0 4",
       u"=SUM(Data!$B$2)"},
      {"the totals row deleted", [&](TXlsFile& b) { b.DeleteRange(rows(6, 6), WholeRowsDown); },
       "A1:D5 A1:D5 ['Item', 'Amount', 'Tax', 'Note'] ['Item', 'Amount', 'Tax', 'Note']", "100 #REF! 4 10 4",
       u"=SUM(Data!$B$2:$B$5)"},
      // The new column is named as Excel names it, in the model and in its header cell.
      {"a column inserted inside",
       [&](TXlsFile& b) { b.InsertAndCopyRange(cols(3, 3), 1, 3, 1, WholeColsRight, TRangeCopyMode::CopyNone); },
       "A1:E6 A1:E5 ['Item', 'Amount', 'Column1', 'Tax', 'Note'] ['Item', 'Amount', 'Column1', 'Tax', 'Note']",
       "100 100 4 10 5", u"=SUM(Data!$B$2:$B$5)"},
      // Every reference to the deleted column reads #REF!, the calculated column's included.
      {"a column deleted", [&](TXlsFile& b) { b.DeleteRange(cols(2, 2), WholeColsRight); },
       "A1:C6 A1:C5 ['Item', 'Tax', 'Note'] ['Item', 'Tax', 'Note']", "#REF! #REF! 4 #REF! 3", u"=SUM(#REF!)"},
      {"a column inserted left of it",
       [&](TXlsFile& b) { b.InsertAndCopyRange(cols(1, 1), 1, 1, 1, WholeColsRight, TRangeCopyMode::CopyNone); },
       "B1:E6 B1:E5 ['Item', 'Amount', 'Tax', 'Note'] ['Item', 'Amount', 'Tax', 'Note']", "100 100 4 10 4",
       u"=SUM(Data!$C$2:$C$5)"},
      {"the whole table moved", [&](TXlsFile& b) { b.MoveRange(TXlsCellRange::Create(1, 1, 6, 4), 10, 6, NoneDown); },
       "F10:I15 F10:I14 ['Item', 'Amount', 'Tax', 'Note'] ['Item', 'Amount', 'Tax', 'Note']", "100 100 4 10 4",
       u"=SUM(Data!$G$11:$G$14)"},
      // A header copied over another names that column, unique within the table.
      {"a header copied over another",
       [&](TXlsFile& b) {
         b.InsertAndCopyRange(TXlsCellRange::Create(1, 2, 1, 2), 1, 4, 1, NoneDown, TRangeCopyMode::CopyAll);
       },
       "A1:D6 A1:D5 ['Item', 'Amount', 'Tax', 'Amount2'] ['Item', 'Amount', 'Tax', 'Amount2']", "100 100 4 10 4",
       u"=SUM(Data!$B$2:$B$5)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::unique_ptr<TXlsFile> opened = OpenSales();
    TXlsFile& book = *opened;
    c.Edit(book);
    EXPECT_EQ(ReportResults(book), c.Results);

    const std::string package = folder_.File("edited.xlsx");
    book.Save(FromUtf8(package));
    EXPECT_EQ(Testing::PackageProblems(package), "");
    EXPECT_EQ(RunPython(package, kTableReader), std::string(c.Table) + "\n");
    TXlsFile reopened(true);
    reopened.Open(FromUtf8(package));
    EXPECT_EQ(ReportResults(reopened), c.Results);

    const std::string binary = folder_.File("edited.xls");
    book.Save(FromUtf8(binary));
    TXlsFile binaryBook(true);
    binaryBook.Open(FromUtf8(binary));
    int32_t xf = 0;
    EXPECT_EQ(binaryBook.GetCellValueOnSheet(2, 1, 1, xf).AsFormula().Text, c.BinarySum);
    EXPECT_EQ(ReportResults(binaryBook), c.Results);
  }
}

// Sheet Data's cells and the part of its table Sales on B2:D4 (Item, Qty, Price; two data rows
// a 1 10 and c 2 30), as Excel writes them.
std::string QtyPriceData() {
  return "<sheetData><row r=\"2\">" + InlineTextCell("B2", "Item") + InlineTextCell("C2", "Qty") +
         InlineTextCell("D2", "Price") + "</row><row r=\"3\">" + InlineTextCell("B3", "a") + NumberCell("C3", "1") +
         NumberCell("D3", "10") + "</row><row r=\"4\">" + InlineTextCell("B4", "c") + NumberCell("C4", "2") +
         NumberCell("D4", "30") + "</row></sheetData>";
}
std::string QtyPriceTable() {
  return "<table xmlns=\"" + testing::kMainNs +
         "\" id=\"1\" name=\"Sales\" displayName=\"Sales\" ref=\"B2:D4\" totalsRowShown=\"0\">"
         "<autoFilter ref=\"B2:D4\"/><tableColumns count=\"3\"><tableColumn id=\"1\" name=\"Item\"/>"
         "<tableColumn id=\"2\" name=\"Qty\"/><tableColumn id=\"3\" name=\"Price\"/></tableColumns>"
         "<tableStyleInfo name=\"TableStyleMedium2\" showFirstColumn=\"0\" showLastColumn=\"0\" "
         "showRowStripes=\"1\" showColumnStripes=\"0\"/></table>";
}

// A package whose sheet "Data" holds QtyPriceData's table and whose sheet "Report" reads it. With
// stored, Report!A1:A4 name the table alone (rows, sum, lookup, index), A5 names a column, A6 uses
// the name SalesRows (ROWS(Sales)) and a validation over B1 names the table alone, with the results
// Excel gives them; without, Report!A5 alone.
std::string BareNamePackage(const std::string& path, bool stored) {
  std::string report = "<row r=\"5\">" + FormulaCell("A5", "SUM(Sales[Qty])", "3") + "</row>";
  std::string rules, names;
  if (stored) {
    report = "<row r=\"1\">" + FormulaCell("A1", "ROWS(Sales)", "2") + "</row><row r=\"2\">" +
             FormulaCell("A2", "SUM(Sales)", "43") + "</row><row r=\"3\">" +
             FormulaCell("A3", "VLOOKUP(\"c\",Sales,3,FALSE)", "30") +
             "</row><row r=\"4\"><c r=\"A4\" t=\"str\"><f>INDEX(Sales,1,1)</f><v>a</v></c></row>" + report +
             "<row r=\"6\">" + FormulaCell("A6", "SalesRows", "2") + "</row>";
    rules = "<dataValidations count=\"1\"><dataValidation type=\"custom\" allowBlank=\"1\" sqref=\"B1\">"
            "<formula1>ROWS(Sales)&gt;1</formula1></dataValidation></dataValidations>";
    names = "<definedNames><definedName name=\"SalesRows\">ROWS(Sales)</definedName></definedNames>";
  }
  WriteDataReportPackage(path, QtyPriceData(), QtyPriceTable(),
                         "<worksheet xmlns=\"" + testing::kMainNs + "\"><sheetData>" + report + "</sheetData>" + rules +
                             "</worksheet>",
                         names);
  return path;
}

// A table deleted whole (its rows, its columns, or its cells by a block delete) takes every
// reference to it, its name alone included: each becomes #REF! in the formula's text and gives
// #REF!, as Excel shows "=ROWS(#REF!)". So for the names a package's stored formulas read alone
// (Report!A1:A4, the name SalesRows and the validation, which formulas typed after the open find
// too) and for the formulas typed into a workbook that stored none. Both saves keep it: openpyxl
// reads the texts of the package, xlrd the #REF! (23) of each formula in the .xls.
TEST_F(TableEdits, ATableDeletedWholeMakesItsNameAloneREF) {
  using enum TVxlInsertMode;
  const struct {
    const char* Name;
    std::function<void(TXlsFile&)> Edit;
  } deletions[] = {
      {"its rows", [](TXlsFile& b) { b.DeleteRange(TXlsCellRange::Create(2, 1, 4, 1), WholeRowsDown); }},
      {"its columns", [](TXlsFile& b) { b.DeleteRange(TXlsCellRange::Create(1, 2, 1, 4), WholeColsRight); }},
      {"its cells shifted up", [](TXlsFile& b) { b.DeleteRange(TXlsCellRange::Create(2, 2, 4, 4), BlockDown); }},
      {"its cells shifted left", [](TXlsFile& b) { b.DeleteRange(TXlsCellRange::Create(2, 2, 4, 4), BlockRight); }},
  };
  // Report!A1:A4 as typed into the workbook that stored none of them (A5 is the file's in both).
  const char16_t* const typed[] = {u"=ROWS(Sales)", u"=SUM(Sales)", u"=VLOOKUP(\"c\",Sales,3,FALSE)",
                                   u"=INDEX(Sales,1,1)", u"=SUM(Sales[Qty])"};
  const std::vector<std::string> gone = {"=ROWS(#REF!)", "=SUM(#REF!)", "=VLOOKUP(\"c\",#REF!,3,FALSE)",
                                         "=INDEX(#REF!,1,1)", "=SUM(#REF!)"};
  for (const bool stored : {true, false})
    for (const auto& deletion : deletions) {
      SCOPED_TRACE(std::string(deletion.Name) + (stored ? ", stored formulas" : ", typed formulas"));
      TXlsFile book(true);
      book.Open(FromUtf8(BareNamePackage(folder_.File("bare.xlsx"), stored)));
      book.SetActiveSheet(2);
      if (!stored)
        for (int32_t row = 1; row <= 4; ++row) book.SetCellFromText(row, 1, typed[row - 1]);
      book.SetCellFromText(2, 2, u"=ROWS(Sales)*2");
      book.RecalcForced();
      int32_t xf = 0;
      ASSERT_EQ(CellResultText(book.GetCellValueOnSheet(2, 1, 1, xf)), "2");
      ASSERT_EQ(CellResultText(book.GetCellValueOnSheet(2, 2, 2, xf)), "4");

      book.SetActiveSheet(1);
      deletion.Edit(book);
      book.RecalcForced();
      ASSERT_EQ(book.Workbook().Sheets[0]->Tables.Count(), 0);
      std::vector<std::pair<int32_t, int32_t>> cells = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {2, 2}};
      if (stored) cells.emplace_back(6, 1);
      for (const auto& [row, col] : cells) {
        const TCellValue value = book.GetCellValueOnSheet(2, row, col, xf);
        EXPECT_EQ(CellResultText(value), "#REF!") << row << " " << col;
        if (col == 1 && row <= 5) {
          EXPECT_EQ(ToUtf8(value.AsFormula().Text), gone[size_t(row - 1)]);
        }
      }
      EXPECT_EQ(ToUtf8(book.GetCellValueOnSheet(2, 2, 2, xf).AsFormula().Text), "=ROWS(#REF!)*2");

      const std::string package = folder_.File("deleted.xlsx"), binary = folder_.File("deleted.xls");
      // The .xls holds each #REF! as it is: nothing is reported as written otherwise.
      SaveBothUnreported(book, package, binary);
      EXPECT_EQ(RunPython(package, "import openpyxl\n"
                                   "b = openpyxl.load_workbook(sys.argv[1])\n"
                                   "s = b['Report']\n"
                                   "print([s.cell(r, 1).value for r in range(1, 6)], s['B2'].value)\n"
                                   "print(b.defined_names['SalesRows'].attr_text if 'SalesRows' in b.defined_names "
                                   "else None, [v.formula1 for v in s.data_validations.dataValidation])\n"),
                "['=ROWS(#REF!)', '=SUM(#REF!)', '=VLOOKUP(\"c\",#REF!,3,FALSE)', '=INDEX(#REF!,1,1)', "
                "'=SUM(#REF!)'] =ROWS(#REF!)*2\n" +
                    std::string(stored ? "ROWS(#REF!) ['ROWS(#REF!)>1']\n" : "None []\n"));
      EXPECT_EQ(RunPython(binary, "s = xlrd.open_workbook(sys.argv[1]).sheet_by_name('Report')\n"
                                  "print([(s.cell(r, c).ctype, s.cell(r, c).value) for r, c in " +
                                      std::string(stored ? "((0, 0), (1, 0), (2, 0), (3, 0), (4, 0), (5, 0), (1, 1))"
                                                         : "((0, 0), (1, 0), (2, 0), (3, 0), (4, 0), (1, 1))") +
                                      "])\n"),
                stored ? "[(5, 23), (5, 23), (5, 23), (5, 23), (5, 23), (5, 23), (5, 23)]\n"
                       : "[(5, 23), (5, 23), (5, 23), (5, 23), (5, 23), (5, 23)]\n");
    }
}

// Sales on Data!B2:D4 (QtyPriceData's table), and Report's formulas over it as a package stores them, with Excel's results before the table goes
// and, once it is gone, the text and result Excel gives each: every reference to the table, its
// name alone included, is #REF!, so COUNTA counts that one error value. Report!A7 names a table the
// workbook never had: Excel gives #REF!, and the formula keeps its text.
struct TGoneTableCase {
  const char* Cell;
  const char* Stored;  // the formula as the sheet's XML holds it
  const char* Result;  // Excel's stored result
  const char* Gone;    // the formula's text once the table is gone
  const char* GoneResult;
};
const TGoneTableCase kGoneTableCases[] = {
    {"A1", "ROWS(Sales)", "2", "=ROWS(#REF!)", "#REF!"},
    {"A2", "COLUMNS(Sales)", "3", "=COLUMNS(#REF!)", "#REF!"},
    {"A3", "VLOOKUP(\"c\",Sales,3,FALSE)", "30", "=VLOOKUP(\"c\",#REF!,3,FALSE)", "#REF!"},
    {"A4", "SUM(Sales[Qty])", "3", "=SUM(#REF!)", "#REF!"},
    {"A5", "COUNTA(Sales[Price])", "2", "=COUNTA(#REF!)", "1"},
    {"A6", "SUM(Sales[[#All],[Qty]])", "3", "=SUM(#REF!)", "#REF!"},
    {"A7", "Nosuch[Qty]", "#REF!", "=Nosuch[Qty]", "#REF!"},
    {"A8", "SalesRows", "2", "=SalesRows", "#REF!"},
};

std::string GoneTablePackage(const std::string& path) {
  std::string report = "<worksheet xmlns=\"" + testing::kMainNs + "\"><sheetData>";
  for (size_t i = 0; i < std::size(kGoneTableCases); ++i) {
    const TGoneTableCase& c = kGoneTableCases[i];
    const std::string cell = std::string(c.Result)[0] == '#'
                                 ? "<c r=\"" + std::string(c.Cell) + "\" t=\"e\"><f>" + c.Stored + "</f><v>" + c.Result +
                                       "</v></c>"
                                 : FormulaCell(c.Cell, c.Stored, c.Result);
    report += "<row r=\"" + std::to_string(i + 1) + "\">" + cell + "</row>";
  }
  report += "</sheetData></worksheet>";
  WriteDataReportPackage(path, QtyPriceData(), QtyPriceTable(), report,
                         "<definedNames><definedName name=\"SalesRows\">ROWS(Sales)</definedName></definedNames>");
  return path;
}

// The table gone with its sheet, as gone with its rows: the formulas over it on another sheet take
// the texts and results Excel gives, in the workbook and in both saves (openpyxl reads the texts of
// the package, xlrd the results of the .xls, where each #REF! is written as it is and no formula as
// #N/A).
TEST_F(TableEdits, EveryReferenceToATableGoneWithItsSheetOrRowsIsREF) {
  const struct {
    const char* Name;
    std::function<void(TXlsFile&)> Delete;
  } deletions[] = {
      {"its sheet", [](TXlsFile& b) { b.DeleteSheet(1); }},
      {"its rows", [](TXlsFile& b) { b.DeleteRange(TXlsCellRange::Create(2, 1, 4, 1), TVxlInsertMode::WholeRowsDown); }},
  };
  std::string texts = "[", results = "[";
  for (const TGoneTableCase& c : kGoneTableCases) {
    texts += std::string(texts.size() > 1 ? ", " : "") + "'" + c.Gone + "'";
    const bool error = c.GoneResult[0] == '#';
    results += std::string(results.size() > 1 ? ", " : "") + (error ? "(5, 23)" : "(2, " + std::string(c.GoneResult) + ".0)");
  }
  texts += "] ROWS(#REF!)\n";
  results += "]\n";
  for (const auto& deletion : deletions) {
    SCOPED_TRACE(deletion.Name);
    TXlsFile book(true);
    book.Open(FromUtf8(GoneTablePackage(folder_.File("gone.xlsx"))));
    book.SetActiveSheetByName(u"Report");
    book.RecalcForced();
    int32_t xf = 0;
    for (int32_t row = 1; row <= int32_t(std::size(kGoneTableCases)); ++row)
      ASSERT_EQ(CellResultText(book.GetCellValue(row, 1, xf)), kGoneTableCases[row - 1].Result) << row;

    book.SetActiveSheetByName(u"Data");
    deletion.Delete(book);
    book.SetActiveSheetByName(u"Report");
    book.RecalcForced();
    for (int32_t row = 1; row <= int32_t(std::size(kGoneTableCases)); ++row) {
      const TGoneTableCase& c = kGoneTableCases[row - 1];
      const TCellValue value = book.GetCellValue(row, 1, xf);
      EXPECT_EQ(CellResultText(value), c.GoneResult) << c.Cell;
      EXPECT_EQ(ToUtf8(value.AsFormula().Text), c.Gone) << c.Cell;
    }

    const std::string package = folder_.File("gone-saved.xlsx"), binary = folder_.File("gone-saved.xls");
    SaveBothUnreported(book, package, binary);
    EXPECT_EQ(RunPython(package, "import openpyxl\n"
                                 "b = openpyxl.load_workbook(sys.argv[1])\n"
                                 "s = b['Report']\n"
                                 "print([s.cell(r, 1).value for r in range(1, " +
                                     std::to_string(std::size(kGoneTableCases) + 1) +
                                     ")], b.defined_names['SalesRows'].attr_text)\n"),
              texts);
    EXPECT_EQ(RunPython(binary, "s = xlrd.open_workbook(sys.argv[1]).sheet_by_name('Report')\n"
                                "print([(s.cell(r, 0).ctype, s.cell(r, 0).value) for r in range(" +
                                    std::to_string(std::size(kGoneTableCases)) + ")])\n"),
              results);
  }
}

// What the package writes of a table it did not change: everything the table part held, the
// attributes in other namespaces and the calculated column's formula too; so for the tables Excel
// wrote in the real workbooks.
TEST_F(TableEdits, AnUneditedTableIsWrittenAsItWasRead) {
  const char* const reader =
      "import openpyxl\n"
      "for s in openpyxl.load_workbook(sys.argv[1]).worksheets:\n"
      "  for t in s.tables.values():\n"
      "    print(t.id, t.name, t.displayName, t.ref, t.totalsRowCount, t.headerRowCount,\n"
      "          t.autoFilter.ref if t.autoFilter else None)\n"
      "    for c in t.tableColumns:\n"
      "      f, g = c.calculatedColumnFormula, c.totalsRowFormula\n"
      "      print(c.id, c.name, c.totalsRowFunction, c.totalsRowLabel, c.dataDxfId, f.attr_text if f else None,\n"
      "            g.attr_text if g else None)\n"
      "    i = t.tableStyleInfo\n"
      "    print(i.name, i.showFirstColumn, i.showLastColumn, i.showRowStripes, i.showColumnStripes)\n";
  const std::string source = SalesReportPackage(folder_.File(""));
  std::vector<std::string> packages{source};
  for (const auto& path : testing::RealPackages())
    if (Testing::PackageParts(path).contains("xl/tables/table1.xml")) packages.push_back(path.string());
  ASSERT_GE(packages.size(), 6u);
  for (const std::string& path : packages) {
    SCOPED_TRACE(path);
    TXlsFile book(true);
    book.Open(FromUtf8(path));
    const std::string saved = folder_.File("saved.xlsx");
    book.Save(FromUtf8(saved));
    EXPECT_EQ(Testing::PackageProblems(saved), "");
    EXPECT_EQ(RunPython(saved, reader), RunPython(path, reader));
  }
  TXlsFile book(true);
  book.Open(FromUtf8(source));
  const std::string saved = folder_.File("saved.xlsx");
  book.Save(FromUtf8(saved));
  const std::string part = Testing::PackageParts(saved).at("xl/tables/table1.xml");
  for (const char* kept :
       {"xr:uid=\"{5C0D2E1A-0B7B-4C1E-9D3C-2B9E1F0A7D11}\"", "xr3:uid=\"{9A4B6C5E-4FBF-405C-B170-6FD25D4EB155}\"",
        "mc:Ignorable=\"xr xr3\"", "<autoFilter ref=\"A1:D5\" xr:uid=\"{6D1E3F2B-1C8C-4D2F-8E4D-3CAF2A1B8E22}\" />"})
    EXPECT_NE(part.find(kept), std::string::npos) << kept << "\n" << part;
}

// An operation that would shift part of a table, delete its header row alone or move part of its
// header is refused before anything changes, as Excel refuses it.
TEST_F(TableEdits, AnEditCuttingATableIsRefusedBeforeAnythingChanges) {
  using enum TVxlInsertMode;
  struct TCase {
    const char* Name;
    std::function<void(TXlsFile&)> Edit;
  } cases[] = {
      {"cells of two of its columns shifted down",
       [](TXlsFile& b) {
         b.InsertAndCopyRange(TXlsCellRange::Create(3, 1, 3, 2), 3, 1, 1, BlockDown, TRangeCopyMode::CopyNone);
       }},
      {"cells above it in two of its columns shifted down",
       [](TXlsFile& b) {
         b.InsertAndCopyRange(TXlsCellRange::Create(1, 2, 1, 3), 1, 2, 1, BlockDown, TRangeCopyMode::CopyNone);
       }},
      {"cells of two of its rows shifted right",
       [](TXlsFile& b) {
         b.InsertAndCopyRange(TXlsCellRange::Create(2, 2, 3, 2), 2, 2, 1, BlockRight, TRangeCopyMode::CopyNone);
       }},
      {"cells of two of its columns deleted",
       [](TXlsFile& b) { b.DeleteRange(TXlsCellRange::Create(3, 1, 3, 2), BlockDown); }},
      {"its header row deleted with a data row",
       [](TXlsFile& b) { b.DeleteRange(TXlsCellRange::Create(1, 1, 2, 1), WholeRowsDown); }},
      {"part of its header moved",
       [](TXlsFile& b) { b.MoveRange(TXlsCellRange::Create(1, 1, 1, 2), 20, 1, NoneDown); }},
      {"part of it moved, shifting cells",
       [](TXlsFile& b) { b.MoveRange(TXlsCellRange::Create(2, 1, 3, 4), 20, 1, BlockDown); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::unique_ptr<TXlsFile> opened = OpenSales();
    TXlsFile& book = *opened;
    EXPECT_EQ(testing::ErrorOf([&] { c.Edit(book); }), 68);
    int32_t xf = 0;
    EXPECT_EQ(book.GetCellValue(3, 2, xf).ToString().ToString(), u"20");
    EXPECT_EQ(book.GetCellValue(1, 1, xf).ToString().ToString(), u"Item");
    EXPECT_EQ(ReportResults(book), "100 100 4 10 4");
    const std::string saved = folder_.File("refused.xlsx");
    book.Save(FromUtf8(saved));
    EXPECT_EQ(RunPython(saved, kTableReader),
              "A1:D6 A1:D5 ['Item', 'Amount', 'Tax', 'Note'] ['Item', 'Amount', 'Tax', 'Note']\n");
  }
}

// Excel 2013's table MyTable1 over A1:C5 (tdf131424.xlsx), whose calculated column Summing adds
// its two columns of data: a whole column inserted between those is a new column of the table,
// and the calculated column still gives the results Excel stored in C2:C5 (35, 58, 81, 104; 278
// together), in the engine and in both saves reopened.
TEST_F(TableEdits, AColumnInsertedInsideARealTable) {
  const std::string source = std::string(VEXILO_FIXTURES_DIR) + "/real/libreoffice/tdf131424.xlsx";
  TXlsFile book(true);
  book.Open(FromUtf8(source));
  book.InsertAndCopyRange(TXlsCellRange::Create(1, 2, 1, 2), 1, 2, 1, TVxlInsertMode::WholeColsRight,
                          TRangeCopyMode::CopyNone);
  const auto summing = [](TXlsFile& file) {
    file.Recalc(true);
    std::string results;
    double sum = 0;
    int32_t xf = 0;
    for (int32_t row = 2; row <= 5; ++row) {
      const TCellValue value = file.GetCellValueOnSheet(1, row, 4, xf);
      results += CellResultText(value) + " ";
      sum += value.Result.Number;
    }
    return results + std::to_string(int(sum));
  };
  EXPECT_EQ(summing(book), "35 58 81 104 278");
  const std::string package = folder_.File("inserted.xlsx");
  book.Save(FromUtf8(package));
  EXPECT_EQ(RunPython(package,
                      "import openpyxl\n"
                      "s = openpyxl.load_workbook(sys.argv[1]).active\n"
                      "t = s.tables['MyTable1']\n"
                      "print(t.ref, t.autoFilter.ref, [c.name for c in t.tableColumns])\n"
                      "print([s.cell(1, c).value for c in range(1, 5)], s['D2'].value)\n"
                      "print(t.tableColumns[3].calculatedColumnFormula.attr_text)\n"),
            "A1:D5 A1:D5 ['This is the first column', 'Column1', 'This is the,second column', 'Summing']\n"
            "['This is the first column', 'Column1', 'This is the,second column', 'Summing'] "
            "=MyTable1[[#This Row],[This is the first column]]+MyTable1[[#This Row],[This is the,second column]]\n"
            "MyTable1[[#This Row],[This is the first column]]+MyTable1[[#This Row],[This is the,second column]]\n");
  TXlsFile reopened(true);
  reopened.Open(FromUtf8(package));
  EXPECT_EQ(summing(reopened), "35 58 81 104 278");
  const std::string binary = folder_.File("inserted.xls");
  book.Save(FromUtf8(binary));
  TXlsFile binaryBook(true);
  binaryBook.Open(FromUtf8(binary));
  int32_t xf = 0;
  EXPECT_EQ(binaryBook.GetCellValueOnSheet(1, 2, 4, xf).AsFormula().Text, u"=$A2+$C2");
  EXPECT_EQ(summing(binaryBook), "35 58 81 104 278");
}

// Excel for Mac's table Table1 over A5:F15 of sheet "arts" (deaths.xlsx), whose calculated column
// Age is DATEDIF over the dates: a copy of a data row inserted inside it grows it, two data rows
// deleted shrink it, and every Age stays the one Excel stored for its row.
TEST_F(TableEdits, RowsThroughARealTable) {
  TXlsFile book(true);
  book.Open(FromUtf8(std::string(VEXILO_FIXTURES_DIR) + "/real/readxl/deaths.xlsx"));
  book.SetActiveSheet(1);
  const auto ages = [](TXlsFile& file, int32_t last) {
    file.Recalc(true);
    std::string text;
    int32_t xf = 0;
    for (int32_t row = 6; row <= last; ++row) text += CellResultText(file.GetCellValueOnSheet(1, row, 3, xf)) + " ";
    return text;
  };
  const char* const reader =
      "import openpyxl\n"
      "s = openpyxl.load_workbook(sys.argv[1])['arts']\n"
      "t = s.tables['Table1']\n"
      "print(t.ref, t.autoFilter.ref, s['C9'].value)\n";
  book.InsertAndCopyRange(TXlsCellRange::Create(7, 1, 7, 1), 9, 1, 1, TVxlInsertMode::WholeRowsDown,
                          TRangeCopyMode::CopyAll);
  EXPECT_EQ(ages(book, 16), "69 60 90 60 61 57 69 82 89 99 53 ");
  const std::string grown = folder_.File("grown.xlsx");
  book.Save(FromUtf8(grown));
  EXPECT_EQ(RunPython(grown, reader), "A5:F16 A5:F16 =DATEDIF(E9,F9,\"y\")\n");
  book.DeleteRange(TXlsCellRange::Create(6, 1, 7, 1), TVxlInsertMode::WholeRowsDown);
  EXPECT_EQ(ages(book, 14), "90 60 61 57 69 82 89 99 53 ");
  const std::string shrunk = folder_.File("shrunk.xlsx");
  book.Save(FromUtf8(shrunk));
  EXPECT_EQ(RunPython(shrunk, reader), "A5:F14 A5:F14 =DATEDIF(E9,F9,\"y\")\n");
  TXlsFile reopened(true);
  reopened.Open(FromUtf8(shrunk));
  EXPECT_EQ(ages(reopened, 14), "90 60 61 57 69 82 89 99 53 ");
}

// An empty row inserted inside a table is a new row of its calculated columns, as Excel fills it:
// each takes its column's formula, a reference outside the table as far from the row as from the
// first data row; a copied row keeps what it copied. Sales's Tax is Excel's "[@Amount]*0.1"; its
// Note column is given "$B2*2" here to show the move of a plain reference.
TEST_F(TableEdits, EmptyRowsInsertedInsideTakeTheCalculatedColumns) {
  using enum TVxlInsertMode;
  const auto rows = [](int32_t first, int32_t last, int32_t lastCol = 1) {
    return TXlsCellRange::Create(first, 1, last, lastCol);
  };
  struct TCase {
    const char* Name;
    std::function<void(TXlsFile&)> Edit;
    const char* Saved;   // openpyxl: the table's ref, C3 and D3 of the package saved
    const char* Binary;  // xlrd: C3 and D3 of the .xls saved
  } cases[] = {
      {"a whole row", [&](TXlsFile& b) { b.InsertAndCopyRange(rows(3, 3), 3, 1, 1, WholeRowsDown, TRangeCopyMode::CopyNone); },
       "A1:D7 =Sales[[#This Row],[Amount]]*0.1 =$B3*2", "5.0 100.0"},
      {"the table's cells of a row",
       [&](TXlsFile& b) { b.InsertAndCopyRange(rows(3, 3, 4), 3, 1, 1, BlockDown, TRangeCopyMode::CopyNone); },
       "A1:D7 =Sales[[#This Row],[Amount]]*0.1 =$B3*2", "5.0 100.0"},
      {"two rows with formats only",
       [&](TXlsFile& b) { b.InsertAndCopyRange(rows(3, 4), 3, 1, 1, WholeRowsDown, TRangeCopyMode::CopyFormatsOnly); },
       "A1:D8 =Sales[[#This Row],[Amount]]*0.1 =$B3*2", "5.0 100.0"},
      {"a copy of a data row",
       [&](TXlsFile& b) { b.InsertAndCopyRange(rows(5, 5), 3, 1, 1, WholeRowsDown, TRangeCopyMode::CopyAll); },
       "A1:D7 =Sales[[#This Row],[Amount]]*0.1 nd", "5.0 nd"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::unique_ptr<TXlsFile> opened = OpenSales();
    TXlsFile& book = *opened;
    book.Workbook().Sheets[0]->Tables[0].Columns[3].CalculatedFormula = u"$B2*2";
    c.Edit(book);
    book.SetCellValue(3, 2, TCellValue::CreateNumber(50), -1);
    book.Recalc(true);
    int32_t xf = 0;
    EXPECT_EQ(CellResultText(book.GetCellValue(3, 3, xf)), "5");
    const auto [package, binary] = SaveBoth(book, "filled");
    EXPECT_EQ(RunPython(package,
                        "import openpyxl\n"
                        "s = openpyxl.load_workbook(sys.argv[1])['Data']\n"
                        "print(s.tables['Sales'].ref, s['C3'].value, s['D3'].value)\n"),
              std::string(c.Saved) + "\n");
    EXPECT_EQ(RunPython(binary,
                        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_name('Data')\n"
                        "print(s.cell(2, 2).value, s.cell(2, 3).value)\n"),
              std::string(c.Binary) + "\n");
    // The engine reads the package's formulas back with the same results.
    TXlsFile reopened(true);
    reopened.Open(FromUtf8(package));
    reopened.Recalc(true);
    EXPECT_EQ(CellResultText(reopened.GetCellValue(3, 3, xf)), "5");
    EXPECT_EQ(CellResultText(reopened.GetCellValue(2, 3, xf)), "1");
  }
}

// Excel 2013's MyTable1 (tdf131424.xlsx): an empty whole row inserted among its data rows gets the
// calculated column Summing's formula, which adds the new row's two cells; the rows below keep
// Excel's results (58, 81, 104 in C4:C6).
TEST_F(TableEdits, AnEmptyRowInsertedInsideARealTable) {
  TXlsFile book(true);
  book.Open(FromUtf8(std::string(VEXILO_FIXTURES_DIR) + "/real/libreoffice/tdf131424.xlsx"));
  book.InsertAndCopyRange(TXlsCellRange::Create(3, 1, 3, 1), 3, 1, 1, TVxlInsertMode::WholeRowsDown,
                          TRangeCopyMode::CopyNone);
  const std::u16string summing =
      u"=MyTable1[[#This Row],[This is the first column]]+MyTable1[[#This Row],[This is the,second column]]";
  int32_t xf = 0;
  EXPECT_EQ(book.GetCellValue(3, 3, xf).AsFormula().Text, summing);
  book.SetCellValue(3, 1, TCellValue::CreateNumber(3), -1);
  book.SetCellValue(3, 2, TCellValue::CreateNumber(4), -1);
  const auto results = [&](TXlsFile& file) {
    file.Recalc(true);
    std::string text;
    for (int32_t row = 2; row <= 6; ++row) text += CellResultText(file.GetCellValue(row, 3, xf)) + " ";
    return text;
  };
  EXPECT_EQ(results(book), "35 7 58 81 104 ");
  const auto [package, binary] = SaveBoth(book, "row");
  EXPECT_EQ(RunPython(package,
                      "import openpyxl\n"
                      "s = openpyxl.load_workbook(sys.argv[1]).active\n"
                      "print(s.tables['MyTable1'].ref, s['C3'].value)\n"),
            "A1:C6 " + ToUtf8(summing) + "\n");
  EXPECT_EQ(RunPython(binary,
                      "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                      "print([s.cell(r, 2).value for r in range(1, 6)])\n"),
            "[35.0, 7.0, 58.0, 81.0, 104.0]\n");
  for (const std::string& path : {package, binary}) {
    TXlsFile reopened(true);
    reopened.Open(FromUtf8(path));
    EXPECT_EQ(results(reopened), "35 7 58 81 104 ") << path;
  }
  TXlsFile binaryBook(true);
  binaryBook.Open(FromUtf8(binary));
  EXPECT_EQ(binaryBook.GetCellValue(3, 3, xf).AsFormula().Text, u"=$A3+$B3");
}

// The model's tables of the sheet agree with its cells: as many columns as the range has, the
// names unique without regard to case and equal to the header cells, a data row at least.
std::string TableDisagreement(TXlsFile& book) {
  const TSheetTableList& tables = book.Workbook().Sheets[0]->Tables;
  for (int32_t i = 0; i < tables.Count(); ++i) {
    const TSheetTable& table = tables[i];
    if (int32_t(table.Columns.size()) != table.Range.ColCount()) return "columns and range differ";
    if (table.DataRowCount() < 1) return "no data row";
    for (int32_t c = 0; c < int32_t(table.Columns.size()); ++c) {
      if (table.ColumnIndex(table.Columns[size_t(c)].Name) != c) return "a name twice";
      int32_t xf = 0;
      const TCellValue header = book.GetCellValueOnSheet(1, table.Range.Top + 1, table.Range.Left + c + 1, xf);
      if (table.HeaderRow && (!header.IsString() || header.Text.Value != table.Columns[size_t(c)].Name))
        return "header cell " + ToUtf8(header.ToString().ToString()) + " names " +
               ToUtf8(table.Columns[size_t(c)].Name);
    }
  }
  return "";
}

// Report!C1:D4 after a full recalculation: each table formula's result beside the same formula's over
// the table's cells as plain ranges.
std::vector<std::string> Pairs(TXlsFile& book) {
  book.Recalc(true);
  std::vector<std::string> pairs;
  int32_t xf = 0;
  for (int32_t row = 1; row <= 4; ++row)
    pairs.push_back(CellResultText(book.GetCellValueOnSheet(2, row, 3, xf)) + " " +
                    CellResultText(book.GetCellValueOnSheet(2, row, 4, xf)));
  return pairs;
}

// Where Sales should stand after an edit that was made, worked out here from the rules Excel's
// tables follow (1-based, header row on top): lines inserted at or before its first line move it,
// after it and up to its last grow it; lines deleted before it move it, inside shrink it (every
// line: it is gone; its totals row: no totals; every data row: one empty one is kept); a move of
// the whole table takes it along. Whether the Amount column is gone too, which leaves every
// reference to it #REF!.
struct TExpectedSales {
  int32_t Top = 1, Left = 1, Bottom = 6, Right = 4;
  bool Totals = true, Gone = false, AmountGone = false;
  int32_t AmountCol = 2;  // where the Amount column stands

  // Lines [at, at + count - 1] inserted (count > 0) or deleted (count < 0) along rows or columns,
  // over the lines across [acrossFirst, acrossLast].
  void Shift(bool byRows, int32_t at, int32_t count, int32_t acrossFirst, int32_t acrossLast) {
    int32_t& first = byRows ? Top : Left;
    int32_t& last = byRows ? Bottom : Right;
    const int32_t crossFirst = byRows ? Left : Top, crossLast = byRows ? Right : Bottom;
    if (Gone || crossLast < acrossFirst || crossFirst > acrossLast || at > last) return;
    if (count > 0) {
      if (!byRows && at <= AmountCol) AmountCol += count;
      if (at <= first) first += count;
      last += count;
      return;
    }
    const int32_t from = at, to = at - count - 1;
    if (from <= first && to >= last) {
      Gone = true;
      return;
    }
    if (!byRows && from <= AmountCol && AmountCol <= to) AmountGone = true;
    if (!byRows && AmountCol > to) AmountCol -= to - from + 1;
    if (byRows && Totals && from <= last && last <= to) Totals = false;
    const int32_t before = std::max(0, std::min(to, first - 1) - from + 1);
    const int32_t inside = std::max(0, std::min(to, last) - std::max(from, first) + 1);
    first -= before;
    last -= before + inside;
    // Every data row went: one empty one stays.
    if (byRows && last - first + 1 - (Totals ? 1 : 0) < 2) last = first + 1 + (Totals ? 1 : 0);
  }
  void Move(const TXlsCellRange& block, int32_t destRow, int32_t destCol) {
    if (Gone || block.Top > Top || block.Bottom < Bottom || block.Left > Left || block.Right < Right) return;
    const int32_t rows = destRow - block.Top, cols = destCol - block.Left;
    Top += rows, Bottom += rows, Left += cols, Right += cols, AmountCol += cols;
  }
  std::string Text() const {
    return Gone ? "none"
                : std::to_string(Top) + " " + std::to_string(Left) + " " + std::to_string(Bottom) + " " +
                      std::to_string(Right) + "\n";
  }
};

// The tables of every sheet of the workbook.
size_t TableCount(TXlsFile& book) {
  size_t count = 0;
  for (int32_t s = 0; s < book.Workbook().SheetCount(); ++s) count += size_t(book.Workbook().Sheets[s]->Tables.Count());
  return count;
}

// The table Sales as the model holds it, in TExpectedSales's terms.
std::string ModelSales(TXlsFile& book) {
  const TSheetTable* table = book.Workbook().Sheets[0]->Tables.Find(u"Sales");
  if (table == nullptr) return "none";
  const TXlsCellRange& range = table->Range;
  return std::to_string(range.Top + 1) + " " + std::to_string(range.Left + 1) + " " + std::to_string(range.Bottom + 1) +
         " " + std::to_string(range.Right + 1) + "\n";
}

// What a refused edit must leave as it was: the cells of the sheet's first rows and columns (values and
// formula texts) and the tables with their columns and calculated formulas.
std::string SheetState(TXlsFile& book) {
  std::string state;
  int32_t xf = 0;
  for (int32_t row = 1; row <= 24; ++row)
    for (int32_t col = 1; col <= 14; ++col) {
      const TCellValue value = book.GetCellValueOnSheet(1, row, col, xf);
      state += value.IsFormula() ? ToUtf8(value.AsFormula().Text) : ToUtf8(value.ToString().ToString());
      state += col < 14 ? "|" : "\n";
    }
  const TSheetTableList& tables = book.Workbook().Sheets[0]->Tables;
  for (int32_t i = 0; i < tables.Count(); ++i) {
    state += ToUtf8(tables[i].DisplayName) + " " + std::to_string(tables[i].Range.Top) + " " +
             std::to_string(tables[i].Range.Left) + " " + std::to_string(tables[i].Range.Bottom) + " " +
             std::to_string(tables[i].Range.Right) + ":";
    for (const TSheetTableColumn& column : tables[i].Columns)
      state += " " + ToUtf8(column.Name) + "=" + ToUtf8(column.CalculatedFormula);
    state += "\n";
  }
  return state;
}

// The formulas over Sales's data rows against what the expected table gives: Report!A1's
// SUM(Sales[Amount]) is the sum of the Amount cells of its data rows (#REF! once the column or the
// table is gone), and each Tax cell that computes "[@Amount]*0.1" gives a tenth of its row's Amount.
std::string DataRowDisagreement(TXlsFile& book, const TExpectedSales& sales) {
  book.Recalc(true);
  int32_t xf = 0;
  const TCellValue sum = book.GetCellValueOnSheet(2, 1, 1, xf);
  if (sales.Gone || sales.AmountGone)
    return CellResultText(sum) == "#REF!" ? "" : "Report!A1 gives " + CellResultText(sum) + ", not #REF!";
  const int32_t lastData = sales.Bottom - (sales.Totals ? 1 : 0);
  double expected = 0;
  for (int32_t row = sales.Top + 1; row <= lastData; ++row) {
    // An Amount is a number, a formula's number, or nothing; a text makes the Tax #VALUE!.
    const TCellValue amount = book.GetCellValueOnSheet(1, row, sales.AmountCol, xf);
    const bool text = amount.IsString() && !amount.ToString().ToString().empty();
    const double number = amount.IsNumber()                                                        ? amount.AsNumber()
                          : amount.IsFormula() && amount.Result.Kind == TFormulaValueKind::Number ? amount.Result.Number
                                                                                                   : 0;
    expected += number;
    for (int32_t col = sales.Left; col <= sales.Right; ++col) {
      const TCellValue tax = book.GetCellValueOnSheet(1, row, col, xf);
      if (!tax.IsFormula() || ToUtf8(tax.AsFormula().Text).find("[#This Row],[Amount]]*0.1") == std::string::npos)
        continue;
      const bool right = text ? CellResultText(tax) == "#VALUE!"
                              : tax.Result.Kind == TFormulaValueKind::Number && tax.Result.Number == number * 0.1;
      if (!right) return "row " + std::to_string(row) + ": " + CellResultText(tax) + " for an Amount of " + std::to_string(number);
    }
  }
  if (sum.Result.Kind == TFormulaValueKind::Number && sum.Result.Number == expected) return "";
  return "Report!A1 gives " + CellResultText(sum) + ", the data rows sum to " + std::to_string(expected);
}

// Random block operations through and around the table (a fixed seed: the run is the same each
// time). After each, made or refused, the table agrees with its cells, every table formula gives
// what the same formula over plain ranges gives, and now and then both saves open again with the
// same results; at the end the saves are read by openpyxl and xlrd.
TEST_F(TableEdits, RandomEditsKeepTablesAndTheirFormulasTrue) {
  using enum TVxlInsertMode;
  const std::unique_ptr<TXlsFile> opened = OpenSales();
  TXlsFile& book = *opened;
  std::mt19937 random(98);
  const auto pick = [&](int32_t first, int32_t last) {
    return std::uniform_int_distribution<int32_t>(first, last)(random);
  };
  int32_t made = 0;
  TExpectedSales sales;
  constexpr int32_t kEveryLine = 1 << 20;  // whole rows or columns reach across every line
  for (int32_t step = 0; step < 60; ++step) {
    book.SetActiveSheet(1);
    const int32_t row = pick(1, 9), col = pick(1, 6), size = pick(1, 2);
    const TXlsCellRange rows = TXlsCellRange::Create(row, 1, row + size - 1, 1);
    const TXlsCellRange cols = TXlsCellRange::Create(1, col, 1, col + size - 1);
    const TXlsCellRange block = TXlsCellRange::Create(row, col, row + size - 1, col + pick(0, 3));
    const TVxlInsertMode down = pick(0, 1) ? BlockDown : BlockRight;
    const int32_t destRow = pick(1, 12), destCol = pick(1, 8);
    const struct {
      const char* Name;
      std::function<void()> Edit;
    } edits[] = {
        {"rows inserted", [&] { book.InsertAndCopyRange(rows, row, 1, 1, WholeRowsDown, TRangeCopyMode::CopyNone); }},
        {"rows copied", [&] { book.InsertAndCopyRange(rows, destRow, 1, 1, WholeRowsDown, TRangeCopyMode::CopyAll); }},
        {"rows deleted", [&] { book.DeleteRange(rows, WholeRowsDown); }},
        {"columns inserted", [&] { book.InsertAndCopyRange(cols, 1, col, 1, WholeColsRight, TRangeCopyMode::CopyNone); }},
        {"columns deleted", [&] { book.DeleteRange(cols, WholeColsRight); }},
        {"cells inserted", [&] { book.InsertAndCopyRange(block, row, col, 1, down, TRangeCopyMode::CopyNone); }},
        {"cells deleted", [&] { book.DeleteRange(block, down); }},
        {"cells moved", [&] { book.MoveRange(block, destRow, destCol, NoneDown); }},
        {"a header typed", [&] { book.SetCellValue(row % 3 + 1, col, TCellValue::CreateString(u"Amount"), -1); }},
    };
    const int32_t kind = pick(0, int32_t(std::size(edits)) - 1);
    const auto& edit = edits[kind];
    const std::string what = edit.Name;
    const std::string before = SheetState(book);
    const int32_t error = testing::ErrorOf(edit.Edit);
    SCOPED_TRACE("step " + std::to_string(step) + ": " + what + " at R" + std::to_string(row) + "C" +
                 std::to_string(col));
    // Made, or refused before anything changed: 68 for a table cut, 43 and 44 for copies laid inside
    // the rows or columns they copy.
    ASSERT_TRUE(error == -1 || error == 68 || error == 43 || error == 44) << error;
    made += error == -1;
    if (error != -1) {
      ASSERT_EQ(SheetState(book), before);
    }
    const bool inDown = down == BlockDown;
    const int32_t blockRows = block.RowCount(), blockCols = block.ColCount();
    if (error == -1) switch (kind) {
        case 0: sales.Shift(true, row, size, 1, kEveryLine); break;
        case 1: sales.Shift(true, destRow, size, 1, kEveryLine); break;
        case 2: sales.Shift(true, row, -size, 1, kEveryLine); break;
        case 3: sales.Shift(false, col, size, 1, kEveryLine); break;
        case 4: sales.Shift(false, col, -size, 1, kEveryLine); break;
        case 5:
          if (inDown) sales.Shift(true, row, blockRows, block.Left, block.Right);
          else sales.Shift(false, col, blockCols, block.Top, block.Bottom);
          break;
        case 6:
          if (inDown) sales.Shift(true, row, -blockRows, block.Left, block.Right);
          else sales.Shift(false, col, -blockCols, block.Top, block.Bottom);
          break;
        case 7: sales.Move(block, destRow, destCol); break;
        default: break;
      }
    ASSERT_EQ(ModelSales(book), sales.Text());
    ASSERT_EQ(DataRowDisagreement(book, sales), "");
    ASSERT_EQ(TableDisagreement(book), "");
    const std::vector<std::string> pairs = Pairs(book);
    for (const std::string& pair : pairs) {
      const size_t space = pair.find(' ');
      ASSERT_EQ(pair.substr(0, space), pair.substr(space + 1)) << pair;
    }
    if (step % 10 != 9) continue;
    for (const TFileFormats format : {TFileFormats::Xlsx, TFileFormats::Xls}) {
      TMemoryStream saved;
      // Every table of the workbook is in the file saved, but those the save reported it left out.
      const std::vector<std::string> leftOut = testing::ReportsDuring(
          [&] { book.SaveStream(saved, format); },
          [](const TVexiloErrorInfo& info) {
            // A table of a package with no form in a .xls; one written without some of its parts is kept.
            const bool whole = dynamic_cast<const TTableLeftOut*>(&info) != nullptr &&
                               dynamic_cast<const TTablePartsLeftOut*>(&info) == nullptr;
            return whole ? std::string("left out") : std::string();
          });
      saved.SetPosition(0);
      TXlsFile again(true);
      again.OpenStream(saved, format);
      EXPECT_EQ(Pairs(again), pairs) << (format == TFileFormats::Xls ? "xls" : "xlsx");
      EXPECT_EQ(TableCount(again) + std::count(leftOut.begin(), leftOut.end(), "left out"), TableCount(book))
          << (format == TFileFormats::Xls ? "xls" : "xlsx");
    }
  }
  EXPECT_GT(made, 30);
  const std::string package = folder_.File("random.xlsx"), binary = folder_.File("random.xls");
  book.Save(FromUtf8(package));
  book.Save(FromUtf8(binary));
  EXPECT_EQ(Testing::PackageProblems(package), "");
  // openpyxl reads the table where the edits should have left it.
  const std::string ranges = sales.Gone ? "" : sales.Text();
  EXPECT_EQ(RunPython(package,
                      "import openpyxl\n"
                      "s = openpyxl.load_workbook(sys.argv[1])['Data']\n"
                      "for t in s.tables.values():\n"
                      "    r = openpyxl.worksheet.cell_range.CellRange(t.ref)\n"
                      "    print(r.min_row, r.min_col, r.max_row, r.max_col)\n"),
            ranges);
  // xlrd reads the same results for the table formulas as for those over plain ranges.
  const auto column = [&](int32_t col) {
    return RunPython(binary,
                     "s = xlrd.open_workbook(sys.argv[1]).sheet_by_name('Report')\n"
                     "print([s.cell(r, " +
                         std::to_string(col) + ").value for r in range(4)])\n");
  };
  EXPECT_EQ(column(2), column(3));
}

}  // namespace
}  // namespace Vexilo
