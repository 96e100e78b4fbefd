#pragma once
// Collects the tokens of one formula while it is converted from text or from stored bytes, and
// hands them over as a TParsedTokenList. Tokens in the builder belong to it until handed over;
// releasing a token frees it unless it is shared (operators, cached function and space tokens).

#include <cstdint>
#include <vector>

#include "Core/formula/tokens/ParsedTokenList.h"

namespace Vexilo {

class TParsedTokenListBuilder {
 public:
  TParsedTokenListBuilder() = default;
  TParsedTokenListBuilder(const TParsedTokenListBuilder&) = delete;
  TParsedTokenListBuilder& operator=(const TParsedTokenListBuilder&) = delete;

  // Appends the token; answers its index.
  int32_t Add(TTokenPtr token);
  // Releases the token at index and removes it; a range error outside the list.
  void Delete(int32_t index);
  void Clear() { tokens_.clear(); }
  int32_t Count() const { return int32_t(tokens_.size()); }
  TBaseParsedToken& GetToken(int32_t index) const;
  // Puts another token at index; the token that was there is handed back to the caller.
  TTokenPtr SetToken(int32_t index, TTokenPtr token);
  // A list that owns the tokens; the builder is empty afterwards (and keeps its capacity).
  TParsedTokenList ToTokenList();

 private:
  void CheckIndex(int32_t index) const;
  std::vector<TTokenPtr> tokens_;
};

}  // namespace Vexilo
