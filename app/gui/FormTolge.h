#pragma once
// The translation wizard: five steps over pages (dictionary file, language, column, preview,
// result), the dictionary's preview grid and the editable translation grid.

#include <QDialog>
#include <memory>

#include "core/TolgeWizard.h"
#include "gui/GridView.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QListView;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTableView;
class QToolButton;
class QTreeView;
class QFileSystemModel;

namespace Tabrovik {

class TDMGen;
class TStepBar;
class TDictionaryModel;
class TVastavusModel;
class TColumnChoiceModel;

class TFormTolge : public QDialog {
  Q_OBJECT
 public:
  explicit TFormTolge(QWidget* owner);
  ~TFormTolge() override;

  // Finds the wizard's class by its name, runs it modally over the job; true when closed with OK.
  // While it runs, the notifications belong to the wizard.
  static bool Execute(TTolge& tolge, TTolgeWizard::TDictionaryFactory newDictionary, TDMGen& dmGen, QWidget* owner);

  void SetupWizard(const TTolge& tolge, TTolgeWizard::TDictionaryFactory newDictionary, IMessageServices& messages);

  TTolgeWizard& Wizard() { return *wizard_; }
  TStepBar* StepBar() const { return stepBar_; }
  QStackedWidget* Pages() const { return pages_; }
  QLineEdit* FileNameEdit() const { return fileNameEdit_; }
  QToolButton* BrowseButton() const { return browseButton_; }
  QGroupBox* ColumnGroup() const { return rgVeerg_; }
  QListView* ColumnList() const { return veergList_; }
  QTableView* PreviewGrid() const { return previewGrid_; }
  QPushButton* CopyButton() const { return copyButton_; }

  // The step control was clicked on a step.
  void StepClick(int step);
  // The step after the current one (on the last, the wizard closes with OK) and the one before it: the keys of a
  // wizard's Next and Back.
  void NextStep();
  void PreviousStep();
  // The wizard's state into the widgets.
  void Refresh();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildPages();
  void AddStepKeys();
  void CommitEdits();
  void LoadDictionary(const QString& fileName);
  void RebuildRadios(QWidget* holder, QButtonGroup* buttons, const std::vector<std::u16string>& items, int selected);

  std::unique_ptr<TTolgeWizard> wizard_;
  TStepBar* stepBar_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QFileSystemModel* folders_ = nullptr;
  QTreeView* explorerTreeview_ = nullptr;
  QLineEdit* fileNameEdit_ = nullptr;
  QToolButton* browseButton_ = nullptr;
  QString browseFolder_;
  QTabBar* dictionaryTabs_ = nullptr;
  TGridView* data_ = nullptr;
  TDictionaryModel* dictionaryModel_ = nullptr;
  QCheckBox* cbxKategooriaga_ = nullptr;
  QGroupBox* rgKateg_ = nullptr;
  QButtonGroup* kategButtons_ = nullptr;
  QGroupBox* rgKeeled_ = nullptr;
  QButtonGroup* keeledButtons_ = nullptr;
  QGroupBox* rgVeerg_ = nullptr;
  QListView* veergList_ = nullptr;  // the column choices
  TColumnChoiceModel* columnModel_ = nullptr;
  TGridView* previewGrid_ = nullptr;
  TVastavusModel* vastavusModel_ = nullptr;
  QPushButton* copyButton_ = nullptr;
  QPlainTextEdit* memoTolketa_ = nullptr;
  QPlainTextEdit* memoInfo_ = nullptr;
  QPlainTextEdit* memoTulemused_ = nullptr;
  bool refreshing_ = false;
};

}  // namespace Tabrovik
