// Cell formats of the workbook object: replacing formats and fonts, giving cells, blocks, rows and
// columns a format, and merging the masked parts of a format into them.
//
// A block that covers whole columns (every row) or whole rows (every column) is formatted through
// its column or row formats and its existing cells: a cell per position would be a million cells a
// column.

#include <algorithm>
#include <vector>

#include "Core/cells/DifferentialMasks.h"
#include "Core/cells/VxlFormat.h"
#include "Core/errors/CoreErrors.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/formats/FormatTables.h"
#include "XlsAdapter/formats/FontRecordList.h"
#include "XlsAdapter/formats/XFRecord.h"
#include "XlsAdapter/formats/XFRecordList.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/settings/ColInfoList.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

namespace {

constexpr int32_t kLastRow = TCellList::MaxRow + 1;  // 1-based
constexpr int32_t kLastCol = TCellList::MaxCol + 1;

bool IsWholeColumns(int32_t row1, int32_t row2) { return row1 <= 1 && row2 >= kLastRow; }
bool IsWholeRows(int32_t col1, int32_t col2) { return col1 <= 1 && col2 >= kLastCol; }

// A mask with only the given border sides of the borders mask (the diagonals as the mask has them
// when keepDiagonals).
TVxlApplyFormat WithSides(TVxlApplyFormat mask, bool left, bool right, bool top, bool bottom, bool keepDiagonals) {
  mask.Borders.Left = left;
  mask.Borders.Right = right;
  mask.Borders.Top = top;
  mask.Borders.Bottom = bottom;
  if (!keepDiagonals) mask.Borders.Diagonal = mask.Borders.DiagonalDirection = false;
  mask.Borders.Active = left || right || top || bottom || mask.Borders.Diagonal || mask.Borders.DiagonalDirection;
  return mask;
}

bool OnlyBorders(const TVxlApplyFormat& mask) { return FormatApplyMaskIsEmpty(mask, false); }

// A span of rows or columns cut into its first line, the lines inside and its last line.
struct TBand {
  int32_t First, Last;
};
std::vector<TBand> Bands(int32_t first, int32_t last) {
  std::vector<TBand> bands{{first, first}};
  if (last - 1 >= first + 1) bands.push_back({first + 1, last - 1});
  if (last > first) bands.push_back({last, last});
  return bands;
}

}  // namespace

// What one masked format does to the XFs it meets: the last XF seen and the XF it became, so that
// a block of cells of one format reads and adds that format once.
class TXlsFile::TFormatApplier {
 public:
  TFormatApplier(TXlsFile& file, const TVxlFormat& format, const TVxlApplyFormat& mask)
      : file_(file), format_(format), mask_(mask) {}

  // The XF that xf becomes (-1 reads format 0); changed tells whether it differs from xf's format.
  int32_t Applied(int32_t xf, bool& changed) {
    if (xf != lastXF_ || !cached_) {
      TVxlFormat target = file_.GetFormat(xf);
      lastChanged_ = ApplyFormatMasked(mask_, target, format_);
      lastResult_ = lastChanged_ ? file_.AddFormat(target) : xf;
      lastXF_ = xf;
      cached_ = true;
    }
    changed = lastChanged_;
    return lastResult_;
  }

  // One cell (0-based): given the new XF when its format changes; a missing cell becomes blank.
  void ApplyToCell(TCellList& cells, int32_t row, int32_t col) {
    bool changed = false;
    const int32_t xf = Applied(cells.GetXF(row, col), changed);
    if (changed) cells.SetXF(row, col, xf);
  }

 private:
  TXlsFile& file_;
  const TVxlFormat& format_;
  TVxlApplyFormat mask_;
  int32_t lastXF_ = -1;
  int32_t lastResult_ = -1;
  bool lastChanged_ = false;
  bool cached_ = false;
};

void TXlsFile::SetFormat(int32_t xf, const TVxlFormat& format) {
  if (!workbook_->Loaded) RaiseCoreError(VxlErr::NoOpenFile);
  TWorkbookGlobals& globals = Globals();
  TXFRecordList& list = format.IsStyle ? globals.StyleXFs : globals.CellXFs;
  CheckParameterRange(xf, 0, list.Count() - 1, VxlParam::FormatIndex);
  if (list.GetItem(xf)->Values().IsStyle != format.IsStyle) RaiseCoreError(VxlErr::StyleAndCellFormatMixed);
  // The Normal style's font is the workbook's font 0.
  list.SetItem(xf, CreateXFFromFormat(format, true, globals.Tables(), format.IsStyle && xf == 0));
  if (format.IsStyle) globals.CellXFs.UpdateStyleUsers(xf, globals.StyleXFs.GetItem(xf), false);
}

void TXlsFile::SetFont(int32_t index, const TVxlFont& font) {
  if (!workbook_->Loaded) RaiseCoreError(VxlErr::NoOpenFile);
  Globals().Fonts.SetFont(index, font);  // font 4 and indexes outside the list change nothing
}

void TXlsFile::SetCellFormat(int32_t row, int32_t col, int32_t xf) {
  CheckOpen();
  CheckRow(row);
  CheckCol(col);
  ActiveSheet().Cells.SetXF(row - 1, col - 1, xf);
}

void TXlsFile::SetCellFormatInRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t xf) {
  CheckBlock(row1, col1, row2, col2);
  if (row2 < row1 || col2 < col1) return;
  TSheet& sheet = ActiveSheet();
  if (IsWholeColumns(row1, row2)) {
    sheet.SetColsFormat(col1 - 1, col2 - 1, true, xf);
    return;
  }
  if (IsWholeRows(col1, col2)) {
    for (int32_t row = row1; row <= row2; ++row) sheet.SetRowFormat(row - 1, std::max(xf, 0), true);
    return;
  }
  for (int32_t row = row1 - 1; row < row2; ++row)
    for (int32_t col = col1 - 1; col < col2; ++col) sheet.Cells.SetXF(row, col, xf);
}

// The masked format over a block (1-based, in order): whole columns through their column formats
// and existing cells, whole rows through their row formats and cells, else every cell.
void TXlsFile::ApplyToBlock(int32_t row1, int32_t col1, int32_t row2, int32_t col2, const TVxlFormat& format,
                            const TVxlApplyFormat& mask) {
  if (row2 < row1 || col2 < col1) return;
  if (IsWholeColumns(row1, row2)) {
    for (int32_t col = col1; col <= col2; ++col) ApplyColFormat(col, format, mask, true);
    return;
  }
  if (IsWholeRows(col1, col2)) {
    for (int32_t row = row1; row <= row2; ++row) ApplyRowFormat(row, format, mask, true);
    return;
  }
  TCellList& cells = ActiveSheet().Cells;
  TFormatApplier applier(*this, format, mask);
  for (int32_t row = row1 - 1; row < row2; ++row)
    for (int32_t col = col1 - 1; col < col2; ++col) applier.ApplyToCell(cells, row, col);
}

void TXlsFile::ApplyFormatToRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2, const TVxlFormat& format,
                                  const TVxlApplyFormat& mask, bool exteriorOnly) {
  CheckOpen();
  CheckRow(row1);
  CheckCol(col1);
  CheckRow(row2);
  CheckCol(col2);
  if (!exteriorOnly) {
    ApplyToBlock(row1, col1, row2, col2, format, mask);
    return;
  }
  if (OnlyBorders(mask)) {
    const TVxlApplyFormat& m = mask;
    ApplyToBlock(row1, col1, row1, col2, format, WithSides(m, false, false, m.Borders.Top, false, false));
    ApplyToBlock(row2, col1, row2, col2, format, WithSides(m, false, false, false, m.Borders.Bottom, false));
    ApplyToBlock(row1, col1, row2, col1, format, WithSides(m, m.Borders.Left, false, false, false, false));
    ApplyToBlock(row1, col2, row2, col2, format, WithSides(m, false, m.Borders.Right, false, false, false));
    return;
  }
  // Every part for every cell, the sides by position: the block cut into its edges and inside.
  // Whole columns (rows) keep their column (row) route: they are not cut across, and the edges
  // across them get their sides afterwards.
  const bool wholeColumns = IsWholeColumns(row1, row2), wholeRows = IsWholeRows(col1, col2);
  const std::vector<TBand> rowBands = wholeColumns ? std::vector<TBand>{{row1, row2}} : Bands(row1, row2);
  const std::vector<TBand> colBands = wholeRows ? std::vector<TBand>{{col1, col2}} : Bands(col1, col2);
  for (const TBand& rows : rowBands)
    for (const TBand& cols : colBands)
      ApplyToBlock(rows.First, cols.First, rows.Last, cols.Last, format,
                   WithSides(mask, !wholeRows && cols.First == col1, !wholeRows && cols.Last == col2,
                             !wholeColumns && rows.First == row1, !wholeColumns && rows.Last == row2, true));
  const auto side = [&](int32_t r1, int32_t c1, int32_t r2, int32_t c2, bool left, bool right, bool top,
                        bool bottom) {
    ApplyToBlock(r1, c1, r2, c2, format, WithSides(TVxlApplyFormat(), left, right, top, bottom, false));
  };
  if (wholeColumns) {
    side(row1, col1, row1, col2, false, false, true, false);
    side(row2, col1, row2, col2, false, false, false, true);
  }
  if (wholeRows) {
    side(row1, col1, row2, col1, true, false, false, false);
    side(row1, col2, row2, col2, false, true, false, false);
  }
}

TVxlFormat TXlsFile::GetConditionalFormat(const TVxlFormat& baseFormat, int32_t row, int32_t col) const {
  CheckOpen();
  CheckRow(row);
  CheckCol(col);
  TVxlFormat result;
  ActiveSheet().GetCellConditionalFormat(const_cast<TXlsFile*>(this), activeSheet_, result, col - 1, row - 1,
                                         baseFormat);
  return result;
}

int32_t TXlsFile::GetColCountOnSheet(int32_t sheet, bool includeColumnRecords) const {
  CheckOpen();
  const TSheet& target = SheetAt(sheet);
  const int32_t cells = target.Cells.ColCount();
  return includeColumnRecords ? std::max(cells, target.Columns().ColCount()) : cells;
}

bool TXlsFile::IsEmptyRow(int32_t row) const {
  CheckOpen();
  CheckRow(row);
  return ActiveSheet().Cells.GetRowRecord(row - 1) == nullptr;
}

bool TXlsFile::IsEmptyColumn(int32_t col) const {
  CheckOpen();
  CheckCol(col);
  return !ActiveSheet().HasColInfo(col - 1);
}

int32_t TXlsFile::GetRowFormat(int32_t row) const { return GetRowFormatOnSheet(activeSheet_, row); }

int32_t TXlsFile::GetRowFormatOnSheet(int32_t sheet, int32_t row) const {
  CheckOpen();
  CheckRow(row);
  return SheetAt(sheet).GetRowFormat(row - 1);
}

void TXlsFile::SetRowFormat(int32_t row, int32_t xf, bool resetCells) {
  CheckOpen();
  CheckRow(row);
  ActiveSheet().SetRowFormat(row - 1, xf, resetCells);
}

void TXlsFile::ApplyRowFormat(int32_t row, const TVxlFormat& format, const TVxlApplyFormat& mask, bool applyToCells) {
  CheckOpen();
  CheckRow(row);
  TSheet& sheet = ActiveSheet();
  TFormatApplier applier(*this, format, mask);
  bool changed = false;
  sheet.Cells.EnsureRowRecord(row - 1);
  sheet.SetRowFormat(row - 1, applier.Applied(sheet.GetRowFormat(row - 1), changed), false);
  if (!applyToCells) return;
  std::vector<int32_t> cols;
  for (int32_t i = 0; i < sheet.Cells.CellCount(row - 1); ++i) cols.push_back(sheet.Cells.CellAt(row - 1, i).Col);
  for (int32_t col : cols) applier.ApplyToCell(sheet.Cells, row - 1, col);
}

int32_t TXlsFile::GetColFormat(int32_t col) const { return GetColFormatOnSheet(activeSheet_, col); }

int32_t TXlsFile::GetColFormatOnSheet(int32_t sheet, int32_t col) const {
  CheckOpen();
  CheckCol(col);
  return SheetAt(sheet).GetColFormat(col - 1);
}

void TXlsFile::SetColFormat(int32_t col, int32_t xf, bool resetCells) {
  CheckOpen();
  CheckCol(col);
  ActiveSheet().SetColFormat(col - 1, xf, resetCells);
}

void TXlsFile::SetColFormatInRange(int32_t col1, int32_t col2, int32_t xf, bool resetCells) {
  CheckOpen();
  CheckCol(col1);
  CheckCol(col2);
  if (col2 < col1) return;
  ActiveSheet().SetColsFormat(col1 - 1, col2 - 1, resetCells, xf);
}

void TXlsFile::ApplyColFormat(int32_t col, const TVxlFormat& format, const TVxlApplyFormat& mask, bool applyToCells) {
  CheckOpen();
  CheckCol(col);
  TSheet& sheet = ActiveSheet();
  TFormatApplier applier(*this, format, mask);
  bool changed = false;
  sheet.SetColFormat(col - 1, applier.Applied(sheet.GetColFormat(col - 1), changed), false);
  if (!applyToCells) return;
  TCellList& cells = sheet.Cells;
  for (int32_t row = 0; row < cells.RowCount(); ++row) {
    const TCellRow* cellRow = cells.GetRow(row);
    if (!cellRow) continue;
    bool found = false;
    cellRow->Find(col - 1, found);
    if (found) applier.ApplyToCell(cells, row, col - 1);
  }
}

int32_t TXlsFile::GetRowOptions(int32_t row) const {
  CheckOpen();
  CheckRow(row);
  return ActiveSheet().GetRowOptions(row - 1);
}

void TXlsFile::SetRowOptions(int32_t row, int32_t options) {
  CheckOpen();
  CheckRow(row);
  ActiveSheet().SetRowOptions(row - 1, options);
}

int32_t TXlsFile::GetColOptions(int32_t col) const {
  CheckOpen();
  CheckCol(col);
  return ActiveSheet().GetColOptions(col - 1);
}

void TXlsFile::SetColOptions(int32_t col, int32_t options) {
  CheckOpen();
  CheckCol(col);
  ActiveSheet().SetColOptions(col - 1, options);
}

}  // namespace Vexilo
