// Fuzzes the XML reader: every operation a part reader uses, chosen by the element names met.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CleanRefusal.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/openxml/XmlReader.h"

// The first letter of each start tag's local name picks the operation, so the input itself sets
// their order. The parity of its length picks the buffer size: 40 bytes run with 16, 41 with the
// default. One guard holds the whole loop, so the first refusal ends the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Vexilo::TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  Vexilo::RanOrRefused([&] {
    // A small buffer puts fills in awkward places.
    Vexilo::TXmlReader reader(stream, size % 2 == 0 ? 16 : Vexilo::TXmlReader::kDefaultBufferSize);
    std::u16string text;
    int steps = 0;
    // The counter bounds the run: the body is entered for at most 99999 tags.
    while (reader.NextTag() && ++steps < 100000) {
      if (reader.IsEndTag()) continue;
      reader.GetAttributes();
      reader.GetAttributeNs(u"id", u"urn:r");
      const std::string_view name = reader.LocalNameUtf8();
      // An empty local name becomes a space, which matches no letter and falls to the last branch.
      const char first = name.empty() ? ' ' : name[0];
      if (first == 'i') {
        reader.ReadInnerXml();
      } else if (first == 'o') {
        reader.ReadOuterXml();
      } else if (first == 's') {
        reader.SkipElement();
      } else if (first == 'r') {
        reader.ReadRawUntilStartTag(u"AlternateContent", u"urn:mc");
      } else if (first == 'n') {
        reader.GetNamespaceUri();
        reader.NamespaceOfPrefix(reader.Prefix());
      } else if (first == 'e') {
        reader.ReadElementText();
      } else if (first == 'v') {
        reader.ReadElementInt();
      } else if (first == 'g') {
        reader.GetStartTagXml();
        for (const Vexilo::TXmlAtt& att : reader.GetAttributes()) reader.GetAttribute(att.Name);
        reader.GetAttributeUtf8("val");
        reader.GetXstringAttribute(u"name");
      } else if (first == 'x' && !reader.IsEmptyElement()) {
        // The name is copied before ReadText moves the reader on, because the end tag is checked
        // against it.
        const std::u16string name = reader.QualifiedName();
        if (reader.ReadText(text)) reader.ReadExpectedEnd(name);
      } else if (!reader.IsEmptyElement()) {
        reader.ReadText(text);
      }
      // The operation just run may itself have read to the end of the input.
      if (reader.Eof()) break;
    }
  });
  return 0;
}
