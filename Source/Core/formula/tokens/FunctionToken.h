#pragma once
// The base of every worksheet-function token, the token of functions the engine does not evaluate,
// and the array constant. A function token holds only its function, its class and its argument
// count, so one instance per workbook serves every call (see FunctionCache.h); tokens in a cache
// are never changed.

#include <cstdint>
#include <memory>

#include "Core/formula/CellFunctionData.h"
#include "Core/cells/FormulaValue.h"
#include "Core/formula/tokens/ParsedToken.h"

namespace Vexilo {

class TBaseFunctionToken : public TBaseParsedToken {
 public:
  // tokenId: 0x21 fixed or 0x22 variable argument count, with the class bits (0x40 value, 0x60 array).
  TBaseFunctionToken(int32_t argCount, const TCellFunctionData& functionData, int32_t tokenId)
      : TBaseParsedToken(argCount), TokenId(tokenId), FunctionData(&functionData) {}
  const TBaseFunctionToken* AsFunction() const override { return this; }

  int32_t TokenId;
  const TCellFunctionData* FunctionData;  // not owned: the process-wide function table

  const TCellFunctionData& GetFunctionData() const { return *FunctionData; }
  // A new unshared token of the same class with another token id.
  virtual std::unique_ptr<TBaseFunctionToken> CloneWithId(int32_t tokenId) const = 0;

  TTokenPtr Clone() const override { return TTokenPtr(CloneWithId(TokenId).release()); }
  int32_t GetTokenId() const override { return TokenId; }
  TTokenPtr CloneIfMutable() const override;
  TTokenPtr CloneWithCache(TFunctionCache& cache) const override;
  bool UsesFunctionCache() const override { return true; }
  // Shared once a function cache holds it; a plain clone belongs to its list.
  bool IsShared() const override { return shared_; }
  // Never changes a shared token: the cache's token for the new id (made on first use).
  TBaseParsedToken* ChangeTokenId(int32_t newId, TFunctionCache* cache) override;
  // Any function token with the same id, argument count and function entry.
  bool SameToken(const TBaseParsedToken* other) const override;

 private:
  friend class TFunctionCache;
  bool shared_ = false;
};

// The tokens call SUBTOTAL or AGGREGATE: a cell holding such a formula reads as empty to another
// SUBTOTAL or AGGREGATE, so that subtotals are not counted twice.
bool CallsSubtotalOrAggregate(const TParsedTokenList& tokens);

// A function the engine cannot evaluate: reported to the workbook (code 1 with its name), its
// arguments passed over, #N/A.
class TUnsupportedFunction : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  std::unique_ptr<TBaseFunctionToken> CloneWithId(int32_t tokenId) const override {
    return std::make_unique<TUnsupportedFunction>(ArgCount, *FunctionData, tokenId);
  }
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
};

// An array constant. Its list owns it (so an edited formula frees its constants at once); the
// elements are shared, never changed, between the copies of the token.
class TArrayDataToken : public TBaseParsedToken {
 public:
  TArrayDataToken(int32_t tokenId, std::shared_ptr<const TFormulaValueArray2> data)
      : tokenId_(tokenId), data_(std::move(data)) {}
  const TFormulaValueArray2& Data() const { return *data_; }
  TTokenPtr Clone() const override { return TTokenPtr(new TArrayDataToken(tokenId_, data_)); }
  int32_t GetTokenId() const override { return tokenId_; }
  // A copy of the elements handed to the aggregate; an array without rows is #VALUE!.
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  TBaseParsedToken* ChangeTokenId(int32_t newId, TFunctionCache* cache) override;
  // Same rows, columns and elements.
  bool SameToken(const TBaseParsedToken* other) const override;

 private:
  int32_t tokenId_;
  std::shared_ptr<const TFormulaValueArray2> data_;
};

}  // namespace Vexilo
