// Every table of the model in a .xls save, as Excel writes it (FEATHDR11, FEAT11, LIST12 records),
// whatever happened to it: a table of an Excel-written package returns from .xlsx -> .xls -> .xlsx
// with what a .xls holds of it (openpyxl reads both packages, xlrd opens the .xls, LibreOffice reads
// one package made so); a table of Excel's own .xls whose header was translated is written with
// Excel's bytes but for the new name (the tests' record reader compares them).

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/cells/CellValue.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "support/XlsRecordsScript.h"

namespace Vexilo {
namespace {

using testing::RealFixture;
using testing::RunPython;
using testing::TTempFolder;

// Every table of the package as openpyxl reads it: what a .xls holds of a table (name, range, header
// and totals rows, filter with the kind of each filtered column's criteria, columns with their totals
// functions, labels and formulas, style).
const char* const kTables = R"py(import openpyxl, warnings
warnings.simplefilter('ignore')
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    for t in sorted(ws.tables.values(), key=lambda t: t.displayName):
        s = t.tableStyleInfo
        f = t.autoFilter
        filters = f and [(c.colId, [k for k in ('filters', 'customFilters', 'dynamicFilter', 'top10', 'colorFilter')
                                    if getattr(c, k) is not None]) for c in f.filterColumn]
        print(ws.title, t.displayName, t.ref, t.headerRowCount, t.totalsRowCount, f and f.ref, filters)
        for c in t.tableColumns:
            formula = c.calculatedColumnFormula
            totals = c.totalsRowFormula
            print('  ', c.name, c.totalsRowFunction, c.totalsRowLabel, formula and formula.attr_text,
                  totals and totals.attr_text)
        print('  ', s and (s.name, s.showFirstColumn, s.showLastColumn, s.showRowStripes, s.showColumnStripes)))py";

// The table-feature records of each sheet of a .xls: sheet, id and body.
const std::string kTableFeatureRecords = testing::kXlsRecordsImport + R"py(
for r in xls.records(sys.argv[1]):
    if r.id in (0x871, 0x872, 0x875, 0x877, 0x878, 0x87E):
        print(r.sheet, hex(r.id), r.body.hex()))py";

// The entries of the saves' reports that name a table.
std::vector<std::string> TableReports(const std::function<void()>& save) {
  std::vector<std::string> reports = testing::ReportsDuring(save, [](const TVexiloErrorInfo& info) {
    if (const auto* table = dynamic_cast<const TTableLeftOut*>(&info))
      return ToUtf8(table->SheetName) + " " + ToUtf8(table->Table) + ": " + ToUtf8(info.ErrorMessage());
    if (const auto* table = dynamic_cast<const TXlsTableLeftOut*>(&info))
      return ToUtf8(table->SheetName) + " " + ToUtf8(table->Name) + ": " + ToUtf8(info.ErrorMessage());
    return std::string();
  });
  std::erase(reports, std::string());
  return reports;
}

class XlsTableRecordsSave : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeEngine(); }
  TTempFolder folder_;
};

// Each table Excel wrote into a package comes back from a .xls with its name, cells, header and
// totals rows, filter, columns with their totals and calculated-column formulas (written as ptgList
// tokens and read back) and its style; the .xls opens in xlrd. The formats a column's part gives new
// rows (dataDxfId) go into the .xls too: its save reports nothing of these tables. A colour filter
// goes into the .xls (AUTOFILTER12 of the table's list) but the package save from it names no format
// for it and says so.
TEST_F(XlsTableRecordsSave, ExcelsPackageTablesReturnFromAXls) {
  const struct {
    const char* Name;
    std::string ColourFilter;  // a colour filter the package from the .xls leaves out
  } packages[] = {
      {"xlsxwriter/table01.xlsx", ""},          {"libreoffice/tdf131424.xlsx", ""},
      {"libreoffice/autofilter-colors.xlsx", "[(0, ['colorFilter'])]"},
      {"readxl/deaths.xlsx", ""},               {"libxlsxwriter/table10.xlsx", ""},
      {"libxlsxwriter/table17.xlsx", ""},       {"libxlsxwriter/table23.xlsx", ""},
  };
  for (const auto& package : packages) {
    SCOPED_TRACE(package.Name);
    const std::string source = RealFixture(package.Name);
    const std::string binary = folder_.File("tables.xls"), back = folder_.File("back.xlsx");
    TXlsFile book(true);
    book.Open(FromUtf8(source));
    EXPECT_EQ(TableReports([&] { book.Save(FromUtf8(binary)); }), std::vector<std::string>{});
    EXPECT_EQ(RunPython(binary, "print(xlrd.open_workbook(sys.argv[1]).nsheets > 0)"), "True\n");
    TXlsFile again(true);
    again.Open(FromUtf8(binary));
    const std::vector<std::string> backReports = TableReports([&] { again.Save(FromUtf8(back)); });
    std::string expected = RunPython(source, kTables);
    EXPECT_NE(expected.find("  ("), std::string::npos) << expected;  // the package has a table
    if (!package.ColourFilter.empty()) {
      expected.replace(expected.find(package.ColourFilter), package.ColourFilter.size(), "[]");
      ASSERT_EQ(backReports.size(), 1u);
      EXPECT_NE(backReports[0].find("the filter of column Background"), std::string::npos) << backReports[0];
    } else {
      EXPECT_EQ(backReports, std::vector<std::string>{});
    }
    EXPECT_EQ(RunPython(back, kTables), expected);
  }
}

// Each column's format of new rows (DXFN12List) in the FEAT11 records of a .xls: sheet, table, column
// and the format's bytes.
const std::string kColumnRowFormats = testing::kXlsRecordsImport + R"py(
import struct
def text(b, p):
    n, wide = struct.unpack_from('<H', b, p)[0], b[p + 2] & 1
    return b[p + 3:p + 3 + n * (2 if wide else 1)].decode('utf-16le' if wide else 'latin1'), p + 3 + n * (2 if wide else 1)
for r in xls.records(sys.argv[1]):
    if r.id != 0x872:
        continue
    b = r.body
    ranges = struct.unpack_from('<H', b, 19)[0]
    p = 27 + 8 * ranges
    flags = struct.unpack_from('<I', b, p + 28)[0]
    name, p = text(b, p + 64)
    columns = struct.unpack_from('<H', b, p)[0]
    p += 2
    if flags & (1 << 20):
        p = text(b, p)[1]
    for _ in range(columns):
        totals_size, _, column_flags, size = struct.unpack_from('<4I', b, p + 16)
        p = text(b, p + 36)[1]
        caption, p = text(b, p)
        p += totals_size
        print(r.sheet, name, caption, b[p:p + size].hex())
        p += size
        if flags & 2:
            p += 6 + struct.unpack_from('<I', b, p)[0]
        for bit in (3, 7):
            if column_flags & (1 << bit):
                p += 2 + struct.unpack_from('<H', b, p)[0]
        if column_flags & (1 << 10):
            p = text(b, p)[1])py";

// The formats a package's columns give new rows (dataDxfId) are written into the columns of the .xls
// tables as Excel writes them: deaths.xlsx's date columns (number format 19) hold the bytes Excel's
// own deaths.xls holds for them, byte for byte (the other columns none), and table10.xlsx's
// "0.00" (2) and tdf131424.xlsx's General (0) the same form. Opened again, the .xls gives the package
// the same formats.
TEST_F(XlsTableRecordsSave, APackagesNewRowsFormatsAreWrittenAsExcelWritesThem) {
  const char* const dataFormats = R"py(import openpyxl, warnings
warnings.simplefilter('ignore')
wb = openpyxl.load_workbook(sys.argv[1])
dxfs = wb._differential_styles.dxf
for ws in wb.worksheets:
    for t in sorted(ws.tables.values(), key=lambda t: t.displayName):
        for c in t.tableColumns:
            if c.dataDxfId is not None:
                print(ws.title, t.displayName, c.name, dxfs[c.dataDxfId].numFmt.numFmtId))py";
  const std::string excel = RunPython(RealFixture("readxl/deaths.xls"), kColumnRowFormats);
  ASSERT_NE(excel.find("1 Table1 Date of birth ffff378206800013\n"), std::string::npos) << excel;
  const struct {
    const char* Name;
    std::string Formats;  // expected in the .xls; empty: deaths.xls's
    std::string DataFormats;
  } packages[] = {
      {"readxl/deaths.xlsx", "",
       "arts Table1 Date of birth 19\narts Table1 Date of death 19\nother Table13 Date of birth 19\n"
       "other Table13 Date of death 19\n"},
      {"libxlsxwriter/table10.xlsx",
       "1 Table1 Column1 \n1 Table1 Column2 \n1 Table1 Column3 \n1 Table1 Column4 \n1 Table1 Column5 \n"
       "1 Table1 Column6 \n1 Table1 Column7 \n1 Table1 Column8 \n1 Table1 Column9 \n"
       "1 Table1 Column10 ffff378206800002\n",
       "Sheet1 Table1 Column10 2\n"},
      {"libreoffice/tdf131424.xlsx",
       "1 MyTable1 This is the first column \n1 MyTable1 This is the,second column \n"
       "1 MyTable1 Summing ffff378206800000\n",
       "Munka1 MyTable1 Summing 0\n"},
  };
  for (const auto& package : packages) {
    SCOPED_TRACE(package.Name);
    const std::string binary = folder_.File("formats.xls"), back = folder_.File("formats.xlsx");
    TXlsFile book(true);
    book.Open(FromUtf8(RealFixture(package.Name)));
    EXPECT_EQ(TableReports([&] { book.Save(FromUtf8(binary)); }), std::vector<std::string>{});
    EXPECT_EQ(RunPython(binary, kColumnRowFormats), package.Formats.empty() ? excel : package.Formats);
    const char* const sheets = "import openpyxl\nprint(len(openpyxl.load_workbook(sys.argv[1]).worksheets))";
    EXPECT_EQ(RunPython(binary, "print(xlrd.open_workbook(sys.argv[1]).nsheets)"), RunPython(RealFixture(package.Name), sheets));
    TXlsFile again(true);
    again.Open(FromUtf8(binary));
    EXPECT_EQ(TableReports([&] { again.Save(FromUtf8(back)); }), std::vector<std::string>{});
    EXPECT_EQ(RunPython(back, dataFormats), package.DataFormats);
  }
}

// deaths.xlsx (Excel's) with each of its differential formats, those its date columns give new rows,
// replaced by the one given as argv[3], and the number formats argv[4] among its styles; written to
// argv[2].
const char* const kReplaceDxfs = R"py(
import re, zipfile
with zipfile.ZipFile(sys.argv[1]) as zin, zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
        if item.filename == 'xl/styles.xml':
            text = re.sub(r'<dxf>.*?</dxf>', lambda m: sys.argv[3], data.decode('utf-8'))
            if sys.argv[4]:
                text = re.sub(r'(<styleSheet[^>]*>)', lambda m: m.group(1) + sys.argv[4], text, count=1)
            data = text.encode('utf-8')
        zout.writestr(item, data))py";

// What a column's differential format of new rows holds is written into the .xls where a table
// column's format can hold it, and what it cannot hold is reported, one entry per table: deaths.xlsx
// with its date columns' format replaced. Table1's "Date of birth" in the .xls (the format's bytes),
// and in the package the .xls gives again: the number format, bold, font colour and fill.
TEST_F(XlsTableRecordsSave, WhatANewRowsFormatHoldsIsWrittenOrReported) {
  const char* const backFormat = R"py(import openpyxl, warnings
warnings.simplefilter('ignore')
wb = openpyxl.load_workbook(sys.argv[1])
dxfs = wb._differential_styles.dxf
c = [c for c in wb['arts'].tables['Table1'].tableColumns if c.name == 'Date of birth'][0]
d = c.dataDxfId is not None and dxfs[c.dataDxfId]
n, f, p = d and d.numFmt, d and d.font, d and d.fill
colour = lambda c: c and (c.rgb if c.type == 'rgb' else (c.type, c.indexed if c.type == 'indexed' else c.theme))
print(n and (n.numFmtId, n.formatCode), f and (f.b, colour(f.color)), p and (p.patternType, colour(p.bgColor))))py";
  const auto partOf = [](const std::string& table, const std::string& what) {
    return std::string(table == "Table1" ? "arts" : "other") + " " + table + ": Of the table " + table +
           " on A5:F15, what a .xls file has no form for was left out of the save (" + what + " of column Date of birth" +
           " (an alignment, a protection, a font's name or a gradient, which its records cannot hold); " + what +
           " of column Date of death (an alignment, a protection, a font's name or a gradient, which its records "
           "cannot hold)); the table, its cells and formulas were kept.";
  };
  const struct {
    const char* Name;
    std::string Dxf, NumberFormats;
    std::string Bytes;  // of Table1's "Date of birth" in the .xls, as far as given (a line's end: no more)
    std::vector<std::string> Reports;
    std::string Back;
  } cases[] = {
      {"a bold red font, a yellow fill and a built-in number format",
       "<dxf><font><b/><color rgb=\"FFFF0000\"/></font><numFmt numFmtId=\"10\" formatCode=\"0.00%\"/><fill>"
       "<patternFill patternType=\"solid\"><bgColor rgb=\"FFFFFF00\"/></patternFill></fill></dxf>",
       // The colours as the palette's entries the format's bytes name: 10 red, 13 yellow.
       "", "", {}, "(10, '0.00%') (True, ('indexed', 10)) ('solid', ('indexed', 13))\n"},
      // The size of the block (10), then the code as its characters are counted.
      {"a number format of the workbook's own", "<dxf><numFmt numFmtId=\"164\" formatCode=\"0.000\"/></dxf>",
       "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.000\"/></numFmts>",
       "ffff378207800a00050000302e303030\n", {}, "(164, '0.000') None None\n"},
      {"an alignment beside a number format",
       "<dxf><numFmt numFmtId=\"19\" formatCode=\"yyyy/mm/dd\"/><alignment horizontal=\"center\"/></dxf>", "",
       "ffff378206800013\n",
       {partOf("Table1", "part of the format of new rows"), partOf("Table13", "part of the format of new rows")},
       "(19, 'h:mm:ss AM/PM') None None\n"},
      {"an alignment alone", "<dxf><alignment horizontal=\"center\"/></dxf>", "", "\n",
       {partOf("Table1", "the format of new rows"), partOf("Table13", "the format of new rows")}, "False False False\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string package = folder_.File("given.xlsx"), binary = folder_.File("given.xls"), back = folder_.File("back.xlsx");
    const std::string script = folder_.File("replace.py");
    std::ofstream(script) << "import sys\n" << kReplaceDxfs << "\n";
    ASSERT_EQ(testing::RunCommand("/usr/bin/python3 " + script + " " + RealFixture("readxl/deaths.xlsx") + " " + package +
                                  " '" + c.Dxf + "' '" + c.NumberFormats + "' 2>&1"),
              "");
    TXlsFile book(true);
    book.Open(FromUtf8(package));
    EXPECT_EQ(TableReports([&] { book.Save(FromUtf8(binary)); }), c.Reports);
    const std::string formats = RunPython(binary, kColumnRowFormats);
    EXPECT_NE(formats.find("1 Table1 Date of birth " + c.Bytes), std::string::npos) << formats;
    TXlsFile again(true);
    again.Open(FromUtf8(binary));
    EXPECT_EQ(TableReports([&] { again.Save(FromUtf8(back)); }), std::vector<std::string>{});
    EXPECT_EQ(RunPython(back, backFormat), c.Back);
  }
}

// LibreOffice reads the package made from the .xls: the table's cells and its calculated column's
// results (tdf131424.xlsx: a table whose third column adds the first two of its row).
TEST_F(XlsTableRecordsSave, LibreOfficeReadsAPackageMadeFromTheXls) {
  const std::string binary = folder_.File("sums.xls"), back = folder_.File("sums.xlsx");
  TXlsFile book(true);
  book.Open(FromUtf8(RealFixture("libreoffice/tdf131424.xlsx")));
  book.Save(FromUtf8(binary));
  TXlsFile again(true);
  again.Open(FromUtf8(binary));
  again.Save(FromUtf8(back));
  testing::RunCommand("soffice -env:UserInstallation=file://" + folder_.File("profile") +
                      " --headless --convert-to csv --outdir " + folder_.File("csv") + " " + back + " >/dev/null 2>&1");
  testing::RunCommand("cp " + RealFixture("libreoffice/tdf131424.xlsx") + " " + folder_.File("orig.xlsx"));
  testing::RunCommand("soffice -env:UserInstallation=file://" + folder_.File("profile") +
                      " --headless --convert-to csv --outdir " + folder_.File("csvorig") + " " +
                      folder_.File("orig.xlsx") + " >/dev/null 2>&1");
  const std::string csv = testing::ReadText(folder_.File("csv/sums.csv"));
  EXPECT_FALSE(csv.empty());
  EXPECT_EQ(csv, testing::ReadText(folder_.File("csvorig/orig.csv")));
}

// Excel's own table of a .xls whose header cell was translated (deaths.xls, Table13 on sheet "other",
// A5 "Name" -> "Nom") is written anew from the model: its records are Excel's, byte for byte, but for
// the column's name; the other sheet's table is written as read. Read again, the table has the new
// column name.
TEST_F(XlsTableRecordsSave, ATranslatedHeaderIsWrittenWithExcelsBytesButTheName) {
  const std::string source = RealFixture("readxl/deaths.xls");
  const std::string binary = folder_.File("translated.xls");
  TXlsFile book(true);
  book.Open(FromUtf8(source));
  book.SetActiveSheet(2);
  book.SetCellValue(5, 1, TCellValue::CreateString(u"Nom"), -1);
  EXPECT_EQ(TableReports([&] { book.Save(FromUtf8(binary)); }), std::vector<std::string>{});
  std::string expected = RunPython(source, kTableFeatureRecords);
  // The caption of the first column of the second sheet's table: 4 characters "Name", 3 "Nom".
  const std::string name = "0400004e616d65", nom = "0300004e6f6d";
  const size_t sheet2 = expected.find("\n2 0x872 ");
  ASSERT_NE(sheet2, std::string::npos) << expected;
  expected.replace(expected.find(name, sheet2), name.size(), nom);
  EXPECT_EQ(RunPython(binary, kTableFeatureRecords), expected);
  TXlsFile again(true);
  again.Open(FromUtf8(binary));
  const std::string back = folder_.File("translated.xlsx");
  again.Save(FromUtf8(back));
  const std::string tables = RunPython(back, kTables);
  EXPECT_NE(tables.find("other Table13 A5:F15 1 None A5:F15 []\n   Nom None None None None\n"), std::string::npos)
      << tables;
}

}  // namespace
}  // namespace Vexilo
