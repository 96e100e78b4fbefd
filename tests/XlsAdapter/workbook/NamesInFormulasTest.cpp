// Defined names and 3-D references through the workbook's own globals: formula text finds names
// (sheet-level before workbook-level), references add their EXTERNSHEET entries, cells calculate
// through names, and all of it survives a save of the globals and prints back.
#include <gtest/gtest.h>

#include "Core/base/Utf.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/FunctionTable.h"
#include "Core/formula/XlsNamedRange.h"
#include "Core/functions/FunctionTokenTable.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/workbook/GlobalsBook.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"

namespace Vexilo {
namespace {

using testing::TGlobalsBook;

// sheet is 1-based and is the sheet whose own names are tried first. Parsing can change the
// workbook: a reference to a sheet may add an entry to the globals behind it.
std::unique_ptr<TParsedTokenList> Parse(IFormulaParsingWorkbook& book, int32_t sheet, std::u16string_view text) {
  TFormulaConvertTextToInternal parser(&book, sheet, text);
  parser.Parse();
  return parser.GetParsedTokens();
}

class NamesInFormulas : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    BuildFunctionTables();
    InstallFunctionTokenClasses();
  }
  void SetUp() override {
    // The sheets must exist before the book is made, since its constructor creates cell lists only
    // for the sheets it finds, here Sheet1 and Sheet2.
    Globals.InsertSheets(0, 0, 2, u"Sheet");
    Book = std::make_unique<TGlobalsBook>(Globals, true);
  }
  // Declared before Book so that it is destroyed after it; the book holds a reference to these
  // globals.
  TWorkbookGlobals Globals;
  std::unique_ptr<TGlobalsBook> Book;

  // Puts the formula into a cell and returns its calculated number. sheet is 1-based, row and col
  // are 0-based, so 1, 1 is B2. The cell stays in the book, and later recalculations include it.
  double Calculated(int32_t sheet, int32_t row, int32_t col, std::u16string_view text) {
    auto record = std::make_unique<TFormulaRecord>(row, col, Parse(*Book, sheet, text));
    record->ClearCalculated();
    Book->GetSheetCells(sheet)->SetCellRecord(row, col, std::move(record));
    Book->RecalcAll();
    const TSingleFormulaValue result = Book->GetSheetCells(sheet)->GetValue(row, col).Result;
    // A failed check is recorded and the function goes on, because the ASSERT form cannot be used
    // in a function that returns a value.
    EXPECT_EQ(result.Kind, TFormulaValueKind::Number) << ToUtf8(text);
    return result.Number;
  }
};

TEST_F(NamesInFormulas, CellsCalculateThroughNamesOfTheirScope) {
  Book->GetSheetCells(1)->SetNumber(0, 0, 10);
  Book->GetSheetCells(2)->SetNumber(0, 0, 4);
  // Rate exists twice: for the workbook it is Sheet2!A1 with 4, for sheet 1 it is Sheet1!A1 with
  // 10.
  Globals.Names.SetNamedRange(TXlsNamedRange::CreateFromFormula(u"Rate", 0, 0, u"=Sheet2!$A$1"), *Book);
  Globals.Names.SetNamedRange(TXlsNamedRange::CreateFromFormula(u"Rate", 1, 0, u"=Sheet1!$A$1"), *Book);
  Globals.Names.SetNamedRange(TXlsNamedRange::CreateFromFormula(u"Base", 0, 0, u"=Sheet2!$A$1"), *Book);
  // Base has to be defined before this line, so that its text can be found when the formula is
  // parsed.
  Globals.Names.SetNamedRange(TXlsNamedRange::CreateFromFormula(u"Twice", 0, 0, u"=Base*2"), *Book);
  // The 3-D references made a self-reference SUPBOOK and one entry per sheet.
  ASSERT_EQ(Globals.References.SupBooks.Count(), 1);
  EXPECT_TRUE(Globals.References.SupBooks[0]->IsLocal());
  // Three of the four names hold a sheet reference, but two of them point to Sheet2 and share an
  // entry.
  EXPECT_EQ(Globals.References.ExternRefCount(), 2);

  // 4 * 2 = 8 through the workbook name and 10 * 2 = 20 through the one of sheet 1. Twice is 4 *
  // 2, so the third formula gives 9.
  EXPECT_EQ(Calculated(2, 1, 1, u"=Rate*2"), 8);     // the workbook's Rate
  EXPECT_EQ(Calculated(1, 1, 1, u"=Rate*2"), 20);    // sheet 1 has its own
  EXPECT_EQ(Calculated(2, 2, 1, u"=Twice+1"), 9);    // a name through a name
  Book->GetSheetCells(2)->SetNumber(0, 0, 5);
  Book->RecalcAll();
  // B2 of Sheet2 still holds =Rate*2 from above. With 5 in A1 it must now give 10, which shows
  // that a changed cell is seen through the name.
  EXPECT_EQ(Book->GetSheetCells(2)->GetValue(1, 1).Result.Number, 10);

  TFormulaTextOptions options;
  // Tokens hold only indexes of names and references; the writer needs the workbook to turn them
  // back into text.
  options.Globals = Book.get();
  EXPECT_EQ(TokensToFormulaText(Globals.Names[0]->Formula(), 0, 0, options), u"=Sheet2!$A$1");
  EXPECT_EQ(TokensToFormulaText(*Parse(*Book, 2, u"=Twice+Sheet1!A1"), 0, 0, options), u"=Twice+Sheet1!A1");
}

TEST_F(NamesInFormulas, NamesAndReferencesSurviveASaveOfTheGlobals) {
  // The order matters below: this name adds reference entry 0 and the next one entry 1, which the
  // last check looks up.
  Globals.Names.SetNamedRange(TXlsNamedRange::CreateFromFormula(u"Both", 0, 0, u"=Sheet1:Sheet2!$B$2"), *Book);
  Globals.Names.SetNamedRange(TXlsNamedRange::CreateFromFormula(u"Far", 0, 0, u"='C:\\x\\[Other.xls]Data'!$A$1"),
                              *Book);
  Globals.Names[0]->Comment = u"both sheets";
  Globals.EnsureDefaultRecords();
  TSaveData save;
  MemOle2 out;
  Globals.SaveToStream(out, &save);
  // The size computed in advance must equal the number of bytes really written.
  EXPECT_EQ(int64_t(out.GetBytes().size()), Globals.TotalSize(nullptr, false));

  TWorkbookGlobals again;
  const TBytes written = out.GetBytes();
  TRecordStreamLoader loader(written, false);
  // Header and first record are taken off the stream here, because LoadFromStream wants the BOF
  // record handed over and goes on with what follows it.
  loader.ReadHeader();
  std::unique_ptr<TBaseRecord> bof = loader.LoadRecord(true);
  again.LoadFromStream(loader, TakeRecord<TBOFRecord>(bof));
  ASSERT_EQ(again.Names.Count(), 2);
  EXPECT_EQ(again.Names[0]->Comment, u"both sheets");
  // One SUPBOOK for the workbook itself and one for the other file.
  EXPECT_EQ(again.References.SupBooks.Count(), 2);
  EXPECT_EQ(again.References.ExternRefCount(), 2);
  // No cell lists are asked for, since printing formulas needs only names and sheets.
  TGlobalsBook reloaded(again);
  TFormulaTextOptions options;
  options.Globals = &reloaded;
  EXPECT_EQ(TokensToFormulaText(again.Names[0]->Formula(), 0, 0, options), u"=Sheet1:Sheet2!$B$2");
  EXPECT_EQ(TokensToFormulaText(again.Names[1]->Formula(), 0, 0, options), u"='C:\\x\\[Other.xls]Data'!$A$1");
  int32_t first = 0, last = 0;
  std::u16string file;
  bool external = false;
  ASSERT_TRUE(reloaded.GetExternSheetInfo(1, first, file, external, last));
  EXPECT_TRUE(external);
  // The file is kept as a plain path. The brackets around its name belong to the formula text and
  // are put back when it is printed.
  EXPECT_EQ(file, u"C:\\x\\Other.xls");
}

}  // namespace
}  // namespace Vexilo
