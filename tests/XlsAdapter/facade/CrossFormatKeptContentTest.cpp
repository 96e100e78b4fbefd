// Saving a workbook in the other file format (.xls as .xlsx and back) keeps what both formats hold:
// the cached values of other workbooks' cells, chart sheets in the sheet list, newer validation
// rules. Small workbooks made by the test (by the engine's records, by python3-openpyxl for
// packages) and the real files that hold these are saved in the other format; the features are
// counted in both files from the files themselves (olefile records and xlrd for .xls, openpyxl and
// the package's XML for .xlsx). What the target format cannot hold is reported, sheet by sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/formula/XlsNamedRange.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/facade/XlsRecordFixture.h"
#include "support/XlsRecordsScript.h"
#include "../../../bench/ExternalCacheBench.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::Float64;
using testing::Text16;
using testing::Words;
using testing::operator+;
using testing::kXlsRecordsImport;
using testing::RealFixture;
using testing::RunPython;
using testing::TRecordList;
using testing::TTempFolder;
using testing::TXlsRecordFixture;

// One line per feature: the sheets in order (chart and macro sheets too), the chart sheets, the
// sheets of other workbooks with cached values and their cached cells, the validation rules. A .xls
// is read record by record; a .xlsx through openpyxl, with the sheet list, which openpyxl gives
// without macro sheets, and the newer validation rules, which it does not read, from the XML.
const std::string kFeatures = kXlsRecordsImport + R"py(import re, warnings, zipfile
warnings.simplefilter('ignore')
path = sys.argv[1]
if path.endswith('.xls'):
    recs = xls.records(path)
    sheets, charts, cachedSheets, cached, rules = [], 0, 0, 0, 0
    for r in recs:
        if r.sheet == 0 and r.id == 0x85:
            n, wide = r.body[6], r.body[7] & 1
            sheets.append(r.body[8:8 + n * (2 if wide else 1)].decode('utf-16-le' if wide else 'latin-1'))
            charts += r.body[5] == 2
        elif r.id == 0x59:
            cachedSheets += 1
        elif r.id == 0x5A:
            last, first = r.body[0], r.body[1]
            p = 4
            for c in range(first, last + 1):
                kind = r.body[p]
                if kind == 2:
                    p += 4 + struct.unpack_from('<H', r.body, p + 1)[0] * (2 if r.body[p + 3] & 1 else 1)
                else:
                    p += 9
                cached += kind != 0
        elif r.id == 0x1BE:
            rules += 1
else:
    import openpyxl
    wb = openpyxl.load_workbook(path)
    charts = len(wb.chartsheets)
    cachedSheets = sum(len(link.externalBook.sheetDataSet.sheetData) for link in wb._external_links
                       if link.externalBook and link.externalBook.sheetDataSet)
    cached = sum(1 for link in wb._external_links if link.externalBook and link.externalBook.sheetDataSet
                 for data in link.externalBook.sheetDataSet.sheetData for row in data.row for cell in row.cell
                 if cell.v is not None)
    rules = sum(len(ws.data_validations.dataValidation) for ws in wb.worksheets)
    with zipfile.ZipFile(path) as z:
        sheets = re.findall(r'<sheet [^>]*name="([^"]*)"', z.read('xl/workbook.xml').decode())
        rules += sum(len(re.findall(rb'<x14:dataValidation[ >]', z.read(n))) for n in z.namelist()
                     if n.startswith('xl/worksheets/'))
print('sheets', sheets)
print('chart sheets', charts)
print('cached sheets', cachedSheets)
print('cached cells', cached)
print('validations', rules)
)py";

std::string Features(const std::string& path) { return RunPython(path, kFeatures); }

std::string FeatureLines(const std::vector<std::string>& sheets, int charts, int cachedSheets, int cached, int rules) {
  std::string names;
  for (const std::string& name : sheets) names += (names.empty() ? "'" : ", '") + name + "'";
  return "sheets [" + names + "]\nchart sheets " + std::to_string(charts) + "\ncached sheets " +
         std::to_string(cachedSheets) + "\ncached cells " + std::to_string(cached) + "\nvalidations " +
         std::to_string(rules) + "\n";
}

// What xlrd makes of a saved binary file: the names of its worksheets.
std::string XlrdSheets(const std::string& path) {
  return RunPython(path, "print(xlrd.open_workbook(sys.argv[1]).sheet_names())");
}

// Each report of a save as "kind sheet count" (the parts a kind has).
std::string Describe(const TVexiloErrorInfo& info) {
  std::string text = std::to_string(int32_t(info.ErrorKind()));
  if (const auto* values = dynamic_cast<const TExternalValuesLeftOut*>(&info))
    text += " " + ToUtf8(values->FileName) + " " + ToUtf8(values->SheetName) + " " + std::to_string(values->Count);
  else if (const auto* sheet = dynamic_cast<const TSheetLeftOut*>(&info))
    text += " " + ToUtf8(sheet->SheetName);
  else if (const auto* charts = dynamic_cast<const TChartsLeftOut*>(&info))
    text += " " + ToUtf8(charts->SheetName) + " " + std::to_string(charts->Count);
  else if (const auto* rule = dynamic_cast<const TXlsValidationLeftOut*>(&info))
    text += " " + ToUtf8(rule->SheetName) + " " + ToUtf8(rule->Where);
  else if (const auto* pivot = dynamic_cast<const TPivotTableLeftOut*>(&info))
    text += " " + ToUtf8(pivot->SheetName) + " " + ToUtf8(pivot->Name);
  return text;
}

std::vector<std::string> SaveReports(TXlsFile& book, const std::string& path) {
  return testing::ReportsDuring([&] { book.Save(FromUtf8(path)); }, Describe);
}

// A binary workbook whose first sheet caches, for the sheet "Data" of Book2.xls, a number, a text,
// a boolean and an error in A1:D1 and a number in B3 (two XCT-CRN runs), beside a chart sheet, a
// macro sheet and a VBA module.
void WriteBinaryWorkbook(const TTempFolder& folder, const std::string& path) {
  TXlsRecordFixture fixture(folder.File(""), 1);
  const TRecordList cache = {
      {0x01AE, Words({1}) + Text16("\x01" "Book2.xls") + Text16("Data")},
      {0x0059, Words({2, 0})},
      {0x005A, Bytes{3, 0} + Words({0}) + Bytes{1} + Float64(100) + Bytes{2} + Text16("abc") + Bytes{4, 1} +
                   Bytes(7, 0) + Bytes{0x10, 42} + Bytes(7, 0)},
      {0x005A, Bytes{1, 1} + Words({2}) + Bytes{1} + Float64(2.5)}};
  fixture.InsertBefore(0, 0x000A, cache);
  testing::AddKeptSheets(fixture);
  fixture.Write(path);
}

// A package openpyxl writes: a sheet whose formula links to Other.xlsx, whose cached values are
// A1:A3 and B1:B3 of its sheet "Data", a cell past a binary file's last column (XFD1) and a text of
// 300 characters in C1; then a chart sheet with a bar chart over A1:A3.
const char* const kLinkedPackage = R"(import openpyxl
from openpyxl.chart import BarChart, Reference
from openpyxl.packaging.relationship import Relationship
from openpyxl.workbook.external_link.external import (ExternalBook, ExternalCell, ExternalLink, ExternalRow,
    ExternalSheetData, ExternalSheetDataSet, ExternalSheetNames)
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Main'
ws['A1'] = '=[1]Data!A1'
for r in range(1, 4):
    ws.cell(r, 2, r)
rows = [ExternalRow(r=r, cell=[ExternalCell(r='A%d' % r, v=str(r * 10)), ExternalCell(r='B%d' % r, t='str', v='t%d' % r)])
        for r in range(1, 4)]
rows[0].cell += [ExternalCell(r='C1', t='str', v='x' * 300), ExternalCell(r='XFD1', v='1')]
book = ExternalBook(sheetNames=ExternalSheetNames(sheetName=['Data']), id='rId1',
                    sheetDataSet=ExternalSheetDataSet(sheetData=[ExternalSheetData(sheetId=0, row=rows)]))
link = ExternalLink(externalBook=book)
link.file_link = Relationship(type='externalLinkPath', Target='Other.xlsx', TargetMode='External', Id='rId1')
wb._external_links.append(link)
chart = BarChart()
chart.add_data(Reference(ws, min_col=2, min_row=1, max_row=3))
wb.create_chartsheet('Chart1').add_chart(chart)
wb.save(sys.argv[1])
)";

// Each workbook saved in the other format holds the same sheets in the same order (a chart sheet of
// a .xls stays a chart sheet of the package, with an empty chart) and the same cached values of the
// linked book; what the target cannot hold (a macro sheet and a module in a package; cached cells
// past a binary file's columns or with a text over 255 characters) is left out and reported.
TEST(CrossFormatKeptContent, SheetsAndCachedValuesSurviveASaveInTheOtherFormat) {
  TTempFolder folder;
  WriteBinaryWorkbook(folder, folder.File("made.xls"));
  ASSERT_EQ(RunPython(folder.File("made.xlsx"), kLinkedPackage), "");
  const struct {
    std::string source, target;
    std::string original, saved;
    std::vector<std::string> reports;
  } cases[] = {
      {folder.File("made.xls"), folder.File("made-saved.xlsx"),
       FeatureLines({"Sheet1", "Chart1", "Macro1", "Module1"}, 1, 1, 5, 0),
       FeatureLines({"Sheet1", "Chart1", "Macro1"}, 1, 1, 5, 0), {"265 Chart1 1", "271 Module1"}},
      {folder.File("made.xlsx"), folder.File("made-saved.xls"), FeatureLines({"Main", "Chart1"}, 1, 1, 8, 0),
       FeatureLines({"Main", "Chart1"}, 1, 1, 6, 0), {"270 Other.xlsx Data 2", "265 Chart1 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Features(c.source), c.original);
    TXlsFile book(true);
    book.Open(FromUtf8(c.source));
    EXPECT_EQ(SaveReports(book, c.target), c.reports);
    EXPECT_EQ(Features(c.target), c.saved);
    // Opened again by the engine and saved in the first format, the values come back once more.
    TXlsFile again(true);
    again.Open(FromUtf8(c.target));
    const std::string roundTrip = folder.File(c.target.ends_with(".xls") ? "back.xlsx" : "back.xls");
    again.Save(FromUtf8(roundTrip));
    EXPECT_EQ(Features(roundTrip), c.saved) << "saved back";
    const std::string binary = c.target.ends_with(".xls") ? c.target : roundTrip;
    EXPECT_EQ(XlrdSheets(binary).substr(0, 2), "['") << XlrdSheets(binary);
  }
}

// A binary sheet whose WSBOOL carries the dialog option is a dialog sheet, and a package's dialog
// sheet has no place for cells: one that holds cells is saved as a worksheet with its cells (no
// cell is lost, nothing to report), one without cells stays a dialog sheet.
TEST(CrossFormatKeptContent, ADialogSheetHoldingCellsIsSavedAsAWorksheetWithItsCells) {
  TTempFolder folder;
  TXlsRecordFixture fixture(folder.File(""), 3);
  for (const size_t sheet : {2, 3})
    for (auto& [id, body] : fixture.Sections.at(sheet))
      if (id == 0x0081) body[0] |= 0x10;  // fDialog
  const Bytes sum = Bytes{0x1E, 2, 0, 0x1E, 3, 0, 0x03};
  fixture.InsertBefore(2, 0x023E,
                       {{0x0203, testing::NumberCell(0, 0, 1.5)},
                        {0x0203, testing::NumberCell(4, 2, -7)},
                        {0x0006, Words({5, 2, 15}) + Float64(5) + Words({0}) + Bytes(4, 0) +
                                     Words({uint16_t(sum.size())}) + sum}});
  fixture.Write(folder.File("dialogs.xls"));

  TXlsFile book(true);
  book.Open(FromUtf8(folder.File("dialogs.xls")));
  ASSERT_EQ(book.GetSheetTypeOfSheet(2), TSheetType::Dialog);
  ASSERT_EQ(book.GetSheetTypeOfSheet(3), TSheetType::Dialog);
  const std::string saved = folder.File("dialogs.xlsx");
  EXPECT_EQ(SaveReports(book, saved), std::vector<std::string>{});
  EXPECT_EQ(RunPython(saved, R"py(import openpyxl, zipfile, warnings
warnings.simplefilter('ignore')
parts = zipfile.ZipFile(sys.argv[1]).namelist()
print(sorted(p for p in parts if p.endswith('.xml') and 'sheets/' in p))
wb = openpyxl.load_workbook(sys.argv[1])
print(wb.sheetnames, [(c.coordinate, c.value) for row in wb['Sheet2'].iter_rows() for c in row if c.value is not None]))py"),
            "['xl/dialogsheets/sheet1.xml', 'xl/worksheets/sheet1.xml', 'xl/worksheets/sheet2.xml']\n"
            "['Sheet1', 'Sheet2', 'Sheet3'] [('A1', 1.5), ('C5', -7), ('C6', '=2+3')]\n");
  TXlsFile reread(true);
  reread.Open(FromUtf8(saved));
  EXPECT_EQ(reread.GetSheetTypeOfSheet(2), TSheetType::Worksheet);
  EXPECT_EQ(reread.GetSheetTypeOfSheet(3), TSheetType::Dialog);
}

// A package openpyxl writes, whose first sheet "Main" gets, in its extension list as Excel keeps
// them, a list over the cells of the sheet "Lists" on A1:A5 and an explicit list of 300 characters
// on B1, beside a whole-number rule on C1 that openpyxl writes.
const char* const kNewerValidationsPackage = R"(import openpyxl, shutil, zipfile
from openpyxl.worksheet.datavalidation import DataValidation
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Main'
lists = wb.create_sheet('Lists')
for r, text in enumerate(['red', 'green', 'blue'], 1):
    lists.cell(r, 1, text)
rule = DataValidation(type='whole', operator='greaterThan', formula1='7')
rule.add('C1')
ws.add_data_validation(rule)
wb.save(sys.argv[1] + '.tmp')
longList = ','.join('item%03d' % i for i in range(38))
ext = ('<extLst><ext uri="{CCE6A557-97BC-4b89-ADB6-D9C93CAAB3DF}" '
       'xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main">'
       '<x14:dataValidations count="2" xmlns:xm="http://schemas.microsoft.com/office/excel/2006/main">'
       '<x14:dataValidation type="list" allowBlank="1" showInputMessage="1" showErrorMessage="1">'
       '<x14:formula1><xm:f>Lists!$A$1:$A$3</xm:f></x14:formula1><xm:sqref>A1:A5</xm:sqref></x14:dataValidation>'
       '<x14:dataValidation type="list"><x14:formula1><xm:f>"' + longList + '"</xm:f></x14:formula1>'
       '<xm:sqref>B1</xm:sqref></x14:dataValidation></x14:dataValidations></ext></extLst>')
with zipfile.ZipFile(sys.argv[1] + '.tmp') as source, zipfile.ZipFile(sys.argv[1], 'w') as target:
    for item in source.infolist():
        data = source.read(item.filename)
        if item.filename == 'xl/worksheets/sheet1.xml':
            data = data.replace(b'</worksheet>', ext.encode() + b'</worksheet>')
        target.writestr(item, data)
)";

// The newer rules of a package's sheet are written to a .xls as binary files hold them: the list
// over another sheet's cells lists a hidden name of those cells, which xlrd reads; the explicit
// list a binary file cannot hold is left out and reported with its sheet and cell. Opened again,
// the rule lists the name, and saved as a package it is a rule of the sheet.
TEST(CrossFormatKeptContent, NewerValidationRulesOfAPackageAreWrittenToABinaryFile) {
  TTempFolder folder;
  const std::string package = folder.File("rules.xlsx"), binary = folder.File("rules.xls");
  ASSERT_EQ(RunPython(package, kNewerValidationsPackage), "");
  EXPECT_EQ(Features(package), FeatureLines({"Main", "Lists"}, 0, 0, 0, 3));
  TXlsFile book(true);
  book.Open(FromUtf8(package));
  const std::vector<std::string> reports = SaveReports(book, binary);
  EXPECT_EQ(reports, std::vector<std::string>{"262 Main B1"}) << (reports.empty() ? "" : reports[0]);
  EXPECT_EQ(Features(binary), FeatureLines({"Main", "Lists"}, 0, 0, 0, 2));
  EXPECT_EQ(RunPython(binary, "for n in xlrd.open_workbook(sys.argv[1]).name_obj_list:\n"
                              "    print(n.name, n.hidden, n.result.text)"),
            "_ValidationList1 1 Lists!$A$1:$A$3\n");
  // The workbook saved keeps its package form: no name and no rule of the save's own.
  EXPECT_EQ(book.GetNamedRangeCount(), 0);
  book.Save(FromUtf8(folder.File("again.xlsx")));
  EXPECT_EQ(Features(folder.File("again.xlsx")), FeatureLines({"Main", "Lists"}, 0, 0, 0, 3));

  TXlsFile again(true);
  again.Open(FromUtf8(binary));
  TXlsCellRange range;
  again.SetActiveSheet(1);
  EXPECT_EQ(ToUtf8(again.GetDataValidation(3, 1, range).FirstFormula), "_ValidationList1");
  again.Save(FromUtf8(folder.File("back.xlsx")));
  EXPECT_EQ(Features(folder.File("back.xlsx")), FeatureLines({"Main", "Lists"}, 0, 0, 0, 2));
}

// A package openpyxl writes whose link to Other.xlsx defines three names there: a cell, an area on
// a sheet whose name needs quotes, and a cell of a sheet-level name; its first sheet uses the first
// two, over the cached values 7 (Data!A1) and 1 to 4 ('My data'!A1:B3).
const char* const kExternalNamesPackage = R"(import openpyxl
from openpyxl.packaging.relationship import Relationship
from openpyxl.workbook.external_link.external import (ExternalBook, ExternalCell, ExternalDefinedName, ExternalLink,
    ExternalRow, ExternalSheetData, ExternalSheetDataSet, ExternalSheetNames)
wb = openpyxl.Workbook()
ws = wb.active
ws['A1'] = '=[1]!Total'
ws['A2'] = '=SUM([1]!Block)'
rows = [ExternalRow(r=r, cell=[ExternalCell(r='A%d' % r, v=str(r)), ExternalCell(r='B%d' % r, v=str(r + 1))])
        for r in range(1, 4)]
names = [ExternalDefinedName(name='Total', refersTo='=Data!$A$1'),
         ExternalDefinedName(name='Block', refersTo="='My data'!$A$1:$B$3"),
         ExternalDefinedName(name='Local', refersTo='=Data!$C$2', sheetId=0)]
book = ExternalBook(sheetNames=ExternalSheetNames(sheetName=['Data', 'My data']), definedNames=names, id='rId1',
                    sheetDataSet=ExternalSheetDataSet(sheetData=[
                        ExternalSheetData(sheetId=0, row=[ExternalRow(r=1, cell=[ExternalCell(r='A1', v='7')])]),
                        ExternalSheetData(sheetId=1, row=rows)]))
link = ExternalLink(externalBook=book)
link.file_link = Relationship(type='externalLinkPath', Target='Other.xlsx', TargetMode='External', Id='rId1')
wb._external_links.append(link)
wb.save(sys.argv[1])
)";

// The names of other books a file defines, one line each: the name, then what it refers to (the
// formula's tokens in hex in a .xls, as its EXTERNNAME holds them; the refersTo text and sheetId
// in a .xlsx, as openpyxl reads them).
const std::string kExternalNames = kXlsRecordsImport + R"py(path = sys.argv[1]
if path.endswith('.xls'):
    for r in xls.records(path):
        if r.id == 0x23:
            b = r.body
            n, w = b[6], 2 if b[7] & 1 else 1
            f = 8 + n * w
            print(b[8:f].decode('utf-16-le' if w == 2 else 'latin-1'), b[f + 2:f + 2 + struct.unpack_from('<H', b, f)[0]].hex())
else:
    import openpyxl
    for link in openpyxl.load_workbook(path)._external_links:
        for name in link.externalBook.definedNames:
            print(name.name, name.refersTo, name.sheetId)
)py";

// The names a linked book defines keep what they refer to through saves in the other format: a
// .xls stores each as the formula of its EXTERNNAME (the sheets as the book's sheet numbers), and
// that formula, read again, is the package's refersTo once more.
TEST(CrossFormatKeptContent, NamesOfALinkedBookKeepWhatTheyReferToInEitherFormat) {
  TTempFolder folder;
  const std::string package = folder.File("names.xlsx"), binary = folder.File("names.xls"),
                    back = folder.File("names-back.xlsx");
  ASSERT_EQ(RunPython(package, kExternalNamesPackage), "");
  const std::string names = "Total =Data!$A$1 None\nBlock ='My data'!$A$1:$B$3 None\nLocal =Data!$C$2 0\n";
  EXPECT_EQ(RunPython(package, kExternalNames), names);
  TXlsFile book(true);
  book.Open(FromUtf8(package));
  book.Save(FromUtf8(binary));
  EXPECT_EQ(RunPython(binary, kExternalNames),
            "Total 3a0000000000000000\nBlock 3b010001000000020000000100\nLocal 3a0000000001000200\n");
  // LibreOffice reads the names' values from the cached cells (without their formulas it showed
  // Err:520).
  testing::RunCommand("soffice -env:UserInstallation=file://" + folder.File("profile") +
                      " --headless --convert-to csv --outdir " + folder.File("csv") + " " + binary + " >/dev/null 2>&1");
  EXPECT_EQ(testing::ReadText(folder.File("csv/names.csv")), "7\n15\n");
  TXlsFile again(true);
  again.Open(FromUtf8(binary));
  again.Save(FromUtf8(back));
  EXPECT_EQ(RunPython(back, kExternalNames), names);
}

// The body of an SXVIEW record (a pivot table's view) over A1:B6 with its name (16-bit characters
// when wide) and the data field's name.
Bytes SxView(const std::u16string& name, bool wide) {
  Bytes text{uint8_t(wide ? 1 : 0)};
  for (char16_t c : name) {
    text.push_back(uint8_t(c));
    if (wide) text.push_back(uint8_t(c >> 8));
  }
  return Words({0, 5, 0, 1, 1, 2, 1, 0, 0, 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint16_t(name.size()), 4}) + text +
         Bytes{0} + Bytes{'D', 'a', 't', 'a'};
}

// The pivot tables, and a cell they show, of a file: SXVIEW records and xlrd's A3 of the sheet
// "Pivot" (the first sheet of a .xls made here) for a .xls; pivot table parts and openpyxl's cell
// for a .xlsx.
const std::string kPivotsAndCell = kXlsRecordsImport + R"py(import re, zipfile
path = sys.argv[1]
if path.endswith('.xls'):
    views = sum(r.id == 0xB0 for r in xls.records(path))
    book = xlrd.open_workbook(path)
    sheet = book.sheet_by_name('Pivot') if 'Pivot' in book.sheet_names() else book.sheet_by_index(0)
    cell = sheet.cell_value(2, 0)
else:
    import openpyxl
    with zipfile.ZipFile(path) as z:
        views = sum(1 for n in z.namelist() if re.match(r'xl/pivotTables/pivotTable\d+\.xml$', n))
    book = openpyxl.load_workbook(path)
    cell = (book['Pivot'] if 'Pivot' in book.sheetnames else book.worksheets[0])['A3'].value
print(views, cell)
)py";

// Pivot tables have no form in the other file format: a save in it leaves each out with a report of
// its sheet and name, and keeps the cells it shows; a save in the same format keeps them all, with
// no report. The package is the pivot book of the pivot tests; the binary file gets two SXVIEW
// records on its first sheet, one named in 16-bit characters.
TEST(CrossFormatKeptContent, PivotTablesASaveInTheOtherFormatLeavesOutAreReported) {
  TTempFolder folder;
  TXlsRecordFixture fixture(folder.File(""), 1);
  fixture.InsertBefore(1, 0x000A, {{0x00B0, SxView(u"Sales", false)}, {0x00B0, SxView(u"\u00DCbersicht", true)}});
  fixture.Write(folder.File("views.xls"));
  {
    TXlsFile named(true);
    named.Open(FromUtf8(folder.File("views.xls")));
    named.SetActiveSheetName(u"Pivot");
    named.SetCellFromText(3, 1, u"Region");
    named.Save(FromUtf8(folder.File("pivot.xls")));
  }
  const struct {
    std::string source, target;
    std::vector<std::string> reports;
    std::string pivots;
  } cases[] = {
      {std::string(VEXILO_TEST_DATA_DIR) + "/xlsx/pivot.xlsx", folder.File("from-package.xls"),
       {"277 Pivot PivotTable1", "277 Pivot PivotTable2"}, "0 Region\n"},
      {folder.File("pivot.xls"), folder.File("from-binary.xlsx"), {"277 Pivot Sales", "277 Pivot \u00DCbersicht"},
       "0 Region\n"},
      {std::string(VEXILO_TEST_DATA_DIR) + "/xlsx/pivot.xlsx", folder.File("same.xlsx"), {}, "2 Region\n"},
      {folder.File("pivot.xls"), folder.File("same.xls"), {}, "2 Region\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    TXlsFile book(true);
    book.Open(FromUtf8(c.source));
    EXPECT_EQ(SaveReports(book, c.target), c.reports);
    EXPECT_EQ(RunPython(c.target, kPivotsAndCell), c.pivots);
  }
}

// 10,000 cached cells of a linked book (what the cross-format save benchmark makes), in either
// form, arrive whole in the other format.
TEST(CrossFormatKeptContent, TenThousandCachedCellsArriveWholeInEitherFormat) {
  TTempFolder folder;
  for (const bool asRecords : {true, false}) {
    SCOPED_TRACE(asRecords);
    TXlsFile book(true);
    book.NewFile(1, 0);
    Bench::AddCachedExternalCells(book, 10000, asRecords);
    const std::string target = folder.File(asRecords ? "cached.xlsx" : "cached.xls");
    book.Save(FromUtf8(target));
    EXPECT_EQ(Features(target), FeatureLines({"Sheet1"}, 0, 1, 10000, 0));
  }
}

// The real files that hold these features, saved in the other format, keep them.
TEST(CrossFormatKeptContent, RealFilesKeepTheirChartSheetsAndCachedValues) {
  TTempFolder folder;
  const struct {
    std::string fixture, target;
  } cases[] = {
      {"xlsxwriter/chartsheet01.xlsx", "chartsheet01.xls"},
      {"xlrd/invalid_formula.xls", "invalid_formula.xlsx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string original = Features(RealFixture(c.fixture));
    TXlsFile book(true);
    book.Open(FromUtf8(RealFixture(c.fixture)));
    book.Save(FromUtf8(folder.File(c.target)));
    EXPECT_EQ(Features(folder.File(c.target)), original);
    if (c.target.ends_with(".xls")) {
      EXPECT_EQ(XlrdSheets(folder.File(c.target)).substr(0, 2), "['");
    }
  }
}

}  // namespace
}  // namespace Vexilo
