/*
 * Converts lengths in drawing units to whole EMU and back to pixels; the unit conversions all go
 * through FromUnits, which rounds once at the end.
 */
#include "Core/graphics/DrawingCoordinate.h"

#include "Core/errors/CoreErrors.h"
#include "Core/text/Hashing.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

TDrawingCoordinate TDrawingCoordinate::FromUnits(TDrawingUnit unit, double value) {
  double emu = 0;
  switch (unit) {
    case TDrawingUnit::Emu: emu = value; break;
    case TDrawingUnit::Cm: emu = value * 360000; break;
    case TDrawingUnit::Mm: emu = value * 360000 / 10; break;
    case TDrawingUnit::Inch: emu = value * 914400; break;
    case TDrawingUnit::Point: emu = value * 12700; break;
    case TDrawingUnit::Pc:
    case TDrawingUnit::Pi: emu = value * 152400; break;
    default: RaiseCoreError(VxlErr::InternalError);
  }
  return TDrawingCoordinate{RoundToInt64(emu)};
}

// Goes by way of points: 4 pixels are 3 points, or 38100 EMU.
TDrawingCoordinate TDrawingCoordinate::FromPixels(double value) { return FromPoints(value / (4.0 / 3.0)); }

// Not rounded: 9525 EMU give 1, and 4762 slightly less than 0.5.
double TDrawingCoordinate::ToPixels() const { return Emu / 12700.0 * 4.0 / 3.0; }

int32_t TDrawingCoordinate::GetHashCode() const {
  return HashInt64(Emu);
}

}  // namespace Vexilo
