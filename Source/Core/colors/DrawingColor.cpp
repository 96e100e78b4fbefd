/*
 * Builds, compares and resolves drawing colours, each a kind that selects one stored value plus an
 * optional list of transforms. The factories go through Create, which checks preset and system
 * numbers. ToUIColor turns the selected value into an ARGB colour, asking the workbook for theme
 * colours, and then runs the transforms in list order. Each transform starts from the 8-bit result
 * of the one before, so both order and rounding affect the final colour. Reading a value through
 * the accessor of another kind raises an error.
 */
#include "Core/colors/DrawingColor.h"

#include <algorithm>
#include <cmath>

#include "Core/colors/ColorContext.h"
#include "Core/colors/ColorMath.h"
#include "Core/errors/CoreErrors.h"
#include "Core/text/Hashing.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

namespace {

// Fillers for the fields that a colour's kind does not select.
const THSLColor kWhiteHsl = THSLColor::FromUIColor(TUIColor::FromRgb(255, 255, 255));
const TScRGBColor kWhiteScRgb = TScRGBColor::FromUIColor(TUIColor::FromRgb(255, 255, 255));
constexpr TUIColor kUnusedRgb = TUIColor::Create(0xFFFFFFFF);

// An alpha computed from a transform value: rounded half to even and kept inside 0..255.
uint8_t AlphaByte(double alpha) {
  // The negated test also sends NaN to 0. The upper limit must come before the cast, because
  // converting an out-of-range double to uint8_t is undefined.
  if (!(alpha > 0)) return 0;
  return uint8_t(std::min(RoundBanker(alpha), 255.0));
}

// Handles the transforms defined on scRGB channels. Channels are not clamped here, and alpha is
// taken from the input colour at the end, so these transforms never change it.
TUIColor ApplyLinear(const TColorTransform& t, TUIColor color) {
  TScRGBColor c = TScRGBColor::FromUIColor(color);
  const double v = t.Value;
  switch (t.Kind) {
    case TColorTransformType::Tint:
      // Mixes with white, where v is the share of the colour that stays: a channel of 0.2 with v =
      // 0.5 becomes 0.1 + 1 - 0.5 = 0.6, and v = 0 gives white.
      c = {c.Red * v + 1 - v, c.Green * v + 1 - v, c.Blue * v + 1 - v};
      break;
    // The counterpart of Tint, mixing with black: v = 1 keeps the colour and v = 0 gives black.
    case TColorTransformType::Shade: c = {c.Red * v, c.Green * v, c.Blue * v}; break;
    case TColorTransformType::Inv: c = {1 - c.Red, 1 - c.Green, 1 - c.Blue}; break;
    case TColorTransformType::Red: c.Red = v; break;
    case TColorTransformType::RedOff: c.Red += v; break;
    case TColorTransformType::RedMod: c.Red *= v; break;
    case TColorTransformType::Green: c.Green = v; break;
    case TColorTransformType::GreenOff: c.Green += v; break;
    case TColorTransformType::GreenMod: c.Green *= v; break;
    case TColorTransformType::Blue: c.Blue = v; break;
    case TColorTransformType::BlueOff: c.Blue += v; break;
    case TColorTransformType::BlueMod: c.Blue *= v; break;
    default: break;
  }
  return TUIColor::FromAlphaAndColor(color.A(), c.ToUIColor());
}

// Handles the transforms defined on hue, saturation and luminance. Hue values are in degrees, the
// others are fractions, and alpha passes through from the input as in ApplyLinear.
TUIColor ApplyHsl(const TColorTransform& t, TUIColor color) {
  const THSLColor hsl = THSLColor::FromUIColor(color);
  double h = hsl.Hue, s = hsl.Saturation, l = hsl.Luminance;
  const double v = t.Value;
  switch (t.Kind) {
    case TColorTransformType::Comp: h += 180; break;
    case TColorTransformType::Gray: s = 0; break;
    case TColorTransformType::Hue: h = v; break;
    case TColorTransformType::HueOff:
      h += v;
      // An offset stops at the ends of the circle instead of wrapping: hue 30 with -50 gives 0,
      // not 340.
      if (h < 0) h = 0;
      if (h >= 360) h = 360;  // normalised to 0
      break;
    case TColorTransformType::HueMod: h *= v; break;
    case TColorTransformType::Sat: s = v; break;
    case TColorTransformType::SatOff: s += v; break;
    case TColorTransformType::SatMod: s *= v; break;
    case TColorTransformType::Lum: l = v; break;
    case TColorTransformType::LumOff: l += v; break;
    case TColorTransformType::LumMod: l *= v; break;
    default: break;
  }
  return TUIColor::FromAlphaAndColor(color.A(), THSLColor::Create(h, s, l).ToUIColor());
}

// Maps each channel through the sRGB curve on its own and keeps alpha. With inverse false a
// channel of 128 rises to 188; with inverse true it falls to 55.
TUIColor ApplyGamma(bool inverse, TUIColor color) {
  auto map = [inverse](uint8_t y) {
    const double x = y / 255.0;
    return LinearFractionToByte(inverse ? SrgbToLinear(x) : LinearToSrgb(x));
  };
  return TUIColor::FromArgb(color.A(), map(color.R()), map(color.G()), map(color.B()));
}

}  // namespace

// Supplies the kind names for the CheckKind error; a value outside the enumeration gives an empty
// string.
std::u16string DrawingColorTypeName(TDrawingColorType kind) {
  switch (kind) {
    case TDrawingColorType::HSL: return u"HSL";
    case TDrawingColorType::Preset: return u"Preset";
    case TDrawingColorType::RGB: return u"RGB";
    case TDrawingColorType::ScRGB: return u"scRGB";
    case TDrawingColorType::System: return u"System";
    case TDrawingColorType::Theme: return u"Theme";
  }
  return {};
}

// Picks the colour model a transform works in. A new kind needs a case both here and in the helper
// it is sent to, since the helpers' default branches return the colour without a change of value.
TUIColor ApplyColorTransform(const TColorTransform& transform, TUIColor color) {
  const double v = transform.Value;
  switch (transform.Kind) {
    case TColorTransformType::Tint:
    case TColorTransformType::Shade:
    case TColorTransformType::Inv:
    case TColorTransformType::Red:
    case TColorTransformType::RedOff:
    case TColorTransformType::RedMod:
    case TColorTransformType::Green:
    case TColorTransformType::GreenOff:
    case TColorTransformType::GreenMod:
    case TColorTransformType::Blue:
    case TColorTransformType::BlueOff:
    case TColorTransformType::BlueMod:
      return ApplyLinear(transform, color);
    case TColorTransformType::Comp:
    case TColorTransformType::Gray:
    case TColorTransformType::Hue:
    case TColorTransformType::HueOff:
    case TColorTransformType::HueMod:
    case TColorTransformType::Sat:
    case TColorTransformType::SatOff:
    case TColorTransformType::SatMod:
    case TColorTransformType::Lum:
    case TColorTransformType::LumOff:
    case TColorTransformType::LumMod:
      return ApplyHsl(transform, color);
    case TColorTransformType::Alpha:
      // Replaces the alpha whatever it was: 0.5 gives 127.5, which rounds to 128.
      return TUIColor::FromAlphaAndColor(AlphaByte(v * 255), color);
    case TColorTransformType::AlphaOff:
      // The offset is a fraction, so alpha is scaled to 0..1 first: 128 with -0.25 gives 64.25,
      // stored as 64.
      return TUIColor::FromAlphaAndColor(AlphaByte((color.A() / 255.0 + v) * 255), color);
    case TColorTransformType::AlphaMod:
      // Alpha is already on the byte scale here, so there is no factor 255: 200 with 0.5 gives
      // 100.
      return TUIColor::FromAlphaAndColor(AlphaByte(color.A() * v), color);
    case TColorTransformType::Gamma: return ApplyGamma(false, color);
    case TColorTransformType::InvGamma: return ApplyGamma(true, color);
  }
  return color;
}

TColorTransforms CopyColorTransforms(const TColorTransforms& transforms, int32_t highIndex) {
  // highIndex is inclusive: 1 copies the first two transforms, a negative index copies none, and
  // one past the end copies the whole list. Adding 1 as size_t keeps INT32_MAX from overflowing.
  const size_t count = highIndex < 0 ? 0 : std::min(transforms.size(), size_t(highIndex) + 1);
  return TColorTransforms(transforms.begin(), transforms.begin() + count);
}

TDrawingColor::TDrawingColor() = default;

// The common end of the factories. Preset and system numbers are checked only when the kind
// selects them, which lets the other factories pass 0 as a filler. The theme number is stored
// without a range check.
TDrawingColor TDrawingColor::Create(TDrawingColorType kind, const THSLColor& hsl,
                                    const TScRGBColor& scRgb, TUIColor rgb, TPresetColor preset,
                                    TSystemColor system, TThemeColor theme,
                                    TColorTransforms transforms) {
  TDrawingColor c;
  c.kind_ = kind;
  c.hsl_ = hsl;
  c.rgb_ = TUIColor::Create(rgb.Argb);
  c.scRgb_ = scRgb;
  if (kind == TDrawingColorType::Preset && (preset < 1 || preset > kPresetColorCount)) {
    RaiseCoreError(VxlErr::ColorInvalidEnumValue, {u"Preset"});
  }
  c.preset_ = preset;
  if (kind == TDrawingColorType::System && (system < 1 || system > 30)) {
    RaiseCoreError(VxlErr::ColorInvalidEnumValue, {u"System"});
  }
  c.system_ = system;
  c.theme_ = theme;
  // An empty list leaves the pointer null, the form that ApplyTransforms and ResolvePlaceholder
  // test for. Copies of a colour share one list, so it is const: no copy can change another.
  if (!transforms.empty()) {
    c.transforms_ = std::make_shared<const TColorTransforms>(std::move(transforms));
  }
  return c;
}

TDrawingColor TDrawingColor::FromHsl(const THSLColor& hsl) {
  return Create(TDrawingColorType::HSL, hsl, kWhiteScRgb, kUnusedRgb, 0, 0, -1, {});
}

TDrawingColor TDrawingColor::FromScRgb(const TScRGBColor& scRgb) {
  return Create(TDrawingColorType::ScRGB, kWhiteHsl, scRgb, kUnusedRgb, 0, 0, -1, {});
}

TDrawingColor TDrawingColor::FromPreset(TPresetColor preset) {
  return Create(TDrawingColorType::Preset, kWhiteHsl, kWhiteScRgb, kUnusedRgb, preset, 0, -1, {});
}

TDrawingColor TDrawingColor::FromSystem(TSystemColor system) {
  return Create(TDrawingColorType::System, kWhiteHsl, kWhiteScRgb, kUnusedRgb, 0, system, -1, {});
}

TDrawingColor TDrawingColor::FromTheme(TThemeColor theme) {
  return Create(TDrawingColorType::Theme, kWhiteHsl, kWhiteScRgb, kUnusedRgb, 0, 0, theme, {});
}

TDrawingColor TDrawingColor::FromRgb(uint8_t red, uint8_t green, uint8_t blue) {
  return FromUIColor(TUIColor::FromRgb(red, green, blue));
}

// Forces alpha to 255, because an RGB colour carries transparency only as a transform.
TDrawingColor TDrawingColor::FromUIColor(TUIColor color) {
  return Create(TDrawingColorType::RGB, kWhiteHsl, kWhiteScRgb,
                TUIColor::FromAlphaAndColor(255, color), 0, 0, -1, {});
}

TDrawingColor TDrawingColor::InitBlackAlphaZero() {
  // The stored black is opaque; the Alpha transform with value 0 makes it transparent when the
  // colour is resolved.
  return AddTransforms(FromRgb(0, 0, 0), {TColorTransform::Create(TColorTransformType::Alpha, 0)});
}

// Replaces the whole transform list rather than extending it; a caller that wants to append must
// join the lists first, as ResolvePlaceholder does. The new list is a separate allocation, so the
// source colour keeps its own.
TDrawingColor TDrawingColor::AddTransforms(const TDrawingColor& color,
                                           const TColorTransforms& transforms) {
  TDrawingColor result = color;
  if (transforms.empty()) {
    result.transforms_.reset();
  } else {
    result.transforms_ = std::make_shared<const TColorTransforms>(transforms);
  }
  return result;
}

TColorTransforms TDrawingColor::GetTransforms() const {
  // Hands out a copy, so editing the result does not touch the shared list.
  return transforms_ ? *transforms_ : TColorTransforms{};
}

// Guards the value accessors below: the fields of the other kinds hold only fillers, so reading
// one raises an error naming the property, the actual kind and the expected kind.
void TDrawingColor::CheckKind(const char16_t* property, TDrawingColorType expected) const {
  if (kind_ == expected) return;
  RaiseCoreError(VxlErr::ColorWrongKind, {std::u16string(u"TDrawingColor.") + property,
                                             DrawingColorTypeName(kind_),
                                             DrawingColorTypeName(expected)});
}

THSLColor TDrawingColor::HSL() const {
  CheckKind(u"HSL", TDrawingColorType::HSL);
  return hsl_;
}

TUIColor TDrawingColor::RGB() const {
  CheckKind(u"RGB", TDrawingColorType::RGB);
  return rgb_;
}

TScRGBColor TDrawingColor::ScRGB() const {
  CheckKind(u"ScRGB", TDrawingColorType::ScRGB);
  return scRgb_;
}

TPresetColor TDrawingColor::Preset() const {
  CheckKind(u"Preset", TDrawingColorType::Preset);
  return preset_;
}

TSystemColor TDrawingColor::System() const {
  CheckKind(u"System", TDrawingColorType::System);
  return system_;
}

TThemeColor TDrawingColor::Theme() const {
  CheckKind(u"Theme", TDrawingColorType::Theme);
  return theme_;
}

// Orders by kind first, then by the one field that kind selects. Transforms and fillers take no
// part, and GetHashCode leaves them out too.
int TDrawingColor::CompareTo(const TDrawingColor& other) const {
  if (kind_ != other.kind_) return CompareInt(int32_t(kind_), int32_t(other.kind_));
  switch (kind_) {
    case TDrawingColorType::HSL: return hsl_.CompareTo(other.hsl_);
    case TDrawingColorType::Preset: return CompareInt(preset_, other.preset_);
    case TDrawingColorType::RGB: return CompareInt(rgb_.Argb, other.rgb_.Argb);
    case TDrawingColorType::ScRGB: return scRgb_.CompareTo(other.scRgb_);
    case TDrawingColorType::System: return CompareInt(system_, other.system_);
    case TDrawingColorType::Theme: return CompareInt(theme_, other.theme_);
  }
  return 0;
}

int32_t TDrawingColor::GetHashCode() const {
  switch (kind_) {
    case TDrawingColorType::Preset: return CombineHashCodes({int32_t(kind_), preset_});
    case TDrawingColorType::RGB: return CombineHashCodes({int32_t(kind_), int32_t(rgb_.Argb)});
    case TDrawingColorType::System: return CombineHashCodes({int32_t(kind_), system_});
    case TDrawingColorType::Theme: return CombineHashCodes({int32_t(kind_), theme_});
    // HSL and scRGB colours hash by kind alone. Equal colours still hash alike, but all colours of
    // one such kind collide.
    default: return CombineHashCodes({int32_t(kind_)});
  }
}

TUIColor TDrawingColor::ToUIColor(IColorContext* workbook) const {
  TUIColor base;
  switch (kind_) {
    case TDrawingColorType::HSL: base = TUIColor::FromRgb(hsl_.R, hsl_.G, hsl_.B); break;
    case TDrawingColorType::Preset: base = PresetColorToUIColor(preset_); break;
    case TDrawingColorType::RGB: base = TUIColor::FromAlphaAndColor(255, rgb_); break;
    case TDrawingColorType::ScRGB: base = scRgb_.ToUIColor(); break;
    case TDrawingColorType::System: base = SystemColorToUIColor(system_); break;
    case TDrawingColorType::Theme: {
      // Without a workbook a theme colour resolves to the empty colour at once, and its transforms
      // are not run.
      if (workbook == nullptr) return TUIColor::Empty();
      const TDrawingColor themeColor = workbook->GetThemeColor(theme_);
      // A theme slot that held another theme colour could recurse without end; raising here limits
      // the nested call to one level.
      if (themeColor.kind_ == TDrawingColorType::Theme) RaiseCoreError(VxlErr::InternalError);
      // The slot's own transforms run inside this call, before those of the present colour.
      base = themeColor.ToUIColor(workbook);
      break;
    }
    default: return TUIColor::Empty();
  }
  return ApplyTransforms(base);
}

TUIColor TDrawingColor::ApplyTransforms(TUIColor base) const {
  if (!transforms_) return base;
  // Each result feeds the next transform. From alpha 255, Alpha 0.5 then AlphaMod 0.5 gives 128,
  // then 64; in reverse order Alpha overwrites the earlier result and leaves 128.
  for (const TColorTransform& t : *transforms_) base = ApplyColorTransform(t, base);
  return base;
}

void TDrawingColor::ToRgbBytes(IColorContext* workbook, uint8_t& red, uint8_t& green,
                               uint8_t& blue) const {
  // Alpha is dropped, so a transparent colour yields the same bytes as an opaque one.
  const TUIColor c = ToUIColor(workbook);
  red = c.R();
  green = c.G();
  blue = c.B();
}

TDrawingColor TDrawingColor::ResolvePlaceholder(const TDrawingColor& color) const {
  // Only a theme colour with the placeholder number is substituted; any other colour comes back
  // unchanged.
  if (kind_ != TDrawingColorType::Theme || theme_ != kPlaceholderTheme) return *this;
  if (!transforms_) return color;
  TColorTransforms all = color.GetTransforms();
  // The substitute's transforms go first and the placeholder's own follow, so the latter modify
  // the finished substitute.
  all.insert(all.end(), transforms_->begin(), transforms_->end());
  return AddTransforms(color, all);
}

// Also gives up this colour's hold on the shared transform list; copies that use the list keep it
// alive.
void TDrawingColor::Clear() { *this = TDrawingColor(); }

}  // namespace Vexilo
