// A chart sheet of a binary file in a package. Its chart is chart records, which no chart part is
// written from (the save reports the chart as left out); the sheet keeps its place, name and window
// in the workbook as a chart sheet whose drawing frames a chart with no series. A section kept as
// records that the sheet list calls a chart, and the sheet that stands in when the package would
// hold no sheet, are written the same way.

#include <string>
#include <vector>

#include "XlsAdapter/sheets/ChartSheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "XlsAdapter/xlsx/OfficeRelationships.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/sheets/SheetViewAttributes.h"
#include "XlsAdapter/xlsx/kept/XlsxKeptPartWriter.h"
#include "XlsAdapter/xlsx/XlsxRecordWriter.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kEmptyChartDrawingContentType = u"application/vnd.openxmlformats-officedocument.drawing+xml";
constexpr std::u16string_view kEmptyChartContentType =
    u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml";

// The chart fills the sheet's page: a frame at the origin with Excel's default chart sheet size.
constexpr std::u16string_view kEmptyChartDrawing =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    u"<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
    u"xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><xdr:absoluteAnchor>"
    u"<xdr:pos x=\"0\" y=\"0\"/><xdr:ext cx=\"9309100\" cy=\"6072188\"/><xdr:graphicFrame macro=\"\">"
    u"<xdr:nvGraphicFramePr><xdr:cNvPr id=\"2\" name=\"Chart 1\"/><xdr:cNvGraphicFramePr>"
    u"<a:graphicFrameLocks noGrp=\"1\"/></xdr:cNvGraphicFramePr></xdr:nvGraphicFramePr>"
    u"<xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></xdr:xfrm><a:graphic>"
    u"<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
    u"<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
    u"xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:id=\"";
constexpr std::u16string_view kEmptyChartDrawingEnd =
    u"\"/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:absoluteAnchor></xdr:wsDr>";

// A column chart without series over its two axes: what readers expect of a chart part.
constexpr std::u16string_view kEmptyChart =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    u"<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
    u"xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    u"xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><c:chart>"
    u"<c:autoTitleDeleted val=\"1\"/><c:plotArea><c:layout/><c:barChart><c:barDir val=\"col\"/>"
    u"<c:grouping val=\"clustered\"/><c:varyColors val=\"0\"/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
    u"<c:catAx><c:axId val=\"1\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"0\"/>"
    u"<c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:scaling>"
    u"<c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"0\"/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/>"
    u"</c:valAx></c:plotArea><c:plotVisOnly val=\"1\"/></c:chart></c:chartSpace>";

}  // namespace

bool IsBinaryChartSheet(const TSheet& sheet) {
  const auto* chart = dynamic_cast<const TVxlChart*>(&sheet);
  return chart != nullptr && !chart->Embedded && sheet.KeptParts.SheetPart == nullptr;
}

namespace {

constexpr uint8_t kChartSheetListKind = 2;  // a chart sheet in the workbook's sheet list

}  // namespace

std::vector<bool> SheetsWrittenToPackage(const TWorkbook& workbook) {
  const TWorkbookGlobals& globals = workbook.Globals();
  std::vector<bool> written(size_t(workbook.SheetCount()), false);
  bool any = false;
  for (int32_t i = 0; i < workbook.SheetCount(); ++i) {
    written[size_t(i)] = SheetWrittenToPackage(*workbook.Sheets[i]) ||
                         (i < globals.SheetCount() && globals.BoundSheets.Record(i).GetSheetType() == kChartSheetListKind);
    any = any || written[size_t(i)];
  }
  if (any) return written;
  int32_t standIn = -1;
  for (int32_t i = 0; i < workbook.SheetCount() && standIn < 0; ++i)
    if (i < globals.SheetCount() && globals.GetSheetVisible(i) == TXlsSheetVisible::Visible) standIn = i;
  if (standIn < 0 && workbook.SheetCount() > 0) standIn = 0;
  if (standIn >= 0) written[size_t(standIn)] = true;
  return written;
}

// A part name of the family that no kept part has.
std::u16string TXlsxRecordWriter::FreePartName(std::u16string_view prefix, int64_t first) {
  for (int64_t n = first;; ++n) {
    std::u16string name(prefix);
    for (char c : std::to_string(n)) name += char16_t(c);
    name += u".xml";
    if (keptWriter_->TakeName(name)) return name;
  }
}

void TXlsxRecordWriter::WriteEmptyChartSheet(const TSheet& sheet, int32_t index) {
  const TSheetRelationship info = writer_.GetSheetPartInfo(int32_t(TSheetType::Chart), false);
  writer_.CreatePart(info.PartName, info.ContentType);
  writer_.AddRelationshipToCurrentN(u"/xl/workbook.xml", info.RelationshipType, int64_t(index) + 1);
  writer_.WriteStartDocument("chartsheet", true);
  // A chart sheet's view has only these of a worksheet view's attributes.
  std::vector<TXmlAtt> view = SheetViewAttributes(sheet.Window(), true);
  std::erase_if(view, [](const TXmlAtt& a) {
    return a.Name != u"tabSelected" && a.Name != u"zoomScale" && a.Name != u"zoomToFit";
  });
  writer_.WriteStartElement("sheetViews");
  writer_.WriteStartElement("sheetView", false);
  writer_.WriteAttributeList(view);
  writer_.WriteIntAttribute("workbookViewId", 0);
  writer_.WriteEndElement();
  writer_.WriteEndElement();
  WritePageMargins(sheet.PageSetup());
  writer_.WriteStartElement("drawing", false);
  writer_.WriteRelIdAttribute("id", 1);
  writer_.WriteEndElement();
  writer_.WriteEndDocument();

  const std::u16string drawing = FreePartName(u"/xl/drawings/drawing", int64_t(index) + 1);
  writer_.CreatePart(drawing, kEmptyChartDrawingContentType);
  writer_.AddRelationshipToCurrentN(info.PartName, kDrawingRelationship, 1);
  const std::u16string chart = FreePartName(u"/xl/charts/chart", int64_t(index) + 1);
  const std::u16string chartId = writer_.MakeRelationshipId(1);
  writer_.AddRelationshipFromCurrent(TOpenXmlWriter::MakeRelativePartPath(drawing, chart), false, chartId,
                                     kChartRelationship);
  writer_.WriteRawXml(std::u16string(kEmptyChartDrawing) + chartId + std::u16string(kEmptyChartDrawingEnd));
  writer_.CreatePart(chart, kEmptyChartContentType);
  writer_.WriteRawXml(kEmptyChart);
}

}  // namespace Vexilo
