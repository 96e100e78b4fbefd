#pragma once
// A rectangle of cells. The record neither orders nor checks its bounds; the record model keeps them
// 0-based, the workbook interface 1-based.

#include <cstdint>

namespace Vexilo {

struct TXlsCellRange {
  bool HasValue = false;  // clear only for the null range
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;

  static TXlsCellRange Create(int32_t top, int32_t left, int32_t bottom, int32_t right) {
    return {true, left, top, right, bottom};
  }
  static TXlsCellRange CreateEmpty() { return {true, 0, 0, 0, 0}; }
  static TXlsCellRange CreateNull() { return {false, -1, -1, -1, -1}; }

  bool IsNull() const { return !HasValue; }
  int32_t RowCount() const { return Bottom - Top + 1; }
  int32_t ColCount() const { return Right - Left + 1; }
  bool ContainsRow(int32_t row) const { return Top <= row && row <= Bottom; }
  bool ContainsCol(int32_t col) const { return Left <= col && col <= Right; }
  TXlsCellRange ToZeroBased() const { return {HasValue, Left - 1, Top - 1, Right - 1, Bottom - 1}; }
  TXlsCellRange ToOneBased() const { return {HasValue, Left + 1, Top + 1, Right + 1, Bottom + 1}; }
  // The same size with its top-left corner at (newTop, newLeft).
  TXlsCellRange OffsetTo(int32_t newTop, int32_t newLeft) const {
    return {HasValue, newLeft, newTop, newLeft + Right - Left, newTop + Bottom - Top};
  }
  // OffsetTo, with the new top 0 for insert mode 3 (whole columns) and the new left 0 for insert
  // mode 2 (whole rows).
  TXlsCellRange OffsetToForInsertMode(int32_t newTop, int32_t newLeft, int32_t insertMode) const {
    return OffsetTo(insertMode == 3 ? 0 : newTop, insertMode == 2 ? 0 : newLeft);
  }
  bool operator==(const TXlsCellRange&) const = default;
};

}  // namespace Vexilo
