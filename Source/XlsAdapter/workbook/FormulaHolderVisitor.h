#pragma once
// The places a workbook keeps formulas, walked in one order: each sheet's cell formulas, its
// validation rules and its conditional format rules, then the defined names. A walk visits only the
// kinds of holder it gives a visit for (a walk without cell visits reads no cell). A rule's formula
// reads at the top-left cell of its ranges, as the file stores it relative to that cell.

#include <cstdint>
#include <functional>

namespace Vexilo {

class TArrayRecord;
class TDataValidation;
class TFormulaRecord;
class TNameRecord;
class TWorkbook;
struct TKeptFormula;

struct TFormulaHolderVisitor {
  // A cell's formula at its place (0-based); array: the block's record where the cell is an array
  // formula's master cell, whose tokens are the formula's.
  std::function<void(int32_t sheet, int32_t row, int32_t col, TFormulaRecord& formula, TArrayRecord* array)> Cell;
  // Each formula of a validation rule; the rule's top-left cell is (0, 0) for a rule without ranges.
  std::function<void(int32_t sheet, TDataValidation& rule, int32_t baseRow, int32_t baseCol, TKeptFormula& formula)>
      Rule;
  // Each formula of a conditional format's rule, read at the top-left cell of the format's block.
  std::function<void(int32_t sheet, int32_t baseRow, int32_t baseCol, TKeptFormula& formula)> FormatRule;
  // A defined name (index 0-based in the workbook's names).
  std::function<void(int32_t index, TNameRecord& name)> Name;
};

void VisitFormulaHolders(TWorkbook& workbook, const TFormulaHolderVisitor& visit);

}  // namespace Vexilo
