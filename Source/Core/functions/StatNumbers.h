#pragma once
// What the statistics functions share: the numbers of their data operands gathered once into a list,
// from which every later step (the mean, the deviations, the moments, the order) is computed. An
// operand is evaluated once, so RAND() among the operands is one number, not one per step.
//
// Ranges give their numbers (with ValuesCount also booleans 1 or 0 and texts 0); arrays give their
// numbers; a value typed as an argument counts when it reads as a number (a boolean 1 or 0, a
// numeric text, a date; the rules may pass typed texts over or refuse typed booleans), and a
// missing argument counts 0. An error in a range or an array is the
// result unless the calculation skips errors; an error operand is always the result.

#include <cstdint>
#include <vector>

#include "Core/formula/BaseAggregate.h"

namespace Vexilo {

class TParsedTokenList;

struct TStatRules {
  bool ValuesCount = false;      // booleans and texts in ranges count (the "A" functions)
  bool TypedTextCounts = true;   // a typed text is read as a number, #VALUE! when it is none; else ignored
  bool TypedEmptyFails = true;   // an empty value as an operand is #VALUE!; else ignored
  bool FormulaOrder = false;     // the numbers in the order the formula gives them (see CollectStatNumbers)
  bool TypedBooleanFails = false;  // a typed TRUE or FALSE is #VALUE!; else 1 or 0
  bool LoneEmptyCellFails = false;  // a reference to one cell that is empty is #VALUE!; else passed over
};

// Adds the numbers of the ranges and arrays it folds to a list; what it folded is answered as an
// Average value (sum 0, the count added), so that the function knows the operand is done.
class TNumberListAggregate : public TBaseAggregate {
 public:
  // With the rules' FormulaOrder each row of a range gives its numbers from left to right.
  TNumberListAggregate(std::vector<double>& numbers, const TStatRules& rules, bool skipErrors)
      : numbers_(numbers), rules_(rules), skipErrors_(skipErrors) {}
  void AggregateRange(TWorkbookInfo& info, const TCellBlock& block, TCalcState& calcState, uint8_t options,
                      TFormulaValue& result) override;
  void CombineValues(const TFormulaValue& first, const TFormulaValue& second, TFormulaValue& result) override;
  void AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) override;

 private:
  std::vector<double>& numbers_;
  const TStatRules rules_;
  const bool skipErrors_;
};

// The numbers of the next count operands added to numbers; false with the error as the result (the
// operands not evaluated are passed over). The operands are evaluated last first and a range's rows
// are read right to left, so the numbers come in that order unless the rules ask for the formula's
// order (operands first to last, ranges row by row from the left), which MODE's ties depend on.
bool CollectStatNumbers(int32_t count, const TStatRules& rules, TParsedTokenList& list, TWorkbookInfo& info,
                        TCalcState& calcState, uint8_t options, std::vector<double>& numbers, TFormulaValue& result);

// One typed operand (no range, no array) by the rules: kNoError when it was added or ignored.
int32_t AddTypedNumber(const TFormulaValue& value, const TStatRules& rules, std::vector<double>& numbers);

// The sum of the numbers over their count.
double MeanOf(const std::vector<double>& numbers);
// The sum of (x - mean) to the power (2, 3 or 4), or of |x - mean| for power 1.
double SumOfDeviations(const std::vector<double>& numbers, double mean, int32_t power);

// The index-th smallest number (0-based), with the numbers reordered around it; the next larger
// number (the smallest of those after it) in next when index is not the last.
double OrderedAt(std::vector<double>& numbers, size_t index, double* next = nullptr);

}  // namespace Vexilo
