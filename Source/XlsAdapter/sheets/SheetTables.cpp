/*
 * Keeps a sheet's tables in step with the cells when rows or columns are inserted or deleted, or a
 * block is moved. Each edit has two halves: a Check method raises an error if a table would be cut
 * and changes nothing, and an Arrange method then adjusts ranges, columns, filters and sort state.
 * Check has to run first, on the ranges as they stand before the edit, because Arrange does not
 * test for cuts again. A positive count inserts and a negative one deletes. Rows and columns share
 * the same code through spans along and across the edit, and what a deletion removes is reported
 * in the leftovers.
 */
#include "XlsAdapter/sheets/SheetTables.h"

#include <algorithm>

#include "Core/errors/XlsErrors.h"
#include "Core/formula/TableReferences.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/records/ExcelRange.h"

namespace Vexilo {

namespace {

// A range's lines along the axis of an edit (rows for rows inserted or deleted) and across it.
struct TLines {
  // Both ends belong to the span: First 3 and Last 5 are three lines, and equal ends are one line,
  // so a span cannot express emptiness.
  int32_t First = 0;
  int32_t Last = 0;
};

TLines Along(const TXlsCellRange& range, bool byRows) {
  return byRows ? TLines{range.Top, range.Bottom} : TLines{range.Left, range.Right};
}

TLines Across(const TXlsCellRange& range, bool byRows) { return Along(range, !byRows); }

void SetAlong(TXlsCellRange& range, bool byRows, TLines lines) {
  (byRows ? range.Top : range.Left) = lines.First;
  (byRows ? range.Bottom : range.Right) = lines.Last;
}

// Ends are inclusive, so 2 to 4 and 4 to 6 meet.
bool Meet(TLines a, int32_t first, int32_t last) { return a.First <= last && first <= a.Last; }

bool Meet(const TXlsCellRange& a, const TXlsCellRange& b) {
  return a.Top <= b.Bottom && b.Top <= a.Bottom && a.Left <= b.Right && b.Left <= a.Right;
}

// Equal ranges count as within each other.
bool RangeWithin(const TXlsCellRange& inner, const TXlsCellRange& outer) {
  return outer.Top <= inner.Top && inner.Bottom <= outer.Bottom && outer.Left <= inner.Left &&
         inner.Right <= outer.Right;
}

// Lines inside a span after lines were deleted: false when every one of them went.
bool DeleteLines(TLines& lines, int32_t first, int32_t last) {
  if (first > lines.Last) return true;
  const int32_t before = std::max(0, std::min(last, lines.First - 1) - first + 1);
  const int32_t inside = std::max(0, std::min(last, lines.Last) - std::max(first, lines.First) + 1);
  // Returns before the span is changed, so the caller still has the old lines.
  if (inside == lines.Last - lines.First + 1) return false;
  lines.First -= before;
  lines.Last -= before + inside;
  return true;
}

// The lines of a span inside the table (a sort condition's columns) after lines were inserted in
// the table: at its first line or before it moves, after it grows.
void InsertLines(TLines& lines, int32_t at, int32_t count) {
  // With two lines inserted, a span of 4 to 6 becomes 6 to 8 for at = 4, 4 to 8 for at = 5, and
  // stays as it is for at = 7.
  if (at <= lines.First) {
    lines.First += count;
    lines.Last += count;
  } else if (at <= lines.Last) {
    lines.Last += count;
  }
}

// Inserted lines make the table grow when they fall after its first line and up to its last, or,
// for a table without data rows, on the row its data starts at.
bool GrowsAt(const TSheetTable& table, bool byRows, int32_t at) {
  const TLines along = Along(table.Range, byRows);
  // A table on rows 2 to 6 moves for an insertion at 2 and grows for one at 3 to 6. At 7 it is
  // unaffected, unless it has no data rows and its data would start there.
  if (along.First < at && at <= along.Last) return true;
  return byRows && table.DataRowCount() <= 0 && at == table.FirstDataRow();
}

// The sort state's rows are the table's data rows; its columns follow the columns of the table.
void KeepSortRows(TSheetTable& table) {
  if (!table.HasSort) return;
  // Reads the table's data rows, so it has to run after the range is updated. Without data rows
  // the last lies above the first, and max keeps the sort range one row high instead of inverted.
  const int32_t top = table.FirstDataRow(), bottom = std::max(top, table.LastDataRow());
  table.SortRef.Top = top, table.SortRef.Bottom = bottom;
  for (TSheetTableSortCondition& condition : table.SortConditions) {
    condition.Ref.Top = top;
    condition.Ref.Bottom = bottom;
  }
}

void InsertColumns(TSheetTable& table, int32_t index, int32_t count) {
  int64_t id = 0;
  // New ids continue after the highest in use: with 1, 2 and 5 present the next are 6 and 7. Gaps
  // are not filled.
  for (const TSheetTableColumn& column : table.Columns) id = std::max(id, column.Id);
  for (int32_t k = 0; k < count; ++k) {
    TSheetTableColumn column;
    column.Id = ++id;
    column.Name = table.FreeColumnName();
    // Inserted inside the loop so that the next FreeColumnName call sees this name; otherwise two
    // new columns would share it.
    table.Columns.insert(table.Columns.begin() + index + k, std::move(column));
  }
  // Filters refer to columns by index within the table. Two columns inserted at index 1 turn a
  // filter on 1 into 3 and leave one on 0.
  for (TSheetTableFilterColumn& filter : table.FilterColumns)
    if (filter.Column >= index) filter.Column += count;
}

void DeleteColumns(TSheetTable& table, int32_t first, int32_t last, TTableEditLeftovers& leftovers) {
  // first and last are inclusive indexes into Columns. The names are noted before the erase, while
  // they still exist.
  for (int32_t i = first; i <= last; ++i)
    leftovers.DeletedColumns.push_back({table.DisplayName, table.Columns[size_t(i)].Name});
  table.Columns.erase(table.Columns.begin() + first, table.Columns.begin() + last + 1);
  // Filters on deleted columns go before the others are renumbered. Deleting 1 to 2 turns a filter
  // on 3 into 1, which this test would wrongly drop if it ran afterwards.
  std::erase_if(table.FilterColumns, [&](const TSheetTableFilterColumn& filter) {
    return filter.Column >= first && filter.Column <= last;
  });
  for (TSheetTableFilterColumn& filter : table.FilterColumns)
    if (filter.Column > last) filter.Column -= last - first + 1;
}

}  // namespace

std::u16string TSheetTable::FreeColumnName() const {
  // Takes the lowest free number: with Column1 and Column3 present it returns Column2. The loop
  // ends because a table has finitely many columns.
  for (int32_t n = 1;; ++n)
    if (std::u16string name = u"Column" + IntToString(n); ColumnIndex(name) < 0) return name;
}

void TSheetTable::RaiseCut() const {
  RaiseTableCutError(DisplayName, TExcelRange(Range.Top, Range.Left, Range.Bottom, Range.Right).A1Text());
}

void TSheetTableList::Add(std::unique_ptr<TSheetTable> table) {
  // The list owns its tables through pointers, so a table stays at its address when the list
  // grows. A pointer from Find or At is valid until the table is erased.
  tables_.push_back(std::move(table));
  Changed();
}

TSheetTable* TSheetTableList::Find(std::u16string_view name) const {
  for (const auto& table : tables_)
    if (SameTableName(table->DisplayName, name)) return table.get();
  return nullptr;
}

TSheetTable* TSheetTableList::At(int32_t row, int32_t col) const {
  for (const auto& table : tables_)
    if (table->Range.ContainsRow(row) && table->Range.ContainsCol(col)) return table.get();
  return nullptr;
}

void TSheetTableList::CheckShift(bool byRows, int32_t at, int32_t count, int32_t acrossFirst,
                                 int32_t acrossLast) const {
  // A deletion covers at to at - count - 1. For a table with a header on rows 2 to 8, deleting 1
  // to 3 is refused because rows 4 to 8 would lose their header, while deleting 1 to 8 passes and
  // removes the table whole.
  for (const auto& table : tables_) {
    const TLines along = Along(table->Range, byRows), across = Across(table->Range, byRows);
    if (!Meet(across, acrossFirst, acrossLast) || at > along.Last) continue;
    // Some of its cells would shift and others stay.
    if (across.First < acrossFirst || across.Last > acrossLast) table->RaiseCut();
    // Its header row deleted with some of its rows and not all: Excel keeps a table's header.
    if (count < 0 && byRows && table->HeaderRow && at <= along.First && at - count - 1 >= along.First &&
        at - count - 1 < along.Last)
      table->RaiseCut();
  }
}

void TSheetTableList::ArrangeShift(bool byRows, int32_t at, int32_t count, int32_t acrossFirst, int32_t acrossLast,
                                   TTableEditLeftovers& leftovers) {
  // The index advances only when a table stays; after an erase the next table already sits at i.
  for (size_t i = 0; i < tables_.size();) {
    TSheetTable& table = *tables_[i];
    TLines along = Along(table.Range, byRows);
    const bool meets = Meet(Across(table.Range, byRows), acrossFirst, acrossLast);
    // A table ending before the edit is skipped, except one without data rows that an insertion on
    // its first data row makes grow.
    if (!meets || (at > along.Last && !GrowsAt(table, byRows, at))) {
      ++i;
      continue;
    }
    Changed();
    if (count > 0) {
      if (GrowsAt(table, byRows, at)) {
        along.Last += count;
        // Column position in the sheet becomes an index in the table: for a table starting at
        // column 2, inserting at 3 gives index 1.
        if (!byRows) InsertColumns(table, at - along.First, count);
      } else {
        along.First += count;
        along.Last += count;
      }
      SetAlong(table.Range, byRows, along);
      if (table.HasSort && !byRows) {
        TLines lines = Along(table.SortRef, false);
        InsertLines(lines, at, count);
        SetAlong(table.SortRef, false, lines);
        for (TSheetTableSortCondition& condition : table.SortConditions) {
          lines = Along(condition.Ref, false);
          InsertLines(lines, at, count);
          SetAlong(condition.Ref, false, lines);
        }
      }
      // Comes after SetAlong, since the sort rows are derived from the new range.
      KeepSortRows(table);
      ++i;
      continue;
    }
    const int32_t first = at, last = at - count - 1;
    // DeleteLines overwrites along, and the totals test and column indexes below need the span as
    // it was.
    const TLines before = along;
    if (!DeleteLines(along, first, last)) {
      leftovers.DeletedTables.push_back(table.DisplayName);
      leftovers.RemovedParts.push_back(table.Part);
      tables_.erase(tables_.begin() + ptrdiff_t(i));
      continue;
    }
    if (byRows) {
      // When the bottom row goes, the totals row goes with it. The flag is cleared before the data
      // rows are counted below.
      if (table.TotalsRow && first <= before.Last && before.Last <= last) table.TotalsRow = false;
    } else {
      // Clamps the deletion to the table. For columns 3 to 7, deleting 5 to 9 gives indexes 2 to
      // 4; deleting 1 to 2 gives 0 to -1, so no table column is removed.
      const int32_t from = std::max(first, before.First) - before.First;
      const int32_t to = std::min(last, before.Last) - before.First;
      if (from <= to) DeleteColumns(table, from, to, leftovers);
      if (table.HasSort) {
        TLines lines = Along(table.SortRef, false);
        if (DeleteLines(lines, first, last)) SetAlong(table.SortRef, false, lines);
        // Sort conditions whose columns all went are dropped, and the others get their shifted
        // columns in the same pass.
        std::erase_if(table.SortConditions, [&](TSheetTableSortCondition& condition) {
          lines = Along(condition.Ref, false);
          if (!DeleteLines(lines, first, last)) return true;
          SetAlong(condition.Ref, false, lines);
          return false;
        });
      }
    }
    SetAlong(table.Range, byRows, along);
    // Such a table stays in the list and is merely reported.
    if (byRows && table.DataRowCount() <= 0) leftovers.WithoutDataRows.push_back(table.DisplayName);
    KeepSortRows(table);
    ++i;
  }
}

void TSheetTableList::CheckMove(const TXlsCellRange& block, int32_t newRow, int32_t newCol) const {
  for (const auto& table : tables_) {
    const TXlsCellRange& range = table->Range;
    if (RangeWithin(range, block)) {
      // A table moved onto part of another that stays.
      const TXlsCellRange moved = range.OffsetTo(range.Top + newRow - block.Top, range.Left + newCol - block.Left);
      // Tables inside the block move by the same offset and keep their distance, so only tables
      // that stay behind are tested. The error names the table that would be overlapped.
      for (const auto& other : tables_)
        if (other != table && !RangeWithin(other->Range, block) && Meet(other->Range, moved)) other->RaiseCut();
      continue;
    }
    if (!Meet(range, block)) continue;
    // Data cells may leave a table; its header and totals cells stay with it.
    const bool header = table->HeaderRow && block.ContainsRow(range.Top);
    // The header is the top row of the range and the totals the bottom one; a block touching
    // either, without holding the whole table, is refused.
    const bool totals = table->TotalsRow && block.ContainsRow(range.Bottom);
    if (header || totals) table->RaiseCut();
  }
}

void TSheetTableList::ArrangeMove(const TXlsCellRange& block, int32_t newRow, int32_t newCol) {
  const int32_t rows = newRow - block.Top, cols = newCol - block.Left;
  const auto offset = [&](TXlsCellRange& range) { range = range.OffsetTo(range.Top + rows, range.Left + cols); };
  for (const auto& table : tables_) {
    // A table partly in the block keeps its range, as only data cells leave it.
    if (!RangeWithin(table->Range, block)) continue;
    offset(table->Range);
    if (table->HasSort) offset(table->SortRef);
    for (TSheetTableSortCondition& condition : table->SortConditions) offset(condition.Ref);
    Changed();
  }
}

}  // namespace Vexilo
