#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "AppDoubles.h"
#include "core/TolgeWizard.h"

using namespace Tabrovik;
using namespace TabrovikTest;

namespace {

const std::u16string kDictionary = u"/options/Sõnastik.xlsx";

std::vector<TFakeDictSheet> ConventionalDictionary() {
  return {
      {u"Muu", {{u"x"}}},
      {u"Kategooriad",
       {{u"Kategooria", u"Eesti", u"Inglise", u"Saksa"},
        {u" Toit ", u"Leib", u"Bread", u"Brot"},
        {u"Jook", u"Vesi", u"Water", u"Wasser"},
        {u"toit", u"Vesi", u"Water (food)", u"Wasser (Essen)"}}},
      {u"Kategoriseerimata",
       {{u"Eesti", u"Inglise", u"Saksa"},
        {u"TERE", u"Hello", u"Hallo"},
        {u"Tere", u"Hi", u"Servus"},
        {u"Leib", u"Bread", u"Brot"},
        {u"Vesi", u"Water", u"Wasser"}}},
  };
}

}  // namespace

class TolgeWizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files_[kDictionary] = ConventionalDictionary();
    TolgeInit(tolge_, u"/options");
    TolgeAddColumn(tolge_, u"B", u"B");
    TolgeAddColumn(tolge_, u"D", u"D");
    tolge_.TolgeLoad = [this](const std::u16string& field, TVastavus& rows) {
      loadedField_ = field;
      rows = columnTexts_;
    };
    tolge_.TolgeSave = [this](const std::u16string& field, const TVastavus& rows, int32_t& done, int32_t& left) {
      savedField_ = field;
      saved_ = rows;
      for (const auto& row : rows) ++(row.Voorkeeles.empty() ? left : done);
    };
  }

  TTolgeWizard& Wizard() {
    if (!wizard_) {
      wizard_ = std::make_unique<TTolgeWizard>(
          tolge_, [this] { return std::make_unique<TFakeDictionary>(files_); }, messages_);
      wizard_->Setup();
    }
    return *wizard_;
  }

  // Goes to the preview with a column chosen; the step shown afterwards.
  int32_t Preview(int32_t column = 0) {
    Wizard().SelectColumn(column);
    return Wizard().StepClick(3);
  }

  std::u16string LastTitle() const { return messages_.shown.empty() ? u"" : messages_.shown.back().title; }

  TFakeDictFiles files_;
  TTolge tolge_;
  TVastavus columnTexts_ = {{2, u"Tere", {}}, {3, u"leib", {}}, {4, u"Kivi", {}}, {6, u"Õun", {}}};
  TRecordingMessages messages_;
  std::unique_ptr<TTolgeWizard> wizard_;
  std::u16string loadedField_;
  std::u16string savedField_;
  TVastavus saved_;
};

TEST_F(TolgeWizardTest, LoadsLanguagesCategoriesAndSheetsOfTheDictionary) {
  EXPECT_EQ(Wizard().FileName(), kDictionary);
  EXPECT_EQ(Wizard().CurrentStep(), 0);
  EXPECT_EQ(Wizard().Page(), TTolgeWizard::TPage::Fail);
  EXPECT_EQ(Wizard().SheetTabs(), (std::vector<std::u16string>{u"Muu", u"Kategooriad", u"Kategoriseerimata"}));
  EXPECT_EQ(Wizard().KatIdx(), 2);
  EXPECT_EQ(Wizard().KatmataIdx(), 3);
  EXPECT_EQ(Wizard().PreviewSheet(), 2);
  EXPECT_EQ(Wizard().Languages(), (std::vector<std::u16string>{u"Inglise", u"Saksa"}));
  EXPECT_EQ(Wizard().SelectedLanguage(), 0);
  // Categories are told apart without case, in the order met, as written first, without blanks.
  EXPECT_EQ(Wizard().Categories(), (std::vector<std::u16string>{u"Toit", u"Jook"}));
  EXPECT_EQ(Wizard().SelectedCategory(), -1);
  EXPECT_EQ(Wizard().SelectedColumn(), -1);  // two columns: none chosen for the user
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(TolgeWizardTest, ALoneColumnIsChosenAndTheJobsCategoryIsSelected) {
  TolgeFree(tolge_);
  TolgeAddColumn(tolge_, u"C", u"C");
  tolge_.Kategooria = u"JOOK";
  tolge_.Kategooriatega = true;
  EXPECT_EQ(Wizard().SelectedColumn(), 0);
  EXPECT_EQ(Wizard().SelectedCategory(), 1);
  EXPECT_TRUE(Wizard().Kategooriaga());
  EXPECT_TRUE(Wizard().CategoryChoiceEnabled());
}

TEST_F(TolgeWizardTest, StepChecksSendTheUserBack) {
  files_[u"/other.xlsx"] = {{u"Kategooriad", {{u"K", u"E", u"Inglise"}}}};  // no "Kategoriseerimata"
  const struct {
    const char16_t* file;
    int32_t column;
    int32_t clicked;
    int32_t shown;
    const char16_t* title;
  } cases[] = {
      {u"", -1, 2, 0, u"Tõlgete fail on valimata"},
      {u"", 0, 4, 0, u"Tõlgete fail on valimata"},
      {u"/other.xlsx", 0, 3, 0, u"Tõlgete fail on vale struktuuriga"},
      {u"/options/Sõnastik.xlsx", -1, 3, 2, u"Tõlgitav veerg on valimata"},
      {u"/options/Sõnastik.xlsx", -1, 4, 2, u"Tõlgitav veerg on valimata"},
      {u"/options/Sõnastik.xlsx", -1, 1, 1, u""},
      {u"/options/Sõnastik.xlsx", -1, 2, 2, u""},
      {u"/options/Sõnastik.xlsx", 1, 3, 3, u""},
  };
  for (const auto& c : cases) {
    wizard_.reset();
    messages_.shown.clear();
    Wizard().SetFileName(c.file);
    Wizard().SelectColumn(c.column);
    EXPECT_EQ(Wizard().StepClick(c.clicked), c.shown) << c.clicked;
    EXPECT_EQ(Wizard().CurrentStep(), c.shown);
    EXPECT_EQ(static_cast<int32_t>(Wizard().Page()), c.shown);
    EXPECT_EQ(LastTitle(), c.title) << c.clicked;
    if (!messages_.shown.empty()) {
      EXPECT_EQ(messages_.shown.back().intensity, TMessageIntensity::msgLow);
    }
  }
}

TEST_F(TolgeWizardTest, StructureMessagesNameWhatIsMissing) {
  Wizard().SetFileName(u"");
  Wizard().StepClick(2);
  EXPECT_EQ(messages_.shown.back().message, u"Vali Exceli fail eesti- ja võõrkeelsete vastavustega!");
  files_[u"/other.xlsx"] = {{u"Kategoriseerimata", {{u"E", u"Inglise"}}}};
  Wizard().SetFileName(u"/other.xlsx");  // no "Kategooriad": no failure while loading
  EXPECT_EQ(Wizard().PreviewSheet(), 1);
  Wizard().StepClick(2);
  EXPECT_EQ(messages_.shown.back().message,
            u"Valitud Exceli fail peab sisaldama töölehti Kategooriad ja Kategoriseerimata !");
}

TEST_F(TolgeWizardTest, LoadingAnotherDictionaryForgetsTheSheetsOfTheFirst) {
  EXPECT_EQ(Wizard().KatIdx(), 2);
  files_[u"/plain.xlsx"] = {{u"Leht1", {{u"a"}}}};
  Wizard().SetFileName(u"/plain.xlsx");
  EXPECT_EQ(Wizard().KatIdx(), -1);
  EXPECT_EQ(Wizard().KatmataIdx(), -1);
  EXPECT_TRUE(Wizard().Languages().empty());
  Wizard().SelectColumn(0);
  EXPECT_EQ(Wizard().StepClick(3), 0);
  EXPECT_EQ(LastTitle(), u"Tõlgete fail on vale struktuuriga");
}

TEST_F(TolgeWizardTest, AnUnreadableDictionaryIsReported) {
  Wizard().SetFileName(u"/missing <1>.xlsx");
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].title, u"Arusaamatu fail");
  EXPECT_EQ(messages_.shown[0].message, u"Fail /missing &lt;1&gt;.xlsx ei ole Exceli fail või on vales formaadis!");
  EXPECT_EQ(Wizard().Book(), nullptr);
  EXPECT_EQ(Wizard().KatIdx(), -1);
  EXPECT_TRUE(Wizard().SheetTabs().empty());
}

TEST_F(TolgeWizardTest, PreviewMatchesWithoutCaseAndTheFirstRowWins) {
  ASSERT_EQ(Preview(1), 3);
  EXPECT_EQ(loadedField_, u"D");
  EXPECT_EQ(Wizard().Page(), TTolgeWizard::TPage::Eelvaade);
  const TVastavus& rows = Wizard().Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].Voorkeeles, u"Hello");  // "Tere" matches "TERE", the first of the two rows
  EXPECT_EQ(rows[1].Voorkeeles, u"Bread");
  EXPECT_EQ(rows[2].Voorkeeles, u"");
  EXPECT_EQ(Wizard().Untranslated(), (std::vector<std::u16string>{u"Kivi", u"Õun"}));
  EXPECT_TRUE(Wizard().CopyButtonVisible());
  EXPECT_EQ(Wizard().UntranslatedText(), u"Kivi\r\nÕun");
  EXPECT_EQ(Wizard().InfoLines(),
            (std::vector<std::u16string>{u"Vasted võetakse töölehelt Kategoriseerimata",
                                         u"Eestikeelsed vasted võetakse veerust A",
                                         u"Võõrkeelsed vasted võetakse veerust B"}));
  EXPECT_EQ(Wizard().PreviewSheet(), 3);
}

TEST_F(TolgeWizardTest, AllMatchedLeavesTheCopyButtonHidden) {
  columnTexts_ = {{2, u"vesi", {}}};
  Preview();
  EXPECT_EQ(Wizard().Untranslated(), std::vector<std::u16string>{u"Kõikide veergu sisud on tõlgitud"});
  EXPECT_FALSE(Wizard().CopyButtonVisible());
  EXPECT_EQ(Wizard().UntranslatedText(), u"");
}

TEST_F(TolgeWizardTest, SecondLanguageComesFromItsColumnInEitherSheet) {
  Wizard().SelectLanguage(1);
  Preview();
  EXPECT_EQ(Wizard().Rows()[1].Voorkeeles, u"Brot");
  EXPECT_EQ(Wizard().InfoLines()[2], u"Võõrkeelsed vasted võetakse veerust C");

  Wizard().SetKategooriaga(true);
  Wizard().SelectCategory(0);  // "Toit": the row of " Toit " with blanks around it belongs to it
  Wizard().SelectLanguage(1);
  columnTexts_ = {{2, u"Vesi", {}}, {3, u"Leib", {}}};
  Preview();
  EXPECT_EQ(Wizard().InfoLines()[0], u"Vasted võetakse töölehelt Kategooriad");
  EXPECT_EQ(Wizard().InfoLines()[1], u"Eestikeelsed vasted võetakse veerust B");
  EXPECT_EQ(Wizard().InfoLines()[2], u"Võõrkeelsed vasted võetakse veerust D");
  EXPECT_EQ(Wizard().Rows()[0].Voorkeeles, u"");  // "Vesi" is in "Jook" and in "toit", another category
  EXPECT_EQ(Wizard().Rows()[1].Voorkeeles, u"Brot");
  Wizard().StepClick(4);
  EXPECT_EQ(Wizard().ResultLines()[1], u"Tõlkeks kasutati kategooriat Toit");

  Wizard().SetKategooriaga(false);  // the category stays chosen but is not used
  Preview();
  EXPECT_EQ(Wizard().Rows()[0].Voorkeeles, u"Wasser");
}

TEST_F(TolgeWizardTest, LanguageIsLookedUpByNameInTheSheetInUse) {
  // The uncategorized sheet lists its languages in another order and lacks one.
  auto& katmata = files_[kDictionary][2].rows;
  katmata = {{u"Eesti", u"Saksa", u"Inglise"}, {u"Tere", u"Hallo", u"Hello"}};
  Wizard().SelectLanguage(0);  // "Inglise"
  columnTexts_ = {{2, u"tere", {}}};
  Preview();
  EXPECT_EQ(Wizard().Rows()[0].Voorkeeles, u"Hello");

  files_[kDictionary][1].rows[0].push_back(u"Soome");
  Wizard().SetFileName(kDictionary);
  ASSERT_EQ(Wizard().Languages().size(), 3u);
  Wizard().SelectLanguage(2);
  EXPECT_EQ(Preview(), 1);
  EXPECT_EQ(LastTitle(), u"Tõlgete fail on vale struktuuriga");
  EXPECT_EQ(messages_.shown.back().message, u"Töölehe Kategoriseerimata esimesel real puudub keel Soome!");
}

TEST_F(TolgeWizardTest, TranslatingWritesTheCorrectedRowsAndCounts) {
  Preview(1);
  Wizard().SetTranslation(2, u"Stone");  // a correction in the grid
  EXPECT_EQ(Wizard().StepClick(4), 4);
  EXPECT_EQ(Wizard().Page(), TTolgeWizard::TPage::Tulemus);
  EXPECT_EQ(savedField_, u"D");
  ASSERT_EQ(saved_.size(), 4u);
  EXPECT_EQ(saved_[2].Voorkeeles, u"Stone");
  EXPECT_EQ(Wizard().ResultLines(),
            (std::vector<std::u16string>{u"Tõlgitav veerg: D", u"Tõlkeks kasutati kategoriseerimata vasteid",
                                         u"Tõlgiti 3 rea sisu", u"Tõlkimata jäi 1 rea sisu"}));
  // Going back to an earlier step and to the preview again keeps the correction.
  Wizard().StepClick(2);
  Preview(1);
  EXPECT_EQ(Wizard().Rows()[2].Voorkeeles, u"Stone");
}

// A translation typed in the preview stays when the user goes back and comes to the preview again:
// the preview is built again only for another column, language or category, and then keeps what was
// typed for rows whose text is the same, in the same language.
TEST_F(TolgeWizardTest, TypedTranslationsOutliveAReturnToThePreview) {
  const std::map<std::u16string, TVastavus> columns = {
      {u"B", {{2, u"Tere", {}}, {3, u"Leib", {}}, {4, u"Kivi", {}}}},
      {u"D", {{2, u"Tere", {}}, {5, u"Vesi", {}}}},
  };
  int32_t loads = 0;
  tolge_.TolgeLoad = [&](const std::u16string& field, TVastavus& rows) {
    ++loads;
    rows = columns.at(field);
  };
  const struct {
    const char* what;
    std::function<void(TTolgeWizard&)> change;  // made at step 2 after typing in column B, English
    int32_t loads;                              // of the column, in all
    std::vector<std::u16string> shown;          // the preview's translations afterwards
    std::u16string info0;                       // its first line of where the matches come from
  } cases[] = {
      {"nothing changed", [](TTolgeWizard&) {}, 1, {u"Hello", u"Loaf", u"Rock"},
       u"Vasted võetakse töölehelt Kategoriseerimata"},
      {"a category",  // "Toit" has "Leib" but no "Tere"
       [](TTolgeWizard& w) {
         w.SetKategooriaga(true);
         w.SelectCategory(0);
       },
       2, {u"", u"Loaf", u"Rock"}, u"Vasted võetakse töölehelt Kategooriad"},
      {"another language", [](TTolgeWizard& w) { w.SelectLanguage(1); }, 2, {u"Hallo", u"Brot", u""},
       u"Vasted võetakse töölehelt Kategoriseerimata"},
      {"another language and back",
       [](TTolgeWizard& w) {
         w.SelectLanguage(1);
         w.StepClick(3);
         w.SelectLanguage(0);
       },
       3, {u"Hello", u"Loaf", u"Rock"}, u"Vasted võetakse töölehelt Kategoriseerimata"},
      {"another column and back",
       [](TTolgeWizard& w) {
         w.SelectColumn(1);
         w.StepClick(3);
         w.SelectColumn(0);
       },
       3,
       {u"Hello", u"Loaf", u"Rock"}, u"Vasted võetakse töölehelt Kategoriseerimata"},
  };
  for (const auto& c : cases) {
    wizard_.reset();
    loads = 0;
    ASSERT_EQ(Preview(0), 3) << c.what;
    Wizard().SetTranslation(1, u"Loaf");  // over the dictionary's "Bread"
    Wizard().SetTranslation(2, u"Rock");  // a text without a match
    Wizard().StepClick(1);
    c.change(Wizard());
    ASSERT_EQ(Wizard().StepClick(3), 3) << c.what;
    std::vector<std::u16string> shown;
    for (const TVastavusRecord& row : Wizard().Rows()) shown.push_back(row.Voorkeeles);
    EXPECT_EQ(shown, c.shown) << c.what;
    EXPECT_EQ(loads, c.loads) << c.what;
    ASSERT_FALSE(Wizard().InfoLines().empty()) << c.what;
    EXPECT_EQ(Wizard().InfoLines()[0], c.info0) << c.what;
    // Step 5 writes what the preview shows.
    EXPECT_EQ(Wizard().StepClick(4), 4) << c.what;
    std::vector<std::u16string> written;
    for (const TVastavusRecord& row : saved_) written.push_back(row.Voorkeeles);
    EXPECT_EQ(written, c.shown) << c.what;
  }
}

// Step 5 writes only matches built for what is chosen when it is clicked: a preview of other
// choices is rebuilt first, and without any preview the matches are built on the way.
TEST_F(TolgeWizardTest, StepFiveWritesMatchesBuiltForTheCurrentChoice) {
  const std::map<std::u16string, TVastavus> columns = {
      {u"B", {{2, u"Tere", {}}, {3, u"leib", {}}}},
      {u"D", {{2, u"Vesi", {}}, {5, u"Kivi", {}}}},
  };
  tolge_.TolgeLoad = [&](const std::u16string& field, TVastavus& rows) { rows = columns.at(field); };
  const struct {
    const char* what;
    bool previewFirst;  // of column B in English without a category
    std::function<void(TTolgeWizard&)> change;
    const char16_t* field;
    std::vector<std::u16string> written;
    const char16_t* done;
    const char16_t* matchesFrom;
  } cases[] = {
      {"the previewed choice", true, [](TTolgeWizard&) {}, u"B", {u"Hello", u"Bread"}, u"Tõlgiti 2 rea sisu",
       u"Tõlkeks kasutati kategoriseerimata vasteid"},
      {"another column", true, [](TTolgeWizard& w) { w.SelectColumn(1); }, u"D", {u"Water", u""},
       u"Tõlgiti 1 rea sisu", u"Tõlkeks kasutati kategoriseerimata vasteid"},
      {"another language", true, [](TTolgeWizard& w) { w.SelectLanguage(1); }, u"B", {u"Hallo", u"Brot"},
       u"Tõlgiti 2 rea sisu", u"Tõlkeks kasutati kategoriseerimata vasteid"},
      {"a category", true,
       [](TTolgeWizard& w) {
         w.SetKategooriaga(true);
         w.SelectCategory(0);  // "Toit" has "Leib" but no "Tere"
       },
       u"B", {u"", u"Bread"}, u"Tõlgiti 1 rea sisu", u"Tõlkeks kasutati kategooriat Toit"},
      {"no preview at all", false, [](TTolgeWizard&) {}, u"B", {u"Hello", u"Bread"}, u"Tõlgiti 2 rea sisu",
       u"Tõlkeks kasutati kategoriseerimata vasteid"},
  };
  for (const auto& c : cases) {
    wizard_.reset();
    saved_.clear();
    Wizard().SelectColumn(0);
    if (c.previewFirst) {
      ASSERT_EQ(Wizard().StepClick(3), 3) << c.what;
    }
    Wizard().StepClick(c.previewFirst ? 1 : 2);
    c.change(Wizard());
    EXPECT_EQ(Wizard().StepClick(4), 4) << c.what;
    EXPECT_EQ(savedField_, c.field) << c.what;
    std::vector<std::u16string> written;
    for (const TVastavusRecord& row : saved_) written.push_back(row.Voorkeeles);
    EXPECT_EQ(written, c.written) << c.what;
    ASSERT_EQ(Wizard().ResultLines().size(), 4u) << c.what;
    EXPECT_EQ(Wizard().ResultLines()[1], c.matchesFrom) << c.what;
    EXPECT_EQ(Wizard().ResultLines()[2], c.done) << c.what;
  }
}

TEST_F(TolgeWizardTest, PreviewTabsSwitchTheShownSheet) {
  Wizard().SelectPreviewTab(2);
  EXPECT_EQ(Wizard().PreviewSheet(), 3);
  EXPECT_EQ(Wizard().Book()->ActiveSheetName(), u"Kategoriseerimata");
  Wizard().SelectPreviewTab(5);
  EXPECT_EQ(Wizard().PreviewSheet(), 3);
}

// A row whose cell the copy cannot change (an array formula's or a data table's) is previewed as it stays: its own
// text, not the dictionary's match, not among the texts without a match, and a correction typed for it is not taken.
TEST_F(TolgeWizardTest, ARowTheCopyKeepsIsPreviewedUnchanged) {
  columnTexts_ = {{2, u"Tere", {}}, {3, u"leib", {}, true}, {4, u"Kivi", {}, true}, {5, u"Õun", {}}};
  ASSERT_EQ(Preview(), 3);
  const TVastavus& rows = Wizard().Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].Voorkeeles, u"Hello");
  EXPECT_EQ(rows[1].Voorkeeles, u"leib");  // the dictionary knows it, but the copy keeps it
  EXPECT_EQ(rows[2].Voorkeeles, u"Kivi");
  EXPECT_EQ(Wizard().Untranslated(), std::vector<std::u16string>{u"Õun"});
  Wizard().SetTranslation(1, u"Bread");
  EXPECT_EQ(Wizard().Rows()[1].Voorkeeles, u"leib");
}

// The preview shows what the copy's cell will hold, as the job tells it for a translation: a match and a translation
// typed alike (here row 2's cell adds "2", as a table's header does to a name another column has), also when the
// preview is built again; a row without a translation asks nothing.
TEST_F(TolgeWizardTest, ThePreviewShowsTheTextTheCopysCellWillHold) {
  std::vector<std::pair<int32_t, std::u16string>> asked;
  tolge_.TolgeHeld = [&asked](const std::u16string& field, int32_t row, const std::u16string& text) {
    EXPECT_EQ(field, u"B");
    asked.emplace_back(row, text);
    return row == 2 ? text + u"2" : text;
  };
  ASSERT_EQ(Preview(), 3);
  EXPECT_EQ(Wizard().Rows()[0].Voorkeeles, u"Hello2");
  EXPECT_EQ(Wizard().Rows()[1].Voorkeeles, u"Bread");
  EXPECT_EQ(asked, (std::vector<std::pair<int32_t, std::u16string>>{{2, u"Hello"}, {3, u"Bread"}}));
  Wizard().SetTranslation(0, u"Hi");
  EXPECT_EQ(Wizard().Rows()[0].Voorkeeles, u"Hi2");
  // Previews built again, for another language and back: the match and the typed text are asked again.
  Wizard().StepClick(1);
  Wizard().SelectLanguage(1);
  ASSERT_EQ(Preview(), 3);
  EXPECT_EQ(Wizard().Rows()[0].Voorkeeles, u"Hallo2");
  Wizard().StepClick(1);
  Wizard().SelectLanguage(0);
  ASSERT_EQ(Preview(), 3);
  EXPECT_EQ(Wizard().Rows()[0].Voorkeeles, u"Hi2");
  EXPECT_EQ(Wizard().StepClick(4), 4);
  EXPECT_EQ(saved_[0].Voorkeeles, u"Hi2");
}

// The result step lists what the copy leaves out of its file, as the job tells it once the translations are
// written; a copy that keeps everything adds nothing to the four lines.
TEST_F(TolgeWizardTest, TheResultListsWhatTheCopyLeavesOut) {
  std::vector<std::u16string> leftOut;
  TVastavus savedWhenAsked;
  tolge_.TolgeLeftOut = [&] {
    savedWhenAsked = saved_;
    return leftOut;
  };
  ASSERT_EQ(Preview(), 3);
  ASSERT_EQ(Wizard().StepClick(4), 4);
  EXPECT_EQ(Wizard().ResultLines().size(), 4u);
  EXPECT_EQ(savedWhenAsked.size(), columnTexts_.size());  // asked after the translations were handed over

  leftOut = {u"Leht \"other\", Table13 (A5:F15): A table was left out.", u"Leht \"Andmed\", A2: A text was cut."};
  ASSERT_EQ(Wizard().StepClick(4), 4);
  EXPECT_EQ(Wizard().ResultLines(),
            (std::vector<std::u16string>{u"Tõlgitav veerg: B", u"Tõlkeks kasutati kategoriseerimata vasteid",
                                         u"Tõlgiti 2 rea sisu", u"Tõlkimata jäi 2 rea sisu", u"Koopiast jääb välja:",
                                         u"  Leht \"other\", Table13 (A5:F15): A table was left out.",
                                         u"  Leht \"Andmed\", A2: A text was cut."}));
}
