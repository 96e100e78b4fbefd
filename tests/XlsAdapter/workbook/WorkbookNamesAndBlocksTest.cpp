// The workbook container's side of defined names and of saving one block: names are deleted only
// when no formula of the workbook (cells, rules, validations, other names) uses them, and every
// reference to a later name follows the renumbering; a block of one sheet saves as a workbook
// stream that an independent reader (python3-xlrd) opens as one sheet holding only that block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/formula/tokens/NameToken.h"
#include "Core/formula/XlsNamedRange.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/workbook/EmptyWorkbook.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {
namespace {

using testing::RunPython;
using testing::TTempFolder;

// Two sheets; names First (Sheet1!A1), Second (Sheet1!A2), Third (Sheet1!A3) for the workbook and
// Local for sheet 2 (Sheet2!A1); A1..A3 of sheet 1 hold 1, 2, 3 and sheet 2's A1 holds 40.
struct TFourNamesBook {
  TXlsFile File;
  TWorkbook& Book() { return File.Workbook(); }
  TNameRecordList& Names() { return Book().Globals().Names; }

  TFourNamesBook() {
    InitializeEngine();
    File.NewFile(2, 0);
    for (int32_t row = 1; row <= 3; ++row) File.SetCellValueOnSheet(1, row, 1, TCellValue::CreateNumber(row), -1);
    File.SetCellValueOnSheet(2, 1, 1, TCellValue::CreateNumber(40), -1);
    AddName(u"First", 0, u"=Sheet1!$A$1");
    AddName(u"Second", 0, u"=Sheet1!$A$2");
    AddName(u"Third", 0, u"=Sheet1!$A$3");
    AddName(u"Local", 2, u"=Sheet2!$A$1");
  }
  void AddName(std::u16string name, int32_t sheet, std::u16string formula) {
    Names().SetNamedRange(TXlsNamedRange::CreateFromFormula(std::move(name), sheet, 0, std::move(formula)), File);
  }
  void SetFormula(int32_t sheet, int32_t row, int32_t col, std::u16string_view text) {
    File.SetActiveSheet(sheet);
    File.SetCellFromText(row, col, text);
  }
  // The 1-based names the formula of the cell refers to, in token order.
  std::vector<int32_t> NamesOf(int32_t sheet, int32_t row, int32_t col) {
    std::vector<int32_t> names;
    const TFormulaRecord* formula = Book().Sheets[sheet - 1]->Cells.FormulaRecordAt(row - 1, col - 1);
    if (formula == nullptr || formula->Tokens() == nullptr) return names;
    for (int32_t i = 0; i < formula->Tokens()->Count(); ++i)
      if (const auto* name = dynamic_cast<const TNameToken*>(&formula->Tokens()->GetToken(i))) names.push_back(name->NameIndex);
    return names;
  }
  // The number the formula calculates, or -1 for an error.
  double Result(int32_t sheet, int32_t row, int32_t col) {
    File.RecalcForced();
    File.SetActiveSheet(sheet);
    const TSingleFormulaValue result = File.GetCellValueOnly(row, col).Result;
    return result.Kind == TFormulaValueKind::Number ? result.Number : -1;
  }
  std::string NameTexts() {
    std::string texts;
    for (int32_t i = 0; i < Names().Count(); ++i)
      texts += (i ? " " : "") + ToUtf8(Names()[i]->Name) + (Names()[i]->HasFormula() ? "" : "(empty)");
    return texts;
  }
};

TEST(WorkbookNames, DeleteNamesMarksTheNamesFormulasOutsideTheSheetsUse) {
  TFourNamesBook book;
  book.SetFormula(1, 1, 3, u"=Second*10");
  book.SetFormula(2, 1, 3, u"=Third+Local");
  // The workbook's names count as users wherever the sheets are: Chain keeps First in use.
  book.AddName(u"Chain", 0, u"=First*2");
  book.SetFormula(1, 2, 3, u"=Chain");
  struct TCase {
    int32_t FirstSheet, SheetCount;
    std::vector<bool> Marked;  // First, Second, Third, Local, Chain
  } cases[] = {
      {-1, 0, {true, true, true, true, true}},
      {1, 1, {true, true, false, false, true}},  // sheet 2's formulas left out
      {0, 1, {true, false, true, true, false}},  // sheet 1's formulas left out
      {0, 2, {true, false, false, false, false}},
  };
  for (const TCase& c : cases) {
    TDeletedRanges deleted = book.Book().DeleteNames(c.FirstSheet, c.SheetCount);
    EXPECT_TRUE(deleted.Applied);
    ASSERT_EQ(deleted.Count(), 5);
    for (int32_t i = 0; i < 5; ++i)
      EXPECT_EQ(deleted.IsDeleted(i), c.Marked[size_t(i)]) << c.FirstSheet << "+" << c.SheetCount << " name " << i;
  }
}

// The 1-based name the first token of the first validation of sheet 1 refers to.
int32_t ValidationName(TWorkbook& book) {
  const TKeptFormula& formula = book.Sheets[0]->DataValidations[0].FirstFormula;
  const auto* name = dynamic_cast<const TNameToken*>(&formula.Tokens->GetToken(0));
  return name ? name->NameIndex : -1;
}

TEST(WorkbookNames, ADeletedNameGoesOnlyWhenNoFormulaUsesItAndLaterReferencesFollow) {
  TFourNamesBook book;
  book.SetFormula(1, 1, 3, u"=Third*10");
  book.SetFormula(2, 1, 3, u"=Local*2");
  // Validations (and rules) use names too: only this one uses Second.
  TDataValidationInfo rule;
  rule.ValidationType = 3;
  rule.FirstFormula = u"=Second";
  book.Book().Sheets[0]->DataValidations.SetValidation(TXlsCellRange::Create(9, 0, 9, 0), rule, &book.File, -1, -1,
                                                       false, true);
  ASSERT_EQ(ValidationName(book.Book()), 2);

  book.Names().DeleteNamedRange(0, book.Book().Globals().NameUsers);  // First: nothing uses it
  EXPECT_EQ(book.NameTexts(), "Second Third Local");
  EXPECT_EQ(book.NamesOf(1, 1, 3), std::vector<int32_t>{2});
  EXPECT_EQ(book.NamesOf(2, 1, 3), std::vector<int32_t>{3});
  EXPECT_EQ(book.Result(1, 1, 3), 30);
  EXPECT_EQ(book.Result(2, 1, 3), 80);
  EXPECT_EQ(ValidationName(book.Book()), 1);

  book.Names().DeleteNamedRange(0, book.Book().Globals().NameUsers);  // Second: the validation uses it
  EXPECT_EQ(book.NameTexts(), "Second(empty) Third Local");
  EXPECT_EQ(ValidationName(book.Book()), 1);
  EXPECT_EQ(book.Result(1, 1, 3), 30);
}

TEST(WorkbookNames, AChartKeptAsRecordsKeepsEveryName) {
  // A chart object's sub-stream among sheet 2's drawing records: its series may use any name.
  TFourNamesBook book;
  book.Book().Sheets[1]->DrawingRecords.Add(std::make_unique<TxBaseRecord>(kBOFRecordId, TBytes(16, 0)));
  book.Book().Sheets[1]->DrawingRecords.Add(std::make_unique<TxBaseRecord>(kEOFRecordId, TBytes()));
  book.Names().DeleteNamedRange(0, book.Book().Globals().NameUsers);
  EXPECT_EQ(book.NameTexts(), "First(empty) Second Third Local");
  // Without the chart the name goes.
  book.Book().Sheets[1]->DrawingRecords.Clear();
  book.Names().DeleteNamedRange(0, book.Book().Globals().NameUsers);
  EXPECT_EQ(book.NameTexts(), "Second Third Local");
}

TEST(WorkbookNames, ANameOfADeletedSheetLivesOnForTheWorkbookWhileAnotherSheetUsesIt) {
  TFourNamesBook book;
  book.File.InsertAndCopySheets(0, 3, 1);  // a third sheet, whose own name nothing uses
  book.AddName(u"Spare", 3, u"=Sheet3!$A$1");
  book.AddName(u"Last", 0, u"=Sheet1!$A$3");
  book.SetFormula(1, 1, 3, u"=Sheet2!Local+Last");
  EXPECT_EQ(book.Result(1, 1, 3), 43);

  book.File.SetActiveSheet(2);
  book.File.DeleteSheet(2);  // Sheet2 and Sheet3
  EXPECT_EQ(book.NameTexts(), "First Second Third Local Last");
  EXPECT_EQ(book.Names()[3]->NameSheetIndex, -1);  // now the workbook's
  EXPECT_EQ(book.NamesOf(1, 1, 3), (std::vector<int32_t>{4, 5}));  // Spare (6) went before Last (7)
  EXPECT_EQ(book.Result(1, 1, 3), -1);  // Local points into a deleted sheet
}

TEST(WorkbookNames, ASaveDropsNamesWithoutFormulaThatNothingUses) {
  TFourNamesBook book;
  book.SetFormula(1, 1, 3, u"=Second");
  book.Names().ClearFormula(1);
  book.Names().ClearFormula(2);
  book.Book().PrepareForSave();
  EXPECT_EQ(book.NameTexts(), "First Second(empty) Local");
  EXPECT_EQ(book.NamesOf(1, 1, 3), std::vector<int32_t>{2});
}

// The compound file of a block saved by the container.
std::vector<uint8_t> SavedBlock(TWorkbook& workbook, const TXlsCellRange& range, int32_t sheet) {
  std::unique_ptr<TMemoryStream> empty = GetEmptyWorkbookStream(0);
  TMemoryStream target;
  TOle2File ole(*empty);
  ole.PrepareForWrite(target, u"Workbook", {});
  TSaveData save;
  workbook.SaveRangeToStream(ole, save, range, sheet);
  ole.Finish();
  return target.Bytes();
}

TEST(WorkbookBlocks, ABlockSavesAsAWorkbookOfOneSheetHoldingOnlyTheBlock) {
  InitializeEngine();
  TXlsFile file;
  file.NewFile(3, 0);
  file.SetActiveSheet(2);
  for (int32_t row = 1; row <= 6; ++row)
    for (int32_t col = 1; col <= 5; ++col)
      file.SetCellValue(row, col, TCellValue::CreateNumber(row * 10 + col), -1);
  file.SetCellValue(3, 3, TCellValue::CreateString(u"text"), -1);
  file.SetCellFromText(4, 3, u"=B4+1");
  file.RecalcForced();
  TTempFolder folder;
  const std::string path = folder.File("block.xls");
  const std::vector<uint8_t> bytes = SavedBlock(file.Workbook(), TXlsCellRange::Create(2, 1, 4, 2), 1);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  const std::string seen = RunPython(path, R"(
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for sheet in book.sheets():
    print(sheet.name, sheet.nrows, sheet.ncols)
    for r in range(sheet.nrows):
        print(r, [(c, sheet.cell_value(r, c)) for c in range(sheet.row_len(r)) if sheet.cell_type(r, c) != xlrd.XL_CELL_EMPTY])
)");
  EXPECT_EQ(seen,
            "Sheet2 5 3\n0 []\n1 []\n2 [(1, 32.0), (2, 'text')]\n3 [(1, 42.0), (2, 43.0)]\n4 [(1, 52.0), (2, 53.0)]\n");
  // The workbook itself is unchanged: a whole save still has every sheet and cell.
  EXPECT_EQ(file.GetSheetCount(), 3);
  EXPECT_EQ(file.GetCellValueOnly(6, 5).Number, 65);  // sheet 2 is active
}

TEST(WorkbookBlocks, ASheetOutsideTheWorkbookIsRefused) {
  InitializeEngine();
  TXlsFile file;
  file.NewFile(1, 0);
  for (int32_t sheet : {-1, 1})
    EXPECT_EQ(testing::EngineErrorOf([&] { SavedBlock(file.Workbook(), TXlsCellRange::Create(0, 0, 1, 1), sheet); }),
              "Xls 34");
}

}  // namespace
}  // namespace Vexilo
