/*
 * Turns one stored shape colour into a solid fill, or into no fill when its value is -1 or its
 * system colour cannot be resolved.
 */
#include "Core/drawing/ShapeOptionFill.h"

#include "Core/colors/DrawingColor.h"
#include "Core/drawing/ShapeOptionList.h"

namespace Vexilo {

namespace {
constexpr int64_t kSystemColorFlag = 0x08000000;
constexpr int32_t kFirstSystemColorValue = 56;  // the low byte of the first system colour
}  // namespace

IFillStyle ShapeOptionToSolidFill(const TShapeOptionList& options, int32_t option, TSystemColor fallback,
                                  int64_t defaultValue) {
  const int64_t value = options.GetInt64(option, defaultValue);
  // This test must come before the flag test: -1 has every bit set, so it would otherwise pass for
  // system colour 255 - 56 = 199.
  if (value == -1) return nullptr;
  if (value & kSystemColorFlag) {
    TSystemColor system = SystemColorFromWinIndex(int32_t(value & 0xFF) - kFirstSystemColorValue);
    if (system == 0) system = fallback;
    if (system == 0) return nullptr;
    return CreateSolidFill(TDrawingColor::FromSystem(system));
  }
  return CreateSolidFill(
      TDrawingColor::FromRgb(uint8_t(value & 0xFF), uint8_t((value >> 8) & 0xFF), uint8_t((value >> 16) & 0xFF)));
}

}  // namespace Vexilo
