#pragma once
// The custom (user-defined) document properties of a workbook: named values, a name held once
// (compared ignoring case), kept in the order they were added and written ordered by property id.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Core/workbook/DocumentProperties.h"

namespace Vexilo {

class TCustomFileProps {
 public:
  // Adds the property, or replaces the one of that name.
  void AddValue(std::u16string name, std::u16string formatId, int32_t propertyId, std::u16string linkTarget,
                TDocumentCustomPropertyType type, std::u16string value);
  // The same for a value of another type, kept with its element's name and its content as written.
  void AddLinked(std::u16string name, std::u16string formatId, int32_t propertyId, std::u16string linkTarget,
                 TDocumentCustomPropertyType type, std::u16string value, std::u16string elementName);
  // nullptr when there is no property of that name.
  const TDocumentCustomProperty* Find(std::u16string_view name) const;
  void Remove(std::u16string_view name);
  void Clear() { properties_.clear(); }
  bool HasProperties() const { return !properties_.empty(); }
  // The properties by ascending property id (equal ids in the order they were added).
  std::vector<const TDocumentCustomProperty*> SortedByPropertyId() const;
  // The same, for writing them: an id below 2 is XlsErr 89 (0 and 1 are the dictionary and the code
  // page of a property set), an id held twice XlsErr 88.
  std::vector<const TDocumentCustomProperty*> SortedForSave() const;
  // The same properties (names, ids, types, values and links), whatever their order.
  bool SameAs(const TCustomFileProps& other) const;

 private:
  void Put(TDocumentCustomProperty property);

  std::vector<TDocumentCustomProperty> properties_;
};

}  // namespace Vexilo
