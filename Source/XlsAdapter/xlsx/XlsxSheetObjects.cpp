#include "XlsAdapter/xlsx/XlsxSheetObjects.h"

#include <algorithm>

#include "Core/base/Utf.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "Core/text/NumberHelpers.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/xlsx/FutureStorage.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kVmlShapePrefix = u"_x0000_s";

bool IsShapeIdAttribute(std::u16string_view name) { return name == u"shapeId"; }
bool IsSpidAttribute(std::u16string_view name) { return name.ends_with(u":spid"); }
bool IsIdAttribute(std::u16string_view name) { return name == u"id"; }
bool IsRelidAttribute(std::u16string_view name) { return name.ends_with(u":relid"); }

// "_x0000_s1025" as 1025; 0 for any other text.
int64_t VmlShapeNumberOf(std::u16string_view text) {
  int64_t number = 0;
  if (!text.starts_with(kVmlShapePrefix) || !TryStrToInt64Plain(text.substr(kVmlShapePrefix.size()), number) ||
      number <= 0)
    return 0;
  return number;
}

std::u16string NumberText(int64_t number) { return FromUtf8(std::to_string(number)); }

}  // namespace

int64_t VmlShapeIdNumber(std::u16string_view id) { return VmlShapeNumberOf(id); }

std::vector<std::u16string> ChildElementsXml(std::u16string_view element) {
  std::vector<std::u16string> children;
  const std::string bytes = ToUtf8(element);
  TReadOnlyMemoryStream stream(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()));
  TXmlReader xml(stream);
  if (!xml.NextTag() || xml.IsEmptyElement() || xml.IsEndTag()) return children;
  if (!xml.NextTag()) return children;
  while (!xml.IsEndTag()) {
    children.push_back(xml.ReadOuterXml());  // moves on to the next tag
    if (xml.Eof() && !xml.IsEndTag()) break;
  }
  return children;
}

int64_t SheetObjectShapeId(std::u16string_view entry) {
  const std::vector<std::u16string> values = AttributeValues(entry, IsShapeIdAttribute);
  int64_t id = 0;
  if (values.empty() || !TryStrToInt64Plain(values.front(), id) || id <= 0) return 0;
  return id;
}

std::u16string WithSheetObjectShapeId(std::u16string_view entry, int64_t shapeId) {
  return ReplaceAttributeValues(entry, IsShapeIdAttribute, [&](std::u16string_view) { return NumberText(shapeId); });
}

int64_t VmlShapeNumber(std::u16string_view shape) {
  const std::vector<std::u16string> spids = AttributeValues(shape, IsSpidAttribute);
  if (!spids.empty()) return VmlShapeNumberOf(spids.front());
  const std::vector<std::u16string> ids = AttributeValues(shape, IsIdAttribute);
  return ids.empty() ? 0 : VmlShapeNumberOf(ids.front());
}

std::u16string WithVmlShapeNumber(std::u16string_view shape, int64_t number) {
  const std::u16string text = std::u16string(kVmlShapePrefix) + NumberText(number);
  // Only the shape's own number changes: the first of its attributes that gives it.
  bool done = false;
  const auto replaceFirst = [&](std::u16string_view value) {
    if (done) return std::u16string(value);
    done = true;
    return text;
  };
  if (!AttributeValues(shape, IsSpidAttribute).empty()) return ReplaceAttributeValues(shape, IsSpidAttribute, replaceFirst);
  return ReplaceAttributeValues(shape, IsIdAttribute, replaceFirst);
}

std::vector<std::u16string> VmlRelationshipIds(std::u16string_view shape) {
  std::vector<std::u16string> ids = RelationshipIds(shape, u"");
  for (std::u16string& id : AttributeValues(shape, IsRelidAttribute))
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
  return ids;
}

std::u16string ReplaceVmlRelationshipIds(std::u16string_view shape,
                                         const std::function<std::u16string(std::u16string_view)>& newId) {
  return ReplaceAttributeValues(ReplaceRelationshipIds(shape, u"", newId), IsRelidAttribute, newId);
}

}  // namespace Vexilo
