#pragma once
// References to the tables of a sheet in formula text as packages store them: a table's name and
// a bracketed list of what it takes ("Sales[Amount]", "Sales[[#Headers],[Amount]:[Tax]]",
// "Sales[[#This Row],[Amount]]", "Sales[#All]", "[Amount]" inside the table). Column names keep
// the characters special in these brackets ([ ] # ') behind an apostrophe.
//
// The engine's formula tokens have no such reference: formulas holding one are kept as their
// text, so a renamed table column is renamed inside those texts here, and a binary save writes the
// range such a reference denotes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vexilo {

// The rows a reference takes from its table; None reads as the data rows.
enum TTableReferenceRows : uint8_t {
  kTableRowsNone = 0,
  kTableRowsAll = 1,
  kTableRowsData = 2,
  kTableRowsHeaders = 4,
  kTableRowsTotals = 8,
  kTableRowsThisRow = 16,
};

struct TTableReference {
  int32_t Start = 0;  // the text [Start, End) holds the reference, table name included
  int32_t End = 0;
  std::u16string Table;  // empty: the table the formula stands in
  uint8_t Rows = kTableRowsNone;
  std::u16string FirstColumn;  // unescaped; empty: every column
  std::u16string LastColumn;   // equal to FirstColumn for one column
};

// Every table reference of a formula text, in text order; text in string literals, quoted sheet
// names and book indexes ("[1]Sheet1!A1") is none. A reference qualified by a book or sheet
// ("Book.xlsx!Sales[Amount]") is left out: it names no table of this workbook.
std::vector<TTableReference> FindTableReferences(std::u16string_view text);

// A column name as a reference writes it: ' before each [ ] # and '.
std::u16string EscapeTableColumnName(std::u16string_view name);

// The reference as a package writes it ("Sales[Amount]", "Sales[[#This Row],[Amount]]").
std::u16string TableReferenceText(const TTableReference& reference);

// The text with every reference to the column of the table renamed (names compare without regard
// to case): qualified references to table, and unqualified ones when inTable says the formula
// stands in it. Nothing when no reference names the column.
std::optional<std::u16string> RenameTableColumnInFormula(std::u16string_view text, std::u16string_view table,
                                                         bool inTable, std::u16string_view oldName,
                                                         std::u16string_view newName);

// The text with every reference to the deleted column of the table (qualified, or unqualified when
// inTable) replaced by #REF!, as Excel writes a reference whose column went. Nothing when no
// reference names the column.
std::optional<std::u16string> DeleteTableColumnInFormula(std::u16string_view text, std::u16string_view table,
                                                         bool inTable, std::u16string_view name);

// The text with every reference to the deleted table replaced by #REF!; nothing when none names it.
std::optional<std::u16string> DeleteTableInFormula(std::u16string_view text, std::u16string_view table);

// Names of tables and columns compare as Excel compares them: without regard to case.
bool SameTableName(std::u16string_view a, std::u16string_view b);

}  // namespace Vexilo
