/*
 * Writes a workbook as an Open XML package: SaveXlsxWorkbook opens the package writer, and
 * SavePackage prepares the workbook, decides which sheets go in and then writes part after part.
 * That decision is shared state, the inPackage_ flags and shownSheet_, and the sheet list, the
 * window tabs and the defined names of the workbook part all consult it. Since sheets can be left
 * out, a workbook index and a package position may differ; PackageSheetsBefore and PackageTab
 * translate between them. The helpers give right answers only after SavePackage has filled both
 * members.
 */
#include "XlsAdapter/xlsx/XlsxRecordWriter.h"

#include <algorithm>
#include <set>

#include "Core/base/SaveReport.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/drawing/Theme.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/BuiltInNames.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/sheets/settings/ProtectionHolders.h"
#include "XlsAdapter/sheets/settings/BookExtRecord.h"
#include "XlsAdapter/xlsx/WorkbookSettingsAttributes.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/settings/Window1Record.h"
#include "XlsAdapter/workbook/GlobalsDrawingWorkbook.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingLoader.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingWriter.h"
#include "XlsAdapter/xlsx/XlsxFormulaGlobals.h"
#include "XlsAdapter/xlsx/kept/XlsxKeptPartWriter.h"
#include "XlsAdapter/xlsx/charts/XlsxChartSpace.h"
#include "XlsAdapter/xlsx/tables/XlsxBinaryTables.h"
#include "XlsAdapter/xlsx/tables/XlsxTables.h"
#include "XlsAdapter/xlsx/pivots/XlsxPivotTables.h"
#include "XlsAdapter/workbook/TextsCutOnSave.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kWorkbookPartName = u"/xl/workbook.xml";

// The main part's content type tells a consumer which of the four kinds of file it has, so both
// flags count: a macro-enabled template gets a type of its own, not the plain template's.
std::u16string_view WorkbookContentType(bool macroEnabled, bool isTemplate) {
  if (macroEnabled)
    return isTemplate ? u"application/vnd.ms-excel.template.macroEnabled.main+xml"
                      : u"application/vnd.ms-excel.sheet.macroEnabled.main+xml";
  return isTemplate ? u"application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml"
                    : u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
}

}  // namespace

// The record writer is a temporary that is gone before Close runs, so it must have written
// everything by the time SavePackage returns. An exception from SavePackage skips the Close call.
void SaveXlsxWorkbook(TWorkbook& workbook, TStream& target, bool macroEnabled, bool isTemplate, bool standardIds,
                      int32_t errorActions, TExcelFile* file) {
  TOpenXmlWriter writer(target, standardIds);
  TXlsxRecordWriter(writer, workbook, errorActions, file).SavePackage(macroEnabled, isTemplate);
  writer.Close();
}

TXlsxRecordWriter::TXlsxRecordWriter(TOpenXmlWriter& writer, TWorkbook& workbook, int32_t errorActions,
                                     TExcelFile* file)
    : writer_(writer), workbook_(workbook), fonts_(workbook.Globals()), errorActions_(errorActions), file_(file) {}

// Defined here, where the headers of the helper classes created by SavePackage are included:
// deleting them through a unique_ptr needs their complete types, for which a forward declaration
// is not enough.
TXlsxRecordWriter::~TXlsxRecordWriter() = default;

// A missing record counts as not protected, so callers can pass the pointer without checking it.
bool TXlsxRecordWriter::ProtectedFlag(const TBaseProtectRecord* record) { return record && record->GetProtected(); }

TWorkbookGlobals& TXlsxRecordWriter::Globals() const { return workbook_.Globals(); }

int32_t TXlsxRecordWriter::SheetCount() const { return Globals().SheetCount(); }

// Needs inPackage_ filled. The workbook object and its globals each have a sheet count, and an
// index past the first but within the second counts as in the package. With 3 sheets in the
// workbook and 4 in the globals, index 3 gives true, while 4 and -1 give false.
bool TXlsxRecordWriter::SheetInPackage(int32_t index) const {
  if (index < 0 || index >= workbook_.SheetCount()) return index >= 0 && index < SheetCount();
  return inPackage_[size_t(index)];
}

// A sheet held as raw records goes in only when it has a kept sheet part to write back or is a
// binary chart sheet; a sheet not held that way goes in regardless.
bool SheetWrittenToPackage(const TSheet& sheet) {
  return !sheet.KeptAsRecords() || sheet.KeptParts.SheetPart != nullptr || IsBinaryChartSheet(sheet);
}

// Gives the 0-based position in the package of a sheet that is written. If sheet 1 of 0, 1, 2 is
// left out, index 2 gives 1. A negative index gives 0, and one past the end counts all the written
// sheets.
int32_t TXlsxRecordWriter::PackageSheetsBefore(int32_t index) const {
  int32_t count = 0;
  for (int32_t i = 0; i < std::min(index, SheetCount()); ++i)
    if (SheetInPackage(i)) ++count;
  return count;
}

// A written sheet maps to its own position, even when hidden. One left out maps to the next
// visible written sheet, else to the first visible one, else to 0. With sheet 1 of 0, 1, 2 left
// out, index 1 gives position 1 (sheet 2); if sheet 2 is hidden, it falls back to position 0
// (sheet 0).
int32_t TXlsxRecordWriter::PackageTab(int32_t index) const {
  if (SheetInPackage(index)) return PackageSheetsBefore(index);
  int32_t first = -1;
  for (int32_t i = 0; i < SheetCount(); ++i) {
    if (!SheetInPackage(i) || !VisibleInPackage(i)) continue;
    if (i > index) return PackageSheetsBefore(i);
    if (first < 0) first = PackageSheetsBefore(i);
  }
  return std::max(first, 0);
}

// The sheet picked by ShowSheetIfNoneVisible counts as visible although the globals still hold it
// as hidden, so that method must have run before the window tabs are computed.
bool TXlsxRecordWriter::VisibleInPackage(int32_t index) const {
  return index == shownSheet_ || Globals().GetSheetVisible(index) == TXlsSheetVisible::Visible;
}

// The reset comes first because VisibleInPackage reads shownSheet_: a value left from before would
// make a hidden sheet pass as visible and end the search too early. It stays -1 when a written
// sheet is visible by itself.
void TXlsxRecordWriter::ShowSheetIfNoneVisible() {
  shownSheet_ = -1;
  for (int32_t i = 0; i < SheetCount(); ++i)
    if (SheetInPackage(i) && VisibleInPackage(i)) return;
  // The workbook shows a sheet the package leaves out (a VBA module of a binary file), and a package
  // with no visible sheet does not open. The first sheet it keeps is shown, a hidden one before a
  // very hidden one; the workbook object keeps it hidden.
  for (const TXlsSheetVisible state : {TXlsSheetVisible::Hidden, TXlsSheetVisible::VeryHidden})
    for (int32_t i = 0; i < SheetCount() && shownSheet_ < 0; ++i)
      if (SheetInPackage(i) && Globals().GetSheetVisible(i) == state) shownSheet_ = i;
  // Reached with -1 when no written sheet was found in either hidden state, for instance when no
  // sheet goes into the package at all.
  if (shownSheet_ < 0) RaiseXlsError(XlsErr::NoVisibleSheets);
  ReportLeftOut(std::make_unique<TSheetShownOnSave>(
      u"No sheet the file format keeps was visible: the saved file shows this one.", Globals().GetSheetName(shownSheet_)));
}

void TXlsxRecordWriter::SavePackage(bool macroEnabled, bool isTemplate) {
  workbook_.PrepareForSave();
  // Taken before ShowSheetIfNoneVisible, which already asks SheetInPackage for each sheet and
  // would otherwise index an unfilled list.
  inPackage_ = SheetsWrittenToPackage(workbook_);
  ShowSheetIfNoneVisible();
  formulaGlobals_ = std::make_unique<TXlsxFormulaGlobals>(Globals());
  // Strings no cell uses any more are dropped, so the part and the cells' indexes agree.
  Globals().SST.RemoveUnused();
  DropUnusedPivots(workbook_);
  // The tables of a binary file's records get table parts for this save.
  const TBinaryTablePartsForSave binaryTables(workbook_);
  WriteTablesIntoParts(workbook_);
  keptWriter_ = std::make_unique<TXlsxKeptPartWriter>(writer_);
  // The kept part writer calls back here for a part that has a model. A chart space is written
  // from its model, and so is a pivot that has root attributes; anything else, including a pivot
  // without them, goes out as the bytes it was read with. The lambda captures this, so it must not
  // be called once the record writer is gone.
  keptWriter_->WriteModel = [this](const TKeptPart& part, const std::u16string& name) {
    const auto* pivot = dynamic_cast<const TXlsxPivot*>(part.Model.get());
    if (const auto* chart = dynamic_cast<const TXlsxChartSpace*>(part.Model.get())) {
      std::set<std::u16string> keptIds;
      // The ids of the part's own relationships are handed to the chart writer, which has no other
      // view of them from the chart space passed to it.
      for (const TKeptRelationship& relationship : part.Relationships) keptIds.insert(relationship.Id);
      WriteChartSpace(*chart, name, part.ContentType, chart->SheetIndex, keptIds);
    } else if (pivot && !pivot->RootAttributes.empty()) {
      // A cache is written to be refreshed: its records are not kept.
      const bool cache = dynamic_cast<const TXlsxPivotCache*>(pivot) != nullptr;
      writer_.CreatePart(name, part.ContentType);
      pivot->SaveToXml(writer_, cache ? "pivotCacheDefinition" : "pivotTableDefinition", cache);
    } else {
      writer_.WriteBinaryPart(name, part.ContentType, part.Data);
    }
  };
  drawingWorkbook_ = std::make_unique<TGlobalsDrawingWorkbook>(Globals());
  // Takes plain pointers to the drawing workbook and the kept part writer, so both have to be
  // created before it and must outlive its use.
  drawingWriter_ = std::make_unique<TXlsxDrawingWriter>(writer_, workbook_, drawingWorkbook_.get(), keptWriter_.get());
  WriteWorkbookPart(macroEnabled, isTemplate);
  WriteCustomXmlParts();
  WriteCustomDataParts();
  // With no strings left after the unused ones were removed, no shared strings part is written and
  // no cut texts are reported.
  if (Globals().SST.Count() > 0) {
    ReportTextsCutOnSave(workbook_);
    WriteSharedStringsPart();
  }
  WriteThemePart();
  WritePivotCacheParts();
  WriteStylesPart();
  WriteSheetParts();
  WriteExternalLinkParts();
  WriteConnectionsPart();
  WriteVbaProjectPart(macroEnabled);
  WriteOtherWorkbookParts();
  WriteCorePropertiesPart();
  WriteAppPropertiesPart();
  WriteCustomPropertiesPart();
  WritePackageParts();
}

// ---- the workbook part ---------------------------------------------------------------------------

void TXlsxRecordWriter::WriteWorkbookPart(bool macroEnabled, bool isTemplate) {
  writer_.CreatePart(kWorkbookPartName, WorkbookContentType(macroEnabled, isTemplate));
  writer_.AddRelationshipToCurrentN(u"", OfficeRelationshipType(u"officeDocument"), 1);
  // The schema of the workbook element is a sequence, so the calls below must keep this order; for
  // example, definedNames has to follow sheets and precede calcPr.
  writer_.WriteStartDocument("workbook", true);
  WriteFileVersion();
  WriteFileSharing();
  WriteWorkbookPr();
  WriteWorkbookProtection();
  WriteBookViews();
  WriteSheets();
  WriteExternalReferences();
  WriteDefinedNames();
  WriteCalcPr();
  WritePivotCaches();
  WriteWorkbookKeptXml();
  writer_.WriteEndDocument();
}

void TXlsxRecordWriter::WriteFileVersion() {
  writer_.WriteStartElement("fileVersion");
  writer_.WriteAsciiAttribute("appName", "xl");
  writer_.WriteAsciiAttribute("rupBuild", "4506");
  writer_.WriteAsciiAttribute("lastEdited", "4");
  writer_.WriteAsciiAttribute("lowestEdited", "4");
  writer_.WriteStringAttribute("codeName", Globals().XlsxFileVersionCodeName);
  writer_.WriteEndElement();
}

void TXlsxRecordWriter::WriteFileSharing() {
  const TFileSharingRecord* sharing = Globals().FileEncryption.FileSharing.get();
  if (sharing == nullptr) return;
  writer_.WriteStartElement("fileSharing");
  writer_.WriteBoolAttributeDef("readOnlyRecommended", sharing->GetReadOnlyRecommended(), false);
  std::u16string userName = sharing->GetUserName();
  // The password hash is written only under WriteProt; without it the element can still carry the
  // read-only recommendation and the user name. The name was copied into a local, so the blank put
  // in below does not change the record.
  if (Globals().FileEncryption.WriteProt) {
    writer_.WriteHexAttribute("reservationPassword", 4, sharing->GetPasswordHash());
    // A reservation password needs a user name to be asked for.
    if (userName.empty()) userName = u" ";
  }
  writer_.WriteStringAttribute("userName", userName);
  writer_.WriteEndElement();
}

void TXlsxRecordWriter::WriteWorkbookProtection() {
  const TWorkbookProtection& protection = Globals().WorkbookProtection;
  // One of the four records is enough for the element to be written. Its presence alone sets no
  // lock: each flag comes from the record's own state, and the password also has to be a set one.
  if (!protection.Protect && !protection.WindowProtect && !protection.Prot4Rev && !protection.Password) return;
  writer_.WriteStartElement("workbookProtection");
  if (protection.Password && protection.Password->HasPassword())
    writer_.WriteHexAttribute("workbookPassword", 0, protection.Password->GetHash());
  writer_.WriteBoolAttributeDef("lockStructure", ProtectedFlag(protection.Protect.get()), false);
  writer_.WriteBoolAttributeDef("lockWindows", ProtectedFlag(protection.WindowProtect.get()), false);
  writer_.WriteBoolAttributeDef("lockRevision", ProtectedFlag(protection.Prot4Rev.get()), false);
  writer_.WriteEndElement();
}

void TXlsxRecordWriter::WriteWorkbookPr() {
  TWorkbookGlobals& globals = Globals();
  // Null when the workbook has no such record or holds it as another type. The attributes taken
  // from it are then skipped, which leaves a reader with the defaults of the format.
  const auto* bookExt = dynamic_cast<const TBookExtRecord*>(globals.BookExt.get());
  writer_.WriteStartElement("workbookPr", false);
  writer_.WriteBoolAttributeDef("autoCompressPictures", globals.GetCompressPictures(), true);
  writer_.WriteBoolAttributeDef("backupFile", globals.Backup, false);
  writer_.WriteBoolAttributeDef("checkCompatibility", globals.GetCheckCompatibility(), false);
  writer_.WriteStringAttribute("codeName", globals.GetCodeName());
  writer_.WriteBoolAttributeDef("date1904", globals.Date1904, false);
  writer_.WriteIntAttributeDef("defaultThemeVersion", globals.GetTheme()->GetThemeVersion(), 0);
  if (bookExt) {
    writer_.WriteBoolAttributeDef("filterPrivacy", bookExt->FilterPrivacy(), false);
    writer_.WriteBoolAttributeDef("hidePivotFieldList", bookExt->HidePivotFieldList(), false);
    writer_.WriteBoolAttributeDef("promptedSolutions", bookExt->PromptedSolutions(), false);
    writer_.WriteBoolAttributeDef("publishItems", bookExt->PublishItems(), false);
  }
  writer_.WriteBoolAttributeDef("refreshAllConnections", globals.RefreshAll, false);
  writer_.WriteBoolAttributeDef("saveExternalLinkValues", globals.GetSaveExternalLinkValues(), true);
  // The workbook stores the opposite sense (hide), hence the negation; the default true matches a
  // workbook that hides nothing.
  writer_.WriteBoolAttributeDef("showBorderUnselectedTables", !globals.GetHideBorderUnselectedTables(), true);
  if (bookExt) writer_.WriteBoolAttributeDef("showInkAnnotation", bookExt->ShowInkAnnotation(), true);
  // Values other than 1 and 2 write no attribute, which the format reads as showing all objects.
  // The updateLinks choice below works the same way, its absence leaving the decision to the user.
  if (globals.HideObj == 1) writer_.WriteAsciiAttribute("showObjects", "placeholders");
  else if (globals.HideObj == 2) writer_.WriteAsciiAttribute("showObjects", "none");
  if (bookExt) writer_.WriteBoolAttributeDef("showPivotChartFilter", bookExt->ShowPivotChartFilter(), false);
  const int32_t updateLinks = globals.GetUpdateLinks();
  if (updateLinks == 1) writer_.WriteAsciiAttribute("updateLinks", "never");
  else if (updateLinks == 2) writer_.WriteAsciiAttribute("updateLinks", "always");
  writer_.WriteEndElement();
}

void TXlsxRecordWriter::WriteBookViews() {
  TWorkbookGlobals& globals = Globals();
  writer_.WriteStartElement("bookViews");
  for (int32_t i = 0; i < globals.Windows.Count(); ++i) {
    const auto* window = dynamic_cast<const TWindow1Record*>(globals.Windows[i]);
    if (window == nullptr) continue;
    writer_.WriteStartElement("workbookView");
    const int32_t options = window->GetOptions();
    // The window stores workbook indexes, while the attributes count the sheets listed in the
    // package, so both tabs are translated. Position 0 is the format's default and is not written.
    const int32_t activeTab = PackageTab(window->GetActiveSheet());
    const int32_t firstTab = PackageTab(window->GetFirstVisibleTab());
    if (activeTab > 0) writer_.WriteIntAttribute("activeTab", activeTab);
    if (firstTab > 0) writer_.WriteIntAttribute("firstSheet", firstTab);
    writer_.WriteIntAttribute("xWindow", window->GetLeft());
    writer_.WriteIntAttribute("yWindow", window->GetTop());
    writer_.WriteIntAttribute("windowWidth", window->GetWidth());
    writer_.WriteIntAttribute("windowHeight", window->GetHeight());
    writer_.WriteIntAttributeDef("tabRatio", window->GetTabRatio(), 600);
    // The bits from here on are tested one by one; 0x40 is stored inverted. Options of 0x38 (0x08,
    // 0x10 and 0x20) mean both scroll bars and the tabs shown, date grouping on and the window
    // neither minimized nor hidden, which are the defaults throughout.
    writer_.WriteBoolAttributeDef("minimized", options & 0x02, false);
    writer_.WriteBoolAttributeDef("showHorizontalScroll", options & 0x08, true);
    writer_.WriteBoolAttributeDef("showVerticalScroll", options & 0x10, true);
    writer_.WriteBoolAttributeDef("showSheetTabs", options & 0x20, true);
    writer_.WriteBoolAttributeDef("autoFilterDateGrouping", !(options & 0x40), true);
    // The stronger state is tested first: options with both bits, 0x05, give "veryHidden".
    if (options & 0x04) writer_.WriteAsciiAttribute("visibility", "veryHidden");
    else if (options & 0x01) writer_.WriteAsciiAttribute("visibility", "hidden");
    writer_.WriteFutureStorage(&window->FutureStorage);
    writer_.WriteEndElement();
  }
  writer_.WriteEndElement();
}

void TXlsxRecordWriter::WriteSheets() {
  TWorkbookGlobals& globals = Globals();
  writer_.WriteStartElement("sheets", false);
  for (int32_t i = 0; i < SheetCount(); ++i) {
    // A sheet of a kind that gets no part is left out here too, so that no entry points to a part
    // that is not there (its relationship number stays unused).
    if (!SheetInPackage(i)) continue;
    writer_.WriteStartElement("sheet", false);
    writer_.WriteStringAttribute("name", globals.GetSheetName(i));
    writer_.WriteIntAttribute("sheetId", globals.BoundSheets.GetTabId(i));
    // The sheet chosen by ShowSheetIfNoneVisible gets no state attribute, which makes it visible
    // in the file while its flags in the globals stay as they are.
    const uint16_t flags = i == shownSheet_ ? 0 : globals.GetSheetOptionFlags(i);
    if (flags & 0x02) writer_.WriteAsciiAttribute("state", "veryHidden");
    else if (flags & 0x01) writer_.WriteAsciiAttribute("state", "hidden");
    // The number comes from the workbook index, not from the position in the package: with sheet 1
    // of 0, 1, 2 left out, the entries use 1 and 3. The relationships to the sheet parts have to
    // use the same numbering.
    writer_.WriteRelIdAttribute("id", int64_t(i) + 1);
    writer_.WriteEndElement();
  }
  writer_.WriteEndElement();
}

void TXlsxRecordWriter::WriteDefinedNames() {
  const TNameRecordList& names = Globals().Names;
  writer_.WriteStartElement("definedNames");
  for (int32_t i = 0; i < names.Count(); ++i) {
    const TNameRecord& name = *names[i];
    // The filter database belongs to a sheet's auto filter: without one it names nothing.
    if (name.IsBuiltIn() && name.Name.size() == 1 && name.Name[0] == kBuiltInFilterDatabase && !SheetHasAutoFilter(name.NameSheetIndex))
      continue;
    if (name.IsVbaFunction()) continue;
    // A name of a sheet left out of the package would belong to whichever sheet takes its place.
    const int32_t sheet = name.NameSheetIndex;
    if (sheet >= 0 && sheet < SheetCount() && !SheetInPackage(sheet)) continue;
    // The attribute localSheetId counts the sheets listed in the package: with sheet 1 left out, a
    // name of sheet 2 gets 1. An index past the last sheet is passed on unchanged, and a negative
    // one marks a name without a sheet, for which the attribute is not written below.
    const int32_t localSheet = sheet < SheetCount() ? PackageSheetsBefore(sheet) : sheet;
    const std::u16string text = FormulaText(name.Formula(), 0, 0);
    // The formula is the content of the element, so a name whose formula gives no text is skipped
    // before its start tag is written.
    if (text.empty()) continue;
    const uint16_t options = name.OptionFlags;
    writer_.WriteStartElement("definedName", false);
    writer_.WriteStringAttribute("name", BuiltInNameToText(name.Name));
    writer_.WriteBoolAttributeDef("hidden", options & 0x0001, false);
    writer_.WriteBoolAttributeDef("function", options & 0x0002, false);
    writer_.WriteBoolAttributeDef("vbProcedure", options & 0x0004, false);
    writer_.WriteBoolAttributeDef("xlm", options & 0x0008, false);
    // The group number sits in bits 6 to 11: options of 0x0380 shifted right by 6 give 14. Group 0
    // writes no attribute.
    if (options & 0x0FC0) writer_.WriteIntAttribute("functionGroupId", (options >> 6) & 0x3F);
    writer_.WriteBoolAttributeDef("publishToServer", options & 0x2000, false);
    writer_.WriteBoolAttributeDef("workbookParameter", options & 0x4000, false);
    writer_.WriteStringAttribute("shortcutKey", name.KeyboardShortcut);
    if (name.NameSheetIndex >= 0) writer_.WriteIntAttribute("localSheetId", localSheet);
    writer_.WriteStringAttribute("customMenu", name.CustomMenu);
    writer_.WriteStringAttribute("description", name.Description);
    writer_.WriteStringAttribute("help", name.HelpTopic);
    writer_.WriteStringAttribute("statusBar", name.StatusBar);
    writer_.WriteStringAttribute("comment", name.Comment);
    // The text follows the last attribute because XML attributes belong to the start tag, which
    // content closes.
    writer_.WriteText(text);
    writer_.WriteEndElement();
  }
  writer_.WriteEndElement();
}

bool TXlsxRecordWriter::SheetHasAutoFilter(int32_t sheet) const {
  return workbook_.GetAutoFilterRange(sheet).HasValue;
}

// The calculation options (mode, recalculation before saving, iteration, reference style) and the
// workbook's threads, full calculation and precision.
void TXlsxRecordWriter::WriteCalcPr() {
  TWorkbookGlobals& globals = Globals();
  writer_.WriteStartElement("calcPr");
  writer_.WriteAttributeList(CalcPrAttributes(globals.CalcOptions));
  // Zero threads turns concurrent calculation off, and a positive number such as 4 is also written
  // as the count. A negative number leaves it on without stating a count.
  const int32_t threads = globals.GetCalcThreadCount();
  writer_.WriteBoolAttributeDef("concurrentCalc", threads != 0, true);
  if (threads > 0) writer_.WriteIntAttribute("concurrentManualCount", threads);
  writer_.WriteBoolAttributeDef("forceFullCalc", globals.GetForceFullCalculation(), false);
  writer_.WriteBoolAttributeDef("fullPrecision", !globals.PrecisionAsDisplayed, true);
  writer_.WriteEndElement();
}

void TXlsxRecordWriter::WriteThemePart() {
  const TWorkbookGlobals& globals = Globals();
  // The qualified name is needed: inside this method a plain WriteThemePart would find the member
  // itself, which hides the namespace function that takes these arguments.
  Vexilo::WriteThemePart(writer_.PackageForNextPart(), *globals.GetTheme(), globals.ThemeKeptXml, SheetCount(), false,
                         writer_.RelIdPrefix());
}

}  // namespace Vexilo
