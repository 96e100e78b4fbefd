#pragma once
// The column width one cell's text needs (autofit of columns). Every non-empty text is measured,
// wrapped or not, on one line per line feed; a text turned a quarter turn wraps within the height
// of its rows. A text in a merged block of several columns asks nothing of its own column; the
// block's need is handed to the caller's list instead.

#include "XlsAdapter/records/CellTextCalc.h"

namespace Vexilo {

class TColWidthCalc : public TCellTextCalc {
 public:
  using TCellTextCalc::TCellTextCalc;

  // 1/256 of a character. row and col are 1-based; heightScale and widthScale convert twips and
  // column-width units to points. An XF outside the prepared formats raises the range error.
  int32_t CalcCellWidth(int32_t row, int32_t col, const TRichString& text, int32_t xf, const TExcelFile& workbook,
                        double heightScale, double widthScale, TMultipleCellAutofitList* requests);
};

}  // namespace Vexilo
