#pragma once
// Part names of a package and the small helpers over them that the package reader and writer share.
// Part names start with "/" ("/xl/workbook.xml"); zip entry names are the same without it.

#include <string>
#include <string_view>

namespace Vexilo {

inline constexpr std::u16string_view kRelationshipsContentType =
    u"application/vnd.openxmlformats-package.relationships+xml";
inline constexpr std::u16string_view kContentTypesPartName = u"[Content_Types].xml";

// A package relationship.
struct TRelationship {
  std::u16string Id;
  std::u16string Target;
  std::u16string Type;
  bool IsExternal = false;  // TargetMode "External"
  bool operator==(const TRelationship&) const = default;
};

// The key a part name is found by: ASCII letters in lower case. A package names its parts without
// regard to ASCII case, so every lookup of a part or zip entry goes through this key.
std::u16string PartNameKey(std::u16string_view name);
// Drops one leading "/".
std::u16string PartNameToZipName(std::u16string_view partName);
// The text after the last "." (the whole name when there is none).
std::u16string PartExtension(std::u16string_view partName);
std::u16string EnsureLeadingSlash(std::u16string_view name);
// The zip name of a part's relationships part: "xl/_rels/workbook.xml.rels" for "/xl/workbook.xml",
// "_rels/.rels" for the package itself (the empty name).
std::u16string RelsPartName(std::u16string_view partName);

}  // namespace Vexilo
