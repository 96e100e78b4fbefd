/*
 * Keeps parts in a list that owns them, with an index from each PartNameKey to a place in that
 * list. Adding and dropping work at the end of the list and change both together, so the places
 * stay right. Copying from another store walks the relationships depth first, giving each copy a
 * free name here and pointing its relationships at further copies.
 */
#include "XlsAdapter/openxml/KeptParts.h"

#include <string>

#include "Core/base/VexiloException.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

namespace {
// Parts relating to parts relating to ...: a chain in a hostile package could be long.
constexpr int32_t kMaxCopyDepth = 64;
}  // namespace

// A dot before the last slash belongs to a folder, so the number then goes at the end: /a.b/c with
// 1 gives /a.b/c_1.
std::u16string NumberedPartName(std::u16string_view name, int64_t n) {
  const size_t slash = name.rfind(u'/'), dot = name.rfind(u'.');
  const size_t at = dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash) ? name.size() : dot;
  const std::string number = std::to_string(n);
  return std::u16string(name.substr(0, at)) + u"_" + std::u16string(number.begin(), number.end()) +
         std::u16string(name.substr(at));
}

TKeptPartStore::TKeptPartStore() = default;
TKeptPartStore::~TKeptPartStore() = default;

TKeptPart* TKeptPartStore::Find(std::u16string_view name) const {
  const auto found = byName_.find(PartNameKey(name));
  return found == byName_.end() ? nullptr : parts_[found->second].get();
}

TKeptPart& TKeptPartStore::Add(std::unique_ptr<TKeptPart> part) {
  // The size before the push is the index the part is about to get.
  const auto [slot, added] = byName_.emplace(PartNameKey(part->Name), parts_.size());
  if (!added) throw EAssertionFailed(u"Kept part added twice");
  parts_.push_back(std::move(part));
  return *parts_.back();
}

std::u16string TKeptPartStore::FreePartName(std::u16string_view base, int64_t& n, std::u16string_view extension) const {
  std::u16string name;
  // If numbers 1 and 2 are taken and n is 1, the name gets 3 and n is left at 4.
  do name = std::u16string(base) + IntToStrMode(n++, 0) + std::u16string(extension);
  while (Find(name));
  return name;
}

void TKeptPartStore::DropPartsAfter(int32_t count) {
  while (int32_t(parts_.size()) > count) {
    // The key must go while the part still exists, since its name is read from it.
    byName_.erase(PartNameKey(parts_.back()->Name));
    parts_.pop_back();
  }
}

void TKeptPartStore::CopyRelatedParts(std::vector<TKeptRelationship>& relationships) {
  std::unordered_map<const TKeptPart*, TKeptPart*> copies;
  for (TKeptRelationship& relationship : relationships)
    if (relationship.Part) relationship.Part = CopyOf(*relationship.Part, copies, 0);
}

TKeptPart* TKeptPartStore::CopyOf(const TKeptPart& part, std::unordered_map<const TKeptPart*, TKeptPart*>& copies,
                                  int32_t depth) {
  if (const auto found = copies.find(&part); found != copies.end()) return found->second;
  // Null leaves the relationship without a kept target; the depth limit bounds the recursion on
  // long chains.
  if (part.Model || depth >= kMaxCopyDepth) return nullptr;
  auto made = std::make_unique<TKeptPart>();
  made->Name = FreeName(part.Name);
  made->ContentType = part.ContentType;
  made->Data = part.Data;
  made->Relationships = part.Relationships;
  TKeptPart& copy = Add(std::move(made));
  // Noted before the recursion, so parts that relate to each other in a circle find this copy
  // instead of being copied endlessly.
  copies.emplace(&part, &copy);
  for (TKeptRelationship& relationship : copy.Relationships)
    if (relationship.Part) relationship.Part = CopyOf(*relationship.Part, copies, depth + 1);
  return &copy;
}

std::u16string TKeptPartStore::FreeName(const std::u16string& name) const {
  std::u16string free = name;
  // Numbers are put on the original name, giving a_1 and then a_2, not a_1_2.
  for (int64_t n = 1; Find(free); ++n) free = NumberedPartName(name, n);
  return free;
}

bool TKeptPartStore::KeepsCellMetadata() const {
  constexpr std::u16string_view kEnd = u"/sheetMetadata";
  for (const TKeptWorkbookRelation& related : OtherWorkbookParts)
    if (related.Part && related.Type.size() >= kEnd.size() && related.Type.ends_with(kEnd)) return true;
  return false;
}

}  // namespace Vexilo
