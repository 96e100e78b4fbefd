/*
 * Renumbers and re-anchors sheet objects by editing their markup as text, not by building a
 * document tree. The common pattern is one pass that finds tags with ForEachTag and notes offsets
 * into the source view, then a copy of the untouched spans with new text put in between, so what
 * is not edited keeps its exact spelling. ChildElementsXml is the exception: it runs the XML
 * reader to cut an element into self-contained children. No state outlives a call, and a shape
 * number of 0 means "none" throughout. The numbers in VML shapes, sheet entries and drawing shapes
 * must agree, so a caller renumbering them has to use the same mapping for each.
 */
#include "XlsAdapter/xlsx/drawing/XlsxSheetObjects.h"

#include <algorithm>
#include <set>

#include "Core/base/Utf.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "Core/text/NumberHelpers.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/openxml/XmlText.h"
#include "XlsAdapter/xlsx/kept/FutureStorage.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kVmlShapePrefix = u"_x0000_s";

bool IsShapeIdAttribute(std::u16string_view name) { return name == u"shapeId"; }
// Accepts whatever prefix stands before "spid", but needs one: the plain "spid" of a "compatExt"
// does not match and is compared separately where it is read.
bool IsSpidAttribute(std::u16string_view name) { return name.ends_with(u":spid"); }
// An exact match, so a prefixed attribute such as "r:id" is not taken for a shape's id.
bool IsIdAttribute(std::u16string_view name) { return name == u"id"; }
bool IsRelidAttribute(std::u16string_view name) { return name.ends_with(u":relid"); }

// "_x0000_s1025" as 1025; 0 for any other text.
int64_t VmlShapeNumberOf(std::u16string_view text) {
  int64_t number = 0;
  // The prefix is matched case-sensitively and the rest must read as a number above 0, so
  // "_x0000_s0" and "_x0000_t75" both give 0.
  if (!text.starts_with(kVmlShapePrefix) || !TryStrToInt64Plain(text.substr(kVmlShapePrefix.size()), number) ||
      number <= 0)
    return 0;
  return number;
}

std::u16string NumberText(int64_t number) { return FromUtf8(std::to_string(number)); }

// Calls visit with the offset and length of every tag of the markup ("<" to ">", quoted values
// passed over), start, end and empty alike, in text order; comments, declarations, processing
// instructions and text are passed over.
template <class TVisit>
void ForEachTag(std::u16string_view markup, TVisit&& visit) {
  const size_t n = markup.size();
  for (size_t i = markup.find(u'<'); i < n; i = markup.find(u'<', i)) {
    const bool tag = i + 1 < n && markup[i + 1] != u'!' && markup[i + 1] != u'?';
    size_t end = i + 1;
    // A ">" inside a quoted value must not end the tag, so the quote that opened the value is
    // remembered and only the same character closes it: in <a b="x>y'"> the apostrophe is plain
    // text and the last ">" is the end.
    for (char16_t quote = 0; end < n && (quote != 0 || markup[end] != u'>'); ++end)
      if (quote == 0 && (markup[end] == u'"' || markup[end] == u'\'')) quote = markup[end];
      else if (markup[end] == quote) quote = 0;
    // Markup that breaks off inside a tag ends the walk; visit does not see the unfinished tag.
    if (end >= n) return;
    if (tag) visit(i, end + 1 - i);
    // Continues behind the ">", so a "<" within the tag just passed cannot start another one.
    i = end + 1;
  }
}

bool IsEndTag(std::u16string_view tag) { return tag.size() > 1 && tag[1] == u'/'; }
// Expects a whole tag as ForEachTag hands it out, with ">" last, so the character before it
// decides: "<a/>" has size 4 and its "/" at index 2.
bool IsEmptyTag(std::u16string_view tag) { return tag.size() > 2 && tag[tag.size() - 2] == u'/'; }

// The same for the start tags alone (empty ones among them).
template <class TVisit>
void ForEachStartTag(std::u16string_view markup, TVisit&& visit) {
  ForEachTag(markup, [&](size_t at, size_t length) {
    if (!IsEndTag(markup.substr(at, length))) visit(at, length);
  });
}

// The local name of a tag's element ("cNvPr" of "<xdr:cNvPr id=..>" and of "</xdr:cNvPr>").
std::u16string_view TagLocalName(std::u16string_view tag) {
  // An end tag's name starts one character later, behind the "/". The name stops at white space,
  // "/" or ">", so "<a/>" gives "a".
  const size_t start = tag.size() > 1 && tag[1] == u'/' ? 2 : 1;
  const size_t end = std::min(tag.find_first_of(u" \t\r\n/>", start), tag.size());
  std::u16string_view name = tag.substr(start, end - start);
  if (const size_t colon = name.find(u':'); colon != std::u16string_view::npos) name = name.substr(colon + 1);
  return name;
}

// A shape's "cNvPr" start tag in a drawing part, with the "compatExt" inside it that names a VML
// shape (none: SpidAt is npos).
struct TDrawingShapeIds {
  size_t Element = 0;  // the top-level element holding it
  size_t At = 0, Length = 0;
  int64_t Id = 0;
  size_t SpidAt = std::u16string_view::npos, SpidLength = 0;
  int64_t Spid = 0;
  int64_t NewId = 0;
};

// A number of an entry's anchor: its corner (0 "from", 1 "to"), which of column, column offset,
// row and row offset it is, and where its text stands.
struct TAnchorField {
  int32_t Corner = 0, Field = 0;
  size_t At = 0, Length = 0;
};

// The numbers of the entry's first "anchor", in text order, with its flags.
std::vector<TAnchorField> AnchorFields(std::u16string_view entry, bool& moveWithCells, bool& sizeWithCells) {
  static constexpr std::u16string_view kFields[] = {u"col", u"colOff", u"row", u"rowOff"};
  std::vector<TAnchorField> fields;
  int32_t state = 0;  // 0 before the anchor, 1 in it, 2 past it
  int32_t corner = -1;
  ForEachTag(entry, [&](size_t at, size_t length) {
    // Once the first anchor is closed the rest is ignored, so another anchor later in the entry
    // adds no fields.
    if (state == 2) return;
    const std::u16string_view tag = entry.substr(at, length);
    const std::u16string_view name = TagLocalName(tag);
    if (IsEndTag(tag)) {
      if (state == 1 && name == u"anchor") state = 2;
      // Leaving a corner resets it, so an element between "from" and "to" is not credited to
      // either.
      if (name == u"from" || name == u"to") corner = -1;
      return;
    }
    if (state == 0) {
      if (name != u"anchor") return;
      const auto flag = [&](std::u16string_view attribute) {
        const std::vector<std::u16string> values =
            AttributeValues(tag, [&](std::u16string_view n) { return n == attribute; });
        return !values.empty() && (values.front() == u"1" || values.front() == u"true");
      };
      moveWithCells = flag(u"moveWithCells");
      sizeWithCells = flag(u"sizeWithCells");
      // An empty anchor has no end tag to wait for, so it counts as finished at once; its flags
      // are still read.
      state = IsEmptyTag(tag) ? 2 : 1;
      return;
    }
    if (name == u"from" || name == u"to") {
      corner = IsEmptyTag(tag) ? -1 : name == u"from" ? 0 : 1;
      return;
    }
    // An empty field element has no text to read or replace, and the anchor then lacks that field.
    if (corner < 0 || IsEmptyTag(tag)) return;
    const auto field = std::find(std::begin(kFields), std::end(kFields), name);
    if (field == std::end(kFields)) return;
    const size_t textAt = at + length;
    const size_t textEnd = std::min(entry.find(u'<', textAt), entry.size());
    // The field's index in kFields is its number: "<xdr:row>12</xdr:row>" inside "to" is stored as
    // corner 1, field 2, with a length of 2.
    fields.push_back({corner, int32_t(field - std::begin(kFields)), textAt, textEnd - textAt});
  });
  return fields;
}

}  // namespace

// Works in passes over one scan: collect elements and shapes, ask newNumber for the tied shapes,
// settle the remaining shapes and which elements stay, then write. All numbers have to be known
// before writing starts, since a tied shape late in the part can take the id of an ordinary one
// before it.
std::optional<std::u16string> WithCompatShapeNumbers(std::u16string_view drawing,
                                                     const std::function<int64_t(int64_t)>& newNumber) {
  // The top-level elements (the anchors and alternate content around them) and the shapes in each.
  std::vector<std::pair<size_t, size_t>> elements;
  std::vector<TDrawingShapeIds> shapes;
  int32_t depth = 0;
  bool inShapeIds = false;
  ForEachTag(drawing, [&](size_t at, size_t length) {
    const std::u16string_view tag = drawing.substr(at, length);
    if (IsEndTag(tag)) {
      // Depth 1 is directly inside the root, so an end tag that brings the depth back to 1 closes
      // the current top-level element, whose end is set here. An empty element keeps the end it
      // got when it was added.
      if (--depth == 1 && !elements.empty()) elements.back().second = at + length;
      if (TagLocalName(tag) == u"cNvPr") inShapeIds = false;
      return;
    }
    if (depth == 1) elements.emplace_back(at, at + length);
    const std::u16string_view name = TagLocalName(tag);
    // The depth check guarantees that a top-level element is already recorded, which
    // elements.size() - 1 below relies on.
    if (name == u"cNvPr" && depth > 1) {
      int64_t id = 0;
      const std::vector<std::u16string> ids = AttributeValues(tag, IsIdAttribute);
      if (!ids.empty()) TryStrToInt64Plain(ids.front(), id);
      shapes.push_back({elements.size() - 1, at, length, id});
      // A "compatExt" belongs to a shape only while its "cNvPr" is open; an empty "cNvPr" cannot
      // contain one.
      inShapeIds = !IsEmptyTag(tag);
    } else if (name == u"compatExt" && inShapeIds && shapes.back().SpidAt == std::u16string_view::npos) {
      const std::vector<std::u16string> spids = AttributeValues(tag, [](std::u16string_view n) { return n == u"spid"; });
      shapes.back().Spid = spids.empty() ? 0 : VmlShapeNumberOf(spids.front());
      // SpidAt is what marks the shape as tied to a VML shape, so it is set only for a readable
      // number; otherwise the shape is treated as an ordinary one.
      if (shapes.back().Spid > 0) shapes.back().SpidAt = at, shapes.back().SpidLength = length;
    }
    if (!IsEmptyTag(tag)) ++depth;
  });
  // The new numbers; a shape standing for a VML shape that is gone, or another shape whose number
  // a VML shape's now is, takes one above every number of the part.
  std::set<int64_t> taken;
  int64_t next = 1;
  for (TDrawingShapeIds& shape : shapes) {
    // Only tied shapes are asked for here. Their new numbers must all be in the set before any
    // ordinary shape is checked against it.
    if (shape.SpidAt != std::u16string_view::npos) shape.NewId = newNumber(shape.Spid);
    if (shape.NewId > 0) taken.insert(shape.NewId);
    // Covers old and new numbers alike, so a number handed out from here collides with neither.
    // With a tied shape going from 1025 to 2049 and an ordinary shape of id 2049, next becomes
    // 2050 and the ordinary shape takes 2050.
    next = std::max({next, shape.Id + 1, shape.NewId + 1});
  }
  // An element stays if it holds an ordinary shape or a tied shape that still has a number. One
  // without shapes is not marked in hasShapes and stays as well.
  std::vector<bool> keep(elements.size(), false), hasShapes(elements.size(), false);
  for (TDrawingShapeIds& shape : shapes) {
    hasShapes[shape.Element] = true;
    if (shape.SpidAt == std::u16string_view::npos) {
      shape.NewId = taken.count(shape.Id) ? next++ : shape.Id;
      keep[shape.Element] = true;
    } else if (shape.NewId > 0) {
      keep[shape.Element] = true;
    }
  }
  bool changed = false;
  for (size_t i = 0; i < elements.size(); ++i) changed = changed || (hasShapes[i] && !keep[i]);
  for (TDrawingShapeIds& shape : shapes) {
    // A tied shape whose VML shape is gone may sit in an element kept for another shape's sake; it
    // still needs a number of its own.
    if (shape.SpidAt != std::u16string_view::npos && shape.NewId <= 0) shape.NewId = next++;
    // The id and the "spid" are compared separately, as the two can disagree in the source even
    // when newNumber returns the VML number unchanged.
    changed = changed || shape.NewId != shape.Id || (shape.SpidAt != std::u16string_view::npos && shape.NewId != shape.Spid);
  }
  if (!changed) return std::nullopt;
  std::u16string out;
  size_t copied = 0;
  // Copies the source up to an offset and never moves backwards. The shapes are in text order and
  // each "compatExt" follows its "cNvPr", so one forward pass is enough.
  const auto copyTo = [&](size_t at) {
    if (at > copied) out += drawing.substr(copied, at - copied);
    copied = std::max(copied, at);
  };
  size_t shape = 0;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (hasShapes[i] && !keep[i]) {
      copyTo(elements[i].first);
      // Jumps over the whole element without copying; its shapes are skipped too, so that the
      // shape index stays in step with the elements.
      copied = elements[i].second;
      while (shape < shapes.size() && shapes[shape].Element == i) ++shape;
      continue;
    }
    for (; shape < shapes.size() && shapes[shape].Element == i; ++shape) {
      const TDrawingShapeIds& ids = shapes[shape];
      const std::u16string number = NumberText(ids.NewId);
      copyTo(ids.At);
      out += ReplaceAttributeValues(drawing.substr(ids.At, ids.Length), IsIdAttribute,
                                    [&](std::u16string_view) { return number; });
      copied = ids.At + ids.Length;
      if (ids.SpidAt == std::u16string_view::npos) continue;
      copyTo(ids.SpidAt);
      out += ReplaceAttributeValues(drawing.substr(ids.SpidAt, ids.SpidLength),
                                    [](std::u16string_view n) { return n == u"spid"; },
                                    [&](std::u16string_view) { return std::u16string(kVmlShapePrefix) + number; });
      copied = ids.SpidAt + ids.SpidLength;
    }
  }
  copyTo(drawing.size());
  return out;
}

// Parses each candidate twice, first into the drawing's children and then into the branches of an
// AlternateContent. Seeing "compatExt" in a Choice's text is enough, but a Fallback with any child
// element rules the element out, as it then has content for other readers.
std::vector<std::u16string> CompatShapeElements(std::u16string_view drawing) {
  std::vector<std::u16string> elements;
  for (std::u16string& element : ChildElementsXml(drawing)) {
    const size_t end = element.find(u'>');
    if (end == std::u16string::npos || TagLocalName(std::u16string_view(element).substr(0, end + 1)) != u"AlternateContent")
      continue;
    bool compat = false, fallback = false;
    for (const std::u16string& branch : ChildElementsXml(element)) {
      const size_t tagEnd = branch.find(u'>');
      const std::u16string_view tag = std::u16string_view(branch).substr(0, tagEnd + 1);
      if (TagLocalName(tag) == u"Fallback") fallback = fallback || !ChildElementsXml(branch).empty();
      else if (TagLocalName(tag) == u"Choice") compat = compat || branch.find(u"compatExt") != std::u16string::npos;
    }
    if (compat && !fallback) elements.push_back(std::move(element));
  }
  return elements;
}

std::vector<std::u16string> WithCompatShapeNumbers(const std::vector<std::u16string>& elements,
                                                   const std::function<int64_t(int64_t)>& newNumber) {
  if (elements.empty()) return elements;
  // The elements need a root around them so that they stand at depth 1, where the scan expects
  // top-level elements. The wrapper is dropped again when the result is split into children.
  std::u16string part = u"<wsDr>";
  for (const std::u16string& element : elements) part += element;
  part += u"</wsDr>";
  const std::optional<std::u16string> numbered = WithCompatShapeNumbers(part, newNumber);
  return numbered ? ChildElementsXml(*numbered) : elements;
}

int64_t VmlShapeIdNumber(std::u16string_view id) { return VmlShapeNumberOf(id); }

std::vector<std::u16string> ChildElementsXml(std::u16string_view element) {
  std::vector<std::u16string> children;
  const std::string bytes = ToUtf8(element);
  // The stream reads from the memory of bytes, which therefore has to live as long as the reader.
  TReadOnlyMemoryStream stream(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()));
  TXmlReader xml(stream);
  // The first tag is the parent itself; an empty parent, or text with no start tag first, has no
  // children.
  if (!xml.NextTag() || xml.IsEmptyElement() || xml.IsEndTag()) return children;
  if (!xml.NextTag()) return children;
  while (!xml.IsEndTag()) {
    children.push_back(xml.ReadOuterXml());  // moves on to the next tag
    // Stops at the end of input when the parent's end tag does not come, keeping the children read
    // so far.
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
  // Each matching attribute gets the same number, so alternate branches of one entry cannot end up
  // naming different shapes.
  return ReplaceAttributeValues(entry, IsShapeIdAttribute, [&](std::u16string_view) { return NumberText(shapeId); });
}

bool SheetObjectAnchor(std::u16string_view entry, TSheetObjectAnchor& anchor) {
  anchor = {};
  const std::vector<TAnchorField> fields = AnchorFields(entry, anchor.MoveWithCells, anchor.SizeWithCells);
  // Tracks which of the eight numbers were present, since a missing one would otherwise pass for a
  // genuine 0.
  bool read[2][4] = {};
  for (const TAnchorField& field : fields) {
    int64_t& number = anchor.Corners[field.Corner][field.Field];
    const std::u16string_view text = entry.substr(field.At, field.Length);
    // A false result can leave some corners already filled in, so the caller should not use the
    // anchor then.
    if (!TryStrToInt64Plain(text, number) || number < 0) return false;
    read[field.Corner][field.Field] = true;
  }
  for (const auto& corner : read)
    if (!std::all_of(std::begin(corner), std::end(corner), [](bool b) { return b; })) return false;
  return true;
}

std::u16string WithSheetObjectAnchorMoved(std::u16string_view entry, const int32_t (&moves)[4]) {
  bool move = false, size = false;
  std::u16string out;
  size_t copied = 0;
  for (const TAnchorField& field : AnchorFields(entry, move, size)) {
    if (field.Field % 2 != 0) continue;  // an offset
    // Fields 0 and 2 are column and row, so halving gives 0 or 1 within a corner: the row of "to"
    // is 1 * 2 + 2 / 2 = 3, the last of the moves.
    const int32_t by = moves[field.Corner * 2 + field.Field / 2];
    int64_t number = 0;
    if (by == 0 || !TryStrToInt64Plain(entry.substr(field.At, field.Length), number)) continue;
    out += entry.substr(copied, field.At - copied);
    // Clamped at the first column or row: 3 moved by -5 is written as 0.
    out += NumberText(std::max<int64_t>(0, number + by));
    copied = field.At + field.Length;
  }
  out += entry.substr(copied);
  return out;
}

int64_t VmlShapeNumber(std::u16string_view shape) {
  const std::vector<std::u16string> spids = AttributeValues(shape, IsSpidAttribute);
  // A prefixed "spid" decides even when its text is no shape number; the result is then 0 and "id"
  // is not consulted.
  if (!spids.empty()) return VmlShapeNumberOf(spids.front());
  const std::vector<std::u16string> ids = AttributeValues(shape, IsIdAttribute);
  return ids.empty() ? 0 : VmlShapeNumberOf(ids.front());
}

bool StartsWithVmlElement(std::u16string_view markup, std::u16string_view qualifiedName) {
  // The size check also covers the character read behind the name. That character is what tells
  // "<v:shape>" from "<v:shapetype>".
  if (markup.size() <= qualifiedName.size() + 1 || markup[0] != u'<' || markup.substr(1, qualifiedName.size()) != qualifiedName)
    return false;
  const char16_t next = markup[qualifiedName.size() + 1];
  return IsXmlWhitespace(next) || next == u'>' || next == u'/';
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
  // Picks the attribute in the same order as VmlShapeNumber, so the number written is the one read
  // back.
  if (!AttributeValues(shape, IsSpidAttribute).empty()) return ReplaceAttributeValues(shape, IsSpidAttribute, replaceFirst);
  return ReplaceAttributeValues(shape, IsIdAttribute, replaceFirst);
}

std::vector<int64_t> VmlShapeNumbers(std::u16string_view markup) {
  std::vector<int64_t> numbers;
  ForEachStartTag(markup, [&](size_t at, size_t length) {
    // Looks at one start tag at a time, so a group's number and those of its inner shapes are
    // separate entries, and a tag with both attributes counts once.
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
    // Tags without a number are not passed to newNumber, and those whose number stays are left in
    // the uncopied span and written exactly as read.
    const int64_t renumbered = number > 0 ? newNumber(number) : number;
    if (renumbered == number) return;
    out += markup.substr(copied, at - copied);
    out += WithVmlShapeNumber(tag, renumbered);
    copied = at + length;
  });
  out += markup.substr(copied);
  return out;
}

std::u16string WithVmlClientText(std::u16string_view markup, std::u16string_view element,
                                 const std::function<std::u16string(int64_t)>& newText) {
  static constexpr std::u16string_view kShape = u"<v:shape", kShapeEnd = u"</v:shape>";
  const std::u16string kAnchor = u"<x:" + std::u16string(element) + u">", kAnchorEnd = u"</x:" + std::u16string(element) + u">";
  std::u16string out;
  size_t copied = 0;
  // Resumes one character further on, so a shape skipped by any of the checks does not stop the
  // search.
  for (size_t at = markup.find(kShape); at != std::u16string_view::npos; at = markup.find(kShape, at + 1)) {
    const size_t after = at + kShape.size();
    if (after >= markup.size() || (markup[after] != u' ' && markup[after] != u'>')) continue;  // "<v:shapetype"
    const size_t end = markup.find(kShapeEnd, after);
    // With no closing tag left, no later shape can be complete either; the rest is copied as it
    // stands.
    if (end == std::u16string_view::npos) break;
    const std::u16string_view shape = markup.substr(at, end - at);
    const size_t anchor = shape.find(kAnchor), anchorEnd = shape.find(kAnchorEnd);
    // Both tags are searched for within this shape only, so the text of a following shape is not
    // touched.
    if (anchor == std::u16string_view::npos || anchorEnd == std::u16string_view::npos || anchorEnd < anchor) continue;
    // Only the start tag is passed on, which keeps attributes of inner elements from being read as
    // the shape's number. A shape without a number calls newText with 0.
    const std::u16string text = newText(VmlShapeNumber(shape.substr(0, shape.find(u'>') + 1)));
    if (text.empty()) continue;
    // Copies up to and including the opening tag; copying resumes at the closing tag, so just the
    // text between them is replaced.
    out += markup.substr(copied, at + anchor + kAnchor.size() - copied);
    out += text;
    copied = at + anchorEnd;
  }
  out += markup.substr(copied);
  return out;
}

std::vector<std::u16string> VmlRelationshipIds(std::u16string_view shape) {
  std::vector<std::u16string> ids = RelationshipIds(shape, u"");
  // An id already found as a relationship attribute is not added again, so a picture named both
  // ways is listed once.
  for (std::u16string& id : AttributeValues(shape, IsRelidAttribute))
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
  return ids;
}

std::u16string ReplaceVmlRelationshipIds(std::u16string_view shape,
                                         const std::function<std::u16string(std::u16string_view)>& newId) {
  // Two passes, the second over the result of the first, as the two kinds of attribute are matched
  // differently. An id can occur in both, so newId should answer the same for the same id each
  // time.
  return ReplaceAttributeValues(ReplaceRelationshipIds(shape, u"", newId), IsRelidAttribute, newId);
}

}  // namespace Vexilo
