#include "core/ExcelViewer.h"

#include <fstream>
#include <system_error>

#include "Core/base/Utf.h"
#include "core/CmdLine.h"
#include "core/ColumnLetters.h"
#include "core/Konstandid.h"
#include "core/MessageStyle.h"
#include "core/PathText.h"

namespace Tabrovik {

using TM = TMessageType;
using TI = TMessageIntensity;

TExcelViewer::TExcelViewer(IMessageServices& messages, TWorkbookFactory newWorkbook, TWizardRunner runWizard)
    : messages_(messages), newWorkbook_(std::move(newWorkbook)), runWizard_(std::move(runWizard)) {}

bool TExcelViewer::ReadCommandLine(const TCommandLine& commandLine, const std::u16string& programPath) {
  if (commandLine.CmdParamCount() < 5) {
    seaded_.MainformCaption.clear();
    seaded_.XLSFail.clear();
    seaded_.SystemIni.clear();
  } else {
    seaded_.MainformCaption = commandLine.CmdParamStr(1);
    seaded_.XLSFail = commandLine.CmdParamStr(2);
    seaded_.SystemIni = commandLine.CmdParamStr(3);
    seaded_.expImpKaust = commandLine.CmdParamStr(4);
  }
  seaded_.AppPath = ExtractFilePath(programPath);
  return HoldsViewerSettings(commandLine);
}

bool TExcelViewer::Start(const TCommandLine& commandLine, const std::u16string& programPath) {
  if (!ReadCommandLine(commandLine, programPath)) {
    messages_.ShowSmartMessage(u"Seadistuse viga!!", u"Viga", TM::msgError, TI::msgHigh);
    return false;
  }
  LoadSeaded(seaded_, Konstandid::kTempSubfolder);
  TTolge tolge;
  TolgeInit(tolge, seaded_.suvanditekaust);
  sonastikEnabled_ = FileExists(TolgeDictionaryPath(tolge));
  tolgeEnabled_ = sonastikEnabled_ && loaded_;
  // A folder named as the workbook is not skipped as a missing file would be: its reading fails
  // with the viewer's own message.
  if (FileExists(seaded_.XLSFail) || DirectoryExists(seaded_.XLSFail)) LoadExcelFile(seaded_.XLSFail);
  return true;
}

namespace {

constexpr char16_t kTitleOpen[] = u"Exceli faili avamine";

// Why a file did not open, when it is not a matter of its format.
std::u16string OpenFailureText(EOpenFileError::TReason reason, const std::u16string& file) {
  switch (reason) {
    case EOpenFileError::TReason::Unreadable: return u"Faili " + file + u" ei saa lugeda!";
    case EOpenFileError::TReason::Empty: return u"Fail " + file + u" on tühi!";
    case EOpenFileError::TReason::PasswordProtected: return u"Fail " + file + u" on parooliga kaitstud!";
    case EOpenFileError::TReason::EncryptionNotSupported:
      return u"Fail " + file + u" on parooliga kaitstud viisil, mida programm avada ei oska!";
  }
  return u"Faili " + file + u" ei saa avada!";
}

}  // namespace

void TExcelViewer::OpenCommand() {
  if (busy_) return;
  std::u16string fileName;
  if (!messages_.ExecOpenDialog(u"Vali Exceli fail", u"", Konstandid::kExcelFilter, Konstandid::kExcelDefaultExt,
                                fileName))
    return;
  if (!FileExists(fileName) && !DirectoryExists(fileName)) {
    messages_.ShowSmoothMessage(kTitleOpen, u"Faili " + HtmlEscape(fileName) + u" ei leitud!",
                                TM::msgError, TI::msgHigh);
    return;
  }
  LoadExcelFile(fileName);
}

TSheetView TExcelViewer::ShowSheet(IWorkbook& book, int32_t tabIndex) {
  const int32_t sheetCount = book.GetSheetCount();
  book.SetActiveSheet(tabIndex < 0 || tabIndex + 1 > sheetCount ? 1 : tabIndex + 1);
  return TSheetView::Read(book);
}

TExcelViewer::TLoadedWorkbook TExcelViewer::ReadWorkbook(const TWorkbookFactory& newWorkbook,
                                                        const std::u16string& fileName) {
  TLoadedWorkbook loaded;
  loaded.fileName = fileName;
  try {
    if (DirectoryExists(fileName)) throw EOpenFileError(EOpenFileError::TReason::Unreadable, u"A folder is no workbook.");
    loaded.book = newWorkbook ? newWorkbook() : nullptr;
    if (!loaded.book) throw Vexilo::EVexiloException(u"No workbook reader is available.");
    IWorkbook& book = *loaded.book;
    book.Open(fileName);
    const int32_t sheetCount = book.GetSheetCount();
    for (int32_t sheet = 1; sheet <= sheetCount; ++sheet) loaded.sheetNames.push_back(book.GetSheetName(sheet));
    const int32_t tab = book.GetActiveSheet() - 1;
    loaded.sheet = ShowSheet(book, tab);
    loaded.tab = tab >= 0 && tab < sheetCount ? tab : 0;
  } catch (...) {
    loaded.book.reset();
    loaded.error = std::current_exception();
  }
  return loaded;
}

bool TExcelViewer::OpenExcelFile(const std::u16string& fileName) {
  return ShowLoaded(ReadWorkbook(newWorkbook_, fileName));
}

void TExcelViewer::LoadExcelFile(const std::u16string& fileName) {
  if (busy_) return;
  if (!loadRunner_) {
    OpenExcelFile(fileName);
    return;
  }
  busy_ = true;
  loadingFile_ = fileName;
  loadRunner_([newWorkbook = newWorkbook_, fileName] { return ReadWorkbook(newWorkbook, fileName); },
              [this](TLoadedWorkbook loaded) {
                busy_ = false;
                loadingFile_.clear();
                ShowLoaded(std::move(loaded));
              });
}

bool TExcelViewer::ShowLoaded(TLoadedWorkbook loaded) {
  const std::u16string& fileName = loaded.fileName;
  try {
    if (loaded.error) std::rethrow_exception(loaded.error);
    // Everything read: only now does the new workbook replace the shown one.
    xls_ = std::move(loaded.book);
    excelFile_ = fileName;
    sheetNames_ = std::move(loaded.sheetNames);
    selectedTab_ = loaded.tab;
    sheet_ = std::move(loaded.sheet);
    rowIndex_.clear();
    tolgeEnabled_ = sonastikEnabled_;
    loaded_ = true;
    return true;
  } catch (const EOpenFileError& e) {
    messages_.ShowSmartMessage(kTitleOpen, OpenFailureText(e.Reason(), HtmlEscape(fileName)), TM::msgError,
                               TI::msgLow);
    return false;
  } catch (const Vexilo::EVexiloException&) {
    // The engine's own error: the file is damaged or of no format it reads.
    messages_.ShowSmartMessage(u"Arusaamatu fail",
                               u"Fail " + HtmlEscape(fileName) + u" ei ole Exceli fail või on vales formaadis!",
                               TM::msgError, TI::msgLow);
    return false;
  }
  // Any other error (a failed assertion, an index out of range) is the program's, not the file's:
  // it goes on to the exception report, which names its class and message.
}

void TExcelViewer::TabsClick(int32_t tabIndex) {
  if (!xls_ || busy_) return;
  sheet_ = ShowSheet(*xls_, tabIndex);
  selectedTab_ = tabIndex;
}

TCellDisplay TExcelViewer::CellDisplay(int32_t row, int32_t col) const {
  if (!xls_ || !sheet_.IsStored(row, col)) return {};
  return xls_->GetCellDisplay(row, col);
}

void TExcelViewer::DictionaryCommand() {
  TTolge tolge;
  TolgeInit(tolge, seaded_.suvanditekaust);
  messages_.OpenDocument(TolgeDictionaryPath(tolge));
}

namespace {

constexpr char16_t kTitleSaveFailed[] = u"Faili salvestamine ebaõnnestus!";

}  // namespace

void TExcelViewer::TranslateCommand() {
  if (!xls_ || busy_) return;
  std::u16string out;
  try {
    out = TranslationsFolder(seaded_, true);
  } catch (const std::filesystem::filesystem_error&) {
    // Nothing could be saved there: the user is told before translating anything.
    messages_.ShowSmartMessage(kTitleSaveFailed,
                               u"Kausta " + HtmlEscape(TranslationsFolder(seaded_, false)) + u" ei saa faile salvestada",
                               TM::msgError, TI::msgMedium);
    return;
  }
  TTolge tolge;
  TolgeInit(tolge, seaded_.suvanditekaust);
  tolge.TolgeLoad = [this](const std::u16string& fieldName, TVastavus& vastavus) {
    TolgeLoadColumn(fieldName, vastavus);
  };
  tolge.TolgeSave = [this](const std::u16string& fieldName, const TVastavus& vastavus, int32_t& asendatud,
                           int32_t& asendamata) { TolgeSaveColumn(fieldName, vastavus, asendatud, asendamata); };
  tolge.TolgeHeld = [this](const std::u16string& fieldName, int32_t row, const std::u16string& text) {
    const int32_t col = ColumnLettersToNumber(fieldName);
    return col >= 1 ? xls_->TextHeldAfterSetting(row, col, text) : text;
  };
  const std::u16string target = out + ExtractFileName(excelFile_);
  tolge.TolgeLeftOut = [this, &target] { return xls_->LossesOfSaveWith(target, translations_); };
  // The candidates are the columns that row 1 really stores cells in.
  const int32_t count = xls_->GetColCountInRow(1);
  for (int32_t index = 1; index <= count; ++index) {
    const std::u16string letters = ColumnNumberToLetters(xls_->GetColFromIndex(1, index));
    if (!letters.empty()) TolgeAddColumn(tolge, letters, letters);
  }
  translations_.clear();
  const bool accepted = runWizard_ && runWizard_(tolge);
  // Closed without OK: the shown workbook stays as it was before the wizard.
  if (accepted)
    for (const auto& [cell, text] : translations_) xls_->SetCellValueKeepFormat(cell.first, cell.second, text);
  translations_.clear();
  if (!accepted) return;

  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(PathFromText(target), ec))) {
    if (!std::filesystem::remove(PathFromText(target), ec) || ec) {
      messages_.ShowSmartMessage(u"Faili kustutamine ebaõnnestus!",
                                 u"Faili " + HtmlEscape(target) + u" võis olla avatud", TM::msgError, TI::msgMedium);
      return;
    }
  }
  try {
    xls_->Save(target);
    LogSaveLosses(target);
    messages_.OpenDocument(target);
  } catch (const ECreateFileError&) {
    messages_.ShowSmartMessage(kTitleSaveFailed,
                               u"Faili " + HtmlEscape(target) + u" võis olla avatud", TM::msgError, TI::msgMedium);
  }
  excelFile_ = target;
}

// What the translated copy left out of its file goes to the viewer's log (the exception log of the error
// folder) under the copy's name, one loss a line: the copy opens as it is, and the log says what it lacks.
void TExcelViewer::LogSaveLosses(const std::u16string& copy) {
  const std::vector<std::u16string> losses = xls_->LastSaveLosses();
  if (losses.empty()) return;
  std::u16string text = u"Koopiast " + copy + u" jäi välja:\n";
  for (const std::u16string& loss : losses) text += u"  " + loss + u"\n";
  std::ofstream log(PathFromText(ErrorLogPath(seaded_)), std::ios::binary | std::ios::app);
  log << Vexilo::ToUtf8(text);  // a log that cannot be written is not a second failure to report
}

void TExcelViewer::TolgeLoadColumn(const std::u16string& fieldName, TVastavus& vastavus) {
  const int32_t col = ColumnLettersToNumber(fieldName);
  if (!xls_ || col < 1) return;
  const int32_t rowCount = xls_->GetRowCount();
  for (int32_t row = 1; row <= rowCount; ++row) {
    std::u16string text = xls_->GetCellValueText(row, col);
    if (text.empty()) continue;
    vastavus.push_back({row, text, {}, !xls_->CanSetCellValue(row, col)});
    rowIndex_[row] = std::move(text);
  }
}

void TExcelViewer::TolgeSaveColumn(const std::u16string& fieldName, const TVastavus& vastavus, int32_t& asendatud,
                                   int32_t& asendamata) {
  // Every step 5 writes what it shows now: the translations of an earlier step 5 (another column,
  // language or category) are not kept beside them.
  translations_.clear();
  const int32_t col = ColumnLettersToNumber(fieldName);
  for (const TVastavusRecord& record : vastavus) {
    // A cell of an array formula or a data table cannot take a text alone: its row stays as it is.
    if (xls_ && col >= 1 && !record.Voorkeeles.empty() && rowIndex_.count(record.ID) > 0 &&
        xls_->CanSetCellValue(record.ID, col)) {
      ++asendatud;
      translations_[{record.ID, col}] = record.Voorkeeles;
    } else {
      ++asendamata;
    }
  }
}

}  // namespace Tabrovik
