// Dates and times typed into a cell: the value they stand for and the built-in format Excel (en-US)
// gives them, so that each shows as it was written; texts that are no date stay texts.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "Core/base/Utf.h"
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

// The serial (1900 system) of a day of the current year, counted apart from the engine's calendar.
double ThisYears(unsigned month, unsigned day) {
  using namespace std::chrono;
  const year_month_day today{floor<days>(system_clock::now())};
  const sys_days date = today.year() / month / day;
  return double((date - sys_days{year{1899} / December / 30}).count());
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

TEST(XlsFileTypedText, ATypedDateOrTimeGetsTheFormatThatShowsItAsWritten) {
  TScopedSystemFormatSettings english("en-US");
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  int32_t row = 1;
  for (const TTypedDate& c : kTypedDates) {
    SCOPED_TRACE(ToUtf8(c.Typed));
    workbook.SetCellFromText(row, 1, c.Typed);
    int32_t xf = -1;
    const TCellValue value = workbook.GetCellValue(row, 1, xf);
    ASSERT_TRUE(value.IsNumber());
    EXPECT_NEAR(value.AsNumber(), c.Serial, 1e-9);
    // Format codes are compared without case: the built-in mmm-yy is written "MMM-YY".
    EXPECT_EQ(ToUtf8(Lower(workbook.GetFormat(xf).Format)), ToUtf8(Lower(c.Format)));
    EXPECT_EQ(ToUtf8(Shown(workbook, row, 1)), ToUtf8(c.Shown));
    ++row;
  }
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
// otherwise gives way to the built-in format for what was typed.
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

}  // namespace
}  // namespace Vexilo
