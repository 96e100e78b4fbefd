#include "Core/formula/RecalcStack.h"

#include "Core/formula/CalcState.h"
#include "Core/formula/tokens/ParsedTokenList.h"

namespace Vexilo {

namespace {

// Nested cells are calculated at once only while the evaluation walk is this shallow, so that deep
// formulas inside a chain cannot add up to a deep machine stack either.
constexpr int32_t kNestedEvaluationDepth = 400;

}  // namespace

bool TRecalcStack::CalculateNested(IRecalcCell& cell, TCalcState& calcState) {
  if (abandoned_ || nesting_ >= maxNesting_ || CurrentEvaluationDepth() > kNestedEvaluationDepth) {
    abandoned_ = true;
    deferred_.push_back(&cell);
    return false;
  }
  ++nesting_;
  cell.CalculateFormula(calcState);
  --nesting_;
  return true;
}

void TRecalcStack::Calculate(IRecalcCell& root, TCalcState& calcState) {
  if (!root.NeedsCalc()) return;
  TRecalcStack* const outer = calcState.Recalc;
  calcState.Recalc = this;
  const size_t base = work_.size();
  work_.push_back({&root, false});
  while (work_.size() > base) {
    IRecalcCell* const cell = work_.back().Cell;
    if (work_.back().Waiting) {
      work_.back().Waiting = false;
      waiting_.erase(cell);
    }
    if (!cell->NeedsCalc()) {
      work_.pop_back();
      continue;
    }
    const int32_t savedNesting = nesting_;
    abandoned_ = false;
    deferred_.clear();
    nesting_ = 1;
    cell->CalculateFormula(calcState);
    nesting_ = savedNesting;
    if (!abandoned_) {
      work_.pop_back();
      continue;
    }
    abandoned_ = false;
    // The cells met too deep go above this one, the first met on top.
    const size_t before = work_.size();
    work_.back().Waiting = true;
    waiting_.insert(cell);
    for (auto it = deferred_.rbegin(); it != deferred_.rend(); ++it) {
      if ((*it)->NeedsCalc() && waiting_.count(*it) == 0) work_.push_back({*it, false});
    }
    if (work_.size() == before) {
      // Nothing left to wait for: cannot happen with a workbook that keeps its cells' states, but
      // never loop on it.
      waiting_.erase(cell);
      work_.pop_back();
    }
  }
  deferred_.clear();
  calcState.Recalc = outer;
}

}  // namespace Vexilo
