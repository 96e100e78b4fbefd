#include "XlsAdapter/openxml/KeptParts.h"

#include "Core/base/VexiloException.h"

namespace Vexilo {

std::u16string PartNameKey(std::u16string_view name) {
  std::u16string key(name);
  for (char16_t& c : key)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return key;
}

TKeptPartStore::TKeptPartStore() = default;
TKeptPartStore::~TKeptPartStore() = default;

TKeptPart* TKeptPartStore::Find(std::u16string_view name) const {
  const auto found = byName_.find(PartNameKey(name));
  return found == byName_.end() ? nullptr : parts_[found->second].get();
}

TKeptPart& TKeptPartStore::Add(std::unique_ptr<TKeptPart> part) {
  const auto [slot, added] = byName_.emplace(PartNameKey(part->Name), parts_.size());
  if (!added) throw EAssertionFailed(u"Kept part added twice");
  parts_.push_back(std::move(part));
  return *parts_.back();
}

}  // namespace Vexilo
