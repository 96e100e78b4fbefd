/*
 * Supplies the canvas with Cairo patterns through GetPattern and sets up strokes through the pen.
 * Hatch and texture brushes build their pattern in the constructor, while solid and gradient
 * brushes build it on first use and keep it. The brush owns the pattern it returns, and the
 * gradient setters drop it so that the next GetPattern builds a new one. Both gradient brushes
 * take their colours from a TGradientBlend, which gives one list for reporting (Get) and another
 * for painting (PaintStops).
 */
#include "Core/graphics/CairoUIBrush.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Core/base/VexiloException.h"
#include "Core/errors/CoreErrors.h"
#include "Core/graphics/HatchPatterns.h"

namespace Vexilo {

namespace {

// Dash and gap lengths in multiples of the pen's width.
std::vector<double> DashPattern(TUIDashStyle style) {
  // Lengths alternate between dash and gap. Other styles, Solid among them, give an empty list,
  // which makes Cairo draw an unbroken line.
  switch (style) {
    case TUIDashStyle::Dash: return {3, 1};
    case TUIDashStyle::Dot: return {1, 1};
    case TUIDashStyle::DashDot: return {3, 1, 1, 1};
    case TUIDashStyle::DashDotDot: return {3, 1, 1, 1, 1, 1};
    default: return {};
  }
}

// Blends alpha as well and rounds to nearest: from 10 to 20 at share 0.25 is 12.5, which becomes
// 13. The subtraction is done in int, so a falling channel works too.
TUIColor Mix(TUIColor first, TUIColor second, double share) {
  auto channel = [share](uint8_t a, uint8_t b) { return int32_t(std::lround(a + share * (b - a))); };
  return TUIColor::FromArgb(channel(first.A(), second.A()), channel(first.R(), second.R()),
                            channel(first.G(), second.G()), channel(first.B(), second.B()));
}

void CheckFocus(double focus) {
  // Written as a negated range test so that NaN, which fails both comparisons, is rejected as
  // well.
  if (!(focus >= 0 && focus <= 1)) throw ERangeError(u"Range check error: the focus lies outside 0 .. 1");
}

}  // namespace

void TCairoUIPen::Apply(cairo_t* context) const {
  SetSourceColor(context, color_);
  cairo_set_line_width(context, width_);
  std::vector<double> dashes = DashPattern(dash_);
  // Cairo takes dash lengths in user units, so they are scaled by the width: DashDot at width 2
  // becomes 6, 2, 2, 2.
  for (double& d : dashes) d *= width_;
  cairo_set_dash(context, dashes.data(), int(dashes.size()), 0);
}

cairo_pattern_t* TCairoUISolidBrush::GetPattern(cairo_t*) {
  if (!pattern_) {
    CheckDrawableColor(color_);
    pattern_.reset(cairo_pattern_create_rgba(color_.R() / 255.0, color_.G() / 255.0, color_.B() / 255.0,
                                             color_.A() / 255.0));
    CheckCairoStatus(cairo_pattern_status(pattern_.get()));
  }
  return pattern_.get();
}

TCairoUIHatchBrush::TCairoUIHatchBrush(TUIHatchStyle style, TUIColor foreground, TUIColor background)
    : style_(style), foreground_(foreground), background_(background) {
  CheckDrawableColor(foreground);
  CheckDrawableColor(background);
  const THatchTile& tile = HatchTile(style);
  TDecodedImage pixels;
  pixels.Width = pixels.Height = 8;
  for (int y = 0; y < 8; ++y) {
    // The high bit of a tile row is its leftmost pixel: x = 0 tests bit 7 and x = 7 tests bit 0,
    // so a row of 0x81 has foreground at both ends.
    for (int x = 0; x < 8; ++x) pixels.Pixels.push_back(((tile[y] << x) & 0x80) ? foreground.Argb : background.Argb);
  }
  tile_ = SurfaceFromImage(pixels);
  pattern_.reset(cairo_pattern_create_for_surface(tile_.get()));
  CheckCairoStatus(cairo_pattern_status(pattern_.get()));
  cairo_pattern_set_extend(pattern_.get(), CAIRO_EXTEND_REPEAT);
  // Nearest keeps the two colours unmixed; an interpolating filter could blend neighbouring tile
  // pixels.
  cairo_pattern_set_filter(pattern_.get(), CAIRO_FILTER_NEAREST);
}

// The matrix is refreshed at each call because it belongs to the context and may have changed
// since the last fill.
cairo_pattern_t* TCairoUIHatchBrush::GetPattern(cairo_t* context) {
  // The pattern's space is the device's: its matrix is the context's own.
  cairo_matrix_t toDevice;
  cairo_get_matrix(context, &toDevice);
  cairo_pattern_set_matrix(pattern_.get(), &toDevice);
  return pattern_.get();
}

TCairoUITextureBrush::TCairoUITextureBrush(const TUIImage& image, const TUIRectangle& source,
                                           const TUITransform& transform)
    : transform_(transform) {
  const auto* raster = dynamic_cast<const TRasterImage*>(&image);
  if (!raster) RaiseCoreError(VxlErr::InvalidImageFormat);
  std::unique_ptr<TUIImage> crop = raster->DrawImage(source, TImageAdjustments());
  // The brush stores the crop and not the caller's image. The static cast relies on
  // TRasterImage::DrawImage producing a TRasterImage.
  texture_.reset(static_cast<TRasterImage*>(crop.release()));
  surface_ = SurfaceFromImage(texture_->Data());
  pattern_.reset(cairo_pattern_create_for_surface(surface_.get()));
  CheckCairoStatus(cairo_pattern_status(pattern_.get()));
  cairo_pattern_set_extend(pattern_.get(), CAIRO_EXTEND_REPEAT);
  // The pattern's matrix maps the canvas onto the texture: the transform's inverse.
  cairo_matrix_t toCanvas;
  cairo_matrix_init(&toCanvas, transform[0], transform[1], transform[2], transform[3], transform[4], transform[5]);
  // A transform that scales by 2 inverts to 0.5, so canvas x = 10 reads texture x = 5. A transform
  // that cannot be inverted raises here, in the constructor.
  CheckCairoStatus(cairo_matrix_invert(&toCanvas));
  cairo_pattern_set_matrix(pattern_.get(), &toCanvas);
}

// The matrix was fixed in the constructor and works from user space, so unlike a hatch the texture
// follows the context's transform.
cairo_pattern_t* TCairoUITextureBrush::GetPattern(cairo_t*) { return pattern_.get(); }

// The list is built once and kept until a setter resets cache_, which also ends the life of the
// reference returned here. A preset takes precedence over the factors.
const TUIColorBlend& TGradientBlend::Get() {
  if (cache_) return *cache_;
  if (preset_) {
    cache_ = std::make_unique<TUIColorBlend>(*preset_);
    return *cache_;
  }
  const int32_t count = std::max<int32_t>(2, int32_t(factors_.size()));
  cache_ = std::make_unique<TUIColorBlend>(count);
  for (int32_t i = 0; i < count; ++i) {
    // With fewer than two factors the list falls back to two stops, the first colour at 0 and the
    // second at 1.
    const bool own = factors_.size() >= 2 && size_t(i) < factors_.size();
    const double position = own ? factors_[size_t(i)].first : (i == 0 ? 0 : 1);
    const double factor = own ? factors_[size_t(i)].second : (i == 0 ? 0 : 1);
    // Truncates where Mix rounds: halfway from 0 to 255 is reported as 127 but painted as 128.
    auto channel = [factor](uint8_t a, uint8_t b) { return int32_t(a + factor * (b - a)); };
    const TUIColor color = TUIColor::FromArgb(255, channel(first_.R(), second_.R()), channel(first_.G(), second_.G()),
                                              channel(first_.B(), second_.B()));
    cache_->SetStop(i, TUIGradientStop::Create(color, position));
  }
  return *cache_;
}

// The checks come before any change, so a rejected blend leaves the current one in place.
// Positions are not checked or sorted here; PaintStops does the sorting.
void TGradientBlend::SetPreset(std::unique_ptr<TUIColorBlend> blend) {
  if (!blend || blend->GetCount() < 2) throw ERangeError(u"Range check error: a blend needs two stops");
  for (int32_t i = 0; i < blend->GetCount(); ++i) CheckDrawableColor(blend->GetStop(i).Color);
  preset_ = std::move(blend);
  cache_.reset();
}

const TUIColorBlend& TGradientBlend::SetSigmaBellShape(double focus) {
  CheckFocus(focus);
  // The preset has to go, or it would hide the new factors from both Get and PaintStops.
  factors_ = SigmaBellFactors(focus);
  preset_.reset();
  cache_.reset();
  return Get();
}

// While a preset is set, the two colours and the factors play no part in the result. In each of
// the three cases there are at least two stops, which lets callers use front and back without a
// test.
std::vector<TUIGradientStop> TGradientBlend::PaintStops() const {
  std::vector<TUIGradientStop> stops;
  if (preset_) {
    for (int32_t i = 0; i < preset_->GetCount(); ++i) stops.push_back(preset_->GetStop(i));
  } else if (factors_.empty()) {
    stops = {TUIGradientStop::Create(first_, 0), TUIGradientStop::Create(second_, 1)};
  } else {
    for (const auto& [position, factor] : factors_) {
      stops.push_back(TUIGradientStop::Create(Mix(first_, second_, factor), position));
    }
  }
  // The sort must be stable: two stops at one position make a hard colour edge, and swapping them
  // would reverse it.
  std::stable_sort(stops.begin(), stops.end(),
                   [](const TUIGradientStop& a, const TUIGradientStop& b) { return a.Position < b.Position; });
  return stops;
}

std::vector<std::pair<double, double>> SigmaBellFactors(double focus) {
  CheckFocus(focus);
  // A normal distribution's integral over +-2 standard deviations, stretched to rise from exactly
  // 0 to exactly 1 over each side.
  constexpr int kSteps = 16;
  const double edge = std::erf(2 / std::numbers::sqrt2);
  // Maps u from 0 .. 1 onto -2 .. 2 standard deviations: rise(0) is 0, rise(0.5) is 0.5, rise(1)
  // is 1, and rise(0.25) is about 0.14.
  auto rise = [edge](double u) { return (std::erf((4 * u - 2) / std::numbers::sqrt2) + edge) / (2 * edge); };
  std::vector<std::pair<double, double>> factors;
  if (focus > 0) {
    // With focus 0.5, k = 8 gives position 0.25 and factor 0.5, and k = 16 reaches the focus with
    // factor 1.
    for (int k = 0; k <= kSteps; ++k) factors.emplace_back(focus * k / kSteps, rise(double(k) / kSteps));
  } else {
    factors.emplace_back(0, 1);
  }
  if (focus < 1) {
    // Starts at 1 because the focus itself is already in the list. A focus inside the range gives
    // 17 + 16 = 33 factors, a focus at either end 17.
    for (int k = 1; k <= kSteps; ++k) {
      factors.emplace_back(focus + (1 - focus) * k / kSteps, rise(1 - double(k) / kSteps));
    }
  }
  // Pins the ends to exact values. They are 0 except where the focus sits on that end, which is
  // then the peak.
  factors.front().second = focus > 0 ? 0 : 1;
  factors.back().second = focus < 1 ? 0 : 1;
  return factors;
}

TCairoUILinearGradientBrush::TCairoUILinearGradientBrush(const TUIRectangle& rect, TUIColor start, TUIColor end,
                                                         double angle, bool)
    : rect_(rect), angle_(angle), blend_(start, end) {
  CheckDrawableColor(start);
  CheckDrawableColor(end);
}

void TCairoUILinearGradientBrush::SetInterpolationColors(std::unique_ptr<TUIColorBlend> blend) {
  blend_.SetPreset(std::move(blend));
  pattern_.reset();
}

const TUIColorBlend& TCairoUILinearGradientBrush::SetSigmaBellShape(double focus) {
  // Dropping the pattern before the focus is checked does no harm: if the check throws, the blend
  // is unchanged and the next GetPattern rebuilds the same gradient.
  pattern_.reset();
  return blend_.SetSigmaBellShape(focus);
}

cairo_pattern_t* TCairoUILinearGradientBrush::GetPattern(cairo_t*) {
  if (pattern_) return pattern_.get();
  // The gradient runs along the angle through the rectangle's centre, from the line through one
  // corner to the line through the opposite one.
  const double radians = angle_ * std::numbers::pi / 180;
  const double ux = std::cos(radians), uy = std::sin(radians);
  // Half the rectangle's extent along the direction; the absolute values make it hold in every
  // quadrant. A 100 by 50 rectangle gives 50 at 0 degrees, 25 at 90 and about 53 at 45.
  const double half = (std::fabs(rect_.Width * ux) + std::fabs(rect_.Height * uy)) / 2;
  const double cx = rect_.X + rect_.Width / 2, cy = rect_.Y + rect_.Height / 2;
  pattern_.reset(cairo_pattern_create_linear(cx - ux * half, cy - uy * half, cx + ux * half, cy + uy * half));
  CheckCairoStatus(cairo_pattern_status(pattern_.get()));
  for (const TUIGradientStop& stop : blend_.PaintStops()) AddColorStop(pattern_.get(), stop.Position, stop.Color);
  // Beyond the rectangle the gradient repeats mirrored.
  cairo_pattern_set_extend(pattern_.get(), CAIRO_EXTEND_REFLECT);
  return pattern_.get();
}

// The blend's first colour belongs to the outline and its second to the centre. Both start white,
// with the centre point in the middle of the rectangle.
TCairoUIPathGradientBrush::TCairoUIPathGradientBrush(const TUIRectangle& rect)
    : rect_(rect),
      center_{rect.X + rect.Width / 2, rect.Y + rect.Height / 2},
      blend_(TUIColor::Create(0xFFFFFFFF), TUIColor::Create(0xFFFFFFFF)) {}

void TCairoUIPathGradientBrush::SetInterpolationColors(std::unique_ptr<TUIColorBlend> blend) {
  blend_.SetPreset(std::move(blend));
  pattern_.reset();
}

const TUIColorBlend& TCairoUIPathGradientBrush::SetSigmaBellShape(double focus) {
  pattern_.reset();
  return blend_.SetSigmaBellShape(focus);
}

void TCairoUIPathGradientBrush::SetCenterPoint(TUIPointF point) {
  center_ = point;
  pattern_.reset();
}

void TCairoUIPathGradientBrush::SetCenterColor(TUIColor color) {
  CheckDrawableColor(color);
  blend_.SetSecond(color);
  pattern_.reset();
}

void TCairoUIPathGradientBrush::SetSurroundColors(TUIColor color) {
  CheckDrawableColor(color);
  // The surround colour is held twice, here for the getter and in the blend for painting, so both
  // must change together.
  surround_ = color;
  blend_.SetFirst(color);
  pattern_.reset();
}

cairo_pattern_t* TCairoUIPathGradientBrush::GetPattern(cairo_t*) {
  if (pattern_) return pattern_.get();
  const TUIPointF corners[4] = {{rect_.X, rect_.Y},
                                {rect_.GetRight(), rect_.Y},
                                {rect_.GetRight(), rect_.GetBottom()},
                                {rect_.X, rect_.GetBottom()}};
  // Rings between the outline (position 0) and the centre (1), one patch per side between two
  // neighbouring rings; the colour runs straight from ring to ring.
  std::vector<TUIGradientStop> stops = blend_.PaintStops();
  // Stretches the end colours so that the rings cover the whole way: stops at 0.2 and 0.8 become
  // 0, 0.2, 0.8 and 1.
  if (stops.front().Position > 0) stops.insert(stops.begin(), TUIGradientStop::Create(stops.front().Color, 0));
  if (stops.back().Position < 1) stops.push_back(TUIGradientStop::Create(stops.back().Color, 1));
  auto ringPoint = [&](int corner, double position) {
    // The remainder lets side 3 ask for corner 4 and get corner 0. With a corner at (0, 0) and the
    // centre at (50, 50), position 0.2 is (10, 10).
    const TUIPointF& p = corners[corner % 4];
    return TUIPointF{p.X + (center_.X - p.X) * position, p.Y + (center_.Y - p.Y) * position};
  };
  pattern_.reset(cairo_pattern_create_mesh());
  cairo_pattern_t* mesh = pattern_.get();
  for (size_t s = 0; s + 1 < stops.size(); ++s) {
    const TUIGradientStop& outer = stops[s];
    const TUIGradientStop& inner = stops[s + 1];
    // Two stops at one position enclose no area. Skipping the pair still leaves a hard edge, since
    // the next ring starts with the later colour.
    if (inner.Position <= outer.Position) continue;
    for (int side = 0; side < 4; ++side) {
      // Points run around the patch, two on the outer ring and then two on the inner, and the
      // colours follow the same order. At position 1 the inner two meet in the centre and the
      // patch becomes a triangle.
      const TUIPointF points[4] = {ringPoint(side, outer.Position), ringPoint(side + 1, outer.Position),
                                   ringPoint(side + 1, inner.Position), ringPoint(side, inner.Position)};
      const TUIColor colors[4] = {outer.Color, outer.Color, inner.Color, inner.Color};
      cairo_mesh_pattern_begin_patch(mesh);
      cairo_mesh_pattern_move_to(mesh, points[0].X, points[0].Y);
      // Three lines are enough, as ending the patch closes its fourth side with a straight line.
      for (int i = 1; i < 4; ++i) cairo_mesh_pattern_line_to(mesh, points[i].X, points[i].Y);
      for (int i = 0; i < 4; ++i) {
        const TUIColor c = colors[i];
        cairo_mesh_pattern_set_corner_color_rgba(mesh, unsigned(i), c.R() / 255.0, c.G() / 255.0, c.B() / 255.0,
                                                 c.A() / 255.0);
      }
      cairo_mesh_pattern_end_patch(mesh);
    }
  }
  // A pattern keeps its first error, so one check after the loops covers the mesh calls before it.
  CheckCairoStatus(cairo_pattern_status(mesh));
  return mesh;
}

}  // namespace Vexilo
