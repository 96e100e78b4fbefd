#include "Core/formula/CalcState.h"

namespace Vexilo {

std::unique_ptr<TCalcState> TCalcState::Clone() const {
  std::unique_ptr<TCalcState> copy(new TCalcState(*this));
  copy->CircularReference = false;
  return copy;
}

}  // namespace Vexilo
