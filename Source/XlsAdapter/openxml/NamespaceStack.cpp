/*
 * Keeps the declarations in one vector used as a stack: new entries go to the end, stamped with
 * the current level, and searches run from the end, so the innermost declaration wins. Popping a
 * level cuts its entries off the end. A level marked as ended keeps its entries until the next
 * push, end or pop, so Lookup can still resolve the names of a closing tag while KeyOfValue
 * already skips them.
 */
#include "XlsAdapter/openxml/NamespaceStack.h"

#include "Core/base/Utf.h"
#include "XlsAdapter/openxml/XmlText.h"

namespace Vexilo {

TNamespaceStack::TNamespaceStack(TNamespaceKeys keys) {
  // The built-in bindings belong to level 1, so the first level a caller pushes is 2.
  PushLevel();
  // The prefix "xml" is bound to the XML namespace by definition, in every document.
  if (keys == TNamespaceKeys::Prefix)
    Add("xml", kXmlNamespaceUri);
  else
    Add(kXmlNamespaceUri, "xml");
  Add("", "");
}

void TNamespaceStack::DropEndedDeclarations() {
  size_t keep = list_.size();
  // The first entry is never removed.
  while (keep > 1 && list_[keep - 1].Level > level_) --keep;
  if (keep < list_.size()) {
    list_.resize(keep);
    // The cached index may now lie past the end of the shortened list.
    ResetCache();
  }
}

void TNamespaceStack::Add(std::string_view key, std::string_view value) {
  list_.push_back(TNamespaceAndLevel{level_, std::string(key), std::string(value)});
  cached_ = static_cast<int32_t>(list_.size()) - 1;
}

const std::string* TNamespaceStack::Lookup(std::string_view key) {
  // The cached entry is the innermost one for its key: Add moves the cache to the new entry and a
  // drop clears it, so a hit needs no search for a newer declaration.
  if (cached_ >= 0 && list_[cached_].Key == key) return &list_[cached_].Value;
  for (size_t i = list_.size(); i-- > 0;) {
    if (list_[i].Key == key) {
      cached_ = static_cast<int32_t>(i);
      return &list_[i].Value;
    }
  }
  return nullptr;
}

bool TNamespaceStack::IsBound(std::string_view key, std::string_view value) {
  if (cached_ >= 0 && list_[cached_].Key == key && list_[cached_].Value == value) return true;
  const std::string* found = Lookup(key);
  return found != nullptr && *found == value;
}

const std::string* TNamespaceStack::KeyOfValue(std::string_view value) const {
  for (size_t i = list_.size(); i-- > 0;) {
    if (pendingPop_ && list_[i].Level >= level_) continue;
    if (list_[i].Value == value) return &list_[i].Key;
  }
  return nullptr;
}

std::string TNamespaceStack::DeclarationsText() const {
  std::string text;
  for (size_t i = list_.size(); i-- > 0;) {
    if (list_[i].Level < level_) break;
    text += " xmlns";
    if (!list_[i].Key.empty()) {
      text += ':';
      text += list_[i].Key;
    }
    text += " = \"";
    AppendEscapedAttribute(text, FromUtf8(list_[i].Value));
    text += '"';
  }
  return text;
}

std::vector<TNamespaceAndLevel> TNamespaceStack::LevelDeclarations() const {
  size_t first = list_.size();
  while (first > 0 && list_[first - 1].Level >= level_) --first;
  return {list_.begin() + ptrdiff_t(first), list_.end()};
}

}  // namespace Vexilo
