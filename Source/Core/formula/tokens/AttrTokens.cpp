#include "Core/formula/tokens/AttrTokens.h"

#include "Core/formula/FunctionCache.h"
#include "Core/formula/tokens/ParsedTokenList.h"

namespace Vexilo {

namespace {

void ShiftPosition(int32_t& stored, int32_t position) {
  if (position < stored) --stored;
}

}  // namespace

void TIgnoreInCalcToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                  TCalcState& calcState, uint8_t options, TFormulaValue& result) {
  // Goes through the list's own walk, so a run of these tokens is bounded by its depth limit.
  list.EvaluateNextWithAggregate(info, &aggregate, calcState, options, result);
}

void TIgnoreInCalcToken::EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                     uint8_t options, TFormulaValue& result) {
  list.EvaluateNextRef(info, calcState, options, result);
}

bool TAttrGotoToken::SameToken(const TBaseParsedToken* other) const {
  return TBaseParsedToken::SameToken(other) && static_cast<const TAttrGotoToken*>(other)->TargetPosition == TargetPosition;
}

void TAttrGotoToken::ShiftJumpTargets(int32_t position) { ShiftPosition(TargetPosition, position); }

bool TAttrOptChooseToken::SameToken(const TBaseParsedToken* other) const {
  return TBaseParsedToken::SameToken(other) &&
         static_cast<const TAttrOptChooseToken*>(other)->TargetPositions == TargetPositions;
}

void TAttrOptChooseToken::ShiftJumpTargets(int32_t position) {
  for (int32_t& target : TargetPositions) ShiftPosition(target, position);
}

TTokenPtr TAttrSpaceToken::CloneWithCache(TFunctionCache& cache) const {
  return TTokenPtr(&cache.GetSpaceToken(Kind, Count, Volatile));
}

bool TAttrSpaceToken::SameToken(const TBaseParsedToken* other) const {
  if (!TBaseParsedToken::SameToken(other)) return false;
  const auto* o = static_cast<const TAttrSpaceToken*>(other);
  return o->Kind == Kind && o->Count == Count && o->Volatile == Volatile;
}

TBaseParsedToken* TSimpleMemToken::ChangeTokenId(int32_t newId, TFunctionCache*) {
  TokenId = newId;
  return this;
}

bool TSimpleMemToken::SameToken(const TBaseParsedToken* other) const {
  if (!TBaseParsedToken::SameToken(other)) return false;
  const auto* o = static_cast<const TSimpleMemToken*>(other);
  return o->TokenId == TokenId && o->EndPosition == EndPosition;
}

void TSimpleMemToken::ShiftJumpTargets(int32_t position) { ShiftPosition(EndPosition, position); }

bool TMemAreaToken::SameToken(const TBaseParsedToken* other) const {
  return TSimpleMemToken::SameToken(other) && static_cast<const TMemAreaToken*>(other)->Areas.size() == Areas.size();
}

bool TMemErrToken::SameToken(const TBaseParsedToken* other) const {
  return TSimpleMemToken::SameToken(other) && static_cast<const TMemErrToken*>(other)->ErrorCode == ErrorCode;
}

// Every jump, CHOOSE and memory token stands for the operand before it (SkipOperandCount 1, which
// no class below them changes), so the tokens that answer otherwise, most operands and operators,
// are turned down without a cast: a failing cast walks the class hierarchy comparing type names,
// for every token of every formula a file is read or saved with.
static bool MayStoreJumps(const TBaseParsedToken* token) { return token != nullptr && token->SkipOperandCount() == 1; }

TAttrGotoToken* AsAttrGotoToken(TBaseParsedToken* token) {
  return MayStoreJumps(token) ? dynamic_cast<TAttrGotoToken*>(token) : nullptr;
}
TAttrOptChooseToken* AsAttrOptChooseToken(TBaseParsedToken* token) {
  return MayStoreJumps(token) ? dynamic_cast<TAttrOptChooseToken*>(token) : nullptr;
}
TSimpleMemToken* AsSimpleMemToken(TBaseParsedToken* token) {
  return MayStoreJumps(token) ? dynamic_cast<TSimpleMemToken*>(token) : nullptr;
}

}  // namespace Vexilo
