#pragma once
// The chart of a chart sub-stream: the record tree under its CHART record, loaded, saved, copied
// and kept right when the cells its series link to move.

#include <cstdint>
#include <memory>

#include "XlsAdapter/sheets/charts/ChartRecordCatalogue.h"

namespace Vexilo {

class TBaseRecordLoader;

class TChartDef {
 public:
  TChartDef();
  ~TChartDef();
  TChartDef(const TChartDef&) = delete;
  TChartDef& operator=(const TChartDef&) = delete;

  // Builds the tree from the CHART record just read and the records of its block that the loader
  // holds next: XlsErr 66 for a BEGIN after a record that is not a chart record or blocks nested
  // deeper than kMaxChartDepth, XlsErr 4 for an END without BEGIN. FBI and FBI2 are dropped. The
  // block ends with the END that closes it; a sub-stream cut short ends it at its EOF. A chart of
  // more than MaxChartSeries data series is XlsErr 66, raised when the first too many is read.
  void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBaseRecord> chart, const TChartLoadContext& context);
  void SaveToStream(IDataStream& stream, TSaveData* saveData) const;
  int64_t TotalSize() const;
  // A copy whose records sit in a new tree with caches of its own.
  std::unique_ptr<TChartDef> CopyTo(const TSheetInfo* sheetInfo) const;

  TChartRecordList& Records() { return *root_; }
  const TChartRecordList& Records() const { return *root_; }
  // The root CHART record; nil before one was loaded.
  TxChartBaseRecord* Chart() const;
  const TChartCachePtr& GetChartCache() const { return root_->GetChartCache(); }

  // A series (a SERIES record with its block, sharing this chart's cache) goes after the last series
  // of the CHART record's block, or right after the block's BEGIN when there is none.
  void AddSeries(std::unique_ptr<TChartBaseRecord> series);
  // The data series: SERIES records that are no trend line or error bar (no SERPARENT in their block).
  int32_t DataSeriesCount() const;
  // The 0-based series goes with its block. The series after it count one less: the series index of
  // their data format and the series their data labels (TEXT linked to a data point) refer to; the
  // data labels of the deleted series go too.
  void DeleteSeries(int32_t series);
  // Every chart group's legend goes, with the ENDBLOCK records right after it that close blocks it
  // opened.
  void DeleteLegend();

  // Some series or label formula refers to another sheet. (The formulas follow moved cells, copied
  // sheets and deleted names through the chart's cache: TChartCache.)
  bool HasExternRefs() const;

 private:
  class TSeriesCount;
  void LoadBlocks(TBaseRecordLoader& loader, std::unique_ptr<TBaseRecord> chart, const TChartLoadContext& context,
                  TSeriesCount& series);
  std::unique_ptr<TChartRecordList> root_;
};

}  // namespace Vexilo
