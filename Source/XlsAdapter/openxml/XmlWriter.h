#pragma once
// The engine's streaming XML writer: compact output (no indentation, no line breaks), start tags,
// attributes, escaped text, raw text and end tags exactly in the order asked. Output is buffered and
// reaches the stream when the buffer fills and at Close.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "XlsAdapter/openxml/NamespaceStack.h"

namespace Vexilo {

class TStream;

enum class TXmlEncoding { Utf8, Utf16LE };

class TXmlWriter {
 public:
  // With writePreamble, a stream at position 0 gets the encoding's byte-order mark first.
  explicit TXmlWriter(TStream& stream, TXmlEncoding encoding = TXmlEncoding::Utf8, bool writePreamble = true);
  // Writes out what is buffered when Close was not called; errors are lost then, so writers that
  // must report them call Close.
  ~TXmlWriter();
  TXmlWriter(const TXmlWriter&) = delete;
  TXmlWriter& operator=(const TXmlWriter&) = delete;

  void WriteStartDocument(std::u16string_view encodingName, bool standalone);
  void WriteStartElement(std::u16string_view localName);
  void WriteStartElementNs(std::u16string_view localName, std::u16string_view namespaceUri);
  void WriteStartElementPrefixed(std::u16string_view prefix, std::u16string_view localName,
                                 std::u16string_view namespaceUri);
  void WriteEndElement();
  void WriteAttribute(std::u16string_view localName, std::u16string_view value);
  void WriteAttributeNs(std::u16string_view localName, std::u16string_view namespaceUri, std::u16string_view value);
  void WriteAttributePrefixed(std::u16string_view prefix, std::u16string_view localName,
                              std::u16string_view namespaceUri, std::u16string_view value);
  // Text of the innermost element; with preserveAllowed, text whose blanks would be lost gets
  // xml:space="preserve" on the open start tag.
  void WriteString(std::u16string_view text, bool preserveAllowed = true);
  void WriteElementString(std::u16string_view prefix, std::u16string_view localName, std::u16string_view namespaceUri,
                          std::u16string_view text);
  // Markup as it stands, except that a prefix declaration on one of its top-level start tags that
  // the open elements make alike is left out.
  void WriteRaw(std::u16string_view text);
  // Fast forms for writers that emit many small elements: an unprefixed element without namespace
  // and an attribute whose name and value are plain ASCII needing no escapes (numbers, cell
  // references, fixed keywords).
  void WriteStartElementAscii(std::string_view prefix, std::string_view localName);
  void WriteAttributeAscii(std::string_view localName, std::string_view value);
  // Text that is plain ASCII needing no escapes.
  void WriteStringAscii(std::string_view text);
  // Whole elements as plain ASCII markup, as they stand, inside the innermost open element: for
  // the many small elements of a hot loop (their prefixes bound by the elements around them).
  void WriteMarkupAscii(std::string_view markup);
  // Checks that every element was closed.
  void WriteEndDocument();
  // Writes everything buffered to the stream.
  void Flush();
  void Close() { Flush(); }

 private:
  void CloseStartTag();
  void WriteAttributeUtf8(std::string_view prefix, std::string_view localName, std::string_view namespaceUri,
                          std::u16string_view value);
  void WriteStartElementUtf8(std::string_view prefix, std::string_view localName, std::string_view namespaceUri);
  void FlushIfFull();

  TStream& stream_;
  TXmlEncoding encoding_;
  std::string out_;  // UTF-8
  std::string openNames_;
  std::vector<uint32_t> openStarts_;
  bool startTagOpen_ = false;
  TNamespaceStack namespaces_{TNamespaceKeys::Uri};  // key = URI, value = prefix
};

}  // namespace Vexilo
