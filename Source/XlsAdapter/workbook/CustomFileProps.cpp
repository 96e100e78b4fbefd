/*
 * Keeps a list of named properties in which two names differing only in case cannot coexist. Both
 * ways of adding build a property and pass it to Put, which enforces that rule. Saving goes
 * through a sorted list of pointers that is checked for unusable ids, and the stored order stays
 * untouched.
 */
#include "XlsAdapter/workbook/CustomFileProps.h"

#include <algorithm>

#include "Core/errors/XlsErrors.h"
#include "Core/text/OrdinalStringComparer.h"

namespace Vexilo {

void TCustomFileProps::AddValue(std::u16string name, std::u16string formatId, int32_t propertyId,
                                std::u16string linkTarget, TDocumentCustomPropertyType type, std::u16string value) {
  Put(TDocumentCustomProperty::Create(std::move(name), std::move(formatId), propertyId, type, std::move(value),
                                      std::move(linkTarget)));
}

void TCustomFileProps::AddLinked(std::u16string name, std::u16string formatId, int32_t propertyId,
                                 std::u16string linkTarget, TDocumentCustomPropertyType type, std::u16string value,
                                 std::u16string elementName) {
  Put(TDocumentCustomProperty::CreateFull(std::move(name), std::move(formatId), propertyId, type, std::move(value),
                                          std::move(linkTarget), std::move(elementName)));
}

// Replaces in place, so the property keeps its position but takes the new spelling: adding
// "Author" and then "AUTHOR" leaves one entry named "AUTHOR".
void TCustomFileProps::Put(TDocumentCustomProperty property) {
  for (TDocumentCustomProperty& held : properties_)
    if (IgnoreCaseComparer().Equals(held.Name, property.Name)) {
      held = std::move(property);
      return;
    }
  properties_.push_back(std::move(property));
}

const TDocumentCustomProperty* TCustomFileProps::Find(std::u16string_view name) const {
  for (const TDocumentCustomProperty& held : properties_)
    if (IgnoreCaseComparer().Equals(held.Name, name)) return &held;
  return nullptr;
}

void TCustomFileProps::Remove(std::u16string_view name) {
  // A name that is not held leaves the list unchanged.
  std::erase_if(properties_, [name](const TDocumentCustomProperty& held) { return IgnoreCaseComparer().Equals(held.Name, name); });
}

std::vector<const TDocumentCustomProperty*> TCustomFileProps::SortedByPropertyId() const {
  std::vector<const TDocumentCustomProperty*> sorted;
  for (const TDocumentCustomProperty& held : properties_) sorted.push_back(&held);
  // The sort must be stable to keep equal ids in stored order. It moves pointers only, and these
  // become invalid once the list changes.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const TDocumentCustomProperty* a, const TDocumentCustomProperty* b) { return a->PropertyId < b->PropertyId; });
  return sorted;
}

std::vector<const TDocumentCustomProperty*> TCustomFileProps::SortedForSave() const {
  std::vector<const TDocumentCustomProperty*> sorted = SortedByPropertyId();
  // The whole list is checked before it is returned, so a caller gets either a usable order or an
  // error.
  for (size_t i = 0; i < sorted.size(); ++i) {
    const TDocumentCustomProperty& property = *sorted[i];
    if (property.PropertyId < 2) RaiseXlsError(XlsErr::InvalidCustomPropertyId, {property.PropertyId, property.Name});
    // Sorting has put equal ids side by side, so comparing neighbours finds every duplicate: 5, 2,
    // 5 becomes 2, 5, 5 and fails at the third.
    if (i > 0 && sorted[i - 1]->PropertyId == property.PropertyId)
      RaiseXlsError(XlsErr::DuplicateCustomPropertyId, {property.PropertyId});
  }
  return sorted;
}

bool TCustomFileProps::SameAs(const TCustomFileProps& other) const {
  // With equal sizes and names unique on both sides, finding each held property in other is
  // enough; no reverse search is needed.
  if (properties_.size() != other.properties_.size()) return false;
  for (const TDocumentCustomProperty& held : properties_) {
    const TDocumentCustomProperty* same = other.Find(held.Name);
    // Find ignores case, so the exact spelling is compared here: "Author" and "AUTHOR" count as
    // different.
    if (!same || same->Name != held.Name || same->PropertyId != held.PropertyId || same->Type != held.Type ||
        same->Value != held.Value || same->LinkTarget != held.LinkTarget || same->TypeName != held.TypeName)
      return false;
  }
  return true;
}

}  // namespace Vexilo
