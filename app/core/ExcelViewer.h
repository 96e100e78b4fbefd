#pragma once
// The viewer window's logic without widgets: start-up from the command line and the ini file, the
// ribbon's enabled states, opening a workbook, the sheet tabs and the shown sheet, the dictionary
// command and the translate-and-save command with the job's callbacks.

#include <cstdint>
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

  bool SonastikEnabled() const { return sonastikEnabled_; }
  bool TolgeEnabled() const { return tolgeEnabled_; }
  bool Loaded() const { return loaded_; }
  const TRecTabrovikSeaded& Seaded() const { return seaded_; }
  const std::u16string& ExcelFile() const { return excelFile_; }
  const std::vector<std::u16string>& SheetNames() const { return sheetNames_; }
  int32_t SelectedTab() const { return selectedTab_; }
  const TSheetView& Sheet() const { return sheet_; }
  // The formatted text of a cell of the shown sheet; empty for a cell that is not stored.
  std::u16string CellText(int32_t row, int32_t col) const;

 private:
  bool ReadCommandLine(const TCommandLine& commandLine, const std::u16string& programPath);
  void TolgeLoadColumn(const std::u16string& fieldName, TVastavus& vastavus);
  void TolgeSaveColumn(const std::u16string& fieldName, const TVastavus& vastavus, int32_t& asendatud,
                       int32_t& asendamata);
  static TSheetView ShowSheet(IWorkbook& book, int32_t tabIndex);

  IMessageServices& messages_;
  TWorkbookFactory newWorkbook_;
  TWizardRunner runWizard_;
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
  // The translations the wizard wrote, by row and column: they reach the workbook only when the
  // wizard closes with OK (a later write of the same cell replaces an earlier one).
  std::map<std::pair<int32_t, int32_t>, std::u16string> translations_;
};

}  // namespace Tabrovik
