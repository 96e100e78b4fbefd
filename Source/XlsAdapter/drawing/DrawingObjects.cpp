// New objects on a sheet's drawing: pictures, shapes and groups described by object properties
// (as the Open XML reader and the workbook interface hand them over), the arrows of an auto filter
// and form controls. Every object gets a shape record with a new shape id, a property table that
// starts from its kind's defaults, an anchor and, but for header pictures, an OBJ record with the
// next object id.
#include <algorithm>
#include <cmath>
#include <utility>

#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/drawing/ClientAnchor.h"
#include "Core/drawing/ComboBoxProperties.h"
#include "Core/drawing/ImageProperties.h"
#include "Core/drawing/ObjectProperties.h"
#include "Core/drawing/ShapeProperties.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/graphics/PictureData.h"
#include "Core/streams/Stream.h"
#include "XlsAdapter/drawing/ClientData.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/drawing/EscherHeaderAnchorRecord.h"
#include "XlsAdapter/drawing/EscherImageAnchorRecord.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"
#include "XlsAdapter/drawing/EscherShapeRecords.h"
#include "XlsAdapter/drawing/FreeformPath.h"
#include "XlsAdapter/drawing/MsObj.h"
#include "XlsAdapter/drawing/TXO.h"

namespace Vexilo {

namespace {

constexpr int32_t kPictureFrameShape = 75, kHostControlShape = 201;
// Fill fallbacks: the system colours a system colour without an index of its own is written as.
constexpr TSystemColor kShapeFillFallback = 21, kControlFillFallback = 28, kLineFallback = 0;
constexpr int32_t kMaxGroupDepth = kMaxEscherGroupDepth;

// The picture a removed or missing picture shows: a 1x1 24-bit bitmap (information header only) of
// one white pixel.
std::vector<uint8_t> EmptyPicture() {
  // 40 header bytes and one pixel row. A row of 1 pixel at 24 bits takes 3 bytes and is padded to
  // 4, which gives the image size 4 at offset 20 and the total of 44; byte 43 is the padding and
  // stays 0.
  std::vector<uint8_t> bytes(44, 0);
  PutUInt32At(bytes, 0, 40);
  PutUInt32At(bytes, 4, 1);
  PutUInt32At(bytes, 8, 1);
  PutUInt16At(bytes, 12, 1);
  PutUInt16At(bytes, 14, 24);
  PutUInt32At(bytes, 20, 4);
  bytes[40] = bytes[41] = bytes[42] = 0xFF;
  return bytes;
}

// Picture bytes made ready for the store: no bytes stand for the white bitmap, kinds the store
// cannot hold become PNG. The bytes to store: the caller's own when they need no change (a large
// picture is not copied on its way to the store), else those made in `made`.
std::span<const uint8_t> PreparePicture(std::span<const uint8_t> data, TXlsImgType& type, std::vector<uint8_t>& made) {
  // The result points either into `data` or into `made`, so both must stay alive and unchanged as
  // long as the span is used. `type` is in and out: it may name another kind afterwards, and the
  // store must be given that one.
  if (data.empty()) {
    made = EmptyPicture();
    type = TXlsImgType::Bmp;
  } else if (ImageNeedsPreparing(data, type, true)) {
    made.assign(data.begin(), data.end());
  } else {
    return data;
  }
  PrepareImageData(made, type, true);
  return made;
}

// The picture fill that holds the object's picture, when it holds bytes or links to its file.
const TBlipFill* PictureOf(const TBaseImageProperties& properties) {
  // A picture known only by its link counts too. AddObject then passes its empty data on to
  // AddImage, and the white bitmap is stored for it.
  const IFillStyle& fill = properties.GetPictureFill();
  const auto* blip = fill ? fill->As<TBlipFill>() : nullptr;
  return blip && blip->GetBlip() && (!blip->GetBlip()->GetData().empty() || !blip->GetBlip()->GetLink().empty())
             ? blip
             : nullptr;
}

int32_t RoundToInt(double value) { return int32_t(std::nearbyint(value)); }

// A relative crop rectangle as the four crop properties (1/65536 of the picture each).
TCropArea CropAreaFromRelativeRect(const TOptionalRelativeRect& rect) {
  // InitCropArea takes top, bottom, left, right, not the left, top, right, bottom order of the
  // anchors. A Left of 0.25 becomes 0.25 * 65536 = 16384; no rectangle means no crop.
  if (!rect.HasValue()) return ClearCropAreaZero();
  const TDrawingRelativeRect& r = rect.Value;
  return InitCropArea(RoundToInt(r.Top * 65536), RoundToInt(r.Bottom * 65536), RoundToInt(r.Left * 65536),
                      RoundToInt(r.Right * 65536));
}

bool IsGroup(const TObjectProperties& properties) {
  const IShapeProperties& shape = properties.GetShapeProperties();
  return shape && shape->GetObjectType() == 0;
}

// A chart of which only the DrawingML chart space is known: no chart records are made from it.
bool IsDrawingMLChart(const TObjectProperties& properties) {
  // A chart that also brings a picture is excluded, since AddObject tests for a picture first and
  // adds that in the chart's place.
  return !IsGroup(properties) && properties.ChartSpace && !PictureOf(properties);
}

// Whether a group has members that are added (a chart of DrawingML alone is not, unless charts are
// added as graphic frames).
bool HasChildren(const TObjectProperties& properties, bool framesAdded = false) {
  if (!properties.Children) return false;
  // Null entries do not count. With `framesAdded` one chart is enough to keep the group; without
  // it a group of nothing but such charts counts as empty.
  return std::any_of(properties.Children->begin(), properties.Children->end(), [framesAdded](const IObjectProperties& child) {
    return child && (framesAdded || !IsDrawingMLChart(*child));
  });
}

// Refuses, before anything is added, groups nested deeper than a record tree holds.
void CheckGroupDepth(const TObjectProperties& top) {
  // A list of pending objects replaces recursion, so deep nesting does not use up the call stack
  // before it is refused. The top object has depth 1; a group with members at depth kMaxGroupDepth
  // still passes, and one at kMaxGroupDepth + 1 raises.
  std::vector<std::pair<const TObjectProperties*, int32_t>> pending{{&top, 1}};
  while (!pending.empty()) {
    // Copied out, not bound by reference: pop_back and the later emplace_back would leave a
    // reference dangling.
    const auto [properties, depth] = pending.back();
    pending.pop_back();
    if (!IsGroup(*properties) || !HasChildren(*properties)) continue;
    if (depth > kMaxGroupDepth) RaiseXlsError(XlsErr::EscherLoadError);
    for (const IObjectProperties& child : *properties->Children)
      if (child) pending.emplace_back(child.get(), depth + 1);
  }
}

// The text rotation of the object's text as the text-flow option (136) has it.
int32_t TextFlowOfRotation(int32_t rotation) {
  switch (rotation) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 5;
    default: return 0;
  }
}

// The name of a header or footer picture tells its place: "LH", "CH", "RH", "LF", "CF", "RF" for
// the sections 0-5, followed by "FIRST" for the first page's or "EVEN" for the even pages' picture.
std::u16string HeaderFooterSectionName(int32_t section) {
  static const char16_t* const names[] = {u"LH", u"CH", u"RH", u"LF", u"CF", u"RF"};
  return section >= 0 && section < 6 ? names[section] : u"";
}

// Section 0 with page kind 1 gives "LHFIRST", section 4 with page kind 2 gives "CFEVEN", and any
// other page kind gives the bare section name. A section outside 0-5 adds nothing, so only the
// suffix, if any, is left.
std::u16string HeaderFooterImageName(int32_t pageKind, int32_t section) {
  const std::u16string name = HeaderFooterSectionName(section);
  if (pageKind == 1) return name + u"FIRST";
  if (pageKind == 2) return name + u"EVEN";
  return name;
}

}  // namespace

// What the add methods gather for AddNewShape. Table must be set. Anchor and Header are borrowed
// pointers, so what they point to has to live until AddNewShape returns; Table and Obj are owned
// and are taken out by that call.
struct TDrawing::TNewShape {
  int32_t ShapeType = 0;
  bool IsGroup = false;
  std::unique_ptr<TEscherOPTRecord> Table;
  std::unique_ptr<TMsObj> Obj;              // none for header pictures
  const TClientAnchor* Anchor = nullptr;    // on the sheet
  const THeaderOrFooterAnchor* Header = nullptr;
  TDrawingPoint Position;                   // inside a group
  TUISize Size;
};

// Makes the drawing first if the sheet has none, so callers run this before they read the
// Patriarch or build a table from the container's caches. The new container knows its owner but is
// not yet among its children; AddNewShape puts it there.
std::unique_ptr<TEscherSpContainerRecord> TDrawing::NewShapeContainer(TDrawingGroup* group,
                                                                      TEscherContainerRecord* parent) {
  if (!root_ || !cache_->Patriarch) CreateEmptyDrawing(group);
  TEscherContainerRecord* owner = parent ? parent : cache_->Patriarch;
  return std::make_unique<TEscherSpContainerRecord>(TEscherRecordHeader::Init(0xF, 0xF004, 0), owner, cache_.get(),
                                                    owner->DwgGroupCache);
}

// Fills the container in the order shape record, property table, anchor, OBJ, and only then hangs
// it into its owner. For a group, `target` is the group's own container, and the container passed
// in becomes its first child. The returned table belongs to the tree.
TEscherOPTRecord* TDrawing::AddNewShape(const TNewShape& shape, std::unique_ptr<TEscherContainerRecord> container,
                                        TEscherContainerRecord* target) {
  TEscherContainerRecord* owner = target ? target : cache_->Patriarch;
  // A group's own shape stands where its group container does.
  const TEscherContainerRecord* place = shape.IsGroup ? owner->Parent : owner;
  // A group directly on the sheet has the Patriarch as its container's parent, so it counts as on
  // the sheet and can take a sheet anchor. A group or shape inside another group gets the child
  // flag and a child anchor.
  const bool onSheet = place == cache_->Patriarch;
  uint32_t flags = kShapeHaveAnchor;
  if (shape.ShapeType != 0) flags |= kShapeHaveShapeType;
  if (!onSheet) flags |= kShapeChild;
  if (shape.IsGroup) flags |= kShapeGroup;
  AddShapeRecord(*container, shape.ShapeType, flags);
  TEscherDwgGroupCache* groupCache = container->DwgGroupCache;
  // The table is taken out of `shape` although that comes in as const, so a TNewShape serves one
  // call only. The bare pointer stays valid after the container moves into the tree, which is why
  // callers can go on changing the table.
  TEscherOPTRecord* table = const_cast<TNewShape&>(shape).Table.release();
  table->Parent = container.get();
  container->Children.Add(std::unique_ptr<TEscherRecord>(table));
  if (shape.Header) {
    container->Children.Add(TEscherHeaderAnchorRecord::CreateFromExtent(*shape.Header, container.get(), cache_.get(), groupCache));
  } else if (shape.Anchor && shape.Anchor->HasValue() && onSheet) {
    // Only a top-level shape with a filled anchor gets a sheet anchor. A group member's own sheet
    // anchor is passed over, and its Position and Size are used below.
    container->Children.Add(TEscherImageAnchorRecord::CreateFromAnchor(*shape.Anchor, container.get(), cache_.get(), groupCache));
  } else {
    auto anchor = std::make_unique<TEscherChildAnchorRecord>(TEscherRecordHeader::Init(0, 0xF00F, 16), container.get(),
                                                             cache_.get(), groupCache);
    // Left, top, right and bottom as 32-bit integers in the group's coordinate space. Left 100
    // with a width of 50.4 gives right 100 + 50 = 150. The cast to uint32_t keeps a negative
    // coordinate as its two's complement bits: -1 is stored as 0xFFFFFFFF.
    const int64_t left = shape.Position.X.Emu, top = shape.Position.Y.Emu;
    TBytes body(16);
    PutUInt32At(body, 0, uint32_t(left));
    PutUInt32At(body, 4, uint32_t(top));
    PutUInt32At(body, 8, uint32_t(left + std::llround(shape.Size.Width)));
    PutUInt32At(body, 12, uint32_t(top + std::llround(shape.Size.Height)));
    anchor->SetData(std::move(body));
    container->Children.Add(std::move(anchor));
  }
  if (shape.Obj) {
    auto client = std::make_unique<TEscherClientDataRecord>(TEscherRecordHeader::Init(0, 0xF011, 0), container.get(),
                                                            cache_.get(), groupCache);
    // Ownership moves but the object stays at its address, so the `obj` pointer a caller took
    // before this call can still be used for the macro and control settings.
    client->AssignClientData(std::move(const_cast<TNewShape&>(shape).Obj));
    container->Children.Add(std::move(client));
  }
  cache_->OptByNameCache->AddById(table);
  owner->Children.Add(std::move(container));
  return table;
}

namespace {

// The macro text of the properties as the OBJ's macro formula.
void SetMacroFromProperties(const TDrawing::TNewObjectContext& context, const TBaseImageProperties& properties,
                            TMsObj* obj) {
  // Header pictures arrive with a null OBJ. They, objects without macro text and calls whose
  // context has no Formulas are left as they are.
  if (!obj || !obj->Record() || properties.GetMacro().empty() || !context.Formulas) return;
  // In external-name mode the parser gets the text as a formula, so "Macro1" is passed on as
  // "=Macro1". Otherwise the text goes in unchanged.
  const std::u16string text = context.AsExternalName ? u"=" + properties.GetMacro() : properties.GetMacro();
  TFormulaConvertTextToInternal parser(context.Formulas, context.SheetNumber, text);
  if (context.AsExternalName) parser.SetExternalNameMode();
  parser.Parse();
  std::unique_ptr<TParsedTokenList> tokens = parser.GetParsedTokens();
  if (tokens) obj->Record()->SetFormula(kFtMacro, std::move(*tokens));
}

// The flips of the shape record and every numeric shape option of the shape properties.
void ApplyShapeOptions(const TShapeProperties* shape, TEscherOPTRecord& table) {
  if (!shape) return;
  if (TEscherSpRecord* sp = table.ShapeContainer() ? table.ShapeContainer()->SP : nullptr) {
    // Both flip bits are cleared first, so an earlier flip does not survive: flags 0xA40 with only
    // a vertical flip asked for become 0xA00 and then 0xA80.
    uint32_t flags = sp->GetFlags() & ~0xC0u;
    if (shape->GetFlipH()) flags |= 0x40;
    if (shape->GetFlipV()) flags |= 0x80;
    sp->SetFlags(flags);
  }
  const IShapeOptionList& options = shape->GetShapeOptions();
  if (!options) return;
  for (const int32_t option : options->GetOptions()) {
    const TShapeOptionValue value = options->GetOptionValue(option);
    // Options with non-numeric values are passed over. The numbers replace the defaults the table
    // started with, and ApplyObjectProperties runs later and may replace them in turn.
    if (value.IsNumber()) table.SetIntProperty(option, int32_t(value.GetNumber()));
  }
}

// Name, alternative text, flags, fill and line, the kept DrawingML and the visibility of the
// properties go into the table.
void ApplyObjectProperties(const TDrawing::TNewObjectContext& context, const TBaseImageProperties& properties,
                           TEscherOPTRecord& table, TSystemColor fillFallback, TSystemColor lineFallback) {
  const auto* image = dynamic_cast<const TImageProperties*>(&properties);
  if (image && !image->GetShapeName().empty()) table.SetShapeName(image->GetShapeName());
  if (image && !image->GetAltText().empty()) table.SetStringProperty(0x381, image->GetAltText());
  // 10800 is the block arrows' default adjust value: not written.
  constexpr int32_t kAdjustValue = 327;
  static const int32_t blockArrows[] = {13, 66, 67, 68, 69, 70, 76, 89, 90, 91, 93, 94};
  const bool blockArrow =
      std::find(std::begin(blockArrows), std::end(blockArrows), table.GetShapeType()) != std::end(blockArrows);
  // The second argument stands for a missing value, so only an adjust value other than 10800, say
  // 5400, is left in the table.
  if (blockArrow && table.GetIntProperty(kAdjustValue, 10800) == 10800) table.DeleteProperty(kAdjustValue);
  const auto* object = dynamic_cast<const TObjectProperties*>(&properties);
  if (!object) return;
  // The boolean options keep a value bit in the low word and the bit that says it is set 16 places
  // higher: 0x20002 is 0x2 with 0x20000, and 0x800080 is 0x80 with 0x800000. Both are written only
  // when true; otherwise the defaults stand.
  if (object->AutoSize) table.SetBoolBits(0xBF, 0x20002, true, false);
  if (object->GetLockAspectRatio()) table.SetBoolBits(0x7F, 0x800080, true, false);
  if (object->TextProperties) {
    const int32_t flow = TextFlowOfRotation(object->TextProperties->TextRotation);
    if (flow != 0) table.SetIntProperty(0x88, table.GetIntProperty(0x88, 0) | flow);
  }
  // SetFill and SetLine need the workbook, so a context without one, as for header pictures,
  // leaves fill and line as the table has them.
  if (context.Workbook) {
    table.SetFill(context.Workbook, object->Fill, fillFallback);
    table.SetLine(context.Workbook, object->Line, lineFallback);
  }
  // A shape of a drawing part without an outline has none; a table silent about its line would
  // draw it with the default black one.
  constexpr int32_t kLineBooleans = 0x1FF, kLineOnBit = 3;
  // Line booleans already in the table, for instance from the shape options, win over this.
  // ApplyShapeOptions must therefore have run before, or they would not be found here.
  if (!object->Line && object->GetShapeProperties() && !table.Values().contains(kLineBooleans))
    table.SetBoolFlag(false, kLineBooleans, kLineOnBit);
  if (const IShapeProperties& shape = object->GetShapeProperties()) {
    table.Kept.Geometry = shape->GetShapeGeom();
    table.Kept.ShapeFont = shape->GetShapeFont();
  }
  table.Kept.Effects = object->Effects;
  table.Kept.EffectReference = object->EffectReference;
  table.Kept.ClickHyperlink = object->ClickHyperlink;
  table.Kept.HoverHyperlink = object->HoverHyperlink;
  if (object->BodyProperties) table.SetBodyPr(object->BodyProperties);
  table.Kept.Text = object->Text;
  table.Kept.ListStyleXml = object->ListStyleXml;
  table.SetVisible(!object->Hidden);
}

}  // namespace

void TDrawing::ApplyCommentProperties(TEscherOPTRecord& table, const TObjectProperties& properties,
                                      IDrawingWorkbook* workbook) {
  TNewObjectContext context;
  context.Workbook = workbook;
  // The shape already exists, so only its table and flip flags change. The options go first
  // because ApplyObjectProperties looks for line booleans among them. The context holds just the
  // workbook, and no macro is read here.
  ApplyShapeOptions(properties.GetShapeProperties().get(), table);
  ApplyObjectProperties(context, properties, table, kShapeFillFallback, kLineFallback);
}

// ---- pictures ---------------------------------------------------------------------------------------

int32_t TDrawing::AddImage(const TNewObjectContext& context, std::span<const uint8_t> data, TXlsImgType type,
                           const TBaseImageProperties* properties, std::u16string_view shapeName,
                           TEscherContainerRecord* parentGroup) {
  std::vector<uint8_t> made;
  const std::span<const uint8_t> picture = PreparePicture(data, type, made);
  std::unique_ptr<TEscherSpContainerRecord> container = NewShapeContainer(context.Group, parentGroup);
  TNewShape shape;
  shape.ShapeType = kPictureFrameShape;
  shape.Table = TEscherOPTRecord::CreateImageOPT(container->DwgGroupCache, cache_.get(), container.get(), picture,
                                                 type, properties, shapeName);
  const auto* header = dynamic_cast<const THeaderOrFooterImageProperties*>(properties);
  // Declared out here because shape.Header keeps its address until AddNewShape has read it.
  THeaderOrFooterAnchor extent;
  const auto* image = dynamic_cast<const TImageProperties*>(properties);
  // A picture on a header drawing gets the header anchor even when its properties are of another
  // kind or null; the extent then keeps its default. No OBJ is made for it, and so `obj` below is
  // null.
  if (header || IsHeaderImage()) {
    if (header) extent = header->GetAnchor();
    shape.Header = &extent;
  } else {
    shape.Anchor = image ? &image->GetAnchor() : nullptr;
    shape.Obj = TMsObj::Create(TObjTemplate::Picture, cache_->MaxObjId, properties);
  }
  if (const auto* object = dynamic_cast<const TObjectProperties*>(properties)) {
    shape.Position = object->Position;
    shape.Size = object->Size;
  }
  TMsObj* obj = shape.Obj.get();
  TEscherOPTRecord* table = AddNewShape(shape, std::move(container), parentGroup);
  if (image) {
    ApplyShapeOptions(image->GetShapeProperties().get(), *table);
    SetMacroFromProperties(context, *image, obj);
  }
  if (properties) ApplyObjectProperties(context, *properties, *table, kShapeFillFallback, kLineFallback);
  // The index is that of the last object, as the shape was just appended to the drawing. For a
  // picture put into a group the result is -1.
  return parentGroup ? -1 : ObjectCount() - 1;
}

namespace {

// The table shows the picture instead (no data: the white 1x1 bitmap), made ready for the store.
void ReplacePicture(TEscherOPTRecord& table, std::span<const uint8_t> data, TXlsImgType type) {
  std::vector<uint8_t> made;
  const std::span<const uint8_t> picture = PreparePicture(data, type, made);
  table.ReplaceImage(picture, type);
}

}  // namespace

// ---- objects from properties ------------------------------------------------------------------------

int32_t TDrawing::AddObject(const TNewObjectContext& context, const TObjectProperties& top,
                            TEscherContainerRecord* parentGroup) {
  // The depth is tested before the first shape is made, so a refused object leaves the drawing as
  // it was. Each object then takes the first route that fits: group, picture, chart frame, graphic
  // frame, chart left out, plain shape. A chart with a picture is therefore added as a picture
  // even when frames are allowed.
  CheckGroupDepth(top);
  const int32_t before = ObjectCount();
  int32_t chartsLeftOut = 0;
  // Groups are walked with a list of what is still to add, children in their order.
  std::vector<std::pair<const TObjectProperties*, TEscherContainerRecord*>> pending{{&top, parentGroup}};
  while (!pending.empty()) {
    const auto [properties, parent] = pending.back();
    pending.pop_back();
    if (IsGroup(*properties)) {
      // A group with nothing to add gets no container. Its direct charts are counted here because
      // its children are not put on the list.
      if (!HasChildren(*properties, context.Frames != nullptr)) {
        // Its charts are left out all the same.
        if (properties->Children && !context.Frames)
          for (const IObjectProperties& child : *properties->Children)
            if (child && IsDrawingMLChart(*child)) ++chartsLeftOut;
        continue;
      }
      TEscherContainerRecord* group = AddGroupFromProperties(context, *properties, parent);
      const auto& children = *properties->Children;
      // The list is taken from its end, so children go on it backwards: A, B, C are pushed as C,
      // B, A, and A with all its members is added before B. This keeps the drawing order.
      for (size_t i = children.size(); i-- > 0;)
        if (children[i]) pending.emplace_back(children[i].get(), group);
    } else if (const TBlipFill* picture = PictureOf(*properties)) {
      // The picture's name, crop and kind come with its bytes.
      IBaseImageProperties copy = properties->Clone();
      // The file name and crop are set on a clone, so the caller's properties stay as they are.
      // The clone is passed on by address and lives to the end of this branch, past AddImage.
      auto& image = static_cast<TObjectProperties&>(*copy);
      const IBlip& blip = picture->GetBlip();
      if (!blip->GetName().empty()) image.SetFileName(blip->GetName());
      image.SetCropArea(CropAreaFromRelativeRect(picture->GetSourceRect()));
      AddImage(context, blip->GetData(), ImageTypeOfPart(blip->GetContentType(), blip->GetName()), &image,
               properties->GetShapeName(), parent);
    } else if (context.Frames && properties->ChartSpace) {
      if (std::shared_ptr<IPackageChart> chart = context.Frames->ChartOf(*properties))
        AddFrameFromProperties(context, *properties, std::move(chart), nullptr, parent);
    } else if (context.Frames && !properties->KeptGraphicXml.empty()) {
      if (auto graphic = context.Frames->GraphicOf(*properties))
        AddFrameFromProperties(context, *properties, nullptr, std::move(graphic), parent);
    } else if (IsDrawingMLChart(*properties)) {
      ++chartsLeftOut;
    } else {
      AddShapeFromProperties(context, *properties, parent);
    }
  }
  if (chartsLeftOut > 0)
    ReportAndFree(std::make_unique<TChartsLeftOut>(
        u"Charts described only as DrawingML have no chart records a binary file could hold: they were left out.",
        context.SheetName, chartsLeftOut));
  // With 3 objects before the call, the new one has index 3. A result of -1 means that it went
  // into a group or that nothing was added.
  return !parentGroup && ObjectCount() > before ? before : -1;
}

void TDrawing::AddShapeFromProperties(const TNewObjectContext& context, const TObjectProperties& properties,
                                      TEscherContainerRecord* parentGroup) {
  // Without shape properties there is no shape type to write, so nothing is added, and AddObject
  // returns -1 for such a top object.
  const IShapeProperties& shapeProperties = properties.GetShapeProperties();
  if (!shapeProperties) return;
  std::unique_ptr<TEscherSpContainerRecord> container = NewShapeContainer(context.Group, parentGroup);
  TNewShape shape;
  shape.ShapeType = shapeProperties->GetShapeType();
  shape.Table = TEscherOPTRecord::CreateDefault(TDefaultOPTKind::Shape, container->DwgGroupCache, cache_.get(),
                                                container.get());
  shape.Anchor = &properties.GetAnchor();
  shape.Obj = TMsObj::Create(TObjTemplate::Shape, cache_->MaxObjId, &properties, true);
  shape.Position = properties.Position;
  shape.Size = properties.Size;
  TMsObj* obj = shape.Obj.get();
  TEscherOPTRecord* table = AddNewShape(shape, std::move(container), parentGroup);
  ApplyShapeOptions(shapeProperties.get(), *table);
  if (!properties.Text.IsEmpty() && table->Parent)
    SetObjectTextFromProperties({context.Workbook, context.Fonts}, *table->Parent, properties.Text,
                                shapeProperties->GetShapeFont().get(), properties.TextProperties.get());
  SetMacroFromProperties(context, properties, obj);
  ApplyObjectProperties(context, properties, *table, kShapeFillFallback, kLineFallback);
  // A custom geometry's paths become the freeform's vertices; one they cannot hold (an arc, a point
  // given by a formula) is reported at a binary save.
  const IShapeGeom& geometry = shapeProperties->GetShapeGeom();
  // Shape type 0 with an unnamed geometry is a custom one. A geometry with a name, or a shape with
  // a type of its own, gets no vertices here.
  if (shapeProperties->GetShapeType() == 0 && geometry && geometry->GetName().empty())
    SetFreeformPath(*table, *geometry);
}

// A graphic frame: for a chart, the host shape chart objects have, with the chart's default look;
// for another graphic a rectangle; with the frame's name, flags and macro. The object carries the
// chart part or the graphic.
void TDrawing::AddFrameFromProperties(const TNewObjectContext& context, const TObjectProperties& properties,
                                      std::shared_ptr<IPackageChart> chart,
                                      std::shared_ptr<const TKeptGraphicFrame> graphic,
                                      TEscherContainerRecord* parentGroup) {
  // AddObject sets exactly one of `chart` and `graphic`, and `chart` alone decides the shape type,
  // the default table and the OBJ template.
  std::unique_ptr<TEscherSpContainerRecord> container = NewShapeContainer(context.Group, parentGroup);
  TNewShape shape;
  shape.ShapeType = chart ? kHostControlShape : 1;
  shape.Table = TEscherOPTRecord::CreateDefault(chart ? TDefaultOPTKind::Chart : TDefaultOPTKind::Shape,
                                                container->DwgGroupCache, cache_.get(), container.get());
  shape.Anchor = &properties.GetAnchor();
  shape.Obj = TMsObj::Create(chart ? TObjTemplate::Chart : TObjTemplate::Shape, cache_->MaxObjId, &properties);
  // From here on `chart` is empty, so every test of it has to stay above this line.
  shape.Obj->SetPackageChart(std::move(chart));
  shape.Obj->SetKeptGraphic(std::move(graphic));
  shape.Position = properties.Position;
  shape.Size = properties.Size;
  TMsObj* obj = shape.Obj.get();
  TEscherOPTRecord* table = AddNewShape(shape, std::move(container), parentGroup);
  SetMacroFromProperties(context, properties, obj);
  // Frames do not go through ApplyObjectProperties: besides the macro, only name, alternative
  // text, aspect lock and visibility are set here, and fill and line keep the defaults of the
  // table.
  if (!properties.GetShapeName().empty()) table->SetShapeName(properties.GetShapeName());
  if (!properties.GetAltText().empty()) table->SetStringProperty(0x381, properties.GetAltText());
  table->SetLockAspectRatio(properties.GetLockAspectRatio());
  if (properties.Hidden) table->SetVisible(false);
}

// Makes the group container and, as its first child, the shape container that stands for the group
// itself. The result is the container AddObject passes as parent for the members; it is owned by
// the tree.
TEscherContainerRecord* TDrawing::AddGroupFromProperties(const TNewObjectContext& context,
                                                         const TObjectProperties& properties,
                                                         TEscherContainerRecord* parentGroup) {
  std::unique_ptr<TEscherSpContainerRecord> own = NewShapeContainer(context.Group, parentGroup);
  TEscherContainerRecord* owner = parentGroup ? parentGroup : cache_->Patriarch;
  auto group = std::make_unique<TEscherSpgrContainerRecord>(TEscherRecordHeader::Init(0xF, 0xF003, 0), owner,
                                                            cache_.get(), owner->DwgGroupCache);
  // NewShapeContainer made the shape container with the owner as its parent, but it sits inside
  // the new group, so the parent is changed before anything is added to it.
  own->Parent = group.get();
  // The group's coordinate space: its members' child anchors are measured in it.
  const TDrawingPoint offset = properties.GetChildOffset();
  const TUISize extent = properties.GetChildExtent();
  auto bounds = std::make_unique<TEscherSpgrRecord>(TEscherRecordHeader::Init(1, 0xF009, 16), own.get(), cache_.get(),
                                                    own->DwgGroupCache);
  TBytes body(16);
  // Left, top, right, bottom again: an offset of 1000 with an extent of 500 gives 1000 and 1500. A
  // member at position 1000 then lies on the group's left edge.
  PutUInt32At(body, 0, uint32_t(offset.X.Emu));
  PutUInt32At(body, 4, uint32_t(offset.Y.Emu));
  PutUInt32At(body, 8, uint32_t(offset.X.Emu + std::llround(extent.Width)));
  PutUInt32At(body, 12, uint32_t(offset.Y.Emu + std::llround(extent.Height)));
  bounds->SetData(std::move(body));
  // Goes in before AddNewShape adds the shape record, so the coordinate space is the first child
  // of the container.
  own->Children.Add(std::move(bounds));
  TNewShape shape;
  shape.IsGroup = true;
  shape.Table = TEscherOPTRecord::CreateDefault(TDefaultOPTKind::Group, own->DwgGroupCache, cache_.get(), own.get());
  shape.Anchor = &properties.GetAnchor();
  shape.Obj = TMsObj::Create(TObjTemplate::Group, cache_->MaxObjId, &properties, true);
  shape.Position = properties.Position;
  shape.Size = properties.Size;
  TMsObj* obj = shape.Obj.get();
  TEscherContainerRecord* result = group.get();
  // The group is not in the tree yet, but it was made with `owner` as its parent, and that is what
  // AddNewShape checks to choose between sheet and child anchor.
  TEscherOPTRecord* table = AddNewShape(shape, std::move(own), result);
  ApplyShapeOptions(properties.GetShapeProperties().get(), *table);
  SetMacroFromProperties(context, properties, obj);
  if (!properties.GetShapeName().empty()) table->SetShapeName(properties.GetShapeName());
  owner->Children.Add(std::move(group));
  return result;
}

// ---- auto filter arrows and form controls -----------------------------------------------------------

void TDrawing::AddAutoFilterArrows(TDrawingGroup* group, int32_t row,
                                   const std::vector<std::pair<int32_t, int32_t>>& columns) {
  for (const auto& [first, last] : columns) {
    std::unique_ptr<TEscherSpContainerRecord> container = NewShapeContainer(group, nullptr);
    // From the header cell to the start of the row below, over the columns of the pair.
    TClientAnchor anchor = TClientAnchor::InitDefault();
    anchor.AnchorType = 1;
    // `row`, `first` and `last` are zero-based and the anchor counts from 1, with its second
    // corner one cell past the range. Row 4 and the pair 2, 3 give rows 5 to 6 and columns 3 to 5.
    anchor.Row1 = row + 1, anchor.Col1 = first + 1, anchor.Row2 = row + 2, anchor.Col2 = last + 2;
    TNewShape shape;
    shape.ShapeType = kHostControlShape;
    shape.Table = TEscherOPTRecord::CreateDefault(TDefaultOPTKind::AutoFilter, container->DwgGroupCache, cache_.get(),
                                                  container.get());
    shape.Anchor = &anchor;
    shape.Obj = TMsObj::Create(TObjTemplate::AutoFilter, cache_->MaxObjId);
    AddNewShape(shape, std::move(container), nullptr);
  }
}

// `state` depends on the kind: a check state for check boxes and radio buttons, the selection type
// for list boxes, and unused for the others. `properties` may be null, and the control then keeps
// the defaults of its kind. The result is the index of the new object.
int32_t TDrawing::AddFormControl(const TNewObjectContext& context, TObjTemplate kind, const TClientAnchor& anchor,
                                 std::u16string_view name, const TObjectProperties* properties, int32_t state,
                                 bool withAutoFlags) {
  static const std::pair<TObjTemplate, TDefaultOPTKind> tables[] = {
      {TObjTemplate::CheckBox, TDefaultOPTKind::CheckBox}, {TObjTemplate::RadioButton, TDefaultOPTKind::CheckBox},
      {TObjTemplate::GroupBox, TDefaultOPTKind::GroupBox}, {TObjTemplate::Label, TDefaultOPTKind::Label},
      {TObjTemplate::ComboBox, TDefaultOPTKind::ComboBox}, {TObjTemplate::ListBox, TDefaultOPTKind::ListBox},
      {TObjTemplate::Spinner, TDefaultOPTKind::Spinner},   {TObjTemplate::ScrollBar, TDefaultOPTKind::Spinner},
      {TObjTemplate::Button, TDefaultOPTKind::Button}};
  const auto* entry = std::find_if(std::begin(tables), std::end(tables), [&](const auto& t) { return t.first == kind; });
  if (entry == std::end(tables)) RaiseXlsError(XlsErr::InternalError);
  std::unique_ptr<TEscherSpContainerRecord> container = NewShapeContainer(context.Group, nullptr);
  TNewShape shape;
  shape.ShapeType = kHostControlShape;
  shape.Table = TEscherOPTRecord::CreateDefault(entry->second, container->DwgGroupCache, cache_.get(), container.get());
  shape.Anchor = &anchor;
  shape.Obj = TMsObj::Create(kind, cache_->MaxObjId, properties, withAutoFlags);
  TMsObj* obj = shape.Obj.get();
  if ((kind == TObjTemplate::CheckBox || kind == TObjTemplate::RadioButton) && state != 0)
    obj->Record()->SetCheckState(state);
  if (kind == TObjTemplate::ListBox) {
    TComboBoxProperties selection;
    selection.SelectionType = state;
    obj->SetComboBoxProperties(selection);
  }
  TEscherOPTRecord* table = AddNewShape(shape, std::move(container), nullptr);
  if (properties) ApplyShapeOptions(properties->GetShapeProperties().get(), *table);
  const int32_t index = ObjectCount() - 1;
  obj->Record()->SetShading3D(properties && properties->Shading3D);
  if (properties) {
    // Runs after a list box got its selection type from `state`, so combo box properties handed in
    // are applied last.
    if (properties->ComboBox) obj->SetComboBoxProperties(*properties->ComboBox);
    if (!SpinPropertiesIsEmpty(properties->Spin)) {
      obj->SetSpinProperties(properties->Spin);
      obj->SetSpinValue(properties->Spin.Min);
    }
  }
  if (!name.empty()) table->SetShapeName(name);
  if (properties) ApplyObjectProperties(context, *properties, *table, kControlFillFallback, kLineFallback);
  // A caption goes into the text box after the OBJ, with its alignments and rotation.
  if (properties && properties->Text.HasValue()) {
    TEscherSpContainerRecord* shapeContainer = table->ShapeContainer();
    auto textBox = std::make_unique<TEscherClientTextBoxRecord>(TEscherRecordHeader::Init(0, 0xF00D, 0), shapeContainer,
                                                                cache_.get(), shapeContainer->DwgGroupCache);
    auto txo = std::make_unique<TTXO>();
    txo->SetText(properties->Text.GetText());
    txo->ApplyTextProperties(properties->TextProperties.get());
    textBox->AssignClientData(std::move(txo));
    shapeContainer->Children.Add(std::move(textBox));
  }
  return index;
}

// ---- header and footer pictures ---------------------------------------------------------------------

TEscherOPTRecord* TDrawing::FindHeaderFooterImage(int32_t pageKind, int32_t section) const {
  const std::u16string name = HeaderFooterImageName(pageKind, section);
  // The comparison ignores case for the letters a to z only: "lhfirst" finds "LHFIRST". Sizes are
  // compared first, because std::equal reads as many characters of the other name as this one has.
  const auto sameName = [&](const std::u16string& other) {
    return other.size() == name.size() &&
           std::equal(name.begin(), name.end(), other.begin(), [](char16_t a, char16_t b) {
             const auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
             return upper(a) == upper(b);
           });
  };
  // The last picture of a name is the one that counts.
  for (int32_t i = cache_->OPTCache->Count() - 1; i >= 0; --i)
    if (TEscherOPTRecord* table = cache_->OPTCache->GetItem(i); sameName(table->GetShapeName())) return table;
  return nullptr;
}

void TDrawing::SetHeaderFooterImage(TDrawingGroup* group, int32_t pageKind, int32_t section,
                                    const THeaderOrFooterImageProperties* properties, TXlsImgType type,
                                    std::vector<uint8_t> data) {
  // root_ is tested before the search, so a sheet without a drawing goes straight to AddImage,
  // which makes the drawing.
  TEscherOPTRecord* table = root_ ? FindHeaderFooterImage(pageKind, section) : nullptr;
  if (!table) {
    TNewObjectContext context;
    context.Group = group;
    // The context carries only the group, so no macro, fill or line is applied. The name is what
    // later searches find the picture by.
    AddImage(context, data, type, properties, HeaderFooterImageName(pageKind, section));
    return;
  }
  // For a picture already there, the bytes are replaced and, given properties, the extent; its
  // name is left as it is.
  ReplacePicture(*table, data, type);
  TEscherSpContainerRecord* shape = table->ShapeContainer();
  if (auto* anchor = shape ? dynamic_cast<TEscherHeaderAnchorRecord*>(shape->ClientAnchor) : nullptr; anchor && properties)
    anchor->SetExtent(properties->GetAnchor());
}

TXlsImgType TDrawing::GetHeaderFooterImage(int32_t pageKind, int32_t section, TStream& stream) const {
  const TEscherOPTRecord* table = root_ ? FindHeaderFooterImage(pageKind, section) : nullptr;
  // Unknown covers both a missing picture and a table without a stored one; nothing is written to
  // the stream in these cases.
  return table && table->HasBlips() ? table->SaveGraphicToStream(stream) : TXlsImgType::Unknown;
}

IHeaderOrFooterImageProperties TDrawing::GetHeaderFooterImageProperties(int32_t pageKind, int32_t section) const {
  const TEscherOPTRecord* table = root_ ? FindHeaderFooterImage(pageKind, section) : nullptr;
  if (!table) return nullptr;
  IHeaderOrFooterImageProperties properties = CreateHeaderOrFooterImageProperties();
  TEscherSpContainerRecord* shape = table->ShapeContainer();
  if (auto* anchor = shape ? dynamic_cast<TEscherHeaderAnchorRecord*>(shape->ClientAnchor) : nullptr)
    properties->SetAnchor(anchor->GetExtent());
  properties->SetFileName(table->GetImageFileName());
  properties->SetCropArea(table->GetCropArea());
  properties->SetTransparentColor(table->GetTransparentColor());
  properties->SetBrightness(table->GetBrightness());
  properties->SetContrast(table->GetContrast());
  properties->SetGamma(table->GetGamma());
  properties->SetGrayscale(table->GetGrayscale());
  properties->SetBiLevel(table->GetBiLevel());
  properties->SetLockAspectRatio(table->GetLockAspectRatio());
  properties->SetPreferRelativeResize(table->GetPreferRelativeResize());
  return properties;
}

void TDrawing::DeleteHeaderFooterImage(int32_t pageKind, int32_t section) {
  if (!root_) return;
  if (!cache_->Patriarch) RaiseXlsError(XlsErr::EscherLoadError);
  TEscherOPTRecord* table = FindHeaderFooterImage(pageKind, section);
  if (!table) return;
  // The top-level record is removed, not just the table, so the shape record and anchor go with
  // it. Only the last picture of the name is taken out; an earlier one of the same name would be
  // found next.
  if (TEscherRecord* top = table->FindRoot()) cache_->Patriarch->Children.Remove(top);
}

// ---- pictures by index ------------------------------------------------------------------------------

int32_t TDrawing::ImageCount() const { return root_ ? cache_->OPTCache->Count() : 0; }

TXlsImgType TDrawing::GetImageData(int32_t imageIndex, TStream& stream) const {
  return cache_->OPTCache->GetItem(imageIndex)->SaveGraphicToStream(stream);
}

void TDrawing::SetImageData(int32_t imageIndex, std::vector<uint8_t> data, TXlsImgType type) {
  ReplacePicture(*cache_->OPTCache->GetItem(imageIndex), data, type);
}

IImageProperties TDrawing::GetImageProperties(int32_t imageIndex) const {
  const TEscherOPTRecord* table = cache_->OPTCache->GetItem(imageIndex);
  const TEscherSpContainerRecord* shape = table->ShapeContainer();
  TClientAnchor anchor;
  if (!shape || !shape->ClientAnchor || !shape->ClientAnchor->GetAnchor(anchor)) anchor = TClientAnchor();
  // Without an OBJ record the flags stay 0 and every property read from them below is false. Flags
  // 0x6011, for example, mean Locked (0x01), Print (0x10), AutoFill (0x2000) and AutoLine
  // (0x4000).
  int32_t flags = 0;
  if (shape)
    for (int32_t i = 0; i < shape->Children.GetCount(); ++i)
      if (const auto* client = dynamic_cast<const TEscherClientDataRecord*>(shape->Children.GetItem(i)))
        if (const auto* obj = dynamic_cast<const TMsObj*>(client->ClientData()); obj && obj->Record())
          flags = obj->Record()->GetCmoFlags();
  // The object's flags are those of its OBJ record's common data.
  return CreateImagePropertiesFull(anchor, table->GetShapeName(), table->GetAltText(),
                                   {.CropArea = table->GetCropArea(),
                                    .FileName = table->GetImageFileName(),
                                    .TransparentColor = table->GetTransparentColor(),
                                    .Brightness = table->GetBrightness(),
                                    .Contrast = table->GetContrast(),
                                    .Gamma = table->GetGamma(),
                                    .Locked = (flags & 0x01) != 0,
                                    .Print = (flags & 0x10) != 0,
                                    .Published = (flags & 0x08) != 0,
                                    .Disabled = (flags & 0x80) != 0,
                                    .DefaultSize = (flags & 0x04) != 0,
                                    .AutoFill = (flags & 0x2000) != 0,
                                    .AutoLine = (flags & 0x4000) != 0,
                                    .Macro = u"",
                                    .PreferRelativeResize = table->GetPreferRelativeResize(),
                                    .LockAspectRatio = table->GetLockAspectRatio(),
                                    .BiLevel = table->GetBiLevel(),
                                    .Grayscale = table->GetGrayscale()});
}

void TDrawing::SetImageProperties(int32_t imageIndex, const TImageProperties& properties) {
  TEscherOPTRecord* table = cache_->OPTCache->GetItem(imageIndex);
  TEscherSpContainerRecord* shape = table->ShapeContainer();
  if (auto* anchor = shape ? dynamic_cast<TEscherImageAnchorRecord*>(shape->ClientAnchor) : nullptr;
      anchor && properties.GetAnchor().HasValue())
    anchor->SetAnchor(properties.GetAnchor());
  // Written even when empty, so a name or text can be emptied this way; ApplyObjectProperties
  // skips empty ones.
  table->SetShapeName(properties.GetShapeName());
  table->SetStringProperty(0x381, properties.GetAltText());
}

TXlsImgType TDrawing::GetObjectImageData(int32_t index, std::u16string_view path, TStream& stream) const {
  if (!cache_->Patriarch) RaiseXlsError(XlsErr::EscherLoadError);
  const TEscherOPTRecord* table = OwnTable(FindObjectContainer(index, path));
  return table && table->HasBlips() ? table->SaveGraphicToStream(stream) : TXlsImgType::Unknown;
}

void TDrawing::SetObjectImageData(int32_t index, std::u16string_view path, std::vector<uint8_t> data,
                                  TXlsImgType type) {
  if (!cache_->Patriarch) RaiseXlsError(XlsErr::EscherLoadError);
  TEscherOPTRecord* table = OwnTable(FindObjectContainer(index, path));
  // An object without a picture stays as it is: this replaces pictures and does not give one to a
  // plain shape.
  if (table && table->HasBlips()) ReplacePicture(*table, data, type);
}

// Empty data makes PreparePicture supply the white 1x1 bitmap, so the shape and its anchor stay.
// DeleteImage takes the shape itself out.
void TDrawing::ClearImage(int32_t imageIndex) { SetImageData(imageIndex, {}, TXlsImgType::Bmp); }

void TDrawing::DeleteImage(int32_t imageIndex) {
  TEscherOPTRecord* table = cache_->OPTCache->GetItem(imageIndex);
  TEscherRecord* top = table->FindRoot();
  if (!top || !cache_->Patriarch) RaiseXlsError(XlsErr::EscherLoadError);
  // Takes out the whole top-level record the table belongs to. Picture indices held from before
  // the call may no longer fit afterwards.
  cache_->Patriarch->Children.Remove(top);
}

void TDrawing::RemoveAutoFilter() {
  if (!root_) return;
  if (!cache_->Patriarch) RaiseXlsError(XlsErr::EscherLoadError);
  // Removing one top-level record can take several entries out of ObjCache at once, so the next
  // index is held below the new count. With 10 entries and i at 9, a removal that drops 4 leaves
  // 6, and the walk goes on at min(8, 5) = 5.
  for (int32_t i = cache_->ObjCache->Count() - 1; i >= 0; i = std::min(i - 1, cache_->ObjCache->Count() - 1)) {
    TEscherClientDataRecord* record = cache_->ObjCache->GetItem(i);
    const auto* obj = dynamic_cast<const TMsObj*>(record->ClientData());
    if (!obj || !obj->Record() || !obj->Record()->IsAutoFilterDropDown()) continue;
    if (TEscherRecord* top = record->FindRoot()) cache_->Patriarch->Children.Remove(top);
  }
}

}  // namespace Vexilo
