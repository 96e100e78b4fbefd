#pragma once
// The engine's one-time set-up: before the first workbook operation it builds the shared comparers,
// settings, tables and singletons in a fixed order, so that each step finds the ones it uses. A
// program may call InitializeEngine at start; the first workbook object made (TXlsFile) calls it in
// any case, so an engine used as a library needs no call of its own. Each subsystem adds its named step to the table in
// EngineSetup.cpp, at the place in the set-up order its step number gives. The shared objects are
// function-local statics: they are destroyed at exit in the reverse order of their creation.

#include <cstdint>
#include <vector>

namespace Vexilo {

// Runs every step once; later calls, from any thread, wait for the first to finish and do nothing.
void InitializeEngine();
bool EngineInitialized();

// The step numbers of the table in the order they run (ascending, so the table keeps its order as
// steps are added).
std::vector<int32_t> EngineSetupStepNumbers();

}  // namespace Vexilo
