#pragma once
// A row or column of the sheet moved by a count of rows or columns: XlsErr 49 (50 for columns) with
// the new position and the limit, both 1-based, when it leaves the sheet. Records that move with
// their cells (formulas, data tables) share it.

#include <cstdint>

namespace Vexilo {

int32_t MovedRowIndex(int32_t row, int32_t delta);
int32_t MovedColIndex(int32_t col, int32_t delta);

}  // namespace Vexilo
