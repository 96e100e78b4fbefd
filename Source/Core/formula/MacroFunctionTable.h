#pragma once
// The commands that formulas on macro sheets can call (function numbers 0x8000 + n). They are known
// by number only, so that such formulas can be read, kept and written back.

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/formula/CellFunctionData.h"

namespace Vexilo {

inline constexpr int32_t kMacroCommandSlots = 809;

// Owns the command entries; slots without command are null.
class TMacroFuncContainer {
 public:
  explicit TMacroFuncContainer(std::vector<std::unique_ptr<TCellFunctionData>> commands);
  ~TMacroFuncContainer();
  TMacroFuncContainer(const TMacroFuncContainer&) = delete;
  TMacroFuncContainer& operator=(const TMacroFuncContainer&) = delete;

  // The entry of command n (0..808), or null.
  const TCellFunctionData* Command(int32_t n) const;

 private:
  std::vector<std::unique_ptr<TCellFunctionData>> commands_;
};

// The bit a command's function id sets over its number.
inline constexpr int32_t kMacroCommandBit = 0x8000;

// A new container with the 396 known commands: Id 0x8000 + n, 0 to 255 value arguments, no flags.
std::unique_ptr<TMacroFuncContainer> BuildMacroFunctionTable();

// The process-wide command n, or false and null for numbers outside 0..808 and empty slots.
bool TryGetMacroFunction(int32_t n, const TCellFunctionData*& data);

}  // namespace Vexilo
