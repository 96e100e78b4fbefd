#pragma once
// The lines around and across a cell.

#include <cstdint>

#include "Core/colors/ExcelColor.h"

namespace Vexilo {

// The line styles of the binary format.
enum class TVxlBorderStyle : int32_t {
  None = 0, Thin, Medium, Dashed, Dotted, Thick, Double, Hair, MediumDashed, DashDot,
  MediumDashDot, DashDotDot, MediumDashDotDot, SlantedDashDot
};
enum class TVxlDiagonalBorder : int32_t { None = 0, DiagDown = 1, DiagUp = 2, Both = 3 };

struct TVxlOneBorder {
  TVxlBorderStyle Style = TVxlBorderStyle::None;
  TExcelColor Color;

  static TVxlOneBorder Create(TVxlBorderStyle style, const TExcelColor& color) { return {style, color}; }
  void Clear() { *this = TVxlOneBorder(); }
  // Two borders without a line are equal whatever their colours.
  bool operator==(const TVxlOneBorder& other) const;
  bool Equals(const TVxlOneBorder& other) const { return *this == other; }
  int32_t GetHashCode() const;
};

struct TVxlBorders {
  TVxlOneBorder Left;
  TVxlOneBorder Right;
  TVxlOneBorder Top;
  TVxlOneBorder Bottom;
  TVxlOneBorder Diagonal;
  TVxlDiagonalBorder DiagonalStyle = TVxlDiagonalBorder::None;

  void Clear() { *this = TVxlBorders(); }
  // Marks the record as set, with no lines and automatic colours on the four sides.
  void InitDefault();
  // Left, right, top and bottom; the diagonal is not touched.
  void SetAllSides(TVxlBorderStyle style, const TExcelColor& color);
  TVxlBorders Copy() const { return *this; }
  bool IsEmpty() const { return !initialised_; }
  bool IsSet() const { return initialised_; }

  // The five borders and the diagonal style; whether the record was set does not count.
  bool operator==(const TVxlBorders& other) const;
  bool Equals(const TVxlBorders& other) const { return *this == other; }
  int32_t GetHashCode() const;

 private:
  bool initialised_ = false;
};

// The key comparer of the workbook's border list.
struct TBorderEqualityComparer {
  bool Equals(const TVxlBorders& a, const TVxlBorders& b) const { return a == b; }
  int32_t GetHashCode(const TVxlBorders& borders) const { return borders.GetHashCode(); }
};

}  // namespace Vexilo
