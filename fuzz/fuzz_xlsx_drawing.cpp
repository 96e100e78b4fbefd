// Fuzzes the drawing part reader: a drawing part alone read into anchored objects, measured on an
// empty sheet, with every chart frame answered by an empty chart space. An
// anchor that is placed must lie inside the sheet.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "CleanRefusal.h"
#include "FuzzWorkbook.h"
#include "Core/base/EngineLimits.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/sheets/RowColSize.h"
#include "XlsAdapter/sheets/WorkSheet.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingLoader.h"
#include "XlsAdapter/xlsx/charts/XlsxChartSpace.h"

namespace {

using namespace Vexilo;

class TEmptyCharts final : public IDrawingChartSource {
 public:
  std::shared_ptr<TXlsxChartSpace> LoadChart(const std::u16string&) override {
    return std::make_shared<TXlsxChartSpace>();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  TWorkSheet sheet(FuzzWorkbook().Globals());
  sheet.InitNewSheet();
  RowColSize sizes(sheet);
  TEmptyCharts charts;
  std::vector<TXlsxDrawingObject> objects;
  if (!RanOrRefused([&] {
    TXmlReader reader(stream);
    TXlsxDrawingLoader(reader).ReadSheetDrawing(&sizes, false, &charts, objects);
  })) return 0;
  for (const TXlsxDrawingObject& object : objects) {
    if (!object.Properties) std::abort();
    const TClientAnchor& anchor = object.Properties->GetAnchor();
    if (anchor.HasValue() && (anchor.Row1 < 0 || anchor.Col1 < 0 || anchor.Row2 > MaxRowIndex() + 1 ||
                              anchor.Col2 > MaxColumnIndex() + 1))
      std::abort();
  }
  return 0;
}
