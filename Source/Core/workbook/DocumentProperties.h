#pragma once
// Document properties: the object a workbook hands out for them, and the user-defined (custom)
// properties as values, with the order by property id in which they are written.

#include <cstdint>
#include <string>

namespace Vexilo {

class TExcelFile;

// A standard document property: the id in the summary property set, or the id in the
// document-summary set plus 65535.
using TPropertyId = uint32_t;

// The type of a custom property's value; Other names the value's element in TypeName.
enum class TDocumentCustomPropertyType : int32_t { Text = 0, Double = 1, Int32 = 2, Boolean = 3, DateTime = 4, Other = 5 };

struct TDocumentCustomProperty {
  std::u16string Name;      // the key the workbook keeps it under
  std::u16string FormatId;  // property-set identifier; empty: the standard set of user-defined properties
  int32_t PropertyId = 0;   // identifier inside the set; 2 or more when written
  std::u16string LinkTarget;  // the linked cell range's name, empty when not linked
  std::u16string TypeName;    // the value's element name when the type is Other
  TDocumentCustomPropertyType Type = TDocumentCustomPropertyType::Other;
  std::u16string Value;  // as text

  static TDocumentCustomProperty Create(std::u16string name, std::u16string formatId, int32_t propertyId,
                                        TDocumentCustomPropertyType type, std::u16string value,
                                        std::u16string linkTarget);
  static TDocumentCustomProperty CreateFull(std::u16string name, std::u16string formatId, int32_t propertyId,
                                            TDocumentCustomPropertyType type, std::u16string value,
                                            std::u16string linkTarget, std::u16string typeName);
  // Every text empty, property id 0, type Other.
  void Clear() { *this = TDocumentCustomProperty{}; }
};

// Orders custom properties by property id: -1, 0 or 1.
class TDocumentCustomPropertyComparer {
 public:
  int32_t Compare(const TDocumentCustomProperty& a, const TDocumentCustomProperty& b) const {
    return a.PropertyId < b.PropertyId ? -1 : (a.PropertyId > b.PropertyId ? 1 : 0);
  }
  bool operator()(const TDocumentCustomProperty& a, const TDocumentCustomProperty& b) const { return Compare(a, b) < 0; }
};

// Made with its workbook, which holds the standard and custom properties themselves.
class TDocumentProperties {
 public:
  explicit TDocumentProperties(TExcelFile& workbook) : workbook_(workbook) {}
  TDocumentProperties(const TDocumentProperties&) = delete;
  TDocumentProperties& operator=(const TDocumentProperties&) = delete;
  TExcelFile& Workbook() const { return workbook_; }

 private:
  TExcelFile& workbook_;
};

// A 32-bit enumeration value equal to 1.
inline bool IsPropertyKindOne(int32_t value) { return value == 1; }

}  // namespace Vexilo
