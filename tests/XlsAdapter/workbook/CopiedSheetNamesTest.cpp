// Defined names and links when a sheet is copied inside its workbook, and the formulas that refer
// to other workbooks: the copy takes the names of its sheet and its formulas use them; names and
// formulas that read linked files are found, deleted or converted to their values (an array
// formula's block as a whole).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/XlsNamedRange.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {
namespace {

struct TNamesBook {
  TXlsFile File;
  TWorkbook& Book() { return File.Workbook(); }
  TNameRecordList& Names() { return Book().Globals().Names; }

  TNamesBook() {
    InitializeEngine();
    File.NewFile(2, 0);
  }
  // scope: 1-based sheet, 0 for the workbook.
  void AddName(std::u16string name, int32_t scope, std::u16string formula, int32_t options = 0) {
    Names().SetNamedRange(TXlsNamedRange::CreateFromFormula(std::move(name), scope, options, std::move(formula)), File);
  }
  void Set(int32_t sheet, int32_t row, int32_t col, std::u16string_view text) {
    File.SetActiveSheet(sheet);
    File.SetCellFromText(row, col, text);
  }
  double Number(int32_t sheet, int32_t row, int32_t col) {
    File.SetActiveSheet(sheet);
    const TCellValue value = File.GetCellValueOnly(row, col);
    if (!value.IsFormula() || !value.Result.IsNumber()) {
      ADD_FAILURE() << "no number at " << sheet << ":" << row << ":" << col << " " << ToUtf8(value.Text.ToString());
      return -1;
    }
    return value.Result.AsNumber();
  }
  std::u16string Formula(int32_t sheet, int32_t row, int32_t col) {
    File.SetActiveSheet(sheet);
    return File.GetCellValueOnly(row, col).Text.ToString();
  }
  // "scope:text:=formula" of every name, scope 0-based and -1 for the workbook.
  std::vector<std::string> NameList() {
    TFormulaTextOptions options;
    options.Globals = &File;
    std::vector<std::string> list;
    for (int32_t i = 0; i < Names().Count(); ++i) {
      const TNameRecord& name = *Names()[i];
      list.push_back(std::to_string(name.NameSheetIndex) + ":" + ToUtf8(name.Name) + ":" +
                     ToUtf8(TokensToFormulaText(name.Formula(), 0, 0, options)));
    }
    return list;
  }
};

TEST(CopiedSheetNames, TheCopyTakesTheNamesOfItsSheetAndItsFormulasUseThem) {
  TNamesBook book;
  book.File.SetActiveSheet(1);
  book.File.SetActiveSheetName(u"Data");
  for (int32_t row = 1; row <= 3; ++row) book.File.SetCellValue(row, 1, TCellValue::CreateNumber(row * 10), -1);
  book.Set(2, 1, 1, u"7");
  book.AddName(u"Tax", 1, u"=Data!$A$1");           // of the sheet: goes with it
  book.AddName(u"Total", 0, u"=Data!$A$1:$A$3");    // the workbook's, a range on the sheet: goes
  book.AddName(u"Rate", 1, u"=Data!$A$2");          // of the sheet ...
  book.AddName(u"Rate", 0, u"=Data!$A$3");          // ... so the workbook's Rate is not copied
  book.AddName(u"Other", 0, u"=Sheet2!$A$1");       // a range on another sheet: stays the workbook's
  book.AddName(u"Twice", 1, u"=Data!Tax*2");       // a name using a name of the sheet
  book.AddName(u"Macro", 0, u"=Data!$A$1", 0x000E); // a function name never goes
  book.Set(1, 1, 2, u"=Tax+SUM(Total)");
  book.Set(1, 2, 2, u"=Rate+Other");
  book.Set(1, 3, 2, u"=Twice+SUM(Data!A1:A2)");

  book.File.InsertAndCopySheets(1, 3, 1);  // the copy is the third sheet
  const std::u16string copyName = book.Book().Globals().GetSheetName(2);
  ASSERT_EQ(copyName, book.File.GetSheetName(3));
  const std::string copy = ToUtf8(copyName) + "!";
  const std::vector<std::string> expected = {
      "0:Tax:=Data!$A$1", "-1:Total:=Data!$A$1:$A$3", "0:Rate:=Data!$A$2", "-1:Rate:=Data!$A$3",
      "-1:Other:=Sheet2!$A$1", "0:Twice:=Data!Tax*2", "-1:Macro:=Data!$A$1",
      // the copies, in the order of the names they copy, pointing at the copied sheet
      "2:Tax:=" + copy + "$A$1", "2:Total:=" + copy + "$A$1:$A$3", "2:Rate:=" + copy + "$A$2", "2:Twice:=" + copy + "Tax*2"};
  EXPECT_EQ(book.NameList(), expected);

  // The copy's formulas read the copy's cells through the copy's names; the original's are as they were.
  book.File.SetActiveSheet(3);
  for (int32_t row = 1; row <= 3; ++row) book.File.SetCellValue(row, 1, TCellValue::CreateNumber(row), -1);
  book.File.RecalcForced();
  const struct {
    int32_t Sheet, Row;
    double Value;
  } cases[] = {
      {1, 1, 10 + 60}, {1, 2, 20 + 7}, {1, 3, 20 + 30},  // Tax+SUM(Total), Rate+Other, Twice+SUM(Data!A1:A2)
      {3, 1, 1 + 6},   {3, 2, 2 + 7},  {3, 3, 2 + 3},    // the same formulas on the copy
  };
  for (const auto& c : cases) EXPECT_EQ(book.Number(c.Sheet, c.Row, 2), c.Value) << c.Sheet << ":" << c.Row;
  EXPECT_EQ(ToUtf8(book.Formula(3, 3, 2)), "=Twice+SUM(" + copy + "A1:A2)");
}

TEST(CopiedSheetNames, ANameAlreadyOnTheCopyIsNotCopiedTwice) {
  TNamesBook book;
  book.AddName(u"Rate", 0, u"=Sheet1!$A$2");
  book.AddName(u"RATE", 1, u"=Sheet1!$A$3");  // both go; the second finds the text on the copy
  book.File.InsertAndCopySheets(1, 1, 1);     // the copy goes first: Sheet1 is the second sheet now
  const std::vector<std::string> names = book.NameList();
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "-1:Rate:=Sheet1!$A$2");
  EXPECT_EQ(names[1], "1:RATE:=Sheet1!$A$3");
  EXPECT_EQ(names[2].substr(0, 8), "0:Rate:=");
}

TEST(LinkedWorkbooks, NamesAndFormulasThatReadOtherFilesAreFound) {
  TNamesBook book;
  book.AddName(u"Here", 0, u"=Sheet1!$A$1");
  book.AddName(u"Used", 0, u"=[Other.xls]Sheet1!$B$1*2");
  book.AddName(u"Linked", 0, u"=[Other.xls]Sheet1!$A$1");
  book.AddName(u"Later", 0, u"=Sheet2!$A$1");
  book.Set(1, 1, 2, u"=Used+Later");
  const TReferences& references = book.Book().Globals().References;
  const bool external[] = {false, true, true, false};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(book.Names()[i]->HasExternRefs(references), external[i]) << i;

  book.Book().DeleteExternalNames();
  // Linked is gone (or, while the workbook cannot tell which names its cells use, emptied); Used
  // stays at its place, emptied, as a cell uses it; the others keep their formulas.
  for (int32_t i = 0; i < book.Names().Count(); ++i) EXPECT_FALSE(book.Names()[i]->HasExternRefs(references)) << i;
  const std::vector<std::string> names = book.NameList();
  EXPECT_EQ(names.front(), "-1:Here:=Sheet1!$A$1");
  EXPECT_EQ(names.back(), "-1:Later:=Sheet2!$A$1");
  EXPECT_EQ(book.Names()[1]->Name, u"Used");
  EXPECT_FALSE(book.Names()[1]->HasFormula());
  EXPECT_EQ(book.Formula(1, 1, 2), u"=Used+Later");
}

TEST(LinkedWorkbooks, AnArrayFormulaReadingAnotherFileBecomesValuesAsAWholeBlock) {
  TNamesBook book;
  TCellList& cells = book.Book().Sheets[0]->Cells;
  const auto array = [&](int32_t row, int32_t col, std::u16string_view text) {
    TFormulaConvertTextToInternal parser(&book.File, 1, text);
    parser.Parse();
    cells.SetArrayFormula(row, col, 15, std::move(*parser.GetParsedTokens()), 2, 2);
  };
  book.File.SetActiveSheet(1);
  book.File.SetCellValue(1, 1, TCellValue::CreateNumber(3), -1);
  array(2, 2, u"=[Other.xls]Sheet1!A1:B2*2");  // C3:D4
  array(5, 2, u"=A1:B2*2");                      // C6:D7, local
  book.File.RecalcForced();
  std::vector<TCellValue> before;
  for (int32_t row = 2; row <= 3; ++row)
    for (int32_t col = 2; col <= 3; ++col) before.push_back(TCellValue::FromSingleFormulaValue(cells.GetValue(row, col).Result));

  book.Book().ConvertFormulasToValues(0, true);
  size_t at = 0;
  for (int32_t row = 2; row <= 3; ++row)
    for (int32_t col = 2; col <= 3; ++col) {
      EXPECT_FALSE(cells.GetValue(row, col).IsFormula()) << row << ":" << col;
      EXPECT_EQ(cells.GetValue(row, col), before[at++]) << row << ":" << col;
    }
  for (int32_t row = 5; row <= 6; ++row)
    for (int32_t col = 2; col <= 3; ++col) EXPECT_TRUE(cells.GetValue(row, col).IsFormula()) << row << ":" << col;
  EXPECT_EQ(cells.GetValue(5, 2).Result.AsNumber(), 6);
}

}  // namespace
}  // namespace Vexilo
