/*
 * Copies a text's settings member by member, since the owned colour and position need clones; a
 * field left out of the list would silently keep its default.
 */
#include "Core/charts/ChartTextOptions.h"

namespace Vexilo {

TChartTextOptions::TChartTextOptions(const TChartTextOptions& other)
    : X(other.X), Y(other.Y), Width(other.Width), Height(other.Height), Font(other.Font), HAlign(other.HAlign),
      VAlign(other.VAlign), BackgroundMode(other.BackgroundMode), TextColor(CloneOrNull(other.TextColor.get())),
      Rotation(other.Rotation), Position(CloneOrNull(other.Position.get())) {}

}  // namespace Vexilo
