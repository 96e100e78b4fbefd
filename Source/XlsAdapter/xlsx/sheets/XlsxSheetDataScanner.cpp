#include "XlsAdapter/xlsx/sheets/XlsxSheetDataScanner.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>

#include "Core/base/EngineLimits.h"
#include "Core/base/Utf.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/xlsx/sheets/XlsxCellValues.h"
#include "XlsAdapter/xlsx/sheets/XlsxSheetDataLoader.h"

namespace Vexilo {

namespace {

// Sheet data whose elements do not nest as rows and cells do, with what is wrong (the package's
// loader adds the part).
[[noreturn]] void RaiseBadSheetData(const std::u16string& what) { RaiseFileValueError(what); }

[[noreturn]] void RaiseStrayEndTag(TXmlReader& xml, const char16_t* element) {
  RaiseBadSheetData(u"the end tag </" + xml.QualifiedName() + u"> stands where <" + element + u"> is open");
}

// The group of a shared formula's f element, or -1 when it names none the builder would take
// (the builder raises the error of a group that is no number).
int32_t SharedGroupOf(bool shared, std::string_view group) {
  if (!shared || group.empty()) return -1;
  try {
    const int64_t n = XlsxInteger(group);
    return n >= 0 && n <= INT32_MAX ? int32_t(n) : -1;
  } catch (...) {
    return -1;
  }
}

// Attribute names are short: compared in place.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// The input the plain rows and cells are looked for in: a cell longer than this is read by the
// XML reader.
constexpr size_t kPlainCellInput = 4096;

// What the plain reading stops at: in names, the bytes a name ends at, as the XML reader has them
// (and ":", a prefix's end, in element names); in attribute values, the quotes and what the reader decodes; in
// character data, "<" and what the reader decodes.
struct TPlainClass {
  bool blank[256] = {};
  bool nameStop[256] = {};
  bool attributeNameStop[256] = {};  // a ":" within is a prefix's end
  bool valueStop[256] = {};
  bool textStop[256] = {};
  constexpr TPlainClass() {
    for (char c : {' ', '\t', '\n', '\r'}) blank[uint8_t(c)] = nameStop[uint8_t(c)] = true;
    for (char c : {' ', '\t', '\n', '\r', '/', '=', '>'}) attributeNameStop[uint8_t(c)] = true;
    for (char c : {'/', '=', '>', ':'}) nameStop[uint8_t(c)] = true;
    for (char c : {'"', '\'', '&', '\t', '\n', '\r'}) valueStop[uint8_t(c)] = true;
    for (char c : {'<', '&', '_', '\r'}) textStop[uint8_t(c)] = true;
  }
};
constexpr TPlainClass kPlain;

// The high bit of each byte of word that equals byte, at least for the first such byte (bytes after
// it may be marked too).
constexpr uint64_t ByteIs(uint64_t word, char byte) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  const uint64_t v = word ^ (kOnes * uint8_t(byte));
  return (v - kOnes) & ~v & (kOnes << 7);
}

}  // namespace

namespace SheetDataScan {

// Markup written plainly, read from the XML reader's buffered input as the reader would read it:
// start tags and their attributes, character data and end tags. Whatever needs more than that
// (a prefixed element, a namespace declaration, an entity or character reference, a literal line end or tab
// in a value, an Office escape, more than the attributes found by index, blanks the reader allows
// but writers do not write, the end of what is buffered) is not taken: the caller leaves the
// element to the reader then.
class TPlainMarkup {
 public:
  explicit TPlainMarkup(std::string_view input) : begin_(input.data()), p_(begin_), end_(begin_ + input.size()) {}

  size_t Offset() const { return size_t(p_ - begin_); }
  // Markup of a few bytes known when compiled, compared without a call.
  template <size_t N>
  [[gnu::always_inline]] bool At(const char (&text)[N]) const {
    return size_t(end_ - p_) >= N - 1 && __builtin_memcmp(p_, text, N - 1) == 0;
  }
  template <size_t N>
  [[gnu::always_inline]] bool Take(const char (&text)[N]) {
    if (!At(text)) return false;
    p_ += N - 1;
    return true;
  }
  // Blanks between elements, which the reader passes over as it does all text there.
  [[gnu::always_inline]] void SkipBlanks() {
    const char* p = p_;
    while (p < end_ && kPlain.blank[uint8_t(*p)]) [[unlikely]] ++p;
    p_ = p;
  }

  // A start tag "<name ...>" or "<name .../>" (empty), at "<" and the name (checked by the caller).
  // values[index(name)] is the value of the first attribute of a name index finds (index gives -1
  // for the others), as written, as the scanner's attribute events hold it; count values, all empty
  // when there is no such attribute.
  template <class TIndex>
  [[gnu::always_inline]] bool StartTag(size_t nameSize, size_t count, std::string_view* values, bool& empty,
                                       TIndex index) {
    // Read through a local pointer: the events written between calls may alias a member.
    const char* p = p_ + 1 + nameSize;
    const char* const end = end_;
    // The name must end here: a ":" would make it a prefix.
    if (p == end || !kPlain.nameStop[uint8_t(*p)] || *p == ':') return false;
    uint32_t found = 0;
    for (size_t i = 0; i < count; ++i) values[i] = std::string_view();
    int32_t attributes = 0;
    for (;;) {
      while (p < end && kPlain.blank[uint8_t(*p)]) ++p;
      if (p == end) return false;
      if (*p == '>') {
        empty = false;
        p_ = p + 1;
        return true;
      }
      if (*p == '/') {
        empty = true;
        if (end - p < 2 || p[1] != '>') return false;
        p_ = p + 2;
        return true;
      }
      // A name, "=" and a quote, no blanks. The reader finds attributes by their local names, so a
      // prefix is passed over (one that declares a namespace is left to the reader).
      const char* att = p;
      const char* colon = nullptr;
      for (; p < end && !kPlain.attributeNameStop[uint8_t(*p)]; ++p)
        if (*p == ':') [[unlikely]] colon = p;
      if (p == att || end - p < 2 || *p != '=' || (p[1] != '"' && p[1] != '\'')) return false;
      const char* local = colon != nullptr ? colon + 1 : att;
      const std::string_view attName(local, size_t(p - local));
      if (++attributes > TXmlReader::kAttributesByIndex ||
          SameName(colon != nullptr ? std::string_view(att, size_t(colon - att)) : attName, "xmlns"))
        return false;
      const char quote = p[1];
      const char* value = p + 2;
      const char* close = value;
      for (;; ++close) {
        if (close == end) return false;
        if (!kPlain.valueStop[uint8_t(*close)]) [[likely]] continue;
        if (*close == quote) break;
        if (*close != '"' && *close != '\'') return false;
      }
      const int32_t i = index(attName);
      if (i >= 0 && (found & (1u << i)) == 0) {
        found |= 1u << i;
        values[i] = std::string_view(value, size_t(close - value));
      }
      p = close + 1;
    }
  }

  // StartTag for the attributes names lists.
  bool StartTag(std::string_view name, std::span<const std::string_view> names, std::string_view* values,
                bool& empty) {
    if (size_t(end_ - p_) < name.size() + 2 || p_[0] != '<' || std::memcmp(p_ + 1, name.data(), name.size()) != 0)
      return false;
    return StartTag(name.size(), names.size(), values, empty, [names](std::string_view attName) {
      for (size_t i = 0; i < names.size(); ++i)
        if (SameName(attName, names[i])) return int32_t(i);
      return int32_t(-1);
    });
  }

  // Character data up to the next "<" that the reader takes as it is written (no entity, Office
  // escape or carriage return); ascii says whether all of it is ASCII.
  [[gnu::always_inline]] bool Text(std::string_view& text, bool& ascii) {
    const char* const end = end_;
    const char* c = p_;
    uint64_t high = 0;
    // Eight bytes at a time while none of them stops the text.
    while (end - c >= 8) {
      uint64_t word;
      std::memcpy(&word, c, 8);
      const uint64_t stops = ByteIs(word, '<') | ByteIs(word, '&') | ByteIs(word, '_') | ByteIs(word, '\r');
      if (stops != 0) break;
      high |= word;
      c += 8;
    }
    for (; c < end && !kPlain.textStop[uint8_t(*c)]; ++c) high |= uint8_t(*c);
    if (c == end || *c != '<') return false;
    ascii = (high & 0x8080808080808080ull) == 0;
    text = std::string_view(p_, size_t(c - p_));
    p_ = c;
    return true;
  }

 private:
  const char* begin_;
  const char* p_;
  const char* end_;
};

}  // namespace SheetDataScan

namespace {

using SheetDataScan::TPlainMarkup;

// Copies a few bytes without a call: most fields of cell events are shorter than 16 bytes.
[[gnu::always_inline]] inline void CopyFew(char* to, const char* from, size_t count) {
  if (count >= 8 && count <= 16) {
    uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + count - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + count - 8, &tail, 8);
  } else if (count >= 4 && count < 8) {
    uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + count - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + count - 4, &tail, 4);
  } else if (count > 0 && count < 4) {
    to[0] = from[0];
    to[count / 2] = from[count / 2];
    to[count - 1] = from[count - 1];
  } else if (count > 16) {
    std::memcpy(to, from, count);
  }
}

// Writes events into room taken for them at once, laid out as TSheetDataChunk's Put methods lay
// them out: kind bytes, bytes, texts as a length code and their bytes.
class TEventWriter {
 public:
  explicit TEventWriter(char* at) : start_(at), w_(at) {}
  size_t Written() const { return size_t(w_ - start_); }
  void Put(TSheetDataEvent kind) { *w_++ = char(kind); }
  void PutByte(uint8_t value) { *w_++ = char(value); }
  [[gnu::always_inline]] void PutText(std::string_view text) {
    w_ = SheetDataLength::Put(w_, uint32_t(text.size()));
    CopyFew(w_, text.data(), text.size());
    w_ += text.size();
  }
  // A UTF-16 text given as its ASCII bytes, held as they are.
  [[gnu::always_inline]] void PutAsciiAsWide(std::string_view text) {
    w_ = SheetDataLength::Put(w_, SheetDataLength::WideCode(text.size(), true));
    CopyFew(w_, text.data(), text.size());
    w_ += text.size();
  }
  // A row's or cell's start: its kind, its attributes' texts, whether the element is empty.
  [[gnu::always_inline]] void PutStart(TSheetDataEvent kind, std::span<const std::string_view> values, bool empty) {
    Put(kind);
    for (const std::string_view value : values) PutText(value);
    PutByte(empty);
  }
  // A cell's start: what the scanner reads of it where its attributes are written plainly (vm, rare,
  // goes as text), else their texts as written.
  [[gnu::always_inline]] void PutCellStart(const std::string_view (&cell)[std::size(kCellAttributes)],
                                           TXlsxCellType type, bool empty) {
    const int32_t col = cell[0].empty() ? int32_t(kNoColumn) : PlainColumnOfReference(cell[0]);
    const int32_t xf = cell[1].empty() ? 0 : PlainXlsxInteger(cell[1]);
    if (col < 0 || xf < 0 || !cell[2].empty()) [[unlikely]] {
      PutStart(TSheetDataEvent::CellStart, cell, empty);
      return;
    }
    Put(TSheetDataEvent::PlainCellStart);
    PutFixed(uint16_t(col));
    PutFixed(uint32_t(xf));
    PutByte(uint8_t(type));
    PutByte(empty);
  }
  // A number cell's value as its number, a shared-string cell's as its index, where its text is
  // one the builder reads so; false (nothing written) for any other.
  [[gnu::always_inline]] bool PutReadValue(TXlsxCellType type, std::string_view text) {
    double number = 0;
    int32_t index = -1;
    if (type == TXlsxCellType::Number && TryXlsxNumber(text, number)) {
      Put(TSheetDataEvent::NumberValue);
      PutFixed(number);
      return true;
    }
    if (type == TXlsxCellType::SharedString && (index = PlainXlsxInteger(text)) >= 0) {
      Put(TSheetDataEvent::IndexValue);
      PutFixed(uint32_t(index));
      return true;
    }
    return false;
  }
  template <class T>
  [[gnu::always_inline]] void PutFixed(T value) {
    std::memcpy(w_, &value, sizeof value);
    w_ += sizeof value;
  }
  // A UTF-16 text that is not all ASCII.
  void PutWide(std::u16string_view text) {
    w_ = SheetDataLength::Put(w_, SheetDataLength::WideCode(text.size(), false));
    std::memcpy(w_, text.data(), text.size() * sizeof(char16_t));
    w_ += text.size() * sizeof(char16_t);
  }

 private:
  char* start_;
  char* w_;
};

// The room the texts of events take at most: a length, and two bytes for each byte of UTF-8.
size_t TextRoom(std::string_view text) { return SheetDataLength::kMost + 2 * text.size(); }
size_t TextRoom(std::span<const std::string_view> texts) {
  size_t room = 0;
  for (const std::string_view text : texts) room += TextRoom(text);
  return room;
}

}  // namespace

void TXlsxSheetDataScanner::Next() {
  if (!xml_.NextTag()) RaiseBadSheetData(u"it ends inside the element <sheetData>");
}

bool TXlsxSheetDataScanner::AtEndOf(std::string_view localName) const {
  return xml_.IsEndTag() && xml_.LocalNameUtf8() == localName;
}

std::string_view TXlsxSheetDataScanner::PutAttributes(std::span<const std::string_view> names, std::string* copies) {
  // Where each one named stands, found in one pass over the tag's attributes.
  constexpr size_t kMost = 16;
  int32_t at[kMost];
  std::fill(at, at + names.size(), -1);
  const int32_t count = xml_.AttributeCount();
  const bool byIndex = count <= TXmlReader::kAttributesByIndex && names.size() <= kMost;
  if (byIndex) {
    for (int32_t k = 0; k < count; ++k) {
      const std::string_view local = xml_.AttributeLocalNameUtf8(k);
      for (size_t i = 0; i < names.size(); ++i)
        if (at[i] < 0 && SameName(local, names[i])) {
          at[i] = k;
          break;
        }
    }
  }
  std::string_view value;
  for (size_t i = 0; i < names.size(); ++i) {
    try {
      if (!byIndex) value = xml_.GetAttributeUtf8(names[i]);
      else value = at[i] < 0 ? std::string_view() : xml_.AttributeValueUtf8(at[i]);
      out_->PutText(value);
      if (copies != nullptr) copies[i].assign(value);
    } catch (...) {
      value = {};
      out_->PutFailure(std::current_exception());
    }
  }
  return value;
}

// An attribute the scanner itself decides by; one it cannot decode decides nothing (the builder
// raises its error first).
std::string_view TXlsxSheetDataScanner::Attribute(std::string_view name) {
  try {
    return xml_.GetAttributeUtf8(name);
  } catch (...) {
    return {};
  }
}

// The walk of the one-thread reader, cut into chunks between rows and cells.
bool TXlsxSheetDataScanner::Scan(TSheetDataChunk*& chunk, size_t limit) {
  out_ = chunk;
  limit_ = limit;
  complete_ = out_->Bytes.size();
  try {
    if (!started_) {
      started_ = true;
      Next();
    }
    while (!done_) {
      if (inRow_) {
        if (cellOpen_) {
          FinishCell();
        } else if (AtEndOf("row")) {
          inRow_ = false;
          if (!TakePlainRows()) xml_.NextTag();
        } else {
          if (xml_.IsEndTag()) RaiseStrayEndTag(xml_, u"row");
          if (xml_.LocalNameUtf8() == "c") {
            ScanCell();
          } else {
            std::u16string element = xml_.ReadOuterXml();
            out_->Put(TSheetDataEvent::RowChild);
            out_->PutText(element);
            EndEvent();
          }
        }
      } else if (AtEndOf("sheetData")) {
        out_->Put(TSheetDataEvent::SheetEnd);
        EndEvent();
        xml_.NextTag();
        out_->Put(TSheetDataEvent::Done);
        EndEvent();
        done_ = true;
      } else {
        if (xml_.IsEndTag()) RaiseStrayEndTag(xml_, u"sheetData");
        if (xml_.LocalNameUtf8() == "row") {
          ScanRowStart();
        } else if (xml_.LocalNameUtf8() == "autoFilter") {
          // Some writers put the sheet's filter after its last row: the sheet reads it (other
          // strangers among the rows are passed over).
          const std::u16string element = xml_.ReadOuterXml();
          out_->Put(TSheetDataEvent::StrayFilter);
          out_->PutText(element);
          EndEvent();
        } else {
          xml_.SkipElement();
        }
      }
      if (out_->Bytes.size() >= limit) break;
    }
  } catch (...) {
    out_->Bytes.resize(complete_);
    out_->Put(TSheetDataEvent::Error);
    out_->PutFailure(std::current_exception());
    done_ = true;
  }
  chunk = out_;
  return done_;
}

void TXlsxSheetDataScanner::ScanRowStart() {
  out_->Put(TSheetDataEvent::RowStart);
  PutAttributes(kRowAttributes);
  const bool empty = xml_.IsEmptyElement();
  out_->PutByte(empty);
  EndEvent();
  if (empty) {
    xml_.NextTag();
    return;
  }
  inRow_ = true;
  if (!TakePlainRows()) Next();
}

void TXlsxSheetDataScanner::ScanCell() {
  const size_t start = out_->Bytes.size();
  const size_t failures = out_->Failures.size();
  out_->Put(TSheetDataEvent::CellStart);
  cellType_ = XlsxCellTypeOf(PutAttributes(kCellAttributes, cellTexts_));  // "t" comes last
  // Numbers, booleans, errors, dates and shared-string indexes are parsed from their bytes.
  const bool parsed = cellType_ != TXlsxCellType::Str && cellType_ != TXlsxCellType::InlineString;
  const bool empty = xml_.IsEmptyElement();
  out_->PutByte(empty);
  if (out_->Failures.size() == failures) {
    // Every attribute decoded: the start the plain reading writes for them.
    out_->Bytes.resize(start);
    const std::string_view cell[] = {cellTexts_[0], cellTexts_[1], cellTexts_[2], cellTexts_[3]};
    static_assert(std::size(cell) == std::size(kCellAttributes));
    TEventWriter out(out_->Bytes.Room(2 + TextRoom(cell)));
    out.PutCellStart(cell, cellType_, empty);
    out_->Bytes.Advance(out.Written());
  }
  EndEvent();
  if (empty) {
    cellOpen_ = true;
    return;
  }
  bool unused = false;
  if (parsed && xml_.TryReadPlainChild("v", ascii_, size_t(MaxCellTextLength()), unused)) {
    PutValue(true, false);
  } else {
    Next();
  }
  while (!AtEndOf("c")) {
    if (xml_.IsEndTag()) RaiseStrayEndTag(xml_, u"c");
    const std::string_view name = xml_.LocalNameUtf8();
    if (name == "f") {
      ScanFormula();
    } else if (name == "v") {
      ScanValue(parsed);
    } else if (name == "is") {
      ScanInlineString();
    } else {
      xml_.SkipElement();
    }
  }
  cellOpen_ = true;
}

void TXlsxSheetDataScanner::FinishCell() {
  if (TakePlainRows()) return;
  cellOpen_ = false;
  xml_.NextTag();
  out_->Put(TSheetDataEvent::CellEnd);
  EndEvent();
}

bool TXlsxSheetDataScanner::TakePlainRows() {
  // What was refused here is refused again: the reader reads it.
  if (uint64_t(xml_.Offset()) == refusedAt_) return false;
  const std::string_view input = xml_.BufferedInput(kPlainCellInput);
  TPlainMarkup in(input);
  const size_t start = out_->Bytes.size();
  // Elements open before the end tags met, beyond those open at the reading position: the row's
  // when it starts here.
  const int32_t outside = inRow_ ? 0 : 1;
  bool inRow = inRow_, cellOpen = cellOpen_;
  // The last tag taken that the reader can be left on (an end tag, or an empty cell's tag): where
  // it stands, the elements open before it beyond those open at the reading position, the events
  // up to it, and the walk's state on it (on a row's end tag the walk is still in the row until
  // Scan sees that end tag).
  struct TTaken {
    size_t Tag = 0;
    int32_t Opened = 0;
    size_t Events = 0;
    bool InRow = false, CellOpen = false;
  };
  TTaken taken{0, 0, start, inRow_, cellOpen_};
  bool any = false;
  // Where the element being read starts, and whether the reading stopped at what it refuses
  // (rather than at the chunk's limit).
  size_t element = 0;
  bool refused = true;
  for (;;) {
    in.SkipBlanks();
    element = in.Offset();
    if (inRow) {
      if (in.At("<c")) {
        // "<c" then a name's end (StartTag checks it).
        bool empty = false;
        if (!TakePlainCell(in, cellOpen, empty)) break;
        cellOpen = true;
        // The reader is left on an empty cell's tag, or on the end tag of one with content.
        if (empty) {
          taken = {element, outside, out_->Bytes.size(), true, true};
        } else {
          taken = {in.Offset(), 1 + outside, out_->Bytes.size(), true, true};
          in.Take("</c>");
        }
      } else if (in.At("</row>")) {
        if (cellOpen) out_->Put(TSheetDataEvent::CellEnd);
        cellOpen = inRow = false;
        taken = {in.Offset(), outside, out_->Bytes.size(), true, false};
        in.Take("</row>");
      } else {
        break;
      }
      any = true;
      if (out_->Bytes.size() >= limit_) {
        refused = false;
        break;
      }
    } else {
      // A row's start tag is taken with what follows it: the reader cannot be left on one.
      bool empty = false;
      if (!in.At("<row") || !TakePlainRowStart(in, empty)) break;
      inRow = !empty;
    }
  }
  out_->Bytes.resize(taken.Events);
  // An element the buffer may have cut is looked at again once more is read.
  refused = refused && input.size() - element >= kPlainCellInput;
  if (any) {
    EndEvent();
    inRow_ = taken.InRow;
    cellOpen_ = taken.CellOpen;
    xml_.SkipToTag(taken.Tag, taken.Opened);
  }
  if (refused) refusedAt_ = uint64_t(xml_.Offset());
  return any;
}

bool TXlsxSheetDataScanner::TakePlainRowStart(TPlainMarkup& in, bool& empty) {
  std::string_view row[std::size(kRowAttributes)];
  if (!in.StartTag("row", kRowAttributes, row, empty)) return false;
  TEventWriter out(out_->Bytes.Room(2 + TextRoom(row)));
  out.PutStart(TSheetDataEvent::RowStart, row, empty);
  out_->Bytes.Advance(out.Written());
  return true;
}

// The forms the one-thread walk reads without more than copying: "<c .../>", or "<c ...>", then
// "<f ...>text</f>" or "<f .../>" if there is one, then "<v>text</v>", or "<is><t>text</t></is>"
// alone, then "</c>".
// The events are those ScanCell, ScanFormula, ScanValue and ScanInlineString write for it.
bool TXlsxSheetDataScanner::TakePlainCell(TPlainMarkup& in, bool closing, bool& empty) {
  std::string_view cell[std::size(kCellAttributes)];
  // The cell's few attributes told apart by their names' letters.
  static_assert(kCellAttributes[0] == "r" && kCellAttributes[1] == "s" && kCellAttributes[2] == "vm" &&
                kCellAttributes[3] == "t");
  const auto cellAttribute = [](std::string_view name) -> int32_t {
    if (name.size() == 1) return name[0] == 'r' ? 0 : name[0] == 's' ? 1 : name[0] == 't' ? 3 : -1;
    return name.size() == 2 && name[0] == 'v' && name[1] == 'm' ? 2 : -1;
  };
  if (!in.StartTag(1, std::size(cell), cell, empty, cellAttribute)) return false;
  const TXlsxCellType type = XlsxCellTypeOf(cell[std::size(kCellAttributes) - 1]);
  if (empty) {
    TEventWriter out(out_->Bytes.Room(3 + TextRoom(cell)));
    if (closing) out.Put(TSheetDataEvent::CellEnd);
    out.PutCellStart(cell, type, true);
    out_->Bytes.Advance(out.Written());
    return true;
  }
  const bool parsed = type != TXlsxCellType::Str && type != TXlsxCellType::InlineString;

  std::string_view formula[std::size(kFormulaAttributes)];
  std::string_view formulaText;
  bool hasFormula = false, formulaEmpty = false, formulaAscii = true;
  int32_t group = -1;
  in.SkipBlanks();
  if (in.At("<f")) {
    if (!in.StartTag("f", kFormulaAttributes, formula, formulaEmpty) || formula[0] == "dataTable") return false;
    group = SharedGroupOf(formula[0] == "shared", formula[1]);
    // A follower whose group may have a master waits for the builder's answer: the reader's walk.
    if (!formulaEmpty && ((group >= 0 && groupsWithText_.count(group) != 0) || !in.Text(formulaText, formulaAscii) ||
                          formulaText.size() > size_t(MaxFormulaLength()) + 1 || !in.Take("</f>")))
      return false;
    hasFormula = true;
    in.SkipBlanks();
  }
  const size_t limit = size_t(MaxCellTextLength());
  std::string_view valueText;
  bool hasValue = false, hasInline = false, valueAscii = true;
  if (in.Take("<v>")) {
    if (!in.Text(valueText, valueAscii) || valueText.size() > limit || (parsed && !valueAscii) || !in.Take("</v>"))
      return false;
    hasValue = true;
  } else if (!hasFormula && in.Take("<is><t>")) {
    if (!in.Text(valueText, valueAscii) || valueText.size() > limit || !in.Take("</t></is>")) return false;
    hasInline = true;
  }
  in.SkipBlanks();
  if (!in.At("</c>")) return false;

  // Room for every event: kinds, bytes and numbers, the texts as they stand or widened.
  const size_t room = 8 + 32 + TextRoom(valueText) + TextRoom(formulaText) + TextRoom(cell) + TextRoom(formula);
  TEventWriter out(out_->Bytes.Room(room));
  if (closing) out.Put(TSheetDataEvent::CellEnd);
  out.PutCellStart(cell, type, false);
  if (hasFormula) {
    out.Put(TSheetDataEvent::FormulaStart);
    for (const std::string_view value : formula) out.PutText(value);
    if (group >= 0 && !formulaText.empty()) groupsWithText_.insert(group);
    out.Put(TSheetDataEvent::FormulaBody);
    out.PutByte(uint8_t(formulaEmpty ? TFormulaBody::Empty : TFormulaBody::Text));
    if (!formulaEmpty && formulaAscii) {
      out.PutAsciiAsWide(formulaText);
    } else if (!formulaEmpty) {
      text_.clear();
      AppendFromUtf8(text_, formulaText);
      out.PutWide(text_);
    }
  }
  // A number or index the builder would read is read here; any other value goes as text.
  if (hasValue && !out.PutReadValue(type, valueText)) {
    out.Put(TSheetDataEvent::Value);
    out.PutByte(parsed);  // the ASCII bytes of a value read from its bytes, else UTF-16
    out.PutByte(false);
    if (parsed || valueAscii) {
      if (parsed) out.PutText(valueText);
      else out.PutAsciiAsWide(valueText);
    } else {
      text_.clear();
      AppendFromUtf8(text_, valueText);
      out.PutWide(text_);
    }
  } else if (hasInline) {
    out.Put(TSheetDataEvent::InlineUtf8);
    out.PutText(valueText);
  }
  out_->Bytes.Advance(out.Written());
  return true;
}

void TXlsxSheetDataScanner::PutValue(bool ascii, bool cut) {
  if (ascii) {
    TEventWriter out(out_->Bytes.Room(16));
    if (out.PutReadValue(cellType_, ascii_)) {
      out_->Bytes.Advance(out.Written());
      EndEvent();
      return;
    }
  }
  out_->Put(TSheetDataEvent::Value);
  out_->PutByte(ascii);
  out_->PutByte(cut);
  if (ascii) out_->PutText(ascii_);
  else out_->PutText(text_);
  EndEvent();
}

// On a v start tag; leaves the reader after its end.
void TXlsxSheetDataScanner::ScanValue(bool parsed) {
  if (xml_.IsEmptyElement()) {
    text_.clear();
    PutValue(false, false);
    xml_.NextTag();
    return;
  }
  const size_t limit = size_t(MaxCellTextLength());
  if (parsed && xml_.TryReadAsciiText(ascii_, limit)) {
    PutValue(true, false);
  } else {
    if (!xml_.ReadText(text_, limit)) RaiseBadSheetData(u"a cell's value holds elements");
    PutValue(false, xml_.TextWasCut());
  }
  xml_.NextTag();
}

// On an is start tag; leaves the reader after its end. The item of one plain run (what streaming
// writers write) goes to the builder as its UTF-8 bytes, which the builder widens.
void TXlsxSheetDataScanner::ScanInlineString() {
  bool more = false;
  bool cut = false;
  std::string_view plain;
  if (!xml_.IsEmptyElement() && xml_.PeekPlainLastChildUtf8("t", "is", size_t(MaxCellTextLength()), plain)) {
    out_->Put(TSheetDataEvent::InlineUtf8);
    out_->PutText(plain);
    xml_.SkipPlainLastChild("t", "is", plain);
    EndEvent();
    return;
  }
  if (xml_.IsEmptyElement() ||
      !xml_.TryReadPlainChildUtf8("t", ascii_, size_t(MaxCellTextLength()), more)) {
    text_ = ReadXlsxItemText(xml_, "is", cut);
  } else {
    if (!more) RaiseBadSheetData(u"an inline string ends before its end tag");
    if (xml_.IsEndTag() && xml_.LocalNameUtf8() == "is") {
      xml_.NextTag();
      out_->Put(TSheetDataEvent::InlineUtf8);
      out_->PutText(ascii_);
      EndEvent();
      return;
    }
    text_.clear();
    AppendFromUtf8(text_, ascii_);
    ReadXlsxItemRuns(xml_, "is", text_, cut);
  }
  out_->Put(TSheetDataEvent::InlineText);
  out_->PutByte(cut);
  out_->PutText(text_);
  EndEvent();
}

// On an f start tag; leaves the reader after its end.
void TXlsxSheetDataScanner::ScanFormula() {
  out_->Put(TSheetDataEvent::FormulaStart);
  PutAttributes(kFormulaAttributes);
  // The type decided on at once: its view lasts only until the next attribute is read.
  const std::string_view type = Attribute("t");
  const bool shared = type == "shared";
  if (type == "dataTable") {
    PutAttributes(kDataTableAttributes);
    EndEvent();
    xml_.SkipElement();
    out_->Put(TSheetDataEvent::FormulaBody);
    out_->PutByte(uint8_t(TFormulaBody::Skipped));
    EndEvent();
    return;
  }
  EndEvent();
  const int32_t group = SharedGroupOf(shared, Attribute("si"));
  const bool empty = xml_.IsEmptyElement();
  // A follower of a group with a master is skipped, text and all; it matters only when the
  // element holds something and a master can be there.
  if (group >= 0 && !empty && groupsWithText_.count(group) != 0) {
    out_->Put(TSheetDataEvent::SharedGroup);
    out_->PutInt(uint32_t(group));
    complete_ = 0;  // the chunk handed back is empty, also when the question fails
    const bool hasMaster = groups_.HasMaster(group, out_);
    if (hasMaster) {
      xml_.SkipElement();
      out_->Put(TSheetDataEvent::FormulaBody);
      out_->PutByte(uint8_t(TFormulaBody::Skipped));
      EndEvent();
      return;
    }
  }
  TFormulaBody body = TFormulaBody::Empty;
  text_.clear();
  if (empty) {
    xml_.NextTag();
  } else if (xml_.ReadText(text_, size_t(MaxFormulaLength()) + 1)) {
    body = TFormulaBody::Text;
    xml_.NextTag();
  } else {
    body = TFormulaBody::Child;
    xml_.SkipElement();
  }
  if (group >= 0 && !text_.empty()) groupsWithText_.insert(group);
  out_->Put(TSheetDataEvent::FormulaBody);
  out_->PutByte(uint8_t(body));
  if (body == TFormulaBody::Text) out_->PutText(text_);
  EndEvent();
}

}  // namespace Vexilo
