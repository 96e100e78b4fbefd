#pragma once
// Reduces a range to one cell by implicit intersection with the formula's row or column (ordinary
// cell formulas); arrays stay arrays.

#include "Core/formula/BaseAggregate.h"

namespace Vexilo {

class TBaseErrAggregate : public TBaseAggregate {
 public:
  // One cell: its value. One row: the cell in the formula's column; one column: the cell in the
  // formula's row; #VALUE! otherwise and for ranges over several sheets.
  void AggregateRange(TWorkbookInfo& info, const TCellBlock& block, TCalcState& calcState, uint8_t options,
                      TFormulaValue& result) override;
  // A union has no single value: #VALUE!.
  void CombineValues(const TFormulaValue& first, const TFormulaValue& second, TFormulaValue& result) override;
};

class TErr2Aggregate : public TBaseErrAggregate {
 public:
  void AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) override { result.SetArray(array); }
};

namespace Detail {
// Constant-initialized, so that the many calls of ErrorAggregate() test no guard.
inline constinit TErr2Aggregate errorAggregate;
}  // namespace Detail

// The process-wide error aggregate; it keeps no state.
inline TErr2Aggregate& ErrorAggregate() { return Detail::errorAggregate; }

}  // namespace Vexilo
