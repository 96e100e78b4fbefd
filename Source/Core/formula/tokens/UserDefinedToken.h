#pragma once
// Calls of functions the worksheet-function table does not evaluate itself (add-in functions, the
// analysis-pack functions, functions of the workbook): function 255 whose first operand names the
// function and whose further operands are its arguments. The workbook runs the registered function.

#include <cstdint>

#include "Core/formula/BaseAggregate.h"
#include "Core/formula/tokens/FunctionToken.h"

namespace Vexilo {

class IEvaluationWorkbook;

// Where a user-defined function is called from: the workbook, the formula's sheet and the 1-based
// row and column of the cell being calculated.
struct TUdfEventArgs {
  IEvaluationWorkbook* Workbook = nullptr;
  int32_t Sheet = 0;
  int32_t Row = 0;
  int32_t Col = 0;
};

// The arguments of a user-defined function: a reference arrives as a Range3D value (no cell is
// read), an array as the array, a union of references is #N/A.
class TUdfAggregate : public TBaseAggregate {
 public:
  void AggregateRange(TWorkbookInfo& info, const TCellBlock& block, TCalcState& calcState, uint8_t options,
                      TFormulaValue& result) override;
  void CombineValues(const TFormulaValue& first, const TFormulaValue& second, TFormulaValue& result) override;
  void AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) override;
};
TUdfAggregate& UdfAggregate();

// Function 255: its argument count counts the name operand too. A name that no registered function
// answers is #NAME?, and the formula counts as calling a function without an evaluator.
class TUserDefinedToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  std::unique_ptr<TBaseFunctionToken> CloneWithId(int32_t tokenId) const override {
    return std::make_unique<TUserDefinedToken>(ArgCount, *FunctionData, tokenId);
  }
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
};

}  // namespace Vexilo
