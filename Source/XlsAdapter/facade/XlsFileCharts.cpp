// The workbook object's charts: the chart of a chart sheet or of a chart object of the active sheet.
#include "Core/errors/CoreErrors.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/XlsChart.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/ChartSheet.h"

namespace Vexilo {

std::shared_ptr<TXlsChart> TXlsFile::GetChart(int32_t objectIndex, std::u16string_view objectPath) {
  TSheet& sheet = ActiveSheet();
  TVxlChart* chart = AsChartSheet(&sheet);
  if (!objectPath.empty() || !chart || chart->Embedded) {
    // A path that names its object by itself needs no index.
    if (objectPath.find_first_of(u"\\@|") == std::u16string_view::npos)
      CheckParameterRange(objectIndex, 1, sheet.Drawing.ObjectCount(), VxlParam::ObjectIndex);
    chart = dynamic_cast<TVxlChart*>(sheet.Drawing.GetObjectChart(objectIndex - 1, objectPath));
  }
  return chart ? std::make_shared<TXlsChart>(*this, chart) : nullptr;
}

}  // namespace Vexilo
