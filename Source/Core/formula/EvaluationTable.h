#pragma once
// A table as formulas see it: the part of the sheets' own table model that a table reference
// resolves against.

#include <cstdint>
#include <string>
#include <string_view>

#include "Core/cells/XlsCellRange.h"

namespace Vexilo {

// What formulas see of a table: the workbook's table itself (the sheets' table model derives from
// this), never a copy, so that a formula always finds it as it stands now.
class TEvaluationTable {
 public:
  virtual ~TEvaluationTable() = default;

  std::u16string DisplayName;  // the name formulas use
  TXlsCellRange Range;         // 0-based rows and columns, header and totals rows included
  bool HeaderRow = true;
  bool TotalsRow = false;
  // The table's sheet, 1-based as formulas number sheets. A table belongs to its sheet's list and
  // knows no number of its own: the workbook numbers the tables each time it lists them for formulas
  // or for a save, and a table is only found through such a list.
  int32_t Sheet = 0;

  int32_t FirstDataRow() const { return Range.Top + (HeaderRow ? 1 : 0); }
  int32_t LastDataRow() const { return Range.Bottom - (TotalsRow ? 1 : 0); }
  int32_t DataRowCount() const { return LastDataRow() - FirstDataRow() + 1; }
  bool Contains(int32_t row, int32_t col) const { return Range.ContainsRow(row) && Range.ContainsCol(col); }
  // The column's position (0-based, by name without regard to case), -1 for none.
  int32_t ColumnIndex(std::u16string_view name) const;

  virtual int32_t ColumnCount() const = 0;
  // The name of the column (0-based, left to right).
  virtual std::u16string_view ColumnName(int32_t column) const = 0;
  // The table's own filter has criteria: its hidden data rows are the rows it filters out.
  virtual bool FilterHidesRows() const = 0;
};

}  // namespace Vexilo
