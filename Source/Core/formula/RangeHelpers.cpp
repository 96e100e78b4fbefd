/*
 * Puts range corners in order, trims and joins address lists, and reads single cells as formula
 * values. The bound and address helpers work only on their arguments, apart from the row clamp,
 * which asks the workbooks for their used row counts. The two cell readers go through the workbook
 * with the caller's calculation state, because reading a cell may first calculate its formula.
 * They differ in date handling: one returns the cell's value as converted, the other can turn
 * date-times into serial numbers.
 */
#include "Core/formula/RangeHelpers.h"

#include <algorithm>
#include <utility>

#include "Core/cells/CellValue.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/FormulaDates.h"
#include "Core/cells/FormulaValue.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/workbook/EvaluationWorkbook.h"

namespace Vexilo {

void OrderThreeBoundPairs(int32_t& firstSheet, int32_t& lastSheet, int32_t& firstRow, int32_t& firstCol,
                          int32_t& lastRow, int32_t& lastCol) {
  if (firstSheet > lastSheet) std::swap(firstSheet, lastSheet);
  if (firstRow > lastRow) std::swap(firstRow, lastRow);
  if (firstCol > lastCol) std::swap(firstCol, lastCol);
}

void ClampRangesToUsedRows(TAddress& first, TAddress& second) {
  if (first.IsNull() || second.IsNull() || first.Workbook == nullptr) return;
  int32_t used = first.Workbook->GetRowCountOnSheet(first.Sheet);
  // The second sheet is counted only when it differs from the first. With 120 and 300 used rows,
  // both corners are limited to row 300, so neither sheet loses used rows.
  if (second.Workbook != nullptr && (second.Sheet != first.Sheet || second.Workbook != first.Workbook)) {
    used = std::max(used, second.Workbook->GetRowCountOnSheet(second.Sheet));
  }
  first.Row = std::min(first.Row, used);
  second.Row = std::min(second.Row, used);
}

// Only workbook and sheet are compared: a pair such as A1:B9 on one sheet does not count, however
// many cells it spans. An unpaired last address is ignored.
bool HasMultiCellRange(const std::vector<TAddress>& addresses) {
  for (size_t i = 0; i + 1 < addresses.size(); i += 2) {
    if (addresses[i].Workbook != addresses[i + 1].Workbook || addresses[i].Sheet != addresses[i + 1].Sheet) {
      return true;
    }
  }
  return false;
}

void ConcatAddressArrays(const std::vector<TAddress>& a, const std::vector<TAddress>& b, std::vector<TAddress>& result) {
  // Built apart from the result, so the caller may pass one of the inputs as the result too.
  std::vector<TAddress> joined;
  joined.reserve(a.size() + b.size());
  joined.insert(joined.end(), a.begin(), a.end());
  joined.insert(joined.end(), b.begin(), b.end());
  result = std::move(joined);
}

void FormulaValueDateToSerialEx(const TFormulaValue& value, bool dates1904, TFormulaValue& result) {
  FormulaValueDateToSerial(value, dates1904, result);
}

bool CornersOnOneSheet(const TAddress& first, const TAddress& last) {
  // Testing one corner for null is enough, since the equality carries it to the other.
  return first.Workbook != nullptr && first.Workbook == last.Workbook && first.Sheet == last.Sheet;
}

// Rows and columns are ordered independently: corners C5 and A9 give rows 5 to 9 and columns 1 to
// 3.
void OrderCornerBounds(const TAddress& first, const TAddress& last, int32_t& firstRow, int32_t& firstCol,
                       int32_t& lastRow, int32_t& lastCol) {
  firstRow = std::min(first.Row, last.Row);
  lastRow = std::max(first.Row, last.Row);
  firstCol = std::min(first.Col, last.Col);
  lastCol = std::max(first.Col, last.Col);
}

void ReadWorkbookCell(IEvaluationWorkbook& workbook, int32_t sheet, int32_t row, int32_t col, TCalcState& calcState,
                      uint8_t options, TFormulaValue& value) {
  TCellValue cell;
  workbook.GetCellValueRecalculating(sheet, row, col, cell, options, calcState);
  value = cell.ToFormulaValue();
}

void ReadCellFormulaValue(TWorkbookInfo& info, int32_t sheet, int32_t row, int32_t col, TCalcState& calcState,
                          uint8_t options, bool datesAsSerials, TFormulaValue& result) {
  if (info.Workbook == nullptr) {
    result.SetError(23);
    return;
  }
  TFormulaValueKind kind = TFormulaValueKind::Empty;
  double number = 0;
  // On success the number carries the payload of every kind: a boolean as nonzero or zero, an
  // error as its code.
  if (info.Workbook->ReadPlainCell(sheet, row, col, calcState, kind, number)) {
    // Numbers, booleans, errors and empty cells, as most references read, without a cell value.
    switch (kind) {
      case TFormulaValueKind::Number: return result.SetNumber(number);
      case TFormulaValueKind::Boolean: return result.SetBoolean(number != 0);
      case TFormulaValueKind::Error: return result.SetError(ErrorCodeOfDouble(number));
      default: return result.Clear();
    }
  }
  TCellValue value;
  info.Workbook->GetCellValueRecalculating(sheet, row, col, value, options, calcState);
  // The serial depends on the workbook's own date system, so the conversion happens here, where
  // the workbook is at hand.
  if (datesAsSerials && value.Kind == TCellValueKind::DateTime) {
    result.SetNumber(DateTimeToSerial(info.Workbook->GetOptions1904Dates(), value.Number));
    return;
  }
  result = value.ToFormulaValue();
}

}  // namespace Vexilo
