#pragma once
// The main window: a ribbon with the commands "Ava", "Sõnastik" and "Tõlgi", the grid of the shown
// sheet, and the sheet names as tabs below it.

#include <QMainWindow>
#include <memory>

#include "core/ExcelViewer.h"

class QTabBar;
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

 private:
  void ShowSheet();

  TDMGen& dmGen_;
  TExcelViewer viewer_;
  QToolButton* dxlbAva_;
  QToolButton* dxlbSonastik_;
  QToolButton* dxlbTolge_;
  QTableView* sheetData_;
  QTabBar* tabs_;
  TSheetModel* model_;
};

}  // namespace Tabrovik
