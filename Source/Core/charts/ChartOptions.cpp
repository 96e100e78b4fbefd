#include "Core/charts/ChartOptions.h"

#include <algorithm>

#include "Core/text/Hashing.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

TChartOptions::TChartOptions(TChartType chartType, int32_t axisGroup, bool variedColors, int32_t zOrder,
                             IDataLabel dataLabel, std::unique_ptr<TChartPlotArea> plotArea,
                             std::unique_ptr<TChartSeriesOptions> seriesOptions)
    : chartType_(chartType), variedColors_(variedColors), zOrder_(zOrder), axisGroup_(axisGroup),
      seriesOptions_(std::move(seriesOptions)), plotArea_(std::move(plotArea)), dataLabel_(std::move(dataLabel)) {}

int32_t TChartOptions::CompareTo(const TChartOptions* other) const {
  if (other == nullptr) return -1;
  return CompareInt(zOrder_, other->zOrder_);
}

int32_t TChartOptions::GetHashCode() const { return HashInt64(int64_t(zOrder_)); }

IStackedOptions* AsStackedOptions(const TChartOptions* options) {
  return dynamic_cast<IStackedOptions*>(const_cast<TChartOptions*>(options));
}

TAreaLineChartOptions::TAreaLineChartOptions(TChartType chartType, int32_t axisGroup, bool variedColors,
                                             int32_t zOrder, IDataLabel dataLabel,
                                             std::unique_ptr<TChartDropBars> dropBars,
                                             std::unique_ptr<TChartPlotArea> plotArea,
                                             std::unique_ptr<TChartSeriesOptions> seriesOptions, bool shadow,
                                             int32_t stacking)
    : TChartOptions(chartType, axisGroup, variedColors, zOrder, std::move(dataLabel), std::move(plotArea),
                    std::move(seriesOptions)),
      stacking_(stacking), shadow_(shadow), dropBars_(std::move(dropBars)) {}

TBarChartOptions::TBarChartOptions(int32_t axisGroup, bool variedColors, int32_t zOrder,
                                   std::unique_ptr<TChartLineOptions> seriesLines, IDataLabel dataLabel,
                                   std::unique_ptr<TChartPlotArea> plotArea,
                                   std::unique_ptr<TChartSeriesOptions> seriesOptions, bool shadow, int32_t stacking,
                                   bool horizontal, double gapWidth, double overlap)
    : TChartOptions(TChartType::Bar, axisGroup, variedColors, zOrder, std::move(dataLabel), std::move(plotArea),
                    std::move(seriesOptions)),
      overlap_(overlap), gapWidth_(gapWidth), horizontal_(horizontal), stacking_(stacking),
      seriesLines_(std::move(seriesLines)), shadow_(shadow) {}

TPieChartOptions::TPieChartOptions(int32_t axisGroup, bool variedColors, int32_t zOrder, IDataLabel dataLabel,
                                   std::unique_ptr<TChartPlotArea> plotArea,
                                   std::unique_ptr<TChartSeriesOptions> seriesOptions,
                                   std::unique_ptr<TChartLineOptions> leaderLines, bool showLeaderLines, bool shadow,
                                   int32_t donutHoleSize, int32_t firstSliceAngle)
    : TChartOptions(TChartType::Pie, axisGroup, variedColors, zOrder, std::move(dataLabel), std::move(plotArea),
                    std::move(seriesOptions)),
      firstSliceAngle_(firstSliceAngle), donutHoleSize_(donutHoleSize), shadow_(shadow),
      showLeaderLines_(showLeaderLines), leaderLines_(std::move(leaderLines)) {}

TScatterChartOptions::TScatterChartOptions(int32_t axisGroup, bool variedColors, int32_t zOrder, IDataLabel dataLabel,
                                           bool shadow, bool showNegativeBubbles, bool bubbles,
                                           int32_t sizeRepresents, int32_t bubbleSizeRatio,
                                           std::unique_ptr<TChartPlotArea> plotArea,
                                           std::unique_ptr<TChartSeriesOptions> seriesOptions)
    : TChartOptions(TChartType::Scatter, axisGroup, variedColors, zOrder, std::move(dataLabel), std::move(plotArea),
                    std::move(seriesOptions)),
      bubbleSizeRatio_(bubbleSizeRatio), sizeRepresents_(sizeRepresents), bubbles_(bubbles),
      showNegativeBubbles_(showNegativeBubbles), shadow_(shadow) {}

IAreaChartOptions NewAreaChartOptions(int32_t axisGroup, bool variedColors, int32_t zOrder, IDataLabel dataLabel,
                                      std::unique_ptr<TChartDropBars> dropBars,
                                      std::unique_ptr<TChartPlotArea> plotArea,
                                      std::unique_ptr<TChartSeriesOptions> seriesOptions, bool shadow,
                                      int32_t stacking) {
  return std::make_shared<TAreaChartOptions>(axisGroup, variedColors, zOrder, std::move(dataLabel),
                                             std::move(dropBars), std::move(plotArea), std::move(seriesOptions),
                                             shadow, stacking);
}

ILineChartOptions NewLineChartOptions(int32_t axisGroup, bool variedColors, int32_t zOrder, IDataLabel dataLabel,
                                      std::unique_ptr<TChartDropBars> dropBars,
                                      std::unique_ptr<TChartPlotArea> plotArea,
                                      std::unique_ptr<TChartSeriesOptions> seriesOptions, bool shadow,
                                      int32_t stacking) {
  return std::make_shared<TLineChartOptions>(axisGroup, variedColors, zOrder, std::move(dataLabel),
                                             std::move(dropBars), std::move(plotArea), std::move(seriesOptions),
                                             shadow, stacking);
}

IBarChartOptions NewBarChartOptions(int32_t axisGroup, bool variedColors, int32_t zOrder,
                                    std::unique_ptr<TChartLineOptions> seriesLines, IDataLabel dataLabel,
                                    std::unique_ptr<TChartPlotArea> plotArea,
                                    std::unique_ptr<TChartSeriesOptions> seriesOptions, bool shadow, int32_t stacking,
                                    bool horizontal, double gapWidth, double overlap) {
  return std::make_shared<TBarChartOptions>(axisGroup, variedColors, zOrder, std::move(seriesLines),
                                            std::move(dataLabel), std::move(plotArea), std::move(seriesOptions),
                                            shadow, stacking, horizontal, gapWidth, overlap);
}

IPieChartOptions NewPieChartOptions(int32_t axisGroup, bool variedColors, int32_t zOrder, IDataLabel dataLabel,
                                    std::unique_ptr<TChartPlotArea> plotArea,
                                    std::unique_ptr<TChartSeriesOptions> seriesOptions,
                                    std::unique_ptr<TChartLineOptions> leaderLines, bool showLeaderLines, bool shadow,
                                    int32_t donutHoleSize, int32_t firstSliceAngle) {
  return std::make_shared<TPieChartOptions>(axisGroup, variedColors, zOrder, std::move(dataLabel),
                                            std::move(plotArea), std::move(seriesOptions), std::move(leaderLines),
                                            showLeaderLines, shadow, donutHoleSize, firstSliceAngle);
}

IScatterChartOptions NewScatterChartOptions(int32_t axisGroup, bool variedColors, int32_t zOrder,
                                            IDataLabel dataLabel, bool shadow, bool showNegativeBubbles, bool bubbles,
                                            int32_t sizeRepresents, int32_t bubbleSizeRatio,
                                            std::unique_ptr<TChartPlotArea> plotArea,
                                            std::unique_ptr<TChartSeriesOptions> seriesOptions) {
  return std::make_shared<TScatterChartOptions>(axisGroup, variedColors, zOrder, std::move(dataLabel), shadow,
                                                showNegativeBubbles, bubbles, sizeRepresents, bubbleSizeRatio,
                                                std::move(plotArea), std::move(seriesOptions));
}

IUnknownChartOptions NewUnknownChartOptions() { return std::make_shared<TUnknownChartOptions>(); }

void SortChartOptions(std::vector<IChartOptions>& options) {
  std::stable_sort(options.begin(), options.end(), [](const IChartOptions& a, const IChartOptions& b) {
    return TChartOptionsComparer::Compare(a, b) < 0;
  });
}

}  // namespace Vexilo
