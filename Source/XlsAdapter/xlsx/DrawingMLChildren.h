#pragma once
// The element walk that the DrawingML readers share: each reader starts on its element's start tag,
// enters it, handles every child start tag and leaves the reader on the tag after the element.

#include <string_view>

namespace Vexilo {

class TXmlReader;

// Moves into the element: false when it has no children (the reader is then past it).
bool EnterDrawingElement(TXmlReader& reader);
// True on each child start tag; at the element's end tag consumes it and answers false. A document
// cut off inside the element is "Invalid XML file.".
bool InDrawingChild(TXmlReader& reader);
// "1"/"true" and "0"/"false"; the fallback when absent; any other text a conversion error.
bool DrawingBoolAttr(TXmlReader& reader, std::u16string_view name, bool fallback);

}  // namespace Vexilo
