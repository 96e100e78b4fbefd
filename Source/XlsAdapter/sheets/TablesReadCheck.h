#pragma once
// Tables a workbook cannot hold as a file gave them: Excel opens no workbook where two tables share a
// name (table names are the workbook's, compared without regard to case), where a table's name could
// be read as something else in a formula (a cell "A1" or "R1C1", "TRUE", an error "#REF!", a text
// with a space, more than 255 characters), or where two tables share a cell.
//
// What is made of them, as a user would have it: a table with such a name keeps everything but the
// name and takes the first free "TableN" (its cells, columns, filter and style are the user's work;
// formulas of the file could not have named it as it was) — but for a package's table whose name
// no table may carry, which its formulas name as the part does and which keeps it; of two tables sharing cells the one read
// first stays and the other is left out, its cells kept, since a cell belongs to one table only and
// the first is the one formulas and edits would find. Each is reported as it is read.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Vexilo {

class TSheet;

class TSheetTable;
class TSheetTableList;

// Whether a table may carry the name.
bool IsValidTableName(std::u16string_view name);
// The first of "Table1", "Table2", ... that taken says is free.
std::u16string FirstFreeTableName(const std::function<bool(std::u16string_view)>& taken);
// Whether the table read shares cells with one the sheet's list holds: then it is reported (on the
// sheet being read) and not to be added.
bool TableOverlapsOthers(const TSheetTableList& tables, const TSheetTable& table);
// Renames the tables of the workbook's sheets (named by sheetNames) whose names no table may carry
// or an earlier table has, once every sheet was read.
void MendTablesRead(const std::vector<TSheet*>& sheets, const std::vector<std::u16string>& sheetNames);

}  // namespace Vexilo
