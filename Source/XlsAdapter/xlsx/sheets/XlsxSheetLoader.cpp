// The sheet parts of a package: the root element picks the section, then every child of it in the
// order the schema gives: sheet properties, views with their panes and selections, the sheet format,
// column runs, the cell data and the print settings (options, margins, page setup, header and
// footer, page breaks). The range elements are in XlsxSheetRangesLoader.cpp.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "Core/base/EngineLimits.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/streams/MemoryStream.h"
#include "Core/cells/CellAddress.h"
#include "Core/cells/VxlFormat.h"
#include "Core/errors/XlsErrors.h"
#include "Core/text/NumberText.h"
#include "Core/text/StringUtils.h"
#include "Core/graphics/RowColScaling.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/sheets/settings/ColInfo.h"
#include "XlsAdapter/sheets/settings/ColInfoList.h"
#include "XlsAdapter/sheets/settings/PageBreakList.h"
#include "XlsAdapter/sheets/settings/PageSetup.h"
#include "XlsAdapter/xlsx/sheets/PageSetupAttributes.h"
#include "XlsAdapter/sheets/settings/PaneRecord.h"
#include "XlsAdapter/sheets/settings/SheetExtRecord.h"
#include "XlsAdapter/sheets/settings/SheetGlobals.h"
#include "XlsAdapter/xlsx/sheets/SheetSettingsAttributes.h"
#include "XlsAdapter/xlsx/sheets/SheetViewAttributes.h"
#include "XlsAdapter/sheets/settings/SortAndFilter.h"
#include "XlsAdapter/sheets/settings/SyncRecord.h"
#include "XlsAdapter/sheets/UnsupportedSheet.h"
#include "XlsAdapter/sheets/settings/Window.h"
#include "XlsAdapter/sheets/settings/Window2Record.h"
#include "XlsAdapter/sheets/WorkSheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/kept/FutureStorage.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/sheets/XlsxCellValues.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/xlsx/kept/XlsxKeptPartLoader.h"
#include "XlsAdapter/xlsx/XlsxRecordLoader.h"
#include "XlsAdapter/xlsx/sheets/XlsxSharedStrings.h"
#include "XlsAdapter/xlsx/sheets/XlsxSheetDataLoader.h"
#include "XlsAdapter/workbook/VirtualReader.h"
#include "XlsAdapter/xlsx/sheets/XlsxSheetFormat.h"
#include "XlsAdapter/xlsx/drawing/XlsxSheetObjects.h"
#include "XlsAdapter/xlsx/OfficeRelationships.h"

namespace Vexilo {

namespace {

// A size or split of the sheet that is no number or lies past what the sheet's fields hold.
[[noreturn]] void RaiseSheetSizePast(std::u16string_view what, double value, double most) {
  RaiseFileValueError(u"the " + std::u16string(what) + u" " + FloatToStrInvariant(value) + u" is outside 0 to " +
                      FloatToStrInvariant(most));
}

// Children of a sheet read past and not written back: features the engine does not keep yet, and
// those whose XML names parts of the package (drawings, tables, controls), which kept as XML would
// point at relationships that are not written.
constexpr std::string_view kSkippedSheetChildren[] = {
    "dimension",       "sheetCalcPr", "scenarios",    "sortState",       "dataConsolidate", "customSheetViews",
    "phoneticPr",      "customProperties", "cellWatches", "ignoredErrors", "smartTags",
    "drawing",         "legacyDrawing", "legacyDrawingHF", "picture",      "oleObjects",      "controls",
    "webPublishItems", "tableParts",
};

bool IsSkippedSheetChild(std::string_view name) {
  for (std::string_view skipped : kSkippedSheetChildren)
    if (name == skipped) return true;
  return false;
}

int32_t PaneFromText(std::string_view text) {
  return text == "bottomRight" ? 0 : text == "topRight" ? 1 : text == "bottomLeft" ? 2 : 3;
}

// The SHEETEXT record of the sheet, made with an automatic tab colour when it has none.
TSheetExtRecord& SheetExt(TSheet& sheet) {
  if (!sheet.SheetExt) sheet.SetSheetExt(TSheetExtRecord::CreateNew(TExcelColor::Automatic()));
  return *sheet.SheetExt;
}

}  // namespace

void TXlsxRecordLoader::ReadSheetPart(int32_t index) {
  // The sheet's records and formulas lie together, and closing frees them as blocks.
  TSheetArenaScope arena;
  std::unique_ptr<TSheet> sheet;
  bool dialog = false;
  // A part that is no sheet's XML (text, bytes, a declaration alone, another element) is damage, as
  // it is for the other parts: it does not stand for an empty sheet.
  if (!reader_.NextTag() || !reader_.OnStartTag()) RaiseFileValueError(u"it holds no XML element where a sheet belongs");
  // The root by its local name: macro sheets are written in the Office extensions' namespace.
  const std::string_view root = reader_.Xml()->LocalNameUtf8();
  dialog = root == "dialogsheet";
  if (root == "worksheet" || dialog) sheet = std::make_unique<TWorkSheet>(globals_);
  else if (root == "macrosheet") sheet = std::make_unique<TMacroSheet>(globals_);
  else if (root == "chartsheet") sheet = std::make_unique<TVxlUnsupportedSheet>(globals_);
  else RaiseFileValueError(u"its root element <" + TextForMessage(reader_.RawElementName()) + u"> is not a sheet's");
  if (root != "macrosheet") CheckRootNamespace(kSpreadsheetMLNamespaceUri);
  // A part kept as read (a chart sheet) saves into a binary file as a sub-stream of its own kind.
  if (root == "chartsheet") sheet->SetBOF(TBOFRecord::CreateForSheet(int32_t(TSheetType::Chart)));
  TSheet* loading = sheet.get();
  workbook_.Sheets.Add(std::move(sheet));
  loading->InitNewSheet();
  if (dialog) {
    // A dialog sheet's columns keep one fixed default width, whatever its sheet format says.
    loading->SheetGlobals().SetWsBoolOption(TWsBoolOption::Dialog, true);
    loading->Columns().SetFixedDefault(true);
    loading->Columns().SetStandardWidthFlag(false);
  }
  const TSheetType kind = loading->SheetType();
  if (kind == TSheetType::Worksheet || kind == TSheetType::Dialog || kind == TSheetType::MacroSheet)
    ReadSheetElement(*loading, index + 1);
}

void TXlsxRecordLoader::ReadSheetElement(TSheet& sheet, int32_t sheetIndex) {
  // Headers and footers of a package sheet align with the margins unless it says otherwise.
  sheet.PageSetup().HeaderAndFooter.AlignMargins = true;
  // Excel wraps "controls" and "oleObjects" in an AlternateContent whose Choice holds every entry
  // with its anchor and the form controls, which its Fallback (when there is one) leaves out: those
  // entries are kept from the Choice.
  const std::vector<std::string_view> outerChoices = reader_.ChoiceElements();
  if (kept_) reader_.SetChoiceElements({"controls", "oleObjects"});
  struct TRestore {
    TOpenXmlReader& Reader;
    const std::vector<std::string_view>& Choices;
    ~TRestore() { Reader.SetChoiceElements(Choices); }
  } restore{reader_, outerChoices};
  TXlsxElementWalk walk(reader_);
  bool filterRead = false;
  strayFilters_.clear();
  statedRows_ = 0;
  while (walk.Next()) {
    // One right after an element kept as raw XML reaches the walk unresolved.
    if (reader_.IsAlternateContentStart()) {
      if (!reader_.ResolveAlternateContent()) break;
      continue;
    }
    const std::string_view name = reader_.ElementNameUtf8();
    filterRead = filterRead || name == "autoFilter";
    if (name == "sheetData") ReadSheetData(sheet, sheetIndex);
    else if (name == "sheetPr") ReadSheetPr(sheet);
    else if (name == "sheetViews") ReadSheetViews(sheet);
    else if (name == "sheetFormatPr") ReadSheetFormatPr(sheet);
    else if (name == "cols") ReadCols(sheet);
    else if (name == "sheetProtection") ReadSheetProtection(sheet);
    else if (name == "protectedRanges") ReadProtectedRanges(sheet);
    else if (name == "autoFilter") ReadAutoFilter(reader_, sheet, sheetIndex);
    else if (name == "mergeCells") ReadMergeCells(sheet);
    else if (name == "conditionalFormatting") KeepElementWithoutRelationships(reader_, sheet.XlsxConditionalFormats);
    else if (name == "dataValidations") ReadDataValidations(sheet);
    else if (name == "hyperlinks") ReadHyperlinks(sheet);
    else if (name == "printOptions") ReadPrintOptions(sheet);
    else if (name == "pageMargins") ReadPageMargins(sheet.PageSetup());
    else if (name == "pageSetup") ReadPageSetup(sheet.PageSetup());
    else if (name == "headerFooter") ReadHeaderFooter(sheet.PageSetup());
    else if (name == "rowBreaks") ReadPageBreaks(sheet.SheetGlobals().HPageBreaks);
    else if (name == "colBreaks") ReadPageBreaks(sheet.SheetGlobals().VPageBreaks);
    else if (kept_ && (name == "legacyDrawing" || name == "legacyDrawingHF")) {
      (name == "legacyDrawing" ? legacyDrawingIds_ : legacyDrawingHFIds_).push_back(reader_.GetRelIdAttribute(u"id"));
      reader_.SkipElement();
    } else if (kept_ && name == "drawing") {
      LoadSheetDrawing(sheet, sheetIndex);
    } else if (kept_ && (name == "picture" || name == "tableParts"))
      KeepSheetElements(sheet, name);
    else if (kept_ && (name == "oleObjects" || name == "controls"))
      KeepSheetObjects(sheet, name == "controls");
    else if (name == "dimension") {
      statedRows_ = TXlsxSheetDataLoader::RowsOfDimension(reader_.GetAttributeUtf8("ref"));
      reader_.SkipElement();
    } else if (IsSkippedSheetChild(name)) reader_.SkipElement();
    else KeepElementAndRelationships(sheet.XlsxFutureStorage, sheet.KeptParts.XmlRelationships);
  }
  // A filter in its place wins over one among the rows.
  if (!filterRead && !strayFilters_.empty()) ReadStrayFilter(sheet, sheetIndex, strayFilters_.front());
  strayFilters_.clear();
}

// A writer that put the sheet's filter among its rows still meant it for the sheet: it is read as
// the sheet's filter, and that reading is reported as the other mended values are.
void TXlsxRecordLoader::ReadStrayFilter(TSheet& sheet, int32_t sheetIndex, const std::u16string& markup) {
  const std::string bytes = ToUtf8(markup);
  TMemoryStream stream(TBytes(bytes.begin(), bytes.end()));
  std::unique_ptr<TOpenXmlReader> reader = TOpenXmlReader::CreateForXml(stream, kSpreadsheetMLNamespaceUri);
  if (!reader->NextTag()) return;
  ReadAutoFilter(*reader, sheet, sheetIndex);
  if (!TraceHandlerActive()) return;
  const std::u16string name = sheetIndex >= 1 && sheetIndex <= globals_.SheetCount() ? globals_.GetSheetName(sheetIndex - 1) : u"";
  ReportAndFree(std::make_unique<TFileValueMended>(
      u"The filter written among the rows of sheet '" + name + u"' was read as the sheet's filter.", markup));
}

// The elements that name a part the engine does not read (a drawing, the background picture,
// tables) keep that part.
void TXlsxRecordLoader::KeepSheetElements(TSheet& sheet, std::string_view name) {
  const std::u16string part = reader_.CurrentPart() ? reader_.CurrentPart()->PartName() : u"";
  if (name == "tableParts") {
    TXlsxElementWalk walk(reader_);
    while (walk.Next()) {
      if (reader_.ElementNameUtf8() == "tablePart")
        kept_->KeepSheetElement(sheet.KeptParts, part, TKeptSheetElement::TablePart, reader_.GetRelIdAttribute(u"id"));
      reader_.SkipElement();
    }
    return;
  }
  const TKeptSheetElement element = name == "drawing" ? TKeptSheetElement::Drawing : TKeptSheetElement::Picture;
  kept_->KeepSheetElement(sheet.KeptParts, part, element, reader_.GetRelIdAttribute(u"id"));
  reader_.SkipElement();
}

// Each entry keeps its XML as read, alternate content and all (the Choice of a newer version holds
// the anchor and preview picture that the Fallback lacks, and a form control has nothing else), with
// the relationships it names. An entry naming no shape, or a relationship the package cannot keep,
// is dropped: written back it would point at nothing.
void TXlsxRecordLoader::KeepSheetObjects(TSheet& sheet, bool controls) {
  const std::u16string scopePrefix = RelationshipScopePrefix(reader_);
  const std::u16string xml = reader_.ReadElementXml();
  const TPackagePartReader* part = reader_.CurrentPart();
  if (part == nullptr) return;
  TKeptSheetParts& kept = sheet.KeptParts;
  for (std::u16string& entry : ChildElementsXml(xml)) {
    TKeptSheetObject object;
    object.Control = controls;
    object.ShapeId = SheetObjectShapeId(entry);
    const std::vector<std::u16string> ids = RelationshipIds(entry, scopePrefix);
    if (object.ShapeId == 0 || ids.empty() ||
        !kept_->KeepNamedRelationships(part->PartName(), ids, kept.ObjectRelationships))
      continue;
    for (const TKeptRelationship& relationship : kept.ObjectRelationships)
      if (relationship.Type == kControlPropertiesRelationship &&
          std::find(ids.begin(), ids.end(), relationship.Id) != ids.end())
        object.FormControl = true;
    object.Xml = std::move(entry);
    kept.Objects.push_back(std::move(object));
  }
}

// The hot loop reads the XML directly; it leaves the reader on the tag after sheetData.
void TXlsxRecordLoader::ReadSheetData(TSheet& sheet, int32_t sheetIndex) {
  TXlsxSheetDataContext context;
  context.File = file_;
  context.SST = &globals_.SST;
  context.SheetIndex = sheetIndex;
  context.MacroSheet = sheet.SheetType() == TSheetType::MacroSheet;
  context.Dates1904 = globals_.Date1904;
  context.DefaultRowHeight = sheet.GetDefaultRowHeight();
  context.StatedRows = statedRows_;
  if (workbook_.VirtualReader != nullptr) workbook_.VirtualReader->BeginSheet(sheetIndex - 1, sheet.Cells);  // 1-based here
  TXlsxSheetDataLoader loader(*reader_.Xml(), sheet.Cells, context);
  loader.Read();
  strayFilters_ = loader.StrayFilters();
}

// Synchronised scrolling, the transition flags, the code name and filter mode, the SHEETEXT flags,
// and the children: outline and page-setup flags, the tab colour.
void TXlsxRecordLoader::ReadSheetPr(TSheet& sheet) {
  TSheetGlobals& settings = sheet.SheetGlobals();
  std::u16string codeName;
  ReadSheetPrAttributes(settings, reader_.Xml()->GetAttributes(), codeName);
  sheet.SetCodeName(codeName);
  const std::string_view sync = reader_.GetAttributeUtf8("syncRef");
  if (!sync.empty()) {
    int32_t row = 0, col = 0;
    XlsxCellOfReference(sync, row, col);
    settings.Sync = std::make_unique<TSyncRecord>(row, col);
  }
  if (!reader_.GetBoolAttribute("published", true)) SheetExt(sheet).NotPublished = true;
  if (!reader_.GetBoolAttribute("enableFormatConditionsCalculation", true)) SheetExt(sheet).CondFmtCalc = false;
  sheet.SortAndFilter().FilterMode = reader_.GetBoolAttribute("filterMode", false);
  TXlsxElementWalk walk(reader_);
  while (walk.Next()) {
    const std::string_view name = reader_.ElementNameUtf8();
    if (name == "outlinePr") ReadWsBoolAttributes(settings, TWsBoolElement::OutlinePr, reader_.Xml()->GetAttributes());
    else if (name == "pageSetUpPr") ReadWsBoolAttributes(settings, TWsBoolElement::PageSetUpPr, reader_.Xml()->GetAttributes());
    else if (name == "tabColor") SheetExt(sheet).SetTabColor(ReadXlsxColor(reader_, 0));
    reader_.SkipElement();
  }
}

// The width of "0" of the workbook's default font (that of cell format 0) in pixels, measured at
// most once per load: the styles are read before any sheet and do not change while sheets load.
double TXlsxRecordLoader::DefaultDigitWidth() {
  if (defaultDigitWidth_ == 0) {
    TCachedFontWidth cache;
    defaultDigitWidth_ = FontCharWidth(globals_.GetCellFormat(0).Font, cache);
  }
  return defaultDigitWidth_;
}

// The default column width: "defaultColWidth" as written, else what "baseColWidth" characters of the
// default font's digits come to. The default row height: "defaultRowHeight", else the default font's.
// Both are bounded as a column's width and a row's height are (what the writer writes at most).
void TXlsxRecordLoader::ReadSheetFormatPr(TSheet& sheet) {
  const double baseWidth = reader_.GetDoubleAttribute("baseColWidth", 8);
  const double width = reader_.HasAttribute("defaultColWidth") ? reader_.GetDoubleAttribute("defaultColWidth", 0)
                                                               : ComputeDefaultColWidth(baseWidth, DefaultDigitWidth());
  if (!(width >= 0 && width <= MaxColumnWidth() / 256.0))
    RaiseSheetSizePast(u"default column width", width, MaxColumnWidth() / 256.0);
  sheet.Columns().SetDefaultColWidth(int32_t(width * 256));
  const double height = reader_.GetDoubleAttribute("defaultRowHeight", -1);
  if (!(height <= MaxRowHeight() / 20.0)) RaiseSheetSizePast(u"default row height", height, MaxRowHeight() / 20.0);
  sheet.SetDefaultRowHeight(height >= 0 ? int32_t(height * 20) : CalcFontRowHeight(globals_.GetCellFormat(0).Font));
  sheet.SetDefaultRowHeightFlags((reader_.GetBoolAttribute("customHeight", false) ? 1 : 0) |
                                 (reader_.GetBoolAttribute("zeroHeight", false) ? 2 : 0) |
                                 (reader_.GetBoolAttribute("thickTop", false) ? 4 : 0) |
                                 (reader_.GetBoolAttribute("thickBottom", false) ? 8 : 0));
  reader_.SkipElement();
}

void TXlsxRecordLoader::ReadCols(TSheet& sheet) {
  TXlsxElementWalk walk(reader_);
  while (walk.Next()) {
    const int64_t first = reader_.GetInt64Attribute("min", -1), last = reader_.GetInt64Attribute("max", -1);
    if (reader_.ElementNameUtf8() == "col" && first > 0 && last > 0) {
      const bool hasWidth = reader_.HasAttribute("width");
      const double width = std::nearbyint(reader_.GetDoubleAttribute("width", 8.43) * 256);
      if (!(width >= 0 && width <= MaxColumnWidth()))
        RaiseSheetSizePast(u"column width", width / 256, MaxColumnWidth() / 256.0);
      const int32_t options = (reader_.GetBoolAttribute("hidden", false) ? ColInfoOptions::Hidden : 0) |
                              (reader_.GetBoolAttribute("customWidth", false) && hasWidth ? ColInfoOptions::CustomWidth : 0) |
                              (reader_.GetBoolAttribute("bestFit", false) ? ColInfoOptions::BestFit : 0) |
                              (reader_.GetBoolAttribute("phonetic", false) ? ColInfoOptions::Phonetic : 0) |
                              int32_t((reader_.GetIntAttribute("outlineLevel", 0) & 7) << 8) |
                              (reader_.GetBoolAttribute("collapsed", false) ? ColInfoOptions::Collapsed : 0);
      const int64_t xf = reader_.GetInt64Attribute("style", 0);
      // Runs keep to the sheet's columns; a run beyond them holds nothing.
      const int32_t from = int32_t(std::min<int64_t>(first, TCellList::MaxCol + 2)) - 1;
      const int32_t to = int32_t(std::min<int64_t>(last, TCellList::MaxCol + 1)) - 1;
      sheet.Columns().AddColInfo(
          std::make_unique<TColInfo>(from, to, int32_t(width), xf >= 0 && xf <= 0xFFFF ? int32_t(xf) : 0, options, true));
    }
    reader_.SkipElement();
  }
}

void TXlsxRecordLoader::ReadSheetViews(TSheet& sheet) {
  TXlsxElementWalk walk(reader_);
  while (walk.Next()) {
    if (reader_.ElementNameUtf8() == "sheetView") ReadSheetView(sheet);
    else KeepElement(reader_, sheet.Window().FutureStorage);
  }
}

void TXlsxRecordLoader::ReadSheetView(TSheet& sheet) {
  ReadSheetViewAttributes(sheet.Window(), reader_.Xml()->GetAttributes());
  TXlsxElementWalk walk(reader_);
  while (walk.Next()) {
    const std::string_view name = reader_.ElementNameUtf8();
    if (name == "pane") ReadPane(sheet);
    else if (name == "selection") ReadSelection(sheet);
    else if (name == "pivotSelection") reader_.SkipElement();
    else KeepElement(reader_, sheet.Window().FutureStorage);
  }
}

void TXlsxRecordLoader::ReadPane(TSheet& sheet) {
  auto pane = std::make_unique<TPaneRecord>();
  const double x = reader_.GetDoubleAttribute("xSplit", 0), y = reader_.GetDoubleAttribute("ySplit", 0);
  // Too far, or no number; a negative split is none (below).
  if (!(x <= 65535 * 20.0)) RaiseSheetSizePast(u"pane's xSplit", x, 65535 * 20.0);
  if (!(y <= 65535 * 20.0)) RaiseSheetSizePast(u"pane's ySplit", y, 65535 * 20.0);
  // Some programs write ySplit="-1" for a pane without a split there: a negative split is no split.
  pane->X = int32_t(std::max(x, 0.0));
  pane->Y = int32_t(std::max(y, 0.0));
  const std::string_view topLeft = reader_.GetAttributeUtf8("topLeftCell");
  if (!topLeft.empty()) XlsxCellOfReference(topLeft, pane->TopRow, pane->LeftCol);
  pane->ActivePane = PaneFromText(reader_.GetAttributeUtf8("activePane"));
  const std::string_view state = reader_.GetAttributeUtf8("state");
  TWindow& window = sheet.Window();
  window.EnsureWindow2(false);
  if (state == "frozen") window.Window2->Options |= Window2Options::Frozen | Window2Options::FrozenNoSplit;
  else if (state == "frozenSplit") window.Window2->Options |= Window2Options::Frozen;
  window.Pane = std::move(pane);
  reader_.SkipElement();
}

void TXlsxRecordLoader::ReadSelection(TSheet& sheet) {
  const int32_t pane = PaneFromText(reader_.GetAttributeUtf8("pane"));
  std::vector<TXlsCellRange> ranges = reader_.GetRangeListAttribute("sqref", false);
  int32_t row = -1, col = -1;
  const std::string_view active = reader_.GetAttributeUtf8("activeCell");
  if (!active.empty()) XlsxCellOfReference(active, row, col);
  const int64_t index = reader_.GetInt64Attribute("activeCellId", 0);
  sheet.Window().Selection.Select(pane, std::move(ranges), int32_t(std::clamp<int64_t>(index, 0, 65535)), col, row);
  reader_.SkipElement();
}

// Centring belongs to the page setup, headings and gridlines to the sheet's print flags.
void TXlsxRecordLoader::ReadPrintOptions(TSheet& sheet) {
  TPageSetup& setup = sheet.PageSetup();
  setup.HCenter = reader_.GetBoolAttribute("horizontalCentered", false);
  setup.VCenter = reader_.GetBoolAttribute("verticalCentered", false);
  ReadPrintOptionsAttributes(sheet.SheetGlobals(), reader_.Xml()->GetAttributes());
  reader_.SkipElement();
}

void TXlsxRecordLoader::ReadPageMargins(TPageSetup& setup) {
  ReadPageMarginsAttributes(setup, reader_.Xml()->GetAttributes());
  reader_.SkipElement();
}

// The SETUP record, and the printer settings part its relationship names as the PLS record (its
// data after the two bytes of the record's own header word).
void TXlsxRecordLoader::ReadPageSetup(TPageSetup& setup) {
  ReadPageSetupAttributes(setup, reader_.Xml()->GetAttributes());
  if (reader_.CurrentPart() != nullptr) {
    TBytes settings;
    std::u16string target, contentType;
    reader_.ReadPartBytesByRelAttribute(u"id", 2, 2, settings, target, contentType);
    if (settings.size() > 2) setup.Pls = CreatePlsRecord(settings);
  }
  reader_.SkipElement();
}

void TXlsxRecordLoader::ReadHeaderFooter(TPageSetup& setup) {
  THeaderAndFooter& texts = setup.HeaderAndFooter;
  texts.DiffEvenPages = reader_.GetBoolAttribute("differentOddEven", false);
  texts.DiffFirstPage = reader_.GetBoolAttribute("differentFirst", false);
  texts.ScaleWithDoc = reader_.GetBoolAttribute("scaleWithDoc", true);
  texts.AlignMargins = reader_.GetBoolAttribute("alignWithMargins", true);
  struct TText {
    std::string_view Element;
    std::u16string THeaderAndFooter::*Text;
  };
  static constexpr TText kTexts[] = {
      {"oddHeader", &THeaderAndFooter::DefaultHeader}, {"oddFooter", &THeaderAndFooter::DefaultFooter},
      {"evenHeader", &THeaderAndFooter::EvenHeader},   {"evenFooter", &THeaderAndFooter::EvenFooter},
      {"firstHeader", &THeaderAndFooter::FirstHeader}, {"firstFooter", &THeaderAndFooter::FirstFooter},
  };
  TXlsxElementWalk walk(reader_);
  while (walk.Next()) {
    const std::string_view name = reader_.ElementNameUtf8();
    const auto found = std::find_if(std::begin(kTexts), std::end(kTexts), [&](const TText& t) { return t.Element == name; });
    if (found != std::end(kTexts)) texts.*(found->Text) = reader_.ReadElementText();
    else reader_.SkipElement();
  }
}

// Manual breaks only: the automatic ones are the program's to place again.
void TXlsxRecordLoader::ReadPageBreaks(TPageBreakList& breaks) {
  ReadEachChild(reader_, "brk", [&] {
    if (reader_.GetBoolAttribute("man", false)) ReadPageBreakAttributes(breaks, reader_.Xml()->GetAttributes());
    reader_.SkipElement();
  });
  breaks.Sort();
}

}  // namespace Vexilo
