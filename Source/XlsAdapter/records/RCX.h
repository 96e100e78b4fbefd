#pragma once
#include <cstdint>

namespace Vexilo {

// The row, column and (mapped) cell XF index the loader read for the cell record being loaded.
class TRCX {
 public:
  int32_t Row = 0;
  int32_t Col = 0;
  int32_t XF = 0;
};

}  // namespace Vexilo
