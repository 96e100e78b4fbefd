#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "Core/text/FloatText.h"

using namespace Vexilo;

namespace {

// The short decimal of v as "digits e firstPower", or "none".
std::string ShortDecimalOf(double v) {
  char digits[24] = {};
  int firstPower = 0;
  const int count = ShortDecimalDigits(v, digits, firstPower);
  if (count == 0) return "none";
  return std::string(digits, size_t(count)) + " e" + std::to_string(firstPower);
}

}  // namespace

TEST(FloatText, ShortDecimalDigitsOfCellValues) {
  struct Case {
    double Value;
    const char* Expected;
  };
  const Case cases[] = {
      {1.25, "125 e0"},
      {62499.75, "6249975 e4"},
      {5000, "5 e3"},
      {0.5, "5 e-1"},
      {0.0009765625, "9765625 e-4"},  // 2^-10: ten decimals
      {9.5367431640625e-07, "95367431640625 e-7"},  // 2^-20
      {999999999999999, "999999999999999 e14"},
      {0.1, "1 e-1"},
      {0.123, "123 e-1"},
      {12.3, "123 e1"},
      {3e-20, "3 e-20"},
      {123456.789, "123456789 e5"},
      // No decimal below 10^15 units of its last place: none.
      {1.1099999999999999, "none"},  // 0.37 * 3
      {0.30000000000000004, "none"},  // 0.1 + 0.2
      {1e15, "none"},
      {1.1920928955078125e-07, "none"},  // 2^-23: 23 decimals
      {4503599627370497.0, "none"},
      {1.0 / 3, "none"},
      // Only positive numbers have one.
      {0, "none"},
      {-1.25, "none"},
      {-0.123, "none"},
      {std::numeric_limits<double>::denorm_min(), "none"},
      {std::numeric_limits<double>::infinity(), "none"},
      {std::numeric_limits<double>::quiet_NaN(), "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortDecimalOf(c.Value), c.Expected) << c.Value;
}

// A binary fraction of fewer than 10^15 units of its last decimal place is a short decimal, as
// every whole number below 10^15 is; whatever digits come back have no trailing zero, no more than
// fifteen digits, and read back as the number.
TEST(FloatText, ShortDecimalDigitsOfBinaryFractionsReadBack) {
  for (int bits = 0; bits <= 24; ++bits) {
    for (const double units : {1.0, 3.0, 5.0, 7.0, 1023.0, 65535.0, 1234567.0, 98765432101.0, 999999999999999.0}) {
      const double v = std::ldexp(units, -bits);
      char digits[24] = {};
      int firstPower = 0;
      const int count = ShortDecimalDigits(v, digits, firstPower);
      if (bits <= 22 && units * std::pow(5.0, bits) < 1e15) {
        EXPECT_GT(count, 0) << v;
      }
      if (count == 0) continue;
      EXPECT_LE(count, 15) << v;
      EXPECT_NE(digits[count - 1], '0') << v;
      const std::string text = std::string(digits, size_t(count)) + "e" + std::to_string(firstPower - count + 1);
      EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
    }
  }
}

TEST(FloatText, ShortDecimalWithDecimalsGivesTheUnitsOfTheLastDecimal) {
  struct Case {
    double Value;
    int Decimals;
    int64_t Expected;  // -1: not a decimal of that many decimals below 10^15 units
  };
  const Case cases[] = {
      {1500, 2, 150000},
      {0.25, 2, 25},
      {0.25, 4, 2500},
      {0.125, 2, -1},  // three decimals
      {0.37, 2, 37},
      {0.37, 1, -1},
      {1.1099999999999999, 2, -1},  // 0.37 * 3
      {999999999999.75, 2, 99999999999975},
      {999999999999.75, 4, -1},  // 10^15 units or more
      {999999999999999, 0, 999999999999999},
      {1e15, 0, -1},
      {3, 22, -1},
      {0.5, 22, -1},
      {5e-23, 22, -1},
      {0, 2, 0},
      {-1.5, 1, -1},
      {1.5, -1, -1},
      {1.5, 23, -1},
      {std::numeric_limits<double>::infinity(), 2, -1},
      {std::numeric_limits<double>::quiet_NaN(), 2, -1},
  };
  for (const Case& c : cases) {
    uint64_t whole = 0;
    const bool found = ShortDecimalWithDecimals(c.Value, c.Decimals, whole);
    EXPECT_EQ(found ? int64_t(whole) : -1, c.Expected) << c.Value << " with " << c.Decimals;
  }
}
