/*
 * Opens a zip package and hands out its parts on demand. A part name is turned into a zip name,
 * matched to the spelling the directory holds, and opened as a stream that is joined with its
 * content type and relationships. Relationship sets are cached in the package reader under the
 * case-folded part name, and open parts refer to those cached sets, so the package reader must
 * outlive them. Size limits are applied to the package as a whole and again when a part is copied
 * into memory.
 */
#include "XlsAdapter/openxml/PackageReader.h"

#include <string>

#include "Core/base/EngineLimits.h"
#include "Core/base/Utf.h"
#include "Core/errors/CoreErrors.h"
#include "Core/text/StringUtils.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/Stream.h"
#include "Core/streams/BufferedReadStream.h"
#include "XlsAdapter/openxml/KeptParts.h"
#include "XlsAdapter/openxml/OpenXmlErrors.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/openxml/ZippyReader.h"

namespace Vexilo {

// ---- relationships ------------------------------------------------------------------------------

void ReadRelationshipsPart(TStream& stream, TRelationshipSet& relationships) {
  TXmlReader reader(stream);
  if (!reader.NextTag()) RaisePlainError(kInvalidFile, u"it holds no element");
  // The local name alone is compared, so a root written with a namespace prefix is accepted too.
  if (reader.LocalNameUtf8() != "Relationships")
    RaisePlainError(kInvalidFile,
                    u"its root is <" + TextForMessage(reader.QualifiedName()) + u">, not <Relationships>");
  // An empty root has no end tag that could stop the loop below.
  if (reader.IsEmptyElement()) return;
  // The end tag of the root has the same local name as its start tag, which is what ends the loop;
  // running out of tags ends it as well.
  while (reader.NextTag() && reader.LocalNameUtf8() != "Relationships") {
    if (reader.IsEndTag()) continue;  // the end tag of a Relationship written with one
    if (reader.LocalNameUtf8() != "Relationship")
      RaisePlainError(kInvalidFile,
                      u"<" + TextForMessage(reader.QualifiedName()) + u"> stands among its relationships");
    TRelationship relationship;
    relationship.Id = reader.GetAttribute(u"Id");
    relationship.Target = reader.GetAttribute(u"Target");
    // The comparison is exact: "external" in lower case leaves the relationship internal.
    relationship.IsExternal = reader.GetAttribute(u"TargetMode") == u"External";
    relationship.Type = reader.GetAttribute(u"Type");
    // The id is the key, so a second relationship with the same id raises here instead of
    // replacing the first.
    relationships.Add(relationship.Id, relationship);
  }
}

std::vector<TRelationship> RelationshipsOfType(TRelationshipSet& relationships, std::u16string_view type) {
  std::vector<TRelationship> result;
  for (auto& entry : relationships) {
    // The matches are copied, so the result does not depend on the set once it is returned.
    if (entry.Value.Type == type) result.push_back(entry.Value);
  }
  return result;
}

// ---- one part -----------------------------------------------------------------------------------

TPackagePartReader::TPackagePartReader(std::unique_ptr<TStream> stream, TRelationshipSet& relationships,
                                       std::u16string contentType, std::u16string partName)
    : stream_(std::move(stream)),
      relationships_(relationships),
      contentType_(std::move(contentType)),
      partName_(std::move(partName)) {}

// Defined here because the header only declares TStream, and destroying the unique_ptr needs the
// complete type.
TPackagePartReader::~TPackagePartReader() = default;

const TRelationship& TPackagePartReader::GetRelationshipById(std::u16string_view id) {
  // The reference points into the set cached by the package reader, not into this part reader.
  return relationships_.GetItem(std::u16string(id));
}

std::vector<TRelationship> TPackagePartReader::GetRelationshipsByType(std::u16string_view type) {
  return RelationshipsOfType(relationships_, type);
}

std::vector<uint8_t> ReadWholePartData(TPackagePartReader& part, size_t before, size_t after) {
  TStream& stream = part.Stream();
  // The size is checked before it is cast to size_t, where a negative value would turn into a huge
  // one.
  const int64_t size = stream.GetSize();
  if (size < 0 || size > MaxPackagePartBytes())
    RaiseFileValueErrorInPart(part.PartName(), u"its " + Int64ToString(size) +
                                                   u" bytes are more than a part may hold (" +
                                                   Int64ToString(MaxPackagePartBytes()) + u")");
  // With before 4, after 2 and a part of 10 bytes the vector has 16 bytes: the data fills indexes
  // 4 to 13 and the rest stay zero.
  std::vector<uint8_t> bytes(before + size_t(size) + after, 0);
  ReadStreamBuffer(stream, bytes.data() + before, size);
  return bytes;
}

// ---- the package --------------------------------------------------------------------------------

TPackageReader::TPackageReader(TStream& stream) : zip_(std::make_unique<TZippyReader>()) {
  // The limit is set before the archive is opened, so it is in force before any entry can be
  // inflated.
  zip_->SetInflatedLimit(MaxPackageInflatedBytes());
  // An archive in memory (an opened workbook's bytes) goes to the zip reader as it is: its large
  // entries are then inflated ahead of their reader, which needs to see the bytes.
  if (!stream.HeldBytes().empty()) {
    zip_->Open(stream);
  } else {
    // The zip reader works on this wrapper, so the wrapper must live as long. It is declared
    // before zip_ in the class, and members are destroyed in reverse order, so it goes last.
    buffered_ = std::make_unique<TBufferedReadStream>(stream);
    zip_->Open(*buffered_);
  }
  // A package whose directory declares more than the limit is refused before anything is inflated:
  // a few megabytes can declare gigabytes, and reading the parts up to the limit would take minutes.
  // What is opened is still counted (a part opened twice counts twice).
  if (zip_->DeclaredBytes() > MaxPackageInflatedBytes())
    RaiseFileValueError(u"the zip directory declares " + Int64ToString(zip_->DeclaredBytes()) +
                        u" bytes in all, more than a package may hold (" + Int64ToString(MaxPackageInflatedBytes()) +
                        u")");
}

TPackageReader::~TPackageReader() = default;

// Returns the spelling stored in the zip directory, which is the name to open the entry by, since
// the name asked for may differ from it in case.
std::u16string TPackageReader::EntryName(std::u16string_view zipName) const {
  const TZipFileInfo* entry = zip_->Entries().FindPart(zipName);
  return entry == nullptr ? std::u16string() : entry->Name;
}

bool TPackageReader::PartExists(std::u16string_view partName) const {
  return !EntryName(PartNameToZipName(partName)).empty();
}

void TPackageReader::LoadContentTypes() {
  // Callers may ask before each use; the part is read again only if an earlier load did not
  // complete.
  if (contentTypes_.IsLoaded()) return;
  const std::u16string entry = EntryName(kContentTypesPartName);
  // Without its content types a package cannot say what its parts are.
  if (entry.empty()) RaiseFileValueError(u"the package has no part " + std::u16string(kContentTypesPartName));
  // Opening and parsing both run inside ReadingPart, so a failure in either names the content
  // types part.
  ReadingPart(u"/" + entry, [&] {
    auto stream = zip_->OpenEntry(entry);
    contentTypes_.Load(*stream);
  });
}

std::unique_ptr<TPackagePartReader> TPackageReader::OpenPart(std::u16string_view partName) {
  // Content types come first: GetContentType below needs them, and a package without them is
  // refused before the part's stream is opened.
  LoadContentTypes();
  const std::u16string entry = EntryName(PartNameToZipName(partName));
  // A missing part raises the index's error, as it did.
  auto stream = zip_->OpenEntry(entry.empty() ? PartNameToZipName(partName) : entry);
  TRelationshipSet& relationships = GetRelationships(partName);
  std::u16string contentType = contentTypes_.GetContentType(partName);
  return std::make_unique<TPackagePartReader>(std::move(stream), relationships, std::move(contentType),
                                              std::u16string(partName));
}

std::u16string TPackageReader::GetContentType(std::u16string_view partName) {
  LoadContentTypes();
  return contentTypes_.GetContentType(partName);
}

TRelationshipSet& TPackageReader::GetRelationships(std::u16string_view partName) {
  // Names that differ in case name one part, whose relationships are read once.
  const std::u16string key = PartNameKey(partName);
  // The dictionary holds pointers to the sets, so a reference returned earlier stays valid when
  // more sets are added.
  if (std::unique_ptr<TRelationshipSet>* cached = relationships_.Find(key)) return **cached;
  auto set = std::make_unique<TRelationshipSet>();
  // A part without a relationships entry skips the reading, and its empty set is cached all the
  // same, so the directory is not searched again for it.
  const std::u16string relsName = EntryName(RelsPartName(partName));
  if (!relsName.empty()) {
    ReadingPart(u"/" + relsName, [&] {
      auto stream = zip_->OpenEntry(relsName);
      ++relationshipPartsRead_;
      ReadRelationshipsPart(*stream, *set);
    });
  }
  // The reference is taken before the pointer is moved; the set itself stays at its address. Since
  // the set is added only after it was read, an error leaves nothing half filled in the cache.
  TRelationshipSet& result = *set;
  relationships_.Add(key, std::move(set));
  return result;
}

std::vector<TRelationship> TPackageReader::GetRelationshipsByType(std::u16string_view partName,
                                                                  std::u16string_view type) {
  return RelationshipsOfType(GetRelationships(partName), type);
}

const TRelationship& TPackageReader::GetRelationshipById(std::u16string_view partName, std::u16string_view id) {
  return GetRelationships(partName).GetItem(std::u16string(id));
}

std::u16string TPackageReader::GetRootRelationshipTarget(std::u16string_view type) {
  // The empty name stands for the package itself, so this searches "_rels/.rels". A target
  // "xl/workbook.xml" comes back as "/xl/workbook.xml", the form part names have here.
  for (auto& entry : GetRelationships(u"")) {
    if (entry.Value.Type == type) return EnsureLeadingSlash(entry.Value.Target);
  }
  return u"";
}

// ---- reader state -------------------------------------------------------------------------------

void InitXlState(TXmlReader* reader, TPackagePartReader* part, std::u16string defaultNamespace, TXlState& state) {
  // The whole state is replaced, so nothing of the part read before remains. Reader and part are
  // borrowed and must outlive their use through the state.
  state = TXlState{reader, part, std::move(defaultNamespace)};
}

void ClearXlState(TXlState& state) { state = TXlState{}; }

}  // namespace Vexilo
