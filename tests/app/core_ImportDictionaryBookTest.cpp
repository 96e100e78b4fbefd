// The wizard's dictionary read by the older reading component from a workbook the engine wrote.
#include <gtest/gtest.h>

#include "AppDoubles.h"
#include "Core/cells/CellValue.h"
#include "Core/errors/ErrorCodes.h"
#include "TempFolder.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/legacy/XLSXAdapter.h"
#include "core/ImportDictionaryBook.h"
#include "core/TolgeWizard.h"

using namespace Tabrovik;
using namespace TabrovikTest;

namespace {

// Fills one sheet from rows of text, turning the 0-based indexes into the book's 1-based cells.
// The sheet must be made active before it is named, as naming acts on the active one. Empty
// strings are skipped, so those cells are never written. The sheet stays active afterwards, which
// SetUp relies on.
void WriteSheet(Vexilo::TXlsFile& book, int32_t sheet, const std::u16string& name,
                const std::vector<std::vector<std::u16string>>& rows) {
  book.SetActiveSheet(sheet);
  book.SetActiveSheetName(name);
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      if (!rows[r][c].empty())
        book.SetCellValueKeepFormat(int32_t(r + 1), int32_t(c + 1), Vexilo::TCellValue::CreateString(rows[r][c]));
}

class ImportDictionaryBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Vexilo::TXlsFile book(true);
    book.NewFile(3, 0);
    WriteSheet(book, 1, u"Muu", {{u"x"}});
    WriteSheet(book, 2, u"Kategooriad",
               {{u"Kategooria", u"Eesti", u"Inglise", u"Soome"}, {u" Toit ", u"Leib", u"Bread", u"Leipä"}});
    WriteSheet(book, 3, u"Kategoriseerimata", {{u"Eesti", u"Inglise"}, {u"Tere", u"Hello"}});
    // These three cells land on "Kategoriseerimata" because the last WriteSheet left it active;
    // moving them below SetActiveSheet(1) would put them on "Muu". The third column lies beyond
    // the two headers and widens the sheet to three.
    book.SetCellValueKeepFormat(3, 1, Vexilo::TCellValue::CreateNumber(7));
    book.SetCellValueKeepFormat(3, 2, Vexilo::TCellValue::CreateError(Vexilo::kErrorNA));
    book.SetCellValueKeepFormat(3, 3, Vexilo::TCellValue::CreateBoolean(false));
    book.SetActiveSheet(1);
    // Writing a placeholder first makes sure the folder exists before the workbook is saved into
    // it.
    temp_.Write("options/.keep", "");
    book.SaveFile(temp_.Text("options/Sõnastik.xls"), Vexilo::TFileFormats::Xls);
  }

  // The returned book takes ownership of its adapter. Being static, the function can also be
  // handed to the wizard as its factory.
  static std::unique_ptr<IDictionaryBook> NewBook() {
    return std::make_unique<TImportDictionaryBook>(std::make_unique<Vexilo::TXLSXAdapter>());
  }

  TTempFolder temp_;
};

}  // namespace

TEST_F(ImportDictionaryBookTest, SheetsAndCellTextsOfTheDictionary) {
  auto book = NewBook();
  book->OpenFile(temp_.Text("options/Sõnastik.xls"));
  ASSERT_EQ(book->SheetCount(), 3);
  book->SetActiveSheet(3);
  EXPECT_EQ(book->ActiveSheetName(), u"Kategoriseerimata");
  EXPECT_EQ(book->MaxRow(), 3);
  EXPECT_EQ(book->MaxCol(), 3);
  // Non-text cells come back as display text: the number 7 without decimals, the error as its code
  // and false as "False". Cell (1, 3) was never written and reads as empty instead of failing.
  const struct {
    int32_t row, col;
    const char16_t* text;
  } cells[] = {{2, 1, u"Tere"}, {2, 2, u"Hello"}, {3, 1, u"7"}, {3, 2, u"#N/A"}, {3, 3, u"False"}, {1, 3, u""}};
  for (const auto& c : cells) EXPECT_EQ(book->CellText(c.row, c.col), c.text) << c.row << "," << c.col;
  book->SetCellText(1, 3, u"Soome");  // an edit of the preview grid, in memory only
  EXPECT_EQ(book->CellText(1, 3), u"Soome");
}

TEST_F(ImportDictionaryBookTest, AMissingDictionaryLeavesTheBookClosed) {
  auto book = NewBook();
  // The folder itself exists, so it is the absent file that makes opening fail.
  EXPECT_THROW(book->OpenFile(temp_.Text("options/puudub.xlsx")), std::exception);
  EXPECT_THROW(book->SheetCount(), std::exception);  // closed: "There is no open file"
}

TEST_F(ImportDictionaryBookTest, TheWizardFindsLanguagesAndCategoriesThroughIt) {
  TTolge tolge;
  TolgeInit(tolge, temp_.Text("options"));
  tolge.TolgeteFail = u"Sõnastik.xls";
  TRecordingMessages messages;
  TTolgeWizard wizard(tolge, &NewBook, messages);
  wizard.Setup();
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(wizard.SheetTabs(), (std::vector<std::u16string>{u"Muu", u"Kategooriad", u"Kategoriseerimata"}));
  // "Kategooria" and "Eesti" are left out as headers, and "Inglise" appears once although two
  // sheets have it.
  EXPECT_EQ(wizard.Languages(), (std::vector<std::u16string>{u"Inglise", u"Soome"}));
  // The stored cell is " Toit ", so the surrounding spaces must be trimmed.
  EXPECT_EQ(wizard.Categories(), std::vector<std::u16string>{u"Toit"});
  EXPECT_EQ(wizard.PreviewSheet(), 2);
}
