#pragma once
// The row height one cell's text needs (autofit of rows). Only wrapped, turned or stacked texts
// can need more than their font's default row height: a plain text stays on one line however long
// it is. A text in a merged block of several rows asks nothing of its own row; the block's need is
// handed to the caller's list instead.

#include "XlsAdapter/records/CellTextCalc.h"

namespace Vexilo {

class TRowHeightCalc : public TCellTextCalc {
 public:
  using TCellTextCalc::TCellTextCalc;

  // Twips. row and col are 1-based; heightScale and widthScale convert twips and column-width
  // units to points. An XF the calculator does not know gives 255.
  int32_t CalcCellHeight(int32_t row, int32_t col, const TRichString& text, int32_t xf, const TExcelFile& workbook,
                         double heightScale, double widthScale, TMultipleCellAutofitList* requests);

 private:
  // The default row height of the XF's font.
  int32_t DefaultHeight(int32_t xf);
  std::vector<int32_t> defaultHeights_;  // 0: not yet measured
};

}  // namespace Vexilo
