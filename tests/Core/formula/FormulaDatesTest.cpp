/*
 * Checks how date-times, counted in days with the time as the fraction, turn into the serials of
 * the 1900 and 1904 systems and back, first on plain doubles and then on formula and cell values.
 * Further tests pin the text forms of values and what makes two formula records equal. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Core/cells/CellValue.h"
#include "Core/errors/CoreErrors.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/Formula.h"
#include "Core/formula/FormulaDates.h"
#include "Core/cells/FormulaValue.h"

namespace Vexilo {
namespace {

// Serials run one behind the date-time up to 59 and level from 61 on: 60 gives 59, 61 gives 61.
// Each row is checked both ways, so the table can hold only pairs that survive the round trip.
TEST(FormulaDatesTest, The1900SystemKeepsSerial60ForTheMissingLeapDay) {
  const struct {
    double dateTime, serial;
  } cases[] = {{2, 1}, {59, 58}, {60, 59}, {60.5, 59.5}, {61, 61}, {62, 62}, {1, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(DateTimeToSerial(false, c.dateTime), c.serial) << c.dateTime;
    EXPECT_EQ(SerialToDateTime(false, c.serial), c.dateTime) << c.serial;
  }
  // Serial 60 is the fictitious 29 February: it shows as the day of serial 61's eve.
  EXPECT_EQ(SerialToDateTime(false, 59), 60);
  // Serials 59 and 60 both land on 60, so serial 60 is lost on the way back, which yields 59.
  EXPECT_EQ(SerialToDateTime(false, 60), 60);
  EXPECT_EQ(SerialToDateTime(false, 61), 61);
}

TEST(FormulaDatesTest, The1904SystemIsShiftedBy1462Days) {
  EXPECT_EQ(DateTimeToSerial(true, 1462), 0);
  EXPECT_EQ(SerialToDateTime(true, 0), 1462);
}

TEST(FormulaDatesTest, ValuesOutsideTheCalendarAreRefused) {
  double serial = 0;
  EXPECT_FALSE(TryDateTimeToSerial(false, 2958466, serial));
  // The limit falls between days: the last day is valid with its time fraction, the next whole
  // number is not.
  EXPECT_TRUE(TryDateTimeToSerial(false, 2958465.5, serial));
  EXPECT_FALSE(IsValidSerialDate(false, 1e300));
  // A NaN compares false with any bound, so a check that only looks for values too low or too high
  // would let it through.
  EXPECT_FALSE(IsValidSerialDate(false, std::nan("")));
  try {
    DateTimeToSerial(false, 2958466);
    FAIL();
  } catch (const EVexiloCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), int32_t(VxlErr::ParameterOutOfRange));
  }
}

TEST(FormulaDatesTest, ValuesBecomeSerials) {
  TFormulaValue result;
  FormulaValueDateToSerial(TFormulaValue::FromDateTime(1462), true, result);
  EXPECT_TRUE(result.IsNumber());
  EXPECT_EQ(result.AsNumber(), 0);
  TFormulaValue missing;
  missing.SetMissingArg();
  FormulaValueDateToSerial(missing, false, result);
  EXPECT_EQ(result.AsNumber(), 0);
  TFormulaValue array;
  array.CreateArray(2, 1);
  // Only the top left item is set, and that item alone becomes the result; being a text, it passes
  // unconverted.
  array.SetItem(0, 0, TSingleFormulaValue::CreateString(u"first"));
  FormulaValueDateToSerial(array, false, result);
  EXPECT_EQ(result.AsString(), u"first");
  TCellValue cell;
  CellValueDateToSerial(TCellValue::CreateDateTime(61), false, cell);
  EXPECT_EQ(cell.Kind, TCellValueKind::Number);
  EXPECT_EQ(cell.Number, 61);
}

TEST(FormulaDatesTest, TextsOfCellValuesAndDates) {
  EXPECT_EQ(DateTimeToUtcText(45000.5), u"2023-03-15T12:00:00Z");
  EXPECT_EQ(CellValueToText(TCellValue()), u"");
  EXPECT_EQ(CellValueToText(TCellValue::CreateBoolean(true)), u"TRUE");
  // 2000-01-01 00:00 UTC read back in the time zone of the test run (TZ is UTC here unless set).
  const double local = FileTimeToLocalDateTime(125911584000000000LL);
  // A time zone moves the result by less than a day, hence the tolerance of 1 around 36526.
  EXPECT_NEAR(local, 36526, 1);
}

TEST(FormulaDatesTest, BooleanWordsAreExact) {
  for (const char16_t* t : {u"1", u"true", u"on"}) EXPECT_TRUE(ParseBooleanText(t));
  for (const char16_t* f : {u"0", u"false", u"off"}) EXPECT_FALSE(ParseBooleanText(f));
  try {
    // Matching is case-sensitive, and an unknown word raises instead of counting as false.
    ParseBooleanText(u"True");
    FAIL();
  } catch (const EVexiloCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), int32_t(VxlErr::InvalidCellValue));
  }
}

TEST(FormulaRecordTest, FormulasCompareByTextAndExtentOnly) {
  const TFormula a = TFormula::Create(u"=A1", TSingleFormulaValue::CreateNumber(1), TFormulaExtent::CreateDefault());
  const TFormula b = TFormula::Create(u"=A1", TSingleFormulaValue::CreateNumber(2), TFormulaExtent::CreateDefault());
  EXPECT_TRUE(a == b);
  // The differing value cannot be the cause, as the check above shows, so the 2 by 1 extent
  // decides.
  EXPECT_FALSE(a == TFormula::Create(u"=A1", {}, TFormulaExtent::Create(2, 1, true)));
  const TFormulaExtent e = TFormulaExtent::Create(3, 2, false);
  EXPECT_EQ(e.RowCount(), 3);
  EXPECT_EQ(e.ColCount(), 2);
  EXPECT_FALSE(e.IsTopLeft());
  EXPECT_FALSE(e.IsOneCell());
  EXPECT_TRUE(TFormulaExtent().IsOneCell());
  EXPECT_TRUE(TFormulaExtent().IsTopLeft());
  EXPECT_TRUE(TOneCellRef().IsEmpty());
  EXPECT_TRUE(TOneCellRef::Create(2, 3).Equals(2, 3));
}

}  // namespace
}  // namespace Vexilo
