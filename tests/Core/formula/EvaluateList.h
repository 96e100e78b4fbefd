#pragma once
// Evaluates a token list for a formula in sheet 1 at a 0-based cell, as a value or as a reference.

#include "Core/formula/CalcState.h"
#include "Core/cells/FormulaValue.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/WorkbookInfo.h"

namespace Vexilo {

inline TFormulaValue EvaluateListAt(IEvaluationWorkbook* book, TParsedTokenList& list, int32_t row, int32_t col,
                                    int32_t rowOffset, bool asRef) {
  TWorkbookInfo info(book, 1, row, col, 0, 0, rowOffset, 0, false);
  TCalcState state;
  TFormulaValue result;
  if (asRef) list.EvaluateRef(info, state, 0, result);
  else list.Evaluate(info, state, 0, result);
  return result;
}

}  // namespace Vexilo
