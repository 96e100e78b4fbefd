// The tables Excel keeps in a .xls (FEAT11 with its LIST12 records) carried into a package: a package
// save writes each as a table part (openpyxl reads name, range, columns, header and totals rows,
// filter and style back; xmllint reads the parts), a .xls save writes the records as read while the
// table is as they say, moves their range with the table, and leaves out (reported) a table changed
// beyond that. Records that cannot be read open, stay in a .xls save and are reported by a package
// save, one entry naming sheet, table and range as far as the records tell.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/cells/CellValue.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/facade/XlsRecordFixture.h"
#include "support/PeerProgram.h"
#include "support/XlsRecordsScript.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::RunPython;
using testing::TRecordList;
using testing::TRef8;
using testing::TTempFolder;
using testing::Words;
using testing::operator+;

// Every table of the package as openpyxl reads it, one line each.
const char* const kPackageTables = R"py(import openpyxl, warnings
warnings.simplefilter('ignore')
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    for t in ws.tables.values():
        s = t.tableStyleInfo
        print(ws.title, t.id, t.name, t.displayName, t.ref, t.headerRowCount, t.totalsRowCount, t.totalsRowShown,
              t.autoFilter.ref if t.autoFilter else None,
              [(c.id, c.name, c.totalsRowFunction, c.totalsRowLabel) for c in t.tableColumns],
              s and (s.name, s.showFirstColumn, s.showLastColumn, s.showRowStripes, s.showColumnStripes)))py";

// The table-feature records of each sheet of a .xls: id, and the range a FEAT11 names in its header
// and first range, or the body in hex.
const std::string kFeatureRecords = testing::kXlsRecordsImport + R"py(
for r in xls.records(sys.argv[1]):
    if r.id == 0x872 and len(r.body) >= 35:
        print(r.sheet, 'FEAT11', struct.unpack_from('<4H', r.body, 4), struct.unpack_from('<4H', r.body, 27), len(r.body))
    elif r.id == 0x872:
        print(r.sheet, 'FEAT11', r.body.hex())
    elif r.id in (0x877, 0x871, 0x87E):
        print(r.sheet, hex(r.id), r.body.hex()))py";

// Whether every table part of the package is well-formed XML.
std::string TablePartsWellFormed(const std::string& package) {
  return testing::RunCommand("for p in $(unzip -Z1 '" + package + "' | grep '^xl/tables/'); do unzip -p '" + package +
                             "' \"$p\" | xmllint --noout - && echo \"$p\"; done 2>&1");
}

std::string DescribeTableReport(const TVexiloErrorInfo& info) {
  std::string text = std::to_string(int32_t(info.ErrorKind()));
  if (const auto* table = dynamic_cast<const TXlsTableLeftOut*>(&info))
    text += " " + ToUtf8(table->SheetName) + " [" + ToUtf8(table->Name) + "] " + ToUtf8(table->Range) + ": " +
            ToUtf8(info.ErrorMessage());
  else if (const auto* filter = dynamic_cast<const TFilterCriteriaLeftOut*>(&info))
    text += " " + ToUtf8(filter->SheetName) + " " + std::to_string(filter->Column) + " " + ToUtf8(filter->Criteria);
  return text;
}

std::vector<std::string> TableSaveReports(TXlsFile& book, const std::string& path) {
  return testing::ReportsDuring([&] { book.Save(FromUtf8(path)); }, DescribeTableReport);
}

constexpr int32_t kTableLeftOut = int32_t(VexiloError::XlsTableLeftOut);
constexpr int32_t kCriteriaLeftOut = int32_t(VexiloError::FilterCriteriaLeftOut);

// ---- the records, as Excel writes them (readxl's deaths.xls) ---------------------------------------

Bytes UInt32(uint32_t value) { return Words({uint16_t(value), uint16_t(value >> 16)}); }

// One column of a FEAT11: its id, totals function, totals label, and the
// bytes of an AUTOFILTER body holding its filter's criteria (in a table with a filter).
struct TColumnBytes {
  uint32_t Id;
  std::string Name;
  uint32_t Totals = 0;
  std::string TotalsLabel = {};
  Bytes Criteria = {};
};

Bytes ColumnBody(const TColumnBytes& column, bool filter) {
  const uint32_t flags = (filter ? 0x0001 : 0) | (column.TotalsLabel.empty() ? 0 : 0x0400);
  Bytes body = UInt32(column.Id) + UInt32(0) + UInt32(0) + UInt32(column.Totals) + UInt32(0) + UInt32(0xFFFFFFFF) +
               UInt32(flags) + UInt32(0) + UInt32(0xFFFFFFFF) + testing::Text16("0") + testing::Text16(column.Name);
  if (filter) body = body + UInt32(uint32_t(column.Criteria.size())) + Words({0xFFFF}) + column.Criteria;
  if (!column.TotalsLabel.empty()) body = body + testing::Text16(column.TotalsLabel);
  return body;
}

// A FEAT11 as Excel for Mac writes one: its header and one range naming the table's cells, the list
// (a range of the sheet) with its id, header and totals rows, filter flag, name and entry id, then
// its columns. columnCount: what the record says it holds.
struct TTableBytes {
  uint32_t ListId;
  std::string Name;
  TRef8 Range;
  uint32_t HeaderRows = 1, TotalsRows = 0;
  bool Filter = true;
  std::vector<TColumnBytes> Columns = {};
  int ColumnCount = -1;     // the count written: the columns' own when negative
  uint16_t RangeCount = 1;  // the count of ranges written
};

Bytes Feat11Body(const TTableBytes& table) {
  const TRef8& r = table.Range;
  Bytes body = testing::FrtRefHeader(0x0872, r) + Words({5}) + Bytes{0} + UInt32(0) + Words({table.RangeCount}) +
               UInt32(0) + Words({0}) + Words({r[0], r[1], r[2], r[3]});
  const uint32_t flags = table.Filter ? 0x00DF0806 : 0x00DF0804;
  body = body + UInt32(0) + UInt32(table.ListId) + UInt32(table.HeaderRows) + UInt32(table.TotalsRows) +
         UInt32(uint32_t(table.Columns.size()) + 1) + UInt32(0x40) + Words({0x6923, 0}) + UInt32(flags) +
         Bytes(32, 0) + testing::Text16(table.Name);
  const int count = table.ColumnCount >= 0 ? table.ColumnCount : int(table.Columns.size());
  body = body + Words({uint16_t(count)}) + testing::Text16(std::to_string(table.ListId));
  for (const TColumnBytes& column : table.Columns) body = body + ColumnBody(column, table.Filter);
  return body;
}

// LIST12 records: the style (its flags: 1 first column, 2 last column, 4 row stripes, 8 column
// stripes) and the display name (empty: the table's name), each of the list id.
Bytes List12Header(uint16_t kind, uint32_t listId) { return Words({0x0877, 0, 0, 0, 0, 0, kind}) + UInt32(listId); }
Bytes List12Style(uint32_t listId, uint16_t flags, const std::string& style) {
  return List12Header(1, listId) + Words({flags}) + testing::Text16(style);
}
Bytes List12Name(uint32_t listId, const std::string& name) {
  return List12Header(2, listId) + testing::Text16(name) + testing::Text16("");
}

// Sheet1 holds a header row and three rows of data in A1:C4, a totals row in A5:C5 when asked, and
// the records; the file is written at path.
void WriteTableWorkbook(const TTempFolder& folder, const std::string& path, const TRecordList& records) {
  const std::string plain = folder.File("plain.xls");
  {
    TXlsFile book(true);
    book.NewFile(1, 0);
    const char* headers[] = {"Item", "Amount", "Tax"};
    for (int32_t c = 0; c < 3; ++c) book.SetCellValue(1, c + 1, TCellValue::CreateString(FromUtf8(headers[c])), -1);
    for (int32_t r = 2; r <= 4; ++r) {
      book.SetCellValue(r, 1, TCellValue::CreateString(FromUtf8(std::string(1, char('a' + r - 2)))), -1);
      book.SetCellValue(r, 2, TCellValue::CreateNumber(r * 10), -1);
      book.SetCellValue(r, 3, TCellValue::CreateNumber(r * 2), -1);
    }
    book.SetCellValue(5, 1, TCellValue::CreateString(u"Total"), -1);
    book.SetCellValue(5, 2, TCellValue::CreateNumber(90), -1);
    book.Save(FromUtf8(plain));
  }
  testing::TXlsRecordFixture fixture(plain);
  fixture.InsertBefore(1, 0x000A, records);
  fixture.Write(path);
}

TTableBytes SalesTable() {
  TTableBytes table{.ListId = 7, .Name = "Sales", .Range = {0, 3, 0, 2}};
  for (const char* name : {"Item", "Amount", "Tax"})
    table.Columns.push_back({.Id = uint32_t(table.Columns.size() + 1), .Name = name});
  return table;
}

// ---- Excel's own file ---------------------------------------------------------------------------------

TEST(XlsTablesToPackage, ExcelsTablesOfARealFileBecomeTableParts) {
  TTempFolder folder;
  TXlsFile book(true);
  book.Open(FromUtf8(testing::RealFixture("readxl/deaths.xls")));
  const std::string saved = folder.File("deaths.xlsx");
  EXPECT_EQ(TableSaveReports(book, saved), std::vector<std::string>{});
  // Excel's FEAT11 records: Table1 (list 1) on arts!A5:F15 and Table13 (list 2) on other!A5:F15, a
  // header row, no totals row ever shown, a filter; the columns' ids and names as Excel's own package
  // of the workbook (readxl's deaths.xlsx) has them; LIST12: TableStyleMedium4 with row stripes.
  const std::string columns =
      "[(1, 'Name', None, None), (2, 'Profession', None, None), (5, 'Age', None, None), (6, 'Has kids', None, None), "
      "(3, 'Date of birth', None, None), (4, 'Date of death', None, None)] "
      "('TableStyleMedium4', False, False, True, False)\n";
  EXPECT_EQ(RunPython(saved, kPackageTables),
            "arts 1 Table1 Table1 A5:F15 1 None False A5:F15 " + columns +
                "other 2 Table13 Table13 A5:F15 1 None False A5:F15 " + columns);
  EXPECT_EQ(TablePartsWellFormed(saved), "xl/tables/table1.xml\nxl/tables/table2.xml\n");

  // The package opened again by the engine has the tables; saved once more it writes them alike.
  TXlsFile again(true);
  again.Open(FromUtf8(saved));
  const std::string resaved = folder.File("again.xlsx");
  EXPECT_EQ(TableSaveReports(again, resaved), std::vector<std::string>{});
  EXPECT_EQ(RunPython(resaved, kPackageTables), RunPython(saved, kPackageTables));
}

TEST(XlsTablesToPackage, AXlsSaveWritesTheRecordsOfAnUnchangedTableAsRead) {
  TTempFolder folder;
  const std::string source = testing::RealFixture("readxl/deaths.xls");
  TXlsFile book(true);
  book.Open(FromUtf8(source));
  const std::string saved = folder.File("deaths.xls");
  EXPECT_EQ(TableSaveReports(book, saved), std::vector<std::string>{});
  const std::string records = RunPython(saved, kFeatureRecords);
  EXPECT_EQ(records, RunPython(source, kFeatureRecords));
  EXPECT_NE(records.find("1 FEAT11 (4, 14, 0, 5) (4, 14, 0, 5) 475"), std::string::npos) << records;
}

// ---- edits: the records follow, or the table is left out ---------------------------------------------

TEST(XlsTablesToPackage, ATableEditedAfterOpeningIsWrittenAsItIsNow) {
  using enum TVxlInsertMode;
  struct TCase {
    const char* Name;
    std::function<void(TXlsFile&)> Edit;
    const char* ArtsRecords;  // the first sheet's FEAT11 in the .xls saved
    std::vector<std::string> Reports;
    const char* ArtsTables;    // the first sheet's tables in the package saved: ref and column count
    const char* ReopenedRefs;  // the first sheet's tables in a package of the .xls saved, reopened
  } cases[] = {
      {"rows inserted above: the records' ranges move",
       [](TXlsFile& b) { b.InsertAndCopyRange(TXlsCellRange::Create(2, 1, 3, 1), 2, 1, 1, WholeRowsDown,
                                              TRangeCopyMode::CopyNone); },
       "1 FEAT11 (6, 16, 0, 5) (6, 16, 0, 5) 475\n", {}, "[('A7:F17', 6)]\n", "['A7:F17']\n"},
      {"a row inserted inside: the range grows",
       [](TXlsFile& b) { b.InsertAndCopyRange(TXlsCellRange::Create(8, 1, 8, 1), 8, 1, 1, WholeRowsDown,
                                              TRangeCopyMode::CopyNone); },
       "1 FEAT11 (4, 15, 0, 5) (4, 15, 0, 5) 475\n", {}, "[('A5:F16', 6)]\n", "['A5:F16']\n"},
      {"a column inserted inside: the records cannot say it",
       [](TXlsFile& b) { b.InsertAndCopyRange(TXlsCellRange::Create(1, 3, 1, 3), 1, 3, 1, WholeColsRight,
                                              TRangeCopyMode::CopyNone); },
       "",
       {std::to_string(kTableLeftOut) +
        " arts [Table1] A5:G15: A table changed since the file was read in a way its records cannot hold was left out "
        "of the save; its cells were kept."},
       "[('A5:G15', 7)]\n", "[]\n"},
      {"every row of the table deleted: the table goes",
       [](TXlsFile& b) { b.DeleteRange(TXlsCellRange::Create(5, 1, 15, 1), WholeRowsDown); }, "", {}, "[]\n", "[]\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder folder;
    TXlsFile book(true);
    book.Open(FromUtf8(testing::RealFixture("readxl/deaths.xls")));
    book.SetActiveSheet(1);
    c.Edit(book);
    const std::string binary = folder.File("edited.xls"), package = folder.File("edited.xlsx");
    EXPECT_EQ(TableSaveReports(book, binary), c.Reports);
    std::string arts, other, line;
    std::istringstream lines(RunPython(binary, kFeatureRecords));
    while (std::getline(lines, line))
      if (line.find(" FEAT11 ") != std::string::npos) (line.starts_with("1 ") ? arts : other) += line + "\n";
    EXPECT_EQ(arts, c.ArtsRecords);
    // The other sheet's table is untouched.
    EXPECT_EQ(other, "2 FEAT11 (4, 14, 0, 5) (4, 14, 0, 5) 476\n");
    const char* const artsTables = R"py(import openpyxl, warnings
warnings.simplefilter('ignore')
ws = openpyxl.load_workbook(sys.argv[1])['arts']
print([(t.ref, len(t.tableColumns)) for t in ws.tables.values()]))py";
    EXPECT_EQ(TableSaveReports(book, package), std::vector<std::string>{});
    EXPECT_EQ(RunPython(package, artsTables), c.ArtsTables);
    // The .xls saved opens again with the table where its records now say, or without it.
    TXlsFile again(true);
    again.Open(FromUtf8(binary));
    const std::string back = folder.File("back.xlsx");
    again.Save(FromUtf8(back));
    EXPECT_EQ(RunPython(back, R"py(import openpyxl, warnings
warnings.simplefilter('ignore')
print([t.ref for t in openpyxl.load_workbook(sys.argv[1])['arts'].tables.values()]))py"),
              c.ReopenedRefs);
  }
}

// A sheet copied carries the table its records hold. Into another workbook where its name is free
// the copy keeps it: the .xls save writes the records as read, the package save a table part. Inside
// its own workbook (where Table1 and, for the sheet Excel copied, Table13 are taken) the copy is
// named Table14: its records name Table1, so the .xls save leaves it out and says so, while the
// package save writes it as a table part beside the other two.
TEST(XlsTablesToPackage, ASheetCopiedCarriesTheTableOfItsRecords) {
  TTempFolder folder;
  TXlsFile source(true);
  source.Open(FromUtf8(testing::RealFixture("readxl/deaths.xls")));
  const std::string columns =
      "[(1, 'Name', None, None), (2, 'Profession', None, None), (5, 'Age', None, None), (6, 'Has kids', None, None), "
      "(3, 'Date of birth', None, None), (4, 'Date of death', None, None)] "
      "('TableStyleMedium4', False, False, True, False)\n";
  const struct {
    const char* What;
    bool OtherWorkbook;
    std::vector<std::string> BinaryReports;
    std::string Feats;
    std::string Tables;
    std::string Parts;
  } cases[] = {
      {"into another workbook", true, {}, "2 FEAT11 (4, 14, 0, 5) (4, 14, 0, 5) 475\n",
       "Sheet2 1 Table1 Table1 A5:F15 1 None False A5:F15 " + columns, "xl/tables/table1.xml\n"},
      {"inside its workbook", false,
       {std::to_string(kTableLeftOut) + " Sheet3 [Table14] A5:F15: A table changed since the file was read in a way "
        "its records cannot hold was left out of the save; its cells were kept."},
       "1 FEAT11 (4, 14, 0, 5) (4, 14, 0, 5) 475\n3 FEAT11 (4, 14, 0, 5) (4, 14, 0, 5) 476\n",
       "arts 3 Table1 Table1 A5:F15 1 None False A5:F15 " + columns + "Sheet3 1 Table14 Table14 A5:F15 1 None False A5:F15 " +
           columns + "other 2 Table13 Table13 A5:F15 1 None False A5:F15 " + columns,
       "xl/tables/table1.xml\nxl/tables/table2.xml\nxl/tables/table3.xml\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TXlsFile other(true);
    TXlsFile& book = c.OtherWorkbook ? other : source;
    if (c.OtherWorkbook) {
      other.NewFile(1, 0);
      other.InsertAndCopySheets(1, 2, 1, &source);
    } else {
      source.InsertAndCopySheets(1, 2, 1);
    }
    const std::string binary = folder.File("copied.xls"), package = folder.File("copied.xlsx");
    EXPECT_EQ(TableSaveReports(book, binary), c.BinaryReports);
    std::string feats, line;
    std::istringstream lines(RunPython(binary, kFeatureRecords));
    while (std::getline(lines, line))
      if (line.find(" FEAT11 ") != std::string::npos) feats += line + "\n";
    EXPECT_EQ(feats, c.Feats);
    EXPECT_EQ(TableSaveReports(book, package), std::vector<std::string>{});
    EXPECT_EQ(RunPython(package, kPackageTables), c.Tables);
    EXPECT_EQ(TablePartsWellFormed(package), c.Parts);
  }
}

// ---- tables built byte for byte ------------------------------------------------------------------------

TEST(XlsTablesToPackage, ATablesTotalsRowStyleAndDisplayNameReachThePackage) {
  TTempFolder folder;
  TTableBytes table = SalesTable();
  table.Range = {0, 4, 0, 2};
  table.TotalsRows = 1;
  table.Columns[0].TotalsLabel = "Total";
  table.Columns[1].Totals = 6;  // sum
  table.Columns[2].Totals = 2;  // count
  const std::string path = folder.File("sales.xls");
  WriteTableWorkbook(folder, path,
                     {{0x0872, Feat11Body(table)}, {0x0877, List12Style(7, 0x0001 | 0x0008, "TableStyleLight9")},
                      {0x0877, List12Name(7, "Sales2024")}});
  TXlsFile book(true);
  book.Open(FromUtf8(path));
  const std::string saved = folder.File("sales.xlsx");
  EXPECT_EQ(TableSaveReports(book, saved), std::vector<std::string>{});
  EXPECT_EQ(RunPython(saved, kPackageTables),
            "Sheet1 7 Sales Sales2024 A1:C5 1 1 None A1:C4 [(1, 'Item', None, 'Total'), (2, 'Amount', 'sum', None), "
            "(3, 'Tax', 'count', None)] ('TableStyleLight9', True, False, False, True)\n");
  EXPECT_EQ(TablePartsWellFormed(saved), "xl/tables/table1.xml\n");
}

TEST(XlsTablesToPackage, AFiltersCriteriaTheModelDoesNotReadAreReported) {
  TTempFolder folder;
  TTableBytes table = SalesTable();
  // An AUTOFILTER body on Amount: greater than 15.
  table.Columns[1].Criteria = Words({1, 0}) + Bytes{4, 4} + testing::Float64(15) + Bytes(10, 0);
  const std::string path = folder.File("filtered.xls");
  WriteTableWorkbook(folder, path, {{0x0872, Feat11Body(table)}});
  TXlsFile book(true);
  book.Open(FromUtf8(path));
  const std::string saved = folder.File("filtered.xlsx");
  EXPECT_EQ(TableSaveReports(book, saved),
            std::vector<std::string>{std::to_string(kCriteriaLeftOut) + " Sheet1 1 the filter of table Sales"});
  EXPECT_EQ(RunPython(saved, kPackageTables),
            "Sheet1 7 Sales Sales A1:C4 1 None False A1:C4 [(1, 'Item', None, None), (2, 'Amount', None, None), "
            "(3, 'Tax', None, None)] None\n");
}

TEST(XlsTablesToPackage, DamagedTableRecordsOpenAndAreReportedByAPackageSave) {
  const auto cut = [](Bytes body, size_t size) {
    body.resize(size);
    return body;
  };
  const Bytes whole = Feat11Body(SalesTable());
  TTableBytes tooManyColumns = SalesTable(), tooFewColumns = SalesTable(), manyRanges = SalesTable();
  tooManyColumns.ColumnCount = 5;
  tooFewColumns.ColumnCount = 2;
  tooFewColumns.Columns.pop_back();
  manyRanges.RangeCount = 0x4000;
  Bytes hugeFeature = whole;
  PutUInt32At(hugeFeature, 21, 0x7FFFFFFF);
  const std::string lost = " was left out of the save; its cells were kept.";
  struct TCase {
    const char* Name;
    TRecordList Records;
    std::string Report;  // after the kind: sheet [table] range: message
  } cases[] = {
      {"cut inside its last column", {{0x0872, cut(whole, whole.size() - 40)}},
       " Sheet1 [Sales] A1:C4: A table whose records could not be read (End of stream reached"},
      {"more columns than it holds", {{0x0872, Feat11Body(tooManyColumns)}},
       " Sheet1 [Sales] A1:C4: A table whose records could not be read (End of stream reached"},
      {"fewer columns than its cells", {{0x0872, Feat11Body(tooFewColumns)}},
       " Sheet1 [Sales] A1:C4: A table whose records could not be read (columns that are not those of its cells)" + lost},
      {"a count of ranges past its end", {{0x0872, Feat11Body(manyRanges)}},
       " Sheet1 [] A1:C4: A table whose records could not be read (End of stream reached"},
      {"a feature size past its end", {{0x0872, hugeFeature}},
       " Sheet1 [] A1:C4: A table whose records could not be read (End of stream reached"},
      {"cut inside its header", {{0x0872, cut(whole, 9)}}, " Sheet1 [] : A table whose records could not be read ("},
      {"its style cut short", {{0x0872, whole}, {0x0877, cut(List12Style(7, 4, "TableStyleMedium2"), 25)}},
       " Sheet1 [Sales] A1:C4: A table whose records could not be read (its style or display name: End of stream reached"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder folder;
    const std::string path = folder.File("damaged.xls");
    WriteTableWorkbook(folder, path, c.Records);
    TXlsFile book(true);
    ASSERT_NO_THROW(book.Open(FromUtf8(path)));
    const std::string package = folder.File("damaged.xlsx");
    const std::vector<std::string> reports = TableSaveReports(book, package);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].starts_with(std::to_string(kTableLeftOut) + c.Report)) << reports[0];
    EXPECT_EQ(RunPython(package, kPackageTables), "");
    // A .xls save writes the records as read, without a report.
    const std::string binary = folder.File("damaged-again.xls");
    EXPECT_EQ(TableSaveReports(book, binary), std::vector<std::string>{});
    EXPECT_EQ(RunPython(binary, kFeatureRecords), RunPython(path, kFeatureRecords));
  }
}

}  // namespace
}  // namespace Vexilo
