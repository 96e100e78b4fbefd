#pragma once
// DrawingML line styles (the outline of a shape or of a text run) and effect properties. Every
// property of a line but its fill is optional, so that a line can leave it to the shape's style or
// the theme. Like fills, lines never change once made and are shared through ILineStyle.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/base/Nullable.h"
#include "Core/drawing/FillStyle.h"

namespace Vexilo {

enum class TPenAlignment : int32_t { Center = 0, Inset = 1 };
enum class TLineCap : int32_t { Flat = 0, Round = 1, Square = 2 };
enum class TCompoundLineType : int32_t { Single = 0, Double = 1, ThickThin = 2, ThinThick = 3, Triple = 4 };
enum class TLineDashing : int32_t {
  Solid = 0, DashSys = 1, DotSys = 2, DashDotSys = 3, DashDotDotSys = 4, DotGEL = 5, DashGEL = 6,
  LongDashGEL = 7, DashDotGEL = 8, LongDashDotGEL = 9, LongDashDotDotGEL = 10
};
enum class TLineJoin : int32_t { Bevel = 0, Miter = 1, Round = 2 };
enum class TArrowStyle : int32_t { None = 0, Triangle = 1, Stealth = 2, Diamond = 3, Oval = 4, Arrow = 5 };
enum class TArrowLen : int32_t { Small = 0, Medium = 1, Large = 2 };
enum class TArrowWidth : int32_t { Small = 0, Medium = 1, Large = 2 };

// The width a DrawingML line has when it gives none: 0.75 point.
constexpr int32_t kDefaultLineWidth = 9525;

struct TLineArrow {
  TArrowStyle Style = TArrowStyle::None;
  TArrowLen Length = TArrowLen::Small;
  TArrowWidth Width = TArrowWidth::Small;

  static TLineArrow Create(TArrowStyle style, TArrowLen length, TArrowWidth width) { return {style, length, width}; }
  // No arrow, medium length and width.
  static TLineArrow Default() { return {TArrowStyle::None, TArrowLen::Medium, TArrowWidth::Medium}; }
  bool operator==(const TLineArrow&) const = default;
  int32_t CompareTo(const TLineArrow& other) const;
  int32_t GetHashCode() const;
};

// The raw XML of an effect list or effect container, written back as it is.
struct TEffectProperties {
  std::u16string Xml;

  static TEffectProperties Create(std::u16string xml) { return {std::move(xml)}; }
  void Clear() { Xml.clear(); }
  bool IsEmpty() const { return Xml.empty(); }
  bool HasValue() const { return !Xml.empty(); }
  int32_t CompareTo(const TEffectProperties& other) const;
  bool Equals(const TEffectProperties& other) const { return Xml == other.Xml; }
  bool operator==(const TEffectProperties& other) const { return Xml == other.Xml; }
};

class TLineStyle;
using ILineStyle = std::shared_ptr<const TLineStyle>;

class TLineStyle {
 public:
  IFillStyle Fill{};
  Nullable<int32_t> Width{};  // EMU
  Nullable<TPenAlignment> PenAlignment{};
  Nullable<TLineCap> LineCap{};
  Nullable<TCompoundLineType> CompoundType{};
  Nullable<TLineDashing> Dashing{};
  Nullable<TLineJoin> Join{};
  Nullable<TLineArrow> HeadArrow{};
  Nullable<TLineArrow> TailArrow{};
  // Raw XML of each child the model does not represent (a custom dash, extensions), in order.
  std::vector<std::u16string> ExtraXml{};

  // A copy with a fill of its own.
  ILineStyle Clone() const;
  // The line's fill with its placeholder colour replaced; none when the line has no fill.
  IFillStyle GetTransformedFill(const TDrawingColor& color) const;
  // -1 for none; width, alignment, cap, compound, dashing, join, arrows, fill, extra XML.
  int32_t CompareTo(const TLineStyle* other) const;
  bool Equals(const TLineStyle& other) const;
  // The fill takes no part.
  int32_t GetHashCode() const;
};

// Null-safe equality: none equals only none.
bool LineStylesEqual(const ILineStyle& a, const ILineStyle& b);

ILineStyle CreateLineStyle(IFillStyle fill);
ILineStyle CreateLineStyleWithWidth(IFillStyle fill, Nullable<int32_t> width);
ILineStyle CreateLineStyleFull(IFillStyle fill, Nullable<int32_t> width, Nullable<TPenAlignment> penAlignment,
                               Nullable<TLineCap> lineCap, Nullable<TCompoundLineType> compoundType,
                               Nullable<TLineDashing> dashing, Nullable<TLineJoin> join,
                               Nullable<TLineArrow> headArrow, Nullable<TLineArrow> tailArrow);
// Every field given, the raw XML of children the model does not represent included (written with
// designated initialisers).
ILineStyle CreateLineStyleWithExtraXml(TLineStyle fields);

}  // namespace Vexilo
