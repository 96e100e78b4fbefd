#pragma once
// A copy of a formula's tokens with some of them replaced: a table reference by the cells it
// denotes for a binary save, a name that stood for a table by the table's reference, a reference to
// a table that went by its #REF! form. The new token stands where the old one stood, so it takes the
// old one's class (reference, value or array): the formula reads the new operand as it read the old.

#include <functional>
#include <memory>

#include "Core/formula/tokens/ParsedToken.h"

namespace Vexilo {

class TParsedTokenList;

// What a token becomes in the copy: itself (no Token), the new Token, or nothing that can stand
// for it (Impossible: no copy is made).
struct TTokenReplacement {
  TTokenPtr Token;
  bool Impossible = false;

  static TTokenReplacement Kept() { return {}; }
  static TTokenReplacement By(TTokenPtr token) { return {std::move(token), false}; }
  static TTokenReplacement None() { return {nullptr, true}; }
};
using TTokenReplace = std::function<TTokenReplacement(const TBaseParsedToken& token)>;

// The tokens with each one replace answers a new token for replaced by it; a new token of a kind
// with a class (its id has the bits 0x60) takes the class of the token it replaces. nullptr when
// replace kept every token, or when one it met could not be replaced.
std::unique_ptr<TParsedTokenList> TokensWithReplacements(const TParsedTokenList& tokens, const TTokenReplace& replace);

}  // namespace Vexilo
