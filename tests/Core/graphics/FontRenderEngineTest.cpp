// The render engine autofit measures with: how it breaks texts into lines and reads rotations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/graphics/FontRenderEngine.h"
#include "Core/graphics/FreeTypeGraphicsFactory.h"
#include "Core/graphics/RowColScaling.h"
#include "GraphicsTestSupport.h"

namespace Vexilo {
namespace {

// Lines, sizes and rotations from the render engine are checked here, with widths and heights
// compared to what the same FreeType font measures, not to fixed numbers. The font configuration
// is set before the factory is registered, and the font is created last because it needs both.
// Each test gets a fresh factory and font. The render engine's registration is separate global
// state, which only the last test touches.
class FontRenderEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Testing::UseProjectFonts();
    RegisterFreeTypeGraphicsFactory();
    font = CreateMeasuringFont(u"Calibri", TUIFontStyle::Regular, 11);
  }
  void TearDown() override { FreeGraphicsFactory(); }
  // Measured at 72 units to the inch, so one unit is one point, the same unit as the room given to
  // SplitText.
  double Points(std::u16string_view text) const { return font->MeasureString(text, 72); }

  TFontRenderEngine engine;
  std::unique_ptr<TUIFont> font;
};

// Each case: the text, the room in points (as the width of a sample text) and the lines expected.
TEST_F(FontRenderEngineTest, TextsBreakAtLineFeedsAndAfterTheLastWordThatFits) {
  struct TCase {
    std::u16string text;
    std::u16string room;  // a text as wide as the room
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"one line", u"", {u"one line"}},
      {u"two\nlines", u"", {u"two", u"lines"}},
      {u"crlf\r\nis one\rbreak", u"", {u"crlf", u"is one", u"break"}},
      {u"empty\n\nline", u"", {u"empty", u"", u"line"}},
      {u"alpha beta gamma delta", u"alpha beta gam", {u"alpha beta", u"gamma delta"}},
      {u"alpha   beta", u"alpha  ", {u"alpha", u"beta"}},  // the spaces at a break take no room
      {u"abcdefghij", u"abcde", {u"abcde", u"fghij"}},     // a word wider than the room breaks anywhere
      {u"x", u"", {u"x"}},
  };
  for (const TCase& c : cases) {
    // An empty sample means practically unlimited room, not zero width, so only the line feeds in
    // the text can break it.
    const double room = c.room.empty() ? 1000000 : Points(c.room);
    TRenderLineList lines;
    TRenderTextSize size;
    engine.SplitText(TRichString(c.text), false, size, lines, room, *font, 1);
    // Stops the test on a mismatch, because the loop below indexes the expected lines by the
    // engine's own count.
    ASSERT_EQ(lines.Count(), int32_t(c.lines.size())) << ToUtf8(c.text);
    double widest = 0;
    for (int32_t i = 0; i < lines.Count(); ++i) {
      // Lines are told apart by width alone. A space left at the end of "alpha beta" would make
      // that line wider and fail here.
      EXPECT_DOUBLE_EQ(lines.LineWidth(i), Points(c.lines[size_t(i)])) << ToUtf8(c.text) << " line " << i;
      EXPECT_DOUBLE_EQ(lines.LineHeight(i), font->GetHeight(72));
      widest = std::max(widest, lines.LineWidth(i));
    }
    EXPECT_DOUBLE_EQ(size.Width, widest);
    // Empty lines count at full height: "empty", "" and "line" make three font heights.
    EXPECT_DOUBLE_EQ(size.Height, font->GetHeight(72) * lines.Count());
  }
}

TEST_F(FontRenderEngineTest, StackedTextsTakeALinePerCharacter) {
  TRenderLineList lines;
  TRenderTextSize size;
  // Five UTF-16 units go in: W, i, the line feed and the two halves of U+1D400.
  engine.SplitText(TRichString(u"Wi\n\U0001D400"), true, size, lines, 1000000, *font, 1);
  ASSERT_EQ(lines.Count(), 3) << "the line feed takes no line; the surrogate pair is one character";
  EXPECT_DOUBLE_EQ(lines.LineWidth(0), Points(u"W"));
  EXPECT_DOUBLE_EQ(lines.LineWidth(1), Points(u"i"));
  EXPECT_DOUBLE_EQ(size.Width, Points(u"W"));
  EXPECT_THROW(lines.LineWidth(3), ERangeError);
}

// Bytes up to 90 are the angle itself, and from 91 to 180 the angle is 90 minus the byte, so 135
// gives -45. 255 means stacked with no angle, and 200, outside these ranges, reads as unrotated.
TEST_F(FontRenderEngineTest, RotationBytesGiveAnglesAndStacking) {
  struct TCase {
    uint8_t rotation;
    double angle;
    bool vertical;
  } cases[] = {{0, 0, false}, {45, 45, false}, {90, 90, false}, {91, -1, false},
               {135, -45, false}, {180, -90, false}, {255, 0, true}, {200, 0, false}};
  for (const TCase& c : cases) {
    // Starts as the opposite of the expected flag, so a call that leaves it unwritten fails in
    // every case.
    bool vertical = !c.vertical;
    EXPECT_EQ(engine.GetTextAngle(c.rotation, vertical), c.angle) << int(c.rotation);
    EXPECT_EQ(vertical, c.vertical) << int(c.rotation);
  }
}

TEST_F(FontRenderEngineTest, WithoutARegisteredEngineAutofitCannotMeasure) {
  FreeRenderGraphicsFactory();
  EXPECT_FALSE(HasRenderGraphicsFactory());
  try {
    GetRenderGraphicsFactory();
    ADD_FAILURE() << "no engine is registered";
  } catch (const EPlatformError& e) {
    EXPECT_EQ(ToUtf8(e.Message()),
              "Vexilo render engine has not been initialized for the current platform. Make sure you add \"uses "
              "Vexilo.Render\" to your uses list");
  }
  RegisterFontRenderEngine();
  EXPECT_TRUE(HasRenderGraphicsFactory());
  // TearDown frees only the graphics factory, so the engine registered above is removed here.
  FreeRenderGraphicsFactory();
}

}  // namespace
}  // namespace Vexilo
