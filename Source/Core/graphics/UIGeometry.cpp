/*
 * Turns rectangles with negative sides into equivalent ones with positive sides, and guards access
 * to a gradient's stops by checking each index before it is used.
 */
#include "Core/graphics/UIGeometry.h"

#include <cmath>

#include "Core/base/VexiloException.h"

namespace Vexilo {

TUIRectangle TUIRectangle::Normalize() const {
  TUIRectangle r = *this;
  // X = 100 with Width = -30 becomes X = 70 with Width = 30.
  if (r.Width < 0) {
    r.X -= std::fabs(r.Width);
    r.Width = std::fabs(r.Width);
  }
  if (r.Height < 0) {
    r.Y -= std::fabs(r.Height);
    r.Height = std::fabs(r.Height);
  }
  return r;
}

TUIColorBlend::TUIColorBlend(int32_t count) {
  // Checked before the cast, which would turn -1 into an enormous size.
  if (count < 0) throw ERangeError(u"Range check error: negative number of gradient stops");
  stops_.resize(static_cast<size_t>(count));
}

const TUIGradientStop& TUIColorBlend::GetStop(int32_t index) const {
  if (index < 0 || index >= GetCount()) throw ERangeError(u"Range check error: gradient stop index");
  return stops_[static_cast<size_t>(index)];
}

void TUIColorBlend::SetStop(int32_t index, const TUIGradientStop& stop) {
  if (index < 0 || index >= GetCount()) throw ERangeError(u"Range check error: gradient stop index");
  stops_[static_cast<size_t>(index)] = stop;
}

}  // namespace Vexilo
