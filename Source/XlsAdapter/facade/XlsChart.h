#pragma once
// A chart of a binary workbook as the workbook object hands it out (TXlsFile::GetChart): the chart
// of a chart sheet or of a chart object, read from its records into the chart object model. Fonts,
// the chart-area frame, how empty cells are plotted and the free texts are read once when the object
// is made; options, series, axes and legend afresh on each call. Series edits, deleting the legend
// and deleting drawing objects go straight into the chart's records; setting the plotting of empty
// cells changes only this object.

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/charts/ChartAxis.h"
#include "Core/charts/ChartLegend.h"
#include "Core/charts/ChartOptions.h"
#include "Core/charts/ChartSeries.h"
#include "Core/charts/DataLabel.h"

namespace Vexilo {

class TChartDef;
class TShapeProperties;
class TSheet;
class TVxlChart;
class TXlsFile;
struct TChartReadContext;

// How empty cells are plotted: 0 not plotted, 1 as zero, 2 interpolated.
using TPlotEmptyCells = int32_t;

class TXlsChart {
 public:
  // chart: nil makes the operations that need the chart VxlErr 2. The workbook's active sheet is the
  // sheet the chart's links are evaluated for.
  TXlsChart(TXlsFile& workbook, TVxlChart* chart);
  ~TXlsChart();
  TXlsChart(const TXlsChart&) = delete;
  TXlsChart& operator=(const TXlsChart&) = delete;

  // The frame of the chart area; nil without one.
  const IChartFrameOptions& GetChartFrame() const { return chartFrame_; }
  // The default texts' fonts: without their own, Arial of 200 twips; the labels' like it; the scaled
  // one the workbook's normal font.
  const TVxlChartFont& GetDefaultFont() const { return defaultFont_; }
  const TVxlChartFont& GetDefaultLabelFont() const { return defaultLabelFont_; }
  const TVxlChartFont& GetDefaultScaledFont() const { return defaultScaledFont_; }
  // The options of each chart group, in ascending drawing order; one unknown group for a chart
  // without any.
  std::vector<IChartOptions> GetChartOptions() const;
  TPlotEmptyCells GetPlotEmptyCells() const { return plotEmptyCells_; }
  void SetPlotEmptyCells(TPlotEmptyCells value) { plotEmptyCells_ = value; }
  bool GetShtPropsOption() const { return shtPropsOption_; }
  void SetShtPropsOption(bool value) { shtPropsOption_ = value; }

  int32_t GetSeriesCount() const;
  // The 1-based series with, as asked, its formulas, its values with their formats, and the formats
  // of its points and legend entries; a chart whose sheet left the workbook gives #REF! for the title
  // and values. VxlErr 5 naming SeriesIndex outside 1..count.
  IChartSeries GetSeries(int32_t index, bool withFormulas, bool withOptions, bool withValues) const;
  // The series takes the title, values and categories definitions and the chart group of the one
  // given (a text starting with "=" a formula, any other a literal).
  void SetSeries(int32_t index, const TChartSeries& series);
  // A new series after the last one; its 0-based index (the count less one).
  int32_t AddSeries(const TChartSeries& series);
  // The 1-based series goes with its labels; VxlErr 5 naming SeriesIndex outside 1..count.
  void DeleteSeries(int32_t index);

  std::vector<IChartAxis> GetChartAxis() const;
  // Nil without legend.
  IChartLegend GetChartLegend() const;
  void DeleteLegend();
  // The chart's free texts (titles), as read when the object was made.
  const std::vector<IDataLabel>& GetDataLabels() const { return dataLabels_; }

  // The drawing objects inside the chart, 1-based; VxlErr 5 naming ObjectIndex outside 1..count.
  int32_t GetObjectCount() const;
  std::shared_ptr<TShapeProperties> GetObjectProperties(int32_t index, bool withOptions) const;
  void DeleteObject(int32_t index);

 private:
  void CheckOpen() const;
  TChartDef& Def() const;
  // The sheet the chart's links are evaluated for (1-based); 0 when the sheet left the workbook.
  int32_t SheetNumber() const;
  TChartReadContext ReadContext() const;
  void ReadTopRecords();

  TXlsFile& workbook_;
  TVxlChart* chart_;
  TSheet* sheet_;
  IChartFrameOptions chartFrame_;
  TVxlChartFont defaultFont_, defaultLabelFont_, defaultScaledFont_;
  TPlotEmptyCells plotEmptyCells_ = 0;
  bool shtPropsOption_ = false;
  std::vector<IDataLabel> dataLabels_;
};

using IExcelChart = std::shared_ptr<TXlsChart>;

}  // namespace Vexilo
