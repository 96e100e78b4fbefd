/*
 * Derives the state for a nested level, checking the addition because signed overflow is
 * undefined.
 */
#include "Core/text/ParseState.h"

#include "Core/base/VexiloException.h"

namespace Vexilo {

TParseState TParseState::NextLevel() const {
  int32_t level = 0;
  if (__builtin_add_overflow(Level, 1, &level)) throw EIntOverflow(u"Integer overflow");
  return TParseState{ForceArray, level, InArguments};
}

}  // namespace Vexilo
