// The one rule of the fuzz targets for what a clean refusal of their input is: the engine's own
// error (EVexiloException and the kinds derived from it), which is how bad input is told. Anything
// else that leaves the engine (a range error, a failed assertion, a conversion error that no reader
// turned into the engine's error, any other exception) is a fault: the run stops on it, with its
// message, so that libFuzzer keeps the input and the corpus replay fails.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "Core/base/VexiloException.h"

namespace Vexilo {

// Runs one step of a target over fuzzed input: true when it ran to its end, false when the engine
// refused the input with its own error.
template <class TStep>
bool RanOrRefused(TStep&& step) {
  try {
    step();
    return true;
  } catch (const EVexiloException&) {
    return false;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fuzz: not the engine's error for bad input: %s: %s\n", typeid(e).name(), e.what());
    std::abort();
  } catch (...) {
    std::fprintf(stderr, "fuzz: not the engine's error for bad input: an exception of no known class\n");
    std::abort();
  }
}

}  // namespace Vexilo
