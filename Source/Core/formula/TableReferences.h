#pragma once
// References to the tables of a sheet in formula text as packages store them: a table's name and
// a bracketed list of what it takes ("Sales[Amount]", "Sales[[#Headers],[Amount]:[Tax]]",
// "Sales[[#This Row],[Amount]]", "Sales[#All]", "[Amount]" inside the table). Column names keep
// the characters special in these brackets ([ ] # ') behind an apostrophe.
//
// Formulas held as their text (one the engine cannot read, a conditional format's kept markup, a
// table's column formulas) keep such references in it (tokens are read from it for evaluation), so
// a renamed table column is renamed inside those texts here, and a binary save writes the range
// such a reference denotes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vexilo {

class TEvaluationTable;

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
  // Written with "@" ("Sales[@Amount]"), the short form of "#This Row" Excel shows in its formula
  // bar; the file holds the long form ("Sales[[#This Row],[Amount]]").
  bool ThisRowAt = false;
  // Written as the table's name alone ("ROWS(Sales)"): its data rows, printed so in a formula's text.
  bool NameAlone = false;
};

// Every table reference of a formula text, in text order; text in string literals, quoted sheet
// names and book indexes ("[1]Sheet1!A1") is none. A reference qualified by a book or sheet
// ("Book.xlsx!Sales[Amount]") is left out: it names no table of this workbook.
std::vector<TTableReference> FindTableReferences(std::u16string_view text);

// Every table named alone in a formula text ("ROWS(Sales)"), which means its data rows: a
// reference with no rows and columns given whose [Start, End) is the name, in text order. A name is
// a table's when isTable says so; names in string literals, quoted sheet names and the brackets of
// a table reference are none, nor is one qualified by a book or sheet or followed by "(", "[" or "!".
std::vector<TTableReference> FindTableNamesAlone(std::u16string_view text,
                                                 const std::function<bool(std::u16string_view)>& isTable);

// The reference whose bracketed list opens at open (the "["), named by the text from nameStart to
// there (empty: the table the formula stands in); its End is after its last "]". Nothing when the
// brackets hold no reference.
std::optional<TTableReference> ReadTableReference(std::u16string_view text, int32_t nameStart, int32_t open);

// The brackets of a reference without a table name are a book's index ("[1]Sheet1!A1", "[1]!Name"):
// a name, a "!" or a quoted sheet name follows them.
bool BookIndexFollows(std::u16string_view text, const TTableReference& reference);

// A column name as a reference writes it: ' before each [ ] # and '.
std::u16string EscapeTableColumnName(std::u16string_view name);

// The reference as a package writes it ("Sales[Amount]", "Sales[[#This Row],[Amount]]"); with
// shownForm, one written with "@" is given in that form ("Sales[@Amount]", "[@[Unit Price]]").
std::u16string TableReferenceText(const TTableReference& reference, bool shownForm = false);

// The text with every reference to the column of the table renamed (names compare without regard
// to case): qualified references to table, and unqualified ones when inTable says the formula
// stands in it. Nothing when no reference names the column.
std::optional<std::u16string> RenameTableColumnInFormula(std::u16string_view text, std::u16string_view table,
                                                         bool inTable, std::u16string_view oldName,
                                                         std::u16string_view newName);

// The columns (0-based, first <= last) a reference takes from the table: both -1 for every column;
// false when it names a column the table lacks.
bool TableReferenceColumns(const TTableReference& reference, const TEvaluationTable& table, int32_t& first,
                           int32_t& last);

// The cells (0-based) a reference denotes in the table, with its columns as TableReferenceColumns
// found them, for a formula in the row (-1 for one on another sheet or of no cell): kNoError, or
// the error Excel gives: #REF! for header or totals rows the table has not, #VALUE! for
// "#This Row" outside its data rows.
struct TTableCells {
  int32_t FirstRow = 0, FirstCol = 0, LastRow = 0, LastCol = 0;
};
int32_t TableReferenceCells(const TTableReference& reference, const TEvaluationTable& table, int32_t firstColumn,
                            int32_t lastColumn, int32_t row, TTableCells& cells);
// The text with every reference to the deleted column of the table (qualified, or unqualified when
// inTable) replaced by #REF!, as Excel writes a reference whose column went. Nothing when no
// reference names the column.
std::optional<std::u16string> DeleteTableColumnInFormula(std::u16string_view text, std::u16string_view table,
                                                         bool inTable, std::u16string_view name);

// The text with every reference to the deleted table, its name alone included, replaced by #REF!;
// nothing when none names it.
std::optional<std::u16string> DeleteTableInFormula(std::u16string_view text, std::u16string_view table);

// The text with every reference to the table, its name alone included, naming the table newName
// instead; nothing when none names it.
std::optional<std::u16string> RenameTableInFormula(std::u16string_view text, std::u16string_view table,
                                                   std::u16string_view newName);

// The formula text with each reference through the sheet `from` ("Data!A1", "'Data'!A1") going
// through `to` (compared without regard to case); nothing when it names no such sheet. String
// literals and bracketed parts are passed by, and so is a sheet of another book: the name after a
// book's index ("[1]Data!A1").
std::optional<std::u16string> RenameSheetInFormula(std::u16string_view text, std::u16string_view from,
                                                   std::u16string_view to);

// Names of tables and columns compare as Excel compares them: without regard to case.
bool SameTableName(std::u16string_view a, std::u16string_view b);

}  // namespace Vexilo
