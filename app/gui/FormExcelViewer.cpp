/*
 * Builds the viewer's main window from a ribbon, a sheet grid and a row of tabs, and keeps it in
 * step with viewer_, which holds the workbook state. Buttons, tabs and shortcuts call viewer_
 * through RunCommand, after which Refresh or ShowSheet copies its state back into the widgets. A
 * workbook is read on a worker thread started by RunLoad, and its result is handed over on the GUI
 * thread. While that runs the viewer is busy, the tabs are disabled and the splash screen shows.
 */
#include "gui/FormExcelViewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMap>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/CmdLine.h"
#include "core/MessageStyle.h"
#include "core/PathText.h"
#include "gui/DMGen.h"
#include "gui/GridView.h"
#include "gui/Icons.h"
#include "gui/QtText.h"
#include "gui/Ribbon.h"
#include "gui/SheetModel.h"
#include "gui/SplashScreen.h"
#include "gui/TabrovikApplication.h"

namespace Tabrovik {

namespace {

// The most frequent value: the size most rows or columns have, used as the header's default.
int MostFrequent(const QList<int>& sizes, int fallback) {
  // QMap runs through its keys in ascending order and a later size has to be strictly more
  // frequent, so a tie goes to the smaller one: 18, 18, 20, 20, 25 gives 18. An empty list gives
  // the fallback.
  QMap<int, int> counts;
  for (int size : sizes) ++counts[size];
  int best = fallback;
  int bestCount = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > bestCount) {
      best = it.key();
      bestCount = it.value();
    }
  return best;
}

// Only sections that differ from the common size are set one by one. For 18, 18, 30 the default
// becomes 18 and just section 2 is resized, which matters on sheets with many rows.
void ApplySizes(QHeaderView* header, const QList<int>& sizes, int fallback) {
  const int common = MostFrequent(sizes, fallback);
  header->setDefaultSectionSize(common);
  for (int i = 0; i < sizes.size(); ++i)
    if (sizes[i] != common) header->resizeSection(i, sizes[i]);
}

}  // namespace

TFormExcelViewer::TFormExcelViewer(TDMGen& dmGen, TExcelViewer::TWorkbookFactory newWorkbook,
                                   TExcelViewer::TWizardRunner runWizard, QWidget* parent)
    : QMainWindow(parent), dmGen_(dmGen), viewer_(dmGen, std::move(newWorkbook), std::move(runWizard)) {
  setObjectName("FormExcelViewer");
  setWindowTitle(QStringLiteral("Vimbrel"));
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(11);
  setFont(font);
  resize(946, 602);  // 1182 x 753 at 120 dots per inch

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* ribbon = new TRibbon(QStringLiteral("Avaleht"), central);
  ribbon->AddGroup(QStringLiteral("Fail"));
  dxlbAva_ = ribbon->AddLargeButton("dxlbAva", QStringLiteral("Ava"), Icons::OpenFolder());
  ribbon->AddGroup(QStringLiteral("Tõlkimine"));
  dxlbSonastik_ = ribbon->AddLargeButton("dxlbSonastik", QStringLiteral("Sõnastik"), Icons::Dictionary());
  dxlbTolge_ = ribbon->AddLargeButton("dxlbTolge", QStringLiteral("Tõlgi"), Icons::Translate());
  // Disabled until Refresh takes the state from the viewer.
  dxlbTolge_->setEnabled(false);
  layout->addWidget(ribbon);

  // Tab and Shift+Tab move between the cells, Ctrl+Tab and Ctrl+Shift+Tab leave the grid (TGridView).
  sheetData_ = new TGridView(central);
  sheetData_->setObjectName("SheetData");
  model_ = new TSheetModel(viewer_, &TTabrovikApplication::ReportLater, this);
  sheetData_->setModel(model_);
  sheetData_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sheetData_->setSelectionMode(QAbstractItemView::SingleSelection);
  sheetData_->setSelectionBehavior(QAbstractItemView::SelectItems);
  sheetData_->setWordWrap(false);
  // A text wider than its column is cut at the cell's edge: an ellipsis would read as another value.
  sheetData_->setTextElideMode(Qt::ElideNone);
  for (QHeaderView* header : {sheetData_->horizontalHeader(), sheetData_->verticalHeader()}) {
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Without this Qt would hold narrow sections at the style's minimum size, wider than the sheet
    // asks for.
    header->setMinimumSectionSize(0);
  }
  sheetData_->verticalHeader()->setDefaultSectionSize(18);
  // Numbers and dates are fitted into the width the item painting leaves the text: the cell (a
  // merged block's whole width) less the text margin on either side.
  model_->SetCellWidth(
      [this](int row, int col) {
        // With a frame margin of 2 the text loses 3 pixels on either side, so a cell 64 pixels
        // wide leaves 58.
        const int margin = sheetData_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, sheetData_) + 1;
        return sheetData_->visualRect(model_->index(row, col)).width() - 2 * margin;
      },
      [this](std::u16string_view text) {
        // The length is passed because a string view need not end in a null character.
        return sheetData_->fontMetrics().horizontalAdvance(
            QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
      });
  // Whether a number or date fits depends on the column's width, so the model has to hear of each
  // change.
  connect(sheetData_->horizontalHeader(), &QHeaderView::sectionResized, model_,
          [this](int col) { model_->ColumnResized(col); });
  layout->addWidget(sheetData_, 1);

  tabs_ = new QTabBar(central);
  tabs_->setObjectName("Tabs");
  tabs_->setShape(QTabBar::RoundedSouth);
  tabs_->setExpanding(false);
  tabs_->setDrawBase(true);
  QFont tabFont(QStringLiteral("Tahoma"));
  tabFont.setPixelSize(12);
  tabs_->setFont(tabFont);
  tabs_->setFixedHeight(24);
  layout->addWidget(tabs_);
  setCentralWidget(central);

  // Opening can change the sheets, the tabs and which buttons are enabled, so the whole window is
  // refreshed afterwards.
  connect(dxlbAva_, &QToolButton::clicked, this, [this] {
    RunCommand([this] { viewer_.OpenCommand(); });
    Refresh();
  });
  connect(dxlbSonastik_, &QToolButton::clicked, this, [this] { RunCommand([this] { viewer_.DictionaryCommand(); }); });
  connect(dxlbTolge_, &QToolButton::clicked, this, [this] {
    RunCommand([this] { viewer_.TranslateCommand(); });
    Refresh();
  });
  // Changing the tab affects only the sheet shown, so the tabs and buttons are left as they are.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    RunCommand([this, index] { viewer_.TabsClick(index); });
    ShowSheet();
  });
  // Ctrl+PageDown and Ctrl+PageUp show the next and the previous sheet wherever the focus is, as in a spreadsheet
  // program; past the last or the first sheet they do nothing.
  for (const auto& [keys, step] : {std::pair{Qt::CTRL | Qt::Key_PageDown, 1}, std::pair{Qt::CTRL | Qt::Key_PageUp, -1}})
    connect(new QShortcut(QKeySequence(keys), this), &QShortcut::activated, this, [this, step = step] {
      // The shortcuts belong to the window and still fire while a load has the tabs disabled,
      // hence the isEnabled test. With three tabs and the last one current, next is 3 and nothing
      // happens. A valid step goes through currentChanged, the same way as a click.
      const int next = tabs_->currentIndex() + step;
      if (tabs_->isEnabled() && next >= 0 && next < tabs_->count()) tabs_->setCurrentIndex(next);
    });
  dmGen_.SetMainForm(this);
  // Has to be set before Start, so that a workbook named on the command line is also read through
  // RunLoad.
  viewer_.SetLoadRunner([this](auto read, auto done) { RunLoad(std::move(read), std::move(done)); });
}

TFormExcelViewer::~TFormExcelViewer() {
  // A workbook still being read: its thread ends before the viewer it reports to goes.
  if (loadThread_) {
    loadThread_->wait();
    delete loadThread_;
  }
  // If the window goes during a load, the finished handler no longer runs and ShowBusy(false) is
  // never called, so the wait cursor is taken off here.
  if (QApplication::overrideCursor() && viewer_.Busy()) QApplication::restoreOverrideCursor();
}

// read runs on the worker thread and must not touch widgets; done runs on the GUI thread. The
// shared result needs no lock, because the worker writes it before finished is signalled and the
// GUI reads it after that.
void TFormExcelViewer::RunLoad(std::function<TExcelViewer::TLoadedWorkbook()> read,
                               std::function<void(TExcelViewer::TLoadedWorkbook)> done) {
  auto result = std::make_shared<TExcelViewer::TLoadedWorkbook>();
  loadThread_ = QThread::create([read = std::move(read), result] { *result = read(); });
  connect(loadThread_, &QThread::finished, this, [this, result, done = std::move(done)] {
    // The thread object is still the sender of this signal, so it is deleted later and not on the
    // spot. Clearing the pointer keeps the destructor from waiting on it.
    loadThread_->deleteLater();
    loadThread_ = nullptr;
    RunCommand([&] { done(std::move(*result)); });
    ShowBusy(false);
    Refresh();
  });
  // The window is put into its busy state before the thread starts, so no command can be given in
  // between.
  ShowBusy(true);
  Refresh();
  loadThread_->start();
}

// Override cursors stack up in Qt, so each call with true needs exactly one with false.
void TFormExcelViewer::ShowBusy(bool busy) {
  TSplashScreen* splash = dmGen_.SplashScreen();
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    dmGen_.clearSplScreen();
    dmGen_.addSplScreenMessage(u"<b>Avan faili</b>");
    // Splash messages are markup, so a name such as "A&B.xls" has to be escaped to show as
    // written.
    dmGen_.addSplScreenMessage(HtmlEscape(ExtractFileName(viewer_.LoadingFile())));
    dmGen_.setSplScreenProgressBarMax(0);  // no steps to count: the bar shows that work goes on
    // Puts the middle of the splash screen on the middle of the window: with the window's centre
    // at 800, 500 and a splash of 300 x 100, whose centre is 149, 49, the corner lands at 651,
    // 451.
    splash->move(mapToGlobal(rect().center()) - splash->rect().center());
    splash->show();
    splash->raise();
  } else {
    splash->hide();
    QApplication::restoreOverrideCursor();
  }
}

// Keeps processing events because the end of a load arrives through the GUI event loop; merely
// sleeping would never see it. Returns true at once when nothing is loading, and false on a
// timeout, with the load still going on.
bool TFormExcelViewer::WaitForLoad(int timeoutMs) {
  QElapsedTimer waited;
  waited.start();
  while (viewer_.Busy() && waited.elapsed() < timeoutMs) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return !viewer_.Busy();
}

bool TFormExcelViewer::Start(const TCommandLine& commandLine, const std::u16string& programPath) {
  const bool started = viewer_.Start(commandLine, programPath);
  // Refreshed whether or not the start succeeded, so the widgets match the viewer in both cases.
  Refresh();
  return started;
}

void TFormExcelViewer::Refresh() {
  dxlbAva_->setEnabled(viewer_.AvaEnabled());
  dxlbSonastik_->setEnabled(viewer_.SonastikEnabled());
  dxlbTolge_->setEnabled(viewer_.TolgeEnabled());
  tabs_->setEnabled(!viewer_.Busy());
  {
    // Removing and adding tabs changes the current index, and each change would otherwise reach
    // viewer_.TabsClick and replace the selection that is about to be restored. As the signal is
    // blocked, ShowSheet is called directly below.
    const QSignalBlocker blocker(tabs_);
    while (tabs_->count() > 0) tabs_->removeTab(0);
    for (const std::u16string& name : viewer_.SheetNames()) tabs_->addTab(Q(name));
    tabs_->setCurrentIndex(viewer_.SelectedTab());
  }
  ShowSheet();
}

void TFormExcelViewer::ShowSheet() {
  // The model comes first: sizes, hidden flags and spans apply to sections that must already exist
  // for the new sheet.
  model_->Reload();
  const TSheetView& sheet = viewer_.Sheet();
  QList<int> heights;
  for (int32_t row = 1; row <= sheet.RowCount(); ++row) heights.push_back(sheet.RowHeightPx(row));
  QList<int> widths;
  for (int32_t col = 1; col <= sheet.ColCount(); ++col) widths.push_back(sheet.ColWidthPx(col));
  ApplySizes(sheetData_->verticalHeader(), heights, 18);
  ApplySizes(sheetData_->horizontalHeader(), widths, 64);
  // A model reset may keep the previous sheet's hidden sections and spans: set both for this one.
  sheetData_->clearSpans();
  for (int32_t row = 1; row <= sheet.RowCount(); ++row) sheetData_->setRowHidden(row - 1, sheet.RowHidden(row));
  for (int32_t col = 1; col <= sheet.ColCount(); ++col) sheetData_->setColumnHidden(col - 1, sheet.ColHidden(col));
  // Sheet blocks count from 1 with both ends included, the view from 0 with a count: rows 2 to 4
  // and columns 1 to 3 become setSpan(1, 0, 3, 3).
  for (const TCellBlock& block : sheet.Merged())
    sheetData_->setSpan(block.Top - 1, block.Left - 1, block.Bottom - block.Top + 1, block.Right - block.Left + 1);
}

}  // namespace Tabrovik
