// Virtual mode: the arguments of its events, and files read cell by cell through them without the
// cells being kept.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/RichString.h"
#include "Core/cells/VirtualCellEvents.h"
#include "Core/cells/VxlFormat.h"
#include "Core/streams/MemoryStream.h"
#include "Core/text/FormatSettings.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RealFixture;
using testing::TTempFolder;
using TNames = std::vector<std::u16string>;

// One cell as a read gives it: sheet, row, column, XF, value type, value text (the formula text
// for a formula), cached result.
using TCellEntry = std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, std::u16string, std::u16string>;

TCellEntry Entry(int32_t sheet, int32_t row, int32_t col, int32_t xf, const TCellValue& value) {
  const std::u16string result = value.IsFormula() ? TCellValue::FromSingleFormulaValue(value.Result).ToString().ToString() : u"";
  const std::u16string text = value.IsFormula() ? value.Text.ToString() : value.ToString().ToString();
  return {sheet, row, col, xf, int32_t(value.Kind), text, result};
}

// Every stored cell of every sheet, read the ordinary way.
std::vector<TCellEntry> StoredCells(TXlsFile& file) {
  std::vector<TCellEntry> cells;
  for (int32_t sheet = 1; sheet <= file.GetSheetCount(); ++sheet) {
    file.SetActiveSheet(sheet);
    for (int32_t row = 1; row <= file.GetRowCount(); ++row)
      for (int32_t index = 1; index <= file.GetColCountInRow(row); ++index) {
        const int32_t col = file.GetColFromIndex(row, index);
        int32_t xf = -1;
        const TCellValue value = file.GetCellValueOnSheet(sheet, row, col, xf);
        cells.push_back(Entry(sheet, row, col, xf, value));
      }
  }
  std::sort(cells.begin(), cells.end());
  return cells;
}

// What a virtual read delivers; the handler may change the arguments after each cell.
struct TVirtualRead {
  std::vector<TCellEntry> Cells;
  int32_t Starts = 0;
  int32_t Ends = 0;
};

void PrepareVirtual(TXlsFile& file, TVirtualRead& read,
                    std::function<void(TVirtualCellStartReadingEventArgs&)> onStart = {},
                    std::function<void(TVirtualCellReadEventArgs&)> onCell = {}) {
  file.VirtualMode = true;
  file.OnVirtualCellStartReading = [&read, onStart](TExcelFile&, TVirtualCellStartReadingEventArgs& args) {
    ++read.Starts;
    if (onStart) onStart(args);
  };
  file.OnVirtualCellRead = [&read, onCell](TExcelFile&, TVirtualCellReadEventArgs& args) {
    read.Cells.push_back(Entry(args.Cell.Sheet, args.Cell.Row, args.Cell.Col, args.Cell.XF, args.Cell.Value));
    if (onCell) onCell(args);
  };
  file.OnVirtualCellEndReading = [&read](TExcelFile&, TVirtualCellEndReadingEventArgs&) { ++read.Ends; };
}

int32_t StoredCellCount(TXlsFile& file) {
  int32_t count = 0;
  for (int32_t sheet = 1; sheet <= file.GetSheetCount(); ++sheet) {
    file.SetActiveSheet(sheet);
    for (int32_t row = 1; row <= file.GetRowCount(); ++row) count += file.GetColCountInRow(row);
  }
  return count;
}

TEST(XlsFileVirtualMode, TheStartArgumentsHoldEverySheetNameAndTheFirstAsNextSheet) {
  TXlsFile workbook;
  EXPECT_EQ(TVirtualCellStartReadingEventArgs(workbook).SheetNames, TNames{});
  EXPECT_EQ(TVirtualCellStartReadingEventArgs(workbook).NextSheet, u"");
  workbook.NewFile(2, 0);
  workbook.SetActiveSheetName(u"A");
  workbook.SetActiveSheet(2);
  workbook.SetActiveSheetName(u"B");
  const TVirtualCellStartReadingEventArgs args(workbook);
  EXPECT_EQ(args.SheetNames, (TNames{u"A", u"B"}));
  EXPECT_EQ(args.NextSheet, u"A");
}

TEST(XlsFileVirtualMode, ACellNamesItsSheetOnlyWhenTheSheetChanges) {
  TVirtualCellReadEventArgs args = TVirtualCellReadEventArgs::CreateEmpty();
  args.SetSheetNames({u"A", u"B"});
  struct TStep {
    int32_t Sheet;
    int32_t Index;         // the 0-based sheet index the reader passes
    std::u16string Set;    // what the handler puts into NextSheet before the step ("-": nothing)
    std::u16string Next;   // NextSheet after the step
  };
  const TStep steps[] = {
      {1, 0, u"-", u"A"},  // the first cell of sheet A names it
      {1, 0, u"B", u"B"},  // a handler's choice stays during the sheet
      {1, 1, u"-", u"B"},  // the sheet's last cell names the next sheet
      {2, 1, u"X", u"B"},  // the first cell of sheet B names it again
      {2, 2, u"-", u""},   // the last cell of the last sheet: nothing follows
  };
  for (const TStep& s : steps) {
    if (s.Set != u"-") args.NextSheet = s.Set;
    args.Stop = true;
    args.SetCell(s.Sheet, 3, 4, TCellValue::CreateNumber(5), 6, s.Index);
    EXPECT_EQ(args.NextSheet, s.Next);
    EXPECT_FALSE(args.Stop);
    EXPECT_EQ(args.Cell.Sheet, s.Sheet);
    EXPECT_EQ(args.Cell.Row, 3);
    EXPECT_EQ(args.Cell.Col, 4);
    EXPECT_EQ(args.Cell.XF, 6);
    EXPECT_EQ(args.Cell.Value, TCellValue::CreateNumber(5));
  }
}

TEST(XlsFileVirtualMode, AVirtualReadDeliversWhatAnOrdinaryOpenStoresAndKeepsNoCell) {
  InitializeEngine();
  // Texts, rich texts, numbers, dates, booleans, errors, blanks, formulas with text results, shared
  // and array formulas, in binary files and packages.
  const char* const fixtures[] = {"xlrd/formula_test_sjmachin.xls", "xlrd/Formate.xls", "xlrd/namesdemo.xls",
                                  "xlrd/profiles.xls", "xlsxwriter/rich_string01.xlsx", "xlsxwriter/types01.xlsx",
                                  "xlsxwriter/formula_results01.xlsx", "xlsxwriter/array_formula01.xlsx",
                                  "xlsxwriter/date_examples01.xlsx"};
  std::vector<std::string> paths;
  for (const char* fixture : fixtures) paths.push_back(RealFixture(fixture));
  // The array formula of a package as a binary file: ARRAY records and their member cells.
  TTempFolder folder;
  TXlsFile converted;
  converted.Open(FromUtf8(RealFixture("xlsxwriter/array_formula01.xlsx")));
  paths.push_back(folder.File("array.xls"));
  converted.Save(FromUtf8(paths.back()));
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    TXlsFile ordinary;
    ordinary.Open(FromUtf8(path));
    std::vector<TCellEntry> expected = StoredCells(ordinary);
    ASSERT_FALSE(expected.empty());
    // A virtual read keeps no cells to take a label's text from: a formula typed with a label
    // (namesdemo.xls) shows there the reference the label stands for.
    for (TCellEntry& entry : expected)
      if (std::get<5>(entry) == u"='Dec' Profit") std::get<5>(entry) = u"=$M$2:$M$4 Profit";

    TXlsFile file;
    TVirtualRead read;
    PrepareVirtual(file, read);
    file.Open(FromUtf8(path));
    EXPECT_EQ(read.Starts, 1);
    EXPECT_EQ(read.Ends, 1);
    std::sort(read.Cells.begin(), read.Cells.end());
    EXPECT_EQ(read.Cells, expected);
    // The workbook is there, without its cells.
    EXPECT_EQ(file.GetSheetCount(), ordinary.GetSheetCount());
    EXPECT_EQ(file.GetSheetName(1), ordinary.GetSheetName(1));
    EXPECT_EQ(StoredCellCount(file), 0);
  }
}

// Three sheets A, B, C with two cells each (B2 a formula whose result is a text), saved in both formats.
std::vector<std::string> SavedThreeSheets(const TTempFolder& folder) {
  InitializeEngine();
  TXlsFile book;
  book.NewFile(3, 0);
  const char16_t* names[] = {u"A", u"B", u"C"};
  for (int32_t sheet = 1; sheet <= 3; ++sheet) {
    book.SetActiveSheet(sheet);
    book.SetActiveSheetName(names[sheet - 1]);
    book.SetCellValue(1, 1, TCellValue::CreateNumber(sheet * 10), -1);
    book.SetCellFromText(2, 2, u"=\"s\"&A1");
  }
  std::vector<std::string> paths;
  for (const char* name : {"three.xls", "three.xlsx"}) {
    paths.push_back(folder.File(name));
    book.Save(FromUtf8(paths.back()));
  }
  return paths;
}

using TSheetRows = std::vector<std::pair<int32_t, int32_t>>;  // sheet and row of each cell delivered

TSheetRows SheetRows(const TVirtualRead& read) {
  TSheetRows rows;
  for (const TCellEntry& cell : read.Cells) rows.emplace_back(std::get<0>(cell), std::get<1>(cell));
  return rows;
}

TEST(XlsFileVirtualMode, TheHandlerChoosesTheSheetsAndStops) {
  TTempFolder folder;
  struct TCase {
    const char* Name;
    std::function<void(TVirtualCellStartReadingEventArgs&)> OnStart;
    std::function<void(TVirtualCellReadEventArgs&)> OnCell;
    TSheetRows Expected;
  };
  const TCase cases[] = {
      {"every sheet", {}, {}, {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}}},
      {"no sheet", [](TVirtualCellStartReadingEventArgs& a) { a.NextSheet.clear(); }, {}, {}},
      {"from the second sheet on", [](TVirtualCellStartReadingEventArgs& a) { a.NextSheet = u"B"; }, {},
       {{2, 1}, {2, 2}, {3, 1}, {3, 2}}},
      {"stop at the first cell", {}, [](TVirtualCellReadEventArgs& a) { a.Stop = true, a.NextSheet.clear(); },
       {{1, 1}}},
      // Leaving sheet A at its first cell for C skips the rest of A and all of B.
      {"skip to a later sheet", {},
       [](TVirtualCellReadEventArgs& a) {
         if (a.Cell.Sheet == 1) a.Stop = true, a.NextSheet = u"C";
       },
       {{1, 1}, {3, 1}, {3, 2}}},
      // A name put in without the stop mark is replaced at the sheet's last cell: reading goes on.
      {"a name without the stop mark", {},
       [](TVirtualCellReadEventArgs& a) {
         if (a.Cell.Sheet == 1 && a.Cell.Row == 1) a.NextSheet = u"C";
       },
       {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}}},
      // Only the last sheet's last cell ends the reading of the file.
      {"the last cell of a sheet chooses no further sheet", {},
       [](TVirtualCellReadEventArgs& a) {
         if (a.Cell.Sheet == 1 && a.Cell.Row == 2) a.NextSheet.clear();
       },
       {{1, 1}, {1, 2}}},
  };
  for (const std::string& path : SavedThreeSheets(folder)) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(path + ": " + c.Name);
      TXlsFile file;
      TVirtualRead read;
      PrepareVirtual(file, read, c.OnStart, c.OnCell);
      file.Open(FromUtf8(path));
      EXPECT_EQ(SheetRows(read), c.Expected);
      EXPECT_EQ(file.GetSheetCount(), 3);
      EXPECT_EQ(read.Ends, 1);
    }
    // The formula's text result is its value when it is delivered.
    TXlsFile file;
    TVirtualRead read;
    PrepareVirtual(file, read);
    file.Open(FromUtf8(path));
    ASSERT_EQ(read.Cells.size(), 6u);
    EXPECT_EQ(std::get<5>(read.Cells[1]), u"=\"s\"&A1");
    EXPECT_EQ(std::get<6>(read.Cells[1]), u"s10");
  }
}

TEST(XlsFileVirtualMode, AskingForASheetAlreadyReadFailsAndKeepsTheOpenWorkbook) {
  TTempFolder folder;
  for (const std::string& path : SavedThreeSheets(folder)) {
    SCOPED_TRACE(path);
    TXlsFile file;
    file.NewFile(1, 0);
    file.SetCellValue(1, 1, TCellValue::CreateString(u"kept"), -1);
    TVirtualRead read;
    PrepareVirtual(file, read, {}, [](TVirtualCellReadEventArgs& a) {
      if (a.Cell.Sheet == 2) a.Stop = true, a.NextSheet = u"A";
    });
    EXPECT_EQ(EngineErrorOf([&] { file.Open(FromUtf8(path)); }), "Xls 85");
    EXPECT_EQ(read.Ends, 0);
    EXPECT_EQ(file.GetSheetCount(), 1);
    EXPECT_EQ(file.GetCellDisplayText(1, 1).ToString(), u"kept");
  }
}

TEST(XlsFileVirtualMode, TextFieldsReachTheEventsAsTheValuesTheyStandFor) {
  TScopedSystemFormatSettings english("en-US");
  const std::string text = "name\t12%\t1/2/2020\tx\r\nb\t3\t\t4\r\n";
  struct TCase {
    const char* Name;
    std::function<void(TVirtualCellStartReadingEventArgs&)> OnStart;
    std::function<void(TVirtualCellReadEventArgs&)> OnCell;
    size_t Expected;
  };
  const TCase cases[] = {
      {"every field", {}, {}, 7},
      {"declined", [](TVirtualCellStartReadingEventArgs& a) { a.NextSheet = u"other"; }, {}, 0},
      {"stopped at the third field", {},
       [](TVirtualCellReadEventArgs& a) {
         if (a.Cell.Col == 3) a.NextSheet.clear();
       },
       3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsFile file;
    TVirtualRead read;
    PrepareVirtual(file, read, c.OnStart, c.OnCell);
    TMemoryStream stream(TBytes(text.begin(), text.end()));
    // The fourth field stays text.
    file.OpenStreamAs(stream, TFileFormats::Text, u'\t', 1, 1,
                      {ColumnImportType::Convert, ColumnImportType::Convert, ColumnImportType::Convert,
                       ColumnImportType::Text});
    EXPECT_EQ(read.Cells.size(), c.Expected);
    EXPECT_EQ(read.Ends, 1);
    EXPECT_EQ(StoredCellCount(file), 0);
    if (c.Expected != 7) continue;
    EXPECT_EQ(std::get<5>(read.Cells[0]), u"name");
    // A percentage keeps its value and gets the percent format; a date arrives as its serial number
    // with a date format.
    EXPECT_EQ(std::get<5>(read.Cells[1]), u"0.12");
    EXPECT_EQ(file.GetFormat(std::get<3>(read.Cells[1])).Format, u"0%");
    EXPECT_EQ(std::get<4>(read.Cells[2]), int32_t(TCellValueKind::Number));
    EXPECT_EQ(std::get<5>(read.Cells[2]), u"43832");
    EXPECT_EQ(std::get<4>(read.Cells[6]), int32_t(TCellValueKind::StringValue));
    EXPECT_EQ(std::get<5>(read.Cells[6]), u"4");
  }
}

}  // namespace
}  // namespace Vexilo
