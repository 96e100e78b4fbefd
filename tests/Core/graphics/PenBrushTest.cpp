// Pens and brushes drawn on a bitmap: dashes, hatch tiles, textures, gradients and their colour
// blends; the empty colour and bitmap sizes the back end refuses.
#include <gtest/gtest.h>

#include <string>

#include "CanvasTestSupport.h"
#include "Core/base/VexiloException.h"
#include "Core/graphics/CairoSurface.h"

namespace Vexilo {
namespace {

using Testing::DrawingTest;
using Testing::Drawn;
using Testing::TDrawnPixels;

class PenBrushTest : public DrawingTest {};

constexpr uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

// With a width of 2, Dash paints 3 widths and skips 1, which gives 6 painted pixels and 2 clear
// ones. DashDot is 6, 2, 2, 2, a period of 12, so pixel 12 starts the next dash and the 16 pixels
// compared end in "####". Custom with no pattern set is expected to draw like Solid.
TEST_F(PenBrushTest, DashStylesRepeatInMultiplesOfTheWidth) {
  struct Case {
    TUIDashStyle Style;
    const char* FirstPixels;  // '#' painted, '.' clear, along the line from its start
  };
  const Case cases[] = {
      {TUIDashStyle::Solid, "################"},      {TUIDashStyle::Dash, "######..######.."},
      {TUIDashStyle::Dot, "##..##..##..##.."},         {TUIDashStyle::DashDot, "######..##..####"},
      {TUIDashStyle::DashDotDot, "######..##..##.."}, {TUIDashStyle::Custom, "################"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Style));
    auto bitmap = NewBitmap(40, 20);
    auto canvas = bitmap->GetCanvas();
    auto pen = CreateUIPenWithWidth(TUIColor::Create(kBlack), 2);
    // Set before the pen is first used.
    pen->SetDashStyle(c.Style);
    EXPECT_EQ(pen->GetDashStyle(), c.Style);
    canvas->DrawLine(pen.get(), 0, 10, 40, 10);
    const TDrawnPixels drawn = Drawn(*bitmap);
    std::string seen;
    for (int32_t x = 0; x < 16; ++x) seen += drawn.Painted(x, 10) ? '#' : '.';
    EXPECT_EQ(seen, c.FirstPixels);
    EXPECT_EQ(drawn.Painted(5, 15), false);
  }
  // A style changed after the pen drew applies to what it draws next.
  auto bitmap = NewBitmap(40, 20);
  auto canvas = bitmap->GetCanvas();
  auto pen = CreateUIPen(TUIColor::Create(kBlack));
  // 2.5 is the middle of pixel row 2, the row read back below.
  canvas->DrawLine(pen.get(), 0, 2.5, 40, 2.5);
  pen->SetDashStyle(TUIDashStyle::Dot);
  pen->SetWidth(2);
  canvas->DrawLine(pen.get(), 0, 10, 40, 10);
  const TDrawnPixels drawn = Drawn(*bitmap);
  EXPECT_TRUE(drawn.Painted(3, 2));
  // Dots of width 2 paint pixels 0 and 1 and leave 2 and 3 clear. Pixel 3 is therefore painted in
  // the earlier solid line and clear in this one; a pen that kept its first style would paint
  // both.
  EXPECT_FALSE(drawn.Painted(3, 10));
}

TEST_F(PenBrushTest, HatchTilesRepeatOnDevicePixels) {
  struct Case {
    TUIHatchStyle Style;
    // Rows from top to bottom, '#' for the foreground colour and '.' for the background.
    const char* Tile[8];
  };
  const Case cases[] = {
      {TUIHatchStyle::Horizontal,
       {"########", "........", "........", "........", "........", "........", "........", "........"}},
      {TUIHatchStyle::Vertical,
       {"#.......", "#.......", "#.......", "#.......", "#.......", "#.......", "#.......", "#......."}},
      {TUIHatchStyle::Cross,
       {"########", "#.......", "#.......", "#.......", "#.......", "#.......", "#.......", "#......."}},
      {TUIHatchStyle::Percent50,
       {"#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Style));
    auto brush = GetGraphicsFactory().CreateHatchBrush(c.Style, TUIColor::Create(kBlack), TUIColor::Create(kWhite));
    EXPECT_EQ(brush->GetHatchStyle(), c.Style);
    EXPECT_EQ(brush->GetForegroundColor(), TUIColor::Create(kBlack));
    EXPECT_EQ(brush->GetBackgroundColor(), TUIColor::Create(kWhite));
    auto bitmap = NewBitmap(32, 32);
    auto canvas = bitmap->GetCanvas();
    canvas->FillRectangle(brush.get(), TUIRectangle::Create(0, 0, 16, 16));
    // Scaled by 2, the fill covers twice as many pixels with the tile unscaled.
    canvas->Scale(2, 2);
    // Under the scale of 2 this square lands on device pixels 16 to 31 in both directions, so it
    // touches the first square only at a corner.
    canvas->FillRectangle(brush.get(), TUIRectangle::Create(8, 8, 8, 8));
    const TDrawnPixels drawn = Drawn(*bitmap);
    for (int32_t y = 0; y < 32; ++y) {
      for (int32_t x = 0; x < 32; ++x) {
        // Pixels with one coordinate below 16 and the other not belong to neither square. They
        // were never filled and would match neither colour.
        if ((x < 16) != (y < 16)) continue;  // the two filled squares
        // The tile is anchored at the device origin, so the same index serves both squares. For
        // Vertical, pixel (17, 16) is column 1 and must be background; a tile enlarged with the
        // canvas would have made it foreground.
        const bool foreground = c.Tile[y % 8][x % 8] == '#';
        // ASSERT stops at the first wrong pixel; otherwise one bad tile could report up to 512
        // failures.
        ASSERT_EQ(drawn.At(x, y), foreground ? kBlack : kWhite) << "at " << x << "," << y;
      }
    }
  }
  // The cast gets a number past the type system, so the factory itself has to refuse it when the
  // brush is created.
  EXPECT_THROW(GetGraphicsFactory().CreateHatchBrush(TUIHatchStyle(53), TUIColor::Create(kBlack),
                                                     TUIColor::Create(kWhite)),
               ERangeError);
}

TEST_F(PenBrushTest, TextureBrushesTileTheirPartOfThePicture) {
  TDecodedImage data;
  data.Width = 3;
  data.Height = 2;
  // Row by row: red, green, blue, then black, white, grey. The part starting at column 1 therefore
  // holds green, blue over white, grey.
  data.Pixels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000, 0xFFFFFFFF, 0xFF808080};
  const TRasterImage picture(data);
  // The right 2 x 2 part, moved 1 pixel to the right.
  auto brush = GetGraphicsFactory().CreateTextureBrush(picture, TUIRectangle::Create(1, 0, 2, 2), {1, 0, 0, 1, 1, 0});
  // The brush reports the cut-out part, 2 wide, and not the picture of width 3 it came from.
  EXPECT_EQ(brush->GetImage().GetWidth(), 2);
  EXPECT_EQ(brush->GetTransform(), (TUITransform{1, 0, 0, 1, 1, 0}));
  auto bitmap = NewBitmap(6, 2);
  bitmap->GetCanvas()->FillRectangle(brush.get(), TUIRectangle::Create(0, 0, 6, 2));
  const TDrawnPixels drawn = Drawn(*bitmap);
  // The shift puts the tile's first column at x = 1, and tiling also runs to the left, so x = 0
  // shows the tile's last column: blue above grey. From there the two columns alternate up to x =
  // 5.
  const std::vector<uint32_t> expected = {0xFF0000FF, 0xFF00FF00, 0xFF0000FF, 0xFF00FF00, 0xFF0000FF, 0xFF00FF00,
                                          0xFF808080, 0xFFFFFFFF, 0xFF808080, 0xFFFFFFFF, 0xFF808080, 0xFFFFFFFF};
  EXPECT_EQ(drawn.Pixels, expected);
}

TEST_F(PenBrushTest, ANewLinearBrushBlendsFromStartToEnd) {
  const TUIColor start = TUIColor::Create(0xFF102030), end = TUIColor::Create(0xFFC0B0A0);
  // The angle of 30 degrees must leave the blend untouched: the stops hold only positions from 0
  // to 1 along the gradient, and the rectangle is returned as given.
  auto brush = GetGraphicsFactory().CreateLinearGradientBrush(TUIRectangle::Create(0, 0, 10, 10), start, end, 30, false);
  const TUIColorBlend& blend = brush->GetInterpolationColors();
  ASSERT_EQ(blend.GetCount(), 2);
  EXPECT_EQ(blend.GetStop(0), TUIGradientStop::Create(start, 0));
  EXPECT_EQ(blend.GetStop(1), TUIGradientStop::Create(end, 1));
  EXPECT_EQ(brush->GetRectangle(), TUIRectangle::Create(0, 0, 10, 10));
  // A preset blend is returned as set and paints its colours.
  auto preset = std::make_unique<TUIColorBlend>(3);
  preset->SetStop(0, TUIGradientStop::Create(TUIColor::Create(0xFFFF0000), 0));
  preset->SetStop(1, TUIGradientStop::Create(TUIColor::Create(0xFF00FF00), 0.5));
  preset->SetStop(2, TUIGradientStop::Create(TUIColor::Create(0xFF0000FF), 1));
  auto painted = GetGraphicsFactory().CreateLinearGradientBrush(TUIRectangle::Create(0, 0, 100, 10), start, end, 0,
                                                                false);
  // The brush takes over the blend, so preset is empty from here on and the stops can only be read
  // back through the brush. The preset also replaces the start and end colours given at creation.
  painted->SetInterpolationColors(std::move(preset));
  EXPECT_EQ(painted->GetInterpolationColors().GetStop(1).Color, TUIColor::Create(0xFF00FF00));
  auto bitmap = NewBitmap(100, 10);
  bitmap->GetCanvas()->FillRectangle(painted.get(), TUIRectangle::Create(0, 0, 100, 10));
  const TDrawnPixels drawn = Drawn(*bitmap);
  // Pixels are sampled near their centres, so even a correct gradient misses the pure stop
  // colours. The centre of pixel 0 is at 0.5 of 100, or 1% of the way from red to green, which
  // shifts a channel by about 2.55; the limit of 8 leaves room for rounding.
  EXPECT_LE(Testing::ChannelDistance(drawn.At(0, 5), 0xFFFF0000), 8);
  EXPECT_LE(Testing::ChannelDistance(drawn.At(50, 5), 0xFF00FF00), 8);
  EXPECT_LE(Testing::ChannelDistance(drawn.At(99, 5), 0xFF0000FF), 8);
}

TEST_F(PenBrushTest, LinearGradientsRunMonotoneAlongTheirAngle) {
  struct Case {
    double Angle;
    int32_t Dx, Dy;  // the direction in which the colour grows, from the start corner
    int32_t StartX, StartY;
  };
  // At 180 degrees the dark end is on the right, so the walk starts at x = 99 and steps left. At
  // 45 degrees it follows the diagonal from (0, 0) to (99, 99).
  const Case cases[] = {{0, 1, 0, 0, 50}, {90, 0, 1, 50, 0}, {180, -1, 0, 99, 50}, {45, 1, 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Angle);
    auto brush = GetGraphicsFactory().CreateLinearGradientBrush(TUIRectangle::Create(0, 0, 100, 100),
                                                                TUIColor::Create(kBlack), TUIColor::Create(kWhite),
                                                                c.Angle, false);
    auto bitmap = NewBitmap();
    bitmap->GetCanvas()->FillRectangle(brush.get(), TUIRectangle::Create(0, 0, 100, 100));
    const TDrawnPixels drawn = Drawn(*bitmap);
    int32_t previous = -1;
    for (int32_t i = 0; i < 100; ++i) {
      // Black to white keeps the three colour channels equal, so the lowest byte alone serves as
      // the level.
      const int32_t level = int32_t(drawn.At(c.StartX + c.Dx * i, c.StartY + c.Dy * i) & 0xFF);
      EXPECT_GE(level, previous) << "step " << i;
      previous = level;
    }
    // Without these two limits a flat fill would pass the monotone check above, because equal
    // neighbours are allowed.
    EXPECT_LT(drawn.At(c.StartX, c.StartY) & 0xFF, 20u);
    EXPECT_GT(drawn.At(c.StartX + c.Dx * 99, c.StartY + c.Dy * 99) & 0xFF, 235u);
    // Across the direction the colour stays.
    const int32_t acrossX = c.Dy, acrossY = -c.Dx;
    const uint32_t middle = drawn.At(50, 50) & 0xFF;
    EXPECT_LE(std::abs(int(drawn.At(50 + 20 * acrossX, 50 + 20 * acrossY) & 0xFF) - int(middle)), 2);
  }
}

TEST_F(PenBrushTest, PathGradientsRunFromTheOutlineToTheCentreColour) {
  auto brush = GetGraphicsFactory().CreatePathGradientBrush(TUIRectangle::Create(0, 0, 100, 100));
  // A new brush has its centre point in the middle of its rectangle.
  EXPECT_EQ(brush->GetCenterPoint(), (TUIPointF{50, 50}));
  brush->SetCenterColor(TUIColor::Create(0xFFFF0000));
  brush->SetSurroundColors(TUIColor::Create(0xFF0000FF));
  EXPECT_EQ(brush->GetCenterColor(), TUIColor::Create(0xFFFF0000));
  EXPECT_EQ(brush->GetSurroundColors(), TUIColor::Create(0xFF0000FF));
  // Blend factors run from the surround colour (0) to the centre colour (1).
  const TUIColorBlend& blend = brush->GetInterpolationColors();
  EXPECT_EQ(blend.GetStop(0).Color, TUIColor::Create(0xFF0000FF));
  EXPECT_EQ(blend.GetStop(blend.GetCount() - 1).Color, TUIColor::Create(0xFFFF0000));
  // The same brush is used twice: moving its centre point must keep the colours set above, and the
  // second, off-centre point shows that the gradient follows the point rather than the rectangle's
  // middle.
  for (TUIPointF center : {TUIPointF{50, 50}, TUIPointF{25, 30}}) {
    brush->SetCenterPoint(center);
    auto bitmap = NewBitmap();
    bitmap->GetCanvas()->FillRectangle(brush.get(), TUIRectangle::Create(0, 0, 100, 100));
    const TDrawnPixels drawn = Drawn(*bitmap);
    EXPECT_LE(Testing::ChannelDistance(drawn.At(int32_t(center.X), int32_t(center.Y)), 0xFFFF0000), 6);
    // The corner pixel touches the outline, so it shows nearly the pure surround colour wherever
    // the centre lies.
    EXPECT_LE(Testing::ChannelDistance(drawn.At(99, 99), 0xFF0000FF), 6);
    // Red falls from the centre to the right edge.
    int32_t previous = 256;
    for (int32_t x = int32_t(center.X); x < 100; ++x) {
      // The surround colour has no red, so this channel measures how much of the centre colour is
      // left.
      const int32_t red = int32_t((drawn.At(x, int32_t(center.Y)) >> 16) & 0xFF);
      EXPECT_LE(red, previous);
      previous = red;
    }
  }
}

TEST_F(PenBrushTest, SigmaBellShapeRisesToTheFocusAndFallsToTheEnds) {
  // The ends 0 and 1 leave only a falling or only a rising side. All four values are exact in
  // binary, which the comparison of stop positions with == below relies on.
  for (double focus : {0.0, 0.25, 0.5, 1.0}) {
    SCOPED_TRACE(focus);
    auto linear = GetGraphicsFactory().CreateLinearGradientBrush(TUIRectangle::Create(0, 0, 10, 10),
                                                                 TUIColor::Create(kBlack), TUIColor::Create(kWhite), 0,
                                                                 false);
    auto path = GetGraphicsFactory().CreatePathGradientBrush(TUIRectangle::Create(0, 0, 10, 10));
    path->SetSurroundColors(TUIColor::Create(kBlack));
    path->SetCenterColor(TUIColor::Create(kWhite));
    // Both brushes run from black at stop 0 to white at the last stop, so one set of checks
    // through the base class fits them both and the red channel gives the factor directly.
    for (TUIGradientBrush* brush : {static_cast<TUIGradientBrush*>(linear.get()), static_cast<TUIGradientBrush*>(path.get())}) {
      const TUIColorBlend& blend = brush->SetSigmaBellShape(focus);
      ASSERT_GE(blend.GetCount(), 2);
      EXPECT_EQ(blend.GetStop(0).Position, 0);
      EXPECT_EQ(blend.GetStop(blend.GetCount() - 1).Position, 1);
      bool reachedFocus = false;
      int32_t previous = -1;
      for (int32_t i = 0; i < blend.GetCount(); ++i) {
        const TUIGradientStop stop = blend.GetStop(i);
        const int32_t share = stop.Color.R();  // 255 x the factor
        EXPECT_EQ(stop.Color.A(), 255);
        if (i > 0) {
          EXPECT_GT(stop.Position, blend.GetStop(i - 1).Position);
        }
        // The focus has to be tested before the ends: with focus 0 the stop at position 0 is the
        // peak and must be 255, not 0.
        if (stop.Position == focus) {
          EXPECT_EQ(share, 255);
          reachedFocus = true;
        } else if (stop.Position == 0 || stop.Position == 1) {
          EXPECT_EQ(share, 0);
        }
        if (previous >= 0) {
          // The focus stop itself counts as rising, so the peak may not be lower than the stop
          // before it. With focus 0 every later stop takes the falling branch.
          if (stop.Position <= focus) {
            EXPECT_GE(share, previous);
          } else {
            EXPECT_LE(share, previous);
          }
        }
        previous = share;
      }
      EXPECT_TRUE(reachedFocus);
      // The returned reference is the brush's own blend, not a separate copy.
      EXPECT_EQ(&brush->GetInterpolationColors(), &blend);
    }
    EXPECT_THROW(linear->SetSigmaBellShape(1.5), ERangeError);
  }
}

TEST_F(PenBrushTest, TheEmptyColourIsARangeError) {
  const TUIColor empty = TUIColor::Empty(), black = TUIColor::Create(kBlack);
  const auto rect = TUIRectangle::Create(0, 0, 10, 10);
  auto bitmap = NewBitmap(10, 10);
  auto canvas = bitmap->GetCanvas();
  TGraphicsFactory& factory = GetGraphicsFactory();
  // Each call is wrapped in a lambda so that it runs inside EXPECT_THROW below. The pen and solid
  // brush cases also draw, so the error may come from creating the object or from using it.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"pen", [&] { canvas->DrawLine(CreateUIPen(empty).get(), 0, 0, 10, 10); }},
      {"solid brush", [&] { canvas->FillRectangle(CreateUISolidBrush(empty).get(), rect); }},
      {"hatch foreground", [&] { factory.CreateHatchBrush(TUIHatchStyle::Cross, empty, black); }},
      {"hatch background", [&] { factory.CreateHatchBrush(TUIHatchStyle::Cross, black, empty); }},
      {"gradient start", [&] { factory.CreateLinearGradientBrush(rect, empty, black, 0, false); }},
      {"gradient end", [&] { factory.CreateLinearGradientBrush(rect, black, empty, 0, false); }},
      {"path centre", [&] { factory.CreatePathGradientBrush(rect)->SetCenterColor(empty); }},
      {"path surround", [&] { factory.CreatePathGradientBrush(rect)->SetSurroundColors(empty); }},
      {"clear", [&] { bitmap->GetGraphics().Clear(empty); }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    EXPECT_THROW(make(), ERangeError);
  }
  // The fills would have covered the whole bitmap, so a clear pixel here shows that no refused
  // call painted before it raised.
  EXPECT_FALSE(Drawn(*bitmap).Painted(5, 5));
}

TEST_F(PenBrushTest, BitmapSizesAreCheckedBeforeAnythingIsAllocated) {
  TGraphicsFactory& factory = GetGraphicsFactory();
  const std::pair<const char*, std::function<void()>> tooBig[] = {
      {"graphics creator",
       [&] {
         factory.CreateGraphicsCreator(100000, 100000, 96, TUIColor::Empty(), TUISmoothingMode::None,
                                       TUIInterpolationMode::Default, false);
       }},
      {"bitmap", [&] { factory.CreateBitmap(100000, 100000, 96, 96, ImageColorDepth::Argb32); }},
  };
  for (const auto& [name, make] : tooBig) {
    SCOPED_TRACE(name);
    // A plain EXPECT_THROW could not look at the error code or at the size named in the message.
    try {
      make();
      ADD_FAILURE() << "a bitmap of 10^10 pixels was made";
    } catch (const EVexiloCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), 42);
      EXPECT_NE(e.Message().find(u"100000 x 100000"), std::u16string::npos);
    }
  }
  // A width or height of 0 becomes 1, and the background fills the bitmap.
  auto bitmap = factory.CreateGraphicsCreator(0, 3, 96, TUIColor::Create(0xFF336699), TUISmoothingMode::AntiAlias,
                                              TUIInterpolationMode::Default, true);
  EXPECT_EQ(bitmap->GetSmoothingMode(), TUISmoothingMode::AntiAlias);
  const auto image = bitmap->DetachImage();
  EXPECT_EQ(image->GetWidth(), 1);
  EXPECT_EQ(image->GetHeight(), 3);
  // (0, 2) is the last pixel of the 1 x 3 bitmap, so the background reached its far end.
  EXPECT_EQ(Testing::PixelsOf(*image).At(0, 2), 0xFF336699u);
  EXPECT_EQ(factory.CreateBitmap(0, 0, 96, 96, ImageColorDepth::Argb32)->GetWidth(), 1);
}

TEST_F(PenBrushTest, GraphicsDrawOnPicturesAndPicturesOnDevices) {
  TGraphicsFactory& factory = GetGraphicsFactory();
  auto picture = factory.CreateBitmap(4, 4, 96, 96, ImageColorDepth::Argb32);
  {
    auto graphics = factory.CreateGraphicsForImage(*picture);
    graphics->Clear(TUIColor::Create(0xFF00FF00));
    auto canvas = factory.CreateCanvas(*graphics);
    canvas->FillRectangle(CreateUISolidBrush(TUIColor::Create(0xFFFF0000)).get(), TUIRectangle::Create(0, 0, 2, 4));
  }
  const TDrawnPixels drawn = Testing::PixelsOf(*picture);
  EXPECT_EQ(drawn.At(0, 0), 0xFFFF0000u);
  EXPECT_EQ(drawn.At(3, 3), 0xFF00FF00u);
  // The picture drawn on a device at twice its size, and a graphics context on that device.
  TCairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10));
  TCairoContextPtr device(cairo_create(surface.get()));
  // The 4 x 4 picture covers 8 x 8 device pixels and leaves columns and rows 8 and 9 clear.
  picture->DrawOnBitmap(device.get(), 2);
  {
    auto graphics = factory.CreateGraphicsFromHandle(device.get(), 0.5f);
    auto canvas = factory.CreateCanvas(*graphics);
    // Exactly 0.5 also shows that the scale of 2 used by DrawOnBitmap did not stay on the device;
    // left in place, it would make this 1.
    EXPECT_EQ(canvas->GetTransform(), (TUITransform{0.5, 0, 0, 0.5, 0, 0}));
    // Halved, the rectangle from 16 to 20 covers device pixels 8 and 9, the corner the picture
    // left free.
    canvas->FillRectangle(CreateUISolidBrush(TUIColor::Create(0xFF0000FF)).get(), TUIRectangle::Create(16, 16, 4, 4));
  }
  const TDecodedImage onDevice = ImageFromSurface(surface.get(), 96, 96);
  // Pixels are indexed as y * 10 + x. Picture columns 0 and 1 became device columns 0 to 3, so x =
  // 1 is red and x = 5 green; (9, 1) lies beside the picture and stays 0.
  EXPECT_EQ(onDevice.Pixels[1 * 10 + 1], 0xFFFF0000u);
  EXPECT_EQ(onDevice.Pixels[1 * 10 + 5], 0xFF00FF00u);
  EXPECT_EQ(onDevice.Pixels[9 * 10 + 9], 0xFF0000FFu);
  EXPECT_EQ(onDevice.Pixels[1 * 10 + 9], 0u);
  EXPECT_THROW(picture->DrawOnBitmap(nullptr, 1), EVexiloException);
}

}  // namespace
}  // namespace Vexilo
