// The main window on a real X server: it paints its ribbon, its sheet tabs and its grid.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QThread>
#include <QWindow>
#include <QPixmap>
#include <QScreen>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <cstdlib>

#include "AppDoubles.h"
#include "Core/base/Utf.h"
#include "RealWorkbooks.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "core/XlsWorkbook.h"
#include "TempFolder.h"
#include "core/CmdLine.h"
#include "gui/DMGen.h"
#include "gui/FormExcelViewer.h"
#include "gui/FormTolge.h"
#include "gui/SmartNotification.h"
#include "gui/StepBar.h"
#include "gui/WindowSnapshot.h"

using namespace Tabrovik;
using namespace TabrovikTest;

namespace {

// The number of distinct colours in a region: a painted widget has more than its background.
int DistinctColours(const QImage& image, const QRect& region) {
  QSet<QRgb> colours;
  for (int y = region.top(); y <= region.bottom(); y += 2)
    for (int x = region.left(); x <= region.right(); x += 2) colours.insert(image.pixel(x, y));
  return static_cast<int>(colours.size());
}

// The window as the X server shows it, once it is mapped and painted (waits up to 10 s).
QImage Grab(QWidget& window, const char* saveVariable) {
  QElapsedTimer waited;
  waited.start();
  QImage image;
  do {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(20);
    if (!window.windowHandle() || !window.windowHandle()->isExposed()) continue;
    image = window.screen()->grabWindow(window.winId()).toImage();
  } while ((image.isNull() || DistinctColours(image, image.rect()) < 16) && waited.elapsed() < 10000);
  if (const char* out = std::getenv(saveVariable)) image.save(QString::fromLocal8Bit(out));
  return image;
}

QRect Region(const QImage& image, QWidget& window, QWidget* widget) {
  const qreal ratio = image.devicePixelRatio();
  const QRect r(widget->mapTo(&window, QPoint(0, 0)) * ratio, widget->size() * ratio);
  return r.intersected(image.rect());
}

// Writes the settings of a run into the folder; the command line that starts the viewer on `workbook`.
TCommandLine StartCommandLine(TTempFolder& temp, const std::u16string& workbook) {
  temp.Write("seaded.ini", "[ROOT]\nvigadekaust=" + temp.Path().string() + "/errors\nsuvanditekaust=" +
                               temp.Path().string() + "/options\n[SYS]\ntempkaust=" + temp.Path().string() + "/t\n");
  return TCommandLine(u"tabrovik Vimbrel " + QuoteCmdParam(workbook) + u" " + QuoteCmdParam(temp.Text("seaded.ini")) +
                          u" exp x",
                      u"/p/tabrovik");
}

// The main window started on a workbook of one sheet, shown with no cell selected.
class TShownSheet {
 public:
  explicit TShownSheet(TFakeSheet sheet) {
    temp_.Write("data/book.xlsx", "bytes");
    sheet.name = u"Andmed";
    TFakeBookData book;
    book.sheets.push_back(std::move(sheet));
    files_[temp_.Text("data/book.xlsx")] = book;
    started_ = window_.Start(StartCommandLine(temp_, temp_.Text("data/book.xlsx")), u"/p/tabrovik") &&
               window_.WaitForLoad(10000);
    window_.SheetData()->selectionModel()->clear();
    window_.move(20, 20);
    window_.show();
  }
  ~TShownSheet() {
    // Notifications still on screen are windows of their own: closed, they delete themselves.
    for (TSmartNotification* notification : dmGen_.VisibleNotifications()) notification->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  TShownSheet(const TShownSheet&) = delete;
  TShownSheet& operator=(const TShownSheet&) = delete;

  // The window as shown; a null image when it did not start.
  QImage Grab(const char* saveVariable) { return started_ ? ::Grab(window_, saveVariable) : QImage(); }
  TFormExcelViewer& Window() { return window_; }
  TDMGen& DmGen() { return dmGen_; }

 private:
  TTempFolder temp_;
  TFakeFiles files_;
  TDMGen dmGen_;
  TFormExcelViewer window_{dmGen_, [this] { return std::make_unique<TFakeWorkbook>(files_); },
                           [](TTolge&) { return false; }};
  bool started_ = false;
};

}  // namespace

TEST(Screenshot, MainWindowPaintsRibbonTabsAndGrid) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X server";
  TTempFolder temp;
  temp.Write("data/book.xlsx", "bytes");
  temp.Write("options/Sõnastik.xlsx", "dictionary");
  TFakeFiles files;
  TFakeBookData book;
  book.sheets.resize(2);
  book.sheets[0].name = u"Andmed";
  for (int row = 1; row <= 30; ++row)
    book.sheets[0].Set(row, 1, u"Rida " + std::u16string(1, static_cast<char16_t>(u'A' + row % 26))).Set(row, 2, u"42");
  book.sheets[1].name = u"Kokkuvõte";
  files[temp.Text("data/book.xlsx")] = book;

  TDMGen dmGen;
  TFormExcelViewer window(dmGen, [&] { return std::make_unique<TFakeWorkbook>(files); }, [](TTolge&) { return false; });
  ASSERT_TRUE(window.Start(StartCommandLine(temp, temp.Text("data/book.xlsx")), u"/p/tabrovik"));
  ASSERT_TRUE(window.WaitForLoad(10000));
  window.move(20, 20);
  window.show();

  const QImage image = Grab(window, "TABROVIK_SCREENSHOT");
  ASSERT_FALSE(image.isNull());
  auto region = [&](QWidget* widget) { return Region(image, window, widget); };
  EXPECT_GT(DistinctColours(image, region(window.AvaButton())), 8);  // the drawn folder and its caption
  EXPECT_GT(DistinctColours(image, region(window.TolgeButton()->parentWidget())), 8);
  EXPECT_GT(DistinctColours(image, region(window.Tabs())), 3);
  EXPECT_GT(DistinctColours(image, region(window.SheetData()->viewport())), 3);  // texts over the grid lines
}

// A text wider than its column is cut at the cell's edge, not shortened with an ellipsis: the narrow
// cell shows the same pixels as the start of the same text in a wide cell.
TEST(Screenshot, ATextWiderThanItsColumnIsClippedWithoutAnEllipsis) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X server";
  TFakeSheet sheet;
  for (const char16_t* text : {u"1131.28999999", u"2009-07-15 12:30"}) {
    const int32_t row = text[0] == u'1' ? 3 : 4;
    sheet.Set(row, 1, text).Set(row, 2, text);
  }
  sheet.colWidths = {{1, 40 * 256 / 7}, {2, 200 * 256 / 7}};  // 40 and 200 pixels
  TShownSheet shown(sheet);
  const QImage image = shown.Grab("TABROVIK_CLIP_SCREENSHOT");
  ASSERT_FALSE(image.isNull());
  TFormExcelViewer& window = shown.Window();
  QTableView* grid = window.SheetData();
  const qreal ratio = image.devicePixelRatio();
  for (int row : {2, 3}) {
    const QRect narrow = grid->visualRect(grid->model()->index(row, 0));
    const QRect wide = grid->visualRect(grid->model()->index(row, 1));
    ASSERT_EQ(grid->horizontalHeader()->sectionSize(0), 40);
    const QPoint narrowAt = grid->viewport()->mapTo(&window, narrow.topLeft()) * ratio;
    const QPoint wideAt = grid->viewport()->mapTo(&window, wide.topLeft()) * ratio;
    int differing = 0;
    int inked = 0;  // pixels of the text itself, not of the cell's background
    const QRgb background = image.pixel(wideAt + QPoint(wide.width() - 3, 1) * ratio);
    // The cell's right margin is left out: the text ends a few pixels before the grid line.
    for (int y = 1; y < narrow.height() - 1; ++y)
      for (int x = 1; x < narrow.width() - 6; ++x) {
        const QRgb a = image.pixel(narrowAt + QPoint(x, y) * ratio);
        differing += a != image.pixel(wideAt + QPoint(x, y) * ratio);
        inked += a != background;
      }
    EXPECT_EQ(differing, 0) << "row " << row + 1;
    EXPECT_GT(inked, 20) << "row " << row + 1;
  }
}

// A number wider than its column is drawn rounded (general format) or as "#" (another format): the
// narrow cell shows the same pixels as a wide cell holding that text, so nothing of it is cut away,
// and it does so again after the user narrows the column.
TEST(Screenshot, NumbersWiderThanTheirColumnAreDrawnRoundedOrAsHashes) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X server";
  TFakeSheet sheet;
  sheet.SetNumber(3, 1, 12444.142857, u"12444.14286", true).SetNumber(4, 1, 40000, u"2009-07-06", false);
  sheet.colWidths = {{1, 200 * 256 / 7}};  // narrowed below, after the first paint
  TShownSheet shown(sheet);
  TFormExcelViewer& window = shown.Window();
  QTableView* grid = window.SheetData();
  ASSERT_FALSE(shown.Grab("TABROVIK_FIT_FIRST_SCREENSHOT").isNull());
  grid->horizontalHeader()->resizeSection(0, 44);
  const QString general = grid->model()->index(2, 0).data().toString();
  const QString hashes = grid->model()->index(3, 0).data().toString();
  EXPECT_NE(general, QStringLiteral("12444.14286"));
  EXPECT_FALSE(general.contains(u'#'));
  EXPECT_FALSE(hashes.isEmpty());
  EXPECT_EQ(hashes, QString(hashes.size(), u'#'));
  // The fitted texts as plain texts in a wide column of a second window: what they look like whole.
  TFakeSheet reference;
  reference.Set(3, 1, general.toStdU16String()).Set(4, 1, hashes.toStdU16String());
  reference.colWidths = {{1, 200 * 256 / 7}};
  const QImage narrowImage = ::Grab(window, "TABROVIK_FIT_SCREENSHOT");
  TShownSheet wide(reference);  // over the first window, which has been grabbed
  const QImage wideImage = wide.Grab("TABROVIK_FIT_WIDE_SCREENSHOT");
  ASSERT_FALSE(narrowImage.isNull());
  ASSERT_FALSE(wideImage.isNull());
  QTableView* wideGrid = wide.Window().SheetData();
  const qreal ratio = narrowImage.devicePixelRatio();
  for (int row : {2, 3}) {
    const QRect narrow = grid->visualRect(grid->model()->index(row, 0));
    const QRect broad = wideGrid->visualRect(wideGrid->model()->index(row, 0));
    const QPoint narrowAt = grid->viewport()->mapTo(&window, narrow.topLeft()) * ratio;
    const QPoint wideAt = wideGrid->viewport()->mapTo(&wide.Window(), broad.topLeft()) * ratio;
    const QRgb background = wideImage.pixel(wideAt + QPoint(broad.width() - 3, 1) * ratio);
    int differing = 0;
    int inked = 0;
    for (int y = 1; y < narrow.height() - 1; ++y)
      for (int x = 1; x < narrow.width() - 1; ++x) {
        const QRgb a = narrowImage.pixel(narrowAt + QPoint(x, y) * ratio);
        differing += a != wideImage.pixel(wideAt + QPoint(x, y) * ratio);
        inked += a != background;
      }
    EXPECT_EQ(differing, 0) << "row " << row + 1;
    EXPECT_GT(inked, 10) << "row " << row + 1;
    // Nothing of the text was drawn past the narrow cell's room: the wide cell has no ink there.
    int beyond = 0;
    for (int y = 1; y < broad.height() - 1; ++y)
      for (int x = narrow.width(); x < broad.width() - 3; ++x)
        beyond += wideImage.pixel(wideAt + QPoint(x, y) * ratio) != background;
    EXPECT_EQ(beyond, 0) << "row " << row + 1;
  }
}

// Chinese and Japanese texts show their characters: with no font that covers them, every character
// would be drawn as the same empty box (or not at all), so the cells would look alike.
TEST(Screenshot, ChineseAndJapaneseCharactersAreDrawnEachAsItself) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X server";
  const std::vector<std::u16string> texts = {u"中", u"文", u"テ", u"ト", u"한"};
  TFakeSheet sheet;
  for (size_t i = 0; i < texts.size(); ++i) sheet.Set(int32_t(i) + 1, 1, texts[i]);
  TShownSheet shown(sheet);
  const QImage image = shown.Grab("TABROVIK_CJK_SCREENSHOT");
  ASSERT_FALSE(image.isNull());
  TFormExcelViewer& window = shown.Window();
  QTableView* grid = window.SheetData();
  std::vector<QImage> cells;
  for (size_t i = 0; i < texts.size(); ++i) {
    const QRect cell = grid->visualRect(grid->model()->index(int(i), 0));
    const QRect onImage(grid->viewport()->mapTo(&window, cell.topLeft()) * image.devicePixelRatio(),
                        cell.size() * image.devicePixelRatio());
    cells.push_back(image.copy(onImage));
    EXPECT_GT(DistinctColours(cells.back(), cells.back().rect()), 2) << "row " << i + 1;  // ink beside the paper
  }
  for (size_t a = 0; a < cells.size(); ++a)
    for (size_t b = a + 1; b < cells.size(); ++b) EXPECT_NE(cells[a], cells[b]) << "rows " << a + 1 << " and " << b + 1;
}

// The picture written for a user without a display: the window as the screen shows it, with the
// notification over its corner, read back by Python's imaging library.
TEST(Screenshot, TheWindowsPictureIsWrittenOnceItIsOnScreen) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X server";
  TFakeSheet sheet;
  sheet.Set(1, 1, u"Tere");
  TShownSheet shown(sheet);
  shown.DmGen().ShowSmartMessage(u"Arusaamatu fail", u"Fail x ei ole Exceli fail", TMessageType::msgError,
                                 TMessageIntensity::msgHigh);
  TTempFolder folder;
  const std::string path = (folder.Path() / "aken.png").string();
  int finished = 0;
  bool written = false;
  WriteSnapshotWhenShown(shown.Window(), QString::fromStdString(path), [&](bool ok) {
    ++finished;
    written = ok;
  });
  QElapsedTimer waited;
  waited.start();
  while (!finished && waited.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_EQ(finished, 1);
  ASSERT_TRUE(written);
  const std::vector<std::string> lines = PythonLines(
      "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n"
      "print(im.size[0], im.size[1])\n"
      "pixels = list(im.getdata())\nprint(len(set(pixels)))\n"
      "print(sum(1 for r, g, b in pixels if r > 200 and g < 80 and b < 80))\n",
      path);
  ASSERT_EQ(lines.size(), 3u) << (lines.empty() ? "" : lines[0]);
  const QSize size = shown.Window().frameGeometry().size();
  EXPECT_EQ(lines[0], std::to_string(size.width()) + " " + std::to_string(size.height()));
  EXPECT_GT(std::stoi(lines[1]), 64);   // the ribbon, the grid and its text, not an empty picture
  EXPECT_GT(std::stoi(lines[2]), 200);  // the red end of the error notification's gradient
}

TEST(Screenshot, WizardPaintsItsStepsAndThePreview) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X server";
  TFakeDictFiles dictionaries;
  dictionaries[u"/o/Sõnastik.xlsx"] = {
      {u"Kategooriad", {{u"Kategooria", u"Eesti", u"Inglise"}, {u"Toit", u"Leib", u"Bread"}}},
      {u"Kategoriseerimata", {{u"Eesti", u"Inglise"}, {u"Tere", u"Hello"}, {u"Leib", u"Bread"}}}};
  TTolge tolge;
  TolgeInit(tolge, u"/o");
  TolgeAddColumn(tolge, u"B", u"B");
  tolge.TolgeLoad = [](const std::u16string&, TVastavus& rows) { rows = {{2, u"Tere", {}}, {3, u"Kivi", {}}}; };
  TRecordingMessages messages;
  TFormTolge form(nullptr);
  form.SetupWizard(tolge, [&] { return std::make_unique<TFakeDictionary>(dictionaries); }, messages);
  form.StepClick(3);
  form.move(20, 20);
  form.show();
  const QImage image = Grab(form, "TABROVIK_WIZARD_SCREENSHOT");
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(form.StepBar()->CurrentStep(), 3);
  EXPECT_GT(DistinctColours(image, Region(image, form, form.StepBar())), 8);  // numbered circles and captions
  EXPECT_GT(DistinctColours(image, Region(image, form, form.PreviewGrid()->viewport())), 3);
}

TEST(Screenshot, ARealWorkbookOpensInTheGrid) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X server";
  Vexilo::InitializeEngine();
  TTempFolder temp;
  const std::string fixture = RealFixture("xlrd/Formate.xls");
  TDMGen dmGen;
  TFormExcelViewer window(dmGen, [] { return std::make_unique<TXlsWorkbook>(); }, [](TTolge&) { return false; });
  ASSERT_TRUE(window.Start(StartCommandLine(temp, Vexilo::FromUtf8(fixture)), u"/p/tabrovik"));
  ASSERT_TRUE(window.WaitForLoad(10000));
  ASSERT_TRUE(window.Viewer().Loaded());
  window.move(20, 20);
  window.show();

  const QImage image = Grab(window, "TABROVIK_REAL_SCREENSHOT");
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(window.Tabs()->count(), 4);  // the file's four sheets
  // The first text of the shown sheet, as the grid's model hands it to the view, and the cells drawn.
  const TSheetView& sheet = window.Viewer().Sheet();
  QString first;
  for (int32_t row = 1; row <= sheet.RowCount() && first.isEmpty(); ++row)
    for (int32_t col = 1; col <= sheet.ColCount() && first.isEmpty(); ++col)
      first = window.SheetData()->model()->index(row - 1, col - 1).data().toString();
  EXPECT_FALSE(first.isEmpty());
  EXPECT_GT(DistinctColours(image, Region(image, window, window.SheetData()->viewport())), 3);
  EXPECT_GT(DistinctColours(image, Region(image, window, window.Tabs())), 3);
}
