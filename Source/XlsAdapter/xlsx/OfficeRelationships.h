#pragma once
// The relationship types between the parts of an office document package (transitional names), in
// one place for the package readers and writers.

#include <string>
#include <string_view>

namespace Vexilo {

inline constexpr std::u16string_view kRelationshipTypeBase =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The type of the named relationship: kRelationshipTypeBase followed by the name ("worksheet").
inline std::u16string OfficeRelationshipType(std::u16string_view name) {
  std::u16string type(kRelationshipTypeBase);
  type += name;
  return type;
}

inline constexpr std::u16string_view kOfficeDocumentRelationship =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr std::u16string_view kThemeRelationship =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme";
inline constexpr std::u16string_view kDrawingRelationship =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing";
inline constexpr std::u16string_view kChartRelationship =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";
inline constexpr std::u16string_view kImageRelationship =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr std::u16string_view kHyperlinkRelationship =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
inline constexpr std::u16string_view kChartUserShapesRelationship =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartUserShapes";
inline constexpr std::u16string_view kCommentsRelationship =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";
// A form control's properties, which a sheet's "controls" element names beside its VML shape.
inline constexpr std::u16string_view kControlPropertiesRelationship =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/ctrlProp";
// The package's relationship to a picture of its first page (Excel writes "/docProps/thumbnail.jpeg").
inline constexpr std::u16string_view kThumbnailRelationship =
    u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail";

}  // namespace Vexilo
