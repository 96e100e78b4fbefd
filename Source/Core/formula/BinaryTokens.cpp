/*
 * Gathers support code for tokens of the binary formula format: creating and recognising the sum
 * attribute, casts to concrete token types, and a table from keys to token positions. TTokenOffset
 * keeps its entries in a list in order of insertion, with an index from key to list slot beside
 * it; both must grow together.
 */
#include "Core/formula/BinaryTokens.h"

#include "Core/cells/FormulaValue.h"
#include "Core/collections/UDictionary.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/CellFunctionData.h"
#include "Core/formula/FunctionTable.h"
#include "Core/formula/FunctionToken.h"
#include "Core/formula/FunctionTokenFactory.h"

namespace Vexilo {

namespace {
constexpr int32_t kAttrId = 0x19;
constexpr int32_t kSumFunction = 4;
}  // namespace

TAttrVolatileToken& AttrVolatileToken() {
  // One instance serves all callers, who get a reference and must not delete it.
  static TAttrVolatileToken instance;
  return instance;
}

void TTableObjToken::Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, uint8_t,
                              TFormulaValue& result) {
  // The token never computes anything: both evaluation paths answer with the same error value.
  result = TFormulaValue::FromError(42);
}

void TTableObjToken::EvaluateRef(TParsedTokenList&, TWorkbookInfo&, TCalcState&, uint8_t, TFormulaValue& result) {
  result = TFormulaValue::FromError(42);
}

TTokenPtr CreateAttrSumToken(TFunctionCache* cache) {
  return GetFunctionToken(kAttrId, GetFunctionById(kSumFunction), 1, cache);
}

bool IsAttrSumToken(const TBaseParsedToken& token) {
  // The id alone does not decide. A token with this id that is no function token, or that stands
  // for another function, is refused below.
  if (token.GetTokenId() != kAttrId) return false;
  const auto* function = dynamic_cast<const TBaseFunctionToken*>(&token);
  return function != nullptr && function->GetFunctionData().Id == kSumFunction;
}

// Each cast in this group gives nullptr when the token is null or of another type.
TAttrOptIfToken* AsAttrOptIfToken(TBaseParsedToken* token) { return dynamic_cast<TAttrOptIfToken*>(token); }
TMemAreaToken* AsMemAreaToken(TBaseParsedToken* token) { return dynamic_cast<TMemAreaToken*>(token); }
TMemErrToken* AsMemErrToken(TBaseParsedToken* token) { return dynamic_cast<TMemErrToken*>(token); }
TExp_Token* AsExp_Token(TBaseParsedToken* token) { return dynamic_cast<TExp_Token*>(token); }
TTableToken* AsTableToken(TBaseParsedToken* token) { return dynamic_cast<TTableToken*>(token); }
TTableObjToken* AsTableObjToken(TBaseParsedToken* token) { return dynamic_cast<TTableObjToken*>(token); }

void TTokenOffset::Add(int32_t key, int32_t value) {
  // The slot is the list's size before the append, so the first key gets 0 and the second 1. A
  // duplicate key raises before the list is touched.
  if (!index_.emplace(key, entries_.size()).second) RaiseDuplicatedKey();
  entries_.emplace_back(key, value);
}

int32_t TTokenOffset::Get(int32_t key) const {
  auto it = index_.find(key);
  // An unknown key is an error, not a default position.
  if (it == index_.end()) RaiseXlsError(XlsErr::ErrorReadingRecords);
  return entries_[it->second].second;
}

void TTokenOffset::DecrementIndexesAbove(int32_t index) {
  // Only the stored positions change, not the keys or slots, so the index stays valid. With index
  // 4, the positions 3, 4 and 6 become 3, 4 and 5.
  for (auto& entry : entries_)
    if (entry.second > index) --entry.second;
}

std::vector<int32_t> TTokenOffset::Keys() const {
  std::vector<int32_t> keys;
  keys.reserve(entries_.size());
  // Walking the list gives the keys in the order they were added.
  for (const auto& entry : entries_) keys.push_back(entry.first);
  return keys;
}

}  // namespace Vexilo
