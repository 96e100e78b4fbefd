#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QStyleOptionViewItem>
#include <QStyleOptionButton>
#include <QListView>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <QHeaderView>
#include <QStyle>

#include "AppDoubles.h"
#include "DialogAnswer.h"
#include "TempFolder.h"
#include "WindowKeys.h"
#include "core/CmdLine.h"
#include "core/ExceptionReporter.h"
#include "core/TabrovikSeaded.h"
#include "gui/DMGen.h"
#include "gui/FormExcelViewer.h"
#include "gui/FormRegistry.h"
#include "gui/FormTolge.h"
#include "gui/QtText.h"
#include "gui/SheetModel.h"
#include "gui/SmartNotification.h"
#include "gui/SplashScreen.h"
#include "gui/StepBar.h"
#include "gui/TabrovikApplication.h"

using namespace Tabrovik;
using namespace TabrovikTest;

namespace {

void ProcessEvents() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

}  // namespace

class ViewerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_.Write("data/book.xlsx", "bytes");
    files_[temp_.Text("data/book.xlsx")] = ThreeSheetBook();
    temp_.Write("seaded.ini", "[ROOT]\nvigadekaust=" + temp_.Path().string() + "/errors\nexpimpkaust=" +
                                  temp_.Path().string() + "/exp\nsuvanditekaust=" + temp_.Path().string() +
                                  "/options\n[SYS]\ntempkaust=" + temp_.Path().string() + "/temp\n");
  }
  void TearDown() override {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<TSmartNotification*>(widget)) widget->close();
    ProcessEvents();
  }

  std::unique_ptr<TFormExcelViewer> StartWindow(const std::string& workbook,
                                                TExcelViewer::TWizardRunner runWizard = [](TTolge&) { return false; }) {
    auto window = std::make_unique<TFormExcelViewer>(
        dmGen_, [this] { return std::make_unique<TFakeWorkbook>(files_); }, std::move(runWizard));
    const std::u16string text = u"tabrovik Vimbrel " + QuoteCmdParam(temp_.Text(workbook)) + u" " +
                                QuoteCmdParam(temp_.Text("seaded.ini")) + u" exp x";
    EXPECT_TRUE(window->Start(TCommandLine(text, u"/p/tabrovik"), u"/p/tabrovik"));
    window->show();
    EXPECT_TRUE(window->WaitForLoad(10000));
    ProcessEvents();
    return window;
  }

  TTempFolder temp_;
  TFakeFiles files_;
  TDMGen dmGen_;
};

TEST_F(ViewerWindowTest, ATabClickShowsThatSheet) {
  auto window = StartWindow("data/book.xlsx");
  QTabBar* tabs = window->Tabs();
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(2), QStringLiteral("Kolmas"));
  EXPECT_EQ(tabs->currentIndex(), 2);  // the active sheet is shown first
  QAbstractItemModel* model = window->SheetData()->model();
  EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("50%"));

  tabs->setCurrentIndex(0);
  ProcessEvents();
  EXPECT_EQ(model->rowCount(), 2);
  EXPECT_EQ(model->columnCount(), 3);
  EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("a"));
  EXPECT_EQ(model->index(1, 2).data().toString(), QStringLiteral("b"));
  EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("C"));
  EXPECT_EQ(model->headerData(1, Qt::Vertical).toInt(), 2);
  EXPECT_EQ(window->SheetData()->verticalHeader()->sectionSize(0), 17);   // 255 twips
  EXPECT_EQ(window->SheetData()->horizontalHeader()->sectionSize(0), 64);  // 2340 / 256 characters

  tabs->setCurrentIndex(1);
  ProcessEvents();
  EXPECT_EQ(model->rowCount(), 0);
}

// The window by keys alone, as a spreadsheet program takes them: Ctrl+PageDown and Ctrl+PageUp show the next and the
// previous sheet wherever the focus is (nothing past the last or the first); after a click in the grid Tab and
// Shift+Tab move between its cells, and Ctrl+Tab and Ctrl+Shift+Tab leave it, to the sheet tabs (whose arrows
// change the sheet) and back to the ribbon.
TEST_F(ViewerWindowTest, SheetsAndTheGridAreWorkedByKeys) {
  auto window = StartWindow("data/book.xlsx");
  ShowActive(window.get());
  QTabBar* tabs = window->Tabs();
  QTableView* grid = window->SheetData();
  tabs->setCurrentIndex(0);
  ProcessEvents();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
  ASSERT_TRUE(grid->hasFocus());
  QTest::keyClick(grid, Qt::Key_Tab);
  EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 1));
  QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 0));
  EXPECT_TRUE(grid->hasFocus());

  const struct {
    Qt::Key key;
    int shown;  // the sheet tab shown after the key
  } keys[] = {{Qt::Key_PageDown, 1}, {Qt::Key_PageDown, 2}, {Qt::Key_PageDown, 2},
              {Qt::Key_PageUp, 1},   {Qt::Key_PageUp, 0},   {Qt::Key_PageUp, 0}};
  for (const auto& k : keys) {
    QTest::keyClick(QApplication::focusWidget(), k.key, Qt::ControlModifier);
    ProcessEvents();
    EXPECT_EQ(tabs->currentIndex(), k.shown) << k.key;
    EXPECT_EQ(window->Viewer().SelectedTab(), k.shown) << k.key;
  }
  EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("a"));  // Esimene is shown

  QTest::keyClick(grid, Qt::Key_Tab, Qt::ControlModifier);
  ASSERT_EQ(QApplication::focusWidget(), tabs);
  QTest::keyClick(tabs, Qt::Key_Right);
  EXPECT_EQ(window->Viewer().SelectedTab(), 1);
  QTest::keyClick(tabs, Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(window->Viewer().SelectedTab(), 2);
  grid->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(grid, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_NE(qobject_cast<QToolButton*>(QApplication::focusWidget()), nullptr)
      << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
}

TEST_F(ViewerWindowTest, HiddenRowsAndColumnsAndMergedBlocksReachTheGridPerSheet) {
  TFakeBookData book = ThreeSheetBook();
  book.sheets[0].hiddenRows = {2};
  book.sheets[2].hiddenCols = {3};
  book.sheets[2].merged = {{1, 1, 2, 2}};
  files_[temp_.Text("data/book.xlsx")] = book;
  auto window = StartWindow("data/book.xlsx");
  QTableView* grid = window->SheetData();
  EXPECT_TRUE(grid->isColumnHidden(2));
  EXPECT_FALSE(grid->isRowHidden(1));
  EXPECT_EQ(grid->rowSpan(0, 0), 2);
  EXPECT_EQ(grid->columnSpan(0, 0), 2);

  window->Tabs()->setCurrentIndex(0);  // another sheet: its own hidden rows, none of the old spans
  ProcessEvents();
  EXPECT_TRUE(grid->isRowHidden(1));
  EXPECT_FALSE(grid->isColumnHidden(2));
  EXPECT_EQ(grid->rowSpan(0, 0), 1);
}

TEST_F(ViewerWindowTest, RibbonStatesFollowTheDictionaryAndTheWorkbook) {
  auto window = StartWindow("data/none.xls");
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Vimbrel"));
  EXPECT_EQ(window->AvaButton()->text(), QStringLiteral("Ava"));
  EXPECT_TRUE(window->AvaButton()->isEnabled());
  EXPECT_FALSE(window->SonastikButton()->isEnabled());
  EXPECT_FALSE(window->TolgeButton()->isEnabled());
  window.reset();

  temp_.Write("options/Sõnastik.xlsx", "dictionary");
  window = StartWindow("data/none.xls");
  EXPECT_TRUE(window->SonastikButton()->isEnabled());
  EXPECT_FALSE(window->TolgeButton()->isEnabled());
  ASSERT_TRUE(window->Viewer().OpenExcelFile(temp_.Text("data/book.xlsx")));
  window->Refresh();
  EXPECT_TRUE(window->TolgeButton()->isEnabled());
  EXPECT_EQ(window->TolgeButton()->text(), QStringLiteral("Tõlgi"));
}

TEST_F(ViewerWindowTest, OnlyTheCellsOnScreenAreFormatted) {
  TFakeBookData big;
  big.sheets.resize(1);
  big.sheets[0].name = u"Suur";
  for (int row = 1; row <= 400; ++row)
    for (int col = 1; col <= 40; ++col) big.sheets[0].Set(row, col, u"x");
  files_[temp_.Text("data/book.xlsx")] = big;
  auto window = StartWindow("data/book.xlsx");
  window->resize(600, 400);
  window->SheetData()->viewport()->repaint();
  ProcessEvents();
  auto* model = window->Model();
  EXPECT_GT(model->FormattedCellCount(), 0);
  EXPECT_LT(model->FormattedCellCount(), 400);  // of 16000 stored cells
}

TEST_F(ViewerWindowTest, TheSameNotificationIsShownOnce) {
  dmGen_.ShowSmartMessage(u"Pealkiri", u"Tekst", TMessageType::msgError, TMessageIntensity::msgLow);
  dmGen_.ShowSmartMessage(u"Pealkiri", u"Tekst", TMessageType::msgError, TMessageIntensity::msgLow);
  EXPECT_EQ(dmGen_.VisibleNotifications().size(), 1);
  dmGen_.ShowSmartMessage(u"Teine", u"Tekst", TMessageType::msgError, TMessageIntensity::msgLow);
  const auto shown = dmGen_.VisibleNotifications();
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[1]->Html(), QStringLiteral("<b>Teine</b><br /><hr /><br />Tekst<br />"));
  EXPECT_LT(shown[1]->y(), shown[0]->y());  // stacked above the first
  const int ms = TSmartNotification::DisplayTimeMs(shown[1]->Html());
  EXPECT_GE(ms, TSmartNotification::kMinShowMs);
  EXPECT_LE(TSmartNotification::DisplayTimeMs(QString(5000, QLatin1Char('x'))), TSmartNotification::kMaxShowMs);
  dmGen_.ShowSmoothMessage(u"Pealkiri", u"", TMessageType::msgError, TMessageIntensity::msgHigh);  // returns at once
  EXPECT_EQ(TDMGen::QtFileFilter(QStringLiteral("Exceli failid|*.xls")), QStringLiteral("Exceli failid (*.xls)"));
  EXPECT_EQ(TDMGen::QtFileFilter(QStringLiteral("Exceli failid|*.xls *.xlsx")),
            QStringLiteral("Exceli failid (*.xls *.xlsx)"));
}

// The notification slid in at the bottom right corner of the window (its final place).
int CornerX(const QWidget& window, const QWidget& notification) {
  const QRect area(window.mapToGlobal(QPoint(0, 0)), window.size());
  return area.right() - notification.width() - 12;
}

TEST_F(ViewerWindowTest, AMessageRaisedWhileTheWindowStartsWaitsForItAndAppearsAtItsCorner) {
  temp_.Write("data/broken.xls", "not a workbook");
  TFormExcelViewer window(dmGen_, [this] { return std::make_unique<TFakeWorkbook>(files_); },
                          [](TTolge&) { return false; });
  const std::u16string text = u"tabrovik Vimbrel " + QuoteCmdParam(temp_.Text("data/broken.xls")) + u" " +
                              QuoteCmdParam(temp_.Text("seaded.ini")) + u" exp x";
  ASSERT_TRUE(window.Start(TCommandLine(text, u"/p/tabrovik"), u"/p/tabrovik"));
  ASSERT_TRUE(window.WaitForLoad(10000));
  ProcessEvents();
  EXPECT_TRUE(dmGen_.VisibleNotifications().isEmpty());  // not before its window
  ASSERT_EQ(dmGen_.HeldNotifications().size(), 1);
  EXPECT_TRUE(dmGen_.HeldNotifications()[0]->Html().startsWith(QStringLiteral("<b>Arusaamatu fail</b>")));

  window.move(40, 30);
  window.show();
  ProcessEvents();
  EXPECT_TRUE(dmGen_.HeldNotifications().isEmpty());
  const auto shown = dmGen_.VisibleNotifications();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0]->x(), CornerX(window, *shown[0]));
  // Once the window is up, messages appear at once.
  dmGen_.ShowSmartMessage(u"Teine", u"Tekst", TMessageType::msgError, TMessageIntensity::msgLow);
  EXPECT_EQ(dmGen_.VisibleNotifications().size(), 2);
}

TEST_F(ViewerWindowTest, ADictionaryThatFailsWhileTheWizardOpensIsShownAtTheWizardOnceItShows) {
  auto window = StartWindow("data/book.xlsx");
  TTolge tolge;
  TolgeInit(tolge, temp_.Text("options"));  // no dictionary there
  TolgeAddColumn(tolge, u"A", u"A");
  TFakeDictFiles noDictionaries;
  QRect wizard;
  QList<TSmartNotification*> shown;
  int shownWhenTheWizardShowed = -1;
  LookUntil([&] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* form = qobject_cast<TFormTolge*>(widget); form && form->isVisible()) {
        if (shownWhenTheWizardShowed < 0) shownWhenTheWizardShowed = int(dmGen_.VisibleNotifications().size());
        shown = dmGen_.VisibleNotifications();
        if (shown.isEmpty()) return false;  // not yet slid in: look again
        wizard = QRect(form->mapToGlobal(QPoint(0, 0)), form->size());
        form->reject();
        return true;
      }
    return false;
  });
  EXPECT_FALSE(TFormTolge::Execute(
      tolge, [&] { return std::make_unique<TFakeDictionary>(noDictionaries); }, dmGen_, window.get()));
  EXPECT_EQ(shownWhenTheWizardShowed, 0);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0]->Html().startsWith(QStringLiteral("<b>Arusaamatu fail</b>")));
  EXPECT_EQ(shown[0]->x(), wizard.right() - shown[0]->width() - 12);
  EXPECT_TRUE(dmGen_.HeldNotifications().isEmpty());
}

namespace {

class TThrowingObject : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw Vexilo::EVexiloException(u"Faili <a.xls> ei saa kirjutada");
    return QObject::event(event);
  }
};

}  // namespace

TEST_F(ViewerWindowTest, WhatEscapesAHandlerIsLoggedAndShown) {
  TNewDialogFilter filter(u"0.1", u"host");
  TExceptionReporter reporter(filter);
  reporter.SetLogFile(temp_.Text("xls_vead.txt"));
  auto* application = qobject_cast<TTabrovikApplication*>(QCoreApplication::instance());
  ASSERT_NE(application, nullptr);
  application->InstallReporter(&filter, &reporter, &dmGen_);
  TThrowingObject object;
  QEvent event(QEvent::User);
  QCoreApplication::sendEvent(&object, &event);
  application->InstallReporter(nullptr, nullptr, nullptr);

  std::ifstream in(temp_.Path() / "xls_vead.txt");
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("EVexiloException: Faili <a.xls> ei saa kirjutada"), std::string::npos) << log;
  EXPECT_NE(log.find("Versioon: 0.1 arvuti: host"), std::string::npos);
  const auto shown = dmGen_.VisibleNotifications();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0]->Html().contains(QStringLiteral("Faili &lt;a.xls&gt; ei saa kirjutada")));
}

TEST_F(ViewerWindowTest, AFailingTranslateCommandIsLoggedAndShown) {
  temp_.Write("options/Sõnastik.xlsx", "dictionary");
  TNewDialogFilter filter(u"0.1", u"host");
  TExceptionReporter reporter(filter);
  auto window = StartWindow("data/book.xlsx", [](TTolge&) -> bool {
    throw Vexilo::EVexiloException(u"The wizard could not be shown");
  });
  reporter.SetLogFile(ErrorLogPath(window->Viewer().Seaded()));
  auto* application = qobject_cast<TTabrovikApplication*>(QCoreApplication::instance());
  application->InstallReporter(&filter, &reporter, &dmGen_);
  ASSERT_TRUE(window->TolgeButton()->isEnabled());
  window->TolgeButton()->click();
  application->InstallReporter(nullptr, nullptr, nullptr);

  const auto shown = dmGen_.VisibleNotifications();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0]->Html().startsWith(QStringLiteral("<b>Viga</b>")));
  std::ifstream in(temp_.Path() / "errors" / "xls_vead.txt");
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("The wizard could not be shown"), std::string::npos) << log;
  EXPECT_NE(log.find("TFormExcelViewer FormExcelViewer"), std::string::npos) << log;
}

// An export folder that cannot be created is the program's own message, not an error report.
TEST_F(ViewerWindowTest, AnExportFolderThatCannotBeWrittenIsToldInTheProgramsWords) {
  temp_.Write("options/Sõnastik.xlsx", "dictionary");
  temp_.Write("blocked", "a file where the export folder should be");
  temp_.Write("seaded.ini", "[ROOT]\nvigadekaust=" + temp_.Path().string() + "/errors\nexpimpkaust=" +
                                temp_.Path().string() + "/blocked/exp\nsuvanditekaust=" + temp_.Path().string() +
                                "/options\n[SYS]\ntempkaust=" + temp_.Path().string() + "/temp\n");
  TNewDialogFilter filter(u"0.1", u"host");
  TExceptionReporter reporter(filter);
  auto window = StartWindow("data/book.xlsx");
  reporter.SetLogFile(ErrorLogPath(window->Viewer().Seaded()));
  auto* application = qobject_cast<TTabrovikApplication*>(QCoreApplication::instance());
  application->InstallReporter(&filter, &reporter, &dmGen_);
  window->TolgeButton()->click();
  application->InstallReporter(nullptr, nullptr, nullptr);

  const auto shown = dmGen_.VisibleNotifications();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0]->Html().startsWith(QStringLiteral("<b>Faili salvestamine ebaõnnestus!</b>")));
  EXPECT_TRUE(shown[0]->Html().contains(QStringLiteral("/blocked/exp/Tõlked/ ei saa faile salvestada")));
  EXPECT_FALSE(std::filesystem::exists(temp_.Path() / "errors" / "xls_vead.txt"));
}

class WizardWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dictionaries_[u"/o/Sõnastik.xlsx"] = {
        {u"Kategooriad", {{u"K", u"Eesti", u"Inglise"}, {u"Toit", u"Leib", u"Bread"}}},
        {u"Kategoriseerimata", {{u"Eesti", u"Inglise"}, {u"TERE", u"Hello"}, {u"Tere", u"Hi"}}}};
    TolgeInit(tolge_, u"/o");
    TolgeAddColumn(tolge_, u"A", u"A");
    TolgeAddColumn(tolge_, u"C", u"C");
    tolge_.TolgeLoad = [](const std::u16string&, TVastavus& rows) {
      rows = {{1, u"Tere", {}}, {2, u"Kivi", {}}, {3, u"Puu", {}}};
    };
    const TFormFactory factory = FindFormClass(QStringLiteral("TFormTolge"));
    ASSERT_TRUE(factory);  // registered by name when the program starts
    form_.reset(qobject_cast<TFormTolge*>(factory(nullptr)));
    ASSERT_NE(form_, nullptr);
    form_->SetupWizard(tolge_, [this] { return std::make_unique<TFakeDictionary>(dictionaries_); }, messages_);
  }

  TFakeDictFiles dictionaries_;
  TTolge tolge_;
  TRecordingMessages messages_;
  std::unique_ptr<TFormTolge> form_;
};

TEST_F(WizardWindowTest, AStepClickIsRedirectedWhenItsCheckFails) {
  EXPECT_EQ(form_->windowTitle(), QStringLiteral("Tõlge"));
  EXPECT_EQ(form_->FileNameEdit()->text(), QStringLiteral("/o/Sõnastik.xlsx"));
  EXPECT_EQ(form_->Pages()->currentWidget()->objectName(), QStringLiteral("cxTabSheetFail"));
  EXPECT_EQ(form_->PreviewGrid()->model()->columnCount(), 2);

  emit form_->StepBar()->StepClicked(3);  // no column chosen
  EXPECT_EQ(form_->StepBar()->CurrentStep(), 2);
  EXPECT_EQ(form_->Pages()->currentWidget()->objectName(), QStringLiteral("cxtsveerg"));
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].title, u"Tõlgitav veerg on valimata");

  ASSERT_EQ(form_->ColumnList()->model()->rowCount(), 2);
  emit form_->ColumnList()->clicked(form_->ColumnList()->model()->index(0, 0));
  emit form_->StepBar()->StepClicked(3);
  EXPECT_EQ(form_->StepBar()->CurrentStep(), 3);
  EXPECT_EQ(form_->Pages()->currentWidget()->objectName(), QStringLiteral("cxtsEelvaade"));
  QAbstractItemModel* rows = form_->PreviewGrid()->model();
  ASSERT_EQ(rows->rowCount(), 3);
  EXPECT_EQ(rows->index(0, 1).data().toString(), QStringLiteral("Hello"));
  EXPECT_TRUE(rows->setData(rows->index(1, 1), QStringLiteral("Stone"), Qt::EditRole));
  EXPECT_FALSE(rows->flags(rows->index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_TRUE(form_->CopyButton()->isVisibleTo(form_.get()));
  form_->CopyButton()->click();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Kivi\r\nPuu"));

  form_->FileNameEdit()->setText(QString());
  emit form_->FileNameEdit()->editingFinished();
  emit form_->StepBar()->StepClicked(4);
  EXPECT_EQ(form_->StepBar()->CurrentStep(), 0);
  EXPECT_EQ(form_->Pages()->currentWidget()->objectName(), QStringLiteral("cxTabSheetFail"));
  EXPECT_EQ(messages_.shown.back().title, u"Tõlgete fail on valimata");
}

// A press and release on the choice list's row where the pointer is, as a user clicks; true when the row
// could be brought into sight.
bool ClickChoice(QListView* list, int row) {
  const QModelIndex index = list->model()->index(row, 0);
  list->scrollTo(index);
  const QRect rect = list->visualRect(index);
  if (!list->viewport()->rect().contains(rect.center())) return false;
  // The pointer on the choice's round mark, at the left of its row.
  const QPoint local(rect.left() + rect.height() / 2, rect.center().y());
  const QPoint global = list->viewport()->mapToGlobal(local);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &press);
  QApplication::sendEvent(list->viewport(), &release);
  return true;
}

// A first row of ninety columns, and one that stores all 16,384: every choice of step 3 keeps a radio button's
// natural height, none overlaps the next, a press and release where a far choice stands selects that very column,
// and a later visit to step 3 shows the same list, not one made again.
TEST_F(WizardWindowTest, ColumnChoicesScrollAtTheirNaturalHeightAndAClickTakesTheOneUnderIt) {
  const struct {
    int columns;
    int clicked;
  } cases[] = {{90, 69}, {16384, 16383}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    TTolge tolge;  // outlives the form, which keeps it
    TolgeInit(tolge, u"/o");
    for (int i = 0; i < c.columns; ++i) {
      const std::u16string name = Vexilo::FromUtf8("Veerg " + std::to_string(i + 1));
      TolgeAddColumn(tolge, name, name);
    }
    std::u16string loaded;
    tolge.TolgeLoad = [&loaded](const std::u16string& fieldName, TVastavus& rows) {
      loaded = fieldName;
      rows = {{1, u"Tere", {}}};
    };
    std::unique_ptr<TFormTolge> form(
        qobject_cast<TFormTolge*>(FindFormClass(QStringLiteral("TFormTolge"))(nullptr)));
    ASSERT_NE(form, nullptr);
    form->SetupWizard(tolge, [this] { return std::make_unique<TFakeDictionary>(dictionaries_); }, messages_);
    form->resize(760, 520);
    form->show();
    QListView* list = form->ColumnList();
    QAbstractItemModel* choices = list->model();
    int resets = 0;
    QObject::connect(choices, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    emit form->StepBar()->StepClicked(3);  // no column chosen yet: the column step shows
    ASSERT_EQ(form->Pages()->currentWidget()->objectName(), QStringLiteral("cxtsveerg"));
    ProcessEvents();

    ASSERT_EQ(choices->rowCount(), c.columns);
    QRadioButton natural(QStringLiteral("Veerg 16384"));
    for (int i : {0, 1, c.clicked - 1, c.clicked}) {
      const QRect rect = list->visualRect(choices->index(i, 0));
      EXPECT_GE(rect.height(), natural.sizeHint().height()) << i;
      if (i > 0) {
        EXPECT_GE(rect.top(), list->visualRect(choices->index(i - 1, 0)).bottom() + 1) << i;
      }
    }
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(list->viewport()->rect().height() > 0);

    ASSERT_TRUE(ClickChoice(list, c.clicked));
    EXPECT_EQ(choices->index(c.clicked, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(choices->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    emit form->StepBar()->StepClicked(3);
    EXPECT_EQ(form->Pages()->currentWidget()->objectName(), QStringLiteral("cxtsEelvaade"));
    // The preview reads the column that was clicked.
    EXPECT_EQ(Vexilo::ToUtf8(loaded), "Veerg " + std::to_string(c.clicked + 1));

    // Back to the column step: the same list shows, not made again, the clicked choice still marked.
    emit form->StepBar()->StepClicked(2);
    ASSERT_EQ(form->Pages()->currentWidget()->objectName(), QStringLiteral("cxtsveerg"));
    EXPECT_EQ(list->model(), choices);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(choices->index(c.clicked, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  }
}

// A translation typed in the preview's grid is still there after a visit of the column step.
TEST_F(WizardWindowTest, ATranslationTypedInThePreviewSurvivesAVisitToTheColumnStep) {
  emit form_->ColumnList()->clicked(form_->ColumnList()->model()->index(0, 0));
  emit form_->StepBar()->StepClicked(3);
  QAbstractItemModel* rows = form_->PreviewGrid()->model();
  ASSERT_EQ(rows->rowCount(), 3);
  ASSERT_TRUE(rows->setData(rows->index(1, 1), QStringLiteral("Stone"), Qt::EditRole));
  emit form_->StepBar()->StepClicked(2);
  EXPECT_EQ(form_->Pages()->currentWidget()->objectName(), QStringLiteral("cxtsveerg"));
  emit form_->StepBar()->StepClicked(3);
  rows = form_->PreviewGrid()->model();
  ASSERT_EQ(rows->rowCount(), 3);
  EXPECT_EQ(rows->index(0, 1).data().toString(), QStringLiteral("Hello"));
  EXPECT_EQ(rows->index(1, 1).data().toString(), QStringLiteral("Stone"));
}

// Draws as the application's style does and keeps the state of each radio mark drawn, by its text.
class TRadioStateStyle : public QProxyStyle {
 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option); button && element == CE_RadioButton)
      states[button->text] = button->state;
    QProxyStyle::drawControl(element, option, painter, widget);
  }
  mutable std::map<QString, QStyle::State> states;
};

void PressKey(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QApplication::sendEvent(widget, &release);
}

// Step 3's choices take the keyboard as radio buttons do: Tab brings the focus to the list (to the
// chosen column, the first while none is chosen) and the row in focus is drawn with the focus frame;
// an arrow key moves the focus and chooses the column it reaches, Space and Return choose the column in
// focus; and the preview then reads the column chosen from the keyboard.
TEST_F(WizardWindowTest, TheColumnChoicesAreMadeAndSeenFromTheKeyboard) {
  TolgeAddColumn(tolge_, u"D", u"D");
  std::u16string loaded;
  tolge_.TolgeLoad = [&loaded](const std::u16string& fieldName, TVastavus& rows) {
    loaded = fieldName;
    rows = {{1, u"Tere", {}}};
  };
  form_->SetupWizard(tolge_, [this] { return std::make_unique<TFakeDictionary>(dictionaries_); }, messages_);
  form_->show();
  emit form_->StepBar()->StepClicked(3);  // no column chosen: the column step shows
  ASSERT_EQ(form_->Pages()->currentWidget()->objectName(), QStringLiteral("cxtsveerg"));
  QListView* list = form_->ColumnList();
  QAbstractItemModel* choices = list->model();
  ASSERT_EQ(choices->rowCount(), 3);
  const auto checked = [choices] {
    std::vector<int> rows;
    for (int row = 0; row < choices->rowCount(); ++row)
      if (choices->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked) rows.push_back(row);
    return rows;
  };

  EXPECT_NE(list->focusPolicy() & Qt::TabFocus, 0);
  QFocusEvent tabIn(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(list, &tabIn);
  EXPECT_EQ(list->currentIndex().row(), 0);
  EXPECT_TRUE(checked().empty()) << "the focus alone chooses nothing";

  const struct {
    int key;
    int focused;  // the row in focus after the key, which is also the one chosen
  } keys[] = {{Qt::Key_Down, 1}, {Qt::Key_End, 2}, {Qt::Key_Up, 1}, {Qt::Key_Home, 0}};
  for (const auto& k : keys) {
    PressKey(list, k.key);
    EXPECT_EQ(list->currentIndex().row(), k.focused) << k.key;
    EXPECT_EQ(checked(), std::vector<int>{k.focused}) << k.key;
  }

  // Space and Return choose the row in focus; the focus then comes back to the chosen row.
  for (int key : {Qt::Key_Space, Qt::Key_Return}) {
    list->setCurrentIndex(choices->index(2, 0));
    PressKey(list, Qt::Key_Home);  // chooses row 0 and focuses it
    list->setCurrentIndex(choices->index(2, 0));
    ASSERT_EQ(checked(), std::vector<int>{0});
    PressKey(list, key);
    EXPECT_EQ(checked(), std::vector<int>{2}) << key;
  }
  list->setCurrentIndex(choices->index(0, 0));
  QApplication::sendEvent(list, &tabIn);
  EXPECT_EQ(list->currentIndex().row(), 2);

  // The row in focus is drawn with the focus frame a radio button shows once the keyboard moved it.
  TRadioStateStyle style;
  QWidget host;  // draws with the recording style
  host.setStyle(&style);
  QStyleOptionViewItem option;
  option.initFrom(list);
  option.widget = &host;
  option.rect = QRect(0, 0, 200, 20);
  option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
  QImage canvas(200, 20, QImage::Format_ARGB32);
  QPainter painter(&canvas);
  list->itemDelegate()->paint(&painter, option, choices->index(2, 0));
  painter.end();
  host.setStyle(nullptr);
  ASSERT_EQ(style.states.count(QStringLiteral("D")), 1u);
  EXPECT_TRUE(style.states[QStringLiteral("D")] & QStyle::State_HasFocus);
  EXPECT_TRUE(style.states[QStringLiteral("D")] & QStyle::State_KeyboardFocusChange);
  EXPECT_TRUE(style.states[QStringLiteral("D")] & QStyle::State_On);

  messages_.shown.clear();
  emit form_->StepBar()->StepClicked(3);
  EXPECT_EQ(form_->Pages()->currentWidget()->objectName(), QStringLiteral("cxtsEelvaade"));
  EXPECT_EQ(Vexilo::ToUtf8(loaded), "D");
  for (const auto& shown : messages_.shown) EXPECT_NE(shown.title, u"Tõlgitav veerg on valimata");
}

// A user without a mouse goes through every step: Ctrl+PageDown and Ctrl+PageUp, Alt+Right and Alt+Left
// turn the steps wherever the focus is (the file name, the step bar, the column choices, the preview's
// grid, the result), a step whose check fails sends the keyboard back as it sends a click, Return goes on
// as a wizard's Next, Return on the preview runs the translation, and Return on the result closes with OK.
TEST_F(WizardWindowTest, EveryStepIsReachedAndLeftFromTheKeyboard) {
  std::vector<std::u16string> saved;
  tolge_.TolgeSave = [&saved](const std::u16string& fieldName, const TVastavus& rows, int32_t& asendatud,
                              int32_t& asendamata) {
    saved.push_back(fieldName);
    for (const TVastavusRecord& row : rows) ++(row.Voorkeeles.empty() ? asendamata : asendatud);
  };
  form_->SetupWizard(tolge_, [this] { return std::make_unique<TFakeDictionary>(dictionaries_); }, messages_);
  ShowActive(form_.get());
  ASSERT_EQ(StepShown(*form_), "cxTabSheetFail 0");

  form_->FileNameEdit()->setFocus();
  QTest::keyClick(form_->FileNameEdit(), Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(StepShown(*form_), "cxTabSheetKeel 1");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(StepShown(*form_), "cxtsveerg 2");
  // No column yet: the preview's check sends the keyboard back to the column step, as it sends a click.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(StepShown(*form_), "cxtsveerg 2");
  ASSERT_FALSE(messages_.shown.empty());
  EXPECT_EQ(messages_.shown.back().title, u"Tõlgitav veerg on valimata");

  form_->ColumnList()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(form_->ColumnList(), Qt::Key_Down);  // chooses column C
  QTest::keyClick(form_->ColumnList(), Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(StepShown(*form_), "cxtsEelvaade 3");
  ASSERT_EQ(form_->PreviewGrid()->model()->rowCount(), 3);

  // Back and forth from the preview's grid and from the step bar.
  const struct {
    QWidget* focus;
    Qt::Key key;
    Qt::KeyboardModifier modifier;
    const char* shown;
  } turns[] = {
      {form_->PreviewGrid(), Qt::Key_PageUp, Qt::ControlModifier, "cxtsveerg 2"},
      {form_->StepBar(), Qt::Key_Left, Qt::AltModifier, "cxTabSheetKeel 1"},
      {form_->StepBar(), Qt::Key_Right, Qt::AltModifier, "cxtsveerg 2"},
      {form_->StepBar(), Qt::Key_PageDown, Qt::ControlModifier, "cxtsEelvaade 3"},
  };
  for (const auto& t : turns) {
    t.focus->setFocus(Qt::TabFocusReason);
    QTest::keyClick(t.focus, t.key, t.modifier);
    EXPECT_EQ(StepShown(*form_), t.shown) << t.focus->objectName().toStdString() << " " << t.key;
  }

  // Return on the preview's grid runs the translation: the result step shows what was written.
  form_->PreviewGrid()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(form_->PreviewGrid(), Qt::Key_Return);
  EXPECT_EQ(StepShown(*form_), "cxtsTulemus 4");
  EXPECT_EQ(saved, std::vector<std::u16string>{u"C"});
  auto* results = form_->findChild<QPlainTextEdit*>(QStringLiteral("MemoTulemused"));
  ASSERT_NE(results, nullptr);
  EXPECT_TRUE(results->toPlainText().startsWith(QStringLiteral("Tõlgitav veerg: C\n"))) << results->toPlainText().toStdString();
  EXPECT_TRUE(form_->isVisible());

  // The result step from the keyboard: Alt+Left goes back to the preview, Return on the result closes with OK.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(StepShown(*form_), "cxtsEelvaade 3");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(StepShown(*form_), "cxtsTulemus 4");
  EXPECT_EQ(saved.size(), 2u);  // each arrival at the result step writes what the preview shows
  results->setFocus(Qt::TabFocusReason);
  QTest::keyClick(results, Qt::Key_Return);
  EXPECT_FALSE(form_->isVisible());
  EXPECT_EQ(form_->result(), QDialog::Accepted);
}

// Escape cancels the wizard at any step, wherever the focus is: nothing is written.
TEST_F(WizardWindowTest, EscapeCancelsTheWizard) {
  bool written = false;
  tolge_.TolgeSave = [&written](const std::u16string&, const TVastavus&, int32_t&, int32_t&) { written = true; };
  const struct {
    int step;
    const char* focus;  // the objectName of the widget in focus
  } cases[] = {{0, "FileNameEdit"}, {2, "rgVeergList"}, {3, "cxGridVw"}, {3, "stepCntrlWizard"}};
  for (const auto& c : cases) {
    form_->SetupWizard(tolge_, [this] { return std::make_unique<TFakeDictionary>(dictionaries_); }, messages_);
    form_->setResult(-1);
    ShowActive(form_.get());
    if (c.step == 3) emit form_->ColumnList()->clicked(form_->ColumnList()->model()->index(0, 0));
    emit form_->StepBar()->StepClicked(c.step);
    auto* focus = form_->findChild<QWidget*>(QString::fromLatin1(c.focus));
    ASSERT_NE(focus, nullptr) << c.focus;
    focus->setFocus(Qt::TabFocusReason);
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_FALSE(form_->isVisible()) << c.focus;
    EXPECT_EQ(form_->result(), QDialog::Rejected) << c.focus;
  }
  EXPECT_FALSE(written);
}

// Draws as the application's style does and counts the focus frames drawn.
class TFocusFrameStyle : public QProxyStyle {
 public:
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_FrameFocusRect) frames.push_back(option->rect);
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
  mutable std::vector<QRect> frames;
};

// The step bar takes the focus by Tab and shows the focus frame around the current step while it has it,
// none without; Left, Right, Home and End ask for the step before, after, the first and the last.
TEST_F(WizardWindowTest, TheStepBarTakesTheKeyboardAndShowsItsFocus) {
  emit form_->ColumnList()->clicked(form_->ColumnList()->model()->index(0, 0));
  ShowActive(form_.get());
  TStepBar* bar = form_->StepBar();
  EXPECT_TRUE(bar->focusPolicy() & Qt::TabFocus);

  TFocusFrameStyle style;
  bar->setStyle(&style);
  const auto framesDrawn = [&] {
    style.frames.clear();
    QImage canvas(bar->size(), QImage::Format_ARGB32);
    bar->render(&canvas);
    return style.frames;
  };
  form_->FileNameEdit()->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(framesDrawn().empty());
  bar->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(bar->hasFocus());
  EXPECT_EQ(framesDrawn(), (std::vector<QRect>{bar->StepRect(0).adjusted(2, 2, -2, -2)}));

  const struct {
    Qt::Key key;
    const char* shown;
  } keys[] = {{Qt::Key_Right, "cxTabSheetKeel 1"}, {Qt::Key_End, "cxtsTulemus 4"}, {Qt::Key_Left, "cxtsEelvaade 3"},
              {Qt::Key_Home, "cxTabSheetFail 0"}};
  for (const auto& k : keys) {
    QTest::keyClick(bar, k.key);
    EXPECT_EQ(StepShown(*form_), k.shown) << k.key;
    EXPECT_EQ(framesDrawn(), (std::vector<QRect>{bar->StepRect(bar->CurrentStep()).adjusted(2, 2, -2, -2)})) << k.key;
  }
  bar->setStyle(nullptr);
}

// The "…" button's dialog asks for the dictionary workbook, not for another kind of file.
TEST_F(WizardWindowTest, TheBrowseDialogAsksForTheDictionaryWorkbook) {
  form_->show();
  QString title;
  QString suffix;
  QStringList filters;
  Answer([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    suffix = dialog->defaultSuffix();
    filters = dialog->nameFilters();
    dialog->reject();
  });
  form_->BrowseButton()->click();
  EXPECT_EQ(title, QStringLiteral("Vali sõnastiku Exceli fail"));
  EXPECT_EQ(suffix, QStringLiteral("xlsx"));
  ASSERT_FALSE(filters.isEmpty());
  EXPECT_EQ(filters[0], QStringLiteral("XLSX failid (*.xlsx)"));
  EXPECT_EQ(form_->FileNameEdit()->text(), QStringLiteral("/o/Sõnastik.xlsx"));  // cancelled: unchanged
}

// A number or date wider than its column is never shown cut to a part of its digits: a number in
// the general format is rounded to what fits, any other shows "#" filling the cell; a text is left
// for the painting to cut. Made wider by the user, the column shows the whole value again.
TEST_F(ViewerWindowTest, NumbersAndDatesFitTheirColumnAndFollowItsWidth) {
  TFakeBookData book;
  book.sheets.resize(1);
  book.sheets[0].name = u"Arvud";
  book.sheets[0]
      .SetNumber(1, 1, 12444.142857, u"12444.14286", true)
      .SetNumber(2, 1, 40000, u"2009-07-06", false)
      .SetNumber(3, 1, 39066.67, u"15/12/2006 16:00", false)
      .Set(4, 1, u"Kringel ja kohv hommikuks");
  book.sheets[0].colWidths = {{1, 40 * 256 / 7}};  // 40 pixels
  files_[temp_.Text("data/book.xlsx")] = book;
  auto window = StartWindow("data/book.xlsx");
  QTableView* grid = window->SheetData();
  ASSERT_EQ(grid->horizontalHeader()->sectionSize(0), 40);
  auto shown = [&](int row) { return grid->model()->index(row, 0).data().toString(); };
  // The column made just wide enough for "12444.1" in the grid's font.
  const QFontMetrics metrics = grid->fontMetrics();
  const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
  const int room = metrics.horizontalAdvance(QStringLiteral("12444.1"));
  ASSERT_GT(metrics.horizontalAdvance(QStringLiteral("12444.14")), room);
  grid->horizontalHeader()->resizeSection(0, room + margins + 1);  // the grid line takes one pixel
  ProcessEvents();

  // The value rounded to the digits that fit, not cut.
  EXPECT_EQ(shown(0), QStringLiteral("12444.1"));
  for (int row : {1, 2}) {
    const QString hashes = shown(row);
    EXPECT_FALSE(hashes.isEmpty());
    EXPECT_EQ(hashes, QString(hashes.size(), u'#')) << hashes.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(hashes), std::max(room, metrics.horizontalAdvance(QStringLiteral("#"))));
    EXPECT_GT(metrics.horizontalAdvance(hashes + u'#'), room);  // as many as fit
  }
  EXPECT_EQ(shown(3), QStringLiteral("Kringel ja kohv hommikuks"));
  // Not even "1E+04" fits: the general number, too, shows "#".
  grid->horizontalHeader()->resizeSection(0, metrics.horizontalAdvance(QStringLiteral("1E+0")) + margins);
  ProcessEvents();
  EXPECT_EQ(shown(0), QString(shown(0).size(), u'#'));
  EXPECT_FALSE(shown(0).isEmpty());

  grid->horizontalHeader()->resizeSection(0, 300);
  ProcessEvents();
  EXPECT_EQ(shown(0), QStringLiteral("12444.14286"));
  EXPECT_EQ(shown(1), QStringLiteral("2009-07-06"));
  EXPECT_EQ(shown(2), QStringLiteral("15/12/2006 16:00"));
}

// A workbook that takes long to read: the window keeps handling its events (timers fire, it
// repaints), the cursor is busy, the splash screen names the file and "Ava" and "Tõlgi" wait; once
// it is read, the window shows it and is as before.
TEST_F(ViewerWindowTest, WhileAWorkbookIsReadTheWindowRepaintsAndShowsThatItIsBusy) {
  temp_.Write("options/Sõnastik.xlsx", "dictionary");
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  TFakeBookData slow = ThreeSheetBook();
  slow.onOpen = [&] {
    std::unique_lock lock(mutex);
    released.wait(lock, [&] { return release; });
  };
  temp_.Write("data/suur.xlsx", "bytes");
  files_[temp_.Text("data/suur.xlsx")] = slow;
  auto window = std::make_unique<TFormExcelViewer>(
      dmGen_, [this] { return std::make_unique<TFakeWorkbook>(files_); }, [](TTolge&) { return false; });
  auto releaseReading = [&] {
    {
      const std::lock_guard lock(mutex);
      release = true;
    }
    released.notify_all();
  };
  // Whatever fails below, the reading ends before the window waits for it.
  const std::unique_ptr<void, std::function<void(void*)>> releaseAtEnd(&release, [&](void*) { releaseReading(); });
  const std::u16string text = u"tabrovik Vimbrel " + QuoteCmdParam(temp_.Text("data/suur.xlsx")) + u" " +
                              QuoteCmdParam(temp_.Text("seaded.ini")) + u" exp x";
  ASSERT_TRUE(window->Start(TCommandLine(text, u"/p/tabrovik"), u"/p/tabrovik"));
  window->show();
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    ++ticks;
    window->SheetData()->viewport()->repaint();
  });
  ticker.start(10);
  QElapsedTimer waited;
  waited.start();
  while (ticks < 5 && waited.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_GE(ticks, 5);  // the event loop runs while the file is read
  EXPECT_TRUE(window->Viewer().Busy());
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  TSplashScreen* splash = dmGen_.SplashScreen();
  EXPECT_TRUE(splash->isVisible());
  EXPECT_TRUE(splash->Lines().join(u' ').contains(QStringLiteral("suur.xlsx")));
  EXPECT_TRUE(splash->Bar()->isVisible());
  EXPECT_FALSE(window->AvaButton()->isEnabled());
  EXPECT_FALSE(window->TolgeButton()->isEnabled());
  EXPECT_EQ(window->Tabs()->count(), 0);

  releaseReading();
  ASSERT_TRUE(window->WaitForLoad(10000));
  ProcessEvents();
  ticker.stop();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(splash->isVisible());
  EXPECT_TRUE(window->AvaButton()->isEnabled());
  EXPECT_TRUE(window->TolgeButton()->isEnabled());
  ASSERT_EQ(window->Tabs()->count(), 3);
  EXPECT_EQ(window->SheetData()->model()->index(0, 1).data().toString(), QStringLiteral("50%"));
}
