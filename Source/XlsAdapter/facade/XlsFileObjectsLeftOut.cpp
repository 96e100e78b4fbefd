// The report of the drawing content and the pivot tables a save in the other file format leaves
// out, sheet by sheet and kind by kind: what the format written has no form for is said, not
// dropped without a word.
#include <algorithm>
#include <set>

#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/drawing/ShapeGeom.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"
#include "XlsAdapter/drawing/EscherShapeRecords.h"
#include "XlsAdapter/drawing/FreeformPath.h"
#include "XlsAdapter/drawing/MsObj.h"
#include "XlsAdapter/drawing/ObjRecord.h"
#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/records/Biff8Strings.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/XlsxDrawingWriter.h"
#include "XlsAdapter/xlsx/XlsxEmbeddedObjects.h"
#include "XlsAdapter/xlsx/XlsxSheetObjects.h"
#include "XlsAdapter/xlsx/XlsxVmlLoader.h"
#include "XlsAdapter/xlsx/pivots/XlsxPivotTables.h"

namespace Vexilo {

namespace {

// Picture object flags (ftPioGrbit): a camera picture shows cells it is linked to.
constexpr uint16_t kPioCamera = 0x80;
constexpr int32_t kObjTypeNote = 25, kObjTypeGroup = 0, kObjTypePicture = 8;

struct TLeftOut {
  int32_t Shapes = 0, Controls = 0, LinkedPictures = 0, EmbeddedObjects = 0, Pictures = 0;
};

bool IsFormControlType(int32_t type) { return type == 7 || type == 11 || type == 12 || type == 14 || (type >= 16 && type <= 20); }

// What a package save leaves out of one object of a binary drawing (and of a group's members); the
// embedded objects it carries are not left out.
void CountForPackage(const TEscherRecord& object, TLeftOut& out, int32_t depth,
                     const std::set<const TEscherRecord*>& carried) {
  const auto* group = dynamic_cast<const TEscherSpgrContainerRecord*>(&object);
  const TEscherContainerRecord* shape = dynamic_cast<const TEscherSpContainerRecord*>(&object);
  if (group && group->Children.GetCount() > 0) shape = dynamic_cast<const TEscherSpContainerRecord*>(group->Children.GetItem(0));
  if (!shape || depth > 64 || carried.count(shape)) return;
  const TMsObj* obj = ShapeObj(*shape);
  const int32_t type = obj ? obj->GetObjType() : -1;
  const TObjRecord* record = obj ? obj->Record() : nullptr;
  // Comments and form controls go into the VML drawing, charts are reported with the charts, the
  // drop-down arrows of a filter are the application's own.
  if (type == kObjTypeNote || type == kObjTypeChart || (record && record->IsSystemDropDown())) return;
  if (IsFormControlType(type)) return;
  const auto* table = dynamic_cast<const TEscherSpContainerRecord*>(shape)->OPT;
  if (type == kObjTypePicture && record && record->HasPictFmla()) {
    const TxObjSubrecord* flags = record->GetRawSubrecord(kFtPioGrbit);
    const bool camera = flags && flags->Data().size() >= 6 && (flags->GetWord(4) & kPioCamera);
    // The picture is written; what made it more than a picture is not (an embedded object whose
    // storage the file lacks). A picture linked to its file keeps its link: the drawing part names
    // the file.
    ++(camera ? out.LinkedPictures : out.EmbeddedObjects);
  } else if (!IsObjectWrittenAsShape(obj, table)) {
    ++out.Shapes;
    return;
  } else if (table && !table->Kept.Geometry && table->GetShapeType() == 0 && HasFreeformVertices(*table) &&
             !FreeformGeometry(*table)) {
    ++out.Shapes;  // a freeform whose path has no custom geometry: drawn as a rectangle
  }
  if (type == kObjTypeGroup && group)
    for (int32_t i = 1; i < group->Children.GetCount(); ++i) CountForPackage(*group->Children.GetItem(i), out, depth + 1, carried);
}

// What a package save leaves out of the OBJ records a sheet keeps outside any drawing (some writers
// make lines and rectangles of OBJ records alone): none of them has a shape a drawing part could
// show. Comments have their boxes from the note list, and charts are reported with the charts.
void CountObjRecordsForPackage(const TSheet& sheet, TLeftOut& out) {
  for (int32_t i = 0; i < sheet.DrawingRecords.Count(); ++i) {
    const auto* record = dynamic_cast<const TxBaseRecord*>(sheet.DrawingRecords[i]);
    // ftCmo comes first: its type, then its object type.
    if (!record || record->Id != kObjRecordId || record->Data.size() < 6 || GetUInt16At(record->Data, 0) != kFtCmo) continue;
    const int32_t type = GetUInt16At(record->Data, 4);
    if (type == kObjTypeNote || type == kObjTypeChart) continue;
    ++(IsFormControlType(type) ? out.Controls : type == kObjTypePicture ? out.Pictures : out.Shapes);
  }
}

// Whether kept VML markup is a shape: its element is none of the shape type and layout elements.
bool IsVmlShapeMarkup(std::u16string_view markup) {
  const size_t start = markup.find(u'<');
  if (start == std::u16string_view::npos) return false;
  size_t end = markup.find_first_of(u" \t\r\n/>", start + 1);
  if (end == std::u16string_view::npos) end = markup.size();
  std::u16string_view name = markup.substr(start + 1, end - start - 1);
  if (const size_t colon = name.find(u':'); colon != std::u16string_view::npos) name = name.substr(colon + 1);
  return name != u"shapetype" && name != u"shapelayout";
}

// The pictures and shapes of a drawing part kept whole, which a binary save does not write: each
// picture, shape and connector, a group's members too (the group itself not; chart frames are
// reported with the charts), the fallback of alternate content not beside its choice. A shape that
// names a VML shape (a14:compatExt: Excel 2010 and later write one for each form control, ActiveX
// control and embedded object of the VML drawing) is no shape of its own: the binary save writes
// the form control and reports the others with their entries. A part that is no XML counts nothing.
void CountKeptDrawing(const TKeptPart& part, TLeftOut& out) {
  constexpr std::string_view kSpreadsheetDrawing = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
  constexpr std::string_view kDrawing2010 = "http://schemas.microsoft.com/office/drawing/2010/main";
  TReadOnlyMemoryStream stream(part.Data.data(), int64_t(part.Data.size()));
  TLeftOut found;
  try {
    TXmlReader xml(stream);
    int32_t fallback = 0;
    while (xml.NextTag()) {
      const std::string_view name = xml.LocalNameUtf8();
      if (name == "Fallback") {
        if (!xml.IsEmptyElement()) fallback += xml.IsEndTag() ? -1 : 1;
        continue;
      }
      if (xml.IsEndTag() || fallback > 0) continue;
      if (name == "compatExt" && xml.NamespaceUriUtf8() == kDrawing2010) --found.Shapes;
      if (xml.NamespaceUriUtf8() != kSpreadsheetDrawing) continue;
      if (name == "pic") ++found.Pictures;
      else if (name == "sp" || name == "cxnSp") ++found.Shapes;
    }
  } catch (const EVexiloException&) {
    return;
  }
  out.Pictures += found.Pictures;
  out.Shapes += std::max(found.Shapes, 0);
}

// What a binary save leaves out of a package's sheet: the entries kept from the package, which
// only a package save writes, but the embedded objects it carries, and the drawings kept whole (a
// chart sheet's, a drawing the drawing layer had no place for). Form controls are the sheet's own
// objects and are written.
// The shapes of a package whose custom geometry the vertices of a freeform could not hold.
int32_t CountUnheldFreeforms(const TEscherContainerRecord& container, int32_t depth) {
  int32_t count = 0;
  if (const auto* shape = dynamic_cast<const TEscherSpContainerRecord*>(&container); shape && shape->OPT) {
    const TShapeGeom* geometry = shape->OPT->Kept.Geometry.get();
    if (geometry && geometry->GetName().empty() && shape->OPT->GetShapeType() == 0 &&
        !HasFreeformVertices(*shape->OPT))
      ++count;
  }
  if (depth < 64)
    for (int32_t i = 0; i < container.Children.GetCount(); ++i)
      if (const auto* child = dynamic_cast<const TEscherContainerRecord*>(container.Children.GetItem(i)))
        count += CountUnheldFreeforms(*child, depth + 1);
  return count;
}

TLeftOut CountForBinary(const TSheet& sheet) {
  TLeftOut out;
  for (const TEscherContainerRecord* patriarch : SheetPatriarchs(sheet)) out.Shapes += CountUnheldFreeforms(*patriarch, 0);
  const TKeptSheetParts& kept = sheet.KeptParts;
  if (kept.SheetPart)
    for (const TKeptRelationship& relationship : kept.SheetPart->Relationships)
      if (relationship.Part && relationship.Type.ends_with(u"/drawing")) CountKeptDrawing(*relationship.Part, out);
  for (const TKeptSheetRelation& related : kept.Related)
    if (related.Element == TKeptSheetElement::Drawing && related.Part) CountKeptDrawing(*related.Part, out);
  std::set<int64_t> entryShapes, carried;
  for (const TPackageEmbeddedObject& object : PackageEmbeddedObjects(sheet)) carried.insert(object.ShapeId);
  for (const TKeptSheetObject& object : kept.Objects) {
    if (object.FormControl) continue;
    entryShapes.insert(object.ShapeId);
    if (!object.Control && carried.count(object.ShapeId)) continue;
    ++(object.Control ? out.Controls : out.EmbeddedObjects);
  }
  out.LinkedPictures = kept.PictureLinks;
  // The VML shapes kept as markup, but those that stand for an entry counted above (a group's own
  // number or one of its shapes') and the lines the save draws (TBinarySaveConversions); the shape
  // types and the layout kept beside them are no shapes.
  for (const std::u16string& shape : kept.VmlShapes) {
    const std::vector<int64_t> numbers = VmlShapeNumbers(shape);  // a group's and its shapes'
    TVmlLine line;
    if (IsVmlShapeMarkup(shape) &&
        std::none_of(numbers.begin(), numbers.end(), [&](int64_t number) { return entryShapes.count(number) > 0; }) &&
        !ReadVmlLine(shape, nullptr, line))
      ++out.Shapes;
  }
  return out;
}

// Each SXVIEW record of a binary file's sheet starts a pivot table: its name follows the 44 bytes of
// its fixed fields (the name's length at 40), a string without its count. A record cut short there
// gives the name as far as it goes.
constexpr int32_t kSxViewRecordId = 0x00B0;
constexpr size_t kSxViewNameLength = 40, kSxViewName = 44;

std::vector<std::u16string> BinaryPivotTables(const TSheet& sheet) {
  std::vector<std::u16string> names;
  for (int32_t i = 0; i < sheet.PivotViews.Count(); ++i) {
    const auto* view = dynamic_cast<const TxBaseRecord*>(sheet.PivotViews[i]);
    if (view == nullptr || view->Id != kSxViewRecordId) continue;
    std::u16string name;
    if (view->Data.size() > kSxViewName) {
      const int32_t length = GetUInt16At(view->Data, kSxViewNameLength);
      const bool wide = view->Data[kSxViewName] & 1;
      const int32_t fits = int32_t((view->Data.size() - kSxViewName - 1) / (wide ? 2 : 1));
      int64_t size = 0;
      ReadBiff8String(2, view->Data, int64_t(kSxViewName), size, name, std::min(length, fits), true);
    }
    names.push_back(std::move(name));
  }
  return names;
}

// The pivot tables of a package's sheet: the pivot table parts it relates to that were read as
// tables, named by their definitions.
std::vector<std::u16string> PackagePivotTables(const TSheet& sheet) {
  std::vector<std::u16string> names;
  for (const TKeptSheetRelation& related : sheet.KeptParts.Related) {
    const auto* table = related.Part ? dynamic_cast<const TXlsxPivotTable*>(related.Part->Model.get()) : nullptr;
    if (table == nullptr) continue;
    std::u16string name;
    for (const TXlsxAttribute& attribute : table->RootAttributes)
      if (attribute.NamespaceUri.empty() && attribute.LocalName == u"name") name = attribute.Value;
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace

void TXlsFile::ReportObjectsLeftOut(TFileFormats format) const {
  if (!TraceHandlerActive()) return;
  const bool package = format == TFileFormats::Xlsx || format == TFileFormats::Xlsm;
  if (!package && format != TFileFormats::Xls) return;
  const std::vector<std::u16string> names = workbook_->SheetNames();
  for (int32_t i = 0; i < workbook_->SheetCount(); ++i) {
    const TSheet& sheet = *workbook_->Sheets[i];
    TLeftOut out;
    if (package) {
      const std::vector<const TEscherContainerRecord*> patriarchs = SheetPatriarchs(sheet);
      std::set<const TEscherRecord*> carried;
      if (!patriarchs.empty())
        for (const TXlsEmbeddedObject& object :
             CarriedEmbeddedObjects(sheet, [this](std::u16string_view name) { return EmbeddedObjectStorage(name); }))
          carried.insert(object.Shape);
      // The patriarch's first child is its own shape.
      for (const TEscherContainerRecord* patriarch : patriarchs)
        for (int32_t c = 1; c < patriarch->Children.GetCount(); ++c)
          CountForPackage(*patriarch->Children.GetItem(c), out, 0, carried);
      CountObjRecordsForPackage(sheet, out);
    } else {
      out = CountForBinary(sheet);
    }
    const struct {
      VexiloError kind;
      int32_t count;
      const char16_t* message;
    } reports[] = {
        {VexiloError::ShapesLeftOut, out.Shapes, u"Shapes the file format cannot hold were left out of the save."},
        {VexiloError::FormControlsLeftOut, out.Controls,
         u"Controls the file format cannot hold were left out of the save."},
        {VexiloError::LinkedPicturesLeftOut, out.LinkedPictures,
         u"The links of linked pictures were left out of the save; the pictures were kept."},
        {VexiloError::EmbeddedObjectsLeftOut, out.EmbeddedObjects,
         kEmbeddedObjectsLeftOutText},
        {VexiloError::PicturesLeftOut, out.Pictures, u"Pictures the file format cannot hold were left out of the save."},
    };
    for (const auto& report : reports)
      if (report.count > 0)
        ReportAndFree(std::make_unique<TObjectsLeftOut>(report.kind, report.message, names[size_t(i)], report.count));
    // The two formats' pivot tables have no form in each other: a package's are parts, a binary
    // file's records.
    for (std::u16string& pivot : package ? BinaryPivotTables(sheet) : PackagePivotTables(sheet))
      ReportAndFree(std::make_unique<TPivotTableLeftOut>(
          u"A pivot table the file format cannot hold was left out of the save; its cells were kept.",
          names[size_t(i)], std::move(pivot)));
  }
  // A binary file has no place for the package's thumbnail picture; no sheet holds it.
  if (!package && !Globals().KeptParts.PackageParts.empty())
    ReportAndFree(std::make_unique<TObjectsLeftOut>(VexiloError::PicturesLeftOut,
                                                    u"The package's thumbnail picture was left out of the save.", u"",
                                                    int32_t(Globals().KeptParts.PackageParts.size())));
}

}  // namespace Vexilo
