#pragma once
// The viewer window's logic without widgets: start-up from the command line and the ini file, the
// ribbon's enabled states, opening a workbook, the sheet tabs and the shown sheet, the dictionary
// command and the translate-and-save command with the job's callbacks.

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/MessageServices.h"
#include "core/SheetView.h"
#include "core/TabrovikSeaded.h"
#include "core/Tolge.h"
#include "core/Workbook.h"

namespace Tabrovik {

class TCommandLine;

class TExcelViewer {
 public:
  // Creates the engine's workbook object; may return none while no reader is available.
  using TWorkbookFactory = std::function<std::unique_ptr<IWorkbook>()>;
  // Runs the translation wizard modally; true when it was closed with OK.
  using TWizardRunner = std::function<bool(TTolge&)>;

  // A workbook read from its file with what the grid needs, or why it could not be read. Reading it
  // touches nothing of the viewer, so it may run on another thread.
  struct TLoadedWorkbook {
    std::u16string fileName;
    std::unique_ptr<IWorkbook> book;
    std::vector<std::u16string> sheetNames;
    int32_t tab = 0;
    TSheetView sheet;
    std::exception_ptr error;
  };
  // Runs `read` and then hands its result to `done` on the viewer's thread. The default reads at
  // once; the window reads beside its event loop, showing that it is busy meanwhile.
  using TLoadRunner =
      std::function<void(std::function<TLoadedWorkbook()> read, std::function<void(TLoadedWorkbook)> done)>;

  TExcelViewer(IMessageServices& messages, TWorkbookFactory newWorkbook, TWizardRunner runWizard);

  // Reads the command line and the settings, sets the ribbon's states and opens the workbook named
  // on the command line. False when the set-up is wrong: the caller then ends the program.
  bool Start(const TCommandLine& commandLine, const std::u16string& programPath);

  // The ribbon's commands and the tab bar.
  void OpenCommand();
  void DictionaryCommand();
  void TranslateCommand();
  void TabsClick(int32_t tabIndex);

  // Opens a workbook into a new workbook object; the shown one is replaced only when the new one
  // opened and its sheet could be shown. False (after telling the user) otherwise.
  bool OpenExcelFile(const std::u16string& fileName);
  // The same through the load runner, as the open command and the start-up open it: the viewer is
  // busy until the runner hands the result back. Nothing happens while it is busy already.
  void LoadExcelFile(const std::u16string& fileName);
  void SetLoadRunner(TLoadRunner runner) { loadRunner_ = std::move(runner); }
  // A workbook is being read: the commands wait (they do nothing), the sheet shown stays.
  bool Busy() const { return busy_; }
  const std::u16string& LoadingFile() const { return loadingFile_; }

  bool AvaEnabled() const { return !busy_; }
  bool SonastikEnabled() const { return sonastikEnabled_; }
  bool TolgeEnabled() const { return tolgeEnabled_ && !busy_; }
  bool Loaded() const { return loaded_; }
  const TRecTabrovikSeaded& Seaded() const { return seaded_; }
  const std::u16string& ExcelFile() const { return excelFile_; }
  const std::vector<std::u16string>& SheetNames() const { return sheetNames_; }
  int32_t SelectedTab() const { return selectedTab_; }
  const TSheetView& Sheet() const { return sheet_; }
  // The formatted text of a cell of the shown sheet, with its kind; empty for a cell that is not stored.
  TCellDisplay CellDisplay(int32_t row, int32_t col) const;
  std::u16string CellText(int32_t row, int32_t col) const { return CellDisplay(row, col).Text; }

 private:
  bool ReadCommandLine(const TCommandLine& commandLine, const std::u16string& programPath);
  void TolgeLoadColumn(const std::u16string& fieldName, TVastavus& vastavus);
  void TolgeSaveColumn(const std::u16string& fieldName, const TVastavus& vastavus, int32_t& asendatud,
                       int32_t& asendamata);
  static TSheetView ShowSheet(IWorkbook& book, int32_t tabIndex);
  static TLoadedWorkbook ReadWorkbook(const TWorkbookFactory& newWorkbook, const std::u16string& fileName);
  bool ShowLoaded(TLoadedWorkbook loaded);
  void LogSaveLosses(const std::u16string& copy);

  IMessageServices& messages_;
  TWorkbookFactory newWorkbook_;
  TWizardRunner runWizard_;
  TLoadRunner loadRunner_;
  bool busy_ = false;
  std::u16string loadingFile_;
  TRecTabrovikSeaded seaded_;
  std::unique_ptr<IWorkbook> xls_;
  std::u16string excelFile_;
  bool loaded_ = false;
  bool sonastikEnabled_ = false;
  bool tolgeEnabled_ = false;
  std::vector<std::u16string> sheetNames_;
  int32_t selectedTab_ = -1;
  TSheetView sheet_;
  // The rows whose texts a load handed to the wizard, with those texts: the save writes only there.
  std::map<int32_t, std::u16string> rowIndex_;
  // The translations of the wizard's last step 5, by row and column: they reach the workbook only
  // when the wizard closes with OK.
  TCellTexts translations_;
};

}  // namespace Tabrovik
