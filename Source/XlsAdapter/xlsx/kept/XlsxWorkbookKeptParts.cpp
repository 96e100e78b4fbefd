// The parts kept from the package that was read (openxml/KeptParts.h), written back as they were
// read until the engine has writers of its own for them: custom XML and custom data, pivot caches
// and pivot tables, connections, the VBA project, and per sheet its drawing, comments with their
// VML, header and footer pictures, background picture and tables; sheets kept whole in their place.

#include <algorithm>
#include <set>
#include <unordered_map>

#include "Core/base/Utf.h"
#include "XlsAdapter/openxml/PackageNames.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/kept/FutureStorage.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingWriter.h"
#include "XlsAdapter/xlsx/kept/XlsxKeptPartWriter.h"
#include "XlsAdapter/xlsx/kept/XlsxKeptPartLoader.h"
#include "XlsAdapter/xlsx/XlsxRecordWriter.h"
#include "XlsAdapter/xlsx/drawing/XlsxSheetObjects.h"
#include "XlsAdapter/xlsx/OfficeRelationships.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kWorkbookPart = u"/xl/workbook.xml";


// The sheet kind whose part name a kept sheet part takes, by its content type; a part of another
// type is named as a worksheet and keeps its own type.
int32_t KeptSheetKind(std::u16string_view contentType, bool& international) {
  international = contentType == u"application/vnd.ms-excel.intlmacrosheet+xml";
  if (contentType == u"application/vnd.openxmlformats-officedocument.spreadsheetml.chartsheet+xml") return 1;
  if (contentType == u"application/vnd.openxmlformats-officedocument.spreadsheetml.dialogsheet+xml") return 2;
  if (international || contentType == u"application/vnd.ms-excel.macrosheet+xml") return 3;
  return 0;
}

}  // namespace

int64_t TXlsxRecordWriter::VbaProjectRelationshipNumber() const {
  return int64_t(SheetCount()) + Globals().References.SupBooks.Count() + 5;
}

int64_t TXlsxRecordWriter::PivotCacheRelationshipNumber(size_t index) const {
  const TKeptPartStore& kept = Globals().KeptParts;
  return VbaProjectRelationshipNumber() + 1 + int64_t(kept.CustomXml.size() + kept.CustomData.size() + index);
}

void TXlsxRecordWriter::WritePivotCaches() {
  const TKeptPartStore& kept = Globals().KeptParts;
  writer_.WriteStartElement("pivotCaches");
  for (size_t i = 0; i < kept.PivotCaches.size(); ++i) {
    writer_.WriteStartElement("pivotCache", false);
    writer_.WriteIntAttribute("cacheId", kept.PivotCaches[i].CacheId);
    writer_.WriteRelIdAttribute("id", PivotCacheRelationshipNumber(i));
    writer_.WriteEndElement();
  }
  writer_.WriteEndElement();
}

void TXlsxRecordWriter::WriteCustomXmlParts() {
  const TKeptPartStore& kept = Globals().KeptParts;
  const int64_t first = VbaProjectRelationshipNumber() + 1;
  for (size_t j = 0; j < kept.CustomXml.size(); ++j)
    keptWriter_->WriteRelated(*kept.CustomXml[j], kWorkbookPart, OfficeRelationshipType(u"customXml"), first + int64_t(j));
}

void TXlsxRecordWriter::WriteCustomDataParts() {
  const TKeptPartStore& kept = Globals().KeptParts;
  const int64_t first = VbaProjectRelationshipNumber() + 1 + int64_t(kept.CustomXml.size());
  for (size_t j = 0; j < kept.CustomData.size(); ++j)
    keptWriter_->WriteRelated(*kept.CustomData[j], kWorkbookPart, kCustomDataPropsRelationship, first + int64_t(j));
}

void TXlsxRecordWriter::WritePivotCacheParts() {
  const TKeptPartStore& kept = Globals().KeptParts;
  for (size_t j = 0; j < kept.PivotCaches.size(); ++j)
    keptWriter_->WriteRelated(*kept.PivotCaches[j].Part, kWorkbookPart, OfficeRelationshipType(u"pivotCacheDefinition"),
                              PivotCacheRelationshipNumber(j));
}

void TXlsxRecordWriter::WriteConnectionsPart() {
  const TKeptPartStore& kept = Globals().KeptParts;
  if (kept.Connections == nullptr) return;
  keptWriter_->WriteRelated(*kept.Connections, kWorkbookPart, OfficeRelationshipType(u"connections"),
                            PivotCacheRelationshipNumber(kept.PivotCaches.size()) + 1);
}

// The VBA project goes only into a macro-enabled package: a plain one must not carry macros.
void TXlsxRecordWriter::WriteVbaProjectPart(bool macroEnabled) {
  const TKeptPart* project = Globals().KeptParts.VbaProject;
  if (!macroEnabled || project == nullptr || project->Data.empty()) return;
  keptWriter_->WriteRelated(*project, kWorkbookPart, kVbaProjectRelationship, VbaProjectRelationshipNumber());
}

bool TXlsxRecordWriter::WriteKeptSheetPart(const TSheet& sheet, int32_t index) {
  const TKeptPart* part = sheet.KeptParts.SheetPart;
  if (part == nullptr) return false;
  bool international = false;
  const int32_t kind = KeptSheetKind(part->ContentType, international);
  const std::u16string name = keptWriter_->WriteAs(*part, writer_.GetSheetPartInfo(kind, international).PartName);
  writer_.AddRelationshipFrom(kWorkbookPart, TOpenXmlWriter::MakeRelativePartPath(kWorkbookPart, name),
                              writer_.MakeRelationshipId(int64_t(index) + 1), sheet.KeptParts.SheetRelationshipType,
                              false);
  return true;
}

void TXlsxRecordWriter::WriteKeptSheetElements(const TSheet& sheet, int32_t& relationshipCounter) {
  pendingSheetParts_.clear();
  pendingSheetXmlParts_.clear();
  const std::vector<TKeptSheetRelation>& related = sheet.KeptParts.Related;
  // One element each, in the order the schema fixes; a second one of a kind has no place.
  static constexpr std::pair<TKeptSheetElement, std::string_view> kSingle[] = {
      {TKeptSheetElement::Drawing, "drawing"},
      {TKeptSheetElement::LegacyDrawing, "legacyDrawing"},
      {TKeptSheetElement::LegacyDrawingHF, "legacyDrawingHF"},
      {TKeptSheetElement::Picture, "picture"}};
  for (const auto& [element, name] : kSingle) {
    // The VML drawings of the comments and controls and of the header pictures are the sheet's own.
    if (element == TKeptSheetElement::LegacyDrawing || element == TKeptSheetElement::LegacyDrawingHF) {
      const bool header = element == TKeptSheetElement::LegacyDrawingHF;
      if (!(header ? HasHeaderImages(sheet) : HasLegacyDrawing(sheet))) continue;
      (header ? headerDrawingNumber_ : legacyDrawingNumber_) = ++relationshipCounter;
      writer_.WriteStartElement(name);
      writer_.WriteRelIdAttribute("id", relationshipCounter);
      writer_.WriteEndElement();
      continue;
    }
    bool kept = false;
    for (const TKeptSheetRelation& relation : related) {
      if (relation.Element != element) continue;
      pendingSheetParts_.emplace_back(++relationshipCounter, &relation);
      writer_.WriteStartElement(name);
      writer_.WriteRelIdAttribute("id", relationshipCounter);
      writer_.WriteEndElement();
      kept = true;
      break;
    }
    // The drawing of the sheet's objects and the hidden shapes of its controls, unless the sheet
    // keeps the one it was read with.
    if (element == TKeptSheetElement::Drawing && !kept &&
        (TXlsxDrawingWriter::HasDrawingObjects(sheet) || !sheet.KeptParts.CompatShapes.empty())) {
      drawingNumber_ = ++relationshipCounter;
      writer_.WriteStartElement(name);
      writer_.WriteRelIdAttribute("id", relationshipCounter);
      writer_.WriteEndElement();
    }
  }
  WriteKeptSheetObjects(sheet, relationshipCounter);
  int32_t tables = 0;
  for (const TKeptSheetRelation& relation : related) tables += relation.Element == TKeptSheetElement::TablePart;
  if (tables > 0) {
    writer_.WriteStartElement("tableParts");
    writer_.WriteIntAttribute("count", tables);
    for (const TKeptSheetRelation& relation : related) {
      if (relation.Element != TKeptSheetElement::TablePart) continue;
      pendingSheetParts_.emplace_back(++relationshipCounter, &relation);
      writer_.WriteStartElement("tablePart");
      writer_.WriteRelIdAttribute("id", relationshipCounter);
      writer_.WriteEndElement();
    }
    writer_.WriteEndElement();
  }
  // Comments and pivot tables are found by their relationship type alone.
  if (sheet.Notes.RowCount() > 0) commentsNumber_ = ++relationshipCounter;
  for (const TKeptSheetRelation& relation : related)
    if (relation.Element == TKeptSheetElement::None) pendingSheetParts_.emplace_back(++relationshipCounter, &relation);
}

// An entry is written only while the VML drawing shows the shape it names: a form control the
// sheet still has (under the shape id it has now), or a kept shape. A kept shape whose number one of
// the engine's controls has is given a number no shape has, and the entries naming it follow.
void TXlsxRecordWriter::WriteKeptSheetObjects(const TSheet& sheet, int32_t& relationshipCounter) {
  namedControlShapes_.clear();
  keptShapeNumbers_.clear();
  for (auto& list : objectRelationships_) list.clear();
  const TKeptSheetParts& kept = sheet.KeptParts;
  const std::set<int64_t> controls = VmlControlShapeIds(sheet);
  if (kept.Objects.empty() && controls.empty()) return;
  // A group's shapes are numbered as shapes of their own: an entry may name any of them.
  std::vector<int64_t> keptNumbers;
  for (const std::u16string& shape : kept.VmlShapes)
    for (const int64_t number : VmlShapeNumbers(shape)) keptNumbers.push_back(number);
  // The drawing part the save writes numbers the sheet's drawn shapes (pictures too) by their
  // shape ids: an entry naming a kept shape by one of those would name that shape there. A binary
  // file's embedded object, written as an entry of its own, is no shape of that part.
  std::set<int64_t> drawn = DrawnShapeIds(sheet);
  for (const int64_t id : kept.ObjectsAsEntries) drawn.erase(id);
  std::set<int64_t> taken = drawn, keptShapes;
  taken.insert(controls.begin(), controls.end());
  taken.insert(keptNumbers.begin(), keptNumbers.end());
  int64_t next = taken.empty() ? 1 : *taken.rbegin() + 1;
  std::set<int64_t> seen;
  for (const int64_t number : keptNumbers) {
    keptShapes.insert(number);
    if (controls.count(number) || drawn.count(number) || !seen.insert(number).second) keptShapeNumbers_[number] = next++;
  }
  std::vector<std::u16string> entries[2];
  for (const TKeptSheetObject& object : kept.Objects) {
    std::u16string xml;
    if (object.FormControl) {
      if (!controls.count(object.ShapeId)) continue;
      namedControlShapes_.insert(object.ShapeId);
      xml = object.Xml;
    } else {
      if (!keptShapes.count(object.ShapeId)) continue;
      const auto renumbered = keptShapeNumbers_.find(object.ShapeId);
      xml = renumbered == keptShapeNumbers_.end() ? object.Xml : WithSheetObjectShapeId(object.Xml, renumbered->second);
    }
    std::vector<TKeptRelationship> named;
    for (const std::u16string& id : RelationshipIds(xml, u"r"))
      for (const TKeptRelationship& relationship : kept.ObjectRelationships)
        if (relationship.Id == id) named.push_back(relationship);
    xml = object.FormControl ? KeptControlEntry(sheet, object, named) : KeptShapeEntry(sheet, object, std::move(xml), named);
    std::vector<TKeptRelationship>& relationships = objectRelationships_[object.Control ? 1 : 0];
    for (TKeptRelationship& relationship : named)
      if (std::none_of(relationships.begin(), relationships.end(), [&](const auto& r) { return r.Id == relationship.Id; }))
        relationships.push_back(std::move(relationship));
    entries[object.Control ? 1 : 0].push_back(std::move(xml));
  }
  // The controls of the sheet's drawing that no kept entry names (those of a binary file) follow the
  // kept ones, their ids already the sheet's.
  std::vector<std::u16string> newControls;
  AddNewControlEntries(sheet, relationshipCounter, newControls);
  static constexpr std::string_view kElements[] = {"oleObjects", "controls"};
  for (int32_t kind = 0; kind < 2; ++kind) {
    if (entries[kind].empty() && (kind == 0 || newControls.empty())) continue;
    writer_.WriteStartElement(kElements[kind], false);
    if (!entries[kind].empty())
      WriteKeptXml(entries[kind], objectRelationships_[kind],
                   [&](const TKeptRelationship& relationship) { return SheetRelationshipNumber(relationship, relationshipCounter); },
                   pendingSheetXmlParts_);
    if (kind == 1)
      for (const std::u16string& entry : newControls) writer_.WriteRawXml(entry);
    writer_.WriteEndElement();
  }
}

// A part the sheet's elements already relate under the same type takes their number.
TXlsxRecordWriter::TKeptXmlNumber TXlsxRecordWriter::SheetRelationshipNumber(const TKeptRelationship& relationship,
                                                                             int32_t& relationshipCounter) const {
  for (const auto& [n, relation] : pendingSheetParts_)
    if (relationship.Part != nullptr && relation->Part == relationship.Part && relation->Type == relationship.Type)
      return {n, true};
  return {++relationshipCounter, false};
}

void TXlsxRecordWriter::WriteKeptSheetParts(const TSheet& sheet, std::u16string_view sheetPart) {
  const std::u16string source(sheetPart);
  for (const auto& [number, relation] : pendingSheetParts_) {
    const TKeptPart& part = relation->Element == TKeptSheetElement::Drawing ? TieCompatShapes(sheet, *relation->Part)
                                                                            : *relation->Part;
    keptWriter_->WriteRelated(part, source, relation->Type, number);
  }
  pendingSheetParts_.clear();
  for (const auto& [number, relationship] : pendingSheetXmlParts_)
    keptWriter_->WriteRelated(*relationship->Part, source, relationship->Type, number);
  pendingSheetXmlParts_.clear();
}

// Excel 2010 and later tie a control or embedded object to the hidden shape of the drawing part
// that stands for it by the number of its VML shape, which is that shape's id and its compatExt's
// spid; the VML shapes and the entries naming them are numbered anew at a save (a form control by
// the shape id it took, a kept shape whose number one of them has by a free one), so the kept
// drawing part's shapes follow, and the shapes of controls the sheet no longer has go.
std::function<int64_t(int64_t)> TXlsxRecordWriter::CompatShapeNumber(const TSheet& sheet) const {
  const TKeptSheetParts& kept = sheet.KeptParts;
  std::set<int64_t> keptNumbers;
  for (const std::u16string& shape : kept.VmlShapes)
    for (const int64_t number : VmlShapeNumbers(shape)) keptNumbers.insert(number);
  return [&kept, &renumbered = keptShapeNumbers_, controls = VmlControlShapeIds(sheet),
          keptNumbers = std::move(keptNumbers)](int64_t read) -> int64_t {
    if (const auto control = kept.ControlNumbersAsRead.find(read); control != kept.ControlNumbersAsRead.end())
      return controls.count(control->second) ? control->second : 0;
    if (!keptNumbers.count(read)) return 0;
    const auto number = renumbered.find(read);
    return number != renumbered.end() ? number->second : read;
  };
}

const TKeptPart& TXlsxRecordWriter::TieCompatShapes(const TSheet& sheet, const TKeptPart& drawing) {
  const TBytes& data = drawing.Data;
  if (data.size() >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF))) return drawing;
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  const std::optional<std::u16string> tied = WithCompatShapeNumbers(FromUtf8(bytes), CompatShapeNumber(sheet));
  if (!tied) return drawing;
  // A copy for this save: the part keeps the numbers it was read with for the next one.
  auto copy = std::make_unique<TKeptPart>();
  copy->Name = drawing.Name;
  copy->ContentType = drawing.ContentType;
  const std::string utf8 = ToUtf8(*tied);
  copy->Data.assign(utf8.begin(), utf8.end());
  copy->Relationships = drawing.Relationships;
  rewrittenParts_.push_back(std::move(copy));
  return *rewrittenParts_.back();
}

void TXlsxRecordWriter::WriteKeptXml(const std::vector<std::u16string>& kept,
                                     const std::vector<TKeptRelationship>& relationships,
                                     const std::function<TKeptXmlNumber(const TKeptRelationship&)>& number,
                                     std::vector<std::pair<int64_t, const TKeptRelationship*>>& pending) {
  if (relationships.empty()) {
    writer_.WriteFutureStorage(&kept);
    return;
  }
  std::unordered_map<std::u16string, std::u16string> ids;
  const std::u16string source = writer_.CurrentPartName();
  for (const TKeptRelationship& relationship : relationships) {
    const TKeptXmlNumber n = number(relationship);
    ids.emplace(relationship.Id, writer_.MakeRelationshipId(n.Number));
    if (n.Reused) continue;
    if (relationship.External || relationship.Part == nullptr)
      writer_.AddRelationshipFrom(source, relationship.Target, ids.at(relationship.Id), relationship.Type, true);
    else
      pending.emplace_back(n.Number, &relationship);
  }
  // The root of every part written declares "r" for the relationships namespace.
  for (const std::u16string& xml : kept)
    writer_.WriteRawXml(ReplaceRelationshipIds(xml, u"r", [&](std::u16string_view id) {
      const auto found = ids.find(std::u16string(id));
      return found != ids.end() ? found->second : std::u16string(id);
    }));
}

// After the workbook's other kept parts; a part one of them already relates takes its number.
void TXlsxRecordWriter::WriteWorkbookKeptXml() {
  const TKeptPartStore& kept = Globals().KeptParts;
  int64_t next = OtherWorkbookPartNumber(kept.OtherWorkbookParts.size());
  pendingWorkbookXmlParts_.clear();
  WriteKeptXml(Globals().XlsxFutureStorage, kept.WorkbookXmlRelationships,
               [&](const TKeptRelationship& relationship) -> TKeptXmlNumber {
                 for (size_t j = 0; j < kept.OtherWorkbookParts.size(); ++j)
                   if (relationship.Part != nullptr && kept.OtherWorkbookParts[j].Part == relationship.Part &&
                       kept.OtherWorkbookParts[j].Type == relationship.Type)
                     return {OtherWorkbookPartNumber(j), true};
                 return {next++, false};
               },
               pendingWorkbookXmlParts_);
}

// After the sheet's other relationships; a part the sheet's elements already relate takes theirs.
void TXlsxRecordWriter::WriteSheetKeptXml(const TSheet& sheet, int32_t& relationshipCounter) {
  WriteKeptXml(sheet.XlsxFutureStorage, sheet.KeptParts.XmlRelationships,
               [&](const TKeptRelationship& relationship) { return SheetRelationshipNumber(relationship, relationshipCounter); },
               pendingSheetXmlParts_);
}

// Workbook-level parts of kinds the engine has no place for (cell metadata, rich values, feature
// property bags, ...): numbered after the connections.
int64_t TXlsxRecordWriter::OtherWorkbookPartNumber(size_t index) const {
  return PivotCacheRelationshipNumber(Globals().KeptParts.PivotCaches.size()) + 2 + int64_t(index);
}

// Then the parts the workbook part's kept XML names, numbered after them.
void TXlsxRecordWriter::WriteOtherWorkbookParts() {
  const TKeptPartStore& kept = Globals().KeptParts;
  for (size_t j = 0; j < kept.OtherWorkbookParts.size(); ++j)
    keptWriter_->WriteRelated(*kept.OtherWorkbookParts[j].Part, kWorkbookPart, kept.OtherWorkbookParts[j].Type,
                              OtherWorkbookPartNumber(j));
  for (const auto& [number, relationship] : pendingWorkbookXmlParts_)
    keptWriter_->WriteRelated(*relationship->Part, kWorkbookPart, relationship->Type, number);
  pendingWorkbookXmlParts_.clear();
}

// The package's own kept parts, numbered after the document properties (officeDocument 1, core 2,
// app 3, custom 4).
void TXlsxRecordWriter::WritePackageParts() {
  const TKeptPartStore& kept = Globals().KeptParts;
  for (size_t j = 0; j < kept.PackageParts.size(); ++j)
    keptWriter_->WriteRelated(*kept.PackageParts[j].Part, u"", kept.PackageParts[j].Type, 5 + int64_t(j));
}

}  // namespace Vexilo
