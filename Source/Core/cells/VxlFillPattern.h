#pragma once
// The background of a cell: no fill, a solid colour, a hatch pattern over a background colour, or a
// gradient. Copies are independent: copying a fill clones its gradient.

#include <cstdint>
#include <memory>

#include "Core/colors/ExcelColor.h"
#include "Core/cells/ExcelGradient.h"

namespace Vexilo {

// The fill-pattern code of the binary format plus 1; 40 is a gradient.
enum class TVxlPatternStyle : int32_t {
  None = 1, Solid = 2, Gray50 = 3, Gray75 = 4, Gray25 = 5, Horizontal = 6, Vertical = 7, Down = 8,
  Up = 9, Checker = 10, SemiGray75 = 11, LightHorizontal = 12, LightVertical = 13, LightDown = 14,
  LightUp = 15, Grid = 16, CrissCross = 17, Gray16 = 18, Gray8 = 19, Gradient = 40
};

struct TVxlFillPattern {
  TVxlPatternStyle Pattern = TVxlPatternStyle(0);
  TExcelColor FgColor;  // the pattern colour; the cell colour of a solid fill
  TExcelColor BgColor;  // the colour behind a hatch pattern

  TVxlFillPattern() = default;
  TVxlFillPattern(const TVxlFillPattern& other);
  TVxlFillPattern& operator=(const TVxlFillPattern& other);
  TVxlFillPattern(TVxlFillPattern&&) noexcept = default;
  TVxlFillPattern& operator=(TVxlFillPattern&&) noexcept = default;

  // No fill, automatic colours, no gradient.
  void InitDefault();
  // The gradient of a gradient fill, otherwise null.
  std::shared_ptr<TExcelGradient> GetGradient() const;
  // A gradient is cloned and makes this a gradient fill; null drops the gradient and keeps Pattern.
  void SetGradient(const TExcelGradient* gradient);
  TVxlFillPattern Copy() const { return *this; }

  bool operator==(const TVxlFillPattern& other) const;
  bool Equals(const TVxlFillPattern& other) const { return *this == other; }
  int32_t GetHashCode() const;

 private:
  std::shared_ptr<TExcelGradient> gradient_;
};

// The key comparer of the workbook's fill list.
struct TPatternEqualityComparer {
  bool Equals(const TVxlFillPattern& a, const TVxlFillPattern& b) const { return a == b; }
  int32_t GetHashCode(const TVxlFillPattern& fill) const { return fill.GetHashCode(); }
};

}  // namespace Vexilo
