/*
 * Copies a calculation state, and suspends its four fold rules for the life of a scope object.
 */
#include "Core/formula/CalcState.h"

namespace Vexilo {

std::unique_ptr<TCalcState> TCalcState::Clone() const {
  std::unique_ptr<TCalcState> copy(new TCalcState(*this));
  copy->CircularReference = false;
  return copy;
}

TOwnFoldRulesScope::TOwnFoldRulesScope(TCalcState& state)
    : state_(state),
      skipHiddenRows_(state.SkipHiddenRows),
      skipSubtotalCells_(state.SkipSubtotalCells),
      skipFilteredRows_(state.SkipFilteredRows),
      ignoreErrors_(state.IgnoreErrors) {
  // The initializers have saved the old values by now. Scopes can nest, as each destructor puts
  // back what its own constructor found, also when an exception unwinds.
  state.SkipHiddenRows = state.SkipSubtotalCells = state.SkipFilteredRows = state.IgnoreErrors = false;
}

TOwnFoldRulesScope::~TOwnFoldRulesScope() {
  state_.SkipHiddenRows = skipHiddenRows_;
  state_.SkipSubtotalCells = skipSubtotalCells_;
  state_.SkipFilteredRows = skipFilteredRows_;
  state_.IgnoreErrors = ignoreErrors_;
}

}  // namespace Vexilo
