#include "Core/functions/ReferenceFunctions.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "Core/cells/CellAddress.h"
#include "Core/cells/ReferenceText.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/ArgumentReaders.h"
#include "Core/formula/BaseAggregate.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/ErrAggregate.h"
#include "Core/formula/TableReferences.h"
#include "Core/formula/tokens/KeptTextToken.h"
#include "Core/formula/tokens/NameToken.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/RangeHelpers.h"
#include "Core/formula/tokens/RefOperatorTokens.h"
#include "Core/formula/tokens/RefToken.h"
#include "Core/formula/tokens/TableRefToken.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/workbook/EvaluationWorkbook.h"

namespace Vexilo {

namespace {

// The formula cell's own row and column (1-based).
int32_t FormulaRow(const TWorkbookInfo& info) { return info.Row + 1 + info.RowOffset; }
int32_t FormulaCol(const TWorkbookInfo& info) { return info.Col + 1 + info.ColOffset; }

// count consecutive numbers from start as one column (down) or one row.
TFormulaArrayPtr NumberLine(int32_t start, int32_t count, bool down) {
  TFormulaArrayPtr line = CreateBroadcastArray(down ? count : 1, down ? 1 : count);
  for (int32_t i = 0; i < count; ++i) {
    (*line)[size_t(down ? i : 0)][size_t(down ? 0 : i)] = TSingleFormulaValue::CreateNumber(double(start) + i);
  }
  return line;
}

void SetArrayOrElement(TFormulaArrayPtr array, TFormulaValue& result) {
  UnwrapOneByOneArray(TFormulaValue::FromArray(std::move(array)), result);
}

// The cells of a block on one sheet as an array, transposed when asked; #N/A when the
// recalculation is stopped meanwhile. Rows below the last used one are empty and not read.
void ReadBlock(const TSheetRange& range, bool transpose, TCalcState& calcState, uint8_t options,
               TFormulaValue& result) {
  const auto& [workbook, sheet, firstRow, firstCol, lastRow, lastCol] = range;
  IEvaluationWorkbook& book = *workbook;
  const int32_t rows = lastRow - firstRow + 1, cols = lastCol - firstCol + 1;
  TFormulaArrayPtr block = CreateBroadcastArray(transpose ? cols : rows, transpose ? rows : cols);
  const int32_t usedLastRow = std::min(lastRow, book.GetRowCountOnSheet(sheet));
  TFormulaValue value;
  for (int32_t r = firstRow; r <= usedLastRow; ++r) {
    for (int32_t c = firstCol; c <= lastCol; ++c) {
      ReadWorkbookCell(book, sheet, r, c, calcState, options, value);
      if (calcState.Aborted) return result.SetError(kErrorNA);
      const size_t i = size_t(r - firstRow), j = size_t(c - firstCol);
      (transpose ? (*block)[j][i] : (*block)[i][j]) = value.ToSingle();
    }
  }
  SetArrayOrElement(std::move(block), result);
}

// Folds the block between two corners of one workbook through the caller's aggregate, evaluated
// as if the formula stood in that workbook.
void FoldRange(const TWorkbookInfo& info, TBaseAggregate& aggregate, const TAddress& first, const TAddress& last,
               TCalcState& calcState, uint8_t options, TFormulaValue& result) {
  std::unique_ptr<TWorkbookInfo> target = info.CreateCopy();
  target->Workbook = first.Workbook;
  target->Sheet = first.Sheet;
  aggregate.AggregateRange(*target, BlockBetween(first, last), calcState, options, result);
}

// A reference of one cell when the corners coincide, else of the two corners.
void SetReference(const TAddress& first, const TAddress& last, bool isRange, TFormulaValue& result) {
  if (first.Equals(last)) return result.SetCellAddress(first);
  result.SetAddressPair(first, last, isRange);
}

TAddress WithCell(const TAddress& corner, int64_t row, int64_t col) {
  return TAddress::Create(corner.Workbook, corner.SheetName, corner.Sheet, int32_t(row), int32_t(col));
}

}  // namespace

// ---- ROW, COLUMN, ROWS, COLUMNS, AREAS, TRANSPOSE ----

void TBaseRowColToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                                uint8_t options, TFormulaValue& result) {
  if (SkipWrongArgCount(ArgCount, 0, 1, list, result)) return;
  const bool rows = OfRows();
  if (ArgCount == 0) {
    const int32_t own = rows ? FormulaRow(info) : FormulaCol(info);
    const int32_t extent = rows ? info.ArrayRows : info.ArrayCols;
    if (extent < 2) return result.SetNumber(own);
    return result.SetArray(NumberLine(own, extent, rows));
  }
  TFormulaArrayPtr array;
  TAddress first, last;
  const int32_t code = EvaluateSingleRangeArgRef(list, info, calcState, false, array, first, last, options);
  if (code != kRangeReadOk) return result.SetError(code);
  int32_t firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
  OrderCornerBounds(first, last, firstRow, firstCol, lastRow, lastCol);
  const int32_t from = rows ? firstRow : firstCol, to = rows ? lastRow : lastCol;
  if (!info.IsArrayFormula) return result.SetNumber(from);
  SetArrayOrElement(NumberLine(from, to - from + 1, rows), result);
}

void TBaseRowsColsToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                                  uint8_t options, TFormulaValue& result) {
  if (SkipWrongArgCount(ArgCount, 1, 1, list, result)) return;
  TFormulaArrayPtr array;
  TAddress first, last;
  const int32_t code = EvaluateSingleRangeArgRef(list, info, calcState, true, array, first, last, options);
  if (code != kRangeReadOk) return result.SetError(code);
  const bool rows = OfRows();
  if (array != nullptr) return result.SetNumber(TFormulaValue::FromArray(array).GetLength(rows ? 0 : 1));
  if (!CornersOnOneSheet(first, last)) return result.SetError(kErrorRef);
  // The whole reference counts, used rows or not.
  result.SetNumber(rows ? std::abs(last.Row - first.Row) + 1 : std::abs(last.Col - first.Col) + 1);
}

void TAreasToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                           uint8_t options, TFormulaValue& result) {
  if (SkipWrongArgCount(ArgCount, 1, 1, list, result)) return;
  TFormulaArrayPtr array;
  std::vector<TAddress> addresses;
  const int32_t code = EvaluateRangeListArg(list, info, calcState, false, array, addresses, options);
  if (code != kRangeReadOk) return result.SetError(code);
  const int32_t areas = AddressPairCount(addresses);
  if (areas == 0) return result.SetError(kErrorNull);
  result.SetNumber(areas);
}

void TTransposeToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                               uint8_t options, TFormulaValue& result) {
  if (SkipWrongArgCount(ArgCount, 1, 1, list, result)) return;
  TFormulaArrayPtr array;
  TAddress first, last;
  const int32_t code = EvaluateSingleRangeArg(list, info, calcState, true, kErrorValue, array, first, last, options);
  if (code != kRangeReadOk) return result.SetError(code);
  if (array != nullptr) {
    const TFormulaValue source = TFormulaValue::FromArray(array);
    const int32_t rows = source.GetLength(0), cols = source.GetLength(1);
    TFormulaArrayPtr transposed = CreateFormulaArray(cols, rows);
    for (int32_t r = 0; r < rows; ++r) {
      for (int32_t c = 0; c < cols; ++c) (*transposed)[size_t(c)][size_t(r)] = source.GetItem(r, c);
    }
    return SetArrayOrElement(std::move(transposed), result);
  }
  if (!CornersOnOneSheet(first, last)) return result.SetError(kErrorRef);
  int32_t firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
  OrderCornerBounds(first, last, firstRow, firstCol, lastRow, lastCol);
  if (!info.IsArrayFormula) {
    // A single cell is its own transpose; a block has no place outside an array formula.
    if (firstRow != lastRow || firstCol != lastCol) return result.SetError(kErrorValue);
    return ReadWorkbookCell(*first.Workbook, first.Sheet, firstRow, firstCol, calcState, options, result);
  }
  const TSheetRange block{.Workbook = first.Workbook,
                          .Sheet = first.Sheet,
                          .FirstRow = firstRow,
                          .FirstCol = firstCol,
                          .LastRow = lastRow,
                          .LastCol = lastCol};
  ReadBlock(block, true, calcState, options, result);
}

// ---- OFFSET ----

namespace {

// A height or width: absent (0) when left out, else a non-zero integer.
bool ReadSize(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options, int32_t& size,
              TFormulaValue& result) {
  TFormulaValue value;
  if (!EvaluateNextValue(list, info, calcState, options, value, result)) return false;
  size = 0;
  if (value.IsMissingArg()) return true;
  int32_t code = 0;
  if (!TryGetInteger(value, size, code)) {
    result.SetError(code);
    return false;
  }
  if (size != 0) return true;
  result.SetError(kErrorRef);
  return false;
}

// A row or column offset: an array counts as its first element.
bool ReadOffset(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                int32_t& offset, TFormulaValue& result) {
  TFormulaValue value;
  if (!EvaluateNextValue(list, info, calcState, options, value, result)) return false;
  if (value.IsArray()) value = TFormulaValue::FromSingle(value.GetItem(0, 0));
  int32_t code = 0;
  if (TryGetInteger(value, offset, code)) return true;
  result.SetError(code);
  return false;
}

}  // namespace

int32_t TOffsetToken::ComputeTarget(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                    uint8_t options, TAddress& first, TAddress& last) const {
  TFormulaValue failure;
  // Each reader failing passes over the operands before its own.
  const auto fail = [&](int32_t left) {
    list.SkipOperands(left);
    return failure.AsError();
  };
  int32_t width = 0, height = 0, colOffset = 0, rowOffset = 0;
  if (ArgCount >= 5 && !ReadSize(list, info, calcState, options, width, failure)) return fail(4);
  if (ArgCount >= 4 && !ReadSize(list, info, calcState, options, height, failure)) return fail(3);
  if (!ReadOffset(list, info, calcState, options, colOffset, failure)) return fail(2);
  if (!ReadOffset(list, info, calcState, options, rowOffset, failure)) return fail(1);
  // A negative size reaches left or up from the moved corner.
  int64_t columnShift = colOffset, rowShift = rowOffset, columns = width, rows = height;
  if (columns < 0) {
    columnShift += columns + 1;
    columns = -columns;
  }
  if (rows < 0) {
    rowShift += rows + 1;
    rows = -rows;
  }
  TFormulaArrayPtr array;
  TAddress from, to;
  const int32_t code = EvaluateSingleRangeArgRef(list, info, calcState, false, array, from, to, options);
  if (code != kRangeReadOk) return code;
  int32_t firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
  OrderCornerBounds(from, to, firstRow, firstCol, lastRow, lastCol);
  const int64_t newFirstRow = firstRow + rowShift, newFirstCol = firstCol + columnShift;
  const int64_t newLastRow = rows > 0 ? newFirstRow + rows - 1 : lastRow + rowShift;
  const int64_t newLastCol = columns > 0 ? newFirstCol + columns - 1 : lastCol + columnShift;
  for (const int64_t row : {newFirstRow, newLastRow}) {
    if (row < 1 || row > kSheetRowCount) return kErrorRef;
  }
  for (const int64_t col : {newFirstCol, newLastCol}) {
    if (col < 1 || col > kSheetColCount) return kErrorRef;
  }
  first = WithCell(from, newFirstRow, newFirstCol);
  last = WithCell(to, newLastRow, newLastCol);
  return kNoError;
}

void TOffsetToken::EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                               TFormulaValue& result) {
  if (SkipWrongArgCount(ArgCount, 3, 5, list, result)) return;
  TAddress first, last;
  const int32_t code = ComputeTarget(list, info, calcState, options, first, last);
  if (code != kNoError) return result.SetError(code);
  SetReference(first, last, false, result);
}

void TOffsetToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                            TCalcState& calcState, uint8_t options, TFormulaValue& result) {
  if (SkipWrongArgCount(ArgCount, 3, 5, list, result)) return;
  TAddress first, last;
  const int32_t code = ComputeTarget(list, info, calcState, options, first, last);
  if (code != kNoError) return result.SetError(code);
  if (first.Workbook != last.Workbook || first.Workbook == nullptr) return result.SetError(kErrorValue);
  if (!info.IsArrayFormula) return FoldRange(info, aggregate, first, last, calcState, options, result);
  if (first.Sheet != last.Sheet) return result.SetError(kErrorValue);
  ReadBlock(SheetRangeBetween(first, last), false, calcState, options, result);
}

// ---- INDEX ----

namespace {

// A row, column or area number: false with the error as the result; present is cleared for a
// left-out argument. An array is kept in value when asked (its elements are taken one by one), else
// it counts as its first element.
bool ReadIndexNumber(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                     bool keepArray, TFormulaValue& value, int32_t& number, bool& present, TFormulaValue& result) {
  if (!EvaluateNextValue(list, info, calcState, options, value, result)) return false;
  present = !value.IsMissingArg();
  if (!present) return true;
  if (value.IsArray()) {
    if (keepArray) return true;
    value = TFormulaValue::FromSingle(value.GetItem(0, 0));
  }
  int32_t code = 0;
  if (TryGetNonNegativeInt(value, number, code)) return true;
  result.SetError(code);
  return false;
}

// INDEX of an array: a whole row, a whole column or one element.
void IndexArray(const TFormulaValue& array, int32_t row, bool hasRow, int32_t col, bool hasCol,
                TFormulaValue& result) {
  const int32_t rows = array.GetLength(0), cols = array.GetLength(1);
  // A one-row array's single index picks a column, as it does for a one-row range: INDEX({1,2,3},2)
  // is 2.
  if (!hasCol && hasRow && rows == 1 && cols > 1) {
    col = row;
    row = 1;
    hasCol = true;
  }
  const bool noCol = !hasCol || col == 0;
  const bool noRow = !hasRow || row == 0;
  if (noCol && !noRow) {
    if (row > rows) return result.SetError(kErrorRef);
    TFormulaArrayPtr line = CreateFormulaArray(1, cols);
    for (int32_t c = 0; c < cols; ++c) (*line)[0][size_t(c)] = array.GetItem(row - 1, c);
    return SetArrayOrElement(std::move(line), result);
  }
  if (noCol) col = 1;
  if (col > cols) return result.SetError(kErrorRef);
  if (!noRow) {
    if (row > rows) return result.SetError(kErrorRef);
    return result.SetSingle(array.GetItem(row - 1, col - 1));
  }
  TFormulaArrayPtr line = CreateFormulaArray(rows, 1);
  for (int32_t r = 0; r < rows; ++r) (*line)[size_t(r)][0] = array.GetItem(r, col - 1);
  SetArrayOrElement(std::move(line), result);
}

// What INDEX looks into: an array, or the areas of a reference.
struct TIndexTarget {
  TFormulaArrayPtr Array;
  std::vector<TAddress> Addresses;
};

// One element of a row or column array as a number: the error code, kNoError when read.
int32_t IndexElement(const TFormulaValue& numbers, int32_t row, int32_t col, int32_t& number) {
  TFormulaValue element;
  GetBroadcastElement(numbers, row, col, element);
  if (element.IsError()) return element.AsError();
  int32_t code = kNoError;
  return TryGetNonNegativeInt(element, number, code) ? kNoError : code;
}

// Where INDEX looks in its target: the 1-based area, and the row and column numbers given (0: the
// whole column or row).
struct TIndexPosition {
  int32_t Area = 1;
  int32_t Row = 0;
  bool HasRow = false;
  int32_t Col = 0;
  bool HasCol = false;
  bool AsReference = false;  // a reference is asked for, not a value
};

// The value (or reference) at the position in the target.
void IndexOfTarget(TWorkbookInfo& info, const TIndexTarget& target, const TIndexPosition& position, uint8_t options,
                   TCalcState& calcState, TBaseAggregate& aggregate, TFormulaValue& result) {
  auto [area, row, hasRow, col, hasCol, asReference] = position;
  if (target.Array != nullptr) {
    if (asReference || area != 1) return result.SetError(kErrorRef);
    return IndexArray(TFormulaValue::FromArray(target.Array), row, hasRow, col, hasCol, result);
  }
  const std::vector<TAddress>& addresses = target.Addresses;
  // A union lists its areas last first: area k of the formula text is the k-th pair from the end.
  const int32_t areas = AddressPairCount(addresses);
  if (area < 1 || area > areas) return result.SetError(kErrorRef);
  const TAddress& first = addresses[size_t(2 * (areas - area))];
  const TAddress& last = addresses[size_t(2 * (areas - area) + 1)];
  if (!CornersOnOneSheet(first, last)) return result.SetError(kErrorRef);
  int32_t firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
  OrderCornerBounds(first, last, firstRow, firstCol, lastRow, lastCol);
  const int32_t rows = lastRow - firstRow + 1, cols = lastCol - firstCol + 1;
  if (!hasCol) {
    // One index into a line of cells: INDEX(A1:A5, 3) is A3 and INDEX(A1:C1, 2) is B1.
    if (cols == 1) {
      col = 1;
    } else if (rows == 1 && hasRow) {
      col = row;
      row = 1;
    } else {
      return result.SetError(kErrorRef);
    }
  }
  if (!hasRow) row = 0;
  if (row > rows || col > cols) return result.SetError(kErrorRef);
  const TAddress topLeft = WithCell(first, row >= 1 ? firstRow + row - 1 : firstRow,
                                    col >= 1 ? firstCol + col - 1 : firstCol);
  const TAddress bottomRight = WithCell(first, row >= 1 ? topLeft.Row : lastRow, col >= 1 ? topLeft.Col : lastCol);
  if (asReference) return SetReference(topLeft, bottomRight, false, result);
  if (row >= 1 && col >= 1) {
    return ReadWorkbookCell(*first.Workbook, first.Sheet, topLeft.Row, topLeft.Col, calcState, options, result);
  }
  FoldRange(info, aggregate, topLeft, bottomRight, calcState, options, result);
}

}  // namespace

void TIndexToken::Compute(TParsedTokenList& list, TWorkbookInfo& info, TFormulaValue& result, bool asReference,
                          uint8_t options, TCalcState& calcState, TBaseAggregate& aggregate) const {
  if (SkipWrongArgCount(ArgCount, 2, 4, list, result)) return;
  int32_t area = 1, col = 0, row = 0;
  bool present = true, hasCol = false, hasRow = false;
  TFormulaValue areaValue, colValue, rowValue;
  if (ArgCount == 4 && !ReadIndexNumber(list, info, calcState, options, false, areaValue, area, present, result)) {
    return list.SkipOperands(3);
  }
  if (!present) area = 1;  // INDEX(r, 1, 1, ) takes the first area
  // Row and column numbers in arrays are taken one by one when a value is asked for.
  if (ArgCount >= 3) {
    if (!ReadIndexNumber(list, info, calcState, options, !asReference, colValue, col, hasCol, result)) {
      return list.SkipOperands(2);
    }
    hasCol = true;  // a left-out column reads as 0: the whole row
  }
  if (!ReadIndexNumber(list, info, calcState, options, !asReference, rowValue, row, hasRow, result)) {
    return list.SkipOperands(1);
  }
  TIndexTarget target;
  const int32_t code = EvaluateRangeArg(list, info, calcState, true, kErrorRef, target.Array, target.Addresses, options);
  if (code != kRangeReadOk) return result.SetError(code);
  if (!rowValue.IsArray() && !colValue.IsArray()) {
    const TIndexPosition position{
        .Area = area, .Row = row, .HasRow = hasRow, .Col = col, .HasCol = hasCol, .AsReference = asReference};
    return IndexOfTarget(info, target, position, options, calcState, aggregate, result);
  }
  // One result per element of the row and column arrays, a scalar repeated.
  int32_t rows = 1, cols = 1;
  WidenArrayShape(rowValue, rows, cols);
  WidenArrayShape(colValue, rows, cols);
  TFormulaArrayPtr results = CreateBroadcastArray(rows, cols);
  TFormulaValue element;
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < cols; ++c) {
      element.Clear();
      int32_t elementRow = row, elementCol = col, error = kNoError;
      if (rowValue.IsArray()) error = IndexElement(rowValue, r, c, elementRow);
      if (error == kNoError && colValue.IsArray()) error = IndexElement(colValue, r, c, elementCol);
      if (error != kNoError) element.SetError(error);
      else {
        const TIndexPosition position{
            .Area = area, .Row = elementRow, .HasRow = hasRow, .Col = elementCol, .HasCol = hasCol};
        IndexOfTarget(info, target, position, options, calcState, aggregate, element);
      }
      (*results)[size_t(r)][size_t(c)] = element.IsArray() ? element.GetItem(0, 0) : element.ToSingle();
    }
  }
  UnwrapOneByOneArray(TFormulaValue::FromArray(results), result);
}

void TIndexToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                           TCalcState& calcState, uint8_t options, TFormulaValue& result) {
  Compute(list, info, result, false, options, calcState, aggregate);
}

void TIndexToken::EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                              TFormulaValue& result) {
  Compute(list, info, result, true, options, calcState, ErrorAggregate());
}

// ---- INDIRECT ----

namespace {

// The corners of a reference value as a parsed reference; false for any other value.
bool RangeOfReferenceValue(const TFormulaValue& reference, TParsedReference& range) {
  TAddress first, last;
  if (GetSingleRangeOfValue(reference, first, last, kErrorRef) != kRangeReadOk || first.Workbook == nullptr) {
    return false;
  }
  range.Workbook = first.Workbook;
  range.FirstSheet = first.Sheet;
  range.LastSheet = last.Sheet;
  range.FirstRow = first.Row;
  range.FirstCol = first.Col;
  range.LastRow = last.Row;
  range.LastCol = last.Col;
  return true;
}

// The one table reference a whole text is: "Sales[Amount]", "Sales[[#Totals],[Amount]]", "[@Amount]"
// (the table of the formula's cell), or a table's name alone (its data rows).
std::optional<TTableReference> WholeTableReference(IEvaluationWorkbook& book, std::u16string_view text) {
  const size_t open = text.find(u'[');
  if (open == std::u16string_view::npos) {
    if (text.empty() || book.FindEvaluationTable(text) == nullptr) return std::nullopt;
    TTableReference reference;
    reference.End = int32_t(text.size());
    reference.Table = std::u16string(text);
    return reference;
  }
  std::optional<TTableReference> reference = ReadTableReference(text, 0, int32_t(open));
  if (!reference || reference->End != int32_t(text.size())) return std::nullopt;
  return reference;
}

// The cells a table reference denotes for the formula of info, found through the workbook's tables
// as a formula naming the table finds them; inCell: "[@Amount]" and "#This Row" take the table and
// row of the formula's cell. kNoError, or the error the reference written in a formula gives.
int32_t TableReferenceRange(TWorkbookInfo& info, TTableReference reference, bool inCell, TParsedReference& range) {
  TTableRefToken token(TTableRefToken::kTokenId, std::move(reference), inCell);
  TParsedTokenList none;
  TCalcState state;
  TFormulaValue cells;
  token.EvaluateRef(none, info, state, 0, cells);
  if (cells.IsError()) return cells.AsError();
  return RangeOfReferenceValue(cells, range) ? kNoError : kErrorRef;
}

// A defined name whose whole definition is one table reference ("Sales[Amount]"), as a package
// keeps its text, or a table's name a formula used alone.
std::optional<TTableReference> TableReferenceOfName(IEvaluationWorkbook& book, const TParsedTokenList& tokens) {
  if (const TKeptTextToken* kept = AsKeptTextFormula(&tokens)) return WholeTableReference(book, kept->Text());
  if (tokens.Count() != 1) return std::nullopt;
  if (const auto* table = dynamic_cast<const TTableRefToken*>(&tokens.GetToken(0))) return table->Reference();
  return std::nullopt;
}

// The sheet and bounds a defined name stores: a name whose whole definition is one reference, of
// cells or of a table (which a name stands on no cell to take a row of). Names defined by other
// formulas have no stored range.
bool StoredRangeOfName(IEvaluationWorkbook& book, int32_t nameIndex, int32_t scope, TParsedReference& range) {
  if (nameIndex < 1) return false;
  std::u16string text;
  bool missing = false, isFunction = false;
  TParsedTokenList* tokens = book.GetNamedRangeTokens(nameIndex, text, missing, isFunction);
  if (tokens == nullptr || missing || isFunction) return false;
  TWorkbookInfo nameInfo(&book, scope > 0 ? scope : 1, 0, 0, 0, 0, 0, 0, false);
  if (std::optional<TTableReference> reference = TableReferenceOfName(book, *tokens))
    return TableReferenceRange(nameInfo, std::move(*reference), false, range) == kNoError;
  if (tokens->Count() != 1 || dynamic_cast<TBaseRefToken*>(&tokens->GetToken(0)) == nullptr) return false;
  TCalcState state;
  TFormulaValue reference;
  tokens->EvaluateRef(nameInfo, state, 0, reference);
  return RangeOfReferenceValue(reference, range);
}

// The text as a defined name: "Name", "Sheet1!Name", "[Book.xlsx]Name" or "Book.xlsx!Name". A name
// not found in the formula's sheet is looked for among the workbook's own names.
bool FindNamedRangeForIndirect(const TWorkbookInfo& info, std::u16string_view text, TParsedReference& range) {
  if (info.Workbook == nullptr) return false;
  std::u16string bookName, rest;
  SplitBookAndSheet(text, bookName, rest);
  IEvaluationWorkbook* book = info.Workbook;
  if (!bookName.empty() && (book = info.Workbook->GetLinkedFile(bookName)) == nullptr) return false;
  int32_t scope = book == info.Workbook ? info.Sheet : 0;
  bool sheetNamed = false;
  std::u16string name = rest;
  const size_t bang = rest.rfind(u'!');
  if (bang != std::u16string::npos) {
    const std::u16string prefix = UnquoteSheetName(std::u16string_view(rest).substr(0, bang));
    name = rest.substr(bang + 1);
    const int32_t sheet = book->FindSheetIndex(prefix, false);
    if (sheet >= 1) {
      scope = sheet;
      sheetNamed = true;
    } else {
      if ((book = book->GetLinkedFile(prefix)) == nullptr) return false;
      scope = 0;
    }
  }
  if (StoredRangeOfName(*book, book->FindNamedRange(name, scope), scope, range)) return true;
  return !sheetNamed && scope != 0 && StoredRangeOfName(*book, book->FindNamedRange(name, 0), 0, range);
}

// The text as a table reference ("Table1[Sales]", the common INDIRECT("Table1["&A1&"]")): its
// cells, or #REF! for a text that is none. In a cell's formula "[@Sales]" takes the cell's table
// and row, as the reference written in the formula would; a defined name's formula stands on none.
int32_t TableRangeForIndirect(const TParsedTokenList& list, TWorkbookInfo& info, std::u16string_view text,
                              TParsedReference& range) {
  if (info.Workbook == nullptr) return kErrorRef;
  std::optional<TTableReference> reference = WholeTableReference(*info.Workbook, text);
  if (!reference) return kErrorRef;
  return TableReferenceRange(info, std::move(*reference), NameFormulaInEvaluation() != &list, range);
}

// The file name a reference into another workbook carries (the "[Book]" part of its text).
std::u16string BookNameOf(std::u16string_view text) {
  std::u16string book, rest;
  const size_t bang = text.rfind(u'!');
  SplitBookAndSheet(bang == std::u16string_view::npos ? text : text.substr(0, bang), book, rest);
  return book.empty() ? rest : book;
}

}  // namespace

void TIndirectToken::EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                                 TFormulaValue& result) {
  if (SkipWrongArgCount(ArgCount, 1, 2, list, result)) return;
  bool a1 = true;
  if (ArgCount == 2) {
    TFormulaValue flag;
    if (!EvaluateNextValue(list, info, calcState, options, flag, result)) return list.SkipNext();
    // An empty cell is FALSE here, as it is wherever a boolean is read.
    if (flag.IsEmpty()) a1 = false;
    else if (!TryGetBoolean(flag, a1)) {
      list.SkipNext();
      return result.SetError(kErrorValue);
    }
  }
  TFormulaValue value, serial;
  if (!EvaluateNextValue(list, info, calcState, options, value, result)) return;
  FormulaValueDatesToSerial(value, serial);
  const std::u16string text = serial.ToText();
  try {
    TParsedReference range;
    if (!TryParseReferenceTextEx(info.Workbook, text, info.Sheet, a1 ? 0 : 1, FormulaRow(info), FormulaCol(info),
                                 range) &&
        !FindNamedRangeForIndirect(info, text, range)) {
      if (const int32_t error = TableRangeForIndirect(list, info, text, range); error != kNoError)
        return result.SetError(error);
    }
    IEvaluationWorkbook* const book = range.Workbook != nullptr ? range.Workbook : info.Workbook;
    const std::u16string bookName = book != info.Workbook ? BookNameOf(text) : std::u16string();
    const TAddress first = TAddress::Create(book, bookName, range.FirstSheet, range.FirstRow, range.FirstCol);
    const TAddress last = TAddress::Create(book, bookName, range.LastSheet, range.LastRow, range.LastCol);
    SetReference(first, last, true, result);
  } catch (...) {
    result.SetError(kErrorRef);
  }
}

void TIndirectToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                              TCalcState& calcState, uint8_t options, TFormulaValue& result) {
  TFormulaValue reference;
  EvaluateRef(list, info, calcState, options, reference);
  if (reference.IsError()) return void(result = reference);
  TAddress first, last;
  if (GetSingleRangeOfValue(reference, first, last, kErrorRef) != kRangeReadOk || first.Workbook != last.Workbook ||
      first.Workbook == nullptr) {
    return result.SetError(kErrorRef);
  }
  FoldRange(info, aggregate, first, last, calcState, options, result);
}

// ---- ADDRESS and CHOOSE ----

void TAddressToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                             uint8_t options, TFormulaValue& result) {
  if (SkipWrongArgCount(ArgCount, 2, 5, list, result)) return;
  static const std::vector<TArgType> kinds{TArgType::Int, TArgType::Int, TArgType::Int, TArgType::Boolean,
                                           TArgType::String};
  std::vector<TFormulaValue> values{TFormulaValue::FromNumber(0), TFormulaValue::FromNumber(0),
                                    TFormulaValue::FromNumber(1), TFormulaValue::FromBoolean(true),
                                    TFormulaValue::FromString(u"")};
  // The first argument in error is the result.
  EvaluateArrayArgs(list, info, result, false, kinds, values, ArgCount, options, calcState);
}

void TAddressToken::CalcFromValues(TWorkbookInfo&, const std::vector<TFormulaValue>& values, TFormulaValue& result) {
  const int32_t row = values[0].ToInteger(), col = values[1].ToInteger(), mode = values[2].ToInteger();
  if (mode < 1 || mode > 4 || col < 1 || col > kSheetColCount || row < 1 || row > kSheetRowCount) {
    return result.SetError(kErrorValue);
  }
  const bool rowAbsolute = mode == 1 || mode == 2, colAbsolute = mode == 1 || mode == 3;
  const TCellAddress address = TCellAddress::CreateFull(values[4].AsString(), row, col, rowAbsolute, colAbsolute);
  // Relative R1C1 parts are offsets from the cell before A1: ADDRESS(2, 3, 4, FALSE) is R[2]C[3].
  result.SetString(values[3].AsBoolean() ? address.GetA1Text() : address.GetR1C1Text(-1, -1));
}

namespace {

// The index of CHOOSE read ahead of the choices (they come first in the walk): 0 for an index that
// is an array (the choices are then taken element by element), -1 for one that chooses nothing,
// with the error in error (the index's own error value, else #VALUE!). The list is left after the
// index, its position before the choices in choicesStart.
int32_t ReadChoiceIndex(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                        int32_t argCount, int32_t& choicesStart, TFormulaValue& error) {
  choicesStart = list.GetPosition();
  list.SkipOperands(argCount - 1);
  TFormulaValue value;
  if (!EvaluateNextValue(list, info, calcState, options, value, error)) return -1;
  if (value.IsArray()) return 0;
  int32_t index = 0, code = 0;
  if (value.IsMissingArg() || !TryGetNonNegativeInt(value, index, code) || index < 1 || index >= argCount) {
    error.SetError(kErrorValue);
    return -1;
  }
  return index;
}

// Evaluates the chosen one of the choices (from choicesStart) with evaluate and passes over the
// others; the list ends after the index.
template <class Evaluate>
void EvaluateChoice(TParsedTokenList& list, int32_t argCount, int32_t index, int32_t choicesStart,
                    const Evaluate& evaluate) {
  const int32_t end = list.GetPosition();
  list.SetPosition(choicesStart);
  for (int32_t k = argCount - 1; k >= 1; --k) {
    if (k == index) evaluate();
    else list.SkipNext();
  }
  list.SetPosition(end);
}

}  // namespace

void TChooseToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                            TCalcState& calcState, uint8_t options, TFormulaValue& result) {
  if (SkipWrongArgCount(ArgCount, 2, 255, list, result)) return;
  // One index: the chosen choice alone, through the caller's aggregate, so that a chosen range is
  // summed by SUM(CHOOSE(2, A1:A3, B1:B3)) as it would be without CHOOSE.
  int32_t choicesStart = 0;
  const int32_t index = ReadChoiceIndex(list, info, calcState, options, ArgCount, choicesStart, result);
  if (index < 0) return;
  if (index > 0) {
    EvaluateChoice(list, ArgCount, index, choicesStart, [&] {
      list.EvaluateNextWithAggregate(info, &aggregate, calcState, options, result);
    });
    if (result.IsMissingArg()) result.Clear();
    return;
  }
  // An array of indexes: every choice is evaluated, an error kept as its value, and one choice
  // taken per element.
  list.SetPosition(choicesStart);
  std::vector<TArgType> kinds(size_t(ArgCount), TArgType::Object);
  kinds[0] = TArgType::UInt;
  std::vector<TFormulaValue> values(static_cast<size_t>(ArgCount));
  values[0].SetNumber(0);
  EvaluateArrayArgs(list, info, result, true, kinds, values, ArgCount, options, calcState);
}

void TChooseToken::EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                               TFormulaValue& result) {
  if (SkipWrongArgCount(ArgCount, 2, 255, list, result)) return;
  int32_t choicesStart = 0;
  const int32_t index = ReadChoiceIndex(list, info, calcState, options, ArgCount, choicesStart, result);
  if (index < 0) return;
  // An array of indexes has no single reference: callers that take values evaluate it again.
  if (index == 0) return result.SetError(kErrorValue);
  EvaluateChoice(list, ArgCount, index, choicesStart,
                 [&] { list.EvaluateNextRef(info, calcState, options, result); });
}

void TChooseToken::CalcFromValues(TWorkbookInfo&, const std::vector<TFormulaValue>& values, TFormulaValue& result) {
  if (!values[0].IsNumber()) return result.SetError(kErrorValue);
  const double index = values[0].AsNumber();
  if (index < 1 || index >= double(values.size())) return result.SetError(kErrorValue);
  result = values[size_t(index)];
}

}  // namespace Vexilo
