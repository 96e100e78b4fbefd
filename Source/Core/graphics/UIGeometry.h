#pragma once
// The small value records of the drawing layer: points, sizes, rectangles and gradient stops, in
// pixels (or whatever unit the caller draws in), and the ordered colour blend of a gradient.

#include <cstdint>
#include <vector>

#include "Core/base/Nullable.h"
#include "Core/colors/UIColor.h"

namespace Vexilo {

struct TUIPointF {
  double X = 0;
  double Y = 0;
  static TUIPointF Create(double x, double y) { return TUIPointF{x, y}; }
  bool operator==(const TUIPointF&) const = default;
};

struct TUISize {
  double Width = 0;
  double Height = 0;
  static TUISize Create(double width, double height) { return TUISize{width, height}; }
  bool operator==(const TUISize&) const = default;
};

using TNullableUISize = Nullable<TUISize>;

struct TUIRectangle {
  double X = 0;
  double Y = 0;
  double Width = 0;
  double Height = 0;

  static TUIRectangle Create(double x, double y, double width, double height) {
    return TUIRectangle{x, y, width, height};
  }
  static TUIRectangle FromLTRB(double left, double top, double right, double bottom) {
    return TUIRectangle{left, top, right - left, bottom - top};
  }
  static TUIRectangle Empty() { return TUIRectangle{}; }
  double GetRight() const { return X + Width; }
  double GetBottom() const { return Y + Height; }
  // The same area with a non-negative width and height: a negative side moves the origin back by it.
  TUIRectangle Normalize() const;
  void Clear() { *this = TUIRectangle{}; }
  bool operator==(const TUIRectangle&) const = default;
};

// Position 0 is the start of the gradient, 1 its end.
struct TUIGradientStop {
  double Position = 0;
  TUIColor Color;
  static TUIGradientStop Create(TUIColor color, double position) { return TUIGradientStop{position, color}; }
  bool operator==(const TUIGradientStop&) const = default;
};

// The stops of a gradient in order; created with its number of stops, all zeroed. An index at or
// beyond the count is a range error.
class TUIColorBlend {
 public:
  explicit TUIColorBlend(int32_t count);
  int32_t GetCount() const { return static_cast<int32_t>(stops_.size()); }
  const TUIGradientStop& GetStop(int32_t index) const;
  void SetStop(int32_t index, const TUIGradientStop& stop);

 private:
  std::vector<TUIGradientStop> stops_;
};

}  // namespace Vexilo
