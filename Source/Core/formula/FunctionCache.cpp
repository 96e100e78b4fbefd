/*
 * Keeps one heap token per key in two hash maps that own them. No entry is ever removed, so the
 * pointers and references handed out stay good until the cache is destroyed. Nothing here locks,
 * so callers must not use one cache from several threads at once.
 */
#include "Core/formula/FunctionCache.h"

#include <utility>

#include "Core/collections/UDictionary.h"
#include "Core/base/VexiloException.h"
#include "Core/formula/tokens/AttrTokens.h"
#include "Core/formula/tokens/FunctionToken.h"

namespace Vexilo {

size_t TFunctionKeyHash::operator()(const TFunctionKey& key) const noexcept {
  uint64_t h = uint32_t(key.FunctionId);
  h = h * 0x9E3779B97F4A7C15ull + uint32_t(key.TokenId);
  h = h * 0x9E3779B97F4A7C15ull + uint32_t(key.ArgCount);
  return size_t(h ^ (h >> 29));
}

// Volatile is bit 0, Count bits 1 to 8 and Kind the bits from 9 up: kind 1, count 3, not volatile
// gives 512 + 6 = 518.
size_t TSpaceKeyHash::operator()(const TSpaceKey& key) const noexcept {
  return size_t(uint64_t(uint32_t(key.Kind)) << 9 | uint64_t(key.Count) << 1 | uint64_t(key.Volatile));
}

TFunctionCache::TFunctionCache() = default;
TFunctionCache::~TFunctionCache() = default;

bool TFunctionCache::TryGetFunctionToken(int32_t functionId, int32_t tokenId, int32_t argCount,
                                         TBaseFunctionToken*& token) const {
  const auto found = functions_.find(TFunctionKey{functionId, tokenId, argCount});
  token = found == functions_.end() ? nullptr : found->second.get();
  return token != nullptr;
}

TBaseFunctionToken* TFunctionCache::AddFunctionToken(std::unique_ptr<TBaseFunctionToken> token) {
  // The key is read from the token itself, so a token made for GetFunctionToken must carry the
  // numbers asked for, or the next lookup misses.
  const TFunctionKey key{token->FunctionData->Id, token->TokenId, token->ArgCount};
  if (functions_.count(key) != 0) RaiseDuplicatedKey();
  token->shared_ = true;
  TBaseFunctionToken* held = token.get();
  functions_.emplace(key, std::move(token));
  return held;
}

TAttrSpaceToken& TFunctionCache::GetSpaceToken(int32_t kind, int32_t count, bool isVolatile) {
  // The binary form keeps the count in one byte.
  if (count < 0 || count > 255) throw ERangeError(u"Range check error");
  const TSpaceKey key{kind, uint8_t(count), isVolatile};
  std::unique_ptr<TAttrSpaceToken>& held = spaces_[key];
  if (!held) {
    held = std::make_unique<TAttrSpaceToken>(kind, count, isVolatile);
    held->shared_ = true;
  }
  return *held;
}

}  // namespace Vexilo
