/*
 * Walks the children of a DrawingML element on a bare TXmlReader: a caller enters once, then loops
 * on the child test, and must consume each child itself, because the test does not move past a
 * start tag.
 */
#include "XlsAdapter/xlsx/DrawingMLChildren.h"

#include <string>

#include "Core/base/VexiloException.h"
#include "XlsAdapter/openxml/OpenXmlErrors.h"
#include "XlsAdapter/openxml/XmlReader.h"

namespace Vexilo {

bool EnterDrawingElement(TXmlReader& reader) {
  // Read before NextTag, which moves the reader on to another tag with its own empty flag.
  const bool empty = reader.IsEmptyElement();
  reader.NextTag();
  return !empty;
}

bool InDrawingChild(TXmlReader& reader) {
  if (!reader.IsEndTag()) {
    // After the last tag of a cut-off document the reader still shows the tag before.
    if (reader.Eof()) RaisePlainError(kInvalidXmlFile);
    return true;
  }
  reader.NextTag();
  return false;
}

bool DrawingBoolAttr(TXmlReader& reader, std::u16string_view name, bool fallback) {
  const std::u16string text = reader.GetAttribute(name);
  if (text.empty()) return fallback;
  if (text == u"1" || text == u"true") return true;
  if (text == u"0" || text == u"false") return false;
  throw EConvertError(u"'" + text + u"' is not a valid boolean value");
}

}  // namespace Vexilo
