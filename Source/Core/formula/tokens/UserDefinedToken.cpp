#include "Core/formula/tokens/UserDefinedToken.h"

#include <vector>

#include "Core/cells/CellValue.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/ArgumentReaders.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/FormulaDates.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/workbook/EvaluationWorkbook.h"

namespace Vexilo {

// The defaults of the user-defined function calls (kept here beside their caller, where formula
// values are known): a workbook without user-defined functions has none of that name.
void IUserFunctionCalls::EvaluateUserDefinedFunction(std::u16string_view, const TUdfEventArgs&, TFormulaValue& result,
                                                     std::vector<TFormulaValue>&) {
  result.SetError(kErrorName);
}

void IUserFunctionCalls::GetCalcState(TCalcStateAndStack& state) const { state = TCalcStateAndStack(); }

void TUdfAggregate::AggregateRange(TWorkbookInfo&, const TCellBlock& block, TCalcState&, uint8_t,
                                   TFormulaValue& result) {
  result.SetSingleWrapped(TSingleFormulaValue::CreateRange3D(TXls3DRange::Create(
      block.FirstSheet, block.LastSheet, block.FirstCol, block.FirstRow, block.LastCol, block.LastRow)));
}

void TUdfAggregate::CombineValues(const TFormulaValue&, const TFormulaValue&, TFormulaValue& result) {
  result.SetError(kErrorNA);
}

void TUdfAggregate::AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) { result.SetArray(array); }

TUdfAggregate& UdfAggregate() {
  static TUdfAggregate aggregate;
  return aggregate;
}

namespace {

// Restores what a call changed on the workbook, also when the function raises.
class TUdfCallScope {
 public:
  TUdfCallScope(IEvaluationWorkbook& workbook, TCalcState& calcState, uint8_t options)
      : workbook_(workbook), activeSheet_(workbook.GetActiveSheet()) {
    workbook_.PushCalcState(calcState, options);
  }
  ~TUdfCallScope() {
    workbook_.PopCalcState();
    workbook_.SetActiveSheet(activeSheet_);
  }
  TUdfCallScope(const TUdfCallScope&) = delete;
  TUdfCallScope& operator=(const TUdfCallScope&) = delete;

 private:
  IEvaluationWorkbook& workbook_;
  int32_t activeSheet_;
};

}  // namespace

void TUserDefinedToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                                 uint8_t options, TFormulaValue& result) {
  if (ArgCount < 1) return result.SetError(kErrorNA);
  std::vector<TFormulaValue> arguments(size_t(ArgCount - 1));
  for (int32_t i = ArgCount - 2; i >= 0; --i) {
    TFormulaValue value;
    list.EvaluateNextWithAggregate(info, &UdfAggregate(), calcState, options, value);
    ResolveArgumentValue(value, arguments[size_t(i)]);
  }
  TFormulaValue nameValue;
  list.EvaluateNext(info, calcState, options, nameValue);
  if (info.Workbook == nullptr || !nameValue.IsString()) {
    // No function of that name is registered (a workbook's macro function, an add-in not
    // installed): the formula's result is not known.
    calcState.CalledFunctionWithoutEvaluator = true;
    return result.SetError(kErrorName);
  }
  const std::u16string name = nameValue.AsString();

  TFormulaValue answer;
  {
    TUdfCallScope scope(*info.Workbook, calcState, options);
    const TUdfEventArgs args{info.Workbook, info.Sheet, info.Row + 1 + info.RowOffset, info.Col + 1 + info.ColOffset};
    info.Workbook->EvaluateUserDefinedFunction(name, args, answer, arguments);
  }
  ResolveArgumentValue(answer, result);
}

}  // namespace Vexilo
