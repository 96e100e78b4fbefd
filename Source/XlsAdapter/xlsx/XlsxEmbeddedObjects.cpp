/*
 * Lends a workbook's embedded OLE objects to a package save as parts, relationships, sheet entries
 * and VML shapes. XlsEmbeddedObjects finds the objects of a sheet, and CarriedEmbeddedObjects
 * keeps those with both a usable picture and storage data. The constructor of
 * TEmbeddedObjectsForSave appends their markup to the sheets' KeptParts and their data to the
 * workbook's part store, noting the old lengths first. Its destructor cuts all of this back
 * through Restore, so the object has to live until the package is written.
 */
#include "XlsAdapter/xlsx/XlsxEmbeddedObjects.h"

#include <algorithm>

#include "Core/graphics/PictureData.h"
#include "Core/streams/MemoryStream.h"
#include "Core/text/NumberHelpers.h"
#include "XlsAdapter/drawing/ClientData.h"
#include "XlsAdapter/drawing/DrawingGroup.h"
#include "XlsAdapter/drawing/EscherBStoreRecord.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"
#include "XlsAdapter/drawing/EscherShapeRecords.h"
#include "XlsAdapter/drawing/MsObj.h"
#include "XlsAdapter/drawing/ObjRecord.h"
#include "XlsAdapter/sheets/RowColSize.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/OfficeRelationships.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kEmbeddingContentType = u"application/vnd.openxmlformats-officedocument.oleObject";

const TMsObj* EmbeddedObjOf(const TEscherSpContainerRecord& shape) {
  // Searched from the last child back, so of several client data records with an object the last
  // one wins.
  for (int32_t i = shape.Children.GetCount() - 1; i >= 0; --i)
    if (const auto* record = dynamic_cast<const TEscherClientDataRecord*>(shape.Children.GetItem(i)))
      if (const auto* obj = dynamic_cast<const TMsObj*>(record->ClientData()); obj && obj->Record()) return obj;
  return nullptr;
}

// A free part name of the store: the first of base + n + extension from n on.
std::u16string FreeStorePartName(const TKeptPartStore& store, std::u16string_view base, int64_t& n,
                            std::u16string_view extension) {
  // The counter is left one past the number used, so the next call does not try it again: with
  // oleObject1.bin taken and n at 1, the name is oleObject2.bin and n becomes 3.
  std::u16string name;
  do name = std::u16string(base) + IntToStrMode(n++, 0) + std::u16string(extension);
  while (store.Find(name));
  return name;
}

}  // namespace

std::u16string EmbeddedObjectStorageName(uint32_t storageId) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string name = u"MBD";
  // Eight digits, highest first, with leading zeros: 0x1A2B gives MBD00001A2B.
  for (int shift = 28; shift >= 0; shift -= 4) name += kDigits[(storageId >> shift) & 0xF];
  return name;
}

std::vector<TXlsEmbeddedObject> XlsEmbeddedObjects(const TSheet& sheet) {
  std::vector<TXlsEmbeddedObject> objects;
  const TDrawing& drawing = sheet.Drawing;
  for (int32_t i = 0; i < drawing.ObjectCount(); ++i) {
    const auto* shape = dynamic_cast<const TEscherSpContainerRecord*>(drawing.FindObjectContainer(i, u""));
    const TMsObj* obj = shape ? EmbeddedObjOf(*shape) : nullptr;
    const std::optional<TEmbeddedObjectInfo> info = obj ? obj->Record()->EmbeddedObject() : std::nullopt;
    if (info) objects.push_back({shape, i, info->ClassName, info->StorageId, {}, {}, {}});
  }
  return objects;
}

std::vector<TXlsEmbeddedObject> CarriedEmbeddedObjects(const TSheet& sheet, const TEmbeddedStorageSource& storage) {
  std::vector<TXlsEmbeddedObject> carried;
  for (TXlsEmbeddedObject& object : XlsEmbeddedObjects(sheet)) {
    const TEscherOPTRecord* table = object.Shape->OPT;
    TMemoryStream picture;
    const std::u16string_view contentType = table ? ImageContentType(table->SaveGraphicToStream(picture)) : u"";
    if (contentType.empty()) continue;
    // Asked for only once the picture has a content type, so the source is not called for an
    // object that is dropped anyway.
    object.Storage = storage(EmbeddedObjectStorageName(object.StorageId));
    if (object.Storage.empty()) continue;
    object.Picture = picture.Bytes();
    object.PictureContentType = contentType;
    carried.push_back(std::move(object));
  }
  return carried;
}

TEmbeddedObjectsForSave::TEmbeddedObjectsForSave(TWorkbook& workbook, const TEmbeddedStorageSource& storage)
    : workbook_(workbook) {
  TKeptPartStore& store = workbook.Globals().KeptParts;
  // Taken before the first Add, as Restore drops the parts past this count.
  storeCount_ = store.Count();
  // With 3 pictures in the blip store, the search for a free image name begins at image4; without
  // a blip store it begins at image1.
  const TEscherBStoreRecord* pictures = workbook.Globals().DrawingGroup.GetBlipStore();
  // Past the names the drawing parts give the store's pictures.
  int64_t embeddingNumber = 1, pictureNumber = (pictures ? pictures->GetBlipCount() : 0) + 1, idNumber = 1;
  try {
    for (int32_t s = 0; s < workbook.SheetCount(); ++s) {
      TSheet& sheet = *workbook.Sheets[s];
      TKeptSheetParts& kept = sheet.KeptParts;
      // A mark is noted even for a sheet without objects, and before the sheet is changed: Restore
      // pairs marks with sheets by position.
      marks_.push_back({kept.Objects.size(), kept.ObjectRelationships.size(), kept.VmlShapes.size(),
                        kept.VmlRelationships.size()});
      std::vector<TXlsEmbeddedObject> objects = CarriedEmbeddedObjects(sheet, storage);
      if (objects.empty()) continue;
      RowColSize sizes(sheet);
      // The shape type is added at most once per sheet. The quotes in the search keep a longer id
      // such as _x0000_t750 from matching.
      if (std::none_of(kept.VmlShapes.begin(), kept.VmlShapes.end(),
                       [](const std::u16string& shape) { return shape.find(u"\"_x0000_t75\"") != std::u16string::npos; }))
        kept.VmlShapes.push_back(PictureShapeTypeMarkup());
      for (TXlsEmbeddedObject& object : objects) {
        auto part = std::make_unique<TKeptPart>();
        part->Name = FreeStorePartName(store, u"/xl/embeddings/oleObject", embeddingNumber, u".bin");
        part->ContentType = kEmbeddingContentType;
        part->Data = std::move(object.Storage);
        // The store owns the part from here on; the relationships below hold a plain pointer to
        // it.
        TKeptPart& embedding = store.Add(std::move(part));
        part = std::make_unique<TKeptPart>();
        part->Name = FreeStorePartName(store, u"/xl/media/image", pictureNumber,
                                  std::u16string(ImageFileExtension(ImageTypeFromContentType(object.PictureContentType))));
        part->ContentType = object.PictureContentType;
        part->Data = std::move(object.Picture);
        TKeptPart& picture = store.Add(std::move(part));

        const TEscherSpContainerRecord& shape = *object.Shape;
        // Neither this object nor the OPT used below is null: a shape lacking one of them is not
        // carried.
        const TMsObj& obj = *EmbeddedObjOf(shape);
        TEmbeddedObjectEntry entry;
        entry.ProgId = object.ProgId;
        entry.Name = shape.OPT->GetShapeName();
        entry.ShapeId = sheet.Drawing.GetObjectShapeId(object.Index);
        const TxObjSubrecord* flags = obj.Record()->GetRawSubrecord(kFtPioGrbit);
        // The word at 4 needs six bytes of data; a missing or shorter subrecord gives 0.
        entry.PictureFlags = flags && flags->Data().size() >= 6 ? flags->GetWord(4) : 0;
        entry.CmoFlags = obj.Record()->GetCmoFlags();
        if (!shape.ClientAnchor || !shape.ClientAnchor->GetAnchor(entry.Anchor)) entry.Anchor = TClientAnchor();
        // The number runs on across sheets, and an object's two ids share it: rIdEmbedding1 goes
        // with rIdEmbeddingPicture1.
        const std::u16string number = IntToStrMode(idNumber++, 0);
        entry.ObjectId = u"rIdEmbedding" + number;
        entry.PictureId = u"rIdEmbeddingPicture" + number;
        const std::u16string image(kImageRelationship);
        kept.ObjectRelationships.push_back({entry.ObjectId, OfficeRelationshipType(u"oleObject"), embedding.Name, false, &embedding});
        kept.ObjectRelationships.push_back({entry.PictureId, image, picture.Name, false, &picture});
        // The picture is related a second time under the same id, because the sheet entry and the
        // VML shape are both made from this entry.
        kept.VmlRelationships.push_back({entry.PictureId, image, picture.Name, false, &picture});
        kept.Objects.push_back({false, false, entry.ShapeId, EmbeddedObjectEntryXml(entry, sizes)});
        kept.VmlShapes.push_back(EmbeddedObjectVmlShape(entry, sizes));
        kept.ObjectsAsEntries.insert(entry.ShapeId);
      }
    }
  } catch (...) {
    // The destructor does not run when the constructor throws, so what was added so far is taken
    // back here.
    Restore();
    throw;
  }
}

TEmbeddedObjectsForSave::~TEmbeddedObjectsForSave() { Restore(); }

void TEmbeddedObjectsForSave::Restore() {
  for (size_t s = 0; s < marks_.size(); ++s) {
    TKeptSheetParts& kept = workbook_.Sheets[int32_t(s)]->KeptParts;
    const TSheetMark& mark = marks_[s];
    // The constructor adds only at the ends, so the old lengths remove just its additions,
    // provided no other code changes these lists or the order of the sheets in the meantime.
    kept.Objects.resize(mark.Objects);
    kept.ObjectRelationships.resize(mark.ObjectRelationships);
    kept.VmlShapes.resize(mark.VmlShapes);
    kept.VmlRelationships.resize(mark.VmlRelationships);
    // This set has no mark to go back to and is emptied whole.
    kept.ObjectsAsEntries.clear();
  }
  marks_.clear();
  // Dropped last, when the relationships pointing at these parts are already gone.
  workbook_.Globals().KeptParts.DropPartsAfter(storeCount_);
}

}  // namespace Vexilo
