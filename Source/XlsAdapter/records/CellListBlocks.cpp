// The cell list's block operations: rows and columns inserted and deleted, blocks copied and moved.
#include "XlsAdapter/records/CellList.h"

#include <algorithm>

#include "Core/formula/ReferenceRewriting.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/records/RowRecord.h"
#include "XlsAdapter/records/SST.h"
#include "Core/errors/XlsErrors.h"

namespace Vexilo {

namespace {

// A block whose source or target leaves the sheet: XlsErr 70, before anything changes.
void CheckBlockTarget(const TXlsCellRange& range, int32_t destRow, int32_t destCol) {
  // The last target line is the first plus the block's size less one: a block of 3 rows fits at
  // destRow MaxRow - 2 and raises at MaxRow - 1. Reversed ranges are refused too, so callers can
  // loop from Top to Bottom without checks of their own.
  if (range.Top < 0 || range.Left < 0 || range.Bottom < range.Top || range.Right < range.Left || destRow < 0 ||
      destCol < 0 || destRow + range.RowCount() - 1 > TCellList::MaxRow ||
      destCol + range.ColCount() - 1 > TCellList::MaxCol || range.Bottom > TCellList::MaxRow ||
      range.Right > TCellList::MaxCol)
    RaiseXlsError(XlsErr::MoveRangeOutsideSheet);
}

}  // namespace

// Cuts the cells of firstCol to lastCol out of a row and hands them over with their payloads.
// Nothing is released here, so the caller must either place each cell again or pass it to
// ReleaseCell. The row itself stays, even when emptied, until TrimRows.
std::vector<TCell> TCellList::TakeCells(int32_t row, int32_t firstCol, int32_t lastCol) {
  std::vector<TCell> taken;
  if (row < 0 || row >= RowCount() || !rows_[size_t(row)]) return taken;
  auto& cs = rows_[size_t(row)]->Cells;
  bool found;
  // Find gives the column's position, or the place where it would be inserted, so a and b bound
  // the cells half-open. With cells in columns 2, 5 and 9, taking 3 to 8 gives a = 1 and b = 2:
  // the cell in column 5.
  const int32_t a = rows_[size_t(row)]->Find(firstCol, found);
  const int32_t b = lastCol >= MaxCol ? int32_t(cs.size()) : rows_[size_t(row)]->Find(lastCol + 1, found);
  taken.assign(cs.begin() + a, cs.begin() + b);
  cs.erase(cs.begin() + a, cs.begin() + b);
  return taken;
}

void TCellList::ClearBlock(const TXlsCellRange& block) {
  for (int32_t r = block.Top; r <= std::min(block.Bottom, RowCount() - 1); ++r)
    for (const TCell& c : TakeCells(r, block.Left, block.Right)) ReleaseCell(c);
}

// Only the tail is cut: an empty row between rows with data keeps its place, since a row's number
// is its index in rows_. It runs last in each operation, when cells have reached their new rows.
void TCellList::TrimRows() {
  while (!rows_.empty() && (!rows_.back() || !rows_.back()->HasData())) rows_.pop_back();
}

void TCellList::CheckInsertRows(int32_t row, int32_t count, int32_t firstCol, int32_t lastCol) const {
  CheckRow(row);
  if (count <= 0 || row >= RowCount()) return;
  firstCol = std::max(firstCol, 0);
  lastCol = std::min(lastCol, MaxCol);
  const bool wholeRows = firstCol == 0 && lastCol == MaxCol;
  // Nothing that would be pushed off the sheet may hold data.
  if (count > MaxRow + 1 - row) RaiseXlsError(XlsErr::TooManyRowsInserted, {MaxRow + 1});
  // Only rows that the shift would carry past MaxRow are looked at. With count 2 these are MaxRow
  // - 1 and MaxRow, or fewer when row lies below the first of them. A partial insertion minds only
  // cells within its columns.
  for (int32_t r = std::max(row, MaxRow + 1 - count); r < RowCount(); ++r) {
    const TCellRow* cr = rows_[size_t(r)].get();
    if (!cr) continue;
    if (wholeRows ? cr->HasData()
                  : std::any_of(cr->Cells.begin(), cr->Cells.end(), [&](const TCell& c) { return c.Col >= firstCol && c.Col <= lastCol; }))
      RaiseXlsError(XlsErr::TooManyRowsInserted, {MaxRow + 1});
  }
}

void TCellList::InsertRows(int32_t row, int32_t count, int32_t firstCol, int32_t lastCol) {
  CheckInsertRows(row, count, firstCol, lastCol);
  if (count <= 0 || row >= RowCount()) return;
  firstCol = std::max(firstCol, 0);
  lastCol = std::min(lastCol, MaxCol);
  const bool wholeRows = firstCol == 0 && lastCol == MaxCol;
  if (wholeRows) {
    std::vector<std::unique_ptr<TCellRow>> gap;
    gap.resize(size_t(count));
    // The null rows are moved in from a vector because unique_ptr cannot be copied, which rules
    // out inserting count copies of one value.
    rows_.insert(rows_.begin() + row, std::make_move_iterator(gap.begin()), std::make_move_iterator(gap.end()));
    // Trimming also drops rows without data that the insertion pushed past the sheet's end;
    // CheckInsertRows lets those through.
    TrimRows();
    NoteRecordRows(row);
    return;
  }
  // Bottom row first: each row's cells land count rows lower, where the span was already emptied.
  // Going down from the top would take the same cells again. Row records stay where they are, as
  // only cells move.
  for (int32_t r = RowCount() - 1; r >= row; --r) {
    for (const TCell& c : TakeCells(r, firstCol, lastCol)) PlaceMoved(r + count, c);
  }
  TrimRows();
}

// A group of rows kept together marks every row but its last. When the rows deleted below a marked
// row are not all of its group (one is the group's last row, unmarked, or of another level), the
// row above becomes the last row of its group and loses its mark.
void TCellList::EndKeepTogetherAbove(int32_t row, int32_t end) {
  TRowRecord* above = row > 0 ? GetRowRecord(row - 1) : nullptr;
  if (above == nullptr || above->KeepTogetherLevel < 1) return;
  // The mark survives only if every deleted row has the same level, for then the group goes on
  // below the deletion. A deleted row without a record ends it.
  for (int32_t r = row; r < end; ++r) {
    const TRowRecord* deleted = GetRowRecord(r);
    if (deleted == nullptr || deleted->KeepTogetherLevel != above->KeepTogetherLevel) {
      above->KeepTogetherLevel = 0;
      return;
    }
  }
}

void TCellList::DeleteRows(int32_t row, int32_t count, int32_t firstCol, int32_t lastCol) {
  CheckRow(row);
  if (count <= 0) return;
  // Cut to the rows left on the sheet, which also keeps row + count from overflowing in the sums
  // below.
  count = std::min(count, MaxRow + 1 - row);
  firstCol = std::max(firstCol, 0);
  lastCol = std::min(lastCol, MaxCol);
  // Done before the return for rows past the list, because the row above may be the last stored
  // one and still carry a mark.
  if (firstCol == 0 && lastCol == MaxCol) EndKeepTogetherAbove(row, row + count);
  if (row >= RowCount()) return;
  if (firstCol == 0 && lastCol == MaxCol) {
    const int32_t end = std::min(RowCount(), row + count);
    for (int32_t r = row; r < end; ++r)
      if (rows_[size_t(r)])
        for (const TCell& c : rows_[size_t(r)]->Cells) ReleaseCell(c);
    rows_.erase(rows_.begin() + row, rows_.begin() + end);
    TrimRows();
    NoteRecordRows(row);
    return;
  }
  for (int32_t r = row; r < std::min(RowCount(), row + count); ++r)
    for (const TCell& c : TakeCells(r, firstCol, lastCol)) ReleaseCell(c);
  // Top row first, the reverse of InsertRows: the target rows were emptied by the release above or
  // by an earlier step of this loop.
  for (int32_t r = row + count; r < RowCount(); ++r) {
    for (const TCell& c : TakeCells(r, firstCol, lastCol)) PlaceMoved(r - count, c);
  }
  TrimRows();
}

void TCellList::CheckInsertCols(int32_t col, int32_t count, int32_t firstRow, int32_t lastRow) const {
  CheckCol(col);
  if (count <= 0) return;
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, RowCount() - 1);
  if (count > MaxCol + 1 - col) RaiseXlsError(XlsErr::TooManyColumnsInserted, {MaxCol + 1});
  // Cells are in ascending columns, so the last one decides for the whole row. With count 3, a
  // last cell in MaxCol - 3 still fits and one in MaxCol - 2 raises.
  for (int32_t r = firstRow; r <= lastRow; ++r)
    if (const TCellRow* cr = rows_[size_t(r)].get(); cr && !cr->Cells.empty() && cr->Cells.back().Col >= col &&
                                                      cr->Cells.back().Col > MaxCol - count)
      RaiseXlsError(XlsErr::TooManyColumnsInserted, {MaxCol + 1});
}

void TCellList::InsertCols(int32_t col, int32_t count, int32_t firstRow, int32_t lastRow) {
  CheckInsertCols(col, count, firstRow, lastRow);
  if (count <= 0) return;
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, RowCount() - 1);
  // Cells are renumbered in place without sorting: all those from col on shift by the same amount,
  // so the row's ascending order holds.
  for (int32_t r = firstRow; r <= lastRow; ++r)
    if (TCellRow* cr = rows_[size_t(r)].get())
      for (TCell& c : cr->Cells)
        if (c.Col >= col) MoveToColumn(r, c, c.Col + count);
}

void TCellList::DeleteCols(int32_t col, int32_t count, int32_t firstRow, int32_t lastRow) {
  CheckCol(col);
  if (count <= 0) return;
  count = std::min(count, MaxCol + 1 - col);
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, RowCount() - 1);
  for (int32_t r = firstRow; r <= lastRow; ++r) {
    if (!rows_[size_t(r)]) continue;
    // The deleted columns must be emptied before the cells to their right move into them, or two
    // cells would share a column.
    for (const TCell& c : TakeCells(r, col, col + count - 1)) ReleaseCell(c);
    for (TCell& c : rows_[size_t(r)]->Cells)
      if (c.Col >= col + count) MoveToColumn(r, c, c.Col - count);
  }
}

// Gives a cell that owns its payload apart from the source cell. A string in the same string table
// shares the entry and counts one more reference; a record is cloned, and the raw pointer released
// here belongs to the returned cell.
TCell TCellList::CopyCellFrom(const TCell& cell, const TCellList& source, const TSheetInfo* sheetInfo) {
  TCell copy = cell;
  if (cell.Kind == TCellKind::String) {
    if (&source.sst_ == &sst_) cell.Payload.Entry->AddRef();
    else copy.Payload.Entry = sst_.AddExcelString(cell.Payload.Entry->ToExcelString());  // another workbook
  } else if (cell.Kind == TCellKind::Record) {
    copy.Payload.Record = cell.Payload.Record->CopyCell(sheetInfo).release();
  }
  return copy;
}

void TCellList::CopyRange(const TCellList& source, const TXlsCellRange& range, int32_t destRow, int32_t destCol,
                          const TSheetInfo* sheetInfo) {
  CopyCells(source, range, destRow, destCol, sheetInfo, 0);
}

void TCellList::CopyCells(const TCellList& source, const TXlsCellRange& range, int32_t destRow, int32_t destCol,
                          const TSheetInfo* sheetInfo, int32_t copyMode) {
  CheckBlockTarget(range, destRow, destCol);
  const bool formulasOnly = copyMode == 1 || copyMode == 3, formatsOnly = copyMode == 5;
  // Copies first, so that overlapping ranges of one list read their cells before any is replaced.
  std::vector<std::pair<int32_t, TCell>> copies;
  for (int32_t r = range.Top; r <= std::min(range.Bottom, source.RowCount() - 1); ++r) {
    const TCellRow* cr = source.GetRow(r);
    if (!cr) continue;
    for (const TCell& c : cr->Cells)
      if (range.ContainsCol(c.Col)) {
        // Taken from the source cell, since with formatsOnly the copy is a Blank without a record
        // and must not be read as a formula.
        const bool formula = c.Kind == TCellKind::Record && c.Payload.Record->IsFormulaRecord();
        if (formulasOnly && !formula) continue;
        TCell copy = formatsOnly ? TCell::Make(c.Col, c.XF, TCellKind::Blank) : CopyCellFrom(c, source, sheetInfo);
        // A copied formula refers to the cells a copy made from its place refers to.
        if (auto* copied = formula && !formatsOnly ? copy.Payload.Record->AsFormulaRecord() : nullptr;
            copied != nullptr && (destRow != range.Top || destCol != range.Left))
          copied->ArrangeCopyRowsAndCols(range, destRow - range.Top, destCol - range.Left);
        copy.Col = uint16_t(c.Col - range.Left + destCol);
        copies.emplace_back(r - range.Top + destRow, copy);
      }
  }
  // The whole target block is emptied, not just the places that receive a copy, so a gap in the
  // source becomes a gap in the target.
  ClearBlock(range.OffsetTo(destRow, destCol));
  for (const auto& [r, c] : copies) PutCell(r, c);
  TrimRows();
}

void TCellList::MapXFs(const std::function<int32_t(int32_t)>& map) {
  for (const auto& row : rows_) {
    if (!row) continue;
    for (TCell& c : row->Cells) c.XF = uint16_t(map(c.XF));
    // Only formatted rows have their XF mapped. SetXF is left uncalled for the others, whose XF
    // stays as it was.
    if (row->Row && row->Row->IsFormatted()) row->Row->SetXF(map(row->Row->XF));
  }
}

// Moves the cells themselves: payloads keep their owner and no references are added, unlike
// CopyCells.
void TCellList::MoveRange(const TXlsCellRange& range, int32_t destRow, int32_t destCol) {
  CheckBlockTarget(range, destRow, destCol);
  std::vector<std::pair<int32_t, TCell>> moved;
  for (int32_t r = range.Top; r <= std::min(range.Bottom, RowCount() - 1); ++r)
    for (TCell c : TakeCells(r, range.Left, range.Right)) {
      c.Col = uint16_t(c.Col - range.Left + destCol);
      moved.emplace_back(r - range.Top + destRow, c);
    }
  // The moved cells are already out of the list, so where source and target overlap this releases
  // only cells that the move overwrites.
  ClearBlock(range.OffsetTo(destRow, destCol));
  for (const auto& [r, c] : moved) PlaceMoved(r, c);
  TrimRows();
}

void TCellList::PermuteLines(const TLinePermutation& lines) {
  const TXlsCellRange& block = lines.Block;
  const int32_t first = lines.First();
  // Cells of a line laid into a row whose cells of the block's span were all taken out.
  const auto lay = [this, &block](int32_t row, const std::vector<TCell>& cells) {
    TCellRow& target = EnsureRow(row);
    bool found;
    // One insertion place serves the whole line, which requires the span to be empty and the cells
    // to be in ascending columns.
    const int32_t at = target.Find(block.Left, found);
    target.Cells.insert(target.Cells.begin() + at, cells.begin(), cells.end());
    // Records keep a position of their own, which has to follow the cell.
    for (const TCell& c : cells)
      if (c.Kind == TCellKind::Record) c.Payload.Record->SetPosition(row, c.Col);
  };
  if (lines.ByRows) {
    // Every line is taken out before any is laid: a line's new row may still hold a line to move.
    std::vector<std::vector<TCell>> taken(lines.NewLine.size());
    for (size_t k = 0; k < taken.size(); ++k) taken[k] = TakeCells(first + int32_t(k), block.Left, block.Right);
    for (size_t k = 0; k < taken.size(); ++k)
      if (!taken[k].empty()) lay(lines.NewLine[k], taken[k]);
  } else {
    for (int32_t row = block.Top; row <= std::min(block.Bottom, RowCount() - 1); ++row) {
      std::vector<TCell> cells = TakeCells(row, block.Left, block.Right);
      if (cells.empty()) continue;
      // NewLine is indexed from the block's first line. With first 3 and NewLine {5, 3, 4}, cells
      // in columns 3, 4, 5 go to 5, 3, 4, and the sort below restores the order that Find relies
      // on.
      for (TCell& c : cells) c.Col = uint16_t(lines.NewLine[size_t(c.Col - first)]);
      std::sort(cells.begin(), cells.end(), [](const TCell& a, const TCell& b) { return a.Col < b.Col; });
      lay(row, cells);
    }
  }
  TrimRows();
}

}  // namespace Vexilo
