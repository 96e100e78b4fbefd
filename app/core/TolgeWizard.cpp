#include "core/TolgeWizard.h"

#include "Core/base/VexiloException.h"
#include "core/ColumnLetters.h"
#include "core/Konstandid.h"
#include "core/TextHelpers.h"
#include "core/MessageStyle.h"

namespace Tabrovik {

namespace {

using TM = TMessageType;
using TI = TMessageIntensity;

constexpr char16_t kTitleNoFile[] = u"Tõlgete fail on valimata";
constexpr char16_t kTitleBadStructure[] = u"Tõlgete fail on vale struktuuriga";

// Clears a flag on every way out of a scope.
class TFlagGuard {
 public:
  explicit TFlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~TFlagGuard() { flag_ = false; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

 private:
  bool& flag_;
};

}  // namespace

TTolgeWizard::TTolgeWizard(TTolge tolge, TDictionaryFactory newDictionary, IMessageServices& messages)
    : tolge_(std::move(tolge)), newDictionary_(std::move(newDictionary)), messages_(messages) {}

void TTolgeWizard::Setup() {
  SetFileName(TolgeDictionaryPath(tolge_));
  if (tolge_.TolgitavadVeerud.size() == 1) selectedColumn_ = 0;
  StepClick(0);
  kategooriaga_ = tolge_.Kategooriatega;
}

void TTolgeWizard::SetFileName(const std::u16string& fileName) {
  fileName_ = fileName;
  LoadTolgeteFail();
}

void TTolgeWizard::Fail(const std::u16string& title, const std::u16string& message) {
  messages_.ShowSmartMessage(title, message, TM::msgError, TI::msgLow);
}

void TTolgeWizard::LoadTolgeteFail() {
  TFlagGuard loading(disableTabs_);
  // Whatever the previous dictionary offered is gone, whether or not this one loads.
  book_.reset();
  keeled_.clear();
  selectedLanguage_ = -1;
  categories_.clear();
  selectedCategory_ = -1;
  sheetTabs_.clear();
  previewSheet_ = 0;
  katIdx_ = -1;
  katmataIdx_ = -1;
  vastavusedLoaded_ = false;
  previewBuilt_ = false;
  if (fileName_.empty()) return;
  try {
    book_ = newDictionary_ ? newDictionary_() : nullptr;
    if (!book_) throw Vexilo::EVexiloException(u"No workbook reader is available.");
    book_->OpenFile(fileName_);
    const int32_t sheetCount = book_->SheetCount();
    for (int32_t sheet = 1; sheet <= sheetCount; ++sheet) {
      book_->SetActiveSheet(sheet);
      const std::u16string name = book_->ActiveSheetName();
      sheetTabs_.push_back(name);
      if (name == Konstandid::kSheetKategooriad) {
        katIdx_ = sheet;
        LoadKeeled(3);
        tooleht_ = name;
      } else if (name == Konstandid::kSheetKategoriseerimata) {
        katmataIdx_ = sheet;
        LoadKeeled(2);
        tooleht_ = name;
      }
    }
    // Without a "Kategooriad" sheet the first sheet is previewed; the steps report the structure.
    previewSheet_ = katIdx_ > 0 ? katIdx_ : (sheetCount > 0 ? 1 : 0);
    if (previewSheet_ > 0) book_->SetActiveSheet(previewSheet_);
    if (katIdx_ > 0) LoadKategooriad();
  } catch (const std::exception&) {
    book_.reset();
    keeled_.clear();
    categories_.clear();
    sheetTabs_.clear();
    previewSheet_ = 0;
    katIdx_ = -1;
    katmataIdx_ = -1;
    Fail(u"Arusaamatu fail", u"Fail " + HtmlEscape(fileName_) + u" ei ole Exceli fail või on vales formaadis!");
    return;
  }
  selectedLanguage_ = keeled_.empty() ? -1 : 0;
}

void TTolgeWizard::LoadKeeled(int32_t firstColumn) {
  const int32_t lastColumn = book_->MaxCol();
  for (int32_t col = firstColumn; col <= lastColumn; ++col) {
    const std::u16string name = book_->CellText(1, col);
    if (name.empty()) break;
    bool known = false;
    for (const std::u16string& keel : keeled_) known = known || SameTextLocale(keel, name);
    if (!known) keeled_.push_back(name);
  }
}

void TTolgeWizard::LoadKategooriad() {
  const int32_t lastRow = book_->MaxRow();
  for (int32_t row = 2; row <= lastRow; ++row) {
    // Blanks around a category are not part of it: the matching trims them too.
    const std::u16string category(TrimBlanks(book_->CellText(row, 1)));
    if (category.empty()) continue;
    bool known = false;
    for (const std::u16string& c : categories_) known = known || SameTextLocale(c, category);
    if (!known) categories_.push_back(category);
  }
  for (size_t i = 0; i < categories_.size() && selectedCategory_ < 0; ++i)
    if (SameTextLocale(categories_[i], tolge_.Kategooria)) selectedCategory_ = static_cast<int32_t>(i);
}

void TTolgeWizard::SelectPreviewTab(int32_t tabIndex) {
  if (disableTabs_ || !book_ || tabIndex < 0 || tabIndex >= static_cast<int32_t>(sheetTabs_.size())) return;
  previewSheet_ = tabIndex + 1;
  book_->SetActiveSheet(previewSheet_);
}

void TTolgeWizard::SelectLanguage(int32_t index) {
  selectedLanguage_ = index >= 0 && index < static_cast<int32_t>(keeled_.size()) ? index : -1;
  vastavusedLoaded_ = false;
}

void TTolgeWizard::SelectCategory(int32_t index) {
  selectedCategory_ = index >= 0 && index < static_cast<int32_t>(categories_.size()) ? index : -1;
  vastavusedLoaded_ = false;
}

void TTolgeWizard::SetKategooriaga(bool checked) {
  kategooriaga_ = checked;
  vastavusedLoaded_ = false;
}

void TTolgeWizard::SelectColumn(int32_t index) {
  selectedColumn_ = index >= 0 && index < static_cast<int32_t>(tolge_.Fieldnames.size()) ? index : -1;
}

TTolgeWizard::TTypedKey TTolgeWizard::TypedKey(const TVastavusRecord& record) const {
  const TMatchChoice& choice = previewChoice_;
  return {tolge_.Fieldnames[choice.column], keeled_[choice.language], record.ID, record.Eestikeeles};
}

std::u16string TTolgeWizard::HeldText(const TVastavusRecord& record, const std::u16string& text) const {
  if (text.empty() || !tolge_.TolgeHeld || selectedColumn_ < 0) return text;
  return tolge_.TolgeHeld(tolge_.Fieldnames[selectedColumn_], record.ID, text);
}

void TTolgeWizard::SetTranslation(size_t rowIndex, const std::u16string& text) {
  if (rowIndex >= rows_.size() || rows_[rowIndex].Muutumatu) return;
  rows_[rowIndex].Voorkeeles = HeldText(rows_[rowIndex], text);
  if (previewBuilt_ && previewChoice_.column >= 0 && previewChoice_.language >= 0)
    typed_[TypedKey(rows_[rowIndex])] = text;
}

int32_t TTolgeWizard::StepClick(int32_t step) {
  // Sent back: the step bar and the page both show the step the check sent the user to.
  if (!CheckStep(step)) CheckStep(step);
  currentStep_ = step;
  return step;
}

void TTolgeWizard::ShowPage(TPage page, bool keepVastavused) {
  page_ = page;
  if (!keepVastavused) vastavusedLoaded_ = false;
}

bool TTolgeWizard::CheckStep(int32_t& step) {
  if (step <= 0) {
    step = 0;
    ShowPage(TPage::Fail);
    return true;
  }
  if (step == 1) {
    ShowPage(TPage::Keel);
    return true;
  }
  if (fileName_.empty()) {
    Fail(kTitleNoFile, u"Vali Exceli fail eesti- ja võõrkeelsete vastavustega!");
    step = 0;
    return false;
  }
  if (katIdx_ == -1 || katmataIdx_ == -1) {
    Fail(kTitleBadStructure, u"Valitud Exceli fail peab sisaldama töölehti Kategooriad ja Kategoriseerimata !");
    step = 0;
    return false;
  }
  if (step == 2) {
    ShowPage(TPage::Veerg);
    return true;
  }
  if (selectedColumn_ < 0) {
    Fail(u"Tõlgitav veerg on valimata", u"Vali tõlgitav veerg!");
    step = 2;
    return false;
  }
  if (step == 3) {
    // The same column, language and category as the preview shown before: it is shown as it was,
    // with what the user typed in it.
    if (!PreviewIsCurrent() && !BuildMatches(step)) return false;
    ShowPage(TPage::Eelvaade, true);
    return true;
  }
  step = 4;
  // Straight from an earlier step, or after the column, language or category changed since the
  // preview: the matches are built for what is chosen now before anything is written.
  if (!PreviewIsCurrent() && !BuildMatches(step)) return false;
  Translate();
  ShowPage(TPage::Tulemus, true);
  return true;
}

TTolgeWizard::TMatchChoice TTolgeWizard::CurrentChoice() const {
  return {selectedColumn_, selectedLanguage_, kategooriaga_ ? selectedCategory_ : -1};
}

// The preview's work: the dictionary's matches and the column's rows matched against them. A
// dictionary without the chosen language sends the user back to step 2.
bool TTolgeWizard::BuildMatches(int32_t& step) {
  if (!LoadVastavused()) {
    step = 1;
    return false;
  }
  BuildPreview();
  return true;
}

bool TTolgeWizard::LoadVastavused() {
  if (vastavusedLoaded_) return true;
  const bool withCategory = kategooriaga_ && selectedCategory_ >= 0;
  const int32_t sheet = withCategory ? katIdx_ : katmataIdx_;
  const int32_t estonianColumn = withCategory ? 2 : 1;
  const std::u16string sheetName = withCategory ? Konstandid::kSheetKategooriad : Konstandid::kSheetKategoriseerimata;
  book_->SetActiveSheet(sheet);
  previewSheet_ = sheet;

  // The chosen language's column is looked up by its name in row 1 of the sheet in use, so the two
  // sheets may list their languages in different orders.
  const std::u16string language = selectedLanguage_ >= 0 ? keeled_[selectedLanguage_] : std::u16string();
  int32_t foreignColumn = 0;
  const int32_t lastColumn = book_->MaxCol();
  for (int32_t col = estonianColumn + 1; col <= lastColumn && !language.empty(); ++col) {
    const std::u16string name = book_->CellText(1, col);
    if (name.empty()) break;
    if (SameTextLocale(name, language)) {
      foreignColumn = col;
      break;
    }
  }
  if (foreignColumn == 0) {
    Fail(kTitleBadStructure, language.empty() ? u"Valitud Exceli failis pole ühtegi keelt!"
                                              : u"Töölehe " + sheetName + u" esimesel real puudub keel " +
                                                    HtmlEscape(language) + u"!");
    return false;
  }

  const std::u16string category = withCategory ? categories_[selectedCategory_] : std::u16string();
  kategInfo_ = withCategory ? u"Tõlkeks kasutati kategooriat " + category
                            : std::u16string(u"Tõlkeks kasutati kategoriseerimata vasteid");
  tooleht_ = sheetName;
  infoLines_ = {u"Vasted võetakse töölehelt " + tooleht_,
                u"Eestikeelsed vasted võetakse veerust " + ColumnNumberToLetters(estonianColumn),
                u"Võõrkeelsed vasted võetakse veerust " + ColumnNumberToLetters(foreignColumn)};

  eesti_.clear();
  vastavus_.clear();
  eestiFirst_.clear();
  const int32_t lastRow = book_->MaxRow();
  for (int32_t row = 2; row <= lastRow; ++row) {
    if (withCategory && TrimBlanks(book_->CellText(row, 1)) != category) continue;
    eesti_.push_back(LocaleLowerCase(book_->CellText(row, estonianColumn)));
    vastavus_.push_back(book_->CellText(row, foreignColumn));
    eestiFirst_.emplace(eesti_.back(), eesti_.size() - 1);  // keeps the first row of a text
  }
  vastavusedLoaded_ = true;
  return true;
}

void TTolgeWizard::BuildPreview() {
  rows_.clear();
  if (tolge_.TolgeLoad) tolge_.TolgeLoad(tolge_.Fieldnames[selectedColumn_], rows_);
  untranslated_.clear();
  for (TVastavusRecord& record : rows_) {
    if (record.Muutumatu) {  // the copy keeps this row's text: the preview shows what it will hold
      record.Voorkeeles = record.Eestikeeles;
      continue;
    }
    const auto found = eestiFirst_.find(LocaleLowerCase(record.Eestikeeles));
    if (found != eestiFirst_.end())
      record.Voorkeeles = vastavus_[found->second];
    else
      untranslated_.push_back(record.Eestikeeles);
  }
  copyButtonVisible_ = !untranslated_.empty();
  if (untranslated_.empty()) untranslated_.push_back(u"Kõikide veergu sisud on tõlgitud");
  previewBuilt_ = true;
  previewChoice_ = CurrentChoice();
  // What the user typed for a row of this column and language before stays while the row's text is
  // the same; a translation typed for another language is not one for this language.
  if (!typed_.empty() && previewChoice_.language >= 0)
    for (TVastavusRecord& record : rows_) {
      if (record.Muutumatu) continue;
      const auto found = typed_.find(TypedKey(record));
      if (found != typed_.end()) record.Voorkeeles = found->second;
    }
  // The preview shows what the copy's cells will hold.
  for (TVastavusRecord& record : rows_)
    if (!record.Muutumatu) record.Voorkeeles = HeldText(record, record.Voorkeeles);
}

void TTolgeWizard::Translate() {
  int32_t asendatud = 0;
  int32_t asendamata = 0;
  if (tolge_.TolgeSave) tolge_.TolgeSave(tolge_.Fieldnames[selectedColumn_], rows_, asendatud, asendamata);
  resultLines_ = {u"Tõlgitav veerg: " + tolge_.TolgitavadVeerud[selectedColumn_], kategInfo_,
                  u"Tõlgiti " + Vexilo::IntToString(asendatud) + u" rea sisu",
                  u"Tõlkimata jäi " + Vexilo::IntToString(asendamata) + u" rea sisu"};
  // What the copy cannot keep is said here, before the wizard closes and the copy is saved.
  const std::vector<std::u16string> leftOut = tolge_.TolgeLeftOut ? tolge_.TolgeLeftOut() : std::vector<std::u16string>();
  if (leftOut.empty()) return;
  resultLines_.push_back(u"Koopiast jääb välja:");
  for (const std::u16string& line : leftOut) resultLines_.push_back(u"  " + line);
}

std::u16string TTolgeWizard::UntranslatedText() const {
  if (!copyButtonVisible_) return {};
  std::u16string text;
  for (const std::u16string& line : untranslated_) {
    if (!text.empty()) text += u"\r\n";
    text += line;
  }
  return text;
}

}  // namespace Tabrovik
