// Table references in a .xls save. A binary file has no table and no token for a reference to one,
// but it holds the cells such a reference denotes: as Excel does when it saves a .xls, the formulas
// naming tables (cells, array formulas, defined names; by tokens or kept as their text) are written
// with each reference replaced by its range at the time of the save ("Sales[Amount]" ->
// "$C$2:$C$9"), a reference that denotes no cells by the error it gives ("Missing[Amount]" ->
// "#REF!"), so that the file shows what the workbook shows. A table's name alone is a reference
// too; where a formula still holds it as the name a package's formula added for it before the
// tables were read (one only formulas use, defined nowhere), that name holds the table's data rows
// in the saved file. A formula that still cannot be given tokens (a name's "#This Row" outside the
// table, a text the engine cannot read) keeps its text, and the writer reports it as a table
// reference it could not write. The formulas of validation rules and conditional formats are given
// ranges the same way. Afterwards the formulas get their tokens back.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/base/VexiloException.h"
#include "Core/formula/TableReferences.h"
#include "Core/formula/tokens/KeptTextToken.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/tokens/TableRefToken.h"
#include "Core/formula/tokens/TokenReplacement.h"
#include "XlsAdapter/facade/BinarySaveConversions.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/records/ArrayRecord.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/sheets/CondFmt.h"
#include "XlsAdapter/sheets/DataValidation.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/SheetTables.h"
#include "XlsAdapter/workbook/FormulaHolderVisitor.h"
#include "XlsAdapter/workbook/GlobalsExcelFile.h"
#include "XlsAdapter/workbook/NameRecord.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/tables/XlsxTables.h"

namespace Vexilo {

namespace {

// The formula's tokens with each table reference token replaced by the token of the cells it denotes
// now (an area, a 3-D area on another sheet, or the error it gives), of the reference's class; the
// other tokens as they are, so that what the formula holds beside its table references needs no
// text. A range's text is read by parseRange. nullptr when it holds no table reference token or one
// denotes cells no token holds.
using TRangeParse = std::function<std::unique_ptr<TParsedTokenList>(std::u16string_view range)>;
std::unique_ptr<TParsedTokenList> TableTokensAsRanges(const TParsedTokenList& tokens,
                                                      const std::vector<TSheetTable*>& tables,
                                                      const std::vector<std::u16string>& sheetNames, int32_t sheet,
                                                      int32_t row, int32_t col, const TRangeParse& parseRange) {
  return TokensWithReplacements(tokens, [&](const TBaseParsedToken& token) {
    const TTableRefToken* table = AsTableRefToken(token);
    if (table == nullptr) return TTokenReplacement::Kept();
    const std::optional<std::u16string> range =
        TableReferenceAsRange(table->Reference(), tables, sheetNames, sheet, row, col);
    std::unique_ptr<TParsedTokenList> cells = range ? parseRange(*range) : nullptr;
    if (!cells || cells->Count() != 1) return TTokenReplacement::None();
    return TTokenReplacement::By(std::move(cells->TakeTokens()[0]));
  });
}

}  // namespace

void TBinarySaveConversions::ConvertTableReferences() {
  TWorkbook& workbook = file_.Workbook();
  // A workbook whose tables all went still holds references to them, and to tables it never had:
  // each is written as the #REF! it gives.
  const std::vector<TSheetTable*> tables = PackageTables(workbook);
  const std::vector<std::u16string> sheetNames = workbook.SheetNames();
  // The tokens for the formula at its place with ranges for its table references, or nullptr: a
  // formula of tokens has them replaced, one kept as its text has them replaced in the text.
  const auto converted = [&](const TParsedTokenList& tokens, int32_t sheet, int32_t row,
                             int32_t col) -> std::unique_ptr<TParsedTokenList> {
    if (const TKeptTextToken* kept = AsKeptTextFormula(&tokens)) {
      const std::optional<std::u16string> ranges = TableReferencesAsRanges(kept->Text(), tables, sheetNames, sheet, row, col);
      return ranges ? ParseTableRangesFormula(file_, *ranges, sheet, row, col) : nullptr;
    }
    return TableTokensAsRanges(tokens, tables, sheetNames, sheet, row, col, [&](std::u16string_view range) {
      return ParseTableRangesFormula(file_, range, sheet, row, col);
    });
  };
  TFormulaHolderVisitor visit;
  visit.Cell = [&](int32_t s, int32_t row, int32_t col, TFormulaRecord& formula, TArrayRecord* array) {
    if (array != nullptr) {
      if (array->Tokens() == nullptr) return;
      std::unique_ptr<TParsedTokenList> tokens = converted(*array->Tokens(), s, row, col);
      if (!tokens) return;
      tableArrays_.emplace_back(array, std::move(*array->Tokens()));
      array->ReplaceTokens(std::move(*tokens));
      return;
    }
    std::unique_ptr<TParsedTokenList> tokens;
    if (const TFormulaRecord::TCellTokens own = formula.CellTokens()) tokens = converted(*own, s, row, col);
    if (!tokens) return;
    tableFormulas_.emplace_back(&formula, std::move(*formula.MutableTokens()));
    formula.ReplaceTokens(std::move(tokens));
  };
  visit.Name = [&](int32_t i, TNameRecord& name) {
    // A name that stands for a table (one only formulas use, defined nowhere) holds the table's data
    // rows for the save: the formulas that still use it read so, and a save drops a name nothing uses
    // or defines, whose place the tokens kept for afterwards count on.
    const TParsedTokenList* formula = &name.Formula();
    if (name.AddedForUse && formula->IsEmpty()) {
      std::u16string text;
      bool missing = false, isFunction = false;
      formula = file_.GetNamedRangeTokens(i + 1, text, missing, isFunction);
      if (formula == nullptr) return;
    }
    std::unique_ptr<TParsedTokenList> tokens = converted(*formula, -1, -1, -1);
    if (!tokens) return;
    tableNames_.emplace_back(&name, std::move(name.Formula()));
    name.SetFormula(std::move(*tokens));
  };
  VisitFormulaHolders(workbook, visit);
  ConvertRuleTableReferences(tables);
}

// The formulas of validation rules and conditional formats (those the conversions made from the
// package's rules for this save among them), kept as their texts or holding table references as
// tokens, count from the top-left cell of their ranges, as they were read; a rule's formula is no
// cell's, so "#This Row" has no row in it.
void TBinarySaveConversions::ConvertRuleTableReferences(const std::vector<TSheetTable*>& tables) {
  TWorkbook& workbook = file_.Workbook();
  const std::vector<std::u16string> sheetNames = workbook.SheetNames();
  const auto convert = [&](TKeptFormula& formula, int32_t sheet, int32_t baseRow, int32_t baseCol) {
    const auto parse = [&](std::u16string_view text) -> std::unique_ptr<TParsedTokenList> {
      try {
        return ParseRuleFormula(u"=" + std::u16string(text), &file_, true, baseRow, baseCol);
      } catch (const EVexiloException&) {
        return nullptr;
      }
    };
    if (!formula.Tokens) return;
    std::unique_ptr<TParsedTokenList> tokens;
    if (const TKeptTextToken* kept = AsKeptTextFormula(formula.Tokens.get())) {
      if (const std::optional<std::u16string> text = TableReferencesAsRanges(kept->Text(), tables, sheetNames, sheet, -1, -1))
        tokens = parse(*text);
    } else {
      tokens = TableTokensAsRanges(*formula.Tokens, tables, sheetNames, sheet, -1, -1, parse);
    }
    if (!tokens || AsKeptTextFormula(tokens.get())) return;
    tableRules_.emplace_back(&formula, std::move(formula));
    formula = TKeptFormula();
    formula.Tokens = std::move(tokens);
  };
  // The rules are read on their sheet.
  const auto onSheet = [&](int32_t sheet, int32_t baseRow, int32_t baseCol, TKeptFormula& formula) {
    file_.SetActiveSheet(sheet + 1);
    convert(formula, sheet, baseRow, baseCol);
  };
  TFormulaHolderVisitor visit;
  visit.Rule = [&](int32_t sheet, TDataValidation& rule, int32_t baseRow, int32_t baseCol, TKeptFormula& formula) {
    if (rule.RangeValuesList->Count() > 0) onSheet(sheet, baseRow, baseCol, formula);
  };
  visit.FormatRule = onSheet;
  const int32_t active = file_.GetActiveSheet();
  try {
    VisitFormulaHolders(workbook, visit);
  } catch (...) {
    file_.SetActiveSheet(active);
    throw;
  }
  file_.SetActiveSheet(active);
}

void TBinarySaveConversions::RestoreTableReferences() noexcept {
  try {
    for (auto& [formula, tokens] : tableFormulas_) formula->ReplaceTokens(std::make_unique<TParsedTokenList>(std::move(tokens)));
  } catch (...) {  // only memory can fail here
  }
  for (auto& [array, tokens] : tableArrays_) array->ReplaceTokens(std::move(tokens));
  for (auto& [name, tokens] : tableNames_) name->SetFormula(std::move(tokens));
  for (auto& [formula, kept] : tableRules_) *formula = std::move(kept);
  tableRules_.clear();
  tableFormulas_.clear();
  tableArrays_.clear();
  tableNames_.clear();
}

}  // namespace Vexilo
