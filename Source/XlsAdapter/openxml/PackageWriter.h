#pragma once
// An Open Packaging (zip) package being written: one zip entry per part as the caller asks, with the
// content type of every part and the relationships of every source part collected on the way; Close
// writes the relationships parts and "[Content_Types].xml" and finishes the zip.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Core/collections/UDictionary.h"
#include "XlsAdapter/openxml/PackageNames.h"

namespace Vexilo {

class TStream;
class TZippyWriter;

struct TContentType {
  std::u16string PartName;
  std::u16string ContentType;
};

// The parts and their content types in the order they were added (duplicates allowed).
class TContentTypeList {
 public:
  void Add(std::u16string_view partName, std::u16string_view contentType);
  const std::vector<TContentType>& Items() const { return items_; }
  // Writes "[Content_Types].xml": Defaults for "rels" and "xml", then the first content type met
  // for each further extension, then an Override for every part whose type differs from its
  // extension's Default.
  void Save(TStream& stream) const;

 private:
  std::vector<TContentType> items_;
};

// A part being written: its data goes to Stream() until the next part starts.
class TPackagePartWriter {
 public:
  TPackagePartWriter(std::u16string partName, std::u16string contentType, TStream& stream)
      : partName_(std::move(partName)), contentType_(std::move(contentType)), stream_(stream) {}
  const std::u16string& PartName() const { return partName_; }
  const std::u16string& ContentType() const { return contentType_; }
  TStream& Stream() { return stream_; }

 private:
  std::u16string partName_;
  std::u16string contentType_;
  TStream& stream_;  // owned by the zip writer
};

class TPackageWriter {
 public:
  // The package starts at the stream's position; the stream is not owned.
  explicit TPackageWriter(TStream& stream);
  // Completes the package when Close was not called; errors are lost then, so callers call Close.
  ~TPackageWriter();
  TPackageWriter(const TPackageWriter&) = delete;
  TPackageWriter& operator=(const TPackageWriter&) = delete;

  // Starts the zip entry of a part (ending the previous one) and records its content type.
  std::unique_ptr<TPackagePartWriter> CreatePart(std::u16string_view partName, std::u16string_view contentType);
  // Records a relationship from a source part ("" for the package) and its relationships part.
  void AddRelationship(std::u16string_view sourcePart, std::u16string_view target, std::u16string_view id,
                       std::u16string_view type, bool external);
  // Writes the relationships parts and "[Content_Types].xml" and finishes the zip.
  void Close();

 private:
  void WriteAllRelationships();

  std::unique_ptr<TZippyWriter> zip_;
  TContentTypeList contentTypes_;
  TuDictionary<std::u16string, std::vector<TRelationship>> relationships_;
  bool closed_ = false;
};

}  // namespace Vexilo
