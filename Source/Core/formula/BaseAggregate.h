#pragma once
// Turns what a reference, an array constant or a union stands for into a value: one cell by implicit
// intersection, an array of cell values, or a running fold (SUM, COUNT, ...) without an array.

#include <cstdint>

#include "Core/cells/FormulaValue.h"
#include "Core/formula/RangeHelpers.h"

namespace Vexilo {

class TWorkbookInfo;
class TCalcState;

class TBaseAggregate {
 public:
  virtual ~TBaseAggregate() = default;
  // True when ranges are kept as arrays of values.
  virtual bool IsArrayAggregate() const { return false; }
  // Folds the block of cells (sheets, rows and columns 1-based, corners in any order).
  virtual void AggregateRange(TWorkbookInfo& info, const TCellBlock& block, TCalcState& calcState, uint8_t options,
                              TFormulaValue& result) = 0;
  // Combines the two values of a union: first is the right operand, second the left one.
  virtual void CombineValues(const TFormulaValue& first, const TFormulaValue& second, TFormulaValue& result) = 0;
  virtual void AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) = 0;
  // Adds one number to a running sum and count (averaging aggregates).
  virtual void AccumulateNumber(double /*value*/) {}
};

}  // namespace Vexilo
