#pragma once
// SUBTOTAL(function, ref, ...) and AGGREGATE(function, options, ref, ...): one of a fixed list of
// functions over the data operands, with cells that hold SUBTOTAL or AGGREGATE themselves read as
// empty, and, as asked, hidden rows and error cells passed over. The leading operands are read with
// the calculation state in force; the chosen function runs with a copy that carries the switches.

#include <cstdint>

#include "Core/formula/tokens/RangeParsedToken.h"
#include "Core/functions/NumericArgTokens.h"

namespace Vexilo {

class TBaseAggregateToken : public TRangeParsedToken {
 public:
  TBaseAggregateToken(int32_t argCount, int32_t leadingArgs, const TCellFunctionData& data, int32_t tokenId)
      : TRangeParsedToken(argCount, false, false, leadingArgs, data, tokenId) {}

 protected:
  // Runs function number (1 to 19) over the data operands with the derived state, then passes over
  // the leading operands.
  void EvaluateFunction(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& derived, int32_t number,
                        uint8_t options, TFormulaValue& result);
  // The whole call decided early: the data and leading operands are passed over.
  void SkipAll(TParsedTokenList& list, int32_t error, TFormulaValue& result) const;
};

template <int32_t Leading>
class TAggregateTokenBase : public TBaseAggregateToken {
 public:
  TAggregateTokenBase(int32_t argCount, const TCellFunctionData& data, int32_t tokenId)
      : TBaseAggregateToken(argCount, Leading, data, tokenId) {}
};

// SUBTOTAL: 1 to 11 count hidden rows, except on a sheet whose auto filter has criteria (there the
// hidden rows are the ones the filter hides); 101 to 111 pass over every hidden row.
class TSubTotalToken final : public TFunctionClass<TSubTotalToken, TAggregateTokenBase<1>> {
 public:
  using TFunctionClass::TFunctionClass;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
};

// AGGREGATE: functions 1 to 19, options 0 to 7 (below 4 nested SUBTOTAL and AGGREGATE cells are
// passed over; 1, 3, 5, 7 hidden rows; 2, 3, 6, 7 error cells).
class TAggregateToken final : public TFunctionClass<TAggregateToken, TAggregateTokenBase<2>> {
 public:
  using TFunctionClass::TFunctionClass;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
};

}  // namespace Vexilo
