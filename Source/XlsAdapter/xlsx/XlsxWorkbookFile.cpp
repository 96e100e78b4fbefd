#include "XlsAdapter/xlsx/XlsxWorkbookFile.h"

#include <memory>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/workbook/ExcelFile.h"
#include "XlsAdapter/openxml/OpenXmlManager.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/sheets/UnsupportedSheet.h"
#include "XlsAdapter/sheets/Window1Record.h"
#include "XlsAdapter/sheets/WorkSheet.h"
#include "XlsAdapter/workbook/BoundSheetRecord.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/XlsxCellValues.h"
#include "XlsAdapter/xlsx/XlsxSheetDataReader.h"
#include "XlsAdapter/xlsx/XlsxStylesReader.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kOfficeDocument =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
constexpr std::u16string_view kStrictOfficeDocument = u"http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument";
constexpr std::u16string_view kSharedStringsType =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
constexpr std::u16string_view kMacroEnabledMain = u"application/vnd.ms-excel.sheet.macroEnabled.main+xml";
constexpr std::u16string_view kMacroEnabledTemplate = u"application/vnd.ms-excel.template.macroEnabled.main+xml";
constexpr std::u16string_view kTemplateMain =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml";
// The sheet index of a "sheetId" is bounded: it only orders nothing here, but a far value must not
// size anything.
constexpr int64_t kMaxSheetId = 65535;

[[noreturn]] void RaiseInvalidFile() { RaiseXlsError(XlsErr::ErrorReadingRecords); }

// The element walk over a part: a reader of a container element stands on its start tag, visits
// each child with the reader on the child's start tag, and leaves the reader after the end tag.
class TPartWalk {
 public:
  explicit TPartWalk(TXmlReader& xml) : xml_(xml) {}

  // Moves to the root element; false for a part without one.
  bool FirstElement() { return xml_.NextTag() && !xml_.IsEndTag(); }
  // On a start tag: false (and the reader past it) when it is self-closing; else the reader on the
  // first child or the end tag.
  bool Enter() {
    if (xml_.IsEmptyElement()) {
      xml_.NextTag();
      return false;
    }
    Next();
    return true;
  }
  // True while the reader stands on a child of the element entered; consumes the end tag.
  bool InChild(std::string_view localName) {
    if (!xml_.IsEndTag()) return true;
    if (xml_.LocalNameUtf8() != localName) RaiseInvalidFile();
    xml_.NextTag();
    return false;
  }
  void Next() {
    if (!xml_.NextTag()) RaiseInvalidFile();
  }
  void Skip() { xml_.SkipElement(); }
  std::string_view Name() const { return xml_.LocalNameUtf8(); }
  std::string Attribute(std::string_view name) { return std::string(xml_.GetAttributeUtf8(name)); }
  std::u16string Attribute16(std::string_view name) { return FromUtf8(xml_.GetAttributeUtf8(name)); }
  bool Bool(std::string_view name, bool defaultValue) {
    const std::string_view value = xml_.GetAttributeUtf8(name);
    return value.empty() ? defaultValue : XlsxBoolean(value);
  }
  int64_t Int(std::string_view name, int64_t defaultValue) {
    const std::string_view value = xml_.GetAttributeUtf8(name);
    return value.empty() ? defaultValue : XlsxInteger(value);
  }
  double Double(std::string_view name, double defaultValue) {
    const std::string_view value = xml_.GetAttributeUtf8(name);
    return value.empty() ? defaultValue : XlsxNumber(value);
  }
  // The relationship id attribute (r:id), whatever its prefix.
  std::u16string RelationshipId() { return FromUtf8(xml_.GetAttributeUtf8("id")); }
  TXmlReader& Xml() { return xml_; }

 private:
  TXmlReader& xml_;
};

class TXlsxRecordLoader {
 public:
  // Without a file: only the sheet-part reader is used.
  TXlsxRecordLoader(TStream* file, TWorkbook& workbook, TExcelFile* formulaContext)
      : workbook_(workbook), globals_(workbook.Globals()), file_(formulaContext) {
    if (file) package_ = std::make_unique<TPackageReader>(*file);
  }
  ~TXlsxRecordLoader() {
    for (TSSTEntry* e : strings_) e->DecRef();
  }

  void Load();
  // The part of the index-th sheet: a new section of the kind its root names.
  void LoadSheetPart(TStream& stream, int32_t index);

 private:
  std::unique_ptr<TPackagePartReader> OpenPart(const std::u16string& partName);
  void LoadWorkbookPart();
  void ReadBookViews(TPartWalk& walk);
  void ReadWorkbookView(TPartWalk& walk);
  void ReadSheets(TPartWalk& walk);
  void ReadWorkbookPr(TPartWalk& walk);
  void ReadCalcPr(TPartWalk& walk);
  void LoadSharedStrings();
  void LoadSheet(int32_t index);
  void ReadSheetElement(TPartWalk& walk, TSheet& sheet, int32_t sheetIndex);
  void ReadSheetFormatPr(TPartWalk& walk, int32_t& defaultRowHeight);

  std::unique_ptr<TPackageReader> package_;
  TWorkbook& workbook_;
  TWorkbookGlobals& globals_;
  TExcelFile* file_;
  std::u16string mainPart_;
  std::vector<TSSTEntry*> strings_;  // the shared strings by index, each holding one reference
};

std::unique_ptr<TPackagePartReader> TXlsxRecordLoader::OpenPart(const std::u16string& partName) {
  if (partName.empty() || !package_->PartExists(partName)) return nullptr;
  return package_->OpenPart(partName);
}

void TXlsxRecordLoader::Load() {
  mainPart_ = package_->GetRootRelationshipTarget(kOfficeDocument);
  if (mainPart_.empty()) mainPart_ = package_->GetRootRelationshipTarget(kStrictOfficeDocument);
  if (mainPart_.empty() || !package_->PartExists(mainPart_)) RaiseInvalidFile();
  LoadWorkbookPart();
  // The styles before the defaults, which fill in only what the file lacks.
  LoadStylesPart(*package_, mainPart_, globals_);
  globals_.EnsureDefaultRecords();
  if (globals_.Windows.Count() == 0) globals_.Windows.Add(TWindow1Record::CreateNew());
  if (globals_.SheetCount() == 0) RaiseInvalidFile();
  LoadSharedStrings();
  for (int32_t i = 0; i < globals_.SheetCount(); ++i) LoadSheet(i);
  globals_.SST.EndLoading();
}

void TXlsxRecordLoader::LoadWorkbookPart() {
  const std::u16string contentType = package_->GetContentType(mainPart_);
  globals_.IsTemplate = contentType == kTemplateMain || contentType == kMacroEnabledTemplate;
  const bool macros = contentType == kMacroEnabledMain || contentType == kMacroEnabledTemplate;
  (void)macros;  // the VBA project is kept by the workbook object, which reads it from the package
  std::unique_ptr<TPackagePartReader> part = package_->OpenPart(mainPart_);
  TXmlReader xml(part->Stream());
  TPartWalk walk(xml);
  if (!walk.FirstElement() || walk.Name() != "workbook") return;
  if (!walk.Enter()) return;
  while (walk.InChild("workbook")) {
    const std::string_view name = walk.Name();
    if (name == "sheets") ReadSheets(walk);
    else if (name == "bookViews") ReadBookViews(walk);
    else if (name == "workbookPr") ReadWorkbookPr(walk);
    else if (name == "calcPr") ReadCalcPr(walk);
    else walk.Skip();
  }
}

void TXlsxRecordLoader::ReadSheets(TPartWalk& walk) {
  if (!walk.Enter()) return;
  while (walk.InChild("sheets")) {
    if (walk.Name() != "sheet") {
      walk.Skip();
      continue;
    }
    const std::string state = walk.Attribute("state");
    const uint16_t visibility = state == "hidden" ? 1 : state == "veryHidden" ? 2 : 0;
    const int64_t sheetId = walk.Int("sheetId", 0);
    if (sheetId < 0 || sheetId > kMaxSheetId) RaiseInvalidFile();
    globals_.BoundSheets.AddRecord(
        TBoundSheetRecord::CreateWithRelId(visibility, walk.RelationshipId(), walk.Attribute16("name")));
    walk.Skip();
  }
}

void TXlsxRecordLoader::ReadBookViews(TPartWalk& walk) {
  if (!walk.Enter()) return;
  while (walk.InChild("bookViews")) {
    if (walk.Name() == "workbookView") ReadWorkbookView(walk);
    else walk.Skip();
  }
}

void TXlsxRecordLoader::ReadWorkbookView(TPartWalk& walk) {
  std::unique_ptr<TWindow1Record> window = TWindow1Record::CreateNew();
  window->SetActiveSheet(int32_t(walk.Int("activeTab", 0)));
  window->SetFirstVisibleTab(int32_t(walk.Int("firstSheet", 0)));
  window->SetLeft(int32_t(walk.Int("xWindow", 0)));
  window->SetTop(int32_t(walk.Int("yWindow", 0)));
  window->SetWidth(int32_t(walk.Int("windowWidth", 0)));
  window->SetHeight(int32_t(walk.Int("windowHeight", 0)));
  window->SetTabRatio(int32_t(walk.Int("tabRatio", 600)));
  int32_t options = (walk.Bool("minimized", false) ? 0x02 : 0) | (walk.Bool("showHorizontalScroll", true) ? 0x08 : 0) |
                    (walk.Bool("showVerticalScroll", true) ? 0x10 : 0) | (walk.Bool("showSheetTabs", true) ? 0x20 : 0) |
                    (walk.Bool("autoFilterDateGrouping", true) ? 0 : 0x40);
  const std::string visibility = walk.Attribute("visibility");
  if (visibility == "hidden") options |= 1;
  else if (visibility == "veryHidden") options |= 4;
  window->SetOptions(options);
  globals_.Windows.Add(std::move(window));
  walk.Skip();
}

void TXlsxRecordLoader::ReadWorkbookPr(TPartWalk& walk) {
  globals_.Date1904 = walk.Bool("date1904", false);
  globals_.Backup = walk.Bool("backupFile", false);
  globals_.SetCompressPictures(walk.Bool("autoCompressPictures", true));
  globals_.SetCheckCompatibility(walk.Bool("checkCompatibility", false));
  globals_.RefreshAll = walk.Bool("refreshAllConnections", false);
  globals_.SetSaveExternalLinkValues(walk.Bool("saveExternalLinkValues", true));
  globals_.SetHideBorderUnselectedTables(!walk.Bool("showBorderUnselectedTables", true));
  const std::string objects = walk.Attribute("showObjects");
  globals_.HideObj = objects == "none" ? 2 : objects == "placeholders" ? 1 : 0;
  const std::string links = walk.Attribute("updateLinks");
  globals_.SetUpdateLinks(links == "always" ? 2 : links == "never" ? 1 : 0);
  globals_.SetCodeName(walk.Attribute16("codeName"));
  walk.Skip();
}

void TXlsxRecordLoader::ReadCalcPr(TPartWalk& walk) {
  const bool concurrent = walk.Bool("concurrentCalc", true);
  globals_.SetCalcThreadCount(concurrent ? int32_t(walk.Int("concurrentManualCount", -1)) : 0);
  globals_.SetForceFullCalculation(walk.Bool("forceFullCalc", false));
  globals_.PrecisionAsDisplayed = !walk.Bool("fullPrecision", true);
  walk.Skip();
}

void TXlsxRecordLoader::LoadSharedStrings() {
  const std::vector<TRelationship> related = package_->GetRelationshipsByType(mainPart_, kSharedStringsType);
  if (related.empty() || related[0].IsExternal) return;
  std::unique_ptr<TPackagePartReader> part = OpenPart(CombinePartUri(mainPart_, related[0].Target));
  if (!part) return;
  TXmlReader xml(part->Stream());
  TPartWalk walk(xml);
  if (!walk.FirstElement() || walk.Name() != "sst" || !walk.Enter()) return;
  while (walk.InChild("sst")) {
    if (walk.Name() != "si") {
      walk.Skip();
      continue;
    }
    strings_.push_back(globals_.SST.AddText(ReadXlsxItemText(xml, "si")));
  }
}

void TXlsxRecordLoader::LoadSheet(int32_t index) {
  TBoundSheetRecord& bound = globals_.BoundSheets.Record(index);
  std::u16string target;
  bool blank = true;
  for (char16_t c : bound.RelationshipId)
    if (c != u' ') blank = false;
  if (!blank) {
    const TRelationship& relationship = package_->GetRelationshipById(mainPart_, bound.RelationshipId);
    if (!relationship.IsExternal) target = CombinePartUri(mainPart_, relationship.Target);
  }
  std::unique_ptr<TPackagePartReader> part = OpenPart(target);
  if (!part) {
    auto sheet = std::make_unique<TWorkSheet>(globals_);
    sheet->InitNewSheet();
    workbook_.Sheets.Add(std::move(sheet));
    return;
  }
  LoadSheetPart(part->Stream(), index);
}

void TXlsxRecordLoader::LoadSheetPart(TStream& stream, int32_t index) {
  TXmlReader xml(stream);
  TPartWalk walk(xml);
  std::unique_ptr<TSheet> sheet;
  if (walk.FirstElement()) {
    const std::string_view root = walk.Name();
    if (root == "worksheet" || root == "dialogsheet") sheet = std::make_unique<TWorkSheet>(globals_);
    else if (root == "macrosheet") sheet = std::make_unique<TMacroSheet>(globals_);
    else sheet = std::make_unique<TVxlUnsupportedSheet>(globals_);
  } else {
    sheet = std::make_unique<TWorkSheet>(globals_);
  }
  TSheet* loading = sheet.get();
  workbook_.Sheets.Add(std::move(sheet));
  loading->InitNewSheet();
  if (loading->SheetType() == TSheetType::Worksheet || loading->SheetType() == TSheetType::MacroSheet)
    ReadSheetElement(walk, *loading, index + 1);
}

void TXlsxRecordLoader::ReadSheetElement(TPartWalk& walk, TSheet& sheet, int32_t sheetIndex) {
  const std::string root(walk.Name());
  if (!walk.Enter()) return;
  int32_t defaultRowHeight = 255;
  while (walk.InChild(root)) {
    const std::string_view name = walk.Name();
    if (name == "sheetFormatPr") {
      ReadSheetFormatPr(walk, defaultRowHeight);
    } else if (name == "sheetData") {
      TXlsxSheetDataContext context;
      context.File = file_;
      context.SST = &globals_.SST;
      context.SharedStrings = &strings_;
      context.SheetIndex = sheetIndex;
      context.MacroSheet = sheet.SheetType() == TSheetType::MacroSheet;
      context.Dates1904 = globals_.Date1904;
      context.DefaultRowHeight = defaultRowHeight;
      TXlsxSheetDataReader(walk.Xml(), sheet.Cells, context).Read();
    } else {
      walk.Skip();
    }
  }
}

void TXlsxRecordLoader::ReadSheetFormatPr(TPartWalk& walk, int32_t& defaultRowHeight) {
  const double height = walk.Double("defaultRowHeight", -1);
  if (height >= 0 && height <= 409.5) defaultRowHeight = int32_t(height * 20);
  walk.Skip();
}

}  // namespace

void LoadXlsxWorkbook(TStream& file, TWorkbook& workbook, TExcelFile* formulaContext) {
  workbook.Clear();
  workbook.Loaded = false;
  TXlsxRecordLoader(&file, workbook, formulaContext).Load();
  workbook.Loaded = true;
}

void LoadXlsxSheetPart(TStream& part, TWorkbook& workbook, TExcelFile* formulaContext) {
  TWorkbookGlobals& globals = workbook.Globals();
  globals.EnsureDefaultRecords();
  const int32_t index = globals.SheetCount();
  globals.BoundSheets.AddRecord(TBoundSheetRecord::CreateWithRelId(0, u"", u"Sheet" + FromUtf8(std::to_string(index + 1))));
  TXlsxRecordLoader loader(nullptr, workbook, formulaContext);
  loader.LoadSheetPart(part, index);
}

}  // namespace Vexilo
