// DrawingML lengths, hyperlink records and their factory registry, and the drawing layer's small
// geometry records.
#include <gtest/gtest.h>

#include "Core/base/VexiloException.h"
#include "Core/graphics/DrawingCoordinate.h"
#include "Core/graphics/HyperLink.h"
#include "Core/graphics/UIGeometry.h"

namespace Vexilo {
namespace {

// Checks the value types of the drawing layer: lengths held as whole EMU, hyperlink records with
// the registry of their factory, and the rectangles, colour blends and optional sizes used in
// drawing. The tests work on values alone, except the one on the hyperlink factory, which changes
// a registry shared by the program and so clears it before and after.
TEST(DrawingCoordinateTest, UnitsConvertToWholeEmu) {
  struct Case {
    TDrawingCoordinate Got;
    int64_t Emu;
  };
  // The factors hang together: an inch is 914,400 EMU, which is 2.54 cm, 72 points or 96 pixels.
  // Half a point is thus 12,700 / 2 = 6,350 and one pixel 914,400 / 96 = 9,525.
  const Case cases[] = {
      {TDrawingCoordinate::FromCm(2.54), 914400},
      {TDrawingCoordinate::FromInches(1), 914400},
      {TDrawingCoordinate::FromMm(1), 36000},
      {TDrawingCoordinate::FromPoints(0.5), 6350},
      {TDrawingCoordinate::FromPc(1), 152400},
      {TDrawingCoordinate::FromPi(-2), -304800},
      {TDrawingCoordinate::FromUnits(TDrawingUnit::Emu, 2.5), 2},  // half to even
      {TDrawingCoordinate::FromUnits(TDrawingUnit::Emu, 3.5), 4},
      {TDrawingCoordinate::FromPixels(96), 914400},
      {TDrawingCoordinate::FromPixels(1), 9525},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Got.Emu, c.Emu);
  EXPECT_EQ(TDrawingCoordinate::Create(914400).ToPixels(), 96);
  // A unit outside the known ones is refused, not read as EMU.
  EXPECT_THROW(TDrawingCoordinate::FromUnits(TDrawingUnit(7), 1), EVexiloCoreException);
  // 1e20 inches are about 9e25 EMU, beyond the 9.2e18 that 64 bits hold, so the conversion must
  // fail and not wrap around.
  EXPECT_THROW(TDrawingCoordinate::FromInches(1e20), ERangeError);
}

TEST(DrawingCoordinateTest, OrderEqualityAndHash) {
  const auto a = TDrawingCoordinate::Create(-5), b = TDrawingCoordinate::Create(7);
  // The result is the sign alone, not the difference of -12.
  EXPECT_EQ(a.CompareTo(b), -1);
  EXPECT_EQ(b.CompareTo(a), 1);
  EXPECT_EQ(a.CompareTo(a), 0);
  EXPECT_TRUE(a.Equals(TDrawingCoordinate::FromUnits(TDrawingUnit::Emu, -5)));
  EXPECT_EQ(a.GetHashCode(), TDrawingCoordinate::Create(-5).GetHashCode());
  // Folding the two 32-bit halves together with a plain exclusive or would give 1 for both values.
  EXPECT_NE(TDrawingCoordinate::Create(1).GetHashCode(), TDrawingCoordinate::Create(int64_t(1) << 32).GetHashCode());
}

TEST(HyperLinkTest, EmptinessIgnoresTheHint) {
  THyperLink link;
  EXPECT_TRUE(link.IsEmpty());
  link.Hint = u"tip";
  EXPECT_TRUE(link.IsEmpty());
  // The type alone makes a link count as filled, even with no text.
  link.LinkType = THyperLinkType::hl_LocalFile;
  EXPECT_FALSE(link.IsEmpty());
  link.Init();
  EXPECT_EQ(link, THyperLink());
  // Init has cleared the type and the hint, so it is the text mark alone that counts here.
  link.TextMark = u"Sheet1!A1";
  EXPECT_FALSE(link.IsEmpty());
}

// Counts its living instances in an integer of the test, which shows when the registry destroys a
// factory. A link's text gets as many letters as the body has bytes.
class TCountedFactory : public THLinkFactory {
 public:
  explicit TCountedFactory(int* alive) : alive_(alive) { ++*alive_; }
  ~TCountedFactory() override { --*alive_; }
  void CreateHyperLink(std::span<const uint8_t> body, THyperLink& link) override {
    link.Init();
    link.Text = std::u16string(body.size(), u'x');
  }
  std::vector<uint8_t> CreateLinkData(const THyperLink& link) override { return std::vector<uint8_t>(link.Text.size()); }

 private:
  // Not owned. The integer must outlive the factory, which is why the test clears the registry
  // before its local variable goes away.
  int* alive_;
};

TEST(HyperLinkTest, RegisteringAFactoryFreesThePreviousOne) {
  ClearHLinkFactory();
  EXPECT_THROW(GetHLinkFactory(), EPlatformError);
  int alive = 0;
  SetHLinkFactory(std::make_unique<TCountedFactory>(&alive));
  // The new factory is built before the old one is freed, so the count passes through 2 and must
  // be back at 1.
  SetHLinkFactory(std::make_unique<TCountedFactory>(&alive));
  EXPECT_EQ(alive, 1);
  const uint8_t bytes[3] = {};
  THyperLink link;
  GetHLinkFactory().CreateHyperLink(bytes, link);
  EXPECT_EQ(link.Text, u"xxx");
  ClearHLinkFactory();
  EXPECT_EQ(alive, 0);
}

TEST(UIGeometryTest, RectanglesAndBlends) {
  // A negative extent counts back from the corner: 10 - 4 = 6 and 10 - 6 = 4 become the new
  // corner, and the extents turn positive.
  EXPECT_EQ(TUIRectangle::Create(10, 10, -4, -6).Normalize(), TUIRectangle::Create(6, 4, 4, 6));
  EXPECT_EQ(TUIRectangle::Create(1, 2, 3, 4).Normalize(), TUIRectangle::Create(1, 2, 3, 4));
  const auto r = TUIRectangle::FromLTRB(1, 2, 11, 22);
  EXPECT_EQ(r, TUIRectangle::Create(1, 2, 10, 20));
  EXPECT_EQ(r.GetRight(), 11);
  EXPECT_EQ(r.GetBottom(), 22);

  TUIColorBlend blend(2);
  EXPECT_EQ(blend.GetStop(1), TUIGradientStop());
  blend.SetStop(1, TUIGradientStop::Create(TUIColor::FromRgb(1, 2, 3), 1));
  EXPECT_EQ(blend.GetStop(1).Color, TUIColor::FromRgb(1, 2, 3));
  // Two stops have the indexes 0 and 1, so 2 is the first one past the end.
  EXPECT_THROW(blend.GetStop(2), ERangeError);
  EXPECT_THROW(blend.SetStop(-1, {}), ERangeError);

  TNullableUISize size;
  // Reading a size that was never set raises an error and doesn't pass for a size of zero.
  EXPECT_THROW(size.GetValue(), EPlatformError);
  size = TNullableUISize::Create(TUISize::Create(3, 4));
  EXPECT_EQ(size.GetValue().Height, 4);
}

}  // namespace
}  // namespace Vexilo
