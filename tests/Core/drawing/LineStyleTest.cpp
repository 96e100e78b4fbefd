// Line styles: optional properties in equality and order, copies with a fill of their own.
#include <gtest/gtest.h>

#include "Core/drawing/LineStyle.h"

namespace Vexilo {
namespace {

// Compares line styles made through the different creation functions, with this black fill as the
// common starting point. Each call builds a new fill object, so styles can be equal only if their
// fills are compared by content. The tests cover absent properties, the direction of the order,
// single differing fields, and copies whose fill is their own.
IFillStyle Black() { return CreateSolidFill(TDrawingColor::FromRgb(0, 0, 0)); }

TEST(LineStyle, AbsentPropertiesEqualBetweenTheCreationForms) {
  const ILineStyle a = CreateLineStyle(Black());
  const ILineStyle b = CreateLineStyleFull(Black(), {}, {}, {}, {}, {}, {}, {}, {});
  EXPECT_TRUE(a->Equals(*b));
  EXPECT_EQ(a->CompareTo(b.get()), 0);
  EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
}

// A missing width sorts before any given width, but for the fill it is the other way round: a line
// with a fill comes before one without.
TEST(LineStyle, OrderTakesAbsentFirstThenValuesAndAFilledLineFirst) {
  const ILineStyle none = CreateLineStyle(Black());
  const ILineStyle thin = CreateLineStyleWithWidth(Black(), 12700);
  const ILineStyle thick = CreateLineStyleWithWidth(Black(), 25400);
  EXPECT_EQ(none->CompareTo(thin.get()), -1);
  EXPECT_EQ(thin->CompareTo(thick.get()), -1);
  EXPECT_EQ(thick->CompareTo(none.get()), 1);

  const ILineStyle filled = CreateLineStyleWithWidth(Black(), 12700);
  const ILineStyle unfilled = CreateLineStyleWithWidth(nullptr, 12700);
  EXPECT_EQ(filled->CompareTo(unfilled.get()), -1);
  EXPECT_EQ(unfilled->CompareTo(filled.get()), 1);
  EXPECT_FALSE(filled->Equals(*unfilled));
}

TEST(LineStyle, EveryFieldTakesPartInEquality) {
  const TLineArrow triangle = TLineArrow::Create(TArrowStyle::Triangle, TArrowLen::Medium, TArrowWidth::Medium);
  const TLineArrow longTriangle = TLineArrow::Create(TArrowStyle::Triangle, TArrowLen::Large, TArrowWidth::Medium);
  // Each style is meant to differ from base in one property only, so a failure names the
  // comparison that is missing. Keep the other arguments in step with base when adding a case.
  struct Case {
    const char* name;
    ILineStyle other;
  } cases[] = {
      {"custom dash kept as XML",
       CreateLineStyleWithExtraXml(
           {.Fill = Black(), .Width = 9525, .HeadArrow = triangle, .ExtraXml = {u"<a:custDash/>"}})},
      {"head arrow length", CreateLineStyleFull(Black(), 9525, {}, {}, {}, {}, {}, longTriangle, {})},
      {"join", CreateLineStyleFull(Black(), 9525, {}, {}, {}, {}, TLineJoin::Round, triangle, {})},
      {"tail arrow", CreateLineStyleFull(Black(), 9525, {}, {}, {}, {}, {}, triangle, triangle)},
      {"dashing", CreateLineStyleFull(Black(), 9525, {}, {}, {}, TLineDashing::DotSys, {}, triangle, {})},
      {"fill colour",
       CreateLineStyleFull(CreateSolidFill(TDrawingColor::FromRgb(1, 0, 0)), 9525, {}, {}, {}, {}, {}, triangle, {})},
  };
  const ILineStyle base = CreateLineStyleFull(Black(), 9525, {}, {}, {}, {}, {}, triangle, {});
  for (const Case& c : cases) {
    EXPECT_FALSE(base->Equals(*c.other)) << c.name;
    EXPECT_NE(base->CompareTo(c.other.get()), 0) << c.name;
    // Swapping the sides must flip the sign, so the order does not depend on which style is asked.
    EXPECT_EQ(base->CompareTo(c.other.get()), -c.other->CompareTo(base.get())) << c.name;
  }
}

TEST(LineStyle, CloneOwnsAnEqualFillAndTransformedFillFollowsTheFill) {
  const ILineStyle line = CreateLineStyleWithWidth(CreateSolidFill(PlaceholderColor()), 9525);
  const ILineStyle copy = line->Clone();
  // Different objects with equal content: editing the copy's fill cannot change the original line.
  EXPECT_NE(copy->Fill, line->Fill);
  EXPECT_TRUE(copy->Fill->Equals(*line->Fill));
  EXPECT_TRUE(copy->Equals(*line));

  const TDrawingColor accent = TDrawingColor::FromTheme(5);
  const IFillStyle fill = line->GetTransformedFill(accent);
  EXPECT_EQ(fill->As<TSolidFill>()->GetColor().Theme(), 5);
  // A line without a fill gives null and not a default fill, so callers have to check the result.
  EXPECT_EQ(CreateLineStyle(nullptr)->GetTransformedFill(accent), nullptr);
}

}  // namespace
}  // namespace Vexilo
