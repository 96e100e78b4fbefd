#pragma once
// The tables of a sheet (a package's table parts): the name formulas use, the cells with their
// header and totals rows, the columns with their names, calculated-column and totals formulas, the
// table's own filter and sort state and its style. Read when the package opens, they follow every
// block the sheet inserts, deletes or moves as Excel's tables do, and a package save writes each
// table part from its table. What a table part holds that the model does not read (other
// attributes, a column's XML mapping, extension lists) is kept as the part wrote it.
//
// The edits of a table, as Excel makes them:
// - lines (rows or columns) inserted at or before the table's first line move it; inserted after
//   its first line and up to its last they grow it (a column inserted there is a new column of the
//   table, named "ColumnN" until its header cell names it);
// - lines deleted before it move it; deleted inside it shrink it: a deleted column leaves the list,
//   a deleted totals row turns the totals off, and when every data row goes the table keeps one
//   (the workbook inserts an empty one across the columns the deletion shifted, and the calculated
//   columns fill it, as Excel leaves an empty data row); deleting every line of the table deletes it;
// - an insertion, deletion or move that would shift part of a table's cells and not the rest, that
//   would delete its header row alone, or that moves part of its header or totals row, is refused
//   before anything changes (XlsErr 68, naming the table and its range), as an edit that would split
//   an array formula is. A move of a whole table moves it; a move over its cells changes only cells.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Core/cells/XlsCellRange.h"
#include "Core/formula/EvaluationTable.h"

namespace Vexilo {

struct TKeptPart;

// An attribute of a table part's element that the model does not read, as the XML reader gives it:
// its prefix as written, its local name and its value. A namespace declaration has the prefix
// "xmlns" and the prefix it declares as its name (empty for the default namespace).
struct TKeptAttribute {
  std::u16string Prefix;
  std::u16string Name;
  std::u16string Value;
};

struct TSheetTableColumn {
  int64_t Id = 0;
  std::u16string Name;
  std::u16string TotalsFunction;     // "sum", "custom", ...; empty: none
  std::u16string TotalsLabel;        // the text of the totals cell of a column without a function
  std::u16string CalculatedFormula;  // the calculated column's formula without "="; empty: none
  bool CalculatedArray = false;
  std::u16string TotalsFormula;  // the formula of a "custom" totals function
  bool TotalsArray = false;
  std::vector<TKeptAttribute> OtherAttributes;
  std::string OtherChildren;  // xmlColumnPr, extLst, ... as written
};

// A filterColumn of the table's filter: the column it filters (0-based in the table), its other
// attributes, and its content (the filters, custom filters, ... markup) as written.
struct TSheetTableFilterColumn {
  int32_t Column = 0;
  std::vector<TKeptAttribute> OtherAttributes;
  std::string Content;
};

// A sortCondition of the table's sort state: the cells it sorts by (0-based, they follow the table),
// its other attributes and its content as a filter column's.
struct TSheetTableSortCondition {
  TXlsCellRange Ref;
  std::vector<TKeptAttribute> OtherAttributes;
  std::string Content;
};

// A table of the sheet. What formulas use of it (the name, the range with its header and totals
// rows, the column names and whether its filter hides rows) is its TEvaluationTable, which the
// workbook hands to formulas as it stands.
class TSheetTable : public TEvaluationTable {
 public:
  TKeptPart* Part = nullptr;  // the part the table was read from; a save writes it from the table
  int64_t Id = 0;
  std::u16string Name;
  std::vector<TSheetTableColumn> Columns;

  bool HasFilter = false;
  std::vector<TKeptAttribute> FilterAttributes;  // but ref, which is the header and data rows
  std::vector<TSheetTableFilterColumn> FilterColumns;
  std::string FilterOtherChildren;
  bool RecordFilterCriteria = false;  // read from a binary file's table records, whose filter has criteria
  bool HasSort = false;
  TXlsCellRange SortRef;  // 0-based; follows the table
  std::vector<TKeptAttribute> SortAttributes;
  std::vector<TSheetTableSortCondition> SortConditions;
  std::string SortOtherChildren;
  bool HasStyle = false;
  std::u16string StyleName;
  bool ShowFirstColumn = false, ShowLastColumn = false, ShowRowStripes = false, ShowColumnStripes = false;
  std::vector<TKeptAttribute> StyleAttributes;

  std::string Prefix;  // of the root element's name ("x" for "x:table"), given to every element written
  std::vector<TKeptAttribute> RootAttributes;  // namespaces, totalsRowShown, ...
  std::string OtherChildren;  // after tableStyleInfo: the extension list
  // Counts the changes made to the table outside its list's edits (a column renamed, a formula
  // rewritten), for those that keep what they read of it.
  uint32_t Edits = 0;

  int32_t ColumnCount() const override { return int32_t(Columns.size()); }
  std::u16string_view ColumnName(int32_t column) const override { return Columns[size_t(column)].Name; }
  // A binary file's table keeps its filter's criteria in its records: its hidden data rows are
  // filtered out all the same.
  bool FilterHidesRows() const override { return !FilterColumns.empty() || RecordFilterCriteria; }
  // "ColumnN" with the first N no other column is named.
  std::u16string FreeColumnName() const;
  // XlsErr 68 naming the table and its range: an edit would cut it.
  [[noreturn]] void RaiseCut() const;
};

// What a block edit left for the workbook to finish in the formulas and cells of the sheet.
struct TTableEditLeftovers {
  // Columns deleted with their tables' names: every reference to them becomes #REF!.
  struct TDeletedColumn {
    std::u16string Table;
    std::u16string Column;
  };
  std::vector<TDeletedColumn> DeletedColumns;
  // Tables whose every data row was deleted (their DisplayName): each gets an empty one.
  std::vector<std::u16string> WithoutDataRows;
  // The tables deleted whole (every line of them deleted), with their parts: every reference to
  // them becomes #REF!.
  std::vector<std::u16string> DeletedTables;
  std::vector<TKeptPart*> RemovedParts;
};

class TSheetTableList {
 public:
  int32_t Count() const { return int32_t(tables_.size()); }
  TSheetTable& operator[](int32_t index) const { return *tables_[size_t(index)]; }
  void Add(std::unique_ptr<TSheetTable> table);
  // The table of that display name (without regard to case), or the one holding the cell.
  TSheetTable* Find(std::u16string_view name) const;
  TSheetTable* At(int32_t row, int32_t col) const;
  void Clear() { tables_.clear(), Changed(); }

  // Counts the changes of the tables, for those that keep what they read of them: every change of a
  // table calls Changed.
  uint32_t Edits() const { return edits_; }
  void Changed() { ++edits_; }

  // Lines inserted (count > 0) at line `at`, or the lines [at, at - count - 1] deleted (count < 0),
  // rows when byRows, else columns, in the lines across [acrossFirst, acrossLast] (columns for
  // rows). Check raises XlsErr 68 when the edit would shift or delete part of a table; Arrange
  // makes it in the tables, adding to leftovers what the workbook must finish.
  void CheckShift(bool byRows, int32_t at, int32_t count, int32_t acrossFirst, int32_t acrossLast) const;
  void ArrangeShift(bool byRows, int32_t at, int32_t count, int32_t acrossFirst, int32_t acrossLast,
                    TTableEditLeftovers& leftovers);
  // The block moved to (newRow, newCol) over the cells there, nothing shifting.
  void CheckMove(const TXlsCellRange& block, int32_t newRow, int32_t newCol) const;
  void ArrangeMove(const TXlsCellRange& block, int32_t newRow, int32_t newCol);

 private:
  std::vector<std::unique_ptr<TSheetTable>> tables_;
  uint32_t edits_ = 0;
};

}  // namespace Vexilo
