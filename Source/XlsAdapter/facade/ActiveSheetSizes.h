#pragma once
// What the row and column scaling (autofit, and the anchors of new drawing objects) reads of a
// workbook object's active sheet, with the workbook object's width and height corrections; the
// cached font width lives as long as this object.

#include "Core/graphics/RowColSize.h"

namespace Vexilo {

class TSheet;
class TXlsFile;

class TActiveSheetSizes final : public IRowColSize {
 public:
  TActiveSheetSizes(TXlsFile& file, const TSheet& sheet) : file_(file), sheet_(sheet) {}

  bool IsEmptyRow(int32_t row) const override;
  int32_t GetRowHeightOrZero(int32_t row, bool hiddenIsZero) const override;
  int32_t GetColWidthOrZero(int32_t col, bool hiddenIsZero) const override;
  void GetCachedFontWidth(TCachedFontWidth& width) const override { width = cached_; }
  void SetCachedFontWidth(const TCachedFontWidth& width) override { cached_ = width; }
  int32_t GetDefaultColWidth() const override;
  void SetDefaultColWidth(int32_t width) override;
  int32_t GetDefaultRowHeight() const override;
  void SetDefaultRowHeight(int32_t height) override;
  bool GetShowFormulaText() const override;
  void SetShowFormulaText(bool) override {}
  void GetDefaultFont(TVxlFont& font) const override;
  double GetColWidthCorrection() const override;
  void SetColWidthCorrection(double value) override;
  double GetRowHeightCorrection() const override;
  void SetRowHeightCorrection(double value) override;

 private:
  TXlsFile& file_;
  const TSheet& sheet_;
  TCachedFontWidth cached_;
};

}  // namespace Vexilo
