// The tables Excel keeps in a .xls (FEAT11 with its LIST12 records) carried into a package: a package
// save writes each as a table part (openpyxl reads name, range, columns, header and totals rows,
// filter and style back; xmllint reads the parts), a .xls save writes the records as read while the
// table is as they say, moves their range with the table, and writes them anew from the table
// changed beyond that. Records that cannot be read open, stay in a .xls save and are reported by a package
// save, one entry naming sheet, table and range as far as the records tell.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/cells/CellValue.h"
#include "XlsAdapter/facade/EngineSetup.h"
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

// ---- the records, as Excel writes them (readxl's deaths.xls) ---------------------------------------

Bytes UInt32(uint32_t value) { return Words({uint16_t(value), uint16_t(value >> 16)}); }

// One column of a FEAT11: its id, totals function, totals label, the bytes of an AUTOFILTER body
// holding its filter's criteria (in a table with a filter), and its calculated-column and totals
// formulas (the size of the tokens, then the tokens).
struct TColumnBytes {
  uint32_t Id;
  std::string Name;
  uint32_t Totals = 0;
  std::string TotalsLabel = {};
  Bytes Criteria = {};
  Bytes Formula = {};
  Bytes TotalsFormula = {};
  bool TotalsArray = false;
  Bytes InsertRowFormat = {};  // the format of new rows (the flags and blocks of a differential format)
  Bytes TotalsFormat = {};     // the totals cell's, the same way
  uint32_t TotalsStyle = 0xFFFFFFFF;  // the number of the totals cell's style; none
};

Bytes ColumnBody(const TColumnBytes& column, bool filter) {
  const uint32_t flags = (filter ? 0x0001 : 0) | (column.TotalsLabel.empty() ? 0 : 0x0400) |
                         (column.Formula.empty() ? 0 : 0x0008) | (column.TotalsFormula.empty() ? 0 : 0x0080) |
                         (column.TotalsArray ? 0x0100 : 0);
  Bytes body = UInt32(column.Id) + UInt32(0) + UInt32(0) + UInt32(column.Totals) +
               UInt32(uint32_t(column.TotalsFormat.size())) + UInt32(column.TotalsStyle) + UInt32(flags) +
               UInt32(uint32_t(column.InsertRowFormat.size())) + UInt32(0xFFFFFFFF) + testing::Text16("0") +
               testing::Text16(column.Name) + column.TotalsFormat + column.InsertRowFormat;
  if (filter) body = body + UInt32(uint32_t(column.Criteria.size())) + Words({0xFFFF}) + column.Criteria;
  for (const Bytes* formula : {&column.Formula, &column.TotalsFormula})
    if (!formula->empty()) body = body + Words({uint16_t(formula->size())}) + *formula;
  if (!column.TotalsLabel.empty()) body = body + testing::Text16(column.TotalsLabel);
  return body;
}

// ptgList: a reference to the columns [first, last] (0-based) of the table of the list id, with
// the rows of its kind (0 data, 1 all, 2 headers, 4 data named, 8 totals, 0x10 this row), of the
// class (0 reference, 1 value); one column when first == last, every column when first < 0.
Bytes PtgList(uint32_t listId, uint16_t rows, int first, int last, uint16_t tokenClass) {
  const uint16_t columns = first < 0 ? 0 : first == last ? 1 : 2;
  const uint16_t flags = uint16_t(columns | rows << 2 | tokenClass << 10);
  return Bytes{0x18, 0x19} + Words({0, flags}) + UInt32(listId) +
         Words({uint16_t(first < 0 ? 0 : first), uint16_t(last < 0 ? 0 : last)});
}
// A formula's bytes: the size of its tokens, then the tokens.
Bytes Tokens(const Bytes& tokens) { return Words({uint16_t(tokens.size())}) + tokens; }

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
void WriteTableWorkbook(const TTempFolder& folder, const std::string& path, const TRecordList& records,
                        int32_t hiddenRow = 0) {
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
    if (hiddenRow > 0) book.SetRowHidden(hiddenRow, true);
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

// ---- edits: the records follow, or are written anew ---------------------------------------------------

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
      {"a column inserted inside: the table is written anew with it",
       [](TXlsFile& b) { b.InsertAndCopyRange(TXlsCellRange::Create(1, 3, 1, 3), 1, 3, 1, WholeColsRight,
                                              TRangeCopyMode::CopyNone); },
       "1 FEAT11 (4, 14, 0, 6) (4, 14, 0, 6) 531\n", {}, "[('A5:G15', 7)]\n", "['A5:G15']\n"},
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
// named Table14: the .xls save writes its records anew with that name and a list id of its own (3),
// the package save a table part beside the other two.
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
      {"inside its workbook", false, {},
       "1 FEAT11 (4, 14, 0, 5) (4, 14, 0, 5) 475\n2 FEAT11 (4, 14, 0, 5) (4, 14, 0, 5) 476\n"
       "3 FEAT11 (4, 14, 0, 5) (4, 14, 0, 5) 476\n",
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

// The filter of a table as its records hold it becomes the filter of its table part: the criteria of
// its columns (AUTOFILTER bodies inside the FEAT11) and of its AUTOFILTER12 records (of its list id,
// shaped as Excel writes them), the row the filter hid still hidden. A filter by colour has no
// format a table part could name: reported, one entry for the table, the row still hidden. The .xls
// saved again writes the records as read.
TEST(XlsTablesToPackage, ATablesFilterCriteriaBecomeItsPartsFilterColumns) {
  InitializeEngine();
  // AUTOFILTER bodies: the column, the flags (bit 2: the first condition an item of the value
  // list, bit 3 the second; bit 0: joined by "or"), two conditions (type, operator, value: 4 a
  // number, 6 a text whose characters follow), then the texts.
  const Bytes greater25 = Words({1, 0}) + Bytes{4, 4} + testing::Float64(25) + Bytes(10, 0);
  const Bytes aOrC = Words({0, 0x0D}) + Bytes{6, 2, 0, 0, 0, 0, 1, 0, 0, 0} + Bytes{6, 2, 0, 0, 0, 0, 1, 0, 0, 0} +
                     Bytes{0, 'a', 0, 'c'};
  // AUTOFILTER12 of list 7 for its column col: the future-record header, the column, the kind (0
  // values, 1 cell colour), the dynamic filter (1 above average), counts, the list id and a GUID.
  const auto filter12 = [](uint16_t col, uint32_t kind, uint32_t dynamic) {
    return Words({0x87E, 1, 0, 3, col, col, col}) + UInt32(0) + UInt32(kind) + UInt32(dynamic) + UInt32(0) +
           UInt32(0) + Words({0}) + UInt32(0) + UInt32(7) + Bytes(16, 0);
  };
  // A cell colour's format: alignment, protection, diagonals and borders left alone, a pattern of
  // solid fill whose colours follow in full (red).
  const uint32_t alone = 0x3FF | 0xC000 | 0x380000 | 0x3C00;
  const Bytes cellColour = filter12(2, 1, 0) + UInt32(alone | 1u << 29) + Words({0}) + Bytes{0, 1 << 2} +
                           Words({uint16_t(51 | 13 << 7)}) + Words({0, 0xFFFF, 0, 1}) + Words({4, 20, 2, 0}) +
                           Bytes{0xFF, 0x00, 0x00, 0xFF} + Bytes(8, 0);
  const char* const filterColumns = R"py(import openpyxl, warnings
warnings.simplefilter('ignore')
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
t = ws.tables['Sales']
for c in t.autoFilter.filterColumn:
    print(c.colId, c.filters and ([f for f in c.filters.filter], c.filters.blank),
          c.customFilters and [(f.operator, f.val) for f in c.customFilters.customFilter],
          c.dynamicFilter and c.dynamicFilter.type)
print(t.autoFilter.ref, [r for r in range(1, 6) if ws.row_dimensions[r].hidden]))py";
  struct TCase {
    const char* Name;
    Bytes ItemCriteria, AmountCriteria;
    TRecordList More;
    const char* Columns;
    std::vector<std::string> Reports;
  } cases[] = {
      {"greater than 25", {}, greater25, {}, "1 None [('greaterThan', '25')] None\nA1:C4 [2]\n", {}},
      {"a or c from the value list", aOrC, {}, {}, "0 (['a', 'c'], None) None None\nA1:C4 [2]\n", {}},
      {"above average, by AUTOFILTER12", {}, {}, {{0x087E, filter12(1, 0, 1)}},
       "1 None None aboveAverage\nA1:C4 [2]\n", {}},
      {"a cell colour: reported",
       {},
       greater25,
       {{0x087E, cellColour}},
       "1 None [('greaterThan', '25')] None\nA1:C4 [2]\n",
       {std::to_string(kTableLeftOut) +
        " Sheet1 [Sales] A1:C4: Of the table, what its records hold in no form the save can write was left out (the "
        "filter of column Tax (a filter by cell colour)); its cells, and the rows its filter hid, were kept."}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder folder;
    TTableBytes table = SalesTable();
    table.Columns[0].Criteria = c.ItemCriteria;
    table.Columns[1].Criteria = c.AmountCriteria;
    TRecordList records = {{0x0872, Feat11Body(table)}};
    records.insert(records.end(), c.More.begin(), c.More.end());
    const std::string path = folder.File("filtered.xls");
    WriteTableWorkbook(folder, path, records, 2);
    TXlsFile book(true);
    book.Open(FromUtf8(path));
    const std::string saved = folder.File("filtered.xlsx");
    EXPECT_EQ(TableSaveReports(book, saved), c.Reports);
    EXPECT_EQ(RunPython(saved, filterColumns), c.Columns);
    EXPECT_EQ(TablePartsWellFormed(saved), "xl/tables/table1.xml\n");
    const std::string binary = folder.File("filtered-again.xls");
    EXPECT_EQ(TableSaveReports(book, binary), std::vector<std::string>{});
    EXPECT_EQ(RunPython(binary, kFeatureRecords), RunPython(path, kFeatureRecords));
    // While the .xls is open, the row its table's filter hid is filtered out of SUBTOTAL(9) as Excel
    // has it (Amount 20 of 20, 30, 40), not counted as a row hidden by hand.
    int32_t xf = -1;
    book.SetCellFromText(7, 2, u"=SUBTOTAL(9,B2:B4)");
    book.RecalcForced();
    EXPECT_EQ(book.GetCellValue(7, 2, xf).Result.Number, 70);
  }
}

// A calculated column's formula and a custom totals formula, stored as tokens whose ptgList names
// the table by list id and its columns by position, become the columns' calculatedColumnFormula
// and totalsRowFormula in the package's text; a formula naming a list no table has is reported and
// left out, the table carried.
TEST(XlsTablesToPackage, ATablesColumnFormulasBecomeItsPartsFormulas) {
  // Tax: Sales[[#This Row],[Amount]]*0.1; the totals of Amount: SUBTOTAL(109,Sales[Amount]), and of
  // Tax: SUM(Sales[[#Headers],[#Data],[Item]:[Amount]]) (ptgFuncVar of SUM, one argument), or
  // SUM(Sales[Amount]*Sales[Tax]) entered as an array formula (its references of the array class).
  const Bytes thisRow = Tokens(PtgList(7, 0x10, 1, 1, 1) + Bytes{0x1F} + testing::Float64(0.1) + Bytes{0x05});
  const Bytes subtotal = Tokens(Bytes{0x1E} + Words({109}) + PtgList(7, 0, 1, 1, 0) + Bytes{0x42, 2} + Words({344}));
  const Bytes headersAndData = Tokens(PtgList(7, 0x06, 0, 1, 0) + Bytes{0x42, 1} + Words({4}));
  const Bytes arrayProduct =
      Tokens(PtgList(7, 0, 1, 1, 2) + PtgList(7, 0, 2, 2, 2) + Bytes{0x05} + Bytes{0x42, 1} + Words({4}));
  const Bytes otherList = Tokens(PtgList(99, 0x10, 1, 1, 1) + Bytes{0x1F} + testing::Float64(0.1) + Bytes{0x05});
  const char* const columns = R"py(import openpyxl, warnings
warnings.simplefilter('ignore')
t = openpyxl.load_workbook(sys.argv[1]).active.tables['Sales']
for c in t.tableColumns:
    print(c.name, c.totalsRowFunction, c.calculatedColumnFormula and c.calculatedColumnFormula.text,
          c.totalsRowFormula and (c.totalsRowFormula.text, c.totalsRowFormula.array)))py";
  struct TCase {
    const char* Name;
    Bytes TaxFormula, AmountTotals, TaxTotals;
    bool TaxTotalsArray;
    const char* Columns;
    std::vector<std::string> Reports;
  } cases[] = {
      {"this row, a column's data, headers and data",
       thisRow,
       subtotal,
       headersAndData,
       false,
       "Item None None None\nAmount custom None ('SUBTOTAL(109,Sales[Amount])', None)\n"
       "Tax custom Sales[[#This Row],[Amount]]*0.1 ('SUM(Sales[[#Headers],[#Data],[Item]:[Amount]])', None)\n",
       {}},
      {"an array totals formula",
       thisRow,
       subtotal,
       arrayProduct,
       true,
       "Item None None None\nAmount custom None ('SUBTOTAL(109,Sales[Amount])', None)\n"
       "Tax custom Sales[[#This Row],[Amount]]*0.1 ('SUM(Sales[Amount]*Sales[Tax])', True)\n",
       {}},
      {"a list no table has",
       otherList,
       subtotal,
       {},
       false,
       "Item None None None\nAmount custom None ('SUBTOTAL(109,Sales[Amount])', None)\nTax None None None\n",
       {std::to_string(kTableLeftOut) +
        " Sheet1 [Sales] A1:C5: Of the table, what its records hold in no form the save can write was left out (the "
        "calculated-column formula of column Tax); its cells, and the rows its filter hid, were kept."}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder folder;
    TTableBytes table = SalesTable();
    table.Range = {0, 4, 0, 2};
    table.TotalsRows = 1;
    table.Filter = false;
    table.Columns[0].TotalsLabel = "Total";
    table.Columns[1].Totals = 9;  // a formula of its own
    table.Columns[1].TotalsFormula = c.AmountTotals;
    table.Columns[2].Formula = c.TaxFormula;
    if (!c.TaxTotals.empty()) table.Columns[2].Totals = 9, table.Columns[2].TotalsFormula = c.TaxTotals;
    table.Columns[2].TotalsArray = c.TaxTotalsArray;
    const std::string path = folder.File("formulas.xls");
    WriteTableWorkbook(folder, path, {{0x0872, Feat11Body(table)}});
    TXlsFile book(true);
    book.Open(FromUtf8(path));
    const std::string saved = folder.File("formulas.xlsx");
    EXPECT_EQ(TableSaveReports(book, saved), c.Reports);
    EXPECT_EQ(RunPython(saved, columns), c.Columns);
    EXPECT_EQ(TablePartsWellFormed(saved), "xl/tables/table1.xml\n");
    // Opened again by the engine, the package gives the same part.
    TXlsFile again(true);
    again.Open(FromUtf8(saved));
    const std::string resaved = folder.File("again.xlsx");
    again.Save(FromUtf8(resaved));
    EXPECT_EQ(RunPython(resaved, columns), c.Columns);
    const std::string binary = folder.File("formulas-again.xls");
    EXPECT_EQ(TableSaveReports(book, binary), std::vector<std::string>{});
    EXPECT_EQ(RunPython(binary, kFeatureRecords), RunPython(path, kFeatureRecords));
  }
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

// A damaged LIST12 costs its table what the record held, and the package save says so with the
// table's place: Excel's own style record of deaths.xls (Table1 on arts!A5:F15, 40 bytes) cut to half
// and cut to 4 bytes (too short to name its list: it is the table's whose FEAT11 it follows).
TEST(XlsTablesToPackage, ACutStyleRecordCostsTheTableItsStyleAlone) {
  InitializeEngine();
  for (const size_t size : {size_t(20), size_t(4)}) {
    SCOPED_TRACE(size);
    TTempFolder folder;
    testing::TXlsRecordFixture fixture(testing::RealFixture("readxl/deaths.xls"));
    int cut = 0;
    for (auto& [id, body] : fixture.Sections.at(1))
      if (id == 0x0877 && body.size() == 40) body.resize(size), ++cut;
    ASSERT_EQ(cut, 1);
    const std::string path = folder.File("cut.xls"), package = folder.File("cut.xlsx");
    fixture.Write(path);
    TXlsFile book(true);
    book.Open(FromUtf8(path));
    EXPECT_EQ(TableSaveReports(book, package),
              std::vector<std::string>{std::to_string(kTableLeftOut) +
                                       " arts [Table1] A5:F15: Of the table, what its records hold in no form the save "
                                       "can write was left out (" +
                                       // Cut to 4 bytes, the record no longer says its kind.
                                       (size == 4 ? "what a list record held" : "its style") +
                                       " (a LIST12 record cut short, " + std::to_string(size) +
                                       " bytes)); its cells, and the rows its filter hid, were kept."});
    const std::string tables = RunPython(package, kPackageTables);
    EXPECT_NE(tables.find("arts 1 Table1 Table1 A5:F15 1 None False A5:F15 [(1, 'Name', None, None)"), std::string::npos)
        << tables;
    EXPECT_NE(tables.find("other 2 Table13 Table13 A5:F15"), std::string::npos) << tables;
    EXPECT_EQ(tables.find("arts 1 Table1 Table1 A5:F15 1 None False A5:F15 [(1, 'Name', None, None), (2, 'Profession', "
                          "None, None), (5, 'Age', None, None), (6, 'Has kids', None, None), (3, 'Date of birth', None, "
                          "None), (4, 'Date of death', None, None)] ('TableStyleMedium4'"),
              std::string::npos)
        << tables;
  }
}

std::string DescribeOpenReport(const TVexiloErrorInfo& info) {
  if (const auto* mended = dynamic_cast<const TFileValueMended*>(&info))
    return ToUtf8(mended->SheetName) + " " + ToUtf8(mended->Where) + ": " + ToUtf8(info.ErrorMessage());
  return DescribeTableReport(info);
}

// The format a column's records give its new rows (the data area's) becomes the column's dataDxfId in
// the package, as Excel's own package of deaths.xls (readxl's deaths.xlsx) has it: the date columns
// of both tables name a differential format of number format 19. Its code is the one the workbook
// gives that built-in format ("h:mm:ss AM/PM", as the file format documents it; the Excel for Mac
// that wrote deaths.xlsx put its own "yyyy/mm/dd" beside the id). Opened again and saved, the
// package keeps them.
TEST(XlsTablesToPackage, ANewRowsFormatBecomesTheColumnsDataFormat) {
  InitializeEngine();
  TTempFolder folder;
  const char* const formats = R"py(import openpyxl, warnings
warnings.simplefilter('ignore')
wb = openpyxl.load_workbook(sys.argv[1])
dxfs = wb._differential_styles.dxf
for ws in wb.worksheets:
    for t in ws.tables.values():
        for c in t.tableColumns:
            n = c.dataDxfId is not None and dxfs[c.dataDxfId].numFmt
            print(ws.title, c.name, n and n.numFmtId)
print(sorted(set(d.numFmt.formatCode for d in dxfs if d.numFmt))))py";
  std::string excel = RunPython(testing::RealFixture("readxl/deaths.xlsx"), formats);
  EXPECT_NE(excel.find("arts Date of birth 19\n"), std::string::npos) << excel;
  excel.replace(excel.find("['yyyy/mm/dd']"), 14, "['h:mm:ss AM/PM']");
  TXlsFile book(true);
  book.Open(FromUtf8(testing::RealFixture("readxl/deaths.xls")));
  const std::string saved = folder.File("deaths.xlsx"), again = folder.File("again.xlsx");
  EXPECT_EQ(TableSaveReports(book, saved), std::vector<std::string>{});
  EXPECT_EQ(RunPython(saved, formats), excel);
  EXPECT_EQ(testing::RunCommand("unzip -p '" + saved + "' xl/styles.xml | xmllint --noout - && echo ok"), "ok\n");
  TXlsFile reopened(true);
  reopened.Open(FromUtf8(saved));
  reopened.Save(FromUtf8(again));
  EXPECT_EQ(RunPython(again, formats), excel);
  // The workbook keeps no differential format given to a save: saved again, it writes the same ones.
  const std::string twice = folder.File("twice.xlsx");
  book.Save(FromUtf8(twice));
  const char* const count = "import openpyxl\nprint(len(openpyxl.load_workbook(sys.argv[1])._differential_styles.dxf))";
  EXPECT_EQ(RunPython(twice, count), RunPython(saved, count));
  EXPECT_EQ(RunPython(twice, formats), excel);
}

// A format of new rows a table's differential format cannot carry is reported, one entry for the
// table, and the column has no data format; the others keep theirs.
TEST(XlsTablesToPackage, ANewRowsFormatThePartCannotCarryIsReported) {
  InitializeEngine();
  // The flags of a differential format: bit 25 a number format follows (bit 0 of the word after the
  // flags: one of the file's own), bit 27 an alignment; the format: built-in 10 ("0.00%"), a text
  // "0.000" no format of the workbook has, or an alignment.
  const Bytes percent = UInt32(1u << 25) + Words({0}) + Bytes{0, 10};
  const Bytes ownText = UInt32(1u << 25) + Words({1}) + Words({10}) + testing::Text16("0.000");
  const Bytes aligned = UInt32(1u << 27) + Words({0}) + Bytes(8, 0);
  const char* const formats = R"py(import openpyxl, warnings
warnings.simplefilter('ignore')
wb = openpyxl.load_workbook(sys.argv[1])
dxfs = wb._differential_styles.dxf
for c in wb.active.tables['Sales'].tableColumns:
    n = c.dataDxfId is not None and dxfs[c.dataDxfId].numFmt
    print(c.name, n and (n.numFmtId, n.formatCode)))py";
  const std::string lost = std::to_string(kTableLeftOut) +
                           " Sheet1 [Sales] A1:C4: Of the table, what its records hold in no form the save can write "
                           "was left out (the format of new rows of column Tax (";
  const struct {
    const char* Name;
    Bytes Tax;
    std::vector<std::string> Reports;
  } cases[] = {
      {"a number format of the file's own the workbook does not hold", ownText,
       {lost + "a number format the workbook does not hold)); its cells, and the rows its filter hid, were kept."}},
      {"an alignment", aligned,
       {lost + "an alignment or protection)); its cells, and the rows its filter hid, were kept."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder folder;
    TTableBytes table = SalesTable();
    table.Columns[1].InsertRowFormat = percent;
    table.Columns[2].InsertRowFormat = c.Tax;
    const std::string path = folder.File("formats.xls"), package = folder.File("formats.xlsx");
    WriteTableWorkbook(folder, path, {{0x0872, Feat11Body(table)}});
    TXlsFile book(true);
    book.Open(FromUtf8(path));
    EXPECT_EQ(TableSaveReports(book, package), c.Reports);
    EXPECT_EQ(RunPython(package, formats), "Item False\nAmount (10, '0.00%')\nTax False\n");
    // The .xls save writes the formats back as read.
    const std::string binary = folder.File("formats-again.xls");
    EXPECT_EQ(TableSaveReports(book, binary), std::vector<std::string>{});
    EXPECT_EQ(RunPython(binary, kFeatureRecords), RunPython(path, kFeatureRecords));
  }
}

// The formats of a table's totals cells reach the package where its records give them: a column's
// totals cell format (totalsRowDxfId of the column), the formats of the table's parts its LIST12
// holds (header, data and totals rows, borders: the table's ...DxfId) and the names of their cell
// styles (...CellStyle). The format is Excel's number format 19 as deaths.xls's date columns hold it.
// What a part cannot carry (an alignment, a style named by number, a record cut inside its formats)
// is reported, one entry for the table. A .xls save of the table written anew (its header
// translated) writes the LIST12 as read.
TEST(XlsTablesToPackage, TheFormatsOfTotalsCellsAndRowsReachThePackage) {
  InitializeEngine();
  const Bytes excelsDate = {0xff, 0xff, 0x37, 0x82, 0x06, 0x80, 0x00, 0x13};
  const Bytes aligned = UInt32(1u << 27) + Words({0}) + Bytes(8, 0);
  // The LIST12 of the formats of the table's parts: header, data and totals rows (size and style
  // number each), the three borders' sizes, the formats, the names of the styles numbered.
  const auto partFormats = [](const Bytes& header, const Bytes& totals, uint32_t totalsStyle, const std::string& name) {
    Bytes body = List12Header(0, 7) + UInt32(uint32_t(header.size())) + UInt32(0xFFFFFFFF) + UInt32(0) +
                 UInt32(0xFFFFFFFF) + UInt32(uint32_t(totals.size())) + UInt32(totalsStyle) + UInt32(0) + UInt32(0) +
                 UInt32(0) + header + totals;
    return totalsStyle == 0xFFFFFFFF ? body : body + testing::Text16(name);
  };
  const auto cutTo40 = [](Bytes body) {
    body.resize(40);
    return body;
  };
  const char* const formats = R"py(import openpyxl, warnings
warnings.simplefilter('ignore')
wb = openpyxl.load_workbook(sys.argv[1])
dxfs = wb._differential_styles.dxf
t = wb.active.tables['Sales']
number = lambda i: i is not None and dxfs[i].numFmt and dxfs[i].numFmt.numFmtId
print(number(t.headerRowDxfId), number(t.totalsRowDxfId), t.totalsRowCellStyle)
for c in t.tableColumns:
    print(c.name, number(c.totalsRowDxfId)))py";
  const std::string lost = std::to_string(kTableLeftOut) +
                           " Sheet1 [Sales] A1:C4: Of the table, what its records hold in no form the save can write "
                           "was left out (";
  const std::string kept = "); its cells, and the rows its filter hid, were kept.";
  const struct {
    const char* Name;
    Bytes TaxTotals;
    uint32_t TaxTotalsStyle;
    Bytes List;  // the LIST12 of the parts' formats; none: Excel's empty one
    std::vector<std::string> Reports;
    std::string Package;
  } cases[] = {
      {"a column's totals cell", excelsDate, 0xFFFFFFFF, {}, {}, "False False None\nItem False\nAmount False\nTax 19\n"},
      {"the totals row with its cell style", {}, 0xFFFFFFFF, partFormats({}, excelsDate, 0, "Total"), {},
       "False 19 Total\nItem False\nAmount False\nTax False\n"},
      {"the header row's format setting an alignment", {}, 0xFFFFFFFF, partFormats(aligned, excelsDate, 0xFFFFFFFF, ""),
       {lost + "the format of its header row (an alignment or protection)" + kept},
       "False 19 None\nItem False\nAmount False\nTax False\n"},
      {"a column's totals cell style by its number", {}, 3, {},
       {lost + "the cell style of the totals cell of column Tax" + kept}, "False False None\nItem False\nAmount False\nTax False\n"},
      {"a LIST12 cut inside its formats", {}, 0xFFFFFFFF, cutTo40(partFormats({}, excelsDate, 0xFFFFFFFF, "")),
       {lost + "the formats of its rows (a LIST12 record cut short, 40 bytes)" + kept},
       "False False None\nItem False\nAmount False\nTax False\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder folder;
    TTableBytes table = SalesTable();
    table.Columns[2].TotalsFormat = c.TaxTotals;
    table.Columns[2].TotalsStyle = c.TaxTotalsStyle;
    TRecordList records{{0x0872, Feat11Body(table)}};
    if (!c.List.empty()) records.push_back({0x0877, c.List});
    const std::string path = folder.File("totals.xls"), package = folder.File("totals.xlsx");
    WriteTableWorkbook(folder, path, records);
    TXlsFile book(true);
    book.Open(FromUtf8(path));
    EXPECT_EQ(TableSaveReports(book, package), c.Reports);
    EXPECT_EQ(RunPython(package, formats), c.Package);
    EXPECT_EQ(TablePartsWellFormed(package), "xl/tables/table1.xml\n");
    // The header translated, the table's records are written anew from the model.
    book.SetCellValue(1, 1, TCellValue::CreateString(u"Article"), -1);
    const std::string binary = folder.File("translated.xls");
    EXPECT_EQ(TableSaveReports(book, binary), std::vector<std::string>{});
    // The LIST12 of the parts' formats: as read, or (none read, or cut) the empty one Excel writes.
    const auto partsRecord = [](const std::string& records) {
      const size_t at = records.find("1 0x877 7708000000000000000000000000");
      return at == std::string::npos ? std::string() : records.substr(at, records.find('\n', at) - at);
    };
    const bool whole = !c.List.empty() && c.List.size() > 40;
    EXPECT_EQ(partsRecord(RunPython(binary, kFeatureRecords)),
              whole ? partsRecord(RunPython(path, kFeatureRecords))
                    : "1 0x877 77080000000000000000000000000700000000000000ffffffff00000000ffffffff00000000ffffffff"
                      "000000000000000000000000");
  }
}

// A LIST12 read as damaged is not written back as it was: a .xls save writes the table from the
// model, which holds all its records said but what the cut record held. Excel's deaths.xls with the
// style record of Table1 (arts!A5:F15, 40 bytes) cut to half and to 4 bytes: the damage is reported
// as the file opens; the .xls saved holds Table1's records made from the model, which are Excel's
// bytes but for the style record, and the other sheet's records as read. Opened again, the file says
// nothing is damaged, xlrd reads it, and its package holds Table1 without a style.
TEST(XlsTablesToPackage, ACutStyleRecordIsNotWrittenBackByAXlsSave) {
  InitializeEngine();
  const std::string source = testing::RealFixture("readxl/deaths.xls");
  const std::string excel = RunPython(source, kFeatureRecords);
  std::string arts, other, line;
  std::istringstream lines(excel);
  while (std::getline(lines, line)) (line.starts_with("1 ") ? arts : other) += line + "\n";
  // The records of Table1 a save makes from the model are Excel's but for the style record: the
  // header, the FEAT11, the LIST12 of the formats of its rows and the one of its display name.
  const std::string style = "1 0x877 770800000000000000000000" "0100" "01000000";
  ASSERT_NE(arts.find(style), std::string::npos) << arts;
  const std::string written = arts.substr(0, arts.find(style)) + arts.substr(arts.find('\n', arts.find(style)) + 1);
  for (const size_t size : {size_t(20), size_t(4)}) {
    SCOPED_TRACE(size);
    TTempFolder folder;
    testing::TXlsRecordFixture fixture(source);
    for (auto& [id, body] : fixture.Sections.at(1))
      if (id == 0x0877 && body.size() == 40) body.resize(size);
    const std::string path = folder.File("cut.xls"), binary = folder.File("again.xls"), package = folder.File("back.xlsx");
    fixture.Write(path);
    TXlsFile book(true);
    EXPECT_EQ(testing::ReportsDuring([&] { book.Open(FromUtf8(path)); }, DescribeOpenReport),
              std::vector<std::string>{"arts A5:F15: Of the table Table1 on A5:F15, " +
                                       std::string(size == 4 ? "what a list record held" : "its style") +
                                       " (a LIST12 record cut short, " + std::to_string(size) +
                                       " bytes) could not be read and was left out."});
    EXPECT_EQ(TableSaveReports(book, binary), std::vector<std::string>{});
    EXPECT_EQ(RunPython(binary, kFeatureRecords), written + other);
    EXPECT_EQ(RunPython(binary, "print(xlrd.open_workbook(sys.argv[1]).sheet_names())"), "['arts', 'other']\n");
    TXlsFile again(true);
    EXPECT_EQ(testing::ReportsDuring([&] { again.Open(FromUtf8(binary)); }, DescribeOpenReport),
              std::vector<std::string>{});
    EXPECT_EQ(TableSaveReports(again, package), std::vector<std::string>{});
    const std::string tables = RunPython(package, kPackageTables);
    EXPECT_NE(tables.find("arts 1 Table1 Table1 A5:F15 1 None False A5:F15 [(1, 'Name', None, None), (2, 'Profession', "
                          "None, None), (5, 'Age', None, None), (6, 'Has kids', None, None), (3, 'Date of birth', None, "
                          "None), (4, 'Date of death', None, None)] None\n"),
              std::string::npos)
        << tables;
  }
}

// Tables no workbook holds as the records give them: a name another table has (on another sheet or
// the same one), a name no table may carry, two tables sharing cells. The table keeps all but its
// name and takes the first free TableN; of two sharing cells the second is left out, its cells kept.
// Each is reported as the file opens; the package saved holds tables Excel opens.
TEST(XlsTablesToPackage, TablesNoWorkbookHoldsAreRenamedOrLeftOut) {
  InitializeEngine();
  const auto table = [](uint32_t listId, const std::string& name, TRef8 range) {
    TTableBytes t = SalesTable();
    t.ListId = listId, t.Name = name, t.Range = range;
    return Bytes(Feat11Body(t));
  };
  const std::string renamed = "Sheet1 A1:C4: The table on A1:C4 has a name no table may carry or another table has (\"";
  struct TCase {
    const char* Name;
    TRecordList Records;
    std::vector<std::string> Reports;
    std::string Tables;  // ref and name of each table of the package saved
  } cases[] = {
      {"a cell's name", {{0x0872, table(7, "A1", {0, 3, 0, 2})}}, {renamed + "A1\"); it was named Table1."}, "A1:C4 Table1\n"},
      {"a cell's name in R1C1", {{0x0872, table(7, "R1C1", {0, 3, 0, 2})}}, {renamed + "R1C1\"); it was named Table1."},
       "A1:C4 Table1\n"},
      {"a truth value", {{0x0872, table(7, "TRUE", {0, 3, 0, 2})}}, {renamed + "TRUE\"); it was named Table1."},
       "A1:C4 Table1\n"},
      {"an error", {{0x0872, table(7, "#REF!", {0, 3, 0, 2})}}, {renamed + "#REF!\"); it was named Table1."},
       "A1:C4 Table1\n"},
      {"a space", {{0x0872, table(7, "a b", {0, 3, 0, 2})}}, {renamed + "a b\"); it was named Table1."},
       "A1:C4 Table1\n"},
      {"300 characters", {{0x0872, table(7, std::string(300, 'x'), {0, 3, 0, 2})}},
       {renamed + std::string(255, 'x') + "\"); it was named Table1."}, "A1:C4 Table1\n"},
      {"a name twice on one sheet", {{0x0872, table(7, "Sales", {0, 1, 0, 2})}, {0x0872, table(8, "Sales", {3, 4, 0, 2})}},
       {"Sheet1 A4:C5: The table on A4:C5 has a name no table may carry or another table has (\"Sales\"); it was named "
        "Table1."},
       "A1:C2 Sales\nA4:C5 Table1\n"},
      {"cells another table has", {{0x0872, table(7, "Sales", {0, 3, 0, 2})}, {0x0872, table(8, "Costs", {1, 4, 0, 2})}},
       {std::to_string(kTableLeftOut) + " Sheet1 [Costs] A2:C5: The table Costs on A2:C5 shares cells with the table Sales "
        "read before it and was left out; its cells were kept."},
       "A1:C4 Sales\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder folder;
    const std::string path = folder.File("tables.xls"), package = folder.File("tables.xlsx");
    WriteTableWorkbook(folder, path, c.Records);
    TXlsFile book(true);
    EXPECT_EQ(testing::ReportsDuring([&] { book.Open(FromUtf8(path)); }, DescribeOpenReport), c.Reports);
    book.Save(FromUtf8(package));
    EXPECT_EQ(RunPython(package, R"py(import openpyxl, warnings
warnings.simplefilter('ignore')
for t in sorted(openpyxl.load_workbook(sys.argv[1]).active.tables.values(), key=lambda t: t.ref):
    print(t.ref, t.name))py"),
              c.Tables);
  }
}

// One name on two sheets: Excel's deaths.xls with its second table (other!A5:F15) named Table1 as
// the first is. The second takes Table2; both saves hold two tables of two names.
TEST(XlsTablesToPackage, ATableNameOnTwoSheetsIsGivenAFreeOne) {
  InitializeEngine();
  TTempFolder folder;
  testing::TXlsRecordFixture fixture(testing::RealFixture("readxl/deaths.xls"));
  for (auto& [id, body] : fixture.Sections.at(2))
    if (id == 0x0872) {
      const Bytes table13 = testing::Text16("Table13");
      const auto at = std::search(body.begin(), body.end(), table13.begin(), table13.end());
      ASSERT_NE(at, body.end());
      const Bytes table1 = testing::Text16("Table1");
      body.erase(at, at + ptrdiff_t(table13.size()));
      body.insert(body.begin() + (at - body.begin()), table1.begin(), table1.end());
    }
  const std::string path = folder.File("twice.xls");
  fixture.Write(path);
  TXlsFile book(true);
  EXPECT_EQ(testing::ReportsDuring([&] { book.Open(FromUtf8(path)); }, DescribeOpenReport),
            std::vector<std::string>{"other A5:F15: The table on A5:F15 has a name no table may carry or another table "
                                     "has (\"Table1\"); it was named Table2."});
  const char* const names = R"py(import openpyxl, warnings
warnings.simplefilter('ignore')
print([(ws.title, t.name) for ws in openpyxl.load_workbook(sys.argv[1]).worksheets for t in ws.tables.values()]))py";
  const std::string package = folder.File("twice.xlsx"), binary = folder.File("twice-again.xls"),
                    back = folder.File("back.xlsx");
  book.Save(FromUtf8(package));
  EXPECT_EQ(RunPython(package, names), "[('arts', 'Table1'), ('other', 'Table2')]\n");
  book.Save(FromUtf8(binary));
  TXlsFile again(true);
  again.Open(FromUtf8(binary));
  again.Save(FromUtf8(back));
  EXPECT_EQ(RunPython(back, names), "[('arts', 'Table1'), ('other', 'Table2')]\n");
}

}  // namespace
}  // namespace Vexilo
