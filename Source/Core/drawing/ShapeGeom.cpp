/*
 * Evaluates, copies and compares shape geometries whose coordinates are guides, formulas over a
 * rectangle and over other guides. Evaluation runs from a guide to its formula, on to the argument
 * guides and back, and each guide keeps its result under the caller's stamp. Copying fills the new
 * geometry in a fixed order, adjust values, guides, then the parts that use them, because a named
 * argument is looked up in what the copy already holds. Guides share ownership of their arguments,
 * so the geometry's destructor has to cut those links.
 */
#include "Core/drawing/ShapeGeom.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "Core/base/VexiloException.h"
#include "Core/errors/CoreErrors.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

namespace {

// Bounds two recursions, evaluating a guide through its arguments and copying one through them, so
// that a circle of guides cannot exhaust the stack.
constexpr int32_t kMaxShapeGuideDepth = 1024;

// Guide arithmetic never yields an infinity or a NaN: a shape must still be drawn (and written
// back) when a file's guide divides by zero or takes the root of a negative number.
double FiniteOrZero(double value) { return std::isfinite(value) ? value : 0; }

// Shape angles count 60000 to the degree: 5400000 / 180 * pi / 60000 is pi / 2, a right angle.
double ShapeAngleToRadians(double angle) { return angle / 180 * std::numbers::pi / 60000; }
double RadiansToShapeAngle(double radians) { return radians * 180 / std::numbers::pi * 60000; }

struct TShapeOperatorInfo {
  TShapeOperator Op;
  std::u16string_view Name;
  int32_t Arguments;
};

// ShapeOperatorName and ShapeOperatorArgumentCount index this table with the enum value, so the
// rows must keep the order of TShapeOperator. No count may exceed 3, the size of the value array
// in TShapeOperatorFormula::Evaluate.
constexpr TShapeOperatorInfo kShapeOperators[] = {
    {TShapeOperator::MulDiv, u"*/", 3},   {TShapeOperator::AddSub, u"+-", 3},    {TShapeOperator::AddDiv, u"+/", 3},
    {TShapeOperator::IfElse, u"?:", 3},   {TShapeOperator::Abs, u"abs", 1},      {TShapeOperator::ArcTan, u"at2", 2},
    {TShapeOperator::CosArcTan, u"cat2", 3}, {TShapeOperator::Cos, u"cos", 2},   {TShapeOperator::Max, u"max", 2},
    {TShapeOperator::Min, u"min", 2},     {TShapeOperator::Mod, u"mod", 3},      {TShapeOperator::Pin, u"pin", 3},
    {TShapeOperator::SinArcTan, u"sat2", 3}, {TShapeOperator::Sin, u"sin", 2},   {TShapeOperator::Sqrt, u"sqrt", 1},
    {TShapeOperator::Tan, u"tan", 2},
};

// A name's position here is cast to TShapeBuiltin, so both lists must keep the same order.
constexpr std::u16string_view kShapeBuiltinNames[] = {u"cd", u"b", u"h", u"hc", u"hd", u"l", u"ls",
                                                 u"r",  u"ss", u"ssd", u"t", u"vc", u"w", u"wd"};

// The 14 plain built-in guides, shared by every geometry.
const IShapeGuide& PlainBuiltin(size_t kind) {
  // Built on first use, which the language makes safe between threads, and kept until the program
  // ends.
  static const std::vector<IShapeGuide> guides = [] {
    std::vector<IShapeGuide> list;
    for (size_t i = 0; i < std::size(kShapeBuiltinNames); ++i) {
      list.push_back(std::make_shared<TShapeGuide>(
          std::u16string(kShapeBuiltinNames[i]), std::make_unique<TShapePresetFormula>(TShapeBuiltin(i), 1, 1)));
    }
    return list;
  }();
  return guides[kind];
}

bool IsBuiltinDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// "3cd4": an optional sign and digits, a built-in name, digits. Null when the name is none.
IShapeGuide FindBuiltin(const std::u16string& name) {
  size_t start = 0;
  if (!name.empty() && (name[0] == u'-' || name[0] == u'+')) start = 1;
  size_t baseStart = start;
  while (baseStart < name.size() && IsBuiltinDigit(name[baseStart])) ++baseStart;
  // Digits are stripped from the back as well, so "3cd4" splits into "3", "cd" and "4" and
  // evaluates to 21600000 * 3 / 4 = 16200000, three quarters of a circle.
  size_t baseEnd = name.size();
  while (baseEnd > baseStart && IsBuiltinDigit(name[baseEnd - 1])) --baseEnd;
  // Nothing is left between the digits: the name is empty, a lone sign or only a number.
  if (baseEnd == baseStart) return nullptr;
  const std::u16string_view base = std::u16string_view(name).substr(baseStart, baseEnd - baseStart);
  const auto* found = std::find(std::begin(kShapeBuiltinNames), std::end(kShapeBuiltinNames), base);
  if (found == std::end(kShapeBuiltinNames)) return nullptr;
  const size_t kind = size_t(found - std::begin(kShapeBuiltinNames));
  const std::u16string_view multiplierText = std::u16string_view(name).substr(0, baseStart);
  const std::u16string_view divisorText = std::u16string_view(name).substr(baseEnd);
  // A sign alone is no multiplier: the name is then no built-in, and names nothing (a damaged
  // file's reference, which the reader takes as 0).
  double multiplier = 1, divisor = 1;
  if (!multiplierText.empty() && !TryStrToFloatMode(multiplierText, 0, multiplier)) return nullptr;
  if (!divisorText.empty() && !TryStrToFloatMode(divisorText, 0, divisor)) return nullptr;
  // "1w" also lands here and gets the shared guide, whose name is plain "w".
  if (multiplier == 1 && divisor == 1) return PlainBuiltin(kind);
  // The guide keeps the full name, multiplier and divisor included, because a built-in is written
  // by its name and not by its formula.
  return std::make_shared<TShapeGuide>(name,
                                       std::make_unique<TShapePresetFormula>(TShapeBuiltin(kind), multiplier, divisor));
}

// Optional guides are null when absent, and they stay null in the copy.
IShapeGuide CloneGuideFor(const IShapeGuide& guide, const TShapeGeom& geometry) {
  return guide ? guide->CloneFor(geometry) : nullptr;
}

template <class T>
bool ShapeItemsEqual(const std::vector<T>& a, const std::vector<T>& b) {
  // The form with both end iterators also returns false for lists of different length, without
  // reading past the shorter one.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const T& x, const T& y) { return x.Equals(y); });
}

// Cloning a guide whose arguments the target geometry lacks clones those arguments in turn; a chain
// of such guides in a file is bounded like evaluation.
thread_local int32_t shapeGuideCloneDepth = 0;

}  // namespace

TShapeEvaluationStamp NewShapeEvaluationStamp() {
  static std::atomic<TShapeEvaluationStamp> next{0};
  // The first stamp is 1. A new guide's cache carries stamp 0, so a stamp of 0 would make it
  // return its initial 0 without computing. The atomic counter keeps stamps distinct across
  // threads.
  return ++next;
}

bool ShapeOperatorFromName(std::u16string_view name, TShapeOperator& op) {
  for (const TShapeOperatorInfo& info : kShapeOperators) {
    if (info.Name == name) {
      op = info.Op;
      return true;
    }
  }
  return false;
}

// Relies on the table order; a value outside the enum would read past the table.
std::u16string_view ShapeOperatorName(TShapeOperator op) { return kShapeOperators[size_t(op)].Name; }
int32_t ShapeOperatorArgumentCount(TShapeOperator op) { return kShapeOperators[size_t(op)].Arguments; }

std::u16string TShapeFormula::GetText() const {
  const std::u16string op = GetOperatorName();
  // A formula kept as its text has no operator: the text as it was read, with no space before it.
  return op.empty() ? GetArgumentsText() : op + u" " + GetArgumentsText();
}

// ---- operator formulas -------------------------------------------------------------------------

TShapeOperatorFormula::TShapeOperatorFormula(TShapeOperator op, std::vector<IShapeGuide> arguments)
    : op_(op), arguments_(std::move(arguments)) {
  // These checks let the other methods go without their own: Evaluate fills at most three slots,
  // and the arguments are dereferenced with no null test.
  if (int32_t(arguments_.size()) != ShapeOperatorArgumentCount(op_)) RaiseCoreError(VxlErr::InternalError);
  for (const IShapeGuide& argument : arguments_) {
    if (!argument) RaiseCoreError(VxlErr::InternalError);
  }
}

double TShapeOperatorFormula::Evaluate(int32_t depth, const TDrawingRelativeRect& rect,
                                       TShapeEvaluationStamp stamp) const {
  double v[3] = {0, 0, 0};
  // Every argument is evaluated, even the one IfElse then passes over. The depth goes on
  // unchanged, as TShapeGuide::Evaluate has already added one. Slots the operator does not use
  // stay 0.
  for (size_t i = 0; i < arguments_.size(); ++i) v[i] = arguments_[i]->Evaluate(depth, rect, stamp);
  const double x = v[0], y = v[1], z = v[2];
  double result = 0;
  switch (op_) {
    case TShapeOperator::MulDiv: result = z == 0 ? 0 : x * y / z; break;
    case TShapeOperator::AddSub: result = x + y - z; break;
    case TShapeOperator::AddDiv: result = z == 0 ? 0 : (x + y) / z; break;
    // The condition must be above 0; exactly 0 picks z.
    case TShapeOperator::IfElse: result = x > 0 ? y : z; break;
    case TShapeOperator::Abs: result = std::fabs(x); break;
    // The arguments come as x, then y, the reverse of atan2: x = 0 and y = 1 give 5400000, which
    // is 90 degrees.
    case TShapeOperator::ArcTan: result = RadiansToShapeAngle(std::atan2(y, x)); break;
    // Scales x by the cosine of the angle of the vector (y, z). With x = 10, y = 3, z = 4 the
    // cosine is 0.6 and the result 6; SinArcTan gives 8 for the same input.
    case TShapeOperator::CosArcTan: result = x * std::cos(std::atan2(z, y)); break;
    case TShapeOperator::Cos: result = x * std::cos(ShapeAngleToRadians(y)); break;
    case TShapeOperator::Max: result = std::max(x, y); break;
    case TShapeOperator::Min: result = std::min(x, y); break;
    // Not a remainder but the length of the vector (x, y, z): 3, 4, 0 gives 5.
    case TShapeOperator::Mod: result = std::sqrt(x * x + y * y + z * z); break;
    // Holds y between x and z: 0, 70, 50 gives 50. The lower bound is tested first, so it wins
    // when the bounds cross.
    case TShapeOperator::Pin: result = y < x ? x : (y > z ? z : y); break;
    case TShapeOperator::SinArcTan: result = x * std::sin(std::atan2(z, y)); break;
    case TShapeOperator::Sin: result = x * std::sin(ShapeAngleToRadians(y)); break;
    case TShapeOperator::Sqrt: result = x < 0 ? 0 : std::sqrt(x); break;
    case TShapeOperator::Tan: result = x * std::tan(ShapeAngleToRadians(y)); break;
  }
  // Catches what the cases above do not test for, such as a product that overflows.
  return FiniteOrZero(result);
}

std::u16string TShapeOperatorFormula::GetArgumentsText() const {
  std::u16string text;
  for (const IShapeGuide& argument : arguments_) {
    if (!text.empty()) text += u' ';
    text += argument->GetDisplayText();
  }
  return text;
}

std::unique_ptr<TShapeFormula> TShapeOperatorFormula::CloneFor(const TShapeGeom& geometry) const {
  std::vector<IShapeGuide> arguments;
  // A named argument becomes the target's guide of that name if it is already there, and a copy of
  // its own otherwise. The target must therefore be filled in order of dependence.
  for (const IShapeGuide& argument : arguments_) arguments.push_back(argument->CloneFor(geometry));
  return std::make_unique<TShapeOperatorFormula>(op_, std::move(arguments));
}

bool TShapeOperatorFormula::Equals(const TShapeFormula& other) const {
  // A formula of another kind makes the cast null and counts as different, even if both give the
  // same number: "val 5" does not equal "abs 5".
  const auto* o = dynamic_cast<const TShapeOperatorFormula*>(&other);
  if (!o || o->op_ != op_ || o->arguments_.size() != arguments_.size()) return false;
  for (size_t i = 0; i < arguments_.size(); ++i) {
    if (!ShapeGuidesEqual(arguments_[i].get(), o->arguments_[i].get())) return false;
  }
  return true;
}

std::u16string TShapeVal::GetArgumentsText() const { return FloatToStrMode(value_, 0); }

bool TShapeVal::Equals(const TShapeFormula& other) const {
  const auto* o = dynamic_cast<const TShapeVal*>(&other);
  return o && o->value_ == value_;
}

bool TShapeUndefFormula::Equals(const TShapeFormula& other) const {
  const auto* o = dynamic_cast<const TShapeUndefFormula*>(&other);
  return o && o->text_ == text_;
}

double TShapePresetFormula::Evaluate(int32_t, const TDrawingRelativeRect& rect, TShapeEvaluationStamp) const {
  const double w = rect.Width(), h = rect.Height();
  double base = 0;
  switch (kind_) {
    // A full circle: 360 degrees * 60000.
    case TShapeBuiltin::Cd: base = 21600000; break;
    case TShapeBuiltin::B:
    case TShapeBuiltin::H:
    // Hd has the same base as H, as Wd has that of W and Ssd that of Ss. The division comes from
    // the digits after the name: "hd2" is h / 2.
    case TShapeBuiltin::Hd: base = h; break;
    case TShapeBuiltin::Hc: base = w / 2; break;
    case TShapeBuiltin::L:
    // Left and top are 0 because guide values are offsets inside the rectangle; EvaluateX and
    // EvaluateY add its position.
    case TShapeBuiltin::T: base = 0; break;
    case TShapeBuiltin::Ls: base = std::max(w, h); break;
    case TShapeBuiltin::R:
    case TShapeBuiltin::W:
    case TShapeBuiltin::Wd: base = w; break;
    case TShapeBuiltin::Ss:
    case TShapeBuiltin::Ssd: base = std::min(w, h); break;
    case TShapeBuiltin::Vc: base = h / 2; break;
  }
  // A divisor of 0, as in "w0", gives 0.
  return divisor_ == 0 ? 0 : FiniteOrZero(base * multiplier_ / divisor_);
}

// GetText calls this, so it must not be asked of a built-in's formula; GetDisplayText returns the
// guide's name and never gets here.
std::u16string TShapePresetFormula::GetOperatorName() const { RaiseCoreError(VxlErr::InternalError); }
std::u16string TShapePresetFormula::GetArgumentsText() const { RaiseCoreError(VxlErr::InternalError); }

bool TShapePresetFormula::Equals(const TShapeFormula& other) const {
  const auto* o = dynamic_cast<const TShapePresetFormula*>(&other);
  return o && o->kind_ == kind_ && o->multiplier_ == multiplier_ && o->divisor_ == divisor_;
}

// ---- guides ------------------------------------------------------------------------------------

double TShapeGuide::Evaluate(int32_t depth, const TDrawingRelativeRect& rect, TShapeEvaluationStamp stamp) const {
  // The cache looks at the stamp alone, not at the rectangle or the formula. One stamp must go
  // with one rectangle, and a change made through SetFormula shows only under a new stamp.
  if (cachedStamp_ == stamp) return cachedValue_;
  // A guide that depends on itself recurses until the depth cap, where it gives 0.
  double value = 0;
  // For a guide a = a + 1 - 0 the call at depth 1025 gives 0 and the 1025 calls above it add 1
  // each, so the result is 1025. A guide without a formula gives 0.
  if (depth <= kMaxShapeGuideDepth && formula_) value = formula_->Evaluate(depth + 1, rect, stamp);
  cachedValue_ = value;
  // Stored only after the recursion returns. When a guide refers to itself twice, the second
  // reference then finds the value cached by the first, so the work does not double at each level.
  cachedStamp_ = stamp;
  return value;
}

double TShapeGuide::EvaluateScaled(const TDrawingRelativeRect& rect, TShapeEvaluationStamp stamp, double a,
                                   double b) const {
  double v = Evaluate(0, rect, stamp);
  // A b of 0 means no scaling. With a = 254000, b = 100 and a guide value of 50 the result is
  // 127000 / 12700 = 10 points.
  if (b != 0) v = a * v / b;
  return FiniteOrZero(v / 12700);
}

double TShapeGuide::EvaluateX(const TDrawingRelativeRect& rect, TShapeEvaluationStamp stamp, double pathWidth) const {
  double v = Evaluate(0, rect, stamp);
  // A path width of 0 means the value is already in the rectangle's units. With a path width of
  // 100, a rectangle 254000 wide at Left 12700 and a value of 50, the sum is 12700 + 127000, which
  // gives 11 points.
  if (pathWidth != 0) v = rect.Width() * v / pathWidth;
  return FiniteOrZero((rect.Left + v) / 12700);
}

double TShapeGuide::EvaluateY(const TDrawingRelativeRect& rect, TShapeEvaluationStamp stamp, double pathHeight) const {
  double v = Evaluate(0, rect, stamp);
  // As in EvaluateX, with the height and the top edge.
  if (pathHeight != 0) v = rect.Height() * v / pathHeight;
  return FiniteOrZero((rect.Top + v) / 12700);
}

std::u16string TShapeGuide::GetDisplayText() const {
  if (!name_.empty()) return name_;
  // The new stamp forces a fresh computation. It also replaces the cached stamp, so an evaluation
  // still running under an older one computes this guide again.
  return FloatToStrMode(Evaluate(0, TDrawingRelativeRect{}, NewShapeEvaluationStamp()), 0);
}

IShapeGuide TShapeGuide::CloneFor(const TShapeGeom& geometry) const {
  if (!name_.empty()) {
    // Built-ins are left out of the lookup. Unless the target defines a guide called "w" itself, a
    // reference to "w" becomes a new guide with its own formula and cache instead of the shared
    // one.
    if (IShapeGuide existing = geometry.FindGuide(name_, false)) return existing;
  }
  return CopyFor(geometry);
}

IShapeGuide TShapeGuide::CopyFor(const TShapeGeom& geometry) const {
  // Copying recurses from here through the formula's CloneFor to the arguments' CloneFor and back.
  // Past the limit it raises an error, where evaluation would go on with 0.
  if (shapeGuideCloneDepth > kMaxShapeGuideDepth) RaiseCoreError(VxlErr::InternalError);
  ++shapeGuideCloneDepth;
  struct TDepthGuard {
    // Lowers the count also when a nested copy throws; otherwise later copies on this thread would
    // start with part of the depth used up.
    ~TDepthGuard() { --shapeGuideCloneDepth; }
  } guard;
  return std::make_shared<TShapeGuide>(name_, formula_ ? formula_->CloneFor(geometry) : nullptr);
}

bool TShapeGuide::Equals(const TShapeGuide& other) const {
  if (this == &other) return true;
  if (name_ != other.name_) return false;
  if (!formula_ || !other.formula_) return !formula_ && !other.formula_;
  // Named arguments compare by name (their formulas are compared where they are defined), so a
  // guide that depends on itself compares without end only when unnamed, which no file can make.
  return formula_->Equals(*other.formula_);
}

bool ShapeGuidesEqual(const TShapeGuide* a, const TShapeGuide* b) {
  if (!a || !b) return !a && !b;
  // If either guide has a name, only the names count: two guides called "a" match here even with
  // different formulas. Unnamed ones are compared by content.
  if (!a->GetName().empty() || !b->GetName().empty()) return a->GetName() == b->GetName();
  return a->Equals(*b);
}

void TShapeGuideList::Add(IShapeGuide guide) {
  // The index takes its copy of the pointer before the next line moves it away. A repeated name
  // replaces the index entry, while both guides stay in the list. The guide must not be null.
  if (!guide->GetName().empty()) byName_[guide->GetName()] = guide;
  items_.push_back(std::move(guide));
}

const IShapeGuide& TShapeGuideList::GetItem(int32_t index) const {
  // The negative test has to come before the cast to size_t, which would turn -1 into a huge
  // index.
  if (index < 0 || index >= GetCount()) throw EArgumentOutOfRange(u"index");
  return items_[size_t(index)];
}

IShapeGuide TShapeGuideList::Find(const std::u16string& name) const {
  const auto found = byName_.find(name);
  return found == byName_.end() ? nullptr : found->second;
}

bool TShapeGuideList::Equals(const TShapeGuideList& other) const {
  if (items_.size() != other.items_.size()) return false;
  // Compares position by position, so the same guides in another order are not equal.
  for (size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i]->Equals(*other.items_[i])) return false;
  }
  return true;
}

// ---- points, actions, paths, handles -------------------------------------------------------------

namespace {

// The guide fields of each part of a geometry, cloned and compared alike.
template <class T>
using TGuideMembers = std::initializer_list<IShapeGuide T::*>;

// CloneFor and Equals both walk these lists of members. A guide field added to one of the structs
// must be added to its list too, or copies lose it and comparisons ignore it.
const TGuideMembers<TShapeAction> kActionGuides = {&TShapeAction::WidthRadius, &TShapeAction::HeightRadius,
                                                   &TShapeAction::StartAngle, &TShapeAction::SwingAngle};
const TGuideMembers<TShapeAdjustHandle> kHandleGuides = {&TShapeAdjustHandle::RefX, &TShapeAdjustHandle::MinX,
                                                         &TShapeAdjustHandle::MaxX, &TShapeAdjustHandle::RefY,
                                                         &TShapeAdjustHandle::MinY, &TShapeAdjustHandle::MaxY};
const TGuideMembers<TShapeTextRect> kTextRectGuides = {&TShapeTextRect::Left, &TShapeTextRect::Top,
                                                       &TShapeTextRect::Right, &TShapeTextRect::Bottom};

template <class T>
void CloneGuideMembers(const T& from, T& to, TGuideMembers<T> members, const TShapeGeom& geometry) {
  for (IShapeGuide T::*member : members) to.*member = CloneGuideFor(from.*member, geometry);
}

template <class T>
bool GuideMembersEqual(const T& a, const T& b, TGuideMembers<T> members) {
  for (IShapeGuide T::*member : members) {
    if (!ShapeGuidesEqual((a.*member).get(), (b.*member).get())) return false;
  }
  return true;
}

}  // namespace

TShapePoint TShapePoint::CloneFor(const TShapeGeom& geometry) const {
  return {CloneGuideFor(X, geometry), CloneGuideFor(Y, geometry)};
}

bool TShapePoint::Equals(const TShapePoint& other) const {
  return ShapeGuidesEqual(X.get(), other.X.get()) && ShapeGuidesEqual(Y.get(), other.Y.get());
}

TShapeAction TShapeAction::CloneFor(const TShapeGeom& geometry) const {
  TShapeAction copy;
  copy.Kind = Kind;
  for (const TShapePoint& point : Points) copy.Points.push_back(point.CloneFor(geometry));
  CloneGuideMembers(*this, copy, kActionGuides, geometry);
  return copy;
}

bool TShapeAction::Equals(const TShapeAction& other) const {
  return Kind == other.Kind && ShapeItemsEqual(Points, other.Points) && GuideMembersEqual(*this, other, kActionGuides);
}

TShapePath TShapePath::CloneFor(const TShapeGeom& geometry) const {
  // These plain fields are copied one by one; a new one has to be added here and in Equals.
  TShapePath copy;
  copy.ExtrusionOk = ExtrusionOk;
  copy.Fill = Fill;
  copy.Stroke = Stroke;
  copy.Width = Width;
  copy.Height = Height;
  for (const TShapeAction& action : Actions) copy.Actions.push_back(action.CloneFor(geometry));
  return copy;
}

bool TShapePath::Equals(const TShapePath& other) const {
  return ExtrusionOk == other.ExtrusionOk && Fill == other.Fill && Stroke == other.Stroke && Width == other.Width &&
         Height == other.Height && ShapeItemsEqual(Actions, other.Actions);
}

TShapeAdjustHandle TShapeAdjustHandle::CloneFor(const TShapeGeom& geometry) const {
  TShapeAdjustHandle copy;
  copy.Polar = Polar;
  copy.Position = Position.CloneFor(geometry);
  CloneGuideMembers(*this, copy, kHandleGuides, geometry);
  return copy;
}

bool TShapeAdjustHandle::Equals(const TShapeAdjustHandle& other) const {
  return Polar == other.Polar && Position.Equals(other.Position) && GuideMembersEqual(*this, other, kHandleGuides);
}

TShapeConnection TShapeConnection::CloneFor(const TShapeGeom& geometry) const {
  // Filled by position, so the order must follow the struct: Position, then Angle.
  return {Position.CloneFor(geometry), CloneGuideFor(Angle, geometry)};
}

bool TShapeConnection::Equals(const TShapeConnection& other) const {
  return Position.Equals(other.Position) && ShapeGuidesEqual(Angle.get(), other.Angle.get());
}

TShapeTextRect TShapeTextRect::CloneFor(const TShapeGeom& geometry) const {
  TShapeTextRect copy;
  CloneGuideMembers(*this, copy, kTextRectGuides, geometry);
  return copy;
}

bool TShapeTextRect::Equals(const TShapeTextRect& other) const {
  return GuideMembersEqual(*this, other, kTextRectGuides);
}

// ---- the geometry --------------------------------------------------------------------------------

TShapeGeom::~TShapeGeom() {
  // Two guides that refer to each other keep each other's reference count above 0, and dropping
  // the formulas releases both. A guide still held elsewhere survives, but evaluates to 0 under
  // any new stamp.
  for (const IShapeGuide& guide : adjustValues_.Items()) guide->formula_.reset();
  for (const IShapeGuide& guide : guides_.Items()) guide->formula_.reset();
}

IShapeGuide TShapeGeom::FindGuide(const std::u16string& name, bool includeBuiltins) const {
  // This order lets a geometry's own guide hide an adjust value or a built-in of the same name.
  if (IShapeGuide guide = guides_.Find(name)) return guide;
  if (IShapeGuide guide = adjustValues_.Find(name)) return guide;
  return includeBuiltins ? FindBuiltin(name) : nullptr;
}

IShapeGeom TShapeGeom::CloneWithAdjustValues(const TShapeGuideList& adjustValues) const {
  IShapeGeom copy = CreateShapeGeom(name_);
  for (const IShapeGuide& own : adjustValues_.Items()) {
    IShapeGuide chosen = own;
    // A plain Clone passes the geometry's own list and skips the search. Each value then stays as
    // it is, whereas the search would give two values of one name the first one's formula.
    if (&adjustValues != &adjustValues_) {
      for (const IShapeGuide& given : adjustValues.Items()) {
        // The copy keeps the number and order of its own adjust values; a given value whose name
        // matches none of them is ignored.
        if (given->GetName() == own->GetName()) {
          chosen = given;
          break;
        }
      }
    }
    // CopyFor makes a new guide even if the copy already holds the name, where CloneFor would
    // return the existing one. Adjust values go in before the guides, which refer to them by name.
    copy->adjustValues_.Add(chosen->CopyFor(*copy));
  }
  // Every definition is copied, also a second one of a name (a later guide may redefine a name,
  // and the guides after it then mean the later one); arguments resolve by name as they were read.
  for (const IShapeGuide& guide : guides_.Items()) copy->guides_.Add(guide->CopyFor(*copy));
  // From here on all guides are in place, so a handle, connection site, text rectangle or path
  // that names one is bound to the copy's last definition of it.
  for (const TShapeAdjustHandle& handle : handles_) copy->handles_.push_back(handle.CloneFor(*copy));
  for (const TShapeConnection& connection : connections_) copy->connections_.push_back(connection.CloneFor(*copy));
  if (textRect_) copy->textRect_ = std::make_unique<TShapeTextRect>(textRect_->CloneFor(*copy));
  for (const TShapePath& path : paths_) copy->paths_.push_back(path.CloneFor(*copy));
  return copy;
}

bool TShapeGeom::Equals(const TShapeGeom& other) const {
  // Without a rectangle on one side, the two are equal only if both lack it; the comparison by
  // content runs only when both exist.
  const bool rectsEqual = (!textRect_ || !other.textRect_) ? (!textRect_ && !other.textRect_)
                                                           : textRect_->Equals(*other.textRect_);
  return adjustValues_.Equals(other.adjustValues_) && guides_.Equals(other.guides_) &&
         ShapeItemsEqual(handles_, other.handles_) && ShapeItemsEqual(connections_, other.connections_) && rectsEqual &&
         ShapeItemsEqual(paths_, other.paths_);
}

IShapeGeom CreateShapeGeom(std::u16string name) { return std::make_shared<TShapeGeom>(std::move(name)); }

bool ShapeGeomsEqual(const TShapeGeom* a, const TShapeGeom* b) {
  if (!a || !b) return !a && !b;
  return a->Equals(*b);
}

namespace {
// Null until the set-up registers a lookup.
std::atomic<TPresetGeometryLookup> presetLookup{nullptr};
}  // namespace

// Release here pairs with acquire in FindRegisteredPresetGeometry: a thread that sees the pointer
// also sees what was written before it was registered.
void RegisterPresetGeometryLookup(TPresetGeometryLookup lookup) { presetLookup.store(lookup, std::memory_order_release); }

IShapeGeom FindRegisteredPresetGeometry(std::u16string_view name) {
  // Read once into a local, so the null test and the call use the same pointer even if another
  // thread registers a lookup in between.
  const TPresetGeometryLookup lookup = presetLookup.load(std::memory_order_acquire);
  return lookup ? lookup(name) : nullptr;
}

}  // namespace Vexilo
