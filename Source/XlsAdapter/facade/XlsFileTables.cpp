// The tables of a package and the cells of their header rows. A table's column names must stay the
// texts of its header cells (Excel removes a table whose names differ when it opens the file), so a
// value set in a header cell renames the column, as typing into a header does in Excel: the column
// takes the text the cell shows (a number or a date its formatted text), made unique within the
// table without regard to case by a number after it ("Amount2", "Amount3"), and an empty header
// becomes "Column1" (or the first free "ColumnN"). Spaces before and after a text typed are left out:
// inside a reference's brackets they mean nothing ("Sales[ Amount]" names "Amount", "Sales[  ]"
// the whole table), so a name that kept them would be read back as another column or none; a
// header of spaces alone is an empty one. A name the file holds with spaces around it ("Gender ",
// from a header Excel kept as it was when the table was made) stays as it is while its header cell
// holds it: an edit through the table renames nothing. The cell then holds the name as its text, as Excel
// writes it there: header cells of a table are texts. Every table reference that names the column
// follows: in cell formulas, the table's own column formulas and those of other tables, defined
// names, conditional formats and validation rules. The same way a text set in the totals row of a
// column without a totals function becomes the column's totals label, which Excel keeps in the
// table beside the cell's text.
//
// Formulas naming tables calculate with the ranges their references denote when they are evaluated:
// the table's rows as they are now, "#This Row" the formula's own row, the error Excel gives for a
// table or column that is not there. The tables are read once and again only after a change of a
// table part or of the sheets.
//
// A copied sheet, inside its workbook or into another, carries its tables. Table names are the
// workbook's, so a copy keeps its table's name only where the workbook has no table or defined name
// of it; else it takes the name with the first free number from 3 on, as Excel names the table of a
// sheet it copies (Table1, Table13), and the formulas of the copied sheet that name the table name
// the copy.

#include "Core/cells/CellValue.h"
#include "Core/colors/UIColor.h"
#include "Core/numberformat/NumberFormat.h"
#include "Core/base/VexiloException.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/LookupCache.h"
#include "Core/formula/TableReferences.h"
#include "Core/formula/tokens/DataToken.h"
#include "Core/formula/tokens/KeptTextToken.h"
#include "Core/formula/tokens/NameToken.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/tokens/RefToken.h"
#include "Core/formula/tokens/TableRefToken.h"
#include "Core/formula/tokens/TokenReplacement.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/openxml/KeptParts.h"
#include "XlsAdapter/records/ArrayRecord.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/sheets/DataValidation.h"
#include "XlsAdapter/sheets/ScenarioAndConsolidation.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/SheetTables.h"
#include "XlsAdapter/sheets/TablesReadCheck.h"
#include "XlsAdapter/workbook/FormulaHolderVisitor.h"
#include "XlsAdapter/workbook/GlobalsExcelFile.h"
#include "XlsAdapter/workbook/NameRecord.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/OfficeRelationships.h"
#include "XlsAdapter/xlsx/pivots/XlsxPivotTables.h"
#include "XlsAdapter/xlsx/sheets/XlsxSharedFormulas.h"
#include "XlsAdapter/xlsx/tables/XlsxTables.h"

namespace Vexilo {

namespace {

// The name the column takes for a header text: the text without the spaces around it, or
// "Column1" for none, made unique among the table's other columns.
std::u16string UniqueColumnName(const TSheetTable& table, int32_t column, std::u16string_view shown) {
  const size_t first = shown.find_first_not_of(u' ');
  const std::u16string text =
      first == std::u16string_view::npos ? std::u16string() : std::u16string(shown.substr(first, shown.find_last_not_of(u' ') + 1 - first));
  const auto taken = [&](const std::u16string& name) {
    for (size_t i = 0; i < table.Columns.size(); ++i)
      if (int32_t(i) != column && SameTableName(table.Columns[i].Name, name)) return true;
    return false;
  };
  if (text.empty()) {
    for (int32_t n = 1;; ++n)
      if (const std::u16string name = u"Column" + IntToString(n); !taken(name)) return name;
  }
  if (!taken(text)) return text;
  for (int32_t n = 2;; ++n)
    if (const std::u16string name = text + IntToString(n); !taken(name)) return name;
}

// The tokens of a formula text: kept as its text while it names a table, else those of the text read
// at its place (a cell's, 0-based; row -1 for a defined name's), when parse is given.
using TTextParse = std::function<std::unique_ptr<TParsedTokenList>(std::u16string_view text, int32_t sheet,
                                                                   int32_t row, int32_t col)>;

// The new tokens of a formula kept as its text (one the engine cannot read), when the rewrite changes
// the text: a text left without table references is read by parse, any other stays a text.
std::unique_ptr<TParsedTokenList> Rewritten(const TParsedTokenList* tokens, const TFormulaTextRewrite& rewrite,
                                            const TTextParse& parse, int32_t sheet, int32_t row, int32_t col) {
  const TKeptTextToken* kept = AsKeptTextFormula(tokens);
  if (kept == nullptr) return nullptr;
  std::optional<std::u16string> text = rewrite(kept->Text());
  if (!text) return nullptr;
  // A reference that became #REF! may have been the formula's last to a table.
  if (parse && FindTableReferences(*text).empty())
    if (std::unique_ptr<TParsedTokenList> read = parse(*text, sheet, row, col)) return read;
  return KeptTextFormula(std::move(*text));
}

// What a change made of a table reference a formula holds as a token: nothing, a changed reference,
// or none at all (its table or column went: the reference is #REF!, as Excel writes it then).
struct TTableTokenEdit {
  enum TKind : uint8_t { Kept, Changed, Gone };
  TTableTokenEdit(bool changed) : Kind(changed ? Changed : Kept) {}  // NOLINT: a change's true or false
  TTableTokenEdit(TKind kind) : Kind(kind) {}                        // NOLINT
  TKind Kind;
};
using TTableTokenChange = std::function<TTableTokenEdit(TTableReference& reference)>;

// The token a reference that went becomes (it takes the reference's class in its formula): a cell's
// formula holds a reference error, as one whose cells were deleted; a formula of no cell the #REF!
// error itself, as it reads "#REF!" written alone.
TTokenPtr GoneTableToken(const TTableRefToken& table) {
  if (!table.InCell()) return TTokenPtr(new TErrDataToken(kErrorRef));
  constexpr int32_t kPtgRefErr = 0x2A;
  return TTokenPtr(new TRefToken(kPtgRefErr, 0, 0, false, false));
}

// A copy of the formula's tokens with the change made to its table reference tokens; nullptr when
// it changed none.
std::unique_ptr<TParsedTokenList> ChangedTableTokens(const TParsedTokenList& tokens, const TTableTokenChange& change) {
  return TokensWithReplacements(tokens, [&change](const TBaseParsedToken& token) {
    const TTableRefToken* table = AsTableRefToken(token);
    if (table == nullptr) return TTokenReplacement::Kept();
    TTableReference reference = table->Reference();
    const TTableTokenEdit edit = change(reference);
    if (edit.Kind == TTableTokenEdit::Kept) return TTokenReplacement::Kept();
    if (edit.Kind == TTableTokenEdit::Gone) return TTokenReplacement::By(GoneTableToken(*table));
    TTokenPtr changed = table->Clone();
    AsTableRefToken(*changed)->SetReference(std::move(reference));
    return TTokenReplacement::By(std::move(changed));
  });
}

// Every formula of the workbook kept as its text, with the rewrite made for its place (sheet, row
// and column 0-based; row and column -1 for formulas outside the cells, the sheet of a defined name
// its scope's, -1 for the workbook's). A text left without table references is read by parse, a
// validation rule's by ruleParse at the rule's top-left cell. Where tokenChangeAt gives the change
// for a place, a formula holding table references as tokens (a cell's, an array block's, a
// validation rule's or a defined name's) is changed through them instead.
void RewriteKeptFormulas(TWorkbook& workbook,
                         const std::function<TFormulaTextRewrite(int32_t sheet, int32_t row, int32_t col)>& rewriteAt,
                         const std::function<TTableTokenChange(int32_t sheet, int32_t row, int32_t col)>& tokenChangeAt,
                         const TTextParse& parse = {}, const TTextParse& ruleParse = {}) {
  // The new tokens of a formula for its place (sheet, row, col): through its table reference tokens
  // where it holds them, else through its text, read by textParse at (textSheet, textRow, textCol).
  const auto changed = [&](const TParsedTokenList* tokens, int32_t sheet, int32_t row, int32_t col,
                           const TTextParse& textParse, int32_t textSheet, int32_t textRow, int32_t textCol) {
    if (tokens != nullptr && HoldsTableReference(*tokens)) return ChangedTableTokens(*tokens, tokenChangeAt(sheet, row, col));
    return Rewritten(tokens, rewriteAt(sheet, row, col), textParse, textSheet, textRow, textCol);
  };
  TFormulaHolderVisitor visit;
  visit.Cell = [&](int32_t s, int32_t row, int32_t col, TFormulaRecord& formula, TArrayRecord* array) {
    std::unique_ptr<TParsedTokenList> tokens =
        changed(array ? array->Tokens() : formula.Tokens(), s, row, col, parse, s, row, col);
    if (tokens && array) array->ReplaceTokens(std::move(*tokens));
    else if (tokens) formula.ReplaceTokens(std::move(tokens));
  };
  // A rule's formula counts from the top-left corner of its ranges.
  visit.Rule = [&](int32_t s, TDataValidation&, int32_t baseRow, int32_t baseCol, TKeptFormula& formula) {
    if (std::unique_ptr<TParsedTokenList> tokens = changed(formula.Tokens.get(), s, -1, -1, ruleParse, s, baseRow, baseCol))
      formula.Change([&tokens](TParsedTokenList& list) { list = std::move(*tokens); });
  };
  visit.Name = [&](int32_t, TNameRecord& name) {
    if (std::unique_ptr<TParsedTokenList> tokens = changed(&name.Formula(), name.NameSheetIndex, -1, -1, parse, -1, -1, -1))
      name.SetFormula(std::move(*tokens));
  };
  VisitFormulaHolders(workbook, visit);
  // A package's conditional formats and the formulas of elements the engine does not read keep
  // their XML.
  for (int32_t s = 0; s < workbook.SheetCount(); ++s) {
    TSheet& sheet = *workbook.Sheets[s];
    const TFormulaTextRewrite outside = rewriteAt(s, -1, -1);
    for (std::u16string& xml : sheet.XlsxConditionalFormats)
      if (std::optional<std::u16string> rewritten = RewriteElementTexts(xml, {"formula", "f"}, outside)) xml = *rewritten;
    for (std::u16string& xml : sheet.XlsxFutureStorage)
      if (std::optional<std::u16string> rewritten = RewriteElementTexts(xml, {"f"}, outside)) xml = *rewritten;
  }
}

// The change of the references to a table renamed from old to newName (held by reference).
TTableTokenChange TableRenameChange(const std::u16string& old, const std::u16string& newName) {
  return [&old, &newName](TTableReference& reference) {
    if (!SameTableName(reference.Table, old)) return false;
    reference.Table = newName;
    return true;
  };
}

// The change of the references to a deleted table: each goes, the table's name alone included.
TTableTokenChange TableDeletionChange(const std::u16string& table) {
  return [&table](TTableReference& reference) -> TTableTokenEdit {
    return SameTableName(reference.Table, table) ? TTableTokenEdit::Gone : TTableTokenEdit::Kept;
  };
}

// The change of the references to a deleted column of the table (by the table's name, or without
// one when inTable says the formula stands in the table): each naming the column goes, one end of a
// range of columns as well, as Excel writes #REF! for them.
TTableTokenChange TableColumnDeletionChange(const std::u16string& table, bool inTable, const std::u16string& column) {
  return [&table, inTable, &column](TTableReference& reference) -> TTableTokenEdit {
    const bool ours = reference.Table.empty() ? inTable : SameTableName(reference.Table, table);
    const auto names = [&](const std::u16string& name) { return !name.empty() && SameTableName(name, column); };
    return ours && (names(reference.FirstColumn) || names(reference.LastColumn)) ? TTableTokenEdit::Gone
                                                                                 : TTableTokenEdit::Kept;
  };
}

// The formula's tokens with each name that stands for a table (the name a formula read before the
// tables added for the table's name alone: only formulas use it and it is defined nowhere) made a
// reference to the table's data rows, of the name's class; nullptr when it holds none.
std::unique_ptr<TParsedTokenList> StandInNamesAsTables(TXlsFile& file, const TNameRecordList& names,
                                                       const TParsedTokenList& tokens, bool inCell) {
  const auto standsIn = [&](const TBaseParsedToken& token) -> const TNameRecord* {
    const auto* name = dynamic_cast<const TNameToken*>(&token);
    if (name == nullptr || name->NameIndex < 1 || name->NameIndex > names.Count()) return nullptr;
    const TNameRecord& record = *names[name->NameIndex - 1];
    return record.AddedForUse && record.Formula().IsEmpty() && file.HasTable(record.Name) ? &record : nullptr;
  };
  return TokensWithReplacements(tokens, [&](const TBaseParsedToken& token) {
    const TNameRecord* name = standsIn(token);
    if (name == nullptr) return TTokenReplacement::Kept();
    TTableReference reference;
    reference.Table = name->Name;
    reference.NameAlone = true;
    return TTokenReplacement::By(TTokenPtr(new TTableRefToken(TTableRefToken::kTokenId, std::move(reference), inCell)));
  });
}

// The formula of the name that stands for the table (a reference to its data rows), added to those
// known by the table's name.
TParsedTokenList* StandInTableTokens(
    std::vector<std::pair<std::u16string, std::unique_ptr<TParsedTokenList>>>& known, const std::u16string& table) {
  for (const auto& [name, tokens] : known)
    if (name == table) return tokens.get();
  TTableReference reference;
  reference.Table = table;
  reference.NameAlone = true;
  std::vector<TTokenPtr> tokens;
  tokens.push_back(TTokenPtr(new TTableRefToken(TTableRefToken::kTokenId, std::move(reference), false)));
  known.emplace_back(table, std::make_unique<TParsedTokenList>(std::move(tokens)));
  return known.back().second.get();
}

// A formula left without table references reads as any other.
TTextParse CellFormulaParse(TXlsFile& file) {
  return [&file](std::u16string_view text, int32_t s, int32_t r, int32_t c) {
    return ParseTableRangesFormula(file, text, s, r, c);
  };
}

// Whether a table of the workbook, or a name it defines, has the name (a name only formulas use
// stands for no cells and may be a table's).
bool TableNameTaken(const TWorkbook& workbook, std::u16string_view name) {
  for (int32_t s = 0; s < workbook.SheetCount(); ++s)
    if (workbook.Sheets[s]->Tables.Find(name) != nullptr) return true;
  const TNameRecordList& names = workbook.Globals().Names;
  for (int32_t i = 0; i < names.Count(); ++i)
    if (!names[i]->AddedForUse && SameTableName(names[i]->Name, name)) return true;
  return false;
}

// The name of a copied table: its own while the workbook has none of it, else with the first
// number from 3 on that makes it free ("Sales3", "Sales4"), as Excel names the table of a copied sheet.
std::u16string CopiedTableName(const TWorkbook& workbook, const std::u16string& name) {
  if (!TableNameTaken(workbook, name)) return name;
  for (int32_t n = 3;; ++n)
    if (std::u16string free = name + IntToString(n); !TableNameTaken(workbook, free)) return free;
}

// The copy's part of a table part: the source's bytes (the save writes them from the table) with
// the parts it relates to, in this workbook's store, related from the copied sheet.
TKeptPart* CopyTablePart(const TSheetTable& table, TKeptPartStore& store, TSheet& copy) {
  std::vector<TKeptRelationship> related(1);
  related[0].Part = table.Part;
  store.CopyRelatedParts(related);  // a table part has no model of its own: it is always copied
  copy.KeptParts.Related.push_back({TKeptSheetElement::TablePart, OfficeRelationshipType(u"table"), related[0].Part});
  return related[0].Part;
}

}  // namespace

const TPackageTableCache& TXlsFile::CurrentTables() {
  if (!tables_) tables_ = std::make_unique<TPackageTableCache>();
  tables_->Refresh(*workbook_);
  return *tables_;
}

void TXlsFile::ReadTableFormulas() {
  // A formula naming a table is read into its tokens once every table is known, each table
  // reference a token that finds its table by name when evaluated: it follows the sheet's edits as
  // every other formula does and is printed from its tokens. So are the formulas of array blocks,
  // defined names and validation rules. A text the engine cannot read stays its text, read for
  // evaluation once now (a cell's) and again only when a table, a sheet or a defined name changes.
  if (CurrentTables().Tables().empty()) return;
  TNameRecordList& names = Globals().Names;
  bool standIns = false;
  for (int32_t i = 0; i < names.Count() && !standIns; ++i)
    standIns = names[i]->AddedForUse && names[i]->Formula().IsEmpty() && HasTable(names[i]->Name);
  // The tokens of a text kept for its table references, read by parse; for a formula of tokens,
  // those with the names that stand for tables made the tables' references (inCell: a cell's
  // formula); nullptr where neither changes anything.
  const auto tableTokens = [&](const TParsedTokenList* tokens, bool inCell,
                               const auto& parse) -> std::unique_ptr<TParsedTokenList> {
    if (tokens == nullptr) return nullptr;
    if (const TKeptTextToken* kept = AsKeptTextFormula(tokens)) return kept->Unreadable().empty() ? parse(kept->Text()) : nullptr;
    return standIns ? StandInNamesAsTables(*this, names, *tokens, inCell) : nullptr;
  };
  TFormulaHolderVisitor visit;
  visit.Cell = [&](int32_t s, int32_t row, int32_t col, TFormulaRecord& formula, TArrayRecord* array) {
    const auto parseAtCell = [&](std::u16string_view text) { return ParseTableFormula(*this, text, s, row, col); };
    if (array != nullptr) {
      if (std::unique_ptr<TParsedTokenList> tokens = tableTokens(array->Tokens(), true, parseAtCell))
        array->ReplaceTokens(std::move(*tokens));
      return;
    }
    // A formula of tokens naming a table alone holds the name it read for it then.
    if (standIns)
      if (const TFormulaRecord::TCellTokens tokens = formula.CellTokens())
        if (std::unique_ptr<TParsedTokenList> tables = StandInNamesAsTables(*this, names, *tokens, true)) {
          formula.ReplaceTokens(std::move(tables));
          return;
        }
    // Shared tokens are read for each cell they stand in when it is calculated.
    if (formula.SharesTokens()) return;
    TKeptTextToken* kept = AsKeptTextFormula(formula.MutableTokens());
    if (kept == nullptr) return;
    if (std::unique_ptr<TParsedTokenList> tokens = tableTokens(formula.MutableTokens(), true, parseAtCell)) {
      formula.ReplaceTokens(std::move(tokens));
      return;
    }
    kept->ReadForCell(*this, s + 1, row, col);
  };
  visit.Rule = [&](int32_t s, TDataValidation&, int32_t baseRow, int32_t baseCol, TKeptFormula& formula) {
    const auto parseRule = [&](std::u16string_view text) { return ParseTableRuleFormula(*this, text, s, baseRow, baseCol); };
    if (std::unique_ptr<TParsedTokenList> tokens = tableTokens(formula.Tokens.get(), false, parseRule))
      formula.Change([&tokens](TParsedTokenList& list) { list = std::move(*tokens); });
  };
  visit.Name = [&](int32_t, TNameRecord& name) {
    // A name's references carry their sheets; it is read in its scope, as the package's names are.
    const auto parseName = [&](std::u16string_view text) {
      return ParseTableFormula(*this, text, name.NameSheetIndex, -1, -1);
    };
    if (std::unique_ptr<TParsedTokenList> tokens = tableTokens(&name.Formula(), false, parseName))
      name.SetFormula(std::move(*tokens));
  };
  VisitFormulaHolders(*workbook_, visit);
}

uint64_t TXlsFile::EvaluationTablesVersion() {
  // No evaluation changes the tables, the sheets or the names a formula resolved: they are looked
  // at once in a recalculation pass (a defined name a formula's text adds while it is read leaves
  // what was resolved as it was).
  const TLookupCache* pass = GetLookupCache();
  if (pass != nullptr && tables_ && tablesCheckedPass_ == pass->Pass()) return tables_->Version();
  const uint64_t version = CurrentTables().Version();
  tablesCheckedPass_ = pass != nullptr ? pass->Pass() : 0;
  return version;
}

const TEvaluationTable* TXlsFile::FindEvaluationTable(std::u16string_view name) {
  for (const TSheetTable* table : CurrentTables().Tables())
    if (SameTableName(table->DisplayName, name)) return table;
  return nullptr;
}

const TEvaluationTable* TXlsFile::EvaluationTableAt(int32_t sheet, int32_t row, int32_t col) {
  for (const TSheetTable* table : CurrentTables().Tables())
    if (table->Sheet == sheet && table->Contains(row, col)) return table;
  return nullptr;
}

bool TXlsFile::HasTableFilterOnSheet(int32_t sheet) {
  for (const TSheetTable* table : CurrentTables().Tables())
    if (table->Sheet == sheet && table->FilterHidesRows()) return true;
  return false;
}

bool TXlsFile::RowFilteredByTable(int32_t sheet, int32_t row) {
  for (const TSheetTable* table : CurrentTables().Tables())
    if (table->Sheet == sheet && table->FilterHidesRows() && row - 1 >= table->FirstDataRow() &&
        row - 1 <= table->LastDataRow())
      return GetRowHiddenOnSheet(sheet, row);
  return false;
}

bool TXlsFile::HasTable(std::u16string_view name) { return FindEvaluationTable(name) != nullptr; }

TParsedTokenList* TXlsFile::GetNamedRangeTokens(int32_t nameIndex, std::u16string& text, bool& missing,
                                                bool& isFunction) {
  TParsedTokenList* formula = TGlobalsExcelFile::GetNamedRangeTokens(nameIndex, text, missing, isFunction);
  if (formula != nullptr || missing || isFunction) return formula;
  // Excel lets no defined name take a table's name: a name only a formula uses is the table. The
  // formulas read before the tables were known hold the table's reference instead once they are
  // (ReadTableFormulas), so a deleted table makes them #REF!; a name typed after the table went is
  // none Excel knows.
  const TNameRecord& name = *Globals().Names[nameIndex - 1];
  if (!name.AddedForUse || !HasTable(name.Name)) return nullptr;
  return StandInTableTokens(tableNameFormulas_, name.Name);
}

std::unique_ptr<TParsedTokenList> TXlsFile::TableFormulaTokens(std::u16string_view text, int32_t sheet, int32_t row,
                                                               int32_t col, bool ofName) {
  // A defined name stands on no cell: its references carry their sheets.
  return ParseTableFormula(*this, text, ofName ? -1 : sheet - 1, ofName ? -1 : row, col);
}

void TXlsFile::KeepTableColumnName(int32_t sheet, int32_t row, int32_t col) {
  TSheet& section = SheetAt(sheet);
  if (section.Tables.Count() == 0) return;
  for (int32_t t = 0; t < section.Tables.Count(); ++t) {
    TSheetTable& table = section.Tables[t];
    if (!table.Range.ContainsCol(col - 1)) continue;
    const int32_t column = col - 1 - table.Range.Left;
    if (table.TotalsRow && table.Range.Bottom == row - 1 && table.Range.Top != row - 1) {
      // A label in the totals row is the column's totals label, which the part holds beside the cell.
      if (column >= int32_t(table.Columns.size()) || !table.Columns[size_t(column)].TotalsFunction.empty()) return;
      const TCellValue value = section.Cells.GetValue(row - 1, col - 1, FontList());
      const std::u16string label = value.IsString() ? value.ToString().ToString() : std::u16string();
      SetTotalsRowLabel(table, column, &label);
      return;
    }
    if (!table.HeaderRow || table.Range.Top != row - 1) continue;
    if (column >= int32_t(table.Columns.size())) return;
    // A header that holds its column's name as it is keeps it: an edit through the table leaves the
    // spaces a name Excel wrote has around it.
    const TCellValue held = section.Cells.GetValue(row - 1, col - 1, FontList());
    if (held.IsString() && held.ToString().ToString() == table.Columns[size_t(column)].Name) return;
    // The text the header shows, read on its sheet.
    const int32_t active = activeSheet_;
    activeSheet_ = sheet;
    const std::u16string text = GetCellDisplayText(row, col).ToString();
    activeSheet_ = active;
    const std::u16string name = UniqueColumnName(table, column, text);
    // A header cell holds its name as text, as Excel keeps it (a number typed there becomes its text).
    const TCellValue value = section.Cells.GetValue(row - 1, col - 1, FontList());
    if (!value.IsString() || value.ToString().ToString() != name) {
      const int32_t xf = section.Cells.GetXF(row - 1, col - 1);
      section.Cells.SetValue(row - 1, col - 1, TCellValue::CreateString(name), xf, FontList());
    }
    const std::u16string old = table.Columns[size_t(column)].Name;
    if (name == old) return;
    const std::u16string tableName = table.DisplayName;
    const auto rename = [&](bool inTable) -> TFormulaTextRewrite {
      return [&, inTable](std::u16string_view formula) {
        return RenameTableColumnInFormula(formula, tableName, inTable, old, name);
      };
    };
    // The references to the column by the table's name, or without one inside the table.
    const auto renameToken = [&](bool inTable) -> TTableTokenChange {
      return [&, inTable](TTableReference& reference) {
        if (reference.Table.empty() ? !inTable : !SameTableName(reference.Table, tableName)) return false;
        bool changed = false;
        for (std::u16string* column : {&reference.FirstColumn, &reference.LastColumn})
          if (!column->empty() && SameTableName(*column, old)) {
            *column = name;
            changed = true;
          }
        return changed;
      };
    };
    const auto inTableAt = [&](int32_t s, int32_t r, int32_t c) {
      return s == sheet - 1 && r >= 0 && table.Contains(r, c);
    };
    for (TSheetTable* other : PackageTables(*workbook_)) {
      const bool same = other == &table;
      RewriteTableColumns(*other, same ? column : -1, same ? &name : nullptr, rename(same));
    }
    RewriteKeptFormulas(
        *workbook_, [&](int32_t s, int32_t r, int32_t c) { return rename(inTableAt(s, r, c)); },
        [&](int32_t s, int32_t r, int32_t c) { return renameToken(inTableAt(s, r, c)); });
    return;
  }
}

std::u16string TXlsFile::TextHeldAfterSetting(int32_t row, int32_t col, std::u16string_view text) const {
  CheckOpen();
  CheckRow(row);
  CheckCol(col);
  const TSheet& section = ActiveSheet();
  for (int32_t t = 0; t < section.Tables.Count(); ++t) {
    const TSheetTable& table = section.Tables[t];
    if (!table.HeaderRow || table.Range.Top != row - 1 || !table.Range.ContainsCol(col - 1)) continue;
    const int32_t column = col - 1 - table.Range.Left;
    if (column >= int32_t(table.Columns.size()) || table.Columns[size_t(column)].Name == text) break;
    // The column takes the text the header shows, as KeepTableColumnName reads it once the text is set.
    TUIColor color;
    TRichString shown;
    bool hasTime = false, hasDate = false;
    TVxlNumberFormat::FormatValueCompiled(TCellValue::CreateString(std::u16string(text)),
                                          DisplayNumberFormat(section.Cells.GetXF(row - 1, col - 1)), color, shown,
                                          hasTime, hasDate, &NumberFormatWorkbook(), nullptr, nullptr);
    return UniqueColumnName(table, column, shown.ToString());
  }
  return std::u16string(text);
}

void TXlsFile::FillCalculatedColumns(int32_t sheet, const TXlsCellRange& inserted) {
  TSheet& section = SheetAt(sheet);
  TCellList& cells = section.Cells;
  for (int32_t t = 0; t < section.Tables.Count(); ++t) {
    const TSheetTable& table = section.Tables[t];
    // Rows inserted above the table moved it: only rows that are now its data rows are new in it.
    const int32_t first = std::max(inserted.Top, table.FirstDataRow());
    const int32_t last = std::min(inserted.Bottom, table.LastDataRow());
    for (size_t c = 0; c < table.Columns.size() && first <= last; ++c) {
      const TSheetTableColumn& column = table.Columns[c];
      const int32_t col = table.Range.Left + int32_t(c);
      // An array formula over a column is none Excel fills row by row.
      if (column.CalculatedFormula.empty() || column.CalculatedArray || !inserted.ContainsCol(col)) continue;
      // The column's formula is the first data row's: references to cells outside the table keep
      // their distance from the row, as a fill down keeps it.
      std::unique_ptr<TParsedTokenList> base;
      bool kept = false;
      try {
        TFormulaConvertTextToInternal parser(this, sheet, u"=" + column.CalculatedFormula);
        parser.SetExternalNameMode();
        parser.SetRelativeMode(true);
        parser.SetBaseCell(table.FirstDataRow(), col);
        parser.SetTableReferences(true);
        parser.Parse();
        kept = parser.MetTableReference;
        if (!kept) base = parser.GetParsedTokens();
      } catch (const EVexiloException&) {
        kept = true;  // a text the engine cannot read stays as the column holds it
      }
      for (int32_t row = first; row <= last; ++row) {
        std::unique_ptr<TParsedTokenList> tokens;
        try {
          if (!kept) tokens = RelativeTokensAtCell(*base, row, col, nullptr);
          else if (!(tokens = ParseTableFormula(*this, column.CalculatedFormula, sheet - 1, row, col)))
            tokens = KeptTextFormula(column.CalculatedFormula);
        } catch (const EVexiloException&) {
          break;  // a reference with no place in this row (a relative one to another sheet): left empty
        }
        auto record = std::make_unique<TFormulaRecord>(row, col, std::move(tokens), TSingleFormulaValue());
        record->ClearCalculated();
        cells.SetCellRecord(row, col, std::move(record), cells.GetXF(row, col));
      }
    }
  }
  SetInvalidateFormulas(true);
}

void TXlsFile::CopySheetTables(const TWorkbook& from, int32_t sourceSheet, int32_t copySheet) {
  const TSheet& source = *from.Sheets[sourceSheet];
  TSheet& copy = *workbook_->Sheets[copySheet];
  for (int32_t t = 0; t < source.Tables.Count(); ++t) {
    const TSheetTable& original = source.Tables[t];
    auto table = std::make_unique<TSheetTable>(original);
    table->DisplayName = CopiedTableName(*workbook_, original.DisplayName);
    if (original.Name == original.DisplayName) table->Name = table->DisplayName;
    // A table of the file's own records keeps the list id they know it by; a table part takes an
    // id no table here has.
    if (original.Part != nullptr) {
      table->Part = CopyTablePart(original, Globals().KeptParts, copy);
      table->Id = LargestTableId(*workbook_) + 1;
    }
    const std::u16string& name = table->DisplayName;
    if (name != original.DisplayName) {
      const TFormulaTextRewrite rename = [&](std::u16string_view formula) {
        return RenameTableInFormula(formula, original.DisplayName, name);
      };
      RewriteTableColumns(*table, -1, nullptr, rename);
      const TFormulaTextRewrite none = [](std::u16string_view) { return std::optional<std::u16string>(); };
      const TTableTokenChange renameToken = TableRenameChange(original.DisplayName, name);
      const TTableTokenChange noToken = [](TTableReference&) { return false; };
      RewriteKeptFormulas(
          *workbook_, [&](int32_t s, int32_t, int32_t) { return s == copySheet ? rename : none; },
          [&](int32_t s, int32_t, int32_t) { return s == copySheet ? renameToken : noToken; });
    }
    copy.Tables.Add(std::move(table));
  }
}

bool TXlsFile::RenameTable(std::u16string_view name, const std::u16string& newName) {
  CheckOpen();
  TSheetTable* table = nullptr;
  int32_t sheet = -1;
  for (int32_t s = 0; s < workbook_->SheetCount() && table == nullptr; ++s)
    if ((table = workbook_->Sheets[s]->Tables.Find(name)) != nullptr) sheet = s;
  if (table == nullptr) return false;
  const std::u16string old = table->DisplayName;
  if (newName == old) return true;
  // A new name differing from the old in letter case alone is the same table's.
  if (!IsValidTableName(newName) || (!SameTableName(old, newName) && TableNameTaken(*workbook_, newName)))
    RaiseXlsError(XlsErr::InvalidRangeName, {newName});
  const TFormulaTextRewrite rename = [&](std::u16string_view formula) {
    return RenameTableInFormula(formula, old, newName);
  };
  for (TSheetTable* other : PackageTables(*workbook_)) RewriteTableColumns(*other, -1, nullptr, rename);
  const TTableTokenChange renameToken = TableRenameChange(old, newName);
  RewriteKeptFormulas(
      *workbook_, [&](int32_t, int32_t, int32_t) { return rename; }, [&](int32_t, int32_t, int32_t) { return renameToken; });
  if (table->Name == old) table->Name = newName;
  table->DisplayName = newName;
  ++table->Edits;
  workbook_->Sheets[sheet]->Tables.Changed();
  // The pivot caches whose source the table is: a package's definitions, a .xls's DCONNAME records.
  RenamePivotSourceTable(*workbook_, old, newName);
  RenameDConNames(Globals().PivotCacheRecords, old, newName);
  SetInvalidateFormulas(true);
  return true;
}

std::unique_ptr<TParsedTokenList> TXlsFile::ParseRuleFormulaOnSheet(std::u16string_view text, int32_t sheet,
                                                                   int32_t row, int32_t col) {
  const int32_t active = activeSheet_;
  activeSheet_ = sheet + 1;
  std::unique_ptr<TParsedTokenList> tokens;
  try {
    tokens = ParseRuleFormula(u"=" + std::u16string(text), this, true, row, col);
  } catch (const EVexiloException&) {
  }
  activeSheet_ = active;
  return tokens;
}

void TXlsFile::ForgetDeletedTables(const std::vector<std::u16string>& deleted) {
  const TTextParse parse = CellFormulaParse(*this);
  const TTextParse ruleParse = [this](std::u16string_view text, int32_t s, int32_t r, int32_t c) {
    return ParseRuleFormulaOnSheet(text, s, r, c);
  };
  for (const std::u16string& table : deleted) {
    const TFormulaTextRewrite gone = [&](std::u16string_view formula) { return DeleteTableInFormula(formula, table); };
    for (TSheetTable* other : PackageTables(*workbook_)) RewriteTableColumns(*other, -1, nullptr, gone);
    const TTableTokenChange goneToken = TableDeletionChange(table);
    RewriteKeptFormulas(
        *workbook_, [&](int32_t, int32_t, int32_t) { return gone; }, [&](int32_t, int32_t, int32_t) { return goneToken; },
        parse, ruleParse);
  }
}

void TXlsFile::FinishTableEdits(int32_t sheet) {
  const TTextParse parse = CellFormulaParse(*this);
  const TTextParse ruleParse = [this](std::u16string_view text, int32_t s, int32_t r, int32_t c) {
    return ParseRuleFormulaOnSheet(text, s, r, c);
  };
  for (const auto& [sheetIndex, leftovers] : workbook_->TakeTableLeftovers()) {
    const int32_t index = sheetIndex;  // a lambda cannot capture a structured binding under every compiler
    for (const TTableEditLeftovers::TDeletedColumn& deleted : leftovers.DeletedColumns) {
      const TSheetTable* table = workbook_->Sheets[index]->Tables.Find(deleted.Table);
      const auto gone = [&](bool inTable) -> TFormulaTextRewrite {
        return [&, inTable](std::u16string_view formula) {
          return DeleteTableColumnInFormula(formula, deleted.Table, inTable, deleted.Column);
        };
      };
      for (TSheetTable* other : PackageTables(*workbook_)) RewriteTableColumns(*other, -1, nullptr, gone(other == table));
      const auto inTableAt = [&](int32_t s, int32_t r, int32_t c) {
        return table != nullptr && s == index && r >= 0 && table->Range.ContainsRow(r) && table->Range.ContainsCol(c);
      };
      RewriteKeptFormulas(
          *workbook_, [&](int32_t s, int32_t r, int32_t c) { return gone(inTableAt(s, r, c)); },
          [&](int32_t s, int32_t r, int32_t c) {
            return TableColumnDeletionChange(deleted.Table, inTableAt(s, r, c), deleted.Column);
          },
          parse, ruleParse);
    }
    ForgetDeletedTables(leftovers.DeletedTables);
    // The empty data row left in a table whose every data row went is a new row of its calculated
    // columns, as Excel fills it.
    for (const std::u16string& name : leftovers.WithoutDataRows)
      if (const TSheetTable* table = workbook_->Sheets[index]->Tables.Find(name)) {
        const int32_t row = table->FirstDataRow();
        FillCalculatedColumns(index + 1, TXlsCellRange::Create(row, table->Range.Left, row, table->Range.Right));
      }
  }
  // The header cells name the columns: a new column gets its name there, a header copied or moved
  // in renames its column.
  const TSheetTableList& tables = SheetAt(sheet).Tables;
  for (int32_t i = 0; i < tables.Count(); ++i) {
    if (!tables[i].HeaderRow) continue;
    const TXlsCellRange range = tables[i].Range;
    for (int32_t col = range.Left; col <= range.Right; ++col) KeepTableColumnName(sheet, range.Top + 1, col + 1);
  }
}

}  // namespace Vexilo
