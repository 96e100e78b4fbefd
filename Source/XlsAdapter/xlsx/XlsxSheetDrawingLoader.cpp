// The drawing part a sheet part names: its pictures, shapes, groups and connectors become objects of
// the sheet's drawing layer, placed on the sheet's rows and columns as they stand once the sheet's
// cells and columns are read (the drawing element comes after them). A drawing that holds graphic
// frames (charts, diagrams, tables) stays kept whole with the parts it relates to: the drawing
// layer has no place for a frame yet.

#include <memory>

#include "Core/drawing/ClientAnchor.h"
#include "Core/drawing/DrawingRichString.h"
#include "Core/drawing/ObjectProperties.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/openxml/OpenXmlManager.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/sheets/RowColSize.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/GlobalsDrawingWorkbook.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/FutureStorage.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/XlsxDrawingLoader.h"
#include "XlsAdapter/xlsx/XlsxKeptParts.h"
#include "XlsAdapter/xlsx/XlsxRecordLoader.h"

namespace Vexilo {

namespace {

// The pictures a drawing part's blips name, read from the parts its relationships point at.
class TPackagePictures final : public IBlipPictureSource {
 public:
  TPackagePictures(TPackageReader& package, std::u16string part) : package_(package), part_(std::move(part)) {}
  bool ReadPicture(const std::u16string& relationshipId, std::vector<uint8_t>& data, std::u16string& name,
                   std::u16string& contentType) override {
    const TRelationship* relationship = package_.GetRelationships(part_).Find(relationshipId);
    if (relationship == nullptr || relationship->IsExternal) return false;
    const std::u16string target = CombinePartUri(part_, relationship->Target);
    if (!package_.PartExists(target)) return false;
    data = ReadWholePart(package_, target, &contentType);
    name = target;
    return true;
  }

 private:
  TPackageReader& package_;
  std::u16string part_;
};

}  // namespace

std::unique_ptr<IBlipPictureSource> PackagePictures(TPackageReader& package, std::u16string partName) {
  return std::make_unique<TPackagePictures>(package, std::move(partName));
}

namespace {

// A drawing goes into the drawing layer when each of its anchors holds a shape the layer takes;
// one with a graphic frame, an anchor holding something else (ink, alternate content) or no anchor
// at all is kept as it was read, so that nothing of it is lost.
bool FitsDrawingLayer(const std::vector<TXlsxDrawingObject>& objects) {
  if (objects.empty()) return false;
  for (const TXlsxDrawingObject& object : objects)
    if (!object.HasShape || !object.KeptFrameXml.empty()) return false;
  return true;
}

// A shape's hyperlink names its target by a relationship of the drawing part: the target goes with
// the link, for the part it is written into.
void ResolveHyperlink(TDrawingHyperlink& link, TPackageReader& package, const std::u16string& part) {
  if (link.IsEmpty()) return;
  const std::vector<std::u16string> ids = RelationshipIds(link.Xml, u"r");
  if (ids.empty()) return;
  const TRelationship* relationship = package.GetRelationships(part).Find(ids.front());
  if (relationship == nullptr) {
    link.Clear();
    return;
  }
  link.External = relationship->IsExternal;
  link.Target = relationship->IsExternal ? relationship->Target : CombinePartUri(part, relationship->Target);
}

void ResolveHyperlinks(TObjectProperties& properties, TPackageReader& package, const std::u16string& part,
                       int32_t depth) {
  ResolveHyperlink(properties.ClickHyperlink, package, part);
  ResolveHyperlink(properties.HoverHyperlink, package, part);
  if (properties.Children && depth < 64)
    for (const IObjectProperties& child : *properties.Children)
      if (child) ResolveHyperlinks(*child, package, part, depth + 1);
}

}  // namespace

void TXlsxRecordLoader::LoadSheetDrawing(TSheet& sheet, int32_t sheetIndex) {
  const std::u16string sheetPart = reader_.CurrentPart() ? reader_.CurrentPart()->PartName() : u"";
  const std::u16string id = reader_.GetRelIdAttribute(u"id");
  TPackageReader& package = *reader_.Package();
  const TRelationship* relationship = sheetPart.empty() ? nullptr : package.GetRelationships(sheetPart).Find(id);
  const std::u16string target =
      relationship && !relationship->IsExternal ? CombinePartUri(sheetPart, relationship->Target) : u"";
  if (target.empty() || !package.PartExists(target)) {
    reader_.SkipElement();
    return;
  }
  std::vector<TXlsxDrawingObject> objects;
  {
    std::unique_ptr<TPackagePartReader> part = package.OpenPart(target);
    TXmlReader xml(part->Stream());
    TPackagePictures pictures(package, target);
    RowColSize sizes(sheet);
    TXlsxDrawingLoader(xml, &pictures).ReadSheetDrawing(&sizes, false, nullptr, objects);
  }
  if (!FitsDrawingLayer(objects)) {
    kept_->KeepSheetElement(sheet.KeptParts, sheetPart, TKeptSheetElement::Drawing, id);
    reader_.SkipElement();
    return;
  }
  TDrawing::TNewObjectContext context;
  context.Group = &globals_.DrawingGroup;
  TGlobalsDrawingWorkbook colors(globals_);
  context.Workbook = &colors;
  context.Formulas = file_;
  context.SheetNumber = sheetIndex;
  if (sheetIndex >= 1 && sheetIndex <= globals_.SheetCount()) context.SheetName = globals_.GetSheetName(sheetIndex - 1);
  context.AsExternalName = true;
  for (const TXlsxDrawingObject& object : objects) {
    TObjectProperties& properties = *object.Properties;
    ResolveHyperlinks(properties, package, target, 0);
    // The reader gives the anchor as the binary records count (from 0); new objects take it as
    // the workbook interface does (from 1).
    if (properties.GetAnchor().HasValue()) properties.SetAnchor(properties.GetAnchor().ShiftDown());
    sheet.Drawing.AddObject(context, properties);
  }
  reader_.SkipElement();
}

}  // namespace Vexilo
