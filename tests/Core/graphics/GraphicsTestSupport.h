#pragma once
// Helpers of the graphics tests: the project's own font configuration and a sheet whose sizes a
// test sets directly.

#include <gtest/gtest.h>

#include <cstdlib>

#include "Core/graphics/FreeTypeGraphicsFactory.h"
#include "Core/graphics/GraphicsFactory.h"
#include "Core/graphics/RowColSize.h"

namespace Vexilo::Testing {

// Points fontconfig at the project's configuration before the first factory loads one.
inline void UseProjectFonts() {
  static const bool done = [] {
    setenv("FONTCONFIG_FILE", VEXILO_SOURCE_DIR "/tests/Core/graphics/fonts.conf", 1);
    return true;
  }();
  (void)done;
}

// The FreeType back end over the project's fonts for a whole test program, as the program registers
// it at start: opening a package measures the default font when a sheet states no default sizes.
class TProjectFontsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    UseProjectFonts();
    RegisterFreeTypeGraphicsFactory();
  }
  void TearDown() override { FreeGraphicsFactory(); }
};

class TTestSheetSizes : public IRowColSize {
 public:
  TVxlFont DefaultFont = TVxlFont::InitArial();
  TCachedFontWidth Cached;
  bool ShowFormulaText = false;
  double ColCorrection = 1;
  double RowCorrection = 1;
  int32_t DefaultColWidth = 2340;
  int32_t DefaultRowHeight = 255;
  int32_t CacheWrites = 0;

  bool IsEmptyRow(int32_t) const override { return true; }
  int32_t GetRowHeightOrZero(int32_t, bool) const override { return DefaultRowHeight; }
  int32_t GetColWidthOrZero(int32_t, bool) const override { return DefaultColWidth; }
  void GetCachedFontWidth(TCachedFontWidth& width) const override { width = Cached; }
  void SetCachedFontWidth(const TCachedFontWidth& width) override {
    Cached = width;
    ++CacheWrites;
  }
  int32_t GetDefaultColWidth() const override { return DefaultColWidth; }
  void SetDefaultColWidth(int32_t width) override { DefaultColWidth = width; }
  int32_t GetDefaultRowHeight() const override { return DefaultRowHeight; }
  void SetDefaultRowHeight(int32_t height) override { DefaultRowHeight = height; }
  bool GetShowFormulaText() const override { return ShowFormulaText; }
  void SetShowFormulaText(bool value) override { ShowFormulaText = value; }
  void GetDefaultFont(TVxlFont& font) const override { font = DefaultFont; }
  double GetColWidthCorrection() const override { return ColCorrection; }
  void SetColWidthCorrection(double value) override { ColCorrection = value; }
  double GetRowHeightCorrection() const override { return RowCorrection; }
  void SetRowHeightCorrection(double value) override { RowCorrection = value; }
};

}  // namespace Vexilo::Testing
