/*
 * Converts row and column indexes between the engine's grid and that of binary files. The last
 * index of one grid becomes the last of the other in both directions, and other indexes pass
 * unchanged. On the way to the file they are checked first, and one that does not fit raises an
 * error.
 */
#include "Core/cells/Biff8Limits.h"

#include "Core/base/EngineLimits.h"
#include "Core/errors/XlsErrors.h"

namespace Vexilo {

namespace {
constexpr int32_t kBiff8Rows = 65536;
constexpr int32_t kBiff8Cols = 256;
}  // namespace

int32_t ExpandBiff8MaxRow(int32_t row) { return row == kBiff8Rows - 1 ? MaxRowIndex() : row; }
int32_t ExpandBiff8MaxCol(int32_t col) { return col == kBiff8Cols - 1 ? MaxColumnIndex() : col; }

int32_t ShrinkMaxRowToBiff8(int32_t row) {
  // Tested before the range check, which would refuse the engine's last row if it lies beyond
  // 65535.
  if (row == MaxRowIndex()) return kBiff8Rows - 1;
  CheckBiff8Row(row);
  return row;
}

int32_t ShrinkMaxColToBiff8(int32_t col) {
  if (col == MaxColumnIndex()) return kBiff8Cols - 1;
  CheckBiff8Col(col);
  return col;
}

void CheckBiff8Row(int32_t row) {
  // The error counts rows from 1, and widening first keeps the addition from overflowing: index
  // 65536 is reported as row 65537.
  if (row < 0 || row >= kBiff8Rows) RaiseXlsError(XlsErr::TooManyRows, {int64_t(row) + 1, kBiff8Rows});
}

void CheckBiff8Col(int32_t col) {
  if (col < 0 || col >= kBiff8Cols) RaiseXlsError(XlsErr::TooManyColumns, {int64_t(col) + 1, kBiff8Cols});
}

int16_t CheckBiff8RowOffset(int32_t offset) {
  if (offset < -32768 || offset > 32766) RaiseXlsError(XlsErr::TooManyRows, {offset, kBiff8Rows});
  return int16_t(offset);
}

int8_t CheckBiff8ColOffset(int32_t offset) {
  if (offset < -128 || offset > 126) RaiseXlsError(XlsErr::TooManyColumns, {offset, kBiff8Cols});
  return int8_t(offset);
}

}  // namespace Vexilo
