/*
 * Builds, checks, orders and copies gradient colour stops; Create goes through SetPosition, so
 * both share its range check, and comparison looks at the position before the colour.
 */
#include "Core/cells/GradientStop.h"

#include <algorithm>

#include "Core/errors/CoreErrors.h"
#include "Core/text/Hashing.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

TGradientStop TGradientStop::Create(const TExcelColor& color, double position) {
  TGradientStop stop;
  stop.Color = color;
  stop.SetPosition(position);
  return stop;
}

void TGradientStop::SetPosition(double position) {
  if (!(position >= 0 && position <= 1)) {
    RaiseCoreError(VxlErr::ParameterOutOfRange, {u"Position", position, 0, 1});
  }
  Position = position;
}

int TGradientStop::CompareTo(const TGradientStop& other) const {
  if (int c = CompareDouble(Position, other.Position)) return c;
  return Color.CompareTo(other.Color);
}

int32_t TGradientStop::GetHashCode() const { return HashValues({Color.GetHashCode()}); }

TGradientStops CopyGradientStops(const TGradientStops& stops, int32_t highIndex) {
  // The minimum lets highIndex lie past the end: with 2 stops, 5 copies both, 0 copies the first
  // and -1 copies none.
  const size_t count = highIndex < 0 ? 0 : std::min(stops.size(), size_t(highIndex) + 1);
  return TGradientStops(stops.begin(), stops.begin() + count);
}

}  // namespace Vexilo
