// The tables of a package: a value set in a header cell renames the table's column and every table
// reference that names it, keeping the column names equal to the header texts (openpyxl reads the
// saved package, the engine opens it again); a .xls save writes each table reference as the range
// it denotes (xlrd reads the saved results, the engine reopens the file, shows the formulas' texts
// and calculates the same values).

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/cells/CellValue.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/XlsNamedRange.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using testing::RunPython;
using testing::TTempFolder;

const std::string kTableSheetRNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

using testing::FormulaCell;
using testing::InlineTextCell;
using testing::NumberCell;

// Sheet "Data" with the table "Sales" over A1:C5 (a header row, three rows of data, a totals row);
// its column Tax is calculated from Amount. Formulas read the table (E1:E5), a name reads its
// column, a conditional format and a validation over Amount name it, and sheet "Other" sums it.
// E6 names a table the workbook lacks. The stored results are Excel's for these cells. More cells
// go at the end of a row by its number (columns after E; rows after 6 are added); more conditional
// formats after the first, and an extension list at the end of the sheet, which may name the
// slicer part the sheet relates as rId2.
std::string SalesPackage(const std::string& folder, std::map<int, std::string> more = {},
                         const std::string& moreFormats = "", const std::string& extLst = "") {
  const std::string tax = "Sales[[#This Row],[Amount]]*0.2";
  std::string moreRows;
  for (const auto& [row, cells] : more)
    if (row > 6) moreRows += "<row r=\"" + std::to_string(row) + "\">" + cells + "</row>";
  const std::string data =
      "<worksheet xmlns=\"" + testing::kMainNs + "\" xmlns:r=\"" + kTableSheetRNs + "\"><sheetData>"
      "<row r=\"1\">" + InlineTextCell("A1", "Item") + InlineTextCell("B1", "Amount") + InlineTextCell("C1", "Tax") +
      FormulaCell("E1", "SUM(Sales[Amount])", "60") + more[1] + "</row>"
      "<row r=\"2\">" + InlineTextCell("A2", "a") + NumberCell("B2", "10") + FormulaCell("C2", tax, "2") +
      FormulaCell("E2", "SUM(AmountColumn)", "60") + more[2] + "</row>"
      "<row r=\"3\">" + InlineTextCell("A3", "b") + NumberCell("B3", "20") + FormulaCell("C3", tax, "4") +
      FormulaCell("E3", "ROWS(Sales[#All])*10+COLUMNS(Sales[[#Headers],[Amount]:[Tax]])", "52") + more[3] + "</row>"
      "<row r=\"4\">" + InlineTextCell("A4", "c") + NumberCell("B4", "30") + FormulaCell("C4", tax, "6") +
      FormulaCell("E4", "SUM(Sales[[#Totals],[Tax]])", "12") + more[4] + "</row>"
      "<row r=\"5\">" + InlineTextCell("A5", "Total") + FormulaCell("B5", "SUBTOTAL(109,[Amount])", "60") +
      FormulaCell("C5", "SUBTOTAL(109,[Tax])", "12") + FormulaCell("E5", "SUM(Sales[[Amount]:[Tax]])", "72") + more[5] + "</row>"
      "<row r=\"6\">" + FormulaCell("E6", "SUM(Missing[Amount])", "7") + more[6] + "</row>"
      + moreRows + "</sheetData>"
      "<conditionalFormatting sqref=\"B2:B4\"><cfRule type=\"expression\" dxfId=\"0\" priority=\"1\">"
      "<formula>B2&gt;AVERAGE(Sales[Amount])</formula></cfRule></conditionalFormatting>" + moreFormats +
      "<dataValidations count=\"1\"><dataValidation type=\"custom\" allowBlank=\"1\" sqref=\"B2:B4\">"
      "<formula1>B2&lt;=MAX(Sales[Amount])*2</formula1></dataValidation></dataValidations>"
      "<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>" + extLst + "</worksheet>";
  const std::string other = "<worksheet xmlns=\"" + testing::kMainNs + "\"><sheetData><row r=\"1\">" +
                            FormulaCell("A1", "SUM(Sales[Amount])*2", "120") + "</row></sheetData></worksheet>";
  const std::string table =
      "<table xmlns=\"" + testing::kMainNs + "\" id=\"1\" name=\"Sales\" displayName=\"Sales\" ref=\"A1:C5\" "
      "totalsRowCount=\"1\"><autoFilter ref=\"A1:C4\"/><tableColumns count=\"3\">"
      "<tableColumn id=\"1\" name=\"Item\" totalsRowLabel=\"Total\"/>"
      "<tableColumn id=\"2\" name=\"Amount\" totalsRowFunction=\"sum\"/>"
      "<tableColumn id=\"3\" name=\"Tax\" totalsRowFunction=\"sum\"><calculatedColumnFormula>" + tax +
      "</calculatedColumnFormula></tableColumn></tableColumns>"
      "<tableStyleInfo name=\"TableStyleMedium2\" showFirstColumn=\"0\" showLastColumn=\"0\" showRowStripes=\"1\" "
      "showColumnStripes=\"0\"/></table>";
  const std::string styles = "<styleSheet xmlns=\"" + testing::kMainNs + "\"><fonts count=\"1\"><font><sz val=\"11\"/>"
                             "<name val=\"Calibri\"/></font></fonts><fills count=\"2\"><fill><patternFill/></fill>"
                             "<fill><patternFill patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border/>"
                             "</borders><cellXfs count=\"1\"><xf/></cellXfs><dxfs count=\"1\"><dxf><font><b/></font>"
                             "</dxf></dxfs></styleSheet>";
  const std::string contentTypes =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet2.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
      "<Override PartName=\"/xl/tables/table1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml\"/>" +
      (extLst.empty() ? std::string() : "<Override PartName=\"/xl/slicers/slicer1.xml\" ContentType=\"application/vnd.ms-excel.slicer+xml\"/>") +
      "</Types>";
  const std::string slicerRelationship =
      extLst.empty() ? "" : "<Relationship Id=\"rId2\" Type=\"http://schemas.microsoft.com/office/2007/relationships/slicer\" "
                            "Target=\"../slicers/slicer1.xml\"/>";
  std::map<std::string, std::string> entries = {
      {"[Content_Types].xml", contentTypes},
      {"_rels/.rels", "<Relationships xmlns=\"" + testing::kRelsNs + "\"><Relationship Id=\"rId1\" Type=\"" + testing::kRelTypes +
                          "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", "<workbook xmlns=\"" + testing::kMainNs + "\" xmlns:r=\"" + kTableSheetRNs +
                              "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>"
                              "<sheet name=\"Other\" sheetId=\"2\" r:id=\"rId2\"/></sheets><definedNames>"
                              "<definedName name=\"AmountColumn\">Sales[Amount]</definedName></definedNames></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"" + testing::kRelsNs + "\"><Relationship Id=\"rId1\" Type=\"" + testing::kRelTypes +
           "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + testing::kRelTypes +
           "worksheet\" Target=\"worksheets/sheet2.xml\"/><Relationship Id=\"rId3\" Type=\"" + testing::kRelTypes +
           "styles\" Target=\"styles.xml\"/></Relationships>"},
      {"xl/styles.xml", styles},
      {"xl/worksheets/sheet1.xml", data},
      {"xl/worksheets/sheet2.xml", other},
      {"xl/worksheets/_rels/sheet1.xml.rels", "<Relationships xmlns=\"" + testing::kRelsNs + "\"><Relationship Id=\"rId1\" "
                                                  "Type=\"" + testing::kRelTypes + "table\" Target=\"../tables/table1.xml\"/>"
                                                  + slicerRelationship + "</Relationships>"},
      {"xl/tables/table1.xml", table},
  };
  if (!extLst.empty())
    entries.insert({"xl/slicers/slicer1.xml", "<slicers xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
                                                 "<slicer name=\"Item\" cache=\"Slicer_Item\" caption=\"Item\" rowHeight=\"241300\"/>"
                                                 "</slicers>"});
  const TBytes bytes = testing::ZipOf(entries);
  const std::string path = folder + "/sales.xlsx";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// What openpyxl reads of the saved package: the table's column names and header cells, the
// calculated column's formula, the formulas and the name, conditional format and validation.
const char* const kSalesPackageReader =
    "import openpyxl\n"
    "book = openpyxl.load_workbook(sys.argv[1])\n"
    "s = book['Data']\n"
    "t = s.tables['Sales']\n"
    "print([c.name for c in t.tableColumns], [s.cell(1, c).value for c in range(1, 4)])\n"
    "print(t.tableColumns[2].calculatedColumnFormula.attr_text)\n"
    "for a in ('C2', 'B5', 'E1', 'E3', 'E5'):\n"
    "    print(a, s[a].value)\n"
    "print(book['Other']['A1'].value, book.defined_names['AmountColumn'].attr_text)\n"
    "print([r.formula for cf in s.conditional_formatting for r in cf.rules], "
    "[v.formula1 for v in s.data_validations.dataValidation])\n";

// The workbook saved as .xls: the places of the formulas whose tokens the save reported written as
// #N/A, and each table the save reported ("table", its sheet, name and cells); a table the .xls
// holds whole is reported by none.
std::vector<std::string> PlacesOfReplacedTokens(TXlsFile& book, const std::string& path) {
  std::vector<std::string> places = testing::ReportsDuring([&] { book.Save(FromUtf8(path)); },
                                                           [](const TVexiloErrorInfo& info) {
                                                             if (const auto* t = dynamic_cast<const TTableLeftOut*>(&info))
                                                               return "table " + ToUtf8(t->SheetName) + " " +
                                                                      ToUtf8(t->Table) + " " + ToUtf8(t->Range);
                                                             const auto* r = dynamic_cast<const TXlsFormulaTokensReplaced*>(&info);
                                                             return r ? ToUtf8(r->Where) : std::string();
                                                           });
  std::erase(places, std::string());
  return places;
}

class PackageTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeEngine(); }
  TTempFolder folder_;
};

TEST_F(PackageTables, AHeaderCellRenamesItsColumnAndEveryReferenceToIt) {
  const std::string source = SalesPackage(folder_.File(""));
  TXlsFile book(true);
  book.Open(FromUtf8(source));
  book.SetCellValue(1, 2, TCellValue::CreateString(u"Net [€]"), -1);
  const std::string saved = folder_.File("renamed.xlsx");
  book.Save(FromUtf8(saved));
  EXPECT_EQ(Testing::PackageProblems(saved), "");
  // The brackets in the name are escaped inside the references.
  EXPECT_EQ(RunPython(saved, kSalesPackageReader),
            "['Item', 'Net [€]', 'Tax'] ['Item', 'Net [€]', 'Tax']\n"
            "Sales[[#This Row],[Net '[€']]]*0.2\n"
            "C2 =Sales[[#This Row],[Net '[€']]]*0.2\n"
            "B5 =SUBTOTAL(109,[Net '[€']])\n"
            "E1 =SUM(Sales[Net '[€']])\n"
            "E3 =ROWS(Sales[#All])*10+COLUMNS(Sales[[#Headers],[Net '[€']]:[Tax]])\n"
            "E5 =SUM(Sales[[Net '[€']]:[Tax]])\n"
            "=SUM(Sales[Net '[€']])*2 Sales[Net '[€']]\n"
            "[[\"B2>AVERAGE(Sales[Net '[€']])\"]] [\"B2<=MAX(Sales[Net '[€']])*2\"]\n");
  // The engine reads the package back with the new texts and results.
  TXlsFile reopened(true);
  reopened.Open(FromUtf8(saved));
  int32_t xf = 0;
  EXPECT_EQ(reopened.GetCellValue(1, 5, xf).AsFormula().Text, u"=SUM(Sales[Net '[€']])");
  EXPECT_EQ(reopened.GetCellValue(1, 5, xf).Result, TSingleFormulaValue::CreateNumber(60));
}

// The kept conditional formats and extension list follow the column's new name where their formula
// texts are written as CDATA sections, split by comments or hold character references; the comments
// and everything around the texts are saved as they were, and xmllint reads every part.
TEST_F(PackageTables, ARenamedColumnFollowsIntoKeptFormulasWhateverTheirMarkup) {
  const std::string formats =
      "<conditionalFormatting sqref=\"A2:A4\"><!-- kept: Sales[Amount] --><cfRule type=\"expression\" dxfId=\"0\" "
      "priority=\"3\"><formula><![CDATA[SUM(Sales[Amount])>50]]></formula></cfRule></conditionalFormatting>";
  const std::string extensions =
      "<extLst><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\" "
      "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:conditionalFormattings>"
      "<x14:conditionalFormatting xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">"
      "<x14:cfRule type=\"expression\" priority=\"4\" id=\"{00000000-000E-0000-0000-000002000000}\">"
      "<xm:f>Data!$E$1&#62;<!-- was MAX -->AVERAGE(Sales&#x5B;Amount])</xm:f><x14:dxf><font><i/></font></x14:dxf>"
      "</x14:cfRule><xm:sqref>E1</xm:sqref></x14:conditionalFormatting>"
      "<x14:conditionalFormatting xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">"
      "<x14:cfRule type=\"expression\" priority=\"5\" id=\"{00000000-000E-0000-0000-000003000000}\">"
      "<xm:f><![CDATA[COUNTIF(Sales[Amount],\"<>0\")>2]]></xm:f><x14:dxf><font><b/></font></x14:dxf>"
      "</x14:cfRule><xm:sqref>E2</xm:sqref></x14:conditionalFormatting></x14:conditionalFormattings></ext></extLst>";
  const std::string source = SalesPackage(folder_.File(""), {}, formats, extensions);
  TXlsFile book(true);
  book.Open(FromUtf8(source));
  book.SetCellValue(1, 2, TCellValue::CreateString(u"Net <\"€\">"), -1);
  const std::string saved = folder_.File("renamed.xlsx");
  book.Save(FromUtf8(saved));
  EXPECT_EQ(Testing::PackageProblems(saved), "");
  // The texts of the rules' formula elements as an XML parser reads them, and the comments.
  const char* const reader =
      "import re, zipfile\n"
      "import xml.etree.ElementTree as ET\n"
      "part = zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml').decode()\n"
      "root = ET.fromstring(part)\n"
      "for e in root.iter():\n"
      "    if e.tag.endswith('}formula') or e.tag.endswith('}f') and 'excel/2006' in e.tag:\n"
      "        print(''.join(e.itertext()))\n"
      "print(re.findall(r'<!--.*?-->', part))\n";
  EXPECT_EQ(RunPython(saved, reader),
            "B2>AVERAGE(Sales[Net <\"€\">])\n"
            "SUM(Sales[Net <\"€\">])>50\n"
            "Data!$E$1>AVERAGE(Sales[Net <\"€\">])\n"
            "COUNTIF(Sales[Net <\"€\">],\"<>0\")>2\n"
            "['<!-- kept: Sales[Amount] -->', '<!-- was MAX -->']\n");
}

// Names stay unique within the table without regard to case; a number header becomes its text; an
// empty header is named as Excel names a cleared one; the header cell holds the name as its text.
TEST_F(PackageTables, HeaderNamesStayUniqueAndNonEmpty) {
  struct TCase {
    const char* Name;
    TCellValue Value;
    const char* Columns;  // openpyxl: the column names, then the header cells
    const char* Sum;      // E1's formula
  } cases[] = {
      {"another column's name in other case", TCellValue::CreateString(u"TAX"),
       "['Item', 'TAX2', 'Tax'] ['Item', 'TAX2', 'Tax']", "=SUM(Sales[TAX2])"},
      {"a number", TCellValue::CreateNumber(2024), "['Item', '2024', 'Tax'] ['Item', '2024', 'Tax']", "=SUM(Sales[2024])"},
      {"cleared", TCellValue(), "['Item', 'Column1', 'Tax'] ['Item', 'Column1', 'Tax']", "=SUM(Sales[Column1])"},
      {"its own name in other case", TCellValue::CreateString(u"AMOUNT"),
       "['Item', 'AMOUNT', 'Tax'] ['Item', 'AMOUNT', 'Tax']", "=SUM(Sales[AMOUNT])"},
  };
  const std::string source = SalesPackage(folder_.File(""));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsFile book(true);
    book.Open(FromUtf8(source));
    book.SetCellValue(1, 2, c.Value, -1);
    const std::string saved = folder_.File("named.xlsx");
    book.Save(FromUtf8(saved));
    EXPECT_EQ(RunPython(saved, "import openpyxl\n"
                               "s = openpyxl.load_workbook(sys.argv[1])['Data']\n"
                               "t = s.tables['Sales']\n"
                               "print([c.name for c in t.tableColumns], [s.cell(1, c).value for c in range(1, 4)])\n"
                               "print(s['E1'].value)"),
              std::string(c.Columns) + "\n" + c.Sum + "\n");
    TXlsFile reopened(true);
    reopened.Open(FromUtf8(saved));
    int32_t xf = 0;
    EXPECT_EQ(ToUtf8(reopened.GetCellValue(1, 5, xf).AsFormula().Text), c.Sum);
  }
}

// Spaces around a column name mean nothing inside a reference's brackets ("Sales[ Tax]" names Tax,
// "Sales[  ]" the whole table), so a header's text is taken without them and a header of spaces
// alone is an empty one. Every reference then names the renamed column in the package, in the .xls
// (the range of B2:B4, whose values sum to 60; the whole table's data would sum to 72) and in the
// engine, and nothing more is reported lost than before the rename.
TEST_F(PackageTables, SpacesAroundAHeaderAreNoPartOfTheColumnName) {
  struct TCase {
    const char16_t* Header;
    const char* Name;  // the column's name and the header cell's text
  } cases[] = {
      {u"   ", "Column1"},
      {u" Tax", "Tax2"},  // the neighbour's name once the space goes: made unique
      {u"  Net  ", "Net"},
      {u"Net Amount ", "Net Amount"},
  };
  const std::string source = SalesPackage(folder_.File(""));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string name = c.Name;
    TXlsFile book(true);
    book.Open(FromUtf8(source));
    book.SetCellValue(1, 2, TCellValue::CreateString(c.Header), -1);
    int32_t xf = 0;
    EXPECT_EQ(ToUtf8(book.GetCellValue(1, 5, xf).AsFormula().Text), "=SUM(Sales[" + name + "])");

    const std::string package = folder_.File("spaces.xlsx");
    book.Save(FromUtf8(package));
    EXPECT_EQ(RunPython(package, "import openpyxl\n"
                                 "s = openpyxl.load_workbook(sys.argv[1])['Data']\n"
                                 "t = s.tables['Sales']\n"
                                 "print([c.name for c in t.tableColumns], repr(s['B1'].value))\n"
                                 "print(s['E1'].value, s['C2'].value)"),
              "['Item', '" + name + "', 'Tax'] '" + name + "'\n=SUM(Sales[" + name + "]) =Sales[[#This Row],[" + name +
                  "]]*0.2\n");

    const std::string binary = folder_.File("spaces.xls");
    // As before any rename: the table alone is reported; every reference becomes its range (the
    // rule's and the validation's too), E6's, which names a table the workbook does not hold, #REF!.
    EXPECT_EQ(PlacesOfReplacedTokens(book, binary), std::vector<std::string>{});
    EXPECT_EQ(RunPython(binary, "s = xlrd.open_workbook(sys.argv[1]).sheet_by_name('Data')\n"
                                "print(s.cell_value(0, 1), s.cell_value(0, 4), s.cell_value(1, 2), s.cell_value(4, 1))"),
              name + " 60.0 2.0 60.0\n");
    TXlsFile reopened(true);
    reopened.Open(FromUtf8(binary));
    reopened.RecalcForced();
    const struct {
      int32_t Row, Col;
      const char16_t* Text;
      double Value;
    } formulas[] = {{1, 5, u"=SUM($B$2:$B$4)", 60}, {2, 3, u"=$B2*0.2", 2}, {5, 2, u"=SUBTOTAL(109,$B$2:$B$4)", 60}};
    for (const auto& f : formulas) {
      const TCellValue value = reopened.GetCellValue(f.Row, f.Col, xf);
      EXPECT_EQ(value.AsFormula().Text, f.Text);
      EXPECT_EQ(value.Result, TSingleFormulaValue::CreateNumber(f.Value));
    }
  }
}

// A cell outside the header row, or a header of a sheet without the table, renames nothing.
TEST_F(PackageTables, OtherCellsLeaveTheColumnNames) {
  const std::string source = SalesPackage(folder_.File(""));
  TXlsFile book(true);
  book.Open(FromUtf8(source));
  book.SetCellValue(2, 2, TCellValue::CreateString(u"Amount2"), -1);
  book.SetCellValue(1, 4, TCellValue::CreateString(u"Beside"), -1);
  book.SetActiveSheet(2);
  book.SetCellValue(1, 2, TCellValue::CreateString(u"Other"), -1);
  const std::string saved = folder_.File("unchanged.xlsx");
  book.Save(FromUtf8(saved));
  EXPECT_EQ(RunPython(saved, "import openpyxl\n"
                             "s = openpyxl.load_workbook(sys.argv[1])['Data']\n"
                             "print([c.name for c in s.tables['Sales'].tableColumns], s['E1'].value)"),
            "['Item', 'Amount', 'Tax'] =SUM(Sales[Amount])\n");
}

// A text set in the totals row of a column without a totals function is the column's totals label,
// as the header texts are its names: the part's totalsRowLabel follows the cell (written where the
// column had none, dropped with the text), and the columns with a function keep it.
TEST_F(PackageTables, TheTotalsLabelFollowsItsCell) {
  struct TCase {
    const char* Name;
    std::vector<TCellValue> Values;  // set into A5 in turn
    const char* Expected;            // openpyxl: the labels, the functions, A5
  } cases[] = {
      {"translated", {TCellValue::CreateString(u"Kokku")}, "['Kokku', None, None] [None, 'sum', 'sum'] Kokku"},
      {"with markup characters", {TCellValue::CreateString(u"Σ & <\"all\">")},
       "['Σ & <\"all\">', None, None] [None, 'sum', 'sum'] Σ & <\"all\">"},
      {"cleared", {TCellValue()}, "[None, None, None] [None, 'sum', 'sum'] None"},
      {"a number", {TCellValue::CreateNumber(7)}, "[None, None, None] [None, 'sum', 'sum'] 7"},
      {"cleared, then a text", {TCellValue(), TCellValue::CreateString(u"Kokku")},
       "['Kokku', None, None] [None, 'sum', 'sum'] Kokku"},
  };
  const std::string source = SalesPackage(folder_.File(""));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsFile book(true);
    book.Open(FromUtf8(source));
    // As the viewer's translation job writes its texts.
    for (const TCellValue& value : c.Values) book.SetCellValueKeepFormat(5, 1, value);
    const std::string saved = folder_.File("totals.xlsx");
    book.Save(FromUtf8(saved));
    EXPECT_EQ(Testing::PackageProblems(saved), "");
    EXPECT_EQ(RunPython(saved, "import openpyxl\n"
                               "s = openpyxl.load_workbook(sys.argv[1])['Data']\n"
                               "t = s.tables['Sales']\n"
                               "print([c.totalsRowLabel for c in t.tableColumns], "
                               "[c.totalsRowFunction for c in t.tableColumns], s['A5'].value)"),
              std::string(c.Expected) + "\n");
    TXlsFile reopened(true);
    reopened.Open(FromUtf8(saved));
    int32_t xf = 0;
    EXPECT_EQ(reopened.GetCellValue(5, 1, xf), c.Values.back());
  }
}

TEST_F(PackageTables, AnXlsSaveWritesTheRangesTheReferencesDenote) {
  const std::string source = SalesPackage(folder_.File(""));
  TXlsFile book(true);
  book.Open(FromUtf8(source));
  const std::string saved = folder_.File("ranges.xls");
  // Nothing is written as #N/A: the formula naming a table the workbook lacks is written with the
  // error its reference gives, the conditional format and the validation get the ranges their
  // references denote, as the cells do. The table itself is reported.
  EXPECT_EQ(PlacesOfReplacedTokens(book, saved), std::vector<std::string>{});

  // xlrd reads the results the formulas had.
  EXPECT_EQ(RunPython(saved, "b = xlrd.open_workbook(sys.argv[1])\n"
                             "s = b.sheet_by_name('Data')\n"
                             "print(*[s.cell_value(r, c) for r, c in ((1, 2), (2, 2), (3, 2), (4, 1), (4, 2))])\n"
                             "print(*[s.cell_value(r, 4) for r in range(6)], b.sheet_by_name('Other').cell_value(0, 0))"),
            "2.0 4.0 6.0 60.0 12.0\n60.0 60.0 52.0 12.0 72.0 7.0 120.0\n");

  // The engine opens the file: the formulas hold the ranges and calculate the same values.
  TXlsFile binary(true);
  binary.Open(FromUtf8(saved));
  struct TExpected {
    int32_t Sheet, Row, Col;
    const char16_t* Text;
    double Value;
  } cells[] = {
      {1, 2, 3, u"=$B2*0.2", 2},
      {1, 4, 3, u"=$B4*0.2", 6},
      {1, 5, 2, u"=SUBTOTAL(109,$B$2:$B$4)", 60},
      {1, 1, 5, u"=SUM($B$2:$B$4)", 60},
      {1, 2, 5, u"=SUM(AmountColumn)", 60},
      {1, 3, 5, u"=ROWS($A$1:$C$5)*10+COLUMNS($B$1:$C$1)", 52},
      {1, 4, 5, u"=SUM($C$5)", 12},
      {1, 5, 5, u"=SUM($B$2:$C$4)", 72},
      {2, 1, 1, u"=SUM(Data!$B$2:$B$4)*2", 120},
  };
  binary.RecalcForced();
  for (const TExpected& c : cells) {
    SCOPED_TRACE(ToUtf8(c.Text));
    binary.SetActiveSheet(c.Sheet);
    int32_t xf = 0;
    const TCellValue value = binary.GetCellValue(c.Row, c.Col, xf);
    EXPECT_EQ(value.AsFormula().Text, c.Text);
    EXPECT_EQ(value.Result, TSingleFormulaValue::CreateNumber(c.Value));
  }
  EXPECT_EQ(ToUtf8(binary.GetNamedRangeByName(u"AmountColumn", 0).RangeFormula), "Data!$B$2:$B$4");
  binary.SetActiveSheet(1);
  int32_t xf = 0;
  const TCellValue missing = binary.GetCellValue(6, 5, xf);
  EXPECT_EQ(missing.AsFormula().Text, u"=SUM(#REF!)");
  EXPECT_EQ(missing.Result, TSingleFormulaValue::CreateError(kErrorRef));

  // The workbook keeps its table references: a package saved after the .xls has them.
  const std::string package = folder_.File("after.xlsx");
  book.Save(FromUtf8(package));
  EXPECT_EQ(RunPython(package, "import openpyxl\n"
                               "b = openpyxl.load_workbook(sys.argv[1])\n"
                               "print(b['Data']['C2'].value, b['Data']['E1'].value, b.defined_names['AmountColumn'].attr_text)"),
            "=Sales[[#This Row],[Amount]]*0.2 =SUM(Sales[Amount]) Sales[Amount]\n");
}

// Formulas naming tables calculate. The results below are those the fixture's data give: Amount
// 10, 20, 30 (B2:B4), Tax a fifth of it (C2:C4), totals 60 and 12 (B5:C5), headers Item, Amount, Tax.
// The added cells hold no result, so they are calculated when the workbook is opened.
std::map<int, std::string> TableFormulaCells() {
  const auto cell = [](const std::string& ref, const std::string& formula) {
    return "<c r=\"" + ref + "\"><f>" + formula + "</f></c>";
  };
  return {
      {1, cell("G1", "Sales[[#Headers],[Amount]]") + cell("H1", "COUNTA(Sales[#Headers])")},
      {2, cell("G2", "Sales[@Amount]*2") + cell("H2", "SUM(Sales[@[Amount]:[Tax]])")},
      {3, cell("G3", "Sales[[#This Row],[Item]]") + cell("H3", "SUBTOTAL(109,Sales[[#All],[Amount]])")},
      {4, cell("G4", "SUM(Sales[#Totals])") + cell("H4", "COUNTA(Sales[#All])")},
      {5, cell("G5", "ROWS(AmountColumn)+INDEX(AmountColumn,2)")},
      {6, cell("G6", "SUM(Sales[Nope])") + cell("H6", "IFERROR(Missing[Amount],-1)")},
      {7, cell("E7", "Sales[@Amount]") + cell("F7", "SUM(Sales[[#Data],[#Totals],[Tax]])") +
              cell("G7", "SUM(Sales[[Tax]:[Amount]])")},
      {8, cell("E8", "COUNT(Sales[])")},
  };
}

struct TTableResult {
  int32_t Sheet, Row, Col;  // 1-based
  TSingleFormulaValue Value;
  const char* Why;
};

void ExpectTableResults(TXlsFile& book, const std::vector<TTableResult>& results) {
  for (const TTableResult& r : results) {
    SCOPED_TRACE(r.Why);
    book.SetActiveSheet(r.Sheet);
    int32_t xf = 0;
    EXPECT_EQ(book.GetCellValue(r.Row, r.Col, xf).Result, r.Value) << r.Row << "," << r.Col;
  }
}

TSingleFormulaValue Number(double v) { return TSingleFormulaValue::CreateNumber(v); }

TEST_F(PackageTables, TableFormulasRecalculateToExcelsResults) {
  TXlsFile book(true);
  book.Open(FromUtf8(SalesPackage(folder_.File(""))));
  book.RecalcForced();
  // Excel's stored results (the fixture's cells); a table the workbook lacks is #REF!, as in Excel.
  ExpectTableResults(book, {
                          {1, 2, 3, Number(2), "C2 calculated column"},
                          {1, 4, 3, Number(6), "C4 calculated column"},
                          {1, 5, 2, Number(60), "B5 totals row SUBTOTAL(109,[Amount])"},
                          {1, 5, 3, Number(12), "C5 totals row"},
                          {1, 1, 5, Number(60), "E1 a column"},
                          {1, 2, 5, Number(60), "E2 a name over a column"},
                          {1, 3, 5, Number(52), "E3 #All and #Headers over two columns"},
                          {1, 4, 5, Number(12), "E4 #Totals"},
                          {1, 5, 5, Number(72), "E5 a column range"},
                          {1, 6, 5, TSingleFormulaValue::CreateError(kErrorRef), "E6 a missing table"},
                          {2, 1, 1, Number(120), "Other!A1 another sheet's table"},
                      });
  // The formulas keep their texts.
  book.SetActiveSheet(1);
  int32_t xf = 0;
  EXPECT_EQ(book.GetCellValue(2, 3, xf).AsFormula().Text, u"=Sales[[#This Row],[Amount]]*0.2");
  EXPECT_EQ(book.GetCellValue(5, 2, xf).AsFormula().Text, u"=SUBTOTAL(109,[Amount])");
}

TEST_F(PackageTables, EveryKindOfTableReferenceCalculates) {
  TXlsFile book(true);
  book.Open(FromUtf8(SalesPackage(folder_.File(""), TableFormulaCells())));
  const auto error = [](int32_t code) { return TSingleFormulaValue::CreateError(code); };
  const std::vector<TTableResult> results = {
      {1, 1, 7, TSingleFormulaValue::CreateString(u"Amount"), "G1 a header cell"},
      {1, 1, 8, Number(3), "H1 the header row"},
      {1, 2, 7, Number(20), "G2 [@Amount] of row 2, outside the table's columns"},
      {1, 2, 8, Number(12), "H2 this row over two columns: 10 + 2"},
      {1, 3, 7, TSingleFormulaValue::CreateString(u"b"), "G3 #This Row of a text column"},
      {1, 3, 8, Number(60), "H3 SUBTOTAL over #All passes over the totals row's SUBTOTAL"},
      {1, 4, 7, Number(72), "G4 the totals row: 60 + 12 and a text"},
      {1, 4, 8, Number(15), "H4 every cell of the table"},
      {1, 5, 7, Number(23), "G5 a name over a column as a reference: 3 rows + the second amount"},
      {1, 6, 7, error(kErrorRef), "G6 a column the table lacks"},
      {1, 6, 8, Number(-1), "H6 the error of a missing table is caught"},
      {1, 7, 5, error(kErrorValue), "E7 this row outside the table's rows"},
      {1, 7, 6, Number(24), "F7 data and totals rows of one column"},
      {1, 7, 7, Number(72), "G7 a column range written backwards"},
      {1, 8, 5, Number(6), "E8 the data rows of every column"},
  };
  // Calculated when read (the file holds no results), and again in a recalculation.
  ExpectTableResults(book, results);
  book.RecalcForced();
  ExpectTableResults(book, results);
}

// The table's current data and columns: a changed amount flows into every table formula, and a
// renamed column is found by the renamed references (the tables are read again after the edit).
TEST_F(PackageTables, TableFormulasFollowTheTablesChanges) {
  TXlsFile book(true);
  book.Open(FromUtf8(SalesPackage(folder_.File(""), TableFormulaCells())));
  book.RecalcForced();
  book.SetActiveSheet(1);
  book.SetCellValue(3, 2, TCellValue::CreateNumber(25), -1);
  book.RecalcForced();
  ExpectTableResults(book, {
                          {1, 3, 3, Number(5), "C3 its row's tax"},
                          {1, 5, 2, Number(65), "B5 the total"},
                          {1, 1, 5, Number(65), "E1 the column"},
                          {1, 3, 8, Number(65), "H3 SUBTOTAL over #All"},
                          {2, 1, 1, Number(130), "Other!A1"},
                      });
  book.SetActiveSheet(1);
  book.SetCellValue(1, 2, TCellValue::CreateString(u"Net"), -1);
  book.RecalcForced();
  int32_t xf = 0;
  EXPECT_EQ(book.GetCellValue(1, 5, xf).AsFormula().Text, u"=SUM(Sales[Net])");
  ExpectTableResults(book, {
                          {1, 1, 5, Number(65), "E1 the renamed column"},
                          {1, 1, 7, TSingleFormulaValue::CreateString(u"Net"), "G1 the renamed header"},
                          {1, 2, 5, Number(65), "E2 the name over the renamed column"},
                          {1, 3, 3, Number(5), "C3 the calculated column"},
                      });
}

// Formulas typed into cells (SetCellFromText) and formula texts evaluated without a cell
// (EvaluateFormula) read table references as the file's formulas do, and a table's name alone as
// its data rows (the fixture's data: Amount 10, 20, 30, Tax a fifth of it, totals 60 and 12).
TEST_F(PackageTables, TypedAndEvaluatedFormulasNamingTablesCalculate) {
  TXlsFile book(true);
  book.Open(FromUtf8(SalesPackage(folder_.File(""))));
  const auto error = [](int32_t code) { return TSingleFormulaValue::CreateError(code); };
  struct TCase {
    int32_t Row, Col;  // where it is typed on sheet Data
    const char16_t* Text;
    TSingleFormulaValue Value;
    const char* Why;
  };
  const std::vector<TCase> cases = {
      {1, 10, u"=ROWS(Sales)", Number(3), "a table's name alone is its data rows"},
      {2, 10, u"=VLOOKUP(\"b\",Sales,2,FALSE)", Number(20), "a lookup over the table's data"},
      {3, 10, u"=SUM(Sales[Amount])+COUNTA(Sales[#Headers])", Number(63), "a column and the header row"},
      {4, 10, u"=SUM(Sales[[#Totals],[Tax]])", Number(12), "the totals row of one column"},
      {5, 10, u"=SUM(Missing[Amount])", error(kErrorRef), "a table the workbook lacks"},
      {6, 10, u"=Sales[Nope]", error(kErrorRef), "a column the table lacks"},
      {3, 11, u"=Sales[@Amount]*2", Number(40), "this row of the table, beside it"},
      {4, 1, u"=[@Amount]*3", Number(90), "this row inside the table, the table not named"},
      {9, 11, u"=Sales[@Amount]", error(kErrorValue), "this row below the table"},
  };
  book.SetActiveSheet(1);
  for (const TCase& c : cases) book.SetCellFromText(c.Row, c.Col, c.Text);
  book.RecalcForced();
  book.SetActiveSheet(1);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    int32_t xf = 0;
    const TCellValue value = book.GetCellValue(c.Row, c.Col, xf);
    ASSERT_TRUE(value.IsFormula());
    EXPECT_EQ(value.AsFormula().Text, c.Text);
    EXPECT_EQ(value.Result, c.Value);
  }
  // Without a cell: as a formula in A1 of the active sheet, the table's header row.
  EXPECT_EQ(book.EvaluateFormula(u"=ROWS(Sales)*10+SUM(Sales[Tax])", true), TCellValue::CreateNumber(42));
  EXPECT_EQ(book.EvaluateFormula(u"=INDEX(Sales,2,1)", true), TCellValue::CreateString(u"b"));
  EXPECT_EQ(book.EvaluateFormula(u"=Sales[[#Headers],[Tax]]", true), TCellValue::CreateString(u"Tax"));
  EXPECT_EQ(book.EvaluateFormula(u"=Sales[@Amount]", true), TCellValue::CreateError(kErrorValue));

  // The package holds the typed formulas as Excel writes them, "#This Row" where "@" was typed; the
  // engine reads them back with their results.
  const std::string saved = folder_.File("typed.xlsx");
  book.Save(FromUtf8(saved));
  EXPECT_EQ(RunPython(saved, "import openpyxl\n"
                             "s = openpyxl.load_workbook(sys.argv[1])['Data']\n"
                             "print(s['J1'].value, s['J2'].value, s['A4'].value, s['K3'].value)\n"),
            "=ROWS(Sales) =VLOOKUP(\"b\",Sales,2,FALSE) =[[#This Row],[Amount]]*3 =Sales[[#This Row],[Amount]]*2\n");
  TXlsFile reopened(true);
  reopened.Open(FromUtf8(saved));
  reopened.RecalcForced();
  reopened.SetActiveSheet(1);
  int32_t xf = 0;
  EXPECT_EQ(reopened.GetCellValue(1, 10, xf).Result, Number(3));
  EXPECT_EQ(reopened.GetCellValue(3, 11, xf).Result, Number(40));

  // A .xls save writes a table's name alone as its data rows, as it writes the bracketed references;
  // the formulas whose references denote no cells (the typed J5, J6, K9 and the file's E6) are
  // written with the errors those give. Nothing is written as #N/A; the table is reported.
  const std::string binary = folder_.File("typed.xls");
  EXPECT_EQ(PlacesOfReplacedTokens(book, binary), std::vector<std::string>{});
  EXPECT_EQ(RunPython(binary, "s = xlrd.open_workbook(sys.argv[1]).sheet_by_name('Data')\n"
                              "print(s.cell_value(0, 9), s.cell_value(1, 9))"),
            "3.0 20.0\n");
  TXlsFile binaryBook(true);
  binaryBook.Open(FromUtf8(binary));
  binaryBook.SetActiveSheet(1);
  EXPECT_EQ(binaryBook.GetCellValue(1, 10, xf).AsFormula().Text, u"=ROWS($A$2:$C$4)");
  EXPECT_EQ(binaryBook.GetCellValue(2, 10, xf).AsFormula().Text, u"=VLOOKUP(\"b\",$A$2:$C$4,2,FALSE)");
  binaryBook.RecalcForced();
  binaryBook.SetActiveSheet(1);
  EXPECT_EQ(binaryBook.GetCellValue(1, 10, xf).Result, Number(3));
  EXPECT_EQ(binaryBook.GetCellValue(2, 10, xf).Result, Number(20));
  EXPECT_EQ(binaryBook.GetCellValue(5, 10, xf).Result, error(kErrorRef));
  EXPECT_EQ(binaryBook.GetCellValue(6, 10, xf).Result, error(kErrorRef));
  EXPECT_EQ(binaryBook.GetCellValue(9, 11, xf).Result, error(kErrorValue));
  EXPECT_EQ(binaryBook.GetCellValue(6, 5, xf).Result, error(kErrorRef));
}

// SUBTOTAL and AGGREGATE leave out the rows a table's own filter hides as they leave out those the
// sheet's filter hides. In the Excel-written workbook the table over A1:C11 filters its rows by a
// colour: Excel stored rows 2 and 5 to 11 hidden, so of C2:C11 (1 to 10) the rows 3 and 4 show. A
// row hidden by hand below the table is still summed by SUBTOTAL(9), as on a filtered sheet.
TEST_F(PackageTables, SubtotalsLeaveOutTheRowsATablesFilterHides) {
  TXlsFile book(true);
  book.Open(FromUtf8(std::string(VEXILO_TEST_DATA_DIR) + "/real/libreoffice/autofilter-colors.xlsx"));
  book.SetCellValue(13, 3, TCellValue::CreateNumber(100), -1);
  book.SetRowHidden(13, true);
  const std::vector<std::pair<const char16_t*, double>> cases = {
      {u"=SUBTOTAL(9,__Anonymous_Sheet_DB__0[Both])", 5},
      {u"=SUBTOTAL(9,C2:C11)", 5},
      {u"=SUBTOTAL(109,__Anonymous_Sheet_DB__0[Both])", 5},
      {u"=SUBTOTAL(2,A2:C11)", 6},
      {u"=SUBTOTAL(9,C2:C13)", 105},
      {u"=SUBTOTAL(109,C2:C13)", 5},
      {u"=AGGREGATE(9,5,C2:C11)", 5},
      {u"=AGGREGATE(9,4,C2:C11)", 55},
      {u"=SUM(__Anonymous_Sheet_DB__0[Both])", 55},
  };
  for (size_t i = 0; i < cases.size(); ++i) book.SetCellFromText(int32_t(i) + 1, 5, cases[i].first);
  book.RecalcForced();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(ToUtf8(cases[i].first));
    int32_t xf = 0;
    EXPECT_EQ(book.GetCellValue(int32_t(i) + 1, 5, xf).Result, Number(cases[i].second));
  }
}

// Each sheet's tables as openpyxl reads the saved package: the sheet, the table's name and display
// name, cells, filter, style, column names and the calculated column's formula, and formulas of the
// sheet naming it; then the tables' ids, which a package holds unique.
const char* const kCopiedTablesReader =
    "import openpyxl\n"
    "book = openpyxl.load_workbook(sys.argv[1])\n"
    "ids = []\n"
    "for s in book.worksheets:\n"
    "    for t in s.tables.values():\n"
    "        ids.append(t.id)\n"
    "        print(s.title, t.name, t.displayName, t.ref, t.autoFilter.ref, t.tableStyleInfo.name,\n"
    "              [c.name for c in t.tableColumns], t.tableColumns[2].calculatedColumnFormula.attr_text)\n"
    "        print(' ', s['C2'].value, s['E1'].value, s['E3'].value, s['E7'].value)\n"
    "print(len(ids) == len(set(ids)))\n";

// The workbook a sheet copy is made in (a new one, or one opened from the source) with the copy made.
std::unique_ptr<TXlsFile> BookWithCopy(const std::string& source, bool newTarget,
                                       const std::function<void(TXlsFile& target)>& copy) {
  auto book = std::make_unique<TXlsFile>(true);
  if (newTarget) book->NewFile(1, 0);
  else book->Open(FromUtf8(source));
  copy(*book);
  return book;
}

// A sheet copied, inside its workbook or into another, carries its table: the copy takes a name no
// table or defined name of the workbook has (its own while it is free, else with the first free
// number from 3 on, as Excel names it), its cells, columns, filter and style, and the formulas of
// the copied sheet naming the table name the copy; the sheet copied from keeps its table and
// formulas. The package saved holds each table once under its own id; the copies calculate.
TEST_F(PackageTables, ACopiedSheetCarriesItsTableUnderANameFreeInItsWorkbook) {
  const std::string source = SalesPackage(folder_.File(""), {{7, FormulaCell("E7", "ROWS(Sales)", "3")}});
  // The lines of one table of kCopiedTablesReader.
  const auto tableLines = [](const std::string& sheet, const std::string& name) {
    std::string lines =
        sheet + " Sales Sales A1:C5 A1:C4 TableStyleMedium2 ['Item', 'Amount', 'Tax'] Sales[[#This Row],[Amount]]*0.2\n"
                "  =Sales[[#This Row],[Amount]]*0.2 =SUM(Sales[Amount]) "
                "=ROWS(Sales[#All])*10+COLUMNS(Sales[[#Headers],[Amount]:[Tax]]) =ROWS(Sales)\n";
    for (size_t at = lines.find("Sales"); at != std::string::npos; at = lines.find("Sales", at + name.size()))
      lines.replace(at, 5, name);
    return lines;
  };
  TXlsFile from(true);
  from.Open(FromUtf8(source));
  struct TCase {
    const char* What;
    std::function<void(TXlsFile& target)> Copy;  // on the target, opened from the source or new
    bool NewTarget;
    std::vector<int32_t> Copies;  // the sheets (1-based) of the copies
    std::string Tables;
  };
  const TCase cases[] = {
      {"twice inside its workbook", [](TXlsFile& book) { book.InsertAndCopySheets(1, 3, 2); }, false, {3, 4},
       tableLines("Data", "Sales") + tableLines("Sheet3", "Sales3") + tableLines("Sheet4", "Sales4") + "True\n"},
      {"before itself inside its workbook", [](TXlsFile& book) { book.InsertAndCopySheets(1, 1, 1); }, false, {1},
       tableLines("Sheet3", "Sales3") + tableLines("Data", "Sales") + "True\n"},
      {"into a new workbook", [&](TXlsFile& book) { book.CopySheetsFromFile({1}, 2, &from); }, true, {2},
       tableLines("Data", "Sales") + "True\n"},
      {"into a workbook with a table of its name", [&](TXlsFile& book) { book.InsertAndCopySheets(1, 3, 1, &from); },
       false, {3}, tableLines("Data", "Sales") + tableLines("Sheet3", "Sales3") + "True\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::unique_ptr<TXlsFile> made = BookWithCopy(source, c.NewTarget, c.Copy);
    TXlsFile& book = *made;
    // Each copy's first Amount becomes 110: its formulas read its own table, the source's stay.
    for (const int32_t sheet : c.Copies) {
      book.SetActiveSheet(sheet);
      book.SetCellValue(2, 2, TCellValue::CreateNumber(110), -1);
    }
    book.RecalcForced();
    int32_t xf = 0;
    for (const int32_t sheet : c.Copies) {
      book.SetActiveSheet(sheet);
      EXPECT_EQ(book.GetCellValue(1, 5, xf).Result, Number(160)) << sheet;  // SUM(Sales3[Amount])
      EXPECT_EQ(book.GetCellValue(2, 3, xf).Result, Number(22)) << sheet;   // the calculated column
      EXPECT_EQ(book.GetCellValue(3, 5, xf).Result, Number(52)) << sheet;
      EXPECT_EQ(book.GetCellValue(7, 5, xf).Result, Number(3)) << sheet;
    }
    if (!c.NewTarget) {
      book.SetActiveSheet(c.Copies[0] == 1 ? 2 : 1);
      EXPECT_EQ(book.GetCellValue(1, 5, xf).Result, Number(60));
    }
    const std::string saved = folder_.File("copied.xlsx");
    book.Save(FromUtf8(saved));
    EXPECT_EQ(Testing::PackageProblems(saved), "");
    EXPECT_EQ(RunPython(saved, kCopiedTablesReader), c.Tables);
  }
}

// A data bar as Excel writes it (its rule's x14:id naming the rule of the sheet's extension list),
// and a rule naming its own sheet by name.
const std::string kDataBarFormats =
    "<conditionalFormatting sqref=\"C2:C4\"><cfRule type=\"dataBar\" priority=\"2\"><dataBar><cfvo type=\"min\"/>"
    "<cfvo type=\"max\"/><color rgb=\"FF638EC6\"/></dataBar><extLst><ext uri=\"{B025F937-C7B1-47D3-B67F-A62EFF666E3E}\" "
    "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:id>{00000000-000E-0000-0000-000001000000}"
    "</x14:id></ext></extLst></cfRule></conditionalFormatting>"
    "<conditionalFormatting sqref=\"A2:A4\"><cfRule type=\"expression\" dxfId=\"0\" priority=\"3\">"
    "<formula>Data!$B2&gt;15</formula></cfRule></conditionalFormatting>";
// The sheet's extension list: the data bar's x14 rule, an x14 rule naming its own sheet, and a
// slicer list naming the slicer part by r:id.
const std::string kDataBarExtensions =
    "<extLst><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\" "
    "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:conditionalFormattings>"
    "<x14:conditionalFormatting xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">"
    "<x14:cfRule type=\"dataBar\" id=\"{00000000-000E-0000-0000-000001000000}\"><x14:dataBar minLength=\"0\" "
    "maxLength=\"100\" gradient=\"0\"><x14:cfvo type=\"autoMin\"/><x14:cfvo type=\"autoMax\"/>"
    "<x14:negativeFillColor rgb=\"FFFF0000\"/><x14:axisColor rgb=\"FF000000\"/></x14:dataBar></x14:cfRule>"
    "<xm:sqref>C2:C4</xm:sqref></x14:conditionalFormatting>"
    "<x14:conditionalFormatting xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">"
    "<x14:cfRule type=\"expression\" priority=\"4\" id=\"{00000000-000E-0000-0000-000002000000}\">"
    "<xm:f>Data!$E$1&gt;AVERAGE(Sales[Amount])</xm:f><x14:dxf><font><i/></font></x14:dxf></x14:cfRule>"
    "<xm:sqref>E1</xm:sqref></x14:conditionalFormatting></x14:conditionalFormattings></ext>"
    "<ext uri=\"{A8765BA9-456A-4dab-B4F3-ACF838C121DE}\" "
    "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:slicerList>"
    "<x14:slicer r:id=\"rId2\"/></x14:slicerList></ext></extLst>";

// What openpyxl reads of the conditional formats of the sheet `name` (range, kind,
// formulas, whether its format is bold), and the copy's extension list as the sheet part holds it.
const char* const kCopiedFormatsReader =
    "import openpyxl, re, warnings, zipfile\n"
    "warnings.simplefilter('ignore')  # openpyxl drops the extensions it cannot read, saying so\n"
    "book = openpyxl.load_workbook(sys.argv[1])\n"
    "s = book[name]\n"
    "for cf in s.conditional_formatting:\n"
    "    for r in cf.rules:\n"
    "        print(cf.sqref, r.type, r.formula, bool(r.dxf and r.dxf.font and r.dxf.font.b))\n"
    "z = zipfile.ZipFile(sys.argv[1])\n"
    "rels = z.read('xl/_rels/workbook.xml.rels').decode()\n"
    "rid = re.search(r'<sheet [^>]*name=\"' + re.escape(name) + r'\"[^>]*r:id=\"([^\"]+)\"', "
    "z.read('xl/workbook.xml').decode()).group(1)\n"
    "target = re.search(r'<Relationship [^>]*Id=\"' + rid + r'\"[^>]*Target=\"([^\"]+)\"', rels)\n"
    "if target is None: target = re.search(r'<Relationship [^>]*Target=\"([^\"]+)\"[^>]*Id=\"' + rid + '\"', rels)\n"
    "part = z.read('xl/' + target.group(1).lstrip('/').replace('xl/', '', 1)).decode()\n"
    "print(re.findall(r'<x14:id>([^<]*)</x14:id>', part), re.findall(r'<x14:cfRule [^>]*id=\"([^\"]+)\"', part))\n"
    "print(re.findall(r'<xm:f>([^<]*)</xm:f>', part), re.findall(r'<xm:sqref>([^<]*)</xm:sqref>', part), "
    "'slicer' in part)\n";

// A copied package sheet carries the conditional formats and extension list the engine keeps as
// XML: the data bar with its x14 rule, the rules naming the table (which name the copy's table) and
// those naming the sheet itself (which name the copy). A copy into another workbook takes the
// differential format its rules name into that workbook's styles. The slicer list names a part of
// the source's: the copy goes without it, and the package save reports that once for the sheet.
TEST_F(PackageTables, ACopiedSheetCarriesItsKeptConditionalFormatsAndExtensions) {
  const std::string source = SalesPackage(folder_.File(""), {}, kDataBarFormats, kDataBarExtensions);
  TXlsFile from(true);
  from.Open(FromUtf8(source));
  // The lines kCopiedFormatsReader prints for a copy named `sheet` with the table `table`.
  const auto copyLines = [](const std::string& sheet, const std::string& table, bool slicer) {
    const std::string quoted = sheet.find(' ') == std::string::npos ? sheet : "'" + sheet + "'";
    return "B2:B4 expression ['B2>AVERAGE(" + table + "[Amount])'] True\n"
           "C2:C4 dataBar [] False\n"
           "A2:A4 expression ['" + quoted + "!$B2>15'] True\n"
           "['{00000000-000E-0000-0000-000001000000}'] ['{00000000-000E-0000-0000-000001000000}', "
           "'{00000000-000E-0000-0000-000002000000}']\n"
           "['" + quoted + "!$E$1&gt;AVERAGE(" + table + "[Amount])'] ['C2:C4', 'E1'] " + (slicer ? "True" : "False") + "\n";
  };
  struct TCase {
    const char* What;
    std::function<void(TXlsFile& target)> Copy;
    bool NewTarget;
    std::string CopyName, Table;
  };
  const TCase cases[] = {
      {"inside its workbook", [](TXlsFile& book) { book.InsertAndCopySheets(1, 3, 1); }, false, "Sheet3", "Sales3"},
      {"into a new workbook", [&](TXlsFile& book) { book.CopySheetsFromFile({1}, 2, &from); }, true, "Data", "Sales"},
      {"into a workbook with a table of its name", [&](TXlsFile& book) { book.InsertAndCopySheets(1, 3, 1, &from); },
       false, "Sheet3", "Sales3"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::unique_ptr<TXlsFile> made = BookWithCopy(source, c.NewTarget, c.Copy);
    TXlsFile& book = *made;
    const std::string saved = folder_.File("copied.xlsx");
    const std::vector<std::string> reports = testing::ReportsDuring(
        [&] { book.Save(FromUtf8(saved)); },
        [](const TVexiloErrorInfo& info) {
          const auto* left = dynamic_cast<const TObjectsLeftOut*>(&info);
          if (info.ErrorKind() != VexiloError::CopiedSheetXmlLeftOut) return std::string();
          return left ? ToUtf8(left->SheetName) + " " + std::to_string(left->Count) + " " + ToUtf8(left->Object) : "";
        });
    EXPECT_EQ(reports, std::vector<std::string>{c.CopyName + " 1 x14:slicerList"});
    EXPECT_EQ(Testing::PackageProblems(saved), "");
    EXPECT_EQ(RunPython(saved, "name = '" + c.CopyName + "'\n" + kCopiedFormatsReader), copyLines(c.CopyName, c.Table, false));
    // The sheet copied from keeps its own, slicer list included.
    if (!c.NewTarget) {
      EXPECT_EQ(RunPython(saved, std::string("name = 'Data'\n") + kCopiedFormatsReader), copyLines("Data", "Sales", true));
    }
  }
}

// Renamed sheets are named by their new names in the formula texts the engine keeps as XML, as the
// cells' formulas name them: a sheet's own conditional formats and extension list, and another
// sheet's rule naming it (the apostrophe of the new name doubled inside its quotes).
TEST_F(PackageTables, RenamedSheetsAreNamedByTheirNewNamesInKeptFormulas) {
  const std::string otherSheetRule =
      "<conditionalFormatting sqref=\"D2\"><cfRule type=\"expression\" dxfId=\"0\" priority=\"5\">"
      "<formula>Other!$A$1&gt;0</formula></cfRule></conditionalFormatting>";
  const std::string source =
      SalesPackage(folder_.File(""), {}, kDataBarFormats + otherSheetRule, kDataBarExtensions);
  TXlsFile book(true);
  book.Open(FromUtf8(source));
  book.SetActiveSheet(1);
  book.SetActiveSheetName(u"Sales Data");
  book.SetActiveSheet(2);
  book.SetActiveSheetName(u"Other's");
  const std::string saved = folder_.File("renamed-sheets.xlsx");
  book.Save(FromUtf8(saved));
  EXPECT_EQ(Testing::PackageProblems(saved), "");
  EXPECT_EQ(RunPython(saved, "name = 'Sales Data'\n" + std::string(kCopiedFormatsReader)),
            "B2:B4 expression ['B2>AVERAGE(Sales[Amount])'] True\n"
            "C2:C4 dataBar [] False\n"
            "A2:A4 expression [\"'Sales Data'!$B2>15\"] True\n"
            "D2 expression [\"'Other''s'!$A$1>0\"] True\n"
            "['{00000000-000E-0000-0000-000001000000}'] ['{00000000-000E-0000-0000-000001000000}', "
            "'{00000000-000E-0000-0000-000002000000}']\n"
            "[\"'Sales Data'!$E$1&gt;AVERAGE(Sales[Amount])\"] ['C2:C4', 'E1'] True\n");
}

}  // namespace
}  // namespace Vexilo
