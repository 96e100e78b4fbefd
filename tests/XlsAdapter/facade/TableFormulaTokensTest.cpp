// A package's formula that names a table holds its references as tokens, beside the plain references
// it holds: a sheet renamed, a sheet deleted and rows inserted change its other references as they
// change any formula's, while its table references keep finding their table; a column renamed and a
// sheet copied change the table references themselves. The workbook shows the
// texts and results Excel gives, the package save writes those texts (openpyxl reads them) and the
// .xls save the results (xlrd reads them).

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/workbook/ExcelFile.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using testing::FormulaCell;
using testing::InlineTextCell;
using testing::NumberCell;
using testing::RunPython;
using testing::TTempFolder;

// Sheet "Data" holds the table Sales on B2:D4 (Qty 1 and 2, Price 10 and 30), F1 = 5 and in F3
// SUM(Sales[Price])+Report!F1; sheet "Report" holds F1 = 7 and in A1 SUM(Sales[Qty])+Data!F1. The
// stored results are Excel's.
std::string SheetsAndTablePackage(const std::string& path) {
  const std::string data =
      "<sheetData><row r=\"1\">" + NumberCell("F1", "5") + "</row><row r=\"2\">" + InlineTextCell("B2", "Item") +
      InlineTextCell("C2", "Qty") + InlineTextCell("D2", "Price") + "</row><row r=\"3\">" + InlineTextCell("B3", "a") +
      NumberCell("C3", "1") + NumberCell("D3", "10") + FormulaCell("F3", "SUM(Sales[Price])+Report!F1", "47") +
      "</row><row r=\"4\">" + InlineTextCell("B4", "c") + NumberCell("C4", "2") + NumberCell("D4", "30") +
      "</row></sheetData><tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>";
  const std::string table =
      "<table xmlns=\"" + testing::kMainNs +
      "\" id=\"1\" name=\"Sales\" displayName=\"Sales\" ref=\"B2:D4\" totalsRowShown=\"0\">"
      "<autoFilter ref=\"B2:D4\"/><tableColumns count=\"3\"><tableColumn id=\"1\" name=\"Item\"/>"
      "<tableColumn id=\"2\" name=\"Qty\"/><tableColumn id=\"3\" name=\"Price\"/></tableColumns>"
      "<tableStyleInfo name=\"TableStyleMedium2\" showFirstColumn=\"0\" showLastColumn=\"0\" "
      "showRowStripes=\"1\" showColumnStripes=\"0\"/></table>";
  const std::string report = "<worksheet xmlns=\"" + testing::kMainNs + "\"><sheetData><row r=\"1\">" +
                             FormulaCell("A1", "SUM(Sales[Qty])+Data!F1", "8") + NumberCell("F1", "7") +
                             "</row></sheetData></worksheet>";
  std::map<std::string, std::string> entries = testing::SheetPackage(
      data, "<Relationship Id=\"rId1\" Type=\"" + testing::kRelTypes + "table\" Target=\"../tables/table1.xml\"/>",
      {{"xl/tables/table1.xml", table}, {"xl/worksheets/sheet2.xml", report}},
      "<Override PartName=\"/xl/tables/table1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet2.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>");
  const std::string r = testing::kRelTypes.substr(0, testing::kRelTypes.size() - 1);
  entries["xl/workbook.xml"] = "<workbook xmlns=\"" + testing::kMainNs + "\" xmlns:r=\"" + r +
                               "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>"
                               "<sheet name=\"Report\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>";
  entries["xl/_rels/workbook.xml.rels"] =
      "<Relationships xmlns=\"" + testing::kRelsNs + "\"><Relationship Id=\"rId1\" Type=\"" + testing::kRelTypes +
      "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + testing::kRelTypes +
      "worksheet\" Target=\"worksheets/sheet2.xml\"/></Relationships>";
  const TBytes bytes = testing::ZipOf(entries);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// A formula's result: the number as Python prints a float, or the error's text.
std::string PythonResultText(const TCellValue& value) {
  const TSingleFormulaValue& result = value.Result;
  if (result.Kind == TFormulaValueKind::Error) return ToUtf8(ErrorCodeText(int32_t(result.Number)));
  return std::to_string(int(result.Number)) + ".0";
}

// One formula cell after the edit: its sheet (by name, after the edit), 1-based row and column,
// the text and result Excel gives it.
struct TFormulaAfter {
  const char* Sheet;
  int32_t Row, Col;
  const char* Text;
  const char* Result;
};

struct TSheetEditCase {
  const char* Name;
  std::function<void(TXlsFile&)> Edit;
  std::vector<TFormulaAfter> Formulas;
};

class TableFormulaTokens : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeEngine(); }
  // Opens the package anew for each case, makes its edit and checks each formula's text and result
  // in the workbook, its text in the package saved (openpyxl) and its result in the .xls (xlrd).
  void CheckEdits(std::span<const TSheetEditCase> cases) {
    for (const TSheetEditCase& c : cases) {
      SCOPED_TRACE(c.Name);
      TXlsFile book(true);
      book.Open(FromUtf8(SheetsAndTablePackage(folder_.File("sheets.xlsx"))));
      c.Edit(book);
      book.RecalcForced();
      // The cells as Python names them for openpyxl and for xlrd, the texts and results expected.
      std::string texts, results, cells, places;
      for (const TFormulaAfter& f : c.Formulas) {
        int32_t xf = 0;
        book.SetActiveSheetByName(FromUtf8(f.Sheet));
        const TCellValue value = book.GetCellValue(f.Row, f.Col, xf);
        ASSERT_TRUE(value.IsFormula()) << f.Sheet << " " << f.Row << " " << f.Col;
        EXPECT_EQ(ToUtf8(value.AsFormula().Text), f.Text);
        EXPECT_EQ(PythonResultText(value), f.Result);
        const std::string place = "'" + std::string(f.Sheet) + "', " + std::to_string(f.Row) + ", " + std::to_string(f.Col);
        cells += "b[" + place.substr(0, place.find(',')) + "].cell(" + place.substr(place.find(',') + 2) + "), ";
        places += "(" + place + "), ";
        texts += std::string(texts.empty() ? "" : " ") + f.Text;
        const bool error = f.Result[0] == '#';
        results += std::string(results.empty() ? "" : " ") + (error ? "(5, 23)" : "(2, " + std::string(f.Result) + ")");
      }
      const std::string package = folder_.File("edited.xlsx"), binary = folder_.File("edited.xls");
      book.Save(FromUtf8(package));
      book.Save(FromUtf8(binary));
      EXPECT_EQ(RunPython(package, "import openpyxl\nb = openpyxl.load_workbook(sys.argv[1])\n"
                                   "print(' '.join(c.value for c in [" + cells + "]))\n"),
                texts + "\n");
      EXPECT_EQ(RunPython(binary, "b = xlrd.open_workbook(sys.argv[1])\n"
                                  "def at(name, r, c):\n"
                                  "  x = b.sheet_by_name(name).cell(r - 1, c - 1)\n"
                                  "  return '(%d, %s)' % (x.ctype, x.value)\n"
                                  "print(' '.join(at(*p) for p in [" + places + "]))\n"),
                results + "\n");
    }
  }
  TTempFolder folder_;
};

// The texts Excel gives: a renamed sheet's name in the references through it, "#REF!F1" for a
// reference whose sheet was deleted (whose result is #REF!), a row inserted above moving both the
// table and the cell a formula reads beside it.
TEST_F(TableFormulaTokens, PlainReferencesBesideTableReferencesFollowTheSheets) {
  const TSheetEditCase cases[] = {
      {"Data renamed",
       [](TXlsFile& b) {
         b.SetActiveSheet(1);
         b.SetActiveSheetName(u"Figures");
       },
       {{"Figures", 3, 6, "=SUM(Sales[Price])+Report!F1", "47.0"},
        {"Report", 1, 1, "=SUM(Sales[Qty])+Figures!F1", "8.0"}}},
      {"Report renamed",
       [](TXlsFile& b) {
         b.SetActiveSheet(2);
         b.SetActiveSheetName(u"Summary Sheet");
       },
       {{"Data", 3, 6, "=SUM(Sales[Price])+'Summary Sheet'!F1", "47.0"},
        {"Summary Sheet", 1, 1, "=SUM(Sales[Qty])+Data!F1", "8.0"}}},
      {"Report deleted",
       [](TXlsFile& b) {
         b.SetActiveSheet(2);
         b.DeleteSheet(1);
       },
       {{"Data", 3, 6, "=SUM(Sales[Price])+#REF!F1", "#REF!"}}},
      {"a row inserted above Data's cells",
       [](TXlsFile& b) {
         b.SetActiveSheet(1);
         b.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 1, 1, TVxlInsertMode::WholeRowsDown,
                              TRangeCopyMode::CopyNone);
       },
       {{"Data", 4, 6, "=SUM(Sales[Price])+Report!F1", "47.0"}, {"Report", 1, 1, "=SUM(Sales[Qty])+Data!F2", "8.0"}}},
  };
  CheckEdits(cases);
}

// The edits of the table change the references held as tokens: a header given another text renames
// its column in every reference to it, and a copy of the sheet names the copy of its table (the
// first free "Sales3", as Excel names it) in the copy's formulas, the original's left as they were.
TEST_F(TableFormulaTokens, TableEditsChangeTheReferencesHeldAsTokens) {
  const TSheetEditCase cases[] = {
      {"Qty renamed through its header",
       [](TXlsFile& b) {
         b.SetActiveSheet(1);
         b.SetCellValue(2, 3, TCellValue::CreateString(u"Count"), -1);
       },
       {{"Data", 3, 6, "=SUM(Sales[Price])+Report!F1", "47.0"}, {"Report", 1, 1, "=SUM(Sales[Count])+Data!F1", "8.0"}}},
      {"Data copied inside its workbook", [](TXlsFile& b) { b.InsertAndCopySheets(1, 3, 1); },
       {{"Sheet3", 3, 6, "=SUM(Sales3[Price])+Report!F1", "47.0"},
        {"Data", 3, 6, "=SUM(Sales[Price])+Report!F1", "47.0"},
        {"Report", 1, 1, "=SUM(Sales[Qty])+Data!F1", "8.0"}}},
  };
  CheckEdits(cases);
}

}  // namespace
}  // namespace Vexilo
