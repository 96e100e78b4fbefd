#pragma once
// Short names for the cell values that test tables are written with.

#include "Core/cells/CellValue.h"

namespace Vexilo::Testing {

inline TCellValue Num(double v) { return TCellValue::CreateNumber(v); }
inline TCellValue Text(const char16_t* v) { return TCellValue::CreateString(v); }
inline TCellValue Bool(bool v) { return TCellValue::CreateBoolean(v); }

}  // namespace Vexilo::Testing
