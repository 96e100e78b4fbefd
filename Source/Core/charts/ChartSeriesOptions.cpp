/*
 * Builds the format parts of a series or data point and files them by point number. Each
 * TChartSeriesOptions owns clones of its parts, so the caller keeps its own objects, and a null
 * part stays null.
 */
#include "Core/charts/ChartSeriesOptions.h"

namespace Vexilo {

std::unique_ptr<TChartSeriesMarkerOptions> TChartSeriesMarkerOptions::Create(TUIColor borderColor, int32_t size,
                                                                             bool noBorder, bool noFill,
                                                                             bool automaticBorder, bool automaticFill,
                                                                             TChartMarkerType markerType,
                                                                             TUIColor fillColor) {
  // The parameters run in another order than the fields, with four bools in a row, so a swapped
  // argument still compiles.
  auto marker = std::make_unique<TChartSeriesMarkerOptions>();
  marker->BorderColor = borderColor;
  marker->FillColor = fillColor;
  marker->MarkerType = markerType;
  marker->AutomaticBorder = automaticBorder;
  marker->AutomaticFill = automaticFill;
  marker->NoFill = noFill;
  marker->NoBorder = noBorder;
  marker->Size = size;
  return marker;
}

TChartSeriesOptions::TChartSeriesOptions(int32_t dataPointIndex, const TChartSeriesMiscOptions* misc,
                                         const TChartSeriesMarkerOptions* marker, const TChartSeriesPieOptions* pie,
                                         const TChartSeriesLineOptions* line, const TChartSeriesFillOptions* fill)
    : DataPointIndex(dataPointIndex), FillOptions(CloneOrNull(fill)), LineOptions(CloneOrNull(line)), PieOptions(CloneOrNull(pie)),
      MarkerOptions(CloneOrNull(marker)), MiscOptions(CloneOrNull(misc)) {}

TChartSeriesOptions::TChartSeriesOptions(const TChartSeriesOptions& other)
    : TChartSeriesOptions(other.DataPointIndex, other.MiscOptions.get(), other.MarkerOptions.get(),
                          other.PieOptions.get(), other.LineOptions.get(), other.FillOptions.get()) {
  // The delegated constructor has no parameters for these two, so a copy would lose them without
  // these lines; a further field outside that parameter list needs its own line here.
  GelFrame = other.GelFrame;
  HasShapeProperties = other.HasShapeProperties;
}

void TSeriesOptionsList::Add(std::unique_ptr<TChartSeriesOptions> options) {
  if (!options) return;
  // The number is read before the move: within one call the argument order is not fixed, and
  // options could already be empty when DataPointIndex is read.
  const int32_t point = options->DataPointIndex;
  SetItem(point, std::move(options));
}

}  // namespace Vexilo
