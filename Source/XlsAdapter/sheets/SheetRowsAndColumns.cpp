// The row, column and default-height accessors of a sheet section: rows live in the cell list (their
// ROW records), columns in the column list, the default row height in the sheet settings.
#include <algorithm>

#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/RowRecord.h"
#include "XlsAdapter/sheets/RowColSize.h"
#include "XlsAdapter/sheets/settings/ColInfoList.h"
#include "XlsAdapter/sheets/settings/DefaultRowHeightRecord.h"
#include "XlsAdapter/sheets/settings/GutsRecord.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/settings/SheetGlobals.h"

namespace Vexilo {

namespace {

// Height reported when the sheet settings hold no default-height record.
constexpr int32_t kDefaultRowHeight = 255;
constexpr int32_t kRowsHiddenByDefault = 0x0002;

// GUTS is created when missing and recomputed from the outline levels before the next save.
void MarkGutsForRecalc(TSheetGlobals& settings) {
  if (!settings.Guts) settings.Guts = TGutsRecord::CreateNew();
  settings.Guts->NeedsRecalc = true;
}

}  // namespace

// --- Rows ---

int32_t TSheet::GetRowOptions(int32_t row) const {
  const TRowRecord* record = Cells.GetRowRecord(row);
  return record ? record->GetOptions() : 0;
}

// The cast keeps the low eight bits, so 0x1FF is stored as 0xFF. The row gains a record even when
// options is 0.
void TSheet::SetRowOptions(int32_t row, int32_t options) { Cells.EnsureRowRecord(row).SetOptions(uint8_t(options)); }

int32_t TSheet::GetRowHeight(int32_t row, bool hiddenIsZero) const {
  const TRowRecord* record = Cells.GetRowRecord(row);
  // A row without a record has no hidden flag of its own, so hiddenIsZero plays no part here: if
  // the sheet hides rows by default the answer is 0 either way.
  if (!record) return DefaultRowHeightIfVisible();
  if (hiddenIsZero && record->IsHidden()) return 0;
  return record->GetHeight();
}

void TSheet::SetRowHeight(int32_t row, int32_t height) {
  TRowRecord& record = Cells.EnsureRowRecord(row);
  record.SetHeight(height);
  // Marks the height as set by hand, in addition to storing the number. Code that writes a height
  // through this method therefore changes both.
  record.SetManualHeight();
}

bool TSheet::IsRowHidden(int32_t row) const {
  const TRowRecord* record = Cells.GetRowRecord(row);
  return record && record->IsHidden();
}

void TSheet::SetRowHidden(int32_t row, bool hidden) { Cells.EnsureRowRecord(row).SetHidden(hidden); }

int32_t TSheet::GetRowFormat(int32_t row) const {
  const TRowRecord* record = Cells.GetRowRecord(row);
  // -1 means the row has no format of its own, which is different from format 0. The XF of a
  // record not flagged as formatted is ignored.
  return record && record->IsFormatted() ? record->XF : -1;
}

void TSheet::SetRowFormat(int32_t row, int32_t xf, bool applyToCells) {
  if (xf < 0) {
    // A negative xf asks for the format to be removed. A row without a record has none, so no
    // record is created and its cells are left alone, even with applyToCells set.
    if (!Cells.GetRowRecord(row)) return;
    xf = 0;
  }
  Cells.EnsureRowRecord(row).SetXF(xf);
  if (applyToCells) ApplyRowFormatToCells(row, xf);
}

void TSheet::ApplyRowFormatToCells(int32_t row, int32_t xf) {
  // Rows outside the cell list have no cells to visit, and the loop below indexes by row without a
  // test of its own.
  if (row < 0 || row >= Cells.RowCount()) return;
  // From the last cell to the first, since blank cells that only repeat the column's format go.
  for (int32_t i = Cells.CellCount(row) - 1; i >= 0; --i) {
    const TCell& cell = Cells.CellAt(row, i);
    // With four cells, removing index 3 leaves 0 to 2 in place, while walking upwards would skip
    // the cell that slides into a freed index. A column without a format counts as 0 here, so
    // applying format 0 also removes blanks in such columns.
    if (cell.Kind == TCellKind::Blank && Columns().GetColXFOrZero(cell.Col) == xf) Cells.ClearCell(row, cell.Col);
    else Cells.SetXF(row, cell.Col, xf);
  }
}

int32_t TSheet::GetRowOutlineLevel(int32_t row) const {
  const TRowRecord* record = Cells.GetRowRecord(row);
  return record ? record->GetOutlineLevel() : 0;
}

void TSheet::SetRowOutlineLevel(int32_t row, int32_t level) {
  // A row without a record already reads as level 0, so clearing its level neither creates a
  // record nor marks GUTS.
  if (level <= 0 && !Cells.GetRowRecord(row)) return;
  MarkGutsForRecalc(SheetGlobals());
  Cells.EnsureRowRecord(row).SetOutlineLevel(level);
}

// --- Columns ---

bool TSheet::HasColInfo(int32_t col) const { return Columns().HasColInfo(col); }

int32_t TSheet::GetColOptions(int32_t col) const { return Columns().GetColOptions(col); }

void TSheet::SetColOptions(int32_t col, int32_t options) { Columns().SetColOptions(col, options); }

int32_t TSheet::GetColWidth(int32_t col, bool hiddenIsZero) const {
  const TColInfo* info = Columns().GetColInfo(col);
  if (!info) return Columns().GetDefaultColWidth();
  if (hiddenIsZero && info->IsHidden()) return 0;
  // A column flagged as default width follows the sheet's current default, whatever number its own
  // Width holds.
  return info->IsDefaultWidth() ? Columns().GetDefaultColWidth() : info->Width;
}

void TSheet::SetColWidth(int32_t col, int32_t width) {
  // A column that already shows the width keeps its run, or stays without one.
  if (GetColWidth(col, false) == width) return;
  const TColInfo* info = Columns().GetColInfo(col);
  // The new entry states all of the column's properties, so format and options are carried over.
  // Without that, a change of width would reset the format and show a hidden column again.
  const int32_t xf = info ? info->XF : 0, options = info ? info->Options : 0;
  Columns().AddColInfo(std::make_unique<TColInfo>(col, col, width, xf, options, false));
}

void TSheet::SetColsWidth(int32_t first, int32_t last, int32_t width) { Columns().SetColWidth(first, last, width); }

bool TSheet::IsColHidden(int32_t col) const {
  const TColInfo* info = Columns().GetColInfo(col);
  return info && info->IsHidden();
}

void TSheet::SetColHidden(int32_t col, bool hidden) {
  const TColInfo* info = Columns().GetColInfo(col);
  // Hiding needs an entry to hold the flag, so one is made with the default width and format 0.
  // Showing a column without an entry needs nothing, as it is already visible.
  if (!info) {
    if (hidden)
      Columns().AddColInfo(std::make_unique<TColInfo>(col, col, Columns().GetDefaultColWidth(), 0,
                                                      ColInfoOptions::Hidden, true));
    return;
  }
  if (info->IsHidden() == hidden) return;
  // Just the Hidden bit changes; other option bits, such as Collapsed, survive.
  const int32_t options = hidden ? (info->Options | ColInfoOptions::Hidden) : (info->Options & ~ColInfoOptions::Hidden);
  // A column shown again with no width of its own takes the default width.
  const int32_t width = !hidden && info->Width == 0 ? Columns().GetDefaultColWidth() : info->Width;
  Columns().AddColInfo(std::make_unique<TColInfo>(col, col, width, info->XF, options, true));
}

void TSheet::SetColRangeHidden(int32_t first, int32_t last, bool hidden) { Columns().SetColHidden(first, last, hidden); }

int32_t TSheet::GetColFormat(int32_t col) const {
  const TColInfo* info = Columns().GetColInfo(col);
  // Unlike GetRowFormat, an entry that exists merely for its width or options still reports its
  // XF, often 0; -1 means there is no entry at all.
  return info ? info->XF : -1;
}

void TSheet::SetColFormat(int32_t col, int32_t xf, bool applyToCells) {
  const int32_t cellXF = std::max(xf, 0);
  const TColInfo* info = Columns().GetColInfo(col);
  // An existing entry keeps its width and options and is replaced only if the format differs; a
  // negative xf resets it to 0. A column without an entry gets one for xf 0 or above, and stays
  // without one for a negative xf.
  if (info && info->XF != cellXF)
    Columns().AddColInfo(std::make_unique<TColInfo>(col, col, info->Width, cellXF, info->Options, true));
  else if (!info && xf >= 0)
    Columns().AddColInfo(std::make_unique<TColInfo>(col, col, Columns().GetDefaultColWidth(), xf, 0, true));
  // Runs even when the column's own format was already right, since its cells may carry other
  // formats.
  if (applyToCells) ApplyColFormatToCells(col, col, cellXF);
}

void TSheet::SetColsFormat(int32_t first, int32_t last, bool applyToCells, int32_t xf) {
  Columns().SetColFormat(first, last, xf);
  // The column list receives xf as given, negative included, whereas cells need a real format
  // index and get 0 instead.
  if (applyToCells) ApplyColFormatToCells(first, last, std::max(xf, 0));
}

void TSheet::ApplyColFormatToCells(int32_t first, int32_t last, int32_t xf) {
  for (int32_t row = 0; row < Cells.RowCount(); ++row)
    for (int32_t i = 0; i < Cells.CellCount(row); ++i) {
      const int32_t col = Cells.CellAt(row, i).Col;
      // Relies on the cells of a row being ordered by column. For columns 2 to 4 and cells in 1, 3
      // and 6, the cell in 1 is passed over, 3 is formatted and 6 ends the row.
      if (col > last) break;
      if (col >= first) Cells.SetXF(row, col, xf);
    }
}

int32_t TSheet::GetColOutlineLevel(int32_t col) const {
  const TColInfo* info = Columns().GetColInfo(col);
  return info ? info->GetOutlineLevel() : 0;
}

void TSheet::SetColOutlineLevel(int32_t first, int32_t last, int32_t level) {
  // The recalculation mark is set without comparing levels, so repeating the current level also
  // sets it.
  MarkGutsForRecalc(SheetGlobals());
  Columns().SetColOutlineLevel(first, last, level);
}

void TSheet::CollapseOutlineCol(int32_t col, int32_t level, bool setCollapsed, int32_t kind) {
  const int32_t columnLevel = GetColOutlineLevel(col);
  // Level 0 means the column is in no outline group, so it is neither hidden nor shown.
  if (columnLevel == 0) return;
  const int32_t before = GetColOptions(col);
  int32_t options = before;
  // Levels below the requested one are shown, the rest hidden. With level 2, a column at level 1
  // is shown and, with setCollapsed, marked collapsed, while columns at levels 2 and 3 are hidden.
  if (columnLevel < level) {
    options &= ~(ColInfoOptions::Hidden | ColInfoOptions::Collapsed);
    if (setCollapsed && columnLevel == level - 1) options |= ColInfoOptions::Collapsed;
  } else {
    options |= ColInfoOptions::Hidden;
    // For hidden columns kind decides the mark: 1 sets it, 2 clears it, and other values leave it
    // as it was. Without setCollapsed it is untouched.
    if (setCollapsed && kind == 1) options |= ColInfoOptions::Collapsed;
    if (setCollapsed && kind == 2) options &= ~ColInfoOptions::Collapsed;
  }
  if (options != before) SetColOptions(col, options);
}

// --- Default row height ---

int32_t TSheet::GetDefaultRowHeight() const {
  const TDefaultRowHeightRecord* record = SheetGlobals().DefaultRowHeight.get();
  return record ? record->GetHeight() : kDefaultRowHeight;
}

void TSheet::SetDefaultRowHeight(int32_t height) {
  // Must come first: the next line dereferences the record, which may be null until then.
  SheetGlobals().EnsureRecords();
  SheetGlobals().DefaultRowHeight->SetHeight(height);
}

int32_t TSheet::GetDefaultRowHeightFlags() const {
  const TDefaultRowHeightRecord* record = SheetGlobals().DefaultRowHeight.get();
  return record ? record->GetFlags() : 0;
}

void TSheet::SetDefaultRowHeightFlags(int32_t flags) {
  SheetGlobals().EnsureRecords();
  SheetGlobals().DefaultRowHeight->SetFlags(flags);
}

int32_t TSheet::DefaultRowHeightIfVisible() const {
  // This gives the height of a row without a record: flags 0x0003 contain the 0x0002 bit and yield
  // 0, flags 0x0001 yield the default height.
  return (GetDefaultRowHeightFlags() & kRowsHiddenByDefault) ? 0 : GetDefaultRowHeight();
}

// --- Objects around size changes ---

void TSheet::ChangeRowColSizes(const std::function<void()>& change) {
  bool keeps = false;
  // One drawing that keeps its size or place is enough to have all drawings saved and restored
  // below.
  ForEachDrawing([&](TDrawing& drawing) { keeps = keeps || drawing.KeepsSizeOrPlace(); });
  if (!keeps) {
    change();
    return;
  }
  RowColSize sizes(*this);
  // Coordinates have to be taken while the old row and column sizes still apply. After the change
  // the same anchors would measure differently, and there would be nothing to restore from.
  ForEachDrawing([&](TDrawing& drawing) { drawing.SaveObjectCoords(&sizes); });
  change();
  ForEachDrawing([&](TDrawing& drawing) { drawing.RestoreObjectCoords(&sizes); });
}

void TSheet::CopyDrawingObjectsFrom(const TSheet& source, const TXlsCellRange& block, int32_t rowOffset,
                                    int32_t colOffset, bool copyFixed, TSheetInfo& sheetInfo) {
  TDrawingGroup* group = Workbook().SheetDrawingGroup(false);
  if (!group) return;  // a sheet outside a workbook has no drawing to copy into
  // Measures this sheet, the destination, and not the source.
  RowColSize sizes(*this);
  Drawing.InsertAndCopyRange(source.Drawing, block, rowOffset, colOffset, copyFixed, sheetInfo, group, &sizes);
}

}  // namespace Vexilo
