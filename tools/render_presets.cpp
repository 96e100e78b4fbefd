// Draws the paths of every preset geometry on the Cairo canvas and saves the sheets as PNG, for a
// developer to look at the shapes (a wrong guide shows at once). Not part of the engine; built on
// request: cmake --build <tree> --target render_presets, then render_presets <out-dir>.
//
// Each preset is drawn at two sizes (wide and tall) in a grid, in the order of the shape types,
// with its name above it; the text rectangle is drawn in green, connection sites in blue and
// adjust handles in orange. Filled paths are drawn sub-path by sub-path (holes show as outlines).
#include <cmath>
#include <cstdio>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "Core/drawing/ShapeGeom.h"
#include "Core/drawing/ShapeTypeNames.h"
#include "Core/graphics/FreeTypeGraphicsFactory.h"
#include "Core/graphics/GraphicsFactory.h"
#include "Core/graphics/UIImage.h"
#include "XlsAdapter/xlsx/drawing/XlsxShapeReader.h"

using namespace Vexilo;

namespace {

// Turns each preset's path actions into cubic Bézier figures and draws them into a grid cell, one
// sheet per size. The entry point gathers the distinct preset names, then for each one clones the
// geometry and gives it to a short-lived painter bound to that cell's rectangle. The painter
// evaluates guides against this rectangle, collects the points of a path into figures, and strokes
// or fills them before it draws the markers. The graphics factory has to be registered before the
// first bitmap and freed after the last one.
constexpr double kEmu = 12700;
constexpr int32_t kCell = 150, kColumns = 8;

// Angles come in 60000ths of a degree: 5400000 is 90 degrees and gives pi/2.
double Radians(double angle) { return angle / 60000 * std::numbers::pi / 180; }

// A figure as cubic Bézier points: the start, then three points per segment.
struct TFigure {
  std::vector<TUIPointF> Points;
  bool Closed = false;
  // Writes a straight line as a cubic with its control points at one and two thirds: from 0 to 3
  // they are 1 and 2. Points must not be empty. The end is taken by value because a caller passes
  // Points.front(), which the growing vector could otherwise invalidate.
  void LineTo(TUIPointF p) {
    const TUIPointF a = Points.back();
    Points.push_back({a.X + (p.X - a.X) / 3, a.Y + (p.Y - a.Y) / 3});
    Points.push_back({a.X + 2 * (p.X - a.X) / 3, a.Y + 2 * (p.Y - a.Y) / 3});
    Points.push_back(p);
  }
};

class TPresetPainter {
 public:
  // The rectangle is stored in EMU, 12700 to a point, while the results of X and Y go to the
  // canvas unconverted. Canvas and geometry are held by reference and must outlive the painter.
  TPresetPainter(IVxlGraphics& canvas, const TShapeGeom& geometry, double x, double y, double w, double h)
      : canvas_(canvas), geometry_(geometry),
        rect_(TDrawingRelativeRect::Create(x * kEmu, y * kEmu, (x + w) * kEmu, (y + h) * kEmu)),
        stamp_(NewShapeEvaluationStamp()) {}

  // Markers come after the paths so that fills don't cover them. They belong to no path, so their
  // guides are evaluated with a path size of 0.
  void Paint() {
    for (const TShapePath& path : geometry_.GetPaths()) PaintPath(path);
    auto green = CreateUIPen(TUIColor::Create(0xFF00A000));
    if (const TShapeTextRect* r = geometry_.GetTextRect()) {
      const double l = X(r->Left, 0), t = Y(r->Top, 0);
      canvas_.DrawRectangle(green.get(), l, t, X(r->Right, 0) - l, Y(r->Bottom, 0) - t);
    }
    auto blue = CreateUIPen(TUIColor::Create(0xFF0000FF));
    for (const TShapeConnection& c : geometry_.GetConnectionSites()) {
      canvas_.DrawRectangle(blue.get(), X(c.Position.X, 0) - 2, Y(c.Position.Y, 0) - 2, 4, 4);
    }
    auto orange = CreateUISolidBrush(TUIColor::Create(0xFFFF9900));
    for (const TShapeAdjustHandle& a : geometry_.GetAdjustHandles()) {
      canvas_.FillRectangleXYWH(orange.get(), X(a.Position.X, 0) - 2, Y(a.Position.Y, 0) - 2, 5, 5);
    }
  }

 private:
  double X(const IShapeGuide& g, double pathWidth) const { return g->EvaluateX(rect_, stamp_, pathWidth); }
  double Y(const IShapeGuide& g, double pathHeight) const { return g->EvaluateY(rect_, stamp_, pathHeight); }

  void PaintPath(const TShapePath& path) {
    const double pw = double(path.Width), ph = double(path.Height);
    std::vector<TFigure> figures;
    // A path that draws before any move starts at the left top corner given by the guides "l" and
    // "t".
    TUIPointF at{X(geometry_.FindGuide(u"l", true), 0), Y(geometry_.FindGuide(u"t", true), 0)};
    for (const TShapeAction& action : path.Actions) {
      switch (action.Kind) {
        case TShapeActionKind::MoveTo:
          at = {X(action.Points[0].X, pw), Y(action.Points[0].Y, ph)};
          figures.push_back({{at}});
          break;
        case TShapeActionKind::LineTo:
          at = {X(action.Points[0].X, pw), Y(action.Points[0].Y, ph)};
          Current(figures, at).LineTo(at);
          break;
        case TShapeActionKind::ArcTo:
          at = Arc(Current(figures, at), action, pw, ph);
          break;
        case TShapeActionKind::CubicBezierTo:
        case TShapeActionKind::QuadBezierTo: {
          std::vector<TUIPointF> p{at};
          for (const TShapePoint& q : action.Points) p.push_back({X(q.X, pw), Y(q.Y, ph)});
          // The figure's last point equals p[0] here, so only the points after it are appended.
          // The reference is valid only until the next figure is added.
          TFigure& f = Current(figures, at);
          if (p.size() == 4) {
            f.Points.insert(f.Points.end(), p.begin() + 1, p.end());
          } else if (p.size() == 3) {
            // Raises a quadratic curve to a cubic: each control point lies two thirds of the way
            // from an end to the single control point. Ends 0 and 6 with control 3 give 2 and 4.
            f.Points.push_back({p[0].X + 2 * (p[1].X - p[0].X) / 3, p[0].Y + 2 * (p[1].Y - p[0].Y) / 3});
            f.Points.push_back({p[2].X + 2 * (p[1].X - p[2].X) / 3, p[2].Y + 2 * (p[1].Y - p[2].Y) / 3});
            f.Points.push_back(p[2]);
          }
          at = p.back();
          break;
        }
        case TShapeActionKind::Close:
          // Only marks the figure; the closing line is added when it is drawn. The current point
          // returns to the figure's start, where drawing goes on if no move follows.
          if (!figures.empty()) {
            figures.back().Closed = true;
            at = figures.back().Points.front();
          }
          break;
      }
    }
    // Indexed by the numeric value of the fill mode, so a new mode needs its own entry here. An
    // entry of 0 means no brush.
    const uint32_t fills[] = {0xFF96B4DC, 0, 0xFFC8DCF5, 0xFFAFC8EB, 0xFF5A78AA, 0xFF7896C8};
    auto brush = fills[int32_t(path.Fill)] ? CreateUISolidBrush(TUIColor::Create(fills[int32_t(path.Fill)])) : nullptr;
    auto pen = path.Stroke ? CreateUIPen(TUIColor::Create(0xFF000000)) : nullptr;
    for (TFigure& f : figures) {
      // Skips figures without a full segment, such as a move followed by another move. Open
      // figures are stroked but never filled.
      if (f.Points.size() < 4) continue;
      if (f.Closed) f.LineTo(f.Points.front());
      canvas_.DrawAndFillBeziers(pen.get(), f.Closed ? brush.get() : nullptr, f.Points);
    }
  }

  // Drawing after a close must not extend the closed figure, so a new one is begun at the given
  // point.
  static TFigure& Current(std::vector<TFigure>& figures, TUIPointF at) {
    if (figures.empty() || figures.back().Closed) figures.push_back({{at}});
    return figures.back();
  }

  // The arc from the current point: the angles are true angles of the ellipse, turned into its
  // parameter; split into Bézier pieces of at most a quarter turn.
  TUIPointF Arc(TFigure& f, const TShapeAction& action, double pw, double ph) {
    const double wr = action.WidthRadius->EvaluateScaled(rect_, stamp_, rect_.Width(), pw);
    const double hr = action.HeightRadius->EvaluateScaled(rect_, stamp_, rect_.Height(), ph);
    const double st = Radians(action.StartAngle->Evaluate(0, rect_, stamp_));
    const double sw = Radians(action.SwingAngle->Evaluate(0, rect_, stamp_));
    // With radii 2 and 1, a true angle of 45 degrees becomes atan2(2, 1), about 63.4 degrees;
    // multiples of 90 degrees keep their direction.
    auto parameter = [&](double a) { return std::atan2(wr * std::sin(a), hr * std::cos(a)); };
    const double t0 = parameter(st);
    // atan2 wraps at half a turn, so the difference may have the wrong sign and is unwound to
    // follow the swing. Start 90 and swing 180 give -90 - 90 = -180, corrected to 180.
    double d = parameter(st + sw) - t0;
    while (sw > 0 && d < 0) d += 2 * std::numbers::pi;
    while (sw < 0 && d > 0) d -= 2 * std::numbers::pi;
    // Both ends of a full turn have the same parameter, so the difference would be about 0 and the
    // ellipse would vanish.
    if (std::fabs(sw) >= 2 * std::numbers::pi - 1e-9) d = std::copysign(2 * std::numbers::pi, sw);
    const TUIPointF start = f.Points.back();
    // The centre is worked back from the current point, which lies on the ellipse at t0.
    const double cx = start.X - wr * std::cos(t0), cy = start.Y - hr * std::sin(t0);
    // At least one piece, so a zero swing doesn't divide by zero.
    const int32_t pieces = std::max(1, int32_t(std::ceil(std::fabs(d) / (std::numbers::pi / 2))));
    // k is the control point distance along the tangent for a unit circle, about 0.5523 for a
    // quarter turn. It takes the sign of the step, so backward arcs work too.
    const double step = d / pieces, k = 4.0 / 3 * std::tan(step / 4);
    for (int32_t i = 0; i < pieces; ++i) {
      const double a = t0 + i * step, b = a + step;
      f.Points.push_back({cx + wr * (std::cos(a) - k * std::sin(a)), cy + hr * (std::sin(a) + k * std::cos(a))});
      f.Points.push_back({cx + wr * (std::cos(b) + k * std::sin(b)), cy + hr * (std::sin(b) - k * std::cos(b))});
      f.Points.push_back({cx + wr * std::cos(b), cy + hr * std::sin(b)});
    }
    return f.Points.back();
  }

  IVxlGraphics& canvas_;
  const TShapeGeom& geometry_;
  TDrawingRelativeRect rect_;
  TShapeEvaluationStamp stamp_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string outDir = argc > 1 ? argv[1] : ".";
  RegisterFreeTypeGraphicsFactory();
  std::vector<std::u16string> names;
  std::set<std::u16string_view> seen;
  for (int32_t type = 1; type <= 1047; ++type) {
    const std::u16string_view name = ShapeTypeName(type);
    // Types that share a name are drawn once, at the place of the first. The set holds views, the
    // list its own copies.
    if (!name.empty() && seen.insert(name).second) names.emplace_back(name);
  }
  // Rounds up so that a partly filled last row gets space: 17 names need 3 rows.
  const int32_t rows = int32_t((names.size() + kColumns - 1) / kColumns);
  for (const auto& [suffix, w, h] : {std::tuple{"wide", 120.0, 80.0}, std::tuple{"tall", 70.0, 110.0}}) {
    auto bitmap = GetGraphicsFactory().CreateGraphicsCreator(kColumns * kCell, rows * kCell, 72,
                                                             TUIColor::Create(0xFFFFFFFF), TUISmoothingMode::AntiAlias,
                                                             TUIInterpolationMode::Default, true);
    auto canvas = bitmap->GetCanvas();
    std::unique_ptr<TUIFont> font;
    try {
      // If the font can't be created, the sheet is still drawn, without captions.
      font = CreateUIFont(u"DejaVu Sans", TUIFontStyle::Regular, 7);
    } catch (const std::exception&) {
    }
    auto black = CreateUISolidBrush(TUIColor::Create(0xFF000000));
    for (size_t i = 0; i < names.size(); ++i) {
      // Index 10 falls in column 2, row 1, so its shape starts at 315, 170. The offsets leave room
      // for the caption above, and both sizes fit in the cell.
      const double x = double(i % kColumns) * kCell + 15, y = double(i / kColumns) * kCell + 20;
      if (font) canvas->DrawString(names[i], *font, TReadingOrder::LeftToRight, x - 10, y - 18, black.get());
      const IShapeGeom preset = FindPresetGeometry(names[i]);
      if (!preset) continue;
      // The clone is kept in a local because the painter refers to it while painting.
      const IShapeGeom shape = preset->Clone();
      TPresetPainter(*canvas, *shape, x, y, w, h).Paint();
    }
    // The canvas is released before the finished image is detached from the bitmap.
    canvas.reset();
    const std::string file = outDir + "/presets_" + suffix + ".png";
    bitmap->DetachImage()->SaveToFile(std::u16string(file.begin(), file.end()), TXlsImgType::Png);
    std::printf("%s\n", file.c_str());
  }
  FreeGraphicsFactory();
  return 0;
}
