// Finding and replacing values on the active sheet through the workbook object.
#include <gtest/gtest.h>

#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellAddress.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/Formula.h"
#include "Core/cells/VxlFormat.h"
#include "Core/cells/XlsCellRange.h"
#include "XlsAdapter/facade/ReplaceAction.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::RunPython;
using testing::TTempFolder;

std::string A1(const TCellAddress& cell) { return cell.IsEmpty() ? "-" : ToUtf8(cell.GetA1Text()); }

// Every match of the value from the start, by rows or columns, as "A1 B2 ".
std::string AllMatches(TXlsFile& workbook, const TCellValue& value, bool byColumns, bool ignoreCase, bool formulas,
                       bool whole) {
  std::string text;
  TCellAddress at;
  for (int32_t guard = 0; guard < 50; ++guard) {
    at = workbook.Find(value, TXlsCellRange::CreateNull(), at, byColumns, ignoreCase, formulas, whole);
    if (at.IsEmpty()) break;
    text += A1(at) + " ";
  }
  return text;
}

TEST(XlsFileSearchTest, FindMatchesByKindCaseWholeCellAndFormulaText) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  TVxlFormat date;
  date.InitDefault();
  date.Format = u"yyyy-mm-dd";
  const int32_t dateXF = workbook.AddFormat(date);
  workbook.SetCellValue(1, 1, TCellValue::CreateNumber(5), dateXF);        // A1: 1900-01-05
  workbook.SetCellValueKeepFormat(1, 2, TCellValue::CreateNumber(5));      // B1
  workbook.SetCellValueKeepFormat(2, 1, TCellValue::CreateString(u"5"));   // A2
  workbook.SetCellValueKeepFormat(2, 2, TCellValue::CreateString(u"ABC"));  // B2
  workbook.SetCellValueKeepFormat(3, 1, TCellValue::CreateString(u"xxABCxx"));  // A3
  workbook.SetCellValueKeepFormat(3, 2, TCellValue::CreateString(u"abc"));      // B3
  workbook.SetCellFromText(4, 1, u"=B1+1");                                      // A4
  workbook.SetCellValueKeepFormat(4, 3, TCellValue::CreateNumber(15));           // C4
  workbook.RecalcForced();
  struct TCase {
    const char* Name;
    TCellValue Value;
    bool ByColumns, IgnoreCase, Formulas, Whole;
    const char* Expected;
  };
  const TCase cases[] = {
      // A number shown as a date is not the number; the text "5" holds it partly.
      {"number 5", TCellValue::CreateNumber(5), false, false, false, false, "B1 A2 C4 "},
      {"number 5, whole cell", TCellValue::CreateNumber(5), false, false, false, true, "B1 "},
      // Day 6 from 1899-12-30 is 1900-01-05, serial 5 (the 1900 date system counts a 29 February).
      {"the date", TCellValue::CreateDateTime(6), false, false, false, true, "A1 "},
      {"abc ignoring case", TCellValue::CreateString(u"abc"), false, true, false, false, "B2 A3 B3 "},
      {"abc exactly", TCellValue::CreateString(u"abc"), false, false, false, false, "B3 "},
      {"ab as a whole cell", TCellValue::CreateString(u"ab"), false, true, false, true, "-"},
      {"by columns", TCellValue::CreateString(u"abc"), true, true, false, false, "A3 B2 B3 "},
      // In formulas the formula text is searched (B1 in "=B1+1"); its result 6 is not.
      {"B1 in formulas", TCellValue::CreateString(u"B1"), false, true, true, false, "A4 "},
      {"the result 6", TCellValue::CreateNumber(6), false, false, false, true, "A4 "},
      {"the result 6 in formulas", TCellValue::CreateNumber(6), false, false, true, true, "-"},
  };
  for (const TCase& c : cases) {
    std::string found = AllMatches(workbook, c.Value, c.ByColumns, c.IgnoreCase, c.Formulas, c.Whole);
    if (found.empty()) found = "-";
    EXPECT_EQ(found, c.Expected) << c.Name;
  }
  // After the last cell of a row the next row; after the bottom of a column the next column.
  EXPECT_EQ(A1(workbook.Find(TCellValue::CreateString(u"abc"), TXlsCellRange::Create(1, 1, 3, 2),
                             TCellAddress::Create(2, 2), false, true, false, false)),
            "A3");
  EXPECT_EQ(A1(workbook.Find(TCellValue::CreateNumber(5), TXlsCellRange::Create(1, 1, 3, 2),
                             TCellAddress::Create(3, 1), true, false, false, true)),
            "B1");
}

TEST(XlsFileSearchTest, FindIgnoresCaseInEveryScriptAndSeesNumbersAsTheirText) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  workbook.SetCellValueKeepFormat(1, 1, TCellValue::CreateString(u"S\u00D5NA \u00F5un"));   // A1 "SÕNA õun"
  workbook.SetCellValueKeepFormat(1, 2, TCellValue::CreateString(u"stra\u00DFe"));          // B1 "straße"
  workbook.SetCellValueKeepFormat(1, 3, TCellValue::CreateString(u"\u03A3\u039F\u03A6\u038A\u0391"));  // C1 "ΣΟΦΊΑ"
  workbook.SetCellValueKeepFormat(1, 4, TCellValue::CreateString(u"x\U00010400y"));         // D1, a supplementary capital
  workbook.SetCellValueKeepFormat(2, 1, TCellValue::CreateNumber(3120));                     // A2
  workbook.SetCellValueKeepFormat(2, 2, TCellValue::CreateNumber(-45));                      // B2
  workbook.SetCellValueKeepFormat(2, 3, TCellValue::CreateNumber(1234567890123456.0));       // C2 "1.23456789012346E15"
  workbook.SetCellValueKeepFormat(2, 4, TCellValue::CreateNumber(123456789012345.0));        // D2, fifteen digits
  workbook.SetCellValueKeepFormat(2, 5, TCellValue::CreateNumber(2.5));                      // E2
  struct TCase {
    const char16_t* Sought;
    bool IgnoreCase;
    const char* Expected;
  };
  const TCase cases[] = {
      {u"\u00D5U", true, "A1 "},
      {u"\u00D5U", false, "-"},
      {u"s\u00F5na", true, "A1 "},
      // Case mapping keeps lengths: "ß" does not become "SS" inside a text.
      {u"TRASS", true, "-"},
      {u"STRA\u00DFE", true, "B1 "},
      {u"\u03C3\u03BF\u03C6\u03AF\u03B1", true, "C1 "},
      {u"\U00010428Y", true, "D1 "},
      {u"12", false, "A2 C2 D2 "},
      {u"-4", false, "B2 "},
      {u"e15", true, "C2 "},
      {u"e15", false, "-"},
      {u"12345", false, "D2 "},
      {u"2.5", false, "E2 "},
  };
  for (const TCase& c : cases) {
    std::string found = AllMatches(workbook, TCellValue::CreateString(c.Sought), false, c.IgnoreCase, false, false);
    if (found.empty()) found = "-";
    EXPECT_EQ(found, c.Expected) << ToUtf8(c.Sought) << (c.IgnoreCase ? " ignoring case" : "");
  }
}

TEST(XlsFileSearchTest, ReplaceInsideABlockLeavesTheCellsBesideIt) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  for (int32_t row = 1; row <= 3; ++row)
    for (int32_t col = 1; col <= 5; ++col) workbook.SetCellValueKeepFormat(row, col, TCellValue::CreateString(u"ab"));
  // Whole cells of B1:D2 go (the row's later cells slide down in its list); partial matches of the
  // rest of the block change, nothing outside it does.
  EXPECT_EQ(workbook.Replace(TCellValue::CreateString(u"ab"), TCellValue::CreateString(u""),
                             TXlsCellRange::Create(1, 2, 2, 4), false, false, true, nullptr),
            6);
  EXPECT_EQ(workbook.Replace(TCellValue::CreateString(u"B"), TCellValue::CreateString(u"c"),
                             TXlsCellRange::Create(1, 1, 3, 4), true, false, false, nullptr),
            6);
  std::string cells;
  for (int32_t row = 1; row <= 3; ++row) {
    for (int32_t col = 1; col <= 5; ++col) {
      const TCellValue value = workbook.GetCellValueOnly(row, col);
      cells += value.IsEmpty() ? "." : ToUtf8(value.Text.ToString());
      cells += col < 5 ? " " : "\n";
    }
  }
  EXPECT_EQ(cells, "ac . . . ab\nac . . . ab\nac ac ac ac ab\n");
}

TEST(XlsFileSearchTest, SearchInFormulasNeverStopsOnTheInnerCellsOfAnArray) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  workbook.SetCellValueKeepFormat(1, 1, TCellValue::CreateNumber(1));
  workbook.SetCellValueKeepFormat(2, 1, TCellValue::CreateNumber(2));
  workbook.SetCellValueKeepFormat(
      1, 2, TCellValue::CreateFormula(TFormula::Create(u"=A1:A2*2", {}, TFormulaExtent::Create(2, 1, true))));
  EXPECT_EQ(AllMatches(workbook, TCellValue::CreateString(u"A1"), false, true, true, false), "B1 ");
}

TEST(XlsFileSearchTest, ReplaceWritesValuesFormulasAndCountsWhatTheHandlerCancels) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  workbook.SetCellValueKeepFormat(1, 1, TCellValue::CreateString(u"1"));
  workbook.SetCellValueKeepFormat(1, 2, TCellValue::CreateString(u"x"));
  workbook.SetCellValueKeepFormat(1, 3, TCellValue::CreateString(u"one x two"));
  workbook.SetCellFromText(1, 4, u"=1+1");
  workbook.SetCellValueKeepFormat(1, 5, TCellValue::CreateString(u"gone"));
  workbook.SetCellValueKeepFormat(1, 6, TCellValue::CreateString(u"gone"));
  workbook.SetCellValueKeepFormat(1, 7, TCellValue::CreateString(u"gone"));
  const TXlsCellRange all = TXlsCellRange::CreateNull();

  // "1" becomes the number 2; formula cells are not searched without search in formulas.
  EXPECT_EQ(workbook.Replace(TCellValue::CreateString(u"1"), TCellValue::CreateString(u"2"), all, false, false, true,
                             nullptr),
            1);
  EXPECT_TRUE(workbook.GetCellValueOnly(1, 1).IsNumber());
  EXPECT_EQ(workbook.GetCellValueOnly(1, 1).AsNumber(), 2);
  EXPECT_TRUE(workbook.GetCellValueOnly(1, 4).IsFormula());
  // A text starting with "=" makes a formula; the partial match keeps the rest of the text.
  EXPECT_EQ(workbook.Replace(TCellValue::CreateString(u"x"), TCellValue::CreateString(u"=3*3"), all, false, false,
                             true, nullptr),
            1);
  EXPECT_TRUE(workbook.GetCellValueOnly(1, 2).IsFormula());
  EXPECT_EQ(workbook.Replace(TCellValue::CreateString(u"X"), TCellValue::CreateString(u"and"), all, true, false,
                             false, nullptr),
            1);
  EXPECT_EQ(workbook.GetCellValueOnly(1, 3).Text.ToString(), u"one and two");
  // Whole cells replaced by nothing go; the scan still visits the cells that follow each.
  EXPECT_EQ(workbook.Replace(TCellValue::CreateString(u"gone"), TCellValue::CreateString(u""), all, false, false,
                             true, nullptr),
            3);
  for (int32_t col = 5; col <= 7; ++col) EXPECT_TRUE(workbook.GetCellValueOnly(1, col).IsEmpty()) << col;

  // A handler that cancels every replacement leaves the cells and still counts them.
  workbook.SetCellValueKeepFormat(2, 1, TCellValue::CreateString(u"keep"));
  workbook.SetCellValueKeepFormat(2, 2, TCellValue::CreateString(u"keep"));
  std::vector<int32_t> numbers;
  EXPECT_EQ(workbook.Replace(TCellValue::CreateString(u"keep"), TCellValue::CreateString(u"lost"), all, false, false,
                             true,
                             [&](TReplaceAction& action) {
                               numbers.push_back(action.ReplacementNumber);
                               action.Cancel = true;
                             }),
            2);
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(workbook.GetCellValueOnly(2, 2).Text.ToString(), u"keep");

  TTempFolder folder;
  workbook.Save(FromUtf8(folder.File("r.xlsx")));
  workbook.Save(FromUtf8(folder.File("r.xls")));
  EXPECT_EQ(RunPython(folder.File("r.xlsx"), R"(import openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print([ws.cell(1, c).value for c in range(1, 8)], ws['A2'].value))"),
            "[2, '=3*3', 'one and two', '=1+1', None, None, None] keep\n");
  EXPECT_EQ(RunPython(folder.File("r.xls"), R"(sh = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
print(sh.cell_value(0, 0), sh.cell_value(0, 2), sh.row_len(0)))"),
            "2.0 one and two 4\n");
}

}  // namespace
}  // namespace Vexilo
