// Tabrovik: the viewer's start-up. The window needs five arguments: a caption, the workbook to show,
// the ini file, an export folder, and a fifth that must be present. "--help" alone prints them.
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "XlsAdapter/facade/EngineSetup.h"
#include "Core/base/Utf.h"
#include "XlsAdapter/legacy/XLSXAdapter.h"
#include "core/CmdLine.h"
#include "core/ExeInfo.h"
#include "core/ExceptionReporter.h"
#include "core/ImportDictionaryBook.h"
#include "core/XlsWorkbook.h"
#include "core/NewDialogFilter.h"
#include "gui/DMGen.h"
#include "gui/FormExcelViewer.h"
#include "gui/FormTolge.h"
#include "gui/QtText.h"
#include "gui/SmartNotification.h"
#include "gui/TabrovikApplication.h"
#include "gui/WindowSnapshot.h"

using namespace Tabrovik;

namespace {

// The platform gives the arguments one by one; they are joined into the one command-line text that
// the viewer splits, quoted so that each comes back unchanged.
std::u16string CommandLineText(const QStringList& arguments) {
  std::u16string text;
  for (const QString& argument : arguments) {
    if (!text.empty()) text += u' ';
    text += QuoteCmdParam(U(argument));
  }
  return text;
}

// A window can be shown: a display, or a platform chosen for Qt (offscreen, say).
bool WindowCanShow() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Asked what the command line holds: told without a window. A wrong command line where no window
  // can show is told on the terminal alone, before the GUI would fail to start.
  {
    std::u16string text;
    for (int i = 0; i < argc; ++i) text += (i > 0 ? u" " : u"") + QuoteCmdParam(Vexilo::FromUtf8(argv[i]));
    const TCommandLine commandLine(text, u"");
    if (AsksForUsage(commandLine)) {
      std::fputs(Vexilo::ToUtf8(CommandLineUsage()).c_str(), stdout);
      return 0;
    }
    if (!HoldsViewerSettings(commandLine) && !WindowCanShow()) {
      std::fputs(("Seadistuse viga!!\n" + Vexilo::ToUtf8(CommandLineUsage())).c_str(), stderr);
      return 1;
    }
  }
  Vexilo::InitializeEngine();
  TTabrovikApplication application(argc, argv);
  const std::u16string programPath = U(QCoreApplication::applicationFilePath());
  const TExeInfo exeInfo(programPath);
  TNewDialogFilter filter(exeInfo.FileVersion, exeInfo.ComputerName());
  TExceptionReporter reporter(filter);
  TDMGen dmGen;
  application.InstallReporter(&filter, &reporter, &dmGen);

  // The viewer's workbooks are the engine's workbook objects; the wizard reads the dictionary with
  // the older reading component over an adapter that never overwrites files.
  TExcelViewer::TWorkbookFactory newWorkbook = [] { return std::make_unique<TXlsWorkbook>(); };
  TTolgeWizard::TDictionaryFactory newDictionary = [] {
    return std::make_unique<TImportDictionaryBook>(std::make_unique<Vexilo::TXLSXAdapter>());
  };

  std::unique_ptr<TFormExcelViewer> window;
  window = std::make_unique<TFormExcelViewer>(
      dmGen, newWorkbook, [&](TTolge& tolge) { return TFormTolge::Execute(tolge, newDictionary, dmGen, window.get()); });
  try {
    if (!window->Start(TCommandLine(CommandLineText(QCoreApplication::arguments()), programPath), programPath)) {
      // The notification says only "Viga": the terminal is told what the command line must hold.
      std::fputs(("Seadistuse viga!!\n" + Vexilo::ToUtf8(CommandLineUsage())).c_str(), stderr);
      dmGen.PresentHeld();  // the window will not show: the message appears on its own
      // The notification stays for its shortest time before the program ends.
      QTimer::singleShot(TSmartNotification::kMinShowMs, &application, [] { QCoreApplication::exit(1); });
      return application.exec();
    }
  } catch (const std::exception& exception) {
    // The settings could not be loaded (a folder could not be created): nothing to run with.
    std::fprintf(stderr, "Seadistuse viga!! %s\n", Vexilo::ToUtf8(ExceptionMessage(exception)).c_str());
    return 1;
  }
  reporter.SetLogFile(ErrorLogPath(window->Viewer().Seaded()));
  // The window opens at the centre of the desktop.
  if (const QScreen* screen = window->screen())
    window->move(screen->availableGeometry().center() - window->rect().center());
  window->show();
  // Asked for (on a machine without a display): a picture of the window once it is on screen.
  if (const QString snapshot = qEnvironmentVariable("TABROVIK_SCREENSHOT"); !snapshot.isEmpty()) {
    WriteSnapshotWhenShown(*window, snapshot, [snapshot](bool written) {
      std::printf(written ? "Screenshot of the window: %s\n" : "The screenshot could not be written: %s\n",
                  snapshot.toLocal8Bit().constData());
      std::fflush(stdout);
    });
  }
  return application.exec();
}
