#pragma once
// A formula of a sheet item (validation rule, conditional-format rule): its tokens, and the BIFF8
// bytes it was read with (tokens and extra data) while its tokens are unchanged, so that a formula
// read from a file is written back exactly as it was. New and changed formulas are converted
// without the workbook's names.

#include <cstdint>
#include <functional>
#include <memory>

#include "Core/formula/FormulaConvertInternalToBiff8.h"
#include "Core/formula/tokens/ParsedTokenList.h"

namespace Vexilo {

struct TKeptFormula {
  std::unique_ptr<TParsedTokenList> Tokens;
  uint16_t Extra = 0;         // a word some records keep beside the formula's length
  TBytes Stored;              // tokens and extra data as read; empty once the tokens change
  int32_t StoredTokenLength = 0;

  TKeptFormula() = default;
  TKeptFormula(const TKeptFormula& other);  // deep
  TKeptFormula& operator=(const TKeptFormula& other);
  TKeptFormula(TKeptFormula&&) = default;
  TKeptFormula& operator=(TKeptFormula&&) = default;

  bool IsSet() const { return Tokens != nullptr; }
  // Reads length bytes of tokens at start, and the extra data after them, from the bytes given;
  // returns the bytes read.
  size_t Read(std::span<const uint8_t> bytes, size_t start, int32_t length);
  // The bytes to write: as read, or converted for the kind (empty without a formula). With where
  // (the bytes go to a file), tokens the kind cannot hold are reported to the error trace.
  TBiff8FormulaBytes Biff8(TFormulaKind kind, std::u16string_view where = {}, std::u16string_view range = {}) const;
  // Runs a change over the tokens; the bytes as read stay only when the tokens did not change.
  void Change(const std::function<void(TParsedTokenList&)>& change);
  // Both absent, or both present with the same tokens.
  bool SameAs(const TKeptFormula& other) const;
};

}  // namespace Vexilo
