// The document properties parts of a saved package: core properties (always), extended (app)
// properties (always) and custom properties (when there are any), from the properties the package
// was read with; the modification date is the time of the save.

#include <algorithm>
#include <chrono>
#include <ctime>

#include "Core/base/Utf.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/sheets/settings/ProtectionHolders.h"
#include "XlsAdapter/workbook/BoundSheetRecord.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/XlsxRecordWriter.h"

namespace Vexilo {

namespace {

constexpr std::string_view kCorePartNamespace = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
constexpr std::string_view kExtendedNamespace = "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
constexpr std::string_view kCustomNamespace = "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties";
constexpr std::string_view kVariantTypesNamespace = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
constexpr std::u16string_view kPackageRelationships = u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/";
// Stands in for the format id of a custom property that has none of its own.
constexpr std::u16string_view kCustomFormatId = u"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";
// The engine's version as the app properties give it: two digits, a point, four digits.
constexpr std::u16string_view kAppVersion = u"06.0006";

// The current time in universal time, as W3C date-time text ("2024-01-31T08:05:09Z").
std::u16string NowUtcText() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  // The text takes 20 characters and a closing null for a four-digit year, so 32 is enough;
  // strftime returns the length without the null.
  char text[32];
  const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return std::u16string(text, text + length);
}

// A property's text: a carriage return (in comments of several lines) as a character reference,
// which every XML reader gives back, where cell texts use the spreadsheet's own escape.
void WritePropertyText(TOpenXmlWriter& writer, std::u16string_view text) {
  // The "<=" lets a text that ends in a carriage return, or is empty, reach the final write and
  // leave by the break. For "a\rb" the first pass writes "a" and the reference and moves start to
  // 2; the second finds no more returns, writes "b" and stops.
  for (size_t start = 0; start <= text.size();) {
    // When nothing is found, find gives npos, the largest size_t, and min brings it down to the
    // end of the text.
    const size_t end = std::min(text.find(u'\r', start), text.size());
    writer.WriteText(text.substr(start, end - start), false);
    if (end == text.size()) break;
    // Written raw, since escaping the ampersand would turn the reference into plain characters.
    writer.WriteRawXml(u"&#13;");
    start = end + 1;
  }
}

// An empty property gives no element at all. The prefix must already be declared on the root
// element, as must xsi and dcterms when dateTime is set.
void WritePrefixedText(TOpenXmlWriter& writer, std::string_view prefix, std::string_view name, std::u16string_view text,
                       bool dateTime = false) {
  if (text.empty()) return;
  writer.WriteStartElementPrefixed(name, prefix, false);
  if (dateTime) writer.WriteAttributePrefixed("xsi", "type", {}, u"dcterms:W3CDTF");
  WritePropertyText(writer, text);
  writer.WriteEndElement();
}

void WriteExtendedText(TOpenXmlWriter& writer, std::string_view name, std::u16string_view text) {
  if (text.empty()) return;
  writer.WriteStartElement(name, false);
  WritePropertyText(writer, text);
  writer.WriteEndElement();
}

}  // namespace

// The sum of 1 for a password on the workbook's structure or windows, 2 for read-only recommended
// and 8 for a password on the shared workbook's history.
int32_t DocSecurity(const TWorkbookGlobals& globals) {
  // Null when the workbook has no file sharing record, which then adds nothing to the sum. A
  // structure password together with read-only recommended gives 1 + 2 = 3.
  const TFileSharingRecord* sharing = globals.FileEncryption.FileSharing.get();
  return (globals.WorkbookProtection.HasStructurePassword() ? 1 : 0) +
         (sharing && sharing->GetReadOnlyRecommended() ? 2 : 0) +
         (globals.WorkbookProtection.HasSharedPassword() ? 8 : 0);
}

void TXlsxRecordWriter::WriteCorePropertiesPart() {
  const TPackageProperties& properties = Globals().PackageProperties;
  writer_.CreatePart(u"/docProps/core.xml", u"application/vnd.openxmlformats-package.core-properties+xml");
  // The numbers 2, 3 and 4 passed for the core, app and custom parts must stay different from one
  // another.
  writer_.AddRelationshipToCurrentN(u"", std::u16string(kPackageRelationships) + u"core-properties", 2);
  writer_.WriteStartDocumentNs("coreProperties", "cp", kCorePartNamespace);
  // These declarations have to come before the first child element, because attributes can only be
  // added while the root's start tag is open.
  writer_.WriteAttributePrefixed("xmlns", "dc", {}, u"http://purl.org/dc/elements/1.1/");
  writer_.WriteAttributePrefixed("xmlns", "dcterms", {}, u"http://purl.org/dc/terms/");
  writer_.WriteAttributePrefixed("xmlns", "dcmitype", {}, u"http://purl.org/dc/dcmitype/");
  writer_.WriteAttributePrefixed("xmlns", "xsi", {}, u"http://www.w3.org/2001/XMLSchema-instance");
  // Read once, so that a document without a preserved creation date gets exactly the same created
  // and modified times.
  const std::u16string now = NowUtcText();
  WritePrefixedText(writer_, "dc", "title", properties.Title);
  WritePrefixedText(writer_, "dc", "subject", properties.Subject);
  WritePrefixedText(writer_, "dc", "creator", properties.Creator);
  WritePrefixedText(writer_, "cp", "keywords", properties.Keywords);
  // Falls back to the creator when nobody is recorded as the last to modify the document; if both
  // are empty, the element is left out.
  WritePrefixedText(writer_, "cp", "lastModifiedBy",
                    properties.LastModifiedBy.empty() ? properties.Creator : properties.LastModifiedBy);
  // The date read from the package is used only when it is both asked for and present; otherwise
  // the document counts as created now.
  const bool preserved = properties.PreserveCreationDate && !properties.Created.empty();
  WritePrefixedText(writer_, "dcterms", "created", preserved ? properties.Created : now, true);
  WritePrefixedText(writer_, "dcterms", "modified", now, true);
  WritePrefixedText(writer_, "cp", "version", properties.Version);
  WritePrefixedText(writer_, "dc", "description", properties.Description);
  WritePrefixedText(writer_, "cp", "category", properties.Category);
  WritePrefixedText(writer_, "cp", "contentStatus", properties.ContentStatus);
  writer_.WriteEndDocument();
}

void TXlsxRecordWriter::WriteAppPropertiesPart() {
  TWorkbookGlobals& globals = Globals();
  const TPackageProperties& properties = globals.PackageProperties;
  writer_.CreatePart(u"/docProps/app.xml", u"application/vnd.openxmlformats-officedocument.extended-properties+xml");
  writer_.AddRelationshipToCurrentN(u"", OfficeRelationshipType(u"extended-properties"), 3);
  writer_.WriteStartDocumentNs("Properties", "", kExtendedNamespace);
  writer_.WriteAttributePrefixed("xmlns", "vt", {}, u"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes");
  writer_.WriteElementText("Application", u"Vexilo");
  writer_.WriteElementInt("DocSecurity", DocSecurity(globals));
  // Hidden sheets and sheets that are not written to the package are left out. The same list gives
  // the count in HeadingPairs and the names in TitlesOfParts, which have to agree.
  std::vector<std::u16string> visible;
  for (int32_t i = 0; i < SheetCount(); ++i)
    if (SheetInPackage(i) && globals.GetSheetVisible(i) == TXlsSheetVisible::Visible) visible.push_back(globals.GetSheetName(i));
  writer_.WriteStartElement("HeadingPairs", false);
  writer_.WriteStartElementPrefixed("vector", "vt", false);
  // The size counts variants, not sheets: one heading and its count make two. With three visible
  // sheets the vector holds "Worksheets" and 3, and TitlesOfParts then lists three names.
  writer_.WriteAsciiAttribute("size", "2");
  writer_.WriteAsciiAttribute("baseType", "variant");
  writer_.WriteStartElementPrefixed("variant", "vt", false);
  WritePrefixedText(writer_, "vt", "lpstr", u"Worksheets");
  writer_.WriteEndElement();
  writer_.WriteStartElementPrefixed("variant", "vt", false);
  writer_.WriteStartElementPrefixed("i4", "vt", false);
  writer_.WriteText(FromUtf8(std::to_string(visible.size())));
  writer_.WriteEndElement();
  writer_.WriteEndElement();
  writer_.WriteEndElement();
  writer_.WriteEndElement();
  writer_.WriteStartElement("TitlesOfParts", false);
  writer_.WriteStartElementPrefixed("vector", "vt", false);
  writer_.WriteIntAttribute("size", int64_t(visible.size()));
  writer_.WriteAsciiAttribute("baseType", "lpstr");
  for (const std::u16string& name : visible) {
    writer_.WriteStartElementPrefixed("lpstr", "vt", false);
    writer_.WriteText(name);
    writer_.WriteEndElement();
  }
  writer_.WriteEndElement();
  writer_.WriteEndElement();
  // These three are left out when empty, unlike the elements around them.
  WriteExtendedText(writer_, "Manager", properties.Manager);
  WriteExtendedText(writer_, "Company", properties.Company);
  WriteExtendedText(writer_, "Template", properties.Template);
  writer_.WriteElementText("AppVersion", kAppVersion);
  writer_.WriteEndDocument();
}

void TXlsxRecordWriter::WriteCustomPropertiesPart() {
  const std::vector<const TDocumentCustomProperty*> custom = Globals().PackageProperties.Custom.SortedForSave();
  // Leaving before CreatePart means that a workbook without custom properties gets neither the
  // part nor a relationship to it.
  if (custom.empty()) return;
  writer_.CreatePart(u"/docProps/custom.xml", u"application/vnd.openxmlformats-officedocument.custom-properties+xml");
  writer_.AddRelationshipToCurrentN(u"", OfficeRelationshipType(u"custom-properties"), 4);
  writer_.WriteStartDocumentNs("Properties", "", kCustomNamespace);
  writer_.WriteAttributePrefixed("xmlns", "vt", {}, FromUtf8(kVariantTypesNamespace));
  // Indexed by the numeric value of the property's Type, so the order must follow that
  // enumeration: a Type of 3 is written as vt:bool.
  static constexpr std::string_view kKinds[] = {"lpwstr", "r8", "i4", "bool", "filetime"};
  for (const TDocumentCustomProperty* property : custom) {
    writer_.WriteStartElement("property", false);
    writer_.WriteStringAttribute("fmtid", property->FormatId.empty() ? kCustomFormatId : property->FormatId);
    writer_.WriteIntAttribute("pid", property->PropertyId);
    writer_.WriteStringAttribute("name", property->Name);
    writer_.WriteStringAttribute("linkTarget", property->LinkTarget);
    const int32_t kind = int32_t(property->Type);
    // The bound is the length of kKinds and has to change with it.
    if (kind >= 0 && kind < 5) {
      writer_.WriteStartElementPrefixed(kKinds[kind], "vt", false);
      writer_.WriteText(property->Value);
    } else {
      // A type outside the table keeps its own element name, and its value goes out as markup;
      // escaping it would turn nested elements into text.
      writer_.WriteStartElementPrefixed(ToUtf8(property->TypeName), "vt", false);
      writer_.WriteRawXml(property->Value);
    }
    // Closes the value element opened in either branch, then the property element.
    writer_.WriteEndElement();
    writer_.WriteEndElement();
  }
  writer_.WriteEndDocument();
}

}  // namespace Vexilo
