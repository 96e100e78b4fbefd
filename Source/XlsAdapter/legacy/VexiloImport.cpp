/*
 * Holds one open workbook at a time and passes sheet, cell, layout, picture and format calls on to
 * it. An adapter, linked both ways so that either side may be destroyed first, supplies the
 * workbook; OpenWith replaces the current one and CloseFile lets it go. The forwarding methods
 * reach the workbook through Open, which raises a platform error when there is none. Code that
 * uses workbook_ directly relies on a check made earlier in the same call. Inherited cell formats,
 * 1904 date shifts and the choice of palette entries are worked out here rather than forwarded.
 */
#include "XlsAdapter/legacy/VexiloImport.h"

#include <algorithm>
#include <limits>

#include "Core/base/VexiloException.h"
#include "Core/colors/UIColor.h"
#include "Core/streams/MemoryStream.h"
#include "Core/streams/TextWriter.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace UExcelAdapter {

// Clears the back pointers directly instead of through SetAdapter, which would erase from linked_
// while this loop walks over it. A workbook that a component has open is not closed here.
TExcelAdapter::~TExcelAdapter() {
  for (TVexiloImport* component : linked_) component->adapter_ = nullptr;
}

}  // namespace UExcelAdapter

// Unlinking takes this component out of the adapter's list; otherwise the adapter's destructor
// would later write to a destroyed object.
TVexiloImport::~TVexiloImport() {
  CloseFile();
  SetAdapter(nullptr);
}

// Keeps both sides of the link in step: the component leaves the old adapter's list before it
// enters the new one. The early return for an unchanged adapter keeps it from being moved for
// nothing. An open workbook stays open; the new adapter counts from the next opening on.
void TVexiloImport::SetAdapter(UExcelAdapter::TExcelAdapter* adapter) {
  if (adapter_ == adapter) return;
  if (adapter_) std::erase(adapter_->linked_, this);
  adapter_ = adapter;
  if (adapter_) adapter_->linked_.push_back(this);
}

// Raises when no adapter is linked. The callers ask before they close or replace anything, so this
// error leaves the open workbook as it was.
UExcelAdapter::TExcelAdapter& TVexiloImport::CheckAdapter() {
  if (!adapter_) throw EPlatformError(u"There is no Adapter linked to the report");
  return *adapter_;
}

// The gate to the workbook for the forwarding methods. The reference holds only until the next
// CloseFile, and therefore also only until the next opening, which closes first.
UExcelAdapter::TExcelFile& TVexiloImport::Open() {
  if (!workbook_) throw EPlatformError(u"There is no open file");
  return *workbook_;
}

// Sheets count from 1. A file that names sheet 5 as active but holds 3 sheets gets sheet 1
// selected; with 5 or more sheets, sheet 5 is selected. Uses workbook_ unchecked, so it belongs
// inside a load step, after the workbook has been created.
void TVexiloImport::CheckActiveSheet() {
  const int32_t active = workbook_->GetActiveSheet();
  workbook_->SelectSheet(workbook_->SheetCount() < active ? 1 : active);
}

// The common frame of every opening: take a new workbook from the adapter, connect it, then let
// the load step fill it. The workbook that was open before is closed first and does not come back
// if the new one fails.
template <class TLoad>
void TVexiloImport::OpenWith(TLoad load) {
  // Comes before CloseFile, so that a missing adapter does not cost the caller the open workbook.
  UExcelAdapter::TExcelAdapter& adapter = CheckAdapter();
  CloseFile();
  workbook_ = adapter.GetWorkbook();
  try {
    workbook_->Connect();
    load(*workbook_);
  } catch (...) {
    // Drops the half-opened workbook, so that Open reports no file instead of handing out a partly
    // loaded one. CloseFile swallows the errors of the workbook's closing calls, and the rethrow
    // passes on the error that stopped the load.
    CloseFile();
    throw;
  }
}

// Records the name as the caller gave it, not the place where the search found the file. If the
// sheet check then fails, the CloseFile in OpenWith clears the name again.
void TVexiloImport::OpenFile(const std::u16string& fileName) {
  OpenWith([&](UExcelAdapter::TExcelFile& book) {
    book.OpenFileAndSearch(fileName);
    activeFileName_ = fileName;
    CheckActiveSheet();
  });
}

// The active file name stays empty after this, since closing the previous workbook cleared it and
// a stream has no name to record.
void TVexiloImport::LoadFromStream(TStream& dataStream) {
  OpenWith([&](UExcelAdapter::TExcelFile& book) { book.LoadFromStream(dataStream); });
}

// A new workbook has no file name until Save or one of the text methods that take a file name sets
// it.
void TVexiloImport::NewFile(int32_t sheetCount) {
  OpenWith([&](UExcelAdapter::TExcelFile& book) {
    book.NewFile(sheetCount);
    CheckActiveSheet();
  });
}

// Also serves when nothing is open: it then only clears the name. That lets the destructor and
// OpenWith call it without asking first.
void TVexiloImport::CloseFile() {
  activeFileName_.clear();
  if (!workbook_) return;
  // Closing never fails: what the workbook raises while letting go of its file is of no use here.
  try {
    workbook_->CloseFile();
  } catch (...) {
  }
  // A separate try, so that an error from closing the file does not skip the disconnect.
  try {
    workbook_->Disconnect();
  } catch (...) {
  }
  // Reached even when both calls above failed; from here on Open raises until the next opening.
  workbook_.reset();
}

// The name changes only after the workbook has been written; a failed save keeps the old one.
void TVexiloImport::Save(const std::u16string& fileName) {
  Open().Save(true, fileName, nullptr, nullptr, nullptr);
  activeFileName_ = fileName;
}

// Writes to the stream through the same workbook call as Save, with the stream in place of a file
// name. The active file name is left alone, as the workbook still belongs to its file.
void TVexiloImport::SaveToStream(TStream& dataStream) { Open().Save(true, u"", nullptr, nullptr, &dataStream); }

int32_t TVexiloImport::SheetCount() { return Open().SheetCount(); }
int32_t TVexiloImport::ActiveSheet() { return Open().GetActiveSheet(); }

// Activating and selecting are two calls on the workbook; both get the same number so that the
// selection follows the active sheet.
void TVexiloImport::SetActiveSheet(int32_t sheet) {
  UExcelAdapter::TExcelFile& book = Open();
  book.SetActiveSheet(sheet);
  book.SelectSheet(sheet);
}

std::u16string TVexiloImport::ActiveSheetName() { return Open().GetActiveSheetName(); }
int32_t TVexiloImport::MaxRow() { return Open().MaxRow(); }
int32_t TVexiloImport::MaxCol() { return Open().MaxCol(); }
TVariant TVexiloImport::CellValue(int32_t row, int32_t col) { return Open().GetCellValue(row, col); }
void TVexiloImport::SetCellValue(int32_t row, int32_t col, const TVariant& value) {
  Open().SetCellValue(row, col, value);
}
int32_t TVexiloImport::ColumnWidth(int32_t col) { return Open().GetColumnWidth(col); }
int32_t TVexiloImport::RowHeight(int32_t row) { return Open().GetRowHeight(row); }
bool TVexiloImport::RowHidden(int32_t row) { return Open().GetRowHidden(row); }
bool TVexiloImport::ColumnHidden(int32_t col) { return Open().GetColumnHidden(col); }
int32_t TVexiloImport::FontListCount() { return Open().FontListCount(); }


void TVexiloImport::SetColumnWidth(int32_t col, int32_t width) { Open().SetColumnWidth(col, width); }
void TVexiloImport::SetRowHeight(int32_t row, int32_t height) { Open().SetRowHeight(row, height); }

// ---- sheets, cells, rows and columns ----

void TVexiloImport::SetActiveSheetName(const std::u16string& name) { Open().SetActiveSheetName(name); }
std::u16string TVexiloImport::ActiveSheetCodeName() { return Open().GetActiveSheetCodeName(); }
void TVexiloImport::SetActiveSheetCodeName(const std::u16string& name) { Open().SetActiveSheetCodeName(name); }
UVxlMessages::TXlsSheetVisible TVexiloImport::ActiveSheetVisible() { return Open().GetActiveSheetVisible(); }
void TVexiloImport::SetActiveSheetVisible(UVxlMessages::TXlsSheetVisible value) {
  Open().SetActiveSheetVisible(value);
}
void TVexiloImport::InsertAndCopySheets(int32_t copyFromSheet, int32_t insertBeforeSheet, int32_t sheetCount) {
  Open().InsertAndCopySheets(copyFromSheet, insertBeforeSheet, sheetCount);
}
// Shares the workbook call of InsertAndCopySheets; -1 in place of the source sheet means that
// there is none to copy from.
void TVexiloImport::InsertEmptySheets(int32_t insertBeforeSheet, int32_t sheetCount) {
  Open().InsertAndCopySheets(-1, insertBeforeSheet, sheetCount);
}
void TVexiloImport::ClearSheet() { Open().ClearSheet(); }
void TVexiloImport::DeleteSheet(int32_t sheetCount) { Open().DeleteSheet(sheetCount); }
int32_t TVexiloImport::RangeCount() { return Open().GetExcelNameCount(); }
void TVexiloImport::SetNamedRange(UVxlMessages::TXlsNamedRange& namedRange) { Open().AddRange(namedRange); }
// Reads the whole cell record and keeps only its formula flag; CellFormula gives the formula's
// text.
bool TVexiloImport::IsFormula(int32_t row, int32_t col) { return Open().GetCellValueX(row, col).IsFormula; }
std::u16string TVexiloImport::CellFormula(int32_t row, int32_t col) { return Open().GetCellFormula(row, col); }

void TVexiloImport::GetCellValueWithRuns(int32_t row, int32_t col, UVxlMessages::TXlsCellValue& value,
                                         UVxlMessages::TRTFRunList& runs) {
  Open().GetCellValueX2(row, col, value, runs);
}

void TVexiloImport::AssignCellFormulaX(int32_t row, int32_t col, const std::u16string& formula,
                                       const TVariant& formulaResult) {
  Open().SetCellFormulaX(row, col, formula, formulaResult);
}

std::u16string TVexiloImport::FormatValue1904(const TVariant& cellValue, const std::u16string& format,
                                              int32_t& color) {
  return Open().FormatValue1904(cellValue, format, color);
}

bool TVexiloImport::IsEmptyRow(int32_t row) { return Open().IsEmptyRow(row); }
int32_t TVexiloImport::ColIndexCount(int32_t row) { return Open().ColIndexCount(row); }

// Index counts the row's entries from 1, not the columns of the sheet. A row with 3 entries takes
// 1 to 3; a row with none has the range 1-0, which refuses every index. ColIndexCount passes
// through Open, so workbook_ is known to be set when it is used below.
int32_t TVexiloImport::ColByIndex(int32_t row, int32_t index) {
  CheckIndex(index, u"ColByIndex", 1, ColIndexCount(row));
  return workbook_->ColByIndex(row, index);
}

int32_t TVexiloImport::ColIndex(int32_t row, int32_t col) { return Open().ColIndex(row, col); }
bool TVexiloImport::CanOptimizeRead() { return Open().CanOptimizeRead(); }
bool TVexiloImport::AutoRowHeight(int32_t row) { return Open().GetAutoRowHeight(row); }
int32_t TVexiloImport::DefaultRowHeight() { return Open().GetDefaultRowHeight(); }
int32_t TVexiloImport::DefaultColWidth() { return Open().GetDefaultColWidth(); }

void TVexiloImport::InsertAndCopyRows(int32_t firstRow, int32_t lastRow, int32_t destRow, int32_t count) {
  Open().InsertAndCopyRows(firstRow, lastRow, destRow, count, false);
}

void TVexiloImport::InsertAndCopyCols(int32_t firstCol, int32_t lastCol, int32_t destCol, int32_t count) {
  Open().InsertAndCopyCols(firstCol, lastCol, destCol, count, false);
}

void TVexiloImport::DeleteRows(int32_t row, int32_t count) { Open().DeleteRows(row, count); }
void TVexiloImport::DeleteCols(int32_t col, int32_t count) { Open().DeleteCols(col, count); }
int32_t TVexiloImport::GetRowOutlineLevel(int32_t row) { return Open().GetRowOutlineLevel(row); }
int32_t TVexiloImport::GetColOutlineLevel(int32_t col) { return Open().GetColOutlineLevel(col); }
void TVexiloImport::SetRowOutlineLevel(int32_t firstRow, int32_t lastRow, int32_t level) {
  Open().SetRowOutlineLevel(firstRow, lastRow, level);
}
void TVexiloImport::SetColOutlineLevel(int32_t firstCol, int32_t lastCol, int32_t level) {
  Open().SetColOutlineLevel(firstCol, lastCol, level);
}

void TVexiloImport::AutofitRow(int32_t row1, int32_t row2, bool autofitNotAutofittingRows, bool keepHeightAutomatic,
                               long double adjustment) {
  Open().AutofitRow(row1, row2, autofitNotAutofittingRows, keepHeightAutomatic, adjustment);
}

// One row is the range from row to row. Here autofitNotAutofittingRows is fixed to true, while the
// range form leaves it to the caller.
void TVexiloImport::AutofitRow(int32_t row, bool keepHeightAutomatic, long double adjustment) {
  AutofitRow(row, row, true, keepHeightAutomatic, adjustment);
}

void TVexiloImport::AutofitCol(int32_t col1, int32_t col2, bool ignoreStrings, long double adjustment) {
  Open().AutofitCol(col1, col2, ignoreStrings, adjustment);
}

void TVexiloImport::AutofitCol(int32_t col, bool ignoreStrings, long double adjustment) {
  AutofitCol(col, col, ignoreStrings, adjustment);
}

void TVexiloImport::AutofitRowsOnWorkbook(bool autofitNotAutofittingRows, bool keepSizesAutomatic,
                                          long double adjustment) {
  Open().AutofitRowsOnWorkbook(autofitNotAutofittingRows, keepSizesAutomatic, adjustment);
}

// ---- merged cells ----

void TVexiloImport::MergeCells(int32_t firstRow, int32_t firstCol, int32_t lastRow, int32_t lastCol) {
  Open().MergeCells(firstRow, firstCol, lastRow, lastCol);
}

void TVexiloImport::UnMergeCells(int32_t firstRow, int32_t firstCol, int32_t lastRow, int32_t lastCol) {
  Open().UnMergeCells(firstRow, firstCol, lastRow, lastCol);
}

int32_t TVexiloImport::CellMergedListCount() { return Open().CellMergedListCount(); }
// Callers count merged ranges from 0 and the workbook counts from 1, so index 0 asks for its entry
// 1 and the last valid index is CellMergedListCount() - 1. The index is not checked here.
UVxlMessages::TXlsCellRange TVexiloImport::CellMergedList(int32_t index) {
  return Open().GetCellMergedList(index + 1);
}
UVxlMessages::TXlsCellRange TVexiloImport::CellMergedBounds(int32_t row, int32_t col) {
  return Open().GetCellMergedBounds(row, col);
}

// ---- page breaks, window, options and auto filter ----

bool TVexiloImport::HasHPageBreak(int32_t row) { return Open().HasHPageBreak(row); }
bool TVexiloImport::HasVPageBreak(int32_t col) { return Open().HasVPageBreak(col); }
void TVexiloImport::InsertHPageBreak(int32_t row) { Open().InsertHPageBreak(row); }
void TVexiloImport::DeleteHPageBreak(int32_t row) { Open().DeleteHPageBreak(row); }
void TVexiloImport::InsertVPageBreak(int32_t col) { Open().InsertVPageBreak(col); }
void TVexiloImport::DeleteVPageBreak(int32_t col) { Open().DeleteVPageBreak(col); }
bool TVexiloImport::ShowGridLines() { return Open().GetShowGridLines(); }
void TVexiloImport::SetShowGridLines(bool value) { Open().SetShowGridLines(value); }
bool TVexiloImport::ShowGridHeaders() { return Open().GetShowGridHeaders(); }
void TVexiloImport::SetShowGridHeaders(bool value) { Open().SetShowGridHeaders(value); }
int32_t TVexiloImport::SheetZoom() { return Open().GetSheetZoom(); }
void TVexiloImport::SetSheetZoom(int32_t percent) { Open().SetSheetZoom(percent); }
void TVexiloImport::FreezePanes(int32_t row, int32_t col) { Open().FreezePanes(row, col); }
void TVexiloImport::GetFrozenPanes(int32_t& row, int32_t& col) { Open().GetFrozenPanes(row, col); }
void TVexiloImport::SplitWindow(int32_t xOffset, int32_t yOffset) { Open().SplitWindow(xOffset, yOffset); }
void TVexiloImport::GetSplitWindow(int32_t& xOffset, int32_t& yOffset) { Open().GetSplitWindow(xOffset, yOffset); }
bool TVexiloImport::Options1904Dates() { return Open().GetOptions1904Dates(); }
void TVexiloImport::SetOptions1904Dates(bool value) { Open().SetOptions1904Dates(value); }
bool TVexiloImport::OptionsR1C1() { return Open().GetOptionsR1C1(); }
void TVexiloImport::SetOptionsR1C1(bool value) { Open().SetOptionsR1C1(value); }
bool TVexiloImport::OptionsSaveExternalLinkValues() { return Open().GetOptionsSaveExternalLinkValues(); }
void TVexiloImport::SetOptionsSaveExternalLinkValues(bool value) { Open().SetOptionsSaveExternalLinkValues(value); }
bool TVexiloImport::OptionsPrecisionAsDisplayed() { return Open().GetOptionsPrecisionAsDisplayed(); }
void TVexiloImport::SetOptionsPrecisionAsDisplayed(bool value) { Open().SetOptionsPrecisionAsDisplayed(value); }
bool TVexiloImport::InvalidateFormulas() { return Open().GetInvalidateFormulas(); }
void TVexiloImport::SetInvalidateFormulas(bool value) { Open().SetInvalidateFormulas(value); }
bool TVexiloImport::IsXltTemplate() { return Open().GetIsXltTemplate(); }
void TVexiloImport::SetIsXltTemplate(bool value) { Open().SetIsXltTemplate(value); }
bool TVexiloImport::OutlineSummaryRowsBelowDetail() { return Open().GetOutlineSummaryRowsBelowDetail(); }
void TVexiloImport::SetOutlineSummaryRowsBelowDetail(bool value) { Open().SetOutlineSummaryRowsBelowDetail(value); }
bool TVexiloImport::OutlineSummaryColsRightOfDetail() { return Open().GetOutlineSummaryColsRightOfDetail(); }
void TVexiloImport::SetOutlineSummaryColsRightOfDetail(bool value) {
  Open().SetOutlineSummaryColsRightOfDetail(value);
}
bool TVexiloImport::OutlineAutomaticStyles() { return Open().GetOutlineAutomaticStyles(); }
void TVexiloImport::SetOutlineAutomaticStyles(bool value) { Open().SetOutlineAutomaticStyles(value); }

namespace {
constexpr double kDays1904 = 1462;  // 1904-01-01 counted in the 1900 date system
}  // namespace

// Turns a day count of the 1900 system into the workbook's own. In a workbook that counts from
// 1904, 1904-01-01 goes in as 1462 and comes out as 0; in others the number is unchanged. The
// option is read from the open workbook, so a file must be open.
double TVexiloImport::ToOADate(double date) { return Options1904Dates() ? date - kDays1904 : date; }
// The way back: in a 1904 workbook 0 becomes 1462 again. Converting with one workbook and back
// with another is right only if both use the same date system.
double TVexiloImport::FromOADate(double date) { return Options1904Dates() ? date + kDays1904 : date; }
void TVexiloImport::SetAutoFilter(int32_t row, int32_t col1, int32_t col2) { Open().SetAutoFilter(row, col1, col2); }
// Only the top row and the two columns count; Bottom is ignored. A range with Top 3, Left 2 and
// Right 5 sets the filter on row 3, columns 2 to 5, whatever its last row is.
void TVexiloImport::SetAutoFilter(const UVxlMessages::TXlsCellRange& range) {
  SetAutoFilter(range.Top, range.Left, range.Right);
}
void TVexiloImport::RemoveAutoFilter() { Open().RemoveAutoFilter(); }
bool TVexiloImport::HasAutoFilter() { return Open().HasAutoFilter(); }
bool TVexiloImport::HasAutoFilter(int32_t row, int32_t col) { return Open().HasAutoFilter(row, col); }
UVxlMessages::TXlsCellRange TVexiloImport::GetAutoFilterRange() { return Open().GetAutoFilterRange(); }

// ---- page setup and hyperlinks ----

std::u16string TVexiloImport::PageHeader() { return Open().GetPageHeader(); }
void TVexiloImport::SetPageHeader(const std::u16string& text) { Open().SetPageHeader(text); }
std::u16string TVexiloImport::PageFooter() { return Open().GetPageFooter(); }
void TVexiloImport::SetPageFooter(const std::u16string& text) { Open().SetPageFooter(text); }
UVxlMessages::TXlsMargins TVexiloImport::PrintMargins() { return Open().GetMargins(); }
void TVexiloImport::SetPrintMargins(const UVxlMessages::TXlsMargins& margins) { Open().SetMargins(margins); }
bool TVexiloImport::PrintGridLines() { return Open().GetPrintGridLines(); }
void TVexiloImport::SetPrintGridLines(bool value) { Open().SetPrintGridLines(value); }
bool TVexiloImport::PrintHCentered() { return Open().GetPrintHCentered(); }
void TVexiloImport::SetPrintHCentered(bool value) { Open().SetPrintHCentered(value); }
bool TVexiloImport::PrintVCentered() { return Open().GetPrintVCentered(); }
void TVexiloImport::SetPrintVCentered(bool value) { Open().SetPrintVCentered(value); }
bool TVexiloImport::PrintToFit() { return Open().GetPrintToFit(); }
void TVexiloImport::SetPrintToFit(bool value) { Open().SetPrintToFit(value); }
uint8_t TVexiloImport::PrintOptions() { return Open().GetPrintOptions(); }
void TVexiloImport::SetPrintOptions(uint8_t options) { Open().SetPrintOptions(options); }
int32_t TVexiloImport::PrintScale() { return Open().GetPrintScale(); }
void TVexiloImport::SetPrintScale(int32_t percent) { Open().SetPrintScale(percent); }
uint16_t TVexiloImport::PrintNumberOfHorizontalPages() { return Open().GetPrintNumberOfHorizontalPages(); }
void TVexiloImport::SetPrintNumberOfHorizontalPages(uint16_t pages) {
  Open().SetPrintNumberOfHorizontalPages(pages);
}
uint16_t TVexiloImport::PrintNumberOfVerticalPages() { return Open().GetPrintNumberOfVerticalPages(); }
void TVexiloImport::SetPrintNumberOfVerticalPages(uint16_t pages) { Open().SetPrintNumberOfVerticalPages(pages); }
int32_t TVexiloImport::PrintPaperSize() { return Open().GetPrintPaperSize(); }
void TVexiloImport::SetPrintPaperSize(int32_t size) { Open().SetPrintPaperSize(size); }
int32_t TVexiloImport::PrintCopies() { return Open().GetPrintCopies(); }
void TVexiloImport::SetPrintCopies(int32_t copies) { Open().SetPrintCopies(copies); }
int32_t TVexiloImport::PrintXResolution() { return Open().GetPrintXResolution(); }
void TVexiloImport::SetPrintXResolution(int32_t dpi) { Open().SetPrintXResolution(dpi); }
int32_t TVexiloImport::PrintYResolution() { return Open().GetPrintYResolution(); }
void TVexiloImport::SetPrintYResolution(int32_t dpi) { Open().SetPrintYResolution(dpi); }
UVxlMessages::TPrinterDriverSettings TVexiloImport::PrinterDriverSettings() {
  return Open().GetPrinterDriverSettings();
}
void TVexiloImport::SetPrinterDriverSettings(const UVxlMessages::TPrinterDriverSettings& settings) {
  Open().SetPrinterDriverSettings(settings);
}
int32_t TVexiloImport::HyperLinkCount() { return Open().HyperLinkCount(); }
// The index goes to the workbook as given, without the shift by one that CellMergedList makes and
// without a range check here. The same holds for the other hyperlink methods.
UVxlMessages::THyperLink TVexiloImport::GetHyperLink(int32_t index) { return Open().GetHyperLink(index); }
void TVexiloImport::SetHyperLink(int32_t index, const UVxlMessages::THyperLink& value) {
  Open().SetHyperLink(index, value);
}
UVxlMessages::TXlsCellRange TVexiloImport::GetHyperLinkCellRange(int32_t index) {
  return Open().GetHyperLinkCellRange(index);
}
void TVexiloImport::SetHyperLinkCellRange(int32_t index, const UVxlMessages::TXlsCellRange& range) {
  Open().SetHyperLinkCellRange(index, range);
}
void TVexiloImport::AddHyperLink(const UVxlMessages::TXlsCellRange& range, const UVxlMessages::THyperLink& value) {
  Open().AddHyperLink(range, value);
}
void TVexiloImport::DeleteHyperLink(int32_t index) { Open().DeleteHyperLink(index); }
void TVexiloImport::CopyToClipboard() { Open().CopyToClipboard(); }
void TVexiloImport::CopyToClipboard(const UVxlMessages::TXlsCellRange& range) { Open().CopyToClipboard(range); }
void TVexiloImport::PasteFromClipboard(int32_t row, int32_t col) { Open().PasteFromClipboard(row, col); }

// ---- pictures: the workbook is given row -1, the whole sheet ----

namespace {

constexpr int32_t kWholeSheet = -1;

// Reads from the current position to the end, not the whole stream: at position 40 of 100 it takes
// 60 bytes. The lower limit of 0 matters when the position lies past the end, as a negative length
// would turn into a huge size_t.
UVxlMessages::ByteArray RestOf(TStream& stream) {
  UVxlMessages::ByteArray bytes(size_t(std::max<int64_t>(stream.GetSize() - stream.GetPosition(), 0)));
  ReadStreamBuffer(stream, bytes.data(), int64_t(bytes.size()));
  return bytes;
}

}  // namespace

int32_t TVexiloImport::PicturesCount() { return Open().GetPicturesCount(kWholeSheet); }
void TVexiloImport::GetPicture(int32_t pos, TStream* pic, UVxlMessages::TXlsImgTypes& picType,
                               UVxlMessages::TClientAnchor& anchor) {
  Open().GetPicture(kWholeSheet, pos, pic, picType, anchor);
}
void TVexiloImport::AssignPicture(int32_t pos, const UVxlMessages::ByteArray& pic, UVxlMessages::TXlsImgTypes picType) {
  Open().AssignPicture(kWholeSheet, pos, pic, picType);
}
// Replaces the image first and its placement second. These are two workbook calls, so an error in
// the second leaves the new image in the old place.
void TVexiloImport::AssignPicture(int32_t pos, const UVxlMessages::ByteArray& pic, UVxlMessages::TXlsImgTypes picType,
                                  int32_t row, int32_t col, int32_t dh, int32_t dw, int32_t imgHeight, int32_t imgWidth,
                                  UVxlMessages::TVxlAnchorType anchor) {
  AssignPicture(pos, pic, picType);
  AssignPictureProperties(pos, row, col, dh, dw, imgHeight, imgWidth, anchor);
}
void TVexiloImport::AssignPictureProperties(int32_t pos, int32_t row, int32_t col, int32_t dh, int32_t dw,
                                            int32_t imgHeight, int32_t imgWidth, UVxlMessages::TVxlAnchorType anchor) {
  // Opened before the placement is worked out, so that a closed workbook is reported first.
  UExcelAdapter::TExcelFile& workbook = Open();
  workbook.AssignPictureProperties(kWholeSheet, pos, PicturePlacement(row, col, dh, dw, imgHeight, imgWidth), anchor);
}
void TVexiloImport::AddPicture(const UVxlMessages::ByteArray& pic, UVxlMessages::TXlsImgTypes picType,
                               const UVxlMessages::TImageProperties& properties, UVxlMessages::TVxlAnchorType anchor) {
  Open().AddImage(pic, picType, properties, anchor);
}
void TVexiloImport::AddPicture(TStream& pic, UVxlMessages::TXlsImgTypes picType,
                               const UVxlMessages::TImageProperties& properties, UVxlMessages::TVxlAnchorType anchor) {
  // Checked before the stream is read: without an open workbook the call raises and the caller's
  // stream keeps its position.
  Open();
  AddPicture(RestOf(pic), picType, properties, anchor);
}
void TVexiloImport::AddPicture(const UVxlMessages::ByteArray& pic, UVxlMessages::TXlsImgTypes picType, int32_t row,
                               int32_t col, int32_t dh, int32_t dw, int32_t imgHeight, int32_t imgWidth,
                               UVxlMessages::TVxlAnchorType anchor) {
  // The placement is an argument and so is worked out before the called overload reaches its own
  // Open; this check makes a missing file raise first.
  Open();
  AddPicture(pic, picType, PicturePlacement(row, col, dh, dw, imgHeight, imgWidth), anchor);
}
// Reads the rest of the stream and goes on to the overload for bytes, which turns the cell,
// offsets and size into placement properties. The check comes first here too, to leave the stream
// unread when no file is open.
void TVexiloImport::AddPicture(TStream& pic, UVxlMessages::TXlsImgTypes picType, int32_t row, int32_t col, int32_t dh,
                               int32_t dw, int32_t imgHeight, int32_t imgWidth, UVxlMessages::TVxlAnchorType anchor) {
  Open();
  AddPicture(RestOf(pic), picType, row, col, dh, dw, imgHeight, imgWidth, anchor);
}
void TVexiloImport::ClearPicture(int32_t index) { Open().ClearImage(index); }
void TVexiloImport::DeletePicture(int32_t index) { Open().DeleteImage(index); }

std::u16string TVexiloImport::GetCellComment(int32_t row, int32_t col) { return Open().GetCellComment(row, col); }
void TVexiloImport::SetCellComment(int32_t row, int32_t col, const std::u16string& value,
                                   const UVxlMessages::TImageProperties& properties) {
  Open().SetCellComment(row, col, value, properties);
}
// For callers that do not place the comment box themselves: the box comes from DefaultCommentBox
// for this cell.
void TVexiloImport::SetCellComment(int32_t row, int32_t col, const std::u16string& value) {
  SetCellComment(row, col, value, DefaultCommentBox(row, col));
}

// ---- formats, fonts and palette ----

void TVexiloImport::CheckIndex(int32_t index, const char16_t* property, int32_t first, int32_t last) {
  // Both limits are inclusive. Callers pass count - 1 as the last index, so an empty list gives
  // the range 0 to -1, which no index satisfies. With 5 fonts, index 7 of FontList is refused with
  // the range 0-4 in the message.
  if (index >= first && index <= last) return;
  throw EPlatformError(u"The index \"" + IntToString(index) + u"\" of the property \"" + property +
                       u"\" is not in the range " + IntToString(first) + u"-" + IntToString(last));
}

// Can be negative, which GetCellFormatDef takes as a cell without a format of its own. Such a
// value is refused by FormatList, so test it before using it as an index there.
int32_t TVexiloImport::CellFormat(int32_t row, int32_t col) { return Open().GetCellValueX(row, col).XF; }
int32_t TVexiloImport::RowFormat(int32_t row) { return Open().GetRowFormat(row); }
int32_t TVexiloImport::ColumnFormat(int32_t col) { return Open().GetColumnFormat(col); }
int32_t TVexiloImport::FormatListCount() { return Open().FormatListCount(); }

// The count passes through Open before workbook_ is used, so a closed workbook raises the usual
// error and not a null access. SetFormatList, FontList and SetFontList rely on the same order.
UVxlFormats::TVxlFormat TVexiloImport::FormatList(int32_t index) {
  CheckIndex(index, u"FormatList", 0, FormatListCount() - 1);
  return workbook_->GetFormatList(index);
}

void TVexiloImport::SetFormatList(int32_t index, const UVxlFormats::TVxlFormat& format) {
  CheckIndex(index, u"FormatList", 0, FormatListCount() - 1);
  workbook_->SetFormatList(index, format);
}

UVxlFormats::TVxlFont TVexiloImport::FontList(int32_t index) {
  CheckIndex(index, u"FontList", 0, FontListCount() - 1);
  return workbook_->GetFontList(index);
}

void TVexiloImport::SetFontList(int32_t index, const UVxlFormats::TVxlFont& font) {
  CheckIndex(index, u"FontList", 0, FontListCount() - 1);
  workbook_->SetFontList(index, font);
}

// Finds the format a cell shows with: its own, else that of the row, else that of the column, else
// the workbook's default. The result is a definition from the format list, not an index.
void TVexiloImport::GetCellFormatDef(int32_t row, int32_t col, UVxlFormats::TVxlFormat& format) {
  int32_t xf = CellFormat(row, col);
  if (xf < 0) {
    xf = RowFormat(row);
    // A row format of 0 gives way to the column, though a cell format of 0 is used as it is. With
    // cell -1, row 0 and column 12 the result is 12; with row 5 it is 5, and the column is not
    // asked.
    if (xf <= 0) xf = ColumnFormat(col);
  }
  // Reached with a negative value only when neither cell nor column has a format and the row's is
  // 0 or less. CellFormat has already passed through Open, so workbook_ is set.
  if (xf < 0) xf = workbook_->DefaultFormatId();
  format = FormatList(xf);
}

// The default id passes the same range check as an index given by a caller.
void TVexiloImport::GetDefaultFormat(UVxlFormats::TVxlFormat& format) { format = FormatList(Open().DefaultFormatId()); }
int32_t TVexiloImport::AddFormat(const UVxlFormats::TVxlFormat& format) { return Open().AddFormat(format); }
int32_t TVexiloImport::AddFont(const UVxlFormats::TVxlFont& font) { return Open().AddFont(font); }

// The text import stores its ckConvert fields through the same workbook call, where numbers, dates
// and booleans are recognised. To keep digits as a string, give SetCellValue a string variant, as
// the import does for ckText.
void TVexiloImport::SetCellString(int32_t row, int32_t col, const std::u16string& text) {
  Open().SetCellString(row, col, text, u"", u"");
}

void TVexiloImport::SetCellString(int32_t row, int32_t col, const std::u16string& text,
                                  const UVxlFormats::TVxlFormat& fm) {
  Open().SetCellString(row, col, text, fm, u"", u"");
}

// The value is a Windows colour with red in the low byte. Swap red and blue before comparing it
// with an RGB number.
int32_t TVexiloImport::ColorPalette(int32_t index) { return Open().GetColorPalette(index); }
UVxlMessages::BooleanArray TVexiloImport::GetUsedPaletteColors() { return Open().GetUsedPaletteColors(); }

namespace {

// The sum of the squared differences of the three low bytes; the top byte is ignored. 0xFF0000 and
// 0xFE0002 are 1 + 0 + 4 = 5 apart. Both colours must have their channels in the same order, and 0
// means that they are equal in all three.
int64_t ColorDistance(uint32_t a, uint32_t b) {
  int64_t sum = 0;
  for (int shift : {0, 8, 16}) {
    const int64_t d = int64_t((a >> shift) & 0xFF) - int64_t((b >> shift) & 0xFF);
    sum += d * d;
  }
  return sum;
}

// Marks an element of the used-colour array; an index past its end is left alone.
void MarkUsed(UVxlMessages::BooleanArray* used, int32_t index) {
  if (used && index >= 0 && size_t(index) < used->size()) (*used)[size_t(index)] = true;
}

// Entry 56 is never chosen.
constexpr int32_t kLastChosenEntry = 55;

}  // namespace

// The entry 1..55 nearest to the colour among those the array leaves free (all when there is no
// array); on equal distances the lower entry wins. 0 when no entry is free.
int32_t TVexiloImport::SearchNearestColor(uint32_t rgb, int32_t first, const UVxlMessages::BooleanArray* candidates) {
  // 0 can stand for no entry because the callers start the search at 1.
  int32_t best = 0;
  int64_t bestDistance = std::numeric_limits<int64_t>::max();
  for (int32_t entry = first; entry <= kLastChosenEntry; ++entry) {
    // True in the array means taken, and an entry past its end counts as taken too: an array of 10
    // elements leaves at most entries 1 to 9 to choose from.
    if (candidates && (size_t(entry) >= candidates->size() || (*candidates)[size_t(entry)])) continue;
    // Palette entries are Windows colour values: red in the low byte.
    const int64_t distance = ColorDistance(SwapRedBlue(uint32_t(workbook_->GetColorPalette(entry))), rgb);
    if (distance >= bestDistance) continue;
    best = entry;
    bestDistance = distance;
    // Nothing can be nearer than an exact match, and a later one would lose the tie anyway.
    if (distance == 0) break;
  }
  return best;
}

// Only looks the colour up and leaves the palette unchanged. The mask drops the alpha byte, so
// that the number has the 0xRRGGBB layout SearchNearestColor compares with. Open is called for its
// check alone, since the search uses workbook_ directly.
int32_t TVexiloImport::NearestColorIndex(int32_t color) {
  Open();
  return SearchNearestColor(TUIColor::FromVclColor(uint32_t(color)).Argb & 0xFFFFFFu, 1, nullptr);
}

// May change the palette. An entry that already has the exact colour is shared, even if it is
// marked as used. Otherwise the nearest free entry is recoloured, and when none is free the
// nearest entry of all is returned unchanged. Pass the same array to successive calls, as the
// marks in it are what protects entries given out earlier. With an empty array no entry counts as
// free, so the palette is never changed.
int32_t TVexiloImport::NearestColorIndex(int32_t color, UVxlMessages::BooleanArray& usedColors) {
  Open();
  const uint32_t rgb = TUIColor::FromVclColor(uint32_t(color)).Argb & 0xFFFFFFu;
  // Without an array every entry from 1 to 55 competes, so the result is never 0 and can be used
  // as a palette index at once.
  const int32_t nearest = SearchNearestColor(rgb, 1, nullptr);
  if (ColorDistance(SwapRedBlue(uint32_t(workbook_->GetColorPalette(nearest))), rgb) == 0) {
    MarkUsed(&usedColors, nearest);
    return nearest;
  }
  // Keeps entries 1 and 2 from being recoloured; element 0 is no palette entry. The marks stay in
  // the caller's array, but an exact match above returns before they are set.
  for (int32_t element : {0, 1, 2}) MarkUsed(&usedColors, element);
  // Choosing the nearest free entry, not just the first, keeps the change small for cells that
  // already use that entry.
  const int32_t free = SearchNearestColor(rgb, 1, &usedColors);
  if (free == 0) {
    MarkUsed(&usedColors, nearest);
    return nearest;
  }
  // A free entry that is not the colour already takes it.
  if (ColorDistance(SwapRedBlue(uint32_t(workbook_->GetColorPalette(free))), rgb) != 0)
    workbook_->SetColorPalette(free, int32_t(SwapRedBlue(rgb)));
  // The mark makes the next call with this array pass over the entry; without it another colour
  // could overwrite the one just set.
  MarkUsed(&usedColors, free);
  return free;
}

// ---- delimited text ----

void TVexiloImport::SaveAsText(const std::u16string& fileName, char16_t delimiter) {
  // No encoding name means UTF-8, here written without a byte-order mark.
  SaveAsText(fileName, delimiter, {}, false);
}

// The whole text is built in memory before the file is written, so an error while formatting a
// cell leaves an existing file untouched. The active file name changes only after the write has
// succeeded.
void TVexiloImport::SaveAsText(const std::u16string& fileName, char16_t delimiter, std::string_view encoding,
                               bool includeBom) {
  TMemoryStream text;
  SaveToStreamAsText(text, delimiter, encoding, includeBom);
  UVxlMessages::WriteWholeFile(fileName, text);
  activeFileName_ = fileName;
}

void TVexiloImport::SaveToStreamAsText(TStream& dataStream, char16_t delimiter) {
  SaveToStreamAsText(dataStream, delimiter, {}, false);
}

void TVexiloImport::SaveToStreamAsText(TStream& dataStream, char16_t delimiter, std::string_view encoding,
                                       bool includeBom) {
  // Comes before the mark is written, so that a closed workbook leaves the stream as it was.
  UExcelAdapter::TExcelFile& book = Open();
  // The temporary writer puts the mark at the current position and is gone before the cells are
  // written. SaveAsTextDelim opens its own writer with the mark turned off, so it appears only
  // once.
  if (includeBom) TTextWriter(dataStream, encoding).Flush();  // the byte-order mark alone
  UTextDelim::SaveAsTextDelim(dataStream, book, delimiter, encoding);
}

void TVexiloImport::LoadFromTextStream(TStream& dataStream, char16_t delimiter,
                                       const UTextDelim::TColumnKinds& columnKinds) {
  LoadFromTextStream(dataStream, delimiter, true, {}, columnKinds);
}

void TVexiloImport::LoadFromTextStream(TStream& dataStream, char16_t delimiter, bool detectBom,
                                       std::string_view encoding, const UTextDelim::TColumnKinds& columnKinds) {
  // Closes the workbook open before and starts one with three sheets, of which only the active one
  // receives the text. This also clears the active file name.
  NewFile(3);
  // Filling starts at row 1, column 1, so element 0 of columnKinds belongs to column 1. It runs
  // after NewFile has finished, outside the cleanup of OpenWith: an error while reading leaves the
  // new workbook open with the cells stored so far.
  UTextDelim::LoadFromTextDelim(dataStream, *workbook_, delimiter, detectBom, encoding, columnKinds, 1, 1);
}

void TVexiloImport::OpenText(const std::u16string& fileName, char16_t delimiter,
                             const UTextDelim::TColumnKinds& columnKinds) {
  // The search comes before NewFile: a file not found leaves the workbook open before as it was.
  const std::u16string path = UVxlMessages::SearchFileForOpen(CheckAdapter().BasePathToOpen(), fileName);
  // Reading the file whole at this point extends the same protection to a file that is found but
  // cannot be read.
  const std::unique_ptr<TMemoryStream> text = UVxlMessages::ReadWholeFile(path);
  LoadFromTextStream(*text, delimiter, columnKinds);
  // Set last, because the NewFile inside the load clears the name. It is the name as given, not
  // the path the search found.
  activeFileName_ = fileName;
}

}  // namespace Vexilo
