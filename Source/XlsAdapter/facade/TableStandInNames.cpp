/*
 * Tells which defined names only stand for tables, and prints the formulas that use them or hold
 * table references. The constructor walks the names once and keeps one flag per name; the queries
 * then read those flags, so an instance describes the names as they were when it was built.
 * FormulaText first looks for a flagged name among the tokens, TableTokensText for a table
 * reference, and both print through PackageFormulaText.
 */
#include "XlsAdapter/facade/TableStandInNames.h"

#include <algorithm>

#include "Core/base/VexiloException.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/tokens/NameToken.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/tokens/TableRefToken.h"
#include "XlsAdapter/workbook/GlobalsExcelFile.h"
#include "XlsAdapter/workbook/NameRecord.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

TTableStandInNames::TTableStandInNames(const TWorkbookGlobals& globals,
                                       const std::function<bool(std::u16string_view)>& isTable)
    : globals_(globals), standIns_(size_t(globals.Names.Count()), false) {
  for (int32_t i = 0; i < globals.Names.Count(); ++i) {
    // All three conditions must hold: a name with a formula of its own is a real definition, even
    // where a table shares its name.
    const TNameRecord& name = *globals.Names[i];
    standIns_[size_t(i)] = name.AddedForUse && name.Formula().IsEmpty() && isTable(name.Name);
  }
}

bool TTableStandInNames::Any() const { return std::find(standIns_.begin(), standIns_.end(), true) != standIns_.end(); }

bool TTableStandInNames::StandsIn(int32_t nameIndex) const {
  // An index outside the flags is answered with false, which also covers a name added after
  // construction.
  return nameIndex >= 0 && nameIndex < int32_t(standIns_.size()) && standIns_[size_t(nameIndex)];
}

bool TTableStandInNames::NamedIn(const TParsedTokenList& tokens) const {
  for (int32_t i = 0; i < tokens.Count(); ++i) {
    const auto* name = dynamic_cast<const TNameToken*>(&tokens.GetToken(i));
    // NameIndex is 1-based and the flags are 0-based: NameIndex 1 reads flag 0, and NameIndex 0
    // becomes -1, which StandsIn rejects.
    if (name != nullptr && StandsIn(name->NameIndex - 1)) return true;
  }
  return false;
}

namespace {

// The formula as a package holds it.
std::optional<std::u16string> PackageFormulaText(const TWorkbookGlobals& globals, const TParsedTokenList& tokens,
                                                 int32_t row, int32_t col, int32_t rowOffset = 0,
                                                 int32_t colOffset = 0) {
  const TGlobalsFormulaText names(globals);
  TFormulaTextOptions options;
  options.RowOffset = rowOffset;
  options.ColOffset = colOffset;
  options.FileMode = true;
  options.WithoutEquals = true;
  options.Globals = &names;
  try {
    // A formula without a cell comes with -1, which is printed as if it stood at row or column 0.
    return TokensToFormulaText(tokens, row < 0 ? 0 : row, col < 0 ? 0 : col, options);
  } catch (const EVexiloException&) {
  } catch (const ERangeError&) {
  }
  // Both exceptions end here, so a formula that cannot be printed looks to the caller like one
  // with nothing to print.
  return std::nullopt;
}

}  // namespace

std::optional<std::u16string> TTableStandInNames::FormulaText(const TParsedTokenList& tokens, int32_t row,
                                                              int32_t col, int32_t rowOffset,
                                                              int32_t colOffset) const {
  if (!NamedIn(tokens)) return std::nullopt;
  return PackageFormulaText(globals_, tokens, row, col, rowOffset, colOffset);
}

std::optional<std::u16string> TableTokensText(const TWorkbookGlobals& globals, const TParsedTokenList& tokens,
                                              int32_t row, int32_t col) {
  if (!HoldsTableReference(tokens)) return std::nullopt;
  return PackageFormulaText(globals, tokens, row, col);
}

}  // namespace Vexilo
