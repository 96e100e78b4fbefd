#pragma once
// A rectangle of cells, and a rectangle over a run of sheets. Most users keep the bounds one-based;
// the record neither orders nor checks them.

#include <cstdint>
#include <string_view>

namespace Vexilo {

struct TXlsCellRange {
  bool HasValue = false;
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;

  static TXlsCellRange Create(int32_t top, int32_t left, int32_t bottom, int32_t right) {
    return {true, left, top, right, bottom};
  }
  // Engine error 25 for an empty text, 23 for a text that is no range or names a sheet. Whole rows
  // and columns (B:D, 2:5) widen to the sheet limits.
  static TXlsCellRange CreateFromText(std::u16string_view text);
  static TXlsCellRange CreateEmpty() { return {true, 0, 0, 0, 0}; }
  static TXlsCellRange CreateNull() { return {false, -1, -1, -1, -1}; }
  static TXlsCellRange CreateFullSheet();

  TXlsCellRange Copy() const { return *this; }
  void Clear() { *this = TXlsCellRange(); }
  bool IsNull() const { return !HasValue; }
  int32_t RowCount() const { return Bottom - Top + 1; }
  int32_t ColCount() const { return Right - Left + 1; }
  bool ContainsRow(int32_t row) const { return Top <= row && row <= Bottom; }
  bool ContainsCol(int32_t col) const { return Left <= col && col <= Right; }
  TXlsCellRange ToZeroBased() const { return {HasValue, Left - 1, Top - 1, Right - 1, Bottom - 1}; }
  TXlsCellRange ToOneBased() const { return {HasValue, Left + 1, Top + 1, Right + 1, Bottom + 1}; }
  // The same size with its top-left corner moved.
  TXlsCellRange OffsetTo(int32_t newTop, int32_t newLeft) const;
  // OffsetTo, with the top pinned to 0 in insert mode 3 and the left pinned to 0 in insert mode 2.
  TXlsCellRange OffsetToForInsertMode(int32_t newTop, int32_t newLeft, int32_t insertMode) const;

  bool operator==(const TXlsCellRange&) const = default;
};

struct TXls3DRange {
  bool HasValue = false;
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t FirstSheet = 0;
  int32_t LastSheet = 0;

  static TXls3DRange Create(int32_t firstSheet, int32_t lastSheet, int32_t left, int32_t top, int32_t right,
                            int32_t bottom) {
    return {true, left, top, right, bottom, firstSheet, lastSheet};
  }
  void Clear() { *this = TXls3DRange(); }
  bool IsSingleCell() const { return HasValue && FirstSheet == LastSheet && Top == Bottom && Left == Right; }
  bool operator==(const TXls3DRange&) const = default;
  bool Equals(const TXls3DRange& other) const { return *this == other; }
};

}  // namespace Vexilo
