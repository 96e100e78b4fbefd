/*
 * Reads and rewrites the shape numbers, client-data texts and relationship ids held in sheet
 * object entries and VML markup. Apart from the splitting into child elements, which goes through
 * the XML reader, the code works on the markup as text. The readers and writers come in pairs that
 * pick attributes by the same name tests, so a number read from a tag is the one replaced in it.
 * Whole-markup rewrites copy the stretches between changes unaltered. Nothing is kept between
 * calls, and a shape number of 0 means there is none.
 */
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
// The colon makes a namespace prefix necessary but leaves it open which one: "o:spid" matches, a
// bare "spid" does not.
bool IsSpidAttribute(std::u16string_view name) { return name.ends_with(u":spid"); }
bool IsIdAttribute(std::u16string_view name) { return name == u"id"; }
bool IsRelidAttribute(std::u16string_view name) { return name.ends_with(u":relid"); }

// "_x0000_s1025" as 1025; 0 for any other text.
int64_t VmlShapeNumberOf(std::u16string_view text) {
  int64_t number = 0;
  // Zero and negative numbers are refused too, which leaves 0 free to mean "no number" for the
  // callers.
  if (!text.starts_with(kVmlShapePrefix) || !TryStrToInt64Plain(text.substr(kVmlShapePrefix.size()), number) ||
      number <= 0)
    return 0;
  return number;
}

std::u16string NumberText(int64_t number) { return FromUtf8(std::to_string(number)); }

// Calls visit with the offset and length of each start tag of the markup ("<" to ">", quoted values
// passed over), in text order; end tags, comments, declarations and text are passed over.
template <class TVisit>
void ForEachStartTag(std::u16string_view markup, TVisit&& visit) {
  const size_t n = markup.size();
  // When find gives npos, it is not below n, so the loop ends without a test of its own.
  for (size_t i = markup.find(u'<'); i < n; i = markup.find(u'<', i)) {
    const bool startTag = i + 1 < n && markup[i + 1] != u'/' && markup[i + 1] != u'!' && markup[i + 1] != u'?';
    size_t end = i + 1;
    // A ">" inside quotes does not close the tag: in <a b="x>y"> the scan stops at the last
    // character. Only the quote character that opened a value closes it.
    for (char16_t quote = 0; end < n && (quote != 0 || markup[end] != u'>'); ++end)
      if (quote == 0 && (markup[end] == u'"' || markup[end] == u'\'')) quote = markup[end];
      else if (markup[end] == quote) quote = 0;
    // A tag cut off before its ">" ends the scan and is not visited.
    if (end >= n) return;
    if (startTag) visit(i, end + 1 - i);
    i = end + 1;
  }
}

}  // namespace

int64_t VmlShapeIdNumber(std::u16string_view id) { return VmlShapeNumberOf(id); }

std::vector<std::u16string> ChildElementsXml(std::u16string_view element) {
  std::vector<std::u16string> children;
  // The stream reads from these bytes, so they must outlive it and the reader.
  const std::string bytes = ToUtf8(element);
  TReadOnlyMemoryStream stream(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()));
  TXmlReader xml(stream);
  if (!xml.NextTag() || xml.IsEmptyElement() || xml.IsEndTag()) return children;
  // Steps from the element's own start tag to its first child, or to its end tag when it holds no
  // elements.
  if (!xml.NextTag()) return children;
  while (!xml.IsEndTag()) {
    children.push_back(xml.ReadOuterXml());  // moves on to the next tag
    // Input that ends before the parent's end tag would otherwise keep the loop going.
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
  // A spid decides alone: if its value has another form the result is 0, even when the id holds a
  // number. With id="Logo" and o:spid="_x0000_s1025" the result is 1025.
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
  // The same precedence as in VmlShapeNumber; changing it in one place only would make the number
  // written differ from the one read back.
  if (!AttributeValues(shape, IsSpidAttribute).empty()) return ReplaceAttributeValues(shape, IsSpidAttribute, replaceFirst);
  return ReplaceAttributeValues(shape, IsIdAttribute, replaceFirst);
}

std::vector<int64_t> VmlShapeNumbers(std::u16string_view markup) {
  std::vector<int64_t> numbers;
  ForEachStartTag(markup, [&](size_t at, size_t length) {
    // Duplicates stay in the list. A tag with id="_x0000_t202" adds nothing, since its prefix is
    // not that of a shape number.
    if (const int64_t number = VmlShapeNumber(markup.substr(at, length)); number > 0) numbers.push_back(number);
  });
  return numbers;
}

std::u16string WithVmlShapeNumbers(std::u16string_view markup, const std::function<int64_t(int64_t)>& newNumber) {
  std::u16string out;
  size_t copied = 0;
  ForEachStartTag(markup, [&](size_t at, size_t length) {
    const std::u16string_view tag = markup.substr(at, length);
    const int64_t number = VmlShapeNumber(tag);
    // To leave a shape as it is, newNumber must return its argument; a 0 would be written out as
    // "_x0000_s0".
    const int64_t renumbered = number > 0 ? newNumber(number) : number;
    if (renumbered == number) return;
    out += markup.substr(copied, at - copied);
    out += WithVmlShapeNumber(tag, renumbered);
    // The offset just past the replaced tag, where the next unaltered stretch begins.
    copied = at + length;
  });
  out += markup.substr(copied);
  return out;
}

std::u16string WithVmlClientText(std::u16string_view markup, std::u16string_view element,
                                 const std::function<std::u16string(int64_t)>& newText) {
  static constexpr std::u16string_view kShape = u"<v:shape", kShapeEnd = u"</v:shape>";
  // The start tag is matched literally, so an element written with attributes is not found and its
  // shape stays unchanged.
  const std::u16string kAnchor = u"<x:" + std::u16string(element) + u">", kAnchorEnd = u"</x:" + std::u16string(element) + u">";
  std::u16string out;
  size_t copied = 0;
  for (size_t at = markup.find(kShape); at != std::u16string_view::npos; at = markup.find(kShape, at + 1)) {
    const size_t after = at + kShape.size();
    if (after >= markup.size() || (markup[after] != u' ' && markup[after] != u'>')) continue;  // "<v:shapetype"
    const size_t end = markup.find(kShapeEnd, after);
    if (end == std::u16string_view::npos) break;
    const std::u16string_view shape = markup.substr(at, end - at);
    const size_t anchor = shape.find(kAnchor), anchorEnd = shape.find(kAnchorEnd);
    if (anchor == std::u16string_view::npos || anchorEnd == std::u16string_view::npos || anchorEnd < anchor) continue;
    // The callback gets 0 for a shape without a number, and an empty answer leaves that shape's
    // text alone. The answer goes into the markup as it is, so it must already be escaped.
    const std::u16string text = newText(VmlShapeNumber(shape.substr(0, shape.find(u'>') + 1)));
    if (text.empty()) continue;
    out += markup.substr(copied, at + anchor + kAnchor.size() - copied);
    out += text;
    // Resumes at the element's end tag, which drops the old text but keeps both tags.
    copied = at + anchorEnd;
  }
  out += markup.substr(copied);
  return out;
}

std::vector<std::u16string> VmlRelationshipIds(std::u16string_view shape) {
  std::vector<std::u16string> ids = RelationshipIds(shape, u"");
  for (std::u16string& id : AttributeValues(shape, IsRelidAttribute))
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
  return ids;
}

std::u16string ReplaceVmlRelationshipIds(std::u16string_view shape,
                                         const std::function<std::u16string(std::u16string_view)>& newId) {
  // Two passes, the second over the result of the first. An id used in both kinds of attribute is
  // asked for in each, so newId must answer the same every time.
  return ReplaceAttributeValues(ReplaceRelationshipIds(shape, u"", newId), IsRelidAttribute, newId);
}

}  // namespace Vexilo
