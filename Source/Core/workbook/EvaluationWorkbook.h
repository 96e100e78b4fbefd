#pragma once
// What evaluating a formula asks of the workbook it belongs to, as the union of its roles: cell
// values and the stored cells of the sheets (IEvaluationCells, first: the hot reads need no
// adjustment of the object pointer), the formats cells show, sheets by index with EXTERNSHEET
// entries and linked workbooks, defined names, the tables formulas name, the state of the
// recalculation, reports of unsupported formulas and the calls of user-defined functions; and, for
// the formula texts formulas parse, IFormulaParsingWorkbook. Formula tokens and worksheet functions see the workbook only
// through these; the workbook interface TExcelFile is one, and test workbooks implement it alone.
// A helper that needs one role may take that role alone.

#include "Core/workbook/EvaluationCellFormats.h"
#include "Core/workbook/EvaluationCells.h"
#include "Core/workbook/EvaluationNames.h"
#include "Core/workbook/EvaluationSheets.h"
#include "Core/workbook/EvaluationTables.h"
#include "Core/workbook/FormulaParsingWorkbook.h"
#include "Core/workbook/FormulaReports.h"
#include "Core/workbook/RecalculationState.h"
#include "Core/workbook/UserFunctionCalls.h"

namespace Vexilo {

class IEvaluationWorkbook : public IEvaluationCells,
                            public IFormulaParsingWorkbook,
                            public IEvaluationCellFormats,
                            public IEvaluationSheets,
                            public IEvaluationNames,
                            public IEvaluationTables,
                            public IRecalculationState,
                            public IFormulaReports,
                            public IUserFunctionCalls {
 public:
  virtual ~IEvaluationWorkbook() = default;
};

}  // namespace Vexilo
