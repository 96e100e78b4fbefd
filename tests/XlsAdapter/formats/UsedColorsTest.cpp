/*
 * Checks which palette entries the XFs of a workbook use, and how RGB colours are given the free
 * ones. Each test adds fonts, fills and borders to a ColorBook and ties them together with XFs,
 * because the search starts from the XFs and follows their indexes into the other lists.
 * GetUsedPaletteColors returns a flag for each index, MarkUsedColors can also collect the colours
 * themselves in a dictionary, and RemapUsedColors reports new entries through a callback.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Core/cells/FakeColorContext.h"
#include "Core/cells/ExcelGradient.h"
#include "XlsAdapter/formats/TestBook.h"
#include "XlsAdapter/formats/UsedColorDictionary.h"

namespace Vexilo {
namespace {

// Fonts: font 0 automatic, font 1 palette index 10, font 2 an RGB colour.
struct ColorBook : testing::TestBook {
  // The order of these calls fixes the font indexes that the tests pass to AddXF.
  ColorBook() {
    Fonts.AddRecord(TFontRecord::CreateFromFontEx(FontWith(TExcelColor::Automatic()), false));
    Fonts.AddRecord(TFontRecord::CreateFromFontEx(FontWith(TExcelColor::FromIndex(10)), false));
    Fonts.AddRecord(TFontRecord::CreateFromFontEx(FontWith(TExcelColor::FromArgb(0xFF123456)), false));
  }
  static TVxlFont FontWith(const TExcelColor& color) {
    TVxlFont font = TVxlFont::InitArial();
    font.Color = color;
    return font;
  }
  // Adds a cell XF with the given indexes unchecked, so that tests can also pass ones that point
  // outside the lists.
  int32_t AddXF(int32_t font, int32_t fill, int32_t border) {
    TXFValues v;
    v.FontIndex = font;
    v.FillIndex = fill;
    v.BorderIndex = border;
    CellXFs.Add(std::make_unique<TXFRecord>(v));
    return CellXFs.Count() - 1;
  }
  int32_t AddFill(TVxlPatternStyle pattern, const TExcelColor& fg, const TExcelColor& bg) {
    TVxlFillPattern f;
    f.Pattern = pattern;
    f.FgColor = fg;
    f.BgColor = bg;
    return Fills.Add(f);
  }
  // Turns the flags into a list of the marked indexes in ascending order, which is easier to
  // compare. The default of 57 flags covers indexes 0 to 56.
  std::vector<int32_t> Used(int32_t count = 57) const {
    const std::vector<bool> used = CellXFs.GetUsedPaletteColors(count, Fonts, Fills, Borders);
    std::vector<int32_t> result;
    for (size_t i = 0; i < used.size(); ++i)
      if (used[i]) result.push_back(int32_t(i));
    return result;
  }
};

TEST(UsedColors, MarksBordersWithLinesFillAndFont) {
  ColorBook b;
  TVxlBorders borders;
  borders.InitDefault();
  borders.Left = TVxlOneBorder::Create(TVxlBorderStyle::Thin, TExcelColor::FromIndex(20));
  borders.Bottom = TVxlOneBorder::Create(TVxlBorderStyle::None, TExcelColor::FromIndex(21));  // no line: not used
  borders.Diagonal = TVxlOneBorder::Create(TVxlBorderStyle::Thin, TExcelColor::FromIndex(22));
  const int32_t border = b.Borders.Add(borders);
  const int32_t hatch = b.AddFill(TVxlPatternStyle::Gray50, TExcelColor::FromIndex(30), TExcelColor::FromIndex(31));
  b.AddXF(1, hatch, border);
  // 10 comes from the font, 20 and 22 from the left and diagonal lines, 30 and 31 from the two
  // colours of the hatch.
  EXPECT_EQ(b.Used(), (std::vector<int32_t>{10, 20, 22, 30, 31}));
}

TEST(UsedColors, FillPatternsDecideWhichColoursCount) {
  struct Case {
    TVxlPatternStyle Pattern;
    std::vector<int32_t> Expected;
  };
  // An empty fill shows neither colour, a solid one only its foreground, and a hatch both.
  for (const Case& c : {Case{TVxlPatternStyle::None, {}}, Case{TVxlPatternStyle::Solid, {30}},
                        Case{TVxlPatternStyle::Grid, {30, 31}}}) {
    // A new book for each case, so that the XFs of earlier cases add no marks. Font 0 is automatic
    // and marks nothing, which leaves only the fill to show.
    ColorBook b;
    b.AddXF(0, b.AddFill(c.Pattern, TExcelColor::FromIndex(30), TExcelColor::FromIndex(31)), 0);
    EXPECT_EQ(b.Used(), c.Expected) << int32_t(c.Pattern);
  }
  ColorBook g;
  TVxlFillPattern gradient;
  gradient.SetGradient(TExcelLinearGradient::CreateIntf(
                           {TGradientStop::Create(TExcelColor::FromIndex(40), 0),
                            TGradientStop::Create(TExcelColor::FromIndex(41), 1)},
                           90)
                           .get());
  g.AddXF(0, g.Fills.Add(gradient), 0);
  EXPECT_EQ(g.Used(), (std::vector<int32_t>{40}));  // the first stop only
}

TEST(UsedColors, IndexesOutsideTheArrayOrListsAreSkipped) {
  ColorBook b;
  b.AddXF(1, 1000, 1000);  // fill and border outside their lists
  EXPECT_EQ(b.Used(), (std::vector<int32_t>{10}));
  // The array has flags 0 to 9 here, so index 10 must be dropped and not written past the end.
  EXPECT_EQ(b.Used(10), (std::vector<int32_t>{}));  // index 10 lies outside 10 entries
  b.AddXF(99, 0, 0);  // a font beyond the list reads font 0 (automatic)
  // The 10 still comes from the first XF; the second one adds nothing.
  EXPECT_EQ(b.Used(), (std::vector<int32_t>{10}));
}

TEST(UsedColors, DictionaryCollectsColoursFlaggingPaletteOnes) {
  ColorBook b;
  TUsedColorDictionary colors;
  std::vector<bool> used(57);
  TXFValues v;  // font 2 (RGB), a solid fill of palette index 10 with an automatic background
  v.FontIndex = 2;
  v.FillIndex = b.AddFill(TVxlPatternStyle::Solid, TExcelColor::FromIndex(10), TExcelColor::Automatic());
  Testing::FakeColorContext workbook;
  // One call fills both results: the flags for palette indexes and the dictionary for actual
  // colours. The RGB font colour has no palette index, so it appears only in the dictionary.
  TXFRecord(v).MarkUsedColors(used, b.Fonts, &workbook, &colors, b.Fills, b.Borders);
  const uint32_t palette10 = workbook.GetColorPalette(10).ToArgb();
  // Just two colours: the automatic background of the solid fill is not collected.
  EXPECT_EQ(colors.GetColors(), (std::vector<uint32_t>{palette10, 0xFF123456}));
  EXPECT_TRUE(colors.IsPaletteColor(palette10));
  EXPECT_FALSE(colors.IsPaletteColor(0xFF123456));
  EXPECT_TRUE(used[10]);
}

TEST(UsedColors, RemapFillsFreeEntriesFromThreeWithTheRgbColours) {
  ColorBook b;
  // Palette index 3 is used; two RGB colours (font 2 and a fill) need entries.
  b.AddXF(2, b.AddFill(TVxlPatternStyle::Solid, TExcelColor::FromArgb(0xFFABCDEF), TExcelColor::Automatic()), 0);
  b.AddXF(0, b.AddFill(TVxlPatternStyle::Solid, TExcelColor::FromIndex(3), TExcelColor::Automatic()), 0);
  std::vector<std::pair<int32_t, uint32_t>> set;
  // The callback receives each entry to change together with its new colour; here it only records
  // them.
  b.CellXFs.RemapUsedColors(56, b.Fonts, b.Fills, b.Borders, nullptr,
                            [&](int32_t index, TUIColor color) { set.emplace_back(index, color.ToArgb()); });
  // The search for free entries starts at 3, which the second XF uses, so the fill colour of the
  // first XF gets 4 and its font colour gets 5.
  EXPECT_EQ(set, (std::vector<std::pair<int32_t, uint32_t>>{{4, 0xFFABCDEF}, {5, 0xFF123456}}));

  // Every entry from 3 in use: nothing changes.
  ColorBook full;
  // Marks entries 3 to 55 while font 2 still asks for a place. Entries 0 to 2 are not used by
  // these XFs, yet they are not handed out.
  for (int32_t i = 3; i < 56; ++i)
    full.AddXF(2, full.AddFill(TVxlPatternStyle::Solid, TExcelColor::FromIndex(i), TExcelColor::Automatic()), 0);
  // Empties the results of the first book, so that the final check sees only calls made for the
  // full one.
  set.clear();
  full.CellXFs.RemapUsedColors(56, full.Fonts, full.Fills, full.Borders, nullptr,
                               [&](int32_t index, TUIColor color) { set.emplace_back(index, color.ToArgb()); });
  EXPECT_TRUE(set.empty());
}

}  // namespace
}  // namespace Vexilo
