#include "XlsAdapter/xlsx/sheets/XlsxSharedStringItems.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "Core/base/EngineLimits.h"
#include "Core/base/Utf.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/records/SST.h"

namespace Vexilo {

namespace {

constexpr size_t kItemOther = TSharedStringItemScan::kOtherShape;
constexpr size_t kItemMore = TSharedStringItemScan::kIncomplete;

// Bytes that end a stretch of text copied as it stands: markup, a reference, the start of an
// "_xHHHH_" escape, a carriage return.
struct TItemTextStops {
  bool stop[256] = {};
  constexpr TItemTextStops() {
    for (char c : {'<', '&', '_', '\r'}) stop[static_cast<uint8_t>(c)] = true;
  }
};
constexpr TItemTextStops kItemTextStops;

// Longest reference name the XML reader reads before its ";".
constexpr size_t kMaxItemReferenceName = 11;

// Whether bytes from p start with literal: 1, 0, or -1 when they end while they agree.
int MatchItemBytes(std::string_view bytes, size_t p, std::string_view literal) {
  const size_t n = std::min(bytes.size() - p, literal.size());
  if (bytes.compare(p, n, literal.substr(0, n)) != 0) return 0;
  return n == literal.size() ? 1 : -1;
}

int ItemHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The five entities of XML and the character references that name a character; anything else the
// XML reader reads (or refuses) itself. The bytes of the reference at p ("&"), its code point in cp.
size_t ScanItemReference(std::string_view bytes, size_t p, char32_t& cp) {
  const size_t last = std::min(bytes.size(), p + 1 + kMaxItemReferenceName);
  size_t semicolon = p + 1;
  while (semicolon < last && bytes[semicolon] != ';') ++semicolon;
  if (semicolon == last) return bytes.size() - p < kMaxItemReferenceName + 2 ? kItemMore : kItemOther;
  const std::string_view name = bytes.substr(p + 1, semicolon - p - 1);
  if (name == "amp") cp = '&';
  else if (name == "lt") cp = '<';
  else if (name == "gt") cp = '>';
  else if (name == "quot") cp = '"';
  else if (name == "apos") cp = '\'';
  else if (name.size() < 2 || name[0] != '#') return kItemOther;
  else {
    const bool hex = name[1] == 'x' && name.size() > 2;
    uint64_t value = 0;
    for (const char c : name.substr(hex ? 2 : 1)) {
      const int digit = hex ? ItemHexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
      if (digit < 0) return kItemOther;
      value = value * (hex ? 16 : 10) + uint64_t(digit);
    }
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kItemOther;
    cp = char32_t(value);
  }
  return semicolon + 1 - p;
}

// The text from p to its "<", decoded into text as the XML reader decodes the text of an element:
// the position of the "<", or kItemOther / kItemMore.
size_t ScanItemText(std::string_view bytes, size_t p, std::u16string& text) {
  for (;;) {
    size_t q = p;
    while (q < bytes.size() && !kItemTextStops.stop[static_cast<uint8_t>(bytes[q])]) ++q;
    AppendFromUtf8(text, bytes.substr(p, q - p));
    if (q == bytes.size()) return kItemMore;
    switch (bytes[q]) {
      case '<':
        return q;
      case '&': {
        char32_t cp = 0;
        const size_t n = ScanItemReference(bytes, q, cp);
        if (n == kItemOther || n == kItemMore) return n;
        AppendUtf16(text, cp);
        p = q + n;
        break;
      }
      case '_': {
        // "_xHHHH_" is the code unit HHHH; any other "_" is itself.
        if (bytes.size() - q < 7) return kItemMore;
        int unit = 0;
        bool escape = bytes[q + 1] == 'x' && bytes[q + 6] == '_';
        for (size_t k = 2; escape && k < 6; ++k) {
          const int digit = ItemHexDigit(bytes[q + k]);
          escape = digit >= 0;
          unit = unit * 16 + digit;
        }
        text += escape ? char16_t(unit) : u'_';
        p = q + (escape ? 7 : 1);
        break;
      }
      default:  // a line end of CR LF or a lone CR reads as LF
        if (bytes.size() - q < 2) return kItemMore;
        text += u'\n';
        p = q + (bytes[q + 1] == '\n' ? 2 : 1);
        break;
    }
  }
}

// The start tags of a text element as writers give them, and whether each is empty.
struct TItemTextTag {
  std::string_view Tag;
  bool Empty;
};
constexpr TItemTextTag kItemTextTags[] = {
    {"<t>", false},
    {"<t xml:space=\"preserve\">", false},
    {"<t/>", true},
    {"<t xml:space=\"preserve\"/>", true},
};

// The text tag at p: its index in kItemTextTags, or -1 with kItemOther / kItemMore in result.
int MatchItemTextTag(std::string_view bytes, size_t p, size_t& result) {
  bool more = false;
  for (size_t i = 0; i < std::size(kItemTextTags); ++i) {
    const int m = MatchItemBytes(bytes, p, kItemTextTags[i].Tag);
    if (m > 0) return int(i);
    more = more || m < 0;
  }
  result = more ? kItemMore : kItemOther;
  return -1;
}

// Attributes written name="value" one blank apart, of the names given, whose values are letters and
// digits: what phonetic runs and properties carry. The position after them, or kItemOther / kItemMore.
size_t ScanItemAttributes(std::string_view bytes, size_t p, std::initializer_list<std::string_view> names) {
  // Fewer than the XML reader indexes apart (where it would look for repeated names).
  for (int count = 0; count < 8; ++count) {
    if (p >= bytes.size()) return kItemMore;
    if (bytes[p] != ' ') return p;
    const size_t equals = bytes.find('=', p + 1);
    if (equals == std::string_view::npos) return kItemMore;
    if (std::find(names.begin(), names.end(), bytes.substr(p + 1, equals - p - 1)) == names.end()) return kItemOther;
    if (equals + 1 >= bytes.size()) return kItemMore;
    if (bytes[equals + 1] != '"') return kItemOther;
    size_t q = equals + 2;
    while (q < bytes.size() && ((bytes[q] >= '0' && bytes[q] <= '9') || ((bytes[q] | 0x20) >= 'a' && (bytes[q] | 0x20) <= 'z'))) ++q;
    if (q >= bytes.size()) return kItemMore;
    if (bytes[q] != '"') return kItemOther;
    p = q + 1;
  }
  return kItemOther;
}

// A phonetic run, "<rPh sb="0" eb="2"><t>...</t></rPh>", from p: the position after it, or kItemOther /
// kItemMore. Its text is not kept, so it is passed over as written, as the element reader passes it.
size_t ScanPhoneticRun(std::string_view bytes, size_t p) {
  p = ScanItemAttributes(bytes, p + 4, {"sb", "eb"});
  if (p == kItemOther || p == kItemMore) return p;
  if (bytes[p] != '>') return kItemOther;
  size_t result = kItemOther;
  const int tag = MatchItemTextTag(bytes, p + 1, result);
  if (tag < 0) return result;
  if (kItemTextTags[tag].Empty) return kItemOther;
  const size_t lt = bytes.find('<', p + 1 + kItemTextTags[tag].Tag.size());
  if (lt == std::string_view::npos) return kItemMore;
  const int end = MatchItemBytes(bytes, lt, "</t></rPh>");
  return end > 0 ? lt + 10 : (end < 0 ? kItemMore : kItemOther);
}

// "<phoneticPr fontId="1" type="noConversion"/>" from p: the position after it, or kItemOther / kItemMore.
size_t ScanPhoneticProperties(std::string_view bytes, size_t p) {
  p = ScanItemAttributes(bytes, p + 11, {"fontId", "type", "alignment"});
  if (p == kItemOther || p == kItemMore) return p;
  const int end = MatchItemBytes(bytes, p, "/>");
  return end > 0 ? p + 2 : (end < 0 ? kItemMore : kItemOther);
}

}  // namespace

size_t TSharedStringItemScan::ScanItemContent(std::string_view bytes, std::u16string& text) {
  text.clear();
  size_t p = 0;
  for (;;) {
    // Text between the elements of an item is passed over, as the element reader passes it.
    p = bytes.find('<', p);
    if (p == std::string_view::npos || bytes.size() - p < 2) return kItemMore;
    if (bytes[p + 1] == '/') {
      const int end = MatchItemBytes(bytes, p, "</si>");
      if (end <= 0) return end < 0 ? kItemMore : kItemOther;
      // A longer text is cut to the cell limit by the element reader, which reports the cut.
      return text.size() <= size_t(MaxCellTextLength()) ? p + 5 : kItemOther;
    }
    size_t result = kItemOther;
    if (bytes[p + 1] == 't') {
      const int tag = MatchItemTextTag(bytes, p, result);
      if (tag < 0) return result;
      p += kItemTextTags[tag].Tag.size();
      if (kItemTextTags[tag].Empty) continue;
      p = ScanItemText(bytes, p, text);
      if (p == kItemOther || p == kItemMore) return p;
      const int end = MatchItemBytes(bytes, p, "</t>");
      if (end <= 0) return end < 0 ? kItemMore : kItemOther;
      p += 4;
      continue;
    }
    const int phonetic = MatchItemBytes(bytes, p, "<rPh ");
    const int properties = MatchItemBytes(bytes, p, "<phoneticPr ");
    if (phonetic > 0) result = ScanPhoneticRun(bytes, p);
    else if (properties > 0) result = ScanPhoneticProperties(bytes, p);
    else result = phonetic < 0 || properties < 0 ? kItemMore : kItemOther;
    if (result == kItemOther || result == kItemMore) return result;
    p = result;
  }
}

size_t TSharedStringItemScan::ScanUnread(size_t from) {
  size_t taken = ScanItemContent(xml_.Unread().substr(from), text_);
  // An item the buffer ends in: once more with the rest of it, if the buffer holds it.
  if (taken == kItemMore && xml_.ReadMore()) taken = ScanItemContent(xml_.Unread().substr(from), text_);
  return taken == kItemMore ? kItemOther : taken;
}

void TSharedStringItemScan::AddToBatch() {
  batch_ += text_;
  batchEnds_.push_back(batch_.size());
  if (batchEnds_.size() == TSST::kLoadBatch) LoadBatch();
}

void TSharedStringItemScan::LoadBatch() {
  if (!batchEnds_.empty()) sst_.LoadPlainBatchFromXlsx(batch_, batchEnds_);
  batch_.clear();
  batchEnds_.clear();
}

bool TSharedStringItemScan::TakeItems() {
  bool took = false;
  for (;;) {
    const std::string_view bytes = xml_.Unread();
    const size_t lt = bytes.find('<');
    if (lt == std::string_view::npos || bytes.size() - lt < 4) {
      // Text between items is passed over, as the element reader passes it.
      xml_.PassOver(lt == std::string_view::npos ? bytes.size() : lt, false);
      if (xml_.ReadMore()) continue;
    } else if (bytes.compare(lt, 4, "<si>") == 0) {
      const size_t taken = ScanUnread(lt + 4);
      if (taken != kItemOther) {
        AddToBatch();
        xml_.PassOver(lt + 4 + taken, false);
        took = true;
        continue;
      }
    }
    // The items taken go into the table before whatever the element reader reads next.
    LoadBatch();
    return took;
  }
}

bool TSharedStringItemScan::TakeItemContent() {
  const size_t taken = ScanUnread(0);
  if (taken == kItemOther) return false;
  sst_.LoadPlainFromXlsx(text_);
  xml_.PassOver(taken, true);
  return true;
}

}  // namespace Vexilo
