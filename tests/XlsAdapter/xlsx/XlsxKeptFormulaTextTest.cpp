// Formulas of a package that the formula parser cannot read (table references, a function called
// with more arguments than it takes, a bracket the parser reads as an unterminated book name): the
// package opens, each such formula keeps its text and shows its stored result, recalculation gives
// the formulas naming a table the same results over the table's cells and keeps the others' results,
// listing them as unsupported, an .xlsx save writes the text back unchanged (openpyxl reads it with
// its cached value) and an .xls save keeps the stored results (xlrd).

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/UnsupportedFormulaList.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using testing::kMainNs;
using testing::kRelsNs;
using testing::kRelTypes;

const std::string kRelationshipsNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string FormulaCell(const std::string& ref, const std::string& formula, const std::string& value,
                        const std::string& fAttributes = "") {
  return "<c r=\"" + ref + "\"><f" + fAttributes + ">" + formula + "</f><v>" + value + "</v></c>";
}

// A sheet with a table "Table6" over A1:B5 (a totals row in row 5) and, as a current program writes
// them, formulas with table references, a name over the table, a call of FLOOR with three
// arguments and a dependent whose stored result is stale (C7 reads A5).
TBytes TableFormulaPackage() {
  const std::string sheet =
      "<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelationshipsNs + "\"><sheetData>"
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Sales</t></is></c>"
      "<c r=\"B1\" t=\"inlineStr\"><is><t>Double</t></is></c></row>"
      "<row r=\"2\"><c r=\"A2\"><v>100</v></c>" + FormulaCell("B2", "Table6[[#This Row],[Sales]]*2", "200") + "</row>"
      "<row r=\"3\"><c r=\"A3\"><v>200</v></c>" + FormulaCell("B3", "Table6[[#This Row],[Sales]]*2", "400") + "</row>"
      "<row r=\"4\"><c r=\"A4\"><v>300</v></c>" + FormulaCell("B4", "Table6[[#This Row],[Sales]]*2", "600") + "</row>"
      "<row r=\"5\">" + FormulaCell("A5", "SUBTOTAL(109,[Sales])", "600") +
      FormulaCell("B5", "SUBTOTAL(109,Table6[Double])", "1200") + "</row>"
      "<row r=\"7\">" + FormulaCell("A7", "SUM(TotalSales)", "600") + FormulaCell("B7", "FLOOR(A2,1,1)", "100") +
      FormulaCell("C7", "A5+1", "0") + FormulaCell("D7", "SUM(Table6[Sales]*2)", "1200", " t=\"array\" ref=\"D7\"") +
      "</row></sheetData><tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts></worksheet>";
  const std::string table =
      "<table xmlns=\"" + kMainNs + "\" id=\"1\" name=\"Table6\" displayName=\"Table6\" ref=\"A1:B5\" "
      "totalsRowCount=\"1\"><autoFilter ref=\"A1:B4\"/><tableColumns count=\"2\">"
      "<tableColumn id=\"1\" name=\"Sales\" totalsRowFunction=\"sum\"/>"
      "<tableColumn id=\"2\" name=\"Double\" totalsRowFunction=\"sum\"><calculatedColumnFormula>"
      "Table6[[#This Row],[Sales]]*2</calculatedColumnFormula></tableColumn></tableColumns>"
      "<tableStyleInfo name=\"TableStyleMedium2\" showFirstColumn=\"0\" showLastColumn=\"0\" showRowStripes=\"1\" "
      "showColumnStripes=\"0\"/></table>";
  const std::string contentTypes =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
      "<Override PartName=\"/xl/tables/table1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml\"/></Types>";
  return testing::ZipOf({
      {"[Content_Types].xml", contentTypes},
      {"_rels/.rels", "<Relationships xmlns=\"" + kRelsNs + "\"><Relationship Id=\"rId1\" Type=\"" + kRelTypes +
                          "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelationshipsNs +
                              "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets><definedNames>"
                              "<definedName name=\"TotalSales\">Table6[Sales]</definedName></definedNames></workbook>"},
      {"xl/_rels/workbook.xml.rels", "<Relationships xmlns=\"" + kRelsNs + "\"><Relationship Id=\"rId1\" Type=\"" +
                                         kRelTypes + "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml", sheet},
      {"xl/worksheets/_rels/sheet1.xml.rels", "<Relationships xmlns=\"" + kRelsNs + "\"><Relationship Id=\"rId1\" "
                                                  "Type=\"" + kRelTypes + "table\" Target=\"../tables/table1.xml\"/>"
                                                  "</Relationships>"},
      {"xl/tables/table1.xml", table},
  });
}

struct TKeptCase {
  int32_t Row;
  int32_t Col;
  const char16_t* Text;  // as the cell shows its formula
  double Result;         // the stored result
};

const TKeptCase kKeptFormulas[] = {
    {2, 2, u"=Table6[[#This Row],[Sales]]*2", 200},
    {4, 2, u"=Table6[[#This Row],[Sales]]*2", 600},
    {5, 1, u"=SUBTOTAL(109,[Sales])", 600},  // the parser took "[Sales]" for an unterminated book name
    {5, 2, u"=SUBTOTAL(109,Table6[Double])", 1200},
    {7, 2, u"=FLOOR(A2,1,1)", 100},           // FLOOR takes two arguments
    {7, 4, u"{=SUM(Table6[Sales]*2)}", 1200},  // an array formula
};

class XlsxKeptFormulaText : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeEngine(); }
};

TEST_F(XlsxKeptFormulaText, UnreadableFormulasKeepTheirTextsAndStoredResults) {
  auto workbook = Testing::OpenedXlsFile(TableFormulaPackage());
  for (const TKeptCase& c : kKeptFormulas) {
    SCOPED_TRACE(ToUtf8(c.Text));
    int32_t xf = 0;
    const TCellValue value = workbook->GetCellValue(c.Row, c.Col, xf);
    EXPECT_EQ(value.AsFormula().Text, c.Text);
    EXPECT_EQ(value.Result, TSingleFormulaValue::CreateNumber(c.Result));
    EXPECT_EQ(ToUtf8(workbook->GetCellDisplayText(c.Row, c.Col).Value), std::to_string(int(c.Result)));
  }
  // Readable formulas stay formulas of the engine: the name over the table is evaluated through.
  int32_t xf = 0;
  EXPECT_EQ(workbook->GetCellValue(7, 1, xf).AsFormula().Text, u"=SUM(TotalSales)");
  EXPECT_EQ(workbook->GetCellValue(7, 3, xf).AsFormula().Text, u"=A5+1");
}

// A recalculation gives the formulas naming the table Excel's stored results (read over the ranges
// their references denote: the calculated column, the totals row, the name, the array formula); the
// formula kept for another reason keeps its result, and it alone is listed as unsupported.
TEST_F(XlsxKeptFormulaText, RecalculationCalculatesTableFormulasAndListsTheOthers) {
  auto workbook = Testing::OpenedXlsFile(TableFormulaPackage());
  const std::unique_ptr<TUnsupportedFormulaList> list = workbook->RecalcCollectingUnsupported();
  std::set<std::tuple<int32_t, int32_t, std::string>> listed;
  for (int32_t i = 0; i < list->Count(); ++i) listed.insert({(*list)[i].Row, (*list)[i].Col, ToUtf8((*list)[i].FormulaText)});
  const std::set<std::tuple<int32_t, int32_t, std::string>> expected = {{7, 2, "FLOOR(A2,1,1)"}};
  EXPECT_EQ(listed, expected);
  workbook->RecalcForced();
  for (const TKeptCase& c : kKeptFormulas)
    EXPECT_EQ(workbook->GetCellValueOnly(c.Row, c.Col).Result, TSingleFormulaValue::CreateNumber(c.Result));
  EXPECT_EQ(workbook->GetCellValueOnly(7, 1).Result, TSingleFormulaValue::CreateNumber(600));
  EXPECT_EQ(workbook->GetCellValueOnly(7, 3).Result, TSingleFormulaValue::CreateNumber(601));
}

// Both saves recalculate first; the package gets the texts back as read, the table with its part,
// and the name's text; the binary file has the stored results.
TEST_F(XlsxKeptFormulaText, SavesWriteTheTextsBackAndKeepTheResults) {
  testing::TTempFolder folder;
  const std::string source = folder.File("tables.xlsx");
  {
    const TBytes bytes = TableFormulaPackage();
    std::ofstream(source, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  struct TSaveCase {
    const char* File;
    const char* Reader;
    const char* Expected;
  };
  const TSaveCase cases[] = {
      {"saved.xlsx",
       "import openpyxl\n"
       "book = openpyxl.load_workbook(sys.argv[1])\n"
       "s = book['Data']\n"
       "values = openpyxl.load_workbook(sys.argv[1], data_only=True)['Data']\n"
       "for a in ('B2', 'A5', 'B5', 'A7', 'B7', 'C7', 'D7'):\n"
       "    f = s[a].value\n"
       "    print(a, getattr(f, 'text', f), values[a].value)\n"
       "print(list(s.tables), s.tables['Table6'].ref, book.defined_names['TotalSales'].attr_text)",
       "B2 =Table6[[#This Row],[Sales]]*2 200\n"
       "A5 =SUBTOTAL(109,[Sales]) 600\n"
       "B5 =SUBTOTAL(109,Table6[Double]) 1200\n"
       "A7 =SUM(TotalSales) 600\n"
       "B7 =FLOOR(A2,1,1) 100\n"
       "C7 =A5+1 601\n"
       "D7 =SUM(Table6[Sales]*2) 1200\n"
       "['Table6'] A1:B5 Table6[Sales]\n"},
      {"saved.xls",
       "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
       "print(*[s.cell_value(r, c) for r, c in ((1, 1), (4, 0), (4, 1), (6, 0), (6, 1), (6, 2), (6, 3))])",
       "200.0 600.0 1200.0 600.0 100.0 601.0 1200.0\n"},
  };
  for (const TSaveCase& c : cases) {
    SCOPED_TRACE(c.File);
    TXlsFile file(true);
    file.SetRecalcMode(TRecalcMode::Always);
    file.Open(FromUtf8(source));
    const std::string saved = folder.File(c.File);
    file.Save(FromUtf8(saved));
    if (std::string(c.File).ends_with(".xlsx")) {
      EXPECT_EQ(Testing::PackageProblems(saved), "");
    }
    EXPECT_EQ(testing::RunPython(saved, c.Reader), c.Expected);
  }
}

// INDIRECT reads its text as a table reference where it is no cell reference or defined name, as
// the formula naming the table would (Excel: the values of the table's cells): a column, the data
// rows of a table named alone, a totals row, "[@Sales]" in the cell's own row, and a name defined by
// a table reference. A table or column that is not there is #REF!. The package saved with the
// results is read back by openpyxl.
TEST_F(XlsxKeptFormulaText, IndirectTakesTableReferencesAndNamesDefinedByThem) {
  struct TIndirectCase {
    const char* Cell;
    int32_t Row, Col;
    const char16_t* Formula;
    const char* Result;  // as openpyxl reads the value the save stored
  };
  const TIndirectCase cases[] = {
      {"F1", 1, 6, u"=SUM(INDIRECT(\"Table6[Sales]\"))", "600"},
      {"F2", 2, 6, u"=INDIRECT(\"Table6[[#Totals],[Double]]\")", "1200"},
      {"F3", 3, 6, u"=SUM(INDIRECT(\"Table6\"))", "1800"},  // the data rows of both columns
      {"F4", 4, 6, u"=SUM(INDIRECT(\"TotalSales\"))", "600"},
      {"F5", 5, 6, u"=SUM(INDIRECT(\"Table6[\"&G1&\"]\"))", "1200"},
      {"F6", 6, 6, u"=ROWS(INDIRECT(\"table6[#All]\"))", "5"},  // names without regard to case
      {"F7", 7, 6, u"=COLUMNS(INDIRECT(\"Table6[[#Headers],[Sales]:[Double]]\"))", "2"},
      // The formula's row: a data row of the table, also from outside it.
      {"B3", 3, 2, u"=INDIRECT(\"[@Sales]\")*2", "400"},
      {"G4", 4, 7, u"=INDIRECT(\"Table6[@Double]\")", "600"},
      {"G3", 3, 7, u"=INDIRECT(\"Table6[[#This Row],[Sales]]\",FALSE)", "200"},
      // No such table, column or reference; "[@Sales]" in a cell of no table.
      {"H1", 1, 8, u"=INDIRECT(\"Table7[Sales]\")", "#REF!"},
      {"H2", 2, 8, u"=INDIRECT(\"Table6[Tax]\")", "#REF!"},
      {"H3", 3, 8, u"=INDIRECT(\"Table6[Sales\")", "#REF!"},
      {"H4", 4, 8, u"=INDIRECT(\"Table6[Sales]x\")", "#REF!"},
      {"H5", 5, 8, u"=INDIRECT(\"[@Sales]\")", "#REF!"},
  };
  testing::TTempFolder folder;
  const std::string saved = folder.File("indirect.xlsx");
  {
    auto workbook = Testing::OpenedXlsFile(TableFormulaPackage());
    workbook->SetCellValue(1, 7, TCellValue::CreateString(u"Double"), -1);
    for (const TIndirectCase& c : cases)
      workbook->SetCellValue(c.Row, c.Col, TCellValue::CreateFormula(TFormula::CreateFromText(c.Formula)), -1);
    workbook->RecalcForced();
    for (const TIndirectCase& c : cases) {
      SCOPED_TRACE(ToUtf8(c.Formula));
      const TSingleFormulaValue result = workbook->GetCellValueOnly(c.Row, c.Col).Result;
      EXPECT_EQ(ToUtf8(TFormulaValue::FromSingle(result).ToText()), c.Result);
    }
    workbook->Save(FromUtf8(saved));
  }
  std::string reader = "import openpyxl\nvalues = openpyxl.load_workbook(sys.argv[1], data_only=True)['Data']\n";
  std::string expected;
  for (const TIndirectCase& c : cases) {
    reader += std::string("print(values['") + c.Cell + "'].value)\n";
    expected += std::string(c.Result) + "\n";
  }
  EXPECT_EQ(testing::RunPython(saved, reader), expected);
}

// Excel 2013's table MyTable1 over A1:C5 (tdf131424.xlsx), whose calculated column Summing adds
// the two columns of its row (one named with a comma) and stores 35, 58, 81 and 104: the column
// written with INDIRECT of the same references gives Excel's stored results, and INDIRECT of the
// column sums them; the saved package holds those results (openpyxl).
TEST_F(XlsxKeptFormulaText, IndirectOfTableReferencesInAnExcelTable) {
  testing::TTempFolder folder;
  const std::string saved = folder.File("indirect.xlsx");
  {
    TXlsFile book(true);
    book.Open(FromUtf8(std::string(VEXILO_FIXTURES_DIR) + "/real/libreoffice/tdf131424.xlsx"));
    for (int32_t row = 2; row <= 5; ++row)
      book.SetCellValue(row, 3,
                        TCellValue::CreateFormula(TFormula::CreateFromText(
                            u"=INDIRECT(\"[@[This is the first column]]\")+"
                            u"INDIRECT(\"MyTable1[[#This Row],[This is the,second column]]\")")),
                        -1);
    book.SetCellValue(1, 5, TCellValue::CreateFormula(TFormula::CreateFromText(u"=SUM(INDIRECT(\"MyTable1[Summing]\"))")), -1);
    book.RecalcForced();
    for (const auto& [row, stored] : {std::pair{2, 35}, {3, 58}, {4, 81}, {5, 104}})
      EXPECT_EQ(book.GetCellValueOnly(row, 3).Result, TSingleFormulaValue::CreateNumber(stored)) << "row " << row;
    EXPECT_EQ(book.GetCellValueOnly(1, 5).Result, TSingleFormulaValue::CreateNumber(35 + 58 + 81 + 104));
    book.Save(FromUtf8(saved));
  }
  EXPECT_EQ(testing::RunPython(saved, "import openpyxl\n"
                                      "s = openpyxl.load_workbook(sys.argv[1], data_only=True).active\n"
                                      "print([s.cell(r, 3).value for r in range(2, 6)], s['E1'].value)"),
            "[35, 58, 81, 104] 278\n");
}

}  // namespace
}  // namespace Vexilo
