#pragma once
// What the folds over references share: one stored cell as they see it, and the walk over the stored
// cells of one row. A row is walked by index (IEvaluationWorkbook::GetIndexFromColOnSheet and
// GetColFromIndexOnSheet; right to left by ForEachStoredCellInRow beside the workbook interface), so
// the cells that are not stored cost nothing.

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "Core/cells/SingleFormulaValue.h"
#include "Core/cells/CellValue.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/RangeHelpers.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/workbook/EvaluationWorkbook.h"

namespace Vexilo {

struct TCellValue;
class TFormulaValue;

// One cell as the folds see it: a formula cell is its cached result, a date-time its serial. A text
// points into the cell value it was read from, which must outlive it.
struct TVisitedValue {
  TFormulaValueKind Kind = TFormulaValueKind::Empty;
  double Number = 0;
  const std::u16string* Text = nullptr;

  bool IsEmpty() const { return Kind == TFormulaValueKind::Empty; }
  bool IsNumber() const { return Kind == TFormulaValueKind::Number; }
  bool IsText() const { return Kind == TFormulaValueKind::StringValue; }
  bool IsEmptyText() const { return IsText() && Text->empty(); }
  TFormulaValue ToFormulaValue() const;
};

// Date-times, texts and formula results, as ClassifyCell sees them.
TVisitedValue ClassifyDateTextOrFormula(const TCellValue& cell, bool dates1904);

// Inline for the kinds a fold meets cell by cell.
inline TVisitedValue ClassifyCell(const TCellValue& cell, bool dates1904) {
  switch (cell.Kind) {
    case TCellValueKind::Empty: return {};
    case TCellValueKind::Number: return {TFormulaValueKind::Number, cell.Number};
    case TCellValueKind::Boolean: return {TFormulaValueKind::Boolean, cell.Number};
    case TCellValueKind::Error: return {TFormulaValueKind::Error, cell.Number};
    default: return ClassifyDateTextOrFormula(cell, dates1904);
  }
}

// A callable as the visitor of IEvaluationWorkbook::ReadStoredCellsInRow.
template <class TVisit>
class TStoredCellVisitor final : public IStoredCellVisitor {
 public:
  explicit TStoredCellVisitor(TVisit& visit) : visit_(visit) {}
  bool VisitStoredCell(int32_t col) override { return visit_(col); }

 private:
  TVisit& visit_;
};

// The same walk left to right, for searches that want the first cell in reading order.
template <class TVisit>
bool ForEachStoredCellInRowLeftToRight(const IEvaluationWorkbook& book, int32_t sheet, int32_t row, int32_t firstCol,
                                       int32_t lastCol, TVisit&& visit) {
  const int32_t last = book.GetIndexFromColOnSheet(sheet, row, lastCol);
  for (int32_t index = std::max(book.GetIndexFromColOnSheet(sheet, row, firstCol), 1); index <= last; ++index) {
    const int32_t col = book.GetColFromIndexOnSheet(sheet, row, index);
    if (col == 0 || col < firstCol) continue;
    if (col > lastCol) break;
    if (!visit(col)) return false;
  }
  return true;
}

// The ordered block between two corners given bound by bound.
inline TCellBlock Normalized(int32_t firstSheet, int32_t lastSheet, int32_t firstRow, int32_t firstCol,
                             int32_t lastRow, int32_t lastCol) {
  return TCellBlock{.FirstSheet = firstSheet,
                    .LastSheet = lastSheet,
                    .FirstRow = firstRow,
                    .FirstCol = firstCol,
                    .LastRow = lastRow,
                    .LastCol = lastCol}
      .Ordered();
}

// Visits the stored cells of the block: sheets in order, rows from the top up to the sheet's last
// used row, each row's cells from right to left by index, so cells that are not stored cost nothing.
// visit(sheet, row, col, value) answers false to end the walk; endAfterRow() is asked after each row
// and ends the walk when true. Error cells are passed over (not visited) when the calculation
// ignores errors. Answers the number of stored cells reached. An evaluation that has to be repeated
// (a cell it read is calculated first) ends the walk at once: nothing it folds is kept.
template <class TVisit, class TEndAfterRow>
int64_t WalkStoredCellsByRow(TWorkbookInfo& info, const TCellBlock& block, TCalcState& calcState, uint8_t options,
                             TVisit&& visit, TEndAfterRow&& endAfterRow) {
  IEvaluationWorkbook* book = info.Workbook;
  if (book == nullptr) return 0;
  const bool dates1904 = book->GetOptions1904Dates();
  TCellValue cell;
  int64_t reached = 0;
  for (int32_t sheet = block.FirstSheet; sheet <= block.LastSheet; ++sheet) {
    const int32_t rowCount = book->GetRowCountOnSheet(sheet);
    const bool skipHidden = calcState.SkipHiddenRows;
    // A filter hides rows only in its own range: a row hidden outside it is hidden by hand. A
    // table's own filter hides rows as the sheet's does, inside the table.
    int32_t filterFirst = 0, filterLast = -1;
    const bool skipSheetFiltered =
        !skipHidden && calcState.SkipFilteredRows && book->GetAutoFilterCriteriaRows(sheet, filterFirst, filterLast);
    const bool skipTableFiltered = !skipHidden && calcState.SkipFilteredRows && book->HasTableFilterOnSheet(sheet);
    for (int32_t row = block.FirstRow; row <= block.LastRow && row <= rowCount; ++row) {
      if (skipHidden && book->GetRowHiddenOnSheet(sheet, row)) continue;
      if (skipSheetFiltered && row >= filterFirst && row <= filterLast && book->GetRowHiddenOnSheet(sheet, row))
        continue;
      if (skipTableFiltered && book->RowFilteredByTable(sheet, row)) continue;
      auto visitCell = [&](int32_t col) {
        ++reached;
        const TVisitedValue value = ClassifyCell(cell, dates1904);
        if (value.Kind == TFormulaValueKind::Error && calcState.IgnoreErrors) return true;
        return visit(sheet, row, col, value);
      };
      TStoredCellVisitor<decltype(visitCell)> visitor(visitCell);
      if (!book->ReadStoredCellsInRow(sheet, row, block.FirstCol, block.LastCol, cell, options, calcState, visitor))
        return reached;
      if (endAfterRow()) return reached;
    }
  }
  return reached;
}

// The walk with visit(row, col, value), to the end of the block.
template <class TVisit>
int64_t WalkStoredCellsAt(TWorkbookInfo& info, const TCellBlock& block, TCalcState& calcState, uint8_t options,
                          TVisit&& visit) {
  return WalkStoredCellsByRow(
      info, block, calcState, options,
      [&](int32_t, int32_t row, int32_t col, const TVisitedValue& value) { return visit(row, col, value); },
      [] { return false; });
}

// The walk with visit(value) alone.
template <class TVisit>
int64_t WalkStoredCells(TWorkbookInfo& info, const TCellBlock& block, TCalcState& calcState, uint8_t options,
                        TVisit&& visit) {
  return WalkStoredCellsAt(info, block, calcState, options,
                           [&](int32_t, int32_t, const TVisitedValue& value) { return visit(value); });
}

// A fold that an error ends: answers the first error of the block in reading order (sheets in order,
// rows from the top, each row left to right), kNoError when there is none, and hands fold every other
// value met before it. As a row is walked right to left, the cells left of an error are still read
// for an earlier one, and the walk ends with that row. fold may answer false to end the walk.
// rowEnd() is called after each row walked.
template <class TFold, class TRowEnd>
int32_t FoldRowsUntilFirstError(TWorkbookInfo& info, const TCellBlock& block, TCalcState& calcState, uint8_t options,
                                TFold&& fold, TRowEnd&& rowEnd) {
  int32_t error = kNoError;
  WalkStoredCellsByRow(
      info, block, calcState, options,
      [&](int32_t, int32_t, int32_t, const TVisitedValue& value) {
        if (value.Kind == TFormulaValueKind::Error) return error = int32_t(value.Number), true;
        if (error != kNoError) return true;
        if constexpr (std::is_same_v<decltype(fold(value)), bool>) return fold(value);
        else return fold(value), true;
      },
      [&] {
        rowEnd();
        return error != kNoError;
      });
  return error;
}

template <class TFold>
int32_t FoldUntilFirstError(TWorkbookInfo& info, const TCellBlock& block, TCalcState& calcState, uint8_t options,
                            TFold&& fold) {
  return FoldRowsUntilFirstError(info, block, calcState, options, std::forward<TFold>(fold), [] {});
}

}  // namespace Vexilo
