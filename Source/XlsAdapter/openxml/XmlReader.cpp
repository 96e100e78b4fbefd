#include "XlsAdapter/openxml/XmlReader.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "Core/streams/Stream.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/text/StringUtils.h"
#include "Core/collections/UDictionary.h"
#include "XlsAdapter/openxml/XmlPrefixes.h"
#include "XlsAdapter/openxml/OpenXmlErrors.h"
#include "XlsAdapter/openxml/XmlText.h"

namespace Vexilo {

namespace {

// Attributes kept in document order without an index; from here on an index keyed by namespace and
// local name finds them and refuses duplicates.
constexpr size_t kInlineAttributes = TXmlReader::kAttributesByIndex;
// Longest entity name read before its ";".
constexpr size_t kMaxEntityName = 11;
// Namespace declarations in scope at once. Real parts have a few dozen; a document that nests
// thousands would make every prefix lookup walk them all.
constexpr int32_t kMaxNamespacesInScope = 4096;

struct TByteClass {
  bool nameEnd[256] = {};
  bool textSpecial[256] = {};
  bool space[256] = {};
  constexpr TByteClass() {
    for (char c : {'\t', '\n', '\r', ' ', '/', '=', '>'}) nameEnd[static_cast<uint8_t>(c)] = true;
    for (char c : {'<', '&', '_', '\r'}) textSpecial[static_cast<uint8_t>(c)] = true;
    for (char c : {'\t', '\n', '\r', ' '}) space[static_cast<uint8_t>(c)] = true;
  }
};
constexpr TByteClass kClass;

inline bool IsNameEnd(char c) { return kClass.nameEnd[static_cast<uint8_t>(c)]; }
inline bool IsSpace(char c) { return kClass.space[static_cast<uint8_t>(c)]; }

// XML the reader refuses, and XML that ends where it cannot, with what is wrong.
[[noreturn]] void RaiseInvalid(const char16_t* what) { RaisePlainError(kInvalidXmlFile, what); }
[[noreturn]] void RaiseEnd(const char16_t* what) { RaisePlainError(kEndOfXmlFile, what); }
constexpr const char16_t* kTooShort = u"it is too short to be XML";
constexpr const char16_t* kEndsInTag = u"it ends inside a tag";
constexpr const char16_t* kEndsInMarkup = u"it ends inside a comment, a CDATA section or a processing instruction";
constexpr const char16_t* kEndsInElement = u"it ends inside an element";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The Office escape "_xHHHH_" at p (count bytes available); true with its code unit.
bool ParseOfficeEscape(const char* p, size_t count, char16_t& unit) {
  if (count < 7 || p[0] != '_' || p[1] != 'x' || p[6] != '_') return false;
  int value = 0;
  for (int k = 2; k < 6; ++k) {
    const int h = HexValue(p[k]);
    if (h < 0) return false;
    value = value * 16 + h;
  }
  unit = static_cast<char16_t>(value);
  return true;
}

[[noreturn]] void RaiseBadNumber(std::string_view text) {
  throw EConvertError(u"'" + TextForMessage(FromUtf8(text)) + u"' is not a valid integer value");
}

// An entity or character reference at p ("&" first, count bytes available). Returns the bytes it
// takes and its code point. Character references to U+0000, to surrogates or above U+10FFFF would
// make invalid text and are rejected.
size_t ParseEntity(const char* p, size_t count, char32_t& cp) {
  size_t k = 1;
  while (k < count && k <= kMaxEntityName && p[k] != ';') ++k;
  if (k >= count || p[k] != ';') RaiseInvalid(u"an entity reference has no ';'");
  const std::string_view name(p + 1, k - 1);
  if (name.size() >= 2 && name[0] == '#') {
    std::string_view digits = name.substr(1);
    int base = 10;
    if (digits[0] == 'x' && digits.size() > 1) {
      base = 16;
      digits.remove_prefix(1);
    }
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (error != std::errc() || end != digits.data() + digits.size()) RaiseBadNumber(digits);
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
      RaiseInvalid(u"a character reference names no character");
    cp = static_cast<char32_t>(value);
  } else if (name == "amp") {
    cp = '&';
  } else if (name == "lt") {
    cp = '<';
  } else if (name == "gt") {
    cp = '>';
  } else if (name == "quot") {
    cp = '"';
  } else if (name == "apos") {
    cp = '\'';
  } else {
    RaiseInvalid(u"an entity reference names no entity of XML");
  }
  return k + 1;
}

// Bytes of a raw attribute value that need more than copying.
constexpr bool IsValueSpecial(char c) { return c == '&' || c == '\t' || c == '\n' || c == '\r'; }

// Decodes an attribute value as XML reads it: entities and character references decoded, and each
// tab, line feed and carriage return written literally read as a space (a line end of CR LF as one
// space); characters written as references stay what they are. The Office escape "_xHHHH_" is
// decoded only with officeEscapes: it belongs to the attributes of escaped-string type, and other
// values (VML shape-type ids such as "_x0000_t202") hold it as plain text.
void DecodeValue(std::string_view raw, std::u16string& out, bool officeEscapes) {
  out.clear();
  size_t i = 0;
  while (i < raw.size()) {
    size_t run = i;
    while (run < raw.size() && !IsValueSpecial(raw[run]) && !(officeEscapes && raw[run] == '_')) ++run;
    AppendFromUtf8(out, std::string_view(raw.data() + i, run - i));
    i = run;
    if (i >= raw.size()) break;
    if (raw[i] == '&') {
      char32_t cp;
      i += ParseEntity(raw.data() + i, raw.size() - i, cp);
      AppendUtf16(out, cp);
    } else if (raw[i] != '_') {
      i += raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
      out += u' ';
    } else {
      char16_t unit;
      if (ParseOfficeEscape(raw.data() + i, raw.size() - i, unit)) {
        out += unit;
        i += 7;
      } else {
        out += u'_';
        ++i;
      }
    }
  }
}

// Checks the entities of a raw value while its tag is read, so a malformed value fails where the
// tag is, whether or not anybody asks for it. Returns whether the value reads as it is written
// (Office escapes aside).
bool CheckValue(std::string_view raw) {
  bool plain = true;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '&') {
      char32_t cp;
      i += ParseEntity(raw.data() + i, raw.size() - i, cp) - 1;
      plain = false;
    } else if (IsValueSpecial(raw[i])) {
      plain = false;
    }
  }
  return plain;
}

// The end of the last complete UTF-8 sequence in [from, to).
size_t CompleteSequenceEnd(const char* b, size_t from, size_t to) {
  size_t k = to;
  int back = 0;
  while (k > from && back < 3 && (static_cast<uint8_t>(b[k - 1]) & 0xC0) == 0x80) {
    --k;
    ++back;
  }
  if (k == from) return to;
  const auto lead = static_cast<uint8_t>(b[k - 1]);
  if (lead < 0xC0) return to;
  const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  return to - (k - 1) < need ? k - 1 : to;
}

}  // namespace

// ---- input --------------------------------------------------------------------------------------

TXmlReader::TXmlReader(TStream& stream, size_t bufferSize) : stream_(stream) {
  buf_.resize(std::max<size_t>(bufferSize, 16));
  DetectEncoding();
}

TXmlReader::~TXmlReader() = default;

void TXmlReader::DetectEncoding() {
  uint8_t head[3];
  if (stream_.GetSize() - stream_.GetPosition() < 3 || stream_.Read(head, 2) != 2) RaiseInvalid(kTooShort);
  auto keep = [&](TEncoding encoding) {
    encoding_ = encoding;
    if (encoding == TEncoding::Utf8) {
      buf_[0] = static_cast<char>(head[0]);
      buf_[1] = static_cast<char>(head[1]);
      end_ = 2;
    } else {
      raw_.assign(head, head + 2);
      rawHeld_ = 2;
    }
  };
  if (head[0] == 0x00) {
    keep(TEncoding::Utf16BE);
  } else if (head[0] == '<') {
    keep(head[1] != 0 ? TEncoding::Utf8 : TEncoding::Utf16LE);
  } else if (head[0] == 0xEF) {
    if (stream_.Read(head + 2, 1) != 1) RaiseInvalid(kTooShort);
    encoding_ = TEncoding::Utf8;
  } else if (head[0] == 0xFE) {
    encoding_ = TEncoding::Utf16BE;
  } else if (head[0] == 0xFF) {
    encoding_ = TEncoding::Utf16LE;
  } else {
    keep(TEncoding::Utf8);
  }
}

// Moves the bytes from keep on to the front of the buffer (so every index the caller holds drops by
// keep) and reads more. False when the input has ended and nothing was added.
bool TXmlReader::Fill(size_t keep) {
  if (tagInBuffer_ && keep > tagStart_) {
    tag_.assign(buf_.data() + tagStart_, tagLen_);
    tagInBuffer_ = false;
  }
  if (keep > 0) {
    std::memmove(buf_.data(), buf_.data() + keep, end_ - keep);
    dropped_ += keep;
    end_ -= keep;
    pos_ -= keep;
    tagStart_ = tagStart_ >= keep ? tagStart_ - keep : 0;
  }
  if (eof_) return false;
  // UTF-16 input needs room for a few transcoded characters.
  if (buf_.size() - end_ < 16) buf_.resize(buf_.size() * 2);
  size_t added;
  if (encoding_ == TEncoding::Utf8) {
    added = static_cast<size_t>(stream_.Read(buf_.data() + end_, static_cast<int64_t>(buf_.size() - end_)));
  } else {
    added = FillUtf16(buf_.data() + end_, buf_.size() - end_);
  }
  if (added == 0) {
    eof_ = true;
    return false;
  }
  end_ += added;
  return true;
}

// Reads UTF-16 bytes and writes them as UTF-8 into out (room bytes). An odd byte or a high
// surrogate at the end waits for the next read; lone surrogates become U+FFFD.
size_t TXmlReader::FillUtf16(char* out, size_t room) {
  const size_t maxUnits = std::max<size_t>(room / 3, 2);
  if (raw_.size() < maxUnits * 2 + 2) raw_.resize(maxUnits * 2 + 2);
  for (;;) {
    const size_t want = maxUnits * 2 - std::min(rawHeld_, maxUnits * 2);
    const size_t got = want > 0 ? static_cast<size_t>(stream_.Read(raw_.data() + rawHeld_, static_cast<int64_t>(want))) : 0;
    rawHeld_ += got;
    const bool last = got == 0;
    const bool big = encoding_ == TEncoding::Utf16BE;
    size_t units = rawHeld_ / 2;
    auto unitAt = [&](size_t u) -> char16_t {
      const uint8_t a = raw_[2 * u], b = raw_[2 * u + 1];
      return big ? static_cast<char16_t>(a << 8 | b) : static_cast<char16_t>(b << 8 | a);
    };
    if (!last && units > 0 && unitAt(units - 1) >= 0xD800 && unitAt(units - 1) <= 0xDBFF) --units;
    std::u16string text;
    text.reserve(units);
    for (size_t u = 0; u < units; ++u) text += unitAt(u);
    std::string utf8 = ToUtf8(text);
    if (utf8.size() > room) {
      // Cannot happen: three bytes per unit at most, and room holds maxUnits * 3.
      throw EAssertionFailed(u"Source\\XlsAdapter\\openxml\\XmlReader");
    }
    std::memcpy(out, utf8.data(), utf8.size());
    const size_t used = units * 2;
    std::memmove(raw_.data(), raw_.data() + used, rawHeld_ - used);
    rawHeld_ -= used;
    if (!utf8.empty() || last) {
      if (last && utf8.empty() && rawHeld_ > 0) {
        // A dangling odd byte or high surrogate at the very end.
        std::memcpy(out, "\xEF\xBF\xBD", 3);
        rawHeld_ = 0;
        return 3;
      }
      return utf8.size();
    }
  }
}

bool TXmlReader::Ensure(size_t count) {
  while (end_ - pos_ < count) {
    if (!Fill(pos_)) return false;
  }
  return true;
}

bool TXmlReader::Eof() {
  while (pos_ >= end_) {
    if (!Fill(pos_)) return true;
  }
  return false;
}

// ---- tags ---------------------------------------------------------------------------------------

void TXmlReader::ClearTag() {
  isEndTag_ = false;
  isEmpty_ = false;
  atts_.clear();
  if (!extraIndex_.empty()) extraIndex_.clear();
}

bool TXmlReader::NextTag() {
  ClearTag();
  for (;;) {
    for (;;) {
      const void* lt = std::memchr(buf_.data() + pos_, '<', end_ - pos_);
      if (lt != nullptr) {
        pos_ = static_cast<size_t>(static_cast<const char*>(lt) - buf_.data());
        break;
      }
      pos_ = end_;
      if (!Fill(pos_)) return false;
    }
    if (!Ensure(2)) RaiseEnd(kEndsInTag);
    const char next = buf_[pos_ + 1];
    if (next == '!') {
      SkipBang(nullptr);
    } else if (next == '?') {
      pos_ += 2;
      ScanUntil("?>", nullptr);
    } else {
      ParseTag();
      return true;
    }
  }
}

// True when the tag byte at offset o (from the tag's "<") is in the buffer, reading more if needed.
inline bool TXmlReader::HaveTagByte(size_t o) {
  while (tagStart_ + o >= end_) {
    if (!Fill(tagStart_)) return false;
  }
  return true;
}

// Reads the tag at pos_ ("<" and one more byte are in the buffer). Offsets are kept relative to the
// tag's "<" because reading more input moves the buffer; the finished tag stays where it is, and
// every name and value is a view into it.
void TXmlReader::ParseTag() {
  tagInBuffer_ = false;  // the tag before is done with
  tagStart_ = pos_;
  tagOffset_ = dropped_ + pos_;
  size_t o = 1;
  if (buf_[tagStart_ + 1] == '/') {
    isEndTag_ = true;
    namespaces_.EndLevel();
    o = 2;
  } else {
    namespaces_.PushLevel();
  }
  ScanTagName(o, name_);
  if (isEndTag_) {
    // An end tag holds its name and perhaps blanks, nothing else.
    while (HaveTagByte(o) && IsSpace(buf_[tagStart_ + o])) ++o;
    if (!HaveTagByte(o) || buf_[tagStart_ + o] != '>') RaiseInvalid(u"an end tag holds more than its name");
    ++o;
  } else {
    ParseAttributes(o);
  }
  tagLen_ = o;
  tagInBuffer_ = true;
  pos_ = tagStart_ + o;
  if (atts_.size() > kInlineAttributes) IndexExtraAttributes();
}

// Reads a name from offset o up to a name end into span, where it is kept (written in place: a
// span handed back by value is read back before its stores are done, which stalls every tag); the
// last ":" splits prefix and local name.
void TXmlReader::ScanTagName(size_t& o, TNameSpan& span) {
  span.nameOff = static_cast<uint32_t>(o);
  size_t colon = SIZE_MAX;
  for (;;) {
    // The bytes in the buffer are scanned without asking for more at each one.
    const char* tag = buf_.data() + tagStart_;
    const size_t have = end_ - tagStart_;
    while (o < have && !IsNameEnd(tag[o])) {
      if (tag[o] == ':') colon = o;
      ++o;
    }
    if (o < have) break;
    if (!HaveTagByte(o)) RaiseInvalid(kEndsInTag);
  }
  span.nameLen = static_cast<uint32_t>(o - span.nameOff);
  span.hasColon = colon != SIZE_MAX;
  if (span.hasColon) {
    span.prefixLen = static_cast<uint32_t>(colon - span.nameOff);
    span.localOff = static_cast<uint32_t>(colon + 1);
    span.localLen = static_cast<uint32_t>(o - colon - 1);
  } else {
    span.prefixLen = 0;
    span.localOff = span.nameOff;
    span.localLen = span.nameLen;
  }
}

// Reads what follows the name up to the end of the tag; o ends just after the ">".
void TXmlReader::ParseAttributes(size_t& o) {
  auto skipSpace = [&] {
    for (;;) {
      if (!HaveTagByte(o)) RaiseInvalid(kEndsInTag);
      if (!IsSpace(buf_[tagStart_ + o])) return;
      ++o;
    }
  };
  for (;;) {
    skipSpace();
    const char c = buf_[tagStart_ + o];
    if (c == '>') {
      ++o;
      return;
    }
    if (c == '/') {
      if (!HaveTagByte(o + 1) || buf_[tagStart_ + o + 1] != '>') RaiseInvalid(u"a '/' in a tag is not followed by '>'");
      isEmpty_ = true;
      namespaces_.EndLevel();
      o += 2;
      return;
    }
    // An attribute: name, "=", quoted value.
    TAttSlot slot{};
    ScanTagName(o, slot.name);
    if (slot.name.nameLen == 0) RaiseInvalid(u"an attribute has no name");
    skipSpace();
    if (buf_[tagStart_ + o] != '=') RaiseInvalid(u"an attribute's name is not followed by '='");
    ++o;
    skipSpace();
    const char quote = buf_[tagStart_ + o];
    if (quote != '"' && quote != '\'') RaiseInvalid(u"an attribute's value is not in quotes");
    ++o;
    slot.valueOff = static_cast<uint32_t>(o);
    for (;;) {
      const char* from = buf_.data() + tagStart_ + o;
      const void* q = std::memchr(from, quote, end_ - (tagStart_ + o));
      if (q != nullptr) {
        o += static_cast<size_t>(static_cast<const char*>(q) - from);
        break;
      }
      o = end_ - tagStart_;
      if (!HaveTagByte(o)) RaiseInvalid(u"it ends inside an attribute's value");
    }
    slot.valueLen = static_cast<uint32_t>(o - slot.valueOff);
    ++o;  // the closing quote
    const std::string_view raw(buf_.data() + tagStart_ + slot.valueOff, slot.valueLen);
    slot.plain = CheckValue(raw);
    const std::string_view prefix(buf_.data() + tagStart_ + slot.name.nameOff, slot.name.prefixLen);
    const std::string_view local(buf_.data() + tagStart_ + slot.name.localOff, slot.name.localLen);
    const bool hasPrefix = slot.name.hasColon;
    const bool declaration = hasPrefix ? prefix == "xmlns" : local == "xmlns";
    if (declaration && namespaces_.Count() >= kMaxNamespacesInScope)
      RaiseInvalid(u"it declares more namespaces at once than a reader holds");
    if (hasPrefix && prefix == "xmlns") {
      if (slot.plain) {
        namespaces_.Add(local, raw);
      } else {
        DecodeValue(raw, scratch16_, false);
        namespaces_.Add(local, ToUtf8(scratch16_));
      }
    } else if (!hasPrefix && local == "xmlns") {
      if (slot.plain) {
        namespaces_.Add("", raw);
      } else {
        DecodeValue(raw, scratch16_, false);
        namespaces_.Add("", ToUtf8(scratch16_));
      }
    } else {
      atts_.push_back(slot);
    }
  }
}

// Attributes past the eleventh are found by namespace and local name. Two with the same expanded
// name are a duplicate, whatever prefixes they were written with.
void TXmlReader::IndexExtraAttributes() {
  for (size_t k = kInlineAttributes; k < atts_.size(); ++k) {
    const TAttSlot& slot = atts_[k];
    std::string key = ResolvePrefix(std::string_view(TagData() + slot.name.nameOff, slot.name.prefixLen));
    key += ':';
    key.append(TagData() + slot.name.localOff, slot.name.localLen);
    if (!extraIndex_.emplace(std::move(key), static_cast<uint32_t>(k)).second) {
      RaiseDuplicatedKey();
    }
  }
}

// Passes over the markup after "<!" at pos_: the content of a CDATA section is appended to cdata, a
// comment whole to comment, when they are given.
void TXmlReader::SkipBang(std::string* cdata, std::string* comment) {
  pos_ += 2;
  if (!Ensure(1)) RaiseEnd(kEndsInMarkup);
  if (buf_[pos_] == '-') {
    if (!Ensure(2)) RaiseEnd(kEndsInMarkup);
    if (buf_[pos_ + 1] != '-') RaiseInvalid(u"'<!-' opens no comment");
    pos_ += 2;
    if (comment != nullptr) comment->append("<!--");
    ScanUntil("--", comment);
    if (!Ensure(1)) RaiseEnd(kEndsInMarkup);
    if (buf_[pos_] != '>') RaiseInvalid(u"a comment holds '--'");
    if (comment != nullptr) comment->append("-->");
    ++pos_;
  } else if (buf_[pos_] == '[') {
    if (!Ensure(7) || std::memcmp(buf_.data() + pos_, "[CDATA[", 7) != 0) RaiseInvalid(u"'<![' opens no CDATA section");
    pos_ += 7;
    ScanUntil("]]>", cdata);
  } else {
    // A document type declaration or other "<!" markup.
    RaiseInvalid(u"it holds a document type declaration");
  }
}

// Consumes input through the next occurrence of pattern; what lies before it goes to out.
void TXmlReader::ScanUntil(std::string_view pattern, std::string* out) {
  for (;;) {
    const std::string_view hay(buf_.data() + pos_, end_ - pos_);
    const size_t found = hay.find(pattern);
    if (found != std::string_view::npos) {
      if (out != nullptr) out->append(hay.data(), found);
      pos_ += found + pattern.size();
      return;
    }
    const size_t hold = std::min(hay.size(), pattern.size() - 1);
    const size_t emit = hay.size() - hold;
    if (out != nullptr) out->append(hay.data(), emit);
    pos_ += emit;
    if (!Fill(pos_)) RaiseEnd(kEndsInMarkup);
  }
}

// ---- names and attributes -----------------------------------------------------------------------

std::u16string TXmlReader::QualifiedName() const { return FromUtf8(QualifiedNameUtf8()); }
std::u16string TXmlReader::LocalName() const { return FromUtf8(LocalNameUtf8()); }
std::u16string TXmlReader::Prefix() const { return FromUtf8(PrefixUtf8()); }

const std::string& TXmlReader::ResolvePrefix(std::string_view prefix) {
  static const std::string kNone;
  if (prefix.empty()) return kNone;
  const std::string* uri = namespaces_.Lookup(prefix);
  if (uri == nullptr)
    RaisePlainError(kNamespaceNotFound, u"the prefix " + TextForMessage(FromUtf8(prefix)) + u" is not declared");
  return *uri;
}

std::string_view TXmlReader::NamespaceUriUtf8() {
  const std::string* uri = namespaces_.Lookup(PrefixUtf8());
  if (uri == nullptr)
    RaisePlainError(kNamespaceNotFound, u"the prefix " + TextForMessage(FromUtf8(PrefixUtf8())) + u" is not declared");
  return *uri;
}

std::u16string TXmlReader::GetNamespaceUri() { return FromUtf8(NamespaceUriUtf8()); }

std::u16string TXmlReader::NamespaceOfPrefix(std::u16string_view prefix) {
  return FromUtf8(ResolvePrefix(ToUtf8(prefix)));
}

// The first eleven attributes are searched in document order by local name (and, when a namespace
// is asked for, by the namespace of their prefix); later ones through the index.
int32_t TXmlReader::FindAttribute(std::string_view local, std::string_view namespaceUri, bool useNamespace) {
  const size_t inlineCount = std::min(atts_.size(), kInlineAttributes);
  for (size_t k = 0; k < inlineCount; ++k) {
    const TAttSlot& slot = atts_[k];
    if (std::string_view(TagData() + slot.name.localOff, slot.name.localLen) != local) continue;
    if (useNamespace && ResolvePrefix(std::string_view(TagData() + slot.name.nameOff, slot.name.prefixLen)) != namespaceUri) {
      continue;
    }
    return static_cast<int32_t>(k);
  }
  if (atts_.size() > kInlineAttributes) {
    std::string key(namespaceUri);
    key += ':';
    key += local;
    const auto found = extraIndex_.find(key);
    if (found != extraIndex_.end()) return static_cast<int32_t>(found->second);
  }
  return -1;
}

std::u16string TXmlReader::GetAttribute(std::u16string_view name) { return GetAttributeNs(name, u""); }

std::u16string TXmlReader::GetAttributeNs(std::u16string_view name, std::u16string_view namespaceUri) {
  const std::string uri = ToUtf8(namespaceUri);
  const int32_t k = FindAttribute(ToUtf8(name), uri, !uri.empty());
  std::u16string value;
  if (k >= 0) DecodeValue(RawValue(atts_[k]), value, false);
  return value;
}

std::u16string TXmlReader::GetXstringAttribute(std::u16string_view name) {
  const int32_t k = FindAttribute(ToUtf8(name), {}, false);
  std::u16string value;
  if (k >= 0) DecodeValue(RawValue(atts_[k]), value, true);
  return value;
}

std::string_view TXmlReader::GetAttributeUtf8(std::string_view name) {
  const int32_t k = FindAttribute(name, {}, false);
  if (k < 0) return {};
  return AttributeValueUtf8(k);
}

std::string_view TXmlReader::AttributeValueUtf8(int32_t index) {
  const TAttSlot& slot = atts_[size_t(index)];
  if (slot.plain) return RawValue(slot);
  DecodeValue(RawValue(slot), scratch16_, false);
  scratch_ = ToUtf8(scratch16_);
  return scratch_;
}

std::vector<TXmlAtt> TXmlReader::GetAttributes() {
  std::vector<TXmlAtt> result;
  result.reserve(atts_.size());
  for (const TAttSlot& slot : atts_) {
    TXmlAtt att;
    att.Name = FromUtf8(std::string_view(TagData() + slot.name.localOff, slot.name.localLen));
    att.Prefix = FromUtf8(std::string_view(TagData() + slot.name.nameOff, slot.name.prefixLen));
    DecodeValue(RawValue(slot), att.Value, false);
    result.push_back(std::move(att));
  }
  return result;
}

std::vector<TXmlAtt> TXmlReader::GetNamespaceDeclarations() const {
  std::vector<TXmlAtt> result;
  for (const TNamespaceAndLevel& declaration : namespaces_.LevelDeclarations())
    result.push_back({FromUtf8(declaration.Key), FromUtf8(declaration.Value), u"xmlns"});
  return result;
}

// ---- text ---------------------------------------------------------------------------------------

bool TXmlReader::ReadText(std::u16string& text, size_t limit, std::string* markup) {
  text.clear();
  textWasCut_ = false;
  // At most one buffer's run is appended past the limit before it is cut again.
  auto keepLimit = [&] {
    if (text.size() <= limit) return;
    size_t keep = limit;
    if (keep > 0 && text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF) --keep;
    text.resize(keep);
    limit = keep;  // later runs never add the other half of a pair left out
    textWasCut_ = true;
  };
  for (;;) {
    keepLimit();
    const char* b = buf_.data();
    size_t i = pos_;
    while (i < end_ && !kClass.textSpecial[static_cast<uint8_t>(b[i])]) ++i;
    if (i == end_) {
      // The run reaches the end of the buffer: keep an incomplete character for the next fill.
      const size_t cut = CompleteSequenceEnd(b, pos_, end_);
      AppendFromUtf8(text, std::string_view(b + pos_, cut - pos_));
      pos_ = cut;
      if (!Fill(pos_)) {
        AppendFromUtf8(text, std::string_view(buf_.data() + pos_, end_ - pos_));
        pos_ = end_;
        RaiseEnd(kEndsInElement);
      }
      continue;
    }
    AppendFromUtf8(text, std::string_view(b + pos_, i - pos_));
    pos_ = i;
    switch (b[i]) {
      case '<': {
        if (!Ensure(2)) RaiseEnd(kEndsInTag);
        const char next = buf_[pos_ + 1];
        if (next == '/') {
          keepLimit();
          ClearTag();
          ParseTag();
          return true;
        }
        if (next == '?') {
          pos_ += 2;
          if (markup != nullptr) markup->append("<?");
          ScanUntil("?>", markup);
          if (markup != nullptr) markup->append("?>");
        } else if (next == '!') {
          std::string cdata;
          SkipBang(&cdata, markup);
          AppendFromUtf8(text, std::string_view(cdata.data(), cdata.size()));
        } else {
          text.clear();
          return false;
        }
        break;
      }
      case '&': {
        Ensure(kMaxEntityName + 2);
        char32_t cp;
        pos_ += ParseEntity(buf_.data() + pos_, end_ - pos_, cp);
        AppendUtf16(text, cp);
        break;
      }
      case '_': {
        Ensure(7);
        char16_t unit;
        if (ParseOfficeEscape(buf_.data() + pos_, end_ - pos_, unit)) {
          text += unit;
          pos_ += 7;
        } else {
          text += u'_';
          ++pos_;
        }
        break;
      }
      default: {  // '\r': a line end of CR LF or a lone CR reads as LF
        Ensure(2);
        pos_ += (end_ - pos_ >= 2 && buf_[pos_ + 1] == '\n') ? 2 : 1;
        text += u'\n';
        break;
      }
    }
  }
}

bool TXmlReader::TryReadAsciiText(std::string& text, size_t limit) {
  const char* b = buf_.data();
  size_t i = pos_;
  while (i < end_ && static_cast<uint8_t>(b[i]) < 0x80 && !kClass.textSpecial[static_cast<uint8_t>(b[i])]) ++i;
  if (i + 1 >= end_ || b[i] != '<' || b[i + 1] != '/' || i - pos_ > limit) return false;
  text.assign(b + pos_, i - pos_);
  pos_ = i;
  textWasCut_ = false;
  ClearTag();
  ParseTag();
  return true;
}

bool TXmlReader::FindPlainChild(std::string_view name, bool asciiOnly, size_t& textStart, size_t& textEnd) const {
  const char* b = buf_.data();
  const size_t open = name.size() + 2;  // "<name>"
  if (isEmpty_ || isEndTag_ || end_ - pos_ < open || b[pos_] != '<' || b[pos_ + open - 1] != '>' ||
      std::memcmp(b + pos_ + 1, name.data(), name.size()) != 0)
    return false;
  size_t i = pos_ + open;
  if (asciiOnly) {
    while (i < end_ && static_cast<uint8_t>(b[i]) < 0x80 && !kClass.textSpecial[static_cast<uint8_t>(b[i])]) ++i;
  } else {
    while (i < end_ && !kClass.textSpecial[static_cast<uint8_t>(b[i])]) ++i;
  }
  if (!EndTagAt(i, name)) return false;
  textStart = pos_ + open;
  textEnd = i;
  return true;
}

bool TXmlReader::EndTagAt(size_t at, std::string_view name) const {
  const char* b = buf_.data();
  const size_t close = name.size() + 3;  // "</name>"
  return end_ - at >= close && b[at] == '<' && b[at + 1] == '/' && b[at + close - 1] == '>' &&
         std::memcmp(b + at + 2, name.data(), name.size()) == 0;
}

// The child's start and end tag open and close one namespace level, as NextTag would have.
bool TXmlReader::TakePlainChild(std::string_view name, size_t textEnd) {
  pos_ = textEnd + name.size() + 3;
  textWasCut_ = false;
  return NextTag();
}

bool TXmlReader::ReadPlainChildBytes(std::string_view name, bool asciiOnly, std::string& text, size_t limit,
                                     bool& next) {
  size_t start = 0, end = 0;
  if (!FindPlainChild(name, asciiOnly, start, end) || end - start > limit) return false;
  text.assign(buf_.data() + start, end - start);
  next = TakePlainChild(name, end);
  return true;
}

bool TXmlReader::TryReadPlainChild(std::string_view name, std::string& text, size_t limit, bool& next) {
  return ReadPlainChildBytes(name, true, text, limit, next);
}

bool TXmlReader::TryReadPlainChildUtf8(std::string_view name, std::string& text, size_t limit, bool& next) {
  return ReadPlainChildBytes(name, false, text, limit, next);
}

bool TXmlReader::PeekPlainLastChildUtf8(std::string_view name, std::string_view parent, size_t limit,
                                        std::string_view& text) {
  size_t start = 0, end = 0;
  if (!FindPlainChild(name, false, start, end) || end - start > limit) return false;
  if (!EndTagAt(end + name.size() + 3, parent)) return false;  // "</parent>" after "</name>"
  text = std::string_view(buf_.data() + start, end - start);
  return true;
}

bool TXmlReader::SkipPlainLastChild(std::string_view name, std::string_view parent, std::string_view text) {
  // The child's tags open and close a namespace level, the parent's end tag closes the parent's.
  pos_ = size_t(text.data() + text.size() - buf_.data()) + name.size() + 3 + parent.size() + 3;
  namespaces_.EndLevel();
  textWasCut_ = false;
  return NextTag();
}

bool TXmlReader::TryReadPlainChild(std::string_view name, std::u16string& text, size_t limit, bool& next) {
  size_t start = 0, end = 0;
  if (!FindPlainChild(name, false, start, end) || (end - start) / 4 > limit) return false;
  text.clear();
  AppendFromUtf8(text, std::string_view(buf_.data() + start, end - start));
  if (text.size() > limit) {
    text.clear();
    return false;
  }
  next = TakePlainChild(name, end);
  return true;
}

std::string_view TXmlReader::BufferedInput(size_t want) {
  // More is read only into the room the buffer has (Fill grows a buffer with less than 16 bytes
  // free): a small buffer stays as small as its reader asked.
  const size_t held = end_ - pos_;
  if (held < want && pos_ > 0 && buf_.size() - held >= 16) Fill(pos_);
  return {buf_.data() + pos_, end_ - pos_};
}

void TXmlReader::SkipToTag(size_t at, int32_t opened) {
  // Each start tag still open before the tag opened a namespace level, an end tag read closes one;
  // the elements passed over whole opened and closed theirs.
  for (int32_t k = 0; k < opened; ++k) namespaces_.PushLevel();
  ClearTag();
  textWasCut_ = false;
  pos_ += at;
  const char* tag = buf_.data() + pos_;
  if (tag[1] != '/') {
    ParseTag();
    return;
  }
  // "</name>" with a name of no prefix is taken as ParseTag takes it, without its scans.
  size_t o = 2;
  while (pos_ + o < end_ && !IsNameEnd(tag[o]) && tag[o] != ':') ++o;
  if (pos_ + o == end_ || tag[o] != '>' || o == 2) {
    ParseTag();
    return;
  }
  tagStart_ = pos_;
  tagOffset_ = dropped_ + pos_;
  isEndTag_ = true;
  namespaces_.EndLevel();
  const auto nameLen = static_cast<uint32_t>(o - 2);
  name_ = {2, nameLen, 0, 2, nameLen, false};
  tagLen_ = o + 1;
  tagInBuffer_ = true;
  pos_ = tagStart_ + tagLen_;
}

void TXmlReader::PassOver(size_t count, bool closeCurrent) {
  pos_ += count;
  if (!closeCurrent) return;
  namespaces_.EndLevel();
  SetEndState();
}

std::u16string TXmlReader::ReadElementText(size_t limit) {
  std::u16string text;
  textWasCut_ = false;
  if (isEmpty_) {
    NextTag();
    return text;
  }
  if (!ReadText(text, limit)) RaiseInvalid(u"an element read as text holds other elements");
  NextTag();
  return text;
}

int32_t TXmlReader::ReadElementInt() {
  const std::string text = ToUtf8(ReadElementText());
  std::string_view digits(text);
  while (!digits.empty() && static_cast<uint8_t>(digits.front()) <= ' ') digits.remove_prefix(1);
  while (!digits.empty() && static_cast<uint8_t>(digits.back()) <= ' ') digits.remove_suffix(1);
  std::string_view number = digits;
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (number.empty() || error != std::errc() || end != number.data() + number.size()) RaiseBadNumber(digits);
  return value;
}

// ---- raw markup ---------------------------------------------------------------------------------

// The end of a name that starts at pos_ + from, reading more input as needed (offset from pos_).
size_t TXmlReader::ScanRawName(size_t from) {
  size_t o = from;
  for (;;) {
    while (pos_ + o >= end_) {
      if (!Fill(pos_)) return o;
    }
    if (IsNameEnd(buf_[pos_ + o])) return o;
    ++o;
  }
}

// Consumes the rest of a tag through its ">", honouring quoted values; true for "/>".
bool TXmlReader::SkipTagRest(std::string* out) {
  char quote = 0;
  char prev = 0;
  for (;;) {
    size_t i = pos_;
    while (i < end_) {
      const char c = buf_[i++];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        if (out != nullptr) out->append(buf_.data() + pos_, i - pos_);
        pos_ = i;
        return prev == '/';
      }
      prev = c;
    }
    if (out != nullptr) out->append(buf_.data() + pos_, i - pos_);
    pos_ = i;
    if (!Fill(pos_)) RaiseEnd(kEndsInTag);
  }
}

// Copies text up to the next "<" (which stays at pos_). At the end of the input: false when
// stopAtEof, else "Reached the end of the xml file.".
bool TXmlReader::CopyUntilTag(std::string* out, bool stopAtEof) {
  for (;;) {
    const char* from = buf_.data() + pos_;
    const void* lt = std::memchr(from, '<', end_ - pos_);
    const size_t n = lt != nullptr ? static_cast<size_t>(static_cast<const char*>(lt) - from) : end_ - pos_;
    if (out != nullptr) out->append(from, n);
    pos_ += n;
    if (lt != nullptr) return true;
    if (!Fill(pos_)) {
      if (stopAtEof) return false;
      RaiseEnd(kEndsInElement);
    }
  }
}

// At "<!" or "<?": copies a whole comment, CDATA section or processing instruction. False when the
// markup is none of these (left unconsumed).
bool TXmlReader::CopyMarkupDeclaration(std::string* out) {
  struct TKind {
    std::string_view open, close;
  };
  static constexpr TKind kKinds[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
  for (const TKind& kind : kKinds) {
    if (!Ensure(kind.open.size())) continue;
    if (std::string_view(buf_.data() + pos_, kind.open.size()) != kind.open) continue;
    if (out != nullptr) out->append(kind.open);
    pos_ += kind.open.size();
    ScanUntil(kind.close, out);
    if (out != nullptr) out->append(kind.close);
    return true;
  }
  return false;
}

// Reads the markup up to the end tag that matches the current start tag. Only elements of the same
// qualified name count towards the depth; empty-element tags, comments, CDATA sections, processing
// instructions and quoted attribute values cannot change it.
void TXmlReader::ReadInner(std::string* out) {
  if (isEmpty_ || isEndTag_) {
    SetEndState();
    return;
  }
  const std::string name(QualifiedNameUtf8());
  int64_t depth = 1;
  for (;;) {
    CopyUntilTag(out, false);
    if (!Ensure(2)) RaiseEnd(kEndsInElement);
    const char next = buf_[pos_ + 1];
    if (next == '!' || next == '?') {
      if (!CopyMarkupDeclaration(out)) RaiseInvalid(u"'<!' opens no comment or CDATA section");
      continue;
    }
    const bool closing = next == '/';
    const size_t nameFrom = closing ? 2 : 1;
    const size_t nameEnd = ScanRawName(nameFrom);
    const bool same = std::string_view(buf_.data() + pos_ + nameFrom, nameEnd - nameFrom) == name;
    if (closing && same) {
      size_t o = nameEnd;
      for (;;) {
        while (pos_ + o >= end_) {
          if (!Fill(pos_)) RaiseEnd(kEndsInTag);
        }
        if (!IsSpace(buf_[pos_ + o])) break;
        ++o;
      }
      if (buf_[pos_ + o] == '>' && --depth == 0) {
        pos_ += o + 1;
        namespaces_.EndLevel();
        SetEndState();
        return;
      }
      if (buf_[pos_ + o] != '>') {
        SkipTagRest(out);
        continue;
      }
      if (out != nullptr) out->append(buf_.data() + pos_, o + 1);
      pos_ += o + 1;
      continue;
    }
    const bool selfClosing = SkipTagRest(out);
    if (!closing && same && !selfClosing) ++depth;
  }
}

void TXmlReader::SetEndState() {
  isEndTag_ = true;
  isEmpty_ = false;
  atts_.clear();
  if (!extraIndex_.empty()) extraIndex_.clear();
}

std::u16string TXmlReader::ReadInnerXml() {
  std::string raw;
  ReadInner(&raw);
  return FromUtf8(raw);
}

int64_t TXmlReader::InputSize() { return stream_.GetSize(); }

void TXmlReader::SkipElement() {
  ReadInner(nullptr);
  NextTag();
}

std::string TXmlReader::StartTagUtf8() {
  std::string text = "<";
  text += QualifiedNameUtf8();
  text += namespaces_.DeclarationsText();
  for (const TAttSlot& slot : atts_) {
    text += ' ';
    text.append(TagData() + slot.name.nameOff, slot.name.nameLen);
    text += " = \"";
    DecodeValue(RawValue(slot), scratch16_, false);
    AppendEscapedAttribute(text, scratch16_);
    text += '"';
  }
  if (isEmpty_) text += " /";
  text += '>';
  return text;
}

std::u16string TXmlReader::GetStartTagXml() { return FromUtf8(StartTagUtf8()); }

std::u16string TXmlReader::ReadOuterXml() {
  std::string text = StartTagUtf8();
  const std::string name(QualifiedNameUtf8());
  if (!isEmpty_) {
    ReadInner(&text);
    text += "</";
    text += name;
    text += '>';
  }
  DeclareInheritedPrefixes(text, 1 + name.size());
  NextTag();
  return FromUtf8(text);
}

// The element is kept apart from the ancestors that declared some of the prefixes it uses: those
// declarations go on its own start tag (at offset at, after the name), so that the text is
// namespace-well-formed wherever it is written. The element's scope is still on the stack.
void TXmlReader::DeclareInheritedPrefixes(std::string& text, size_t at) {
  std::string declarations;
  for (const std::string& prefix : UndeclaredPrefixes(text)) {
    const std::string* uri = namespaces_.Lookup(prefix);
    if (uri == nullptr || uri->empty()) continue;
    declarations += " xmlns:" + prefix + " = \"";
    AppendEscapedAttribute(declarations, FromUtf8(*uri));
    declarations += '"';
  }
  text.insert(at, declarations);
}

void TXmlReader::ReadExpectedEnd(std::u16string_view qualifiedName) {
  if (QualifiedName() != qualifiedName) RaiseInvalid(u"an end tag closes another element than the one read");
  NextTag();
}

std::u16string TXmlReader::ReadRawUntilStartTag(std::u16string_view localName, std::u16string_view namespaceUri) {
  const std::string local = ToUtf8(localName);
  std::string out;
  for (;;) {
    if (!CopyUntilTag(&out, true)) break;
    if (!Ensure(2)) {
      out.append(buf_.data() + pos_, end_ - pos_);
      pos_ = end_;
      break;
    }
    const char next = buf_[pos_ + 1];
    if ((next == '!' || next == '?') && CopyMarkupDeclaration(&out)) continue;
    if (next == '/' || next == '!' || next == '?') {
      out.append(buf_.data() + pos_, 2);
      pos_ += 2;
      continue;
    }
    const size_t nameEnd = ScanRawName(1);
    const std::string_view name(buf_.data() + pos_ + 1, nameEnd - 1);
    const size_t colon = name.find(':');
    const std::string_view after = colon == std::string_view::npos ? name : name.substr(colon + 1);
    const bool prefixed = colon != std::string_view::npos && colon > 0;
    if (after == local && (namespaceUri.empty() || prefixed)) {
      pos_ += nameEnd;
      break;
    }
    out.append(buf_.data() + pos_, nameEnd);
    pos_ += nameEnd;
  }
  SetEndState();
  return FromUtf8(out);
}

}  // namespace Vexilo
