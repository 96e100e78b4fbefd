#include <gtest/gtest.h>

#include "Core/collections/CaseInsensitiveHashtable.h"

using namespace Vexilo;

namespace {

TEST(CaseInsensitiveHashtable, OnlyAsciiLettersIgnoreCase) {
  TCaseInsensitiveHashtableStrInt fields;
  fields.Add(u"Region", 1);
  fields.Add(u"\u00C9t\u00E9", 2);  // "Été"
  fields.SetItem(u"REGION", 3);     // the same key: replaced
  EXPECT_EQ(fields.Count(), 2);
  EXPECT_EQ(fields.GetItem(u"region"), 3);
  int32_t value = 0;
  EXPECT_TRUE(fields.TryGetValue(u"\u00C9T\u00E9", value));  // ASCII "t" to "T" only
  EXPECT_EQ(value, 2);
  EXPECT_FALSE(fields.ContainsKey(u"\u00E9t\u00E9"));  // an accented small letter is another key
  EXPECT_FALSE(fields.ContainsKey(u"Regio"));
}

TEST(CaseInsensitiveHashtable, ComparerOrdersByCodeUnitsWithAsciiLettersFolded) {
  const TCaseInsensitiveStringComparer& c = CaseInsensitiveStringComparer();
  struct Case {
    const char16_t* A;
    const char16_t* B;
    int32_t Sign;
  };
  const Case cases[] = {
      {u"abc", u"ABC", 0},     {u"abc", u"ABD", -1}, {u"Ab", u"abc", -1},
      {u"_", u"A", -1},        // "_" (0x5F) lies between "Z" and "a": "A" folded to "a" sorts after it
      {u"\u00C0", u"\u00E0", -1},  // À and à differ
      {u"", u"", 0},
  };
  for (const Case& k : cases) {
    const int32_t r = c.Compare(k.A, k.B);
    EXPECT_EQ((r > 0) - (r < 0), k.Sign);
    EXPECT_EQ(c.Equals(k.A, k.B), k.Sign == 0);
    if (k.Sign == 0) {
      EXPECT_EQ(c.GetHashCode(k.A), c.GetHashCode(k.B));
    }
  }
}

}  // namespace
