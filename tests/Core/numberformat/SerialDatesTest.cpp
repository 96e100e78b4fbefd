/*
 * Checks the conversion between spreadsheet serials and calendar values in both directions and in
 * the 1900 and 1904 date systems. The tables pin down the one-day shift early in the 1900 system
 * and the fixed offset of 1462 in the 1904 system. The throwing, trying and validating forms are
 * run on the same serials, so they have to agree on what is a date.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Core/base/VexiloException.h"
#include "Core/numberformat/SerialDates.h"

using namespace Vexilo;

TEST(SerialDates, SerialsOfBothDateSystemsBecomeCalendarDates) {
  struct Case {
    bool Dates1904;
    double Serial;
    double Expected;
  };
  // Calendar values: 1 is 31 December 1899, 61 is 1 March 1900, 1462 is 1 January 1904.
  const Case cases[] = {
      {false, 0, 1},        {false, 1, 2},        {false, 59, 60},    {false, 60, 60},
      {false, 61, 61},      {false, 59.5, 60.5},  {false, -1, 0},     {true, 0, 1462},
      {true, -1, 1461},     {true, 1.25, 1463.25}, {false, 2958465, 2958465},
  };
  for (const Case& c : cases) {
    // No case expects -1, so a call that leaves the result unset fails the comparison.
    double result = -1;
    EXPECT_TRUE(TrySerialToDateTime(c.Dates1904, c.Serial, result)) << c.Serial;
    EXPECT_EQ(result, c.Expected) << c.Serial;
    EXPECT_EQ(SerialToDateTime(c.Dates1904, c.Serial), c.Expected);
    EXPECT_TRUE(IsValidSerialDate(c.Dates1904, c.Serial));
  }
}

TEST(SerialDates, ValuesOutsideTheCalendarAreRejected) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double serial : {2958466.0, 1e300, -657436.0, -1e300, nan}) {
    // The 7 shows that a rejected serial also resets the result to 0. The first serial, 2958466,
    // is one day past the last accepted one.
    double result = 7;
    EXPECT_FALSE(TrySerialToDateTime(false, serial, result)) << serial;
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(IsValidSerialDate(false, serial));
    try {
      SerialToDateTime(false, serial);
      ADD_FAILURE() << "no error for " << serial;
    } catch (const EVexiloCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), 5);
      EXPECT_NE(std::string(e.what()).find("\"Date\""), std::string::npos) << e.what();
    }
  }
  // The 1904 system reaches 1462 days less far into the future.
  EXPECT_FALSE(IsValidSerialDate(true, 2958465 - 1000));
  EXPECT_TRUE(IsValidSerialDate(true, -657000));
}

TEST(SerialDates, CalendarDatesBecomeSerials) {
  struct Case {
    bool Dates1904;
    double DateTime;
    double Expected;
  };
  // In the 1900 system 60 becomes 59 and 61 stays 61, so no whole day here yields serial 60,
  // although serial 60 reads back as calendar value 60. The value 0.5 is not shifted.
  const Case cases[] = {
      {false, 1, 0}, {false, 2.5, 1.5}, {false, 59, 58}, {false, 60, 59}, {false, 60.5, 59.5}, {false, 61, 61}, {false, 44190, 44190},
      {false, 0.5, 0.5}, {true, 1462, 0}, {true, 1461, -1}, {true, 44190, 42728},
  };
  for (const Case& c : cases) {
    double serial = -99;
    EXPECT_TRUE(TryDateTimeToSerial(c.Dates1904, c.DateTime, serial)) << c.DateTime;
    EXPECT_EQ(serial, c.Expected) << c.DateTime;
  }
  double serial;
  EXPECT_FALSE(TryDateTimeToSerial(false, 2958466, serial));
  EXPECT_FALSE(TryDateTimeToSerial(true, std::numeric_limits<double>::infinity(), serial));
  // 1 January 101 has a serial in the 1900 system but none in the 1904 system.
  EXPECT_TRUE(TryDateTimeToSerial(false, -657069, serial));
  // Taking off 1462 gives -658531, which is below the range of serials.
  EXPECT_FALSE(TryDateTimeToSerial(true, -657069, serial));
}
