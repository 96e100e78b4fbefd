/*
 * Builds XML in a UTF-8 buffer and hands it to the stream in large pieces, converting to UTF-16
 * only at that point when asked to. A start tag is left without its ">" so that attributes and
 * namespace declarations can still be added; the next child, text or markup completes it, and an
 * end with nothing in between turns it into an empty element. Open element names and namespace
 * levels grow and shrink together, one of each per element, so starts and ends must pair up. The
 * public string forms of elements and attributes convert their names and meet in two private UTF-8
 * methods.
 */
#include "XlsAdapter/openxml/XmlWriter.h"

#include "Core/streams/Stream.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/openxml/OpenXmlErrors.h"
#include "XlsAdapter/openxml/XmlPrefixes.h"
#include "XlsAdapter/openxml/XmlText.h"

namespace Vexilo {

namespace {

constexpr size_t kFlushSize = 64 * 1024;

// Carriage return is not counted: AppendEscapedXml writes it as an Office escape, so it never
// stands in the text as a literal blank.
bool IsXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

// Text whose whitespace a reader would not keep without xml:space: leading or trailing blanks, or
// two in a row.
bool NeedsPreserve(std::u16string_view text) {
  // Single inner blanks need no help: "a b" gives false, while " a" and "a  b" give true.
  if (text.empty()) return false;
  if (IsXmlSpace(text.front()) || IsXmlSpace(text.back())) return true;
  for (size_t i = 1; i < text.size(); ++i) {
    if (IsXmlSpace(text[i]) && IsXmlSpace(text[i - 1])) return true;
  }
  return false;
}

}  // namespace

TXmlWriter::TXmlWriter(TStream& stream, TXmlEncoding encoding, bool writePreamble)
    : stream_(stream), encoding_(encoding) {
  // The fill check mostly runs after an append, so the extra room lets a small write pass the
  // limit without reallocating.
  out_.reserve(kFlushSize + 1024);
  // The byte-order mark is written in the target encoding at Flush; here it is U+FEFF.
  if (writePreamble && stream_.GetPosition() == 0) out_ += "\xEF\xBB\xBF";
}

TXmlWriter::~TXmlWriter() {
  try {
    Flush();
  } catch (...) {
    // Destructors never throw; callers that need the error call Close.
  }
}

void TXmlWriter::FlushIfFull() {
  if (out_.size() >= kFlushSize) Flush();
}

void TXmlWriter::Flush() {
  if (out_.empty()) return;
  if (encoding_ == TXmlEncoding::Utf8) {
    WriteStreamBuffer(stream_, out_.data(), static_cast<int64_t>(out_.size()));
  } else {
    // The buffer never ends inside a character: every write appends whole characters.
    const std::u16string text = FromUtf8(out_);
    std::string bytes;
    bytes.reserve(text.size() * 2);
    // Low byte first, which is what makes it little endian: U+FEFF goes out as FF FE.
    for (char16_t c : text) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
    WriteStreamBuffer(stream_, bytes.data(), static_cast<int64_t>(bytes.size()));
  }
  out_.clear();
}

void TXmlWriter::CloseStartTag() {
  if (startTagOpen_) {
    out_ += '>';
    startTagOpen_ = false;
  }
}

// The encoding name is only text in the declaration; the bytes actually written follow the
// encoding given to the constructor, so the caller must keep the two in agreement.
void TXmlWriter::WriteStartDocument(std::u16string_view encodingName, bool standalone) {
  out_ += "<?xml version=\"1.0\" encoding=\"";
  AppendEscapedXml(out_, encodingName);
  out_ += "\" standalone=\"";
  out_ += standalone ? "yes" : "no";
  out_ += "\"?>";
}

void TXmlWriter::WriteStartElement(std::u16string_view localName) {
  WriteStartElementUtf8({}, ToUtf8(localName), {});
}

void TXmlWriter::WriteStartElementNs(std::u16string_view localName, std::u16string_view namespaceUri) {
  WriteStartElementUtf8({}, ToUtf8(localName), ToUtf8(namespaceUri));
}

void TXmlWriter::WriteStartElementPrefixed(std::u16string_view prefix, std::u16string_view localName,
                                           std::u16string_view namespaceUri) {
  WriteStartElementUtf8(ToUtf8(prefix), ToUtf8(localName), ToUtf8(namespaceUri));
}

void TXmlWriter::WriteStartElementUtf8(std::string_view prefix, std::string_view localName,
                                       std::string_view namespaceUri) {
  // The parent's tag must be completed before the child's "<" is appended, and before a flush can
  // send it off.
  CloseStartTag();
  FlushIfFull();
  std::string chosen(prefix);
  // A prefix given by the caller is kept even if the URI is already bound to another one; the
  // table is asked only when none was given.
  if (chosen.empty() && !namespaceUri.empty()) {
    if (const std::string* bound = namespaces_.Lookup(namespaceUri)) chosen = *bound;
  }
  // All open names share one string, and each start offset marks where a name begins: with "a" and
  // "x:b" open, the string is "ax:b" and the offsets are 0 and 1.
  openStarts_.push_back(static_cast<uint32_t>(openNames_.size()));
  if (!chosen.empty()) {
    openNames_ += chosen;
    openNames_ += ':';
  }
  openNames_ += localName;
  startTagOpen_ = true;
  out_ += '<';
  out_.append(openNames_, openStarts_.back());
  // The level is pushed before the declaration below is added, so that the binding ends with this
  // element and not with its parent.
  namespaces_.PushLevel();
  if (!namespaceUri.empty() && !namespaces_.IsBound(namespaceUri, chosen)) {
    WriteAttributeUtf8("xmlns", chosen, {}, FromUtf8(namespaceUri));
  }
}

void TXmlWriter::WriteEndElement() {
  if (openStarts_.empty()) throw ERangeError(u"Index out of bounds");
  // A tag still open means that nothing was written inside, so the element closes itself and its
  // name is not repeated.
  if (startTagOpen_) {
    out_ += " />";
  } else {
    out_ += "</";
    out_.append(openNames_, openStarts_.back());
    out_ += '>';
  }
  openNames_.resize(openStarts_.back());
  openStarts_.pop_back();
  startTagOpen_ = false;
  namespaces_.EndLevel();
  FlushIfFull();
}

void TXmlWriter::WriteAttribute(std::u16string_view localName, std::u16string_view value) {
  WriteAttributeUtf8({}, ToUtf8(localName), {}, value);
}

void TXmlWriter::WriteAttributeNs(std::u16string_view localName, std::u16string_view namespaceUri,
                                  std::u16string_view value) {
  WriteAttributeUtf8({}, ToUtf8(localName), ToUtf8(namespaceUri), value);
}

void TXmlWriter::WriteAttributePrefixed(std::u16string_view prefix, std::u16string_view localName,
                                        std::u16string_view namespaceUri, std::u16string_view value) {
  WriteAttributeUtf8(ToUtf8(prefix), ToUtf8(localName), ToUtf8(namespaceUri), value);
}

void TXmlWriter::WriteAttributeUtf8(std::string_view prefix, std::string_view localName,
                                    std::string_view namespaceUri, std::u16string_view value) {
  // Attributes are appended as they come, so this must run while the start tag is still open.
  if (prefix == "xmlns") {
    // A declaration: the table maps the URI to the prefix it declares.
    namespaces_.Add(ToUtf8(value), localName);
    out_ += " xmlns";
    if (!localName.empty()) {
      out_ += ':';
      out_ += localName;
    }
  } else if (!namespaceUri.empty()) {
    std::string chosen(prefix);
    // Unlike for elements, a prefix already bound to the URI wins over the one the caller passed.
    if (const std::string* bound = namespaces_.Lookup(namespaceUri)) {
      chosen = *bound;
    } else {
      // The declaration has to go out before the attribute's own name is begun. This call takes
      // the xmlns branch, so it recurses only once.
      WriteAttributeUtf8("xmlns", chosen, {}, FromUtf8(namespaceUri));
    }
    out_ += ' ';
    // An attribute has no default namespace: a URI bound only as the default is written unprefixed.
    if (!chosen.empty()) {
      out_ += chosen;
      out_ += ':';
    }
    out_ += localName;
  } else {
    out_ += ' ';
    if (!prefix.empty()) {
      out_ += prefix;
      out_ += ':';
    }
    out_ += localName;
  }
  out_ += "=\"";
  AppendEscapedAttribute(out_, value);
  out_ += '"';
}

void TXmlWriter::WriteString(std::u16string_view text, bool preserveAllowed) {
  // This comes before the tag is closed, since the attribute can only go on an open start tag;
  // later text in the same element gets none.
  if (preserveAllowed && startTagOpen_ && NeedsPreserve(text)) {
    WriteAttributeUtf8("xml", "space", {}, u"preserve");
  }
  // Returning with the tag still open lets an empty element end as " />".
  if (text.empty()) return;
  CloseStartTag();
  AppendEscapedXml(out_, text);
  FlushIfFull();
}

void TXmlWriter::WriteElementString(std::u16string_view prefix, std::u16string_view localName,
                                    std::u16string_view namespaceUri, std::u16string_view text) {
  WriteStartElementPrefixed(prefix, localName, namespaceUri);
  if (!text.empty()) WriteString(text, false);
  WriteEndElement();
}

void TXmlWriter::WriteRaw(std::u16string_view text) {
  CloseStartTag();
  // The scan for repeated declarations needs a separate copy of the markup, so text without any
  // prefix declaration skips it.
  if (text.find(u"xmlns:") == std::u16string_view::npos) {
    AppendUtf8Raw(out_, text);
  } else {
    // Kept elements declare what they use; what the open elements declare alike is not repeated.
    std::string raw;
    AppendUtf8Raw(raw, text);
    out_ += WithoutDeclarationsInScope(raw, [&](std::string_view prefix, std::string_view uri) {
      // The table is keyed by URI, so finding what a prefix stands for takes the reverse lookup.
      const std::string* bound = namespaces_.KeyOfValue(prefix);
      return bound != nullptr && *bound == uri;
    });
  }
  FlushIfFull();
}

void TXmlWriter::WriteStartElementAscii(std::string_view prefix, std::string_view localName) {
  WriteStartElementUtf8(prefix, localName, {});
}

// Goes around both the escaping and the namespace table, so a declaration written this way would
// be unknown to later lookups.
void TXmlWriter::WriteAttributeAscii(std::string_view localName, std::string_view value) {
  out_ += ' ';
  out_ += localName;
  out_ += "=\"";
  out_ += value;
  out_ += '"';
}

void TXmlWriter::WriteStringAscii(std::string_view text) {
  // Text that needs no escapes goes out as markup does.
  if (!text.empty()) WriteMarkupAscii(text);
}

void TXmlWriter::WriteMarkupAscii(std::string_view markup) {
  CloseStartTag();
  // A run as large as the buffer goes to the stream as it is, rather than copied through it.
  if (encoding_ == TXmlEncoding::Utf8 && markup.size() >= kFlushSize) {
    // What is already buffered must reach the stream first, or the markup would overtake it.
    // UTF-16 output cannot take this path, as its conversion happens in Flush.
    Flush();
    WriteStreamBuffer(stream_, markup.data(), static_cast<int64_t>(markup.size()));
    return;
  }
  out_ += markup;
  FlushIfFull();
}

void TXmlWriter::WriteEndDocument() {
  // Only checks the nesting; buffered output still waits for Flush, Close or the destructor.
  if (!openStarts_.empty()) RaisePlainError(kXmlWriterInternalError);
}

}  // namespace Vexilo
