/*
 * Keeps a formula in two forms: parsed tokens for editing and the bytes as read for writing back.
 * Read fills both, Change drops the bytes once the tokens differ, and Biff8 returns the bytes
 * while there are any and converts the tokens otherwise. Edits have to go through Change, since
 * tokens altered directly would leave outdated bytes to be written.
 */
#include "XlsAdapter/sheets/KeptFormula.h"

#include "Core/formula/FormulaConvertBiff8ToInternal.h"

namespace Vexilo {

TKeptFormula::TKeptFormula(const TKeptFormula& other)
    : Tokens(other.Tokens ? std::make_unique<TParsedTokenList>(other.Tokens->Clone(false, nullptr)) : nullptr),
      Extra(other.Extra),
      Stored(other.Stored),
      StoredTokenLength(other.StoredTokenLength) {}

TKeptFormula& TKeptFormula::operator=(const TKeptFormula& other) {
  // The temporary is an rvalue, so this picks the move assignment and does not recurse.
  if (this != &other) *this = TKeptFormula(other);
  return *this;
}

size_t TKeptFormula::Read(std::span<const uint8_t> bytes, size_t start, int32_t length) {
  TFormulaConvertBiff8ToInternal converter;
  TBiff8FormulaTokens read = converter.Convert(nullptr, -1, -1, nullptr, false, true, bytes, int32_t(start), length);
  Tokens = std::make_unique<TParsedTokenList>(std::move(read.Tokens));
  // Never less than length: ConsumedLength 12 with length 9 keeps 12 bytes, extra data included,
  // and 5 with 9 keeps 9.
  const size_t consumed = size_t(std::max(read.ConsumedLength, length));
  Stored.assign(bytes.begin() + int64_t(start), bytes.begin() + int64_t(start + consumed));
  StoredTokenLength = length;
  return consumed;
}

TBiff8FormulaBytes TKeptFormula::Biff8(TFormulaKind kind, std::u16string_view where, std::u16string_view range) const {
  if (!IsSet()) return {};
  if (!Stored.empty()) {
    TBiff8FormulaBytes stored;
    stored.Data = Stored;
    stored.TokenLength = StoredTokenLength;
    stored.Kind = kind;
    return stored;
  }
  TBiff8FormulaBytes bytes = ConvertTokensToBiff8(nullptr, *Tokens, kind);
  if (!where.empty()) ReportReplacedTokens(bytes, where, range);
  return bytes;
}

void TKeptFormula::Change(const std::function<void(TParsedTokenList&)>& change) {
  if (!IsSet()) return;
  const TParsedTokenList before = Tokens->Clone(false, nullptr);
  change(*Tokens);
  if (!Tokens->SameTokens(before)) Stored.clear();
}

bool TKeptFormula::SameAs(const TKeptFormula& other) const {
  if (IsSet() != other.IsSet()) return false;
  return !IsSet() || Tokens->SameTokens(*other.Tokens);
}

}  // namespace Vexilo
