#pragma once
// The formula of an OBJ sub-record (a linked cell, an input range, a macro, an embedded object's
// link): cbFmla, then, when it is not 0, cce, four unused bytes, the cce token bytes and whatever
// else cbFmla covers (an embedded object's information, a pad byte), kept as read.

#include <cstdint>
#include <optional>
#include <span>

#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

class INameRecordList;
class TFunctionCache;

class TObjFormula {
 public:
  TObjFormula() = default;
  explicit TObjFormula(TParsedTokenList tokens) : tokens_(std::move(tokens)) {}
  TObjFormula(TParsedTokenList tokens, TBytes extra) : tokens_(std::move(tokens)), extra_(std::move(extra)) {}
  TObjFormula(const TObjFormula& other);  // deep
  TObjFormula& operator=(const TObjFormula& other);
  TObjFormula(TObjFormula&&) = default;
  TObjFormula& operator=(TObjFormula&&) = default;

  // Reads the formula whose cbFmla word stands at `at`, which moves past it. It must end by `limit`,
  // and its tokens inside cbFmla: XlsErr 4 otherwise. Nothing when the formula reader refuses the
  // tokens (the caller keeps their bytes); `at` has moved past the formula all the same.
  static std::optional<TObjFormula> Read(std::span<const uint8_t> data, size_t& at, size_t limit, TFunctionCache* cache,
                          const INameRecordList* names);

  // Appends the formula as written: tokens converted with the workbook's names (nil: only the size
  // is wanted), extra bytes as read, a pad byte when the rest is odd.
  void Write(TBytes& out, const INameRecordList* names) const;
  // The bytes Write appends.
  int64_t TotalSize() const;

  TParsedTokenList& Tokens() { return tokens_; }
  const TParsedTokenList& Tokens() const { return tokens_; }
  const TBytes& Extra() const { return extra_; }
  void SetTokens(TParsedTokenList tokens) { tokens_ = std::move(tokens); }
  // An empty token list; the extra bytes stay.
  void Clear() { tokens_.Clear(); }

 private:
  mutable TParsedTokenList tokens_;  // the BIFF8 writer walks the list's position
  TBytes extra_;
};

}  // namespace Vexilo
