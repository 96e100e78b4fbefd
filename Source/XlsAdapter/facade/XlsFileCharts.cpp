// The workbook object's charts: the chart of a chart sheet or of a chart object of the active sheet.
#include "Core/base/VexiloErrorInfo.h"
#include "Core/errors/CoreErrors.h"
#include "XlsAdapter/drawing/EmbeddedChart.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/XlsChart.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/ChartSheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/XlsxRecordWriter.h"

namespace Vexilo {

std::shared_ptr<TExcelChart> TXlsFile::GetChart(int32_t objectIndex, std::u16string_view objectPath) {
  TSheet& sheet = ActiveSheet();
  TVxlChart* chart = AsChartSheet(&sheet);
  if (!objectPath.empty() || !chart || chart->Embedded) {
    CheckObjectIndexForPath(objectIndex, sheet.Drawing.ObjectCount(), objectPath, VxlParam::ObjectIndex);
    chart = dynamic_cast<TVxlChart*>(sheet.Drawing.GetObjectChart(objectIndex - 1, objectPath));
  }
  return chart ? std::make_shared<TXlsChart>(*this, chart) : nullptr;
}

}  // namespace Vexilo
