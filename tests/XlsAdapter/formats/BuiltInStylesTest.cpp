/*
 * Checks the built-in cell styles in three steps: ids to names and back, limits on style names,
 * and the format behind an id. Outline styles need an id and a level, so the level is passed in
 * one direction and returned through a reference in the other. The tests share no state and can
 * run in any order.
 */
#include <gtest/gtest.h>

#include "Core/base/VexiloException.h"
#include "Core/cells/VxlFormat.h"
#include "XlsAdapter/formats/BuiltInStyles.h"

namespace Vexilo {
namespace {

TEST(BuiltInStyles, NamesAndNumbers) {
  // Levels count from 0 but names count from 1, so level 6 reads ColLevel_7.
  EXPECT_EQ(GetBuiltInStyleName(1, 0), u"RowLevel_1");
  EXPECT_EQ(GetBuiltInStyleName(2, 6), u"ColLevel_7");
  EXPECT_EQ(GetBuiltInStyleName(60, 0), u"INTERNAL__60");
  EXPECT_EQ(GetBuiltInStyleName(53, 0), u"Explanatory Text");
  EXPECT_EQ(BuiltInStyleCategory(16), 3);
  EXPECT_EQ(BuiltInStyleCategory(54), 0);

  struct Case {
    std::u16string name;
    int32_t id, level;
  };
  // Lookup ignores case and outer spaces. The level suffix must be a single digit from 1: 9 gives
  // level 8, while 0 and 10 give id -1. An empty name is found as id 0, like Normal.
  const Case cases[] = {
      {u"  good ", 26, 0},  {u"rowlevel_3", 1, 2}, {u"COLLEVEL_9", 2, 8}, {u"RowLevel_10", -1, 0},
      {u"RowLevel_0", -1, 0}, {u"", 0, 0},          {u"Normal", 0, 0},     {u"60% - accent6", 52, 0},
      {u"INTERNAL__60", -1, 0}, {u"My style", -1, 0},
  };
  for (const Case& c : cases) {
    // No case expects -5, so a lookup that leaves the level unset fails, even for an unknown name.
    int32_t level = -5;
    EXPECT_EQ(FindBuiltInStyle(c.name, level), c.id) << std::string(c.name.begin(), c.name.end());
    EXPECT_EQ(level, c.level);
  }
}

TEST(BuiltInStyles, StyleNameLimits) {
  EXPECT_EQ(CheckStyleName(u"", false), u"");
  // With false, a name over 255 characters comes back empty; with true it throws code 142.
  EXPECT_EQ(CheckStyleName(std::u16string(256, u'a'), false), u"");
  EXPECT_EQ(CheckStyleName(std::u16string(255, u'a'), true).size(), 255u);
  const auto codeOf = [](std::u16string name) {
    try {
      CheckStyleName(name, true);
    } catch (const EVexiloCoreException& e) {
      return int32_t(e.ErrorCode());
    }
    // Reached only when nothing was thrown, and -1 matches neither expected code.
    return -1;
  };
  EXPECT_EQ(codeOf(u""), 141);
  EXPECT_EQ(codeOf(std::u16string(256, u'a')), 142);
}

TEST(BuiltInStyles, Formats) {
  const TVxlFormat normal = GetBuiltInStyleFormat(0);
  EXPECT_TRUE(normal.IsStyle);
  EXPECT_EQ(normal.Font.Name, u"Calibri");
  EXPECT_TRUE(GetBuiltInStyleFormat(-1).Font.HasNoName());
  // The accounting formats escape their parentheses once: no visible backslashes.
  for (int32_t id : {3, 4, 6, 7}) {
    const std::u16string code = GetBuiltInStyleFormat(id).Format;
    EXPECT_EQ(code.find(u"\\\\"), std::u16string::npos);
    EXPECT_NE(code.find(u"\\("), std::u16string::npos);
    // Id 4 has both the currency sign and decimals, id 6 has neither.
    EXPECT_EQ(code.find(u"$") != std::u16string::npos, id == 4 || id == 7);
    EXPECT_EQ(code.find(u".00") != std::u16string::npos, id == 3 || id == 4);
  }
  EXPECT_EQ(GetBuiltInStyleFormat(5).Format, u"");
  const TVxlFormat heading = GetBuiltInStyleFormat(16);
  // Size20 is in twentieths of a point, so 300 is 15 points.
  EXPECT_EQ(heading.Font.Size20, 300);
  EXPECT_EQ(heading.Borders.Bottom.Style, TVxlBorderStyle::Thick);
  EXPECT_EQ(heading.Borders.Bottom.Color, TExcelColor::FromTheme(4));
  const TVxlFormat good = GetBuiltInStyleFormat(26);
  EXPECT_EQ(good.FillPattern.Pattern, TVxlPatternStyle::Solid);
  EXPECT_EQ(good.FillPattern.FgColor, TExcelColor::FromArgb(0xFFC6EFCE));
  EXPECT_EQ(GetBuiltInStyleFormat(37).FillPattern.FgColor, TExcelColor::FromTheme(6));  // Accent3
  EXPECT_EQ(GetBuiltInStyleFormat(52).FillPattern.FgColor, TExcelColor::FromThemeTint(9, 0.399975585192419));
  EXPECT_EQ(GetBuiltInStyleFormat(52).Font.Color, TExcelColor::FromTheme(0));
  EXPECT_FALSE(GetBuiltInStyleFormat(8).Locked);
  EXPECT_EQ(GetBuiltInStyleFormat(10).Borders.Right.Style, TVxlBorderStyle::Thin);
}

}  // namespace
}  // namespace Vexilo
