#pragma once
// Functions that compute with references rather than cell values: ROW, COLUMN, ROWS, COLUMNS,
// AREAS, TRANSPOSE, OFFSET, INDEX, INDIRECT, ADDRESS and CHOOSE. OFFSET, INDEX and INDIRECT give a
// reference where one is wanted (EvaluateRef: SUM(OFFSET(...)), OFFSET(...):B9) and otherwise the
// value of their target, a target of several cells folded by the caller's aggregate.

#include <cstdint>
#include <vector>

#include "Core/cells/Address.h"
#include "Core/functions/NumericArgTokens.h"

namespace Vexilo {

// ROW and COLUMN: the formula cell's row or column, or the first of a reference (all of them as
// an array inside an array formula).
class TBaseRowColToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;

 protected:
  virtual bool OfRows() const = 0;
};

// ROWS and COLUMNS: the size of a reference or an array.
class TBaseRowsColsToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;

 protected:
  virtual bool OfRows() const = 0;
};

#define VEXILO_ROWS_OR_COLUMNS(Name, Base, Rows)          \
  class Name final : public TFunctionClass<Name, Base> { \
   public:                                              \
    using TFunctionClass::TFunctionClass;               \
                                                        \
   protected:                                           \
    bool OfRows() const override { return Rows; }       \
  }

VEXILO_ROWS_OR_COLUMNS(TRowToken, TBaseRowColToken, true);
VEXILO_ROWS_OR_COLUMNS(TColToken, TBaseRowColToken, false);
VEXILO_ROWS_OR_COLUMNS(TRowsToken, TBaseRowsColsToken, true);
VEXILO_ROWS_OR_COLUMNS(TColumnsToken, TBaseRowsColsToken, false);

VEXILO_EVALUATING_FUNCTION(TAreasToken);
VEXILO_EVALUATING_FUNCTION(TTransposeToken);

class TOffsetToken final : public TFunctionClass<TOffsetToken, TBaseFunctionToken> {
 public:
  using TFunctionClass::TFunctionClass;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  void EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                   TFormulaValue& result) override;
  // The moved and resized reference as its two corners: kNoError, or the error value's code.
  int32_t ComputeTarget(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                        TAddress& first, TAddress& last) const;
};

class TIndexToken final : public TFunctionClass<TIndexToken, TBaseFunctionToken> {
 public:
  using TFunctionClass::TFunctionClass;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  void EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                   TFormulaValue& result) override;
  // The chosen cell, row, column or area: as a reference, or as its value through the aggregate.
  void Compute(TParsedTokenList& list, TWorkbookInfo& info, TFormulaValue& result, bool asReference, uint8_t options,
               TCalcState& calcState, TBaseAggregate& aggregate) const;
};

class TIndirectToken final : public TFunctionClass<TIndirectToken, TBaseFunctionToken> {
 public:
  using TFunctionClass::TFunctionClass;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  void EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                   TFormulaValue& result) override;
};

class TAddressToken final : public TFunctionClass<TAddressToken, TBaseFunctionToken> {
 public:
  using TFunctionClass::TFunctionClass;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  // row, column, absolute mode, A1 flag, sheet text.
  void CalcFromValues(TWorkbookInfo& info, const std::vector<TFormulaValue>& values, TFormulaValue& result) override;
};

// CHOOSE gives the chosen choice as it is: a reference where one is wanted, a range folded by the
// caller's aggregate; with an array of indexes, one choice per element.
class TChooseToken final : public TFunctionClass<TChooseToken, TBaseFunctionToken> {
 public:
  using TFunctionClass::TFunctionClass;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  void EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                   TFormulaValue& result) override;
  // The index, then the choices.
  void CalcFromValues(TWorkbookInfo& info, const std::vector<TFormulaValue>& values, TFormulaValue& result) override;
};

}  // namespace Vexilo
