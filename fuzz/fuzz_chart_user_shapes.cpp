// Fuzzes the reader of a chart's user shapes: a user-shapes part alone read into anchors with their
// objects, each object added to a worksheet's drawing inside a chart shape's container (as a chart
// of the sheet's drawing holds them), and every chart shape copied into the same drawing. Damaged
// input may only raise the engine's errors; every anchor read holds an object.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "CleanRefusal.h"
#include "FuzzWorkbook.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/drawing/EscherCaches.h"
#include "XlsAdapter/drawing/EscherRecord.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/sheets/WorkSheet.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingLoader.h"
#include "XlsAdapter/xlsx/charts/ChartShapeProps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Vexilo;
  TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  TWorkbook& workbook = FuzzWorkbook();
  std::vector<TXlsxUserShape> shapes;
  if (!RanOrRefused([&] {
    TXmlReader reader(stream);
    TXlsxDrawingLoader(reader).ReadChartUserShapes(shapes);
  })) return 0;
  TWorkSheet sheet(workbook.Globals());
  sheet.InitNewSheet();
  TDrawing& drawing = sheet.Drawing;
  drawing.CreateEmptyDrawing(&workbook.Globals().DrawingGroup);
  TEscherDwgGroupCache* groupCache = drawing.Cache().Patriarch->DwgGroupCache;
  TDrawing::TNewObjectContext context;
  context.Group = &workbook.Globals().DrawingGroup;
  TChartShapePropsList list;
  for (const TXlsxUserShape& shape : shapes) {
    if (!shape.Object.Properties) std::abort();
    auto props = std::make_unique<TChartShapeProps>(groupCache, &drawing.Cache());
    if (!RanOrRefused([&] {
      drawing.AddObject(context, *shape.Object.Properties, props->Shape.get());
    })) continue;  // groups deeper than the records hold
    list.push_back(std::move(props));
  }
  for (const auto& props : list) {
    const auto copy = props->CopyTo(groupCache, &drawing.Cache(), nullptr);
    if (copy->Shape->Children.GetCount() != props->Shape->Children.GetCount()) std::abort();
  }
  return 0;
}
