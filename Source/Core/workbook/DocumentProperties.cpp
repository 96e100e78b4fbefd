/*
 * Builds custom document properties from their parts. Create passes its arguments on to CreateFull
 * with an empty type name, so the fields are filled in one place.
 */
#include "Core/workbook/DocumentProperties.h"

#include <utility>

namespace Vexilo {

TDocumentCustomProperty TDocumentCustomProperty::Create(std::u16string name, std::u16string formatId,
                                                        int32_t propertyId, TDocumentCustomPropertyType type,
                                                        std::u16string value, std::u16string linkTarget) {
  return CreateFull(std::move(name), std::move(formatId), propertyId, type, std::move(value), std::move(linkTarget),
                    {});
}

TDocumentCustomProperty TDocumentCustomProperty::CreateFull(std::u16string name, std::u16string formatId,
                                                            int32_t propertyId, TDocumentCustomPropertyType type,
                                                            std::u16string value, std::u16string linkTarget,
                                                            std::u16string typeName) {
  TDocumentCustomProperty property;
  // The texts arrive by value and are moved on, so a caller handing over temporaries pays for no
  // copy of the characters.
  property.Name = std::move(name);
  property.FormatId = std::move(formatId);
  // Stored as given: the minimum of 2 concerns written properties, and 0 is accepted here.
  property.PropertyId = propertyId;
  property.LinkTarget = std::move(linkTarget);
  property.TypeName = std::move(typeName);
  property.Type = type;
  property.Value = std::move(value);
  return property;
}

}  // namespace Vexilo
