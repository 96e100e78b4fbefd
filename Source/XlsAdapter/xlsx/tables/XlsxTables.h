#pragma once
// The tables of a package's sheets: each table part read at open into the table model its sheet
// owns (TSheetTable, sheets/SheetTables.h) and written from it by a package save, with what the
// model does not read kept as the part wrote it. Formulas are handed the model itself, numbered with
// its sheet (TEvaluationTable, Core/formula/EvaluationTable.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/cells/XlsCellRange.h"

namespace Vexilo {

struct TKeptPart;
class IFormulaParsingWorkbook;
class TParsedTokenList;
class TSheet;
class TSheetTable;
struct TSheetTableFilterColumn;
struct TTableReference;
class TWorkbook;

// The table a table part defines; nullptr for a part that is no table Excel could open (no name,
// no range, or another encoding): such a part is kept and written as read.
std::unique_ptr<TSheetTable> ReadTablePart(TKeptPart& part);
// The part's bytes written from the table.
std::string TablePartXml(const TSheetTable& table);
// One filter column of the table as its element alone, a prefixed element declaring its prefix.
std::string FilterColumnXml(const TSheetTable& table, const TSheetTableFilterColumn& column);
// Reads the tables of the sheet's table parts into its table list.
void ReadSheetTables(TSheet& sheet);
// Before a package save: each table part holds what its table says now.
void WriteTablesIntoParts(TWorkbook& workbook);

// The largest id of the workbook's tables (0 for none): a package's table ids are unique in the
// workbook, so a table given a part takes one above it.
int64_t LargestTableId(const TWorkbook& workbook);

// The tables of every sheet, in the order of the sheets and of each sheet's list, each numbered with
// its sheet (TEvaluationTable::Sheet, 1-based).
std::vector<TSheetTable*> PackageTables(const TWorkbook& workbook);

// The list of a workbook's tables as formulas find them, with the names of its sheets, made again
// only when a sheet came or went, was renamed, a defined name came or went, or a table changed
// since it was made: formulas that name tables ask for them on every evaluation.
class TPackageTableCache {
 public:
  // Makes the list and sheet names those of the workbook now.
  void Refresh(const TWorkbook& workbook);
  // The sheets' own tables, numbered with their sheets (PackageTables).
  const std::vector<TSheetTable*>& Tables() const { return tables_; }
  const std::vector<std::u16string>& SheetNames() const { return sheetNames_; }
  // Another number, never 0 and never given to another cache, each time the tables are read again.
  uint64_t Version() const { return version_; }

 private:
  struct TTableRead {
    const TSheetTable* Table;
    uint32_t Edits;
  };
  bool Current(const TWorkbook& workbook) const;

  bool read_ = false;
  std::vector<const TSheet*> sheets_;
  std::vector<uint32_t> listEdits_;  // of each sheet's list
  std::vector<TTableRead> tablesRead_;
  std::vector<TSheetTable*> tables_;
  std::vector<std::u16string> sheetNames_;
  int32_t nameCount_ = 0;
  uint64_t version_ = 0;
};

// The formula text with every table reference replaced by the cells it denotes now, as a format
// without tables holds it ("Sales[Amount]" -> "$C$2:$C$9", "Sales[[#This Row],[Amount]]" -> "$C5",
// on another sheet with the sheet's name), for a binary save. A reference that denotes no cells is
// replaced by the error it gives ("Missing[Amount]" -> "#REF!", "#This Row" outside the table's
// rows -> "#VALUE!"), as Excel holds a reference whose table or column went. The formula stands on
// the 0-based sheet, row and column; sheet and row -1 for a formula of no cell (a defined name).
// Nothing when the text holds no reference, or when a formula of no cell has a "#This Row" that
// denotes no cells (its row is that of each cell using it).
std::optional<std::u16string> TableReferencesAsRanges(std::u16string_view text, const std::vector<TSheetTable*>& tables,
                                                      const std::vector<std::u16string>& sheetNames, int32_t sheet,
                                                      int32_t row, int32_t col);

// The text of the cells one reference denotes now, as TableReferencesAsRanges writes it in its place.
std::optional<std::u16string> TableReferenceAsRange(const TTableReference& reference,
                                                    const std::vector<TSheetTable*>& tables,
                                                    const std::vector<std::u16string>& sheetNames, int32_t sheet,
                                                    int32_t row, int32_t col);

// The tokens of a formula text (without "=") whose table references were given their ranges, read as
// a package's formula reads at its place: a cell's (0-based sheet, row and column), or a defined
// name's (row -1; sheet -1 for a name of the workbook). nullptr when the engine cannot read it.
std::unique_ptr<TParsedTokenList> ParseTableRangesFormula(IFormulaParsingWorkbook& workbook, std::u16string_view text,
                                                          int32_t sheet, int32_t row, int32_t col);

// The tokens of a formula text (without "=") that names tables, each table reference a token that
// finds its table when evaluated (TableRefToken.h), read at its place as ParseTableRangesFormula
// reads. nullptr when the text names no table or the engine cannot read it.
std::unique_ptr<TParsedTokenList> ParseTableFormula(IFormulaParsingWorkbook& workbook, std::u16string_view text,
                                                    int32_t sheet, int32_t row, int32_t col);
// The same for a validation rule's formula on the 0-based sheet, its references counted from the
// rule's top-left cell (0-based row and column) as a rule read from a file counts them; a rule is no
// cell's formula, so "#This Row" has no row in it.
std::unique_ptr<TParsedTokenList> ParseTableRuleFormula(IFormulaParsingWorkbook& workbook, std::u16string_view text,
                                                        int32_t sheet, int32_t row, int32_t col);

// A formula text's rewrite: the new text, or nothing to keep it.
using TFormulaTextRewrite = std::function<std::optional<std::u16string>(std::u16string_view)>;

// Gives the table's column (0-based) its new name, when newName is given, and rewrites the formulas
// of its columns (calculated-column and totals-row formulas).
void RewriteTableColumns(TSheetTable& table, int32_t column, const std::u16string* newName,
                         const TFormulaTextRewrite& rewrite);
// Sets the label of the column's (0-based) totals cell: the text, or none for nullptr or an empty
// text.
void SetTotalsRowLabel(TSheetTable& table, int32_t column, const std::u16string* label);
// An XML fragment with the texts of the elements of the local names rewritten ("formula" of a
// conditional format, "f" of an extension's rule), every other byte as it was; nothing when no text
// changed or the fragment does not read as XML.
std::optional<std::u16string> RewriteElementTexts(std::u16string_view xml, const std::vector<std::string>& localNames,
                                                  const TFormulaTextRewrite& rewrite);
// The formula texts a package sheet keeps as XML rewritten through RewriteElementTexts: those of its
// conditional formats and of its extension list's rules (x14 conditional formats, validations,
// sparklines).
void RewriteKeptFormulaTexts(TSheet& sheet, const TFormulaTextRewrite& rewrite);

}  // namespace Vexilo
