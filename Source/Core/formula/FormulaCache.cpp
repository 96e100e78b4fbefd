#include "Core/formula/FormulaCache.h"

#include <cmath>
#include <vector>

#include "Core/base/VexiloException.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/LookupCache.h"
#include "Core/workbook/EvaluationWorkbook.h"

namespace Vexilo {

void TFormulaCacheNode::KeepLoadedResult() {
  keepsLoadedResult_ = true;
  if (Cache != nullptr) Cache->mayKeepLoadedResults_ = true;
}

void TFormulaCache::Add(TFormulaCacheNode& node) {
  // The cell's flags move over to this cache's generation.
  const uint8_t flags = node.CalcFlags();
  node.calcGeneration_ = generation_;
  node.calcFlags_ = flags;
  if (node.keepsLoadedResult_) mayKeepLoadedResults_ = true;
  node.PreviousFormula = last_;
  node.NextFormula = nullptr;
  node.Cache = this;
  if (last_ != nullptr) last_->NextFormula = &node;
  else first_ = &node;
  last_ = &node;
  ++count_;
}

TFormulaCacheNode* TFormulaCache::Remove(TFormulaCacheNode& node) {
  if ((node.PreviousFormula == nullptr) != (first_ == &node) || (node.NextFormula == nullptr) != (last_ == &node))
    throw EAssertionFailed(u"Assertion failure");
  TFormulaCacheNode* const previous = node.PreviousFormula;
  TFormulaCacheNode* const next = node.NextFormula;
  if (previous != nullptr) previous->NextFormula = next;
  else first_ = next;
  if (next != nullptr) next->PreviousFormula = previous;
  else last_ = previous;
  node.NextFormula = node.PreviousFormula = nullptr;
  const uint8_t flags = node.CalcFlags();
  node.Cache = nullptr;
  node.calcGeneration_ = 0;
  node.calcFlags_ = flags;
  --count_;
  return next != nullptr ? next : previous;
}

void TFormulaCache::Clear() {
  first_ = last_ = nullptr;
  count_ = 0;
}

void TFormulaCache::ClearInCalculation() {
  for (TFormulaCacheNode* node = first_; node != nullptr; node = node->NextFormula) node->ClearInCalculation();
}

void TFormulaCache::ResetCalcFlags(bool forgetLoadedResults) {
  if (++generation_ == 0) {
    // After 2^32 generations an old stamp could come round again: every cell starts afresh.
    generation_ = 1;
    for (TFormulaCacheNode* node = first_; node != nullptr; node = node->NextFormula) node->SetCalcFlags(0);
  }
  if (forgetLoadedResults && mayKeepLoadedResults_) {
    for (TFormulaCacheNode* node = first_; node != nullptr; node = node->NextFormula) node->ForgetLoadedResult();
    mayKeepLoadedResults_ = false;
  }
}

namespace {

// Calculates one formula (and what it needs) with a fresh calculation state; true when it was met
// in a circular reference.
bool CalculateNode(IEvaluationWorkbook* workbook, TFormulaCacheNode& node, TRecalcStack& stack) {
  if (workbook != nullptr && workbook->IsCollectingUnsupportedFormulas()) {
    // The cell is named only for the entries of the unsupported-formula list: no text per formula
    // otherwise.
    node.ReportCell(*workbook);
  }
  TCalcState state;
  stack.Calculate(node, state);
  return state.CircularReference;
}

bool ChangedBeyond(const TSingleFormulaValue& before, const TSingleFormulaValue& after, double delta) {
  if (before.Kind != TFormulaValueKind::Number || after.Kind != TFormulaValueKind::Number) return false;
  return std::fabs(after.Number - before.Number) > delta;
}

}  // namespace

void TFormulaCache::RecalcAll(IEvaluationWorkbook* workbook, int32_t sheet) {
  Bind(workbook, sheet);
  TLookupCacheScope lookups(workbook);
  const bool iterate = workbook != nullptr && workbook->GetOptionsIterate();
  std::vector<TFormulaCacheNode*> circular;
  TRecalcStack stack;
  TFormulaCacheNode* previous = nullptr;
  TFormulaCacheNode* node = first_;
  while (node != nullptr) {
    if (CalculateNode(workbook, *node, stack) && iterate) circular.push_back(node);
    // A calculation may replace or remove records: go on from the one that preceded this one.
    TFormulaCacheNode* const current = previous != nullptr ? previous->NextFormula : first_;
    if (current == nullptr) break;
    previous = current;
    node = current->NextFormula;
  }
  if (circular.empty()) return;
  const int32_t passes = workbook->GetOptionsIterateCount();
  const double delta = workbook->GetOptionsIterateDelta();
  std::vector<TSingleFormulaValue> before(circular.size());
  for (int32_t pass = 1; pass < passes; ++pass) {
    // The cells of the circle change from pass to pass: what lookups read of them is stale.
    lookups.Cache().Clear();
    for (size_t i = 0; i < circular.size(); ++i) {
      before[i] = circular[i]->GetResult();
      circular[i]->ClearCalculated();
    }
    bool changed = false;
    for (size_t i = 0; i < circular.size(); ++i) {
      CalculateNode(workbook, *circular[i], stack);
      if (ChangedBeyond(before[i], circular[i]->GetResult(), delta)) changed = true;
    }
    if (!changed) break;
  }
}

}  // namespace Vexilo
