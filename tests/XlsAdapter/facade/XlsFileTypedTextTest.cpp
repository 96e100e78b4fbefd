// Numbers, dates and times typed into a cell: the value they stand for and the format Excel (en-US)
// gives them, so that each shows as it was written; texts that are none stay texts. A date-time set
// by value is stored, as a typed date is, as a day of the workbook's date system.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>
#include <string>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "Core/text/FormatSettings.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::RunPython;
using testing::Shown;
using testing::TTempFolder;

// Days from 30 December 1899 (the calendar's day 0, where a date-time counts from), counted apart
// from the engine's calendar.
double CalendarDay(std::chrono::year_month_day date) {
  using namespace std::chrono;
  return double((sys_days{date} - sys_days{year{1899} / December / 30}).count());
}

// The serial (1900 system) of a day of the current year.
double ThisYears(unsigned month, unsigned day) {
  using namespace std::chrono;
  const year_month_day today{floor<days>(system_clock::now())};
  return CalendarDay(today.year() / month / day);
}

struct TTypedDate {
  std::u16string Typed;
  double Serial;
  std::u16string Format;  // the cell's number format afterwards
  std::u16string Shown;
};

// What Excel does with each text typed into a cell of the General format (Excel's documented rules
// for entering dates and times; the built-in formats 14-22 and 46 as en-US Excel writes them).
const TTypedDate kTypedDates[] = {
    // A day and month: this year's, shown d-mmm. "1/2" was shown mmm-yy ("Jan-26").
    {u"1/2", ThisYears(1, 2), u"d-mmm", u"2-Jan"},
    {u"2-Jan", ThisYears(1, 2), u"d-mmm", u"2-Jan"},
    {u"Jan 19", ThisYears(1, 19), u"d-mmm", u"19-Jan"},  // a number that can be the day is the day
    // Day, month and year: m/d/yyyy, or d-mmm-yy where the month is written by its name.
    {u"1/2/2019", 43467, u"m/d/yyyy", u"1/2/2019"},
    {u"2-Jan-2019", 43467, u"d-mmm-yy", u"2-Jan-19"},
    // A month and its year: the month's first day, shown mmm-yy. Both stayed texts.
    {u"Jan 2019", 43466, u"mmm-yy", u"Jan-19"},
    {u"1/2019", 43466, u"mmm-yy", u"Jan-19"},
    {u"1/2/2019 10:30", 43467.4375, u"m/d/yyyy h:mm", u"1/2/2019 10:30"},
    {u"12:30", 12.5 / 24, u"h:mm", u"12:30"},
    {u"12:30:15", (12 * 3600 + 30 * 60 + 15) / 86400.0, u"h:mm:ss", u"12:30:15"},
    {u"1:30 PM", 13.5 / 24, u"h:mm AM/PM", u"1:30 PM"},
    {u"1:30:15 PM", (13 * 3600 + 30 * 60 + 15) / 86400.0, u"h:mm:ss AM/PM", u"1:30:15 PM"},
    // Hours past a day are an elapsed time, shown [h]:mm:ss. "25:00" stayed a text.
    {u"25:00", 25 / 24.0, u"[h]:mm:ss", u"25:00:00"},
    {u"36:15:30", (36 * 3600 + 15 * 60 + 30) / 86400.0, u"[h]:mm:ss", u"36:15:30"},
    // The day the 1900 system counts that the calendar lacks (serial 60), as formulas read it, and
    // a day before it (serial 15; it was stored as its calendar day, 16, shown 1/16/1900).
    {u"2/29/1900", 60, u"m/d/yyyy", u"2/29/1900"},
    {u"1/15/1900", 15, u"m/d/yyyy", u"1/15/1900"},
};

std::u16string Lower(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return text;
}

// Types the text into the cell and checks the value it became (a number to within 1e-9), the cell's
// number format and the text the cell shows.
void ExpectTyped(TXlsFile& workbook, int32_t row, const std::u16string& typed, const TCellValue& expected,
                 const std::u16string& format, const std::u16string& shown) {
  SCOPED_TRACE(ToUtf8(typed));
  workbook.SetCellFromText(row, 1, typed);
  int32_t xf = -1;
  const TCellValue value = workbook.GetCellValue(row, 1, xf);
  if (expected.IsNumber()) {
    ASSERT_TRUE(value.IsNumber());
    EXPECT_NEAR(value.AsNumber(), expected.AsNumber(), 1e-9);
  } else {
    EXPECT_EQ(value, expected);
  }
  // Format codes are compared without case: the built-in mmm-yy is written "MMM-YY".
  EXPECT_EQ(ToUtf8(Lower(workbook.GetFormat(xf).Format)), ToUtf8(Lower(format)));
  EXPECT_EQ(ToUtf8(Shown(workbook, row, 1)), ToUtf8(shown));
}

TEST(XlsFileTypedText, ATypedDateOrTimeGetsTheFormatThatShowsItAsWritten) {
  TScopedSystemFormatSettings english("en-US");
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  int32_t row = 1;
  for (const TTypedDate& c : kTypedDates)
    ExpectTyped(workbook, row++, c.Typed, TCellValue::CreateNumber(c.Serial), c.Format, c.Shown);
}

// The 1904 system counts from 1 January 1904: a date is 1462 days less, a time and an elapsed time
// are the same, and 29 February 1900 is no day of it (the text stays). A typed date was stored as
// its 1900 serial (1/2/2019 shown 1/3/2023).
TEST(XlsFileTypedText, ATypedDateIsADayOfTheWorkbooksDateSystem) {
  TScopedSystemFormatSettings english("en-US");
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  workbook.SetOptions1904Dates(true);
  const struct {
    std::u16string typed;
    TCellValue value;
  } cases[] = {
      {u"1/2/2019", TCellValue::CreateNumber(43467 - 1462)},
      {u"Jan 2019", TCellValue::CreateNumber(43466 - 1462)},
      {u"25:00", TCellValue::CreateNumber(25 / 24.0)},
      {u"12:30", TCellValue::CreateNumber(12.5 / 24)},
      {u"2/29/1900", TCellValue::CreateString(u"2/29/1900")},
  };
  int32_t row = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.typed));
    workbook.SetCellFromText(row, 1, c.typed);
    const TCellValue value = workbook.GetCellValueOnly(row, 1);
    if (c.value.IsNumber()) {
      ASSERT_TRUE(value.IsNumber());
      EXPECT_NEAR(value.AsNumber(), c.value.AsNumber(), 1e-9);
    } else {
      EXPECT_EQ(value, c.value);
    }
    ++row;
  }
}

// A cell's own format that shows the typed text as it was written stays; one that shows it
// otherwise gives way to the built-in format for what was typed. A number written plainly keeps the
// cell's format; one that writes separators or a percent sign gets the format that shows them.
TEST(XlsFileTypedText, AFormatThatShowsTheTypedTextAsWrittenStays) {
  TScopedSystemFormatSettings english("en-US");
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  const struct {
    std::u16string own, typed, format, shown;
  } cases[] = {
      {u"[h]:mm", u"25:00", u"[h]:mm", u"25:00"},
      {u"[h]:mm", u"36:15:30", u"[h]:mm:ss", u"36:15:30"},
      {u"mmmm yyyy", u"January 2019", u"mmmm yyyy", u"January 2019"},
      {u"mmmm yyyy", u"1/2019", u"MMM-YY", u"Jan-19"},
      {u"d-mmm", u"2-Jan", u"d-mmm", u"2-Jan"},
      {u"0.000", u"1234", u"0.000", u"1234.000"},
      {u"0.000", u"(2)", u"0.000", u"-2.000"},
      {u"0.000", u"1,234", u"#,##0", u"1,234"},
      {u"0.000", u"5%", u"0%", u"5%"},
  };
  int32_t row = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.typed));
    TVxlFormat format = workbook.GetFormat(0);
    format.Format = c.own;
    workbook.SetCellFromTextWithFormat(row, 1, c.typed, workbook.AddFormat(format));
    EXPECT_EQ(ToUtf8(workbook.GetFormat(workbook.GetCellFormat(row, 1)).Format), ToUtf8(c.format));
    EXPECT_EQ(ToUtf8(Shown(workbook, row, 1)), ToUtf8(c.shown));
    ++row;
  }
}

// The typed values and formats saved in a package, as openpyxl reads them back.
TEST(XlsFileTypedText, TypedDatesAreSavedWithTheirFormats) {
  TScopedSystemFormatSettings english("en-US");
  TTempFolder folder;
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  const std::u16string typed[] = {u"2-Jan-2019", u"Jan 2019", u"1/2019", u"25:00", u"1:30 PM", u"1/2"};
  for (int32_t row = 1; row <= int32_t(std::size(typed)); ++row) workbook.SetCellFromText(row, 1, typed[row - 1]);
  const std::string saved = folder.File("typed.xlsx");
  workbook.Save(FromUtf8(saved));
  EXPECT_EQ(RunPython(saved,
                      "import openpyxl\n"
                      "s = openpyxl.load_workbook(sys.argv[1]).active\n"
                      "for r in range(1, 6): print(s.cell(r, 1).number_format, s.cell(r, 1).value)\n"
                      "print(s['A6'].number_format, s['A6'].value.month, s['A6'].value.day)\n"),
            "d-mmm-yy 2019-01-02 00:00:00\n"
            "mmm-yy 2019-01-01 00:00:00\n"
            "mmm-yy 2019-01-01 00:00:00\n"
            "[h]:mm:ss 1 day, 1:00:00\n"
            "h:mm AM/PM 13:30:00\n"
            "d-mmm 1 2\n");
}

struct TTypedNumber {
  std::u16string Typed;
  TCellValue Value;
  std::u16string Format;  // the cell's number format afterwards ("": General)
  std::u16string Shown;
};

// What Excel (en-US) does with each text typed into a cell of the General format: the formats it
// documents for what a typed number writes (thousands separators Number with or without two
// decimals, a currency symbol Currency, a percent sign Percentage, an exponent Scientific, a mixed
// fraction Fraction), a number in parentheses its negative; a text it does not read as a number
// stays a text.
const TTypedNumber kTypedNumbers[] = {
    // Thousands separators: #,##0, or #,##0.00 for a number with decimals (of any count). "1,000"
    // was stored with General and "1,000.5" stayed a text.
    {u"1,000", TCellValue::CreateNumber(1000), u"#,##0", u"1,000"},
    {u"1,000.5", TCellValue::CreateNumber(1000.5), u"#,##0.00", u"1,000.50"},
    {u"-1,234,567", TCellValue::CreateNumber(-1234567), u"#,##0", u"-1,234,567"},
    // An amount: the symbol before the grouped number, two decimals where any were typed; a
    // negative one shows its minus sign. "$1,000" stayed a text; "$1000" had a format of
    // "###,###" and a red negative section.
    {u"$1,000", TCellValue::CreateNumber(1000), u"\"$\"#,##0", u"$1,000"},
    {u"$1000", TCellValue::CreateNumber(1000), u"\"$\"#,##0", u"$1,000"},
    {u"$1,000.5", TCellValue::CreateNumber(1000.5), u"\"$\"#,##0.00", u"$1,000.50"},
    {u"-$1,000", TCellValue::CreateNumber(-1000), u"\"$\"#,##0", u"-$1,000"},
    // A percent: 0%, or 0.00% for one with decimals.
    {u"10%", TCellValue::CreateNumber(0.1), u"0%", u"10%"},
    {u"10.5%", TCellValue::CreateNumber(0.105), u"0.00%", u"10.50%"},
    // Parentheses make the number inside negative and change no format of their own: the number
    // inside chooses it. All three stayed texts.
    {u"(5)", TCellValue::CreateNumber(-5), u"", u"-5"},
    {u"(1,000)", TCellValue::CreateNumber(-1000), u"#,##0", u"-1,000"},
    {u"($1,000)", TCellValue::CreateNumber(-1000), u"\"$\"#,##0", u"-$1,000"},
    {u"1E3", TCellValue::CreateNumber(1000), u"0.00E+00", u"1.00E+03"},
    {u"1 1/2", TCellValue::CreateNumber(1.5), u"# ?/?", u"1 1/2"},
    {u"1234.5", TCellValue::CreateNumber(1234.5), u"", u"1234.5"},
    // Separators that do not part groups of three digits, a sign inside parentheses and a symbol
    // alone are no numbers.
    {u"1,00", TCellValue::CreateString(u"1,00"), u"", u"1,00"},
    {u"1,0000", TCellValue::CreateString(u"1,0000"), u"", u"1,0000"},
    {u"1.000,5", TCellValue::CreateString(u"1.000,5"), u"", u"1.000,5"},
    {u"(-5)", TCellValue::CreateString(u"(-5)"), u"", u"(-5)"},
    {u"$", TCellValue::CreateString(u"$"), u"", u"$"},
};

TEST(XlsFileTypedText, ATypedNumberGetsTheFormatThatShowsItAsWritten) {
  TScopedSystemFormatSettings english("en-US");
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  int32_t row = 1;
  for (const TTypedNumber& c : kTypedNumbers) ExpectTyped(workbook, row++, c.Typed, c.Value, c.Format, c.Shown);
}

// The typed numbers and their formats saved in a package, as openpyxl reads them back.
TEST(XlsFileTypedText, TypedNumbersAreSavedWithTheirFormats) {
  TScopedSystemFormatSettings english("en-US");
  TTempFolder folder;
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  const std::u16string typed[] = {u"1,000.5", u"$1,000", u"($2.5)", u"10.5%", u"(7)"};
  for (int32_t row = 1; row <= int32_t(std::size(typed)); ++row) workbook.SetCellFromText(row, 1, typed[row - 1]);
  const std::string saved = folder.File("numbers.xlsx");
  workbook.Save(FromUtf8(saved));
  EXPECT_EQ(RunPython(saved,
                      "import openpyxl\n"
                      "s = openpyxl.load_workbook(sys.argv[1]).active\n"
                      "for r in range(1, 6): print(s.cell(r, 1).number_format, repr(s.cell(r, 1).value))\n"),
            "#,##0.00 1000.5\n"
            "\"$\"#,##0 1000\n"
            "\"$\"#,##0.00 -2.5\n"
            "0.00% 0.105\n"
            "General -7\n");
}

struct TDateTimeSet {
  const char* Name;
  double DateTime;  // days from 30 December 1899, as a date-time value counts them
  std::optional<double> Serial1900, Serial1904;  // none: the date system has no such day
};

// The serials of Excel's documented date systems: in the 1900 system 1 January 1900 is 1 and the
// count holds a 29 February 1900 (serial 60), so that the days before 1 March 1900 are one less than
// the calendar's count; in the 1904 system 1 January 1904 is 0. A time alone is the fraction of a
// day in both. A day before the first of a system has no serial there.
std::vector<TDateTimeSet> DateTimesSet() {
  using namespace std::chrono;
  const double jan2_2019 = CalendarDay(year{2019} / January / 2);
  return {
      {"a day", jan2_2019, 43467, 43467 - 1462},
      {"a day and its time", jan2_2019 + 0.4375, 43467.4375, 43467.4375 - 1462},
      {"a time alone", 0.75, 0.75, 0.75},
      {"midnight alone", 0, 0, 0},
      {"1 January 1900", CalendarDay(year{1900} / January / 1), 1, std::nullopt},
      {"28 February 1900 at noon", CalendarDay(year{1900} / February / 28) + 0.5, 59.5, std::nullopt},
      {"1 March 1900", CalendarDay(year{1900} / March / 1), 61, std::nullopt},
      {"1 January 1904", CalendarDay(year{1904} / January / 1), 1462, 0},
      {"2 January 1904 at noon", CalendarDay(year{1904} / January / 2) + 0.5, 1463.5, 1.5},
      {"31 December 1899", CalendarDay(year{1899} / December / 31), std::nullopt, std::nullopt},
      {"1 January 1850", CalendarDay(year{1850} / January / 1), std::nullopt, std::nullopt},
  };
}

// A date-time set by value is stored as the serial of the workbook's date system, as a typed date
// is: it was stored as the calendar's count, a day later than it names before 1 March 1900 and four
// years and a day later in a 1904 workbook. A day the system lacks is refused and leaves the cell
// as it was (it was stored as a number that shows another day, or none).
TEST(XlsFileTypedText, ADateTimeSetByValueIsADayOfTheWorkbooksDateSystem) {
  for (const bool dates1904 : {false, true}) {
    TXlsFile workbook;
    workbook.NewFile(1, 0);
    workbook.SetOptions1904Dates(dates1904);
    int32_t row = 1;
    for (const TDateTimeSet& c : DateTimesSet()) {
      SCOPED_TRACE(std::string(c.Name) + (dates1904 ? " (1904)" : " (1900)"));
      const std::optional<double> serial = dates1904 ? c.Serial1904 : c.Serial1900;
      if (serial) {
        workbook.SetCellValue(row, 1, TCellValue::CreateDateTime(c.DateTime), -1);
        const TCellValue stored = workbook.GetCellValueOnly(row, 1);
        ASSERT_TRUE(stored.IsNumber());
        EXPECT_NEAR(stored.AsNumber(), *serial, 1e-9);
      } else {
        workbook.SetCellValue(row, 1, TCellValue::CreateString(u"kept"), -1);
        EXPECT_THROW(workbook.SetCellValue(row, 1, TCellValue::CreateDateTime(c.DateTime), -1), EVexiloException);
        EXPECT_EQ(workbook.GetCellValueOnly(row, 1), TCellValue::CreateString(u"kept"));
      }
      ++row;
    }
  }
}

// Date-times set by value in a 1904 workbook and saved in a package are the days they were, as
// openpyxl (which reads the workbook's date system) gives them back.
TEST(XlsFileTypedText, DateTimesSetByValueAreSavedAsTheirDays) {
  using namespace std::chrono;
  TTempFolder folder;
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  workbook.SetOptions1904Dates(true);
  TVxlFormat format = workbook.GetFormat(0);
  format.Format = u"yyyy-mm-dd hh:mm:ss";
  const int32_t dateFormat = workbook.AddFormat(format);
  workbook.SetCellValue(1, 1, TCellValue::CreateDateTime(CalendarDay(year{2019} / January / 2) + 0.4375), dateFormat);
  workbook.SetCellValue(2, 1, TCellValue::CreateDateTime(CalendarDay(year{1904} / January / 2)), dateFormat);
  workbook.SetCellValue(3, 1, TCellValue::CreateDateTime(0.75), -1);
  const std::string saved = folder.File("dates1904.xlsx");
  workbook.Save(FromUtf8(saved));
  EXPECT_EQ(RunPython(saved,
                      "import openpyxl\n"
                      "b = openpyxl.load_workbook(sys.argv[1])\n"
                      "s = b.active\n"
                      "print(b.epoch.year, s['A1'].value, s['A2'].value, s['A3'].value)\n"),
            "1904 2019-01-02 10:30:00 1904-01-02 00:00:00 0.75\n");
}

}  // namespace
}  // namespace Vexilo
