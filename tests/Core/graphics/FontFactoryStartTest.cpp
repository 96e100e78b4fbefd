// The FreeType factory reads the font configuration when the first font is asked for, not when it is
// registered, and reads it once however many threads ask at the same time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Core/base/VexiloException.h"
#include "Core/graphics/FreeTypeGraphicsFactory.h"
#include "GraphicsTestSupport.h"

namespace Vexilo {
namespace {

const std::string kProjectFonts = VEXILO_SOURCE_DIR "/tests/Core/graphics/fonts.conf";

// A valid configuration that names no font folder: no family can be found under it.
std::string NoFontsConfiguration() {
  const std::string path = ::testing::TempDir() + "no_fonts_" + std::to_string(getpid()) + ".conf";
  std::ofstream(path) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  return path;
}

class FontFactoryStartTest : public ::testing::Test {
 protected:
  void SetUp() override { Testing::UseProjectFonts(); }
  void TearDown() override {
    setenv("FONTCONFIG_FILE", kProjectFonts.c_str(), 1);
    FreeGraphicsFactory();
  }
};

// The configuration in force when the first font is made is the one read: a program may register the
// back end at start and choose its fonts later, and one whose configuration has no fonts learns it
// from the font it asks for (error 140), not from its start-up.
TEST_F(FontFactoryStartTest, TheConfigurationIsReadByTheFirstFont) {
  const std::string noFonts = NoFontsConfiguration();
  const struct {
    const char* AtRegistration;
    const char* AtFirstFont;
    bool Found;
  } cases[] = {
      {noFonts.c_str(), kProjectFonts.c_str(), true},
      {kProjectFonts.c_str(), noFonts.c_str(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.AtFirstFont);
    setenv("FONTCONFIG_FILE", c.AtRegistration, 1);
    ASSERT_NO_THROW(RegisterFreeTypeGraphicsFactory());
    setenv("FONTCONFIG_FILE", c.AtFirstFont, 1);
    if (c.Found) {
      EXPECT_EQ(CreateUIFont(u"Calibri", TUIFontStyle::Regular, 11)->GetName(), u"Calibri");
    } else {
      EXPECT_THROW(CreateUIFont(u"Calibri", TUIFontStyle::Regular, 11), EVexiloException);
    }
  }
  std::remove(noFonts.c_str());
}

// Threads that ask a fresh factory for fonts at the same time share one configuration and get the
// same measures as one thread alone (Calibri 11: "0" is 1038/2048 em of 14.67 pixels).
TEST_F(FontFactoryStartTest, ThreadsAskingAtOnceShareOneConfiguration) {
  for (int round = 0; round < 3; ++round) {
    RegisterFreeTypeGraphicsFactory();
    std::vector<double> widths(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < widths.size(); ++i) {
      threads.emplace_back(
          [&widths, i] { widths[i] = CreateUIFont(u"Calibri", TUIFontStyle::Regular, 11)->MeasureString(u"0", 96); });
    }
    for (auto& t : threads) t.join();
    for (double width : widths) EXPECT_NEAR(width, 7.43, 0.01);
  }
}

}  // namespace
}  // namespace Vexilo
