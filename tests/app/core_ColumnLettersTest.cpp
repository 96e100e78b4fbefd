/*
 * Checks the conversion between column numbers and letters both ways, up to 16384 ("XFD"); input
 * out of range or malformed gives an empty text or 0.
 */
#include <gtest/gtest.h>

#include "core/ColumnLetters.h"

using namespace Tabrovik;

TEST(ColumnLetters, NumbersToLetters) {
  const struct {
    int32_t column;
    const char16_t* letters;
  } cases[] = {{1, u"A"},     {26, u"Z"},      {27, u"AA"},      {52, u"AZ"},      {53, u"BA"},
               {702, u"ZZ"},  {703, u"AAA"},   {16384, u"XFD"},  {0, u""},         {-3, u""},
               {16385, u""}};
  for (const auto& c : cases) EXPECT_EQ(ColumnNumberToLetters(c.column), c.letters) << c.column;
}

TEST(ColumnLetters, TextToNumber) {
  // "XFE" would be 16385, one past the last column, so it gives 0; lowercase letters do too.
  const struct {
    const char16_t* text;
    int32_t column;
  } cases[] = {{u"AB", 28}, {u"12", 12},   {u"A1", 1},      {u"0", 0},    {u"ab", 0},     {u"", 0},
               {u"XFD", 16384}, {u"AAA", 703}, {u"XFE", 0}, {u"ZZZZZZZZ", 0}, {u"99999999999", 0}, {u"-1", 0}};
  for (const auto& c : cases) EXPECT_EQ(ColumnLettersToNumber(c.text), c.column);
}

TEST(ColumnLetters, RoundTripOverEveryColumn) {
  // ASSERT stops at the first failing column instead of reporting thousands.
  for (int32_t column = 1; column <= kMaxColumn; ++column)
    ASSERT_EQ(ColumnLettersToNumber(ColumnNumberToLetters(column)), column);
}
