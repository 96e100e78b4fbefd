#include "XlsAdapter/xlsx/XlsxWorkbookFile.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/drawing/DataValidationInfo.h"
#include "Core/drawing/Theme.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/BuiltInNames.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/ParsedTokenList.h"
#include "Core/graphics/HyperLink.h"
#include "Core/workbook/ExcelFile.h"
#include "XlsAdapter/openxml/OpenXmlManager.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/records/ExcelRange.h"
#include "XlsAdapter/records/RangeValuesList.h"
#include "XlsAdapter/sheets/ColInfo.h"
#include "XlsAdapter/sheets/ColInfoList.h"
#include "XlsAdapter/sheets/DataValidation.h"
#include "XlsAdapter/sheets/PaneRecord.h"
#include "XlsAdapter/sheets/SheetViewAttributes.h"
#include "XlsAdapter/sheets/Window.h"
#include "XlsAdapter/sheets/Window2Record.h"
#include "XlsAdapter/sheets/HLinkRecord.h"
#include "XlsAdapter/sheets/MergedCells.h"
#include "XlsAdapter/sheets/UnsupportedSheet.h"
#include "XlsAdapter/sheets/Window1Record.h"
#include "XlsAdapter/sheets/WorkSheet.h"
#include "XlsAdapter/workbook/BoundSheetRecord.h"
#include "XlsAdapter/workbook/NameRecord.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/XlsxCellValues.h"
#include "XlsAdapter/xlsx/XlsxDrawingLoader.h"
#include "XlsAdapter/xlsx/XlsxSheetDataReader.h"
#include "XlsAdapter/xlsx/XlsxSheetFormat.h"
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

// A range reference of the sheet ("B2:C4", "A:A", "3:3"), 0-based; the reference text errors
// for anything else.
TXlsCellRange ParseRangeRef(std::u16string_view text) { return TXlsCellRange::CreateFromText(text).ToZeroBased(); }

// The blank-separated list of ranges of a "sqref" attribute.
std::vector<TXlsCellRange> ParseRangeList(std::u16string_view text) {
  std::vector<TXlsCellRange> ranges;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u' ', start);
    if (end == std::u16string_view::npos) end = text.size();
    if (end > start) ranges.push_back(ParseRangeRef(text.substr(start, end - start)));
    start = end + 1;
  }
  return ranges;
}

// True when the hyperlink target is an address with a scheme ("://" after its first character) or
// a mail address.
bool IsUrlTarget(std::u16string_view target) {
  const size_t scheme = target.find(u"://");
  return (scheme != std::u16string_view::npos && scheme > 0) || target.starts_with(u"mailto:");
}

THyperLinkType HyperlinkTypeOf(THyperLink& link, bool isUrl) {
  if (link.Text.empty()) return THyperLinkType::hl_CurrentWorkbook;
  static constexpr std::u16string_view kFile = u"file:///";
  bool file = link.Text.size() >= kFile.size();
  for (size_t i = 0; file && i < kFile.size(); ++i) {
    char16_t c = link.Text[i];
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    file = c == kFile[i];
  }
  if (file) {
    link.Text.erase(0, kFile.size());
    return THyperLinkType::hl_UNC;
  }
  return isUrl ? THyperLinkType::hl_URL : THyperLinkType::hl_LocalFile;
}

int32_t IndexOfText(std::string_view text, std::initializer_list<std::string_view> names, int32_t otherwise) {
  int32_t i = 0;
  for (std::string_view name : names) {
    if (name == text) return i;
    ++i;
  }
  return otherwise;
}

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
  void ReadDefinedNames(TPartWalk& walk);
  void ParseDefinedNames();
  void ReadMergeCells(TPartWalk& walk, TSheet& sheet);
  void ReadHyperlinks(TPartWalk& walk, TSheet& sheet);
  void ReadDataValidations(TPartWalk& walk, TSheet& sheet);
  void ReadDataValidation(TPartWalk& walk, TSheet& sheet);
  void LoadSharedStrings();
  void LoadSheet(int32_t index);
  void ReadSheetElement(TPartWalk& walk, TSheet& sheet, int32_t sheetIndex);
  void ReadSheetFormatPr(TPartWalk& walk, TSheet& sheet);
  void ReadCols(TPartWalk& walk, TSheet& sheet);
  void ReadSheetViews(TPartWalk& walk, TSheet& sheet);
  void ReadSheetView(TPartWalk& walk, TSheet& sheet);
  void ReadPane(TPartWalk& walk, TSheet& sheet);
  void ReadSelection(TPartWalk& walk, TSheet& sheet);

  std::unique_ptr<TPackageReader> package_;
  TWorkbook& workbook_;
  TWorkbookGlobals& globals_;
  TExcelFile* file_;
  std::u16string mainPart_;
  std::vector<TSSTEntry*> strings_;  // the shared strings by index, each holding one reference
  std::vector<std::u16string> nameFormulas_;  // the text of each defined name read, in order
  std::u16string sheetPart_;  // the part name of the sheet being read (its relationships); empty alone
};

std::unique_ptr<TPackagePartReader> TXlsxRecordLoader::OpenPart(const std::u16string& partName) {
  if (partName.empty() || !package_->PartExists(partName)) return nullptr;
  return package_->OpenPart(partName);
}

void TXlsxRecordLoader::Load() {
  mainPart_ = package_->GetRootRelationshipTarget(kOfficeDocument);
  if (mainPart_.empty()) mainPart_ = package_->GetRootRelationshipTarget(kStrictOfficeDocument);
  if (mainPart_.empty() || !package_->PartExists(mainPart_)) RaiseInvalidFile();
  // The theme first: the workbook part gives its version (0 unless workbookPr names one). A package
  // without a theme part keeps the built-in theme.
  LoadThemePart(*package_, *globals_.GetTheme(), globals_.ThemeKeptXml);
  globals_.GetTheme()->SetThemeVersion(0);
  LoadWorkbookPart();
  ParseDefinedNames();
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
    else if (name == "definedNames") ReadDefinedNames(walk);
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
  globals_.GetTheme()->SetThemeVersion(int32_t(walk.Int("defaultThemeVersion", 0)));
  walk.Skip();
}

void TXlsxRecordLoader::ReadCalcPr(TPartWalk& walk) {
  const bool concurrent = walk.Bool("concurrentCalc", true);
  globals_.SetCalcThreadCount(concurrent ? int32_t(walk.Int("concurrentManualCount", -1)) : 0);
  globals_.SetForceFullCalculation(walk.Bool("forceFullCalc", false));
  globals_.PrecisionAsDisplayed = !walk.Bool("fullPrecision", true);
  walk.Skip();
}

void TXlsxRecordLoader::ReadDefinedNames(TPartWalk& walk) {
  if (!walk.Enter()) return;
  while (walk.InChild("definedNames")) {
    if (walk.Name() != "definedName") {
      walk.Skip();
      continue;
    }
    bool builtIn = false;
    std::u16string name = BuiltInNameFromText(walk.Attribute16("name"), builtIn);
    const uint16_t options = uint16_t(
        (walk.Bool("hidden", false) ? NameOptions::Hidden : 0) | (walk.Bool("function", false) ? NameOptions::Function : 0) |
        (walk.Bool("vbProcedure", false) ? NameOptions::VbaMacro : 0) | (walk.Bool("xlm", false) ? NameOptions::Procedure : 0) |
        (builtIn ? NameOptions::BuiltIn : 0) | ((walk.Int("functionGroupId", 0) & 0x3F) << 6) |
        (walk.Bool("publishToServer", false) ? 0x2000 : 0) | (walk.Bool("workbookParameter", false) ? 0x4000 : 0));
    int64_t scope = walk.Int("localSheetId", -1);
    if (scope < -1 || scope > kMaxSheetId) RaiseInvalidFile();
    globals_.Names.Add(TNameRecord::CreateNew(kNameRecordId, walk.Attribute16("comment"), walk.Attribute16("statusBar"),
                                              walk.Attribute16("help"), walk.Attribute16("description"),
                                              walk.Attribute16("customMenu"), int32_t(scope),
                                              walk.Attribute16("shortcutKey"), std::move(name), options,
                                              std::make_unique<TParsedTokenList>()));
    nameFormulas_.push_back(walk.Xml().ReadElementText());
  }
}

// Each name's formula, parsed with plain references bound to the name's sheet (the first sheet for
// a workbook-level name); a formula that does not parse becomes #REF!.
void TXlsxRecordLoader::ParseDefinedNames() {
  const int32_t first = globals_.Names.Count() - int32_t(nameFormulas_.size());
  for (size_t i = 0; i < nameFormulas_.size(); ++i) {
    TNameRecord& record = *globals_.Names.GetItem(first + int32_t(i));
    const int32_t sheet = record.NameSheetIndex >= 0 ? record.NameSheetIndex : 0;
    try {
      if (sheet >= globals_.SheetCount()) RaiseInvalidFile();
      TFormulaConvertTextToInternal parser(file_, record.NameSheetIndex >= 0 ? record.NameSheetIndex + 1 : -1,
                                           u"=" + nameFormulas_[i]);
      parser.SetSheetMode(globals_.GetSheetName(sheet));
      parser.SetExternalNameMode();
      parser.Parse();
      record.SetFormula(std::move(*parser.GetParsedTokens()));
    } catch (const EVexiloException&) {
      TFormulaConvertTextToInternal error(nullptr, -1, u"=#REF!");
      error.Parse();
      record.SetFormula(std::move(*error.GetParsedTokens()));
    }
  }
  nameFormulas_.clear();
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
  sheetPart_ = target;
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
  while (walk.InChild(root)) {
    const std::string_view name = walk.Name();
    if (name == "sheetFormatPr") {
      ReadSheetFormatPr(walk, sheet);
    } else if (name == "cols") {
      ReadCols(walk, sheet);
    } else if (name == "sheetViews") {
      ReadSheetViews(walk, sheet);
    } else if (name == "sheetData") {
      TXlsxSheetDataContext context;
      context.File = file_;
      context.SST = &globals_.SST;
      context.SharedStrings = &strings_;
      context.SheetIndex = sheetIndex;
      context.MacroSheet = sheet.SheetType() == TSheetType::MacroSheet;
      context.Dates1904 = globals_.Date1904;
      context.DefaultRowHeight = sheet.GetDefaultRowHeight();
      TXlsxSheetDataReader(walk.Xml(), sheet.Cells, context).Read();
    } else if (name == "mergeCells") {
      ReadMergeCells(walk, sheet);
    } else if (name == "hyperlinks") {
      ReadHyperlinks(walk, sheet);
    } else if (name == "dataValidations") {
      ReadDataValidations(walk, sheet);
    } else {
      walk.Skip();
    }
  }
}

// The digit width of the workbook's default font in pixels: Arial 10 and Calibri 11, the default
// fonts of the files this reads, both have 7.
constexpr double kDefaultDigitWidth = 7;
// The row height of the default font (Arial 10) in twips, for a sheet that states none.
constexpr int32_t kDefaultFontRowHeight = 255;

void TXlsxRecordLoader::ReadSheetFormatPr(TPartWalk& walk, TSheet& sheet) {
  double width = ComputeDefaultColWidth(walk.Double("baseColWidth", 8), kDefaultDigitWidth);
  width = walk.Double("defaultColWidth", width);
  if (!(width >= 0 && width <= 255)) RaiseInvalidFile();
  sheet.Columns().SetDefaultColWidth(int32_t(width * 256));
  const double height = walk.Double("defaultRowHeight", -1);
  if (height > 409.5) RaiseInvalidFile();
  sheet.SetDefaultRowHeight(height >= 0 ? int32_t(height * 20) : kDefaultFontRowHeight);
  sheet.SetDefaultRowHeightFlags((walk.Bool("customHeight", false) ? 1 : 0) | (walk.Bool("zeroHeight", false) ? 2 : 0) |
                                 (walk.Bool("thickTop", false) ? 4 : 0) | (walk.Bool("thickBottom", false) ? 8 : 0));
  walk.Skip();
}

void TXlsxRecordLoader::ReadCols(TPartWalk& walk, TSheet& sheet) {
  if (!walk.Enter()) return;
  while (walk.InChild("cols")) {
    if (walk.Name() != "col") {
      walk.Skip();
      continue;
    }
    const int64_t first = walk.Int("min", -1), last = walk.Int("max", -1);
    if (first > 0 && last > 0) {
      const bool hasWidth = !walk.Attribute("width").empty();
      const double width = std::nearbyint(walk.Double("width", 8.43) * 256);
      if (!(width >= 0 && width <= 65535)) RaiseInvalidFile();  // a column is at most 255 characters wide
      const int32_t options = (walk.Bool("hidden", false) ? ColInfoOptions::Hidden : 0) |
                              (walk.Bool("customWidth", false) && hasWidth ? ColInfoOptions::CustomWidth : 0) |
                              (walk.Bool("bestFit", false) ? ColInfoOptions::BestFit : 0) |
                              (walk.Bool("phonetic", false) ? ColInfoOptions::Phonetic : 0) |
                              int32_t((walk.Int("outlineLevel", 0) & 7) << 8) |
                              (walk.Bool("collapsed", false) ? ColInfoOptions::Collapsed : 0);
      const int64_t xf = walk.Int("style", 0);
      // Runs keep to the sheet's columns; a run beyond them holds nothing.
      const int32_t from = int32_t(std::min<int64_t>(first, TCellList::MaxCol + 2)) - 1;
      const int32_t to = int32_t(std::min<int64_t>(last, TCellList::MaxCol + 1)) - 1;
      sheet.Columns().AddColInfo(std::make_unique<TColInfo>(from, to, int32_t(width), xf >= 0 && xf <= 0xFFFF ? int32_t(xf) : 0,
                                                            options, true));
    }
    walk.Skip();
  }
}

void TXlsxRecordLoader::ReadSheetViews(TPartWalk& walk, TSheet& sheet) {
  if (!walk.Enter()) return;
  while (walk.InChild("sheetViews")) {
    if (walk.Name() == "sheetView") ReadSheetView(walk, sheet);
    else sheet.Window().AddFutureStorage(walk.Xml().ReadOuterXml());
  }
}

void TXlsxRecordLoader::ReadSheetView(TPartWalk& walk, TSheet& sheet) {
  ReadSheetViewAttributes(sheet.Window(), walk.Xml().GetAttributes());
  if (!walk.Enter()) return;
  while (walk.InChild("sheetView")) {
    const std::string_view name = walk.Name();
    if (name == "pane") ReadPane(walk, sheet);
    else if (name == "selection") ReadSelection(walk, sheet);
    else if (name == "pivotSelection") walk.Skip();
    else sheet.Window().AddFutureStorage(walk.Xml().ReadOuterXml());
  }
}

int32_t PaneFromText(std::string_view text) {
  return text == "bottomRight" ? 0 : text == "topRight" ? 1 : text == "bottomLeft" ? 2 : 3;
}

void TXlsxRecordLoader::ReadPane(TPartWalk& walk, TSheet& sheet) {
  auto pane = std::make_unique<TPaneRecord>();
  const double x = walk.Double("xSplit", 0), y = walk.Double("ySplit", 0);
  if (!(x >= 0 && x <= 65535 * 20.0 && y >= 0 && y <= 65535 * 20.0)) RaiseInvalidFile();
  pane->X = int32_t(x);
  pane->Y = int32_t(y);
  const std::string topLeft = walk.Attribute("topLeftCell");
  if (!topLeft.empty()) XlsxCellOfReference(topLeft, pane->TopRow, pane->LeftCol);
  pane->ActivePane = PaneFromText(walk.Attribute("activePane"));
  const std::string state = walk.Attribute("state");
  TWindow& window = sheet.Window();
  window.EnsureWindow2(false);
  if (state == "frozen") window.Window2->Options |= Window2Options::Frozen | Window2Options::FrozenNoSplit;
  else if (state == "frozenSplit") window.Window2->Options |= Window2Options::Frozen;
  window.Pane = std::move(pane);
  walk.Skip();
}

void TXlsxRecordLoader::ReadSelection(TPartWalk& walk, TSheet& sheet) {
  const int32_t pane = PaneFromText(walk.Attribute("pane"));
  std::vector<TXlsCellRange> ranges = ParseRangeList(walk.Attribute16("sqref"));
  int32_t row = -1, col = -1;
  const std::string active = walk.Attribute("activeCell");
  if (!active.empty()) XlsxCellOfReference(active, row, col);
  const int64_t index = walk.Int("activeCellId", 0);
  sheet.Window().Selection.Select(pane, std::move(ranges), int32_t(std::clamp<int64_t>(index, 0, 65535)), col, row);
  walk.Skip();
}

// Each mergeCell with a ref is a merged-cell record of its own.
void TXlsxRecordLoader::ReadMergeCells(TPartWalk& walk, TSheet& sheet) {
  if (!walk.Enter()) return;
  while (walk.InChild("mergeCells")) {
    const std::u16string ref = walk.Attribute16("ref");
    if (walk.Name() == "mergeCell" && !ref.empty()) {
      const TXlsCellRange range = ParseRangeRef(ref);
      auto merged = std::make_unique<TMergedCells>();
      merged->RangeValuesList->Add(std::make_unique<TExcelRange>(range.Top, range.Left, range.Bottom, range.Right));
      sheet.MergedCells.Add(std::move(merged));
    }
    walk.Skip();
  }
}

void TXlsxRecordLoader::ReadHyperlinks(TPartWalk& walk, TSheet& sheet) {
  if (!walk.Enter()) return;
  while (walk.InChild("hyperlinks")) {
    if (walk.Name() != "hyperlink") {
      walk.Skip();
      continue;
    }
    const TXlsCellRange range = ParseRangeRef(walk.Attribute16("ref"));
    THyperLink link;
    link.Init();
    bool isUrl = true;
    const std::u16string id = walk.RelationshipId();
    if (!id.empty() && package_ && !sheetPart_.empty()) {
      link.Text = package_->GetRelationshipById(sheetPart_, id).Target;
      isUrl = IsUrlTarget(link.Text);
    }
    link.TextMark = walk.Attribute16("location");
    link.Hint = walk.Attribute16("tooltip");
    link.Description = walk.Attribute16("display");
    link.LinkType = HyperlinkTypeOf(link, isUrl);
    sheet.Hyperlinks.Add(THLinkRecord::CreateForRange(range, link));
    walk.Skip();
  }
}

void TXlsxRecordLoader::ReadDataValidations(TPartWalk& walk, TSheet& sheet) {
  if (walk.Xml().IsEmptyElement()) {
    walk.Skip();
    return;
  }
  sheet.DataValidations.SetPromptBoxesClosed(walk.Bool("disablePrompts", false));
  // Positions outside 0..65535 are XlsErr 31 from the setters.
  sheet.DataValidations.SetWindowLeft(walk.Int("xWindow", 0));
  sheet.DataValidations.SetWindowTop(walk.Int("yWindow", 0));
  walk.Enter();
  while (walk.InChild("dataValidations")) {
    if (walk.Name() == "dataValidation") ReadDataValidation(walk, sheet);
    else walk.Skip();
  }
}

void TXlsxRecordLoader::ReadDataValidation(TPartWalk& walk, TSheet& sheet) {
  TDataValidationInfo info;
  info.Clear();
  info.ValidationType =
      IndexOfText(walk.Attribute("type"), {"none", "whole", "decimal", "list", "date", "time", "textLength", "custom"}, 0);
  info.ErrorIcon = IndexOfText(walk.Attribute("errorStyle"), {"stop", "warning", "information"}, 0);
  info.ImeMode = IndexOfText(walk.Attribute("imeMode"), {"noControl", "off", "on", "disabled", "hiragana", "fullKatakana",
                                                         "halfKatakana", "fullAlpha", "halfAlpha", "fullHangul", "halfHangul"},
                             0);
  info.Condition = IndexOfText(walk.Attribute("operator"), {"between", "notBetween", "equal", "notEqual", "greaterThan",
                                                            "lessThan", "greaterThanOrEqual", "lessThanOrEqual"},
                               0);
  info.IgnoreEmptyCells = walk.Bool("allowBlank", false);
  info.InCellDropDown = !walk.Bool("showDropDown", false);
  info.ShowInputBox = walk.Bool("showInputMessage", false);
  info.ShowErrorBox = walk.Bool("showErrorMessage", false);
  info.ErrorBoxCaption = walk.Attribute16("errorTitle");
  info.ErrorBoxText = walk.Attribute16("error");
  info.InputBoxCaption = walk.Attribute16("promptTitle");
  info.InputBoxText = walk.Attribute16("prompt");
  const std::vector<TXlsCellRange> ranges = ParseRangeList(walk.Attribute16("sqref"));

  bool hasFirst = false, hasSecond = false;
  if (walk.Enter()) {
    while (walk.InChild("dataValidation")) {
      if (walk.Name() == "formula1") {
        info.FirstFormula = walk.Xml().ReadElementText();
        hasFirst = true;
      } else if (walk.Name() == "formula2") {
        info.SecondFormula = walk.Xml().ReadElementText();
        hasSecond = true;
      } else {
        walk.Skip();
      }
    }
  }
  info.ExplicitList = info.ValidationType == 3 && info.FirstFormula.starts_with(u'"');
  if (hasFirst) info.FirstFormula.insert(0, u"=");
  if (hasSecond) info.SecondFormula.insert(0, u"=");
  // The items of an explicit list are separated by U+0000 in the engine's validation records.
  if (info.ExplicitList)
    for (char16_t& c : info.FirstFormula)
      if (c == u',') c = u'\0';
  if (ranges.empty()) return;
  // The base cell: the top-left of the first range, moved to any later range that lies further left
  // or higher up.
  int32_t baseRow = ranges[0].Top, baseCol = ranges[0].Left;
  for (const TXlsCellRange& r : ranges)
    if (r.Left < baseCol || r.Top < baseRow) {
      baseRow = r.Top;
      baseCol = r.Left;
    }
  for (const TXlsCellRange& r : ranges)
    sheet.DataValidations.SetValidation(r, info, file_, baseRow, baseCol, true, false);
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
