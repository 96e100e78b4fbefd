// Placing pictures and comment boxes given in screen pixels, and splitting headers and footers into
// their sections.
#include <algorithm>
#include <cmath>

#include "XlsAdapter/legacy/VexiloImport.h"

namespace Vexilo {

namespace {

// The older API's sheet ends at the binary format's last row and column.
constexpr int32_t kLastRow = 65536;
constexpr int32_t kLastCol = 256;
// The walks go no further than the engine's sheet.
constexpr int32_t kLastEngineRow = 1048576;
constexpr int32_t kLastEngineCol = 16384;

int32_t RoundEven(double value) { return int32_t(std::nearbyint(value)); }

// The offset `part` of a cell `size` in units of `scale`: 0 in a cell of no size (a hidden column, a
// row of no height), which has no inside to place anything in.
int32_t OffsetIn(double part, double size, int32_t scale) { return size > 0 ? RoundEven(part * scale / size) : 0; }

// One axis of a placement: the first cell and offset, the last cell and offset.
struct TAxisPlacement {
  int32_t first, firstOffset, last, lastOffset;
};

template <class TSize>
TAxisPlacement PlaceOnAxis(int32_t first, int32_t start, int32_t length, int32_t lastCell, int32_t scale,
                           TSize size) {
  // Cells before the first are not looked up: the placement starts at the first cell.
  double offset = start;
  if (first < 1) {
    first = 1;
    offset = 0;
  }
  while (first < lastCell && size(first) < offset) {
    offset -= size(first);
    ++first;
  }
  TAxisPlacement placement{first, OffsetIn(offset, size(first), scale), first, 0};
  double reached = size(first) - offset;
  int32_t cell = first;
  while (length > RoundEven(reached) && cell < lastCell) {
    ++cell;
    reached += size(cell);
  }
  placement.last = cell;
  const double cellSize = size(cell);
  // Past the end of the sheet the picture ends with its last cell.
  placement.lastOffset = std::clamp(OffsetIn(cellSize - (reached - length), cellSize, scale), 0, scale);
  return placement;
}

}  // namespace

UVxlMessages::TImageProperties TVexiloImport::PicturePlacement(int32_t row, int32_t col, int32_t dh, int32_t dw,
                                                               int32_t imgHeight, int32_t imgWidth) {
  UExcelAdapter::TExcelFile& book = Open();
  const auto colPixels = [&](int32_t c) { return book.GetColumnWidthHiddenIsZero(c) / UVxlFormats::ColMult; };
  const auto rowPixels = [&](int32_t r) {
    const int32_t twips = book.IsEmptyRow(r) ? book.GetDefaultRowHeight() : book.GetRowHeight(r);
    return double(twips) / UVxlFormats::RowMult;
  };
  const TAxisPlacement cols = PlaceOnAxis(col, dw, imgWidth, kLastEngineCol, 1024, colPixels);
  const TAxisPlacement rows = PlaceOnAxis(row, dh, imgHeight, kLastEngineRow, 255, rowPixels);
  UVxlMessages::TImageProperties properties;
  properties.Row1 = rows.first;
  properties.dy1 = rows.firstOffset;
  properties.Row2 = rows.last;
  properties.dy2 = rows.lastOffset;
  properties.Col1 = cols.first;
  properties.dx1 = cols.firstOffset;
  properties.Col2 = cols.last;
  properties.dx2 = cols.lastOffset;
  // A picture past the older sheet's end moves back inside it, keeping its size in cells.
  if (properties.Row2 > kLastRow) {
    properties.Row1 -= properties.Row2 - kLastRow;
    properties.Row2 = kLastRow;
  }
  if (properties.Col2 > kLastCol) {
    properties.Col1 -= properties.Col2 - kLastCol;
    properties.Col2 = kLastCol;
  }
  properties.Row1 = std::max(properties.Row1, 1);
  properties.Col1 = std::max(properties.Col1, 1);
  return properties;
}

UVxlMessages::TImageProperties TVexiloImport::DefaultCommentBox(int32_t row, int32_t col) {
  const UVxlMessages::TXlsCellRange block = CellMergedBounds(row, col);
  return PicturePlacement(row - 1, col + (block.Right - block.Left + 1), 8, 14, 75, 130);
}

void TVexiloImport::FillPageHeaderFooter(const std::u16string& text, std::u16string& left, std::u16string& center,
                                         std::u16string& right) {
  const bool coded = text.starts_with(u"&L") || text.starts_with(u"&R") || text.starts_with(u"&C");
  const std::u16string sections = coded ? text : u"&C" + text;
  const size_t codes[3] = {sections.find(u"&L"), sections.find(u"&C"), sections.find(u"&R")};
  std::u16string* parts[3] = {&left, &center, &right};
  for (int i = 0; i < 3; ++i) {
    parts[i]->clear();
    if (codes[i] == std::u16string::npos) continue;
    // Up to the nearest other code after this one, or to the end.
    size_t end = sections.size();
    for (int j = 0; j < 3; ++j)
      if (j != i && codes[j] != std::u16string::npos && codes[j] > codes[i]) end = std::min(end, codes[j]);
    *parts[i] = sections.substr(codes[i] + 2, end - codes[i] - 2);
  }
}

}  // namespace Vexilo
