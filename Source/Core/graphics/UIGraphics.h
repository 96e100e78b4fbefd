#pragma once
// A graphics context of the drawing layer (on a bitmap, a device or a page), and a bitmap that
// comes with one. A back end derives from these classes; the caller owns what the factory makes.

#include <cstdint>
#include <memory>

#include "Core/colors/UIColor.h"

namespace Vexilo {

class IVxlGraphics;
class TUIImage;

// Interpolation and smoothing modes, numbered as the common graphics enumerations.
enum class TUIInterpolationMode : int32_t {
  Default = 0, LowQuality = 1, HighQuality = 2, Bilinear = 3, Bicubic = 4, NearestNeighbor = 5,
  HighQualityBilinear = 6, HighQualityBicubic = 7,
};
enum class TUISmoothingMode : int32_t { Default = 0, HighSpeed = 1, HighQuality = 2, None = 3, AntiAlias = 4 };

class TUIGraphics {
 public:
  virtual ~TUIGraphics() = default;
  // Paints the whole clip area in the colour.
  virtual void Clear(TUIColor color) = 0;
  // Remembers the page unit and draws in points until EndPointUnits.
  virtual void BeginPointUnits() = 0;
  virtual void EndPointUnits() = 0;
  virtual void SetQuality(TUIInterpolationMode interpolation, TUISmoothingMode smoothing) = 0;
};

// A bitmap with a graphics context on it, drawing in points.
class TUIGraphicsCreator {
 public:
  virtual ~TUIGraphicsCreator() = default;
  virtual TUISmoothingMode GetSmoothingMode() const = 0;
  virtual void SetSmoothingMode(TUISmoothingMode mode) = 0;
  // A new canvas over the graphics; it does not own the graphics.
  virtual std::shared_ptr<IVxlGraphics> GetCanvas() = 0;
  virtual TUIGraphics& GetGraphics() = 0;
  // The bitmap as drawn so far; the creator keeps drawing on its own copy.
  virtual std::unique_ptr<TUIImage> DetachImage() = 0;
};

}  // namespace Vexilo
