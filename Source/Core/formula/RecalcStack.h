#pragma once
// Orders the calculation of formula cells that need each other, so that a chain of any length
// (A1=A2+1, A2=A3+1, ... a million cells down) is calculated without deep recursion.
//
// A cell read inside an evaluation calculates the cell it meets at once while the nesting is
// shallow. Deeper down, the cell is recorded instead and the read answers a stand-in value: the
// evaluation in progress is then abandoned (nothing it computes is kept), the recorded cells go on
// an explicit work stack above it and are calculated first, and the abandoned cell is evaluated
// again afterwards. Every cell is calculated once and evaluated at most a few times, and the
// machine stack holds at most the shallow nesting.

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace Vexilo {

class TCalcState;

// A formula cell as the recalculation sees it; the workbook's cell storage implements it.
class IRecalcCell {
 public:
  virtual ~IRecalcCell() = default;
  // The cell holds a formula whose result is not current.
  virtual bool NeedsCalc() const = 0;
  // Evaluates the formula once (marking the cell as being calculated meanwhile) and keeps the
  // result as current unless the recalculation was abandoned (TRecalcStack::Abandoned).
  virtual void CalculateFormula(TCalcState& calcState) = 0;
};

class TRecalcStack {
 public:
  static constexpr int32_t kDefaultMaxNesting = 64;
  explicit TRecalcStack(int32_t maxNesting = kDefaultMaxNesting) : maxNesting_(maxNesting) {}
  TRecalcStack(const TRecalcStack&) = delete;
  TRecalcStack& operator=(const TRecalcStack&) = delete;

  // Calculates the cell and every formula cell it needs. calcState.Recalc points to this stack
  // while it runs.
  void Calculate(IRecalcCell& root, TCalcState& calcState);
  // For a read, inside an evaluation, of a cell that needs calculating: calculates it now and
  // answers true, or records it to be calculated first and answers false (the value read is then
  // only a stand-in).
  bool CalculateNested(IRecalcCell& cell, TCalcState& calcState);
  // The evaluation in progress met a cell that has to be calculated first: its results are not kept.
  bool Abandoned() const { return abandoned_; }
  // The cell waits for cells it needs: meeting it again while those are calculated is a circular
  // reference, as is meeting a cell that is being calculated.
  bool IsWaiting(const IRecalcCell& cell) const { return waiting_.count(&cell) != 0; }

 private:
  struct TEntry {
    IRecalcCell* Cell;
    bool Waiting;
  };
  int32_t maxNesting_;
  int32_t nesting_ = 0;
  bool abandoned_ = false;
  std::vector<TEntry> work_;
  std::vector<IRecalcCell*> deferred_;
  std::unordered_set<const IRecalcCell*> waiting_;
};

}  // namespace Vexilo
