// The data validations and the hyperlinks of the active sheet, numbered from 1. A hyperlink's block
// is widened to the merged blocks at its corners, so that a link on one cell of a merged block
// covers the whole block.

#include "Core/errors/CoreErrors.h"
#include "Core/formula/FormulaTextWriter.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/DataValidation.h"
#include "XlsAdapter/sheets/HLinkList.h"
#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

namespace {

// VxlErr 5 (6 for an empty list) unless 1 <= index <= count.
void CheckIndex(int32_t index, int32_t count, VxlParam parameter) { CheckParameterRange(index, 1, count, parameter); }

}  // namespace

// The options hold plain pointers to this object and to the active sheet's cells, so they are
// built afresh for each read and must not be kept across a change of active sheet or past the life
// of either.
TFormulaTextOptions TXlsFile::ActiveSheetTextOptions() const {
  TFormulaTextOptions options;
  options.WithoutEquals = true;
  options.Globals = this;
  options.Cells = &ActiveSheet().Cells.TextCells();
  return options;
}

int32_t TXlsFile::GetDataValidationCount() const { return ActiveSheet().DataValidations.Count(); }

void TXlsFile::ClearDataValidation() { ActiveSheet().DataValidations.Clear(); }

void TXlsFile::ClearDataValidationInRange(const TXlsCellRange& range) {
  // The caller's range counts from 1 while the sheet's lists count from 0, so every range from
  // outside passes through NormalizedZeroBased before it reaches them.
  ActiveSheet().DataValidations.ClearRange(NormalizedZeroBased(range), true);
}

void TXlsFile::AddDataValidation(const TXlsCellRange& range, const TDataValidationInfo& info) {
  TSheet& sheet = ActiveSheet();
  sheet.DataValidations.SetValidation(NormalizedZeroBased(range), info, this, -1, -1, false, false);
}

// The cell is checked before the lookup because the list takes it as given, less one: row 5,
// column 2 is looked up as 4, 1. The info starts out default-constructed, and range is handed on
// for the list to fill.
TDataValidationInfo TXlsFile::GetDataValidation(int32_t row, int32_t col, TXlsCellRange& range) const {
  CheckOpen();
  CheckRow(row);
  CheckCol(col);
  TDataValidationInfo info;
  ActiveSheet().DataValidations.GetValidationAt(row - 1, col - 1, ActiveSheetTextOptions(), false, info, range);
  return info;
}

TDataValidationInfo TXlsFile::GetDataValidationInfo(int32_t index) const {
  // This check must come before the subscript. With three validations, index 3 reads entry 2,
  // while 0 and 4 raise; with none, no index passes.
  CheckIndex(index, GetDataValidationCount(), VxlParam::DataValidationIndex);
  TDataValidationInfo info;
  ActiveSheet().DataValidations[index - 1].GetInfo(ActiveSheetTextOptions(), false, info);
  return info;
}

std::vector<TXlsCellRange> TXlsFile::GetDataValidationRanges(int32_t index) const {
  CheckIndex(index, GetDataValidationCount(), VxlParam::DataValidationIndex);
  return ActiveSheet().DataValidations[index - 1].GetRanges(true);
}

// Hyperlinks.

TXlsCellRange TXlsFile::WidenedToMergedCells(const TXlsCellRange& range) const {
  // The range comes in counted from 1 and the result goes out counted from 0, ready for a
  // hyperlink record, so it must not be normalized again. Only the top-left and bottom-right
  // corners are looked up. With B2:C3 merged, a link on B2 alone gives rows 1 to 2 and columns 1
  // to 2.
  const TSheet& sheet = ActiveSheet();
  const TXlsCellRange block = NormalizedZeroBased(range);
  TXlsCellRange first, last;
  sheet.CellMergedBounds(block.Top, block.Left, first);
  last = first;
  // A single cell has one corner, so the first lookup already serves for both.
  if (block.Bottom != block.Top || block.Right != block.Left) sheet.CellMergedBounds(block.Bottom, block.Right, last);
  // Either corner's merged block can reach beyond the other's, so each side takes the outermost of
  // the two. For B3:C3 with C1:C3 merged, the first block starts at row 2 and the last at row 0,
  // which makes the top 0.
  return TXlsCellRange::Create(std::min(first.Top, last.Top), std::min(first.Left, last.Left),
                               std::max(first.Bottom, last.Bottom), std::max(first.Right, last.Right));
}

int32_t TXlsFile::GetHyperLinkCount() const { return ActiveSheet().Hyperlinks.Count(); }

THyperLink TXlsFile::GetHyperLink(int32_t index) const {
  CheckIndex(index, GetHyperLinkCount(), VxlParam::HyperLinkIndex);
  THyperLink link;
  ActiveSheet().Hyperlinks[index - 1].GetProperties(link);
  return link;
}

void TXlsFile::SetHyperLink(int32_t index, const THyperLink& link) {
  CheckIndex(index, GetHyperLinkCount(), VxlParam::HyperLinkIndex);
  ActiveSheet().Hyperlinks[index - 1].SetProperties(link);
}

TXlsCellRange TXlsFile::GetHyperLinkCellRange(int32_t index) const {
  CheckIndex(index, GetHyperLinkCount(), VxlParam::HyperLinkIndex);
  const TXlsCellRange block = ActiveSheet().Hyperlinks[index - 1].GetCellRange();
  // This reports the stored block, which can be larger than the one the caller set, because
  // setting it widens it to merged cells.
  return TXlsCellRange::Create(block.Top + 1, block.Left + 1, block.Bottom + 1, block.Right + 1);
}

void TXlsFile::SetHyperLinkCellRange(int32_t index, const TXlsCellRange& range) {
  CheckIndex(index, GetHyperLinkCount(), VxlParam::HyperLinkIndex);
  ActiveSheet().Hyperlinks[index - 1].SetCellRange(WidenedToMergedCells(range));
}

int32_t TXlsFile::AddHyperLink(const TXlsCellRange& range, const THyperLink& link) {
  // There is no index to check here, so the open workbook is checked directly before the active
  // sheet is used.
  CheckOpen();
  return ActiveSheet().Hyperlinks.Add(THLinkRecord::CreateForRange(WidenedToMergedCells(range), link));
}

void TXlsFile::DeleteHyperLink(int32_t index) {
  CheckIndex(index, GetHyperLinkCount(), VxlParam::HyperLinkIndex);
  ActiveSheet().Hyperlinks.Delete(index - 1);
}

}  // namespace Vexilo
