#include <gtest/gtest.h>

#include "Core/base/VexiloException.h"
#include "XlsAdapter/formats/BuiltInStyles.h"

namespace Vexilo {
namespace {

TEST(BuiltInStyles, NamesAndNumbers) {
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
  const Case cases[] = {
      {u"  good ", 26, 0},  {u"rowlevel_3", 1, 2}, {u"COLLEVEL_9", 2, 8}, {u"RowLevel_10", -1, 0},
      {u"RowLevel_0", -1, 0}, {u"", 0, 0},          {u"Normal", 0, 0},     {u"60% - accent6", 52, 0},
      {u"INTERNAL__60", -1, 0}, {u"My style", -1, 0},
  };
  for (const Case& c : cases) {
    int32_t level = -5;
    EXPECT_EQ(FindBuiltInStyle(c.name, level), c.id) << std::string(c.name.begin(), c.name.end());
    EXPECT_EQ(level, c.level);
  }
}

TEST(BuiltInStyles, StyleNameLimits) {
  EXPECT_EQ(CheckStyleName(u"", false), u"");
  EXPECT_EQ(CheckStyleName(std::u16string(256, u'a'), false), u"");
  EXPECT_EQ(CheckStyleName(std::u16string(255, u'a'), true).size(), 255u);
  const auto codeOf = [](std::u16string name) {
    try {
      CheckStyleName(name, true);
    } catch (const EVexiloCoreException& e) {
      return int32_t(e.ErrorCode());
    }
    return -1;
  };
  EXPECT_EQ(codeOf(u""), 141);
  EXPECT_EQ(codeOf(std::u16string(256, u'a')), 142);
}

}  // namespace
}  // namespace Vexilo
