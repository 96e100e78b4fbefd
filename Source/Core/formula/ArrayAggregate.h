#pragma once
// Keeps ranges as arrays of their cell values (array formulas and arguments that want arrays).

#include "Core/formula/BaseAggregate.h"

namespace Vexilo {

class TArrayAggregate : public TBaseAggregate {
 public:
  // Ranges above this many cells give #NUM! instead of an array that would not fit in memory.
  static constexpr int64_t kMaxArrayCells = int64_t(1) << 22;

  bool IsArrayAggregate() const override { return true; }
  void AggregateRange(TWorkbookInfo& info, const TCellBlock& block, TCalcState& calcState, uint8_t options,
                      TFormulaValue& result) override;
  // The left operand's values before the right operand's, side by side or stacked as the shapes fit.
  void CombineValues(const TFormulaValue& first, const TFormulaValue& second, TFormulaValue& result) override;
  void AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) override { result.SetArray(array); }
};

// The process-wide array aggregate; it keeps no state.
TArrayAggregate& ArrayAggregate();

// A one-column or one-row array with one more element: the value first (placement 1) or last
// (placement 0). Any other placement fails the engine's assertion.
TFormulaArrayPtr StackFormulaArrays(const TFormulaValueArray2& array, const TSingleFormulaValue& value,
                                    int32_t placement);

}  // namespace Vexilo
