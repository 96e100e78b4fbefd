// The drawing part of a sheet: each anchor of "wsDr" (absolute, one-cell or two-cell) with the
// shape it holds (a shape, a group, a picture, a connector or a graphic frame) read into object
// properties. Anchors become cell anchors measured on the sheet's rows and columns; shapes read
// their properties through the DrawingML readers of XlsxShapePropertiesLoader.cpp and
// XlsxTextBodyLoader.cpp.

#include <cmath>
#include <memory>
#include <string>

#include "Core/base/Utf.h"
#include "Core/drawing/ShapeOptionList.h"
#include "Core/drawing/ShapeProperties.h"
#include "Core/errors/XlsErrors.h"
#include "Core/graphics/RowColSize.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "Core/text/NumberHelpers.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/openxml/OpenXmlErrors.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/drawing/EscherRecord.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/xlsx/drawing/DrawingMLNames.h"
#include "XlsAdapter/xlsx/drawing/DrawingMLReading.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingLoader.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kChartUri = u"http://schemas.openxmlformats.org/drawingml/2006/chart";
// Groups nest as deep as the drawing records of the sheet's drawing layer can hold them.
constexpr int32_t kMaxGroupDepth = kMaxEscherGroupDepth;
constexpr double kEmuPerPoint = 12700;

// EMU to whole pixels at 96 dpi and back, ties to even.
int32_t EmuToPixels(int64_t emu) {
  const double pixels = std::nearbyint(double(emu) / kEmuPerPoint * 4.0 / 3.0);
  return pixels > 2147483647.0 ? 2147483647 : pixels < -2147483647.0 ? -2147483647 : int32_t(pixels);
}
int64_t PixelsToEmu(int32_t pixels) { return int64_t(std::nearbyint(pixels * 0.75 * kEmuPerPoint)); }

// A corner: 1-based row and column with offsets in EMU.
struct TMarker {
  int32_t Row = 0, Col = 0;
  int64_t RowOffset = 0, ColOffset = 0;
};

// A user shape's coordinate: a number in invariant form; anything else (or nothing) 0.
double UserShapeNumber(std::u16string_view text) {
  double value = 0;
  return TryStrToFloatMode(text, 0, value) ? value : 0;
}

IObjectProperties NewObject() {
  IObjectProperties properties = CreateObjectProperties();
  IShapeProperties shape = CreateShapeProperties();
  shape->SetShapeOptions(CreateShapeOptionList());
  properties->SetShapeProperties(std::move(shape));
  return properties;
}

}  // namespace

// The anchors of one part, read by the loader (which has the element walk and the property readers).
class TXlsxDrawingPartReader {
 public:
  TXlsxDrawingPartReader(TXlsxDrawingLoader& loader, TXmlReader& reader, IRowColSize* sizes, bool chartSheet,
                         IDrawingChartSource* charts)
      : loader_(loader), reader_(reader), sizes_(sizes), chartSheet_(chartSheet), charts_(charts) {}

  void ReadDrawing(std::vector<TXlsxDrawingObject>& objects);
  // The anchors of the "anchor" root of a shapeXml part, each into the one object.
  void ReadKeptShape(TXlsxDrawingObject& object);
  void ReadUserShapes(std::vector<TXlsxUserShape>& shapes);
  // The anchor element the reader stands on into the object, which has its properties.
  void ReadAnchor(int32_t kind, TXlsxDrawingObject& object);

 private:
  std::string_view Name() const { return reader_.LocalNameUtf8(); }
  // 0 absolute, 1 one-cell, 2 two-cell; -1 for an element that is no anchor.
  int32_t AnchorKind() const {
    const std::string_view name = Name();
    return name == "absoluteAnchor" ? 0 : name == "oneCellAnchor" ? 1 : name == "twoCellAnchor" ? 2 : -1;
  }
  // Every anchor element among the children of the top-level elements of the name (others passed
  // over) handed to visit with its kind.
  template <class TVisit>
  void ReadAnchorsOf(std::string_view root, TVisit visit);
  TMarker ReadMarker();
  // A user shape's anchor element (relSizeAnchor, absSizeAnchor) the reader stands on.
  void ReadUserShapeAnchor(TXlsxUserShape& shape);
  // The x and y children of a user shape's corner.
  void ReadUserShapePoint(double& x, double& y);
  void PlaceAnchor(TObjectProperties& properties, int32_t kind, int32_t anchorType, TMarker from, const TMarker& to,
                   int64_t cx, int64_t cy, int64_t x, int64_t y);
  // The shape element the reader stands on into the properties; false (reading nothing) for any
  // other element.
  bool ReadShape(TObjectProperties& properties, int32_t depth);
  void ReadShapeElement(TObjectProperties& properties);
  void ReadPicture(TObjectProperties& properties);
  void ReadConnection(TObjectProperties& properties);
  void ReadGroup(TObjectProperties& properties, int32_t depth);
  void ReadGraphicFrame(TObjectProperties& properties);
  void ReadGraphic(TObjectProperties& properties);
  void ReadNonVisual(TObjectProperties& properties);
  void ReadCNvPr(TObjectProperties& properties);
  void ReadMacroAndPublished(TObjectProperties& properties);

  TXlsxDrawingLoader& loader_;
  TXmlReader& reader_;
  IRowColSize* sizes_;
  bool chartSheet_;
  IDrawingChartSource* charts_;
};

template <class TVisit>
void TXlsxDrawingPartReader::ReadAnchorsOf(std::string_view root, TVisit visit) {
  if (!reader_.NextTag()) return;
  for (;;) {
    if (Name() != root) {
      reader_.SkipElement();
    } else if (EnterDrawingElement(reader_)) {
      while (InDrawingChild(reader_)) {
        const int32_t kind = AnchorKind();
        if (kind < 0) reader_.SkipElement();
        else visit(kind);
      }
    }
    if (reader_.Eof() || reader_.IsEndTag()) break;
  }
}

void TXlsxDrawingPartReader::ReadDrawing(std::vector<TXlsxDrawingObject>& objects) {
  ReadAnchorsOf("wsDr", [&](int32_t kind) {
    TXlsxDrawingObject& object = objects.emplace_back();
    object.Properties = NewObject();
    ReadAnchor(kind, object);
  });
}

void TXlsxDrawingPartReader::ReadKeptShape(TXlsxDrawingObject& object) {
  ReadAnchorsOf("anchor", [&](int32_t kind) { ReadAnchor(kind, object); });
}

void TXlsxDrawingPartReader::ReadUserShapes(std::vector<TXlsxUserShape>& shapes) {
  if (!reader_.NextTag()) return;
  for (;;) {
    if (Name() != "userShapes") {
      reader_.SkipElement();
    } else if (EnterDrawingElement(reader_)) {
      while (InDrawingChild(reader_)) {
        const std::string_view name = Name();
        if (name != "relSizeAnchor" && name != "absSizeAnchor") {
          reader_.SkipElement();
          continue;
        }
        TXlsxUserShape& shape = shapes.emplace_back();
        shape.Object.Properties = NewObject();
        shape.Anchor.IsAbsolute = name == "absSizeAnchor";
        ReadUserShapeAnchor(shape);
      }
    }
    if (reader_.Eof() || reader_.IsEndTag()) break;
  }
}

void TXlsxDrawingPartReader::ReadUserShapePoint(double& x, double& y) {
  if (!EnterDrawingElement(reader_)) return;
  while (InDrawingChild(reader_)) {
    const std::string_view name = Name();
    if (name == "x") x = UserShapeNumber(reader_.ReadElementText());
    else if (name == "y") y = UserShapeNumber(reader_.ReadElementText());
    else reader_.SkipElement();
  }
}

// A relative anchor has two corners, an absolute one a corner and a size; what the kind does not
// use is passed over, as is anything that is no shape.
void TXlsxDrawingPartReader::ReadUserShapeAnchor(TXlsxUserShape& shape) {
  TChartShapeAnchor& anchor = shape.Anchor;
  if (!EnterDrawingElement(reader_)) return;
  while (InDrawingChild(reader_)) {
    const std::string_view name = Name();
    if (name == "from") {
      ReadUserShapePoint(anchor.FromX, anchor.FromY);
    } else if (name == "to" && !anchor.IsAbsolute) {
      ReadUserShapePoint(anchor.ToX, anchor.ToY);
    } else if (name == "ext" && anchor.IsAbsolute) {
      anchor.ExtCx = UserShapeNumber(reader_.GetAttribute(u"cx"));
      anchor.ExtCy = UserShapeNumber(reader_.GetAttribute(u"cy"));
      reader_.SkipElement();
    } else if (name != "to" && name != "ext" && ReadShape(*shape.Object.Properties, 0)) {
      shape.Object.HasShape = true;
    } else {
      reader_.SkipElement();
    }
  }
}

TMarker TXlsxDrawingPartReader::ReadMarker() {
  TMarker marker;
  if (!EnterDrawingElement(reader_)) return marker;
  while (InDrawingChild(reader_)) {
    const std::string_view name = Name();
    if (name == "col") marker.Col = reader_.ReadElementInt() + 1;
    else if (name == "row") marker.Row = reader_.ReadElementInt() + 1;
    else if (name == "colOff") marker.ColOffset = ReadUniversalMeasure(reader_.ReadElementText()).Emu;
    else if (name == "rowOff") marker.RowOffset = ReadUniversalMeasure(reader_.ReadElementText()).Emu;
    else reader_.SkipElement();
  }
  return marker;
}

void TXlsxDrawingPartReader::ReadAnchor(int32_t kind, TXlsxDrawingObject& object) {
  TObjectProperties& properties = *object.Properties;
  const std::u16string editAs = reader_.GetAttribute(u"editAs");
  const int32_t anchorType = editAs == u"absolute" ? 3 : editAs == u"oneCell" ? 2 : 0;
  TMarker from, to;
  int64_t cx = 0, cy = 0, x = 0, y = 0;
  if (EnterDrawingElement(reader_)) {
    while (InDrawingChild(reader_)) {
      const std::string_view name = Name();
      // A corner or size the anchor's kind does not use is passed over.
      if (name == "from" && kind > 0) {
        from = ReadMarker();
      } else if (name == "to" && kind == 2) {
        to = ReadMarker();
      } else if (name == "ext" && kind < 2) {
        cx = DrawingMeasureAttr(reader_, u"cx", 0), cy = DrawingMeasureAttr(reader_, u"cy", 0);
        reader_.SkipElement();
      } else if (name == "pos" && kind == 0) {
        x = DrawingMeasureAttr(reader_, u"x", 0), y = DrawingMeasureAttr(reader_, u"y", 0);
        reader_.SkipElement();
      } else if (name == "clientData") {
        properties.SetLocked(DrawingBoolAttr(reader_, u"fLocksWithSheet", true));
        properties.SetPrint(DrawingBoolAttr(reader_, u"fPrintsWithSheet", true));
        reader_.SkipElement();
      } else if (name == "from" || name == "to" || name == "ext" || name == "pos") {
        reader_.SkipElement();
      } else if (ReadShape(properties, 0)) {
        object.HasShape = true;
      } else {
        reader_.SkipElement();
      }
    }
  }
  if (sizes_) PlaceAnchor(properties, kind, anchorType, from, to, cx, cy, x, y);
}

void TXlsxDrawingPartReader::PlaceAnchor(TObjectProperties& properties, int32_t kind, int32_t anchorType, TMarker from,
                                         const TMarker& to, int64_t cx, int64_t cy, int64_t x, int64_t y) {
  TClientAnchor anchor;
  if (kind == 0) {
    // The point first: the corner of an object that reaches from A1 to it.
    const TClientAnchor point = TClientAnchor::FromPixels(3, 1, 0, 1, 0, EmuToPixels(y), EmuToPixels(x), sizes_);
    from = TMarker{point.Row2, point.Col2, PixelsToEmu(point.CalcDy2Pixels(*sizes_)),
                   PixelsToEmu(point.CalcDx2Pixels(*sizes_))};
  }
  if (kind < 2) {
    // A size of nothing is still a place: Excel writes a picture whose rows were shrunk to nothing
    // with a height of 0, and the picture is the user's all the same.
    if (cx < 0 || cy < 0) return;
    anchor = TClientAnchor::FromPixels(kind == 0 ? 3 : 2, from.Row, EmuToPixels(from.RowOffset), from.Col,
                                       EmuToPixels(from.ColOffset), EmuToPixels(cy), EmuToPixels(cx), sizes_)
                 .ShiftUp();
  } else {
    if (from.Row <= 0 || to.Row <= 0) return;
    anchor = TClientAnchor::FromPixelsScaled(anchorType,
                                             {.Row1 = from.Row,
                                              .RowOffset1 = double(EmuToPixels(from.RowOffset)),
                                              .Col1 = from.Col,
                                              .ColOffset1 = double(EmuToPixels(from.ColOffset)),
                                              .Row2 = to.Row,
                                              .RowOffset2 = double(EmuToPixels(to.RowOffset)),
                                              .Col2 = to.Col,
                                              .ColOffset2 = double(EmuToPixels(to.ColOffset))},
                                             sizes_, false)
                 .ShiftUp();
  }
  anchor.ChartCoords = chartSheet_;
  anchor.DrawingAnchorKind = kind;
  properties.SetAnchor(anchor);
}

bool TXlsxDrawingPartReader::ReadShape(TObjectProperties& properties, int32_t depth) {
  const std::string_view name = Name();
  if (name != "sp" && name != "grpSp" && name != "pic" && name != "cxnSp" && name != "graphicFrame") return false;
  properties.SetPublished(true);
  properties.SetMacro(u"");
  if (name == "sp") ReadShapeElement(properties);
  else if (name == "grpSp") ReadGroup(properties, depth);
  else if (name == "pic") ReadPicture(properties);
  else if (name == "cxnSp") ReadConnection(properties);
  else ReadGraphicFrame(properties);
  return true;
}

void TXlsxDrawingPartReader::ReadMacroAndPublished(TObjectProperties& properties) {
  properties.SetMacro(reader_.GetAttribute(u"macro"));
  properties.SetPublished(DrawingBoolAttr(reader_, u"fPublished", false));
}

void TXlsxDrawingPartReader::ReadShapeElement(TObjectProperties& properties) {
  ReadMacroAndPublished(properties);
  if (!properties.TextProperties) properties.TextProperties = TObjectTextProperties::CreateDefault(true);
  properties.TextProperties->LockText = DrawingBoolAttr(reader_, u"fLocksText", true);
  if (!EnterDrawingElement(reader_)) return;
  while (InDrawingChild(reader_)) {
    const std::string_view name = Name();
    if (name == "nvSpPr") ReadNonVisual(properties);
    else if (name == "spPr") loader_.ReadShapeProperties(properties);
    else if (name == "style") loader_.ReadStyleReferences(properties);
    else if (name == "txBody") loader_.ReadTextBody(properties);
    else reader_.SkipElement();
  }
}

void TXlsxDrawingPartReader::ReadPicture(TObjectProperties& properties) {
  ReadMacroAndPublished(properties);
  if (!EnterDrawingElement(reader_)) return;
  while (InDrawingChild(reader_)) {
    const std::string_view name = Name();
    if (name == "nvPicPr") {
      ReadNonVisual(properties);
    } else if (name == "blipFill") {
      std::vector<IFillStyle> fills;
      loader_.ReadBlipFill(fills);
      const bool picture = fills.size() == 1 && fills[0] && fills[0]->GetFillKind() == TFillStyleType::Blip;
      properties.SetPictureFill(picture ? fills[0] : nullptr);
    } else if (name == "spPr") {
      loader_.ReadShapeProperties(properties);
    } else if (name == "style") {
      loader_.ReadStyleReferences(properties);
    } else {
      reader_.SkipElement();
    }
  }
}

void TXlsxDrawingPartReader::ReadConnection(TObjectProperties& properties) {
  if (!EnterDrawingElement(reader_)) return;
  while (InDrawingChild(reader_)) {
    const std::string_view name = Name();
    if (name == "nvCxnSpPr") ReadNonVisual(properties);
    else if (name == "spPr") loader_.ReadShapeProperties(properties);
    else if (name == "style") loader_.ReadStyleReferences(properties);
    else reader_.SkipElement();
  }
}

// Every child of a group that is no part of the group itself becomes a child object (an empty one
// for an element that is no shape), placed by its own transform.
void TXlsxDrawingPartReader::ReadGroup(TObjectProperties& properties, int32_t depth) {
  if (depth >= kMaxGroupDepth)
    RaiseFileValueError(u"its groups of shapes nest deeper than " + Int64ToString(kMaxGroupDepth) + u" levels");
  properties.GetShapeProperties()->SetObjectType(0);
  if (!properties.Children) properties.Children = std::make_shared<std::vector<IObjectProperties>>();
  if (!EnterDrawingElement(reader_)) return;
  while (InDrawingChild(reader_)) {
    const std::string_view name = Name();
    if (name == "grpSpPr") {
      if (!EnterDrawingElement(reader_)) continue;
      while (InDrawingChild(reader_)) {
        if (Name() == "xfrm") loader_.ReadTransform(properties);
        else reader_.SkipElement();
      }
    } else if (name == "nvGrpSpPr") {
      ReadNonVisual(properties);
    } else {
      IObjectProperties child = NewObject();
      properties.Children->push_back(child);
      if (!ReadShape(*child, depth + 1)) reader_.SkipElement();
    }
  }
}

void TXlsxDrawingPartReader::ReadGraphicFrame(TObjectProperties& properties) {
  ReadMacroAndPublished(properties);
  if (!EnterDrawingElement(reader_)) return;
  while (InDrawingChild(reader_)) {
    const std::string_view name = Name();
    if (name == "nvGraphicFramePr") {
      ReadNonVisual(properties);
    } else if (name == "xfrm") {
      loader_.ReadTransform(properties);
    } else if (name == "graphic") {
      // A frame that shows no chart (a table, a diagram) is kept whole to be written back.
      const std::string markup = ToUtf8(reader_.ReadOuterXml());
      TReadOnlyMemoryStream stream(markup.data(), int64_t(markup.size()));
      TXmlReader graphic(stream);
      if (graphic.NextTag()) {
        TXlsxDrawingLoader inner(graphic);
        TXlsxDrawingPartReader(inner, graphic, sizes_, chartSheet_, charts_).ReadGraphic(properties);
      }
      if (!properties.ChartSpace) properties.KeptGraphicXml = FromUtf8(markup);
    } else {
      reader_.SkipElement();
    }
  }
}

void TXlsxDrawingPartReader::ReadGraphic(TObjectProperties& properties) {
  if (!EnterDrawingElement(reader_)) return;
  while (InDrawingChild(reader_)) {
    if (Name() != "graphicData" || reader_.GetAttribute(u"uri") != kChartUri || !EnterDrawingElement(reader_)) {
      reader_.SkipElement();
      continue;
    }
    while (InDrawingChild(reader_)) {
      if (Name() == "chart" && reader_.GetNamespaceUri() == kChartUri && charts_)
        properties.ChartSpace = charts_->LoadChart(reader_.GetAttributeNs(u"id", kRelationshipsNamespace));
      reader_.SkipElement();
    }
  }
}

void TXlsxDrawingPartReader::ReadNonVisual(TObjectProperties& properties) {
  if (!EnterDrawingElement(reader_)) return;
  while (InDrawingChild(reader_)) {
    const std::string_view name = Name();
    if (name == "cNvPr") {
      ReadCNvPr(properties);
    } else if (name == "cNvPicPr" || name == "cNvGraphicFramePr") {
      const bool picture = name == "cNvPicPr";
      if (picture) properties.SetPreferRelativeResize(DrawingBoolAttr(reader_, u"preferRelativeResize", true));
      if (!EnterDrawingElement(reader_)) continue;
      while (InDrawingChild(reader_)) {
        const std::string_view lock = Name();
        if ((picture && lock == "picLocks") || (!picture && lock == "graphicFrameLocks"))
          properties.SetLockAspectRatio(DrawingBoolAttr(reader_, u"noChangeAspect", false));
        reader_.SkipElement();
      }
    } else {
      reader_.SkipElement();
    }
  }
}

void TXlsxDrawingPartReader::ReadCNvPr(TObjectProperties& properties) {
  if (DrawingIntAttr(reader_, u"id", -1) < 0)
    RaiseFileValueError(u"the shape \"" + TextForMessage(reader_.GetAttribute(u"name")) + u"\" has no id of 0 or more");
  properties.SetShapeName(reader_.GetAttribute(u"name"));
  properties.SetAltText(reader_.GetAttribute(u"descr"));
  properties.Hidden = DrawingBoolAttr(reader_, u"hidden", false);
  if (!EnterDrawingElement(reader_)) return;
  while (InDrawingChild(reader_)) {
    const std::string_view name = Name();
    if (name == "hlinkClick") properties.ClickHyperlink.Xml = reader_.ReadOuterXml();
    else if (name == "hlinkHover") properties.HoverHyperlink.Xml = reader_.ReadOuterXml();
    else reader_.SkipElement();
  }
}

void TXlsxDrawingLoader::ReadSheetDrawing(IRowColSize* sizes, bool chartSheet, IDrawingChartSource* charts,
                                          std::vector<TXlsxDrawingObject>& objects) {
  TXlsxDrawingPartReader(*this, reader_, sizes, chartSheet, charts).ReadDrawing(objects);
}

void TXlsxDrawingLoader::ReadChartUserShapes(std::vector<TXlsxUserShape>& shapes) {
  TXlsxDrawingPartReader(*this, reader_, nullptr, false, nullptr).ReadUserShapes(shapes);
}

void TXlsxDrawingLoader::LoadDrawing(TXlsxDrawingObject& object) {
  TXlsxDrawingPartReader(*this, reader_, nullptr, false, nullptr).ReadKeptShape(object);
}

IObjectProperties ReadShapeXmlPackage(std::span<const uint8_t> package) {
  TXlsxDrawingObject object;
  object.Properties = NewObject();
  TReadOnlyMemoryStream stream(package.data(), int64_t(package.size()));
  TPackageReader reader(stream);
  const std::u16string target = reader.GetRootRelationshipTarget(kShapeXmlRelationship);
  if (target.empty() || !reader.PartExists(target)) return object.Properties;
  ReadingPart(target, [&] {
    std::unique_ptr<TPackagePartReader> part = reader.OpenPart(target);
    TXmlReader xml(part->Stream());
    TXlsxDrawingLoader(xml).LoadDrawing(object);
  });
  return object.Properties;
}

}  // namespace Vexilo
