#include "XlsAdapter/xlsx/sheets/XlsxSheetDataScanner.h"

#include <algorithm>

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
        if (AtEndOf("row")) {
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
    xml_.NextTag();
    out_->Put(TSheetDataEvent::CellEnd);
    EndEvent();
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
  xml_.NextTag();
  out_->Put(TSheetDataEvent::CellEnd);
  EndEvent();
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
