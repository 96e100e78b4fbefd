// The workbook's 56-colour palette through the workbook object: matching a colour to an entry
// (redefining a free one when asked), the colours of the cell formats moved into free entries so
// that a .xls keeps them exactly, and the theme colour nearest to a colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "Core/colors/ExcelColor.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RunPython;
using testing::TTempFolder;

TUIColor Rgb(uint32_t rgb) { return TUIColor::FromRgb(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)); }

uint32_t EntryRgb(TXlsFile& workbook, int32_t entry) { return workbook.GetColorPalette(entry).Argb & 0xFFFFFF; }

std::vector<int32_t> MarkedEntries(const std::vector<bool>& used) {
  std::vector<int32_t> marked;
  for (size_t i = 0; i < used.size(); ++i)
    if (used[i]) marked.push_back(int32_t(i));
  return marked;
}

TEST(XlsFilePalette, MatchPaletteColorFindsOrRedefinesEntries) {
  // Default palette: entry 1 black, 2 white, 3 red, 5 blue; 0x123456 and 0xFE0101 are in none of
  // them, and red (entry 3) is the nearest to 0xFE0101.
  constexpr int32_t kNearest = -1;  // the entry GetNearestColorIndex gives
  std::vector<int32_t> all;
  for (int32_t i = 0; i <= 56; ++i) all.push_back(i);
  struct Case {
    const char* what;
    uint32_t color;
    int32_t usedSize;                 // -1: no usage array
    std::vector<int32_t> usedBefore;  // entries marked before the call
    int32_t expected;
    bool redefined;                   // the entry returned became exactly the colour
    std::vector<int32_t> markedAfter;
  } cases[] = {
      {"black: the first exact entry", 0x000000, -1, {}, 1, false, {}},
      {"without an array the nearest entry stays", 0x123456, -1, {}, kNearest, false, {}},
      {"only 1 and 2 used: the nearest free entry, red, becomes the colour", 0xFE0101, 57, {1, 2}, 3, true,
       {0, 1, 2, 3}},
      {"all free: the nearest entry becomes the colour", 0x123456, 57, {}, kNearest, true, {0, 1, 2, kNearest}},
      {"an exact match is only marked", 0x0000FF, 57, {}, 5, false, {5}},
      {"every entry used: the nearest, nothing redefined", 0x123456, 57, all, kNearest, false, all},
      // A short array: only its own positions are marked; entries past it are never free.
      {"an array of 2: the nearest, marks inside only", 0xFE0101, 2, {}, 3, false, {0, 1}},
      {"an array of 5 with entry 3 used: entry 4 is the only free one", 0xFE0101, 5, {3}, 4, true, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TXlsFile workbook;
    workbook.NewFile(1, 0);
    const int32_t nearest = workbook.GetNearestColorIndex(Rgb(c.color));
    const int32_t expected = c.expected == kNearest ? nearest : c.expected;
    const uint32_t before = EntryRgb(workbook, expected);
    std::vector<bool> used(size_t(std::max(c.usedSize, 0)), false);
    for (int32_t entry : c.usedBefore) used[size_t(entry)] = true;
    EXPECT_EQ(workbook.MatchPaletteColor(Rgb(c.color), c.usedSize < 0 ? nullptr : &used), expected);
    EXPECT_EQ(EntryRgb(workbook, expected), c.redefined ? c.color : before);
    EXPECT_EQ(workbook.GetPaletteVersion() != 0, c.redefined) << "only a redefinition gives the workbook a palette";
    std::vector<int32_t> marked;
    for (int32_t entry : c.markedAfter) marked.push_back(entry == kNearest ? nearest : entry);
    std::sort(marked.begin(), marked.end());
    marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
    EXPECT_EQ(MarkedEntries(used), marked);
    EXPECT_EQ(used.size(), size_t(std::max(c.usedSize, 0)));
  }
}

TEST(XlsFilePalette, RedefinedEntriesAreSavedInTheXlsPalette) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  std::vector<bool> used(57, false);
  ASSERT_EQ(workbook.MatchPaletteColor(Rgb(0xFE0101), &used), 3);
  const int32_t entry = workbook.MatchPaletteColor(Rgb(0x123456), &used);
  ASSERT_GT(entry, 3);
  TTempFolder folder;
  const std::string file = folder.File("palette.xls");
  workbook.SaveFile(FromUtf8(file), TFileFormats::Automatic);
  // xlrd numbers the palette from 8: entry n is colour index n + 7.
  EXPECT_EQ(RunPython(file, "book = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                            "for i in (8, 9, 10, 12, " + std::to_string(entry + 7) +
                                "): print('%02X%02X%02X' % book.colour_map[i])"),
            "000000\nFFFFFF\nFE0101\n0000FF\n123456\n");
}

TEST(XlsFilePalette, PaletteContainsColorResolvesTheColourFirst) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  struct Case {
    TExcelColor color;
    bool expected;
  } cases[] = {
      {TExcelColor::FromArgb(0xFFFF0000), true},
      {TExcelColor::FromArgb(0xFF123456), false},
      {TExcelColor::FromIndex(17), true},  // an entry is always in the palette
      {TExcelColor::FromTheme(1), true},   // text 1: black
      {TExcelColor::FromTheme(4), false},  // accent 1: 4F81BD
  };
  for (const Case& c : cases) EXPECT_EQ(workbook.PaletteContainsColor(c.color), c.expected) << c.color.GetHashCode();
  workbook.SetColorPalette(20, Rgb(0x4F81BD));
  EXPECT_TRUE(workbook.PaletteContainsColor(TExcelColor::FromTheme(4)));
}

TEST(XlsFilePalette, OptimizeColorPaletteKeepsFormatColoursExactInXls) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  auto formatted = [&](int32_t row, uint32_t font, const TExcelColor& fill) {
    TVxlFormat format = workbook.GetFormat(0);
    format.Font.Color = TExcelColor::FromArgb(0xFF000000 | font);
    format.FillPattern.Pattern = TVxlPatternStyle::Solid;
    format.FillPattern.FgColor = fill;
    workbook.SetCellValue(row, 1, TCellValue::CreateString(u"x"), workbook.AddFormat(format));
  };
  // Entry 3 (red) is used by a fill and must keep its colour; the two RGB colours go to 4 and 5
  // (or later free entries), never to 1 or 2.
  formatted(1, 0x123456, TExcelColor::FromIndex(3));
  formatted(2, 0xFEDCBA, TExcelColor::FromArgb(0xFF0A0B0C));
  const std::string script =
      "book = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
      "sheet = book.sheet_by_index(0)\n"
      "for row in (0, 1):\n"
      "  xf = book.xf_list[sheet.cell_xf_index(row, 0)]\n"
      "  font = book.colour_map[book.font_list[xf.font_index].colour_index]\n"
      "  fill = book.colour_map[xf.background.pattern_colour_index]\n"
      "  print('%02X%02X%02X %02X%02X%02X' % (font + fill))\n"
      "print('%02X%02X%02X %02X%02X%02X' % (book.colour_map[8] + book.colour_map[9]))";
  TTempFolder folder;
  const std::string before = folder.File("before.xls");
  workbook.SaveFile(FromUtf8(before), TFileFormats::Automatic);
  EXPECT_NE(RunPython(before, script), "123456 FF0000\nFEDCBA 0A0B0C\n000000 FFFFFF\n")
      << "without its own entries a colour is saved as the nearest one";

  workbook.OptimizeColorPalette();
  EXPECT_EQ(EntryRgb(workbook, 3), 0xFF0000u);
  EXPECT_TRUE(workbook.PaletteContainsColor(TExcelColor::FromArgb(0xFF123456)));
  EXPECT_TRUE(workbook.PaletteContainsColor(TExcelColor::FromArgb(0xFFFEDCBA)));
  EXPECT_TRUE(workbook.PaletteContainsColor(TExcelColor::FromArgb(0xFF0A0B0C)));
  const std::string after = folder.File("after.xls");
  workbook.SaveFile(FromUtf8(after), TFileFormats::Automatic);
  EXPECT_EQ(RunPython(after, script), "123456 FF0000\nFEDCBA 0A0B0C\n000000 FFFFFF\n");
}

TEST(XlsFilePalette, NearestThemeColorMatchesHueAndSaturationThenTint) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  struct Case {
    uint32_t color;
    TThemeColor theme;
    double tint;
  } cases[] = {
      {0xFFFFFF, 0, 0},       // background 1 itself
      {0x000000, 1, 0},       // text 1: as grey as background 1 but without a tint
      {0x808080, 0, -0.498},  // both greys fit; background 1 needs the smaller tint
      {0x4F81BD, 4, 0},       // accent 1 itself ends the search
      {0x9BBB59, 6, 0},       // accent 3
      {0xF79646, 9, 0},       // accent 6
      {0x0000FF, 10, 0},      // the hyperlink colour
  };
  for (const Case& c : cases) {
    double tint = 99;
    EXPECT_EQ(workbook.GetNearestThemeColor(Rgb(c.color), tint), c.theme) << std::hex << c.color;
    EXPECT_NEAR(tint, c.tint, 0.001) << std::hex << c.color;
  }
  // A theme colour lightened or darkened comes back as itself with (about) its tint, and resolves
  // to (about) the colour asked for.
  for (TThemeColor theme : {4, 5, 6, 7, 8, 9}) {
    for (double wanted : {-0.5, -0.25, 0.4, 0.8}) {
      const TUIColor color = TExcelColor::FromThemeTint(theme, wanted).ToUIColor(&workbook);
      double tint = 0;
      EXPECT_EQ(workbook.GetNearestThemeColor(color, tint), theme) << theme << " " << wanted;
      EXPECT_NEAR(tint, wanted, 0.02) << theme << " " << wanted;
    }
  }
  TXlsFile closed;
  double tint = 0;
  EXPECT_EQ(EngineErrorOf([&] { closed.GetNearestThemeColor(Rgb(0x123456), tint); }), "Vxl 2");
}

}  // namespace
}  // namespace Vexilo
