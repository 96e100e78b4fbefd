// The tables of a package through a .xls save, which writes each as a table of the binary file: a
// table's filter goes with it (the rows it hides stay hidden by it, so SUBTOTAL gives what it gave),
// the sheet's own filter stays the sheet's, a table's name alone in a formula is written as the range
// it means, a reference that denotes no cells as the error it gives. The saved files are read by xlrd
// and the tests' record reader, the packages' tables by openpyxl; the engine opens the saved file
// again and recalculates it. (XlsTableRecordsSaveTest.cpp takes every table of the real packages
// through a .xls and back.)
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/cells/CellValue.h"
#include "Core/errors/ErrorCodes.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"
#include "support/XlsRecordsScript.h"

namespace Vexilo {
namespace cross_format_tables {

using testing::FormulaCell;
using testing::InlineTextCell;
using testing::NumberCell;
using testing::RealFixture;
using testing::RunPython;
using testing::TTempFolder;

const std::string kTablesRNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A sheet of a test package: its name, the worksheet's children before the table parts, the
// parts of its tables.
struct TTableSheet {
  std::string Name;
  std::string Children;
  std::vector<std::string> Tables;
};

// A table part as Excel writes one: a header row, the filter's markup ("" for a table without a
// filter, a filter of no criteria being <autoFilter ref=".."/>), the columns by name, the style
// ("" for a tableStyleInfo without a name).
std::string TablePart(int id, const std::string& name, const std::string& ref, const std::string& filter,
                      const std::vector<std::string>& columns, const std::string& style) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<table xmlns=\"" + testing::kMainNs +
                    "\" id=\"" + std::to_string(id) + "\" name=\"" + name + "\" displayName=\"" + name + "\" ref=\"" +
                    ref + "\" totalsRowShown=\"0\">" + filter + "<tableColumns count=\"" +
                    std::to_string(columns.size()) + "\">";
  for (size_t i = 0; i < columns.size(); ++i)
    xml += "<tableColumn id=\"" + std::to_string(i + 1) + "\" name=\"" + columns[i] + "\"/>";
  xml += "</tableColumns><tableStyleInfo " + (style.empty() ? std::string() : "name=\"" + style + "\" ") +
         "showFirstColumn=\"0\" showLastColumn=\"0\" showRowStripes=\"1\" showColumnStripes=\"0\"/></table>";
  return xml;
}

// Writes the package of the sheets (and the workbook's definedNames element, if given) at path.
std::string TablePackage(const std::string& path, const std::vector<TTableSheet>& sheets,
                         const std::string& definedNames = "") {
  const std::string worksheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
  const std::string tableType = "application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml";
  std::map<std::string, std::string> entries;
  std::string types = "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Override PartName=\"/xl/workbook.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
  std::string sheetList, workbookRels;
  int tableNumber = 0;
  for (size_t s = 0; s < sheets.size(); ++s) {
    const std::string n = std::to_string(s + 1);
    sheetList += "<sheet name=\"" + sheets[s].Name + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    workbookRels += "<Relationship Id=\"rId" + n + "\" Type=\"" + testing::kRelTypes + "worksheet\" Target=\"worksheets/sheet" +
                    n + ".xml\"/>";
    types += "<Override PartName=\"/xl/worksheets/sheet" + n + ".xml\" ContentType=\"" + worksheetType + "\"/>";
    std::string parts, rels;
    for (size_t t = 0; t < sheets[s].Tables.size(); ++t) {
      const std::string table = "table" + std::to_string(++tableNumber) + ".xml";
      entries["xl/tables/" + table] = sheets[s].Tables[t];
      types += "<Override PartName=\"/xl/tables/" + table + "\" ContentType=\"" + tableType + "\"/>";
      rels += "<Relationship Id=\"rIdT" + std::to_string(t + 1) + "\" Type=\"" + testing::kRelTypes +
              "table\" Target=\"../tables/" + table + "\"/>";
      parts += "<tablePart r:id=\"rIdT" + std::to_string(t + 1) + "\"/>";
    }
    entries["xl/worksheets/sheet" + n + ".xml"] =
        "<worksheet xmlns=\"" + testing::kMainNs + "\" xmlns:r=\"" + kTablesRNs + "\">" + sheets[s].Children +
        (parts.empty() ? "" : "<tableParts count=\"" + std::to_string(sheets[s].Tables.size()) + "\">" + parts + "</tableParts>") +
        "</worksheet>";
    entries["xl/worksheets/_rels/sheet" + n + ".xml.rels"] = "<Relationships xmlns=\"" + testing::kRelsNs + "\">" + rels +
                                                             "</Relationships>";
  }
  entries["[Content_Types].xml"] = types + "</Types>";
  entries["_rels/.rels"] = "<Relationships xmlns=\"" + testing::kRelsNs + "\"><Relationship Id=\"rId1\" Type=\"" +
                           testing::kRelTypes + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  entries["xl/workbook.xml"] = "<workbook xmlns=\"" + testing::kMainNs + "\" xmlns:r=\"" + kTablesRNs + "\"><sheets>" +
                               sheetList + "</sheets>" + definedNames + "</workbook>";
  entries["xl/_rels/workbook.xml.rels"] = "<Relationships xmlns=\"" + testing::kRelsNs + "\">" + workbookRels + "</Relationships>";
  const TBytes bytes = testing::ZipOf(entries);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// Rows of an item and a number from row 2, those in `hidden` (1-based) hidden as a filter leaves them.
std::string ItemRows(const std::vector<std::pair<std::string, int>>& items, const std::vector<int>& hidden,
                     char itemColumn = 'A') {
  std::string rows;
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string row = std::to_string(i + 2);
    const bool isHidden = std::find(hidden.begin(), hidden.end(), int(i + 2)) != hidden.end();
    rows += "<row r=\"" + row + "\"" + (isHidden ? " hidden=\"1\"" : "") + ">" +
            InlineTextCell(std::string(1, itemColumn) + row, items[i].first) +
            NumberCell(std::string(1, char(itemColumn + 1)) + row, std::to_string(items[i].second)) + "</row>";
  }
  return rows;
}

// What a saved binary file holds of each sheet's filter, one line per sheet that has one: the
// sheet, its AUTOFILTERINFO column count, FILTERMODE, its filter-database name's cells (as xlrd
// reads the hidden built-in name: first row, last row + 1, first column, last column + 1, 0-based),
// each AUTOFILTER record's column and first condition (operator and number), AUTOFILTER12 records
// by column, and the hidden rows (1-based).
const std::string kXlsSheetFilters = testing::kXlsRecordsImport + R"py(
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
areas = {n.scope: n.result.value[0].coords[2:] for n in book.name_obj_list if n.name == '_FilterDatabase'}
recs = xls.records(sys.argv[1])
ops = {1: '<', 2: '=', 3: '<=', 4: '>', 5: '<>', 6: '>='}
for s, sheet in enumerate(book.sheets()):
    mine = [r for r in recs if r.sheet == s + 1]
    info = [struct.unpack_from('<H', r.body)[0] for r in mine if r.id == 0x9D]
    if not info and s not in areas:
        continue
    out = [sheet.name, 'columns %s' % info, 'filtermode' if any(r.id == 0x9B for r in mine) else 'no filtermode',
           'name %s' % (areas.get(s),)]
    for r in mine:
        if r.id == 0x9E:
            col, flags = struct.unpack_from('<HH', r.body)
            vt, op = r.body[4], r.body[5]
            value = '%g' % struct.unpack_from('<d', r.body, 6)[0] if vt == 4 else 'type%d' % vt
            out.append('filter %d %s%s' % (col, ops.get(op, '?'), value))
        elif r.id == 0x87E:
            out.append('filter12 %d' % struct.unpack_from('<H', r.body, 12)[0])
    out.append('hidden %s' % [r + 1 for r, i in sorted(sheet.rowinfo_map.items()) if i.hidden])
    print(' | '.join(out))
)py";

// The table entries of the action's saves: sheet, table, range, what of the filter was kept or
// left out and the style left out.
std::vector<std::string> TableReportsDuring(const std::function<void()>& action) {
  std::vector<std::string> reports = testing::ReportsDuring(action, [](const TVexiloErrorInfo& info) {
    const auto* table = dynamic_cast<const TTableLeftOut*>(&info);
    if (table == nullptr) return std::string();
    return ToUtf8(table->SheetName) + " " + ToUtf8(table->Table) + " " + ToUtf8(table->Range) +
           (table->FilterKept ? " filter kept" : "") + (table->FilterLeftOut ? " filter left out" : "") +
           (table->Style.empty() ? "" : " style " + ToUtf8(table->Style));
  });
  std::erase(reports, std::string());
  return reports;
}

// Every report of the action's saves but the tables': kind and message.
std::vector<std::string> OtherReportsDuring(const std::function<void()>& action) {
  std::vector<std::string> reports = testing::ReportsDuring(action, [](const TVexiloErrorInfo& info) {
    if (info.ErrorKind() == VexiloError::TableLeftOut) return std::string();
    return std::to_string(int32_t(info.ErrorKind())) + " " + ToUtf8(info.ErrorMessage());
  });
  std::erase(reports, std::string());
  return reports;
}

TSingleFormulaValue Number(double v) { return TSingleFormulaValue::CreateNumber(v); }
TSingleFormulaValue Error(int32_t code) { return TSingleFormulaValue::CreateError(code); }

TSingleFormulaValue ResultAt(TXlsFile& book, int32_t sheet, int32_t row, int32_t col) {
  book.SetActiveSheet(sheet);
  int32_t xf = 0;
  return book.GetCellValue(row, col, xf).Result;
}

std::u16string FormulaAt(TXlsFile& book, int32_t sheet, int32_t row, int32_t col) {
  book.SetActiveSheet(sheet);
  int32_t xf = 0;
  const TCellValue value = book.GetCellValue(row, col, xf);
  return value.IsFormula() ? value.AsFormula().Text : u"(no formula)";
}

class CrossFormatTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeEngine(); }
  TTempFolder folder_;
};

// The table "Fees" on A1:B7 filtered as Excel writes it, on Fee > 1000 (a custom filter a .xls
// holds): rows 2, 4 and 7 (500, 800, 300) are hidden; the subtotals Excel stored leave them out
// (1500 + 2500 + 1200), SUM does not.
std::string FeesPackage(const std::string& path) {
  const std::string filter = R"(<autoFilter ref="A1:B7"><filterColumn colId="1"><customFilters>)"
                             R"(<customFilter operator="greaterThan" val="1000"/></customFilters></filterColumn></autoFilter>)";
  const std::string data =
      "<sheetData><row r=\"1\">" + InlineTextCell("A1", "Item") + InlineTextCell("B1", "Fee") +
      FormulaCell("D1", "SUBTOTAL(9,Fees[Fee])", "5200") + "</row>" +
      ItemRows({{"a", 500}, {"b", 1500}, {"c", 800}, {"d", 2500}, {"e", 1200}, {"f", 300}}, {2, 4, 7}) +
      "<row r=\"9\">" + FormulaCell("D9", "SUBTOTAL(109,B2:B7)", "5200") + FormulaCell("E9", "SUM(Fees[Fee])", "6800") +
      FormulaCell("F9", "AGGREGATE(9,5,Fees[Fee])", "5200") + "</row></sheetData>";
  return TablePackage(path, {{"Fees", data, {TablePart(1, "Fees", "A1:B7", filter, {"Item", "Fee"}, "TableStyleMedium2")}}});
}

// A table's own filter is written with the table in the .xls (a custom condition in its column's
// criteria, a colour of Excel's real file in an AUTOFILTER12 of its list), not as a filter of the
// sheet; the rows it hid stay hidden, and the subtotals over them give the same after the file is
// opened again and recalculated, typed ones too. The
// Excel-written autofilter-colors.xlsx hides rows 2 and 5 to 11 of its table over A1:C11 by the
// colour of column A: of C2:C11 (1 to 10) it shows 2 and 3.
TEST_F(CrossFormatTables, ATablesFilterGoesWithItAndSubtotalsHold) {
  struct TCell {
    int32_t Row, Col;
    const char16_t* Typed;  // typed before the save, or nullptr for a cell of the file
    TSingleFormulaValue Value;
  };
  const struct {
    std::string Package;
    std::string Filters;
    std::vector<TCell> Cells;
  } cases[] = {
      {FeesPackage(folder_.File("fees.xlsx")),
       "",
       {{1, 4, nullptr, Number(5200)},
        {9, 4, nullptr, Number(5200)},
        {9, 5, nullptr, Number(6800)},
        {9, 6, nullptr, Number(5200)},
        {10, 4, u"=SUBTOTAL(9,B1:B7)", Number(5200)}}},
      {RealFixture("libreoffice/autofilter-colors.xlsx"),
       "",
       {{13, 3, u"=SUBTOTAL(9,C2:C11)", Number(5)},
        {14, 3, u"=SUBTOTAL(109,__Anonymous_Sheet_DB__0[Both])", Number(5)},
        {15, 3, u"=SUM(C2:C11)", Number(55)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Package);
    TXlsFile book(true);
    book.Open(FromUtf8(c.Package));
    book.SetActiveSheet(1);
    for (const TCell& cell : c.Cells)
      if (cell.Typed != nullptr) book.SetCellFromText(cell.Row, cell.Col, cell.Typed);
    book.RecalcForced();
    for (const TCell& cell : c.Cells) EXPECT_EQ(ResultAt(book, 1, cell.Row, cell.Col), cell.Value) << cell.Row << "," << cell.Col;
    const std::string saved = folder_.File("filtered.xls");
    EXPECT_EQ(OtherReportsDuring([&] { book.Save(FromUtf8(saved)); }), std::vector<std::string>{});
    EXPECT_EQ(RunPython(saved, kXlsSheetFilters), c.Filters);
    TXlsFile binary(true);
    binary.Open(FromUtf8(saved));
    binary.RecalcForced();
    for (const TCell& cell : c.Cells)
      EXPECT_EQ(ResultAt(binary, 1, cell.Row, cell.Col), cell.Value) << ToUtf8(FormulaAt(binary, 1, cell.Row, cell.Col));
    // The workbook keeps its tables and no filter of the sheet: a package saved after has the same.
    const std::string package = folder_.File("after.xlsx");
    book.Save(FromUtf8(package));
    EXPECT_EQ(RunPython(package, "import openpyxl\n"
                                 "s = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                 "print(s.auto_filter.ref, [(t.ref, t.autoFilter.ref) for t in s.tables.values()])"),
              "None [('" + std::string(c.Package.ends_with("fees.xlsx") ? "A1:B7', 'A1:B7" : "A1:C11', 'A1:C11") +
                  "')]\n");
  }
}

// A row hidden by hand below a filtered table is no row the filter hides: SUBTOTAL(9) counts it,
// SUBTOTAL(109) leaves out every hidden row. "Fees" on A1:B7 filtered on Fee > 1000 hides rows 2, 4
// and 7 (500, 800, 300); row 8 (400) is hidden by hand. So it is with the table's filter and, after
// the .xls save, with the table the file holds with its filter: the engine opening the file again and
// xlrd reading the results saved give the same.
TEST_F(CrossFormatTables, ARowHiddenByHandOutsideTheFilterStaysInSubtotal9) {
  const std::string filter = R"(<autoFilter ref="A1:B7"><filterColumn colId="1"><customFilters>)"
                             R"(<customFilter operator="greaterThan" val="1000"/></customFilters></filterColumn></autoFilter>)";
  const std::string data =
      "<sheetData><row r=\"1\">" + InlineTextCell("A1", "Item") + InlineTextCell("B1", "Fee") + "</row>" +
      ItemRows({{"a", 500}, {"b", 1500}, {"c", 800}, {"d", 2500}, {"e", 1200}, {"f", 300}, {"hand", 400}}, {2, 4, 7, 8}) +
      "<row r=\"10\">" + FormulaCell("D10", "SUBTOTAL(9,B2:B8)", "5600") + FormulaCell("E10", "SUBTOTAL(109,B2:B8)", "5200") +
      FormulaCell("F10", "SUBTOTAL(9,B8)", "400") + FormulaCell("G10", "SUBTOTAL(109,B8)", "0") + "</row></sheetData>";
  const std::string source = TablePackage(
      folder_.File("hand.xlsx"), {{"Fees", data, {TablePart(1, "Fees", "A1:B7", filter, {"Item", "Fee"}, "")}}});
  // The file opened and recalculated: D10:G10.
  const auto results = [](const std::string& file) {
    TXlsFile book(true);
    book.Open(FromUtf8(file));
    book.RecalcForced();
    std::vector<TSingleFormulaValue> values;
    for (int32_t col = 4; col <= 7; ++col) values.push_back(ResultAt(book, 1, 10, col));
    return values;
  };
  const std::vector<TSingleFormulaValue> expected = {Number(5600), Number(5200), Number(400), Number(0)};
  EXPECT_EQ(results(source), expected);
  TXlsFile book(true);
  book.Open(FromUtf8(source));
  const std::string saved = folder_.File("hand.xls");
  book.Save(FromUtf8(saved));
  EXPECT_EQ(RunPython(saved, "s = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)\n"
                             "print([r + 1 for r, i in sorted(s.rowinfo_map.items()) if i.hidden])"),
            "[2, 4, 7, 8]\n");
  EXPECT_EQ(results(saved), expected);
  // The engine's own .xls saved again holds the same results.
  TXlsFile binary(true);
  binary.Open(FromUtf8(saved));
  const std::string reopened = folder_.File("again.xls");
  binary.Save(FromUtf8(reopened));
  for (const std::string& file : {saved, reopened})
    EXPECT_EQ(RunPython(file, "print(xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).row_values(9, 3, 7))"),
              "[5600.0, 5200.0, 400.0, 0.0]\n")
        << file;
}

// Each table is written as a table of the .xls, its own filter with it: two tables with filters on
// one sheet (rows 3 and 4 of the one whose filter has criteria hidden), a table beside a sheet's own
// filter (which stays the sheet's), a table without a header row. Nothing of them is reported; the
// file opened again holds the four tables with their filters, and the sheet's own filter alone is a
// sheet's.
TEST_F(CrossFormatTables, EachTableIsReportedWithWhatTheFileKeptOfIt) {
  const std::string two =
      "<sheetData><row r=\"1\">" + InlineTextCell("A1", "Name") + InlineTextCell("B1", "Qty") +
      InlineTextCell("D1", "Code") + InlineTextCell("E1", "Price") + "</row>" +
      "<row r=\"2\">" + InlineTextCell("A2", "a") + NumberCell("B2", "1") + InlineTextCell("D2", "x") +
      NumberCell("E2", "10") + "</row><row r=\"3\" hidden=\"1\">" + InlineTextCell("A3", "b") + NumberCell("B3", "2") +
      InlineTextCell("D3", "y") + NumberCell("E3", "20") + "</row><row r=\"4\" hidden=\"1\">" + InlineTextCell("A4", "c") +
      NumberCell("B4", "3") + InlineTextCell("D4", "z") + NumberCell("E4", "30") + "</row></sheetData>";
  const std::string own = "<sheetData><row r=\"1\">" + InlineTextCell("A1", "Kind") + InlineTextCell("C1", "Key") +
                          InlineTextCell("D1", "Value") + "</row>" + ItemRows({{"k", 1}, {"l", 2}}, {}, 'C') +
                          "<row r=\"6\">" + NumberCell("A6", "7") + NumberCell("B6", "8") + "</row></sheetData>"
                          "<autoFilter ref=\"A1:A3\"/>";
  const std::string headerless = R"(<table xmlns=")" + testing::kMainNs +
                                 R"(" id="5" name="Bare" displayName="Bare" ref="A6:B6" headerRowCount="0" )"
                                 R"(totalsRowShown="0"><tableColumns count="2"><tableColumn id="1" name="Column1"/>)"
                                 R"(<tableColumn id="2" name="Column2"/></tableColumns></table>)";
  const std::string source = TablePackage(
      folder_.File("tables.xlsx"),
      {{"Two", two,
        {TablePart(1, "Plain", "A1:B4", "<autoFilter ref=\"A1:B4\"/>", {"Name", "Qty"}, "TableStyleMedium2"),
         TablePart(2, "Picked", "D1:E4",
                   R"(<autoFilter ref="D1:E4"><filterColumn colId="0"><filters><filter val="x"/></filters>)"
                   R"(</filterColumn></autoFilter>)",
                   {"Code", "Price"}, "TableStyleLight1")}},
       {"Own", own, {TablePart(3, "Beside", "C1:D3", "<autoFilter ref=\"C1:D3\"/>", {"Key", "Value"}, ""), headerless}}});
  TXlsFile book(true);
  book.Open(FromUtf8(source));
  const std::string saved = folder_.File("tables.xls");
  EXPECT_EQ(TableReportsDuring([&] { book.Save(FromUtf8(saved)); }), std::vector<std::string>{});
  EXPECT_EQ(RunPython(saved, kXlsSheetFilters), "Own | columns [1] | no filtermode | name (0, 3, 0, 1) | hidden []\n");
  TXlsFile binary(true);
  binary.Open(FromUtf8(saved));
  const std::string package = folder_.File("tables-again.xlsx");
  binary.Save(FromUtf8(package));
  EXPECT_EQ(RunPython(package, R"py(import openpyxl
for s in openpyxl.load_workbook(sys.argv[1]).worksheets:
    for t in sorted(s.tables.values(), key=lambda t: t.ref):
        f = t.autoFilter
        print(s.title, t.name, t.ref, t.headerRowCount, f and (f.ref, [c.colId for c in f.filterColumn]),
              t.tableStyleInfo and t.tableStyleInfo.name)
    print(s.title, s.auto_filter.ref, [r for r in range(1, 7) if s.row_dimensions[r].hidden]))py"),
            "Two Plain A1:B4 1 ('A1:B4', []) TableStyleMedium2\n"
            "Two Picked D1:E4 1 ('D1:E4', [0]) TableStyleLight1\n"
            "Two None [3, 4]\n"
            "Own Bare A6:B6 0 None None\n"
            "Own Beside C1:D3 1 ('C1:D3', []) None\n"
            "Own A1:A3 []\n");
}

// Sheet "Data" with the table "Sales" over A1:C5 (Item, Qty, Price; items a to d, the price of c
// 30) and formulas Excel stored naming it alone: its rows (4) and a lookup in it (30), directly and
// through a defined name. Such a name is read before the table parts, as a name only the formulas
// use. B13 adds the table's Qty to a name nothing defines.
std::string SalesAlonePackage(const std::string& path) {
  std::string data = "<sheetData><row r=\"1\">" + InlineTextCell("A1", "Item") + InlineTextCell("B1", "Qty") +
                     InlineTextCell("C1", "Price") + FormulaCell("E1", "ROWS(Sales)", "4") + "</row>";
  const char* items[] = {"a", "b", "c", "d"};
  for (int i = 0; i < 4; ++i) {
    const std::string row = std::to_string(i + 2);
    data += "<row r=\"" + row + "\">" + InlineTextCell("A" + row, items[i]) + NumberCell("B" + row, std::to_string(i + 1)) +
            NumberCell("C" + row, std::to_string(10 * (i + 1))) +
            (i == 0 ? FormulaCell("E2", "VLOOKUP(\"c\",Sales,3,FALSE)", "30") : "") +
            (i == 1 ? FormulaCell("E3", "SalesRows*10", "40") : "") + "</row>";
  }
  // A stored formula Excel shows #NAME? for: it names a name the workbook does not define.
  data += "<row r=\"13\"><c r=\"B13\" t=\"e\"><f>SUM(Sales[Qty])+NoSuchName</f><v>#NAME?</v></c></row></sheetData>";
  return TablePackage(path, {{"Data", data, {TablePart(1, "Sales", "A1:C5", "<autoFilter ref=\"A1:C5\"/>",
                                                        {"Item", "Qty", "Price"}, "TableStyleMedium2")}}},
                      "<definedNames><definedName name=\"SalesRows\">ROWS(Sales)</definedName></definedNames>");
}

// A table's name alone in a stored formula, in a defined name, and in formulas typed after the file
// is open (which find the name the stored ones left), is written by the .xls save as the range it
// means, as a bracketed reference is: the file shows the values (xlrd), the engine reads ranges
// and recalculates them to the same. Nothing is reported but the table, and the workbook keeps
// its formulas.
TEST_F(CrossFormatTables, ATablesNameAloneIsWrittenAsTheRangeItMeans) {
  TXlsFile book(true);
  book.Open(FromUtf8(SalesAlonePackage(folder_.File("alone.xlsx"))));
  book.SetActiveSheet(1);
  book.SetCellFromText(4, 5, u"=ROWS(Sales)*2");
  book.SetCellFromText(5, 5, u"=INDEX(Sales,2,1)");
  book.RecalcForced();
  const struct {
    int32_t Row;
    const char16_t* Text;  // in the reopened .xls
    TSingleFormulaValue Value;
  } cells[] = {
      {1, u"=ROWS($A$2:$C$5)", Number(4)},
      {2, u"=VLOOKUP(\"c\",$A$2:$C$5,3,FALSE)", Number(30)},
      {3, u"=SalesRows*10", Number(40)},
      {4, u"=ROWS($A$2:$C$5)*2", Number(8)},
      {5, u"=INDEX($A$2:$C$5,2,1)", TSingleFormulaValue::CreateString(u"b")},
  };
  for (const auto& c : cells) EXPECT_EQ(ResultAt(book, 1, c.Row, 5), c.Value) << c.Row;
  const std::string saved = folder_.File("alone.xls");
  EXPECT_EQ(OtherReportsDuring([&] { book.Save(FromUtf8(saved)); }), std::vector<std::string>{});
  EXPECT_EQ(RunPython(saved, "s = xlrd.open_workbook(sys.argv[1]).sheet_by_name('Data')\n"
                             "print([s.cell_value(r, 4) for r in range(5)])"),
            "[4.0, 30.0, 40.0, 8.0, 'b']\n");
  TXlsFile binary(true);
  binary.Open(FromUtf8(saved));
  EXPECT_EQ(ToUtf8(binary.GetNamedRangeByName(u"SalesRows", 0).RangeFormula), "ROWS(Data!$A$2:$C$5)");
  binary.RecalcForced();
  for (const auto& c : cells) {
    SCOPED_TRACE(ToUtf8(c.Text));
    EXPECT_EQ(FormulaAt(binary, 1, c.Row, 5), c.Text);
    EXPECT_EQ(ResultAt(binary, 1, c.Row, 5), c.Value);
  }
  const std::string package = folder_.File("alone-after.xlsx");
  book.Save(FromUtf8(package));
  EXPECT_EQ(RunPython(package, "import openpyxl\n"
                               "b = openpyxl.load_workbook(sys.argv[1])\n"
                               "print(b['Data']['E1'].value, b['Data']['E4'].value, b.defined_names['SalesRows'].attr_text)"),
            "=ROWS(Sales) =ROWS(Sales)*2 ROWS(Sales)\n");
}

// Tables of two data rows named T2, Sales and T_2 (Qty 1 2, 10 20, 100 200), and the cell T2
// holding 7. Excel lets no table take a name that is a cell reference, but a package can hold one:
// a formula reads "T2" alone as the cell, as Excel reads it (ROWS 1, COLUMNS 1, SUM 7), while
// "T2[Qty]" still names the table; the other names alone are their tables' data rows. So for the
// formulas the file stored (column K) and those typed (column L), in the engine and in the .xls,
// which writes the tables' names alone as their ranges and leaves the cell a cell. A block
// deleted over the table T2 makes its bracketed reference #REF! and leaves the cell T2 alone.
TEST_F(CrossFormatTables, ANameAloneThatIsACellReferenceIsTheCell) {
  std::string data = "<sheetData><row r=\"1\">";
  for (const char* column : {"A", "D", "G"})
    data += InlineTextCell(std::string(column) + "1", "Item") + InlineTextCell(std::string(1, char(column[0] + 1)) + "1", "Qty");
  data += "</row>";
  const char* const names[] = {"T2", "Sales", "T_2"};
  const char* const stored[][3] = {{"1", "1", "7"}, {"2", "2", "30"}, {"2", "2", "300"}};
  std::vector<std::string> formulas;
  for (const char* name : names)
    for (const char* function : {"ROWS", "COLUMNS", "SUM"}) formulas.push_back(std::string(function) + "(" + name + ")");
  formulas.push_back("ROWS(T2)*100+SUM(T2[Qty])");
  for (int row = 2; row <= 11; ++row) {
    const std::string r = std::to_string(row);
    data += "<row r=\"" + r + "\">";
    if (row <= 3)
      for (int t = 0; t < 3; ++t) {
        const char column = char('A' + 3 * t);
        data += InlineTextCell(std::string(1, column) + r, row == 2 ? "x" : "y") +
                NumberCell(std::string(1, char(column + 1)) + r, std::to_string((row - 1) * (t == 0 ? 1 : t == 1 ? 10 : 100)));
      }
    data += FormulaCell("K" + r, formulas[size_t(row - 2)], row <= 10 ? stored[(row - 2) / 3][(row - 2) % 3] : "103");
    if (row == 2) data += NumberCell("T2", "7");
    data += "</row>";
  }
  data += "</sheetData>";
  const auto part = [](int id, const char* name, const char* ref) {
    return TablePart(id, name, ref, std::string("<autoFilter ref=\"") + ref + "\"/>", {"Item", "Qty"}, "TableStyleMedium2");
  };
  TXlsFile book(true);
  book.Open(FromUtf8(TablePackage(folder_.File("t2.xlsx"),
                                  {{"Data", data, {part(1, "T2", "A1:B3"), part(2, "Sales", "D1:E3"), part(3, "T_2", "G1:H3")}}})));
  book.SetActiveSheet(1);
  for (int row = 2; row <= 11; ++row) book.SetCellFromText(row, 12, FromUtf8("=" + formulas[size_t(row - 2)]));
  book.RecalcForced();
  const std::vector<double> expected = {1, 1, 7, 2, 2, 30, 2, 2, 300, 103};
  for (int32_t col : {11, 12})
    for (int32_t row = 2; row <= 11; ++row)
      EXPECT_EQ(ResultAt(book, 1, row, col), Number(expected[size_t(row - 2)])) << formulas[size_t(row - 2)] << " " << col;
  const std::string saved = folder_.File("t2.xls");
  EXPECT_EQ(OtherReportsDuring([&] { book.Save(FromUtf8(saved)); }), std::vector<std::string>{});
  const std::string values = "[1.0, 1.0, 7.0, 2.0, 2.0, 30.0, 2.0, 2.0, 300.0, 103.0]\n";
  EXPECT_EQ(RunPython(saved, "s = xlrd.open_workbook(sys.argv[1]).sheet_by_name('Data')\n"
                             "print([s.cell_value(r, 10) for r in range(1, 11)])\n"
                             "print([s.cell_value(r, 11) for r in range(1, 11)])\n"),
            values + values);
  TXlsFile binary(true);
  binary.Open(FromUtf8(saved));
  EXPECT_EQ(FormulaAt(binary, 1, 2, 11), u"=ROWS(T2)");
  EXPECT_EQ(FormulaAt(binary, 1, 5, 12), u"=ROWS($D$2:$E$3)");
  EXPECT_EQ(FormulaAt(binary, 1, 11, 11), u"=ROWS(T2)*100+SUM($B$2:$B$3)");

  book.SetActiveSheet(1);
  book.DeleteRange(TXlsCellRange::Create(1, 1, 3, 2), TVxlInsertMode::BlockDown);
  book.RecalcForced();
  for (int32_t col : {11, 12}) {
    EXPECT_EQ(FormulaAt(book, 1, 2, col), u"=ROWS(T2)");
    EXPECT_EQ(ResultAt(book, 1, 4, col), Number(7));
    EXPECT_EQ(FormulaAt(book, 1, 11, col), u"=ROWS(T2)*100+SUM(#REF!)");
    EXPECT_EQ(ResultAt(book, 1, 11, col), Error(kErrorRef));
  }
}

// Formulas whose table references denote no cells give errors: the .xls save writes each such
// reference as the error it gives, so the file opened again shows the same result after a
// recalculation (a caught error too), and nothing is written as #N/A.
TEST_F(CrossFormatTables, ReferencesThatDenoteNoCellsAreWrittenAsTheirErrors) {
  TXlsFile book(true);
  book.Open(FromUtf8(SalesAlonePackage(folder_.File("errors.xlsx"))));
  const struct {
    const char16_t* Typed;  // nullptr for the file's formula
    const char16_t* Saved;  // the formula of the reopened .xls
    TSingleFormulaValue Value;
    const char* Why;
  } cases[] = {
      {u"=SUM(Missing[Qty])", u"=SUM(#REF!)", Error(kErrorRef), "a table the workbook lacks"},
      {u"=Sales[Nope]", u"=#REF!", Error(kErrorRef), "a column the table lacks"},
      {u"=Sales[[#Totals],[Qty]]", u"=#REF!", Error(kErrorRef), "a totals row the table has not"},
      {u"=Sales[@Qty]*2", u"=#VALUE!*2", Error(kErrorValue), "this row below the table"},
      {u"=IFERROR(Missing[Qty],-1)", u"=IFERROR(#REF!,-1)", Number(-1), "the error caught"},
      {nullptr, u"=SUM($B$2:$B$5)+NoSuchName", Error(kErrorName), "B13 of the file: a name defined nowhere"},
  };
  book.SetActiveSheet(1);
  for (size_t i = 0; i < std::size(cases); ++i)
    if (cases[i].Typed != nullptr) book.SetCellFromText(int32_t(i) + 8, 2, cases[i].Typed);
  book.RecalcForced();
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(ResultAt(book, 1, int32_t(i) + 8, 2), cases[i].Value) << cases[i].Why;
  const std::string saved = folder_.File("errors.xls");
  EXPECT_EQ(OtherReportsDuring([&] { book.Save(FromUtf8(saved)); }), std::vector<std::string>{});
  TXlsFile binary(true);
  binary.Open(FromUtf8(saved));
  binary.RecalcForced();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].Why);
    EXPECT_EQ(FormulaAt(binary, 1, int32_t(i) + 8, 2), cases[i].Saved);
    EXPECT_EQ(ResultAt(binary, 1, int32_t(i) + 8, 2), cases[i].Value);
  }
  // xlrd reads the errors the workbook showed (#REF! 0x17, #VALUE! 0x0F, #NAME? 0x1D).
  EXPECT_EQ(RunPython(saved, "s = xlrd.open_workbook(sys.argv[1]).sheet_by_name('Data')\n"
                             "print([s.cell_value(r, 1) for r in range(7, 13)])"),
            "[23, 23, 23, 15, -1.0, 29]\n");
}

}  // namespace cross_format_tables
}  // namespace Vexilo
