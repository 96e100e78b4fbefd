#pragma once
// Tokens that contribute nothing to a formula's value but are kept so that a formula read from a
// file writes back and prints as it was: attributes (ptgAttr 0x19: jumps of IF, CHOOSE and skips,
// white space, the volatile mark) and memory tokens (ptgMem*) that announce the length of a
// reference sub-expression. Evaluation looks through them to the operand before them.
//
// Jump and end positions are token indexes in the finished list; they are never read while
// evaluating (functions that evaluate only some arguments skip operands instead) and are kept right
// by ShiftJumpTargets when a token is deleted.

#include <cstdint>
#include <vector>

#include "Core/formula/tokens/ParsedToken.h"

namespace Vexilo {

// Transparent to evaluation: its value is the value of the operand just before it, and skipping it
// passes over that operand too.
class TIgnoreInCalcToken : public TBaseParsedToken {
 public:
  TIgnoreInCalcToken() : TBaseParsedToken(0) {}
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  void EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                   TFormulaValue& result) override;
  int32_t SkipOperandCount() const override { return 1; }
};

// An attribute (ptgAttr) without data of its own.
class TAttrToken : public TIgnoreInCalcToken {
 public:
  static constexpr int32_t kTokenId = 0x19;
  int32_t GetTokenId() const override { return kTokenId; }
  TTokenPtr Clone() const override { return TTokenPtr(new TAttrToken()); }
};

// A jump to a token index (the skip jumps; the IF jump derives from it).
class TAttrGotoToken : public TAttrToken {
 public:
  explicit TAttrGotoToken(int32_t targetPosition) : TargetPosition(targetPosition) {}
  int32_t TargetPosition;
  TTokenPtr Clone() const override { return TTokenPtr(new TAttrGotoToken(TargetPosition)); }
  bool SameToken(const TBaseParsedToken* other) const override;
  void ShiftJumpTargets(int32_t position) override;
};

// The jump table of CHOOSE: one index per alternative plus the end. Each token owns its table, so
// shifting one formula's positions never touches a copy's.
class TAttrOptChooseToken : public TAttrToken {
 public:
  explicit TAttrOptChooseToken(std::vector<int32_t> targetPositions) : TargetPositions(std::move(targetPositions)) {}
  std::vector<int32_t> TargetPositions;
  TTokenPtr Clone() const override { return TTokenPtr(new TAttrOptChooseToken(TargetPositions)); }
  // Tables of equal length and entries (two empty tables are equal).
  bool SameToken(const TBaseParsedToken* other) const override;
  void ShiftJumpTargets(int32_t position) override;
};

// White space of the formula text (ptgAttrSpace; with Volatile the ptgAttrSpaceSemi form that also
// marks the formula volatile). Kind is the space type of the binary format (blanks or line breaks
// before the next token, before "(", before ")", at the start); Count the characters, 0..255.
// Formulas take these from their workbook's function cache (TFunctionCache::GetSpaceToken), so one
// instance serves every occurrence of the same white space; a plain Clone belongs to its list.
class TAttrSpaceToken : public TAttrToken {
 public:
  TAttrSpaceToken(int32_t kind, int32_t count, bool isVolatile) : Volatile(isVolatile), Kind(kind), Count(count) {}
  const bool Volatile;
  const int32_t Kind;
  const int32_t Count;
  TTokenPtr Clone() const override { return TTokenPtr(new TAttrSpaceToken(Kind, Count, Volatile)); }
  // The cache's instance for the same kind, count and flag (a count above 255 is a range error).
  TTokenPtr CloneWithCache(TFunctionCache& cache) const override;
  bool UsesFunctionCache() const override { return true; }
  bool IsShared() const override { return shared_; }
  bool SameToken(const TBaseParsedToken* other) const override;

 private:
  friend class TFunctionCache;
  bool shared_ = false;
};

// A memory token: the full ptg id with its class bits (0x26 MemArea, 0x27 MemErr, 0x28 MemNoMem,
// 0x29 MemFunc, 0x2E MemAreaN, 0x2F MemNoMemN) and the index at which the sub-expression it
// announces ends.
class TSimpleMemToken : public TIgnoreInCalcToken {
 public:
  TSimpleMemToken(int32_t tokenId, int32_t endPosition) : TokenId(tokenId), EndPosition(endPosition) {}
  int32_t TokenId;
  int32_t EndPosition;
  int32_t GetTokenId() const override { return TokenId; }
  TBaseParsedToken* ChangeTokenId(int32_t newId, TFunctionCache* cache) override;
  TTokenPtr Clone() const override { return TTokenPtr(new TSimpleMemToken(TokenId, EndPosition)); }
  // Same class, id and end position.
  bool SameToken(const TBaseParsedToken* other) const override;
  void ShiftJumpTargets(int32_t position) override;
};

// One area of a memory-area token, 0-based, kept exactly as read.
struct TRefRange {
  int32_t FirstRow = 0;
  int32_t FirstCol = 0;
  int32_t LastRow = 0;
  int32_t LastCol = 0;
  bool operator==(const TRefRange&) const = default;
};

// ptgMemArea: the areas the sub-expression was known to cover when the file was written.
class TMemAreaToken : public TSimpleMemToken {
 public:
  TMemAreaToken(int32_t tokenId, int32_t endPosition, std::vector<TRefRange> areas)
      : TSimpleMemToken(tokenId, endPosition), Areas(std::move(areas)) {}
  std::vector<TRefRange> Areas;
  TTokenPtr Clone() const override { return TTokenPtr(new TMemAreaToken(TokenId, EndPosition, Areas)); }
  // The areas are a cache of what the sub-expression gives: only their number is compared.
  bool SameToken(const TBaseParsedToken* other) const override;
};

// ptgMemErr: the sub-expression gave an error when the file was written.
class TMemErrToken : public TSimpleMemToken {
 public:
  TMemErrToken(int32_t tokenId, int32_t endPosition, uint8_t errorCode)
      : TSimpleMemToken(tokenId, endPosition), ErrorCode(errorCode) {}
  uint8_t ErrorCode;
  TTokenPtr Clone() const override { return TTokenPtr(new TMemErrToken(TokenId, EndPosition, ErrorCode)); }
  bool SameToken(const TBaseParsedToken* other) const override;
};

// The memory tokens without data of their own.
template <int32_t Tag>
class TPlainMemToken : public TSimpleMemToken {
 public:
  using TSimpleMemToken::TSimpleMemToken;
  TTokenPtr Clone() const override { return TTokenPtr(new TPlainMemToken(TokenId, EndPosition)); }
};
using TMemNoMemToken = TPlainMemToken<0x28>;
using TMemFuncToken = TPlainMemToken<0x29>;
using TMemAreaNToken = TPlainMemToken<0x2E>;
using TMemNoMemNToken = TPlainMemToken<0x2F>;

// The token as the class (subclasses included), or nullptr.
TAttrGotoToken* AsAttrGotoToken(TBaseParsedToken* token);
TAttrOptChooseToken* AsAttrOptChooseToken(TBaseParsedToken* token);
TSimpleMemToken* AsSimpleMemToken(TBaseParsedToken* token);

}  // namespace Vexilo
