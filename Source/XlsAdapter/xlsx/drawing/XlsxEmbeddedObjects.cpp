/*
 * Moves embedded objects between the two file kinds, in both directions. For a package save, the
 * objects found in a sheet's drawing are narrowed to those with a writable picture and a storage,
 * then appended as markup, relationships and parts to the sheet's KeptParts and the workbook's
 * part store. That state is shared with the rest of the workbook, so the guard object records the
 * list sizes first and cuts the lists back when it ends; the package has to be written while it
 * lives. For a binary save, PackageEmbeddedObjects goes the other way and only reads, matching
 * kept entries with their VML shapes by shape number.
 */
#include "XlsAdapter/xlsx/drawing/XlsxEmbeddedObjects.h"

#include <algorithm>

#include "Core/errors/XlsErrors.h"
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
#include "XlsAdapter/xlsx/kept/FutureStorage.h"
#include "XlsAdapter/xlsx/OfficeRelationships.h"
#include "XlsAdapter/xlsx/drawing/XlsxSheetObjects.h"
#include "XlsAdapter/xlsx/drawing/XlsxVmlLoader.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kEmbeddingContentType = u"application/vnd.openxmlformats-officedocument.oleObject";

// Searches the children from the last back and takes the first client data whose OBJ has a record,
// so callers may use Record() unchecked. Null when the shape has none.
const TMsObj* EmbeddedObjOf(const TEscherSpContainerRecord& shape) {
  for (int32_t i = shape.Children.GetCount() - 1; i >= 0; --i)
    if (const auto* record = dynamic_cast<const TEscherClientDataRecord*>(shape.Children.GetItem(i)))
      if (const auto* obj = dynamic_cast<const TMsObj*>(record->ClientData()); obj && obj->Record()) return obj;
  return nullptr;
}

// Where the first element of that local name (any prefix) starts in the markup: the position after
// its name; npos without one.
size_t VmlElementAt(std::u16string_view markup, std::u16string_view name) {
  // A hit counts only as a whole element name, so a longer name or plain text containing it is
  // passed over. In "<x:Anchor>4</x:Anchor>" the name starts at 3 and the result is 9, the
  // position of ">". The result is always below the markup's size, which lets VmlElementText index
  // it directly.
  for (size_t at = markup.find(name); at != std::u16string_view::npos; at = markup.find(name, at + 1)) {
    const size_t end = at + name.size();
    if (at > 0 && (markup[at - 1] == u'<' || markup[at - 1] == u':') && end < markup.size() &&
        (markup[end] == u'>' || markup[end] == u'/' || markup[end] == u' '))
      return end;
  }
  return std::u16string_view::npos;
}

// The text of that element; empty without one, or for an empty one.
std::u16string_view VmlElementText(std::u16string_view markup, std::u16string_view name) {
  const size_t end = VmlElementAt(markup, name);
  // A name followed by "/" or a space gives an empty text too, so an element with attributes reads
  // as empty even if it has content.
  if (end == std::u16string_view::npos || markup[end] != u'>') return {};
  const size_t close = markup.find(u'<', end);
  return close == std::u16string_view::npos ? std::u16string_view() : markup.substr(end + 1, close - end - 1);
}

// A flag element of VML client data: there, and not "False".
bool VmlFlagElement(std::u16string_view markup, std::u16string_view name) {
  const std::u16string_view text = VmlElementText(markup, name);
  // The empty text is ambiguous, hence the separate look for the element: "<x:MoveWithCells/>" is
  // on, a missing element is off. Only the first letter of a text is tested.
  return VmlElementAt(markup, name) != std::u16string_view::npos && (text.empty() || (text[0] != u'F' && text[0] != u'f'));
}

// The value of the first attribute of that name in the markup, as written (no entities in a class
// name); empty without one.
std::u16string AttributeText(std::u16string_view markup, std::u16string_view name) {
  // The leading space keeps a longer attribute name that ends in this one from matching. Only
  // values in double quotes are found.
  const std::u16string key = u" " + std::u16string(name) + u"=\"";
  const size_t at = markup.find(key);
  if (at == std::u16string_view::npos) return {};
  const size_t end = markup.find(u'"', at + key.size());
  return end == std::u16string_view::npos ? std::u16string() : std::u16string(markup.substr(at + key.size(), end - at - key.size()));
}

bool IsCompoundFileData(const TBytes& data) {
  static constexpr uint8_t kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  // The size test comes first, so the comparison never reads past the end of short data.
  return data.size() >= 512 && std::equal(std::begin(kSignature), std::end(kSignature), data.begin());
}

// The kept part a relationship of the list, named by one of the ids, points at with a type of that
// last segment.
const TKeptPart* RelatedPart(const std::vector<TKeptRelationship>& relationships, const std::vector<std::u16string>& ids,
                             std::u16string_view type) {
  for (const TKeptRelationship& relationship : relationships)
    if (relationship.Part && relationship.Type.ends_with(u"/" + std::u16string(type)) &&
        std::find(ids.begin(), ids.end(), relationship.Id) != ids.end())
      return relationship.Part;
  return nullptr;
}

}  // namespace

// Entries come back in their kept order. Storage and Picture point at the kept parts without
// owning them, so the result must not outlive those parts.
std::vector<TPackageEmbeddedObject> PackageEmbeddedObjects(const TSheet& sheet) {
  std::vector<TPackageEmbeddedObject> objects;
  const TKeptSheetParts& kept = sheet.KeptParts;
  for (const TKeptSheetObject& entry : kept.Objects) {
    if (entry.Control || entry.FormControl) continue;
    TPackageEmbeddedObject object;
    object.ShapeId = entry.ShapeId;
    object.ProgId = AttributeText(entry.Xml, u"progId");
    object.Storage = RelatedPart(kept.ObjectRelationships, RelationshipIds(entry.Xml, u"r"), u"oleObject");
    if (!object.Storage || !IsCompoundFileData(object.Storage->Data)) continue;
    for (const std::u16string& shape : kept.VmlShapes) {
      // The first shape with the entry's number decides. When none has it, Picture stays null and
      // the entry is dropped below, just as it is when the anchor does not read.
      if (VmlShapeNumber(shape) != entry.ShapeId) continue;
      object.Picture = RelatedPart(kept.VmlRelationships, VmlRelationshipIds(shape), u"image");
      if (!VmlAnchorParts(VmlElementText(shape, u"Anchor"), object.Anchor)) object.Picture = nullptr;
      if (VmlFlagElement(shape, u"MoveWithCells")) object.AnchorType = 3;
      // The flags lead to the anchor types KeepEntryPlaces uses: neither gives 0 (moved and sized
      // with the cells), SizeWithCells alone gives 2 (moved only), and MoveWithCells gives 3 with
      // or without the other.
      if (VmlFlagElement(shape, u"SizeWithCells")) object.AnchorType = object.AnchorType == 0 ? 2 : 3;
      break;
    }
    if (object.Picture && ImageTypeFromContentType(object.Picture->ContentType) != TXlsImgType::Unknown)
      objects.push_back(std::move(object));
  }
  return objects;
}

std::u16string EmbeddedObjectStorageName(uint32_t storageId) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string name = u"MBD";
  // Takes four bits at a time from the highest down, so leading zeros stay: 0x1A2B3 gives
  // "MBD0001A2B3".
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
    // Shape points into the sheet's drawing and Index is the position there, so both hold only
    // while the drawing is unchanged. Storage and picture stay empty until CarriedEmbeddedObjects
    // fills them.
    if (info) objects.push_back({shape, i, info->ClassName, info->StorageId, {}, {}, {}});
  }
  return objects;
}

std::vector<TXlsEmbeddedObject> CarriedEmbeddedObjects(const TSheet& sheet, const TEmbeddedStorageSource& storage) {
  std::vector<TXlsEmbeddedObject> carried;
  for (TXlsEmbeddedObject& object : XlsEmbeddedObjects(sheet)) {
    const TEscherOPTRecord* table = object.Shape->OPT;
    TMemoryStream picture;
    // The picture is tried before the storage, so the source is asked only for objects whose
    // picture can be written. A shape without a property table fails here, which is why the
    // constructor below can use OPT unchecked.
    const std::u16string_view contentType = table ? ImageContentType(table->SaveGraphicToStream(picture)) : u"";
    if (contentType.empty()) continue;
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
  // Taken before any part is added: Restore drops the parts that come after this count.
  storeCount_ = store.Count();
  const TEscherBStoreRecord* pictures = workbook.Globals().DrawingGroup.GetBlipStore();
  // Past the names the drawing parts give the store's pictures.
  int64_t embeddingNumber = 1, pictureNumber = (pictures ? pictures->GetBlipCount() : 0) + 1, idNumber = 1;
  try {
    for (int32_t s = 0; s < workbook.SheetCount(); ++s) {
      TSheet& sheet = *workbook.Sheets[s];
      TKeptSheetParts& kept = sheet.KeptParts;
      // The mark is set before anything that can throw or append for this sheet. Sheets are
      // visited from 0, so a mark's index is its sheet's index, and after a failure halfway only
      // the sheets reached have marks.
      marks_.push_back({kept.Objects.size(), kept.ObjectRelationships.size(), kept.VmlShapes.size(),
                        kept.VmlRelationships.size()});
      std::vector<TXlsEmbeddedObject> objects;
      NamingSheetOfDamage(s, workbook.Globals().GetSheetName(s), [&] { objects = CarriedEmbeddedObjects(sheet, storage); });
      if (objects.empty()) continue;
      RowColSize sizes(sheet);
      // The shape type goes in at most once per sheet and before the shapes that name it. The
      // quotes are part of the search, so a mere reference such as "#_x0000_t75" does not pass for
      // the type itself.
      if (std::none_of(kept.VmlShapes.begin(), kept.VmlShapes.end(),
                       [](const std::u16string& shape) { return shape.find(u"\"_x0000_t75\"") != std::u16string::npos; }))
        kept.VmlShapes.push_back(PictureShapeTypeMarkup());
      for (TXlsEmbeddedObject& object : objects) {
        auto part = std::make_unique<TKeptPart>();
        part->Name = store.FreePartName(u"/xl/embeddings/oleObject", embeddingNumber, u".bin");
        part->ContentType = kEmbeddingContentType;
        part->Data = std::move(object.Storage);
        TKeptPart& embedding = store.Add(std::move(part));
        part = std::make_unique<TKeptPart>();
        part->Name = store.FreePartName(u"/xl/media/image", pictureNumber,
                                  std::u16string(ImageFileExtension(ImageTypeFromContentType(object.PictureContentType))));
        part->ContentType = object.PictureContentType;
        part->Data = std::move(object.Picture);
        TKeptPart& picture = store.Add(std::move(part));

        const TEscherSpContainerRecord& shape = *object.Shape;
        // Not null, since XlsEmbeddedObjects lists only shapes for which this lookup succeeded.
        const TMsObj& obj = *EmbeddedObjOf(shape);
        TEmbeddedObjectEntry entry;
        entry.ProgId = object.ProgId;
        entry.Name = shape.OPT->GetShapeName();
        entry.ShapeId = sheet.Drawing.GetObjectShapeId(object.Index);
        const TxObjSubrecord* flags = obj.Record()->GetRawSubrecord(kFtPioGrbit);
        // The word at offset 4 takes bytes 4 and 5, hence the minimum of 6; a missing or shorter
        // subrecord gives 0.
        entry.PictureFlags = flags && flags->Data().size() >= 6 ? flags->GetWord(4) : 0;
        entry.CmoFlags = obj.Record()->GetCmoFlags();
        if (!shape.ClientAnchor || !shape.ClientAnchor->GetAnchor(entry.Anchor)) entry.Anchor = TClientAnchor();
        // The counter runs on through all sheets, so no two objects of one save share an id. The
        // first gets "rIdEmbedding1" and "rIdEmbeddingPicture1".
        const std::u16string number = IntToStrMode(idNumber++, 0);
        entry.ObjectId = u"rIdEmbedding" + number;
        entry.PictureId = u"rIdEmbeddingPicture" + number;
        const std::u16string image(kImageRelationship);
        kept.ObjectRelationships.push_back({entry.ObjectId, OfficeRelationshipType(u"oleObject"), embedding.Name, false, &embedding});
        kept.ObjectRelationships.push_back({entry.PictureId, image, picture.Name, false, &picture});
        // The picture is related twice under the same id, because the entry's markup is resolved
        // against the sheet part and the shape's against the VML drawing.
        kept.VmlRelationships.push_back({entry.PictureId, image, picture.Name, false, &picture});
        kept.Objects.push_back({false, false, entry.ShapeId, EmbeddedObjectEntryXml(entry, sizes)});
        kept.VmlShapes.push_back(EmbeddedObjectVmlShape(entry, sizes));
        // Marks the object as shown by its entry, so that the drawing part does not write it a
        // second time.
        kept.ObjectsAsEntries.insert(entry.ShapeId);
      }
    }
  } catch (...) {
    // A constructor that throws gets no destructor call, so what was appended so far has to be
    // taken out here.
    Restore();
    throw;
  }
}

// Marks are matched to sheets by index, so sheets must not be added, removed or reordered during
// the object's life.
TEmbeddedObjectsForSave::~TEmbeddedObjectsForSave() { Restore(); }

void TEmbeddedObjectsForSave::Restore() {
  for (size_t s = 0; s < marks_.size(); ++s) {
    TKeptSheetParts& kept = workbook_.Sheets[int32_t(s)]->KeptParts;
    const TSheetMark& mark = marks_[s];
    // Cutting to the old size is enough because the constructor only appends; whatever else was
    // appended in the meantime goes too. ObjectsAsEntries has no mark and is emptied whole.
    kept.Objects.resize(mark.Objects);
    kept.ObjectRelationships.resize(mark.ObjectRelationships);
    kept.VmlShapes.resize(mark.VmlShapes);
    kept.VmlRelationships.resize(mark.VmlRelationships);
    kept.ObjectsAsEntries.clear();
  }
  marks_.clear();
  // Comes after the relationships are cut, as they hold plain pointers to these parts.
  workbook_.Globals().KeptParts.DropPartsAfter(storeCount_);
}

}  // namespace Vexilo
