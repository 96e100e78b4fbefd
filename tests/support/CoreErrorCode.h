#pragma once
// The error code of the engine error an action raises, or -1 when it raises none: a core error
// (CoreErrorOf) or an error of the file formats' layer (XlsErrorOf).

#include <functional>

#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"

namespace Vexilo::testing {

template <class TException>
int32_t ErrorCodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const TException& e) {
    return e.ErrorCode();
  }
  return -1;
}

inline int32_t CoreErrorOf(const std::function<void()>& action) { return ErrorCodeOf<EVexiloCoreException>(action); }
inline int32_t XlsErrorOf(const std::function<void()>& action) { return ErrorCodeOf<EVexiloXlsAdapterException>(action); }

}  // namespace Vexilo::testing
