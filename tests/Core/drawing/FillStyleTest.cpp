// Fills: creation checks, placeholder replacement, equality, the total order and deep copies.
#include <gtest/gtest.h>

#include "Core/base/VexiloException.h"
#include "Core/drawing/FillStyle.h"

namespace Vexilo {
namespace {

// Exercises the fill kinds through their creation functions and the shared interface for
// comparing, hashing, cloning and replacing placeholder colours. The small builders below supply
// colours, gradients and pictures, which the tests combine and inspect by casting to the concrete
// fill with As. Two rules run through the tests: transforming or cloning leaves the source as it
// was, and equality, hash and order must agree with each other. Pointer comparisons show which
// parts a copy owns, while Equals shows that the contents match.
TDrawingColor Red() { return TDrawingColor::FromRgb(255, 0, 0); }
TDrawingColor Blue() { return TDrawingColor::FromRgb(0, 0, 255); }

// Stops are placed at 0, 0.25, 0.5 and so on. At most five fit: a sixth would lie at 1.25, which
// TDrawingGradientStop::Create refuses.
IFillStyle LinearGradient(int stopCount, double angle = 90) {
  TDrawingGradientStops stops;
  for (int i = 0; i < stopCount; ++i) stops.push_back(TDrawingGradientStop::Create(Red(), i / 4.0));
  return CreateGradientFill({}, true, TFlipMode::None, stops, TDrawingLinearGradient::Create(angle, true));
}

// The id can be set apart from the content because blips that differ only in their id still count
// as equal.
IBlip Picture(int32_t blipId = -1) {
  return CreateBlip(TBlipCompression::Print, {1, 2, 3}, u"media/image1.png", u"image/png", {u"<a:grayscl/>"}, blipId);
}

TEST(FillStyle, PlaceholderTakesTheSuppliedColourFollowedByBothTransformLists) {
  // The supplied colour's own transforms come first and the placeholder's follow, so the result is
  // Tint, then SatMod. The order is part of the outcome, as colour transforms are applied one
  // after another.
  const TDrawingColor ph = TDrawingColor::AddTransforms(PlaceholderColor(), {{TColorTransformType::SatMod, 3}});
  const TDrawingColor accent = TDrawingColor::AddTransforms(TDrawingColor::FromTheme(4), {{TColorTransformType::Tint, 0.5}});
  const IFillStyle result = CreateSolidFill(ph)->TransformColors(accent);
  const TDrawingColor& color = result->As<TSolidFill>()->GetColor();
  EXPECT_EQ(color.Theme(), 4);
  const TColorTransforms expected = {{TColorTransformType::Tint, 0.5}, {TColorTransformType::SatMod, 3}};
  EXPECT_EQ(color.GetTransforms(), expected);
}

TEST(FillStyle, TransformedGradientOwnsANewDefinitionAndLeavesTheOriginalUnchanged) {
  const IFillStyle original =
      CreateGradientFill({}, true, TFlipMode::X, {TDrawingGradientStop::Create(PlaceholderColor(), 0.25)},
                         TDrawingLinearGradient::Create(45, true));
  const IFillStyle result = original->TransformColors(Blue());
  const auto* before = original->As<TGradientFill>();
  const auto* after = result->As<TGradientFill>();
  ASSERT_NE(after->GetGradientDef(), nullptr);
  // A separate definition is needed so that a later change to the result's angle or scaling cannot
  // reach the original, which may still serve as a template for other colours.
  EXPECT_NE(after->GetGradientDef(), before->GetGradientDef());
  const auto* linear = AsDrawingLinearGradient(after->GetGradientDef());
  ASSERT_NE(linear, nullptr);
  EXPECT_EQ(linear->Angle, 45);
  EXPECT_TRUE(linear->Scaled);
  EXPECT_EQ(after->GetStops()[0].Color, Blue());
  EXPECT_EQ(after->GetStops()[0].Position(), 0.25);
  EXPECT_EQ(after->GetFlip(), TFlipMode::X);
  // The original must still hold the placeholder, or it could not be transformed again with
  // another colour.
  EXPECT_EQ(before->GetStops()[0].Color.Theme(), TDrawingColor::kPlaceholderTheme);
}

TEST(FillStyle, OrderIsTotalAcrossKindsAndWithinAKind) {
  // Each list is in ascending order; every pair must order consistently both ways round.
  const std::vector<IFillStyle> fills = {
      CreateNoFill(),
      CreateSolidFill(Red()),
      LinearGradient(1),
      LinearGradient(2),
      CreateBlipFill(0, false, Picture(), nullptr, {}),
      CreatePatternFill(Red(), Blue(), 22),
      CreateGroupFill(),
  };
  for (size_t i = 0; i < fills.size(); ++i) {
    EXPECT_EQ(fills[i]->CompareTo(fills[i].get()), 0) << i;
    // A null argument sorts after every fill in the list, including no fill.
    EXPECT_EQ(fills[i]->CompareTo(nullptr), -1) << i;
    // Starting at i + 1 visits each pair once. Comparing it in both directions catches an order
    // that is not antisymmetric, which would break sorting and ordered containers.
    for (size_t j = i + 1; j < fills.size(); ++j) {
      EXPECT_EQ(fills[i]->CompareTo(fills[j].get()), -1) << i << " vs " << j;
      EXPECT_EQ(fills[j]->CompareTo(fills[i].get()), 1) << j << " vs " << i;
    }
  }
}

// Angles are compared exactly, without a tolerance. Near 90, neighbouring doubles are about
// 1.42e-14 apart, so 90 + 1e-14 rounds to the next double above 90 and must count as different.
TEST(FillStyle, EqualityAndHashAgree) {
  struct Case {
    const char* name;
    IFillStyle a, b;
    bool equal;
  } cases[] = {
      {"solid same colour", CreateSolidFill(Red()), CreateSolidFill(Red()), true},
      {"solid other colour", CreateSolidFill(Red()), CreateSolidFill(Blue()), false},
      {"no fill vs group", CreateNoFill(), CreateGroupFill(), false},
      {"gradient angle", LinearGradient(2, 90), LinearGradient(2, 45), false},
      {"gradient tiny angle difference", LinearGradient(2, 90), LinearGradient(2, 90 + 1e-14), false},
      {"gradient same", LinearGradient(3), LinearGradient(3), true},
      {"pattern", CreatePatternFill(Red(), Blue(), 3), CreatePatternFill(Red(), Blue(), 3), true},
      {"pattern kind", CreatePatternFill(Red(), Blue(), 3), CreatePatternFill(Red(), Blue(), 4), false},
      {"pictures, distinct stretch objects",
       CreateBlipFill(96, true, Picture(), TBlipFillStretch::Create({0, 0, 0.5, 0}), {}),
       CreateBlipFill(96, true, Picture(), TBlipFillStretch::Create({0, 0, 0.5, 0}), {}), true},
      {"pictures, stretch vs tile", CreateBlipFill(96, true, Picture(), TBlipFillStretch::Create({}), {}),
       CreateBlipFill(96, true, Picture(), TBlipFillTile::Create(TDrawingRectAlign::TL, TFlipMode::None, 0, 0, 1, 1), {}),
       false},
      {"pictures, blip id not compared", CreateBlipFill(0, false, Picture(3), nullptr, {}),
       CreateBlipFill(0, false, Picture(-1), nullptr, {}), true},
      {"pictures, crop", CreateBlipFill(0, false, Picture(), nullptr, TDrawingRelativeRect{0.1, 0, 0, 0}),
       CreateBlipFill(0, false, Picture(), nullptr, {}), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a->Equals(*c.b), c.equal) << c.name;
    EXPECT_EQ(c.b->Equals(*c.a), c.equal) << c.name;
    // Hashes are compared only for equal fills, since unequal fills may share a hash without
    // breaking any rule.
    if (c.equal) {
      EXPECT_EQ(c.a->GetHashCode(), c.b->GetHashCode()) << c.name;
      EXPECT_EQ(c.a->CompareTo(c.b.get()), 0) << c.name;
    }
  }
}

TEST(FillStyle, ClonesOwnTheirDefinitionAndFillModeButShareTheBlip) {
  const IFillStyle gradient = LinearGradient(2);
  const IFillStyle gradientCopy = gradient->CloneIntf();
  EXPECT_TRUE(gradientCopy->Equals(*gradient));
  EXPECT_NE(gradientCopy->As<TGradientFill>()->GetGradientDef(), gradient->As<TGradientFill>()->GetGradientDef());

  const IBlip blip = Picture();
  const IFillStyle picture = CreateBlipFill(0, false, blip, TBlipFillStretch::Create({}), {});
  EXPECT_NE(picture->As<TBlipFill>()->GetBlip(), blip) << "creation keeps a clone of the blip";
  const IFillStyle pictureCopy = picture->CloneIntf();
  // The copy shares the blip but gets its own fill mode, so the stretch or tile settings can be
  // changed on one fill without touching the other.
  EXPECT_EQ(pictureCopy->As<TBlipFill>()->GetBlip(), picture->As<TBlipFill>()->GetBlip());
  EXPECT_NE(pictureCopy->As<TBlipFill>()->GetFillMode(), picture->As<TBlipFill>()->GetFillMode());
  EXPECT_TRUE(pictureCopy->Equals(*picture));
}

TEST(FillStyle, StopPositionsOutsideZeroToOneAreRefused) {
  for (double position : {0.0, 1.0, 0.5}) EXPECT_NO_THROW(TDrawingGradientStop::Create(Red(), position));
  for (double position : {-0.01, 1.5}) {
    // Caught by hand instead of with EXPECT_THROW because the error code has to be read as well.
    // ADD_FAILURE reports the position if nothing is thrown.
    try {
      TDrawingGradientStop::Create(Red(), position);
      ADD_FAILURE() << position;
    } catch (const EVexiloCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), 5);
    }
  }
  TDrawingGradientStop stop = TDrawingGradientStop::Create(Red(), 0.3);
  // The check comes before the assignment, so a refused position leaves the stop at 0.3.
  EXPECT_THROW(stop.SetPosition(2), EVexiloCoreException);
  EXPECT_EQ(stop.Position(), 0.3);
}

TEST(FillStyle, RelativeRectangleSizes) {
  // The sizes are differences between opposite edges: 0.5 - 0.5 = 0 and 1.8 - (-0.8) = 2.6. Edges
  // outside 0 to 1 are accepted and not clamped.
  const TDrawingRelativeRect r = TDrawingRelativeRect::Create(0.5, -0.8, 0.5, 1.8);
  EXPECT_EQ(r.Width(), 0);
  EXPECT_DOUBLE_EQ(r.Height(), 2.6);
}

}  // namespace
}  // namespace Vexilo
