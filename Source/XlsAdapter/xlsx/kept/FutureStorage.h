#pragma once
// Elements of Open XML parts that the engine does not interpret, kept as their raw XML text and
// written back unchanged, in order, where they were read. Owners hold them as a list of texts (the
// FutureStorage member of XF, STYLE, ROW, WINDOW1 ... records), so that kept elements compare as
// values with the record that holds them.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Vexilo {

class TOpenXmlReader;

using TFutureStorage = std::vector<std::u16string>;

// The text with every prefixed mc:AlternateContent element replaced by the content of its
// mc:Fallback (nothing without one); everything around it is kept character for character, so
// what is written back never holds a Choice the engine did not read.
std::u16string NormalizeXml(std::u16string_view text);
// Appends the normalized text; an empty text is ignored.
void AddFutureStorage(TFutureStorage& storage, std::u16string_view xml);
// Reads the current element whole and keeps it.
void KeepElement(TOpenXmlReader& reader, TFutureStorage& storage);
// True when the text has an attribute in the relationships namespace (r:id, r:embed, ...), with
// scopePrefix the prefix bound to it where the text was read (empty: none); prefixes the text
// declares for that namespace count too.
bool NamesRelationship(std::u16string_view xml, std::u16string_view scopePrefix);
// The values of those attributes (relationship ids of the part the text was read from), each once,
// in text order.
std::vector<std::u16string> RelationshipIds(std::u16string_view xml, std::u16string_view scopePrefix);
// The text with the value of each of those attributes replaced by newId of it.
std::u16string ReplaceRelationshipIds(std::u16string_view xml, std::u16string_view scopePrefix,
                                      const std::function<std::u16string(std::u16string_view)>& newId);
// Says whether an attribute's qualified name (as written, with its prefix) is one asked for.
using TAttributeNameTest = std::function<bool(std::u16string_view)>;
// The values of the attributes of the text's start tags whose names the test accepts, in text order.
std::vector<std::u16string> AttributeValues(std::u16string_view xml, const TAttributeNameTest& isName);
// The text with each of those values replaced by newValue of it.
std::u16string ReplaceAttributeValues(std::u16string_view xml, const TAttributeNameTest& isName,
                                      const std::function<std::u16string(std::u16string_view)>& newValue);
// "r" when the reader's current element has it bound to the relationships namespace, else empty.
std::u16string RelationshipScopePrefix(TOpenXmlReader& reader);
// The same as KeepElement, but an element that names a relationship of its part is read past and
// dropped: the relationship is not written again, and an id without one makes the file invalid.
void KeepElementWithoutRelationships(TOpenXmlReader& reader, TFutureStorage& storage);

}  // namespace Vexilo
