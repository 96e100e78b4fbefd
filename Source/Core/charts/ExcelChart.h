#pragma once
// A chart as the workbook interface hands it out (TExcelFile::GetChart): its fonts, frame, chart
// groups, series, axes, legend and free texts, and the drawing objects inside it. Every GetChart
// builds a new one; series and legend edits and object deletions reach the chart itself, while the
// plotting of empty cells set here stays with this object. A chart whose sheet or workbook has gone
// answers as a chart without records: VxlErr 2 from the operations that need them.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "Core/charts/ChartAxis.h"
#include "Core/charts/ChartLegend.h"
#include "Core/charts/ChartOptions.h"
#include "Core/charts/ChartSeries.h"
#include "Core/charts/DataLabel.h"

namespace Vexilo {

class TDrawingRichString;
class TRichString;
class TShapeProperties;

// How empty cells are plotted: 0 not plotted, 1 as zero, 2 interpolated.
using TPlotEmptyCells = int32_t;

class TExcelChart {
 public:
  virtual ~TExcelChart() = default;

  // The frame of the chart area; nil without one.
  virtual const IChartFrameOptions& GetChartFrame() const = 0;
  // The default texts' fonts: without their own, Arial of 200 twips; the labels' like it; the scaled
  // one the workbook's normal font.
  virtual const TVxlChartFont& GetDefaultFont() const = 0;
  virtual const TVxlChartFont& GetDefaultLabelFont() const = 0;
  virtual const TVxlChartFont& GetDefaultScaledFont() const = 0;
  // The options of each chart group, in ascending drawing order; one unknown group for a chart
  // without any.
  virtual std::vector<IChartOptions> GetChartOptions() const = 0;
  virtual TPlotEmptyCells GetPlotEmptyCells() const = 0;
  virtual void SetPlotEmptyCells(TPlotEmptyCells value) = 0;
  virtual bool GetShtPropsOption() const = 0;
  virtual void SetShtPropsOption(bool value) = 0;

  virtual int32_t GetSeriesCount() const = 0;
  // The 1-based series with, as asked, its formulas, its values with their formats, and the formats
  // of its points and legend entries. VxlErr 5 naming SeriesIndex outside 1..count.
  virtual IChartSeries GetSeries(int32_t index, bool withFormulas, bool withOptions, bool withValues) const = 0;
  // The series takes the title, values and categories definitions and the chart group of the one
  // given (a text starting with "=" a formula, any other a literal).
  virtual void SetSeries(int32_t index, const TChartSeries& series) = 0;
  // A new series after the last one; its 0-based index (the count less one).
  virtual int32_t AddSeries(const TChartSeries& series) = 0;
  // The 1-based series goes with its labels; VxlErr 5 naming SeriesIndex outside 1..count.
  virtual void DeleteSeries(int32_t index) = 0;

  virtual std::vector<IChartAxis> GetChartAxis() const = 0;
  // Nil without legend.
  virtual IChartLegend GetChartLegend() const = 0;
  virtual void DeleteLegend() = 0;
  // The chart's free texts (titles), as read when the object was made.
  virtual const std::vector<IDataLabel>& GetDataLabels() const = 0;

  // The drawing objects inside the chart, 1-based; VxlErr 5 naming ObjectIndex outside 1..count.
  virtual int32_t GetObjectCount() const = 0;
  virtual std::shared_ptr<TShapeProperties> GetObjectProperties(int32_t index, bool withOptions) const = 0;
  // The text of an object inside the chart (a text box, a shape): plain (one paragraph), rich (its
  // runs' fonts kept) or DrawingML; an empty text removes the text box. A path starting with "\",
  // "@" or "|" finds its object by itself, and the index is then not checked.
  virtual void SetObjectText(int32_t index, std::u16string_view path, std::u16string_view text) = 0;
  virtual void SetObjectRichText(int32_t index, std::u16string_view path, const TRichString& text) = 0;
  virtual void SetObjectDrawingText(int32_t index, std::u16string_view path, const TDrawingRichString& text) = 0;
  virtual void DeleteObject(int32_t index) = 0;
};

using IExcelChart = std::shared_ptr<TExcelChart>;

}  // namespace Vexilo
