#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/HtmlRichText.h"
#include "Core/cells/VxlFormat.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/colors/UIColor.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/UserDefinedFunction.h"
#include "Core/numberformat/NumberFormat.h"
#include "Core/streams/MemoryStream.h"
#include "Core/text/FormatSettings.h"
#include "XlsAdapter/facade/FileReplace.h"
#include "XlsAdapter/facade/UnsupportedFormulaList.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/workbook/BoundSheetRecord.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::ReadText;
using testing::RealFixture;
using testing::TTempFolder;

std::u16string Fixture(const char* name) { return FromUtf8(RealFixture(name)); }

using testing::Shown;

TEST(XlsFile, OperationsBeforeAnyWorkbookIsOpenAreRefused) {
  TXlsFile workbook;
  int32_t xf = 0;
  EXPECT_EQ(workbook.GetActiveSheet(), 0);
  EXPECT_EQ(EngineErrorOf([&] { workbook.GetCellValue(1, 1, xf); }), "Vxl 2");
  EXPECT_EQ(EngineErrorOf([&] { workbook.GetRowCount(); }), "Vxl 2");
  EXPECT_EQ(EngineErrorOf([&] { workbook.SetActiveSheet(1); }), "Vxl 2");
  TMemoryStream out;
  EXPECT_EQ(EngineErrorOf([&] { workbook.SaveStream(out, TFileFormats::Xls); }), "Vxl 2");
}

TEST(XlsFile, ArgumentsAreCheckedAgainstTheSheetAndTheEnginesLimits) {
  TXlsFile workbook;
  workbook.NewFile(3, 0);
  int32_t xf = 0;
  struct TCase {
    const char* what;
    std::function<void()> call;
    const char* error;
  } cases[] = {
      {"row 0", [&] { workbook.GetCellValue(0, 1, xf); }, "Vxl 3"},
      {"row 1048577", [&] { workbook.GetCellValue(1048577, 1, xf); }, "Vxl 3"},
      {"row 1048576", [&] { workbook.GetCellValue(1048576, 16384, xf); }, "none"},
      {"column 0", [&] { workbook.GetCellValue(1, 0, xf); }, "Vxl 4"},
      {"column 16385", [&] { workbook.GetColWidth(16385); }, "Vxl 4"},
      {"sheet 0", [&] { workbook.GetCellValueOnSheet(0, 1, 1, xf); }, "Xls 34"},
      {"sheet 4", [&] { workbook.GetColCountInRowOnSheet(4, 1); }, "Xls 34"},
      {"active sheet 0", [&] { workbook.SetActiveSheet(0); }, "Vxl 5"},
      {"active sheet 4", [&] { workbook.SetActiveSheet(4); }, "Vxl 5"},
      {"new file of 0 sheets", [&] { workbook.NewFile(0, 0); }, "Vxl 5"},
      {"new file of 65532 sheets", [&] { workbook.NewFile(65532, 0); }, "Vxl 5"},
      {"missing sheet name", [&] { workbook.SetActiveSheetByName(u"Nowhere"); }, "Vxl 9"},
      {"stored cell past the row", [&] { workbook.GetCellValueByIndex(1, 1, xf); }, "Vxl 3"},
  };
  for (const TCase& c : cases) EXPECT_EQ(EngineErrorOf(c.call), c.error) << c.what;
  EXPECT_EQ(workbook.GetSheetCount(), 3);
  EXPECT_EQ(workbook.FindSheetIndex(u"Nowhere", false), -1);
  EXPECT_EQ(workbook.FindSheetIndex(u"sheet2", false), 2);
}

TEST(XlsFile, AFileOfNoKnownFormatIsRefusedAndTheOpenWorkbookStays) {
  TXlsFile workbook;
  workbook.Open(Fixture("xlrd/profiles.xls"));
  const std::u16string name = workbook.GetSheetName(1);
  const std::u16string text = Shown(workbook, 1, 1);
  const int32_t rows = workbook.GetRowCount();

  const std::vector<uint8_t> notAWorkbook = {'H', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd'};
  struct TCase {
    TFileFormats format;
    std::vector<uint8_t> bytes;
    const char* error;
  } cases[] = {
      {TFileFormats::Automatic, notAWorkbook, "Xls 63"},
      {TFileFormats::Automatic, {}, "Xls 63"},
      // Pocket Excel chosen for a stream that is no Pocket Excel workbook is refused the same way.
      {TFileFormats::Pxl, notAWorkbook, "Xls 63"},
      {TFileFormats::Xls, notAWorkbook, "Xls 7"},
      {TFileFormats(6), notAWorkbook, "Xls 63"},
      // A damaged compound file: the signature, then nothing (whichever engine error it is).
      {TFileFormats::Automatic, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0, 0}, nullptr},
  };
  for (const TCase& c : cases) {
    TMemoryStream stream(c.bytes);
    const std::string error = EngineErrorOf([&] { workbook.OpenStream(stream, c.format); });
    EXPECT_TRUE(error.rfind("Xls", 0) == 0 || error.rfind("Vxl", 0) == 0) << error;
    if (c.error) {
      EXPECT_EQ(error, c.error) << int(c.format);
    }
    EXPECT_EQ(workbook.GetSheetName(1), name);
    EXPECT_EQ(Shown(workbook, 1, 1), text);
    EXPECT_EQ(workbook.GetRowCount(), rows);
    EXPECT_EQ(workbook.GetActiveFileName(), Fixture("xlrd/profiles.xls"));
  }
  // A damaged package is refused by the package reader; the open workbook stays too.
  TMemoryStream damagedPackage(std::vector<uint8_t>{'P', 'K', 3, 4, 20, 0, 0, 0, 8, 0, 1, 2, 3});
  const std::string error = EngineErrorOf([&] { workbook.OpenStream(damagedPackage, TFileFormats::Automatic); });
  EXPECT_NE(error, "none");
  EXPECT_EQ(workbook.GetSheetName(1), name);
  EXPECT_EQ(Shown(workbook, 1, 1), text);
  EXPECT_THROW(workbook.Open(u"/nonexistent/folder/book.xls"), EFileOpenError);
  EXPECT_EQ(workbook.GetSheetName(1), name);
}

TEST(XlsFile, ANewFileHasItsSheetsAndIsEmpty) {
  TXlsFile workbook;
  workbook.NewFile(3, 0);
  EXPECT_EQ(workbook.GetSheetCount(), 3);
  EXPECT_EQ(workbook.GetActiveSheet(), 1);
  EXPECT_EQ(workbook.GetRowCount(), 0);
  EXPECT_EQ(workbook.GetColCountOfCells(), 0);
  EXPECT_EQ(workbook.GetColCount(), 0);
  EXPECT_EQ(workbook.GetColCountInRow(1), 0);
  EXPECT_EQ(workbook.GetColFromIndex(1, 1), 0);
  EXPECT_EQ(workbook.GetIndexFromCol(1, 5), 0);
  EXPECT_EQ(workbook.GetRowHeight(7), workbook.GetDefaultRowHeight());
  EXPECT_EQ(workbook.GetColWidth(7), workbook.GetDefaultColWidth());
  EXPECT_EQ(Shown(workbook, 1, 1), u"");
  EXPECT_EQ(workbook.GetFileFormat(), TFileFormats::Xls);
  EXPECT_FALSE(workbook.GetInvalidateFormulas());
}

TEST(XlsFile, TheStoredCellsOfARowAreWalkedInColumnOrder) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  workbook.SetCellValueKeepFormat(4, 9, TCellValue::CreateNumber(9));
  workbook.SetCellValueKeepFormat(4, 2, TCellValue::CreateString(u"b"));
  // A cell with a format and no value is a stored cell too.
  workbook.SetCellValue(4, 5, TCellValue(), 1);
  EXPECT_EQ(workbook.GetColCountInRow(4), 3);
  const int32_t columns[] = {0, 2, 5, 9, 0};
  for (int32_t index = 0; index <= 4; ++index) EXPECT_EQ(workbook.GetColFromIndex(4, index), columns[index]);
  struct {
    int32_t col, index;
  } lookups[] = {{2, 1}, {5, 2}, {7, 3}, {9, 3}, {12, 4}, {1, 1}};
  for (const auto& l : lookups) EXPECT_EQ(workbook.GetIndexFromCol(4, l.col), l.index) << l.col;
  EXPECT_EQ(workbook.GetRowCount(), 4);
  EXPECT_EQ(workbook.GetColCountOfCells(), 9);
  int32_t xf = -1;
  EXPECT_EQ(workbook.GetCellValueByIndex(4, 2, xf), TCellValue());
  EXPECT_EQ(xf, 1);
  EXPECT_EQ(EngineErrorOf([&] { workbook.GetCellValueByIndex(4, 4, xf); }), "Xls 38");
  // Writing nothing with no format removes the cell.
  workbook.SetCellValueKeepFormat(4, 2, TCellValue());
  EXPECT_EQ(workbook.GetColCountInRow(4), 2);
  // The active sheet's count answers as the count on a named sheet does, its errors included: rows
  // with cells, without, past the last one and outside the sheet.
  const auto countOrError = [](const std::function<int32_t()>& count) {
    int32_t result = -1;
    const std::string error = EngineErrorOf([&] { result = count(); });
    return error == "none" ? std::to_string(result) : error;
  };
  for (const int32_t row : {4, 1, 3, 5, 1048576, 0, -1, 1048577})
    EXPECT_EQ(countOrError([&] { return workbook.GetColCountInRow(row); }),
              countOrError([&] { return workbook.GetColCountInRowOnSheet(1, row); }))
        << row;
  EXPECT_EQ(countOrError([&] { return workbook.GetColCountInRow(4); }), "2");
  EXPECT_NE(countOrError([&] { return workbook.GetColCountInRow(0); }), "none");
  TXlsFile unopened;
  EXPECT_EQ(countOrError([&] { return unopened.GetColCountInRow(1); }),
            countOrError([&] { return unopened.GetColFromIndex(1, 1); }));
  EXPECT_NE(countOrError([&] { return unopened.GetColCountInRow(1); }), "0");
}

TEST(XlsFile, TypedTextBecomesTheValueItStandsForWithAFormatThatShowsIt) {
  TScopedSystemFormatSettings english("en-US");
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  workbook.SetCellValueKeepFormat(1, 1, TCellValue::CreateNumber(3));
  struct TCase {
    std::u16string typed;
    TCellValue value;
    std::u16string format;  // the number format the cell ends with ("": General)
  } cases[] = {
      {u"=SUM(", TCellValue::CreateString(u"=SUM("), u""},
      {u"=", TCellValue::CreateString(u"="), u""},
      {u"12%", TCellValue::CreateNumber(0.12), u"0%"},
      {u"12.5%", TCellValue::CreateNumber(0.125), u"0.00%"},
      {u"1e3", TCellValue::CreateNumber(1000), u"0.00E+00"},
      {u"1234", TCellValue::CreateNumber(1234), u""},
      {u"true", TCellValue::CreateBoolean(true), u""},
      {u"FALSE", TCellValue::CreateBoolean(false), u""},
      {u"yes", TCellValue::CreateString(u"yes"), u""},
      {u"14:30", TCellValue::CreateDateTime(14.5 / 24), u"h:mm"},
      {u"14:30:15", TCellValue::CreateDateTime((14 * 3600 + 30 * 60 + 15) / 86400.0), u"h:mm:ss"},
      {u"2:30 PM", TCellValue::CreateDateTime(14.5 / 24), u"h:mm AM/PM"},
      // A date the workbook's date system cannot hold (5 January 234, 31 December 1899) stays a text.
      {u"1/234/5", TCellValue::CreateString(u"1/234/5"), u""},
      {u"12/31/1899", TCellValue::CreateString(u"12/31/1899"), u""},
      {u"two\r\nlines", TCellValue::CreateString(u"two\r\nlines"), u""},
      // A mixed fraction: its number, with a fraction format of as many denominator digits as typed
      // (two at most, as the built-in ones have). It was a date: "1 1/2" 1 January 2002.
      {u"1 1/2", TCellValue::CreateNumber(1.5), u"# ?/?"},
      {u"-1 1/2", TCellValue::CreateNumber(-1.5), u"# ?/?"},
      {u"0 1/2", TCellValue::CreateNumber(0.5), u"# ?/?"},
      {u"0 3/2", TCellValue::CreateNumber(1.5), u"# ?/?"},
      {u"2 3/16", TCellValue::CreateNumber(2.1875), u"# ?\?/??"},  // "# ??/??", its "\?" no trigraph
  };
  int32_t row = 2;
  for (const TCase& c : cases) {
    SCOPED_TRACE(ToUtf8(c.typed));
    workbook.SetCellFromText(row, 2, c.typed);
    int32_t xf = -1;
    const TCellValue value = workbook.GetCellValue(row, 2, xf);
    if (c.value.IsDateTime()) {
      ASSERT_TRUE(value.IsNumber());
      EXPECT_NEAR(value.AsNumber(), c.value.AsDateTime(), 1e-9);
    } else {
      EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(workbook.GetFormat(xf).Format, c.format);
    ++row;
  }
  // A formula that parses is stored as a formula of that cell.
  workbook.SetCellFromText(20, 2, u"=A1*2");
  EXPECT_TRUE(workbook.GetCellValueOnly(20, 2).IsFormula());
  EXPECT_EQ(workbook.GetCellValueOnly(20, 2).Text.ToString(), u"=A1*2");
}

// A typed mixed fraction shows as typed (Excel: 1 1/2 is 1.5 shown "1 1/2"; it was the date
// 1 January 2002, shown 1/1/2002).
TEST(XlsFile, ATypedMixedFractionShowsAsTyped) {
  TScopedSystemFormatSettings english("en-US");
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  const struct {
    std::u16string typed, shown;
  } cases[] = {
      {u"1 1/2", u"1 1/2"}, {u"-1 1/2", u"-1 1/2"}, {u"0 3/2", u"1 1/2"}, {u"2 3/16", u"2  3/16"},
  };
  for (int32_t row = 1; row <= int32_t(std::size(cases)); ++row) {
    workbook.SetCellFromText(row, 1, cases[row - 1].typed);
    EXPECT_EQ(ToUtf8(Shown(workbook, row, 1)), ToUtf8(cases[row - 1].shown));
  }
}

TEST(XlsFile, ALineFeedTurnsWrappingOnAndACarriageReturnAloneDoesNot) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  workbook.SetCellFromText(1, 1, u"one\ntwo");
  workbook.SetCellFromText(2, 1, u"one\rtwo");
  workbook.SetCellFromText(3, 1, u"three\nfour");
  EXPECT_TRUE(workbook.GetFormat(workbook.GetCellFormat(1, 1)).WrapText);
  EXPECT_FALSE(workbook.GetFormat(std::max(workbook.GetCellFormat(2, 1), 0)).WrapText);
  // The wrapping format is made once and shared.
  EXPECT_EQ(workbook.GetCellFormat(3, 1), workbook.GetCellFormat(1, 1));
  EXPECT_EQ(workbook.GetCellValueOnly(1, 1), TCellValue::CreateString(u"one\ntwo"));
}

TEST(XlsFile, ATypedDateKeepsAFormatThatAlreadyShowsItAsTyped) {
  TScopedSystemFormatSettings english("en-US");
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  TVxlFormat dayMonth = workbook.GetFormat(0);
  dayMonth.Format = u"m/d/yyyy";
  const int32_t own = workbook.AddFormat(dayMonth);
  workbook.SetCellFromTextWithFormat(1, 1, u"3/4/2021", own);
  EXPECT_EQ(workbook.GetCellFormat(1, 1), own);
  EXPECT_EQ(Shown(workbook, 1, 1), u"3/4/2021");
  // A typed date the cell's format would show differently gets the short date format.
  workbook.SetCellFromText(2, 1, u"3/4/2021");
  EXPECT_NE(workbook.GetCellFormat(2, 1), 0);
  EXPECT_EQ(Shown(workbook, 2, 1), u"3/4/2021");
}

TEST(XlsFile, DisplayTextsComeFromTheCellsNumberFormat) {
  TScopedSystemFormatSettings english("en-US");
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  TVxlFormat twoDecimals = workbook.GetFormat(0);
  twoDecimals.Format = u"0.00";
  TVxlFormat date = workbook.GetFormat(0);
  date.Format = u"yyyy-mm-dd";
  workbook.SetCellValue(1, 1, TCellValue::CreateNumber(2.5), workbook.AddFormat(twoDecimals));
  workbook.SetCellValue(2, 1, TCellValue::CreateNumber(44197), workbook.AddFormat(date));
  workbook.SetCellValue(3, 1, TCellValue::CreateString(u"text"), -1);
  EXPECT_EQ(Shown(workbook, 1, 1), u"2.50");
  EXPECT_EQ(Shown(workbook, 2, 1), u"2021-01-01");
  EXPECT_EQ(Shown(workbook, 3, 1), u"text");
  EXPECT_EQ(Shown(workbook, 4, 1), u"");
}

// A cell format's code is compiled once for the display texts: a changed code, a code that is
// general again, and the settings a built-in date code follows all show at once.
TEST(XlsFile, DisplayTextsFollowAChangedFormat) {
  TScopedSystemFormatSettings english("en-US");
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  TVxlFormat format = workbook.GetFormat(0);
  format.Format = u"0.00";
  const int32_t xf = workbook.AddFormat(format);
  workbook.SetCellValue(1, 1, TCellValue::CreateNumber(2.5), xf);
  workbook.SetCellValue(2, 1, TCellValue::CreateString(u"text"), xf);
  TVxlFormat date = workbook.GetFormat(0);
  date.Format = u"m/d/yyyy";  // built-in format 14, the short date of the settings
  workbook.SetCellValue(3, 1, TCellValue::CreateNumber(44197), workbook.AddFormat(date));
  struct TCase {
    const char16_t* Code;
    const char16_t* Number;
    const char16_t* Text;
  };
  const TCase cases[] = {
      {u"0.00", u"2.50", u"text"},
      {u"0.000;-0.000;0;\"[\"@\"]\"", u"2.500", u"[text]"},
      {u"General", u"2.5", u"text"},
      {u"0.0", u"2.5", u"text"},
  };
  for (const TCase& c : cases) {
    format.Format = c.Code;
    workbook.SetFormat(xf, format);
    EXPECT_EQ(Shown(workbook, 1, 1), c.Number) << ToUtf8(c.Code);
    EXPECT_EQ(Shown(workbook, 2, 1), c.Text) << ToUtf8(c.Code);
  }
  EXPECT_EQ(Shown(workbook, 3, 1), u"1/1/2021");
  TScopedSystemFormatSettings estonian("et-EE");
  EXPECT_EQ(Shown(workbook, 3, 1), u"01.01.2021");
}

// A cell's display text, found through the compiled format kept for its cell format, is what the
// number format gives for the cell's value and the code: over numbers, dates, times, fractions,
// percent, scientific codes, text sections, colours and conditions, on cells of every format in
// turn (the kept forms of one cell format serve many cells).
TEST(XlsFile, DisplayTextsAreTheNumberFormatsTexts) {
  TScopedSystemFormatSettings english("en-US");
  const char16_t* const codes[] = {
      u"General", u"0.00", u"#,##0.00", u"#,##0", u"0%", u"0.00%", u"0.00E+00", u"##0.0E+0", u"# ?/?",
      u"# ??" u"/??", u"?/8", u"dd.mm.yyyy", u"m/d/yyyy", u"d mmm yyyy h:mm", u"h:mm:ss AM/PM", u"[h]:mm:ss",
      u"mm:ss.0", u"yyyy-mm-dd hh:mm", u"[Red]0.00;[Blue]-0.00", u"[Color10]#,##0;[Color3](#,##0)",
      u"[>=100]\"big\" 0;[<0]\"neg\" 0;\"small\" 0", u"0.00;-0.00;\"zero\";\"<\"@\">\"",
      u"[$\u20AC-425]#,##0.00", u"\"Total: \"0", u"@", u"0;@", u"[$-F800]", u"#,##0.00_);(#,##0.00)",
  };
  const TCellValue values[] = {
      TCellValue::CreateNumber(0),          TCellValue::CreateNumber(1234.5678), TCellValue::CreateNumber(-42.125),
      TCellValue::CreateNumber(0.3333333),  TCellValue::CreateNumber(44190.545), TCellValue::CreateNumber(1e15),
      TCellValue::CreateNumber(-0.000125),  TCellValue::CreateNumber(150),       TCellValue::CreateString(u"abc"),
      TCellValue::CreateBoolean(true),      TCellValue::CreateNumber(2.5e-8),
      // A percentage whose product with 100 is no short decimal (12.299999999999999), and a product
      // of two-decimal amounts that is none either (3 * 0.37).
      TCellValue::CreateNumber(0.123),      TCellValue::CreateNumber(3 * 0.37),
      // Formulas show their results: a number as a number cell does, a boolean as its word.
      TCellValue::CreateFormula(TFormula::CreateWithResult(u"=-42.125", TSingleFormulaValue::CreateNumber(-42.125))),
      TCellValue::CreateFormula(TFormula::CreateWithResult(u"=1=1", TSingleFormulaValue::CreateBoolean(true))),
  };
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  TNumberFormatWorkbook formats;
  for (int32_t i = 1; i <= 56; ++i) formats.Palette.push_back(workbook.GetColorPalette(i).Argb);
  int32_t row = 1;
  for (const char16_t* code : codes) {
    TVxlFormat format = workbook.GetFormat(0);
    format.Format = code;
    const int32_t xf = workbook.AddFormat(format);
    int32_t col = 1;
    for (const TCellValue& value : values) workbook.SetCellValue(row, col++, value, xf);
    ++row;
  }
  // Twice: the second round finds every compiled form kept.
  for (int32_t round = 0; round < 2; ++round) {
    row = 1;
    for (const char16_t* code : codes) {
      int32_t col = 1;
      for (const TCellValue& value : values) {
        TUIColor shownColor = TUIColor::Empty(), expectedColor = TUIColor::Empty();
        TRichString expected;
        bool hasTime = false, hasDate = false;
        TVxlNumberFormat::FormatValueEx(value, code, expectedColor, expected, hasTime, hasDate, &formats);
        EXPECT_EQ(workbook.GetCellString(row, col, shownColor).ToString(), expected.ToString())
            << ToUtf8(code) << " at column " << col;
        EXPECT_EQ(shownColor.Argb, expectedColor.Argb) << ToUtf8(code) << " at column " << col;
        ++col;
      }
      ++row;
    }
  }
}

// The date system and the palette a display text depends on are those of the workbook now, not
// when the first text was shown.
TEST(XlsFile, DisplayTextsFollowTheDateSystemAndPalette) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  TVxlFormat format = workbook.GetFormat(0);
  format.Format = u"yyyy-mm-dd";
  workbook.SetCellValue(1, 1, TCellValue::CreateNumber(0), workbook.AddFormat(format));
  format.Format = u"[Color10]0";
  workbook.SetCellValue(2, 1, TCellValue::CreateNumber(7), workbook.AddFormat(format));
  TUIColor color = TUIColor::Empty();
  EXPECT_EQ(workbook.GetCellString(2, 1, color).ToString(), u"7");
  const uint32_t before = color.Argb;
  EXPECT_EQ(Shown(workbook, 1, 1), u"1900-01-00");  // the 1900 system's day 0, as DAY counts it
  workbook.SetOptions1904Dates(true);
  EXPECT_EQ(Shown(workbook, 1, 1), u"1904-01-01");
  workbook.SetOptions1904Dates(false);
  EXPECT_EQ(Shown(workbook, 1, 1), u"1900-01-00");
  const TUIColor changed = TUIColor::FromRgb(0x12, 0x34, 0x56);
  ASSERT_NE(before, changed.Argb);
  workbook.SetColorPalette(10, changed);
  color = TUIColor::Empty();
  EXPECT_EQ(workbook.GetCellString(2, 1, color).ToString(), u"7");
  EXPECT_EQ(color.Argb, changed.Argb);
}

TEST(XlsFile, RowHeightsAreLimitedBeforeTheyAreStored) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  struct {
    int32_t height, stored;
  } cases[] = {{300, 300}, {10000, 8192}, {70000, 8192}, {-5, 0}};
  for (const auto& c : cases) {
    workbook.SetRowHeight(2, c.height);
    EXPECT_EQ(workbook.GetRowHeight(2), c.stored) << c.height;
    EXPECT_FALSE(workbook.GetAutoRowHeight(2));
  }
  // Hiding a row that was never written creates it with the default height.
  workbook.SetRowHidden(5, true);
  EXPECT_TRUE(workbook.GetRowHidden(5));
  EXPECT_EQ(workbook.GetRowHeight(5), workbook.GetDefaultRowHeight());
  EXPECT_EQ(workbook.GetRowHeightOnSheet(1, 5, true), 0);
  EXPECT_EQ(workbook.GetRowHeightOrZero(5, true), 0);
  // An unstored row keeps no automatic-height mark.
  workbook.SetAutoRowHeight(9, false);
  EXPECT_TRUE(workbook.GetAutoRowHeight(9));
  EXPECT_EQ(workbook.GetRowCount(), 5);
}

TEST(XlsFile, SheetsAreInsertedRenamedAndDeletedWithTheActiveSheetFollowing) {
  TXlsFile workbook;
  workbook.NewFile(3, 0);
  workbook.SetActiveSheet(2);
  workbook.SetActiveSheetName(u"A:very/long*name that is cut at thirty-one");
  EXPECT_EQ(workbook.GetActiveSheetName(), u"A.very_long_name that is cut at");
  workbook.SetCellValueKeepFormat(1, 1, TCellValue::CreateNumber(2));

  // Two empty sheets in front: the active index stays, so another sheet is active.
  workbook.InsertAndCopySheets(0, 1, 2);
  EXPECT_EQ(workbook.GetSheetCount(), 5);
  EXPECT_EQ(workbook.GetActiveSheet(), 2);
  EXPECT_EQ(workbook.GetSheetName(4), u"A.very_long_name that is cut at");
  // A copy of sheet 4 at the end carries its cells.
  workbook.InsertAndCopySheets(4, 6, 1);
  workbook.SetActiveSheet(6);
  EXPECT_EQ(workbook.GetCellValueOnly(1, 1), TCellValue::CreateNumber(2));

  struct {
    int32_t count;
    const char* error;
  } refused[] = {{6, "Xls 42"}, {7, "Xls 42"}, {0, "Vxl 5"}, {-1, "Vxl 5"}, {2, "Vxl 5"}};
  for (const auto& c : refused) EXPECT_EQ(EngineErrorOf([&] { workbook.DeleteSheet(c.count); }), c.error) << c.count;
  EXPECT_EQ(workbook.GetSheetCount(), 6);
  // Deleting the last sheet makes the one before it active.
  workbook.DeleteSheet(1);
  EXPECT_EQ(workbook.GetSheetCount(), 5);
  EXPECT_EQ(workbook.GetActiveSheet(), 5);
  workbook.SetActiveSheet(1);
  workbook.DeleteSheet(4);
  EXPECT_EQ(workbook.GetSheetCount(), 1);
  EXPECT_EQ(EngineErrorOf([&] { workbook.DeleteSheet(1); }), "Xls 42");

  workbook.SetActiveSheetVisible(TXlsSheetVisible::Visible);
  EXPECT_EQ(workbook.GetVisibleSheetCount(), 1);
  workbook.SetCellValueKeepFormat(3, 3, TCellValue::CreateNumber(1));
  const std::u16string name = workbook.GetActiveSheetName();
  workbook.ClearSheet();
  EXPECT_EQ(workbook.GetRowCount(), 0);
  EXPECT_EQ(workbook.GetActiveSheetName(), name);
}

TEST(XlsFile, SavingPicksTheFormatAndTemplateFlagByExtensionAndRestoresTheFlag) {
  TTempFolder folder;
  TXlsFile workbook;
  workbook.Open(Fixture("xlrd/profiles.xls"));
  EXPECT_FALSE(workbook.GetIsXltTemplate());
  workbook.Save(FromUtf8(folder.File("copy.xlt")));
  EXPECT_FALSE(workbook.GetIsXltTemplate());
  TXlsFile saved;
  saved.Open(FromUtf8(folder.File("copy.xlt")));
  EXPECT_TRUE(saved.GetIsXltTemplate());
  // An unknown extension takes the format of the file last opened.
  saved.Save(FromUtf8(folder.File("data.dat")));
  TXlsFile unknown;
  unknown.Open(FromUtf8(folder.File("data.dat")));
  EXPECT_TRUE(unknown.GetIsXltTemplate());
  EXPECT_EQ(unknown.GetSheetCount(), workbook.GetSheetCount());
  // ".pxl" saves a Pocket Excel file; a format that does not exist is refused, and no file is left
  // behind.
  workbook.Save(FromUtf8(folder.File("copy.pxl")));
  TXlsFile pocket;
  pocket.Open(FromUtf8(folder.File("copy.pxl")));
  EXPECT_EQ(pocket.GetFileFormat(), TFileFormats::Pxl);
  EXPECT_EQ(EngineErrorOf([&] { workbook.SaveFile(FromUtf8(folder.File("x.xls")), TFileFormats(9)); }), "Xls 63");
  EXPECT_FALSE(std::filesystem::exists(folder.File("x.xls")));
  // Open XML packages: the workbook part's content type follows the extension.
  struct {
    const char* name;
    const char* contentType;
  } packages[] = {
      {"copy.xlsx", "spreadsheetml.sheet.main+xml"},
      {"copy.xltx", "spreadsheetml.template.main+xml"},
      {"copy.xlsm", "ms-excel.sheet.macroEnabled.main+xml"},
  };
  for (const auto& package : packages) {
    workbook.Save(FromUtf8(folder.File(package.name)));
    const std::string types = testing::RunPython(
        folder.File(package.name), "import zipfile\nprint(zipfile.ZipFile(sys.argv[1]).read('[Content_Types].xml').decode())");
    EXPECT_NE(types.find(package.contentType), std::string::npos) << package.name << types;
    EXPECT_FALSE(workbook.GetIsXltTemplate());
  }
}

TEST(XlsFile, AnExistingFileIsReplacedOnlyWhenAllowedAndNeverHalfWritten) {
  TTempFolder folder;
  const std::string target = folder.File("book.xls");
  std::ofstream(target) << "precious";

  TXlsFile careful(false);
  careful.NewFile(1, 0);
  EXPECT_THROW(careful.Save(FromUtf8(target)), EFileCreateError);
  EXPECT_EQ(ReadText(target), "precious");
  // A save that fails while writing leaves the file that was there.
  TXlsFile failing(true);
  failing.NewFile(1, 0);
  EXPECT_EQ(EngineErrorOf([&] { failing.SaveFile(FromUtf8(target), TFileFormats(9)); }), "Xls 63");
  EXPECT_EQ(ReadText(target), "precious");

  TXlsFile replacing(true);
  replacing.NewFile(2, 0);
  replacing.Save(FromUtf8(target));
  TXlsFile reread;
  reread.Open(FromUtf8(target));
  EXPECT_EQ(reread.GetSheetCount(), 2);
  // No temporary file stays in the folder.
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"book.xls"});
  // A folder that does not exist cannot take the file.
  EXPECT_THROW(replacing.Save(FromUtf8(folder.File("missing/book.xls"))), EFileCreateError);
}

// A save over a symbolic link writes the file the link points at (also one not there yet) and the
// link stays; a read-only file is refused as a direct write would be, and stays as it was.
TEST(XlsFile, SavingOverALinkWritesItsTargetAndAReadOnlyFileIsRefused) {
  TTempFolder folder;
  std::filesystem::create_directory(folder.File("data"));
  std::ofstream(folder.File("data/book.xls")) << "old";
  std::filesystem::create_symlink("data/book.xls", folder.File("link.xls"));
  std::filesystem::create_symlink("link.xls", folder.File("chain.xls"));
  std::filesystem::create_symlink("data/new.xls", folder.File("dangling.xls"));
  TXlsFile book(true);
  book.NewFile(2, 0);
  const struct {
    const char* saved;
    const char* target;
  } links[] = {{"link.xls", "data/book.xls"}, {"chain.xls", "data/book.xls"}, {"dangling.xls", "data/new.xls"}};
  for (const auto& link : links) {
    std::filesystem::remove(folder.File(link.target));
    book.Save(FromUtf8(folder.File(link.saved)));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File(link.saved))) << link.saved;
    EXPECT_EQ(testing::RunPython(folder.File(link.target), "print(xlrd.open_workbook(sys.argv[1]).nsheets)"), "2\n");
    TXlsFile reread;
    reread.Open(FromUtf8(folder.File(link.target)));
    EXPECT_EQ(reread.GetSheetCount(), 2) << link.saved;
  }
  // No temporary file stays beside the target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.File("data")), {}), 2);

  const std::string readOnly = folder.File("data/book.xls");
  std::ofstream(readOnly, std::ios::trunc) << "precious";
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
  for (const char* name : {"data/book.xls", "link.xls"}) {
    try {
      book.Save(FromUtf8(folder.File(name)));
      ADD_FAILURE() << name << " was replaced";
    } catch (const EFileCreateError& e) {
      EXPECT_NE(ToUtf8(e.Message()).find("Permission denied"), std::string::npos) << ToUtf8(e.Message());
    }
    EXPECT_EQ(ReadText(readOnly), "precious") << name;
  }
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

TEST(XlsFile, RecalculationRunsWhenTheModeAsksForIt) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  EXPECT_EQ(EngineErrorOf([&] { workbook.SetRecalcMode(TRecalcMode::Always); }), "Vxl 51");
  workbook.SetCellValueKeepFormat(1, 1, TCellValue::CreateNumber(3));
  workbook.SetCellFromText(1, 2, u"=A1*2");
  EXPECT_TRUE(workbook.GetInvalidateFormulas());
  workbook.Recalc(false);
  EXPECT_FALSE(workbook.GetInvalidateFormulas());
  EXPECT_EQ(workbook.GetCellValueOnly(1, 2).Result.Number, 6);
  EXPECT_EQ(Shown(workbook, 1, 2), u"6");
  // Nothing changed: nothing is recalculated, and the flag stays clear.
  workbook.Recalc(false);
  EXPECT_FALSE(workbook.GetInvalidateFormulas());

  TXlsFile immediate;
  immediate.SetRecalcMode(TRecalcMode::Immediate);
  immediate.NewFile(1, 0);
  immediate.SetCellValueKeepFormat(1, 1, TCellValue::CreateNumber(3));
  immediate.SetCellFromText(1, 2, u"=A1*2");
  immediate.SetCellValueKeepFormat(1, 1, TCellValue::CreateNumber(5));
  EXPECT_EQ(immediate.GetCellValueOnly(1, 2).Result.Number, 10);
  EXPECT_FALSE(immediate.GetInvalidateFormulas());

  // Opening clears the flag.
  TXlsFile opened;
  opened.Open(Fixture("xlrd/formula_test_sjmachin.xls"));
  EXPECT_FALSE(opened.GetInvalidateFormulas());
}

}  // namespace
}  // namespace Vexilo

namespace Vexilo {
namespace {

TEST(XlsFileMergedCells, BlocksAreMergedJoinedAndUnmergedWithOneBasedBounds) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  TXlsCellRange range;
  EXPECT_FALSE(workbook.GetMergedCellRange(1, 1, range));
  EXPECT_EQ(range, TXlsCellRange::Create(1, 1, 1, 1));
  workbook.MergeCells(3, 3, 2, 2);  // corners in any order
  EXPECT_TRUE(workbook.GetMergedCellRange(3, 3, range));
  EXPECT_EQ(range, TXlsCellRange::Create(2, 2, 3, 3));
  // A block touching another one swallows it.
  workbook.MergeCells(3, 3, 4, 4);
  EXPECT_EQ(workbook.GetCellMergedListCount(), 1);
  EXPECT_EQ(workbook.GetMergedRangeByIndex(1), TXlsCellRange::Create(2, 2, 4, 4));
  workbook.MergeCells(10, 1, 10, 5);
  std::vector<TXlsCellRange> walked;
  int32_t index = 0, record = 0;
  for (TXlsCellRange next; (next = workbook.GetNextMergedRange(index, record)) != TXlsCellRange::CreateEmpty();) walked.push_back(next);
  EXPECT_EQ(walked, (std::vector<TXlsCellRange>{TXlsCellRange::Create(2, 2, 4, 4), TXlsCellRange::Create(10, 1, 10, 5)}));
  EXPECT_EQ(EngineErrorOf([&] { workbook.GetMergedRangeByIndex(0); }), "Vxl 5");
  EXPECT_EQ(EngineErrorOf([&] { workbook.GetMergedRangeByIndex(3); }), "Vxl 5");
  workbook.UnMergeCells(4, 4, 2, 2);
  EXPECT_FALSE(workbook.GetMergedCellRange(3, 3, range));
  workbook.UnMergeCellsInRange(9, 2, 11, 3, false);
  EXPECT_EQ(workbook.GetCellMergedListCount(), 0);
}

TEST(XlsFileWindow, FormulaDisplayIsASettingOfEachSheetThatSavedFilesKeep) {
  TXlsFile workbook;
  EXPECT_EQ(EngineErrorOf([&] { workbook.GetShowFormulaText(); }), "Vxl 2");
  EXPECT_EQ(EngineErrorOf([&] { workbook.SetShowFormulaText(true); }), "Vxl 2");
  workbook.NewFile(2, 0);
  workbook.SetActiveSheet(2);
  EXPECT_FALSE(workbook.GetShowFormulaText());
  workbook.SetShowFormulaText(true);
  EXPECT_TRUE(workbook.GetShowFormulaText());
  workbook.SetActiveSheet(1);
  EXPECT_FALSE(workbook.GetShowFormulaText());

  TTempFolder folder;
  struct TCase {
    const char* file;
    const char* script;  // prints the setting of both sheets as an independent reader finds it
  } cases[] = {
      {"window.xls", "b = xlrd.open_workbook(sys.argv[1])\nprint([s.show_formulas for s in b.sheets()])"},
      {"window.xlsx",
       "import openpyxl\nb = openpyxl.load_workbook(sys.argv[1])\n"
       "print([int(bool(s.sheet_view.showFormulas)) for s in b.worksheets])"},
  };
  for (const TCase& c : cases) {
    const std::string path = folder.File(c.file);
    workbook.Save(FromUtf8(path));
    EXPECT_EQ(testing::RunPython(path, c.script), "[0, 1]\n") << c.file;
    TXlsFile reopened;
    reopened.Open(FromUtf8(path));
    reopened.SetActiveSheet(2);
    EXPECT_TRUE(reopened.GetShowFormulaText()) << c.file;
    reopened.SetShowFormulaText(false);
    EXPECT_FALSE(reopened.GetShowFormulaText()) << c.file;
  }
}

TEST(XlsFileCounts, DefaultsOfTheSheetAndCountsOfTheWorkbook) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  EXPECT_EQ(workbook.GetColCountOfColumnRecords(), 1);
  EXPECT_GT(workbook.GetFontCount(), 0);
  EXPECT_GT(workbook.GetStyleCount(), 0);
  EXPECT_EQ(workbook.GetDefaultFont(), workbook.GetFormat(0).Font);
  EXPECT_EQ(workbook.GetUsedPaletteColors().size(), 57u);
  EXPECT_TRUE(workbook.GetDefaultRowHeightAutomatic());
  EXPECT_FALSE(workbook.GetDefaultRowHidden());

  workbook.SetDefaultRowHeight(400);
  EXPECT_EQ(workbook.GetDefaultRowHeight(), 400);
  EXPECT_EQ(workbook.GetRowHeight(7), 400);
  workbook.SetDefaultRowHeightAutomatic(false);
  EXPECT_FALSE(workbook.GetDefaultRowHeightAutomatic());
  // Rows without a record are hidden: they have no height; a stored row keeps its own.
  workbook.SetRowHeight(3, 500);
  workbook.SetDefaultRowHidden(true);
  EXPECT_EQ(workbook.GetRowHeight(7), 0);
  EXPECT_EQ(workbook.GetRowHeight(3), 500);
  EXPECT_EQ(workbook.GetDefaultRowHeight(), 400);

  workbook.SetDefaultColWidth(3000);
  EXPECT_EQ(workbook.GetDefaultColWidth(), 3000);
  EXPECT_EQ(workbook.GetColWidth(20), 3000);

  // An empty text is kept only when asked for.
  workbook.SetCellValueKeepFormat(1, 1, TCellValue::CreateString(u""));
  EXPECT_EQ(workbook.GetCellValueOnly(1, 1), TCellValue());
  workbook.SetStoreEmptyStrings(true);
  workbook.SetCellValueKeepFormat(1, 1, TCellValue::CreateString(u""));
  EXPECT_EQ(workbook.GetCellValueOnly(1, 1), TCellValue::CreateString(u""));
}

TEST(XlsFileColumns, WidthsAndHiddenColumnsFollowTheColumnRuns) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  const int32_t standard = workbook.GetDefaultColWidth();
  workbook.SetColWidth(3, 5000);
  EXPECT_EQ(workbook.GetColWidth(3), 5000);
  EXPECT_EQ(workbook.GetColWidth(4), standard);
  // Showing a column without a run changes nothing; hiding one makes a run of the default width.
  workbook.SetColHidden(6, false);
  EXPECT_EQ(workbook.GetColCountOfColumnRecords(), 3);
  workbook.SetColHidden(6, true);
  EXPECT_TRUE(workbook.GetColHidden(6));
  EXPECT_EQ(workbook.GetColWidth(6), standard);
  EXPECT_EQ(workbook.GetColWidthOrZero(6, true), 0);
  EXPECT_EQ(workbook.GetColCount(), 6);
  // A hidden column of width 0 shown again gets the default width.
  workbook.SetColWidth(8, 0);
  workbook.SetColHidden(8, true);
  workbook.SetColHidden(8, false);
  EXPECT_EQ(workbook.GetColWidth(8), standard);
  EXPECT_FALSE(workbook.GetColHidden(8));
}

TEST(XlsFileRecalculation, AFormulaCallingAFunctionWithoutEvaluatorKeepsItsResultAndIsListed) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  workbook.SetActiveFileName(u"book.xls");
  // A typed formula that calls a function the engine cannot evaluate stays text; the first such
  // name of these is the one to test with.
  std::u16string function;
  for (const char16_t* name : {u"LINEST", u"LOGEST", u"TREND", u"GROWTH", u"BETADIST", u"FTEST"}) {
    int32_t xf = -1;
    if (workbook.ConvertStringToCellValue(TRichString(std::u16string(u"=") + name + u"(A1)"), xf, {}).IsString()) {
      function = name;
      break;
    }
  }
  ASSERT_FALSE(function.empty());
  workbook.SetCellValueKeepFormat(1, 1, TCellValue::CreateNumber(3));
  workbook.SetCellValueKeepFormat(
      1, 2, TCellValue::CreateFormula(TFormula::CreateWithResult(u"=" + function + u"(A1)", TSingleFormulaValue::CreateNumber(7))));
  workbook.SetCellFromText(1, 3, u"=B1+A1");
  workbook.RecalcForced();
  EXPECT_EQ(workbook.GetCellValueOnly(1, 2).Result, TSingleFormulaValue::CreateNumber(7));
  EXPECT_EQ(workbook.GetCellValueOnly(1, 3).Result, TSingleFormulaValue::CreateNumber(10));
  EXPECT_EQ(workbook.RecalcCell(1, 1, 2, true), TCellValue::CreateNumber(7));
  EXPECT_EQ(workbook.RecalcCell(1, 1, 1, true), TCellValue());

  const std::unique_ptr<TUnsupportedFormulaList> list = workbook.RecalcCollectingUnsupported();
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ((*list)[0].Code, 1);
  EXPECT_EQ((*list)[0].FormulaText, function);
  EXPECT_EQ((*list)[0].SheetName, workbook.GetSheetName(1));
  EXPECT_EQ((*list)[0].Row, 1);
  EXPECT_EQ((*list)[0].Col, 2);
  EXPECT_EQ((*list)[0].FileName, u"book.xls");
  EXPECT_EQ(workbook.GetCellValueOnly(1, 2).Result, TSingleFormulaValue::CreateNumber(7));

  EXPECT_EQ(EngineErrorOf([&] { workbook.RecalcCell(1, 0, 1, true); }), "Vxl 3");
  EXPECT_EQ(EngineErrorOf([&] { workbook.RecalcCell(1, 1, 16385, true); }), "Vxl 4");
  EXPECT_EQ(EngineErrorOf([&] { workbook.RecalcCell(0, 1, 1, true); }), "Xls 34");
}

TEST(XlsFileRecalculation, TheSameUnsupportedFormulaIsListedOncePerCell) {
  TUnsupportedFormulaList list;
  const TUnsupportedFormula entry{1, u"Sheet1", 2, 3, u"LINEST", u"a.xls"};
  list.Add(entry);
  list.Add(entry);
  TUnsupportedFormula elsewhere = entry;
  elsewhere.Row = 5;
  list.Add(elsewhere);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[1], elsewhere);
}

}  // namespace
}  // namespace Vexilo

namespace Vexilo {
namespace {

TEST(XlsFileHtml, CellsGoToHtmlWithTheirRunsOrTheirFormatsColour) {
  TScopedSystemFormatSettings english("en-US");
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  workbook.SetCellFromHtml(1, 1, u"plain <b>bold</b> &amp; more", -1);
  const TCellValue value = workbook.GetCellValueOnly(1, 1);
  ASSERT_TRUE(value.IsString());
  EXPECT_EQ(value.Text.ToString(), u"plain bold & more");
  EXPECT_GT(value.Text.RunCount(), 0);
  // Back to HTML: the bold run is marked, the text and its entity come back.
  const std::u16string html = workbook.GetCellHtml(1, 1, THtmlVersion::Html4, false);
  EXPECT_NE(html.find(u"bold"), std::u16string::npos);
  EXPECT_NE(html.find(u"&amp;"), std::u16string::npos);
  EXPECT_NE(html.find(u"<b>"), std::u16string::npos) << ToUtf8(html);

  TVxlFormat red = workbook.GetFormat(0);
  red.Format = u"[Red]0.00;[Blue]-0.00";
  const int32_t xf = workbook.AddFormat(red);
  workbook.SetCellValue(2, 1, TCellValue::CreateNumber(5), xf);
  workbook.SetCellValue(3, 1, TCellValue::CreateNumber(-5), xf);
  workbook.SetCellValue(4, 1, TCellValue::CreateNumber(1.5), -1);
  struct {
    int32_t row;
    bool css;
    std::u16string html;
  } cases[] = {
      {2, false, u"<font color = '#FF0000'>5.00</font>"},
      {2, true, u"<span style = 'color:#FF0000;'>5.00</span>"},
      {3, false, u"<font color = '#0000FF'>-5.00</font>"},
      {4, false, u"1.5"},
      {5, false, u""},
  };
  for (const auto& c : cases) EXPECT_EQ(workbook.GetCellHtml(c.row, 1, THtmlVersion::Html4, c.css), c.html) << c.row;
}

}  // namespace
}  // namespace Vexilo

namespace Vexilo {
namespace {

// A user-defined function that doubles its one argument.
class TDoubler : public TUserDefinedFunction {
 public:
  TDoubler(std::u16string name, std::u16string internalName, double factor = 2)
      : TUserDefinedFunction(std::move(name), std::move(internalName)), factor_(factor) {}
  TFormulaValue Evaluate(const TUdfEventArgs&, const std::vector<TFormulaValue>& parameters) override {
    TFormulaValue result;
    int32_t error = 0;
    if (!CheckParameters(parameters, 1, error)) {
      result.SetError(error);
      return result;
    }
    result.SetNumber(factor_ * parameters[0].ToSingle().Number);
    return result;
  }

 private:
  double factor_;
};

TEST(XlsFileFunctions, UserDefinedFunctionsAreFoundInTheWorkbookBeforeTheProcess) {
  TXlsFile workbook, other;
  workbook.ClearUserDefinedFunctions(TUserDefinedFunctionScope::Global);
  workbook.AddUserDefinedFunction(TUserDefinedFunctionScope::Local, 1,
                                  std::make_unique<TDoubler>(u"DOUBLE.IT", u"_xlfn.DOUBLE.IT"));
  workbook.AddUserDefinedFunction(TUserDefinedFunctionScope::Global, 0, std::make_unique<TDoubler>(u"TRIPLE", u"", 3));
  workbook.AddUserDefinedFunction(TUserDefinedFunctionScope::Global, 0,
                                  std::make_unique<TDoubler>(u"DOUBLE.IT", u"_xlfn.DOUBLE.IT", 100));

  int32_t location = -1;
  std::u16string internal, name;
  // By either name, in any letter case; the workbook's own function wins.
  EXPECT_TRUE(workbook.GetUserFunction(u"double.it", location, internal));
  EXPECT_EQ(location, 1);
  EXPECT_EQ(internal, u"_xlfn.DOUBLE.IT");
  EXPECT_TRUE(workbook.GetUserFunction(u"_XLFN.DOUBLE.IT", location, internal));
  EXPECT_TRUE(workbook.IsUserDefinedFunction(u"_xlfn.double.it", location));
  EXPECT_FALSE(workbook.IsUserDefinedFunction(u"DOUBLE.IT", location));  // only the internal name
  EXPECT_TRUE(workbook.IsUserDefinedFunctionName(u"_xlfn.double.it"));
  EXPECT_FALSE(workbook.IsUserDefinedFunctionName(u"DOUBLE.IT"));
  EXPECT_TRUE(other.IsUserDefinedFunctionName(u"TRIPLE"));  // the process's
  EXPECT_TRUE(workbook.GetUserFunctionByInternalName(u"_xlfn.DOUBLE.IT", name));
  EXPECT_EQ(name, u"DOUBLE.IT");

  std::vector<TFormulaValue> three(1);
  three[0].SetNumber(3);
  TFormulaValue result;
  workbook.EvaluateUserDefinedFunction(u"_xlfn.DOUBLE.IT", {&workbook, 1, 1, 1}, result, three);
  EXPECT_EQ(result.ToSingle().Number, 6);
  // Another workbook sees only the process's functions.
  other.EvaluateUserDefinedFunction(u"_xlfn.DOUBLE.IT", {&other, 1, 1, 1}, result, three);
  EXPECT_EQ(result.ToSingle().Number, 300);
  other.EvaluateUserDefinedFunction(u"TRIPLE", {&other, 1, 1, 1}, result, three);
  EXPECT_EQ(result.ToSingle().Number, 9);
  other.EvaluateUserDefinedFunction(u"NOWHERE", {&other, 1, 1, 1}, result, three);
  EXPECT_TRUE(result.IsError());
  EXPECT_EQ(result.AsError(), kErrorName);
  // A wrong argument count is #VALUE!.
  std::vector<TFormulaValue> none;
  workbook.EvaluateUserDefinedFunction(u"_xlfn.DOUBLE.IT", {&workbook, 1, 1, 1}, result, none);
  EXPECT_EQ(result.AsError(), kErrorValue);

  workbook.ClearUserDefinedFunctions(TUserDefinedFunctionScope::Global);
  EXPECT_FALSE(other.IsUserDefinedFunction(u"TRIPLE", location));
  EXPECT_FALSE(other.IsUserDefinedFunctionName(u"TRIPLE"));
  EXPECT_TRUE(workbook.IsUserDefinedFunction(u"_xlfn.DOUBLE.IT", location));
}

}  // namespace
}  // namespace Vexilo
