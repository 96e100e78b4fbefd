#pragma once
// The translation wizard's logic without widgets: the dictionary workbook and what it offers
// (languages, categories, sheets), the five steps and what each checks, the matching of the
// column's texts, the preview rows, the texts without a match and the result lines.

#include <cstdint>
#include <compare>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/DictionaryBook.h"
#include "core/MessageServices.h"
#include "core/Tolge.h"

namespace Tabrovik {

class TTolgeWizard {
 public:
  enum class TPage { Fail = 0, Keel = 1, Veerg = 2, Eelvaade = 3, Tulemus = 4 };
  using TDictionaryFactory = std::function<std::unique_ptr<IDictionaryBook>()>;

  TTolgeWizard(TTolge tolge, TDictionaryFactory newDictionary, IMessageServices& messages);

  // Takes the job: the dictionary named by it is loaded, its columns offered, step 1 shown.
  void Setup();

  // The dictionary file: every change loads it.
  void SetFileName(const std::u16string& fileName);
  const std::u16string& FileName() const { return fileName_; }

  // A click on a step (0-based): the step that is shown afterwards, the clicked one or the one
  // its check sent the user back to.
  int32_t StepClick(int32_t step);
  // What the step control and the pages show: true when the step may be shown; otherwise `step`
  // is the step to go back to.
  bool CheckStep(int32_t& step);
  int32_t CurrentStep() const { return currentStep_; }
  TPage Page() const { return page_; }

  // The dictionary and its preview.
  IDictionaryBook* Book() const { return book_.get(); }
  const std::vector<std::u16string>& SheetTabs() const { return sheetTabs_; }
  int32_t PreviewSheet() const { return previewSheet_; }  // 1-based; 0 with no dictionary
  void SelectPreviewTab(int32_t tabIndex);
  int32_t KatIdx() const { return katIdx_; }
  int32_t KatmataIdx() const { return katmataIdx_; }

  // The choices.
  const std::vector<std::u16string>& Languages() const { return keeled_; }
  int32_t SelectedLanguage() const { return selectedLanguage_; }
  void SelectLanguage(int32_t index);
  const std::vector<std::u16string>& Categories() const { return categories_; }
  int32_t SelectedCategory() const { return selectedCategory_; }
  void SelectCategory(int32_t index);
  bool Kategooriaga() const { return kategooriaga_; }
  void SetKategooriaga(bool checked);
  bool CategoryChoiceEnabled() const { return kategooriaga_; }
  const std::vector<std::u16string>& ColumnCaptions() const { return tolge_.TolgitavadVeerud; }
  int32_t SelectedColumn() const { return selectedColumn_; }
  void SelectColumn(int32_t index);

  // The preview: its rows (translations may be corrected), the texts without a match and where the
  // matches come from.
  const TVastavus& Rows() const { return rows_; }
  // A translation typed in the preview: it stays for its row while the row's text is the same, also
  // when the preview is built again for another category (not for another language).
  void SetTranslation(size_t rowIndex, const std::u16string& text);
  const std::vector<std::u16string>& Untranslated() const { return untranslated_; }
  bool CopyButtonVisible() const { return copyButtonVisible_; }
  const std::vector<std::u16string>& InfoLines() const { return infoLines_; }
  const std::vector<std::u16string>& ResultLines() const { return resultLines_; }
  // The texts without a match, one per line, for the clipboard.
  std::u16string UntranslatedText() const;

 private:
  // What the matches are built for: the column, the language and the category in use (-1: none).
  struct TMatchChoice {
    int32_t column = -1;
    int32_t language = -1;
    int32_t category = -1;
    bool operator==(const TMatchChoice&) const = default;
  };
  TMatchChoice CurrentChoice() const;
  bool PreviewIsCurrent() const { return previewBuilt_ && previewChoice_ == CurrentChoice(); }
  bool BuildMatches(int32_t& step);

  void LoadTolgeteFail();
  void LoadKeeled(int32_t firstColumn);
  void LoadKategooriad();
  bool LoadVastavused();
  void BuildPreview();
  void Translate();
  void ShowPage(TPage page, bool keepVastavused = false);
  void Fail(const std::u16string& title, const std::u16string& message);

  TTolge tolge_;
  TDictionaryFactory newDictionary_;
  IMessageServices& messages_;
  std::unique_ptr<IDictionaryBook> book_;
  std::u16string fileName_;
  bool disableTabs_ = false;
  std::vector<std::u16string> sheetTabs_;
  int32_t previewSheet_ = 0;
  int32_t katIdx_ = -1;
  int32_t katmataIdx_ = -1;
  std::vector<std::u16string> keeled_;
  int32_t selectedLanguage_ = -1;
  std::vector<std::u16string> categories_;
  int32_t selectedCategory_ = -1;
  bool kategooriaga_ = false;
  int32_t selectedColumn_ = -1;
  int32_t currentStep_ = 0;
  TPage page_ = TPage::Fail;

  // The matches in use: lower-cased Estonian texts and their foreign texts, the first row of each
  // Estonian text found by the map.
  std::vector<std::u16string> eesti_;
  std::vector<std::u16string> vastavus_;
  std::unordered_map<std::u16string, size_t> eestiFirst_;
  bool vastavusedLoaded_ = false;
  std::u16string kategInfo_;
  std::u16string tooleht_;

  TVastavus rows_;
  // The preview rows were built for previewChoice_ from the dictionary loaded now.
  bool previewBuilt_ = false;
  TMatchChoice previewChoice_;
  // What the user typed in the preview, by column, language, worksheet row and the row's text.
  struct TTypedKey {
    std::u16string column;
    std::u16string language;
    int32_t row = 0;
    std::u16string text;
    auto operator<=>(const TTypedKey&) const = default;
  };
  TTypedKey TypedKey(const TVastavusRecord& record) const;
  // The text the copy's cell holds for a translation of the row.
  std::u16string HeldText(const TVastavusRecord& record, const std::u16string& text) const;
  std::map<TTypedKey, std::u16string> typed_;
  std::vector<std::u16string> untranslated_;
  bool copyButtonVisible_ = false;
  std::vector<std::u16string> infoLines_;
  std::vector<std::u16string> resultLines_;
};

}  // namespace Tabrovik
