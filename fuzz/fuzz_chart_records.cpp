// A chart sub-stream of any bytes, from its CHART record on: what loads is written with the size the
// chart reports, a copy writes the same records, and what was written loads again into a chart that
// writes it unchanged. Moving cells under the series formulas never fails for want of a workbook;
// the property table of every GELFRAME reads or is an engine error, and so do the chart's axes and
// legend and what each frame, text, data format (with the DrawingML of its SHAPEPROPSSTREAM), axis
// parent and series says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "CleanRefusal.h"
#include "Core/cells/XlsCellRange.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/sheets/charts/ChartDef.h"
#include "XlsAdapter/sheets/charts/ChartReadOuts.h"
#include "XlsAdapter/sheets/charts/ChartSeriesRecords.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingLoader.h"

using namespace Vexilo;

namespace {

void LoadChart(TChartDef& chart, std::span<const uint8_t> stream) {
  TRecordStreamLoader loader(stream, false);
  loader.ReadHeader();
  chart.LoadFromStream(loader, loader.LoadRecord(false), {});
}

// Reads the property table of every GELFRAME of the list and of the blocks below it.
void ReadGelFrames(const TChartRecordList& list, int32_t depth) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    if (list.GetItem(i)->GetId() == kChartGelFrame) {
      RanOrRefused([&] {
        (void)GetGelFrameShapeOptions(list, i);
      });  // a table cut short or damaged: an engine error
    }
    if (const TChartBaseRecord* record = list.ChartRecord(i); record && record->Children() && depth < kMaxChartDepth)
      ReadGelFrames(*record->Children(), depth + 1);
  }
}

// What every record of the list and of the blocks below it says as the chart object model.
void ReadOut(const TChartRecordList& list, int32_t depth) {
  TChartReadContext context;  // no workbook: no fonts, formats or values
  context.ShapeXml = &ReadShapePropertiesXml;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TxChartBaseRecord* record = ChartRecordAt(&list, i);
    if (!record) continue;
    RanOrRefused([&] {
      switch (record->Id) {
        case kChartFrame: (void)ReadFrameOptions(record->Children()); break;
        case kChartText: (void)ReadDataLabel(*record, context, true, true); break;
        case kChartDataFormat: (void)ReadSeriesOptions(record, context.ShapeXml); break;
        case kChartAxisParent: (void)ReadPlotArea(*record); break;
        case kChartSeriesRecordId: (void)ReadSeriesRecord(*record, context, true, true, true); break;
        case kChartLegendXn: {
          int32_t entry = 0;
          (void)GetLegendEntryOptions(*record, nullptr, entry);
          break;
        }
        default: break;
      }
    });  // a GELFRAME's table cut short: an engine error
    if (record->Children() && depth < kMaxChartDepth) ReadOut(*record->Children(), depth + 1);
  }
}

TBytes Write(const TChartDef& chart) {
  MemOle2 stream;
  chart.SaveToStream(stream, nullptr);
  TBytes bytes = stream.GetBytes();
  if (int64_t(bytes.size()) != chart.TotalSize()) std::abort();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytes written;
  if (!RanOrRefused([&] {
    TChartDef chart;
    LoadChart(chart, std::span<const uint8_t>(data, size));
    written = Write(chart);
    if (Write(*chart.CopyTo(nullptr)) != written) std::abort();
    (void)chart.HasExternRefs();
    ReadGelFrames(chart.Records(), 0);
    ReadOut(chart.Records(), 0);
    RanOrRefused([&] { (void)GetChartAxes(chart, TChartReadContext()); });
    RanOrRefused([&] { (void)GetChartLegend(chart, nullptr); });
    chart.GetChartCache()->ArrangeInsertRange(TXlsCellRange::Create(2, 0, 4, 255), 1, 0, nullptr);
    chart.GetChartCache()->ArrangeMoveRange(TXlsCellRange::Create(0, 0, 3, 3), 5, 5, nullptr);
    (void)Write(chart);
  })) return 0;  // a record or block the format does not allow: an engine error
  if (!RanOrRefused([&] {
    TChartDef again;
    LoadChart(again, written);
    if (Write(again) != written) std::abort();
  })) std::abort();
  return 0;
}
