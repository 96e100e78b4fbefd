#pragma once
// Pens and brushes of the drawing layer: what the canvas outlines and fills with. A back end
// derives from these classes; the graphics factory creates them and the caller owns them.

#include <array>
#include <cstdint>
#include <memory>

#include "Core/colors/UIColor.h"
#include "Core/graphics/UIGeometry.h"

namespace Vexilo {

class TUIImage;

// Dash patterns of a pen; Custom draws solid (no custom pattern is offered).
enum class TUIDashStyle : int32_t { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Custom = 5 };

// The 8 x 8 hatch patterns, numbered as the common hatch style enumeration.
enum class TUIHatchStyle : int32_t {
  Horizontal = 0, Vertical, ForwardDiagonal, BackwardDiagonal, Cross, DiagonalCross,
  Percent05, Percent10, Percent20, Percent25, Percent30, Percent40, Percent50, Percent60, Percent70, Percent75,
  Percent80, Percent90, LightDownwardDiagonal, LightUpwardDiagonal, DarkDownwardDiagonal, DarkUpwardDiagonal,
  WideDownwardDiagonal, WideUpwardDiagonal, LightVertical, LightHorizontal, NarrowVertical, NarrowHorizontal,
  DarkVertical, DarkHorizontal, DashedDownwardDiagonal, DashedUpwardDiagonal, DashedHorizontal, DashedVertical,
  SmallConfetti, LargeConfetti, ZigZag, Wave, DiagonalBrick, HorizontalBrick, Weave, Plaid, Divot, DottedGrid,
  DottedDiamond, Shingle, Trellis, Sphere, SmallGrid, SmallCheckerBoard, LargeCheckerBoard, OutlinedDiamond,
  SolidDiamond,
};
inline constexpr int32_t kHatchStyleCount = 53;

// An affine transform as six numbers (m11, m12, m21, m22, dx, dy): a point (x, y) maps to
// (m11 x + m21 y + dx, m12 x + m22 y + dy).
using TUITransform = std::array<double, 6>;
inline constexpr TUITransform kIdentityTransform = {1, 0, 0, 1, 0, 0};

class TUIPen {
 public:
  virtual ~TUIPen() = default;
  virtual TUIColor GetColor() const = 0;
  virtual void SetColor(TUIColor color) = 0;
  virtual double GetWidth() const = 0;
  virtual void SetWidth(double width) = 0;
  virtual TUIDashStyle GetDashStyle() const = 0;
  virtual void SetDashStyle(TUIDashStyle style) = 0;
};

class TUIBrush {
 public:
  virtual ~TUIBrush() = default;
};

class TUISolidBrush : public TUIBrush {
 public:
  virtual TUIColor GetColor() const = 0;
};

class TUIHatchBrush : public TUIBrush {
 public:
  virtual TUIColor GetForegroundColor() const = 0;
  virtual TUIColor GetBackgroundColor() const = 0;
  virtual TUIHatchStyle GetHatchStyle() const = 0;
};

class TUITextureBrush : public TUIBrush {
 public:
  // The texture, owned by the brush and made on the first call.
  virtual TUIImage& GetImage() = 0;
  virtual TUITransform GetTransform() const = 0;
};

// What the two gradient brushes share: the rectangle they were made over and the colours along
// the gradient. Position 0 is the start (for a path gradient: its outline), 1 the end (its centre).
class TUIGradientBrush : public TUIBrush {
 public:
  virtual TUIRectangle GetRectangle() const = 0;
  virtual TUITransform GetTransform() const = 0;
  // The colours at their positions: the preset blend when one was set, else the blend factors
  // between the gradient's two colours. The brush owns the blend.
  virtual const TUIColorBlend& GetInterpolationColors() = 0;
  virtual void SetInterpolationColors(std::unique_ptr<TUIColorBlend> blend) = 0;
  // A bell-shaped blend: the end colour's share is 0 at both ends and 1 at the focus (0 .. 1),
  // rising and falling monotonically. Returns the new blend.
  virtual const TUIColorBlend& SetSigmaBellShape(double focus) = 0;
};

class TUILinearGradientBrush : public TUIGradientBrush {};

class TUIPathGradientBrush : public TUIGradientBrush {
 public:
  virtual TUIPointF GetCenterPoint() const = 0;
  virtual void SetCenterPoint(TUIPointF point) = 0;
  virtual TUIColor GetCenterColor() const = 0;
  virtual void SetCenterColor(TUIColor color) = 0;
  // The first surround colour; the empty colour when there is none.
  virtual TUIColor GetSurroundColors() const = 0;
  // Sets exactly one surround colour.
  virtual void SetSurroundColors(TUIColor color) = 0;
};

}  // namespace Vexilo
