/*
 * Copies the package parts the loader does not read itself, byte for byte and with the parts they
 * lead to, into a store that owns them. The constructor first works out which parts the loader
 * reads, and that set then stops the copying wherever a relationship points back at one of them.
 * Keep does the copying, and the methods for the workbook, pivot caches and sheets mostly reach it
 * through KeepRelated, which turns a source part and a relationship id into a target part. What
 * they record in the store's lists or a sheet's are plain pointers to parts the store owns, so the
 * store must outlive them.
 */
#include "XlsAdapter/xlsx/kept/XlsxKeptPartLoader.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "Core/streams/Stream.h"
#include "XlsAdapter/openxml/OpenXmlErrors.h"
#include "XlsAdapter/openxml/OpenXmlManager.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/xlsx/OfficeRelationships.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kStrictRelationships = u"http://purl.oclc.org/ooxml/officeDocument/relationships/";


// The workbook part's relationships to parts the loader reads (or, for the calculation chain,
// leaves to the engine), in both the transitional and the strict namespace.
const std::vector<std::u16string>& LoaderRelationshipTypes() {
  // Built on the first call and shared by later ones. Each short name gives two entries, one per
  // namespace, while the two macro sheet types are listed in full because they lie outside both.
  static const std::vector<std::u16string> types = [] {
    std::vector<std::u16string> list = {u"http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet",
                                        u"http://schemas.microsoft.com/office/2006/relationships/xlIntlMacrosheet"};
    for (std::u16string_view name :
         {u"worksheet", u"chartsheet", u"dialogsheet", u"styles", u"theme", u"sharedStrings", u"calcChain"}) {
      list.push_back(OfficeRelationshipType(name));
      list.push_back(std::u16string(kStrictRelationships) + std::u16string(name));
    }
    return list;
  }();
  return types;
}

bool IsLoaderType(std::u16string_view type) {
  for (const std::u16string& known : LoaderRelationshipTypes())
    if (type == known) return true;
  return false;
}

// The workbook part's relationships kept in places of their own, or not kept: external links
// belong to the workbook's references, whose parts the engine does not write yet.
bool HasPlaceOfItsOwn(std::u16string_view type) {
  for (std::u16string_view name : {u"customXml", u"connections", u"pivotCacheDefinition", u"externalLink"})
    if (type == OfficeRelationshipType(name)) return true;
  // Any type under the strict prefix counts too, so the last loop of KeepWorkbookParts passes over
  // it.
  return type == kVbaProjectRelationship || type == kCustomDataPropsRelationship || type.starts_with(kStrictRelationships);
}

}  // namespace

// The set has to be filled before anything is kept, since KeepRelated and ReadRelationships both
// consult it. The main part goes in as well, so that a kept part pointing back at the workbook
// does not pull it into the store. Names enter as PartNameKey and must be looked up the same way.
TXlsxKeptPartLoader::TXlsxKeptPartLoader(TPackageReader& package, std::u16string_view mainPart, TKeptPartStore& store)
    : package_(package), mainPart_(mainPart), store_(store) {
  readByLoader_.insert(PartNameKey(mainPart_));
  for (auto& entry : package_.GetRelationships(mainPart_)) {
    const TRelationship& relationship = entry.Value;
    if (!relationship.IsExternal && IsLoaderType(relationship.Type))
      readByLoader_.insert(PartNameKey(CombinePartUri(mainPart_, relationship.Target)));
  }
}

bool TXlsxKeptPartLoader::IsReadByLoader(std::u16string_view partName) const {
  return readByLoader_.contains(PartNameKey(partName));
}

// Returns the stored part without reading it again if there is one, and null for an empty name or
// a part the package lacks. It does not ask IsReadByLoader; callers that must leave the loader's
// parts alone check first.
TKeptPart* TXlsxKeptPartLoader::Keep(std::u16string_view partName) {
  if (TKeptPart* kept = store_.Find(partName)) return kept;
  if (partName.empty() || !package_.PartExists(partName)) return nullptr;
  auto part = std::make_unique<TKeptPart>();
  part->Name = partName;
  // Stored before its relationships are read, so that a cycle leading back here finds it instead
  // of adding it twice.
  TKeptPart& root = store_.Add(std::move(part));
  // Breadth first through a queue: a chain of related parts costs no stack, and a part met again
  // (a cycle, a picture two drawings show) is found in the store.
  std::vector<TKeptPart*> queue{&root};
  // The queue grows during the loop, hence an index and a fresh size check each time. If A relates
  // to B and C, and B to C, the queue becomes A, B, C; C is already in the store when B is read,
  // so it is read once.
  for (size_t next = 0; next < queue.size(); ++next) {
    ReadPart(*queue[next]);
    ReadRelationships(*queue[next], queue);
  }
  return &root;
}

TBytes ReadWholePart(TPackageReader& package, std::u16string_view partName, std::u16string* contentType) {
  return ReadingPart(partName, [&] {
    std::unique_ptr<TPackagePartReader> reader = package.OpenPart(partName);
    if (contentType) *contentType = reader->ContentType();
    return ReadWholePartData(*reader);
  });
}

void TXlsxKeptPartLoader::ReadPart(TKeptPart& part) { part.Data = ReadWholePart(package_, part.Name, &part.ContentType); }

// Internal targets are resolved against this part's own name, but the target text is stored as it
// was read. A new part is only named and queued here; its data comes when Keep reaches it. A
// target absent from the package leaves its relationship in place with a null Part.
void TXlsxKeptPartLoader::ReadRelationships(TKeptPart& part, std::vector<TKeptPart*>& queue) {
  for (auto& entry : package_.GetRelationships(part.Name)) {
    const TRelationship& read = entry.Value;
    TKeptRelationship relationship{read.Id, read.Type, read.Target, read.IsExternal, nullptr};
    if (!read.IsExternal) {
      const std::u16string target = CombinePartUri(part.Name, read.Target);
      // Drops the whole relationship, not just the part behind it.
      if (IsReadByLoader(target)) continue;
      relationship.Part = store_.Find(target);
      if (relationship.Part == nullptr && package_.PartExists(target)) {
        auto related = std::make_unique<TKeptPart>();
        related->Name = target;
        relationship.Part = &store_.Add(std::move(related));
        queue.push_back(relationship.Part);
      }
    }
    part.Relationships.push_back(std::move(relationship));
  }
}

// Null covers every reason for keeping nothing: an empty argument, an unknown id, an external
// target, a part the loader reads, or one the package lacks.
TKeptPart* TXlsxKeptPartLoader::KeepRelated(std::u16string_view sourcePart, std::u16string_view id) {
  if (sourcePart.empty() || id.empty()) return nullptr;
  TRelationshipSet& relationships = package_.GetRelationships(sourcePart);
  const TRelationship* relationship = relationships.Find(std::u16string(id));
  if (relationship == nullptr || relationship->IsExternal) return nullptr;
  const std::u16string target = CombinePartUri(sourcePart, relationship->Target);
  return IsReadByLoader(target) ? nullptr : Keep(target);
}

// All or nothing for list: new entries gather in found and are appended only once every id has
// resolved. With rId1 in list and ids rId1, rId2 and an unknown rId9, the result is false and list
// still holds rId1 alone. The ids must not repeat, because only list is searched for earlier ones.
bool TXlsxKeptPartLoader::KeepNamedRelationships(std::u16string_view sourcePart, const std::vector<std::u16string>& ids,
                                                 std::vector<TKeptRelationship>& list) {
  if (sourcePart.empty()) return false;
  TRelationshipSet& relationships = package_.GetRelationships(sourcePart);
  std::vector<TKeptRelationship> found;
  for (const std::u16string& id : ids) {
    if (std::any_of(list.begin(), list.end(), [&](const TKeptRelationship& kept) { return kept.Id == id; })) continue;
    const TRelationship* relationship = relationships.Find(id);
    if (relationship == nullptr) return false;
    TKeptRelationship kept{relationship->Id, relationship->Type, relationship->Target, relationship->IsExternal, nullptr};
    // An external relationship is accepted with a null Part; an internal one must yield a part.
    if (!kept.External && (kept.Part = KeepRelated(sourcePart, id)) == nullptr) return false;
    found.push_back(std::move(kept));
  }
  list.insert(list.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  return true;
}

void TXlsxKeptPartLoader::KeepWorkbookParts() {
  // With a list, every part of the type that can be kept is collected; without one, the search
  // stops at the first.
  const auto keepAll = [this](std::u16string_view type, std::vector<TKeptPart*>* list) -> TKeptPart* {
    TKeptPart* first = nullptr;
    for (const TRelationship& relationship : package_.GetRelationshipsByType(mainPart_, type)) {
      if (relationship.IsExternal) continue;
      TKeptPart* kept = KeepRelated(mainPart_, relationship.Id);
      if (kept == nullptr) continue;
      if (list) list->push_back(kept);
      if (first == nullptr) first = kept;
      if (!list) break;
    }
    return first;
  };
  store_.VbaProject = keepAll(kVbaProjectRelationship, nullptr);
  keepAll(OfficeRelationshipType(u"customXml"), &store_.CustomXml);
  keepAll(kCustomDataPropsRelationship, &store_.CustomData);
  store_.Connections = keepAll(OfficeRelationshipType(u"connections"), nullptr);
  for (auto& entry : package_.GetRelationships(mainPart_)) {
    const TRelationship& relationship = entry.Value;
    if (relationship.IsExternal || IsLoaderType(relationship.Type) || HasPlaceOfItsOwn(relationship.Type)) continue;
    if (TKeptPart* kept = KeepRelated(mainPart_, relationship.Id))
      store_.OtherWorkbookParts.push_back({relationship.Type, kept});
  }
  // The package's own relationships to parts the engine does not write: its thumbnail picture.
  const std::u16string thumbnail = package_.GetRootRelationshipTarget(kThumbnailRelationship);
  // This relationship starts at the package root, not at a part, so KeepRelated cannot serve and
  // its loader check is repeated here.
  if (!thumbnail.empty() && !IsReadByLoader(thumbnail))
    if (TKeptPart* kept = Keep(thumbnail)) store_.PackageParts.push_back({std::u16string(kThumbnailRelationship), kept});
}

// Pivot caches come in here one by one, paired with their cacheId, which is why KeepWorkbookParts
// leaves their type out.
void TXlsxKeptPartLoader::KeepPivotCache(int64_t cacheId, std::u16string_view id) {
  if (TKeptPart* part = KeepRelated(mainPart_, id)) store_.PivotCaches.push_back({cacheId, part});
}

void TXlsxKeptPartLoader::KeepSheetElement(TKeptSheetParts& sheet, std::u16string_view sheetPart,
                                           TKeptSheetElement element, std::u16string_view id) {
  if (sheetPart.empty() || id.empty()) return;
  // Looked up here as well because KeepRelated returns only the part, and the entry also needs the
  // relationship's type.
  const TRelationship* relationship = package_.GetRelationships(sheetPart).Find(std::u16string(id));
  if (relationship == nullptr) return;
  if (TKeptPart* part = KeepRelated(sheetPart, id)) sheet.Related.push_back({element, relationship->Type, part});
}

void TXlsxKeptPartLoader::KeepSheetRelatedParts(TKeptSheetParts& sheet, std::u16string_view sheetPart) {
  if (sheetPart.empty()) return;
  // Pivot tables, and the cells an XML map binds one by one (the map itself is the workbook's).
  for (const std::u16string_view name : {u"pivotTable", u"tableSingleCells"}) {
    // These parts are found by relationship type alone, with no id from the sheet's XML, so they
    // are recorded under None.
    const std::u16string type = OfficeRelationshipType(name);
    for (const TRelationship& relationship : package_.GetRelationshipsByType(sheetPart, type))
      if (TKeptPart* part = KeepRelated(sheetPart, relationship.Id))
        sheet.Related.push_back({TKeptSheetElement::None, type, part});
  }
}

// Calls Keep directly, since KeepRelated would refuse a sheet part that the constructor put in the
// loader's set. The relationship type is set only if the part was kept.
void TXlsxKeptPartLoader::KeepSheetPart(TKeptSheetParts& sheet, std::u16string_view sheetPart,
                                        std::u16string_view relationshipType) {
  sheet.SheetPart = Keep(sheetPart);
  if (sheet.SheetPart) sheet.SheetRelationshipType = relationshipType;
}

}  // namespace Vexilo
