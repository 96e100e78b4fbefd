#include <gtest/gtest.h>

#include <string>

#include "Core/base/Utf.h"
#include "Core/formula/BuiltInNames.h"

using namespace Vexilo;

namespace {

TEST(BuiltInNames, OneCharacterCodesAndTheirTexts) {
  EXPECT_EQ(BuiltInNameToText(std::u16string(1, char16_t(6))), u"_xlnm.Print_Area");
  EXPECT_EQ(BuiltInNameToText(std::u16string(1, char16_t(13))), u"_xlnm._FilterDatabase");
  EXPECT_EQ(BuiltInNameToText(std::u16string(1, char16_t(14))), std::u16string(1, char16_t(14)));
  EXPECT_EQ(BuiltInNameToText(u"Rate"), u"Rate");
  bool builtIn = false;
  EXPECT_EQ(BuiltInNameFromText(u"_xlnm.Print_Titles", builtIn), std::u16string(1, char16_t(7)));
  EXPECT_TRUE(builtIn);
  EXPECT_EQ(BuiltInNameFromText(u"_xlnm.print_area", builtIn), u"_xlnm.print_area");  // case-sensitive
  EXPECT_FALSE(builtIn);
}

TEST(BuiltInNames, ValidRangeNames) {
  struct TCase {
    std::u16string Name;
    bool Valid;
  } cases[] = {
      {u"R", false},   {u"c", false},        {u"TRUE", false},     {u"false", false},  {u"A1", false},
      {u"XFD1048576", false},                {u"1abc", false},     {u".abc", false},   {u"a b", false},
      {u"a/b", false}, {u"a~b", false},      {u"", false},         {u"\u061Fa", false}, {u"a\u00A0b", false},
      {u"R1x", true},  {u"_abc", true},      {u"abc.def", true},   {u"\u00B5x", true},  {u"a1?", true},
      {std::u16string(254, u'a'), true},     {std::u16string(255, u'a'), false},
  };
  for (const TCase& c : cases) {
    bool builtIn = true;
    EXPECT_EQ(IsValidRangeName(c.Name, builtIn), c.Valid) << ToUtf8(c.Name);
    EXPECT_FALSE(builtIn);
  }
  bool builtIn = false;
  EXPECT_TRUE(IsValidRangeName(std::u16string(1, char16_t(6)), builtIn));
  EXPECT_TRUE(builtIn);
}

}  // namespace
