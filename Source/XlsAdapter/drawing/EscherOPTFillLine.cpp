// A shape's fill and outline between the numbered properties of its table and the DrawingML model
// the object properties and the Open XML writer use. A fill or line that came from DrawingML is
// kept with the table and read back as it was; the properties are what other readers see.
#include <algorithm>
#include <cmath>

#include "Core/colors/ColorContext.h"
#include "Core/colors/DrawingColor.h"
#include "Core/colors/SystemColors.h"
#include "Core/drawing/DrawingRichString.h"
#include "Core/graphics/PictureData.h"
#include "XlsAdapter/drawing/EscherBStoreRecord.h"
#include "XlsAdapter/drawing/EscherCaches.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"

namespace Vexilo {

namespace {

constexpr int32_t kFillType = 0x180, kFillColor = 0x181, kFillOpacity = 0x182, kFillBackColor = 0x183,
                  kFillBackOpacity = 0x184, kFillBlip = 0x186, kFillAngle = 0x18B, kFillFocus = 0x18C,
                  kFillShadeColors = 0x197, kFillBooleans = 0x1BF;
constexpr int32_t kLineColor = 0x1C0, kLineOpacity = 0x1C1, kLineBackColor = 0x1C2, kLineWidth = 0x1CB,
                  kLineDashing = 0x1CE, kLineStartArrow = 0x1D0, kLineEndArrow = 0x1D1, kLineStartArrowWidth = 0x1D2,
                  kLineStartArrowLength = 0x1D3, kLineEndArrowWidth = 0x1D4, kLineEndArrowLength = 0x1D5,
                  kLineBooleans = 0x1FF;
constexpr int32_t kShadowColor = 0x201, kShadowHighlight = 0x202, kShadowOpacity = 0x204;
constexpr int32_t kPictureFrameShapeType = 75;
constexpr uint32_t kFilledBit = 4, kLineOnBit = 3;
constexpr int32_t kMaxColorDepth = 21;  // derived colours that refer on deeper than this end transparent
constexpr int32_t kPaletteCount = 56;
constexpr int32_t kSystemColorBase = 56;  // past the table below, a system colour value's low byte less this is its Windows index

// The colour indexes past the palette that a binary file's drawings use, with the Windows system
// colour each draws in: 64 (window text) is the automatic colour of lines and text, 65 (window) that
// of fills, 80 and 81 the tooltip colours of comments. Read first, before the plain Windows numbering:
// 65 less 56 would be the caption text.
struct TBinarySystemColor {
  uint32_t Index;
  int32_t WinIndex;
};
constexpr TBinarySystemColor kBinarySystemColors[] = {
    {0x40, 8}, {0x41, 5}, {0x43, 15}, {0x4D, 8}, {0x4E, 5}, {0x50, 24}, {0x51, 23}, {0x7FFF, 8},
};

// The system colour of a colour index past the palette; 0 for an index that names none.
TSystemColor SystemColorOfIndex(uint32_t index) {
  for (const TBinarySystemColor& entry : kBinarySystemColors)
    if (entry.Index == index) return SystemColorFromWinIndex(entry.WinIndex);
  if (index < 0x40 || index > 0xFF) return 0;
  return SystemColorFromWinIndex(int32_t(index) - kSystemColorBase);
}

// The colour index of a system colour, the first in the table that draws in it; -1 for one a binary
// file has no index for.
int32_t IndexOfSystemColor(TSystemColor color) {
  const int32_t winIndex = SystemColorToWinIndex(color);
  for (const TBinarySystemColor& entry : kBinarySystemColors)
    if (winIndex >= 0 && entry.WinIndex == winIndex) return int32_t(entry.Index);
  return -1;
}

double AlphaOf(const TDrawingColor& color) {
  double alpha = 1;
  for (const TColorTransform& t : color.GetTransforms())
    if (t.Kind == TColorTransformType::Alpha) alpha = t.Value;
  return alpha;
}

TDrawingColor WithOpacity(const TDrawingColor& color, double opacity) {
  if (opacity >= 1) return color;
  TColorTransforms transforms = color.GetTransforms();
  transforms.push_back(TColorTransform::Create(TColorTransformType::Alpha, std::max(0.0, opacity)));
  return TDrawingColor::AddTransforms(color, transforms);
}

uint8_t ClampChannel(double value) { return uint8_t(std::clamp(std::round(value), 0.0, 255.0)); }

// One channel of a derived colour changed by the operation of bits 8-11 with the parameter p.
uint8_t ModifyChannel(uint8_t c, int32_t operation, int32_t p) {
  switch (operation) {
    case 1: return ClampChannel(c * p / 255.0);
    case 2: return ClampChannel(255 - (255 - c) * p / 255.0);
    case 3: return ClampChannel(c + p);
    case 4: return ClampChannel(c - p);
    case 5: return ClampChannel(c + p);
    case 6: return p > c ? 0 : 255;
    default: return c;
  }
}

TDrawingColor FromUIColorWithAlpha(TUIColor color) {
  const TDrawingColor rgb = TDrawingColor::FromRgb(color.R(), color.G(), color.B());
  return color.A() == 255 ? rgb : WithOpacity(rgb, color.A() / 255.0);
}

bool IsTransparentBlack(IDrawingWorkbook* workbook, const TDrawingColor& color) {
  const TUIColor c = color.ToUIColor(workbook ? workbook->GetColorContext() : nullptr);
  return c.A() == 0 && c.R() == 0 && c.G() == 0 && c.B() == 0;
}

}  // namespace

// ---- colours ----------------------------------------------------------------------------------------

TDrawingColor TEscherOPTRecord::ColorFromEscher(IDrawingWorkbook* workbook, uint32_t value, double opacity,
                                                bool autoWhite, int32_t depth) const {
  IColorContext* context = workbook ? workbook->GetColorContext() : nullptr;
  TDrawingColor color;
  if (value & 0x01000000) {
    color = TDrawingColor::FromRgb(uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16));
  } else if (value & 0x08000000) {
    const int32_t index = int32_t(value & 0xFFFF) - 7;
    if (index >= 1 && index <= kPaletteCount) {
      const TUIColor entry = context ? context->GetColorPalette(index) : TUIColor::FromRgb(0, 0, 0);
      color = TDrawingColor::FromRgb(entry.R(), entry.G(), entry.B());
    } else if (const TSystemColor system = SystemColorOfIndex(value & 0xFFFF); system > 0) {
      // The automatic colours are system colours: a line of 64 is drawn in black, not left out.
      color = TDrawingColor::FromSystem(system);
    } else {
      color = autoWhite ? TDrawingColor::FromRgb(255, 255, 255) : TDrawingColor::FromRgb(0, 0, 0);
    }
  } else if (value & 0x10000000) {
    if (depth >= kMaxColorDepth) return TDrawingColor::InitBlackAlphaZero();
    TUIColor base = (value & 0x8000) ? TUIColor::FromRgb(128, 128, 128) : TUIColor::FromArgb(0, 0, 0, 0);
    const auto source = [&](int32_t id, uint32_t defaultValue, int32_t opacityId) {
      const double alpha = opacityId > 0 ? GetFixedProperty(opacityId, 1.0) : 1.0;
      return ColorFromEscher(workbook, uint32_t(GetCardinalProperty(id, defaultValue)), alpha, autoWhite, depth + 1)
          .ToUIColor(context);
    };
    switch (value & 0xFF) {
      case 0xF0: case 0xF7: base = source(kFillColor, 0xFFFFFFFF, kFillOpacity); break;
      case 0xF1:
        base = HasLine() ? source(kLineColor, 0x808080, kLineOpacity) : source(kFillColor, 0xFFFFFFFF, kFillOpacity);
        break;
      case 0xF2: base = source(kLineColor, 0xFF000000, kLineOpacity); break;
      case 0xF3: base = source(kShadowColor, 0x808080, kShadowOpacity); break;
      case 0xF5: base = source(kFillBackColor, 0xFFFFFFFF, kFillBackOpacity); break;
      case 0xF6: base = source(kLineBackColor, 0, 0); break;
      case 0xFF: base = TUIColor::FromRgb(uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)); break;
      default: break;
    }
    const int32_t operation = int32_t(value >> 8) & 0xF, p = int32_t(value >> 16) & 0xFF;
    uint8_t channels[3] = {base.R(), base.G(), base.B()};
    for (uint8_t& c : channels) {
      c = ModifyChannel(c, operation, p);
      if (value & 0x4000) c ^= 0x80;
      if (value & 0x2000) c = uint8_t(255 - c);
    }
    color = FromUIColorWithAlpha(TUIColor::FromArgb(base.A(), channels[0], channels[1], channels[2]));
    if (base.A() == 0 && channels[0] == 0 && channels[1] == 0 && channels[2] == 0)
      return TDrawingColor::InitBlackAlphaZero();
  } else {
    color = TDrawingColor::FromRgb(uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16));
  }
  return WithOpacity(color, opacity);
}

uint32_t TEscherOPTRecord::ColorToEscher(IDrawingWorkbook* workbook, const TDrawingColor& color,
                                         TSystemColor fallback, double& opacity) {
  opacity = AlphaOf(color);
  TDrawingColor resolved = color;
  if (color.Kind() == TDrawingColorType::System) {
    const TSystemColor system = SystemColorToWinIndex(color.System()) >= 0 ? color.System() : fallback;
    const int32_t index = IndexOfSystemColor(system);
    if (index >= 0) return 0x08000000u | uint32_t(index);
    // A system colour without an index of its own is written as the colour it shows.
    const TUIColor shown = SystemColorToUIColor(system);
    resolved = TDrawingColor::FromRgb(shown.R(), shown.G(), shown.B());
  }
  uint8_t red = 0, green = 0, blue = 0;
  resolved.ToRgbBytes(workbook ? workbook->GetColorContext() : nullptr, red, green, blue);
  return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16;
}

void TEscherOPTRecord::SetColorProperty(IDrawingWorkbook* workbook, int32_t colorId, int32_t opacityId,
                                        const TDrawingColor& color, TSystemColor fallback) {
  double opacity = 1;
  SetIntProperty(colorId, int32_t(ColorToEscher(workbook, color, fallback, opacity)));
  SetFixedProperty(opacityId, 1.0, opacity);
}

void TEscherOPTRecord::SetBoolFlag(bool value, int32_t id, uint32_t bit) {
  const uint32_t mask = 1u << bit, use = 1u << (bit + 16);
  if (value) SetBoolBits(id, mask | use, true, false);
  else SetBoolBits(id, ~mask, false, true), SetBoolBits(id, use, true, false);
}

// ---- fills ------------------------------------------------------------------------------------------

IShapeFill TEscherOPTRecord::GetFill(IDrawingWorkbook* workbook) const {
  if (Kept.Fill) return Kept.Fill;
  const int32_t type = GetIntProperty(kFillType, 0);
  if (type >= 1 && type <= 3) return CreateShapeFill(false, CreateNoFill());
  if (type >= 4 && type <= 8) return CreateShapeFill(HasFill(), GradientFromProperties(workbook));
  const TDrawingColor color = ColorFromEscher(workbook, uint32_t(GetCardinalProperty(kFillColor, 0xFFFFFFFF)),
                                              GetFixedProperty(kFillOpacity, 1.0), true);
  return CreateShapeFill(HasFill(), CreateSolidFill(color));
}

IFillStyle TEscherOPTRecord::GradientFromProperties(IDrawingWorkbook* workbook) const {
  const auto colorOf = [&](int32_t id, int32_t opacityId, double& opacity) {
    opacity = GetFixedProperty(opacityId, 1.0);
    return ColorFromEscher(workbook, uint32_t(GetCardinalProperty(id, 0xFFFFFFFF)), opacity, true);
  };
  double opacity1 = 1, opacity2 = 1;
  TDrawingColor color1 = colorOf(kFillColor, kFillOpacity, opacity1);
  TDrawingColor color2 = colorOf(kFillBackColor, kFillBackOpacity, opacity2);
  double angle = GetFixedProperty(kFillAngle, 0);
  angle = std::fmod(angle, 360.0);
  const int32_t focus = std::clamp(GetIntProperty(kFillFocus, 0), -100, 100);
  const double f = 1 - (focus >= 0 ? focus : focus + 100) / 100.0;
  bool reverse = focus < 0;
  if (angle < 0) {
    angle += 180;
    if (f > 0) reverse = (focus >= 0) != (f >= 1);
  }
  if (reverse) std::swap(color1, color2), std::swap(opacity1, opacity2);

  // The shade colours: whole 8-byte elements after the 6-byte header; each position's middle bytes
  // as 8.8 fixed point, counted from the far end.
  TDrawingGradientStops stops;
  const TBytes shades = values_.count(kFillShadeColors) && values_.at(kFillShadeColors).Kind ==
                                                               TEscherSubRecordValueType::ComplexData
                            ? values_.at(kFillShadeColors).Complex
                            : TBytes();
  const int64_t n = shades.size() >= 6 ? int64_t(shades.size() - 6) / 8 : 0;
  stops.resize(size_t(n));
  for (int64_t i = 0; i < n; ++i) {
    const size_t at = size_t(6 + i * 8);
    const double opacity = n == 1 ? opacity1 : opacity2 + (opacity1 - opacity2) * double(i) / double(n - 1);
    const TDrawingColor color = ColorFromEscher(workbook, GetUInt32At(shades, at), opacity, true);
    const double w = GetUInt16At(shades, at + 5);
    stops[size_t(n - 1 - i)] = TDrawingGradientStop::Create(color, std::clamp(1 - w / 256, 0.0, 1.0));
  }
  if (stops.empty() || stops.front().Position() != 0)
    stops.insert(stops.begin(), TDrawingGradientStop::Create(color2, 0));
  if (stops.back().Position() != 1) stops.push_back(TDrawingGradientStop::Create(color1, 1));
  if (reverse) {
    std::reverse(stops.begin(), stops.end());
    for (TDrawingGradientStop& stop : stops) stop.SetPosition(1 - stop.Position());
  }
  if (f > 0) {
    TDrawingGradientStops mirrored;
    for (size_t j = stops.size(); j-- > 0;)
      mirrored.push_back(TDrawingGradientStop::Create(stops[j].Color, (1 - stops[j].Position()) * f));
    // At a focus of 1 the mirrored half would lie on the end: it is left out.
    for (size_t j = 1; j < stops.size() && f < 1; ++j)
      mirrored.push_back(TDrawingGradientStop::Create(stops[j].Color, f + (1 - f) * stops[j].Position()));
    stops = std::move(mirrored);
  }
  const int32_t type = GetIntProperty(kFillType, 0);
  std::unique_ptr<TDrawingGradientDef> def =
      type == 5 || type == 6 ? TDrawingPathGradient::Create(TDrawingRelativeRect{}, TPathShadeType::Rect)
                             : TDrawingLinearGradient::Create(angle, false);
  return CreateGradientFill({}, true, TFlipMode::None, std::move(stops), std::move(def));
}

void TEscherOPTRecord::SetFill(IDrawingWorkbook* workbook, const IShapeFill& fill, TSystemColor fallback) {
  if (!fill) return;
  Kept.Fill = fill;
  SetBoolFlag(fill->GetHasFill(), kFillBooleans, kFilledBit);
  const IFillStyle style = fill->GetFillStyle(workbook);
  if (!style) return;
  if (const auto* solid = style->As<TSolidFill>()) {
    DeleteProperty(kFillType);
    SetColorProperty(workbook, kFillColor, kFillOpacity, solid->GetColor(), fallback);
  } else if (const auto* gradient = style->As<TGradientFill>()) {
    SetGradientFill(workbook, *gradient, fallback);
  } else if (const auto* blip = style->As<TBlipFill>()) {
    SetBlipFill(*blip);
  }
}

void TEscherOPTRecord::SetGradientFill(IDrawingWorkbook* workbook, const TGradientFill& gradient,
                                       TSystemColor fallback) {
  const TDrawingGradientStops& stops = gradient.GetStops();
  if (stops.empty()) return;
  const bool path = AsDrawingPathGradient(gradient.GetGradientDef()) != nullptr;
  const TDrawingGradientStop& first = stops.front();
  const TDrawingGradientStop& last = stops.back();
  SetColorProperty(workbook, path ? kFillColor : kFillBackColor, path ? kFillOpacity : kFillBackOpacity, first.Color,
                   fallback);
  SetColorProperty(workbook, path ? kFillBackColor : kFillColor, path ? kFillBackOpacity : kFillOpacity, last.Color,
                   fallback);
  SetIntProperty(kFillType, path ? 5 : 7);
  // A focus of 100 keeps the back colour at the start, where the first stop is: without it the
  // gradient would read back reversed.
  SetNullableIntProperty(kFillFocus, path ? 0 : 100, 0);
  if (stops.size() > 2) {
    const size_t n = stops.size();
    TBytes shades(6 + 8 * n);
    PutUInt16At(shades, 0, uint16_t(n));
    PutUInt16At(shades, 2, uint16_t(n));
    PutUInt16At(shades, 4, 8);
    for (size_t i = 0; i < n; ++i) {
      const TDrawingGradientStop& stop = path ? stops[i] : stops[n - 1 - i];
      double opacity = 1;
      PutUInt32At(shades, 6 + 8 * i, ColorToEscher(workbook, stop.Color, fallback, opacity));
      PutUInt32At(shades, 10 + 8 * i, ToFixedPoint(path ? stop.Position() : 1 - stop.Position()));
    }
    SetComplexData(kFillShadeColors, std::move(shades));
  } else {
    DeleteProperty(kFillShadeColors);
  }
  if (const auto* linear = AsDrawingLinearGradient(gradient.GetGradientDef())) {
    double angle = std::fmod(90 - linear->Angle, 360.0);
    if (angle < 0) angle += 360;
    SetFixedProperty(kFillAngle, 0.0, angle);
  }
}

void TEscherOPTRecord::SetBlipFill(const TBlipFill& fill) {
  const IBlip& blip = fill.GetBlip();
  if (!blip || blip->GetData().empty()) return;
  SetIntProperty(kFillType, dynamic_cast<const TBlipFillTile*>(fill.GetFillMode()) ? 2 : 3);
  const std::vector<uint8_t>& data = blip->GetData();
  const int32_t position = AddBlip(data, GetImageType(data));
  AdoptBlip(kFillBlip, static_cast<TEscherBSERecord*>(DwgGroupCache->BStore->Children.GetItem(position)));
}

// ---- lines ------------------------------------------------------------------------------------------

IShapeLine TEscherOPTRecord::GetLine(IDrawingWorkbook* workbook) const {
  if (Kept.Line) return Kept.Line;
  // A table silent about the line draws one: black, 0.75 pt, with the arrowheads it names. Only a
  // picture's frame is drawn without a line unless its table asks for one.
  const bool lineByDefault = GetShapeType() != kPictureFrameShapeType;
  if (!GetBoolProperty(kLineBooleans, 1u << kLineOnBit | 1u << (kLineOnBit + 16), lineByDefault)) return nullptr;
  const TDrawingColor color = ColorFromEscher(workbook, uint32_t(GetCardinalProperty(kLineColor, 0xFF000000)),
                                              GetFixedProperty(kLineOpacity, 1.0), false);
  if (IsTransparentBlack(workbook, color)) return nullptr;
  const int32_t dashing = GetIntProperty(kLineDashing, 0);
  return CreateShapeLine(
      true, CreateLineStyleFull(CreateSolidFill(color), GetIntProperty(kLineWidth, kDefaultLineWidth), {}, {}, {},
                                dashing >= 0 && dashing <= 10 ? Nullable<TLineDashing>(TLineDashing(dashing))
                                                              : Nullable<TLineDashing>(TLineDashing::Solid),
                                {}, GetArrow(kLineStartArrow, kLineStartArrowWidth, kLineStartArrowLength),
                                GetArrow(kLineEndArrow, kLineEndArrowWidth, kLineEndArrowLength)));
}

// An arrowhead of the line's start or end: its style, width and length as SetLine writes them
// (the same numbers in both); none for a line end without one or of a style the model lacks.
Nullable<TLineArrow> TEscherOPTRecord::GetArrow(int32_t type, int32_t width, int32_t length) const {
  const int32_t style = GetIntProperty(type, 0);
  if (style <= 0 || style > int32_t(TArrowStyle::Arrow)) return {};
  const auto size = [&](int32_t id) { return std::clamp(GetIntProperty(id, 1), 0, 2); };
  return TLineArrow::Create(TArrowStyle(style), TArrowLen(size(length)), TArrowWidth(size(width)));
}

IShapeLine TEscherOPTRecord::GetShadowLine(IDrawingWorkbook* workbook, int32_t index) const {
  const TDrawingColor color =
      ColorFromEscher(workbook, uint32_t(GetCardinalProperty(index > 1 ? kShadowHighlight : kShadowColor, 0x808080)),
                      GetFixedProperty(kShadowOpacity, 1.0), false);
  if (IsTransparentBlack(workbook, color)) return nullptr;
  return CreateShapeLine(true, CreateLineStyleFull(CreateSolidFill(color), GetIntProperty(kLineWidth, kDefaultLineWidth),
                                                   {}, {}, {}, TLineDashing(std::clamp(GetIntProperty(kLineDashing, 0), 0, 10)),
                                                   {}, {}, {}));
}

void TEscherOPTRecord::SetLine(IDrawingWorkbook* workbook, const IShapeLine& line, TSystemColor fallback) {
  if (!line) return;
  Kept.Line = line;
  const IFillStyle fill = line->GetLineFill(workbook);
  if (const auto* solid = fill ? fill->As<TSolidFill>() : nullptr)
    SetColorProperty(workbook, kLineColor, kLineOpacity, solid->GetColor(), fallback);
  // A line without a style of its own is drawn in the table's line colour.
  const ILineStyle& style = line->GetLineStyle();
  const bool visible = line->GetHasLine() && (fill ? fill->GetFillKind() != TFillStyleType::NoFill : !style);
  SetBoolFlag(visible, kLineBooleans, kLineOnBit);
  if (!visible || !style) return;
  if (style->Width.HasValue()) SetIntProperty(kLineWidth, style->Width.Value);
  else DeleteProperty(kLineWidth);
  SetNullableIntProperty(kLineDashing, style->Dashing.HasValue() ? int32_t(style->Dashing.Value) : 0, 0);
  const auto arrow = [&](const Nullable<TLineArrow>& value, int32_t type, int32_t width, int32_t length) {
    const TLineArrow a = value.HasValue() ? value.Value : TLineArrow::Default();
    SetNullableIntProperty(type, int32_t(a.Style), 0);
    SetNullableIntProperty(width, int32_t(a.Width), 1);
    SetNullableIntProperty(length, int32_t(a.Length), 1);
  };
  arrow(style->HeadArrow, kLineStartArrow, kLineStartArrowWidth, kLineStartArrowLength);
  arrow(style->TailArrow, kLineEndArrow, kLineEndArrowWidth, kLineEndArrowLength);
}

// ---- text body --------------------------------------------------------------------------------------

void TEscherOPTRecord::SetBodyPr(std::shared_ptr<TBodyPr> body) {
  Kept.BodyProperties = body;
  if (!body) return;
  SetNullableIntProperty(0x81, int32_t(body->LeftInset), 91440);
  SetNullableIntProperty(0x82, int32_t(body->TopInset), 45720);
  SetNullableIntProperty(0x83, int32_t(body->RightInset), 91440);
  SetNullableIntProperty(0x84, int32_t(body->BottomInset), 45720);
  SetNullableIntProperty(0x87, body->GetVerticalAlignment(), 0);
}

}  // namespace Vexilo
