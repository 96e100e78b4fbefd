// Sorting blocks of the active sheet through the workbook object: order, stability, empty keys,
// the lines that move with their formats and the references that follow them.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "Core/cells/XlsCellRange.h"
#include "XlsAdapter/facade/RangeSort.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "Core/formula/XlsNamedRange.h"
#include "XlsAdapter/sheets/NoteRecord.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {
namespace {

using testing::RunPython;
using testing::TTempFolder;

// Column A of rows 1..n as "3 a b . " ("." an empty cell), strings as they are.
std::string ColumnA(TXlsFile& workbook, int32_t rows, int32_t col = 1) {
  std::string text;
  for (int32_t row = 1; row <= rows; ++row) {
    const TCellValue value = workbook.GetCellValueOnly(row, col);
    text += (value.IsEmpty() ? std::string(".") : ToUtf8(value.ToString().ToString())) + " ";
  }
  return text;
}

TEST(XlsFileSortTest, SortsStablyBothWaysWithEmptyKeysLast) {
  struct TCase {
    const char* Name;
    std::vector<TSortOrder> Orders;
    std::vector<int32_t> Keys;
    const char* Expected;  // column B: where each row came from
  };
  // Column A holds the keys: 2, b, 1, (empty), B, 2, 1; column B the original row numbers.
  const TCase cases[] = {
      {"ascending", {}, {1}, "3 7 1 6 2 5 4 "},
      // Equal keys ("b" and "B", 2 and 2, 1 and 1) keep their order; the empty key stays last.
      {"descending", {TSortOrder::Descending}, {1}, "2 5 1 6 3 7 4 "},
      // More keys than orders: the rest sort ascending.
      {"two keys, one order", {TSortOrder::Descending}, {1, 2}, "2 5 1 6 3 7 4 "},
      {"second key descending", {TSortOrder::Ascending, TSortOrder::Descending}, {1, 2}, "7 3 6 1 5 2 4 "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsFile workbook;
    workbook.NewFile(1, 0);
    const TCellValue keys[] = {TCellValue::CreateNumber(2), TCellValue::CreateString(u"b"), TCellValue::CreateNumber(1),
                               TCellValue(),                TCellValue::CreateString(u"B"), TCellValue::CreateNumber(2),
                               TCellValue::CreateNumber(1)};
    for (int32_t row = 1; row <= 7; ++row) {
      workbook.SetCellValueKeepFormat(row, 1, keys[row - 1]);
      workbook.SetCellValueKeepFormat(row, 2, TCellValue::CreateNumber(row));
    }
    workbook.SortRange(TXlsCellRange::Create(1, 1, 7, 2), true, c.Keys, c.Orders, nullptr);
    EXPECT_EQ(ColumnA(workbook, 7, 2), c.Expected);
  }
}

TEST(XlsFileSortTest, MovedLinesTakeTheirFormatsAndReferencesFollowThem) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  TVxlFormat bold;
  bold.InitDefault();
  bold.Font.Style = TVxlFontStyles::Bold;
  const int32_t boldXF = workbook.AddFormat(bold);
  const double values[] = {30, 10, 20};
  for (int32_t row = 1; row <= 3; ++row) {
    workbook.SetCellValue(row, 1, TCellValue::CreateNumber(values[row - 1]), row == 1 ? boldXF : -1);
    workbook.SetCellValueKeepFormat(row, 2, TCellValue::CreateString(u"r" + FromUtf8(std::to_string(row))));
    workbook.SetCellValueKeepFormat(row, 3, TCellValue::CreateString(u"stays"));  // outside the block
  }
  workbook.SetCellFromText(1, 5, u"=A1*2");  // refers to the line that moves to row 3
  workbook.SetCellValueKeepFormat(4, 1, TCellValue::CreateNumber(99));  // below the block
  workbook.SortRange(TXlsCellRange::Create(1, 1, 3, 2), true, {1}, {}, nullptr);
  EXPECT_EQ(ColumnA(workbook, 4), "10 20 30 99 ");
  EXPECT_EQ(ColumnA(workbook, 3, 2), "r2 r3 r1 ");
  EXPECT_EQ(ColumnA(workbook, 3, 3), "stays stays stays ");
  EXPECT_EQ(workbook.GetCellFormat(3, 1), boldXF);
  EXPECT_EQ(workbook.GetCellValueOnly(1, 5).Text.ToString(), u"=A3*2");

  TTempFolder folder;
  workbook.Save(FromUtf8(folder.File("s.xlsx")));
  workbook.Save(FromUtf8(folder.File("s.xls")));
  EXPECT_EQ(RunPython(folder.File("s.xlsx"), R"(import openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print([ws.cell(r, 1).value for r in range(1, 5)], ws['A3'].font.b, ws['E1'].value))"),
            "[10, 20, 30, 99] True =A3*2\n");
  EXPECT_EQ(RunPython(folder.File("s.xls"), R"(book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sh = book.sheet_by_index(0)
print([sh.cell_value(r, 1) for r in range(3)], book.font_list[book.xf_list[sh.cell_xf_index(2, 0)].font_index].weight, sh.cell_value(0, 4)))"),
            "['r2', 'r3', 'r1'] 700 60.0\n");

  // Sorted already: nothing moves, so references keep their text.
  workbook.SortRange(TXlsCellRange::Create(1, 1, 3, 2), true, {1}, {}, nullptr);
  EXPECT_EQ(workbook.GetCellValueOnly(1, 5).Text.ToString(), u"=A3*2");
}

TEST(XlsFileSortTest, KeysDefaultToTheFirstEightLinesAndColumnsSortByAKeyRow) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  // Rows equal in columns A..H and different in I: without keys they keep their order.
  for (int32_t row = 1; row <= 2; ++row) {
    for (int32_t col = 1; col <= 8; ++col) workbook.SetCellValueKeepFormat(row, col, TCellValue::CreateNumber(1));
    workbook.SetCellValueKeepFormat(row, 9, TCellValue::CreateNumber(3 - row));
  }
  workbook.SortRange(TXlsCellRange::Create(1, 1, 2, 10), true, {}, {}, nullptr);
  EXPECT_EQ(ColumnA(workbook, 2, 9), "2 1 ");

  // Columns C..E ordered by their values in row 3.
  TXlsFile columns;
  columns.NewFile(1, 0);
  const char16_t* texts[] = {u"c", u"a", u"b"};
  for (int32_t col = 3; col <= 5; ++col) {
    columns.SetCellValueKeepFormat(3, col, TCellValue::CreateString(texts[col - 3]));
    columns.SetCellValueKeepFormat(4, col, TCellValue::CreateNumber(col));
  }
  columns.SortRange(TXlsCellRange::Create(3, 3, 4, 5), false, {3}, {}, nullptr);
  EXPECT_EQ(ToUtf8(columns.GetCellValueOnly(3, 3).ToString().ToString()) +
                ToUtf8(columns.GetCellValueOnly(3, 4).ToString().ToString()) +
                ToUtf8(columns.GetCellValueOnly(3, 5).ToString().ToString()),
            "abc");
  EXPECT_EQ(columns.GetCellValueOnly(4, 3).AsNumber(), 4);
}

// A block of whole columns reaches the sheet's last row: the scratch line still finds room.
TEST(XlsFileSortTest, ABlockEndingAtTheLastRowSorts) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  for (int32_t row = 1; row <= 3; ++row) workbook.SetCellValueKeepFormat(row, 1, TCellValue::CreateNumber(4 - row));
  workbook.SortRange(TXlsCellRange::Create(1, 1, 1048576, 2), true, {1}, {}, nullptr);
  EXPECT_EQ(ColumnA(workbook, 3), "1 2 3 ");
}

// Small random blocks: the sort agrees with std::stable_sort of the whole rows (values and
// formats) by the keys' CompareTo.
TEST(XlsFileSortTest, AgreesWithAStableSortOfTheRows) {
  std::mt19937 random(20261213);
  const auto randomValue = [&]() {
    switch (random() % 6) {
      case 0: return TCellValue();
      case 1: return TCellValue::CreateNumber(double(random() % 4));
      case 2: return TCellValue::CreateString(random() % 2 ? u"x" : u"X");
      case 3: return TCellValue::CreateString(random() % 2 ? u"a" : u"b");
      case 4: return TCellValue::CreateBoolean(random() % 2);
      default: return TCellValue::CreateError(7);
    }
  };
  for (int32_t round = 0; round < 40; ++round) {
    TXlsFile workbook;
    workbook.NewFile(1, 0);
    TVxlFormat format;
    format.InitDefault();
    const int32_t rows = 2 + int32_t(random() % 9), cols = 1 + int32_t(random() % 4);
    struct TRow {
      std::vector<TCellValue> Values;
      std::vector<int32_t> Formats;
    };
    std::vector<TRow> expected;
    for (int32_t row = 1; row <= rows; ++row) {
      TRow line;
      for (int32_t col = 1; col <= cols; ++col) {
        format.Font.Size20 = 200 + 20 * int32_t(random() % 3);
        const int32_t xf = workbook.AddFormat(format);
        const TCellValue value = randomValue();
        workbook.SetCellValue(row + 1, col + 1, value, xf);
        line.Values.push_back(workbook.GetCellValueOnly(row + 1, col + 1));
        line.Formats.push_back(workbook.GetCellFormat(row + 1, col + 1));
      }
      expected.push_back(line);
    }
    std::vector<int32_t> keys{2 + int32_t(random() % cols)};
    if (cols > 1) keys.push_back(2 + int32_t(random() % cols));
    const std::vector<TSortOrder> orders{random() % 2 ? TSortOrder::Descending : TSortOrder::Ascending};
    std::stable_sort(expected.begin(), expected.end(), [&](const TRow& a, const TRow& b) {
      const auto item = [&](const TRow& r) {
        std::vector<TCellValue> k;
        for (int32_t key : keys) k.push_back(r.Values[size_t(key - 2)]);
        return TKeyItem(0, k, &orders, TCellComparer::Shared(false));
      };
      return item(a).CompareTo(item(b)) < 0;
    });
    workbook.SortRange(TXlsCellRange::Create(2, 2, rows + 1, cols + 1), true, keys, orders, nullptr);
    for (int32_t row = 1; row <= rows; ++row) {
      for (int32_t col = 1; col <= cols; ++col) {
        SCOPED_TRACE("round " + std::to_string(round) + " row " + std::to_string(row) + " col " + std::to_string(col));
        const TCellValue value = workbook.GetCellValueOnly(row + 1, col + 1);
        EXPECT_TRUE(value == expected[size_t(row - 1)].Values[size_t(col - 1)]);
        EXPECT_EQ(workbook.GetCellFormat(row + 1, col + 1), expected[size_t(row - 1)].Formats[size_t(col - 1)]);
      }
    }
  }
}

// A workbook whose sort block B2:D9 (or, sorted by columns, B2:I4) is read by formulas of every
// kind: inside the block (following their own line or another one), beside it, on another sheet
// and through a defined name. A comment far from the block makes the sort move its lines one by
// one instead of laying them anew at once.
std::unique_ptr<TXlsFile> ReferencedBlock(uint32_t seed, bool byRows, bool lineByLine) {
  std::mt19937 random(seed);
  auto workbook = std::make_unique<TXlsFile>();
  workbook->NewFile(2, 0);
  const auto cell = [](int32_t row, int32_t col) {
    return std::u16string(1, char16_t(u'A' + col - 1)) + FromUtf8(std::to_string(row));
  };
  const int32_t lastRow = byRows ? 9 : 4, lastCol = byRows ? 4 : 9;
  const auto randomCell = [&]() {
    return cell(2 + int32_t(random() % uint32_t(lastRow - 1)), 2 + int32_t(random() % uint32_t(lastCol - 1)));
  };
  // A key of the block: a number, read by the formulas inside the block (so that none is circular).
  const auto randomKey = [&]() {
    const int32_t line = 2 + int32_t(random() % uint32_t((byRows ? lastRow : lastCol) - 1));
    return byRows ? cell(line, 2) : cell(2, line);
  };
  // A line of the block: a row B..D, or a column B..I.
  const auto randomLine = [&]() {
    const int32_t line = 2 + int32_t(random() % uint32_t((byRows ? lastRow : lastCol) - 1));
    return byRows ? cell(line, 2) + u":" + cell(line, lastCol) : cell(2, line) + u":" + cell(lastRow, line);
  };
  for (int32_t row = 2; row <= lastRow; ++row)
    for (int32_t col = 2; col <= lastCol; ++col) {
      const bool key = byRows ? col == 2 : row == 2;
      if (key || random() % 3 != 0) {
        workbook->SetCellValueKeepFormat(row, col, TCellValue::CreateNumber(double(random() % 4)));
        continue;
      }
      // A formula inside the block: its own line, another cell of the block, or a cell outside.
      switch (random() % 3) {
        case 0: workbook->SetCellFromText(row, col, byRows ? u"=B" + FromUtf8(std::to_string(row)) + u"*10"
                                                           : u"=" + cell(2, col) + u"*10"); break;
        case 1: workbook->SetCellFromText(row, col, u"=" + randomKey() + u"+1"); break;
        default: workbook->SetCellFromText(row, col, u"=$K$12+" + randomKey()); break;
      }
    }
  workbook->SetCellValueKeepFormat(12, 11, TCellValue::CreateNumber(100));
  // Beside the block (rows and columns outside it): cells, one-line areas, areas over several lines.
  for (int32_t i = 1; i <= 8; ++i) {
    const int32_t row = byRows ? i : i + 5, col = byRows ? 6 : i;
    const std::u16string target = randomCell();
    switch (random() % 4) {
      case 0: workbook->SetCellFromText(row, col, u"=" + target); break;
      case 1: workbook->SetCellFromText(row, col, u"=SUM(" + randomLine() + u")"); break;
      case 2: workbook->SetCellFromText(row, col, u"=SUM(B2:" + target + u")"); break;
      default: workbook->SetCellFromText(row, col, u"=$" + target.substr(0, 1) + u"$" + target.substr(1)); break;
    }
  }
  workbook->AddNamedRange(TXlsNamedRange::CreateFromFormula(u"Picked", 0, 0, u"=Sheet1!" + randomCell()));
  workbook->SetActiveSheet(2);
  for (int32_t row = 1; row <= 4; ++row) workbook->SetCellFromText(row, 1, u"=Sheet1!" + randomCell() + u"*2");
  workbook->SetCellFromText(5, 1, u"=SUM(Sheet1!" + randomLine() + u")");
  workbook->SetCellFromText(6, 1, u"=Picked");
  workbook->SetActiveSheet(1);
  if (lineByLine)
    workbook->Workbook().Sheets[0]->Notes.Add(99, 25, std::make_unique<TNoteRecord>(std::u16string(u"far away")));
  return workbook;
}

// Every cell of both sheets as its formula text (or value) and value.
std::string Contents(TXlsFile& workbook) {
  workbook.RecalcForced();
  std::string text;
  for (int32_t sheet = 1; sheet <= 2; ++sheet)
    for (int32_t row = 1; row <= 13; ++row)
      for (int32_t col = 1; col <= 11; ++col) {
        int32_t xf = -1;
        const TCellValue value = workbook.GetCellValueOnSheet(sheet, row, col, xf);
        if (value.IsEmpty()) continue;
        text += std::to_string(sheet) + "!" + std::to_string(row) + "," + std::to_string(col) + " " +
                ToUtf8(value.ToString().ToString()) + "\n";
      }
  return text + ToUtf8(workbook.GetNamedRange(1).RangeFormula) + "\n";
}

TEST(XlsFileSortTest, LayingTheLinesAtOnceAgreesWithMovingThemOneByOne) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    const bool byRows = seed % 3 != 0;
    SCOPED_TRACE("seed " + std::to_string(seed) + (byRows ? " by rows" : " by columns"));
    const TXlsCellRange block = byRows ? TXlsCellRange::Create(2, 2, 9, 4) : TXlsCellRange::Create(2, 2, 4, 9);
    const std::vector<TSortOrder> orders{seed % 2 ? TSortOrder::Descending : TSortOrder::Ascending};
    std::unique_ptr<TXlsFile> atOnce = ReferencedBlock(seed, byRows, false);
    std::unique_ptr<TXlsFile> oneByOne = ReferencedBlock(seed, byRows, true);
    const std::string before = Contents(*atOnce);
    ASSERT_EQ(before, Contents(*oneByOne));
    atOnce->SortRange(block, byRows, {2}, orders, nullptr);
    oneByOne->SortRange(block, byRows, {2}, orders, nullptr);
    const std::string after = Contents(*atOnce);
    EXPECT_EQ(after, Contents(*oneByOne));
    if (seed == 1) { EXPECT_NE(after, before) << "the block was in order already"; }
  }
}

}  // namespace
}  // namespace Vexilo
