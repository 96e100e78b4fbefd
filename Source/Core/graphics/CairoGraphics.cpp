/*
 * Draws shapes, text and images on a Cairo context and keeps its clip, transform and saved states.
 * A drawing call usually clamps its coordinates, fetches the context through Context, builds a
 * path and hands it to FillPath, StrokePath or ClipToPath. The first two keep the path, so one
 * outline can be filled and then stroked, and their callers clear it afterwards; ClipToPath uses
 * it up. Cairo records errors in the context, so they are checked after a group of calls. Once
 * ReleaseGraphics has run, calls that need the context raise.
 */
#include "Core/graphics/CairoGraphics.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/CoreErrors.h"
#include "Core/graphics/FontLocator.h"
#include "Core/graphics/FreeTypeUIFont.h"
#include "Core/graphics/RasterImage.h"

namespace Vexilo {

namespace {

// Returns whether the value had to be moved; one exactly on the limit counts as inside.
bool ClampValue(double& value) {
  if (value > kCanvasLimit) {
    value = kCanvasLimit;
    return true;
  }
  if (value < -kCanvasLimit) {
    value = -kCanvasLimit;
    return true;
  }
  return false;
}

// Brushes arrive through the general interface, but a Cairo pattern is needed here. A brush of
// another back end fails the cast and raises, and so does a null one, so callers test for null
// first.
ICairoUIBrush* BrushOf(TUIBrush* brush) {
  auto* own = dynamic_cast<ICairoUIBrush*>(brush);
  if (!own) CheckCairoStatus(CAIRO_STATUS_PATTERN_TYPE_MISMATCH);
  return own;
}

// Works as BrushOf does, with the pen's concrete class.
const TCairoUIPen& PenOf(TUIPen* pen) {
  auto* own = dynamic_cast<TCairoUIPen*>(pen);
  if (!own) CheckCairoStatus(CAIRO_STATUS_PATTERN_TYPE_MISMATCH);
  return *own;
}

// The lines of a text as it is measured; a carriage return before a line feed is no character.
std::vector<std::u16string_view> TextLines(std::u16string_view text) {
  // There is at least one line, even for empty text, and a final line feed adds an empty one:
  // "a\r\nb\n" gives "a", "b" and "".
  std::vector<std::u16string_view> lines;
  for (size_t start = 0;;) {
    const size_t end = text.find(u'\n', start);
    std::u16string_view line = text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::u16string_view::npos) return lines;
    start = end + 1;
  }
}

// Needs at least one point. The old path is dropped first, so nothing left in the context joins
// the new shape.
void AddPolyline(cairo_t* cr, const std::vector<TUIPointF>& points, bool close) {
  cairo_new_path(cr);
  cairo_move_to(cr, points[0].X, points[0].Y);
  for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].X, points[i].Y);
  if (close) cairo_close_path(cr);
}

// Expects 1 + 3k points, as CompleteBezierPoints arranges: a start, then two control points and an
// end for each curve. Seven points make two curves.
void AddBeziers(cairo_t* cr, const std::vector<TUIPointF>& points, bool close) {
  cairo_new_path(cr);
  cairo_move_to(cr, points[0].X, points[0].Y);
  for (size_t i = 1; i + 2 < points.size(); i += 3) {
    cairo_curve_to(cr, points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y, points[i + 2].X, points[i + 2].Y);
  }
  if (close) cairo_close_path(cr);
}

}  // namespace

bool ClampXY(double& x, double& y) {
  // Both calls are made before the results are combined; a direct || would leave y unclamped
  // whenever x had changed.
  const bool changedX = ClampValue(x);
  const bool changedY = ClampValue(y);
  return changedX || changedY;
}

bool ClampPointF(TUIPointF& point) { return ClampXY(point.X, point.Y); }

bool RectangleOutsideLimits(TUIRectangle& rect) {
  // Written as a negated "inside" test, so a NaN position counts as outside and the shape is
  // skipped.
  if (!(rect.GetRight() >= -kCanvasLimit && rect.GetBottom() >= -kCanvasLimit && rect.X <= kCanvasLimit &&
        rect.Y <= kCanvasLimit)) {
    return true;
  }
  // Clamps edges, not position and size, so a rectangle that sticks out is cut off at the limit
  // and its other edges stay in place.
  rect = TUIRectangle::FromLTRB(std::max(rect.X, -kCanvasLimit), std::max(rect.Y, -kCanvasLimit),
                                std::min(rect.GetRight(), kCanvasLimit), std::min(rect.GetBottom(), kCanvasLimit));
  return false;
}

bool ExtentOutsideLimits(double& x, double& y, double& width, double& height) {
  if (!(x + width >= -kCanvasLimit && y + height >= -kCanvasLimit && x <= kCanvasLimit && y <= kCanvasLimit)) {
    return true;
  }
  auto clampSide = [](double& start, double& size) {
    if (start < -kCanvasLimit) {
      // Moving the start inward must shorten the side by the same amount to keep the far edge in
      // place. A start 10 below the limit with size 30 becomes the limit with size 20.
      size -= -kCanvasLimit - start;
      start = -kCanvasLimit;
    }
    // Runs after the start has been corrected, because the remaining length is measured from it.
    if (start + size > kCanvasLimit) size = kCanvasLimit - start;
  };
  clampSide(x, width);
  clampSide(y, height);
  return false;
}

std::vector<TUIPointF> ClampPoints(std::span<const TUIPointF> points) {
  std::vector<TUIPointF> clamped(points.begin(), points.end());
  bool anyInside = false;
  for (TUIPointF& p : clamped) {
    // Single precision, as the points reach the drawing.
    p = {double(float(p.X)), double(float(p.Y))};
    // ClampPointF stands first in the expression so that it runs for each point; the other way
    // round, it would be skipped after the first point found inside.
    anyInside = !ClampPointF(p) || anyInside;
  }
  // One point that needed no clamping is enough to keep the whole shape. Callers therefore get
  // either all the points or none.
  if (!anyInside) clamped.clear();
  return clamped;
}

std::vector<TUIPointF> CompleteBezierPoints(std::span<const TUIPointF> points) {
  if (points.empty()) throw ERangeError(u"Range check error: a Bézier curve needs points");
  std::vector<TUIPointF> complete(points.begin(), points.end());
  const size_t count = points.size();
  // Counts of 4, 7, 10 and so on already form whole curves.
  if (count >= 4 && (count - 4) % 3 == 0) return complete;
  // Rounds the count up to the next of those: 1 to 3 points become 4, 5 or 6 become 7, and 8 or 9
  // become 10.
  complete.resize(count < 5 ? 4 : 3 * ((count - 5) / 3) + 7, points.back());
  return complete;
}

TCairoGraphics::TCairoGraphics(TCairoUIGraphics* graphics, bool ownsGraphics)
    : graphics_(graphics), ownsGraphics_(ownsGraphics) {}

TCairoGraphics::~TCairoGraphics() {
  if (resourceCount_ > 0) {
    // However many CreateDrawingResources calls are still open, a count of 1 lets the single call
    // below free the brushes and the pen.
    resourceCount_ = 1;
    FreeDrawingResources();
  }
  ReleaseGraphics();
}

cairo_t* TCairoGraphics::Context() const {
  // Methods that use graphics_ directly call Context first, so that this check comes before the
  // pointer is followed.
  if (!graphics_) CheckCairoStatus(CAIRO_STATUS_NULL_POINTER);
  return graphics_->Context();
}

void TCairoGraphics::CreateDrawingResources() {
  // Calls nest: the first one creates the brushes and the pen, later ones just raise the count.
  // Each needs its own FreeDrawingResources.
  if (resourceCount_++ > 0) return;
  whiteBrush_ = std::make_unique<TCairoUISolidBrush>(TUIColor::Create(0xFFFFFFFF));
  blackBrush_ = std::make_unique<TCairoUISolidBrush>(TUIColor::Create(0xFF000000));
  blackPen_ = std::make_unique<TCairoUIPen>(TUIColor::Create(0xFF000000), 1);
}

void TCairoGraphics::FreeDrawingResources() {
  // While outer users remain, the objects stay, and so do the pointers handed out by GetWhiteBrush
  // and its siblings.
  if (--resourceCount_ > 0) return;
  whiteBrush_.reset();
  blackBrush_.reset();
  blackPen_.reset();
}

void TCairoGraphics::ReleaseGraphics() {
  if (ownsGraphics_) delete graphics_;
  // Cleared even when the graphics belongs to someone else; this also makes a second release, such
  // as the one in the destructor, harmless.
  graphics_ = nullptr;
}

void TCairoGraphics::Rotate(double x, double y, double angle) {
  // A centre beyond the limits leaves the transform as it is, since turning around the clamped
  // point would put the drawing elsewhere.
  if (ClampXY(x, y)) return;
  cairo_t* cr = Context();
  // Each step comes before what the transform did so far: the turn happens around (x, y).
  cairo_translate(cr, x, y);
  // Cairo takes radians and turns from the x axis towards the y axis; the minus sign reverses
  // that, so 90 degrees becomes -pi/2.
  cairo_rotate(cr, -angle * std::numbers::pi / 180);
  cairo_translate(cr, -x, -y);
  CheckCairoContext(cr);
}

void TCairoGraphics::Scale(double x, double y) {
  cairo_t* cr = Context();
  cairo_scale(cr, x, y);
  CheckCairoContext(cr);
}

TUIPointF TCairoGraphics::TransformPoint(TUIPointF point) const {
  ClampPointF(point);
  const TUITransform m = GetTransform();
  // The six values are in the order GetTransform returns them: xx, yx, xy, yy, x0, y0. The x
  // result thus uses entries 0, 2 and 4, the y result 1, 3 and 5.
  return {m[0] * point.X + m[2] * point.Y + m[4], m[1] * point.X + m[3] * point.Y + m[5]};
}

TUITransform TCairoGraphics::GetTransform() const {
  // Called for its check alone, before graphics_ is used.
  Context();
  const cairo_matrix_t m = graphics_->GetWorldTransform();
  return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

int32_t TCairoGraphics::SaveState() {
  cairo_save(Context());
  // Pushes the depth before this save, so nested calls return 0, 1, 2 and so on.
  states_.Push(states_.Count());
  return states_.Peek();
}

void TCairoGraphics::RestoreState() {
  cairo_t* cr = Context();
  // Each entry stands for one cairo_save, so the two must go down together; a restore without its
  // save would put the context into an error state.
  states_.Pop();
  cairo_restore(cr);
  CheckCairoContext(cr);
}

// Changes the font, size and options of the context itself, so DrawText calls it between a save
// and a restore. The face is looked up by file path and index, which a FreeType font alone can
// supply here.
void TCairoGraphics::SelectFont(const TUIFont& font) const {
  const auto* own = dynamic_cast<const TFreeTypeUIFont*>(&font);
  if (!own) CheckCairoStatus(CAIRO_STATUS_FONT_TYPE_MISMATCH);
  cairo_t* cr = Context();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(own->FaceFile().Path.c_str()));
  FcPatternAddInteger(pattern, FC_INDEX, own->FaceFile().Index);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
  // The face no longer needs the pattern. In the same way, the context holds its own reference to
  // the face, so ours is dropped right after it is set.
  FcPatternDestroy(pattern);
  cairo_set_font_face(cr, face);
  cairo_font_face_destroy(face);
  // Points are turned into canvas units: at 2 units per point, a 12-point font is set to size 24.
  cairo_set_font_size(cr, font.GetSizeInPoints() * graphics_->UnitsPerPoint());
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, graphics_->AntiAliasedText() ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  // Hinted metrics would round the advances to whole device pixels, and the text would not scale
  // evenly.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

void TCairoGraphics::DrawText(std::u16string_view text, const TUIFont& font, double x, double y, TUIBrush* brush,
                              TUIPen* pen) {
  if (ClampXY(x, y)) return;
  std::u16string shown;
  for (char16_t c : text) {
    // Line feeds are left out, not acted on: "a\nb" is drawn as "ab" on one line. Splitting text
    // into lines is up to the caller.
    if (c != u'\n') shown += c;
  }
  const std::string utf8 = ToUtf8(shown);
  cairo_t* cr = Context();
  cairo_save(cr);
  SelectFont(font);
  // The line's bottom lies at y: below the baseline are the descent and then the leading.
  const double baseline = y - (font.GetDescent() + font.GetLeading()) * graphics_->UnitsPerPoint();
  if (brush) {
    cairo_set_source(cr, BrushOf(brush)->GetPattern(cr));
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, utf8.c_str());
  }
  if (pen) {
    // Showing the text moved the current point to its end, so the outline starts again from the
    // same origin. It comes after the fill and lies on top of it.
    cairo_new_path(cr);
    cairo_move_to(cr, x, baseline);
    cairo_text_path(cr, utf8.c_str());
    PenOf(pen).Apply(cr);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  CheckCairoContext(cr);
}

// The reading order has no effect on what is drawn here.
void TCairoGraphics::DrawString(std::u16string_view text, const TUIFont& font, TReadingOrder, double x, double y,
                                TUIBrush* brush) {
  DrawText(text, font, x, y, brush, nullptr);
}

void TCairoGraphics::DrawStringWithOutline(std::u16string_view text, const TUIFont& font, TReadingOrder, double x,
                                           double y, TUIBrush* brush, TUIPen* pen) {
  DrawText(text, font, x, y, brush, pen);
}

TUISize TCairoGraphics::MeasureStringAt(std::u16string_view text, const TUIFont& font, TUIPointF point) const {
  ClampPointF(point);
  Context();
  // Empty text has neither width nor height; MeasureStringMinHeight is there for callers who need
  // the height of a line.
  if (text.empty()) return {};
  // Fonts measure in pixels at a resolution; at 72 dpi a pixel is a point.
  const double unitsPerPoint = graphics_->UnitsPerPoint();
  const std::vector<std::u16string_view> lines = TextLines(text);
  double width = 0;
  for (std::u16string_view line : lines) width = std::max(width, font.MeasureString(line, 72));
  // The width is that of the widest line, and the height is one font height per line, so a
  // trailing line feed adds to it.
  return {width * unitsPerPoint, font.GetHeight(72) * double(lines.size()) * unitsPerPoint};
}

TUISize TCairoGraphics::MeasureString(std::u16string_view text, const TUIFont& font) const {
  return MeasureStringAt(text, font, TUIPointF{0, 0});
}

TUISize TCairoGraphics::MeasureStringMinHeight(std::u16string_view text, const TUIFont& font) const {
  if (!text.empty()) return MeasureString(text, font);
  // Any text of one line would do, as the height depends on the font and the line count; the width
  // is then set to zero.
  TUISize size = MeasureString(u"Mg", font);
  size.Width = 0;
  return size;
}

void TCairoGraphics::FillPath(TUIBrush* brush) {
  cairo_t* cr = Context();
  cairo_set_source(cr, BrushOf(brush)->GetPattern(cr));
  // With the even-odd rule, areas that a path encloses twice stay unfilled. ClipToPath uses the
  // same rule, so filling and clipping with one path cover the same area.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill_preserve(cr);
  CheckCairoContext(cr);
}

void TCairoGraphics::StrokePath(TUIPen* pen) {
  cairo_t* cr = Context();
  PenOf(pen).Apply(cr);
  cairo_stroke_preserve(cr);
  CheckCairoContext(cr);
}

void TCairoGraphics::ClipToPath(TClipMode mode) {
  cairo_t* cr = Context();
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  if (mode == TClipMode::Exclude) {
    // The path cut out of the clip: everything the clip holds, with the path as a hole in it.
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    // The rectangle reaches one unit beyond the clip on each side: extents from 10 to 20 give a
    // start of 9 and a width of 12. Under the even-odd rule, the path inside it becomes the hole.
    cairo_rectangle(cr, x1 - 1, y1 - 1, x2 - x1 + 2, y2 - y1 + 2);
  }
  cairo_clip(cr);
  CheckCairoContext(cr);
}

void TCairoGraphics::DrawLines(TUIPen* pen, std::span<const TUIPointF> points) {
  if (!pen || points.size() < 2) return;
  const std::vector<TUIPointF> clamped = ClampPoints(points);
  if (clamped.size() < 2) return;
  AddPolyline(Context(), clamped, false);
  StrokePath(pen);
  // StrokePath keeps the path, so it is cleared here before the next shape.
  cairo_new_path(Context());
}

void TCairoGraphics::DrawLine(TUIPen* pen, double x1, double y1, double x2, double y2) {
  if (!pen) return;
  // The ends are moved to the limits and the line is still drawn, whereas DrawLines drops a line
  // whose points all needed clamping.
  ClampXY(x1, y1);
  ClampXY(x2, y2);
  cairo_t* cr = Context();
  cairo_new_path(cr);
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  StrokePath(pen);
  cairo_new_path(cr);
}

void TCairoGraphics::FillRectangle(TUIBrush* brush, const TUIRectangle& rect) {
  FillRectangleOrClip(brush, rect, TClipMode::None);
}

void TCairoGraphics::FillRectangleOrClip(TUIBrush* brush, const TUIRectangle& rect, TClipMode mode) {
  // The brush also decides about clipping: without one the clip stays unchanged, and with one in a
  // clip mode its colour is not used.
  if (!brush) return;
  TUIRectangle r = rect.Normalize();
  if (RectangleOutsideLimits(r)) return;
  cairo_t* cr = Context();
  cairo_new_path(cr);
  cairo_rectangle(cr, r.X, r.Y, r.Width, r.Height);
  if (mode == TClipMode::None) {
    FillPath(brush);
    cairo_new_path(cr);
  } else {
    ClipToPath(mode);
  }
}

void TCairoGraphics::FillRectangleXYWH(TUIBrush* brush, double x, double y, double width, double height) {
  DrawAndFillRectangle(nullptr, brush, x, y, width, height);
}

void TCairoGraphics::DrawRectangle(TUIPen* pen, double x, double y, double width, double height) {
  DrawAndFillRectangle(pen, nullptr, x, y, width, height);
}

void TCairoGraphics::DrawAndFillRectangle(TUIPen* pen, TUIBrush* brush, double x, double y, double width,
                                          double height) {
  if (!pen && !brush) return;
  // Normalized before the limit test, which takes x and y as the lower edges.
  const TUIRectangle r = TUIRectangle::Create(x, y, width, height).Normalize();
  x = r.X, y = r.Y, width = r.Width, height = r.Height;
  if (ExtentOutsideLimits(x, y, width, height)) return;
  cairo_t* cr = Context();
  cairo_new_path(cr);
  cairo_rectangle(cr, x, y, width, height);
  // Filled first, so that the inner half of the pen's width lies over the fill and not under it.
  if (brush) FillPath(brush);
  if (pen) StrokePath(pen);
  cairo_new_path(cr);
}

void TCairoGraphics::DrawImage(const TUIImage& image, const TUIRectangle& destination, const TUIRectangle& source,
                               const TCanvasImageSettings& settings) {
  TUIRectangle target = destination, part = source;
  if (RectangleOutsideLimits(target) || RectangleOutsideLimits(part)) return;
  if (image.GetWidth() <= 0 || image.GetHeight() <= 0) return;
  const auto* raster = dynamic_cast<const TRasterImage*>(&image);
  if (!raster) RaiseCoreError(VxlErr::InvalidImageFormat);
  // These are the neutral settings: zero gamma and brightness, a contrast of 65536 and no
  // recolouring.
  const bool adjustColors = settings.Gamma != 0 || settings.Brightness != 0 || settings.Contrast != 65536 ||
                            !settings.Recolor.IsEmpty();
  const bool whole = part == TUIRectangle::Create(0, 0, image.GetWidth(), image.GetHeight());
  std::unique_ptr<TUIImage> adjusted;
  // A separate picture is made for colour changes, a transparent colour or a part of the source.
  // Otherwise the image's own pixels are drawn directly.
  if (adjustColors || settings.TransparentColor != -1 || !whole) {
    TImageAdjustments adjust;
    adjust.AdjustColors = adjustColors;
    adjust.Recolor = settings.Recolor;
    adjust.Gamma = settings.Gamma;
    adjust.Contrast = settings.Contrast;
    adjust.Brightness = settings.Brightness;
    adjust.TransparentColor = settings.TransparentColor;
    adjusted = raster->DrawImage(part, adjust);
  }
  const TDecodedImage& pixels = adjusted ? static_cast<const TRasterImage&>(*adjusted).Data() : raster->Data();
  const TCairoSurfacePtr surface = SurfaceFromImage(pixels);
  cairo_t* cr = Context();
  cairo_save(cr);
  cairo_translate(cr, target.X, target.Y);
  // From here on, one unit is one source pixel: a 50-pixel image in a target 200 wide is scaled by
  // 4.
  cairo_scale(cr, target.Width / pixels.Width, target.Height / pixels.Height);
  cairo_set_source_surface(cr, surface.get(), 0, 0);
  // Filter and extend mode belong to the source pattern, so they can be set only after the surface
  // has become the source.
  cairo_pattern_set_filter(cairo_get_source(cr), graphics_->ImageFilter());
  // Repeats the edge pixels outwards, so smoothing at the border does not mix in transparency. The
  // rectangle below keeps the repeated pixels from being painted around the image.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_rectangle(cr, 0, 0, pixels.Width, pixels.Height);
  cairo_fill(cr);
  cairo_restore(cr);
  CheckCairoContext(cr);
}

void TCairoGraphics::DrawAndFillBeziersClip(TUIPen* pen, TUIBrush* brush, TClipMode mode,
                                            std::span<const TUIPointF> points) {
  // Completed before clamping, so the repeated last points are clamped like the others. An empty
  // span raises in CompleteBezierPoints.
  const std::vector<TUIPointF> clamped = ClampPoints(CompleteBezierPoints(points));
  if (clamped.empty()) return;
  cairo_t* cr = Context();
  if (brush) {
    AddBeziers(cr, clamped, true);
    if (mode == TClipMode::None) {
      FillPath(brush);
    } else {
      ClipToPath(mode);
    }
  }
  // The path is built again because the fill closes it with a straight line, while the stroke
  // leaves the curve open. In the clip modes, the pen is not used.
  if (pen && mode == TClipMode::None) {
    AddBeziers(cr, clamped, false);
    StrokePath(pen);
  }
  cairo_new_path(cr);
}

void TCairoGraphics::DrawAndFillBeziers(TUIPen* pen, TUIBrush* brush, std::span<const TUIPointF> points) {
  DrawAndFillBeziersClip(pen, brush, TClipMode::None, points);
}

void TCairoGraphics::DrawAndFillPolygonClip(TUIPen* pen, TUIBrush* brush, TClipMode mode,
                                            std::span<const TUIPointF> points) {
  const std::vector<TUIPointF> clamped = ClampPoints(points);
  if (clamped.empty()) return;
  cairo_t* cr = Context();
  if (brush) {
    AddPolyline(cr, clamped, true);
    if (mode == TClipMode::None) {
      FillPath(brush);
    } else {
      ClipToPath(mode);
    }
  }
  // Unlike the Bézier version, the outline is closed here as well, so the pen also draws the edge
  // from the last point to the first.
  if (pen && mode == TClipMode::None) {
    AddPolyline(cr, clamped, true);
    StrokePath(pen);
  }
  cairo_new_path(cr);
}

void TCairoGraphics::DrawAndFillPolygon(TUIPen* pen, TUIBrush* brush, std::span<const TUIPointF> points) {
  DrawAndFillPolygonClip(pen, brush, TClipMode::None, points);
}

void TCairoGraphics::IntersectClip(const TUIRectangle& rect) {
  // A rectangle beyond the limits shares nothing with the area that can be drawn.
  TUIRectangle r = rect;
  // An empty rectangle closes the clip completely. Returning early would leave the old clip open,
  // although nothing in it should be drawn.
  if (RectangleOutsideLimits(r)) r = TUIRectangle::Empty();
  cairo_t* cr = Context();
  cairo_new_path(cr);
  cairo_rectangle(cr, r.X, r.Y, r.Width, r.Height);
  ClipToPath(TClipMode::Intersect);
}

void TCairoGraphics::SetClip(const TUIRectangle& rect) {
  // Clips can only shrink by intersection, so the old one is removed first. To get it back, save
  // the state before this call.
  cairo_reset_clip(Context());
  IntersectClip(rect);
}

void TCairoGraphics::ResetClip() { cairo_reset_clip(Context()); }

TUIRectangle TCairoGraphics::GetClipBounds() const {
  double x1, y1, x2, y2;
  // The extents are a bounding box in the current user coordinates: they change with the
  // transform, and for a clip that is not a rectangle they cover more than the clip itself.
  cairo_clip_extents(Context(), &x1, &y1, &x2, &y2);
  return TUIRectangle::FromLTRB(x1, y1, x2, y2);
}

}  // namespace Vexilo
