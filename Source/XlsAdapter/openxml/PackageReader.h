#pragma once
// An Open Packaging (zip) package opened for reading: its parts by name, each with its content type
// and relationships. Content types are read at the first part opened and each part's relationships
// at the first question about it; both stay cached while the reader lives. Only the parts asked for
// are ever read.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Core/collections/UDictionary.h"
#include "XlsAdapter/openxml/ContentTypes.h"
#include "XlsAdapter/openxml/PackageNames.h"

namespace Vexilo {

class TStream;
class TBufferedReadStream;
class TZippyReader;
class TXmlReader;

// The relationships of one part by id, in the order they were read.
using TRelationshipSet = TuDictionary<std::u16string, TRelationship>;

// One open part: its data, content type and relationships. It must be freed before the package
// reader, which owns the relationships.
class TPackagePartReader {
 public:
  TPackagePartReader(std::unique_ptr<TStream> stream, TRelationshipSet& relationships, std::u16string contentType,
                     std::u16string partName);
  ~TPackagePartReader();

  TStream& Stream() { return *stream_; }
  const std::u16string& PartName() const { return partName_; }
  const std::u16string& ContentType() const { return contentType_; }
  // A missing id raises "Key not found in uDictionary".
  const TRelationship& GetRelationshipById(std::u16string_view id);
  std::vector<TRelationship> GetRelationshipsByType(std::u16string_view type);

 private:
  std::unique_ptr<TStream> stream_;
  TRelationshipSet& relationships_;
  std::u16string contentType_;
  std::u16string partName_;
};

class TPackageReader {
 public:
  // The stream is not owned and must outlive the reader; a stream that is no zip raises
  // "Invalid zip file.".
  explicit TPackageReader(TStream& stream);
  ~TPackageReader();
  TPackageReader(const TPackageReader&) = delete;
  TPackageReader& operator=(const TPackageReader&) = delete;

  // Part names are found without regard to ASCII case, as a package names its parts: a
  // relationship may name "/xl/Charts/Chart1.xml" for the zip entry "xl/charts/chart1.xml".
  bool PartExists(std::u16string_view partName) const;
  // A missing part raises "Key not found in uDictionary".
  std::unique_ptr<TPackagePartReader> OpenPart(std::u16string_view partName);
  std::u16string GetContentType(std::u16string_view partName);
  // The relationships of a part ("" for the package itself); empty when it has no relationships part.
  TRelationshipSet& GetRelationships(std::u16string_view partName);
  std::vector<TRelationship> GetRelationshipsByType(std::u16string_view partName, std::u16string_view type);
  const TRelationship& GetRelationshipById(std::u16string_view partName, std::u16string_view id);
  // The target of the first package relationship of that type, with a leading "/"; "" for none.
  std::u16string GetRootRelationshipTarget(std::u16string_view type);

  // How many relationships parts have been read from the zip (each at most once).
  int32_t RelationshipPartsRead() const { return relationshipPartsRead_; }

 private:
  void LoadContentTypes();
  // The zip entry of a zip name: the one of that exact name, else the first whose name differs only
  // in ASCII case; empty for none.
  std::u16string EntryName(std::u16string_view zipName) const;

  std::unique_ptr<TBufferedReadStream> buffered_;
  std::unique_ptr<TZippyReader> zip_;
  TContentTypes contentTypes_;
  TFVDictionary<std::u16string, TRelationshipSet> relationships_;  // by PartNameKey
  int32_t relationshipPartsRead_ = 0;
};

// The whole data of an open part, held in memory, with `before` and `after` zero bytes around it
// (room the caller's record needs). A part that inflates to more than MaxPackagePartBytes is refused
// (XlsErr 4) before anything is allocated; the data is allocated once, at its size.
std::vector<uint8_t> ReadWholePartData(TPackagePartReader& part, size_t before = 0, size_t after = 0);

// Reads a relationships part: root Relationships holding Relationship elements only ("Invalid
// file." otherwise); a repeated id is a duplicate key.
void ReadRelationshipsPart(TStream& stream, TRelationshipSet& relationships);
std::vector<TRelationship> RelationshipsOfType(TRelationshipSet& relationships, std::u16string_view type);

// What the Open XML reader keeps of one open part while it reads it.
struct TXlState {
  TXmlReader* Reader = nullptr;          // not owned
  TPackagePartReader* Part = nullptr;    // not owned
  std::u16string DefaultNamespace;
};
void InitXlState(TXmlReader* reader, TPackagePartReader* part, std::u16string defaultNamespace, TXlState& state);
void ClearXlState(TXlState& state);

}  // namespace Vexilo
