/*
 * Supplies the fallback behaviour of the workbook operations that TExcelFile declares without
 * making them pure. Each body hands straight over to RaiseAbstractError, which throws, so no
 * argument is read, no state changes and no result is produced. A virtual call lands here only
 * when the concrete workbook class has not overridden the operation; the operations declared with
 * "= 0" have no body here, because a concrete class must provide them itself. An optional
 * operation added to the class needs its fallback here too, or the program will not link.
 */
#include "XlsAdapter/legacy/ExcelAdapter.h"

#include "Core/base/VexiloException.h"

namespace Vexilo::UExcelAdapter {

// The one place where the error is built, so callers see the same exception type and text
// whichever operation was missing. The header declares this function [[noreturn]], which is what
// lets the value-returning bodies below end without a return statement. It must therefore leave by
// throwing: if it logged and came back instead, the behaviour would be undefined, and int32_t or
// string callers would not get a usable default.
void RaiseAbstractError() { throw EPlatformError(u"Abstract Error"); }

// Under the Itanium C++ ABI this is the class's key function, being its first virtual that is
// neither pure nor inline, so the virtual table is emitted with this source. Moving the body into
// the header would move that as well.
UVxlFormats::TVxlFormat TExcelFile::GetFormatList(int32_t) { RaiseAbstractError(); }
void TExcelFile::SetFormatList(int32_t, const UVxlFormats::TVxlFormat&) { RaiseAbstractError(); }
UVxlFormats::TVxlFont TExcelFile::GetFontList(int32_t) { RaiseAbstractError(); }
void TExcelFile::SetFontList(int32_t, const UVxlFormats::TVxlFont&) { RaiseAbstractError(); }
int32_t TExcelFile::AddFormat(const UVxlFormats::TVxlFormat&) { RaiseAbstractError(); }
int32_t TExcelFile::AddFont(const UVxlFormats::TVxlFont&) { RaiseAbstractError(); }
// Separate from the pure five-argument SetCellString: the extra TVxlFormat argument selects this
// one. An implementation that overrides just the five-argument form still raises here when a
// format is passed, and its own declaration hides this overload for calls made through the derived
// type.
void TExcelFile::SetCellString(int32_t, int32_t, const std::u16string&, const UVxlFormats::TVxlFormat&,
                               const std::u16string&, const std::u16string&) {
  RaiseAbstractError();
}
int32_t TExcelFile::GetRowFormat(int32_t) { RaiseAbstractError(); }
int32_t TExcelFile::GetColumnFormat(int32_t) { RaiseAbstractError(); }
int32_t TExcelFile::GetColorPalette(int32_t) { RaiseAbstractError(); }
// Colours travel with red in the low byte, the reverse of the ARGB used by FormatValue1904: pure
// red is 0x0000FF (255) here and pure blue is 0xFF0000 (16711680).
void TExcelFile::SetColorPalette(int32_t, int32_t) { RaiseAbstractError(); }
UVxlMessages::BooleanArray TExcelFile::GetUsedPaletteColors() { RaiseAbstractError(); }
// The throw comes before either reference parameter is written, so v and runs keep what the caller
// had in them. Code that catches the error must not take them for the cell's content.
void TExcelFile::GetCellValueX2(int32_t, int32_t, UVxlMessages::TXlsCellValue&, UVxlMessages::TRTFRunList&) {
  RaiseAbstractError();
}
void TExcelFile::AssignCellValueX2(int32_t, int32_t, const UVxlMessages::TXlsCellValue&,
                                   const UVxlMessages::TRTFRunList&) {
  RaiseAbstractError();
}
// Raising instead of answering false keeps "not supported" distinct from "the row has content";
// the other yes/no queries below behave the same way.
bool TExcelFile::IsEmptyRow(int32_t) { RaiseAbstractError(); }
void TExcelFile::SetRowFormat(int32_t, int32_t) { RaiseAbstractError(); }
void TExcelFile::SetColumnFormat(int32_t, int32_t) { RaiseAbstractError(); }
// Reading a cell's format index is mandatory for an implementation, since GetCellFormat is pure,
// while changing it is optional and ends here by default.
void TExcelFile::SetCellFormat(int32_t, int32_t, int32_t) { RaiseAbstractError(); }
void TExcelFile::InsertAndCopyRows(int32_t, int32_t, int32_t, int32_t, bool) { RaiseAbstractError(); }
void TExcelFile::InsertAndCopyCols(int32_t, int32_t, int32_t, int32_t, bool) { RaiseAbstractError(); }
// The second argument is a count, not a last row: DeleteRows(5, 3) means rows 5 to 7. The outline
// and autofit operations below take first and last positions instead.
void TExcelFile::DeleteRows(int32_t, int32_t) { RaiseAbstractError(); }
void TExcelFile::DeleteCols(int32_t, int32_t) { RaiseAbstractError(); }
int32_t TExcelFile::GetRowOutlineLevel(int32_t) { RaiseAbstractError(); }
void TExcelFile::SetRowOutlineLevel(int32_t, int32_t, int32_t) { RaiseAbstractError(); }
int32_t TExcelFile::GetColOutlineLevel(int32_t) { RaiseAbstractError(); }
void TExcelFile::SetColOutlineLevel(int32_t, int32_t, int32_t) { RaiseAbstractError(); }
void TExcelFile::AutofitRow(int32_t, int32_t, bool, bool, long double) { RaiseAbstractError(); }
void TExcelFile::AutofitCol(int32_t, int32_t, bool, long double) { RaiseAbstractError(); }
void TExcelFile::AutofitRowsOnWorkbook(bool, bool, long double) { RaiseAbstractError(); }
int32_t TExcelFile::GetExcelNameCount() { RaiseAbstractError(); }
// The record is passed by non-const reference, so an override is able to change the caller's copy;
// this fallback leaves it as it was.
void TExcelFile::AddRange(UVxlMessages::TXlsNamedRange&) { RaiseAbstractError(); }
void TExcelFile::MergeCells(int32_t, int32_t, int32_t, int32_t) { RaiseAbstractError(); }
void TExcelFile::UnMergeCells(int32_t, int32_t, int32_t, int32_t) { RaiseAbstractError(); }
int32_t TExcelFile::CellMergedListCount() { RaiseAbstractError(); }
UVxlMessages::TXlsCellRange TExcelFile::GetCellMergedBounds(int32_t, int32_t) { RaiseAbstractError(); }
// The list counts from 1, so a walk runs from 1 up to and including CellMergedListCount().
UVxlMessages::TXlsCellRange TExcelFile::GetCellMergedList(int32_t) { RaiseAbstractError(); }
void TExcelFile::InsertHPageBreak(int32_t) { RaiseAbstractError(); }
void TExcelFile::InsertVPageBreak(int32_t) { RaiseAbstractError(); }
void TExcelFile::DeleteHPageBreak(int32_t) { RaiseAbstractError(); }
void TExcelFile::DeleteVPageBreak(int32_t) { RaiseAbstractError(); }
bool TExcelFile::HasHPageBreak(int32_t) { RaiseAbstractError(); }
bool TExcelFile::HasVPageBreak(int32_t) { RaiseAbstractError(); }
bool TExcelFile::GetShowGridLines() { RaiseAbstractError(); }
void TExcelFile::SetShowGridLines(bool) { RaiseAbstractError(); }
bool TExcelFile::GetShowGridHeaders() { RaiseAbstractError(); }
void TExcelFile::SetShowGridHeaders(bool) { RaiseAbstractError(); }
int32_t TExcelFile::GetSheetZoom() { RaiseAbstractError(); }
void TExcelFile::SetSheetZoom(int32_t) { RaiseAbstractError(); }
void TExcelFile::FreezePanes(int32_t, int32_t) { RaiseAbstractError(); }
void TExcelFile::GetFrozenPanes(int32_t&, int32_t&) { RaiseAbstractError(); }
// The argument order differs from FreezePanes: there the row (vertical) comes first, here the x
// offset (horizontal) does. Both take two int32_t values, so the compiler will not notice a swap.
void TExcelFile::SplitWindow(int32_t, int32_t) { RaiseAbstractError(); }
void TExcelFile::GetSplitWindow(int32_t&, int32_t&) { RaiseAbstractError(); }
// Only the setter is optional; GetOptions1904Dates is pure. Excel's two date systems lie 1462 days
// apart, so a request that was silently ignored would shift dates written as serial numbers,
// whereas the error makes the refusal visible.
void TExcelFile::SetOptions1904Dates(bool) { RaiseAbstractError(); }
bool TExcelFile::GetOptionsR1C1() { RaiseAbstractError(); }
void TExcelFile::SetOptionsR1C1(bool) { RaiseAbstractError(); }
bool TExcelFile::GetOptionsSaveExternalLinkValues() { RaiseAbstractError(); }
void TExcelFile::SetOptionsSaveExternalLinkValues(bool) { RaiseAbstractError(); }
bool TExcelFile::GetOptionsPrecisionAsDisplayed() { RaiseAbstractError(); }
void TExcelFile::SetOptionsPrecisionAsDisplayed(bool) { RaiseAbstractError(); }
bool TExcelFile::GetOutlineSummaryRowsBelowDetail() { RaiseAbstractError(); }
void TExcelFile::SetOutlineSummaryRowsBelowDetail(bool) { RaiseAbstractError(); }
bool TExcelFile::GetOutlineSummaryColsRightOfDetail() { RaiseAbstractError(); }
void TExcelFile::SetOutlineSummaryColsRightOfDetail(bool) { RaiseAbstractError(); }
bool TExcelFile::GetOutlineAutomaticStyles() { RaiseAbstractError(); }
void TExcelFile::SetOutlineAutomaticStyles(bool) { RaiseAbstractError(); }
void TExcelFile::SetAutoFilter(int32_t, int32_t, int32_t) { RaiseAbstractError(); }
void TExcelFile::RemoveAutoFilter() { RaiseAbstractError(); }
bool TExcelFile::HasAutoFilter() { RaiseAbstractError(); }
// Overriding the overload without arguments does not cover this one; a class that serves both
// questions has to override both.
bool TExcelFile::HasAutoFilter(int32_t, int32_t) { RaiseAbstractError(); }
UVxlMessages::TXlsCellRange TExcelFile::GetAutoFilterRange() { RaiseAbstractError(); }
std::u16string TExcelFile::GetPageHeader() { RaiseAbstractError(); }
void TExcelFile::SetPageHeader(const std::u16string&) { RaiseAbstractError(); }
std::u16string TExcelFile::GetPageFooter() { RaiseAbstractError(); }
void TExcelFile::SetPageFooter(const std::u16string&) { RaiseAbstractError(); }
bool TExcelFile::GetPrintGridLines() { RaiseAbstractError(); }
void TExcelFile::SetPrintGridLines(bool) { RaiseAbstractError(); }
UVxlMessages::TXlsMargins TExcelFile::GetMargins() { RaiseAbstractError(); }
void TExcelFile::SetMargins(const UVxlMessages::TXlsMargins&) { RaiseAbstractError(); }
uint16_t TExcelFile::GetPrintNumberOfHorizontalPages() { RaiseAbstractError(); }
void TExcelFile::SetPrintNumberOfHorizontalPages(uint16_t) { RaiseAbstractError(); }
uint16_t TExcelFile::GetPrintNumberOfVerticalPages() { RaiseAbstractError(); }
void TExcelFile::SetPrintNumberOfVerticalPages(uint16_t) { RaiseAbstractError(); }
int32_t TExcelFile::GetPrintScale() { RaiseAbstractError(); }
void TExcelFile::SetPrintScale(int32_t) { RaiseAbstractError(); }
uint8_t TExcelFile::GetPrintOptions() { RaiseAbstractError(); }
void TExcelFile::SetPrintOptions(uint8_t) { RaiseAbstractError(); }
bool TExcelFile::GetPrintToFit() { RaiseAbstractError(); }
void TExcelFile::SetPrintToFit(bool) { RaiseAbstractError(); }
bool TExcelFile::GetPrintHCentered() { RaiseAbstractError(); }
void TExcelFile::SetPrintHCentered(bool) { RaiseAbstractError(); }
bool TExcelFile::GetPrintVCentered() { RaiseAbstractError(); }
void TExcelFile::SetPrintVCentered(bool) { RaiseAbstractError(); }
int32_t TExcelFile::GetPrintCopies() { RaiseAbstractError(); }
void TExcelFile::SetPrintCopies(int32_t) { RaiseAbstractError(); }
UVxlMessages::TPrinterDriverSettings TExcelFile::GetPrinterDriverSettings() { RaiseAbstractError(); }
void TExcelFile::SetPrinterDriverSettings(const UVxlMessages::TPrinterDriverSettings&) { RaiseAbstractError(); }
int32_t TExcelFile::GetPrintPaperSize() { RaiseAbstractError(); }
void TExcelFile::SetPrintPaperSize(int32_t) { RaiseAbstractError(); }
int32_t TExcelFile::GetPrintXResolution() { RaiseAbstractError(); }
void TExcelFile::SetPrintXResolution(int32_t) { RaiseAbstractError(); }
int32_t TExcelFile::GetPrintYResolution() { RaiseAbstractError(); }
void TExcelFile::SetPrintYResolution(int32_t) { RaiseAbstractError(); }
int32_t TExcelFile::HyperLinkCount() { RaiseAbstractError(); }
// Indexes start at 1, so with three links the valid ones are 1, 2 and 3, unlike the comment
// positions below, which start at 0.
UVxlMessages::THyperLink TExcelFile::GetHyperLink(int32_t) { RaiseAbstractError(); }
void TExcelFile::SetHyperLink(int32_t, const UVxlMessages::THyperLink&) { RaiseAbstractError(); }
UVxlMessages::TXlsCellRange TExcelFile::GetHyperLinkCellRange(int32_t) { RaiseAbstractError(); }
void TExcelFile::SetHyperLinkCellRange(int32_t, const UVxlMessages::TXlsCellRange&) { RaiseAbstractError(); }
void TExcelFile::AddHyperLink(const UVxlMessages::TXlsCellRange&, const UVxlMessages::THyperLink&) {
  RaiseAbstractError();
}
void TExcelFile::DeleteHyperLink(int32_t) { RaiseAbstractError(); }
void TExcelFile::CopyToClipboard() { RaiseAbstractError(); }
void TExcelFile::CopyToClipboard(const UVxlMessages::TXlsCellRange&) { RaiseAbstractError(); }
void TExcelFile::PasteFromClipboard(int32_t, int32_t) { RaiseAbstractError(); }
int32_t TExcelFile::GetCommentsCount(int32_t) { RaiseAbstractError(); }
// pos is a place among the row's comments, not a column: with comments in columns 2 and 7, pos 1
// is the one in column 7, and GetCommentColumn translates it back.
std::u16string TExcelFile::GetComments(int32_t, int32_t) { RaiseAbstractError(); }
int32_t TExcelFile::GetCommentColumn(int32_t, int32_t) { RaiseAbstractError(); }
void TExcelFile::AssignComment(int32_t, int32_t, const std::u16string&) { RaiseAbstractError(); }
void TExcelFile::SetCellComment(int32_t, int32_t, const std::u16string&, const UVxlMessages::TImageProperties&) {
  RaiseAbstractError();
}
std::u16string TExcelFile::GetCellComment(int32_t, int32_t) { RaiseAbstractError(); }
int32_t TExcelFile::GetPicturesCount(int32_t) { RaiseAbstractError(); }
std::u16string TExcelFile::GetPictureName(int32_t, int32_t) { RaiseAbstractError(); }
void TExcelFile::AssignPicture(int32_t, int32_t, const UVxlMessages::ByteArray&, UVxlMessages::TXlsImgTypes) {
  RaiseAbstractError();
}
void TExcelFile::AssignPicture(int32_t, int32_t, const UVxlMessages::ByteArray&, UVxlMessages::TXlsImgTypes,
                               const UVxlMessages::TImageProperties&, UVxlMessages::TVxlAnchorType) {
  RaiseAbstractError();
}
void TExcelFile::AssignPictureProperties(int32_t, int32_t, const UVxlMessages::TImageProperties&,
                                         UVxlMessages::TVxlAnchorType) {
  RaiseAbstractError();
}
// Nothing is written to the stream, and the picture type and anchor stay as the caller set them.
void TExcelFile::GetPicture(int32_t, int32_t, TStream*, UVxlMessages::TXlsImgTypes&, UVxlMessages::TClientAnchor&) {
  RaiseAbstractError();
}
// Takes the workbook's 1-based picture number, not the row and position pair used by AssignPicture
// and GetPicture, so the two kinds of index must not be mixed.
void TExcelFile::DeleteImage(int32_t) { RaiseAbstractError(); }
void TExcelFile::ClearImage(int32_t) { RaiseAbstractError(); }
void TExcelFile::AddImage(const UVxlMessages::ByteArray&, UVxlMessages::TXlsImgTypes,
                          const UVxlMessages::TImageProperties&, UVxlMessages::TVxlAnchorType) {
  RaiseAbstractError();
}
// Access to pictures by row relies on the index this step builds for the active sheet, so it has
// to run before such access. In a class that does not override it, the sequence already stops
// here.
void TExcelFile::BeginSheet() { RaiseAbstractError(); }
std::u16string TExcelFile::GetRangeName(int32_t) { RaiseAbstractError(); }
int32_t TExcelFile::GetRangeR1(int32_t) { RaiseAbstractError(); }
int32_t TExcelFile::GetRangeR2(int32_t) { RaiseAbstractError(); }
int32_t TExcelFile::GetRangeC1(int32_t) { RaiseAbstractError(); }
int32_t TExcelFile::GetRangeC2(int32_t) { RaiseAbstractError(); }
// Bounds are set one at a time, so a range may be inconsistent between calls: moving rows 2..4 to
// 10..12 gives 10..4 until SetRangeR2 follows.
void TExcelFile::SetRangeR1(int32_t, int32_t) { RaiseAbstractError(); }
void TExcelFile::SetRangeR2(int32_t, int32_t) { RaiseAbstractError(); }
void TExcelFile::SetRangeC1(int32_t, int32_t) { RaiseAbstractError(); }
void TExcelFile::SetRangeC2(int32_t, int32_t) { RaiseAbstractError(); }
int32_t TExcelFile::GetRangeSheet(int32_t) { RaiseAbstractError(); }
// Has to precede the offset-based cell operations, which count columns from the first column of
// these bounds: with bounds starting at column 3, offset 2 is column 5.
void TExcelFile::SetBounds(int32_t) { RaiseAbstractError(); }
int32_t TExcelFile::CellCount(int32_t) { RaiseAbstractError(); }
void TExcelFile::GetCellDataX2(int32_t, int32_t, UVxlMessages::TXlsCellValue&, UVxlMessages::TRTFRunList&) {
  RaiseAbstractError();
}
void TExcelFile::AssignCellDataX2(int32_t, int32_t, const UVxlMessages::TXlsCellValue&,
                                  const UVxlMessages::TRTFRunList&) {
  RaiseAbstractError();
}
// This step and those down to EndSheet raise too, rather than doing nothing. An implementation
// that needs no work for one of them must still override it with an empty body, or a caller that
// goes through the full sequence gets the error.
void TExcelFile::RefreshPivotTables() { RaiseAbstractError(); }
void TExcelFile::RefreshChartRanges(const std::u16string&) { RaiseAbstractError(); }
void TExcelFile::ParseComments() { RaiseAbstractError(); }
void TExcelFile::PrepareBlockData(int32_t, int32_t, int32_t, int32_t) { RaiseAbstractError(); }
void TExcelFile::PasteBlockData() { RaiseAbstractError(); }
void TExcelFile::EndSheet(int32_t) { RaiseAbstractError(); }

}  // namespace Vexilo::UExcelAdapter
