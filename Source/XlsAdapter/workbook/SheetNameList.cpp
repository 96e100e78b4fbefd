/*
 * Keeps the position of each sheet under its upper-cased name, so names differing only in letter
 * case collide. Adding and deleting renumber the sheets behind the change, which keeps positions
 * in step with the workbook. MakeValidSheetName is independent of the list and does not check for
 * duplicates.
 */
#include "XlsAdapter/workbook/SheetNameList.h"

#include "Core/errors/CoreErrors.h"
#include "Core/errors/XlsErrors.h"
#include "Core/base/VexiloException.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace {
constexpr size_t kMaxSheetNameLength = 31;
}

std::u16string TSheetNameList::Key(std::u16string_view name) { return UpperCaseMode(name, false); }

// The duplicate check precedes the shift, so a refused name leaves positions untouched. With
// sheets 0, 1, 2 and shiftFrom 1 they become 0, 2, 3; a negative shiftFrom moves none.
void TSheetNameList::Add(int32_t shiftFrom, int32_t index, std::u16string_view name) {
  std::u16string key = Key(name);
  if (index_.contains(key)) RaiseXlsError(XlsErr::SheetNameExists, {std::u16string(name)});
  if (shiftFrom >= 0)
    for (auto& [_, sheet] : index_)
      if (sheet >= shiftFrom) ++sheet;
  index_.emplace(std::move(key), index);
}

std::u16string TSheetNameList::AddUnique(int32_t shiftFrom, int32_t index, std::u16string_view baseName) {
  // There are only Count() names: among Count() + 1 candidates one is free.
  for (int64_t n = int64_t(Count()) + 1;; ++n) {
    std::u16string name(baseName);
    for (char c : std::to_string(n)) name += char16_t(c);
    if (index_.contains(Key(name))) continue;
    Add(shiftFrom, index, name);
    return name;
  }
}

// index must be the position of name: deleting 1 of 0 to 3 turns 2 and 3 into 1 and 2.
void TSheetNameList::Delete(std::u16string_view name, int32_t index) {
  index_.erase(Key(name));
  for (auto& [_, sheet] : index_)
    if (sheet > index) --sheet;
}

void TSheetNameList::Rename(std::u16string_view oldName, std::u16string_view newName) {
  if (oldName == newName) return;
  auto it = index_.find(Key(oldName));
  if (it == index_.end()) throw EAssertionFailed(u"Assertion failure");
  std::u16string newKey = Key(newName);
  // A change of letter case only meets the old name itself: refused like any name in use.
  if (index_.contains(newKey)) RaiseXlsError(XlsErr::SheetNameExists, {std::u16string(newName)});
  // Read before the erase, which invalidates the iterator.
  const int32_t sheet = it->second;
  index_.erase(it);
  index_.emplace(std::move(newKey), sheet);
}

int32_t TSheetNameList::IndexOf(std::u16string_view name) const {
  auto it = index_.find(Key(name));
  return it == index_.end() ? -1 : it->second;
}

int32_t TSheetNameList::GetSheetIndex(std::u16string_view name) const {
  const int32_t index = IndexOf(name);
  if (index < 0) RaiseCoreError(VxlErr::SheetNotFound, {std::u16string(name)});
  return index;
}

std::u16string TSheetNameList::MakeValidSheetName(std::u16string_view name) {
  std::u16string result(name.substr(0, kMaxSheetNameLength));
  // A cut through a surrogate pair would leave half a character.
  if (name.size() > kMaxSheetNameLength && IsSurrogatePairAt(name, int32_t(kMaxSheetNameLength) - 1))
    result.pop_back();
  for (char16_t& c : result) {
    switch (c) {
      case u'/': case u'\\': case u'?': case u'[': case u']': case u'*': c = u'_'; break;
      case u':': c = u'.'; break;
      default: break;
    }
  }
  // Also keeps back() below from being called on an empty string.
  if (result.empty()) return u" ";
  // Done after the cut, which can make an inner apostrophe the last character.
  if (result.back() == u'\'') result.back() = u'_';
  return result;
}

}  // namespace Vexilo
