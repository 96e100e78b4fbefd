#pragma once
// What a replace hands its handler for each cell it is about to change: the cell (1-based), the
// format and value it will get (both may be changed), the number of this replacement (1 for the
// first) and a cancel mark that leaves the cell as it is.

#include <cstdint>

#include "Core/cells/CellValue.h"

namespace Vexilo {

class TReplaceAction {
 public:
  TReplaceAction(int32_t row, const TCellValue& newValue, int32_t xf, int32_t replacementNumber, int32_t col)
      : Row(row), Col(col), XF(xf), ReplacementNumber(replacementNumber), NewValue(newValue) {}

  int32_t Row, Col, XF, ReplacementNumber;
  TCellValue NewValue;
  bool Cancel = false;
};

}  // namespace Vexilo
