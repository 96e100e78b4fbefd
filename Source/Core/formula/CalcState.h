#pragma once
// The state that one formula's calculation carries through every evaluation, aggregate and cell read.

#include <cstdint>
#include <memory>

#include "Core/cells/CellValue.h"
#include "Core/cells/Formula.h"

namespace Vexilo {

class TRecalcStack;

// The input cells of a data table (empty when the table has none) and the values that stand in for
// them while one of its cells is computed.
struct TDataTableSubstitutes {
  TOneCellRef InputCell1;
  TOneCellRef InputCell2;
  TCellValue InputValue1;
  TCellValue InputValue2;
};

class TCalcState {
 public:
  TCalcState() = default;
  TCalcState& operator=(const TCalcState&) = delete;

  bool SkipHiddenRows = false;     // range folds pass over hidden rows
  bool SecondFlag = false;         // kept for the cell reads of the workbook
  bool SkipSubtotalCells = false;  // SUBTOTAL and AGGREGATE cells read as empty
  bool SkipFilteredRows = false;   // range folds pass over hidden rows of sheets filtered by criteria
  bool AnswerNotAvailable = false; // formula cells answer #N/A without evaluating
  bool IgnoreErrors = false;       // range folds pass over error cells
  bool Aborted = false;            // the recalculation was stopped: counting and logical folds give #N/A
  // Set while a data table is evaluated (the first is above 0 then): the row, column and sheet
  // (1-based) of the table cell being computed.
  int32_t DataTableValue1 = 0;
  int32_t DataTableValue2 = 0;
  int32_t DataTableValue3 = 0;
  // Formula cells evaluated one inside another for that table cell (their results are not kept).
  int32_t WhatIfDepth = 0;
  // The data table's input cells and the values that stand in for them, while a table cell is
  // computed (nullptr otherwise). Kept apart and shared by the copies: a state is made for every
  // formula a recalculation calculates, and only a data table needs these.
  std::shared_ptr<const TDataTableSubstitutes> DataTable;
  // Set by the formula cells when a circular reference was met.
  bool CircularReference = false;
  // Set when a function without an evaluator was called: the formula's result is not known.
  bool CalledFunctionWithoutEvaluator = false;
  // The recalculation that orders the formula cells of this calculation (not owned; may be null).
  TRecalcStack* Recalc = nullptr;

  // Flags, data-table values, cells, substitutes and the recalculation copied; the circular
  // reference flag starts clear.
  std::unique_ptr<TCalcState> Clone() const;

 private:
  TCalcState(const TCalcState&) = default;
};

// The ranges a formula cell folds are its own to fold: a cell calculated while another formula reads
// it (a SUBTOTAL over a cell not yet calculated, whose own formula reads a subtotal) is evaluated
// without the reader's rules for what its folds pass over, which come back at the end of the scope.
class TOwnFoldRulesScope {
 public:
  explicit TOwnFoldRulesScope(TCalcState& state);
  ~TOwnFoldRulesScope();
  TOwnFoldRulesScope(const TOwnFoldRulesScope&) = delete;
  TOwnFoldRulesScope& operator=(const TOwnFoldRulesScope&) = delete;

 private:
  TCalcState& state_;
  bool skipHiddenRows_, skipSubtotalCells_, skipFilteredRows_, ignoreErrors_;
};

// The empty option set that the recalculation passes.
constexpr uint8_t EmptyCalcOptions() { return 0; }

// One entry of the workbook's calculation stack: the state and options of the evaluation that
// called a user-defined function (the state is not owned; nullptr with an empty stack).
struct TCalcStateAndStack {
  TCalcState* CalcState = nullptr;
  uint8_t Options = EmptyCalcOptions();
};

}  // namespace Vexilo
