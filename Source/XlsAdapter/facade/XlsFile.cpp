#include "XlsAdapter/facade/XlsFile.h"

#include "XlsAdapter/facade/BinarySaveConversions.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/SheetNamesForSave.h"
#include "Core/cells/VirtualCellEvents.h"
#include "XlsAdapter/workbook/VirtualReader.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellValue.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/MemoryStream.h"
#include "Core/streams/TextWriter.h"
#include "Core/formula/UserDefinedFunction.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/biff/XlsWorkbookFile.h"
#include "XlsAdapter/biff/XlsxCryptoStreamReader.h"
#include "XlsAdapter/biff/XlsxCryptoStreamWriter.h"
#include "XlsAdapter/crypto/EncryptionData.h"
#include "XlsAdapter/facade/FileReplace.h"
#include "XlsAdapter/facade/SavedFileCheck.h"
#include "XlsAdapter/facade/WorkbookFileStream.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/WorkbookSheet.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/ole2/Ole2Properties.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/BoundSheetRecord.h"
#include "XlsAdapter/workbook/EmptyWorkbook.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/ole2/Ole2NewFile.h"
#include "XlsAdapter/xlsx/drawing/XlsxEmbeddedObjects.h"
#include "XlsAdapter/xlsx/XlsxRecordWriter.h"
#include "XlsAdapter/xlsx/tables/XlsxTables.h"
#include "XlsAdapter/xlsx/styles/XlsxThemeData.h"
#include "XlsAdapter/xlsx/XlsxWorkbookFile.h"

namespace Vexilo {

namespace {

constexpr int32_t kMaxSheets = 65531;  // sheets of a new workbook

// The first bytes of the containers the formats come in.
bool IsZipPackage(TStream& stream) { return StartsWith(stream, {0x50, 0x4B, 0x03, 0x04}); }

// The streams of a compound file other than its workbook stream, as a compound file of their own
// with an empty "Workbook": the template a saved .xls is written into.
std::vector<uint8_t> KeptOle2Streams(TStream& compoundFile) {
  compoundFile.SetPosition(0);
  TOle2File ole(compoundFile);
  TMemoryStream kept;
  ole.PrepareForWrite(kept, u"Workbook", {u"Book"});
  ole.Finish();
  return kept.Bytes();
}

std::u16string LowerExtension(std::u16string_view fileName) {
  const size_t slash = fileName.find_last_of(u"/\\");
  const size_t dot = fileName.rfind(u'.');
  if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash)) return {};
  std::u16string extension(fileName.substr(dot));
  for (char16_t& c : extension)
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  return extension;
}

struct TExtensionFormat {
  const char16_t* Extension;
  TFileFormats Format;
  int32_t Template;  // 1 template, 0 not, -1 the workbook's flag stays
};

constexpr TExtensionFormat kExtensionFormats[] = {
    {u".xls", TFileFormats::Xls, 0},   {u".xlt", TFileFormats::Xls, 1},   {u".xlsx", TFileFormats::Xlsx, 0},
    {u".xltx", TFileFormats::Xlsx, 1}, {u".xlsm", TFileFormats::Xlsm, 0}, {u".xltm", TFileFormats::Xlsm, 1},
    {u".csv", TFileFormats::Text, -1}, {u".txt", TFileFormats::Text, -1}, {u".pxl", TFileFormats::Pxl, -1},
};

// The open password and, when the protection settings have a handler, an event that asks it with a
// password of its own (empty when it is called); its answer goes into `answered`, which the caller
// keeps only when the file opened.
std::unique_ptr<TEncryptionData> NewEncryptionData(TXlsFile& workbook, std::optional<std::u16string>& answered) {
  TProtection& protection = workbook.GetProtection();
  TEncryptionData::TPasswordEvent event;
  if (protection.HasOnPassword()) {
    event = [&workbook, &protection, &answered](std::u16string& password, intptr_t) {
      TOnPasswordEventArgs args(workbook);
      protection.FireOnPassword(args);
      password = args.Password;
      answered = args.Password;
      return true;
    };
  }
  return std::make_unique<TEncryptionData>(protection.OpenPassword, std::move(event));
}

// The properties a package save writes, in the globals for the time of the save.
class TPackagePropertiesForSave {
 public:
  TPackagePropertiesForSave(TPackageProperties& held, TPackageProperties forSave) : held_(held), kept_(std::move(held)) {
    held_ = std::move(forSave);
  }
  ~TPackagePropertiesForSave() { held_ = std::move(kept_); }

 private:
  TPackageProperties& held_;
  TPackageProperties kept_;
};

}  // namespace

// A workbook object is the engine's front door: the engine sets itself up when the first one is made
// (once per process, whichever thread comes first), so that a program that never called
// InitializeEngine still evaluates its worksheet functions instead of answering #N/A for each.
TXlsFile::TXlsFile(bool allowOverwritingFiles)
    : AllowOverwritingFiles(allowOverwritingFiles), workbook_((InitializeEngine(), std::make_unique<TWorkbook>())) {}

TXlsFile::~TXlsFile() = default;

TWorkbookGlobals& TXlsFile::Globals() const { return workbook_->Globals(); }

void TXlsFile::CheckOpen() const {
  if (activeSheet_ < 1) RaiseCoreError(VxlErr::NoOpenFile);
}

void TXlsFile::CheckSheet(int32_t sheet) const { CheckSheetIndex(sheet, GetSheetCount()); }

TSheet& TXlsFile::ActiveSheet() const {
  CheckOpen();
  return SheetAt(activeSheet_);
}

TSheet& TXlsFile::SheetAt(int32_t sheet) const { return WorkbookSheet(*workbook_, sheet); }

// Creating and opening.

void TXlsFile::NewFile(int32_t sheetCount, int32_t version) {
  CheckParameterRange(sheetCount, 1, kMaxSheets, VxlParam::SheetCount);
  auto workbook = std::make_unique<TWorkbook>();
  workbook->NewFile(sheetCount, version);
  std::unique_ptr<TMemoryStream> empty = GetEmptyWorkbookStream(version);
  std::vector<uint8_t> kept = KeptOle2Streams(*empty);
  fileName_.clear();
  TakeOver(std::move(workbook), std::move(kept), TFileFormats::Xls);
}

void TXlsFile::OpenFile(std::u16string_view fileName, TFileFormats format, char16_t delimiter, int32_t firstRow,
                        int32_t firstCol, const std::vector<ColumnImportType>& columnTypes,
                        const std::vector<std::u16string>& dateFormats, std::string_view encoding, bool detectBom) {
  const std::unique_ptr<TFileReadStream> stream = OpenWorkbookFileStream(fileName);
  OpenStream(*stream, format, delimiter, firstRow, firstCol, columnTypes, dateFormats, encoding, detectBom);
  fileName_ = fileName;
}

void TXlsFile::OpenStream(TStream& stream, TFileFormats format, char16_t delimiter, int32_t firstRow, int32_t firstCol,
                          const std::vector<ColumnImportType>& columnTypes,
                          const std::vector<std::u16string>& dateFormats, std::string_view encoding,
                          bool detectBom) {
  const int32_t kind = int32_t(format);
  if (kind < 0 || kind > int32_t(TFileFormats::Xlsm)) RaiseXlsError(XlsErr::FileFormatNotSupported);
  auto workbook = std::make_unique<TWorkbook>();
  std::vector<uint8_t> kept;
  TFileFormats loaded = TFileFormats::Automatic;
  std::unique_ptr<TVirtualReader> virtualReader;
  if (VirtualMode) {
    virtualReader = std::make_unique<TVirtualReader>(*this, *workbook);
    workbook->VirtualReader = virtualReader.get();
  }
  switch (format) {
    case TFileFormats::Automatic:
      // The order is fixed: compound file, then zip package, then Pocket Excel.
      loaded = TryOpenXls(stream, true, *workbook, kept, encoding);
      if (loaded == TFileFormats::Automatic) loaded = TryOpenXlsx(stream, true, *workbook, kept);
      if (loaded == TFileFormats::Automatic) loaded = TryOpenPxl(stream, *workbook, kept);
      break;
    case TFileFormats::Xls: loaded = TryOpenXls(stream, false, *workbook, kept, encoding); break;
    case TFileFormats::Xlsx:
    case TFileFormats::Xlsm: loaded = TryOpenXlsx(stream, false, *workbook, kept); break;
    // Any stream that is not a Pocket Excel workbook is refused, as the automatic detection does.
    case TFileFormats::Pxl: loaded = TryOpenPxl(stream, *workbook, kept); break;
    case TFileFormats::Text: {
      OpenText(stream, delimiter, firstRow, firstCol, columnTypes, dateFormats, encoding, detectBom);
      TVirtualCellEndReadingEventArgs end;
      DoVirtualCellEndReading(end);
      return;
    }
  }
  if (loaded == TFileFormats::Automatic) RaiseXlsError(XlsErr::FileFormatNotSupported);
  workbook->VirtualReader = nullptr;
  fileName_.clear();
  TakeOver(std::move(workbook), std::move(kept), loaded);
  SetInvalidateFormulas(false);
  recalculating_ = false;
  ReadTableFormulas();
  if (recalcMode_ == TRecalcMode::ClearResultsOnOpen) ClearFormulaResults();
  // A package written by a program that does not calculate holds formulas without results, which
  // would show 0: the workbook is calculated now, as Excel calculates it at open, so that the grid
  // and every reader of a value see the results. A calculation that fails leaves the workbook as
  // read and is reported: the file opened, and opens still.
  else if (HasFormulasWithoutResults()) {
    try {
      Recalc(true);
    } catch (const EVexiloException& e) {
      ReportAndFree(std::make_unique<TRecalcAtOpenFailed>(e.Message(), e.Text(), e.Reason(), e.Places()));
    }
  }
  TVirtualCellEndReadingEventArgs end;
  DoVirtualCellEndReading(end);
}

namespace {

void CheckHasSheets(const TWorkbook& workbook) {
  if (workbook.SheetCount() == 0) RaiseFileValueError(u"the workbook globals name no sheet, and the file holds none");
}

}  // namespace

TFileFormats TXlsFile::TryOpenXls(TStream& stream, bool tolerant, TWorkbook& target, std::vector<uint8_t>& kept,
                                  std::string_view encoding) {
  if (!IsCompoundFile(stream)) {
    if (tolerant) return TFileFormats::Automatic;
    RaiseXlsError(XlsErr::FormatNotXls5OrUp);
  }
  const int64_t start = stream.GetPosition();
  if (tolerant) {
    // A compound file without a workbook stream (an encrypted package, a document of another
    // program) belongs to the next reader.
    TOle2File ole(stream);
    const bool hasWorkbook = ole.SelectStreamEx(u"Workbook", true) || ole.SelectStreamEx(u"Book", true);
    stream.SetPosition(start);
    if (!hasWorkbook) return TFileFormats::Automatic;
  }
  target.ThemeDataReader = &XlsxThemeDataReader();
  std::optional<std::u16string> answered;
  // The encoding given for text files is also the one an Excel 95 file's texts are read in.
  std::optional<TTextEncoding> excel95Encoding;
  if (!encoding.empty()) excel95Encoding = TTextEncoding{0, std::string(encoding)};
  LoadXlsWorkbook(stream, target, NewEncryptionData(*this, answered), std::move(excel95Encoding));
  // A workbook without a sheet could not be shown or saved. A sheet the list names but the file does
  // not hold is dropped, and refused with the sheets named when none is left (TWorkbook).
  CheckHasSheets(target);
  if (answered) GetProtection().OpenPassword = *answered;
  kept = KeptOle2Streams(stream);
  return TFileFormats::Xls;
}

TFileFormats TXlsFile::TryOpenXlsx(TStream& stream, bool tolerant, TWorkbook& target, std::vector<uint8_t>& kept) {
  // A password-protected package is a compound file around the encrypted zip package.
  std::unique_ptr<TXlsxCryptoStreamReader> decrypted;
  std::optional<std::u16string> answered;
  if (IsCompoundFile(stream)) {
    const int64_t start = stream.GetPosition();
    const bool encrypted = IsEncryptedOoxml(stream);
    stream.SetPosition(start);
    if (encrypted) {
      decrypted = OpenEncryptedOoxml(stream, *NewEncryptionData(*this, answered));
      stream.SetPosition(start);
    }
  }
  if (!decrypted && tolerant && !IsZipPackage(stream)) return TFileFormats::Automatic;
  TStream& package = decrypted ? static_cast<TStream&>(*decrypted) : stream;
  // The package's formulas name its own sheets and names: they are read against the globals of the
  // workbook being filled, with this object's user-defined functions; the open workbook stays as it
  // is until the package has loaded.
  TGlobalsFormulaParsing formulas([&target]() -> TWorkbookGlobals& { return target.Globals(); }, this);
  LoadXlsxWorkbook(package, target, &formulas);
  if (answered) GetProtection().OpenPassword = *answered;
  // A package saved as .xls is written into the streams of the built-in empty workbook.
  kept = KeptOle2Streams(*GetEmptyWorkbookStream(1));
  return TFileFormats::Xlsx;
}

TFileFormats TXlsFile::TryOpenPxl(TStream& stream, TWorkbook& target, std::vector<uint8_t>& kept) {
  if (!LoadPxlWorkbook(stream, target)) return TFileFormats::Automatic;
  CheckHasSheets(target);
  // Saved as .xls it is written into the streams of the built-in empty workbook.
  kept = KeptOle2Streams(*GetEmptyWorkbookStream(1));
  return TFileFormats::Pxl;
}

void TXlsFile::TakeOver(std::shared_ptr<TWorkbook> workbook, std::vector<uint8_t> kept, TFileFormats format) {
  workbook_ = std::move(workbook);
  keptOle2_ = std::move(kept);
  DropPropertySets();
  ReadCustomPropertiesOfSets();
  numberFormatWorkbook_.reset();
  cachedLinkedBooks_.clear();
  tables_.reset();
  compiledFormats_.Clear();
  lastFileFormat_ = format;
  const int32_t count = workbook_->SheetCount();
  // A WINDOW1 of a damaged file may name a tab that does not exist.
  activeSheet_ = count > 0 ? std::clamp(workbook_->GetActiveSheet(), 0, count - 1) + 1 : 0;
  BindSheets();
}

bool TXlsFile::HasFormulasWithoutResults() const {
  for (int32_t i = 0; i < workbook_->Sheets.Count(); ++i) {
    const TFormulaCache& formulas = workbook_->Sheets[i]->Cells.Formulas();
    for (TFormulaCacheNode* node = formulas.First(); node != nullptr; node = node->NextFormula) {
      if (const auto* record = TFormulaRecord::OfNode(node); record != nullptr && record->LacksResult())
        return true;
    }
  }
  return false;
}

void TXlsFile::ClearFormulaResults() {
  for (int32_t i = 0; i < workbook_->Sheets.Count(); ++i) {
    TFormulaCache& formulas = workbook_->Sheets[i]->Cells.Formulas();
    for (TFormulaCacheNode* node = formulas.First(); node != nullptr; node = node->NextFormula) {
      if (auto* record = TFormulaRecord::OfNode(node)) record->SetCachedValue(TSingleFormulaValue::CreateError(kErrorNA));
      node->ClearCalculated();
    }
  }
}

bool TXlsFile::GetIsXltTemplate() const {
  if (!workbook_->Loaded) RaiseCoreError(VxlErr::NoOpenFile);
  return Globals().IsTemplate;
}

void TXlsFile::SetIsXltTemplate(bool value) {
  if (!workbook_->Loaded) RaiseCoreError(VxlErr::NoOpenFile);
  Globals().IsTemplate = value;
}

int32_t TXlsFile::GetXlsBiffVersion() const {
  if (!workbook_->Loaded) RaiseCoreError(VxlErr::NoOpenFile);
  return workbook_->BiffVersion;
}

// Saving.

TFileFormats TXlsFile::ResolveSaveFormat(std::u16string_view fileName, TFileFormats format, bool& isTemplate) const {
  const std::u16string extension = LowerExtension(fileName);
  const TExtensionFormat* known = nullptr;
  for (const TExtensionFormat& entry : kExtensionFormats)
    if (extension == entry.Extension) known = &entry;
  if (known && known->Template >= 0) isTemplate = known->Template == 1;
  if (format != TFileFormats::Automatic) return format;
  return known ? known->Format : lastFileFormat_;
}

void TXlsFile::SaveFile(std::u16string_view fileName, TFileFormats format, char16_t delimiter,
                        std::string_view encoding) {
  if (!workbook_->Loaded || activeSheet_ < 1) RaiseCoreError(VxlErr::NoOpenFile);
  // A target refused before anything is written leaves no report of a save.
  lastSaveLosses_.clear();
  // Only a workbook written whole takes the target's place: it is written into a temporary file
  // beside the target, removed when anything fails, and renamed over the target at the end, so a
  // failure never leaves a truncated file or destroys the file that was there. The temporary file
  // is read back first: one the engine's readers could not open never replaces it.
  bool isTemplate = false;
  const TFileFormats resolved = ResolveSaveFormat(fileName, format, isTemplate);
  const auto write = [&](TStream& file) { WriteResolved(file, fileName, format, delimiter, encoding); };
  WriteFileReplacing(fileName, AllowOverwritingFiles, write, [&](const std::string& writtenPath) {
    // A compound file is read in blocks, as an open reads it, and any other mapped: the check holds
    // no copy of it.
    std::unique_ptr<TStream> written;
    try {
      written = OpenSavedFileStream(FromUtf8(writtenPath));
    } catch (const EFileOpenError& e) {
      throw EVexiloException(u"The workbook saved as \"" + std::u16string(fileName) + u"\" could not be read back (" +
                             e.Message() + u").");
    }
    CheckSavedWorkbook(*written, resolved, fileName, GetProtection().OpenPassword);
  });
  fileName_ = fileName;
}

void TXlsFile::SaveStream(TStream& stream, TFileFormats format, std::string_view encoding, char16_t delimiter) {
  CheckOpen();
  WriteResolved(stream, {}, format, delimiter, encoding);
}

void TXlsFile::SaveStreamAsFile(TStream& stream, std::u16string_view fileName) {
  if (!workbook_->Loaded || activeSheet_ < 1) RaiseCoreError(VxlErr::NoOpenFile);
  WriteResolved(stream, fileName, TFileFormats::Automatic, u'\t', GetEncodingOrUtf8({}));
}

void TXlsFile::WriteResolved(TStream& stream, std::u16string_view fileName, TFileFormats format, char16_t delimiter,
                             std::string_view encoding) {
  // The template flag the extension asks for holds for this save only.
  const bool wasTemplate = Globals().IsTemplate;
  bool isTemplate = wasTemplate;
  const TFileFormats resolved = ResolveSaveFormat(fileName, format, isTemplate);
  Globals().IsTemplate = isTemplate;
  try {
    WriteWorkbook(stream, resolved, delimiter, encoding);
  } catch (...) {
    Globals().IsTemplate = wasTemplate;
    throw;
  }
  Globals().IsTemplate = wasTemplate;
}

void TXlsFile::WriteWorkbook(TStream& stream, TFileFormats format, char16_t delimiter, std::string_view encoding) {
  if (keptOle2_.empty()) RaiseCoreError(VxlErr::NoOpenFile);
  for (int32_t sheet = 1; sheet <= GetSheetCount(); ++sheet) {
    TSheet& section = *workbook_->Sheets[sheet - 1];
    if (sheet == activeSheet_) section.SetSelected(true);
    else if (GetSheetVisible(sheet) != TXlsSheetVisible::Visible) section.SetSelected(false);
  }
  Recalc(false);
  // The writers report what they leave out into the save's report, kept also when the save fails.
  lastSaveLosses_.clear();
  TSaveReport report;
  struct TKeepReport {
    TSaveReport& Report;
    TSaveLosses& Losses;
    ~TKeepReport() { Losses = Report.TakeLosses(); }
  } keep{report, lastSaveLosses_};
  // Both workbook formats hold only valid sheet names.
  std::optional<TSheetNamesForSave> sheetNames;
  if (format == TFileFormats::Xls || format == TFileFormats::Xlsx || format == TFileFormats::Xlsm)
    sheetNames.emplace(*workbook_);
  switch (format) {
    case TFileFormats::Automatic: RaiseXlsError(XlsErr::InternalError);
    case TFileFormats::Xls: {
      // A package's project is marked in the globals of the binary file it goes into.
      if (HasVbaProject()) Globals().SetHasMacros(true);
      TBinarySaveConversions conversions(*this);
      // The storages of a package's embedded objects go in beside the kept streams.
      TMemoryStream keptStreams(conversions.Storages().empty()
                                    ? KeptStreamsForSave()
                                    : RewriteOle2File(KeptStreamsForSave(), conversions.Storages(), {}));
      EnsureThemeRecord(Globals(), useRIdPrefix_);
      // Without an open password a workbook whose structure or windows carry a password is
      // encrypted with the default password (the save engine's rule).
      const TProtection& protection = GetProtection();
      TSaveData save;
      conversions.PrepareSave(save);
      SaveXlsWorkbook(*workbook_, keptStreams, stream, protection.OpenPassword, int32_t(protection.EncryptionType),
                      &save);
      return;
    }
    case TFileFormats::Xlsx:
    case TFileFormats::Xlsm: {
      // The project of a binary file becomes the package's project part.
      if (format == TFileFormats::Xlsm && !HasVbaProject() && Globals().HasMacros()) SetVbaProject(GetVbaProject());
      TPackagePropertiesForSave properties(Globals().PackageProperties, PropertiesForPackage());
      // The embedded objects of a binary file go in as the package's own, their storages as parts.
      TEmbeddedObjectsForSave embedded(*workbook_, [this](std::u16string_view name) { return EmbeddedObjectStorage(name); });
      if (GetProtection().OpenPassword.empty()) {
        SaveXlsxWorkbook(*workbook_, stream, format == TFileFormats::Xlsm, Globals().IsTemplate, useRIdPrefix_, 0,
                         this);
        return;
      }
      {
        // With an open password the package is encrypted on its way to the stream.
        TXlsxCryptoStreamWriter encrypted(stream, GetProtection());
        SaveXlsxWorkbook(*workbook_, encrypted, format == TFileFormats::Xlsm, Globals().IsTemplate, useRIdPrefix_, 0,
                         this);
        encrypted.Finish();
      }
      return;
    }
    case TFileFormats::Text: {
      // The whole used range of the active sheet, hidden rows and columns included.
      TTextWriter writer(stream, GetEncodingOrUtf8(encoding));
      ExportTextDelimited(writer, TXlsCellRange{}, delimiter, true);
      writer.Flush();
      return;
    }
    case TFileFormats::Pxl: SavePxlWorkbook(*workbook_, stream); return;
  }
  RaiseXlsError(XlsErr::FileFormatNotSupported);
}

void TXlsFile::SaveRepeatableFormat(TStream& stream, uint8_t excludedRecords) {
  CheckOpen();
  EnsureThemeRecord(Globals(), useRIdPrefix_);
  SaveXlsRepeatable(*workbook_, keptOle2_, stream, excludedRecords);
}

bool TXlsFile::GetReadOnlyRecommended() const {
  const TFileSharingRecord* sharing = Globals().FileEncryption.FileSharing.get();
  return sharing != nullptr && sharing->GetReadOnlyRecommended();
}

bool TXlsFile::HasWorkbookPassword() const { return Globals().WorkbookProtection.HasStructurePassword(); }

bool TXlsFile::HasSharedWorkbookPassword() const { return Globals().WorkbookProtection.HasSharedPassword(); }

TCellList* TXlsFile::GetSheetCells(int32_t sheet) const {
  if (sheet < 1 || sheet > workbook_->Sheets.Count()) return nullptr;
  return &workbook_->Sheets[sheet - 1]->Cells;
}

}  // namespace Vexilo
