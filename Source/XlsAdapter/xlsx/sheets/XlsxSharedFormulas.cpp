/*
 * Resolves a shared formula for a cell of its group from tokens parsed once. AddMaster has to run
 * for a group first; it stores the relative tokens and, if they can be shared, a list made
 * absolute at the master. TokensAt prefers that list and falls back to resolving the relative
 * tokens anew.
 */
#include "XlsAdapter/xlsx/sheets/XlsxSharedFormulas.h"

#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/tokens/RefToken.h"

namespace Vexilo {

// The current sheet size (mode 2): relative parts wrap inside 1048576 rows and 16384 columns.
static constexpr int32_t kCurrentSheetMode = 2;

std::unique_ptr<TParsedTokenList> RelativeTokensAtCell(const TParsedTokenList& tokens, int32_t row, int32_t col,
                                                       TFunctionCache* cache) {
  // Works on a clone, so the group's relative tokens stay relative for the next cell.
  auto result = std::make_unique<TParsedTokenList>(tokens.Clone(cache != nullptr, cache));
  result->TextLength = tokens.TextLength;
  result->MakeRelativeReferencesAbsolute(row, col, kCurrentSheetMode);
  return result;
}

// Defined here because destroying the groups needs the complete TParsedTokenList, which the header
// only declares.
TXlsxSharedFormulas::TXlsxSharedFormulas() = default;
TXlsxSharedFormulas::~TXlsxSharedFormulas() = default;

void TXlsxSharedFormulas::AddMaster(int32_t group, int32_t row, int32_t col,
                                    std::unique_ptr<TParsedTokenList> relativeTokens, TFunctionCache* cache) {
  TGroup& g = groups_[group];
  g.Row = row;
  g.Col = col;
  // Must come before the move below, which empties relativeTokens; the pointer may not be null.
  g.AtMaster = RelativeTokensAtCell(*relativeTokens, row, col, cache);
  if (g.AtMaster->CanShareTokens()) g.AtMaster->MakeShareable(row, col);
  else g.AtMaster.reset();
  g.Tokens = std::move(relativeTokens);
}

std::unique_ptr<TParsedTokenList> TXlsxSharedFormulas::TokensAt(int32_t group, int32_t row, int32_t col,
                                                                TFunctionCache* cache) const {
  const auto found = groups_.find(group);
  if (found == groups_.end() || !found->second.Tokens) return nullptr;
  const TGroup& g = found->second;
  // With the master in row 5 reading row 4, a cell in row 0 would read row -1; the fallback copy
  // wraps that to row 1048575.
  if (g.AtMaster && g.AtMaster->ReadsAsMadeAbsoluteAt(row, col, kCurrentSheetMode))
    return std::make_unique<TParsedTokenList>(g.AtMaster->ShareTokens());
  return RelativeTokensAtCell(*g.Tokens, row, col, cache);
}

}  // namespace Vexilo
