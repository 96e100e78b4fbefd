/*
 * Turns stored cells and their cached formula results into the small value that folds work with,
 * and such a value back into a full formula value. ClassifyCell in the header answers the plain
 * kinds inline and sends dates, texts and formulas here, so both must agree on each kind.
 */
#include "Core/functions/StoredCellWalk.h"

#include "Core/cells/CellValue.h"
#include "Core/cells/FormulaValue.h"
#include "Core/formula/FormulaDates.h"

namespace Vexilo {

TFormulaValue TVisitedValue::ToFormulaValue() const {
  if (IsText()) return TFormulaValue::FromString(*Text);
  TFormulaValue value;
  value.SetSingle(TSingleFormulaValue{Kind, Number, {}, {}, 0});
  return value;
}

TVisitedValue ClassifyDateTextOrFormula(const TCellValue& cell, bool dates1904) {
  switch (cell.Kind) {
    case TCellValueKind::DateTime: return {TFormulaValueKind::Number, DateTimeToSerial(dates1904, cell.Number)};
    case TCellValueKind::StringValue: return {TFormulaValueKind::StringValue, 0, &cell.Text.GetText()};
    case TCellValueKind::Formula: break;
    default: return ClassifyCell(cell, dates1904);
  }
  // A text result points into cell.Result, so it is valid only while the cell is unchanged. Result
  // kinds not listed read as empty.
  const TSingleFormulaValue& result = cell.Result;
  switch (result.Kind) {
    case TFormulaValueKind::Number:
    case TFormulaValueKind::Boolean:
    case TFormulaValueKind::Error: return {result.Kind, result.Number};
    case TFormulaValueKind::DateTime: return {TFormulaValueKind::Number, DateTimeToSerial(dates1904, result.Number)};
    case TFormulaValueKind::StringValue: return {TFormulaValueKind::StringValue, 0, &result.Text};
    default: return {};
  }
}

}  // namespace Vexilo
