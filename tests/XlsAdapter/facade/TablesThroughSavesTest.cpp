// Every table through both saves after random edits of real workbooks (a fixed seed: the run is the
// same each time). Each step takes a table of the workbook and makes one edit of it as a user makes
// them: rows or columns inserted or deleted inside it, a header cell translated as the translation
// wizard sets it, its sheet copied, its sheet deleted, or the table renamed (its sheet copied and the
// original deleted: the copy's table carries a new name). After each step the workbook is saved as a
// package and as a .xls and opened again: every table the model holds comes back with its sheet, name
// and range, or the save reported it left out, one entry per table, and the .xls opened again keeps
// them through a package save. The last state of each workbook is saved to files that openpyxl and
// the tests' own record reader (with xlrd opening the file) read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Core/base/TablePartsLeftOut.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellValue.h"
#include "Core/streams/MemoryStream.h"
#include "Core/workbook/ExcelFile.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/records/ExcelRange.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/SheetTables.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "support/XlsRecordsScript.h"

namespace Vexilo {
namespace {

using testing::RealFixture;
using testing::RunPython;
using testing::TTempFolder;
using TTableLines = std::multiset<std::string>;

// A table as "sheet!name range", the form the model, the save's reports and the readers give, with
// " [column|column...]" after it where the names of its columns are given.
std::string TableLine(std::u16string_view sheet, std::u16string_view name, std::u16string_view range) {
  return ToUtf8(std::u16string(sheet) + u"!" + std::u16string(name) + u" " + std::u16string(range));
}

std::string TableKey(const std::string& line) { return line.substr(0, line.find(" [")); }

std::string TablesText(const TTableLines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The tables the workbook holds, with their columns or without.
TTableLines ModelTables(const TXlsFile& book, bool columns = false) {
  TTableLines lines;
  const TWorkbook& workbook = book.Workbook();
  for (int32_t s = 0; s < workbook.SheetCount(); ++s) {
    const TSheetTableList& tables = workbook.Sheets[s]->Tables;
    for (int32_t i = 0; i < tables.Count(); ++i) {
      const TXlsCellRange& r = tables[i].Range;
      std::string line = TableLine(book.GetSheetName(s + 1), tables[i].DisplayName,
                                   TExcelRange(r.Top, r.Left, r.Bottom, r.Right).A1Text());
      if (columns) {
        std::u16string names;
        for (const TSheetTableColumn& column : tables[i].Columns) names += (names.empty() ? u"" : u"|") + column.Name;
        line += " [" + ToUtf8(names) + "]";
      }
      lines.insert(line);
    }
  }
  return lines;
}

// The tables the workbook's last save reported it left out whole. A table written without some of its
// parts is in the file, as is one whose records a package save could not carry all of
// (TXlsTableLeftOut); records no table was read from are not the model's.
TTableLines TablesLeftOut(const TXlsFile& book) {
  TTableLines lines;
  for (const auto& info : book.LastSaveLosses()) {
    if (dynamic_cast<const TTablePartsLeftOut*>(info.get()) != nullptr) continue;
    if (const auto* table = dynamic_cast<const TTableLeftOut*>(info.get()))
      lines.insert(TableLine(table->SheetName, table->Table, table->Range));
  }
  return lines;
}

TTableLines Without(const TTableLines& all, const TTableLines& some) {
  TTableLines rest;
  std::set_difference(all.begin(), all.end(), some.begin(), some.end(), std::inserter(rest, rest.end()));
  return rest;
}

// The tables a save of the workbook should hold (with their columns or without): those of the model
// but those it reported left out. A report that names a table the model does not hold, or one twice,
// is a failure.
TTableLines ExpectedAfterSave(const TXlsFile& book, const char* format, bool columns = false) {
  const TTableLines model = ModelTables(book), leftOut = TablesLeftOut(book);
  const TTableLines unknown = Without(leftOut, model);
  EXPECT_TRUE(unknown.empty()) << format << " save reported tables the workbook does not hold:\n"
                               << TablesText(unknown) << "it holds:\n"
                               << TablesText(model);
  TTableLines expected, gone = leftOut;
  for (const std::string& line : ModelTables(book, columns)) {
    if (const auto found = gone.find(TableKey(line)); found != gone.end()) gone.erase(found);
    else expected.insert(line);
  }
  return expected;
}

// Saves the workbook into memory in the format and opens it again: "" when the file holds the tables
// the save should have written with their columns, and a .xls's saved again as a package holds them
// too; else what differs.
std::string SaveDisagreement(TXlsFile& book, TFileFormats format) {
  const char* name = format == TFileFormats::Xls ? "xls" : "xlsx";
  TMemoryStream saved;
  book.SaveStream(saved, format);
  const TTableLines expected = ExpectedAfterSave(book, name, true);
  saved.SetPosition(0);
  TXlsFile again(true);
  again.OpenStream(saved, format);
  const TTableLines reopened = ModelTables(again, true);
  if (reopened != expected)
    return std::string(name) + " save: missing\n" + TablesText(Without(expected, reopened)) + "unexpected\n" +
           TablesText(Without(reopened, expected));
  // The .xls opened again goes on into a package with the same tables.
  if (format == TFileFormats::Xls) {
    const std::string further = SaveDisagreement(again, TFileFormats::Xlsx);
    if (!further.empty()) return "the xls save opened again, then its " + further;
  }
  return "";
}

// What the readers give of the files saved, a line per table in any order: openpyxl the package's
// with their columns.
const std::string kPackageTables =
    "import openpyxl\n"
    "for s in openpyxl.load_workbook(sys.argv[1]).worksheets:\n"
    "    for t in s.tables.values():\n"
    "        columns = '|'.join(c.name for c in t.tableColumns)\n"
    "        print(s.title + '!' + t.displayName + ' ' + t.ref + ' [' + columns + ']')\n";
// A .xls's tables are its FEAT11 records (the name after the fixed part), renamed by a LIST12
// display-name record that holds a name; xlrd must open the file too.
const std::string kXlsTables = testing::kXlsRecordsImport + R"py(
xlrd.open_workbook(sys.argv[1])
def col(c):
    return (col(c // 26 - 1) if c >= 26 else '') + chr(65 + c % 26)
def text(body, p):
    n, wide = struct.unpack_from('<HB', body, p)
    return body[p + 3:p + 3 + n * (2 if wide & 1 else 1)].decode('utf-16-le' if wide & 1 else 'latin-1')
recs = xls.records(sys.argv[1])
names = []
for r in recs:
    if r.sheet == 0 and r.id == 0x85:
        n, wide = r.body[6], r.body[7] & 1
        names.append(r.body[8:8 + n * (2 if wide else 1)].decode('utf-16-le' if wide else 'latin-1'))
tables, shown = {}, {}
for r in recs:
    if r.id == 0x872:
        cref = struct.unpack_from('<H', r.body, 19)[0]
        p = 27 + 8 * cref
        top, bottom, left, right = struct.unpack_from('<4H', r.body, 27)
        ref = col(left) + str(top + 1) + ':' + col(right) + str(bottom + 1)
        tables[(r.sheet, struct.unpack_from('<I', r.body, p + 4)[0])] = [text(r.body, p + 64), ref]
    elif r.id == 0x877 and struct.unpack_from('<H', r.body, 12)[0] == 2:
        if text(r.body, 18):
            shown[(r.sheet, struct.unpack_from('<I', r.body, 14)[0])] = text(r.body, 18)
for key, (name, ref) in tables.items():
    print(names[key[0] - 1] + '!' + shown.get(key, name) + ' ' + ref)
)py";

TTableLines Lines(const std::string& output) {
  TTableLines lines;
  size_t start = 0;
  for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
    lines.insert(output.substr(start, end - start));
  if (start < output.size()) lines.insert(output.substr(start));
  return lines;
}

class TablesThroughSaves : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() { InitializeEngine(); }
  TTempFolder folder_;
};

// An edit of a table: what it is and where, and a function that makes it.
struct TTableEdit {
  std::string Name;
  std::function<void()> Make;
};

// An edit of a table the workbook holds, both chosen at random; none when it holds no table.
TTableEdit RandomEdit(TXlsFile& book, std::mt19937& random) {
  const auto pick = [&](int32_t first, int32_t last) {
    return std::uniform_int_distribution<int32_t>(first, std::max(first, last))(random);
  };
  std::vector<std::pair<int32_t, const TSheetTable*>> tables;
  for (int32_t s = 0; s < book.Workbook().SheetCount(); ++s)
    for (int32_t i = 0; i < book.Workbook().Sheets[s]->Tables.Count(); ++i)
      tables.emplace_back(s + 1, &book.Workbook().Sheets[s]->Tables[i]);
  if (tables.empty()) return {};
  const size_t chosen = size_t(pick(0, int32_t(tables.size()) - 1));
  const int32_t sheet = tables[chosen].first;
  const TSheetTable* table = tables[chosen].second;
  // 1-based: the header row, the first data row, the last row and the table's columns.
  const int32_t top = table->Range.Top + 1, bottom = table->Range.Bottom + 1;
  const int32_t left = table->Range.Left + 1, right = table->Range.Right + 1;
  const int32_t row = pick(top + 1, bottom), col = pick(left, right), count = pick(1, 2);
  const std::u16string header = table->Columns[size_t(col - left)].Name;
  const std::u16string other = table->Columns[size_t(pick(0, int32_t(table->Columns.size()) - 1))].Name;
  const std::string where = ToUtf8(table->DisplayName) + " of sheet " + std::to_string(sheet) + " at R" +
                            std::to_string(row) + "C" + std::to_string(col) + " x" + std::to_string(count);
  using enum TVxlInsertMode;
  switch (pick(0, 7)) {
    case 0:
      return {"rows inserted inside " + where, [&book, sheet, row, count] {
                book.SetActiveSheet(sheet);
                book.InsertAndCopyRange(TXlsCellRange::Create(row, 1, row + count - 1, 1), row, 1, 1, WholeRowsDown,
                                        TRangeCopyMode::CopyNone);
              }};
    case 1:
      return {"rows deleted inside " + where, [&book, sheet, row, count, bottom] {
                book.SetActiveSheet(sheet);
                book.DeleteRange(TXlsCellRange::Create(row, 1, std::min(row + count - 1, bottom), 1), WholeRowsDown);
              }};
    case 2:
      return {"columns inserted inside " + where, [&book, sheet, col, count, left] {
                book.SetActiveSheet(sheet);
                const int32_t at = std::max(col, left + 1);
                book.InsertAndCopyRange(TXlsCellRange::Create(1, at, 1, at + count - 1), 1, at, 1, WholeColsRight,
                                        TRangeCopyMode::CopyNone);
              }};
    case 3:
      return {"columns deleted inside " + where, [&book, sheet, col, count, right] {
                book.SetActiveSheet(sheet);
                book.DeleteRange(TXlsCellRange::Create(1, col, 1, std::min(col + count - 1, right)), WholeColsRight);
              }};
    case 4: {
      // The wizard sets the translated text into the header cell keeping its format: a new word, the
      // column's own name changed, the name of another column of the table (as it is, or in capitals:
      // column names clash without regard to case), or a name that formulas write escaped.
      std::u16string capitals = other;
      for (char16_t& c : capitals)
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
      const std::u16string texts[] = {u"Tõlge", header + u" (et)", other, capitals, u"Hind [€] #1"};
      const std::u16string text = texts[size_t(pick(0, 4))];
      return {"header translated to " + ToUtf8(text) + " " + where, [&book, sheet, top, col, text] {
                book.SetActiveSheet(sheet);
                book.SetCellValueKeepFormat(top, col, TCellValue::CreateString(text));
              }};
    }
    case 5:
      return {"sheet copied " + where, [&book, sheet] { book.InsertAndCopySheets(sheet, sheet + 1, 1); }};
    case 6:
      return {"sheet deleted " + where, [&book, sheet] {
                book.SetActiveSheet(sheet);
                book.DeleteSheet(1);
              }};
    default:
      return {"table renamed (its sheet copied, the original deleted) " + where, [&book, sheet] {
                book.InsertAndCopySheets(sheet, sheet + 1, 1);
                book.SetActiveSheet(sheet);
                book.DeleteSheet(1);
              }};
  }
}

TEST_P(TablesThroughSaves, EveryTableComesBackOrIsReportedAfterRandomEdits) {
  TXlsFile book(true);
  book.Open(FromUtf8(RealFixture(GetParam())));
  ASSERT_FALSE(ModelTables(book).empty());
  // A sequence of its own for each workbook, the same each run.
  const std::string name = GetParam();
  std::seed_seq seed(name.begin(), name.end());
  std::mt19937 random(seed);
  int32_t made = 0;
  for (int32_t step = 0; step < 16; ++step) {
    const TTableEdit edit = RandomEdit(book, random);
    if (!edit.Make) break;  // every table is gone
    SCOPED_TRACE("step " + std::to_string(step) + ": " + edit.Name);
    const TTableLines before = ModelTables(book);
    try {
      edit.Make();
      ++made;
    } catch (const EVexiloException&) {
      // Refused (the edit would cut another table, or the sheet is the last visible one): nothing changed.
      ASSERT_EQ(TablesText(ModelTables(book)), TablesText(before));
    }
    for (const TFileFormats format : {TFileFormats::Xlsx, TFileFormats::Xls})
      ASSERT_EQ(SaveDisagreement(book, format), "");
  }
  EXPECT_GT(made, 8);
  const std::string package = folder_.File("edited.xlsx"), binary = folder_.File("edited.xls");
  book.Save(FromUtf8(package));
  const TTableLines inPackage = ExpectedAfterSave(book, "xlsx", true);
  EXPECT_EQ(Testing::PackageProblems(package), "");
  EXPECT_EQ(TablesText(Lines(RunPython(package, kPackageTables))), TablesText(inPackage));
  book.Save(FromUtf8(binary));
  const TTableLines inBinary = ExpectedAfterSave(book, "xls");
  EXPECT_EQ(TablesText(Lines(RunPython(binary, kXlsTables))), TablesText(inBinary));
}

// The real workbooks with tables: Excel's .xls (FEAT11 and LIST12 records) and packages of Excel
// 2007 to 2016 and Excel for Mac.
INSTANTIATE_TEST_SUITE_P(RealWorkbooks, TablesThroughSaves,
                         ::testing::Values("readxl/deaths.xls", "readxl/deaths.xlsx", "xlsxwriter/table01.xlsx",
                                           "libxlsxwriter/table10.xlsx", "libxlsxwriter/table17.xlsx",
                                           "libxlsxwriter/table23.xlsx", "libreoffice/tdf131424.xlsx",
                                           "libreoffice/autofilter-colors.xlsx"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace Vexilo
