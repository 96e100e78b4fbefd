#pragma once
// The main window: a ribbon with the commands "Ava", "Sõnastik" and "Tõlgi", the grid of the shown
// sheet, and the sheet names as tabs below it.

#include <QMainWindow>
#include <functional>
#include <memory>

#include "core/ExcelViewer.h"

class QTabBar;
class QThread;
class QTableView;
class QToolButton;

namespace Tabrovik {

class TDMGen;
class TSheetModel;
class TCommandLine;

class TFormExcelViewer : public QMainWindow {
  Q_OBJECT
 public:
  TFormExcelViewer(TDMGen& dmGen, TExcelViewer::TWorkbookFactory newWorkbook,
                   TExcelViewer::TWizardRunner runWizard, QWidget* parent = nullptr);
  ~TFormExcelViewer() override;

  // Start-up with the command line; false when the set-up is wrong and the program must end.
  bool Start(const TCommandLine& commandLine, const std::u16string& programPath);

  TExcelViewer& Viewer() { return viewer_; }
  QToolButton* AvaButton() const { return dxlbAva_; }
  QToolButton* SonastikButton() const { return dxlbSonastik_; }
  QToolButton* TolgeButton() const { return dxlbTolge_; }
  QTabBar* Tabs() const { return tabs_; }
  QTableView* SheetData() const { return sheetData_; }
  TSheetModel* Model() const { return model_; }

  // Brings the ribbon, the tabs and the grid up to date with the viewer.
  void Refresh();
  // Lets the events run until no workbook is being read (at most `timeoutMs`); true when none is.
  bool WaitForLoad(int timeoutMs);

 private:
  void ShowSheet();
  // A workbook is read on a thread of its own while the window goes on repainting; meanwhile the
  // cursor is busy and the splash screen says which file is being opened.
  void RunLoad(std::function<TExcelViewer::TLoadedWorkbook()> read,
               std::function<void(TExcelViewer::TLoadedWorkbook)> done);
  void ShowBusy(bool busy);

  TDMGen& dmGen_;
  TExcelViewer viewer_;
  QToolButton* dxlbAva_;
  QToolButton* dxlbSonastik_;
  QToolButton* dxlbTolge_;
  QTableView* sheetData_;
  QTabBar* tabs_;
  TSheetModel* model_;
  QThread* loadThread_ = nullptr;
};

}  // namespace Tabrovik
