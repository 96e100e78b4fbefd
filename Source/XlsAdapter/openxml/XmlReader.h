#pragma once
// The engine's forward-only XML pull reader. It recognises start, end and empty-element tags,
// attributes, text, comments, CDATA sections and processing instructions, resolves namespace
// prefixes, decodes the five predefined entities, character references and, in text, the Office
// escape "_xHHHH_", and hands back raw markup. Attribute values read as XML defines them (literal
// tabs and line ends become spaces); the Office escape stays in them unless asked for. It is not validating and reads no document type
// declaration (one is rejected).
//
// The input is scanned as UTF-8 bytes in a buffer (UTF-16 input is transcoded while it is read);
// names and attribute values are views into the current tag (in the buffer, or copied when the
// buffer moves on while it is current), and only what a caller asks for is turned into UTF-16.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "XlsAdapter/openxml/NamespaceStack.h"

namespace Vexilo {

class TStream;

struct TXmlAtt {
  std::u16string Name;    // local name
  std::u16string Value;   // decoded value
  std::u16string Prefix;  // as written, empty when none
  bool operator==(const TXmlAtt&) const = default;
};

class TXmlReader {
 public:
  static constexpr size_t kDefaultBufferSize = 64 * 1024;

  // Detects the encoding from the first bytes; fewer than three bytes is "Invalid XML file.".
  // The buffer size only matters to tests that split the input at awkward places.
  explicit TXmlReader(TStream& stream, size_t bufferSize = kDefaultBufferSize);
  ~TXmlReader();
  TXmlReader(const TXmlReader&) = delete;
  TXmlReader& operator=(const TXmlReader&) = delete;

  bool Eof();
  // Byte offsets into the input's UTF-8 form (counted after a byte-order mark; UTF-16 input counts as
  // its UTF-8 transcoding): where the "<" of the tag last read stands, and where reading goes on
  // (after that tag, or where ReadText stopped). Between the offset after a start tag and the tag
  // offset of the end tag ReadText stopped at lies the element's text as written, for a caller that
  // edits the input in place.
  int64_t TagOffset() const { return int64_t(tagOffset_); }
  int64_t Offset() const { return int64_t(dropped_ + pos_); }
  // The size of the whole input in bytes, as its stream gives it.
  int64_t InputSize();
  // Advances to the next start or end tag; false at the end of the input. Text, comments, CDATA
  // sections and processing instructions are passed over. An empty-element tag is reported once,
  // as a start tag with IsEmptyElement set.
  bool NextTag();

  bool IsEndTag() const { return isEndTag_; }
  bool IsEmptyElement() const { return isEmpty_; }
  std::u16string QualifiedName() const;
  std::u16string LocalName() const;
  std::u16string Prefix() const;
  std::string_view QualifiedNameUtf8() const { return {TagData() + name_.nameOff, name_.nameLen}; }
  std::string_view LocalNameUtf8() const { return {TagData() + name_.localOff, name_.localLen}; }
  std::string_view PrefixUtf8() const { return {TagData() + name_.nameOff, name_.prefixLen}; }

  // The namespace of the current tag's prefix (the default namespace for none).
  std::u16string GetNamespaceUri();
  std::string_view NamespaceUriUtf8();
  std::u16string NamespaceOfPrefix(std::u16string_view prefix);

  int32_t AttributeCount() const { return static_cast<int32_t>(atts_.size()); }
  std::u16string GetAttribute(std::u16string_view name);
  std::u16string GetAttributeNs(std::u16string_view name, std::u16string_view namespaceUri);
  // An attribute of escaped-string type (ST_Xstring, such as a table column's name): the Office
  // escape "_xHHHH_" is decoded too, which the other accessors leave as written.
  std::u16string GetXstringAttribute(std::u16string_view name);
  // The decoded value as UTF-8, empty when absent; valid until the next call or the next tag.
  std::string_view GetAttributeUtf8(std::string_view name);
  bool HasAttribute(std::string_view name) { return FindAttribute(name, {}, false) >= 0; }
  // The attributes in the order written, for a caller that takes several in one pass: the local
  // name, and the value as GetAttributeUtf8 gives it. Up to kAttributesByIndex attributes, the
  // first of a local name is the one GetAttributeUtf8 finds.
  static constexpr int32_t kAttributesByIndex = 11;
  std::string_view AttributeLocalNameUtf8(int32_t index) const {
    const TNameSpan& name = atts_[size_t(index)].name;
    return {TagData() + name.localOff, name.localLen};
  }
  std::string_view AttributeValueUtf8(int32_t index);
  std::vector<TXmlAtt> GetAttributes();
  // The namespace declarations of the current start tag, which GetAttributes leaves out, in the
  // order written: Prefix "xmlns", Name the prefix declared (empty for the default namespace),
  // Value the namespace.
  std::vector<TXmlAtt> GetNamespaceDeclarations() const;

  // Reads character data after a start tag. True when it ended at an end tag, on which the reader
  // then stands; false (with an empty text) when a child start tag comes first, before whose "<"
  // the reader is left. With a limit, the characters past it are read but not kept (the text is cut
  // between whole characters), and TextWasCut() says so afterwards. With markup, the comments and
  // processing instructions passed over in the text are appended to it as written.
  bool ReadText(std::u16string& text, size_t limit = std::u16string::npos, std::string* markup = nullptr);
  // ReadText for the common text of numbers and indexes: when the character data is plain ASCII
  // (no markup, entity, escape or line end) of at most limit characters, already in the buffer up
  // to the element's end tag, it is read as ReadText reads it, its bytes into text, and true.
  // Otherwise nothing is read and false: ReadText reads it then.
  bool TryReadAsciiText(std::string& text, size_t limit);
  bool TextWasCut() const { return textWasCut_; }
  // After a start tag: when the input goes on with a child written plainly, "<name>" (no
  // attributes), character data that ReadText takes without markup, entity, escape or line end, and
  // "</name>", all in the buffer, with at most limit characters, the child is read whole (its text
  // into text) and the reader goes on as NextTag does, whose answer goes to next. Otherwise nothing
  // is read and false. The first form takes only ASCII text (as TryReadAsciiText).
  bool TryReadPlainChild(std::string_view name, std::string& text, size_t limit, bool& next);
  bool TryReadPlainChild(std::string_view name, std::u16string& text, size_t limit, bool& next);
  // The UTF-16 form for a text of at most limit bytes (which is never more characters than bytes),
  // with the text's UTF-8 bytes into text as they stand.
  bool TryReadPlainChildUtf8(std::string_view name, std::string& text, size_t limit, bool& next);
  // As TryReadPlainChildUtf8 for a child that is the last of its parent, "</parent>" right after
  // it: the text is a view into the buffer, nothing is read yet. The view lasts until the reader
  // moves on: SkipPlainLastChild(name, parent, text) then goes past the child and the parent's end
  // tag and on as NextTag does.
  bool PeekPlainLastChildUtf8(std::string_view name, std::string_view parent, size_t limit, std::string_view& text);
  bool SkipPlainLastChild(std::string_view name, std::string_view parent, std::string_view text);
  // For a caller that reads elements written plainly from the input itself (the sheet-data
  // scanner's cells): the input from where reading goes on to the end of what is buffered, more of
  // it read first when fewer than want bytes are held (as much as the buffer's size allows, which
  // this never changes). The view lasts until the reader moves.
  std::string_view BufferedInput(size_t want);
  // Goes past the markup from the reading position up to a tag at offset at of BufferedInput(), and
  // reads that tag as NextTag would. opened is how many more elements are open just before that
  // tag than at the reading position (1 for an element whole up to its end tag, 0 for the end tag
  // of the element the reader is in). The caller has checked that what it passes over is what
  // NextTag and ReadText take without error or cut, with no namespace declaration, and that the
  // tag stands whole in the buffer.
  void SkipToTag(size_t at, int32_t opened = 1);
  std::u16string ReadElementText(size_t limit = std::u16string::npos);
  int32_t ReadElementInt();
  // For a part reader that takes elements of a few shapes straight from the bytes (the items of the
  // shared strings): the input after the current tag, as far as the buffer holds it, valid until the
  // reader moves. ReadMore adds to it, keeping what it held (false at the end of the input, or when
  // the buffer is full of it). PassOver passes over the first count bytes of it, which hold whole
  // elements declaring no namespace and, with closeCurrent, the end tag of the current element,
  // which the reader then stands on as when it has read it.
  std::string_view Unread() const { return {buf_.data() + pos_, end_ - pos_}; }
  bool ReadMore() { return end_ - pos_ + 16 <= buf_.size() && Fill(pos_); }
  void PassOver(size_t count, bool closeCurrent);
  // The markup between the current start tag and its end tag, as written. Afterwards the reader is
  // in the end-tag state with the end tag consumed.
  std::u16string ReadInnerXml();
  void SkipElement();
  std::u16string GetStartTagXml();
  // The current element whole, as written; prefixes it uses that an ancestor declared are declared
  // on its start tag too, so the text stands on its own.
  std::u16string ReadOuterXml();
  void ReadExpectedEnd(std::u16string_view qualifiedName);
  // Copies raw markup up to the next start tag whose name after its prefix is localName (with a
  // prefix when namespaceUri is not empty); that tag's "<" and name are consumed, not copied.
  std::u16string ReadRawUntilStartTag(std::u16string_view localName, std::u16string_view namespaceUri);

 private:
  // A qualified name within the tag copy: prefix = nameOff .. prefixLen, then the local name.
  struct TNameSpan {
    uint32_t nameOff = 0, nameLen = 0, prefixLen = 0, localOff = 0, localLen = 0;
    bool hasColon = false;
  };
  struct TAttSlot {
    TNameSpan name;
    uint32_t valueOff, valueLen;  // raw value
    bool plain;                   // the raw value needs no decoding
  };
  enum class TEncoding { Utf8, Utf16LE, Utf16BE };

  void DetectEncoding();
  bool Fill(size_t keep);
  bool Ensure(size_t count);
  size_t FillUtf16(char* out, size_t room);

  void ClearTag();
  void ParseTag();
  void ParseAttributes(size_t& o);
  bool HaveTagByte(size_t o);
  void ScanTagName(size_t& o, TNameSpan& span);
  void IndexExtraAttributes();
  void SkipBang(std::string* cdata, std::string* comment = nullptr);
  void ScanUntil(std::string_view pattern, std::string* out);
  size_t ScanRawName(size_t from);
  bool SkipTagRest(std::string* out);
  bool CopyUntilTag(std::string* out, bool stopAtEof);
  bool CopyMarkupDeclaration(std::string* out);
  void ReadInner(std::string* out);
  void SetEndState();
  void DecodeText(std::u16string& text);
  // The plain child of TryReadPlainChild at pos_: its text's bounds in the buffer, or false.
  bool FindPlainChild(std::string_view name, bool asciiOnly, size_t& textStart, size_t& textEnd) const;
  // True when the buffer holds the end tag "</name>" at offset at.
  bool EndTagAt(size_t at, std::string_view name) const;
  bool TakePlainChild(std::string_view name, size_t textEnd);
  // Both byte forms of TryReadPlainChild: the child's text as its bytes, only ASCII when asciiOnly.
  bool ReadPlainChildBytes(std::string_view name, bool asciiOnly, std::string& text, size_t limit, bool& next);

  int32_t FindAttribute(std::string_view local, std::string_view namespaceUri, bool useNamespace);
  const std::string& ResolvePrefix(std::string_view prefix);
  std::string_view RawValue(const TAttSlot& slot) const { return {TagData() + slot.valueOff, slot.valueLen}; }
  std::string StartTagUtf8();
  void DeclareInheritedPrefixes(std::string& text, size_t at);

  TStream& stream_;
  TEncoding encoding_ = TEncoding::Utf8;
  std::vector<char> buf_;
  bool textWasCut_ = false;
  size_t pos_ = 0;
  size_t end_ = 0;
  uint64_t dropped_ = 0;    // input bytes moved out of the front of the buffer
  uint64_t tagOffset_ = 0;  // the current tag's "<" in the input
  bool eof_ = false;
  std::vector<uint8_t> raw_;  // undecoded UTF-16 bytes held over
  size_t rawHeld_ = 0;

  // The current tag as written: in the buffer at tagStart_ while it is there, else in tag_, where
  // Fill copies it before letting it go (names and values are offsets from its "<").
  const char* TagData() const { return tagInBuffer_ ? buf_.data() + tagStart_ : tag_.data(); }
  size_t tagStart_ = 0;
  size_t tagLen_ = 0;
  bool tagInBuffer_ = false;
  std::string tag_;
  TNameSpan name_;
  bool isEndTag_ = false;
  bool isEmpty_ = false;
  std::vector<TAttSlot> atts_;
  std::unordered_map<std::string, uint32_t> extraIndex_;  // attributes past the eleventh
  TNamespaceStack namespaces_{TNamespaceKeys::Prefix};
  std::string scratch_;
  std::u16string scratch16_;
};

}  // namespace Vexilo
