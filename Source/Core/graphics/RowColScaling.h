#pragma once
// Row heights and column widths in screen pixels (96 dpi, 15 twips to the pixel). A row of h twips
// is h / ExcelFileRowHeightScale pixels high and a column of w units w / ExcelFileColWidthScale
// pixels wide, both rounded half to even; both factors rest on the width of the default font's
// "0", which the common default fonts answer without measuring and others measure once per workbook.

#include <cstdint>
#include <memory>
#include <string_view>

#include "Core/cells/VxlFont.h"
#include "Core/graphics/RowColSize.h"
#include "Core/graphics/UIFont.h"

namespace Vexilo {

// Width of "0" of a font in whole pixels, at least 1: 7 for Arial 10 and Calibri 11 without
// measuring; otherwise the cache's width when it holds this font, else measured into the cache.
double FontCharWidth(const TVxlFont& font, TCachedFontWidth& cache);
// FontCharWidth of the default font, through the workbook's cache.
double DefaultFontCharWidth(IRowColSize& sizes);
// 0.5 while the sheet shows formula text, else 1.
double PageScaleFactor(const IRowColSize& sizes);
// Twips per pixel of row heights: the row correction x 14.83.
double ExcelFileRowHeightScale(const IRowColSize& sizes);
// Column-width units per pixel: PageScaleFactor x 256 / DefaultFontCharWidth.
double ExcelFileColWidthScale(IRowColSize& sizes);
// The automatic fitting's column factor, in width units per pixel: ExcelFileColWidthScale x the column
// correction. It is the grid's own factor, so that a fitted column shows its whole text; a smaller
// factor (about 33.4 units per pixel instead of 256/7) made long texts about 5% wider than their
// fitted columns, since the fonts are measured by their exact advance widths.
double SheetWidthScale(IRowColSize& sizes);

// Default row height of a font, in twips.
int32_t CalcFontRowHeight(const TVxlFont& font);
// Column width in 1/256 units for n characters, and back; 8 and 10 characters are fixed points.
int32_t CharsToColumnWidth(int32_t chars);
int32_t ColumnWidthToChars(int32_t width);

// The drawing layer's style bits of a cell font: superscript and subscript are dropped.
TUIFontStyle UIFontStyleOf(const TVxlFont& font);
// A font to measure with: CreateUIFont, and when that raises, CreateUIFontWithStyleRetry.
std::unique_ptr<TUIFont> CreateMeasuringFont(std::u16string_view name, TUIFontStyle style, double sizeInPoints);

}  // namespace Vexilo
