#pragma once
// DrawingML fills: how an area is painted (not at all, one colour, a gradient, a picture, a pattern
// or as the enclosing group). Fills never change once made: they are shared through IFillStyle
// (a shared pointer to a const fill) and every operation that would change one makes a new one.
//
// Order: fills of different kinds order by kind (no fill < solid < gradient < picture < pattern <
// group), fills of one kind by their fields; a present fill sorts before an absent one, so that
// CompareTo(nullptr) is -1 and the order stays a total order from both sides.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/base/Nullable.h"
#include "Core/colors/DrawingColor.h"

namespace Vexilo {

enum class TFillStyleType : int32_t { NoFill = 0, Solid = 1, Gradient = 2, Blip = 3, Pattern = 4, Group = 5 };
enum class TFlipMode : int32_t { None = 0, X = 1, Y = 2, XY = 3 };
enum class TPathShadeType : int32_t { Shape = 0, Circle = 1, Rect = 2 };
enum class TDrawingRectAlign : int32_t { TL = 0, T = 1, TR = 2, L = 3, Ctr = 4, R = 5, BL = 6, B = 7, BR = 8 };
enum class TBlipCompression : int32_t { None = 0, Email = 1, Screen = 2, Print = 3, HqPrint = 4 };
// The 54 preset patterns in the order of the DrawingML list (pct5 = 0 .. zigZag = 53).
using TDrawingPattern = int32_t;
constexpr TDrawingPattern kDrawingPatternCount = 54;

// Four fractions (1.0 = 100%) as DrawingML's l, t, r and b; also a plain rectangle for geometry.
struct TDrawingRelativeRect {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;

  static TDrawingRelativeRect Create(double left, double top, double right, double bottom) {
    return {left, top, right, bottom};
  }
  double Width() const { return Right - Left; }
  double Height() const { return Bottom - Top; }
  // Exact equality; the order compares with the engine's tolerance, left, top, right, bottom.
  bool operator==(const TDrawingRelativeRect&) const = default;
  int32_t CompareTo(const TDrawingRelativeRect& other) const;
  int32_t GetHashCode() const;
};
using TOptionalRelativeRect = Nullable<TDrawingRelativeRect>;

struct TDrawingGradientStop {
  TDrawingGradientStop() = default;
  // Raises VxlErr 5 for a position outside 0..1.
  static TDrawingGradientStop Create(const TDrawingColor& color, double position);
  double Position() const { return position_; }
  void SetPosition(double position);  // raises like Create and then keeps the old position
  TDrawingColor Color;

  bool operator==(const TDrawingGradientStop& other) const {
    return position_ == other.position_ && Color == other.Color;
  }
  int32_t CompareTo(const TDrawingGradientStop& other) const;
  int32_t GetHashCode() const;

 private:
  double position_ = 0;
};
using TDrawingGradientStops = std::vector<TDrawingGradientStop>;

// Linear or path gradient; owned by the one gradient fill that holds it.
class TDrawingGradientDef {
 public:
  virtual ~TDrawingGradientDef() = default;
  virtual std::unique_ptr<TDrawingGradientDef> Clone() const = 0;
  std::unique_ptr<TDrawingGradientDef> CloneValue() const { return Clone(); }
  virtual int32_t CompareTo(const TDrawingGradientDef* other) const = 0;
  virtual bool Equals(const TDrawingGradientDef& other) const = 0;
  virtual int32_t GetHashCode() const = 0;
};

class TDrawingLinearGradient final : public TDrawingGradientDef {
 public:
  TDrawingLinearGradient(double angle, bool scaled) : Angle(angle), Scaled(scaled) {}
  static std::unique_ptr<TDrawingGradientDef> Create(double angle, bool scaled) {
    return std::make_unique<TDrawingLinearGradient>(angle, scaled);
  }
  std::unique_ptr<TDrawingGradientDef> Clone() const override;
  int32_t CompareTo(const TDrawingGradientDef* other) const override;
  bool Equals(const TDrawingGradientDef& other) const override;
  int32_t GetHashCode() const override;

  double Angle;  // degrees
  bool Scaled;
};

class TDrawingPathGradient final : public TDrawingGradientDef {
 public:
  TDrawingPathGradient(TOptionalRelativeRect fillToRect, TPathShadeType path) : FillToRect(fillToRect), Path(path) {}
  static std::unique_ptr<TDrawingGradientDef> Create(TOptionalRelativeRect fillToRect, TPathShadeType path) {
    return std::make_unique<TDrawingPathGradient>(fillToRect, path);
  }
  std::unique_ptr<TDrawingGradientDef> Clone() const override;
  int32_t CompareTo(const TDrawingGradientDef* other) const override;
  bool Equals(const TDrawingGradientDef& other) const override;
  int32_t GetHashCode() const override;

  TOptionalRelativeRect FillToRect;
  TPathShadeType Path;
};

const TDrawingLinearGradient* AsDrawingLinearGradient(const TDrawingGradientDef* def);
const TDrawingPathGradient* AsDrawingPathGradient(const TDrawingGradientDef* def);

// How a picture fills its area: stretched into a rectangle or tiled; owned by one picture fill.
class TBlipFillMode {
 public:
  virtual ~TBlipFillMode() = default;
  virtual std::unique_ptr<TBlipFillMode> Clone() const = 0;
  virtual int32_t CompareTo(const TBlipFillMode* other) const = 0;
  virtual bool Equals(const TBlipFillMode& other) const = 0;
  virtual int32_t GetHashCode() const = 0;
};

class TBlipFillStretch final : public TBlipFillMode {
 public:
  explicit TBlipFillStretch(const TDrawingRelativeRect& fillRect) : FillRect(fillRect) {}
  static std::unique_ptr<TBlipFillMode> Create(const TDrawingRelativeRect& fillRect) {
    return std::make_unique<TBlipFillStretch>(fillRect);
  }
  std::unique_ptr<TBlipFillMode> Clone() const override;
  int32_t CompareTo(const TBlipFillMode* other) const override;
  bool Equals(const TBlipFillMode& other) const override;
  int32_t GetHashCode() const override;

  TDrawingRelativeRect FillRect;  // all zero when the stretch names none
};

class TBlipFillTile final : public TBlipFillMode {
 public:
  TBlipFillTile(TDrawingRectAlign alignment, TFlipMode flip, int64_t offsetX, int64_t offsetY, double scaleX,
                double scaleY)
      : Alignment(alignment), Flip(flip), OffsetX(offsetX), OffsetY(offsetY), ScaleX(scaleX), ScaleY(scaleY) {}
  static std::unique_ptr<TBlipFillMode> Create(TDrawingRectAlign alignment, TFlipMode flip, int64_t offsetX,
                                               int64_t offsetY, double scaleX, double scaleY) {
    return std::make_unique<TBlipFillTile>(alignment, flip, offsetX, offsetY, scaleX, scaleY);
  }
  std::unique_ptr<TBlipFillMode> Clone() const override;
  int32_t CompareTo(const TBlipFillMode* other) const override;
  bool Equals(const TBlipFillMode& other) const override;
  int32_t GetHashCode() const override;

  TDrawingRectAlign Alignment;
  TFlipMode Flip;
  int64_t OffsetX, OffsetY;  // EMU (tx, ty)
  double ScaleX, ScaleY;     // fractions
};

// The picture of a picture fill; never changes once made.
class TBlip {
 public:
  TBlip(TBlipCompression compression, std::vector<uint8_t> data, std::u16string name, std::u16string contentType,
        std::vector<std::u16string> effects, int32_t blipId)
      : compression_(compression), data_(std::move(data)), name_(std::move(name)),
        contentType_(std::move(contentType)), effects_(std::move(effects)), blipId_(blipId) {}

  std::shared_ptr<const TBlip> Clone() const { return std::make_shared<TBlip>(*this); }
  // -1 for no blip; compression, data, name, content type, effects, link. The picture store id is left out.
  int32_t CompareTo(const TBlip* other) const;
  bool Equals(const TBlip& other) const { return CompareTo(&other) == 0; }
  int32_t GetHashCode() const;

  TBlipCompression GetCompression() const { return compression_; }
  const std::vector<uint8_t>& GetData() const { return data_; }
  // Raw XML of each child element of the blip (colour changes, alpha and so on), kept in order.
  const std::vector<std::u16string>& GetEffects() const { return effects_; }
  const std::u16string& GetName() const { return name_; }
  const std::u16string& GetContentType() const { return contentType_; }
  int32_t GetBlipId() const { return blipId_; }  // -1 when not from the picture store
  // The file the picture is linked to (outside the package or workbook), as a path or an address;
  // empty for a picture that is only embedded. Its data, if any, is what was last shown of the file.
  const std::u16string& GetLink() const { return link_; }
  std::shared_ptr<const TBlip> WithLink(std::u16string link) const;

 private:
  TBlipCompression compression_;
  std::vector<uint8_t> data_;
  std::u16string name_;
  std::u16string contentType_;
  std::vector<std::u16string> effects_;
  int32_t blipId_;
  std::u16string link_;
};
using IBlip = std::shared_ptr<const TBlip>;

IBlip CreateBlip(TBlipCompression compression, std::vector<uint8_t> data, std::u16string name,
                 std::u16string contentType, std::vector<std::u16string> effects, int32_t blipId = -1);

class TFillStyle;
using IFillStyle = std::shared_ptr<const TFillStyle>;

class TFillStyle {
 public:
  explicit TFillStyle(TFillStyleType kind) : kind_(kind) {}
  virtual ~TFillStyle() = default;

  TFillStyleType GetFillKind() const { return kind_; }
  // A deep copy: the copy owns its own gradient definition or fill mode.
  virtual IFillStyle CloneIntf() const = 0;
  // Three-way order; a fill orders before none (-1 for a null other).
  int32_t CompareTo(const TFillStyle* other) const;
  // A copy in which every placeholder colour ("phClr") becomes the given colour.
  virtual IFillStyle TransformColors(const TDrawingColor& color) const = 0;
  bool Equals(const TFillStyle& other) const;
  virtual int32_t GetHashCode() const = 0;

  // The fill as one kind, or nullptr when it is another.
  template <class T>
  const T* As() const {
    return dynamic_cast<const T*>(this);
  }

 protected:
  // Called with a fill of the same kind.
  virtual int32_t CompareSameKind(const TFillStyle& other) const = 0;

 private:
  TFillStyleType kind_;
};

// Null-safe equality of two fill references: none equals only none.
bool FillsEqual(const IFillStyle& a, const IFillStyle& b);
// Null-safe order: a present fill before an absent one.
int32_t CompareFills(const IFillStyle& a, const IFillStyle& b);

// No fill and group fill: fills that are their kind and nothing more.
template <TFillStyleType Kind>
class TKindOnlyFill final : public TFillStyle {
 public:
  TKindOnlyFill() : TFillStyle(Kind) {}
  IFillStyle CloneIntf() const override { return std::make_shared<TKindOnlyFill>(); }
  IFillStyle TransformColors(const TDrawingColor&) const override { return CloneIntf(); }
  int32_t GetHashCode() const override { return int32_t(Kind); }

 protected:
  int32_t CompareSameKind(const TFillStyle&) const override { return 0; }
};
using TNoFill = TKindOnlyFill<TFillStyleType::NoFill>;
using TGroupFill = TKindOnlyFill<TFillStyleType::Group>;

class TSolidFill final : public TFillStyle {
 public:
  explicit TSolidFill(const TDrawingColor& color) : TFillStyle(TFillStyleType::Solid), color_(color) {}
  const TDrawingColor& GetColor() const { return color_; }
  IFillStyle CloneIntf() const override;
  IFillStyle TransformColors(const TDrawingColor& color) const override;
  int32_t GetHashCode() const override;

 protected:
  int32_t CompareSameKind(const TFillStyle& other) const override;

 private:
  TDrawingColor color_;
};

class TGradientFill final : public TFillStyle {
 public:
  TGradientFill(TOptionalRelativeRect tileRect, bool rotateWithShape, TFlipMode flip, TDrawingGradientStops stops,
                std::unique_ptr<TDrawingGradientDef> gradientDef)
      : TFillStyle(TFillStyleType::Gradient), tileRect_(tileRect), rotateWithShape_(rotateWithShape), flip_(flip),
        stops_(std::move(stops)), gradientDef_(std::move(gradientDef)) {}

  bool GetRotateWithShape() const { return rotateWithShape_; }
  const TOptionalRelativeRect& GetTileRect() const { return tileRect_; }
  TFlipMode GetFlip() const { return flip_; }
  const TDrawingGradientStops& GetStops() const { return stops_; }
  const TDrawingGradientDef* GetGradientDef() const { return gradientDef_.get(); }

  IFillStyle CloneIntf() const override;
  IFillStyle TransformColors(const TDrawingColor& color) const override;
  int32_t GetHashCode() const override;

 protected:
  int32_t CompareSameKind(const TFillStyle& other) const override;

 private:
  TOptionalRelativeRect tileRect_;
  bool rotateWithShape_;
  TFlipMode flip_;
  TDrawingGradientStops stops_;
  std::unique_ptr<TDrawingGradientDef> gradientDef_;
};

class TPatternFill final : public TFillStyle {
 public:
  TPatternFill(const TDrawingColor& foreground, const TDrawingColor& background, TDrawingPattern pattern)
      : TFillStyle(TFillStyleType::Pattern), foreground_(foreground), background_(background), pattern_(pattern) {}
  const TDrawingColor& GetForegroundColor() const { return foreground_; }
  const TDrawingColor& GetBackgroundColor() const { return background_; }
  TDrawingPattern GetPattern() const { return pattern_; }

  IFillStyle CloneIntf() const override;
  IFillStyle TransformColors(const TDrawingColor& color) const override;
  int32_t GetHashCode() const override;

 protected:
  int32_t CompareSameKind(const TFillStyle& other) const override;

 private:
  TDrawingColor foreground_;
  TDrawingColor background_;
  TDrawingPattern pattern_;
};

class TBlipFill final : public TFillStyle {
 public:
  TBlipFill(int32_t dpi, bool rotateWithShape, IBlip blip, std::unique_ptr<TBlipFillMode> fillMode,
            TOptionalRelativeRect sourceRect)
      : TFillStyle(TFillStyleType::Blip), dpi_(dpi), rotateWithShape_(rotateWithShape), blip_(std::move(blip)),
        sourceRect_(sourceRect), fillMode_(std::move(fillMode)) {}

  int32_t GetDpi() const { return dpi_; }
  bool GetRotateWithShape() const { return rotateWithShape_; }
  const IBlip& GetBlip() const { return blip_; }
  const TOptionalRelativeRect& GetSourceRect() const { return sourceRect_; }
  const TBlipFillMode* GetFillMode() const { return fillMode_.get(); }

  IFillStyle CloneIntf() const override;
  IFillStyle TransformColors(const TDrawingColor&) const override { return CloneIntf(); }
  int32_t GetHashCode() const override;

 protected:
  int32_t CompareSameKind(const TFillStyle& other) const override;

 private:
  int32_t dpi_;
  bool rotateWithShape_;
  IBlip blip_;
  TOptionalRelativeRect sourceRect_;
  std::unique_ptr<TBlipFillMode> fillMode_;
};

IFillStyle CreateNoFill();
IFillStyle CreateGroupFill();
IFillStyle CreateSolidFill(const TDrawingColor& color);
// The fill takes the definition.
IFillStyle CreateGradientFill(TOptionalRelativeRect tileRect, bool rotateWithShape, TFlipMode flip,
                              TDrawingGradientStops stops, std::unique_ptr<TDrawingGradientDef> gradientDef);
IFillStyle CreatePatternFill(const TDrawingColor& foreground, const TDrawingColor& background,
                             TDrawingPattern pattern);
// The fill keeps a clone of the blip and takes the fill mode.
IFillStyle CreateBlipFill(int32_t dpi, bool rotateWithShape, const IBlip& blip,
                          std::unique_ptr<TBlipFillMode> fillMode, TOptionalRelativeRect sourceRect);

// The placeholder colour of theme styles: a theme colour with index -1 ("phClr").
TDrawingColor PlaceholderColor();

}  // namespace Vexilo
