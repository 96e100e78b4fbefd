#pragma once
// The row height one cell's text needs (autofit of rows). Only wrapped, turned or stacked texts
// can need more than their font's default row height: a plain text stays on one line however long
// it is. A text in a merged block of several rows asks nothing of its own row; the block's need is
// handed to the caller's list instead.

#include "XlsAdapter/records/CellTextCalc.h"

namespace Vexilo {

class IRowColSize;
struct TClientAnchor;

class TRowHeightCalc : public TCellTextCalc {
 public:
  using TCellTextCalc::TCellTextCalc;

  // Twips. row and col are 1-based; heightScale and widthScale convert twips and column-width
  // units to points. An XF the calculator does not know gives 255.
  int32_t CalcCellHeight(int32_t row, int32_t col, const TRichString& text, int32_t xf, const TExcelFile& workbook,
                         double heightScale, double widthScale, TMultipleCellAutofitList* requests);

  // Text boxes (a comment's), in pixels, measured in the font of format 0. The box keeps its
  // anchor type, top-left corner and width and gets the height its text needs: the text's height
  // x 1.2 x factor + added, at least startHeight with noShrink.
  TClientAnchor FitAnchorHeightToText(const TExcelFile& workbook, IRowColSize& sizes, const TRichString& text,
                                      const TClientAnchor& anchor, double startHeight, double added, double factor,
                                      bool noShrink);
  // The same, then reshaped towards width / height = aspectRatio keeping its area, and fitted again,
  // for at most 5 passes; it stops when a pass would change the width by less than 30 pixels. An
  // aspect ratio of 0 fits the height only. noShrink keeps the source's height and width as least.
  TClientAnchor FitObjectAnchorToText(const TExcelFile& workbook, IRowColSize& sizes, const TRichString& text,
                                      const TClientAnchor& source, double added, double factor, bool noShrink,
                                      double aspectRatio);

 private:
  // The default row height of the XF's font.
  int32_t DefaultHeight(int32_t xf);
  std::vector<int32_t> defaultHeights_;  // 0: not yet measured
};

}  // namespace Vexilo
