#pragma once
// The embedded objects of a binary file's drawings carried into a package. Each object whose data
// the file keeps in a storage of its own becomes, for one save, what a package read keeps of an
// embedded object: the sheet's "oleObjects" entry, its picture shape in the VML drawing, the
// embeddings part that holds the storage's streams as a compound file of its own, and the picture's
// part that the entry and the shape show. The writer of kept objects writes them, and the drawing
// part leaves the object out: the package shows it through its entry, as Excel writes one.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/drawing/ClientAnchor.h"
#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

class IRowColSize;
class TSheet;
class TWorkbook;
class TEscherSpContainerRecord;
struct TKeptPart;

// What the entry and the VML shape of one object say.
struct TEmbeddedObjectEntry {
  std::u16string ProgId;
  std::u16string Name;  // the shape's name
  int64_t ShapeId = 0;
  uint16_t PictureFlags = 0;  // of the OBJ (ftPioGrbit)
  int32_t CmoFlags = 0;
  TClientAnchor Anchor;
  std::u16string ObjectId, PictureId;  // the relationship ids of the embeddings part and the picture
};

// The markup (XlsxVmlWriter.cpp): the entry, with its Fallback; the VML shape; the picture shape
// type "_x0000_t75" that the shape names.
std::u16string EmbeddedObjectEntryXml(const TEmbeddedObjectEntry& entry, IRowColSize& sizes);
std::u16string EmbeddedObjectVmlShape(const TEmbeddedObjectEntry& entry, IRowColSize& sizes);
std::u16string PictureShapeTypeMarkup();

// The name of the storage that holds an embedded object's data: "MBD" and the id in 8 hex digits.
std::u16string EmbeddedObjectStorageName(uint32_t storageId);

// The report of embedded objects a save wrote as their pictures alone (TObjectsLeftOut).
inline constexpr char16_t kEmbeddedObjectsLeftOutText[] =
    u"Embedded objects were left out of the save; their pictures were kept.";

// A binary file's embedded object on a sheet: a top-level picture whose OBJ names the storage.
struct TXlsEmbeddedObject {
  const TEscherSpContainerRecord* Shape = nullptr;
  int32_t Index = 0;  // among the drawing's objects
  std::u16string ProgId;
  uint32_t StorageId = 0;
  // Of a carried object: the storage as a compound file, the picture's bytes and content type.
  TBytes Storage, Picture;
  std::u16string PictureContentType;
};
std::vector<TXlsEmbeddedObject> XlsEmbeddedObjects(const TSheet& sheet);

// The storage of that name as a compound file of its own; no bytes when the file holds no such
// storage.
using TEmbeddedStorageSource = std::function<TBytes(std::u16string_view storageName)>;

// The objects a package save carries: those whose storage the source gives and whose picture is of
// a kind a package holds.
std::vector<TXlsEmbeddedObject> CarriedEmbeddedObjects(const TSheet& sheet, const TEmbeddedStorageSource& storage);

// A package's embedded object that a binary save carries: a kept "oleObjects" entry whose
// embeddings part is a compound file, named by a kept VML shape with an anchor and a picture.
struct TPackageEmbeddedObject {
  std::u16string ProgId;
  int64_t ShapeId = 0;
  const TKeptPart* Storage = nullptr;
  const TKeptPart* Picture = nullptr;
  int32_t AnchorType = 0;
  int32_t Anchor[8] = {};  // as "x:Anchor" gives it
};
std::vector<TPackageEmbeddedObject> PackageEmbeddedObjects(const TSheet& sheet);

// For the life of the object (one package save), the carried objects of every sheet are kept
// entries of their sheets, with their parts in the workbook's store; then they are taken out again.
class TEmbeddedObjectsForSave {
 public:
  TEmbeddedObjectsForSave(TWorkbook& workbook, const TEmbeddedStorageSource& storage);
  ~TEmbeddedObjectsForSave();
  TEmbeddedObjectsForSave(const TEmbeddedObjectsForSave&) = delete;
  TEmbeddedObjectsForSave& operator=(const TEmbeddedObjectsForSave&) = delete;

 private:
  struct TSheetMark {
    size_t Objects = 0, ObjectRelationships = 0, VmlShapes = 0, VmlRelationships = 0;
  };
  void Restore();

  TWorkbook& workbook_;
  int32_t storeCount_ = 0;
  std::vector<TSheetMark> marks_;
};

}  // namespace Vexilo
