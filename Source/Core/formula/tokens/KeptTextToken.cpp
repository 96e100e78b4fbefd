/*
 * Evaluates a formula stored as text by having the workbook turn it into tokens on demand and
 * running those. Requests for a value and for a reference share one path, which reports failure
 * when there is no workbook or no tokens, and each caller then falls back in its own way. The last
 * reading is kept with the table version and cell it was made for, and is reused while these still
 * match.
 */
#include "Core/formula/tokens/KeptTextToken.h"

#include <string_view>
#include <vector>

#include "Core/cells/FormulaValue.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/tokens/NameToken.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/workbook/EvaluationWorkbook.h"

namespace Vexilo {

TKeptTextToken::TKeptTextToken(std::u16string text, std::u16string unreadable)
    : text_(std::move(text)), unreadable_(std::move(unreadable)) {}

TKeptTextToken::~TKeptTextToken() = default;

bool TKeptTextToken::SameToken(const TBaseParsedToken* other) const {
  return TBaseParsedToken::SameToken(other) && static_cast<const TKeptTextToken*>(other)->text_ == text_;
}

// Looks for the name directly followed by an opening parenthesis, outside quotes. The name must be
// given in capital letters, because only the text's side is folded to upper case.
bool TKeptTextToken::CallsFunction(std::u16string_view name) const {
  const auto nameChar = [](char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'.';
  };
  char16_t quote = 0;
  for (size_t i = 0; i < text_.size(); ++i) {
    const char16_t c = text_[i];
    if (quote != 0) {
      if (c == quote) quote = 0;  // a doubled quote closes and opens again
      continue;
    }
    if (c == u'"' || c == u'\'') {
      quote = c;
      continue;
    }
    // A newer function is stored with its prefix ("_xlfn.AGGREGATE(").
    const bool prefixed = i >= 6 && std::u16string_view(text_).substr(i - 6, 6) == u"_xlfn.";
    // A match must start a word: in "MYSUBTOTAL(" the Y before the S rules it out, while the dot
    // of the stored prefix is let through. The length test keeps the look at the parenthesis
    // inside the text.
    if ((i > 0 && nameChar(text_[i - 1]) && !prefixed) || i + name.size() >= text_.size() ||
        text_[i + name.size()] != u'(')
      continue;
    bool same = true;
    // Clearing bit 0x20 turns a small letter into its capital: s (0x73) becomes S (0x53).
    for (size_t k = 0; k < name.size() && same; ++k) same = (text_[i + k] & ~char16_t(0x20)) == name[k];
    if (same) return true;
  }
  return false;
}

bool TKeptTextToken::EvaluateTableFormula(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate* aggregate,
                                          TCalcState& calcState, uint8_t options, TFormulaValue& result) {
  if (info.Workbook == nullptr) return false;
  // A defined name's formula reads as names do, relative to the cell that uses it, and the same for
  // every cell; a cell's formula is read for the cell it stands in.
  const bool ofName = NameFormulaInEvaluation() == &list;
  // With Row 4, RowOffset 3 and OffsetsToOwnCell set, the formula is read for row 7; without the
  // flag, for row 4.
  const int32_t row = info.OffsetsToOwnCell ? info.Row + info.RowOffset : info.Row;
  const int32_t col = info.OffsetsToOwnCell ? info.Col + info.ColOffset : info.Col;
  const uint64_t version = info.Workbook->EvaluationTablesVersion();
  // Version 0 never matches, so such a workbook has the text read at every evaluation. For a
  // defined name the sheet and cell are not compared.
  const bool current = read_ && version != 0 && read_->Version == version && read_->OfName == ofName &&
                       (ofName || (read_->Sheet == info.Sheet && read_->Row == row && read_->Col == col));
  if (!current) Read(*info.Workbook, info.Sheet, row, col, ofName);
  // An evaluation of the same text may run further out, halfway through the tokens (a defined
  // name's, for another cell): it keeps them and their walk position.
  const std::shared_ptr<TParsedTokenList> formula = read_->Tokens;
  // A reading without tokens is remembered too, so text that gave none is not tried again until
  // the version or the cell changes.
  if (formula == nullptr) return false;
  // The destructor puts the walk position back on every way out, exceptions included.
  struct TPositionKept {
    TParsedTokenList& Tokens;
    int32_t Position;
    ~TPositionKept() { Tokens.SetPosition(Position); }
  } kept{*formula, formula->GetPosition()};
  std::unique_ptr<TWorkbookInfo> own;
  // The tokens were already read for the final cell, so offsets left in place would shift them a
  // second time. The change is made on a copy because the caller goes on using its own info; a
  // name keeps the offsets.
  if (!ofName && (info.RowOffset != 0 || info.ColOffset != 0)) {
    own = info.Clone();
    own->Row = row;
    own->Col = col;
    own->RowOffset = own->ColOffset = 0;
    own->OffsetsToOwnCell = false;
  }
  TWorkbookInfo& place = own ? *own : info;
  // No aggregate means the caller wants a reference rather than a value.
  if (aggregate != nullptr) formula->EvaluateWithAggregate(place, aggregate, calcState, options, result);
  else formula->EvaluateRef(place, calcState, options, result);
  return true;
}

void TKeptTextToken::Read(IEvaluationWorkbook& workbook, int32_t sheet, int32_t row, int32_t col, bool ofName) {
  std::shared_ptr<TParsedTokenList> tokens = workbook.TableFormulaTokens(text_, sheet, row, col, ofName);
  // Reading may add what the text names to the workbook (a defined name it uses before it is
  // defined): the version is taken after it.
  read_ = std::make_unique<TReadTokens>(
      TReadTokens{std::move(tokens), workbook.EvaluationTablesVersion(), sheet, row, col, ofName});
}

void TKeptTextToken::ReadForCell(IEvaluationWorkbook& workbook, int32_t sheet, int32_t row, int32_t col) {
  // With version 0 a reading made ahead would be discarded at the first evaluation, so none is
  // made.
  if (workbook.EvaluationTablesVersion() != 0) Read(workbook, sheet, row, col, false);
}

void TKeptTextToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                              TCalcState& calcState, uint8_t options, TFormulaValue& result) {
  if (EvaluateTableFormula(list, info, &aggregate, calcState, options, result)) return;
  // Reached only when no tokens could be run; the cell then shows #NAME? and the workbook is told
  // the text.
  calcState.CalledFunctionWithoutEvaluator = true;
  info.ReportUnsupportedFormula(kUnsupportedToken, text_);
  result.SetError(kErrorName);
}

void TKeptTextToken::EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                                 TFormulaValue& result) {
  if (EvaluateTableFormula(list, info, nullptr, calcState, options, result)) return;
  TBaseParsedToken::EvaluateRef(list, info, calcState, options, result);
}

std::unique_ptr<TParsedTokenList> KeptTextFormula(std::u16string text, std::u16string unreadable) {
  std::vector<TTokenPtr> tokens;
  tokens.push_back(TTokenPtr(new TKeptTextToken(std::move(text), std::move(unreadable))));
  return std::make_unique<TParsedTokenList>(std::move(tokens));
}

const TKeptTextToken* AsKeptTextFormula(const TParsedTokenList* tokens) {
  // The text must be the list's only token; one standing among others is not recognised.
  if (tokens == nullptr || tokens->Count() != 1) return nullptr;
  const TBaseParsedToken& token = tokens->GetToken(0);
  return token.GetBaseTokenId() == TKeptTextToken::kTokenId ? dynamic_cast<const TKeptTextToken*>(&token) : nullptr;
}

TKeptTextToken* AsKeptTextFormula(TParsedTokenList* tokens) {
  // The cast to const picks the other overload; without it this function would call itself
  // endlessly. Removing const again is sound because the caller's list was not const.
  return const_cast<TKeptTextToken*>(AsKeptTextFormula(static_cast<const TParsedTokenList*>(tokens)));
}

}  // namespace Vexilo
