#pragma once
// What the row and column scaling needs of a sheet: its row heights (twips), column widths (1/256
// of the default font's "0"), defaults, correction factors, the default font and the workbook's
// cached width of that font's "0". The workbook object implements it; so does the sheet-bound
// provider of the drawing anchors. Rows and columns are numbered from 1.

#include <cstdint>
#include <string>

#include "Core/cells/VxlFont.h"

namespace Vexilo {

// The measured width of "0" of one font, kept by the workbook so that it is measured once. The key
// is the name (ignoring ASCII case), the size and the style set; underline, colour, family,
// character set and scheme do not change the width.
struct TCachedFontWidth {
  double CharWidth = 0;  // pixels, a whole number
  std::u16string FontName;
  int32_t FontSize = 0;  // twips
  TVxlFontStyles FontStyle = TVxlFontStyles::None;

  static TCachedFontWidth Create(const TVxlFont& font, double charWidth);
  // Empty name and size 0: matches no real font.
  void Clear() { *this = TCachedFontWidth(); }
  bool SameFont(const TVxlFont& font) const;
  bool operator==(const TCachedFontWidth&) const = default;
};

class IRowColSize {
 public:
  virtual ~IRowColSize() = default;

  // The row is not stored in the sheet (it has no row record).
  virtual bool IsEmptyRow(int32_t row) const = 0;
  // Twips; 0 for a hidden row when hiddenIsZero is set.
  virtual int32_t GetRowHeightOrZero(int32_t row, bool hiddenIsZero) const = 0;
  // 1/256 character; 0 for a hidden column when hiddenIsZero is set.
  virtual int32_t GetColWidthOrZero(int32_t col, bool hiddenIsZero) const = 0;
  virtual void GetCachedFontWidth(TCachedFontWidth& width) const = 0;
  virtual void SetCachedFontWidth(const TCachedFontWidth& width) = 0;
  virtual int32_t GetDefaultColWidth() const = 0;
  virtual void SetDefaultColWidth(int32_t width) = 0;
  virtual int32_t GetDefaultRowHeight() const = 0;
  virtual void SetDefaultRowHeight(int32_t height) = 0;
  // The sheet shows formulas instead of values.
  virtual bool GetShowFormulaText() const = 0;
  virtual void SetShowFormulaText(bool value) = 0;
  // The font of cell format 0.
  virtual void GetDefaultFont(TVxlFont& font) const = 0;
  // 1 unless set; the workbook accepts only 0 < x < 2.
  virtual double GetColWidthCorrection() const = 0;
  virtual void SetColWidthCorrection(double value) = 0;
  virtual double GetRowHeightCorrection() const = 0;
  virtual void SetRowHeightCorrection(double value) = 0;
};

}  // namespace Vexilo
