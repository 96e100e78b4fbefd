#include "Core/formula/tokens/TokenListBuilder.h"

#include "Core/collections/UList.h"

namespace Vexilo {

int32_t TParsedTokenListBuilder::Add(TTokenPtr token) {
  tokens_.push_back(std::move(token));
  return int32_t(tokens_.size()) - 1;
}

void TParsedTokenListBuilder::CheckIndex(int32_t index) const {
  if (index < 0 || index >= Count()) RaiseIndexOutOfBounds();
}

void TParsedTokenListBuilder::Delete(int32_t index) {
  CheckIndex(index);
  tokens_.erase(tokens_.begin() + index);
}

TBaseParsedToken& TParsedTokenListBuilder::GetToken(int32_t index) const {
  CheckIndex(index);
  return *tokens_[size_t(index)];
}

TTokenPtr TParsedTokenListBuilder::SetToken(int32_t index, TTokenPtr token) {
  CheckIndex(index);
  tokens_[size_t(index)].swap(token);
  return token;
}

TParsedTokenList TParsedTokenListBuilder::ToTokenList() {
  // The list gets exactly the room it needs; the builder keeps its own for the next formula.
  TParsedTokenList list = TParsedTokenList::TakeFrom(tokens_);
  tokens_.clear();
  return list;
}

}  // namespace Vexilo
