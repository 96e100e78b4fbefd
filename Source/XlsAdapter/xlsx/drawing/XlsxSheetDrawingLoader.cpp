// The drawing part a sheet part names: its pictures, shapes, groups, connectors and chart frames
// become objects of the sheet's drawing layer, placed on the sheet's rows and columns as they stand
// once the sheet's cells and columns are read (the drawing element comes after them). A chart
// frame's object carries a chart space, filled from its chart part once every sheet is known; a
// frame of another graphic (a diagram, a table) carries the graphic's XML with the parts it names.

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "Core/base/Utf.h"
#include "Core/drawing/ClientAnchor.h"
#include "Core/drawing/DrawingRichString.h"
#include "Core/drawing/ObjectProperties.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/drawing/EscherCaches.h"
#include "XlsAdapter/drawing/EscherRecord.h"
#include "XlsAdapter/openxml/OpenXmlErrors.h"
#include "XlsAdapter/openxml/OpenXmlManager.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/sheets/RowColSize.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/GlobalsDrawingWorkbook.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/kept/FutureStorage.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/drawing/DrawingMLNames.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingLoader.h"
#include "XlsAdapter/xlsx/kept/XlsxKeptPartLoader.h"
#include "XlsAdapter/xlsx/XlsxRecordLoader.h"
#include "XlsAdapter/xlsx/drawing/XlsxSheetObjects.h"
#include "XlsAdapter/xlsx/charts/XlsxChartSpace.h"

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

  std::u16string LinkedFile(const std::u16string& relationshipId) override {
    const TRelationship* relationship = package_.GetRelationships(part_).Find(relationshipId);
    if (relationship == nullptr || !relationship->IsExternal || relationship->Target.empty()) return {};
    ++Links;
    return LinkedPictureFile(relationship->Target);
  }

  int32_t Links = 0;  // the blips linked to files outside the package

 private:
  TPackageReader& package_;
  std::u16string part_;
};

// The pictures among the objects (and their groups' members) that are linked to their files: the
// drawing layer keeps their links.
int32_t LinkedPictureCount(const std::vector<IObjectProperties>& objects, int32_t depth = 0) {
  int32_t count = 0;
  for (const IObjectProperties& object : objects) {
    if (!object) continue;
    const IFillStyle& fill = object->GetPictureFill();
    const auto* picture = fill ? fill->As<TBlipFill>() : nullptr;
    if (picture && picture->GetBlip() && !picture->GetBlip()->GetLink().empty()) ++count;
    if (object->Children && depth < 64) count += LinkedPictureCount(*object->Children, depth + 1);
  }
  return count;
}

}  // namespace

std::unique_ptr<IBlipPictureSource> PackagePictures(TPackageReader& package, std::u16string partName) {
  return std::make_unique<TPackagePictures>(package, std::move(partName));
}

namespace {

// What a drawing's graphic frames hold. A chart frame gets an empty chart space of its own, to be
// read from the part its relationship names once every sheet is known (a frame whose relationship
// names no part of the package gets none); another frame's graphic keeps the parts its XML names.
class TDrawingFrames final : public IDrawingChartSource, public IPackageFrameSource {
 public:
  TDrawingFrames(TPackageReader& package, TXlsxKeptPartLoader& kept, std::u16string part)
      : package_(package), kept_(kept), part_(std::move(part)) {}
  std::shared_ptr<TXlsxChartSpace> LoadChart(const std::u16string& relationshipId) override {
    const TRelationship* relationship = package_.GetRelationships(part_).Find(relationshipId);
    if (relationship == nullptr || relationship->IsExternal) return nullptr;
    const std::u16string target = CombinePartUri(part_, relationship->Target);
    if (!package_.PartExists(target)) return nullptr;
    auto space = std::make_shared<TXlsxChartSpace>();
    Parts.emplace_back(space, target);
    return space;
  }
  std::shared_ptr<IPackageChart> ChartOf(const TObjectProperties& properties) override { return properties.ChartSpace; }
  std::shared_ptr<const TKeptGraphicFrame> GraphicOf(const TObjectProperties& properties) override {
    auto found = graphics_.find(&properties);
    return found == graphics_.end() ? nullptr : found->second;
  }
  // The graphics of the frames among the objects (and their groups' members) with the parts their
  // XML names; false when a part one names cannot be kept.
  bool KeepGraphics(const TObjectProperties& properties, int32_t depth) {
    if (!properties.KeptGraphicXml.empty()) {
      auto graphic = std::make_shared<TKeptGraphicFrame>();
      graphic->Xml = properties.KeptGraphicXml;
      if (!kept_.KeepNamedRelationships(part_, RelationshipIds(graphic->Xml, u"r"), graphic->Relationships))
        return false;
      graphics_[&properties] = std::move(graphic);
    }
    if (properties.Children && depth < 64)
      for (const IObjectProperties& child : *properties.Children)
        if (child && !KeepGraphics(*child, depth + 1)) return false;
    return true;
  }

  std::vector<std::pair<std::shared_ptr<TXlsxChartSpace>, std::u16string>> Parts;

 private:
  TPackageReader& package_;
  TXlsxKeptPartLoader& kept_;
  std::u16string part_;
  std::unordered_map<const TObjectProperties*, std::shared_ptr<const TKeptGraphicFrame>> graphics_;
};

// A drawing goes into the drawing layer when each of its anchors holds a shape the layer takes and
// its frames' graphics keep the parts they name; one with an anchor holding something else (ink,
// alternate content), no anchor at all, or a graphic naming a part that is not there is kept as it
// was read, so that nothing of it is lost.
bool FitsDrawingLayer(const std::vector<TXlsxDrawingObject>& objects, TDrawingFrames& frames) {
  if (objects.empty()) return false;
  for (const TXlsxDrawingObject& object : objects)
    if (!object.HasShape || !frames.KeepGraphics(*object.Properties, 0)) return false;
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

TDrawing::TNewObjectContext NewObjectContext(TWorkbookGlobals& globals, TGlobalsDrawingWorkbook& colors,
                                             IFormulaParsingWorkbook* formulas, int32_t sheetNumber,
                                             TDrawingFrames& frames) {
  TDrawing::TNewObjectContext context;
  context.Group = &globals.DrawingGroup;
  context.Workbook = &colors;
  context.Formulas = formulas;
  context.SheetNumber = sheetNumber;
  if (sheetNumber >= 1 && sheetNumber <= globals.SheetCount()) context.SheetName = globals.GetSheetName(sheetNumber - 1);
  context.AsExternalName = true;
  context.Frames = &frames;
  return context;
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
  TDrawingFrames frames(package, *kept_, target);
  int32_t links = 0;
  // Read once: the objects come from the bytes, and so do the hidden shapes below.
  const TBytes bytes = ReadWholePart(package, target);
  ReadingPart(target, [&] {
    TReadOnlyMemoryStream stream(bytes.data(), int64_t(bytes.size()));
    TXmlReader xml(stream);
    TPackagePictures pictures(package, target);
    RowColSize sizes(sheet);
    TXlsxDrawingLoader(xml, &pictures).ReadSheetDrawing(&sizes, false, &frames, objects);
    links = pictures.Links;
  });
  // The hidden shapes Excel 2010 and later write for controls are no objects of the layer: a part
  // of them alone is written anew with them, so that objects added later join them.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::vector<std::u16string> compatShapes;
  if (text.find("compatExt") != std::string_view::npos) compatShapes = CompatShapeElements(FromUtf8(text));
  if (!(objects.empty() && !compatShapes.empty()) && !FitsDrawingLayer(objects, frames)) {
    kept_->KeepSheetElement(sheet.KeptParts, sheetPart, TKeptSheetElement::Drawing, id);
    reader_.SkipElement();
    return;
  }
  TGlobalsDrawingWorkbook colors(globals_);
  const TDrawing::TNewObjectContext context = NewObjectContext(globals_, colors, file_, sheetIndex, frames);
  for (auto& [space, part] : frames.Parts) sheetCharts_.push_back(TSheetChart{space, part, sheetIndex - 1});
  // Links the drawing layer does not keep: those of other fills than a picture's.
  std::vector<IObjectProperties> top;
  for (const TXlsxDrawingObject& object : objects) top.push_back(object.Properties);
  sheet.KeptParts.PictureLinks += std::max(0, links - LinkedPictureCount(top));
  // The hidden shapes of controls and objects the reader passed over stay with the sheet.
  sheet.KeptParts.CompatShapes = std::move(compatShapes);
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

bool TXlsxRecordLoader::LoadChartUserShapes(TXlsxChartSpace& space, const std::u16string& chartPart,
                                            int32_t sheetIndex) {
  TPackageReader& package = *reader_.Package();
  const TRelationship* relationship = package.GetRelationships(chartPart).Find(space.UserShapesId);
  if (relationship == nullptr || relationship->IsExternal || sheetIndex < 0 || sheetIndex >= workbook_.SheetCount())
    return false;
  const std::u16string target = CombinePartUri(chartPart, relationship->Target);
  if (!package.PartExists(target)) return false;
  std::vector<TXlsxUserShape> shapes;
  TDrawingFrames frames(package, *kept_, target);
  ReadingPart(target, [&] {
    std::unique_ptr<TPackagePartReader> part = package.OpenPart(target);
    TXmlReader xml(part->Stream());
    TPackagePictures pictures(package, target);
    TXlsxDrawingLoader(xml, &pictures).ReadChartUserShapes(shapes);
  });
  // The shapes are records of the drawing that shows the chart (the chart's frame is in it),
  // outside its tree of objects.
  TDrawing& drawing = workbook_.Sheets[sheetIndex]->Drawing;
  const TEscherContainerRecord* patriarch = drawing.Root() ? drawing.Cache().Patriarch : nullptr;
  if (patriarch == nullptr) return false;
  for (const TXlsxUserShape& shape : shapes)
    if (!shape.Object.HasShape || !frames.KeepGraphics(*shape.Object.Properties, 0)) return false;
  TGlobalsDrawingWorkbook colors(globals_);
  const TDrawing::TNewObjectContext context = NewObjectContext(globals_, colors, file_, sheetIndex + 1, frames);
  auto list = std::make_unique<TChartShapePropsList>();
  for (const TXlsxUserShape& shape : shapes) {
    ResolveHyperlinks(*shape.Object.Properties, package, target, 0);
    auto props = std::make_unique<TChartShapeProps>(patriarch->DwgGroupCache, &drawing.Cache());
    static_cast<TChartShapeAnchor&>(*props) = shape.Anchor;
    drawing.AddObject(context, *shape.Object.Properties, props->Shape.get());
    list->push_back(std::move(props));
  }
  space.UserShapes = std::move(list);
  space.UserShapesId.clear();
  return true;
}

}  // namespace Vexilo
