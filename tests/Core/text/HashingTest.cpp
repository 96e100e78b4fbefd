/*
 * Pins the hash functions to known values and to the relations that hash tables need. The tests
 * build on each other: HashLittle is checked against fixed results, the string hashes against
 * HashLittle, and HashValues against CombineHashCodes fed with each value's own code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Core/text/Hashing.h"

using namespace Vexilo;

TEST(Hashing, Lookup3MatchesTheReferenceVectors) {
  const char* text = "Four score and seven years ago";
  EXPECT_EQ(HashLittle("", 0, 0), 0xdeadbeefu);
  EXPECT_EQ(HashLittle("", 0, 0xdeadbeef), 0xbd5b7ddeu);
  EXPECT_EQ(HashLittle(text, 30, 0), 0x17770551u);
  EXPECT_EQ(HashLittle(text, 30, 1), 0xcd628161u);
}

TEST(Hashing, StringHashesAreLookup3OfTheUtf16Bytes) {
  const std::u16string text = u"Sheet1";
  // An empty string has the fixed hash 0, unlike HashLittle, which gives 0xdeadbeef for no bytes.
  EXPECT_EQ(HashString(u""), 0);
  // HashLittle takes a length in bytes, two for each UTF-16 unit, so "Sheet1" is 12.
  EXPECT_EQ(uint32_t(HashString(text)), HashLittle(text.data(), text.size() * 2, 0));
  EXPECT_NE(HashString(u"Sheet1"), HashString(u"Sheet2"));
  EXPECT_EQ(HashStringIgnoreCase(u"SHEET1"), HashString(u"sheet1"));
  EXPECT_EQ(HashStringIgnoreCase(u"ÕUN"), HashString(u"õun"));
  EXPECT_EQ(HashStringIgnoreCase(u""), 0);
  const std::u16string cut(1, char16_t(0xD800));  // a lone surrogate stays as it is
  EXPECT_EQ(HashStringIgnoreCase(cut), HashString(cut));
}

TEST(Hashing, EqualDoublesHashEqually) {
  // The two zeros compare equal but differ in their sign bit, so hashing the raw bits would break
  // the rule that equal values hash equally.
  EXPECT_EQ(HashDouble(0.0), HashDouble(-0.0));
  EXPECT_EQ(HashDouble(1.5), HashDouble(1.5));
  const double values[] = {1.0, -1.0, 2.0, 0.5, 1e-310, 1e300, 3.25, std::numeric_limits<double>::infinity(), 0.0};
  for (double a : values) {
    for (double b : values) {
      if (a == b) continue;
      EXPECT_NE(HashDouble(a), HashDouble(b)) << a << " " << b;
    }
  }
}

TEST(Hashing, CombineAndValuesFollowTheirKinds) {
  EXPECT_EQ(CombineHashCodes({}), 17);
  EXPECT_EQ(CombineHashCodes({1}), 17 * 23 + 1);
  // By numbers: 17 * 23 + 1 = 392, then 392 * 47 + 2 = 18426.
  EXPECT_EQ(CombineHashCodes({1, 2}), (17 * 23 + 1) * 47 + 2);
  // The 20th code wraps round to the first prime again, with 32-bit wrap-around.
  std::initializer_list<int32_t> twenty = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  // Unsigned, because the products overflow 32 bits and only unsigned overflow is defined to wrap.
  uint32_t h = 17;
  const uint32_t primes[] = {23, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107, 109, 113, 127, 131};
  for (int i = 0; i < 20; ++i) h = h * primes[i % 19] + uint32_t(i + 1);
  EXPECT_EQ(CombineHashCodes(twenty), int32_t(h));

  struct Record {
    int32_t GetHashCode() const { return 42; }
  };
  const Record record;
  const Record* none = nullptr;
  enum class Kind : uint8_t { A = 3 };
  // Each argument gives one code: true counts as 1, a null pointer as 0, an enum as its number, a
  // character as a string of one unit, and an object as what its GetHashCode returns. The 64-bit 5
  // is hashed as its low half 5 and high half 0.
  EXPECT_EQ(HashValues({7, true, u"ab", 2.5, int64_t(5), record, none, Kind::A, u'c', std::u16string(u"ab")}),
            CombineHashCodes({7, 1, HashString(u"ab"), HashDouble(2.5), HashInt64(5, 0), 42, 0, 3,
                              HashString(u"c"), HashString(u"ab")}));
  EXPECT_EQ(HashInt64(-1), HashInt64(0xFFFFFFFFu, 0xFFFFFFFFu));
}
