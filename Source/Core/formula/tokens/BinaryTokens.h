#pragma once
// Tokens that exist only in the binary form of formulas: the IF jump and the volatile mark among
// the attributes, the data-table pointer (ptgTbl), the one-argument SUM attribute, and
// TTokenOffset, the map between byte positions of formula bytes and token indexes that the binary
// reader and writer use to translate jumps.

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Core/formula/tokens/CellPointerToken.h"

namespace Vexilo {

class TFunctionCache;

// The jump of IF over its true branch (ptgAttrIf).
class TAttrOptIfToken : public TAttrGotoToken {
 public:
  using TAttrGotoToken::TAttrGotoToken;
  TTokenPtr Clone() const override { return TTokenPtr(new TAttrOptIfToken(TargetPosition)); }
};

// The volatile mark (ptgAttrSemi): one process-wide instance shared by every formula.
class TAttrVolatileToken : public TAttrToken {
 public:
  TTokenPtr Clone() const override { return SharedSelf(); }
  TTokenPtr CloneIfMutable() const override { return SharedSelf(); }
  bool IsShared() const override { return true; }
};
TAttrVolatileToken& AttrVolatileToken();

// ptgTbl in a cell formula: the cell belongs to the data table whose first interior cell is
// (Row, Col), 0-based. Evaluating it computes the cell's value of the table: the table's formula
// (in the row above the interior and the column to its left) with the input cells standing for
// the values of the cell's row and column.
class TTableToken : public TCellPointerToken {
 public:
  using TCellPointerToken::TCellPointerToken;
  TTokenPtr Clone() const override { return TTokenPtr(new TTableToken(Row, Col)); }
  int32_t GetTokenId() const override { return 0x02; }
  int32_t SkipOperandCount() const override { return 0; }
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  void EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                   TFormulaValue& result) override;
};

// ptgTbl in a drawing-object formula: the two words kept as read, never checked; always #N/A.
class TTableObjToken : public TCellPointerToken {
 public:
  using TCellPointerToken::TCellPointerToken;
  TTokenPtr Clone() const override { return TTokenPtr(new TTableObjToken(Row, Col)); }
  int32_t GetTokenId() const override { return 0x02; }
  int32_t SkipOperandCount() const override { return 0; }
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  void EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                   TFormulaValue& result) override;
};

// The SUM of one argument that binary files mark with an attribute (ptgAttrSum): a SUM function
// token whose id is 0x19, so that it evaluates as SUM and writes back as the attribute. It comes
// from the workbook's function cache (or belongs to the list when there is none).
TTokenPtr CreateAttrSumToken(TFunctionCache* cache);
// True for a token made by CreateAttrSumToken.
bool IsAttrSumToken(const TBaseParsedToken& token);

// The token as the class (subclasses included), or nullptr.
TAttrOptIfToken* AsAttrOptIfToken(TBaseParsedToken* token);
TMemAreaToken* AsMemAreaToken(TBaseParsedToken* token);
TMemErrToken* AsMemErrToken(TBaseParsedToken* token);
TExp_Token* AsExp_Token(TBaseParsedToken* token);
TTableToken* AsTableToken(TBaseParsedToken* token);
TTableObjToken* AsTableObjToken(TBaseParsedToken* token);

// A map from a byte position to a token index (or from a placeholder's position to the index of
// the token that owns it) that lists its keys in the order they were added.
class TTokenOffset {
 public:
  // A key already present raises the dictionary's duplicate-key error.
  void Add(int32_t key, int32_t value);
  // Room for count entries, so that a formula's positions take one allocation.
  void Reserve(size_t count) { entries_.reserve(count); }
  // XlsErr 4 for a key that is not present (a jump into the middle of a token).
  int32_t Get(int32_t key) const;
  bool Contains(int32_t key) const { return Find(key) != nullptr; }
  // A token was removed at index: every value above it moves down by one.
  void DecrementIndexesAbove(int32_t index);
  const std::vector<std::pair<int32_t, int32_t>>& Entries() const { return entries_; }
  std::vector<int32_t> Keys() const;

 private:
  const std::pair<int32_t, int32_t>* Find(int32_t key) const;

  // Keys added in ascending order (a formula's byte offsets as its tokens are read) are found by a
  // binary search of the entries; the first key out of order builds the hash index, which serves
  // from then on.
  std::vector<std::pair<int32_t, int32_t>> entries_;
  std::unordered_map<int32_t, size_t> index_;
};

}  // namespace Vexilo
