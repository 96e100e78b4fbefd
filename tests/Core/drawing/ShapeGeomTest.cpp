// The shape geometry model: the guide operators, the built-in guides, evaluation with its stamp
// cache and depth cap, and copies with other adjust values.
#include <gtest/gtest.h>

#include <cmath>

#include "Core/base/VexiloException.h"
#include "Core/drawing/ShapeGeom.h"

namespace Vexilo {
namespace {

IShapeGuide Constant(double value) { return std::make_shared<TShapeGuide>(u"", std::make_unique<TShapeVal>(value)); }

IShapeGuide Op(TShapeOperator op, std::vector<double> values, std::u16string name = u"") {
  std::vector<IShapeGuide> arguments;
  for (double v : values) arguments.push_back(Constant(v));
  return std::make_shared<TShapeGuide>(name, std::make_unique<TShapeOperatorFormula>(op, std::move(arguments)));
}

double Eval(const IShapeGuide& guide, double width = 100, double height = 40) {
  return guide->Evaluate(0, TDrawingRelativeRect::Create(0, 0, width, height), NewShapeEvaluationStamp());
}

TEST(ShapeGeom, OperatorsComputeTheirFormulas) {
  const struct {
    TShapeOperator Op;
    std::vector<double> Args;
    double Expected;
  } cases[] = {
      {TShapeOperator::MulDiv, {6, 4, 3}, 8},
      {TShapeOperator::AddSub, {6, 4, 3}, 7},
      {TShapeOperator::AddDiv, {6, 4, 5}, 2},
      {TShapeOperator::IfElse, {1, 10, 20}, 10},
      {TShapeOperator::IfElse, {0, 10, 20}, 20},  // the test is strictly greater than 0
      {TShapeOperator::IfElse, {-1, 10, 20}, 20},
      {TShapeOperator::Abs, {-7}, 7},
      {TShapeOperator::ArcTan, {1, 1}, 2700000},  // 45 degrees
      {TShapeOperator::CosArcTan, {10, 1, 0}, 10},
      {TShapeOperator::SinArcTan, {10, 1, 0}, 0},
      {TShapeOperator::Cos, {10, 5400000}, 0},
      {TShapeOperator::Sin, {10, 5400000}, 10},
      {TShapeOperator::Tan, {10, 2700000}, 10},
      {TShapeOperator::Max, {3, 9}, 9},
      {TShapeOperator::Min, {3, 9}, 3},
      {TShapeOperator::Mod, {3, 4, 0}, 5},
      {TShapeOperator::Pin, {0, -5, 10}, 0},
      {TShapeOperator::Pin, {0, 15, 10}, 10},
      {TShapeOperator::Pin, {0, 5, 10}, 5},
      {TShapeOperator::Sqrt, {81}, 9},
      // Never an infinity or a NaN: what a damaged file divides by zero or roots below zero is 0.
      {TShapeOperator::MulDiv, {6, 4, 0}, 0},
      {TShapeOperator::AddDiv, {6, 4, 0}, 0},
      {TShapeOperator::Sqrt, {-4}, 0},
      {TShapeOperator::MulDiv, {1e300, 1e300, 1}, 0},
      {TShapeOperator::Tan, {1, 5400000}, std::tan(std::acos(-1.0) / 2)},
  };
  for (const auto& c : cases) {
    const double value = Eval(Op(c.Op, c.Args));
    EXPECT_TRUE(std::isfinite(value)) << int(c.Op);
    EXPECT_NEAR(value, c.Expected, 1e-6 * std::max(1.0, std::fabs(c.Expected))) << int(c.Op);
  }
}

TEST(ShapeGeom, BuiltinGuidesMeasureTheRectangle) {
  const IShapeGeom geometry = CreateShapeGeom(u"");
  const struct {
    std::u16string Name;
    double Expected;
  } cases[] = {
      {u"ssd2", 20}, {u"ls", 100}, {u"hc", 50}, {u"vc", 20}, {u"l", 0},     {u"t", 0},        {u"r", 100},
      {u"b", 40},    {u"w", 100},  {u"h", 40},  {u"ss", 40}, {u"wd32", 3.125}, {u"hd2", 20}, {u"cd", 21600000},
      {u"3cd4", 16200000}, {u"cd8", 2700000}, {u"7wd8", 87.5}, {u"-3cd4", -16200000},
  };
  for (const auto& c : cases) {
    const IShapeGuide guide = geometry->FindGuide(c.Name, true);
    ASSERT_TRUE(guide) << std::string(c.Name.begin(), c.Name.end());
    EXPECT_DOUBLE_EQ(Eval(guide), c.Expected) << std::string(c.Name.begin(), c.Name.end());
  }
  // Not built-ins: no base name, an unknown one, and the lookup without built-ins.
  for (const std::u16string name : {u"12", u"-5", u"wx", u"hcx2", u""}) {
    EXPECT_FALSE(geometry->FindGuide(name, true)) << std::string(name.begin(), name.end());
  }
  EXPECT_FALSE(geometry->FindGuide(u"w", false));
  // The plain built-ins are shared; one with a multiplier is made for each lookup.
  EXPECT_EQ(geometry->FindGuide(u"w", true), geometry->FindGuide(u"w", true));
  EXPECT_NE(geometry->FindGuide(u"wd2", true), geometry->FindGuide(u"wd2", true));
  // A built-in is written by its name: its formula has no text of its own.
  EXPECT_THROW(geometry->FindGuide(u"wd2", true)->GetFormula()->GetOperatorName(), EVexiloException);
  EXPECT_THROW(geometry->FindGuide(u"w", true)->GetFormula()->GetArgumentsText(), EVexiloException);
}

TEST(ShapeGeom, EvaluationIsCachedPerStampAndEndsInCycles) {
  const IShapeGeom geometry = CreateShapeGeom(u"");
  const IShapeGuide w = geometry->FindGuide(u"w", true);
  auto guide = std::make_shared<TShapeGuide>(
      u"g", std::make_unique<TShapeOperatorFormula>(TShapeOperator::AddSub,
                                                     std::vector<IShapeGuide>{w, Constant(1), Constant(0)}));
  geometry->GetGuides().Add(guide);
  const TShapeEvaluationStamp stamp = NewShapeEvaluationStamp();
  EXPECT_EQ(guide->Evaluate(0, TDrawingRelativeRect::Create(0, 0, 100, 40), stamp), 101);
  // The same stamp answers from the cache even for another rectangle; a new stamp computes again.
  EXPECT_EQ(guide->Evaluate(0, TDrawingRelativeRect::Create(0, 0, 500, 40), stamp), 101);
  EXPECT_EQ(guide->Evaluate(0, TDrawingRelativeRect::Create(0, 0, 500, 40), NewShapeEvaluationStamp()), 501);

  // A guide whose formula names itself gives 0 instead of recursing without end; the geometry
  // frees it all the same.
  auto self = std::make_shared<TShapeGuide>(u"self", nullptr);
  self->SetFormula(std::make_unique<TShapeOperatorFormula>(TShapeOperator::AddSub,
                                                           std::vector<IShapeGuide>{self, Constant(0), Constant(0)}));
  geometry->GetGuides().Add(self);
  EXPECT_EQ(Eval(self), 0);
}

TEST(ShapeGeom, PathCoordinatesScaleToTheRectangleInPoints) {
  const IShapeGuide half = Constant(1);
  const TDrawingRelativeRect rect = TDrawingRelativeRect::Create(12700, 25400, 12700 + 127000, 25400 + 254000);
  const TShapeEvaluationStamp stamp = NewShapeEvaluationStamp();
  // In a path space 2 wide, x = 1 is the middle of the rectangle: 1 + 5 points.
  EXPECT_DOUBLE_EQ(half->EvaluateX(rect, stamp, 2), 6);
  EXPECT_DOUBLE_EQ(half->EvaluateY(rect, stamp, 2), 12);
  EXPECT_DOUBLE_EQ(half->EvaluateX(rect, stamp, 0), (12700 + 1) / 12700.0);
  EXPECT_DOUBLE_EQ(Constant(25400)->EvaluateScaled(rect, stamp, 3, 2), 3);
}

// A roundRect-like geometry: adj, a guide over it, and a path through the guide.
IShapeGeom CornerGeometry() {
  IShapeGeom geometry = CreateShapeGeom(u"corner");
  geometry->GetAdjustValues().Add(std::make_shared<TShapeGuide>(u"adj", std::make_unique<TShapeVal>(16667)));
  const IShapeGuide ss = geometry->FindGuide(u"ss", true);
  geometry->GetGuides().Add(std::make_shared<TShapeGuide>(
      u"x1", std::make_unique<TShapeOperatorFormula>(
                 TShapeOperator::MulDiv,
                 std::vector<IShapeGuide>{ss, geometry->FindGuide(u"adj", false), Constant(100000)})));
  TShapePath path;
  TShapeAction move;
  move.Kind = TShapeActionKind::MoveTo;
  move.Points.push_back({geometry->FindGuide(u"x1", false), geometry->FindGuide(u"t", true)});
  path.Actions.push_back(move);
  geometry->GetPaths().push_back(path);
  return geometry;
}

TEST(ShapeGeom, CloneWithAdjustValuesRebindsGuidesAndLeavesTheOriginal) {
  const IShapeGeom preset = CornerGeometry();
  TShapeGuideList mine;
  mine.Add(std::make_shared<TShapeGuide>(u"adj", std::make_unique<TShapeVal>(25000)));
  mine.Add(std::make_shared<TShapeGuide>(u"other", std::make_unique<TShapeVal>(1)));
  const IShapeGeom copy = preset->CloneWithAdjustValues(mine);

  EXPECT_EQ(copy->GetName(), u"corner");
  EXPECT_EQ(copy->GetAdjustValues().GetCount(), 1);  // only the preset's own adjust values
  EXPECT_EQ(Eval(copy->FindGuide(u"x1", false)), 10);     // 40 * 25000 / 100000
  EXPECT_EQ(Eval(preset->FindGuide(u"x1", false)), 40 * 16667 / 100000.0);
  // The path of the copy goes through the copy's guide, not the preset's.
  EXPECT_EQ(copy->GetPaths()[0].Actions[0].Points[0].X, copy->FindGuide(u"x1", false));
  EXPECT_FALSE(copy->Equals(*preset));

  const IShapeGeom same = preset->Clone();
  EXPECT_TRUE(same->Equals(*preset));
  EXPECT_NE(same->FindGuide(u"x1", false), preset->FindGuide(u"x1", false));
  EXPECT_FALSE(ShapeGeomsEqual(same.get(), nullptr));
  EXPECT_TRUE(ShapeGeomsEqual(nullptr, nullptr));
}

TEST(ShapeGeom, FormulaTextsAndDisplayTexts) {
  const IShapeGeom geometry = CornerGeometry();
  const IShapeGuide x1 = geometry->FindGuide(u"x1", false);
  EXPECT_EQ(x1->GetFormula()->GetText(), u"*/ ss adj 100000");
  EXPECT_EQ(geometry->FindGuide(u"adj", false)->GetFormula()->GetText(), u"val 16667");
  EXPECT_EQ(Constant(-2.5)->GetDisplayText(), u"-2.5");
  EXPECT_EQ(TShapeUndefFormula(u"foo 1 2").GetArgumentsText(), u"foo 1 2");
  EXPECT_EQ(Eval(std::make_shared<TShapeGuide>(u"u", std::make_unique<TShapeUndefFormula>(u"foo 1 2"))), 0);
}

}  // namespace
}  // namespace Vexilo
