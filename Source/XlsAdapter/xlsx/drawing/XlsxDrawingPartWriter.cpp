// The drawing part of a sheet, written from the sheet's drawing layer: each object on the sheet in
// z-order as an anchor (absolute, one-cell or two-cell, as the object was anchored when it was read)
// holding its frame: a group with its members, a shape, a picture with its relationship to the
// picture's media part, or a chart's graphic frame with its relationship to the chart part (written
// after the sheets). Comment boxes, form controls and the drop-down arrows of filters are not written
// here (the VML drawing has them), nor charts that have no chart part to show (those of binary
// files: only their chart records).

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "Core/graphics/PictureData.h"
#include "Core/base/SaveReport.h"
#include "Core/base/VexiloException.h"
#include "Core/drawing/ClientAnchor.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/DrawingObjectNames.h"
#include "Core/streams/MemoryStream.h"
#include "Core/text/NumberHelpers.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/drawing/ClientData.h"
#include "XlsAdapter/drawing/EscherBStoreRecord.h"
#include "XlsAdapter/drawing/EscherCaches.h"
#include "XlsAdapter/drawing/EscherImageAnchorRecord.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"
#include "XlsAdapter/drawing/EscherShapeRecords.h"
#include "XlsAdapter/drawing/MsObj.h"
#include "XlsAdapter/drawing/ObjRecord.h"
#include "XlsAdapter/openxml/OpenXmlManager.h"
#include "XlsAdapter/records/xBaseRecord.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/xlsx/drawing/XlsxEmbeddedObjects.h"
#include "XlsAdapter/openxml/XmlWriter.h"
#include "XlsAdapter/sheets/RowColSize.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/drawing/DrawingMLNames.h"
#include "XlsAdapter/xlsx/kept/FutureStorage.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingWriter.h"
#include "XlsAdapter/xlsx/kept/XlsxKeptPartWriter.h"
#include "XlsAdapter/xlsx/charts/ChartShapeProps.h"
#include "XlsAdapter/xlsx/charts/XlsxChartSpace.h"
#include "XlsAdapter/xlsx/OfficeRelationships.h"
#include "Core/base/Utf.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kDrawingContentType = u"application/vnd.openxmlformats-officedocument.drawing+xml";
constexpr std::u16string_view kChartNamespaceUri = u"http://schemas.openxmlformats.org/drawingml/2006/chart";
constexpr int64_t kEmuPerDrawingPixel = 9525;
// Groups nest no deeper than the record tree holds them.
constexpr int32_t kMaxFrameDepth = 64;

std::u16string DrawingNumberText(int64_t value) { return IntToStrMode(value, 0); }

// Anchors measure in whole pixels, as they are read.
int64_t DrawingPixelsToEmu(double pixels) { return int64_t(std::nearbyint(pixels)) * kEmuPerDrawingPixel; }

// The shape that stands for an object: a shape container itself, or a group's own shape.
const TEscherSpContainerRecord* OwnShape(const TEscherRecord& object) {
  if (const auto* shape = dynamic_cast<const TEscherSpContainerRecord*>(&object)) return shape;
  const auto* group = dynamic_cast<const TEscherSpgrContainerRecord*>(&object);
  if (!group || group->Children.GetCount() == 0) return nullptr;
  return dynamic_cast<const TEscherSpContainerRecord*>(group->Children.GetItem(0));
}

// The OBJ data of a shape, if there is a shape.
const TMsObj* ObjOf(const TEscherContainerRecord* shape) { return shape ? ShapeObj(*shape) : nullptr; }

int32_t ObjectTypeOf(const TMsObj* obj) { return obj ? obj->GetObjType() : -1; }

// A binary file's embedded object the save writes as the sheet's entry of one, shown through its VML
// shape: the drawing part leaves it out.
bool IsWrittenAsEntry(const TSheet& sheet, const TEscherSpContainerRecord* shape) {
  const std::set<int64_t>& entries = sheet.KeptParts.ObjectsAsEntries;
  return shape && shape->OPT && !entries.empty() && entries.count(shape->OPT->GetShapeId());
}

// The name for a new media part: the one wanted, or with "_k" before its extension while a kept
// part has the name.
std::u16string TakeMediaName(TXlsxKeptPartWriter* names, const std::u16string& wanted) {
  std::u16string name = wanted;
  for (int64_t k = 1; names && !names->TakeName(name); ++k) name = NumberedPartName(wanted, k);
  return name;
}

// The chart space a chart object shows in a frame: one with a chart element (a chart part without
// one is not valid).
const TXlsxChartSpace* FramedChartOf(const TMsObj* obj) {
  const auto* space = obj ? dynamic_cast<const TXlsxChartSpace*>(obj->GetPackageChart()) : nullptr;
  return space && space->ShowsChart() ? space : nullptr;
}

// The file a picture linked to its file names (its picture flags say so), as a link target. Empty
// for a picture that is not linked.
std::u16string LinkTargetOf(const TEscherOPTRecord& table) {
  const std::u16string file = table.GetLinkedPictureFile();
  return file.empty() ? std::u16string() : LinkedPictureTarget(file);
}

int32_t CmoFlagsOf(const TMsObj* obj) { return obj && obj->Record() ? obj->Record()->GetCmoFlags() : 0; }

constexpr int32_t kObjTypeNote = 25, kObjTypePicture = 8;

bool IsFormControlType(int32_t type) { return type == 7 || type == 11 || type == 12 || type == 14 || (type >= 16 && type <= 20); }

// Comment boxes, form controls and the drop-down arrows of filters belong to the VML drawing (the
// arrows are the application's own): the drawing part leaves them out without losing them.
bool IsVmlObject(const TMsObj* obj) {
  const int32_t type = ObjectTypeOf(obj);
  const TObjRecord* record = obj ? obj->Record() : nullptr;
  return type == kObjTypeNote || IsFormControlType(type) || (record && record->IsSystemDropDown());
}


}  // namespace

// ---- names and types ---------------------------------------------------------------------------------

std::u16string MediaFileName(std::u16string_view contentType, int64_t n) {
  return u"image" + DrawingNumberText(n) + std::u16string(ImageFileExtension(ImageTypeFromContentType(contentType)));
}

std::u16string MediaPartPath(std::u16string_view partName, std::u16string_view fileName, std::u16string_view prefix) {
  const size_t slash = fileName.find_last_of(u"/\\");
  const std::u16string_view file = slash == std::u16string_view::npos ? fileName : fileName.substr(slash + 1);
  return CombinePartUri(partName, std::u16string(prefix) + u"media/" + std::u16string(file));
}

std::u16string ChartDrawingPartName(int64_t n) { return u"/xl/drawings/chartdrawing" + DrawingNumberText(n) + u".xml"; }

// Which objects a drawing part shows: shapes of the drawing kinds, pictures that show a picture, and
// charts with a chart part (a chart object read from a binary file has only its records). Form
// controls and comment boxes belong to the VML drawing.
bool IsObjectWrittenAsShape(const TMsObj* obj, const TEscherOPTRecord* table) {
  // A shape without a property table (some writers leave it out) has no name, id or look the
  // frame is written from: it is left out, and reported, rather than written as an empty anchor.
  if (!table) return false;
  // A kept graphic whose XML names a part that is gone (one copied from another workbook) has
  // nothing to show.
  if (const TKeptGraphicFrame* graphic = obj ? obj->GetKeptGraphic() : nullptr) {
    for (const TKeptRelationship& relationship : graphic->Relationships)
      if (!relationship.External && !relationship.Part) return false;
    return true;
  }
  switch (ObjectTypeOf(obj)) {
    case 0: case 1: case 2: case 3: case 4: case 6: case 9: case 13: case 30:
      return true;
    case 8:
      // A picture linked to its file that the file holds no picture for is still the link.
      return table && (table->HasBlips() || !table->GetLinkedPictureFile().empty());
    case kObjTypeChart:
      return FramedChartOf(obj) != nullptr;
    default:
      return false;
  }
}

std::vector<const TEscherContainerRecord*> SheetPatriarchs(const TSheet& sheet) {
  std::vector<const TEscherContainerRecord*> patriarchs;
  const auto add = [&](const TDrawing& drawing) {
    if (drawing.Root() && !drawing.IsHeaderImage() && drawing.Cache().Patriarch)
      patriarchs.push_back(drawing.Cache().Patriarch);
  };
  add(sheet.Drawing);
  for (const std::unique_ptr<TDrawing>& drawing : sheet.ExtraDrawings) add(*drawing);
  return patriarchs;
}

std::set<int64_t> DrawnShapeIds(const TSheet& sheet) {
  std::set<int64_t> ids;
  for (const TEscherContainerRecord* patriarch : SheetPatriarchs(sheet))
    if (patriarch->DwgCache)
      for (int32_t i = 0; i < patriarch->DwgCache->ShapeCache->Count(); ++i)
        if (patriarch->DwgCache->ShapeCache->GetItem(i)->Data.size() >= 4)
          ids.insert(patriarch->DwgCache->ShapeCache->GetItem(i)->GetShapeId());
  return ids;
}

// ---- the writer over a package ---------------------------------------------------------------------

TXlsxDrawingWriter::TXlsxDrawingWriter(TOpenXmlWriter& package, TWorkbook& workbook, IDrawingWorkbook* file,
                                       TXlsxKeptPartWriter* names)
    : writer_(nullptr), package_(&package), workbook_(&workbook), file_(file), names_(names) {
  // Pictures are named by their positions in the store, numbered afresh for the save.
  workbook.Globals().ResetDrawingGroups();
  const TEscherBStoreRecord* store = workbook.Globals().DrawingGroup.GetBlipStore();
  relationshipCounter_ = store ? store->GetBlipCount() : 0;
}

TXlsxDrawingWriter::~TXlsxDrawingWriter() = default;

bool TXlsxDrawingWriter::HasDrawingObjects(const TSheet& sheet) {
  // The patriarch's first child is its own shape.
  for (const TEscherContainerRecord* patriarch : SheetPatriarchs(sheet))
    for (int32_t i = 1; i < patriarch->Children.GetCount(); ++i) {
      const TEscherSpContainerRecord* shape = OwnShape(*patriarch->Children.GetItem(i));
      if (shape && IsObjectWrittenAsShape(ObjOf(shape), shape->OPT) && !IsWrittenAsEntry(sheet, shape)) return true;
    }
  return false;
}

void TXlsxDrawingWriter::LeaveOut(const TEscherRecord& object) {
  const TEscherSpContainerRecord* shape = OwnShape(object);
  if (!shape) return;  // a group without its own shape holds nothing the drawing showed
  const TMsObj* obj = ObjOf(shape);
  if (IsVmlObject(obj)) return;
  if (ObjectTypeOf(obj) == kObjTypeChart) {
    ReportLeftOut(std::make_unique<TChartsLeftOut>(
        obj->GetPackageChart() ? u"A chart frame whose chart part holds no chart was left out of the save."
                               : u"A chart the file format cannot hold was left out of the save.",
        leftOutSheet_, 1, shape->Label()));
    return;
  }
  ReportLeftOut(std::make_unique<TObjectsLeftOut>(VexiloError::ShapesLeftOut,
                                                  u"A shape the file format cannot hold was left out of the save.",
                                                  leftOutSheet_, 1, shape->Label()));
}

void TXlsxDrawingWriter::LeaveOutObjects(const TSheet& sheet, int32_t sheetIndex) {
  leftOutSheet_ = workbook_->Globals().GetSheetName(sheetIndex);
  for (const TEscherContainerRecord* patriarch : SheetPatriarchs(sheet))
    for (int32_t i = 1; i < patriarch->Children.GetCount(); ++i)
      if (!IsWrittenAsEntry(sheet, OwnShape(*patriarch->Children.GetItem(i)))) LeaveOut(*patriarch->Children.GetItem(i));
  // Some writers make lines and rectangles of OBJ records alone, outside any drawing: none has a
  // shape a drawing part could show. Comments have their boxes from the note list, charts their
  // records. The object type follows ftCmo's type and size.
  for (int32_t i = 0; i < sheet.DrawingRecords.Count(); ++i) {
    const auto* record = dynamic_cast<const TxBaseRecord*>(sheet.DrawingRecords[i]);
    if (!record || record->Id != kObjRecordId || record->Data.size() < 6 || GetUInt16At(record->Data, 0) != kFtCmo)
      continue;
    const int32_t type = GetUInt16At(record->Data, 4);
    const std::u16string object = u"object " + IntToStrMode(record->Data.size() >= 8 ? GetUInt16At(record->Data, 6) : 0, 0);
    if (type == kObjTypeNote || type == kObjTypeChart) continue;
    if (IsFormControlType(type))
      ReportLeftOut(std::make_unique<TObjectsLeftOut>(VexiloError::FormControlsLeftOut,
                                                      u"A control the file format cannot hold was left out of the save.",
                                                      leftOutSheet_, 1, object));
    else if (type == kObjTypePicture)
      ReportLeftOut(std::make_unique<TObjectsLeftOut>(VexiloError::PicturesLeftOut,
                                                      u"A picture the file format cannot hold was left out of the save.",
                                                      leftOutSheet_, 1, object));
    else
      ReportLeftOut(std::make_unique<TObjectsLeftOut>(VexiloError::ShapesLeftOut,
                                                      u"A shape the file format cannot hold was left out of the save.",
                                                      leftOutSheet_, 1, object));
  }
}

void TXlsxDrawingWriter::StartPart(std::u16string_view name) {
  writer_->WriteStartElementPrefixed(partPrefix_, name, PartNamespace());
}

std::u16string_view TXlsxDrawingWriter::PartNamespace() const {
  return partNamespace_.empty() ? kSpreadsheetDrawingNamespace : partNamespace_;
}

void TXlsxDrawingWriter::WritePendingGraphicParts(std::u16string_view partName) {
  for (const auto& [number, relationship] : pendingGraphicParts_)
    if (names_) names_->WriteRelated(*relationship->Part, partName, relationship->Type, number);
  pendingGraphicParts_.clear();
}

void TXlsxDrawingWriter::WriteDrawingPart(int64_t relationshipNumber, const TSheet& sheet,
                                          std::u16string_view sheetPart, int32_t drawingNumber,
                                          const std::vector<std::u16string>& compatShapes) {
  std::u16string name;
  for (int64_t n = drawingNumber;; ++n) {
    name = u"/xl/drawings/drawing" + DrawingNumberText(n) + u".xml";
    if (!names_ || names_->TakeName(name)) break;
  }
  package_->CreatePart(name, kDrawingContentType);
  package_->AddRelationshipToCurrentN(sheetPart, kDrawingRelationship, relationshipNumber);
  drawingSheet_ = drawingNumber - 1;
  leftOutSheet_ = workbook_->Globals().GetSheetName(drawingSheet_);
  ResetWrittenImages();
  writer_ = &package_->Xml();
  writer_->WriteStartDocument(u"UTF-8", true);
  partPrefix_ = u"xdr";
  StartPart(u"wsDr");
  writer_->WriteAttributePrefixed(u"xmlns", u"a", {}, kDrawingMLNamespace);
  writer_->WriteAttributePrefixed(u"xmlns", u"r", {}, kRelationshipsNamespace);
  // The sheet's sizes measure the anchors; measuring changes nothing of the sheet.
  RowColSize sizes(const_cast<TSheet&>(sheet));
  const std::set<int64_t> drawn = DrawnShapeIds(sheet);
  lastShapeId_ = drawn.empty() ? 0 : std::max<int64_t>(0, *drawn.rbegin());
  // A file may hold more than one drawing tree on a sheet: the part holds the objects of each.
  for (const TEscherContainerRecord* patriarch : SheetPatriarchs(sheet))
    for (int32_t i = 1; i < patriarch->Children.GetCount(); ++i)
      if (!IsWrittenAsEntry(sheet, OwnShape(*patriarch->Children.GetItem(i))))
        WriteAnchor(*patriarch->Children.GetItem(i), sizes);
  WriteRaw(compatShapes);
  writer_->WriteEndElement();
  writer_->WriteEndDocument();
  WritePendingGraphicParts(name);
}

int64_t TXlsxDrawingWriter::TakeRelationshipNumber() {
  int64_t number = 0;
  do {
    number = ++relationshipCounter_;
  } while (reservedIds_.contains(package_->MakeRelationshipId(number)));
  return number;
}

// The anchors hold the shape's frame as a sheet drawing holds it, in the part's own prefix, without
// client data.
void TXlsxDrawingWriter::WriteChartDrawingPart(int64_t relationshipNumber, std::u16string_view chartPart,
                                               const TChartShapePropsList& shapes, const TSheet& sheet) {
  std::u16string name;
  for (int64_t n = relationshipNumber;; ++n) {
    name = ChartDrawingPartName(n);
    if (!names_ || names_->TakeName(name)) break;
  }
  package_->CreatePart(name, kChartDrawingContentType);
  package_->AddRelationshipFrom(chartPart, TOpenXmlWriter::MakeRelativePartPath(chartPart, name),
                                package_->MakeRelationshipId(relationshipNumber), kChartUserShapesRelationship, false);
  ResetWrittenImages();
  writer_ = &package_->Xml();
  writer_->WriteStartDocument(u"UTF-8", true);
  writer_->WriteStartElementPrefixed(u"c", u"userShapes", kChartNamespaceUri);
  writer_->WriteAttributePrefixed(u"xmlns", u"a", {}, kDrawingMLNamespace);
  writer_->WriteAttributePrefixed(u"xmlns", u"r", {}, kRelationshipsNamespace);
  partPrefix_ = u"cdr";
  partNamespace_ = kChartDrawingNamespace;
  for (int32_t i = 0; i < workbook_->SheetCount(); ++i)
    if (workbook_->Sheets[i] == &sheet) leftOutSheet_ = workbook_->Globals().GetSheetName(i);
  RowColSize sizes(const_cast<TSheet&>(sheet));
  std::string number;
  const auto write = [&](std::u16string_view element, double value) {
    StartPart(element);
    number.clear();
    AppendXmlDouble(number, value);
    writer_->WriteString(FromUtf8(number), false);
    writer_->WriteEndElement();
  };
  const auto point = [&](std::u16string_view element, double x, double y) {
    StartPart(element);
    write(u"x", x);
    write(u"y", y);
    writer_->WriteEndElement();
  };
  for (const auto& shape : shapes) {
    if (shape->Shape->Children.GetCount() == 0) continue;
    StartPart(shape->IsAbsolute ? u"absSizeAnchor" : u"relSizeAnchor");
    point(u"from", shape->FromX, shape->FromY);
    if (shape->IsAbsolute) {
      StartPart(u"ext");
      for (const auto& [attribute, value] : {std::pair{u"cx", shape->ExtCx}, std::pair{u"cy", shape->ExtCy}}) {
        number.clear();
        AppendXmlDouble(number, value);
        writer_->WriteAttribute(attribute, FromUtf8(number));
      }
      writer_->WriteEndElement();
    } else {
      point(u"to", shape->ToX, shape->ToY);
    }
    for (int32_t i = 0; i < shape->Shape->Children.GetCount(); ++i)
      WriteObjectFrame(*shape->Shape->Children.GetItem(i), sizes, 0);
    writer_->WriteEndElement();
  }
  writer_->WriteEndElement();
  writer_->WriteEndDocument();
  partPrefix_ = u"xdr";
  partNamespace_ = {};
  WritePendingGraphicParts(name);
}

void TXlsxDrawingWriter::WriteMarker(std::u16string_view element, int32_t col, int64_t colOffset, int32_t row,
                                     int64_t rowOffset) {
  StartPart(element);
  const auto child = [&](std::u16string_view name, int64_t value) {
    StartPart(name);
    writer_->WriteString(DrawingNumberText(value), false);
    writer_->WriteEndElement();
  };
  child(u"col", col);
  child(u"colOff", colOffset);
  child(u"row", row);
  child(u"rowOff", rowOffset);
  writer_->WriteEndElement();
}

void TXlsxDrawingWriter::WriteAnchor(const TEscherRecord& object, IRowColSize& sizes) {
  const TEscherSpContainerRecord* shape = OwnShape(object);
  if (!shape || !IsObjectWrittenAsShape(ObjOf(shape), shape->OPT)) return LeaveOut(object);
  if (LeftOutWithoutItsPicture(*shape)) return;
  const auto* placed = dynamic_cast<const TEscherImageAnchorRecord*>(shape->ClientAnchor);
  TClientAnchor anchor;
  // An object with no place on the sheet has no anchor to stand in.
  if (!placed || !placed->GetAnchor(anchor) || anchor.DrawingAnchorKind < 0 || anchor.DrawingAnchorKind > 2)
    return LeaveOut(object);
  double top = 0, left = 0, width = 0, height = 0;
  anchor.CalcPosition(sizes, top, left, width, height);
  const auto writeSize = [&] {
    StartPart(u"ext");
    writer_->WriteAttribute(u"cx", DrawingNumberText(DrawingPixelsToEmu(width)));
    writer_->WriteAttribute(u"cy", DrawingNumberText(DrawingPixelsToEmu(height)));
    writer_->WriteEndElement();
  };
  const auto writeFrom = [&] {
    WriteMarker(u"from", anchor.Col1 - 1, anchor.CalcDx1Pixels(sizes) * kEmuPerDrawingPixel, anchor.Row1 - 1,
                anchor.CalcDy1Pixels(sizes) * kEmuPerDrawingPixel);
  };
  switch (anchor.DrawingAnchorKind) {
    case 0:
      StartPart(u"absoluteAnchor");
      StartPart(u"pos");
      writer_->WriteAttribute(u"x", DrawingNumberText(DrawingPixelsToEmu(left)));
      writer_->WriteAttribute(u"y", DrawingNumberText(DrawingPixelsToEmu(top)));
      writer_->WriteEndElement();
      writeSize();
      break;
    case 1:
      StartPart(u"oneCellAnchor");
      writeFrom();
      writeSize();
      break;
    case 2:
      StartPart(u"twoCellAnchor");
      if (anchor.AnchorType == 2) writer_->WriteAttribute(u"editAs", u"oneCell");
      else if (anchor.AnchorType == 3) writer_->WriteAttribute(u"editAs", u"absolute");
      writeFrom();
      WriteMarker(u"to", anchor.Col2 - 1, anchor.CalcDx2Pixels(sizes) * kEmuPerDrawingPixel, anchor.Row2 - 1,
                  anchor.CalcDy2Pixels(sizes) * kEmuPerDrawingPixel);
      break;
    default:
      return;
  }
  WriteObjectFrame(object, sizes, 0);
  const int32_t flags = CmoFlagsOf(ObjOf(shape));
  StartPart(u"clientData");
  if (!(flags & 0x01)) writer_->WriteAttribute(u"fLocksWithSheet", u"0");
  if (!(flags & 0x10)) writer_->WriteAttribute(u"fPrintsWithSheet", u"0");
  writer_->WriteEndElement();
  writer_->WriteEndElement();
}

void TXlsxDrawingWriter::WriteObjectFrame(const TEscherRecord& object, IRowColSize& sizes, int32_t depth) {
  const TEscherSpContainerRecord* shape = OwnShape(object);
  const TMsObj* obj = ObjOf(shape);
  const int32_t type = ObjectTypeOf(obj);
  if (!shape || depth > kMaxFrameDepth || !IsObjectWrittenAsShape(obj, shape->OPT)) return LeaveOut(object);
  if (LeftOutWithoutItsPicture(*shape)) return;
  const TEscherOPTRecord& table = *shape->OPT;
  const int32_t flags = CmoFlagsOf(obj);
  if (const TKeptGraphicFrame* graphic = obj->GetKeptGraphic()) {
    WriteGraphicFrame(*shape, sizes, [&] { WriteKeptGraphic(*graphic); });
    return;
  }
  if (type == kObjTypeChart) {
    WriteGraphicFrame(*shape, sizes, [&] { WriteChartReference(*FramedChartOf(obj)); });
    return;
  }
  if (type == 0) {
    const auto* group = dynamic_cast<const TEscherSpgrContainerRecord*>(&object);
    StartPart(u"grpSp");
    StartPart(u"nvGrpSpPr");
    WriteNonVisualProperties(table, type);
    StartPart(u"cNvGrpSpPr");
    writer_->WriteEndElement();
    writer_->WriteEndElement();
    WriteGroupShapeProperties(*shape, sizes);
    // The members follow the group's own shape.
    for (int32_t i = 1; group && i < group->Children.GetCount(); ++i)
      WriteObjectFrame(*group->Children.GetItem(i), sizes, depth + 1);
    writer_->WriteEndElement();
    return;
  }
  if (type == 8) {
    LeaveOutPictureLink(*shape);
    StartPart(u"pic");
    if (flags & 0x08) writer_->WriteAttribute(u"fPublished", u"1");
    StartPart(u"nvPicPr");
    WriteNonVisualProperties(table, type);
    StartPart(u"cNvPicPr");
    if (!table.GetPreferRelativeResize()) writer_->WriteAttribute(u"preferRelativeResize", u"0");
    if (table.GetLockAspectRatio()) {
      Start(u"picLocks");
      writer_->WriteAttribute(u"noChangeAspect", u"1");
      End();
    }
    writer_->WriteEndElement();
    writer_->WriteEndElement();
    WritePicture(table, sizes);
    WriteShapeProperties(table, sizes);
    writer_->WriteEndElement();
    return;
  }
  StartPart(u"sp");
  if (flags & 0x08) writer_->WriteAttribute(u"fPublished", u"1");
  StartPart(u"nvSpPr");
  WriteNonVisualProperties(table, type);
  StartPart(u"cNvSpPr");
  writer_->WriteEndElement();
  writer_->WriteEndElement();
  WriteShapeProperties(table, sizes);
  WriteStyle(table);
  WriteTextBody(table);
  writer_->WriteEndElement();
}

// A picture whose OBJ names cells (a camera picture) or an object's storage is written as the
// picture it shows; what made it more than a picture is not (an embedded object the save carries
// as an entry of its own is no picture of the drawing part). A picture linked to its file keeps
// its link: the blip names the file.
void TXlsxDrawingWriter::LeaveOutPictureLink(const TEscherSpContainerRecord& shape) {
  constexpr uint16_t kPioCamera = 0x80;
  const TMsObj* obj = ObjOf(&shape);
  const TObjRecord* record = obj ? obj->Record() : nullptr;
  if (!record || !record->HasPictFmla()) return;
  const TxObjSubrecord* flags = record->GetRawSubrecord(kFtPioGrbit);
  const bool camera = flags && flags->Data().size() >= 6 && (flags->GetWord(4) & kPioCamera);
  if (camera)
    ReportLeftOut(std::make_unique<TObjectsLeftOut>(
        VexiloError::LinkedPicturesLeftOut,
        u"The link of a linked picture was left out of the save; the picture was kept.", leftOutSheet_, 1,
        shape.Label()));
  else
    ReportLeftOut(std::make_unique<TObjectsLeftOut>(VexiloError::EmbeddedObjectsLeftOut,
                                                    std::u16string(kEmbeddedObjectsLeftOutText), leftOutSheet_, 1,
                                                    shape.Label()));
}

bool TXlsxDrawingWriter::LeftOutWithoutItsPicture(const TEscherSpContainerRecord& shape) {
  if (ObjectTypeOf(ObjOf(&shape)) != 8 || !shape.OPT) return false;
  const TEscherOPTRecord& table = *shape.OPT;
  const int64_t number = table.GetBlipId();
  // A linked picture whose own picture is not saved names its file alone (WritePicture).
  if (number < 0 || (!LinkTargetOf(table).empty() && (table.GetPictureFlags() & TEscherOPTRecord::kPictureNotSaved)))
    return false;
  const TEscherBStoreRecord* store = workbook_->Globals().DrawingGroup.GetBlipStore();
  const TEscherBSERecord* entry = store ? store->Blip(number) : nullptr;
  std::u16string what;
  if (entry == nullptr)
    what = u"its reference names the stored picture " + IntToString(int32_t(number)) + u" of the " +
           IntToString(store ? store->GetBlipCount() : 0) + u" the file holds";
  else if (ImageContentType(entry->GetBlipType()).empty())
    what = u"its stored picture " + IntToString(int32_t(number)) + u" is of no kind of image";
  else
    return false;
  ReportLeftOut(std::make_unique<TObjectsLeftOut>(
      VexiloError::PicturesLeftOut, u"A picture whose picture cannot be found was left out of the save: " + what + u".",
      leftOutSheet_, 1, shape.Label()));
  return true;
}

void TXlsxDrawingWriter::WriteGraphicFrame(const TEscherSpContainerRecord& shape, IRowColSize& sizes,
                                           const std::function<void()>& writeGraphic) {
  const TEscherOPTRecord& table = *shape.OPT;
  const TMsObj* obj = ObjOf(&shape);
  StartPart(u"graphicFrame");
  writer_->WriteAttribute(u"macro", u"");
  if (CmoFlagsOf(obj) & 0x08) writer_->WriteAttribute(u"fPublished", u"1");
  StartPart(u"nvGraphicFramePr");
  WriteNonVisualProperties(table, ObjectTypeOf(obj));
  StartPart(u"cNvGraphicFramePr");
  if (table.GetLockAspectRatio()) {
    Start(u"graphicFrameLocks");
    writer_->WriteAttribute(u"noChangeAspect", u"1");
    End();
  }
  writer_->WriteEndElement();
  writer_->WriteEndElement();
  WriteTransform(shape, false, true, sizes);
  writeGraphic();
  writer_->WriteEndElement();
}

void TXlsxDrawingWriter::WriteChartReference(const TXlsxChartSpace& chart) {
  // The first chart of the package is chart1.xml, unless a kept part has that name.
  std::u16string name;
  for (int64_t n = int64_t(framedCharts_.size()) + 1;; ++n) {
    name = u"/xl/charts/chart" + DrawingNumberText(n) + u".xml";
    if (!names_ || names_->TakeName(name)) break;
  }
  framedCharts_.push_back(TFramedChart{name, &chart, drawingSheet_});
  const std::u16string id = package_->MakeRelationshipId(++relationshipCounter_);
  package_->AddRelationshipFromCurrent(TOpenXmlWriter::MakeRelativePartPath(package_->CurrentPartName(), name), false,
                                       id, kChartRelationship);
  Start(u"graphic");
  Start(u"graphicData");
  writer_->WriteAttribute(u"uri", kChartNamespaceUri);
  writer_->WriteStartElementPrefixed(u"c", u"chart", kChartNamespaceUri);
  writer_->WriteAttributePrefixed(u"r", u"id", kRelationshipsNamespace, id);
  writer_->WriteEndElement();
  End();
  End();
}

void TXlsxDrawingWriter::WriteKeptGraphic(const TKeptGraphicFrame& graphic) {
  std::map<std::u16string, std::u16string, std::less<>> ids;
  for (const TKeptRelationship& relationship : graphic.Relationships) {
    if (ids.contains(relationship.Id)) continue;
    const int64_t number = ++relationshipCounter_;
    ids.emplace(relationship.Id, package_->MakeRelationshipId(number));
    if (relationship.External)
      package_->AddRelationshipFromCurrent(relationship.Target, true, ids.at(relationship.Id), relationship.Type);
    else
      pendingGraphicParts_.emplace_back(number, &relationship);
  }
  writer_->WriteRaw(ReplaceRelationshipIds(graphic.Xml, u"r", [&](std::u16string_view id) {
    auto found = ids.find(id);
    return found == ids.end() ? std::u16string(id) : found->second;
  }));
}

void TXlsxDrawingWriter::WriteNonVisualProperties(const TEscherOPTRecord& table, int32_t objectType) {
  // A shape without a shape record has no id of its own (the reader takes none below 0): it is
  // named by one after the part's others.
  const int64_t id = table.GetShapeId() >= 0 ? table.GetShapeId() : ++lastShapeId_;
  std::u16string name = table.GetShapeName();
  if (name.empty()) {
    name = std::u16string(objectType == 30 ? ObjectNames::ShapeTypeName(table.GetShapeType())
                                           : ObjectNames::ObjectTypeName(objectType)) +
           u" " + DrawingNumberText(id);
  }
  StartPart(u"cNvPr");
  writer_->WriteAttribute(u"id", DrawingNumberText(id));
  writer_->WriteAttribute(u"name", name);
  if (const std::u16string alt = table.GetAltText(); !alt.empty()) writer_->WriteAttribute(u"descr", alt);
  if (!table.GetVisible()) writer_->WriteAttribute(u"hidden", u"1");
  WriteHyperlink(table.Kept.ClickHyperlink);
  WriteHyperlink(table.Kept.HoverHyperlink);
  writer_->WriteEndElement();
}

// A link that names its target by relationship gets a relationship of this part; one whose target
// is not a web address or file (a part of the package it was read from) has nothing to point at
// here and is left out, as is one whose relationship was missing.
void TXlsxDrawingWriter::WriteHyperlink(const TDrawingHyperlink& link) {
  if (link.IsEmpty()) return;
  if (RelationshipIds(link.Xml, u"r").empty()) {
    writer_->WriteRaw(link.Xml);
    return;
  }
  if (!package_ || !link.External || link.Target.empty()) return;
  const std::u16string id = package_->MakeRelationshipId(++relationshipCounter_);
  package_->AddRelationshipFromCurrent(link.Target, true, id, kHyperlinkRelationship);
  writer_->WriteRaw(ReplaceRelationshipIds(link.Xml, u"r", [&](std::u16string_view) { return id; }));
}

// The picture of a picture shape: the store picture its table shows, cropped as the table says,
// stretched over the shape.
void TXlsxDrawingWriter::WritePicture(const TEscherOPTRecord& table, IRowColSize&) {
  const int64_t number = table.GetBlipId();
  pictureLink_ = LinkTargetOf(table);
  if (number < 0 && pictureLink_.empty()) return;
  const TCropArea crop = table.GetCropArea();
  TOptionalRelativeRect source;
  if (crop.CropFromTop != 0 || crop.CropFromBottom != 0 || crop.CropFromLeft != 0 || crop.CropFromRight != 0)
    source = TDrawingRelativeRect::Create(crop.CropFromLeft / 65536.0, crop.CropFromTop / 65536.0,
                                          crop.CropFromRight / 65536.0, crop.CropFromBottom / 65536.0);
  const TXlsImgType type = table.GetBlipType();
  // A linked picture whose own picture is not to be written, or that has none, names its file alone.
  const bool linkOnly =
      !pictureLink_.empty() && (number < 0 || (table.GetPictureFlags() & TEscherOPTRecord::kPictureNotSaved));
  IBlip blip = CreateBlip(TBlipCompression::None, {}, table.GetImageFileName(),
                          type == TXlsImgType::Unknown ? std::u16string() : std::u16string(ImageContentType(type)), {},
                          linkOnly ? -1 : int32_t(number));
  const IFillStyle fill =
      CreateBlipFill(0, true, blip, std::make_unique<TBlipFillStretch>(TDrawingRelativeRect{}), source);
  WriteBlipFill(*fill->As<TBlipFill>(), partPrefix_);
  pictureLink_.clear();
}

void TXlsxDrawingWriter::StartPictureRelationships(std::set<std::u16string> reservedIds) {
  writer_ = &package_->Xml();
  writtenImages_.clear();
  reservedIds_ = std::move(reservedIds);
}

void TXlsxDrawingWriter::WriteMediaPart(std::u16string_view contentType, const TBytes& bytes, int64_t pictureNumber,
                                        bool embed) {
  if (!package_) return;
  const bool inStore = pictureNumber >= 0;
  if (!inStore) {
    if (bytes.empty()) RaiseXlsError(XlsErr::InternalError);
    do {
      pictureNumber = ++relationshipCounter_;
    } while (reservedIds_.contains(package_->MakeRelationshipId(pictureNumber)));
  }
  const std::u16string id = package_->MakeRelationshipId(pictureNumber);
  if (embed) writer_->WriteAttributePrefixed(u"r", u"embed", kRelationshipsNamespace, id);
  if (writtenImages_.contains(pictureNumber)) return;
  writtenImages_.insert(pictureNumber);
  std::u16string partName;
  if (inStore) {
    auto found = storeMedia_.find(pictureNumber);
    if (found == storeMedia_.end()) {
      // A store picture is one part of the package, whichever parts show it.
      const TEscherBStoreRecord* store = workbook_->Globals().DrawingGroup.GetBlipStore();
      const TEscherBSERecord* entry = store ? store->Blip(pictureNumber) : nullptr;
      if (!entry) RaiseXlsError(XlsErr::InternalError);
      TMemoryStream picture;
      const TXlsImgType type = entry->SaveGraphicToStream(picture);
      const std::u16string type16(ImageContentType(type));
      if (type16.empty()) RaiseXlsError(XlsErr::ErrorReadingRecords);
      const std::u16string name =
          TakeMediaName(names_, MediaPartPath(u"/xl/workbook.xml", MediaFileName(type16, pictureNumber), u""));
      package_->AddPendingPart(name, type16, picture.Bytes());
      found = storeMedia_.emplace(pictureNumber, name).first;
    }
    partName = found->second;
  } else {
    partName = TakeMediaName(
        names_, MediaPartPath(package_->CurrentPartName(), MediaFileName(contentType, pictureNumber), u"../"));
    package_->AddPendingPart(partName, contentType, bytes);
  }
  package_->AddRelationshipFromCurrent(TOpenXmlWriter::MakeRelativePartPath(package_->CurrentPartName(), partName),
                                       false, id, kImageRelationship);
}

}  // namespace Vexilo
