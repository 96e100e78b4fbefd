#pragma once
// The function tokens one workbook shares among all its formulas: one token per function number,
// token id (class) and argument count, created on first use and freed with the workbook. White-space
// attribute tokens are shared the same way, one per kind, count and volatile flag.

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace Vexilo {

class TBaseParsedToken;
class TBaseFunctionToken;
class TAttrSpaceToken;

struct TFunctionKey {
  int32_t FunctionId;
  int32_t TokenId;
  int32_t ArgCount;
  bool operator==(const TFunctionKey&) const = default;
};

struct TFunctionKeyHash {
  size_t operator()(const TFunctionKey& key) const noexcept;
};

struct TSpaceKey {
  int32_t Kind;
  uint8_t Count;
  bool Volatile;
  bool operator==(const TSpaceKey&) const = default;
};

struct TSpaceKeyHash {
  size_t operator()(const TSpaceKey& key) const noexcept;
};

class TFunctionCache {
 public:
  TFunctionCache();
  ~TFunctionCache();
  TFunctionCache(const TFunctionCache&) = delete;
  TFunctionCache& operator=(const TFunctionCache&) = delete;

  bool TryGetFunctionToken(int32_t functionId, int32_t tokenId, int32_t argCount, TBaseFunctionToken*& token) const;
  // Takes the token over and marks it shared; a key already present raises "Duplicated key in
  // uDictionary" and frees the token.
  TBaseFunctionToken* AddFunctionToken(std::unique_ptr<TBaseFunctionToken> token);
  // The cached token for the key, or the token made by create registered under it.
  template <class Create>
  TBaseFunctionToken* GetFunctionToken(int32_t functionId, int32_t tokenId, int32_t argCount, Create create) {
    TBaseFunctionToken* token = nullptr;
    if (TryGetFunctionToken(functionId, tokenId, argCount, token)) return token;
    return AddFunctionToken(create());
  }
  int32_t FunctionTokenCount() const { return int32_t(functions_.size()); }

  // The shared white-space token of this kind, count and flag, made on first use; a count outside
  // 0..255 is a range error.
  TAttrSpaceToken& GetSpaceToken(int32_t kind, int32_t count, bool isVolatile);

 private:
  std::unordered_map<TFunctionKey, std::unique_ptr<TBaseFunctionToken>, TFunctionKeyHash> functions_;
  std::unordered_map<TSpaceKey, std::unique_ptr<TAttrSpaceToken>, TSpaceKeyHash> spaces_;
};

}  // namespace Vexilo
