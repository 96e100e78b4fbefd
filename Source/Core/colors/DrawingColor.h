#pragma once
// A DrawingML colour: a base colour of one of six kinds followed by an ordered list of transforms
// ("lumMod", "alpha", ...), resolved to an ARGB value.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/colors/HSLColor.h"
#include "Core/colors/PresetColors.h"
#include "Core/colors/ScRGBColor.h"
#include "Core/colors/SystemColors.h"
#include "Core/colors/UIColor.h"

namespace Vexilo {

class IColorContext;
using TThemeColor = int32_t;

enum class TDrawingColorType : int32_t { HSL = 0, Preset = 1, RGB = 2, ScRGB = 3, System = 4, Theme = 5 };
std::u16string DrawingColorTypeName(TDrawingColorType kind);

// Named after the DrawingML element that carries each transform.
enum class TColorTransformType : int32_t {
  Tint, Shade, Comp, Inv, Gray, Alpha, AlphaOff, AlphaMod, Hue, HueOff, HueMod, Sat, SatOff, SatMod,
  Lum, LumOff, LumMod, Red, RedOff, RedMod, Green, GreenOff, GreenMod, Blue, BlueOff, BlueMod,
  Gamma, InvGamma
};

// Value: a fraction of 1 for percentages, degrees for "hue" and "hueOff".
struct TColorTransform {
  TColorTransformType Kind = TColorTransformType::Tint;
  double Value = 0;

  static TColorTransform Create(TColorTransformType kind, double value) { return {kind, value}; }
  void Clear() { *this = TColorTransform{}; }
  bool operator==(const TColorTransform&) const = default;
};
using TColorTransforms = std::vector<TColorTransform>;

// One transform applied to a colour.
TUIColor ApplyColorTransform(const TColorTransform& transform, TUIColor color);
// The first highIndex + 1 transforms.
TColorTransforms CopyColorTransforms(const TColorTransforms& transforms, int32_t highIndex);

struct TDrawingColor {
  // A theme colour of this value stands for the colour a theme style is applied with.
  static constexpr TThemeColor kPlaceholderTheme = -1;

  TDrawingColor();

  // Raises VxlErr 151 for a Preset kind with a preset outside 1..140, a System kind outside 1..30.
  static TDrawingColor Create(TDrawingColorType kind, const THSLColor& hsl, const TScRGBColor& scRgb,
                              TUIColor rgb, TPresetColor preset, TSystemColor system,
                              TThemeColor theme, TColorTransforms transforms);
  static TDrawingColor FromHsl(const THSLColor& hsl);
  static TDrawingColor FromScRgb(const TScRGBColor& scRgb);
  static TDrawingColor FromPreset(TPresetColor preset);
  static TDrawingColor FromSystem(TSystemColor system);
  static TDrawingColor FromTheme(TThemeColor theme);
  static TDrawingColor FromRgb(uint8_t red, uint8_t green, uint8_t blue);
  static TDrawingColor FromUIColor(TUIColor color);  // alpha forced to 255
  static TDrawingColor InitBlackAlphaZero();
  // The colour with its transform list replaced by a copy of the given one.
  static TDrawingColor AddTransforms(const TDrawingColor& color, const TColorTransforms& transforms);

  TDrawingColorType Kind() const { return kind_; }
  TColorTransforms GetTransforms() const;
  // Field readers; each raises VxlErr 149 when the colour is of another kind.
  THSLColor HSL() const;
  TUIColor RGB() const;
  TScRGBColor ScRGB() const;
  TPresetColor Preset() const;
  TSystemColor System() const;
  TThemeColor Theme() const;

  // Orders by kind, then by the value of the kind; transforms take no part.
  int CompareTo(const TDrawingColor& other) const;
  bool operator==(const TDrawingColor& other) const { return CompareTo(other) == 0; }
  // Agrees with ==: HSL and scRGB values compare with a tolerance, so only their kind is hashed.
  int32_t GetHashCode() const;

  // The ARGB colour with the transforms applied. A theme colour needs the workbook (without one it
  // is the empty colour); a theme colour that is again a theme colour raises VxlErr 0.
  TUIColor ToUIColor(IColorContext* workbook) const;
  TUIColor ApplyTransforms(TUIColor base) const;
  void ToRgbBytes(IColorContext* workbook, uint8_t& red, uint8_t& green, uint8_t& blue) const;
  // A placeholder theme colour becomes the given colour, followed by this colour's transforms.
  TDrawingColor ResolvePlaceholder(const TDrawingColor& color) const;
  void Clear();

 private:
  void CheckKind(const char16_t* property, TDrawingColorType expected) const;

  TDrawingColorType kind_ = TDrawingColorType::HSL;
  THSLColor hsl_;
  TUIColor rgb_;
  TScRGBColor scRgb_;
  TPresetColor preset_ = 0;
  TSystemColor system_ = 0;
  TThemeColor theme_ = 0;
  std::shared_ptr<const TColorTransforms> transforms_;  // shared between copies, never changed
};

}  // namespace Vexilo
