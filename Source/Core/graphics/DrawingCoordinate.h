#pragma once
// A DrawingML length: a whole number of English Metric Units (914400 to the inch, 360000 to the
// centimetre, 12700 to the point; a 96-dpi pixel is 9525).

#include <cstdint>

namespace Vexilo {

enum class TDrawingUnit : int32_t { Emu = 0, Cm = 1, Mm = 2, Inch = 3, Point = 4, Pc = 5, Pi = 6 };

struct TDrawingCoordinate {
  int64_t Emu = 0;

  static TDrawingCoordinate Create(int64_t emu) { return TDrawingCoordinate{emu}; }
  // The value in that unit, rounded half to even to whole EMU. A unit outside the enumeration is
  // an internal error; a result beyond 64 bits a range error.
  static TDrawingCoordinate FromUnits(TDrawingUnit unit, double value);
  static TDrawingCoordinate FromCm(double value) { return FromUnits(TDrawingUnit::Cm, value); }
  static TDrawingCoordinate FromMm(double value) { return FromUnits(TDrawingUnit::Mm, value); }
  static TDrawingCoordinate FromInches(double value) { return FromUnits(TDrawingUnit::Inch, value); }
  static TDrawingCoordinate FromPoints(double value) { return FromUnits(TDrawingUnit::Point, value); }
  static TDrawingCoordinate FromPc(double value) { return FromUnits(TDrawingUnit::Pc, value); }
  static TDrawingCoordinate FromPi(double value) { return FromUnits(TDrawingUnit::Pi, value); }
  // A pixel is 0.75 point.
  static TDrawingCoordinate FromPixels(double value);
  double ToPixels() const;

  int32_t CompareTo(const TDrawingCoordinate& other) const { return Emu < other.Emu ? -1 : Emu > other.Emu ? 1 : 0; }
  bool Equals(const TDrawingCoordinate& other) const { return Emu == other.Emu; }
  bool operator==(const TDrawingCoordinate&) const = default;
  int32_t GetHashCode() const;
};

}  // namespace Vexilo
