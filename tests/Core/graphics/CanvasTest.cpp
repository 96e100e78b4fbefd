// The canvas over a bitmap: the limits on coordinates, transforms, the saved states, clipping, text
// and pictures, read back from the bitmap and from the PNG saved of it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "CanvasTestSupport.h"
#include "Core/base/VexiloException.h"

namespace Vexilo {
namespace {

using Testing::DrawingTest;
using Testing::Drawn;
using Testing::TDrawnPixels;

// Draws shapes, text and pictures on the canvas of a small bitmap and checks the pixels that come
// out, along with what the canvas reports of its transform, clip and text measures. The shape and
// picture tests run tables of cases: a case gets a fresh bitmap, so no clip or transform passes
// from one to the next, draws on it, and then has its pixels read from the image taken out of the
// bitmap. The fixture registers the graphics factory before a test body and frees it afterwards,
// so the bitmaps and fonts are made in between.
class CanvasTest : public DrawingTest {};

// A pixel to look at after drawing. Painted means an alpha other than zero; the bitmap starts out
// empty, so a pixel that nothing touched counts as unpainted.
struct TProbe {
  int32_t X, Y;
  bool Painted;
};

TEST_F(CanvasTest, ShapesBeyondTheLimitsAreSkippedOrClampedAndTransformsAndClipsApply) {
  // The polygon cases set no scale, so a unit is a pixel and this square would cover the whole
  // bitmap if it were drawn. Unpainted probes therefore show that it was skipped.
  const TUIPointF allBeyond[] = {{-5e6, -5e6}, {5e6, -5e6}, {5e6, 5e6}, {-5e6, 5e6}};
  // The fifth point lies within 4,000,000, which is enough for the polygon to be drawn. Its
  // corners are pulled in to 4,000,000 and it still covers (1, 1) and (50, 50).
  const TUIPointF oneInside[] = {{-5e6, -5e6}, {5e6, -5e6}, {5e6, 5e6}, {-5e6, 5e6}, {-3e6, 0}};
  // The first curve runs straight along y = 10; the fifth point makes a second one, from the
  // fourth point to the fifth, only when the points are completed to seven.
  const TUIPointF fiveBezierPoints[] = {{10, 10}, {20, 10}, {30, 10}, {40, 10}, {40, 60}};
  struct Case {
    const char* Name;
    // Receives both a brush and a pen; a case uses the one it needs and may change the pen's
    // width, since the pen is made anew for it.
    std::function<void(IVxlGraphics&, TUIBrush*, TUIPen*)> Draw;
    std::vector<TProbe> Probes;
  };
  // At a scale of 1 / 100,000 a million units are ten pixels. Turning by 180 degrees around
  // (2,000,000, 0) maps x to 4,000,000 - x, so x = -4,000,000 lands on pixel 80 and -5,000,000
  // would land on 90.
  const Case cases[] = {
      {"rectangle from 5,000,000 is not drawn",
       [](IVxlGraphics& g, TUIBrush* b, TUIPen*) {
         // Drawn as given, the rectangle would cover pixels 50 to 60, and with its start clamped
         // to 4,000,000 it would begin at pixel 40. The probes at 55 and 45 rule out both.
         g.Scale(1e-5, 1e-5);
         g.FillRectangle(b, TUIRectangle::Create(5e6, 0, 1e6, 1e6));
       },
       {{55, 5, false}, {45, 5, false}}},
      {"rectangle from -5,000,000 fills from -4,000,000",
       [](IVxlGraphics& g, TUIBrush* b, TUIPen*) {
         // Scaling is set first so that the later rotation acts on the points before the scale
         // does, which lets its centre be given in unscaled units.
         g.Scale(1e-5, 1e-5);
         g.Rotate(2e6, 0, 180);
         // The right edge at 1,000,000 lands on pixel 30 and the clamped left edge on 80. The
         // probe at 25 shows that clamping shortens the rectangle: moved with its full width, it
         // would reach pixel 20.
         g.FillRectangle(b, TUIRectangle::Create(-5e6, -1e6, 6e6, 1e6));
       },
       {{25, 5, false}, {35, 5, true}, {75, 5, true}, {85, 5, false}}},
      {"extent from -5,000,000 fills from -4,000,000",
       [](IVxlGraphics& g, TUIBrush* b, TUIPen*) {
         g.Scale(1e-5, 1e-5);
         g.Rotate(2e6, 0, 180);
         // The far edge is 1,000,000 - 6,000,000 = -5,000,000, so here it is the end reached
         // through the width that gets clamped, not the start. The pixels must match those of the
         // case before.
         g.FillRectangleXYWH(b, 1e6, -1e6, -6e6, 1e6);  // a negative width counts back from x
       },
       {{25, 5, false}, {35, 5, true}, {75, 5, true}, {85, 5, false}}},
      {"line to 9,000,000 ends at 4,000,000",
       [](IVxlGraphics& g, TUIBrush*, TUIPen* p) {
         g.Scale(1e-5, 1e-5);
         // At this scale 200,000 units are two pixels; a width meant for unscaled drawing would be
         // far thinner than a pixel.
         p->SetWidth(2e5);
         g.DrawLine(p, 0, 5e5, 9e6, 5e5);
       },
       {{5, 5, true}, {35, 5, true}, {45, 5, false}, {85, 5, false}}},
      {"polygon with every point beyond the limit is not drawn",
       [&](IVxlGraphics& g, TUIBrush* b, TUIPen*) { g.DrawAndFillPolygon(nullptr, b, allBeyond); },
       {{50, 50, false}, {1, 1, false}}},
      {"polygon with a point inside is drawn clamped",
       [&](IVxlGraphics& g, TUIBrush* b, TUIPen*) { g.DrawAndFillPolygon(nullptr, b, oneInside); },
       {{50, 50, true}, {1, 1, true}}},
      {"five Bezier points draw as seven",
       [&](IVxlGraphics& g, TUIBrush*, TUIPen* p) {
         // Two pixels of width cover the rows on both sides of y = 10 and the columns on both
         // sides of x = 40, so the probes lie within the stroke. The probe at (25, 35) shows that
         // the curve isn't closed.
         p->SetWidth(2);
         g.DrawAndFillBeziers(p, nullptr, fiveBezierPoints);
       },
       {{25, 10, true}, {40, 35, true}, {25, 35, false}}},
      {"rotating by 90 around a point turns against the clock",
       [](IVxlGraphics& g, TUIBrush* b, TUIPen*) {
         g.Rotate(50, 50, 90);
         // The rectangle lies to the right of the centre, around (70, 50). A quarter turn against
         // the clock carries it above the centre, around (50, 30); a turn the other way would
         // paint (50, 70).
         g.FillRectangle(b, TUIRectangle::Create(60, 45, 20, 10));
       },
       {{50, 30, true}, {70, 50, false}, {50, 70, false}}},
      {"intersect clip keeps the rectangle",
       [](IVxlGraphics& g, TUIBrush* b, TUIPen*) {
         g.FillRectangleOrClip(b, TUIRectangle::Create(20, 20, 40, 40), TClipMode::Intersect);
         g.FillRectangle(b, TUIRectangle::Create(0, 0, 100, 100));
       },
       {{30, 30, true}, {10, 10, false}, {70, 70, false}}},
      {"exclude clip cuts the rectangle out",
       [](IVxlGraphics& g, TUIBrush* b, TUIPen*) {
         // The brush is passed but paints nothing in a clip mode: (30, 30) stays empty, so the
         // shape has served as a clip and not as a fill.
         g.FillRectangleOrClip(b, TUIRectangle::Create(20, 20, 40, 40), TClipMode::Exclude);
         g.FillRectangle(b, TUIRectangle::Create(0, 0, 100, 100));
       },
       {{30, 30, false}, {10, 10, true}, {70, 70, true}}},
      {"exclude clip of a polygon and of a curve",
       [](IVxlGraphics& g, TUIBrush* b, TUIPen*) {
         const TUIPointF triangle[] = {{0, 0}, {40, 0}, {0, 40}};
         // The curve sags from (60, 60) to y = 90 at x = 80 and comes back up to (100, 60). Closed
         // by a straight line along y = 60, it contains (80, 75).
         const TUIPointF curve[] = {{60, 60}, {60, 100}, {100, 100}, {100, 60}};
         g.DrawAndFillPolygonClip(nullptr, b, TClipMode::Exclude, triangle);
         // The second exclusion adds to the first: (5, 5), inside the triangle, must still be cut
         // out after this call.
         g.DrawAndFillBeziersClip(nullptr, b, TClipMode::Exclude, curve);
         g.FillRectangle(b, TUIRectangle::Create(0, 0, 100, 100));
       },
       {{5, 5, false}, {50, 50, true}, {80, 75, false}, {95, 5, true}}},
      {"restoring a state restores the clip and the transform",
       [](IVxlGraphics& g, TUIBrush* b, TUIPen*) {
         EXPECT_EQ(g.SaveState(), 0);
         g.IntersectClip(TUIRectangle::Create(0, 0, 10, 10));
         // If the scale outlived the restore, the fill would end at pixel 50, and if the clip did,
         // at pixel 10. The probes at (50, 50) and (95, 95) catch either one.
         g.Scale(0.5, 0.5);
         g.RestoreState();
         g.FillRectangle(b, TUIRectangle::Create(0, 0, 100, 100));
       },
       {{50, 50, true}, {95, 95, true}}},
      {"set clip replaces the clip and reset clip removes it",
       [](IVxlGraphics& g, TUIBrush* b, TUIPen*) {
         g.IntersectClip(TUIRectangle::Create(0, 0, 10, 10));
         // The two clips don't overlap. Had this call intersected them, nothing would be left and
         // (55, 55) would stay empty.
         g.SetClip(TUIRectangle::Create(50, 50, 10, 10));
         g.FillRectangle(b, TUIRectangle::Create(0, 0, 100, 100));
         g.ResetClip();
         g.FillRectangle(b, TUIRectangle::Create(90, 0, 10, 10));
       },
       {{55, 55, true}, {5, 5, false}, {95, 5, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto bitmap = NewBitmap();
    auto canvas = bitmap->GetCanvas();
    // The three colour channels differ, so an exchange of red and blue shows up in the colour
    // check.
    auto brush = CreateUISolidBrush(TUIColor::Create(0xFF2040C0));
    auto pen = CreateUIPen(TUIColor::Create(0xFF2040C0));
    c.Draw(*canvas, brush.get(), pen.get());
    const auto image = bitmap->DetachImage();
    const TDrawnPixels ours = Testing::PixelsOf(*image);
    for (const TProbe& p : c.Probes) {
      EXPECT_EQ(ours.Painted(p.X, p.Y), p.Painted) << "at " << p.X << "," << p.Y;
      if (p.Painted) {
        // An exact match is possible because the bitmap draws without smoothing, which leaves no
        // blended pixels at the edges.
        EXPECT_EQ(ours.At(p.X, p.Y), 0xFF2040C0u);
      }
    }
    // The trip through a PNG must give back the same pixels, the empty ones included. Equal
    // vectors also have equal lengths, so together with the width this settles the number of rows.
    const TDrawnPixels decoded = Testing::SavedAndDecoded(*image);
    EXPECT_EQ(decoded.Width, 100);
    EXPECT_EQ(decoded.Pixels, ours.Pixels);
  }
}

TEST_F(CanvasTest, TransformsReadBackAndPointsMapThroughThem) {
  auto bitmap = NewBitmap();
  auto canvas = bitmap->GetCanvas();
  EXPECT_EQ(canvas->GetTransform(), kIdentityTransform);
  canvas->Scale(2, 3);
  // The horizontal factor comes first and the vertical one fourth; the last two numbers are the
  // shift.
  const TUITransform scaled = {2, 0, 0, 3, 0, 0};
  EXPECT_EQ(canvas->GetTransform(), scaled);
  // The newest transform acts on a point first. In the other order (20, 10) would be scaled to
  // (40, 30) and then turned to (30, -20), far from the values expected below.
  canvas->Rotate(10, 10, 90);
  // Turning by -90 degrees around (10, 10), then scaling: (20, 10) goes to (10, 0) and then (20, 0).
  const TUIPointF mapped = canvas->TransformPoint({20, 10});
  EXPECT_NEAR(mapped.X, 20, 1e-9);
  EXPECT_NEAR(mapped.Y, 0, 1e-9);
  // A turn around a point beyond the limits is skipped; a point beyond them maps clamped.
  const TUITransform before = canvas->GetTransform();
  canvas->Rotate(5e6, 0, 45);
  EXPECT_EQ(canvas->GetTransform(), before);
  // A fresh canvas has the identity transform, so the mapped point shows the clamping alone:
  // 9,000,000 becomes 4,000,000 and the 2 is kept.
  auto other = NewBitmap();
  EXPECT_EQ(other->GetCanvas()->TransformPoint({2, 9e6}), (TUIPointF{2, 4e6}));
}

TEST_F(CanvasTest, ClipBoundsFollowTheClip) {
  auto bitmap = NewBitmap();
  auto canvas = bitmap->GetCanvas();
  EXPECT_EQ(canvas->GetClipBounds(), TUIRectangle::Create(0, 0, 100, 100));
  canvas->IntersectClip(TUIRectangle::Create(20, 20, 40, 40));
  // The first clip spans 20 to 60 both ways, this one 40 to 140 across and 0 to 50 down. What they
  // share is 40 to 60 by 20 to 50, a rectangle of 20 by 30.
  canvas->IntersectClip(TUIRectangle::Create(40, 0, 100, 50));
  EXPECT_EQ(canvas->GetClipBounds(), TUIRectangle::Create(40, 20, 20, 30));
  // A rectangle beyond the limits leaves nothing to draw on.
  canvas->SetClip(TUIRectangle::Create(5e6, 0, 10, 10));
  EXPECT_EQ(canvas->GetClipBounds().Width, 0);
  canvas->ResetClip();
  // Bounds are reported in the units of the current transform: at a scale of 2 the 100 pixels are
  // 50 units.
  canvas->Scale(2, 2);
  EXPECT_EQ(canvas->GetClipBounds(), TUIRectangle::Create(0, 0, 50, 50));
}

TEST_F(CanvasTest, RestoringWithNothingSavedIsIndexOutOfBounds) {
  auto bitmap = NewBitmap();
  auto canvas = bitmap->GetCanvas();
  EXPECT_EQ(canvas->SaveState(), 0);
  // Both kinds of save count on one stack, and the number returned is how many states were there
  // before. They are taken back in reverse order, the clip state first.
  EXPECT_EQ(canvas->SaveClipState(), 1);
  canvas->RestoreClipState();
  canvas->RestoreState();
  try {
    canvas->RestoreState();
    ADD_FAILURE() << "restored a state never saved";
  } catch (const EArgumentOutOfRange& e) {
    EXPECT_EQ(e.Message(), u"Index out of bounds");
  }
}

TEST_F(CanvasTest, TextDropsLineFeedsAndEndsAtItsBottom) {
  auto font = CreateUIFont(u"Arial", TUIFontStyle::Regular, 20);
  // Makes a new bitmap per call, so two results can be compared pixel by pixel. At 72 dpi the 20
  // point font is 20 pixels high.
  auto draw = [&](std::u16string_view text, bool outline) {
    auto bitmap = NewBitmap();
    auto canvas = bitmap->GetCanvas();
    auto brush = CreateUISolidBrush(TUIColor::Create(0xFF000000));
    auto pen = CreateUIPen(TUIColor::Create(0xFFFF0000));
    if (outline) {
      // With no brush the inside of the letters stays empty and whatever appears comes from the
      // pen.
      canvas->DrawStringWithOutline(text, *font, TReadingOrder::LeftToRight, 10, 50, nullptr, pen.get());
    } else {
      canvas->DrawString(text, *font, TReadingOrder::LeftToRight, 10, 50, brush.get());
    }
    return Drawn(*bitmap);
  };
  const TDrawnPixels ab = draw(u"ab", false);
  EXPECT_EQ(draw(u"a\nb", false).Pixels, ab.Pixels);
  // Guards the comparison above: two bitmaps without any text would be equal as well.
  EXPECT_NE(draw(u"a b", false).Pixels, ab.Pixels);
  // "gy" reaches down to its descent, which still lies above y = 50; the line reaches up about
  // a line's height.
  for (const TDrawnPixels& text : {draw(u"gy", false), draw(u"gy", true)}) {
    // The given y is the bottom of the line, not its baseline, or the tails of "gy" would fall
    // below 50. The line is about 23 pixels high, hence the limit of 27 = 50 - 23. The check for
    // rows 40 to 49 fails if nothing was drawn.
    bool above = false, below = false, top = false;
    for (int32_t y = 0; y < 100; ++y) {
      for (int32_t x = 0; x < 100; ++x) {
        if (!text.Painted(x, y)) continue;
        above = above || (y >= 40 && y < 50);
        below = below || y >= 50;
        top = top || y < 27;
      }
    }
    EXPECT_TRUE(above);
    EXPECT_FALSE(below);
    EXPECT_FALSE(top);
  }
  // Outlined text is drawn in the pen's colour only.
  const TDrawnPixels outlined = draw(u"ab", true);
  bool red = false;
  for (uint32_t p : outlined.Pixels) red = red || p == 0xFFFF0000u;
  EXPECT_TRUE(red);

  auto bitmap = NewBitmap();
  auto canvas = bitmap->GetCanvas();
  const TUISize size = canvas->MeasureString(u"ab", *font);
  EXPECT_NEAR(size.Width, font->MeasureString(u"ab", 72), 1e-9);
  EXPECT_NEAR(size.Height, font->GetHeight(72), 1e-9);
  // Measuring counts the line feed as a new line, although drawing drops it.
  EXPECT_NEAR(canvas->MeasureString(u"ab\nabab", *font).Height, 2 * font->GetHeight(72), 1e-9);
  // Empty text has no width but still takes up the height of one line.
  const TUISize empty = canvas->MeasureStringMinHeight(u"", *font);
  EXPECT_EQ(empty.Width, 0);
  EXPECT_NEAR(empty.Height, font->GetHeight(72), 1e-9);
}

TEST_F(CanvasTest, PicturesAreDrawnWithTheirColourSettings) {
  // 2 x 2 opaque pixels; each case's colour follows from the picture settings' colour matrix.
  const uint32_t source[] = {0xFFC86432, 0xFF0A141E, 0xFF808080, 0xFFFFFFFF};
  TDecodedImage data;
  data.Width = data.Height = 2;
  data.Pixels.assign(std::begin(source), std::end(source));
  const TRasterImage picture(data);
  // Builds the expected result of a contrast and a brightness. Contrast 2 with brightness 0 gives
  // 2v - 0.5, which leaves middle grey where it is; contrast 1 with brightness 0.25 gives v +
  // 0.25.
  auto matrix = [](double contrast, double brightness) {
    return [=](uint32_t p) {
      auto channel = [&](int shift) {
        const double v = ((p >> shift) & 0xFF) / 255.0;
        const double out = contrast * v + contrast * (brightness - 1) / 2 + (brightness + 1) / 2;
        // Clamped before it is shifted, since a value above 255 would spill into the next channel.
        // With contrast 2 a channel of 200 comes to 272.5 and is held at 255.
        return uint32_t(std::lround(std::clamp(out, 0.0, 1.0) * 255)) << shift;
      };
      return 0xFF000000u | channel(16) | channel(8) | channel(0);
    };
  };
  // Weighs the channels by brightness: 0x0A141E is 10, 20, 30 and gives 3 + 11.8 + 3.3 = 18.1, so
  // 18 in all three channels.
  auto grey = [](uint32_t p) {
    const double v = 0.3 * ((p >> 16) & 0xFF) + 0.59 * ((p >> 8) & 0xFF) + 0.11 * (p & 0xFF);
    const uint32_t g = uint32_t(std::lround(v));
    return 0xFF000000u | g << 16 | g << 8 | g;
  };
  struct Case {
    const char* Name;
    TCanvasImageSettings Settings;
    bool Grayscale;
    std::function<uint32_t(uint32_t)> Expected;
  };
  TCanvasImageSettings contrast, brightness, recolor, transparent;
  // The two settings use different scales: contrast is 1 at 65536, while brightness is a quarter
  // at 8192, so 1 at 32768.
  contrast.Contrast = 2 * 65536;
  brightness.Brightness = 8192;
  recolor.Recolor = TUIColor::Create(0xFF3366CC);
  transparent.TransparentColor = 0x1E140A;  // red in the lowest byte: the second pixel
  const Case cases[] = {
      {"unchanged", {}, false, [](uint32_t p) { return p; }},
      {"contrast 2", contrast, false, matrix(2, 0)},
      {"brightness a quarter", brightness, false, matrix(1, 0.25)},
      {"recolour", recolor, false, [](uint32_t) { return 0xFF3366CCu; }},
      {"transparent colour", transparent, false, [](uint32_t p) { return p == 0xFF0A141E ? 0u : p; }},
      {"grayscale", {}, true, grey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The bitmap has the size of the picture, so pixel i of the result comes from pixel i of the
    // source with no stretching between.
    auto bitmap = NewBitmap(2, 2);
    auto canvas = bitmap->GetCanvas();
    const auto grayscale = picture.ToGrayscale();
    // Grey comes from a converted copy of the picture, not from the settings. The copy has to live
    // until the drawing is done, as this reference may point to it.
    const TUIImage& drawnPicture = c.Grayscale ? *grayscale : static_cast<const TUIImage&>(picture);
    canvas->DrawImage(drawnPicture, TUIRectangle::Create(0, 0, 2, 2),
                      TUIRectangle::Create(0, 0, 2, 2), c.Settings);
    const TDrawnPixels drawn = Drawn(*bitmap);
    for (size_t i = 0; i < 4; ++i) {
      // One step per channel is allowed for rounding; alpha is compared too.
      EXPECT_LE(Testing::ChannelDistance(drawn.Pixels[i], c.Expected(source[i])), 1)
          << std::hex << drawn.Pixels[i] << " for " << source[i];
    }
  }
  // A part of the picture, stretched: the right column fills the whole bitmap.
  auto bitmap = NewBitmap(4, 4);
  auto canvas = bitmap->GetCanvas();
  // The source rectangle starts at column 1 and is one pixel wide, so it takes the second and the
  // fourth pixel. Nearest neighbour keeps their colours exact when they are stretched.
  canvas->DrawImage(picture, TUIRectangle::Create(0, 0, 4, 4), TUIRectangle::Create(1, 0, 1, 2), {});
  const TDrawnPixels part = Drawn(*bitmap);
  EXPECT_EQ(part.At(0, 0), 0xFF0A141Eu);
  EXPECT_EQ(part.At(3, 3), 0xFFFFFFFFu);
  // Beyond the limits nothing is drawn.
  auto skipped = NewBitmap(4, 4);
  skipped->GetCanvas()->DrawImage(picture, TUIRectangle::Create(5e6, 0, 4, 4), TUIRectangle::Create(0, 0, 2, 2), {});
  EXPECT_FALSE(Drawn(*skipped).Painted(0, 0));
}

TEST_F(CanvasTest, DrawingResourcesNestAndAReleasedCanvasRefusesToDraw) {
  auto bitmap = NewBitmap();
  auto canvas = bitmap->GetCanvas();
  EXPECT_EQ(canvas->GetBlackBrush(), nullptr);
  canvas->CreateDrawingResources();
  canvas->CreateDrawingResources();
  // Two creations need two releases: after this first one the brushes must still be there.
  canvas->FreeDrawingResources();
  ASSERT_NE(canvas->GetBlackBrush(), nullptr);
  canvas->FillRectangle(canvas->GetBlackBrush(), TUIRectangle::Create(0, 0, 10, 10));
  canvas->FillRectangle(canvas->GetWhiteBrush(), TUIRectangle::Create(10, 0, 10, 10));
  // The half puts the line on the centre of pixel row 20, which is the row read at the end.
  canvas->DrawLine(canvas->GetBlackPen(), 0, 20.5, 100, 20.5);
  canvas->FreeDrawingResources();
  EXPECT_EQ(canvas->GetWhiteBrush(), nullptr);
  EXPECT_EQ(canvas->GetBlackPen(), nullptr);
  canvas->ReleaseGraphics();
  // A brush of its own, as the canvas has given up its brushes; the exceptions below then come
  // from the released canvas.
  auto brush = CreateUISolidBrush(TUIColor::Create(0xFF000000));
  EXPECT_THROW(canvas->FillRectangle(brush.get(), TUIRectangle::Create(0, 0, 1, 1)), EVexiloException);
  EXPECT_THROW(canvas->Scale(2, 2), EVexiloException);
  // The bitmap's own graphics lives on.
  const TDrawnPixels drawn = Drawn(*bitmap);
  EXPECT_EQ(drawn.At(5, 5), 0xFF000000u);
  // Opaque white differs from the empty background, so this shows that the white brush really
  // painted.
  EXPECT_EQ(drawn.At(15, 5), 0xFFFFFFFFu);
  EXPECT_EQ(drawn.At(50, 20), 0xFF000000u);
}

}  // namespace
}  // namespace Vexilo
