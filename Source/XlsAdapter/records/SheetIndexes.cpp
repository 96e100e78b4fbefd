/*
 * Shifts a 0-based row or column index by a signed delta, raising an error instead of returning an
 * index outside the sheet.
 */
#include "XlsAdapter/records/SheetIndexes.h"

#include "Core/base/EngineLimits.h"
#include "Core/errors/XlsErrors.h"

namespace Vexilo {

int32_t MovedRowIndex(int32_t row, int32_t delta) {
  // Summed in 64 bits, so that an extreme delta cannot wrap back into range.
  const int64_t moved = int64_t(row) + delta;
  if (moved < 0 || moved > MaxRowIndex()) RaiseXlsError(XlsErr::TooManyRows, {moved + 1, int64_t(MaxRowIndex()) + 1});
  return int32_t(moved);
}

int32_t MovedColIndex(int32_t col, int32_t delta) {
  const int64_t moved = int64_t(col) + delta;
  if (moved < 0 || moved > MaxColumnIndex())
    RaiseXlsError(XlsErr::TooManyColumns, {moved + 1, int64_t(MaxColumnIndex()) + 1});
  return int32_t(moved);
}

}  // namespace Vexilo
