/*
 * Answers size queries with constants, whatever row or column is asked for, so a drawing test can
 * work out its expected positions by hand. The setters for default sizes, corrections and formula
 * display do nothing, which keeps the geometry fixed even when the code under test calls them. The
 * cached font width is the one state the sheet holds.
 */
#pragma once
// A sheet for drawing tests whose rows are all 20 pixels (300 twips) and columns 56 pixels (2048
// units of Arial 10, whose "0" is 7 pixels: no measuring).

#include "Core/graphics/RowColSize.h"

namespace Vexilo::testing {

class UniformSheet : public IRowColSize {
 public:
  bool IsEmptyRow(int32_t) const override { return false; }
  int32_t GetRowHeightOrZero(int32_t, bool) const override { return 300; }
  int32_t GetColWidthOrZero(int32_t, bool) const override { return 2048; }
  void GetCachedFontWidth(TCachedFontWidth& width) const override { width = cached_; }
  // Kept for real, unlike the setters below, so that a width stored here comes back from
  // GetCachedFontWidth.
  void SetCachedFontWidth(const TCachedFontWidth& width) override { cached_ = width; }
  int32_t GetDefaultColWidth() const override { return 2048; }
  void SetDefaultColWidth(int32_t) override {}
  int32_t GetDefaultRowHeight() const override { return 300; }
  void SetDefaultRowHeight(int32_t) override {}
  bool GetShowFormulaText() const override { return false; }
  void SetShowFormulaText(bool) override {}
  void GetDefaultFont(TVxlFont& font) const override { font = TVxlFont::InitArial(); }
  double GetColWidthCorrection() const override { return 1; }
  void SetColWidthCorrection(double) override {}
  double GetRowHeightCorrection() const override { return 1; }
  void SetRowHeightCorrection(double) override {}

 private:
  TCachedFontWidth cached_;
};

}  // namespace Vexilo::testing
