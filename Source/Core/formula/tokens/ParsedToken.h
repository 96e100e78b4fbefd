#pragma once
// One token of a parsed formula. Token ids are the ptg numbers of the binary file format; for
// operand and function tokens the bits 0x60 carry the token class (0x20 reference, 0x40 value,
// 0x60 array). Tokens never point to their list or to each other: the order of the list is the
// only structure.

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/base/SheetArena.h"

namespace Vexilo {

class TBaseParsedToken;
class TBaseRefToken;
class TBaseFunctionToken;
class TParsedTokenList;
class TWorkbookInfo;
class TBaseAggregate;
class TCalcState;
class TFormulaValue;
class TFunctionCache;
enum class TArgType : int32_t;

// Frees a token unless it is shared (owned by a function cache or a process-wide singleton).
void ReleaseToken(TBaseParsedToken* token);

struct TTokenReleaser {
  void operator()(TBaseParsedToken* token) const { ReleaseToken(token); }
};
// A list's hold on a token: freed with the list unless the token is shared.
using TTokenPtr = std::unique_ptr<TBaseParsedToken, TTokenReleaser>;

// The value class folded onto the reference class: 0x24, 0x44 and 0x64 all give 0x24; operator ids
// (below 0x20) are unchanged.
constexpr int32_t BaseTokenIdOf(int32_t id) { return (id & 0x40) != 0 ? ((id & 0x3F) | 0x20) : (id & 0x3F); }

class TBaseParsedToken {
 public:
  explicit TBaseParsedToken(int32_t argCount = 0) : ArgCount(argCount) {}
  virtual ~TBaseParsedToken() = default;
  // The tokens of a sheet's formulas come from its load's arena, on 8-byte boundaries (no token
  // holds anything that needs more).
  static void* operator new(size_t size) { return SheetArenaNew(size, 8); }
  static void operator delete(void* token, size_t size) noexcept { SheetArenaDelete(token, size); }
  TBaseParsedToken(const TBaseParsedToken&) = delete;
  TBaseParsedToken& operator=(const TBaseParsedToken&) = delete;

  // The number of operands the token consumes from the list (0 for operands).
  int32_t ArgCount;

  // Computes the result from already evaluated argument values; the base gives #N/A.
  virtual void CalcFromValues(TWorkbookInfo& info, const std::vector<TFormulaValue>& values,
                              TFormulaValue& result);
  // A new token of the same class with the same fields.
  virtual TTokenPtr Clone() const = 0;
  virtual int32_t GetTokenId() const = 0;
  int32_t GetBaseTokenId() const { return BaseTokenIdOf(GetTokenId()); }
  // The EXTERNSHEET index of 3-D tokens; -1 for the others.
  virtual int32_t GetExternSheet() const { return -1; }
  virtual void SetExternSheet(int32_t /*index*/) {}
  // Passes over this token's operands without evaluating them.
  virtual void SkipArguments(TParsedTokenList& list);
  // How many operands SkipArguments passes over: ArgCount, or 1 for tokens that stand for the
  // operand before them.
  virtual int32_t SkipOperandCount() const { return ArgCount; }
  // Evaluates the token, pulling its operands from the list (the last operand first).
  virtual void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                        TCalcState& calcState, uint8_t options, TFormulaValue& result) = 0;
  // Evaluates the token as a reference; the base gives #N/A.
  virtual void EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                           TFormulaValue& result);
  // Clone, or the token itself when it is shared (never changed after creation).
  virtual TTokenPtr CloneIfMutable() const;
  // Clone, or the cache's shared instance for tokens kept in a function cache.
  virtual TTokenPtr CloneWithCache(TFunctionCache& cache) const;
  virtual bool UsesFunctionCache() const { return false; }
  // Owned by a cache or a process-wide singleton: lists never free it.
  virtual bool IsShared() const { return false; }
  // The token with another id: itself changed, or another shared instance. The caller replaces its
  // hold on this token by the answer (and releases this one when the answer differs).
  virtual TBaseParsedToken* ChangeTokenId(int32_t newId, TFunctionCache* cache);
  // Same class and fields.
  virtual bool SameToken(const TBaseParsedToken* other) const;
  // Decrements every stored jump position p with position < p (jump, CHOOSE and memory tokens).
  virtual void ShiftJumpTargets(int32_t /*position*/) {}
  // The token as a reference (cell, area and their 3-D and relative forms) or as a function call;
  // nullptr for the other kinds. Asked of every token a file's formula reads into, where a cast by
  // type would walk the class tree and compare type names.
  virtual const TBaseRefToken* AsReference() const { return nullptr; }
  virtual const TBaseFunctionToken* AsFunction() const { return nullptr; }

  // Reads count arguments by their kinds (values holds their defaults) and computes the result with
  // CalcFromValues; an argument given as an array makes the function run once per element, the
  // arrays broadcast against each other (ArgumentReaders.h).
  void EvaluateArrayArgs(TParsedTokenList& list, TWorkbookInfo& info, TFormulaValue& result, bool storeErrors,
                         const std::vector<TArgType>& kinds, std::vector<TFormulaValue>& values, int32_t count,
                         uint8_t options, TCalcState& calcState);

 protected:
  // A token of a shared class answers itself as a non-owning hold.
  TTokenPtr SharedSelf() const { return TTokenPtr(const_cast<TBaseParsedToken*>(this)); }
};

inline void ShiftTokenJumpTargets(TBaseParsedToken& token, int32_t position) { token.ShiftJumpTargets(position); }

}  // namespace Vexilo
