/*
 * Walks a formula's tokens in order, asks the callback about each and gathers clones and
 * replacements into a second list, leaving the source list untouched.
 */
#include "Core/formula/tokens/TokenReplacement.h"

#include <vector>

#include "Core/formula/tokens/ParsedTokenList.h"

namespace Vexilo {

std::unique_ptr<TParsedTokenList> TokensWithReplacements(const TParsedTokenList& tokens, const TTokenReplace& replace) {
  constexpr int32_t kClassBits = 0x60;
  std::vector<TTokenPtr> copy;
  copy.reserve(size_t(tokens.Count()));
  bool replaced = false;
  for (int32_t i = 0; i < tokens.Count(); ++i) {
    const TBaseParsedToken& token = tokens.GetToken(i);
    TTokenReplacement replacement = replace(token);
    if (replacement.Impossible) return nullptr;
    if (!replacement.Token) {
      copy.push_back(token.Clone());
      continue;
    }
    TTokenPtr taken = std::move(replacement.Token);
    if (const int32_t id = taken->GetTokenId(); (id & kClassBits) != 0) {
      // Only the class bits come from the old token: 0x38 standing in for a 0x58 token becomes
      // 0x18 | 0x40 = 0x58.
      TBaseParsedToken* changed = taken->ChangeTokenId((id & ~kClassBits) | (token.GetTokenId() & kClassBits), nullptr);
      // Wrapping the same pointer again would give it two owners.
      if (changed != taken.get()) taken = TTokenPtr(changed);
    }
    copy.push_back(std::move(taken));
    replaced = true;
  }
  return replaced ? std::make_unique<TParsedTokenList>(std::move(copy)) : nullptr;
}

}  // namespace Vexilo
