/*
 * Checks how TRKRecord packs a double into 32 bits and unpacks it again. Fixed pairs test
 * TryEncode and RKToDouble each on its own, and IsRKNumber has to turn down values with no exact
 * form. A seeded random run then chains encoding and decoding and compares the bits.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "XlsAdapter/records/RKRecord.h"

namespace Vexilo {
namespace {

TEST(RKRecord, EncodesTheDocumentedExamples) {
  struct Case {
    double x;
    uint32_t rk;
  };
  // 1048577 needs more mantissa bits than the float form keeps, so it becomes an integer: 1048577
  // * 4 + 2 = 0x00400006. 536870912 is one past the signed 30-bit integers and takes the float
  // form again.
  const Case cases[] = {
      {0.0, 0x00000000},        {-0.0, 0x00000000},        {1.0, 0x3FF00000},     {3, 0x40080000},
      {-1, 0xBFF00000},         {0.01, 0x3FF00001},        {12.34, 0x40934801}, {1048577, 0x00400006},
      {536870911, 0x7FFFFFFE},  {536870912, 0x41C00000},
  };
  for (const Case& c : cases) {
    uint32_t rk = 0xDEADBEEF;
    ASSERT_TRUE(TRKRecord::TryEncode(c.x, rk)) << c.x;
    EXPECT_EQ(rk, c.rk) << c.x;
  }
}

TEST(RKRecord, RefusesWhatItCannotHoldExactly) {
  const double inf = std::numeric_limits<double>::infinity();
  // 0.29 is refused despite its two decimals: in doubles, 0.29 * 100 is 28.999999999999996.
  for (double x : {0.123, 0.07, 1.0 / 3, 1e301, -1e301, inf, -inf, std::nan(""), 1.1, 0.29})
    EXPECT_FALSE(TRKRecord::IsRKNumber(x)) << x;
}

TEST(RKRecord, DecodesBothForms) {
  // Bit 1 marks an integer in the upper 30 bits, bit 0 a division by 100: 0x0E is 3, 0x07 is 1 /
  // 100.
  EXPECT_EQ(TRKRecord::RKToDouble(0x0000000E), 3);
  EXPECT_EQ(TRKRecord::RKToDouble(0x00000007), 0.01);
  EXPECT_EQ(TRKRecord::RKToDouble(0x3FF00001), 0.01);
  EXPECT_EQ(TRKRecord::RKToDouble(0x80000002), -536870912);
}

// Whatever is encoded decodes to the same bits; and cents, the commonest case, mostly encode.
TEST(RKRecord, RoundTripIsExactOverManyValues) {
  std::mt19937_64 random(42);
  int encodedCents = 0;
  for (int i = 0; i < 200000; ++i) {
    double x;
    switch (i % 4) {
      case 0: x = double(int64_t(random() % 2000000) - 1000000) / 100; break;
      case 1: x = std::bit_cast<double>(random()); break;
      case 2: x = double(int64_t(random() % 4000000000) - 2000000000); break;
      default: x = double(random() % 100000) / 1000; break;
    }
    uint32_t rk;
    if (TRKRecord::TryEncode(x, rk)) {
      const double back = TRKRecord::RKToDouble(rk);
      // Negative zero is the one exception to equal bits, since it encodes as plain 0.
      ASSERT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(x == 0 ? 0.0 : x)) << x;
      if (i % 4 == 0) ++encodedCents;
    }
  }
  EXPECT_GT(encodedCents, 50000 * 8 / 10);
}

}  // namespace
}  // namespace Vexilo
