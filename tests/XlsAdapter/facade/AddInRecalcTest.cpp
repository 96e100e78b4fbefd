// Analysis-pack calls over one long reference in a recalculation pass: the pass reads the reference
// once and answers the later calls from what it read, so every call must still see the cells as
// they are in this pass: formula cells calculated first (also those calculated after the calls, or
// too deep to calculate within the call), new values after a change, the first error of the list.
// The expected working days are counted day by day here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/text/FormatSettings.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"

namespace Vexilo {
namespace {

constexpr int32_t kCalls = 30;
constexpr int32_t kHolidays = 100;

// Sundays are serials 1 apart from a multiple of 7 (serial 1 was a Sunday).
bool IsSunday(int64_t serial) { return serial % 7 == 1; }
bool IsSaturday(int64_t serial) { return serial % 7 == 0; }

// NETWORKDAYS.INTL(start, end, 11, list): the days of the span without Sundays and holidays.
double WorkingDaysWithoutSundays(int64_t start, int64_t end, const std::set<int64_t>& holidays) {
  double days = 0;
  for (int64_t day = start; day <= end; ++day) days += !IsSunday(day) && holidays.count(day) == 0 ? 1 : 0;
  return days;
}

// WORKDAY(start, count, list): the count-th working day after start (weekends Saturday and Sunday).
double WorkdayAfter(int64_t start, int32_t count, const std::set<int64_t>& holidays) {
  int64_t day = start;
  while (count > 0) {
    ++day;
    if (!IsSunday(day) && !IsSaturday(day) && holidays.count(day) == 0) --count;
  }
  return double(day);
}

std::u16string Text(const std::string& text) { return FromUtf8(text); }

// Rows 1..kCalls: column A NETWORKDAYS.INTL and column B WORKDAY over D1:D100, entered before the
// holidays so that they come first in the calculation order. Column A reads the list twice (the
// WORKDAY adds 0), so that the pass meets a second read, the one it records, in the very evaluation
// that it abandons when the list still has to be calculated.
void EnterCalls(TXlsFile& file) {
  for (int32_t row = 1; row <= kCalls; ++row) {
    const std::string start = std::to_string(40000 + 5 * row);
    file.SetCellFromText(row, 1, Text("=NETWORKDAYS.INTL(" + start + "," + start + "+400,11,D$1:D$100)+0*WORKDAY(" + start +
                                     ",1,D$1:D$100)"));
    file.SetCellFromText(row, 2, Text("=WORKDAY(" + start + ",250,D$1:D$100)"));
  }
}

void ExpectCallsCounted(TXlsFile& file, const std::set<int64_t>& holidays) {
  for (int32_t row = 1; row <= kCalls; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    const int64_t start = 40000 + 5 * row;
    const TSingleFormulaValue days = file.GetCellValueOnly(row, 1).Result;
    const TSingleFormulaValue workday = file.GetCellValueOnly(row, 2).Result;
    ASSERT_EQ(days.Kind, TFormulaValueKind::Number);
    EXPECT_EQ(days.Number, WorkingDaysWithoutSundays(start, start + 400, holidays));
    ASSERT_EQ(workday.Kind, TFormulaValueKind::Number);
    EXPECT_EQ(workday.Number, WorkdayAfter(start, 250, holidays));
  }
}

void ExpectCallsFail(TXlsFile& file, int32_t error) {
  for (int32_t row = 1; row <= kCalls; ++row) {
    for (int32_t col = 1; col <= 2; ++col) {
      const TSingleFormulaValue result = file.GetCellValueOnly(row, col).Result;
      ASSERT_EQ(result.Kind, TFormulaValueKind::Error) << "row " << row << " col " << col;
      EXPECT_EQ(int32_t(result.Number), error) << "row " << row << " col " << col;
    }
  }
}

// D1:D100 every third day from H1 on, as a chain of formulas each three days after the cell below it
// (D100 = H1 + 3): the first call meets the chain too deep to calculate within it, so its pass
// repeats that call once the chain is calculated.
TEST(AddInRecalc, CallsOverAChainOfHolidayFormulasSeeTheCalculatedChainAfterEveryChange) {
  InitializeEngine();
  TScopedSystemFormatSettings settings("en-US");
  TXlsFile file(true);
  file.NewFile(1, 0);
  EnterCalls(file);
  for (int32_t row = 1; row <= kHolidays; ++row) {
    const std::string below = row < kHolidays ? "D" + std::to_string(row + 1) : "$H$1";
    file.SetCellFromText(row, 4, Text("=" + below + "+3"));
  }
  for (const int64_t first : {40010, 40013, 40102}) {
    SCOPED_TRACE("H1 " + std::to_string(first));
    file.SetCellValue(1, 8, TCellValue::CreateNumber(double(first)), -1);
    file.RecalcForced();
    std::set<int64_t> holidays;
    for (int32_t row = 1; row <= kHolidays; ++row) holidays.insert(first + 3 * (kHolidays - row + 1));
    ExpectCallsCounted(file, holidays);
  }
}

// D1:D100 numbers, one of them replaced in turn by a value that ends the list: every call answers
// the list's error, and the list counts again once the number is back.
TEST(AddInRecalc, EveryCallOverAListAnswersTheErrorOfItsCells) {
  InitializeEngine();
  TScopedSystemFormatSettings settings("en-US");
  TXlsFile file(true);
  file.NewFile(1, 0);
  EnterCalls(file);
  std::set<int64_t> holidays;
  for (int32_t row = 1; row <= kHolidays; ++row) {
    file.SetCellValue(row, 4, TCellValue::CreateNumber(40000 + 7 * row), -1);
    holidays.insert(40000 + 7 * row);
  }
  struct TCase {
    TCellValue Value;
    int32_t Error;
  };
  const TCase cases[] = {
      {TCellValue::CreateError(kErrorDiv0), kErrorDiv0},  // an error cell gives its error
      {TCellValue::CreateString(u"x"), kErrorValue},      // a text is no date
      {TCellValue::CreateBoolean(true), kErrorValue},
      {TCellValue::CreateNumber(-1), kErrorNum},          // before the first date
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Value.ToString().GetText()));
    file.SetCellValue(60, 4, c.Value, -1);
    file.RecalcForced();
    ExpectCallsFail(file, c.Error);
    file.SetCellValue(60, 4, TCellValue::CreateNumber(40421), -1);
    file.RecalcForced();
    std::set<int64_t> changed = holidays;
    changed.erase(40000 + 7 * 60);
    changed.insert(40421);
    ExpectCallsCounted(file, changed);
  }
}

}  // namespace
}  // namespace Vexilo
