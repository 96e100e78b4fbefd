#pragma once
// The row heights and column widths of one sheet, as the anchors of its drawing measure them when
// rows and columns are inserted, deleted or resized (rows and columns 1-based, as in every
// IRowColSize). The settings it changes are the sheet's; the cached width of the default font's
// "0" is kept by the provider.

#include "Core/graphics/RowColSize.h"

namespace Vexilo {

class TSheet;

class RowColSize final : public IRowColSize {
 public:
  explicit RowColSize(TSheet& sheet, double colWidthCorrection = 1, double rowHeightCorrection = 1)
      : sheet_(sheet), colWidthCorrection_(colWidthCorrection), rowHeightCorrection_(rowHeightCorrection) {}

  bool IsEmptyRow(int32_t row) const override;
  int32_t GetRowHeightOrZero(int32_t row, bool hiddenIsZero) const override;
  int32_t GetColWidthOrZero(int32_t col, bool hiddenIsZero) const override;
  void GetCachedFontWidth(TCachedFontWidth& width) const override { width = cachedFontWidth_; }
  void SetCachedFontWidth(const TCachedFontWidth& width) override { cachedFontWidth_ = width; }
  int32_t GetDefaultColWidth() const override;
  void SetDefaultColWidth(int32_t width) override;
  int32_t GetDefaultRowHeight() const override;
  void SetDefaultRowHeight(int32_t height) override;
  // The sheet's window shows formulas; a sheet without window shows values.
  bool GetShowFormulaText() const override;
  void SetShowFormulaText(bool value) override;
  // The font of the workbook's cell format 0 (Arial 10 for a sheet outside a workbook).
  void GetDefaultFont(TVxlFont& font) const override;
  double GetColWidthCorrection() const override { return colWidthCorrection_; }
  void SetColWidthCorrection(double value) override { colWidthCorrection_ = value; }
  double GetRowHeightCorrection() const override { return rowHeightCorrection_; }
  void SetRowHeightCorrection(double value) override { rowHeightCorrection_ = value; }

 private:
  TSheet& sheet_;
  double colWidthCorrection_, rowHeightCorrection_;
  TCachedFontWidth cachedFontWidth_;
};

}  // namespace Vexilo
