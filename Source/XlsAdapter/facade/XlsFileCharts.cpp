// The workbook object's charts: the chart of a chart sheet or of a chart object of the active sheet,
// and the report of the charts a save leaves out (those another file format has no form for, and
// the frames of a package whose chart part held no chart) and of the sheets a package cannot hold.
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

namespace {

bool TypeEndsWith(std::u16string_view text, std::u16string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The charts of a package's sheet: a chart sheet's own part, the charts the sheet's kept drawings
// relate to, and the chart objects that show a chart part.
int32_t PackageCharts(const TSheet& sheet) {
  const TKeptSheetParts& kept = sheet.KeptParts;
  int32_t charts = kept.SheetPart && TypeEndsWith(kept.SheetRelationshipType, u"/chartsheet") ? 1 : 0;
  for (const TKeptSheetRelation& related : kept.Related) {
    if (related.Element != TKeptSheetElement::Drawing || !related.Part) continue;
    for (const TKeptRelationship& relationship : related.Part->Relationships)
      charts += TypeEndsWith(relationship.Type, u"/chart") ? 1 : 0;
  }
  return charts + int32_t(sheet.Drawing.PackageCharts().size());
}

// The charts of a binary file's sheet: a chart sheet, or the chart objects of its drawing.
int32_t BinaryCharts(TSheet& sheet) {
  if (const TVxlChart* chart = AsChartSheet(&sheet); chart && !chart->Embedded) return 1;
  int32_t charts = 0;
  for (int32_t i = 0; i < sheet.Drawing.ObjectCount(); ++i) charts += sheet.Drawing.GetObjectChart(i, u"") ? 1 : 0;
  return charts;
}

// The chart objects of a package's sheet whose chart part holds no chart space: a package save has
// no chart to frame for them.
int32_t ChartsWithoutChartSpace(const TSheet& sheet) {
  int32_t charts = 0;
  for (const IPackageChart* chart : sheet.Drawing.PackageCharts()) charts += chart->ShowsChart() ? 0 : 1;
  return charts;
}

}  // namespace

void TXlsFile::ReportChartsLeftOut(TFileFormats format) const {
  if (!TraceHandlerActive()) return;
  const bool package = format == TFileFormats::Xlsx || format == TFileFormats::Xlsm;
  if (!package && format != TFileFormats::Xls) return;
  const std::vector<std::u16string> names = workbook_->SheetNames();
  for (int32_t i = 0; i < workbook_->SheetCount(); ++i) {
    TSheet& sheet = *workbook_->Sheets[i];
    // A package's charts are chart parts, which a binary file has no records for; a binary file's
    // charts are chart records, which no package part is written from.
    const int32_t charts = package ? BinaryCharts(sheet) : PackageCharts(sheet);
    if (charts > 0)
      ReportAndFree(std::make_unique<TChartsLeftOut>(
          u"Charts the file format cannot hold were left out of the save.", names[size_t(i)], charts));
    const int32_t empty = package ? ChartsWithoutChartSpace(sheet) : 0;
    if (empty > 0)
      ReportAndFree(std::make_unique<TChartsLeftOut>(
          u"Chart frames whose chart part holds no chart were left out of the save.", names[size_t(i)], empty));
  }
}

void TXlsFile::ReportSheetsLeftOut(TFileFormats format) const {
  if (!TraceHandlerActive() || (format != TFileFormats::Xlsx && format != TFileFormats::Xlsm)) return;
  const std::vector<std::u16string> names = workbook_->SheetNames();
  const std::vector<bool> written = SheetsWrittenToPackage(*workbook_);
  for (int32_t i = 0; i < workbook_->SheetCount(); ++i) {
    const TSheet& sheet = *workbook_->Sheets[i];
    if (!written[size_t(i)])
      ReportAndFree(std::make_unique<TSheetLeftOut>(u"A sheet the file format cannot hold was left out of the save.",
                                                    names[size_t(i)]));
    // Held all the same, as an empty chart sheet: its records are what is left out.
    else if (!SheetWrittenToPackage(sheet))
      ReportAndFree(std::make_unique<TSheetLeftOut>(
          u"The records of a sheet the file format cannot hold were left out of the save: an empty chart sheet keeps its place.",
          names[size_t(i)]));
  }
}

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
