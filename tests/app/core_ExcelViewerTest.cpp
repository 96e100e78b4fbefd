#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "AppDoubles.h"
#include "Core/base/Utf.h"
#include "TempFolder.h"
#include "core/CmdLine.h"
#include "core/ExcelViewer.h"
#include "core/PathText.h"

using namespace Tabrovik;
using namespace TabrovikTest;

class ExcelViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_.Write("options/.keep", "");
    temp_.Write("data/book.xlsx", "workbook bytes");
    temp_.Write("data/other.xls", "other bytes");
    temp_.Write("data/broken.xls", "not a workbook");
    files_[temp_.Text("data/book.xlsx")] = ThreeSheetBook();
    TFakeBookData other;
    other.sheets.resize(1);
    other.sheets[0].name = u"Muu";
    files_[temp_.Text("data/other.xls")] = other;
    temp_.Write("seaded.ini", "[ROOT]\nvigadekaust=" + temp_.Path().string() + "/errors\nexpimpkaust=" +
                                  temp_.Path().string() + "/exp\nsuvanditekaust=" + temp_.Path().string() +
                                  "/options\n[SYS]\ntempkaust=" + temp_.Path().string() + "/temp\n");
  }

  TExcelViewer& Viewer() {
    if (!viewer_)
      viewer_ = std::make_unique<TExcelViewer>(
          messages_,
          [this] {
            auto book = std::make_unique<TFakeWorkbook>(files_);
            lastBook_ = book.get();
            return book;
          },
          [this](TTolge& tolge) { return wizard_ ? wizard_(tolge) : false; });
    return *viewer_;
  }

  // Starts the viewer with the five arguments; the workbook argument names `workbook`.
  bool Start(const std::string& workbook = "data/none.xls") {
    std::u16string text = u"tabrovik Vimbrel " + QuoteCmdParam(temp_.Text(workbook)) + u" " +
                          QuoteCmdParam(temp_.Text("seaded.ini")) + u" /cmd/exp fifth";
    return Viewer().Start(TCommandLine(text, u"/opt/tabrovik/tabrovik"), u"/opt/tabrovik/tabrovik");
  }

  void WriteDictionary() { temp_.Write("options/Sõnastik.xlsx", "dictionary"); }

  TTempFolder temp_;
  TFakeFiles files_;
  TRecordingMessages messages_;
  TFakeWorkbook* lastBook_ = nullptr;
  std::function<bool(TTolge&)> wizard_;
  std::unique_ptr<TExcelViewer> viewer_;
};

TEST_F(ExcelViewerTest, FourArgumentsEndTheProgramAndFiveStartIt) {
  const struct {
    const char16_t* arguments;
    bool starts;
  } cases[] = {{u"caption book.xls ini exp", false}, {u"caption book.xls \"\" exp fifth", false}, {u"", false}};
  for (const auto& c : cases) {
    TRecordingMessages messages;
    TExcelViewer viewer(messages, nullptr, nullptr);
    EXPECT_EQ(viewer.Start(TCommandLine(u"tabrovik " + std::u16string(c.arguments), u"/p"), u"/p"), c.starts);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_FALSE(messages.shown[0].modal);
    EXPECT_EQ(messages.shown[0].title, u"Seadistuse viga!!");
    EXPECT_EQ(messages.shown[0].message, u"Viga");
    EXPECT_EQ(messages.shown[0].type, TMessageType::msgError);
    EXPECT_EQ(messages.shown[0].intensity, TMessageIntensity::msgHigh);
  }
  EXPECT_TRUE(Start());
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_EQ(Viewer().Seaded().MainformCaption, u"Vimbrel");
  EXPECT_EQ(Viewer().Seaded().AppPath, u"/opt/tabrovik/");
  EXPECT_EQ(Viewer().Seaded().expImpKaust, temp_.Text("exp"));
  EXPECT_FALSE(Viewer().Loaded());  // the named workbook does not exist: skipped without a message
}

TEST_F(ExcelViewerTest, RibbonStatesFollowTheDictionaryAndTheWorkbook) {
  ASSERT_TRUE(Start());
  EXPECT_FALSE(Viewer().SonastikEnabled());
  EXPECT_FALSE(Viewer().TolgeEnabled());
  ASSERT_TRUE(Viewer().OpenExcelFile(temp_.Text("data/book.xlsx")));
  EXPECT_FALSE(Viewer().TolgeEnabled());  // no dictionary, no translation

  WriteDictionary();
  viewer_.reset();
  ASSERT_TRUE(Start());
  EXPECT_TRUE(Viewer().SonastikEnabled());
  EXPECT_FALSE(Viewer().TolgeEnabled());
  ASSERT_TRUE(Viewer().OpenExcelFile(temp_.Text("data/book.xlsx")));
  EXPECT_TRUE(Viewer().TolgeEnabled());
}

TEST_F(ExcelViewerTest, TheWorkbookOnTheCommandLineOpensOnItsActiveSheet) {
  ASSERT_TRUE(Start("data/book.xlsx"));
  ASSERT_TRUE(Viewer().Loaded());
  EXPECT_EQ(Viewer().ExcelFile(), temp_.Text("data/book.xlsx"));
  EXPECT_EQ(Viewer().SheetNames(), (std::vector<std::u16string>{u"Esimene", u"Teine", u"Kolmas"}));
  EXPECT_EQ(Viewer().SelectedTab(), 2);
  const TSheetView& sheet = Viewer().Sheet();
  EXPECT_EQ(sheet.GridRowCount(), 4);
  EXPECT_EQ(sheet.GridColCount(), 5);
  EXPECT_EQ(Viewer().CellText(1, 2), u"50%");
  EXPECT_EQ(Viewer().CellText(3, 4), u"x");
  EXPECT_EQ(Viewer().CellText(2, 2), u"");  // not stored: the workbook is not asked
}

TEST_F(ExcelViewerTest, ClickingATabShowsThatSheetAndAnIndexBeyondShowsTheFirst) {
  ASSERT_TRUE(Start("data/book.xlsx"));
  Viewer().TabsClick(1);
  EXPECT_EQ(lastBook_->GetActiveSheet(), 2);
  EXPECT_EQ(Viewer().Sheet().GridRowCount(), 1);  // an empty sheet: one cell, nothing fixed
  EXPECT_EQ(Viewer().Sheet().GridColCount(), 1);
  EXPECT_FALSE(Viewer().Sheet().FixedRow());
  EXPECT_FALSE(Viewer().Sheet().FixedCol());
  Viewer().TabsClick(7);
  EXPECT_EQ(lastBook_->GetActiveSheet(), 1);
  EXPECT_EQ(Viewer().CellText(1, 1), u"a");
  EXPECT_TRUE(Viewer().Sheet().FixedRow());
}

TEST_F(ExcelViewerTest, OnlyStoredCellsAreFormattedAndOnlyWhenAsked) {
  TFakeBookData wide;
  wide.sheets.resize(1);
  wide.sheets[0].name = u"Lai";
  wide.sheets[0].Set(1, 1, u"a").Set(200, 300, u"b").Set(200, 2, u"c");
  files_[temp_.Text("data/other.xls")] = wide;
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Viewer().OpenExcelFile(temp_.Text("data/other.xls")));
  EXPECT_EQ(lastBook_->displayTextCalls, 0);
  EXPECT_EQ(Viewer().Sheet().StoredCellCount(), 3);
  EXPECT_TRUE(Viewer().Sheet().IsStored(200, 2));
  EXPECT_FALSE(Viewer().Sheet().IsStored(200, 3));
  EXPECT_EQ(Viewer().CellText(200, 300), u"b");
  EXPECT_EQ(Viewer().CellText(100, 100), u"");
  EXPECT_EQ(lastBook_->displayTextCalls, 1);
}

TEST(SheetViewScale, RowHeightsAndColumnWidthsInPixels) {
  const struct {
    int32_t twips;
    int32_t pixels;
  } rows[] = {{255, 17}, {300, 20}, {0, 0}, {15, 1}, {8192, 552}};
  for (const auto& c : rows) EXPECT_EQ(RowHeightToPixels(c.twips, 1.0), c.pixels) << c.twips;
  EXPECT_EQ(RowHeightToPixels(300, 2.0), 10);

  const struct {
    int32_t width;
    bool formulas;
    int32_t pixels;
  } cols[] = {{2340, false, 64}, {2048, false, 56}, {2048, true, 112}, {0, false, 0},
              {128, false, 4}, {384, false, 10}};  // 3.5 and 10.5 round to even
  for (const auto& c : cols) EXPECT_EQ(ColWidthToPixels(c.width, 7.0, c.formulas), c.pixels) << c.width;
}

TEST_F(ExcelViewerTest, SheetSizesComeFromTheWorkbook) {
  TFakeBookData sized;
  sized.sheets.resize(1);
  sized.sheets[0].name = u"S";
  sized.sheets[0].Set(2, 2, u"x");
  sized.sheets[0].rowHeights = {{1, 300}};
  sized.sheets[0].colWidths = {{2, 2048}};
  files_[temp_.Text("data/other.xls")] = sized;
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Viewer().OpenExcelFile(temp_.Text("data/other.xls")));
  const TSheetView& sheet = Viewer().Sheet();
  EXPECT_EQ(sheet.RowHeightPx(1), 20);
  EXPECT_EQ(sheet.RowHeightPx(2), 17);
  EXPECT_EQ(sheet.ColWidthPx(1), 64);
  EXPECT_EQ(sheet.ColWidthPx(2), 56);
}

TEST_F(ExcelViewerTest, HiddenRowsAndColumnsAndMergedBlocksComeFromTheWorkbook) {
  TFakeBookData book;
  book.sheets.resize(1);
  book.sheets[0].name = u"S";
  book.sheets[0].Set(4, 5, u"x");
  book.sheets[0].hiddenRows = {2};
  book.sheets[0].hiddenCols = {3, 5};
  book.sheets[0].merged = {
      {1, 1, 2, 3},   // shown as it is
      {3, 4, 9, 9},   // reaches past the last row and column: cut to row 4, column 5
      {6, 1, 7, 2},   // below the last stored row: nothing to show
      {2, 2, 2, 2},   // a single cell
  };
  files_[temp_.Text("data/other.xls")] = book;
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Viewer().OpenExcelFile(temp_.Text("data/other.xls")));
  const TSheetView& sheet = Viewer().Sheet();
  const bool rows[] = {false, true, false, false};
  for (int32_t row = 1; row <= 4; ++row) EXPECT_EQ(sheet.RowHidden(row), rows[row - 1]) << row;
  const bool cols[] = {false, false, true, false, true};
  for (int32_t col = 1; col <= 5; ++col) EXPECT_EQ(sheet.ColHidden(col), cols[col - 1]) << col;
  EXPECT_EQ(sheet.Merged(), (std::vector<TCellBlock>{{1, 1, 2, 3}, {3, 4, 4, 5}}));
}

TEST_F(ExcelViewerTest, AFailedOpenKeepsTheShownWorkbook) {
  ASSERT_TRUE(Start("data/book.xlsx"));
  TFakeWorkbook* shown = lastBook_;
  TFakeBookData damaged = ThreeSheetBook();
  damaged.failOnRead = true;  // opens, then fails while its sheets are read
  files_[temp_.Text("data/other.xls")] = damaged;
  for (const char* name : {"data/broken.xls", "data/other.xls"}) {
    EXPECT_FALSE(Viewer().OpenExcelFile(temp_.Text(name)));
    ASSERT_FALSE(messages_.shown.empty());
    EXPECT_EQ(messages_.shown.back().title, u"Arusaamatu fail");
    EXPECT_EQ(messages_.shown.back().message,
              u"Fail " + temp_.Text(name) + u" ei ole Exceli fail või on vales formaadis!");
    EXPECT_EQ(messages_.shown.back().intensity, TMessageIntensity::msgLow);
  }
  // The shown workbook, its name (where a translation would be saved), tabs and sheet stay.
  EXPECT_EQ(Viewer().ExcelFile(), temp_.Text("data/book.xlsx"));
  EXPECT_EQ(Viewer().SheetNames().size(), 3u);
  EXPECT_EQ(Viewer().CellText(1, 2), u"50%");
  EXPECT_EQ(shown->openedFrom, temp_.Text("data/book.xlsx"));
}

// An error of the program's own met while a file is read (a failed assertion, an index out of
// range) is no damaged file: the open does not call the file "not an Excel file" but lets the error
// go on to the exception report with its class and message; the shown workbook stays.
TEST_F(ExcelViewerTest, AnInternalErrorAtTheOpenGoesToTheExceptionReport) {
  ASSERT_TRUE(Start("data/book.xlsx"));
  const struct {
    const char* Name;
    std::function<void()> Raise;
  } cases[] = {
      {"data/range.xls", [] { throw Vexilo::ERangeError(u"Index out of bounds"); }},
      {"data/assert.xls", [] { throw Vexilo::EAssertionFailed(u"Assertion failed"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TFakeBookData failing = ThreeSheetBook();
    failing.onOpen = c.Raise;
    files_[temp_.Text(c.Name)] = failing;
    messages_.shown.clear();
    EXPECT_THROW(Viewer().OpenExcelFile(temp_.Text(c.Name)), Vexilo::EPlatformError);
    EXPECT_TRUE(messages_.shown.empty());
    EXPECT_EQ(Viewer().ExcelFile(), temp_.Text("data/book.xlsx"));
  }
}

TEST_F(ExcelViewerTest, WithNoWorkbookReaderAnOpenIsReported) {
  TExcelViewer viewer(messages_, [] { return std::unique_ptr<IWorkbook>(); }, nullptr);
  EXPECT_FALSE(viewer.OpenExcelFile(temp_.Text("data/book.xlsx")));
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].title, u"Arusaamatu fail");
  EXPECT_FALSE(viewer.Loaded());
}

TEST_F(ExcelViewerTest, OpenCommandAsksForAFileAndReportsAMissingOne) {
  ASSERT_TRUE(Start());
  Viewer().OpenCommand();  // cancelled
  ASSERT_EQ(messages_.dialogs.size(), 1u);
  EXPECT_EQ(messages_.dialogs[0], (std::vector<std::u16string>{u"Vali Exceli fail", u"Exceli failid|*.xls *.xlsx", u"xls"}));
  EXPECT_TRUE(messages_.shown.empty());

  messages_.chosenFile = std::make_unique<std::u16string>(temp_.Text("data/<missing>.xls"));
  Viewer().OpenCommand();
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_TRUE(messages_.shown[0].modal);
  EXPECT_EQ(messages_.shown[0].title, u"Exceli faili avamine");
  // The file name is escaped; the program's own text stays as it is.
  EXPECT_EQ(messages_.shown[0].message, u"Faili " + temp_.Text("data/&lt;missing&gt;.xls") + u" ei leitud!");
  EXPECT_EQ(messages_.shown[0].intensity, TMessageIntensity::msgHigh);

  messages_.chosenFile = std::make_unique<std::u16string>(temp_.Text("data/other.xls"));
  Viewer().OpenCommand();
  EXPECT_TRUE(Viewer().Loaded());
  EXPECT_EQ(Viewer().SheetNames(), std::vector<std::u16string>{u"Muu"});
}

// A folder where a workbook is expected, on the command line or chosen in "Ava", is told as a file
// that cannot be read, not skipped or called missing.
TEST_F(ExcelViewerTest, AFolderInsteadOfAWorkbookGetsTheViewersMessage) {
  std::filesystem::create_directories(temp_.Path() / "data" / "kaust.xlsx");
  const std::u16string expected = u"Faili " + temp_.Text("data/kaust.xlsx") + u" ei saa lugeda!";
  ASSERT_TRUE(Start("data/kaust.xlsx"));
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].title, u"Exceli faili avamine");
  EXPECT_EQ(messages_.shown[0].message, expected);
  EXPECT_FALSE(Viewer().Loaded());

  messages_.chosenFile = std::make_unique<std::u16string>(temp_.Text("data/kaust.xlsx"));
  Viewer().OpenCommand();
  ASSERT_EQ(messages_.shown.size(), 2u);
  EXPECT_EQ(messages_.shown[1].message, expected);
  EXPECT_FALSE(Viewer().Loaded());
}

// While a workbook is read (on another thread, as the window does it) the viewer is busy: the
// commands that would read or replace the shown workbook do nothing, and the sheet shown stays; the
// result read there is shown once it is handed back, an error told only then.
TEST_F(ExcelViewerTest, WhileAWorkbookIsReadTheCommandsWaitAndTheShownSheetStays) {
  WriteDictionary();
  std::function<TExcelViewer::TLoadedWorkbook()> pendingRead;
  std::function<void(TExcelViewer::TLoadedWorkbook)> pendingDone;
  Viewer().SetLoadRunner([&](auto read, auto done) {
    pendingRead = std::move(read);
    pendingDone = std::move(done);
  });
  auto finish = [&] {
    TExcelViewer::TLoadedWorkbook loaded;
    std::thread reader([&] { loaded = pendingRead(); });
    reader.join();
    auto done = std::move(pendingDone);
    pendingRead = nullptr;
    done(std::move(loaded));
  };
  ASSERT_TRUE(Start("data/book.xlsx"));
  ASSERT_TRUE(pendingRead);
  EXPECT_TRUE(Viewer().Busy());
  EXPECT_EQ(Viewer().LoadingFile(), temp_.Text("data/book.xlsx"));
  EXPECT_FALSE(Viewer().AvaEnabled());
  EXPECT_FALSE(Viewer().Loaded());
  finish();
  EXPECT_FALSE(Viewer().Busy());
  EXPECT_TRUE(Viewer().AvaEnabled());
  EXPECT_TRUE(Viewer().TolgeEnabled());
  EXPECT_EQ(Viewer().SheetNames().size(), 3u);
  EXPECT_EQ(Viewer().CellText(1, 2), u"50%");

  // Another workbook is being read: nothing else starts, and the shown sheet stays as it is.
  messages_.chosenFile = std::make_unique<std::u16string>(temp_.Text("data/broken.xls"));
  Viewer().OpenCommand();
  ASSERT_TRUE(Viewer().Busy());
  int wizardRuns = 0;
  wizard_ = [&](TTolge&) {
    ++wizardRuns;
    return false;
  };
  EXPECT_FALSE(Viewer().TolgeEnabled());
  Viewer().TranslateCommand();
  Viewer().OpenCommand();
  Viewer().TabsClick(0);
  EXPECT_EQ(wizardRuns, 0);
  EXPECT_EQ(messages_.dialogs.size(), 1u);
  EXPECT_EQ(Viewer().SelectedTab(), 2);
  EXPECT_EQ(Viewer().CellText(1, 2), u"50%");
  EXPECT_TRUE(messages_.shown.empty());
  finish();  // the file was no workbook: told now, the shown workbook stays
  EXPECT_FALSE(Viewer().Busy());
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].title, u"Arusaamatu fail");
  EXPECT_EQ(Viewer().ExcelFile(), temp_.Text("data/book.xlsx"));
  Viewer().TranslateCommand();
  EXPECT_EQ(wizardRuns, 1);
}

TEST_F(ExcelViewerTest, DictionaryCommandOpensTheDictionary) {
  ASSERT_TRUE(Start());
  Viewer().DictionaryCommand();
  EXPECT_EQ(messages_.opened, std::vector<std::u16string>{temp_.Text("options/Sõnastik.xlsx")});
}

class TranslateCommandTest : public ExcelViewerTest {
 protected:
  void SetUp() override {
    ExcelViewerTest::SetUp();
    TFakeBookData book;
    book.sheets.resize(1);
    book.sheets[0].name = u"Andmed";
    // Row 1 stores cells in columns B and D only; column B holds texts and a number.
    book.sheets[0].Set(1, 2, u"Nimi").Set(1, 4, u"Kogus");
    book.sheets[0].Set(2, 2, u"Tere").Set(3, 2, u"0.5", u"50%").Set(5, 2, u"Õun");
    book.sheets[0].Set(4, 4, u"12");
    files_[temp_.Text("data/book.xlsx")] = book;
    WriteDictionary();
    ASSERT_TRUE(Start("data/book.xlsx"));
  }

  std::u16string Target() const { return temp_.Text("exp/Tõlked/book.xlsx"); }
};

TEST_F(TranslateCommandTest, OffersTheColumnsThatRowOneStores) {
  std::vector<std::u16string> offered;
  wizard_ = [&](TTolge& tolge) {
    offered = tolge.Fieldnames;
    EXPECT_EQ(tolge.TolgitavadVeerud, tolge.Fieldnames);
    EXPECT_EQ(TolgeDictionaryPath(tolge), temp_.Text("options/Sõnastik.xlsx"));
    return false;
  };
  Viewer().TranslateCommand();
  EXPECT_EQ(offered, (std::vector<std::u16string>{u"B", u"D"}));
  EXPECT_TRUE(DirectoryExists(temp_.Text("exp/Tõlked")));
  EXPECT_TRUE(lastBook_->savedAs.empty());  // closed without OK: nothing saved
  EXPECT_EQ(Viewer().ExcelFile(), temp_.Text("data/book.xlsx"));
}

TEST_F(TranslateCommandTest, LoadsPlainTextsAndWritesTranslationsBack) {
  const std::u16string longText(1000, u'ž');
  wizard_ = [&](TTolge& tolge) {
    TVastavus rows;
    tolge.TolgeLoad(u"B", rows);
    EXPECT_EQ(rows.size(), 4u);  // row 4 has no text in column B
    EXPECT_EQ(rows[0].ID, 1);
    EXPECT_EQ(rows[1].Eestikeeles, u"Tere");
    EXPECT_EQ(rows[2].Eestikeeles, u"0.5");  // the value, not its formatted text
    EXPECT_EQ(rows[3].ID, 5);
    EXPECT_EQ(rows[3].Eestikeeles, u"Õun");
    rows[1].Voorkeeles = u"Hello";
    rows[3].Voorkeeles = longText;  // full Unicode of any length survives
    rows.push_back({9, u"never loaded", u"x"});
    int32_t asendatud = 0;
    int32_t asendamata = 0;
    tolge.TolgeSave(u"B", rows, asendatud, asendamata);
    EXPECT_EQ(asendatud, 2);
    EXPECT_EQ(asendamata, 3);  // two without a translation, one row the load never handed over
    return true;
  };
  Viewer().TranslateCommand();
  EXPECT_EQ(lastBook_->GetCellValueText(2, 2), u"Hello");
  EXPECT_EQ(lastBook_->GetCellValueText(5, 2), longText);
  EXPECT_EQ(lastBook_->GetCellValueText(3, 2), u"0.5");  // empty translation: the cell keeps its value
  EXPECT_EQ(lastBook_->GetCellValueText(9, 2), u"");
  EXPECT_EQ(lastBook_->savedAs, std::vector<std::u16string>{Target()});
  EXPECT_EQ(messages_.opened, std::vector<std::u16string>{Target()});
  EXPECT_EQ(Viewer().ExcelFile(), Target());
}

TEST_F(TranslateCommandTest, ASecondTranslationReplacesTheFirstCopy) {
  wizard_ = [](TTolge&) { return true; };
  lastBook_->saveError = [](const std::u16string& name) {
    if (FileExists(name)) throw ECreateFileError(u"exists");
    std::ofstream(PathFromText(name)) << "saved";
  };
  Viewer().TranslateCommand();
  Viewer().TranslateCommand();
  EXPECT_EQ(lastBook_->savedAs, (std::vector<std::u16string>{Target(), Target()}));
  EXPECT_TRUE(messages_.shown.empty());
}

// What a translated copy left out of its file reaches the viewer's log (the exception log of the error
// folder) under the copy's name; a copy that kept everything writes nothing there.
TEST_F(TranslateCommandTest, WhatACopyLeftOutIsWrittenToTheLogWithTheCopysName) {
  wizard_ = [](TTolge&) { return true; };
  const std::filesystem::path log = temp_.Path() / "errors" / "xls_vead.txt";
  Viewer().TranslateCommand();
  EXPECT_FALSE(std::filesystem::exists(log));
  lastBook_->saveLosses = {u"Sheet1: 2 charts were left out", u"Sheet2!A1: the text was cut to 255 characters"};
  Viewer().TranslateCommand();
  std::ifstream in(log, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, "Koopiast " + Vexilo::ToUtf8(Target()) +
                         " jäi välja:\n  Sheet1: 2 charts were left out\n"
                         "  Sheet2!A1: the text was cut to 255 characters\n");
  EXPECT_EQ(messages_.opened, (std::vector<std::u16string>{Target(), Target()}));
}

// The wizard asks the workbook what a translation's cell will hold (a table's header may take another name) and,
// once step 5 handed the translations over, what the copy will leave out: a save of the copy's file with those
// translations tried before the wizard closes, which neither writes a file nor changes the shown workbook.
TEST_F(TranslateCommandTest, TheWizardIsToldWhatTheCellsHoldAndWhatTheCopyLeavesOut) {
  lastBook_->heldSuffix[{2, 2}] = u"2";
  lastBook_->saveLosses = {u"Leht \"Andmed\", Tabel1 (B1:B5): the table was left out"};
  std::u16string held, heldElsewhere;
  std::vector<std::u16string> leftOut;
  wizard_ = [&](TTolge& tolge) {
    held = tolge.TolgeHeld(u"B", 2, u"Hello");
    heldElsewhere = tolge.TolgeHeld(u"B", 3, u"Hello");
    TVastavus rows;
    tolge.TolgeLoad(u"B", rows);
    rows[1].Voorkeeles = held;
    int32_t asendatud = 0;
    int32_t asendamata = 0;
    tolge.TolgeSave(u"B", rows, asendatud, asendamata);
    leftOut = tolge.TolgeLeftOut();
    EXPECT_TRUE(lastBook_->savedAs.empty());
    EXPECT_EQ(lastBook_->GetCellValueText(2, 2), u"Tere");
    return true;
  };
  Viewer().TranslateCommand();
  EXPECT_EQ(held, u"Hello2");
  EXPECT_EQ(heldElsewhere, u"Hello");
  ASSERT_EQ(lastBook_->triedSaves.size(), 1u);
  EXPECT_EQ(lastBook_->triedSaves[0].first, Target());
  EXPECT_EQ(lastBook_->triedSaves[0].second, (TCellTexts{{{2, 2}, u"Hello2"}}));
  EXPECT_EQ(leftOut, lastBook_->saveLosses);
  EXPECT_EQ(lastBook_->savedAs, std::vector<std::u16string>{Target()});
  EXPECT_EQ(lastBook_->GetCellValueText(2, 2), u"Hello2");
}

TEST_F(TranslateCommandTest, ASaveThatCannotCreateTheFileIsReported) {
  wizard_ = [](TTolge&) { return true; };
  lastBook_->saveError = [](const std::u16string&) { throw ECreateFileError(u"denied"); };
  Viewer().TranslateCommand();
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].title, u"Faili salvestamine ebaõnnestus!");
  EXPECT_EQ(messages_.shown[0].message, u"Faili " + Target() + u" võis olla avatud");
  EXPECT_EQ(messages_.shown[0].intensity, TMessageIntensity::msgMedium);
  EXPECT_TRUE(messages_.opened.empty());
  EXPECT_EQ(Viewer().ExcelFile(), Target());
}

TEST_F(TranslateCommandTest, OtherSaveFailuresLeaveTheCommand) {
  wizard_ = [](TTolge&) { return true; };
  lastBook_->saveError = [](const std::u16string&) { throw Vexilo::EVexiloException(u"write failed"); };
  EXPECT_THROW(Viewer().TranslateCommand(), Vexilo::EVexiloException);
  EXPECT_TRUE(messages_.opened.empty());
  EXPECT_EQ(Viewer().ExcelFile(), temp_.Text("data/book.xlsx"));
}

TEST_F(TranslateCommandTest, ACopyThatCannotBeDeletedIsNotSaved) {
  wizard_ = [](TTolge&) { return true; };
  // A folder with contents in the copy's place cannot be deleted.
  std::filesystem::create_directories(PathFromText(Target()) / "inside");
  temp_.Write("exp/Tõlked/book.xlsx/inside/f", "x");
  Viewer().TranslateCommand();
  EXPECT_TRUE(lastBook_->savedAs.empty());
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].title, u"Faili kustutamine ebaõnnestus!");
  EXPECT_EQ(messages_.shown[0].message, u"Faili " + Target() + u" võis olla avatud");
  EXPECT_EQ(messages_.shown[0].intensity, TMessageIntensity::msgMedium);
  EXPECT_EQ(Viewer().ExcelFile(), temp_.Text("data/book.xlsx"));
}

// What the wizard wrote reaches the workbook only when it closes with OK; closed otherwise, the
// shown workbook is as it was and the next translation starts from the original texts.
TEST_F(TranslateCommandTest, OnlyAWizardClosedWithOkChangesTheWorkbook) {
  const struct {
    bool accepted;
    const char16_t* cellAfter;
    size_t saved;
  } cases[] = {{false, u"Tere", 0}, {true, u"Hello", 1}};
  for (const auto& c : cases) {
    std::u16string loadedFirst;
    wizard_ = [&](TTolge& tolge) {
      TVastavus rows;
      tolge.TolgeLoad(u"B", rows);
      loadedFirst = rows.at(1).Eestikeeles;
      rows[1].Voorkeeles = u"Hello";
      int32_t asendatud = 0;
      int32_t asendamata = 0;
      tolge.TolgeSave(u"B", rows, asendatud, asendamata);
      EXPECT_EQ(asendatud, 1);
      return c.accepted;
    };
    Viewer().TranslateCommand();
    EXPECT_EQ(loadedFirst, u"Tere") << c.accepted;
    EXPECT_EQ(lastBook_->GetCellValueText(2, 2), c.cellAfter) << c.accepted;
    EXPECT_EQ(lastBook_->savedAs.size(), c.saved) << c.accepted;
  }
}

TEST_F(TranslateCommandTest, AnExportFolderThatCannotBeWrittenIsNamedBeforeTranslating) {
  temp_.Write("blocked", "a file where the export folder should be");
  temp_.Write("seaded.ini", "[ROOT]\nexpimpkaust=" + temp_.Path().string() + "/blocked/exp\nsuvanditekaust=" +
                                temp_.Path().string() + "/options\n[SYS]\ntempkaust=" + temp_.Path().string() +
                                "/temp\n");
  viewer_.reset();
  ASSERT_TRUE(Start("data/book.xlsx"));
  bool wizardRan = false;
  wizard_ = [&](TTolge&) { return wizardRan = true; };
  Viewer().TranslateCommand();
  EXPECT_FALSE(wizardRan);
  EXPECT_TRUE(lastBook_->savedAs.empty());
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].title, u"Faili salvestamine ebaõnnestus!");
  EXPECT_EQ(messages_.shown[0].message, u"Kausta " + temp_.Text("blocked/exp/Tõlked/") + u" ei saa faile salvestada");
  EXPECT_EQ(messages_.shown[0].type, TMessageType::msgError);
  EXPECT_EQ(messages_.shown[0].intensity, TMessageIntensity::msgMedium);
}
