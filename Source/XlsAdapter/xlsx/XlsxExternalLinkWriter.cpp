// The external link parts of a saved package: one per SUPBOOK that names another workbook or a
// DDE or OLE link, numbered by the SUPBOOK's position among all of them (so the workbook's own and
// the add-ins leave gaps), each related from the workbook part with id N+4+i and listed in its
// "externalReferences". A book gives its path, sheet names, defined names with what they refer to
// and cached values; a link its service or program, topic or target, and items. The formulas of
// the package name them "[n]" in the same order (the n-th part written).

#include <string>

#include "Core/base/Utf.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/XlsxExternalCache.h"
#include "XlsAdapter/xlsx/XlsxRecordWriter.h"
#include "XlsAdapter/xlsx/OfficeRelationships.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kLinkingWorkbookPart = u"/xl/workbook.xml";
constexpr std::u16string_view kExternalLinkContentType =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.externalLink+xml";
constexpr std::u16string_view kPathMissingRelationship =
    u"http://schemas.microsoft.com/office/2006/relationships/xlExternalLinkPath/xlPathMissing";
constexpr std::u16string_view kMissingLinkPath = u"#REF!";
constexpr char16_t kLinkSeparator = u'\x0003';


// EXTERNNAME options of DDE and OLE items.
constexpr uint16_t kAdviseOption = 0x0002;
constexpr uint16_t kPreferPictureOption = 0x0004;
constexpr uint16_t kOleOption = 0x0008;
constexpr uint16_t kIconOption = 0x8000;

}  // namespace

// An absolute path (a drive letter or two backslashes) becomes a file URI with its backslashes;
// in a relative one they become slashes. Characters a URI cannot hold as they are are escaped.
std::u16string ExternalBookTarget(std::u16string_view path) {
  const bool absolute = path.starts_with(u"\\\\") || (path.size() >= 2 && path[1] == u':');
  std::u16string target = absolute ? u"file:///" : u"";
  static constexpr char kHex[] = "0123456789abcdef";
  for (char16_t c : path) {
    if (c == u' ' || c == u'#' || c == u'%' || c == u'^' || c == u'`' || c == u'{' || c == u'}') {
      target += u'%';
      target += char16_t(kHex[(c >> 4) & 0xF]);
      target += char16_t(kHex[c & 0xF]);
    } else if (c == u'\\' && !absolute) {
      target += u'/';
    } else {
      target += c;
    }
  }
  return target;
}

int64_t TXlsxRecordWriter::ExternalLinkRelationshipNumber(int32_t supBook) const {
  return int64_t(SheetCount()) + 4 + supBook;
}

void TXlsxRecordWriter::WriteExternalReferences() {
  const TSupBookRecordList& supBooks = Globals().References.SupBooks;
  writer_.WriteStartElement("externalReferences");
  for (int32_t i = 0; i < supBooks.Count(); ++i) {
    if (!supBooks[i]->HasExternalLink()) continue;
    writer_.WriteStartElement("externalReference", false);
    writer_.WriteRelIdAttribute("id", ExternalLinkRelationshipNumber(i));
    writer_.WriteEndElement();
  }
  writer_.WriteEndElement();
}

void TXlsxRecordWriter::WriteExternalLinkParts() {
  const TSupBookRecordList& supBooks = Globals().References.SupBooks;
  for (int32_t i = 0; i < supBooks.Count(); ++i) {
    const TSupBookRecord& book = *supBooks[i];
    if (!book.HasExternalLink()) continue;
    writer_.CreatePart(u"/xl/externalLinks/externalLink" + FromUtf8(std::to_string(i + 1)) + u".xml",
                       kExternalLinkContentType);
    writer_.AddRelationshipToCurrentN(kLinkingWorkbookPart, OfficeRelationshipType(u"externalLink"), ExternalLinkRelationshipNumber(i));
    // The relationships namespace is declared on the root: the book and OLE links name their targets.
    writer_.WriteStartDocument("externalLink", true);
    const std::u16string link = book.GetDdeOleLink();
    // A book whose path is missing stores the same text a link would; it stays a book.
    if (!link.empty() && link != kMissingLinkPath)
      WriteDdeOrOleLink(book, link);
    else
      WriteExternalBook(book);
    writer_.WriteFutureStorage(&book.XlsxFutureStorage);
    writer_.WriteEndDocument();
  }
}

void TXlsxRecordWriter::WriteExternalBook(const TSupBookRecord& book) {
  writer_.WriteStartElement("externalBook", false);
  writer_.WriteRelIdAttribute("id", 1);
  const std::u16string path = book.GetFileName();
  if (path != kMissingLinkPath)
    writer_.AddRelationshipFromCurrent(ExternalBookTarget(path), true, writer_.MakeRelationshipId(1),
                                       OfficeRelationshipType(u"externalLinkPath"));
  else
    writer_.AddRelationshipFromCurrent(kMissingLinkPath, true, writer_.MakeRelationshipId(1), kPathMissingRelationship);
  if (!book.IsAddIn()) {
    writer_.WriteStartElement("sheetNames");
    for (int32_t sheet = 0; sheet < book.GetSheetCount(); ++sheet) {
      writer_.WriteStartElement("sheetName");
      writer_.WriteStringAttribute("val", book.GetSheetName(sheet, &Globals()));
      writer_.WriteEndElement();
    }
    writer_.WriteEndElement();
  }
  writer_.WriteStartElement("definedNames");
  for (int32_t i = 0; i < book.ExternNames.Count(); ++i) {
    const TExternNameRecord& name = *book.ExternNames[i];
    writer_.WriteStartElement("definedName");
    writer_.WriteStringAttribute("name", name.GetName());
    writer_.WriteStringAttribute("refersTo", name.RefersToText(book));
    // The name's sheet is 1-based (0: the whole book); "sheetId" counts from 0.
    if (name.GetSheetIndex() > 0) writer_.WriteIntAttribute("sheetId", name.GetSheetIndex() - 1);
    writer_.WriteEndElement();
  }
  writer_.WriteEndElement();
  // A book read from a binary file has its cached values as records.
  if (!book.XlsxCachedValues.empty())
    writer_.WriteFutureStorage(&book.XlsxCachedValues);
  else
    WriteSheetDataSetOfCache(writer_, book.CachedValues);
  writer_.WriteEndElement();
}

// The link text is the service or program id, U+0003, then the topic or target. The first item
// says which kind of link it is; a link without items writes nothing.
void TXlsxRecordWriter::WriteDdeOrOleLink(const TSupBookRecord& link, std::u16string_view text) {
  if (link.ExternNames.Count() == 0) return;
  const size_t separator = text.find(kLinkSeparator);
  const std::u16string_view application = separator == std::u16string_view::npos ? u"" : text.substr(0, separator);
  const std::u16string_view topic = separator == std::u16string_view::npos ? u"" : text.substr(separator + 1);
  const bool dde = link.ExternNames[0]->IsPlainName();
  writer_.WriteStartElement(dde ? "ddeLink" : "oleLink");
  if (dde) {
    writer_.WriteStringAttribute("ddeTopic", topic);
    writer_.WriteStringAttribute("ddeService", application);
  } else if (!topic.empty()) {
    // A relationship needs a target: an OLE link without one names none.
    writer_.WriteRelIdAttribute("id", 1);
    writer_.AddRelationshipFromCurrent(topic, true, writer_.MakeRelationshipId(1), OfficeRelationshipType(u"oleObject"));
  }
  if (!dde) writer_.WriteStringAttribute("progId", application);
  writer_.WriteStartElement(dde ? "ddeItems" : "oleItems");
  for (int32_t i = 0; i < link.ExternNames.Count(); ++i) {
    const TExternNameRecord& item = *link.ExternNames[i];
    const uint16_t options = item.GetOptions();
    writer_.WriteStartElement(dde ? "ddeItem" : "oleItem");
    writer_.WriteStringAttribute("name", item.GetName());
    writer_.WriteBoolAttributeDef("advise", options & kAdviseOption, false);
    writer_.WriteBoolAttributeDef("preferPic", options & kPreferPictureOption, false);
    if (dde)
      writer_.WriteBoolAttributeDef("ole", options & kOleOption, false);
    else
      writer_.WriteBoolAttributeDef("icon", options & kIconOption, false);
    writer_.WriteEndElement();
  }
  writer_.WriteEndElement();
  writer_.WriteEndElement();
}

}  // namespace Vexilo
