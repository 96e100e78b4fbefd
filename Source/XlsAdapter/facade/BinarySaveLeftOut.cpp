// What a .xls save of a workbook read from a package leaves out of what the package kept in a form
// of its own: the binary writer writes the sheets' records alone, so each part, entry and markup the
// conversions do not turn into records is reported here, as the save passes it by.
#include <algorithm>
#include <set>

#include "Core/base/SaveReport.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/drawing/ShapeGeom.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"
#include "XlsAdapter/drawing/EscherShapeRecords.h"
#include "XlsAdapter/drawing/FreeformPath.h"
#include "XlsAdapter/facade/BinarySaveConversions.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingWriter.h"
#include "XlsAdapter/xlsx/drawing/XlsxEmbeddedObjects.h"
#include "XlsAdapter/xlsx/pivots/XlsxPivotTables.h"

namespace Vexilo {

namespace {

bool TypeEndsWith(std::u16string_view text, std::u16string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::u16string ShapeLabel(int64_t id) { return u"shape " + FromUtf8(std::to_string(id)); }

void ReportObject(VexiloError kind, std::u16string message, const std::u16string& sheetName, std::u16string object) {
  ReportLeftOut(std::make_unique<TObjectsLeftOut>(kind, std::move(message), sheetName, 1, std::move(object)));
}

// The pictures and shapes of a drawing part kept whole, which a binary save does not write: each
// picture, shape and connector, a group's members too (the group itself not; chart frames are
// reported with the charts), the fallback of alternate content not beside its choice. A shape that
// names a VML shape (a14:compatExt: Excel 2010 and later write one for each form control, ActiveX
// control and embedded object of the VML drawing) is no shape of its own: the binary save writes
// the form control and reports the others with their entries. A part that is no XML holds nothing
// this save could name.
void LeaveOutKeptDrawing(const TKeptPart& part, const std::u16string& sheetName) {
  constexpr std::string_view kSpreadsheetDrawing = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
  constexpr std::string_view kDrawing2010 = "http://schemas.microsoft.com/office/drawing/2010/main";
  TReadOnlyMemoryStream stream(part.Data.data(), int64_t(part.Data.size()));
  std::vector<std::u16string> pictures, shapes;
  int32_t standIns = 0;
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
      if (name == "compatExt" && xml.NamespaceUriUtf8() == kDrawing2010) ++standIns;
      if (xml.NamespaceUriUtf8() != kSpreadsheetDrawing) continue;
      if (name == "pic") pictures.push_back(part.Name);
      else if (name == "sp" || name == "cxnSp") shapes.push_back(part.Name);
    }
  } catch (const EVexiloException&) {
    return;
  }
  for (const std::u16string& picture : pictures)
    ReportObject(VexiloError::PicturesLeftOut, u"A picture the file format cannot hold was left out of the save.",
                 sheetName, picture);
  for (size_t i = size_t(std::min<int64_t>(standIns, int64_t(shapes.size()))); i < shapes.size(); ++i)
    ReportObject(VexiloError::ShapesLeftOut, u"A shape the file format cannot hold was left out of the save.", sheetName,
                 shapes[i]);
}

// The shapes of a package whose custom geometry the vertices of a freeform could not hold: the
// binary drawing has them without their outline.
void LeaveOutUnheldFreeforms(const TEscherContainerRecord& container, int32_t depth, const std::u16string& sheetName) {
  if (const auto* shape = dynamic_cast<const TEscherSpContainerRecord*>(&container); shape && shape->OPT) {
    const TShapeGeom* geometry = shape->OPT->Kept.Geometry.get();
    if (geometry && geometry->GetName().empty() && shape->OPT->GetShapeType() == 0 && !HasFreeformVertices(*shape->OPT))
      ReportObject(VexiloError::ShapesLeftOut, u"A shape whose outline the file format cannot hold was left out of the save.",
                   sheetName, shape->OPT->GetShapeName());
  }
  if (depth < 64)
    for (int32_t i = 0; i < container.Children.GetCount(); ++i)
      if (const auto* child = dynamic_cast<const TEscherContainerRecord*>(container.Children.GetItem(i)))
        LeaveOutUnheldFreeforms(*child, depth + 1, sheetName);
}

// The charts of a package's sheet: a chart sheet's own part, the charts the sheet's kept drawings
// relate to, and the chart objects that show a chart part. A binary file has chart records only.
void LeaveOutCharts(const TSheet& sheet, const std::u16string& sheetName) {
  const TKeptSheetParts& kept = sheet.KeptParts;
  const std::u16string message = u"A chart the file format cannot hold was left out of the save.";
  if (kept.SheetPart && TypeEndsWith(kept.SheetRelationshipType, u"/chartsheet"))
    ReportLeftOut(std::make_unique<TChartsLeftOut>(message, sheetName, 1));
  for (const TKeptSheetRelation& related : kept.Related) {
    if (related.Element != TKeptSheetElement::Drawing || !related.Part) continue;
    for (const TKeptRelationship& relationship : related.Part->Relationships)
      if (TypeEndsWith(relationship.Type, u"/chart"))
        ReportLeftOut(std::make_unique<TChartsLeftOut>(message, sheetName, 1, relationship.Target));
  }
  for (std::u16string& chart : sheet.Drawing.PackageChartLabels())
    ReportLeftOut(std::make_unique<TChartsLeftOut>(message, sheetName, 1, std::move(chart)));
}

// The names of the maps of a package's xmlMaps part (its <Map Name="..."> elements); none for a part
// that is no XML.
std::vector<std::u16string> XmlMapNames(const TKeptPart& part) {
  std::vector<std::u16string> names;
  TReadOnlyMemoryStream stream(part.Data.data(), int64_t(part.Data.size()));
  try {
    TXmlReader xml(stream);
    while (xml.NextTag())
      if (!xml.IsEndTag() && xml.LocalNameUtf8() == "Map") names.push_back(xml.GetAttribute(u"Name"));
  } catch (const EVexiloException&) {
  }
  return names;
}

// A binary file has no XML maps: the workbook's maps (one entry for each) and the cells a map binds
// one by one on a sheet (one for each sheet's part) are left out; the cells keep their values.
void LeaveOutXmlMaps(const TWorkbook& workbook) {
  for (const TKeptWorkbookRelation& related : workbook.Globals().KeptParts.OtherWorkbookParts) {
    if (!TypeEndsWith(related.Type, u"/xmlMaps") || !related.Part) continue;
    std::vector<std::u16string> maps = XmlMapNames(*related.Part);
    if (maps.empty()) maps.push_back(related.Part->Name);
    for (std::u16string& map : maps)
      ReportObject(VexiloError::XmlMapsLeftOut,
                   u"An XML map the file format cannot hold was left out of the save; the cells it fills were kept.", u"",
                   std::move(map));
  }
  for (int32_t s = 0; s < workbook.SheetCount(); ++s)
    for (const TKeptSheetRelation& related : workbook.Sheets[s]->KeptParts.Related)
      if (related.Part && TypeEndsWith(related.Type, u"/tableSingleCells"))
        ReportObject(VexiloError::XmlMapsLeftOut,
                     u"The cells an XML map binds one by one, which the file format cannot hold, were left out of the "
                     u"save; their values were kept.",
                     workbook.Globals().GetSheetName(s), related.Part->Name);
}

}  // namespace

void TBinarySaveConversions::LeaveOutPackageParts() {
  const TWorkbook& workbook = file_.Workbook();
  for (int32_t s = 0; s < workbook.SheetCount(); ++s) {
    const TSheet& sheet = *workbook.Sheets[s];
    const std::u16string name = workbook.Globals().GetSheetName(s);
    const TKeptSheetParts& kept = sheet.KeptParts;
    for (const TEscherContainerRecord* patriarch : SheetPatriarchs(sheet)) LeaveOutUnheldFreeforms(*patriarch, 0, name);
    if (kept.SheetPart)
      for (const TKeptRelationship& relationship : kept.SheetPart->Relationships)
        if (relationship.Part && relationship.Type.ends_with(u"/drawing")) LeaveOutKeptDrawing(*relationship.Part, name);
    for (const TKeptSheetRelation& related : kept.Related)
      if (related.Element == TKeptSheetElement::Drawing && related.Part) LeaveOutKeptDrawing(*related.Part, name);
    // The controls and embedded objects a binary file holds are the form controls (the sheet's own
    // objects) and the objects the conversions carried with their storages.
    std::set<int64_t> carried;
    for (const TPackageEmbeddedObject& object : PackageEmbeddedObjects(sheet)) carried.insert(object.ShapeId);
    for (const TKeptSheetObject& object : kept.Objects) {
      if (object.FormControl || (!object.Control && carried.count(object.ShapeId))) continue;
      if (object.Control)
        ReportObject(VexiloError::FormControlsLeftOut, u"A control the file format cannot hold was left out of the save.",
                     name, ShapeLabel(object.ShapeId));
      else
        ReportObject(VexiloError::EmbeddedObjectsLeftOut, std::u16string(kEmbeddedObjectsLeftOutText), name,
                     ShapeLabel(object.ShapeId));
    }
    for (int32_t i = 0; i < kept.PictureLinks; ++i)
      ReportObject(VexiloError::LinkedPicturesLeftOut,
                   u"The link of a linked picture was left out of the save; the picture was kept.", name, {});
    LeaveOutCharts(sheet, name);
    // The two formats' pivot tables have no form in each other: a package's are parts, a binary
    // file's records.
    for (const TKeptSheetRelation& related : kept.Related) {
      const auto* table = related.Part ? dynamic_cast<const TXlsxPivotTable*>(related.Part->Model.get()) : nullptr;
      if (table == nullptr) continue;
      std::u16string pivot;
      for (const TXlsxAttribute& attribute : table->RootAttributes)
        if (attribute.NamespaceUri.empty() && attribute.LocalName == u"name") pivot = attribute.Value;
      ReportLeftOut(std::make_unique<TPivotTableLeftOut>(
          u"A pivot table the file format cannot hold was left out of the save; its cells were kept.", name,
          std::move(pivot)));
    }
  }
  LeaveOutXmlMaps(workbook);
  // A binary file has no place for the package's thumbnail picture. It belongs to the workbook, not
  // to a sheet: the report names no sheet, and names the picture by its part.
  for (const TKeptWorkbookRelation& related : workbook.Globals().KeptParts.PackageParts)
    ReportObject(VexiloError::PicturesLeftOut, u"The package's thumbnail picture was left out of the save.", u"",
                 related.Part ? related.Part->Name : u"thumbnail");
}

}  // namespace Vexilo
