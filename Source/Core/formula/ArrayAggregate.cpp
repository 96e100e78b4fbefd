/*
 * Builds one array value out of a block of cells or out of the two operands of a union.
 * AggregateRange reads the cells through the workbook into a new array, while CombineValues
 * chooses a way to join from the operands' shapes and leaves the copying to the small helpers.
 * Ranges and shapes that cannot be handled come back as an error code in the result; a bad
 * placement throws instead.
 */
#include "Core/formula/ArrayAggregate.h"

#include "Core/base/VexiloException.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/RangeHelpers.h"
#include "Core/formula/RecalcStack.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/workbook/EvaluationWorkbook.h"

namespace Vexilo {

namespace {

int32_t Rows(const TFormulaValueArray2& a) { return FormulaArrayLength(a, 0); }
int32_t Cols(const TFormulaValueArray2& a) { return FormulaArrayLength(a, 1); }

// A position past the end of a row, or past the last row, reads as one shared empty value, so rows
// of uneven length can be copied as a rectangle. The row and column must not be negative.
const TSingleFormulaValue& At(const TFormulaValueArray2& a, int32_t row, int32_t col) {
  static const TSingleFormulaValue empty;
  if (row >= int32_t(a.size()) || col >= int32_t(a[row].size())) return empty;
  return a[row][col];
}

// The right array turned on its side.
TFormulaArrayPtr Transposed(const TFormulaValueArray2& a) {
  TFormulaArrayPtr t = CreateFormulaArray(Cols(a), Rows(a));
  for (int32_t r = 0; r < Rows(a); ++r) {
    for (int32_t c = 0; c < Cols(a); ++c) (*t)[c][r] = At(a, r, c);
  }
  return t;
}

// The height comes from the left array, so callers pass arrays with equal row counts; surplus rows
// on the right would be dropped.
TFormulaArrayPtr SideBySide(const TFormulaValueArray2& left, const TFormulaValueArray2& right) {
  TFormulaArrayPtr joined = CreateFormulaArray(Rows(left), Cols(left) + Cols(right));
  for (int32_t r = 0; r < Rows(left); ++r) {
    for (int32_t c = 0; c < Cols(left); ++c) (*joined)[r][c] = At(left, r, c);
    for (int32_t c = 0; c < Cols(right); ++c) (*joined)[r][Cols(left) + c] = At(right, r, c);
  }
  return joined;
}

// The width comes from the top array, so both need the same number of columns.
TFormulaArrayPtr Stacked(const TFormulaValueArray2& top, const TFormulaValueArray2& bottom) {
  TFormulaArrayPtr joined = CreateFormulaArray(Rows(top) + Rows(bottom), Cols(top));
  for (int32_t c = 0; c < Cols(top); ++c) {
    for (int32_t r = 0; r < Rows(top); ++r) (*joined)[r][c] = At(top, r, c);
    for (int32_t r = 0; r < Rows(bottom); ++r) (*joined)[Rows(top) + r][c] = At(bottom, r, c);
  }
  return joined;
}

}  // namespace

TArrayAggregate& ArrayAggregate() {
  static TArrayAggregate instance;
  return instance;
}

TFormulaArrayPtr StackFormulaArrays(const TFormulaValueArray2& array, const TSingleFormulaValue& value,
                                    int32_t placement) {
  if (placement != 0 && placement != 1) throw EAssertionFailed(u"Assertion failure");
  const int32_t rows = Rows(array);
  const int32_t cols = Cols(array);
  // A 1x1 array counts as a column and grows to 2x1. Anything wider is taken as a single row, of
  // which only row 0 is read. With a 1x3 array and placement 1, the elements move to columns 1 to
  // 3 and the value takes column 0.
  const bool column = cols == 1;
  TFormulaArrayPtr joined = column ? CreateFormulaArray(rows + 1, 1) : CreateFormulaArray(1, cols + 1);
  const int32_t count = column ? rows : cols;
  const int32_t shift = placement == 1 ? 1 : 0;
  for (int32_t i = 0; i < count; ++i) {
    const TSingleFormulaValue& element = column ? At(array, i, 0) : At(array, 0, i);
    (column ? (*joined)[i + shift][0] : (*joined)[0][i + shift]) = element;
  }
  (column ? (*joined)[placement == 1 ? 0 : rows][0] : (*joined)[0][placement == 1 ? 0 : cols]) = value;
  return joined;
}

void TArrayAggregate::AggregateRange(TWorkbookInfo& info, const TCellBlock& block, TCalcState& calcState,
                                     uint8_t options, TFormulaValue& result) {
  if (block.FirstSheet != block.LastSheet) {
    result.SetError(15);
    return;
  }
  // A single cell skips the array and the checks below: the result is whatever the cell read
  // gives.
  if (block.FirstRow == block.LastRow && block.FirstCol == block.LastCol) {
    ReadCellFormulaValue(info, block.FirstSheet, block.FirstRow, block.FirstCol, calcState, options, false, result);
    return;
  }
  const auto [firstSheet, lastSheet, firstRow, firstCol, lastRow, lastCol] = block.Ordered();
  // Widened before the subtraction because a whole sheet of 1,048,576 by 16,384 cells overflows 32
  // bits when multiplied. Once the limit has passed, each side is at most 4,194,304 and fits
  // int32_t again.
  const int64_t rows = int64_t(lastRow) - firstRow + 1;
  const int64_t cols = int64_t(lastCol) - firstCol + 1;
  // A range such as A:XFD would ask for billions of elements: too big for any array formula.
  if (rows * cols > kMaxArrayCells || info.Workbook == nullptr) {
    result.SetError(info.Workbook == nullptr ? 23 : 36);
    return;
  }
  TFormulaArrayPtr array = CreateFormulaArray(int32_t(rows), int32_t(cols));
  IEvaluationWorkbook& workbook = *info.Workbook;
  const int32_t usedRows = workbook.GetRowCountOnSheet(firstSheet);
  TFormulaValue cell;
  // Only the stored cells of each row are read, from the right, down to the last used row.
  for (int32_t row = firstRow; row <= lastRow && row <= usedRows; ++row) {
    // Stopping here still hands over the array, with the remaining rows as they were created.
    if (calcState.Recalc != nullptr && calcState.Recalc->Abandoned()) break;
    for (int32_t index = workbook.GetIndexFromColOnSheet(firstSheet, row, lastCol); index >= 1; --index) {
      const int32_t col = workbook.GetColFromIndexOnSheet(firstSheet, row, index);
      if (col == 0 || col > lastCol) continue;
      // Columns fall as the index falls, so the first one left of the range ends the row.
      if (col < firstCol) break;
      ReadCellFormulaValue(info, firstSheet, row, col, calcState, options, true, cell);
      (*array)[row - firstRow][col - firstCol] = cell.ToSingle();
    }
  }
  result.SetArray(std::move(array));
}

void TArrayAggregate::CombineValues(const TFormulaValue& first, const TFormulaValue& second, TFormulaValue& result) {
  // The operands arrive in reverse, and everything below works in reading order.
  const TFormulaValue& left = second;
  const TFormulaValue& right = first;
  const bool leftScalar = left.IsScalar();
  const bool rightScalar = right.IsScalar();
  if (leftScalar && rightScalar) {
    TFormulaArrayPtr pair = CreateFormulaArray(2, 1);
    (*pair)[0][0] = left.ToSingle();
    (*pair)[1][0] = right.ToSingle();
    result.SetArray(std::move(pair));
    return;
  }
  if (leftScalar || rightScalar) {
    const TFormulaArrayPtr array = (leftScalar ? right : left).ToArray();
    // Only a single row or column can take one more element, since stacking would ignore the other
    // rows.
    if (Cols(*array) != 1 && Rows(*array) != 1) {
      result.SetError(15);
      return;
    }
    result.SetArray(StackFormulaArrays(*array, (leftScalar ? left : right).ToSingle(), leftScalar ? 1 : 0));
    return;
  }
  const TFormulaArrayPtr l = left.ToArray();
  const TFormulaArrayPtr r = right.ToArray();
  // Equal heights are tested first, so two 2x2 arrays become 2x4 and not 4x2.
  if (Rows(*l) == Rows(*r)) {
    result.SetArray(SideBySide(*l, *r));
  } else if (Cols(*l) == Cols(*r)) {
    result.SetArray(Stacked(*l, *r));
  } else if (Cols(*l) == Rows(*r)) {
    // For example, a 3x2 left and a 2x5 right, turned to 5x2, give 8x2.
    result.SetArray(Stacked(*l, *Transposed(*r)));
  } else if (Rows(*l) == Cols(*r)) {
    // For example, a 2x3 left and a 4x2 right, turned to 2x4, give 2x7.
    result.SetArray(SideBySide(*l, *Transposed(*r)));
  } else {
    result.SetError(15);
  }
}

}  // namespace Vexilo
