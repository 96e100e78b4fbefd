#pragma once
// Floating-point faults do not trap in C++: computations check their results and raise EMathError,
// which formula evaluation turns into #NUM!.

#include <cmath>

#include "Core/base/VexiloException.h"

namespace Vexilo {

// Overflow, invalid operation or division by zero inside a computation.
class EMathError : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

// The value itself when it is finite; EMathError for infinities and NaN.
inline double CheckedResult(double value) {
  if (!std::isfinite(value)) throw EMathError(u"Invalid floating point operation");
  return value;
}

}  // namespace Vexilo
