// Every table of the model in a .xls save, as Excel writes it (FEATHDR11, FEAT11, LIST12 records),
// whatever happened to it: a table of an Excel-written package returns from .xlsx -> .xls -> .xlsx
// with what a .xls holds of it (openpyxl reads both packages, xlrd opens the .xls, LibreOffice reads
// one package made so); a table of Excel's own .xls whose header was translated is written with
// Excel's bytes but for the new name (the tests' record reader compares them).

#include <gtest/gtest.h>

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
// tokens and read back) and its style; the .xls opens in xlrd. What the .xls save has no form for
// is reported, one entry per table: the formats a column's part gives new rows (dataDxfId). A
// colour filter goes into the .xls (AUTOFILTER12 of the table's list) but the package save from it
// names no format for it and says so.
TEST_F(XlsTableRecordsSave, ExcelsPackageTablesReturnFromAXls) {
  const std::string formats = ": Of the table {} on {}, what a .xls file has no form for was left out of the save (the "
                              "formats its part gives its rows and columns beyond their cells' own); the table, its "
                              "cells and formulas were kept.";
  const auto formatsOf = [&](const std::string& sheet, const std::string& table, const std::string& range) {
    std::string text = sheet + " " + table + formats;
    text.replace(text.find("{}"), 2, table);
    text.replace(text.find("{}"), 2, range);
    return text;
  };
  const struct {
    const char* Name;
    std::vector<std::string> Reports;  // of the .xls save
    std::string ColourFilter;          // a colour filter the package from the .xls leaves out
  } packages[] = {
      {"xlsxwriter/table01.xlsx", {}, ""},
      {"libreoffice/tdf131424.xlsx", {formatsOf("Munka1", "MyTable1", "A1:C5")}, ""},
      {"libreoffice/autofilter-colors.xlsx", {}, "[(0, ['colorFilter'])]"},
      {"readxl/deaths.xlsx", {formatsOf("arts", "Table1", "A5:F15"), formatsOf("other", "Table13", "A5:F15")}, ""},
      {"libxlsxwriter/table10.xlsx", {formatsOf("Sheet1", "Table1", "B3:K6")}, ""},
      {"libxlsxwriter/table17.xlsx", {}, ""},
      {"libxlsxwriter/table23.xlsx", {}, ""},
  };
  for (const auto& package : packages) {
    SCOPED_TRACE(package.Name);
    const std::string source = RealFixture(package.Name);
    const std::string binary = folder_.File("tables.xls"), back = folder_.File("back.xlsx");
    TXlsFile book(true);
    book.Open(FromUtf8(source));
    EXPECT_EQ(TableReports([&] { book.Save(FromUtf8(binary)); }), package.Reports);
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
