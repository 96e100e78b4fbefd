#include "XlsAdapter/xlsx/sheets/XlsxSheetDataScanner.h"

#include <algorithm>
#include <cstring>
#include <iterator>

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

// The input the plain cells are looked for in: a cell longer than this is read by the XML reader.
constexpr size_t kPlainCellInput = 4096;

// What the plain reading stops at: in names, the bytes a name ends at, as the XML reader has them
// (and ":", a prefix's end); in attribute values, the quotes and what the reader decodes; in
// character data, "<" and what the reader decodes.
struct TPlainClass {
  bool blank[256] = {};
  bool nameStop[256] = {};
  bool valueStop[256] = {};
  bool textStop[256] = {};
  constexpr TPlainClass() {
    for (char c : {' ', '\t', '\n', '\r'}) blank[uint8_t(c)] = nameStop[uint8_t(c)] = true;
    for (char c : {'/', '=', '>', ':'}) nameStop[uint8_t(c)] = true;
    for (char c : {'"', '\'', '&', '\t', '\n', '\r'}) valueStop[uint8_t(c)] = true;
    for (char c : {'<', '&', '_', '\r'}) textStop[uint8_t(c)] = true;
  }
};
constexpr TPlainClass kPlain;

// Markup written plainly, read from the XML reader's buffered input as the reader would read it:
// start tags and their attributes, character data and end tags. Whatever needs more than that
// (a prefix, a namespace declaration, an entity or character reference, a literal line end or tab
// in a value, an Office escape, more than the attributes found by index, blanks the reader allows
// but writers do not write, the end of what is buffered) is not taken: the caller leaves the
// element to the reader then.
class TPlainMarkup {
 public:
  explicit TPlainMarkup(std::string_view input) : begin_(input.data()), p_(begin_), end_(begin_ + input.size()) {}

  size_t Offset() const { return size_t(p_ - begin_); }
  bool At(std::string_view text) const {
    return size_t(end_ - p_) >= text.size() && std::memcmp(p_, text.data(), text.size()) == 0;
  }
  bool Take(std::string_view text) {
    if (!At(text)) return false;
    p_ += text.size();
    return true;
  }

  // A start tag "<name ...>" or "<name .../>" (empty). values[i] is the value of the first
  // attribute named names[i], as written (empty when there is none), as the scanner's attribute
  // events hold it.
  bool StartTag(std::string_view name, std::span<const std::string_view> names, std::string_view* values,
                bool& empty) {
    if (size_t(end_ - p_) < name.size() + 2 || p_[0] != '<' || std::memcmp(p_ + 1, name.data(), name.size()) != 0)
      return false;
    p_ += 1 + name.size();
    // The name must end here: a ":" would make it a prefix.
    if (!kPlain.nameStop[uint8_t(*p_)] || *p_ == ':') return false;
    bool found[8] = {};
    if (names.size() > std::size(found)) return false;
    std::fill(values, values + names.size(), std::string_view());
    int32_t count = 0;
    for (;;) {
      while (p_ < end_ && kPlain.blank[uint8_t(*p_)]) ++p_;
      if (p_ == end_) return false;
      if (*p_ == '>' || *p_ == '/') {
        empty = *p_ == '/';
        if (empty && (end_ - p_ < 2 || p_[1] != '>')) return false;
        p_ += empty ? 2 : 1;
        return true;
      }
      const char* att = p_;
      while (p_ < end_ && !kPlain.nameStop[uint8_t(*p_)]) ++p_;
      // A name, "=" and a quote; no prefix, no blanks.
      if (p_ == att || end_ - p_ < 2 || *p_ != '=' || (p_[1] != '"' && p_[1] != '\'')) return false;
      const std::string_view attName(att, size_t(p_ - att));
      if (SameName(attName, "xmlns") || ++count > TXmlReader::kAttributesByIndex) return false;
      const char quote = p_[1];
      const char* value = p_ + 2;
      const char* close = value;
      for (;; ++close) {
        if (close == end_) return false;
        if (!kPlain.valueStop[uint8_t(*close)]) continue;
        if (*close == quote) break;
        if (*close != '"' && *close != '\'') return false;
      }
      for (size_t i = 0; i < names.size(); ++i)
        if (!found[i] && SameName(attName, names[i])) {
          found[i] = true;
          values[i] = std::string_view(value, size_t(close - value));
          break;
        }
      p_ = close + 1;
    }
  }

  // Character data up to the next "<" that the reader takes as it is written (no entity, Office
  // escape or carriage return); ascii says whether all of it is ASCII.
  bool Text(std::string_view& text, bool& ascii) {
    const char* c = p_;
    uint8_t high = 0;
    for (; c < end_ && !kPlain.textStop[uint8_t(*c)]; ++c) high |= uint8_t(*c);
    if (c == end_ || *c != '<') return false;
    ascii = high < 0x80;
    text = std::string_view(p_, size_t(c - p_));
    p_ = c;
    return true;
  }

 private:
  const char* begin_;
  const char* p_;
  const char* end_;
};

// Copies a few bytes without a call: most fields of cell events are shorter than 16 bytes.
inline void CopyFew(char* to, const char* from, size_t count) {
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
// them out: kind bytes, bytes, texts as a 32-bit length and their bytes (UTF-16 ones by units).
class TEventWriter {
 public:
  explicit TEventWriter(char* at) : start_(at), w_(at) {}
  size_t Written() const { return size_t(w_ - start_); }
  void Put(TSheetDataEvent kind) { *w_++ = char(kind); }
  void PutByte(uint8_t value) { *w_++ = char(value); }
  void PutText(std::string_view text) {
    PutInt(uint32_t(text.size()));
    CopyFew(w_, text.data(), text.size());
    w_ += text.size();
  }
  // The UTF-16 form of ASCII bytes.
  void PutWidenedAscii(std::string_view text) {
    PutInt(uint32_t(text.size()));
    for (const char c : text) {
      const char16_t unit = char16_t(uint8_t(c));
      std::memcpy(w_, &unit, sizeof unit);
      w_ += sizeof unit;
    }
  }
  void PutText(std::u16string_view text) {
    PutInt(uint32_t(text.size()));
    std::memcpy(w_, text.data(), text.size() * sizeof(char16_t));
    w_ += text.size() * sizeof(char16_t);
  }

 private:
  void PutInt(uint32_t value) {
    std::memcpy(w_, &value, sizeof value);
    w_ += sizeof value;
  }
  char* start_;
  char* w_;
};

// The room the texts of events take at most: a length, and two bytes for each byte of UTF-8.
size_t TextRoom(std::string_view text) { return 4 + 2 * text.size(); }

}  // namespace

void TXlsxSheetDataScanner::Next() {
  if (!xml_.NextTag()) RaiseBadSheetData(u"it ends inside the element <sheetData>");
}

bool TXlsxSheetDataScanner::AtEndOf(std::string_view localName) const {
  return xml_.IsEndTag() && xml_.LocalNameUtf8() == localName;
}

std::string_view TXlsxSheetDataScanner::PutAttributes(std::span<const std::string_view> names) {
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
          xml_.NextTag();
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
  } else if (TakePlainCell(false)) {
    inRow_ = true;
    cellOpen_ = true;
  } else {
    Next();
    inRow_ = true;
  }
}

void TXlsxSheetDataScanner::ScanCell() {
  out_->Put(TSheetDataEvent::CellStart);
  const std::string_view type = PutAttributes(kCellAttributes);  // "t" comes last
  // Numbers, booleans, errors, dates and shared-string indexes are parsed from their bytes.
  const bool parsed = type != "str" && type != "inlineStr";
  const bool empty = xml_.IsEmptyElement();
  out_->PutByte(empty);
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
  if (TakePlainCell(true)) return;
  cellOpen_ = false;
  xml_.NextTag();
  out_->Put(TSheetDataEvent::CellEnd);
  EndEvent();
}

// The forms the one-thread walk reads without more than copying: "<c ...>", then "<f ...>text</f>"
// or "<f .../>" if there is one, then "<v>text</v>", or "<is><t>text</t></is>" alone, then "</c>".
// The events are those ScanCell, ScanFormula, ScanValue and ScanInlineString write for it.
bool TXlsxSheetDataScanner::TakePlainCell(bool closing) {
  TPlainMarkup in(xml_.BufferedInput(kPlainCellInput));
  std::string_view cell[std::size(kCellAttributes)];
  bool empty = false;
  if (!in.StartTag("c", kCellAttributes, cell, empty) || empty) return false;
  const std::string_view type = cell[std::size(kCellAttributes) - 1];
  const bool parsed = type != "str" && type != "inlineStr";

  std::string_view formula[std::size(kFormulaAttributes)];
  std::string_view formulaText;
  bool hasFormula = false, formulaEmpty = false, formulaAscii = true;
  int32_t group = -1;
  if (in.At("<f")) {
    if (!in.StartTag("f", kFormulaAttributes, formula, formulaEmpty) || formula[0] == "dataTable") return false;
    group = SharedGroupOf(formula[0] == "shared", formula[1]);
    // A follower whose group may have a master waits for the builder's answer: the reader's walk.
    if (!formulaEmpty && ((group >= 0 && groupsWithText_.count(group) != 0) || !in.Text(formulaText, formulaAscii) ||
                          formulaText.size() > size_t(MaxFormulaLength()) + 1 || !in.Take("</f>")))
      return false;
    hasFormula = true;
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
  if (!in.At("</c>")) return false;

  // Room for every event: kinds and bytes, the texts as they stand or widened.
  size_t room = 8 + 16 + TextRoom(valueText) + TextRoom(formulaText);
  for (const std::string_view value : cell) room += TextRoom(value);
  for (const std::string_view value : formula) room += TextRoom(value);
  TEventWriter out(out_->Bytes.Room(room));
  if (closing) out.Put(TSheetDataEvent::CellEnd);
  out.Put(TSheetDataEvent::CellStart);
  for (const std::string_view value : cell) out.PutText(value);
  out.PutByte(false);
  if (hasFormula) {
    out.Put(TSheetDataEvent::FormulaStart);
    for (const std::string_view value : formula) out.PutText(value);
    if (group >= 0 && !formulaText.empty()) groupsWithText_.insert(group);
    out.Put(TSheetDataEvent::FormulaBody);
    out.PutByte(uint8_t(formulaEmpty ? TFormulaBody::Empty : TFormulaBody::Text));
    if (!formulaEmpty && formulaAscii) {
      out.PutWidenedAscii(formulaText);
    } else if (!formulaEmpty) {
      text_.clear();
      AppendFromUtf8(text_, formulaText);
      out.PutText(std::u16string_view(text_));
    }
  }
  if (hasValue) {
    out.Put(TSheetDataEvent::Value);
    out.PutByte(parsed);  // the ASCII bytes of a value read from its bytes, else UTF-16
    out.PutByte(false);
    if (parsed) {
      out.PutText(valueText);
    } else if (valueAscii) {
      out.PutWidenedAscii(valueText);
    } else {
      text_.clear();
      AppendFromUtf8(text_, valueText);
      out.PutText(std::u16string_view(text_));
    }
  } else if (hasInline) {
    out.Put(TSheetDataEvent::InlineUtf8);
    out.PutText(valueText);
  }
  out_->Bytes.Advance(out.Written());
  EndEvent();
  xml_.SkipToEndTag(in.Offset());
  return true;
}

void TXlsxSheetDataScanner::PutValue(bool ascii, bool cut) {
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
