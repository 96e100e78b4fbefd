/*
 * Turns a workbook's parts into a zip package, one part at a time, and writes the XML inside each
 * part. Starting a part through CreatePart or CreatePartStream ends the current one, writes the
 * queued binary parts, and then makes the new name the current part that relationships refer to.
 * Within an XML part, open elements sit on a stack, and a start tag can wait there until content
 * goes through Xml, which writes the waiting tags first. An element that ends while still waiting
 * is dropped. The free functions at the top produce the number and cell texts, and many value
 * writers build those texts in one shared scratch string.
 */
#include "XlsAdapter/xlsx/OpenXmlWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "Core/base/EngineLimits.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/CoreErrors.h"
#include "Core/streams/Stream.h"
#include "Core/text/FloatText.h"
#include "XlsAdapter/openxml/OpenXmlErrors.h"
#include "XlsAdapter/openxml/PackageWriter.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/openxml/XmlText.h"
#include "XlsAdapter/openxml/XmlWriter.h"

namespace Vexilo {

// The longest 64-bit text, "-9223372036854775808", has 20 characters, so 24 are enough.
// std::to_chars writes no terminating zero, so the length comes from the end it returns.
void AppendInt(std::string& out, int64_t value) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, size_t(end - buffer));
}

namespace {

// Column letters count in base 26 without a zero digit, hence the c - 1 in both steps. For col1 =
// 28, 27 % 26 gives 'B' and 27 / 26 leaves 1, which gives 'A'; reading the buffer backwards yields
// "AB". Zero or a negative column appends nothing, and a 32-bit column needs at most 7 letters.
void AppendColumnLetters(std::string& out, int32_t col1) {
  char letters[8];
  int32_t n = 0;
  for (int32_t c = col1; c > 0 && n < 8; c = (c - 1) / 26) letters[n++] = char('A' + (c - 1) % 26);
  while (n > 0) out += letters[--n];
}

// Rounds half to even, as the schema's whole-number attributes of fractions and angles expect.
int64_t RoundHalfEven(double value) { return int64_t(std::nearbyint(value)); }

// The digits and sign are ASCII, so building the string from the char range widens each one to the
// same UTF-16 unit.
std::u16string IntText16(int64_t value) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::u16string(buffer, end);
}

}  // namespace

namespace {

// Copies count digits, up to 16 of them with one move of 16 bytes (digits has 16 to read and out room
// for 16 from where they go): a number's text is laid out without a library call per piece.
char* CopyDigits(char* out, const char* digits, int32_t count) {
  // A double can need 17 significant digits, one more than the fixed move covers.
  if (count > 16) return std::copy(digits, digits + count, out);
  // All 16 bytes are moved whatever count is. Those past count are leftovers, which the next piece
  // overwrites or which lie beyond the end returned to the caller.
  std::memcpy(out, digits, 16);
  return out + count;
}

}  // namespace

// Picks the layout by case: non-finite, zero, whole below 1E15, then digits with an exponent. The
// caller's buffer must have the full kXmlDoubleMaxLength even for short results, because
// CopyDigits can write past the returned end.
char* WriteXmlDouble(char* out, double value) {
  // These are the XML Schema spellings of the special values. The sign of a NaN is not written.
  if (!std::isfinite(value)) {
    const std::string_view text = std::isnan(value) ? "NaN" : (value < 0 ? "-INF" : "INF");
    return std::copy(text.begin(), text.end(), out);
  }
  // Negative zero compares equal to 0 as well, so it is written as "0" without a sign.
  if (value == 0) {
    *out = '0';
    return out + 1;
  }
  // Whole numbers of up to 15 digits are the common case: plain digits.
  if (std::fabs(value) < 1e15 && value == std::trunc(value)) return std::to_chars(out, out + 24, int64_t(value)).ptr;
  // The digits and the exponent: a short decimal's (the only text of at most 15 digits that reads
  // back to the value, so the shortest), else the shortest scientific form "d.ddde+XX".
  char digits[32] = {};
  int32_t exponent = 0;
  int32_t count = ShortDecimalDigits(std::fabs(value), digits, exponent);
  // No short decimal was found, so the shortest round-trip form is taken apart. For 0.1 + 0.2 the
  // text is "3.0000000000000004e-01", which gives 17 digits and exponent -1, and finally
  // "0.30000000000000004".
  if (count == 0) {
    char buffer[40];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific).ptr;
    const std::string_view text(buffer, size_t(end - buffer));
    const size_t e = text.find('e');
    digits[count++] = text[0];
    // Index 1 is the decimal point, so copying resumes at 2. With a single digit, as in "5e-324",
    // the 'e' is itself at index 1 and the loop does not run.
    for (size_t i = 2; i < e; ++i) digits[count++] = text[i];
    while (count > 1 && digits[count - 1] == '0') --count;
    // std::from_chars accepts a minus sign but not a plus, so a '+' is skipped while a '-' is left
    // for it to read.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), end, exponent);
  }
  // For 1234.5 the digits are 12345 and the exponent is 3, so 4 digits stand before the point.
  const int32_t pointAt = exponent + 1;  // digits before the decimal point
  if (value < 0) *out++ = '-';
  // The limits are exponents 15 and -4: 1E15 has pointAt 16 and goes here, 0.0001 has pointAt -3
  // and stays plain, and 0.00001 has pointAt -4 and becomes "1E-5".
  if (pointAt > 15 || pointAt < -3) {
    *out++ = digits[0];
    if (count > 1) {
      *out++ = '.';
      out = CopyDigits(out, digits + 1, count - 1);
    }
    *out++ = 'E';
    // std::to_chars writes a minus but neither a plus nor leading zeros, which gives "1E20" and
    // "1.5E-10".
    return std::to_chars(out, out + 8, exponent).ptr;
  }
  // The value is below 1, so zeros fill the gap after the point. For 0.00125 the digits are 125
  // and pointAt is -2, giving "0." + "00" + "125".
  if (pointAt <= 0) {
    *out++ = '0';
    *out++ = '.';
    out = std::fill_n(out, -pointAt, '0');
    return CopyDigits(out, digits, count);
  }
  if (count <= pointAt) {
    out = CopyDigits(out, digits, count);
    return std::fill_n(out, pointAt - count, '0');
  }
  // At most 15 digits precede the point here, so with a sign, the point and the second 16-byte
  // move the writing stays within 33 characters, and the reading stays within the 32 bytes of
  // digits.
  out = CopyDigits(out, digits, pointAt);
  *out++ = '.';
  return CopyDigits(out, digits + pointAt, count - pointAt);
}

// The text is built in a local buffer because WriteXmlDouble may write beyond the end it returns;
// only the part up to that end is appended.
void AppendXmlDouble(std::string& out, double value) {
  char text[kXmlDoubleMaxLength];
  out.append(text, size_t(WriteXmlDouble(text, value) - text));
}

std::string XmlDoubleText(double value) {
  std::string out;
  AppendXmlDouble(out, value);
  return out;
}

void AppendCellRef(std::string& out, int32_t row, int32_t col) {
  AppendColumnLetters(out, col + 1);
  // The row is widened before 1 is added, so the addition cannot overflow 32 bits.
  AppendInt(out, int64_t(row) + 1);
}

// Both corners are brought to 0-based form before AppendCellRef adds its 1, and a single cell is
// written without a colon. There is no check for a null range or for the sheet's edges; the
// attribute methods run RangeInSheet first.
void TOpenXmlWriter::AppendRangeText(std::string& out, const TXlsCellRange& range, bool oneBased) {
  const int32_t shift = oneBased ? 1 : 0;
  AppendCellRef(out, range.Top - shift, range.Left - shift);
  if (range.Top == range.Bottom && range.Left == range.Right) return;
  out += ':';
  AppendCellRef(out, range.Bottom - shift, range.Right - shift);
}

// ---- life and parts ------------------------------------------------------------------------------

TOpenXmlWriter::TOpenXmlWriter(TStream& stream, bool standardIds)
    : package_(std::make_unique<TPackageWriter>(stream)), relIdPrefix_(standardIds ? u"rId" : u"vxId") {}

// package_ stays null, which is how Close recognises a fragment. The methods that create parts or
// add relationships use package_ directly, so they are not for a writer made this way.
TOpenXmlWriter::TOpenXmlWriter(TStream& stream, TFragment)
    : xml_(std::make_unique<TXmlWriter>(stream, TXmlEncoding::Utf8, false)), relIdPrefix_(u"rId") {}

TOpenXmlWriter::~TOpenXmlWriter() {
  try {
    Close();
  } catch (...) {
    // Destructors never throw; callers that need the error call Close.
  }
}

void TOpenXmlWriter::Close() {
  if (closed_) return;
  // Set before the work starts, so if a step below throws, the destructor's call to Close returns
  // at once and does not repeat it.
  closed_ = true;
  EndCurrentPart();
  if (!package_) return;  // a fragment
  // The current part has to be ended before this, and the package is closed last because the
  // queued parts still go into it.
  WritePendingParts();
  package_->Close();
}

// The XML writer writes into the stream of part_, so it is closed and released before the part.
// tags_ is emptied without writing end tags. currentPart_ is kept, so relationships of the part
// just ended can still be added.
void TOpenXmlWriter::EndCurrentPart() {
  if (xml_) {
    xml_->Close();
    xml_.reset();
  }
  part_.reset();
  tags_.clear();
}

void TOpenXmlWriter::CreatePart(std::u16string_view partName, std::u16string_view contentType) {
  TStream& stream = CreatePartStream(partName, contentType);
  xml_ = std::make_unique<TXmlWriter>(stream, TXmlEncoding::Utf8, true);
}

// The name is stored only after WritePendingParts, since each queued part written there sets
// currentPart_ to its own name.
TStream& TOpenXmlWriter::CreatePartStream(std::u16string_view partName, std::u16string_view contentType) {
  EndCurrentPart();
  WritePendingParts();
  part_ = package_->CreatePart(partName, contentType);
  currentPart_ = std::u16string(partName);
  return part_->Stream();
}

TPackageWriter& TOpenXmlWriter::PackageForNextPart() {
  EndCurrentPart();
  WritePendingParts();
  // The queued parts may have left their name here, and the part the caller creates through the
  // package is not tracked by this class. Relationship methods based on the current part therefore
  // have no name to use until another part is started here.
  currentPart_.clear();
  return *package_;
}

// Keeps its own copies of the names and takes over the data, as the part may be written long after
// this call. The queue is written by the next CreatePart, CreatePartStream or PackageForNextPart,
// by Close, or by a direct call to WritePendingParts.
void TOpenXmlWriter::AddPendingPart(std::u16string_view partName, std::u16string_view contentType, TBytes data) {
  pendingParts_.push_back(TPendingPart{std::u16string(partName), std::u16string(contentType), std::move(data)});
}

void TOpenXmlWriter::WritePendingParts() {
  // The queue is emptied before the first write, so if one throws, a later call does not write the
  // same parts again.
  std::vector<TPendingPart> parts = std::move(pendingParts_);
  pendingParts_.clear();
  for (const TPendingPart& part : parts) WriteBinaryPart(part.Name, part.ContentType, part.Data);
}

// Ends an XML part in progress, so a caller in the middle of one should use AddPendingPart
// instead. It does not write the queue itself.
void TOpenXmlWriter::WriteBinaryPart(std::u16string_view partName, std::u16string_view contentType,
                                     const TBytes& data, size_t offset) {
  EndCurrentPart();
  part_ = package_->CreatePart(partName, contentType);
  currentPart_ = std::u16string(partName);
  // The comparison keeps the unsigned subtraction from wrapping. With an offset at or past the end
  // of the data, the part is still created but stays empty.
  if (offset < data.size()) WriteStreamBuffer(part_->Stream(), data.data() + offset, int64_t(data.size() - offset));
  part_.reset();
}

std::u16string TOpenXmlWriter::NextPartName(std::u16string_view prefix) {
  int32_t number = 1;
  bool found = false;
  for (auto& [name, next] : partCounters_) {
    if (name != prefix) continue;
    number = next++;
    found = true;
    break;
  }
  // This call uses number 1, so a new prefix is stored with 2 as its next number.
  if (!found) partCounters_.emplace_back(std::u16string(prefix), 2);
  return std::u16string(prefix) + IntText16(number) + u".xml";
}

// Each successful call uses up a part number, so it should be called once per sheet. The
// international flag matters only for kind 3.
TSheetRelationship TOpenXmlWriter::GetSheetPartInfo(int32_t sheetKind, bool international) {
  const std::u16string base(kRelationshipTypeBase);
  switch (sheetKind) {
    case 0:
      return {NextPartName(u"/xl/worksheets/sheet"),
              u"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml", base + u"worksheet",
              u"worksheet"};
    case 1:
      return {NextPartName(u"/xl/chartsheets/sheet"),
              u"application/vnd.openxmlformats-officedocument.spreadsheetml.chartsheet+xml", base + u"chartsheet",
              u"chartsheet"};
    case 2:
      return {NextPartName(u"/xl/dialogsheets/sheet"),
              u"application/vnd.openxmlformats-officedocument.spreadsheetml.dialogsheet+xml", base + u"dialogsheet",
              u"dialogsheet"};
    case 3:
      // The two kinds of macro sheet have different prefixes and so are numbered separately:
      // intlsheet1.xml and sheet1.xml can both exist.
      if (international)
        return {NextPartName(u"/xl/macrosheets/intlsheet"), u"application/vnd.ms-excel.intlmacrosheet+xml",
                u"http://schemas.microsoft.com/office/2006/relationships/xlIntlMacrosheet", u"macrosheet"};
      return {NextPartName(u"/xl/macrosheets/sheet"), u"application/vnd.ms-excel.macrosheet+xml",
              u"http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet", u"macrosheet"};
    default:
      RaiseCoreError(VxlErr::InternalError);
  }
}

// ---- relationships -------------------------------------------------------------------------------

std::u16string TOpenXmlWriter::MakeRelationshipId(int64_t n) const { return relIdPrefix_ + IntText16(n); }

// The id is built as in WriteRelIdAttribute, so passing the same n to both is what links an r:id
// attribute to its relationship.
void TOpenXmlWriter::AddRelationshipToCurrentN(std::u16string_view sourcePart, std::u16string_view type, int64_t n) {
  AddRelationshipToCurrent(sourcePart, type, MakeRelationshipId(n));
}

void TOpenXmlWriter::AddRelationshipToCurrent(std::u16string_view sourcePart, std::u16string_view type,
                                              std::u16string_view id) {
  // The target is stored relative to the source part, so currentPart_ must already name the part
  // that is pointed to.
  package_->AddRelationship(sourcePart, MakeRelativePartPath(sourcePart, currentPart_), id, type, false);
}

void TOpenXmlWriter::AddRelationshipFromCurrent(std::u16string_view target, bool external, std::u16string_view id,
                                                std::u16string_view type) {
  package_->AddRelationship(currentPart_, target, id, type, external);
}

void TOpenXmlWriter::AddRelationshipFrom(std::u16string_view sourcePart, std::u16string_view target,
                                         std::u16string_view id, std::u16string_view type, bool external) {
  package_->AddRelationship(sourcePart, target, id, type, external);
}

// From "/xl/worksheets/sheet1.xml" to "/xl/drawings/drawing1.xml" the common text is "/xl/", one
// folder is left, and the result is "../drawings/drawing1.xml".
std::u16string TOpenXmlWriter::MakeRelativePartPath(std::u16string_view basePart, std::u16string_view targetPart) {
  size_t common = 0;
  while (common < basePart.size() && common < targetPart.size() && basePart[common] == targetPart[common]) ++common;
  // Cut back to just after the last "/" of the common text.
  const size_t slash = basePart.substr(0, common).rfind(u'/');
  // Names can share letters without sharing a folder: "/xl/workbook.xml" and
  // "/xl/worksheets/sheet1.xml" agree up to "/xl/work", and cutting back to "/xl/" keeps
  // "worksheets/sheet1.xml" whole.
  common = slash == std::u16string_view::npos ? 0 : slash + 1;
  std::u16string_view rest = targetPart.substr(common);
  // With an empty base nothing is common, and the leading slash is removed to give a path from the
  // root, such as "xl/workbook.xml".
  if (common == 0 && !rest.empty() && rest.front() == u'/') rest.remove_prefix(1);
  std::u16string result;
  for (char16_t c : basePart.substr(common))
    if (c == u'/') result += u"../";
  result += rest;
  return result;
}

// ---- document and elements -----------------------------------------------------------------------

TXmlWriter& TOpenXmlWriter::Xml() {
  if (!xml_) RaiseCoreError(VxlErr::InternalError);
  // Asking for the writer counts as writing content: the waiting start tags go out even if the
  // caller then writes nothing. Callers that may have nothing to write must decide that before
  // calling Xml.
  BeforeContent();
  return *xml_;
}

void TOpenXmlWriter::WriteStartDocument(std::string_view root, bool declareRelationships) {
  TXmlWriter& xml = Xml();
  xml.WriteStartDocument(u"utf-8", true);
  xml.WriteStartElementNs(FromUtf8(root), FromUtf8(kSpreadsheetMLNamespace));
  if (declareRelationships) xml.WriteAttributePrefixed(u"xmlns", u"r", {}, FromUtf8(kOfficeRelationshipsNamespace));
  // The root's start tag is already out, so it goes on the stack as written; FlushStartTags then
  // skips it and WriteEndElement writes its end.
  tags_.push_back(TPendingTag{std::string(root), {}, std::string(kSpreadsheetMLNamespace), true});
}

void TOpenXmlWriter::WriteStartDocumentNs(std::string_view root, std::string_view prefix,
                                          std::string_view namespaceUri) {
  TXmlWriter& xml = Xml();
  xml.WriteStartDocument(u"utf-8", true);
  xml.WriteStartElementPrefixed(FromUtf8(prefix), FromUtf8(root), FromUtf8(namespaceUri));
  tags_.push_back(TPendingTag{std::string(root), std::string(prefix), std::string(namespaceUri), true});
}

void TOpenXmlWriter::WriteEndDocument() {
  // Exactly the root may be left on the stack. An element still open counts even when its start
  // tag is only waiting.
  if (tags_.size() != 1) RaisePlainError(kXmlWriterInternalError);
  WriteEndElement();
  xml_->WriteEndDocument();
}

void TOpenXmlWriter::WriteStartElement(std::string_view name, bool omitWhenEmpty) {
  WriteStartElementPrefixed(name, DefaultPrefix, omitWhenEmpty, {});
}

void TOpenXmlWriter::WriteStartElementPrefixed(std::string_view name, std::string_view prefix, bool omitWhenEmpty,
                                               std::string_view namespaceUri) {
  tags_.push_back(TPendingTag{std::string(name), std::string(prefix), std::string(namespaceUri), false});
  // Writing this tag at once also writes all waiting ancestors, since it can only appear inside
  // them.
  if (!omitWhenEmpty) FlushStartTags();
}

// Goes from the outermost tag to the innermost, so parents come out before their children. Written
// tags therefore precede waiting ones on the stack, which is why BeforeContent need only look at
// the last. Attributes of a parent must be written before anything goes into its child, because
// the child's tag follows the parent's directly.
void TOpenXmlWriter::FlushStartTags() {
  if (!xml_) RaiseCoreError(VxlErr::InternalError);
  for (TPendingTag& tag : tags_) {
    if (tag.Written) continue;
    if (tag.Namespace.empty())
      xml_->WriteStartElementAscii(tag.Prefix, tag.Name);
    else
      xml_->WriteStartElementPrefixed(FromUtf8(tag.Prefix), FromUtf8(tag.Name), FromUtf8(tag.Namespace));
    tag.Written = true;
  }
}

void TOpenXmlWriter::WriteEndElement() {
  if (tags_.empty()) throw ERangeError(u"Index out of bounds");
  // A tag still waiting never reached the XML writer, so only the stack entry is removed.
  if (tags_.back().Written) xml_->WriteEndElement();
  tags_.pop_back();
}

// ---- text and value elements ---------------------------------------------------------------------

void TOpenXmlWriter::WriteText(std::u16string_view text, bool preserveAllowed) {
  Xml().WriteString(text, preserveAllowed);
}

// The element is opened without deferral, so empty text still leaves an element. It also means the
// start tag is already out and xml_ can be used directly.
void TOpenXmlWriter::WriteElementText(std::string_view name, std::u16string_view text, bool preserveAllowed) {
  WriteStartElement(name, false);
  xml_->WriteString(text, preserveAllowed);
  WriteEndElement();
}

void TOpenXmlWriter::WriteElementInt(std::string_view name, int64_t value) {
  WriteStartElement(name, false);
  scratch_.clear();
  AppendInt(scratch_, value);
  xml_->WriteStringAscii(scratch_);
  WriteEndElement();
}

void TOpenXmlWriter::WriteElementUInt(std::string_view name, uint32_t value) { WriteElementInt(name, value); }

void TOpenXmlWriter::WriteElementBool(std::string_view name, bool value) { WriteElementInt(name, value ? 1 : 0); }

void TOpenXmlWriter::WriteElementNumber(std::string_view name, double value) {
  WriteStartElement(name, false);
  scratch_.clear();
  // Infinity equals its own truncation but fails the range test, and NaN fails the equality, so
  // both are left to AppendXmlDouble.
  if (value == std::trunc(value) && value > -2147483648.0 && value < 2147483647.0)
    AppendInt(scratch_, int64_t(value));
  else
    AppendXmlDouble(scratch_, value);
  xml_->WriteStringAscii(scratch_);
  WriteEndElement();
}

void TOpenXmlWriter::WriteBoolValElement(std::string_view name, bool explicitValue, bool value) {
  if (value) {
    WriteStartElement(name, false);
    WriteEndElement();
  } else if (explicitValue) {
    // This start is deferred, but the val attribute on the next line brings it out.
    WriteStartElement(name);
    WriteAsciiAttribute("val", "0");
    WriteEndElement();
  }
}

// For true with omitDefault nothing goes into the deferred element, so the whole element
// disappears. WriteBoolValElement differs here: it writes an empty element for true.
void TOpenXmlWriter::WriteBoolValElementDef(std::string_view name, bool value, bool omitDefault) {
  WriteStartElement(name);
  if (omitDefault) {
    if (!value) WriteAsciiAttribute("val", "0");
  } else {
    WriteAsciiAttribute("val", value ? "1" : "0");
  }
  WriteEndElement();
}

void TOpenXmlWriter::WriteRawXml(std::u16string_view xml) { Xml().WriteRaw(xml); }

void TOpenXmlWriter::WriteFutureStorage(const std::vector<std::u16string>* kept) {
  if (kept == nullptr) return;
  for (const std::u16string& element : *kept) WriteRawXml(element);
}

// ---- attributes ----------------------------------------------------------------------------------

void TOpenXmlWriter::WriteStringAttribute(std::string_view name, std::u16string_view value, bool omitWhenEmpty) {
  // Returning before Xml is called matters: the call would write the waiting start tag and leave
  // an empty element behind. The other methods that skip a value rely on the same order.
  if (value.empty() && omitWhenEmpty) return;
  Xml().WriteAttribute(FromUtf8(name), value);
}

void TOpenXmlWriter::WriteXstringAttribute(std::string_view name, std::u16string_view value) {
  Xml().WriteAttribute(FromUtf8(name), EscapeOfficeUnderscores(value));
}

void TOpenXmlWriter::WriteAttributeList(const std::vector<TXmlAtt>& attributes) {
  // An empty list makes no call to Xml, so a waiting element stays waiting.
  for (const TXmlAtt& attribute : attributes) Xml().WriteAttribute(attribute.Name, attribute.Value);
}

void TOpenXmlWriter::WriteAsciiAttribute(std::string_view name, std::string_view value) {
  Xml().WriteAttributeAscii(name, value);
}

// The value is empty, yet the attribute is written and so makes a waiting element appear.
void TOpenXmlWriter::WriteEmptyAttribute(std::string_view name) { WriteAsciiAttribute(name, {}); }

void TOpenXmlWriter::WriteBoolAttribute(std::string_view name, bool value) {
  WriteAsciiAttribute(name, value ? "1" : "0");
}

void TOpenXmlWriter::WriteBoolAttributeDef(std::string_view name, bool value, bool defaultValue) {
  if (value != defaultValue) WriteBoolAttribute(name, value);
}

void TOpenXmlWriter::WriteBoolAttributeDefEx(std::string_view name, bool value, bool force, bool defaultValue) {
  if (value != defaultValue || force) WriteBoolAttribute(name, value);
}

void TOpenXmlWriter::IntAttribute(std::string_view name, int64_t value) {
  scratch_.clear();
  AppendInt(scratch_, value);
  // A view of scratch_ is passed on. Writing the waiting start tags does not touch scratch_, so
  // the text is still intact when the attribute is written.
  WriteAsciiAttribute(name, scratch_);
}

void TOpenXmlWriter::WriteIntAttribute(std::string_view name, int64_t value) { IntAttribute(name, value); }

void TOpenXmlWriter::WriteIntAttributeDef(std::string_view name, int64_t value, int64_t defaultValue) {
  if (value != defaultValue) IntAttribute(name, value);
}

// Widening to 64 bits keeps values above 2147483647 positive, so 4294967295 is written as it is.
void TOpenXmlWriter::WriteUIntAttribute(std::string_view name, uint32_t value) { IntAttribute(name, value); }

void TOpenXmlWriter::WriteDoubleAttribute(std::string_view name, double value) {
  scratch_.clear();
  AppendXmlDouble(scratch_, value);
  WriteAsciiAttribute(name, scratch_);
}

// For 8 digits the value 0xFF00 becomes "0000FF00". The digit count is only a minimum: 0x1FF with
// 2 digits is written in full as "1FF".
void TOpenXmlWriter::WriteHexAttribute(std::string_view name, int32_t digits, uint64_t value) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, 16).ptr;
  scratch_.clear();
  const int32_t length = int32_t(end - buffer);
  if (length < digits) scratch_.append(size_t(digits - length), '0');
  for (const char* c = buffer; c != end; ++c) scratch_ += (*c >= 'a' && *c <= 'f') ? char(*c - 'a' + 'A') : *c;
  WriteAsciiAttribute(name, scratch_);
}

void TOpenXmlWriter::WritePercentAttribute(std::string_view name, double fraction) {
  // A fraction of 0.5 is written as 50000. The rounding follows the current floating-point mode,
  // which is half to even by default.
  IntAttribute(name, RoundHalfEven(fraction * 100000));
}

void TOpenXmlWriter::WriteAngleAttribute(std::string_view name, double degrees) {
  // 45 degrees are written as 2700000.
  IntAttribute(name, RoundHalfEven(degrees * 60000));
}

void TOpenXmlWriter::WriteAngleAttributeDef(std::string_view name, double degrees, double defaultDegrees) {
  if (degrees != defaultDegrees) WriteAngleAttribute(name, degrees);
}

void TOpenXmlWriter::WriteCellRefAttribute(std::string_view name, int32_t row, int32_t col) {
  if (row < 0 || col < 0) return;
  scratch_.clear();
  AppendCellRef(scratch_, std::min(row, MaxRowIndex()), std::min(col, MaxColumnIndex()));
  WriteAsciiAttribute(name, scratch_);
}

TXlsCellRange TOpenXmlWriter::RangeInSheet(TXlsCellRange range, bool oneBased) {
  const int32_t shift = oneBased ? 1 : 0;
  // Ranges wholly outside are rejected before the cutting below, which would otherwise turn them
  // into cells at the edge. The shift moves both limits: counted from 1, a range whose Bottom is 0
  // is outside, while one from 0 to 5 is cut to 1 to 5.
  if (!range.HasValue || range.Top > MaxRowIndex() + shift || range.Left > MaxColumnIndex() + shift ||
      range.Bottom < shift || range.Right < shift)
    return TXlsCellRange::CreateNull();
  range.Top = std::max(range.Top, shift);
  range.Left = std::max(range.Left, shift);
  range.Bottom = std::min(range.Bottom, MaxRowIndex() + shift);
  range.Right = std::min(range.Right, MaxColumnIndex() + shift);
  return range;
}

void TOpenXmlWriter::WriteRangeAttribute(std::string_view name, const TXlsCellRange& range, bool oneBased) {
  const TXlsCellRange inside = RangeInSheet(range, oneBased);
  if (!inside.HasValue) return;
  scratch_.clear();
  AppendRangeText(scratch_, inside, oneBased);
  WriteAsciiAttribute(name, scratch_);
}

void TOpenXmlWriter::WriteRangeListAttribute(std::string_view name, const std::vector<TXlsCellRange>& ranges,
                                             bool oneBased) {
  std::string text;
  for (const TXlsCellRange& range : ranges) {
    const TXlsCellRange inside = RangeInSheet(range, oneBased);
    // Ranges outside the sheet are skipped before the separator is added, so no stray spaces
    // appear. If none is left, the attribute is not written at all.
    if (!inside.HasValue) continue;
    if (!text.empty()) text += ' ';
    AppendRangeText(text, inside, oneBased);
  }
  if (!text.empty()) WriteAsciiAttribute(name, text);
}

void TOpenXmlWriter::WriteRelIdAttribute(std::string_view name, int64_t n) {
  // The prefix bound to the namespace in scope, else "r" declared on the spot.
  Xml().WriteAttributePrefixed(u"r", FromUtf8(name), FromUtf8(kOfficeRelationshipsNamespace), MakeRelationshipId(n));
}

void TOpenXmlWriter::WriteAttributeNs(std::string_view name, std::string_view namespaceUri,
                                      std::u16string_view value) {
  // Here an empty value is dropped without a choice; WriteAttributePrefixed can keep it.
  if (value.empty()) return;
  Xml().WriteAttributeNs(FromUtf8(name), FromUtf8(namespaceUri), value);
}

void TOpenXmlWriter::WriteAttributePrefixed(std::string_view prefix, std::string_view name,
                                            std::string_view namespaceUri, std::u16string_view value,
                                            bool omitWhenEmpty) {
  if (value.empty() && omitWhenEmpty) return;
  Xml().WriteAttributePrefixed(FromUtf8(prefix), FromUtf8(name), FromUtf8(namespaceUri), value);
}

}  // namespace Vexilo
