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
#include "support/XlsRecordsScript.h"

namespace Vexilo {
namespace {

using testing::FormulaCell;
using testing::InlineTextCell;
using testing::NumberCell;
using testing::RunPython;
using testing::TTempFolder;

// Report!A2:A7 as the sheet's XML holds them, with Excel's results: the table named alone (its
// data rows), a column of it, and a table the workbook never had (#REF! in Excel).
struct TStoredFormula {
  const char* Text;
  const char* Result;
};
const TStoredFormula kReportFormulas[] = {
    {"ROWS(Sales)", "2"},        {"COLUMNS(Sales)", "3"},  {"VLOOKUP(\"c\",Sales,2,FALSE)", "2"},
    {"COUNTA(Sales[Item])", "2"}, {"SUM(Sales[Qty])", "3"}, {"Nosuch[Qty]", "#REF!"},
};

// Sheet "Data" holds the table Sales on B2:D4 (Item a and c, Qty 1 and 2, Price 10 and 30), F1 = 5
// and in F3 SUM(Sales[Price])+Report!F1; sheet "Report" holds F1 = 7, in A1 SUM(Sales[Qty])+Data!F1
// and in A2:A7 kReportFormulas. The stored results are Excel's.
std::string SheetsAndTablePackage(const std::string& path, const std::string& dataAfterCells = "") {
  const std::string data =
      "<sheetData><row r=\"1\">" + NumberCell("F1", "5") + "</row><row r=\"2\">" + InlineTextCell("B2", "Item") +
      InlineTextCell("C2", "Qty") + InlineTextCell("D2", "Price") + "</row><row r=\"3\">" + InlineTextCell("B3", "a") +
      NumberCell("C3", "1") + NumberCell("D3", "10") + FormulaCell("F3", "SUM(Sales[Price])+Report!F1", "47") +
      "</row><row r=\"4\">" + InlineTextCell("B4", "c") + NumberCell("C4", "2") + NumberCell("D4", "30") +
      "</row></sheetData>" + dataAfterCells + "<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>";
  const std::string table =
      "<table xmlns=\"" + testing::kMainNs +
      "\" id=\"1\" name=\"Sales\" displayName=\"Sales\" ref=\"B2:D4\" totalsRowShown=\"0\">"
      "<autoFilter ref=\"B2:D4\"/><tableColumns count=\"3\"><tableColumn id=\"1\" name=\"Item\"/>"
      "<tableColumn id=\"2\" name=\"Qty\"/><tableColumn id=\"3\" name=\"Price\"/></tableColumns>"
      "<tableStyleInfo name=\"TableStyleMedium2\" showFirstColumn=\"0\" showLastColumn=\"0\" "
      "showRowStripes=\"1\" showColumnStripes=\"0\"/></table>";
  std::string report = "<worksheet xmlns=\"" + testing::kMainNs + "\"><sheetData><row r=\"1\">" +
                       FormulaCell("A1", "SUM(Sales[Qty])+Data!F1", "8") + NumberCell("F1", "7") + "</row>";
  for (size_t i = 0; i < std::size(kReportFormulas); ++i) {
    const TStoredFormula& f = kReportFormulas[i];
    const std::string cell = "A" + std::to_string(i + 2);
    report += "<row r=\"" + std::to_string(i + 2) + "\">" +
              (f.Result[0] == '#' ? "<c r=\"" + cell + "\" t=\"e\"><f>" + f.Text + "</f><v>" + f.Result + "</v></c>"
                                  : FormulaCell(cell, f.Text, f.Result)) +
              "</row>";
  }
  report += "</sheetData></worksheet>";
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
  // When given, the operands the .xls save's FORMULA record of the cell holds, as XlsOperandsScript
  // names them.
  const char* BinaryOperands = nullptr;
};

// A script printing, for each (sheet name, row, column) of `cells`, the operand tokens of the saved
// .xls's FORMULA record of the cell: "#REF!" for a reference error or the #REF! error, "#N/A" and the
// other errors by their codes, "area3d" and "ref3d" for references to another sheet, "area" and "ref"
// for those to its own, "name"; constants and functions are left out. "-" for none.
std::string XlsOperandsScript(const std::string& cells) {
  return testing::kXlsRecordsImport +
         "names = xlrd.open_workbook(sys.argv[1], on_demand=True).sheet_names()\n"
         "recs = xls.records(sys.argv[1])\n"
         "sizes = {0x21: 2, 0x22: 3, 0x23: 4, 0x24: 4, 0x25: 8, 0x2A: 4, 0x2B: 8, 0x2C: 4, 0x2D: 8, 0x39: 6,\n"
         "         0x3A: 6, 0x3B: 10, 0x3C: 6, 0x3D: 10, 0x01: 4, 0x02: 4, 0x1C: 1, 0x1D: 1, 0x1E: 2, 0x1F: 8}\n"
         "kinds = {0x23: 'name', 0x24: 'ref', 0x25: 'area', 0x2A: '#REF!', 0x2B: '#REF!', 0x2C: 'ref', 0x2D: 'area',\n"
         "         0x3A: 'ref3d', 0x3B: 'area3d', 0x3C: '#REF!', 0x3D: '#REF!'}\n"
         "errors = {0x17: '#REF!', 0x2A: '#N/A', 0x07: '#DIV/0!', 0x0F: '#VALUE!', 0x1D: '#NAME?'}\n"
         "def operands(rgce):\n"
         "  out, p = [], 0\n"
         "  while p < len(rgce):\n"
         "    t = rgce[p]\n"
         "    base = (t & 0x1F) | 0x20 if t >= 0x20 else t\n"
         "    p += 1\n"
         "    if t == 0x17:\n"
         "      p += 2 + rgce[p] * (2 if rgce[p + 1] & 1 else 1)\n"
         "      continue\n"
         "    if t == 0x19:\n"
         "      p += 3 + (2 * (struct.unpack_from('<H', rgce, p + 1)[0] + 1) if rgce[p] & 0x04 else 0)\n"
         "      continue\n"
         "    if t == 0x1C:\n"
         "      out.append(errors.get(rgce[p], str(rgce[p])))\n"
         "    elif base in kinds:\n"
         "      out.append(kinds[base])\n"
         "    p += sizes.get(base, 0)\n"
         "  return ','.join(out) or '-'\n"
         "def at(name, r, c):\n"
         "  s = names.index(name) + 1\n"
         "  for x in recs:\n"
         "    if x.sheet == s and x.id == 0x06 and struct.unpack_from('<HH', x.body) == (r - 1, c - 1):\n"
         "      return operands(x.body[22:22 + struct.unpack_from('<H', x.body, 20)[0]])\n"
         "  return 'none'\n"
         "print(' '.join(at(*p) for p in [" + cells + "]))\n";
}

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
      std::string texts, results, cells, places, operands, operandPlaces;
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
        if (f.BinaryOperands != nullptr) {
          operands += std::string(operands.empty() ? "" : " ") + f.BinaryOperands;
          operandPlaces += "(" + place + "), ";
        }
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
      if (!operands.empty()) {
        EXPECT_EQ(RunPython(binary, XlsOperandsScript(operandPlaces)), operands + "\n");
      }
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

// The conditional format a package sheet keeps as its XML goes with a copy of the sheet: a reference
// through the sheet copied names the copy there, one through a sheet of the same name in another book
// ("[1]Data!$A$1") stays as it is; the original's stay too.
TEST_F(TableFormulaTokens, ACopiedSheetsKeptFormulasNameTheCopyButNotAnotherBooksSheet) {
  TXlsFile book(true);
  book.Open(FromUtf8(SheetsAndTablePackage(
      folder_.File("sheets.xlsx"),
      "<conditionalFormatting sqref=\"C3:C4\"><cfRule type=\"expression\" priority=\"1\">"
      "<formula>Data!$F$1+[1]Data!$A$1&gt;0</formula></cfRule></conditionalFormatting>")));
  book.InsertAndCopySheets(1, 3, 1);
  const std::string package = folder_.File("copied.xlsx");
  book.Save(FromUtf8(package));
  EXPECT_EQ(RunPython(package, "import openpyxl\nb = openpyxl.load_workbook(sys.argv[1])\n"
                               "for name in ('Data', 'Sheet3'):\n"
                               "  print(name, [f for c in b[name].conditional_formatting for r in c.rules for f in r.formula])\n"),
            "Data ['Data!$F$1+[1]Data!$A$1>0']\nSheet3 ['Sheet3!$F$1+[1]Data!$A$1>0']\n");
}

// A table gone (with its sheet, its rows or its columns) leaves every reference to it #REF!, its name
// alone included, as Excel writes them: in the workbook, in the package's texts and in the .xls
// records, where each is a #REF! operand (never the #N/A error); COUNTA counts that one error value.
// A column gone leaves the references to it #REF!, the rest reading the table as it is now. A table
// the workbook never had stays #REF!, written as #REF! in the .xls.
TEST_F(TableFormulaTokens, ADeletedTableOrColumnMakesItsReferencesREF) {
  const std::vector<TFormulaAfter> gone = {
      {"Report", 2, 1, "=ROWS(#REF!)", "#REF!", "#REF!"},
      {"Report", 3, 1, "=COLUMNS(#REF!)", "#REF!", "#REF!"},
      {"Report", 4, 1, "=VLOOKUP(\"c\",#REF!,2,FALSE)", "#REF!", "#REF!"},
      {"Report", 5, 1, "=COUNTA(#REF!)", "1.0", "#REF!"},
      {"Report", 6, 1, "=SUM(#REF!)", "#REF!", "#REF!"},
      {"Report", 7, 1, "=Nosuch[Qty]", "#REF!", "#REF!"},
  };
  const TSheetEditCase cases[] = {
      {"Data deleted",
       [](TXlsFile& b) {
         b.SetActiveSheet(1);
         b.DeleteSheet(1);
       },
       gone},
      {"the table's rows deleted",
       [](TXlsFile& b) {
         b.SetActiveSheet(1);
         b.DeleteRange(TXlsCellRange::Create(2, 1, 4, 1), TVxlInsertMode::WholeRowsDown);
       },
       gone},
      {"the table's columns deleted",
       [](TXlsFile& b) {
         b.SetActiveSheet(1);
         b.DeleteRange(TXlsCellRange::Create(1, 2, 1, 4), TVxlInsertMode::WholeColsRight);
       },
       gone},
      // The lookup's second column is Price now.
      {"the Qty column deleted",
       [](TXlsFile& b) {
         b.SetActiveSheet(1);
         b.DeleteRange(TXlsCellRange::Create(1, 3, 1, 3), TVxlInsertMode::WholeColsRight);
       },
       {{"Report", 2, 1, "=ROWS(Sales)", "2.0", "area3d"},
        {"Report", 3, 1, "=COLUMNS(Sales)", "2.0", "area3d"},
        {"Report", 4, 1, "=VLOOKUP(\"c\",Sales,2,FALSE)", "30.0", "area3d"},
        {"Report", 5, 1, "=COUNTA(Sales[Item])", "2.0", "area3d"},
        {"Report", 6, 1, "=SUM(#REF!)", "#REF!", "#REF!"},
        {"Report", 1, 1, "=SUM(#REF!)+Data!E1", "#REF!", "#REF!,ref3d"},
        {"Report", 7, 1, "=Nosuch[Qty]", "#REF!", "#REF!"}}},
  };
  CheckEdits(cases);
}

}  // namespace
}  // namespace Vexilo
