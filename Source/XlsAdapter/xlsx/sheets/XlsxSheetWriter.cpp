// The sheet parts: one part per sheet, in sheet order, each written top to bottom in the element
// order the schema fixes: sheet properties, dimension, views, the sheet format and columns, the cell
// data (XlsxCellWriter.cpp), the range elements (XlsxSheetElements.cpp), the print settings
// (XlsxSheetSettings.cpp), and what the sheet kept of the file it was read from.

#include <algorithm>

#include "Core/base/SaveReport.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/cells/CellAddress.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/records/Biff8Strings.h"
#include "XlsAdapter/records/xBaseRecord.h"
#include "Core/formula/BuiltInNames.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/tokens/RefToken.h"
#include "XlsAdapter/sheets/settings/PaneRecord.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/settings/SheetExtRecord.h"
#include "XlsAdapter/sheets/settings/SheetGlobals.h"
#include "XlsAdapter/xlsx/sheets/SheetSettingsAttributes.h"
#include "XlsAdapter/xlsx/sheets/SheetViewAttributes.h"
#include "XlsAdapter/sheets/settings/AutoFilterCriteria.h"
#include "XlsAdapter/sheets/settings/SortAndFilter.h"
#include "XlsAdapter/sheets/settings/SyncRecord.h"
#include "XlsAdapter/sheets/settings/Window.h"
#include "XlsAdapter/sheets/settings/Window2Record.h"
#include "XlsAdapter/workbook/NameRecord.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingWriter.h"
#include "XlsAdapter/xlsx/styles/XlsxFormatElements.h"
#include "XlsAdapter/xlsx/sheets/XlsxCondFmts.h"
#include "XlsAdapter/xlsx/tables/XlsxFilterColumns.h"
#include "XlsAdapter/xlsx/XlsxRecordWriter.h"
#include "XlsAdapter/xlsx/drawing/XlsxSheetObjects.h"

namespace Vexilo {

namespace {

constexpr std::string_view kMacroSheetNamespace = "http://schemas.microsoft.com/office/excel/2006/main";

constexpr std::string_view kPaneTexts[] = {"bottomRight", "topRight", "bottomLeft", "topLeft"};

std::string_view PaneText(int32_t pane) { return pane >= 0 && pane < 3 ? kPaneTexts[pane] : kPaneTexts[3]; }

bool HoldsCells(const TCellList& cells) {
  for (int32_t row = 0; row < cells.RowCount(); ++row)
    if (const TCellRow* cellRow = cells.GetRow(row); cellRow && !cellRow->Cells.empty()) return true;
  return false;
}

// The kind of part a sheet is written as. A package's dialog sheet has no place for cells, so a
// sheet marked as a dialog sheet that holds cells (binary files from older versions and damaged
// ones have them, sometimes hundreds) is written as a worksheet: a user saving the workbook wants
// its values more than the sheet's look as a dialog. A dialog sheet without cells stays one.
int32_t PackageSheetKind(const TSheet& sheet) {
  const TSheetType type = sheet.SheetType();
  if (type == TSheetType::Dialog && HoldsCells(sheet.Cells)) return int32_t(TSheetType::Worksheet);
  return int32_t(type);
}

}  // namespace

void TXlsxRecordWriter::WriteSheetParts() {
  vmlCounter_ = 1;
  controlPropertiesNumber_ = 0;
  // Pictures are numbered by their place in the picture stores.
  Globals().ResetDrawingGroups();
  // Damage the save meets in a sheet's content (a drawing whose object stands outside its tree)
  // names the sheet around what it says; what the sheet's writers report names it too.
  for (int32_t i = 0; i < workbook_.SheetCount(); ++i) {
    const TSavingSheet saving(Globals().GetSheetName(i));
    NamingSheetOfDamage(i, Globals().GetSheetName(i), [&] { WriteSheetPart(i); });
  }
  WriteFramedChartParts();
}

void TXlsxRecordWriter::WriteSheetPart(int32_t index) {
  const TSheet& sheet = *workbook_.Sheets[index];
  const int32_t kind = PackageSheetKind(sheet);
  // Kinds the engine does not read are written back whole when the package kept their part; a chart
  // sheet of a binary file, and a sheet kept as records that the package holds all the same
  // (SheetsWrittenToPackage), become an empty chart sheet; the others kept only as binary records
  // have no part (the workbook part leaves them out, the save reports them).
  if (WriteKeptSheetPart(sheet, index)) return;
  if (sheet.KeptAsRecords()) {
    LeaveOutRecordsOfSheet(sheet, index);
    if (SheetInPackage(index)) WriteEmptyChartSheet(sheet, index);
    return;
  }
  const TSheetRelationship info = writer_.GetSheetPartInfo(kind, sheet.IsInternationalMacro());
  writer_.CreatePart(info.PartName, info.ContentType);
  writer_.AddRelationshipToCurrentN(u"/xl/workbook.xml", info.RelationshipType, int64_t(index) + 1);
  const std::string root(info.RootElement.begin(), info.RootElement.end());
  if (sheet.SheetType() == TSheetType::MacroSheet) {
    writer_.WriteStartDocumentNs(root, "xm", kMacroSheetNamespace);
    writer_.WriteAttributePrefixed("xmlns", "", {}, u"http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    writer_.WriteAttributePrefixed("xmlns", "r", {}, u"http://schemas.openxmlformats.org/officeDocument/2006/relationships");
  } else {
    writer_.WriteStartDocument(root, true);
  }
  WriteSheetBody(sheet, index, kind);
  writer_.WriteEndDocument();
  ReportFormulasAsValues(index);
  if (drawingNumber_ > 0)
    drawingWriter_->WriteDrawingPart(drawingNumber_, sheet, info.PartName, index + 1,
                                     WithCompatShapeNumbers(sheet.KeptParts.CompatShapes, CompatShapeNumber(sheet)));
  else drawingWriter_->LeaveOutObjects(sheet, index);
  drawingNumber_ = 0;
  LeaveOutPivotTables(sheet, index);
  WriteLegacyDrawingParts(sheet, index, info.PartName);
  WriteKeptSheetParts(sheet, info.PartName);
}

// A sheet kept as the records of a binary file has no part in a package: it is left out, or, when
// the package holds it all the same, written as an empty chart sheet whose records are what is left
// out. A binary chart sheet's chart has no chart part either.
void TXlsxRecordWriter::LeaveOutRecordsOfSheet(const TSheet& sheet, int32_t index) {
  const std::u16string name = Globals().GetSheetName(index);
  if (!SheetInPackage(index))
    ReportLeftOut(std::make_unique<TSheetLeftOut>(u"A sheet the file format cannot hold was left out of the save.", name));
  else if (!SheetWrittenToPackage(sheet))
    ReportLeftOut(std::make_unique<TSheetLeftOut>(
        u"The records of a sheet the file format cannot hold were left out of the save: an empty chart sheet keeps its place.",
        name));
  if (IsBinaryChartSheet(sheet))
    ReportLeftOut(std::make_unique<TChartsLeftOut>(u"Charts the file format cannot hold were left out of the save.", name, 1));
}

namespace {

// Each SXVIEW record of a binary file's sheet starts a pivot table: its name follows the 44 bytes of
// its fixed fields (the name's length at 40), a string without its count. A record cut short there
// gives the name as far as it goes.
constexpr int32_t kSxViewRecordId = 0x00B0;
constexpr size_t kSxViewNameLength = 40, kSxViewName = 44;

std::u16string PivotViewName(const TxBaseRecord& view) {
  std::u16string name;
  if (view.Data.size() > kSxViewName) {
    const int32_t length = GetUInt16At(view.Data, kSxViewNameLength);
    const bool wide = view.Data[kSxViewName] & 1;
    const int32_t fits = int32_t((view.Data.size() - kSxViewName - 1) / (wide ? 2 : 1));
    int64_t size = 0;
    ReadBiff8String(2, view.Data, int64_t(kSxViewName), size, name, std::min(length, fits), true);
  }
  return name;
}

}  // namespace

// The pivot-table view records of a binary file's sheet have no form in a package, whose pivot
// tables are parts: the cells the table shows stay, as plain cells, the table goes.
void TXlsxRecordWriter::LeaveOutPivotTables(const TSheet& sheet, int32_t index) {
  for (int32_t i = 0; i < sheet.PivotViews.Count(); ++i) {
    const auto* view = dynamic_cast<const TxBaseRecord*>(sheet.PivotViews[i]);
    if (view == nullptr || view->Id != kSxViewRecordId) continue;
    ReportLeftOut(std::make_unique<TPivotTableLeftOut>(
        u"A pivot table the file format cannot hold was left out of the save; its cells were kept.",
        Globals().GetSheetName(index), PivotViewName(*view)));
  }
}

void TXlsxRecordWriter::WriteSheetBody(const TSheet& sheet, int32_t index, int32_t kind) {
  // Worksheets and macro sheets hold cells; chart sheets have no sheet format.
  const bool cellsKind = kind == 0 || kind == 3;
  WriteSheetPr(sheet, kind);
  if (cellsKind) WriteDimension(sheet);
  WriteSheetViews(sheet, kind == 1);
  if (kind != 1) WriteSheetFormatPr(sheet);
  if (cellsKind) {
    WriteCols(sheet);
    WriteSheetData(sheet);
  }
  WriteSheetProtection(sheet);
  if (cellsKind) {
    WriteProtectedRanges(sheet);
    WriteAutoFilter(sheet, index);
    WriteMergeCells(sheet);
    writer_.WriteFutureStorage(&sheet.XlsxConditionalFormats);
    WriteBinaryCondFmts(sheet, index);
    WriteDataValidations(sheet, index);
  }
  // The sheet's relationship ids count in the order of the elements that take them.
  int32_t relationshipCounter = 0;
  if (cellsKind) WriteHyperlinks(sheet, relationshipCounter);
  WritePrintOptions(sheet);
  WritePageMargins(sheet.PageSetup());
  WritePageSetup(sheet.PageSetup(), kind == 1, index, relationshipCounter);
  WriteHeaderFooter(sheet.PageSetup());
  if (cellsKind) {
    WriteBreaks("rowBreaks", sheet.SheetGlobals().HPageBreaks);
    WriteBreaks("colBreaks", sheet.SheetGlobals().VPageBreaks);
  }
  WriteKeptSheetElements(sheet, relationshipCounter);
  WriteSheetKeptXml(sheet, relationshipCounter);
  ReportLeftOutByCopy(sheet, index);
}

// A copied sheet went without the kept extensions that named parts of the sheet it was copied from:
// one report for the sheet, naming them.
void TXlsxRecordWriter::ReportLeftOutByCopy(const TSheet& sheet, int32_t index) {
  if (sheet.XlsxLeftOutByCopy.empty()) return;
  std::u16string names;
  for (const std::u16string& name : sheet.XlsxLeftOutByCopy) names += (names.empty() ? u"" : u", ") + name;
  ReportLeftOut(std::make_unique<TObjectsLeftOut>(
      VexiloError::CopiedSheetXmlLeftOut,
      u"Extensions of a copied sheet that name parts of the sheet it was copied from were left out of the save.",
      Globals().GetSheetName(index), int32_t(sheet.XlsxLeftOutByCopy.size()), std::move(names)));
}

// Synchronised scrolling, the transition and SHEETEXT flags, the code name and filter mode, then the
// tab colour, outline and page-setup flags: written only when one of them differs from its default.
void TXlsxRecordWriter::WriteSheetPr(const TSheet& sheet, int32_t kind) {
  const TSheetGlobals& settings = sheet.SheetGlobals();
  const TSheetExtRecord* ext = sheet.SheetExt.get();
  writer_.WriteStartElement("sheetPr");
  if (const TSyncRecord* sync = settings.Sync.get()) writer_.WriteCellRefAttribute("syncRef", sync->SyncRow, sync->SyncCol);
  // Dialog sheets have no code name of their own.
  writer_.WriteAttributeList(SheetPrAttributes(settings, sheet.GetCodeName(), kind == int32_t(TSheetType::Dialog)));
  if (ext) {
    writer_.WriteBoolAttributeDef("published", !ext->NotPublished, true);
    writer_.WriteBoolAttributeDef("enableFormatConditionsCalculation", ext->CondFmtCalc, true);
  }
  writer_.WriteBoolAttributeDef("filterMode", sheet.SortAndFilter().FilterMode, false);
  if (ext && !ext->TabColor.IsAutomatic()) {
    writer_.WriteStartElement("tabColor", false);
    WriteXlsxColor(writer_, ext->TabColor);
    writer_.WriteEndElement();
  }
  writer_.WriteStartElement("outlinePr");
  writer_.WriteAttributeList(WsBoolAttributes(settings, TWsBoolElement::OutlinePr));
  writer_.WriteEndElement();
  writer_.WriteStartElement("pageSetUpPr");
  writer_.WriteAttributeList(WsBoolAttributes(settings, TWsBoolElement::PageSetUpPr));
  writer_.WriteEndElement();
  writer_.WriteEndElement();
}

void TXlsxRecordWriter::WriteDimension(const TSheet& sheet) {
  TXlsCellRange used = sheet.Cells.CalcDimensions();
  if (!used.HasValue) used = TXlsCellRange::CreateEmpty();
  if (used.Bottom < 0) used.Bottom = 0;
  if (used.Bottom < used.Top || used.Right < used.Left) used.Bottom = used.Top, used.Right = used.Left;
  writer_.WriteStartElement("dimension");
  writer_.WriteRangeAttribute("ref", used, false);
  writer_.WriteEndElement();
}

// One sheetView: the window's display options and zooms, then its pane, the selections of the panes
// it writes, and the view's kept children.
void TXlsxRecordWriter::WriteSheetViews(const TSheet& sheet, bool chartSheet) {
  const TWindow& window = sheet.Window();
  writer_.WriteStartElement("sheetViews");
  writer_.WriteStartElement("sheetView");
  writer_.WriteBoolAttributeDef("windowProtection", ProtectedFlag(Globals().WorkbookProtection.WindowProtect.get()), false);
  writer_.WriteAttributeList(SheetViewAttributes(window, chartSheet));
  writer_.WriteIntAttribute("workbookViewId", 0);
  if (const TPaneRecord* pane = window.Pane.get()) {
    const uint16_t options = window.Window2 ? window.Window2->EffectiveOptions() : 0;
    writer_.WriteStartElement("pane", false);
    writer_.WriteIntAttributeDef("xSplit", pane->X, 0);
    writer_.WriteIntAttributeDef("ySplit", pane->Y, 0);
    writer_.WriteCellRefAttribute("topLeftCell", pane->TopRow, pane->LeftCol);
    if (pane->ActivePane >= 0 && pane->ActivePane < 3) writer_.WriteAsciiAttribute("activePane", PaneText(pane->ActivePane));
    if (options & Window2Options::FrozenNoSplit) writer_.WriteAsciiAttribute("state", "frozen");
    else if (options & Window2Options::Frozen) writer_.WriteAsciiAttribute("state", "frozenSplit");
    writer_.WriteEndElement();
  }
  for (int32_t pane = 0; pane < 4; ++pane) {
    if (!window.Selection.IsPaneSaved(pane, &window)) continue;
    const std::vector<TXlsCellRange> ranges = window.Selection.GetSelection(pane);
    if (ranges.empty()) continue;
    writer_.WriteStartElement("selection", false);
    if (pane < 3) writer_.WriteAsciiAttribute("pane", PaneText(pane));
    const TCellAddress active = window.Selection.GetActiveCell(pane);
    writer_.WriteCellRefAttribute("activeCell", active.Row - 1, active.Col - 1);
    writer_.WriteIntAttributeDef("activeCellId", window.Selection.GetActiveRangeIndex(pane), 0);
    writer_.WriteRangeListAttribute("sqref", ranges, false);
    writer_.WriteEndElement();
  }
  writer_.WriteFutureStorage(&window.FutureStorage);
  writer_.WriteEndElement();
  writer_.WriteEndElement();
}

// The range of the sheet's filter-database name, with the filter columns and sort state kept; a
// filter read from a binary file has its columns' criteria in its AUTOFILTER records instead.
void TXlsxRecordWriter::WriteAutoFilter(const TSheet& sheet, int32_t index) {
  const TXlsCellRange range = workbook_.GetAutoFilterRange(index);
  if (!range.HasValue) return;
  const TAutoFilter& filter = sheet.SortAndFilter().AutoFilter;
  writer_.WriteStartElement("autoFilter", false);
  writer_.WriteRangeAttribute("ref", range, false);
  if (!filter.HasKeptColumns()) WriteFilterColumns(filter, range, index);
  writer_.WriteFutureStorage(&filter.FutureStorage);
  writer_.WriteEndElement();
}

namespace {

// The colour filters of the sheet's filter that a package save writes from its AUTOFILTER12 records
// (a filter whose columns are kept as read has none), by column: each names a differential format.
std::vector<TAutoFilter12Criteria> ColorFilters(const TWorkbook& workbook, int32_t index) {
  std::vector<TAutoFilter12Criteria> colors;
  const TAutoFilter& filter = workbook.Sheets[index]->SortAndFilter().AutoFilter;
  if (!workbook.GetAutoFilterRange(index).HasValue || filter.HasKeptColumns()) return colors;
  for (TAutoFilter12Criteria& criteria : filter.Record12Criteria())
    if (criteria.ColorRead) colors.push_back(std::move(criteria));
  std::sort(colors.begin(), colors.end(), [](const auto& a, const auto& b) { return a.Column < b.Column; });
  return colors;
}

}  // namespace

int32_t TXlsxRecordWriter::FirstFilterDxf(int32_t sheetIndex) const {
  int32_t first = FirstRuleDxf(workbook_.SheetCount());
  for (int32_t i = 0; i < sheetIndex; ++i) first += int32_t(ColorFilters(workbook_, i).size());
  return first;
}

void TXlsxRecordWriter::WriteFilterDxfs() {
  for (int32_t i = 0; i < workbook_.SheetCount(); ++i)
    for (const TAutoFilter12Criteria& criteria : ColorFilters(workbook_, i)) WriteRuleDxf(writer_, criteria.Color);
}

// A binary filter's columns in their order: what the AUTOFILTER12 record holds where it has one and
// this writer a form for it, else the column's AUTOFILTER criteria. What neither can give is reported
// as it is left out; the rows it hid stay hidden. Colour filters name their formats in the order of
// their columns.
void TXlsxRecordWriter::WriteFilterColumns(const TAutoFilter& filter, const TXlsCellRange& range, int32_t index) {
  const std::vector<TAutoFilterCriteria> columns = filter.RecordCriteria();
  const std::vector<TAutoFilter12Criteria> extensions = filter.Record12Criteria();
  int32_t dxf = FirstFilterDxf(index);
  std::vector<int32_t> order;
  for (const TAutoFilterCriteria& criteria : columns) order.push_back(criteria.Column);
  for (const TAutoFilter12Criteria& extended : extensions) order.push_back(extended.Column);
  std::sort(order.begin(), order.end());
  order.erase(std::unique(order.begin(), order.end()), order.end());
  for (const int32_t column : order) {
    const auto criteria = std::find_if(columns.begin(), columns.end(), [&](const auto& c) { return c.Column == column; });
    const auto extended =
        std::find_if(extensions.begin(), extensions.end(), [&](const auto& c) { return c.Column == column; });
    const TAutoFilterCriteria* plain = criteria == columns.end() ? nullptr : &*criteria;
    std::u16string leftOut;
    const int32_t dxfId = extended != extensions.end() && extended->ColorRead ? dxf++ : -1;
    if (extended != extensions.end() && WriteFilterColumn12(writer_, *extended, plain, dxfId, leftOut)) continue;
    if (!leftOut.empty()) {
      const int32_t sheetColumn = range.Left + column;
      ReportLeftOut(std::make_unique<TFilterCriteriaLeftOut>(
          u"The filter of column " + ColumnLetters(sheetColumn + 1) + u" (" + leftOut +
              u") could not be written to the package and was left out of the save.",
          Globals().GetSheetName(index), sheetColumn, leftOut));
      continue;
    }
    if (plain) WriteFilterColumn(writer_, *plain);
  }
  // A record whose criteria cannot be read is reported rather than dropped in silence.
  for (const int32_t column : filter.UnreadableColumns()) {
    const int32_t sheetColumn = column < 0 ? -1 : range.Left + column;
    const std::u16string what = u"a filter record that could not be read";
    ReportLeftOut(std::make_unique<TFilterCriteriaLeftOut>(
        (column < 0 ? u"A filter record of the sheet" : u"The filter of column " + ColumnLetters(sheetColumn + 1)) +
            u" could not be read and was left out of the save.",
        Globals().GetSheetName(index), sheetColumn, what));
  }
}

void TXlsxRecordWriter::WriteMergeCells(const TSheet& sheet) {
  writer_.WriteStartElement("mergeCells");
  for (int32_t record = 0; record < sheet.MergedCells.Count(); ++record) {
    const TMergedCells& blocks = sheet.MergedCells[record];
    for (int32_t i = 0; i < blocks.MergedCount(); ++i) {
      // A block past the sheet is left out rather than written as an empty element.
      const TXlsCellRange block = TOpenXmlWriter::RangeInSheet(blocks.MergedCell(i), true);
      if (!block.HasValue) continue;
      writer_.WriteStartElement("mergeCell");
      writer_.WriteRangeAttribute("ref", block, true);
      writer_.WriteEndElement();
    }
  }
  writer_.WriteEndElement();
}

}  // namespace Vexilo
