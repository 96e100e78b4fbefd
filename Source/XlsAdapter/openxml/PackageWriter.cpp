/*
 * Writes a package part by part into a zip. Creating a part opens its zip entry at once and notes
 * its content type, while relationships are only collected in memory, grouped by source part.
 * Close then writes the collected relationships parts, the content types part and the end of the
 * zip, in that order, so parts and relationships must be added before it. The destructor closes a
 * package left open but drops any error.
 */
#include "XlsAdapter/openxml/PackageWriter.h"

#include "Core/streams/Stream.h"
#include "XlsAdapter/openxml/XmlWriter.h"
#include "XlsAdapter/openxml/ZippyWriter.h"

namespace Vexilo {

namespace {

// Most of a large chart part is its caches: the cells' values again, in markup that deflates well
// at the fastest level.
TDeflateLevel DeflateLevelOf(std::u16string_view contentType) {
  return contentType == u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml" ? TDeflateLevel::Fast
                                                                                               : TDeflateLevel::Default;
}

constexpr std::u16string_view kRelationshipsNamespace =
    u"http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::u16string_view kContentTypesNamespace = u"http://schemas.openxmlformats.org/package/2006/content-types";

void WriteRelationshipsPart(TStream& stream, const std::vector<TRelationship>& relationships) {
  TXmlWriter xml(stream);
  xml.WriteStartDocument(u"utf-8", true);
  xml.WriteStartElementNs(u"Relationships", kRelationshipsNamespace);
  for (const TRelationship& relationship : relationships) {
    xml.WriteStartElement(u"Relationship");
    xml.WriteAttribute(u"Id", relationship.Id);
    xml.WriteAttribute(u"Type", relationship.Type);
    xml.WriteAttribute(u"Target", relationship.Target);
    // Internal targets get no TargetMode attribute; the reader takes a relationship without
    // "External" as internal.
    if (relationship.IsExternal) xml.WriteAttribute(u"TargetMode", u"External");
    xml.WriteEndElement();
  }
  xml.WriteEndElement();
  xml.WriteEndDocument();
  xml.Close();
}

}  // namespace

// ---- content types ------------------------------------------------------------------------------

void TContentTypeList::Add(std::u16string_view partName, std::u16string_view contentType) {
  items_.push_back(TContentType{std::u16string(partName), std::u16string(contentType)});
}

void TContentTypeList::Save(TStream& stream) const {
  TXmlWriter xml(stream);
  xml.WriteStartDocument(u"utf-8", true);
  xml.WriteStartElementNs(u"Types", kContentTypesNamespace);
  // Extensions compare exactly: "PNG" and "png" get a Default each.
  TuDictionary<std::u16string, std::u16string> defaults;
  auto writeDefault = [&](const std::u16string& extension, const std::u16string& contentType) {
    // Recording the extension here lets the passes below see which Default it has; an extension
    // must not be passed twice, as it is a key.
    defaults.Add(extension, contentType);
    xml.WriteStartElement(u"Default");
    xml.WriteAttribute(u"Extension", extension);
    xml.WriteAttribute(u"ContentType", contentType);
    xml.WriteEndElement();
  };
  // These two are fixed before the parts are looked at, so a part ending in "xml" cannot claim the
  // Default for its own type.
  writeDefault(u"rels", std::u16string(kRelationshipsContentType));
  writeDefault(u"xml", u"application/xml");
  // The first part with a new extension sets its Default. If "/xl/media/a.png" is added first as
  // image/png, later png parts of that type need no entry of their own.
  for (const TContentType& item : items_) {
    const std::u16string extension = PartExtension(item.PartName);
    if (!defaults.ContainsKey(extension)) writeDefault(extension, item.ContentType);
  }
  // A second pass names the parts whose type differs from the Default of their extension. A
  // workbook part ending in "xml" differs from application/xml and so gets an Override. GetItem
  // finds a Default for each item because the first pass covered the same list.
  for (const TContentType& item : items_) {
    if (defaults.GetItem(PartExtension(item.PartName)) == item.ContentType) continue;
    xml.WriteStartElement(u"Override");
    xml.WriteAttribute(u"PartName", item.PartName);
    xml.WriteAttribute(u"ContentType", item.ContentType);
    xml.WriteEndElement();
  }
  xml.WriteEndElement();
  xml.WriteEndDocument();
  xml.Close();
}

// ---- the package --------------------------------------------------------------------------------

TPackageWriter::TPackageWriter(TStream& stream) : zip_(std::make_unique<TZippyWriter>()) { zip_->Open(stream); }

TPackageWriter::~TPackageWriter() {
  try {
    Close();
  } catch (...) {
    // Destructors never throw; callers that need the error call Close.
  }
}

std::unique_ptr<TPackagePartWriter> TPackageWriter::CreatePart(std::u16string_view partName,
                                                               std::u16string_view contentType) {
  // The type is noted under the name with its leading "/", which an Override repeats, while the
  // zip entry below is named without it.
  contentTypes_.Add(partName, contentType);
  TStream& stream =
      zip_->AddEntryUndated(PartNameToZipName(partName), TZippyWriter::kMethodByName, DeflateLevelOf(contentType));
  return std::make_unique<TPackagePartWriter>(std::u16string(partName), std::u16string(contentType), stream);
}

void TPackageWriter::AddRelationship(std::u16string_view sourcePart, std::u16string_view target,
                                     std::u16string_view id, std::u16string_view type, bool external) {
  const std::u16string source(sourcePart);
  std::vector<TRelationship>* list = relationships_.Find(source);
  if (list == nullptr) {
    relationships_.Add(source, {});
    // Looked up again because the new list lives inside the dictionary.
    list = relationships_.Find(source);
  }
  list->push_back(TRelationship{std::u16string(id), std::u16string(target), std::u16string(type), external});
  // This runs for each relationship, so the same relationships part may be listed many times. The
  // repeats write nothing: its extension is "rels" and its type equals that Default, so Save skips
  // it.
  contentTypes_.Add(RelsPartName(sourcePart), kRelationshipsContentType);
}

void TPackageWriter::WriteAllRelationships() {
  // A relationships part is written in one go from its full list, which is why this waits until
  // Close.
  for (auto& entry : relationships_) {
    if (entry.Value.empty()) continue;
    TStream& stream = zip_->AddEntryUndated(RelsPartName(entry.Key), TZippyWriter::kMethodByName);
    WriteRelationshipsPart(stream, entry.Value);
  }
}

void TPackageWriter::Close() {
  if (closed_) return;
  // Set before the writing starts: if a step below throws, the destructor's call returns at once
  // instead of writing the entries a second time.
  closed_ = true;
  WriteAllRelationships();
  TStream& stream = zip_->AddEntryUndated(kContentTypesPartName, TZippyWriter::kMethodByName);
  contentTypes_.Save(stream);
  zip_->Close();
}

}  // namespace Vexilo
