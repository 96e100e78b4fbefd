#pragma once
// Keeping the parts of an Open XML package that the engine does not interpret, for writing them
// back (the store and its records are in openxml/KeptParts.h): while a package is read, the parts
// that the workbook part and the sheet parts relate to and the engine has no reader for are read
// whole, with every part related to them, into the workbook's store.
//
// Parts the loader reads itself (the workbook part, sheets, styles, theme, shared strings) and the
// calculation chain (the engine computes its own) are never kept; a kept part's relationship to
// one of them is dropped.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "XlsAdapter/openxml/KeptParts.h"

namespace Vexilo {

class TPackageReader;

// The bytes of a part, read to its end, and its content type when asked for.
TBytes ReadWholePart(TPackageReader& package, std::u16string_view partName, std::u16string* contentType = nullptr);

inline constexpr std::u16string_view kVbaProjectRelationship =
    u"http://schemas.microsoft.com/office/2006/relationships/vbaProject";
inline constexpr std::u16string_view kCustomDataPropsRelationship =
    u"http://schemas.microsoft.com/office/2007/relationships/customDataProps";

class TXlsxKeptPartLoader {
 public:
  TXlsxKeptPartLoader(TPackageReader& package, std::u16string_view mainPart, TKeptPartStore& store);

  // The part and every part it relates to, each kept once; nil when the package has no such part.
  TKeptPart* Keep(std::u16string_view partName);
  // The part a relationship of the source part names; nil for an unknown id, an external target,
  // a missing part or a part the loader reads itself.
  TKeptPart* KeepRelated(std::u16string_view sourcePart, std::u16string_view id);

  // The relationships of the source part that kept XML names by these ids, appended to list (an id
  // already there is not added again). False, adding none, when one of them is not there or names a
  // part the loader reads itself or the package lacks: that XML would name nothing once written.
  bool KeepNamedRelationships(std::u16string_view sourcePart, const std::vector<std::u16string>& ids,
                              std::vector<TKeptRelationship>& list);

  // The VBA project, custom XML items, custom data properties and connections of the workbook part.
  void KeepWorkbookParts();
  // A pivot cache definition the workbook part names by relationship id.
  void KeepPivotCache(int64_t cacheId, std::u16string_view id);

  // A sheet element that names a kept part (drawing, legacyDrawing, ...).
  void KeepSheetElement(TKeptSheetParts& sheet, std::u16string_view sheetPart, TKeptSheetElement element,
                        std::u16string_view id);
  // The parts a sheet relates to by type alone (pivot tables, an XML map's single cells), after its
  // part was read.
  void KeepSheetRelatedParts(TKeptSheetParts& sheet, std::u16string_view sheetPart);
  // A whole sheet part the engine does not read, with what it relates to.
  void KeepSheetPart(TKeptSheetParts& sheet, std::u16string_view sheetPart, std::u16string_view relationshipType);

 private:
  bool IsReadByLoader(std::u16string_view partName) const;
  void ReadPart(TKeptPart& part);
  void ReadRelationships(TKeptPart& part, std::vector<TKeptPart*>& queue);

  TPackageReader& package_;
  std::u16string mainPart_;
  TKeptPartStore& store_;
  std::unordered_set<std::u16string> readByLoader_;  // part name keys
};

}  // namespace Vexilo
