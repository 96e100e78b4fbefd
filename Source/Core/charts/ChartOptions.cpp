/*
 * Turns the field structs of the chart types into option objects and orders chart groups for
 * drawing. A factory moves its struct into the class's constructor, which hands Group to the
 * TChartOptions base and keeps the rest. Comparison, equality and hash rest on zOrder_ alone, so
 * groups of different types can be equal.
 */
#include "Core/charts/ChartOptions.h"

#include <algorithm>

#include "Core/text/Hashing.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

TChartOptions::TChartOptions(TChartType chartType, TChartGroupFields group)
    : chartType_(chartType), variedColors_(group.VariedColors), zOrder_(group.ZOrder), axisGroup_(group.AxisGroup),
      seriesOptions_(std::move(group.SeriesOptions)), plotArea_(std::move(group.PlotArea)),
      dataLabel_(std::move(group.DataLabel)) {}

int32_t TChartOptions::CompareTo(const TChartOptions* other) const {
  if (other == nullptr) return -1;
  return CompareInt(zOrder_, other->zOrder_);
}

// Equal groups must hash alike, so this uses the one field Equals compares; SetZOrder therefore
// changes the hash.
int32_t TChartOptions::GetHashCode() const { return HashInt64(int64_t(zOrder_)); }

IStackedOptions* AsStackedOptions(const TChartOptions* options) {
  // IStackedOptions is not a base of TChartOptions, so only a run-time cast can reach it. Pie,
  // scatter and unknown groups give null, as does a null argument.
  return dynamic_cast<IStackedOptions*>(const_cast<TChartOptions*>(options));
}

// Only Group is moved from here, so the other fields are still intact for the initialisers that
// follow.
TAreaLineChartOptions::TAreaLineChartOptions(TChartType chartType, TAreaLineChartFields fields)
    : TChartOptions(chartType, std::move(fields.Group)), stacking_(fields.Stacking), shadow_(fields.Shadow),
      dropBars_(std::move(fields.DropBars)) {}

TBarChartOptions::TBarChartOptions(TBarChartFields fields)
    : TChartOptions(TChartType::Bar, std::move(fields.Group)), overlap_(fields.Overlap), gapWidth_(fields.GapWidth),
      horizontal_(fields.Horizontal), stacking_(fields.Stacking), seriesLines_(std::move(fields.SeriesLines)),
      shadow_(fields.Shadow) {}

// The angle is stored as given: 450 stays 450, while SetFirstSliceAngle would store 90.
TPieChartOptions::TPieChartOptions(TPieChartFields fields)
    : TChartOptions(TChartType::Pie, std::move(fields.Group)), firstSliceAngle_(fields.FirstSliceAngle),
      donutHoleSize_(fields.DonutHoleSize), shadow_(fields.Shadow), showLeaderLines_(fields.ShowLeaderLines),
      leaderLines_(std::move(fields.LeaderLines)) {}

TScatterChartOptions::TScatterChartOptions(TScatterChartFields fields)
    : TChartOptions(TChartType::Scatter, std::move(fields.Group)), bubbleSizeRatio_(fields.BubbleSizeRatio),
      sizeRepresents_(fields.SizeRepresents), bubbles_(fields.Bubbles),
      showNegativeBubbles_(fields.ShowNegativeBubbles), shadow_(fields.Shadow) {}

IAreaChartOptions NewAreaChartOptions(TAreaLineChartFields fields) {
  return std::make_shared<TAreaChartOptions>(std::move(fields));
}

ILineChartOptions NewLineChartOptions(TAreaLineChartFields fields) {
  return std::make_shared<TLineChartOptions>(std::move(fields));
}

IBarChartOptions NewBarChartOptions(TBarChartFields fields) {
  return std::make_shared<TBarChartOptions>(std::move(fields));
}

IPieChartOptions NewPieChartOptions(TPieChartFields fields) {
  return std::make_shared<TPieChartOptions>(std::move(fields));
}

IScatterChartOptions NewScatterChartOptions(TScatterChartFields fields) {
  return std::make_shared<TScatterChartOptions>(std::move(fields));
}

IUnknownChartOptions NewUnknownChartOptions() { return std::make_shared<TUnknownChartOptions>(); }

void SortChartOptions(std::vector<IChartOptions>& options) {
  // Compare calls through its first argument, so the list must hold no null. Orders 2, 1, -1
  // become -1, 1, 2, which puts a new unknown group ahead of those numbered from 0.
  std::stable_sort(options.begin(), options.end(), [](const IChartOptions& a, const IChartOptions& b) {
    return TChartOptionsComparer::Compare(a, b) < 0;
  });
}

}  // namespace Vexilo
