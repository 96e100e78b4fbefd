/*
 * Implements tokens that steer a formula's token list instead of computing values themselves. The
 * ignored token passes evaluation on to the next token of the list, while the jump and memory
 * tokens hold positions in that list, which ShiftJumpTargets keeps in step when the list gets
 * shorter. SameToken builds on the base comparison and adds the fields of each type.
 */
#include "Core/formula/AttrTokens.h"

#include "Core/formula/FunctionCache.h"
#include "Core/formula/ParsedTokenList.h"

namespace Vexilo {

namespace {

// Lowers a position that lies behind the given one, as is needed when one token is taken out
// there. With 3 given, a stored 5 becomes 4, while a stored 3 stays.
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
  // The reference form takes no aggregate, but passes on to the next token in the same way.
  list.EvaluateNextRef(info, calcState, options, result);
}

bool TAttrGotoToken::SameToken(const TBaseParsedToken* other) const {
  // The base comparison has to come first, because the static_cast relies on it to have turned
  // away a token of another type. The other overrides depend on the same order.
  return TBaseParsedToken::SameToken(other) && static_cast<const TAttrGotoToken*>(other)->TargetPosition == TargetPosition;
}

void TAttrGotoToken::ShiftJumpTargets(int32_t position) { ShiftPosition(TargetPosition, position); }

bool TAttrOptChooseToken::SameToken(const TBaseParsedToken* other) const {
  return TBaseParsedToken::SameToken(other) &&
         static_cast<const TAttrOptChooseToken*>(other)->TargetPositions == TargetPositions;
}

void TAttrOptChooseToken::ShiftJumpTargets(int32_t position) {
  // Each target is tested by itself, so those at or before the position stay while later ones
  // move.
  for (int32_t& target : TargetPositions) ShiftPosition(target, position);
}

TTokenPtr TAttrSpaceToken::CloneWithCache(TFunctionCache& cache) const {
  // Asks the cache for the space token with these three values instead of copying this one.
  return TTokenPtr(&cache.GetSpaceToken(Kind, Count, Volatile));
}

bool TAttrSpaceToken::SameToken(const TBaseParsedToken* other) const {
  if (!TBaseParsedToken::SameToken(other)) return false;
  const auto* o = static_cast<const TAttrSpaceToken*>(other);
  return o->Kind == Kind && o->Count == Count && o->Volatile == Volatile;
}

TBaseParsedToken* TSimpleMemToken::ChangeTokenId(int32_t newId, TFunctionCache*) {
  // The id changes in place and the same object is returned, so every holder of this token sees
  // the new id.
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

// These three casts give nullptr for a token of another type and for a null token, so callers can
// use them as a type test.
TAttrGotoToken* AsAttrGotoToken(TBaseParsedToken* token) { return dynamic_cast<TAttrGotoToken*>(token); }
TAttrOptChooseToken* AsAttrOptChooseToken(TBaseParsedToken* token) { return dynamic_cast<TAttrOptChooseToken*>(token); }
TSimpleMemToken* AsSimpleMemToken(TBaseParsedToken* token) { return dynamic_cast<TSimpleMemToken*>(token); }

}  // namespace Vexilo
