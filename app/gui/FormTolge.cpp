#include "gui/FormTolge.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/GridSetup.h"
#include "gui/DMGen.h"
#include "gui/FormRegistry.h"
#include "gui/GridView.h"
#include "gui/QtText.h"
#include "gui/StepBar.h"
#include "gui/TabrovikApplication.h"
#include "gui/WizardModels.h"

namespace Tabrovik {

namespace {

const bool kRegistered =
    RegisterFormClass(QStringLiteral("TFormTolge"), [](QWidget* owner) -> QDialog* { return new TFormTolge(owner); });

const QString kDictionaryFilter =
    QStringLiteral("XLSX failid (*.xlsx)|*.xlsx| XLS formaadis failid (*.xls)|*.xls|Kõik failid (*.*)|*.*");

QPlainTextEdit* Memo(QWidget* parent) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setReadOnly(true);
  return memo;
}

void SetLines(QPlainTextEdit* memo, const std::vector<std::u16string>& lines) {
  QStringList text;
  for (const std::u16string& line : lines) text << Q(line);
  memo->setPlainText(text.join(QLatin1Char('\n')));
}

// The grid's switches into a table view's behaviour.
void ApplyGridOptions(QTableView* view, const TGridViewOptions& options) {
  view->setEditTriggers(options.editing ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
  view->verticalHeader()->setVisible(options.indicator);
  view->setTabKeyNavigation(options.enterMovesToNextCell);
}

}  // namespace

TFormTolge::TFormTolge(QWidget* owner) : QDialog(owner) {
  Q_UNUSED(kRegistered);
  setObjectName("FormTolge");
  setWindowTitle(QStringLiteral("Tõlge"));
  resize(917, 557);  // 1146 x 696 at 120 dots per inch
  BuildPages();
  AddStepKeys();
}

// The steps from the keyboard wherever the focus is: Ctrl+PageDown and Ctrl+PageUp turn them as a tab
// widget turns its pages, Alt+Right and Alt+Left as a wizard's Next and Back.
void TFormTolge::AddStepKeys() {
  const struct {
    QKeySequence keys;
    void (TFormTolge::*step)();
  } keys[] = {{QKeySequence(Qt::CTRL | Qt::Key_PageDown), &TFormTolge::NextStep},
              {QKeySequence(Qt::ALT | Qt::Key_Right), &TFormTolge::NextStep},
              {QKeySequence(Qt::CTRL | Qt::Key_PageUp), &TFormTolge::PreviousStep},
              {QKeySequence(Qt::ALT | Qt::Key_Left), &TFormTolge::PreviousStep}};
  for (const auto& k : keys) connect(new QShortcut(k.keys, this), &QShortcut::activated, this, k.step);
}

void TFormTolge::NextStep() {
  if (!wizard_) return;
  if (stepBar_->CurrentStep() + 1 >= stepBar_->StepCount()) {
    CommitEdits();
    return accept();
  }
  StepClick(stepBar_->CurrentStep() + 1);
}

void TFormTolge::PreviousStep() {
  if (wizard_ && stepBar_->CurrentStep() > 0) StepClick(stepBar_->CurrentStep() - 1);
}

// Return goes to the next step, as a wizard's default Next button does, unless a button has the focus
// (the dialog presses it) or the widget in focus took the key itself (a choice, a cell being edited).
// Escape cancels the wizard, as the dialog does.
void TFormTolge::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == 0 && !qobject_cast<QPushButton*>(focusWidget())) {
    NextStep();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The grids' models read the wizard, which goes before the widgets do: a form destroyed while it shows would have
// its grids ask the models for rows of a wizard already gone.
TFormTolge::~TFormTolge() {
  hide();
  if (data_) data_->setModel(nullptr);
  if (previewGrid_) previewGrid_->setModel(nullptr);
  if (veergList_) veergList_->setModel(nullptr);
}

namespace {

// The wizard is the notifications' window while it lives: what loading the dictionary reports
// before the wizard shows appears above it once it does.
class TMessageWindowScope {
 public:
  TMessageWindowScope(TDMGen& dmGen, QWidget* window) : dmGen_(dmGen), previous_(dmGen.SetMessageWindow(window)) {}
  ~TMessageWindowScope() {
    dmGen_.SetMessageWindow(previous_);
    dmGen_.PresentHeld();  // the wizard never showed: nothing stays hidden
  }
  TMessageWindowScope(const TMessageWindowScope&) = delete;
  TMessageWindowScope& operator=(const TMessageWindowScope&) = delete;

 private:
  TDMGen& dmGen_;
  QWidget* previous_;
};

}  // namespace

bool TFormTolge::Execute(TTolge& tolge, TTolgeWizard::TDictionaryFactory newDictionary, TDMGen& dmGen,
                         QWidget* owner) {
  const TFormFactory factory = FindFormClass(QStringLiteral("TFormTolge"));
  if (!factory) return false;
  std::unique_ptr<QDialog> dialog(factory(owner));
  auto* form = qobject_cast<TFormTolge*>(dialog.get());
  if (!form) return false;
  const TMessageWindowScope messagesBelongToTheWizard(dmGen, form);
  form->SetupWizard(tolge, std::move(newDictionary), dmGen);
  return form->exec() == QDialog::Accepted;
}

void TFormTolge::BuildPages() {
  stepBar_ = new TStepBar({QStringLiteral("Sõnastik"), QStringLiteral("Keel"), QStringLiteral("Tõlgitav veerg"),
                           QStringLiteral("Eelvaade"), QStringLiteral("Tõlgi veeru sisud")},
                          {QStringLiteral("Exceli fail eesti- ja võõrkeelsete vastetega"),
                           QStringLiteral("Vali tõlgitav keel"), QStringLiteral("Määra imporditavate ridade vahemik"),
                           QStringLiteral("Veendu importsätete õigsuses"),
                           QStringLiteral("Tõlgi veeru andmed ja sulge vorm")},
                          this);
  connect(stepBar_, &TStepBar::StepClicked, this, &TFormTolge::StepClick);
  pages_ = new QStackedWidget(this);
  pages_->setObjectName("cxpcContent");

  // Step 1: the dictionary file.
  auto* failPage = new QWidget(pages_);
  failPage->setObjectName("cxTabSheetFail");
  auto* folderGroup = new QGroupBox(QStringLiteral("Kaust tõlgete failiga"), failPage);
  folders_ = new QFileSystemModel(this);
  folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  folders_->setRootPath(QDir::rootPath());
  explorerTreeview_ = new QTreeView(folderGroup);
  explorerTreeview_->setObjectName("ExplorerTreeview");
  explorerTreeview_->setModel(folders_);
  for (int column = 1; column < folders_->columnCount(); ++column) explorerTreeview_->hideColumn(column);
  explorerTreeview_->setHeaderHidden(true);
  (new QVBoxLayout(folderGroup))->addWidget(explorerTreeview_);
  connect(explorerTreeview_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { browseFolder_ = folders_->filePath(current); });

  fileNameEdit_ = new QLineEdit(failPage);
  fileNameEdit_->setObjectName("FileNameEdit");
  fileNameEdit_->setPlaceholderText(QStringLiteral("Sisesta sõnastikfaili nimi"));
  connect(fileNameEdit_, &QLineEdit::editingFinished, this, [this] {
    if (wizard_ && U(fileNameEdit_->text()) != wizard_->FileName()) LoadDictionary(fileNameEdit_->text());
  });
  browseButton_ = new QToolButton(failPage);
  browseButton_->setText(QStringLiteral("…"));
  connect(browseButton_, &QToolButton::clicked, this, [this] {
    // The dialog asks for the dictionary workbook: its title names it, and a name typed without an
    // extension is taken as a .xlsx workbook.
    QFileDialog dialog(this, QStringLiteral("Vali sõnastiku Exceli fail"), browseFolder_,
                       TDMGen::QtFileFilter(kDictionaryFilter));
    dialog.setObjectName("FileNameEditDialog");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      LoadDictionary(dialog.selectedFiles().front());
  });
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(new QLabel(QStringLiteral("Fail"), failPage));
  fileRow->addWidget(fileNameEdit_, 1);
  fileRow->addWidget(browseButton_);

  dictionaryTabs_ = new QTabBar(failPage);
  dictionaryTabs_->setObjectName("TabControl");
  dictionaryTabs_->setShape(QTabBar::RoundedSouth);
  dictionaryTabs_->setFixedHeight(26);
  dictionaryTabs_->setExpanding(false);
  data_ = new TGridView(failPage);
  data_->setObjectName("Data");
  connect(dictionaryTabs_, &QTabBar::currentChanged, this, [this](int index) {
    if (refreshing_ || !wizard_) return;
    RunCommand([&] { wizard_->SelectPreviewTab(index); });
    dictionaryModel_->Reload();
  });
  auto* dataBox = new QWidget(failPage);
  auto* dataLayout = new QVBoxLayout(dataBox);
  dataLayout->setContentsMargins(0, 0, 0, 0);
  dataLayout->setSpacing(0);
  dataLayout->addWidget(data_, 1);
  dataLayout->addWidget(dictionaryTabs_);
  auto* right = new QWidget(failPage);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addLayout(fileRow);
  rightLayout->addWidget(dataBox, 1);
  auto* splitter = new QSplitter(failPage);
  splitter->addWidget(folderGroup);
  splitter->addWidget(right);
  splitter->setStretchFactor(1, 3);
  (new QVBoxLayout(failPage))->addWidget(splitter);

  // Step 2: language and category.
  auto* keelPage = new QWidget(pages_);
  keelPage->setObjectName("cxTabSheetKeel");
  cbxKategooriaga_ = new QCheckBox(QStringLiteral("Kasuta kategoriseeritud vasteid"), keelPage);
  cbxKategooriaga_->setObjectName("cbxKategooriaga");
  rgKateg_ = new QGroupBox(QStringLiteral("Vali kasutatav kategooria"), keelPage);
  rgKateg_->setObjectName("rgKateg");
  kategButtons_ = new QButtonGroup(this);
  rgKeeled_ = new QGroupBox(QStringLiteral("Vali keel millisesse tõlkida"), keelPage);
  rgKeeled_->setObjectName("rgKeeled");
  keeledButtons_ = new QButtonGroup(this);
  for (QGroupBox* group : {rgKateg_, rgKeeled_}) (new QVBoxLayout(group))->setAlignment(Qt::AlignTop);
  connect(cbxKategooriaga_, &QCheckBox::toggled, this, [this](bool checked) {
    if (refreshing_ || !wizard_) return;
    wizard_->SetKategooriaga(checked);
    rgKateg_->setEnabled(wizard_->CategoryChoiceEnabled());
  });
  connect(kategButtons_, &QButtonGroup::idClicked, this, [this](int id) {
    if (wizard_) wizard_->SelectCategory(id);
  });
  connect(keeledButtons_, &QButtonGroup::idClicked, this, [this](int id) {
    if (wizard_) wizard_->SelectLanguage(id);
  });
  auto* keelLayout = new QGridLayout(keelPage);
  keelLayout->addWidget(cbxKategooriaga_, 0, 0);
  keelLayout->addWidget(rgKateg_, 1, 0);
  keelLayout->addWidget(rgKeeled_, 0, 1, 2, 1);
  keelLayout->setRowStretch(1, 1);

  // Step 3: the column.
  auto* veergPage = new QWidget(pages_);
  veergPage->setObjectName("cxtsveerg");
  // A first row can store all 16,384 cells: the choices are the rows of a list, which lays out and
  // paints only the rows in sight, each at a radio button's natural height; a click takes the row
  // under the pointer, and the keyboard works the list as it works radio buttons.
  rgVeerg_ = new QGroupBox(QStringLiteral("Vali tõlgitav veerg"), veergPage);
  rgVeerg_->setObjectName("rgVeerg");
  auto* columnChoices = new TRadioChoiceList(rgVeerg_);
  veergList_ = columnChoices;
  veergList_->setObjectName("rgVeergList");
  veergList_->setFrameShape(QFrame::NoFrame);
  veergList_->viewport()->setAutoFillBackground(false);  // the group's own background, as radio buttons have
  veergList_->setUniformItemSizes(true);
  veergList_->setSelectionMode(QAbstractItemView::NoSelection);
  veergList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  veergList_->setItemDelegate(new TRadioChoiceDelegate(veergList_));
  const auto chooseColumn = [this](const QModelIndex& index) {
    if (!wizard_ || !index.isValid()) return;
    wizard_->SelectColumn(index.row());
    columnModel_->ShowSelected();
  };
  connect(veergList_, &QListView::clicked, this, chooseColumn);
  connect(columnChoices, &TRadioChoiceList::chosen, this, chooseColumn);
  (new QVBoxLayout(rgVeerg_))->addWidget(veergList_);
  (new QVBoxLayout(veergPage))->addWidget(rgVeerg_);

  // Step 4: the preview.
  auto* eelvaadePage = new QWidget(pages_);
  eelvaadePage->setObjectName("cxtsEelvaade");
  // Ctrl+Tab leaves the grid for the button that copies the texts without a match (Tab moves between its cells).
  previewGrid_ = new TGridView(eelvaadePage);
  previewGrid_->setObjectName("cxGridVw");
  copyButton_ = new QPushButton(QStringLiteral("Kopeeri võõrkeeleta väärtused lõikelauda"), eelvaadePage);
  copyButton_->setObjectName("cxbKopeeri");
  copyButton_->hide();
  connect(copyButton_, &QPushButton::clicked, this, [this] {
    if (wizard_) QGuiApplication::clipboard()->setText(Q(wizard_->UntranslatedText()));
  });
  memoTolketa_ = Memo(eelvaadePage);
  memoTolketa_->setObjectName("cxMemoTolketa");
  memoInfo_ = Memo(eelvaadePage);
  memoInfo_->setObjectName("cxMemoInfo");
  memoInfo_->setMaximumHeight(80);
  auto* side = new QVBoxLayout;
  side->addWidget(copyButton_);
  side->addWidget(memoTolketa_, 1);
  side->addWidget(memoInfo_);
  auto* eelvaadeLayout = new QHBoxLayout(eelvaadePage);
  eelvaadeLayout->addWidget(previewGrid_, 2);
  eelvaadeLayout->addLayout(side, 1);

  // Step 5: the result.
  auto* tulemusPage = new QWidget(pages_);
  tulemusPage->setObjectName("cxtsTulemus");
  memoTulemused_ = Memo(tulemusPage);
  memoTulemused_->setObjectName("MemoTulemused");
  auto* close = new QPushButton(QStringLiteral("Sulge vorm"), tulemusPage);
  close->setObjectName("cxBtnSulge");
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* tulemusLayout = new QVBoxLayout(tulemusPage);
  tulemusLayout->addWidget(memoTulemused_, 1);
  auto* closeRow = new QHBoxLayout;
  closeRow->addStretch();
  closeRow->addWidget(close);
  tulemusLayout->addLayout(closeRow);

  for (QWidget* page : {failPage, keelPage, veergPage, eelvaadePage, tulemusPage}) pages_->addWidget(page);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 6);
  layout->addWidget(stepBar_);
  layout->addWidget(pages_, 1);
}

void TFormTolge::SetupWizard(const TTolge& tolge, TTolgeWizard::TDictionaryFactory newDictionary,
                             IMessageServices& messages) {
  wizard_ = std::make_unique<TTolgeWizard>(tolge, std::move(newDictionary), messages);
  dictionaryModel_ = new TDictionaryModel(*wizard_, this);
  data_->setModel(dictionaryModel_);
  vastavusModel_ = new TVastavusModel(*wizard_, this);
  // The job's columns do not change while the wizard runs: their list is made once, here.
  columnModel_ = new TColumnChoiceModel(*wizard_, this);
  veergList_->setModel(columnModel_);
  previewGrid_->setModel(vastavusModel_);
  ApplyGridOptions(previewGrid_, SetupGridView(false, TDxGridSetup()));
  previewGrid_->setColumnWidth(0, 200);
  previewGrid_->setColumnWidth(1, 200);

  const QModelIndex folder = folders_->index(Q(tolge.SuvanditeKaust));
  browseFolder_ = Q(tolge.SuvanditeKaust);
  if (folder.isValid()) {
    explorerTreeview_->setCurrentIndex(folder);
    explorerTreeview_->scrollTo(folder);
  }
  wizard_->Setup();
  Refresh();
}

void TFormTolge::LoadDictionary(const QString& fileName) {
  RunCommand([&] { wizard_->SetFileName(U(fileName)); });
  Refresh();
}

// A cell being edited in a grid is written before the step is left, however it is left (a key, the step bar, Return):
// the page's grid is made again for the step shown next, which would drop the text typed.
void TFormTolge::CommitEdits() {
  for (TGridView* grid : {data_, previewGrid_}) grid->CommitEdit();
}

void TFormTolge::StepClick(int step) {
  if (!wizard_) return;
  CommitEdits();
  RunCommand([&] { wizard_->StepClick(step); });
  Refresh();
}

void TFormTolge::RebuildRadios(QWidget* holder, QButtonGroup* buttons, const std::vector<std::u16string>& items,
                               int selected) {
  for (QAbstractButton* button : buttons->buttons()) {
    buttons->removeButton(button);
    delete button;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    auto* radio = new QRadioButton(Q(items[i]), holder);
    radio->setChecked(static_cast<int>(i) == selected);
    buttons->addButton(radio, static_cast<int>(i));
    holder->layout()->addWidget(radio);
  }
}

void TFormTolge::Refresh() {
  refreshing_ = true;
  TTolgeWizard& wizard = *wizard_;
  stepBar_->SetCurrentStep(wizard.CurrentStep());
  pages_->setCurrentIndex(static_cast<int>(wizard.Page()));
  if (U(fileNameEdit_->text()) != wizard.FileName()) fileNameEdit_->setText(Q(wizard.FileName()));
  while (dictionaryTabs_->count() > 0) dictionaryTabs_->removeTab(0);
  for (const std::u16string& name : wizard.SheetTabs()) dictionaryTabs_->addTab(Q(name));
  dictionaryTabs_->setCurrentIndex(wizard.PreviewSheet() - 1);
  dictionaryModel_->Reload();
  const int widths[] = {48, 220, 220, 220, 220};
  for (int column = 0; column < 5; ++column) data_->setColumnWidth(column, widths[column]);

  cbxKategooriaga_->setChecked(wizard.Kategooriaga());
  rgKateg_->setEnabled(wizard.CategoryChoiceEnabled());
  RebuildRadios(rgKateg_, kategButtons_, wizard.Categories(), wizard.SelectedCategory());
  RebuildRadios(rgKeeled_, keeledButtons_, wizard.Languages(), wizard.SelectedLanguage());
  columnModel_->ShowSelected();

  vastavusModel_->Reload();
  SetLines(memoTolketa_, wizard.Untranslated());
  copyButton_->setVisible(wizard.CopyButtonVisible());
  SetLines(memoInfo_, wizard.InfoLines());
  SetLines(memoTulemused_, wizard.ResultLines());
  refreshing_ = false;
}

}  // namespace Tabrovik
