#pragma once
// The tokens of one formula in evaluation (reverse Polish) order: operands before their operator,
// the last token the root of the expression. The list owns its tokens except the shared ones.
//
// Evaluation walks the list backwards from the end: a token pulls its operands by evaluating the
// list again, so the last operand comes first. Inside evaluation no exception escapes: failures
// become error values.
//
// The tokens are held in one array of exactly their count, from the load's arena like the list
// (a sheet of formulas holds millions of these, and a close frees them with their blocks); the
// count lies just before the array, so that a list is 16 bytes (one lies in every formula cell). The
// formulas of one shape down a column may share one array (SharesTokens): its references stand as
// they were read for the base cell, and each list reads them with the offset of its own cell. A
// list that shares its tokens is only evaluated; anything that changes tokens works on a copy.

#include <cstdint>
#include <span>
#include <vector>

#include "Core/formula/tokens/ParsedToken.h"

namespace Vexilo {

// The header before the token array of a list of its own, which ends in the count of its tokens.
// An empty list points after kNoTokens, whose count is 0, so that reading a count needs no test.
struct TOwnTokensHeader {
  alignas(8) int32_t Unused = 0;
  int32_t Count = 0;
};
inline constinit const TOwnTokensHeader kNoTokens{};

class TParsedTokenList {
 public:
  TParsedTokenList() = default;
  explicit TParsedTokenList(std::vector<TTokenPtr> tokens) { TakeOver(tokens); }
  // A list of the tokens, which are moved out of the span (the span keeps empty holds).
  static TParsedTokenList TakeFrom(std::span<TTokenPtr> tokens);
  TParsedTokenList(const TParsedTokenList&) = delete;
  TParsedTokenList& operator=(const TParsedTokenList&) = delete;
  TParsedTokenList(TParsedTokenList&& other) noexcept;
  TParsedTokenList& operator=(TParsedTokenList&& other) noexcept;
  ~TParsedTokenList() { Clear(); }
  // The lists of a sheet's formulas come from its load's arena, on 8-byte boundaries.
  static void* operator new(size_t size) { return SheetArenaNew(size, 8); }
  static void operator delete(void* list, size_t size) noexcept { SheetArenaDelete(list, size); }

  // The length of the formula text the list was parsed from (0 when it was not parsed).
  int32_t TextLength : 31 = 0;

 private:
  uint32_t sharesTokens_ : 1 = 0;  // in TextLength's word: a list lies in every formula record
  int32_t position_ = 0;           // beside TextLength, so that the two fill one word

 public:
  int32_t Count() const { return reinterpret_cast<const int32_t*>(tokens_)[-1]; }
  bool IsEmpty() const { return Count() == 0; }
  // A range error outside the list.
  TBaseParsedToken& GetToken(int32_t index) const;
  // Releases every token.
  void Clear();
  // Hands the tokens over (copies of shared ones); the list is empty afterwards.
  std::vector<TTokenPtr> TakeTokens();

  // The tokens are an array that other lists read too, made for the base cell (0-based).
  bool SharesTokens() const { return sharesTokens_ != 0; }
  int32_t SharedBaseRow() const;
  int32_t SharedBaseCol() const;
  // Puts the tokens into an array that lists can share, read for the given base cell; a list that
  // shares already keeps its own base.
  void MakeShareable(int32_t baseRow, int32_t baseCol);
  // Another list reading the same tokens; only for a list that shares them.
  TParsedTokenList ShareTokens() const;
  // No token names cells except plain cell and area references: the tokens read the same for
  // every cell once those move with it, and lists may share them. Not for an empty list.
  bool CanShareTokens() const;
  // The tokens in list order, for walks that read every token.
  std::span<const TTokenPtr> Tokens() const { return {tokens_, size_t(Count())}; }
  // A list of tokens of its own for the cell (0-based): a copy, whose relative references are
  // moved from the base cell to this one when the tokens are shared.
  TParsedTokenList CopyForCell(int32_t row, int32_t col) const;
  // How many copies of shared tokens CopyForCell has made on this thread: what a reader that only
  // prints or reads shared tokens may not add to (they read where they stand).
  static int64_t SharedCopiesMade();
  // For a list that shares its tokens, made absolute for the base cell from relative ones in a
  // sheet of mode's size (1 BIFF8, 2 the current size; see MakeRelativeReferencesAbsolute): the
  // shared tokens read at the cell (0-based) what a copy made absolute there would hold, which holds
  // unless a relative coordinate moved to the cell leaves that sheet (where the copy wraps around).
  bool ReadsAsMadeAbsoluteAt(int32_t row, int32_t col, int32_t mode) const;

  // Backward walk: Position counts the tokens not yet taken.
  void ResetPositionToEnd() { position_ = Count(); }
  TBaseParsedToken& PopToken();
  void StepBack() { --position_; }
  bool AtStart() const { return IsEmpty() || position_ <= 0; }
  // Forward walk: Position is the index of the token last taken, from -1.
  void ResetPositionToStart() { position_ = -1; }
  TBaseParsedToken& NextToken();
  bool AtEnd() const { return IsEmpty() || position_ >= Count() - 1; }
  int32_t GetPosition() const { return position_; }
  void SetPosition(int32_t position) { position_ = position; }
  void MoveTo(int32_t position) { position_ = position; }

  // The whole formula: with the default aggregate, with a given one, or as a reference.
  void Evaluate(TWorkbookInfo& info, TCalcState& calcState, uint8_t options, TFormulaValue& result);
  void EvaluateWithAggregate(TWorkbookInfo& info, TBaseAggregate* aggregate, TCalcState& calcState, uint8_t options,
                             TFormulaValue& result);
  void EvaluateRef(TWorkbookInfo& info, TCalcState& calcState, uint8_t options, TFormulaValue& result);
  // The next operand: with the default aggregate (the array aggregate in array evaluation, else the
  // error aggregate), with a given one (nullptr: the default), or as a reference.
  void EvaluateNext(TWorkbookInfo& info, TCalcState& calcState, uint8_t options, TFormulaValue& result);
  void EvaluateNextWithAggregate(TWorkbookInfo& info, TBaseAggregate* aggregate, TCalcState& calcState,
                                 uint8_t options, TFormulaValue& result);
  void EvaluateNextRef(TWorkbookInfo& info, TCalcState& calcState, uint8_t options, TFormulaValue& result);
  // Passes over the next operand with all of its own operands, without recursion.
  void SkipNext();
  // Passes over count operands.
  void SkipOperands(int32_t count);

  // A copy of the same formula (its text length too): tokens kept in the function cache come from
  // the cache when useCache is set, shared tokens are shared, everything else is cloned (the copy of
  // a list that shares its tokens reads as the base cell's).
  TParsedTokenList Clone(bool useCache, TFunctionCache* cache) const;
  // Same count, and from the last token down each pair the same object or SameToken.
  bool SameTokens(const TParsedTokenList& other) const;
  // Removes the token at Position, keeping the jump positions of the others right; engine error 0
  // outside the list.
  void DeleteCurrentToken();
  // Replaces the relative reference token at Position by its absolute form for the cell; a token that
  // is no reference is an invalid-cast error, a reference without such a form an internal error.
  void ReplaceCurrentRefToken(int32_t row, int32_t col, int32_t mode);
  // Replaces every relative reference token by its absolute form for the cell (0-based), with the
  // sheet size of mode (1 BIFF8, 2 the current size): what a formula standing in one cell holds. The
  // 3-D relative forms have no absolute form there (an internal error) unless with3d is set.
  void MakeRelativeReferencesAbsolute(int32_t row, int32_t col, int32_t mode, bool with3d = false);

 private:
  // False, with #N/A as the result, when no operand is left or the walk is too deep.
  bool CanTakeOperand(TFormulaValue& result);
  // PopToken once CanTakeOperand found a token before Position (checked there once).
  TBaseParsedToken& TakeOperandToken() { return *tokens_[size_t(--position_)]; }
  // Moves the tokens into an array of the list's own (the list holds none before).
  void TakeOver(std::span<TTokenPtr> tokens);
  // An internal error for a change to tokens that other lists read.
  void CheckOwnTokens() const;

  // The array of an empty list: no tokens after kNoTokens.
  static TTokenPtr* NoTokens() {
    return reinterpret_cast<TTokenPtr*>(const_cast<TOwnTokensHeader*>(&kNoTokens) + 1);
  }

  // An array of Count() holds, the count in the 32 bits before it (the end of the array's header);
  // NoTokens() when empty.
  TTokenPtr* tokens_ = NoTokens();
};

static_assert(sizeof(void*) != 8 || sizeof(TParsedTokenList) == 16, "a token list is 16 bytes on 64-bit");

// How many evaluations of operands are nested on this thread right now (across cells).
int32_t CurrentEvaluationDepth();
// Operands nested deeper than this evaluate to #N/A instead of deepening the machine stack.
inline constexpr int32_t kMaxEvaluationDepth = 1200;

}  // namespace Vexilo
