#include "XlsAdapter/xlsx/XlsxRecordLoader.h"
#include "XlsAdapter/xlsx/tables/XlsxTables.h"

#include <memory>
#include <string>
#include <vector>

#include "Core/base/CurrentSheet.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/text/StringUtils.h"
#include "Core/base/VexiloException.h"
#include "Core/drawing/Theme.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/openxml/OpenXmlErrors.h"
#include "Core/formula/BuiltInNames.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/sheets/settings/ProtectionHolders.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/xlsx/WorkbookSettingsAttributes.h"
#include "XlsAdapter/sheets/settings/Window1Record.h"
#include "XlsAdapter/sheets/TablesReadCheck.h"
#include "XlsAdapter/sheets/WorkSheet.h"
#include "XlsAdapter/workbook/BoundSheetRecord.h"
#include "XlsAdapter/workbook/NameRecord.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/drawing/DrawingMLNames.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingLoader.h"
#include "XlsAdapter/xlsx/kept/FutureStorage.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/workbook/GlobalsFontList.h"
#include "XlsAdapter/workbook/VirtualReader.h"
#include "XlsAdapter/xlsx/XlsxDocumentProperties.h"
#include "XlsAdapter/xlsx/kept/XlsxKeptPartLoader.h"
#include "XlsAdapter/xlsx/charts/XlsxChartSpace.h"
#include "XlsAdapter/xlsx/sheets/XlsxSheetDataLoader.h"
#include "XlsAdapter/xlsx/sheets/XlsxSharedStrings.h"
#include "XlsAdapter/xlsx/styles/XlsxStylesLoader.h"
#include "XlsAdapter/xlsx/OfficeRelationships.h"

namespace Vexilo {

namespace {

// The sheet index of a "sheetId" is bounded: it orders nothing here, but a far value must not size
// anything.
constexpr int32_t kMaxSheetId = 65535;

// The strict vocabulary's SpreadsheetML, which this loader does not read.
constexpr std::u16string_view kStrictSpreadsheetMLNamespace = u"http://purl.oclc.org/ooxml/spreadsheetml/main";

// A value of the workbook part that cannot be read: XlsErr 4 with what is wrong (the package's
// loader adds the part).
[[noreturn]] void RaiseInvalidFile(const std::u16string& what) { RaiseFileValueError(what); }

// The same for the workbook part while another part may be the reader's current one.
[[noreturn]] void RaiseInvalidWorkbookPart(TOpenXmlReader& reader, const std::u16string& what) {
  RaiseFileValueErrorInPart(reader.MainPartName(), what);
}

// Children of "workbook" read past and not written back: the views and settings of other programs'
// features the engine does not keep, and the pivot caches of a sheet part read alone: kept as XML
// they would name relationships that are not written.
constexpr std::string_view kSkippedWorkbookChildren[] = {
    "customWorkbookViews", "fileRecoveryPr", "functionGroups", "oleSize",     "smartTagPr",
    "smartTagTypes",       "webPublishing",  "webPublishObjects", "pivotCaches",
};

bool IsSkippedWorkbookChild(std::string_view name) {
  for (std::string_view skipped : kSkippedWorkbookChildren)
    if (name == skipped) return true;
  return false;
}

}  // namespace

TXlsxRecordLoader::TXlsxRecordLoader(TOpenXmlReader& reader, TWorkbook& workbook, IFormulaParsingWorkbook* formulaContext)
    : reader_(reader), workbook_(workbook), globals_(workbook.Globals()), file_(formulaContext) {}

void TXlsxRecordLoader::Load() {
  // The theme first: the workbook part gives its version (0 unless workbookPr names one). A package
  // without a theme part keeps the built-in theme.
  LoadThemePart(*reader_.Package(), *globals_.GetTheme(), globals_.ThemeKeptXml);
  globals_.GetTheme()->SetThemeVersion(0);
  TXlsxKeptPartLoader kept(*reader_.Package(), reader_.MainPartName(), globals_.KeptParts);
  kept_ = &kept;
  LoadWorkbookPart();
  LoadDocumentProperties(*reader_.Package(), globals_.PackageProperties);
  kept.KeepWorkbookParts();
  // Before the names, which may refer to the other books.
  LoadExternalLinks();
  ParseDefinedNames();
  // The styles before the defaults, which fill in only what the file lacks.
  LoadStylesPart(reader_, globals_);
  globals_.EnsureDefaultRecords();
  if (globals_.Windows.Count() == 0) globals_.Windows.Add(TWindow1Record::CreateNew());
  if (globals_.SheetCount() == 0) RaiseInvalidFile(u"the workbook names no sheet");
  // After the styles: fonts of rich-text runs join the font list.
  TGlobalsFontList fonts(globals_);
  LoadSharedStringsPart(reader_, globals_.SST, fonts);
  // In virtual mode every sheet is read through, its cells delivered or dropped by the reader.
  TVirtualReader* const virtualReader = workbook_.VirtualReader;
  if (virtualReader != nullptr) virtualReader->StartReading(workbook_.SheetNames());
  for (int32_t i = 0; i < globals_.SheetCount(); ++i) {
    LoadSheet(i);
    if (virtualReader != nullptr) virtualReader->EndSheet(i);
  }
  // Once every sheet is known: their formulas may name any of them.
  LoadKeptChartParts();
  LoadSheetChartParts();
  LoadKeptPivotParts();
  std::vector<TSheet*> sheets;
  const std::vector<std::u16string> sheetNames = workbook_.SheetNames();
  for (int32_t i = 0; i < workbook_.Sheets.Count(); ++i) {
    const TReadingSheet reading(size_t(i) < sheetNames.size() ? sheetNames[size_t(i)] : std::u16string());
    ReadSheetTables(*workbook_.Sheets[i]);
    sheets.push_back(workbook_.Sheets[i]);
  }
  // Tables of one name, or of a name no table may carry, once every sheet's are known.
  MendTablesRead(sheets, sheetNames);
  kept_ = nullptr;
  globals_.SST.EndLoading();
}

// ---- the workbook part ---------------------------------------------------------------------------

// Each pivot cache definition is kept as a part (with its records) under its cache id, which the
// kept pivot tables refer to.
void TXlsxRecordLoader::ReadPivotCaches() {
  TXlsxElementWalk walk(reader_);
  while (walk.Next()) {
    if (reader_.ElementNameUtf8() == "pivotCache")
      kept_->KeepPivotCache(reader_.GetInt64Attribute("cacheId", -1), reader_.GetRelIdAttribute(u"id"));
    reader_.SkipElement();
  }
}

void TXlsxRecordLoader::CheckRootNamespace(std::u16string_view expected) {
  const std::u16string found = reader_.NamespaceUri();
  if (found == expected) return;
  if (found == kStrictSpreadsheetMLNamespace) RaiseXlsError(XlsErr::FileFormatNotSupported);
  RaiseInvalidFile(u"the namespace \"" + TextForMessage(found) + u"\" of its root element <" +
                   TextForMessage(reader_.LocalName()) + u"> is not Open XML's");
}

void TXlsxRecordLoader::LoadWorkbookPart() {
  bool macros = false;
  reader_.OpenMainPart(macros, globals_.IsTemplate);
  // The VBA project is kept by the workbook object, which reads it from the package.
  reader_.NextTag();
  if (reader_.OnStartTag()) CheckRootNamespace(kSpreadsheetMLNamespaceUri);
  while (reader_.OnStartTag()) {
    if (reader_.ElementNameUtf8() == "workbook") ReadWorkbook();
    else reader_.SkipElement();
  }
}

void TXlsxRecordLoader::ReadWorkbook() {
  TXlsxElementWalk walk(reader_);
  while (walk.Next()) {
    const std::string_view name = reader_.ElementNameUtf8();
    if (name == "sheets") ReadSheets();
    else if (name == "bookViews") ReadBookViews();
    else if (name == "workbookPr") ReadWorkbookPr();
    else if (name == "calcPr") ReadCalcPr();
    else if (name == "definedNames") ReadDefinedNames();
    else if (name == "workbookProtection") ReadWorkbookProtection();
    else if (name == "fileSharing") ReadFileSharing();
    else if (name == "fileVersion") ReadFileVersion();
    else if (name == "pivotCaches" && kept_) ReadPivotCaches();
    else if (name == "externalReferences") ReadExternalReferences();
    else if (IsSkippedWorkbookChild(name)) reader_.SkipElement();
    else KeepElementAndRelationships(globals_.XlsxFutureStorage, globals_.KeptParts.WorkbookXmlRelationships);
  }
}

void TXlsxRecordLoader::ReadSheets() {
  ReadEachChild(reader_, "sheet", [&] {
    const std::string_view state = reader_.GetAttributeUtf8("state");
    const uint16_t visibility = state == "hidden" ? 1 : state == "veryHidden" ? 2 : 0;
    const int64_t sheetId = reader_.GetInt64Attribute("sheetId", 0);
    if (sheetId < 0 || sheetId > kMaxSheetId)
      RaiseInvalidFile(u"the sheet id " + FromUtf8(std::to_string(sheetId)) + u" is outside 0 to " +
                       FromUtf8(std::to_string(kMaxSheetId)));
    // The relationship id in whatever namespace the file declares for it.
    std::u16string relationshipId = FromUtf8(reader_.GetAttributeUtf8("id"));
    globals_.BoundSheets.AddRecord(
        TBoundSheetRecord::CreateWithRelId(visibility, std::move(relationshipId), reader_.GetAttribute(u"name")));
    reader_.SkipElement();
  });
}

void TXlsxRecordLoader::ReadBookViews() {
  ReadEachChild(reader_, "workbookView", [&] {
    std::unique_ptr<TWindow1Record> window = ReadWorkbookViewAttributes(reader_.Xml()->GetAttributes());
    TXlsxElementWalk children(reader_);
    while (children.Next()) KeepElement(reader_, window->FutureStorage);
    globals_.Windows.Add(std::move(window));
  });
}

void TXlsxRecordLoader::ReadWorkbookPr() {
  globals_.Date1904 = reader_.GetBoolAttribute("date1904", false);
  globals_.Backup = reader_.GetBoolAttribute("backupFile", false);
  globals_.SetCompressPictures(reader_.GetBoolAttribute("autoCompressPictures", true));
  globals_.SetCheckCompatibility(reader_.GetBoolAttribute("checkCompatibility", false));
  globals_.RefreshAll = reader_.GetBoolAttribute("refreshAllConnections", false);
  globals_.SetSaveExternalLinkValues(reader_.GetBoolAttribute("saveExternalLinkValues", true));
  globals_.SetHideBorderUnselectedTables(!reader_.GetBoolAttribute("showBorderUnselectedTables", true));
  const std::string_view objects = reader_.GetAttributeUtf8("showObjects");
  globals_.HideObj = objects == "none" ? 2 : objects == "placeholders" ? 1 : 0;
  const std::string_view links = reader_.GetAttributeUtf8("updateLinks");
  globals_.SetUpdateLinks(links == "always" ? 2 : links == "never" ? 1 : 0);
  globals_.SetCodeName(reader_.GetAttribute(u"codeName"));
  globals_.GetTheme()->SetThemeVersion(reader_.GetIntAttribute("defaultThemeVersion", 0));
  reader_.SkipElement();
}

// The calculation options (mode, recalculation before saving, iteration, reference style) and the
// workbook's own settings: calculation threads, full calculation, precision as displayed.
void TXlsxRecordLoader::ReadCalcPr() {
  ReadCalcPrAttributes(globals_.CalcOptions, reader_.Xml()->GetAttributes());
  const bool concurrent = reader_.GetBoolAttribute("concurrentCalc", true);
  globals_.SetCalcThreadCount(concurrent ? reader_.GetIntAttribute("concurrentManualCount", -1) : 0);
  globals_.SetForceFullCalculation(reader_.GetBoolAttribute("forceFullCalc", false));
  globals_.PrecisionAsDisplayed = !reader_.GetBoolAttribute("fullPrecision", true);
  reader_.SkipElement();
}

// PROTECT always; WINDOWPROTECT and PROT4REV when locked; PASSWORD with a verifier. The hash-based
// attributes of newer files are not read.
void TXlsxRecordLoader::ReadWorkbookProtection() {
  globals_.WorkbookProtection.Protect = TProtectRecord::CreateWithValue(reader_.GetBoolAttribute("lockStructure", false));
  if (reader_.GetBoolAttribute("lockWindows", false)) globals_.WorkbookProtection.WindowProtect = TWindowProtectRecord::CreateWithValue(true);
  if (reader_.GetBoolAttribute("lockRevision", false)) globals_.WorkbookProtection.Prot4Rev = TProt4RevRecord::CreateWithValue(true);
  const int64_t verifier = reader_.GetHexAttribute("workbookPassword", 0);
  if (verifier != 0) globals_.WorkbookProtection.Password = TPasswordRecord::CreateWithHash(uint16_t(verifier));
  reader_.SkipElement();
}

// The code name is kept for writing back; the version that last edited the file makes the
// globals' BOF.
void TXlsxRecordLoader::ReadFileVersion() {
  globals_.XlsxFileVersionCodeName = reader_.GetAttribute(u"codeName");
  globals_.SetBOF(TBOFRecord::CreateGlobals(reader_.GetIntAttribute("lastEdited", 4)));
  reader_.SkipElement();
}

// FILESHARING with the reservation password's verifier as written; WRITEPROT when there is one.
void TXlsxRecordLoader::ReadFileSharing() {
  const std::u16string password = reader_.GetAttribute(u"reservationPassword");
  globals_.FileEncryption.FileSharing = TFileSharingRecord::CreateNew(reader_.GetBoolAttribute("readOnlyRecommended", false), true,
                                                       reader_.GetAttribute(u"userName"), password);
  if (!password.empty()) globals_.FileEncryption.WriteProt = TWriteProtRecord::CreateNew();
  reader_.SkipElement();
}

void TXlsxRecordLoader::ReadDefinedNames() {
  ReadEachChild(reader_, "definedName", [&] {
    bool builtIn = false;
    std::u16string name = BuiltInNameFromText(reader_.GetAttribute(u"name"), builtIn);
    const uint16_t options =
        uint16_t((reader_.GetBoolAttribute("hidden", false) ? NameOptions::Hidden : 0) |
                 (reader_.GetBoolAttribute("function", false) ? NameOptions::Function : 0) |
                 (reader_.GetBoolAttribute("vbProcedure", false) ? NameOptions::VbaMacro : 0) |
                 (reader_.GetBoolAttribute("xlm", false) ? NameOptions::Procedure : 0) | (builtIn ? NameOptions::BuiltIn : 0) |
                 ((reader_.GetIntAttribute("functionGroupId", 0) & 0x3F) << 6) |
                 (reader_.GetBoolAttribute("publishToServer", false) ? 0x2000 : 0) |
                 (reader_.GetBoolAttribute("workbookParameter", false) ? 0x4000 : 0));
    const int64_t scope = reader_.GetInt64Attribute("localSheetId", -1);
    if (scope < -1 || scope > kMaxSheetId)
      RaiseInvalidFile(u"the sheet " + FromUtf8(std::to_string(scope)) + u" of a defined name is outside 0 to " +
                       FromUtf8(std::to_string(kMaxSheetId)));
    globals_.Names.Add(TNameRecord::CreateNew({.Name = std::move(name),
                                               .Scope = int32_t(scope),
                                               .OptionFlags = options,
                                               .Formula = std::make_unique<TParsedTokenList>(),
                                               .KeyboardShortcut = reader_.GetAttribute(u"shortcutKey"),
                                               .Comment = reader_.GetAttribute(u"comment"),
                                               .Description = reader_.GetAttribute(u"description"),
                                               .HelpTopic = reader_.GetAttribute(u"help"),
                                               .StatusBar = reader_.GetAttribute(u"statusBar"),
                                               .CustomMenu = reader_.GetAttribute(u"customMenu")}));
    nameFormulas_.push_back(reader_.ReadElementText());
  });
}

// Each name's formula, parsed with plain references bound to the name's sheet (the first sheet for
// a workbook-level name). A reference without "$" is relative, measured from A1 as a package stores
// it: Sheet1!D1 used in row 4 is D4, and Sheet1!D1048576 one row above the cell that uses it. A
// formula the parser cannot read (a table reference, ...) is kept as its text; an empty one, or one
// of a sheet the workbook does not have, becomes #REF!.
void TXlsxRecordLoader::ParseDefinedNames() {
  const int32_t first = globals_.Names.Count() - int32_t(nameFormulas_.size());
  for (size_t i = 0; i < nameFormulas_.size(); ++i) {
    TNameRecord& record = *globals_.Names.GetItem(first + int32_t(i));
    const int32_t sheet = record.NameSheetIndex >= 0 ? record.NameSheetIndex : 0;
    const std::u16string& text = nameFormulas_[i];
    if (sheet >= globals_.SheetCount() || text.find_first_not_of(u" \r\n\t") == std::u16string::npos) {
      TFormulaConvertTextToInternal error(nullptr, -1, u"=#REF!");
      error.Parse();
      record.SetFormula(std::move(*error.GetParsedTokens()));
      continue;
    }
    TFormulaConvertTextToInternal parser(file_, record.NameSheetIndex >= 0 ? record.NameSheetIndex + 1 : -1, u"=" + text);
    parser.SetSheetMode(globals_.GetSheetName(sheet));
    parser.SetExternalNameMode();
    parser.SetRelativeMode(true);
    parser.SetBaseCell(0, 0);
    parser.SetFormulaClass(kNameFormulaClass);
    bool kept = false;
    record.SetFormula(std::move(*ParsePackageFormula(parser, text, kept)));
  }
  nameFormulas_.clear();
}

void TXlsxRecordLoader::KeepElementAndRelationships(std::vector<std::u16string>& storage,
                                                    std::vector<TKeptRelationship>& relationships) {
  const TPackagePartReader* part = reader_.CurrentPart();
  if (kept_ == nullptr || part == nullptr) {
    KeepElementWithoutRelationships(reader_, storage);
    return;
  }
  const std::u16string scopePrefix = RelationshipScopePrefix(reader_);
  std::u16string xml = NormalizeXml(reader_.ReadElementXml());
  if (xml.empty()) return;
  const std::vector<std::u16string> ids = RelationshipIds(xml, scopePrefix);
  if (!ids.empty() && !kept_->KeepNamedRelationships(part->PartName(), ids, relationships)) return;
  storage.push_back(std::move(xml));
}

// A sheet whose relationship id is blank, or whose part is missing, is an empty worksheet.
void TXlsxRecordLoader::LoadSheet(int32_t index) {
  const TReadingSheet reading(globals_.GetSheetName(index));
  const std::u16string& id = globals_.BoundSheets.Record(index).RelationshipId;
  std::u16string target;
  if (id.find_first_not_of(u' ') != std::u16string::npos) {
    // An id the workbook's relationships do not hold (or no relationships at all) is damage.
    const TRelationship* relationship = reader_.Package()->GetRelationships(reader_.MainPartName()).Find(id);
    if (relationship == nullptr)
      RaiseInvalidWorkbookPart(reader_, u"the sheet \"" + globals_.GetSheetName(index) + u"\" names the relationship " + id +
                       u", which the workbook's relationships do not hold");
    if (!relationship->IsExternal) target = CombinePartUri(reader_.MainPartName(), relationship->Target);
  }
  if (target.empty() || !reader_.Package()->PartExists(target)) {
    auto sheet = std::make_unique<TWorkSheet>(globals_);
    sheet->InitNewSheet();
    workbook_.Sheets.Add(std::move(sheet));
    return;
  }
  reader_.OpenPart(target, kSpreadsheetMLNamespaceUri);
  ReadSheetPart(index);
  TSheet& sheet = *workbook_.Sheets[workbook_.SheetCount() - 1];
  // A sheet the engine does not read keeps its whole part; a read one the parts it relates to by type.
  if (!kept_) return;
  if (sheet.SheetType() == TSheetType::Unsupported)
    kept_->KeepSheetPart(sheet.KeptParts, target, reader_.Package()->GetRelationshipById(reader_.MainPartName(), id).Type);
  else {
    kept_->KeepSheetRelatedParts(sheet.KeptParts, target);
    LoadLegacyDrawings(sheet, target);
    LoadHeaderImages(sheet, target);
  }
  legacyDrawingIds_.clear();
  legacyDrawingHFIds_.clear();
}

}  // namespace Vexilo
