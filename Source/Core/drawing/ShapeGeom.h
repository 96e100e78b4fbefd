#pragma once
// The geometry of a DrawingML shape: adjust values and guides (named formulas over the shape's
// rectangle and each other), adjust handles, connection sites, the text rectangle and the paths.
// Formulas hold their argument guides, so evaluating a guide evaluates what it depends on; one
// evaluation stamp makes every guide compute at most once. Preset geometries are shared and never
// changed: a shape evaluates its own clone.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Core/drawing/FillStyle.h"

namespace Vexilo {

class TShapeGeom;
using IShapeGeom = std::shared_ptr<TShapeGeom>;
class TShapeGuide;
using IShapeGuide = std::shared_ptr<TShapeGuide>;

// Identifies one evaluation; NewShapeEvaluationStamp never hands out 0 or the same value twice.
using TShapeEvaluationStamp = uint64_t;
TShapeEvaluationStamp NewShapeEvaluationStamp();

// The guide operators of a formula, with the argument count each takes.
enum class TShapeOperator : int32_t {
  MulDiv, AddSub, AddDiv, IfElse, Abs, ArcTan, CosArcTan, Cos, Max, Min, Mod, Pin, SinArcTan, Sin, Sqrt, Tan
};
// The operator of a formula text ("*/", "at2", ...); false for any other text.
bool ShapeOperatorFromName(std::u16string_view name, TShapeOperator& op);
std::u16string_view ShapeOperatorName(TShapeOperator op);
int32_t ShapeOperatorArgumentCount(TShapeOperator op);

class TShapeFormula {
 public:
  virtual ~TShapeFormula() = default;
  // A finite number: a division by zero, the root of a negative number or an overflow gives 0.
  virtual double Evaluate(int32_t depth, const TDrawingRelativeRect& rect, TShapeEvaluationStamp stamp) const = 0;
  virtual std::u16string GetOperatorName() const = 0;
  virtual std::u16string GetArgumentsText() const = 0;
  // The same formula with its named arguments bound to the target geometry's guides.
  virtual std::unique_ptr<TShapeFormula> CloneFor(const TShapeGeom& geometry) const = 0;
  virtual bool Equals(const TShapeFormula& other) const = 0;
  // Operator name, one space, arguments text.
  std::u16string GetText() const;
};

// One of the operators over one to three argument guides (x, y, z).
class TShapeOperatorFormula : public TShapeFormula {
 public:
  TShapeOperatorFormula(TShapeOperator op, std::vector<IShapeGuide> arguments);
  double Evaluate(int32_t depth, const TDrawingRelativeRect& rect, TShapeEvaluationStamp stamp) const override;
  std::u16string GetOperatorName() const override { return std::u16string(ShapeOperatorName(op_)); }
  // The arguments' display texts joined with single spaces.
  std::u16string GetArgumentsText() const override;
  std::unique_ptr<TShapeFormula> CloneFor(const TShapeGeom& geometry) const override;
  bool Equals(const TShapeFormula& other) const override;
  TShapeOperator GetOperator() const { return op_; }
  const std::vector<IShapeGuide>& GetArguments() const { return arguments_; }

 private:
  TShapeOperator op_;
  std::vector<IShapeGuide> arguments_;
};

// "val": a constant.
class TShapeVal : public TShapeFormula {
 public:
  explicit TShapeVal(double value) : value_(value) {}
  double Evaluate(int32_t, const TDrawingRelativeRect&, TShapeEvaluationStamp) const override { return value_; }
  std::u16string GetOperatorName() const override { return u"val"; }
  std::u16string GetArgumentsText() const override;
  std::unique_ptr<TShapeFormula> CloneFor(const TShapeGeom&) const override {
    return std::make_unique<TShapeVal>(value_);
  }
  bool Equals(const TShapeFormula& other) const override;
  double GetValue() const { return value_; }

 private:
  double value_;
};

// A formula whose operator is unknown: kept as its text, evaluates to 0.
class TShapeUndefFormula : public TShapeFormula {
 public:
  explicit TShapeUndefFormula(std::u16string text) : text_(std::move(text)) {}
  double Evaluate(int32_t, const TDrawingRelativeRect&, TShapeEvaluationStamp) const override { return 0; }
  std::u16string GetOperatorName() const override { return {}; }
  std::u16string GetArgumentsText() const override { return text_; }
  std::unique_ptr<TShapeFormula> CloneFor(const TShapeGeom&) const override {
    return std::make_unique<TShapeUndefFormula>(text_);
  }
  bool Equals(const TShapeFormula& other) const override;

 private:
  std::u16string text_;
};

// The built-in guides: their base values over the rectangle's width w and height h.
enum class TShapeBuiltin : int32_t { Cd, B, H, Hc, Hd, L, Ls, R, Ss, Ssd, T, Vc, W, Wd };

// A built-in guide with a multiplier and a divisor ("3cd4", "wd32"). It is always written by its
// name: asking for its operator or arguments text is an internal error.
class TShapePresetFormula : public TShapeFormula {
 public:
  TShapePresetFormula(TShapeBuiltin kind, double multiplier, double divisor)
      : kind_(kind), multiplier_(multiplier), divisor_(divisor) {}
  double Evaluate(int32_t depth, const TDrawingRelativeRect& rect, TShapeEvaluationStamp stamp) const override;
  std::u16string GetOperatorName() const override;
  std::u16string GetArgumentsText() const override;
  std::unique_ptr<TShapeFormula> CloneFor(const TShapeGeom&) const override {
    return std::make_unique<TShapePresetFormula>(kind_, multiplier_, divisor_);
  }
  bool Equals(const TShapeFormula& other) const override;

 private:
  TShapeBuiltin kind_;
  double multiplier_, divisor_;
};

class TShapeGuide {
 public:
  TShapeGuide(std::u16string name, std::unique_ptr<TShapeFormula> formula)
      : name_(std::move(name)), formula_(std::move(formula)) {}
  const std::u16string& GetName() const { return name_; }
  // None once the geometry that owned the guide is gone.
  const TShapeFormula* GetFormula() const { return formula_.get(); }
  void SetFormula(std::unique_ptr<TShapeFormula> formula) { formula_ = std::move(formula); }

  // The value for the stamp: cached when this stamp computed it already, else computed; past a
  // depth of 1024 (a guide that depends on itself) the value is 0.
  double Evaluate(int32_t depth, const TDrawingRelativeRect& rect, TShapeEvaluationStamp stamp) const;
  // In points: a x value / b (when b is not 0), / 12700.
  double EvaluateScaled(const TDrawingRelativeRect& rect, TShapeEvaluationStamp stamp, double a, double b) const;
  // A path coordinate in points: scaled from the path's width (or height) to the rectangle's, from
  // its left (or top) edge.
  double EvaluateX(const TDrawingRelativeRect& rect, TShapeEvaluationStamp stamp, double pathWidth) const;
  double EvaluateY(const TDrawingRelativeRect& rect, TShapeEvaluationStamp stamp, double pathHeight) const;
  // The name; an unnamed guide (a constant) its value.
  std::u16string GetDisplayText() const;
  // As an argument of a formula: the target geometry's guide of this name when it has one; else a
  // copy (CopyFor).
  IShapeGuide CloneFor(const TShapeGeom& geometry) const;
  // A new guide of the same name with the formula bound to the target geometry.
  IShapeGuide CopyFor(const TShapeGeom& geometry) const;
  // Same name and equal formulas.
  bool Equals(const TShapeGuide& other) const;

 private:
  friend class TShapeGeom;
  std::u16string name_;
  std::unique_ptr<TShapeFormula> formula_;
  mutable double cachedValue_ = 0;
  mutable TShapeEvaluationStamp cachedStamp_ = 0;
};

bool ShapeGuidesEqual(const TShapeGuide* a, const TShapeGuide* b);

// An ordered list of guides with their names indexed (a later guide of a name wins the index).
class TShapeGuideList {
 public:
  void Add(IShapeGuide guide);
  int32_t GetCount() const { return int32_t(items_.size()); }
  // Range error outside the list.
  const IShapeGuide& GetItem(int32_t index) const;
  const std::vector<IShapeGuide>& Items() const { return items_; }
  IShapeGuide Find(const std::u16string& name) const;
  bool Equals(const TShapeGuideList& other) const;

 private:
  std::vector<IShapeGuide> items_;
  std::unordered_map<std::u16string, IShapeGuide> byName_;
};

struct TShapePoint {
  IShapeGuide X, Y;
  TShapePoint CloneFor(const TShapeGeom& geometry) const;
  bool Equals(const TShapePoint& other) const;
};

enum class TShapeActionKind : int32_t { Close = 0, MoveTo = 1, LineTo = 2, ArcTo = 3, CubicBezierTo = 4, QuadBezierTo = 5 };

// One command of a path. MoveTo and LineTo hold one point, the Bézier commands their control and
// end points, ArcTo its width and height radii and start and swing angles.
struct TShapeAction {
  TShapeActionKind Kind = TShapeActionKind::Close;
  std::vector<TShapePoint> Points;
  IShapeGuide WidthRadius, HeightRadius, StartAngle, SwingAngle;

  TShapeAction CloneFor(const TShapeGeom& geometry) const;
  bool Equals(const TShapeAction& other) const;
};

enum class TPathFillMode : int32_t { Norm = 0, None = 1, Lighten = 2, LightenLess = 3, Darken = 4, DarkenLess = 5 };

struct TShapePath {
  bool ExtrusionOk = false;
  TPathFillMode Fill = TPathFillMode::Norm;
  bool Stroke = false;
  int64_t Width = 0, Height = 0;  // the path's own coordinate space; 0 uses the shape's
  std::vector<TShapeAction> Actions;

  TShapePath CloneFor(const TShapeGeom& geometry) const;
  bool Equals(const TShapePath& other) const;
};

// An adjust handle: an XY handle moves gdRefX/gdRefY within their bounds, a polar one
// gdRefR/gdRefAng. Absent guides are null.
struct TShapeAdjustHandle {
  bool Polar = false;
  TShapePoint Position;
  IShapeGuide RefX, MinX, MaxX, RefY, MinY, MaxY;  // polar: R, MinR, MaxR, Ang, MinAng, MaxAng

  TShapeAdjustHandle CloneFor(const TShapeGeom& geometry) const;
  bool Equals(const TShapeAdjustHandle& other) const;
};

struct TShapeConnection {
  TShapePoint Position;
  IShapeGuide Angle;
  TShapeConnection CloneFor(const TShapeGeom& geometry) const;
  bool Equals(const TShapeConnection& other) const;
};

struct TShapeTextRect {
  IShapeGuide Left, Top, Right, Bottom;
  TShapeTextRect CloneFor(const TShapeGeom& geometry) const;
  bool Equals(const TShapeTextRect& other) const;
};

class TShapeGeom {
 public:
  explicit TShapeGeom(std::u16string name) : name_(std::move(name)) {}
  // Breaks the references between this geometry's guides, so that guides that refer to each other
  // in a circle are freed too.
  ~TShapeGeom();
  TShapeGeom(const TShapeGeom&) = delete;
  TShapeGeom& operator=(const TShapeGeom&) = delete;

  // The guide list first, then the adjust values, then (when asked) the built-in guides. A
  // built-in with a multiplier or divisor is a new guide for each lookup.
  IShapeGuide FindGuide(const std::u16string& name, bool includeBuiltins) const;
  IShapeGeom Clone() const { return CloneWithAdjustValues(adjustValues_); }
  // A copy whose adjust values are taken from the list where it has one of the same name (the
  // first); every guide of the copy bound to the copy.
  IShapeGeom CloneWithAdjustValues(const TShapeGuideList& adjustValues) const;

  const std::u16string& GetName() const { return name_; }
  TShapeGuideList& GetAdjustValues() { return adjustValues_; }
  const TShapeGuideList& GetAdjustValues() const { return adjustValues_; }
  TShapeGuideList& GetGuides() { return guides_; }
  const TShapeGuideList& GetGuides() const { return guides_; }
  std::vector<TShapeAdjustHandle>& GetAdjustHandles() { return handles_; }
  const std::vector<TShapeAdjustHandle>& GetAdjustHandles() const { return handles_; }
  std::vector<TShapeConnection>& GetConnectionSites() { return connections_; }
  const std::vector<TShapeConnection>& GetConnectionSites() const { return connections_; }
  const TShapeTextRect* GetTextRect() const { return textRect_.get(); }
  void SetTextRect(std::unique_ptr<TShapeTextRect> rect) { textRect_ = std::move(rect); }
  std::vector<TShapePath>& GetPaths() { return paths_; }
  const std::vector<TShapePath>& GetPaths() const { return paths_; }

  // Everything but the name.
  bool Equals(const TShapeGeom& other) const;

 private:
  std::u16string name_;
  TShapeGuideList adjustValues_;
  TShapeGuideList guides_;
  std::vector<TShapeAdjustHandle> handles_;
  std::vector<TShapeConnection> connections_;
  std::unique_ptr<TShapeTextRect> textRect_;
  std::vector<TShapePath> paths_;
};

IShapeGeom CreateShapeGeom(std::u16string name);
bool ShapeGeomsEqual(const TShapeGeom* a, const TShapeGeom* b);

// The table of preset geometries is read by the Open XML layer above; the engine's set-up registers
// its lookup (preset name to the shared geometry) here, for the layers below it.
using TPresetGeometryLookup = IShapeGeom (*)(std::u16string_view name);
void RegisterPresetGeometryLookup(TPresetGeometryLookup lookup);
// The shared preset geometry of the name; null for a name the table lacks or before the set-up.
IShapeGeom FindRegisteredPresetGeometry(std::u16string_view name);

}  // namespace Vexilo
