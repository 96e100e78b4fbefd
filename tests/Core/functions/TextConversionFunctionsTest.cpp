#include "FunctionCases.h"
#include "GnumericCheck.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

using TextConversions = FunctionTest;

TEST_F(TextConversions, TextFormatsWithNumberFormatCodes) {
  ExpectCases(Book, {
      {u"=TEXT(1234.5,\"#,##0.00\")", "\"1,234.50\""},
      {u"=TEXT(\"12\",\"0.0\")", "\"12.0\""},
      {u"=TEXT(5,\"\")", "\"\""},
      {u"=TEXT(0.25,\"0%\")", "\"25%\""},
      {u"=TEXT(45292,\"yyyy-mm-dd\")", "\"2024-01-01\""},
      {u"=TEXT(\"abc\",\"0.0\")", "\"abc\""},
      {u"=TEXT(#N/A,\"0\")", "#N/A"},
  });
}

TEST_F(TextConversions, TextFormatsAsACellShows) {
  // General has the digits a cell of the general format shows, whatever the case of the word and
  // inside a section; a value that no condition takes is shown with General.
  ExpectCases(Book, {
      {u"=TEXT(1131.2857142857,\"General\")", "\"1131.285714\""},
      {u"=TEXT(1131.2857142857,\"general\")", "\"1131.285714\""},
      {u"=TEXT(-1131.2857142857,\"\"\"x\"\"General\")", "\"-x1131.285714\""},
      {u"=TEXT(123456789012,\"General\")", "\"1.23457E+11\""},
      {u"=TEXT(1131.2857142857,\"[>5000]0\")", "\"1131.285714\""},
      {u"=TEXT(1234567,\"#,#\")", "\"1,234,567\""},
      {u"=TEXT(\"abc\",\"General\")", "\"abc\""},
      // General shows at most 11 characters besides the sign, as a cell does; gnumeric's TEXT writes
      // every digit it holds, so these are the engine's alone.
      {u"=TEXT(1/3,\"General\")", "\"0.333333333\""},
      {u"=TEXT(-2/3,\"General\")", "\"-0.666666667\""},
      {u"=TEXT(PI(),\"General\")", "\"3.141592654\""},
      {u"=TEXT(0.000123456789,\"General\")", "\"0.000123457\""},
      {u"=TEXT(1234567890.123,\"General\")", "\"1234567890\""},
      {u"=TEXT(12345678901.4,\"General\")", "\"12345678901\""},
      {u"=TEXT(0.0000123456789,\"General\")", "\"1.23457E-05\""},
      {u"=TEXT(0.000000001,\"General\")", "\"0.000000001\""},  // every digit fits: fixed
      {u"=TEXT(0.0000000012,\"General\")", "\"1.2E-09\""},
      {u"=TEXT(1.23456789E+100,\"General\")", "\"1.2346E+100\""},
      {u"=TEXT(0.0000999999999999,\"General\")", "\"0.0001\""},  // the rounding carries into fixed notation
  });
}

// TEXT, DOLLAR and FIXED format as a cell shows its value: "E+" written as a literal, thousands
// scaled by trailing commas, elapsed times with the fraction of a second, a boolean through the text
// section as its text.
TEST_F(TextConversions, TextDollarAndFixedFormatAsACellShows) {
  ExpectCasesWithGnumeric(Book, {}, {
      {u"=TEXT(5,\"0 \"\"E+\"\"\")", "\"5 E+\""},
      {u"=TEXT(5,\"0\\E+\")", "\"5E+\""},
      {u"=TEXT(5,\"\"\"E+\"\"0\")", "\"E+5\""},
      {u"=TEXT(12.5,\"0.0\"\"E+\"\"00\")", "\"12.5E+00\""},  // the zeros after it are still decimals
      {u"=TEXT(12,\"0\"\"E+\"\"0\")", "\"1E+2\""},           // ... or integer digits
      {u"=TEXT(12,\"0\\E\\+0\")", "\"1E+2\""},
      {u"=TEXT(5,\"[$E+]0\")", "\"E+5\""},
      {u"=TEXT(12345,\"0E+0\")", "\"1E+4\""},
      {u"=TEXT(12345,\"0.00E+00\")", "\"1.23E+04\""},
      {u"=TEXT(100000,\"|#|E+|#|\")", "\"|1|E|+5|\""},  // the sign before the exponent's digits
      {u"=TEXT(0.00012,\"0E+\"\"x\"\"0\")", "\"1Ex-4\""},
      {u"=TEXT(1234567,\"#,##0,\")", "\"1,235\""},
      {u"=TEXT(1234567,\"0.0,,\")", "\"1.2\""},
      {u"=TEXT(1234567,\"#,##0,,\"\"M\"\"\")", "\"1M\""},
      {u"=TEXT(1234567,\"0,\")", "\"1235\""},
      {u"=TEXT(1234567,\",#\")", "\",1234567\""},  // no placeholder before it: text
      {u"=TEXT(1234567,\"#,.#,\")", "\"1.2\""},    // scaled before the decimal point too
      {u"=TEXT(5.99,\"# ?/?\")", "\"6    \""},  // the fraction carries into the whole number
      {u"=TEXT(1.5,\"[h]\")", "\"36\""},
      {u"=TEXT(1.5,\"[m]\")", "\"2160\""},
      {u"=TEXT(0.5,\"[s].000\")", "\"43200.000\""},
      {u"=TEXT(1.2345/86400,\"[s].000\")", "\"1.235\""},
      {u"=TEXT(0.00001,\"[s].00\")", "\"0.86\""},
      {u"=TEXT(1.23456/86400,\"[ss].00\")", "\"01.23\""},
      {u"=TEXT(1.25/24,\"[h]:mm:ss.0\")", "\"1:15:00.0\""},
      {u"=TEXT(3.14159265,\"s:m\"\" @ hour \"\"[hh]\")", "\"54:23 @ hour 75\""},  // "m" after a second: minutes
      {u"=TEXT(3.14159265,\"[h]\"\" [yes, \"\"h\"\"]\"\"\")", "\"75 [yes, 75]\""},  // "h" beside "[h]": elapsed
      {u"=TEXT(3.14159265,\"[ss] s\")", "\"271434 271434\""},
      {u"=TEXT(TRUE,\";;;@\")", "\"TRUE\""},
      {u"=TEXT(FALSE,\";;;\"\"x\"\"@\")", "\"xFALSE\""},
      {u"=TEXT(TRUE,\"0;0;0;\"\"t\"\"@\")", "\"tTRUE\""},
      {u"=TEXT(TRUE,\"0\")", "\"TRUE\""},
      {u"=DOLLAR(4.567)", "\"$4.57\""},
      {u"=DOLLAR(-1)", "\"($1.00)\""},
      {u"=DOLLAR(-1234.567,-2)", "\"($1,200)\""},
      {u"=DOLLAR(-0.001)", "\"$0.00\""},
      {u"=DOLLAR(1E20,0)", "\"$100,000,000,000,000,000,000\""},
      {u"=FIXED(1E20,0)", "\"100,000,000,000,000,000,000\""},
      {u"=FIXED(-1234.567,-1)", "\"-1,230\""},
      {u"=FIXED(-0.001,2)", "\"0.00\""},
      {u"=FIXED(1.5E-10,12)", "\"0.000000000150\""},
  });
}

// Cases where gnumeric reads the code otherwise than a spreadsheet shows it.
TEST_F(TextConversions, TextFormatsCodesGnumericReadsOtherwise) {
  ExpectCases(Book, {
      // gnumeric takes no lower-case "e+" for an exponent (#VALUE!).
      {u"=TEXT(100000,\"|#|e+|#|\")", "\"|1|e|+5|\""},
      // gnumeric writes every comma of the code, also after blank "?"s (" ,   ,   ,  1").
      {u"=TEXT(1,\"?,?????????\")", "\"          1\""},
      // gnumeric takes a whole number only where a space parts it from the numerator ("|:3/2|").
      {u"=TEXT(1.5,\"|#\\:#/#|\")", "\"|1:1/2|\""},
      {u"=TEXT(12.5,\"#\\:#/#\")", "\"12:1/2\""},
      {u"=TEXT(23.75,\"#-#/#\")", "\"23-3/4\""},
      // gnumeric stops at the last convergent of the continued fraction ("3  1/7 ", "  1/3  ").
      {u"=TEXT(3.14159,\"# ?\?/?\?\")", "\"3 14/99\""},
      {u"=TEXT(0.333,\"?\?\?/?\?\?\")", "\"332/997\""},
      // gnumeric's calendar has no 0 January and no 29 February 1900; TEXT shows the days DAY counts.
      {u"=TEXT(0,\"yyyy mmm ddd dd\")", "\"1900 Jan Sat 00\""},
      {u"=TEXT(60,\"d mmm yyyy\")", "\"29 Feb 1900\""},
      {u"=TEXT(60,\"d\")=TEXT(DAY(60),\"0\")", "TRUE"},
  });
}

TEST_F(TextConversions, TextShowsDatesInTheDateSystemOfTheWorkbook) {
  TFakeWorkbook book1904({u"Sheet1"}, true);
  ExpectCases(book1904, {
      {u"=TEXT(0,\"yyyy-mm-dd\")", "\"1904-01-01\""},
      {u"=TEXT(DATE(2024,1,1),\"d mmm yyyy\")", "\"1 Jan 2024\""},
      {u"=TEXT(\"2024-03-05\",\"dd/mm/yyyy\")", "\"05/03/2024\""},
      {u"=TEXT(-1,\"yyyy-mm-dd\")", "\"-1904-01-02\""},  // before the start: a minus sign
  });
}

TEST_F(TextConversions, ValueReadsTextsByTheRegionalSettings) {
  Book.SetValue(1, 5, 1, TCellValue::CreateNumber(5));
  ExpectCases(Book, {
      {u"=VALUE(\"12%\")", "0.12"},
      {u"=VALUE(\"1e3\")", "1000"},
      {u"=VALUE(\"1/2/2024\")", "45293"},
      {u"=VALUE(\"\")", "#VALUE!"},
      {u"=VALUE(TRUE)", "#VALUE!"},
      {u"=VALUE(\"abc\")", "#VALUE!"},
      {u"=VALUE(A5)", "5"},
      {u"=VALUE({\"1\",\"x\";\"3\",4})", "{1,#VALUE!;3,4}"},
      // Thousands separators between groups of three digits, and the currency symbol.
      {u"=VALUE(\"1,234\")", "1234"},
      {u"=VALUE(\"1,234.5\")", "1234.5"},  // no date
      {u"=VALUE(\"-12,345,678%\")", "-123456.78"},
      {u"=VALUE(\"$1,000\")", "1000"},
      // Parentheses make a number negative, as an accounting format shows it (Excel: -1000); a
      // signed number or a date inside them is no number.
      {u"=VALUE(\"($1,000)\")", "-1000"},
      {u"=VALUE(\"(1000)\")", "-1000"},
      {u"=VALUE(\"(-5)\")", "#VALUE!"},
      {u"=VALUE(\"(1/2/2024)\")", "#VALUE!"},
      {u"=VALUE(\"()\")", "#VALUE!"},
      {u"=VALUE(\"(5\")", "#VALUE!"},
      {u"=VALUE(\"1.5,000\")", "#VALUE!"},
      {u"=VALUE(\",123\")", "#VALUE!"},
  });
}

// A text read as a number by an operator, by a number argument typed as text and by VALUE: one
// reading for all three (Excel: "($1,000)"+0 is -1000 as VALUE("($1,000)") is, and a text it cannot
// read is #VALUE! for each).
struct TTextReading {
  std::u16string Text;
  const char* Number;
};

// The formulas reading each text: "t"+0 and VALUE("t"), and SUM("t",0), where gnumeric skips a
// text it is given (0) while Excel converts it.
struct TReadingFormulas {
  std::vector<std::u16string> Formulas;
  std::vector<TFormulaCase> OperatorAndValue, Sum;
};

TReadingFormulas FormulasReading(const std::vector<TTextReading>& readings) {
  TReadingFormulas formulas;
  // Around the text in quotes: an operator, VALUE, SUM.
  const std::pair<std::u16string, std::u16string> readers[] = {{u"", u"+0"}, {u"VALUE(", u")"}, {u"SUM(", u",0)"}};
  for (const TTextReading& r : readings)
    for (const auto& [before, after] : readers) formulas.Formulas.push_back(u"=" + before + u"\"" + r.Text + u"\"" + after);
  for (size_t i = 0; i < formulas.Formulas.size(); ++i) {
    const TFormulaCase c{formulas.Formulas[i].c_str(), readings[i / 3].Number};
    (i % 3 == 2 ? formulas.Sum : formulas.OperatorAndValue).push_back(c);
  }
  return formulas;
}

TEST_F(TextConversions, OperatorsArgumentsAndValueReadATextAlike) {
  const TReadingFormulas formulas = FormulasReading({
      {u"($1,000)", "-1000"},
      {u"$1,000", "1000"},
      {u"(1000)", "-1000"},
      {u" ( 1000 ) ", "-1000"},
      {u"1,234.5", "1234.5"},  // a grouped number before a date
      {u"-1,234", "-1234"},
      {u"12%", "0.12"},
      {u"1e3", "1000"},
      // No number: groups of other lengths, a sign or nothing in the parentheses, a bare symbol.
      {u"1,00,0", "#VALUE!"},
      {u",123", "#VALUE!"},
      {u"$", "#VALUE!"},
      {u"()", "#VALUE!"},
      {u"(-1)", "#VALUE!"},
      {u"(5", "#VALUE!"},
      {u"--1", "#VALUE!"},
      {u"1e", "#VALUE!"},
      {u"(1/2/2024)", "#VALUE!"},
  });
  ExpectCasesWithGnumeric(Book, {}, formulas.OperatorAndValue);
  ExpectCases(Book, formulas.Sum);
}

// A whole number, a space and a fraction is that number, before any date reading takes it for day,
// month and year ("1 1/2" was 1 January 2002, 37257); Excel gives 1.5 for each of "1 1/2"+0,
// VALUE("1 1/2") and --"1 1/2". An elapsed time of more than a day is its hours ("25:00" is
// 1.041666..., Excel 1.04166666666667), up to Excel's largest, 9999:59:59.
TEST_F(TextConversions, MixedFractionsAndElapsedTimesAreNumbers) {
  const TReadingFormulas formulas = FormulasReading({
      {u"1 1/2", "1.5"},
      {u"-1 1/2", "-1.5"},  // the sign is the whole number's
      {u"0 1/2", "0.5"},    // was #VALUE!: no date has a day 0
      {u"0 3/2", "1.5"},    // a numerator past its denominator carries, as Excel shows it: 1 1/2
      {u"12 3/4", "12.75"},
      {u"2 1/16", "2.0625"},
      {u"25:00", "1.0416666666666667"},
      {u"24:00", "1"},
      {u"36:15:30", "1.5107638888888888"},
      {u"9999:59:59", "416.66665509259258"},
      {u"10000:00", "#VALUE!"},
      {u"25:60", "#VALUE!"},
      {u"25:00:60", "#VALUE!"},
      // Year and month in digits, the year first: no date (Excel stored #VALUE! for "2019/01"+0,
      // where the text was read as 1 January 2019).
      {u"2019/01", "#VALUE!"},
      {u"2019/1/5", "43470"},  // with its day it is one
  });
  ExpectCases(Book, formulas.OperatorAndValue);
  ExpectCases(Book, formulas.Sum);
  ExpectCases(Book, {
      {u"=--\"1 1/2\"", "1.5"},
      // A fraction alone stays a date of this year, as Excel reads "1/2" (2 January).
      {u"=\"1/2\"+0=DATE(YEAR(NOW()),1,2)", "TRUE"},
  });
}

// A month, by its number or name, and a year alone are the first day of that month: Excel reads
// "1/2019" and "Jan 2019" as 1 January 2019 (43466) where each gave #VALUE!. A number after a
// month that can be its day is the day ("Jan 19" is 19 January of this year, as Excel reads it),
// and a year first stays no date ("2019/01", #VALUE! in Excel).
TEST_F(TextConversions, AMonthAndItsYearAreTheMonthsFirstDay) {
  const TReadingFormulas formulas = FormulasReading({
      {u"1/2019", "43466"},
      {u"Jan 2019", "43466"},
      {u"January 2019", "43466"},
      {u"12/2019", "43800"},
      {u"Dec-2019", "43800"},
      {u"13/2019", "#VALUE!"},  // no thirteenth month
      {u"0/2019", "#VALUE!"},
      {u"2019/01", "#VALUE!"},
  });
  ExpectCases(Book, formulas.OperatorAndValue);
  ExpectCases(Book, formulas.Sum);
  ExpectCases(Book, {
      {u"=\"Jan 19\"+0=DATE(YEAR(NOW()),1,19)", "TRUE"},
      {u"=DATEVALUE(\"1/2019\")", "43466"},
      {u"=DATEVALUE(\"Jan 2019\")", "43466"},
  });
  TFakeWorkbook book1904({u"Sheet1"}, true);
  ExpectCases(book1904, {
      {u"=\"1/2019\"+0", "42004"},
      {u"=DATEVALUE(\"Jan 2019\")", "42004"},
  });
}

// Date texts, and the day the 1900 system counts that the calendar lacks, which gnumeric's calendar
// has not (and gnumeric's VALUE of a date keeps the date's format): every reading takes it as
// DATEVALUE does (Excel: 60); the 1904 system has no such day.
TEST_F(TextConversions, EveryReadingTakesTheLeapDayOf1900) {
  const TReadingFormulas formulas = FormulasReading({
      {u"2/29/1900", "60"},
      {u"29-Feb-1900", "60"},
      {u"2/29/1900 12:00", "60.5"},
      {u"2/28/1900", "59"},
      {u"3/1/1900", "61"},
      {u"2/30/1900", "#VALUE!"},
  });
  ExpectCases(Book, formulas.OperatorAndValue);
  ExpectCases(Book, formulas.Sum);
  TFakeWorkbook book1904({u"Sheet1"}, true);
  ExpectCases(book1904, {
      {u"=\"2/29/1900\"+0", "#VALUE!"},
      {u"=VALUE(\"2/29/1900\")", "#VALUE!"},
      {u"=\"2/29/1904\"+0", "59"},
  });
}

// A text in a cell a range or reference argument reads is skipped by SUM, not converted; one typed
// as the argument is.
TEST_F(TextConversions, SumSkipsTheTextsOfCellsItReads) {
  Book.SetValue(1, 1, 1, TCellValue::CreateString(u"(1000)"));
  Book.SetValue(1, 2, 1, TCellValue::CreateNumber(5));
  ExpectCases(Book, {
      {u"=SUM(A1,A2)", "5"},
      {u"=SUM(A1:A2)", "5"},
      {u"=A1+A2", "-995"},
      {u"=SUM(\"(1000)\",A2)", "-995"},
  });
}

// Integer arguments read a text as an operator does, where they read it their own way before
// (CHOOSE("$2","a","b") was #VALUE! while CHAR("$65") was "A"): a currency symbol, groups of
// thousands, a mixed fraction and a date text as its serial (2/1/1900 is 33).
TEST_F(TextConversions, IntegerArgumentsReadATextAsOperatorsDo) {
  ExpectCases(Book, {
      {u"=CHOOSE(\"$2\",\"a\",\"b\")", "\"b\""},
      {u"=INDEX({1,2,3},1,\"$2\")", "2"},
      {u"=LEN(REPT(\"a\",\"1,000\"))", "1000"},
      {u"=LEFT(\"abcdef\",\"2/1/1900\")", "\"abcdef\""},
      {u"=MID(\"abcdef\",\"(1)\",2)", "#VALUE!"},  // a negative start
      {u"=RIGHT(\"abcdef\",\"2 1/2\")", "\"ef\""},
      {u"=CHAR(\"$65\")", "\"A\""},
      {u"=ROMAN(\"1,000\")", "\"M\""},
      {u"=CHOOSE(\"x\",\"a\",\"b\")", "#VALUE!"},
      {u"=REPT(\"a\",\"\")", "#VALUE!"},
  });
}

TEST_F(TextConversions, ValueReadsTheSeparatorsOfOtherSettings) {
  TRegionalSettings settings = CopyInvariantFormatSettings();
  settings.DecimalSeparator = u',';
  settings.ThousandSeparator = u'.';
  settings.CurrencyString = u"€";
  TScopedSystemFormatSettings scoped(settings);
  ExpectCases(Book, {
      {u"=VALUE(\"1.234,5\")", "1234.5"},
      {u"=VALUE(\"1.234.567 €\")", "1234567"},
      {u"=VALUE(\"-1.234,5%\")", "-12.345"},
      // Operators read a text with the same settings.
      {u"=\"1.234,5\"+0", "1234.5"},
      {u"=\"(1.234 €)\"*2", "-2468"},
      {u"=SUM(\"1.234\",1)", "1235"},
      {u"=\"1,234.5\"+0", "#VALUE!"},
  });
}

TEST_F(TextConversions, CodesAndPassingValuesThrough) {
  ExpectCases(Book, {
      {u"=CODE(\"A\")", "65"},
      {u"=CODE(\"€uro\")", "128"},
      {u"=CODE(\"\u4e00\")", "63"},  // not in the code page: "?"
      {u"=CODE(\"\")", "#VALUE!"},
      {u"=T(5)", "\"\""},
      {u"=T(\"a\")", "\"a\""},
      {u"=T(#DIV/0!)", "#DIV/0!"},
      {u"=N(\"7\")", "0"},
      {u"=N(TRUE)", "1"},
      {u"=N(4.5)", "4.5"},
      {u"=N(#NUM!)", "#NUM!"},
      {u"=HYPERLINK(\"x\",\"label\")", "\"label\""},
      {u"=HYPERLINK(\"x\")", "\"x\""},
      {u"=HYPERLINK(#N/A,\"label\")", "#N/A"},
      {u"=TRUE()", "TRUE"},
      {u"=FALSE()", "FALSE"},
  });
}

TEST_F(TextConversions, DollarAndFixedRoundAndGroup) {
  ExpectCases(Book, {
      {u"=DOLLAR(1234.567)", "\"$1,234.57\""},
      {u"=DOLLAR(-1234.567)", "\"($1,234.57)\""},  // a negative amount in parentheses
      {u"=DOLLAR(1234.567,-2)", "\"$1,200\""},
      {u"=DOLLAR(1,20)", "\"$1.00000000000000000000\""},
      {u"=DOLLAR(1,128)", "#VALUE!"},
      {u"=DOLLAR(\"x\")", "#VALUE!"},
      {u"=FIXED(1234.567,1)", "\"1,234.6\""},
      {u"=FIXED(1234.567,1,TRUE)", "\"1234.6\""},
      {u"=FIXED(1234.567)", "\"1,234.57\""},
      {u"=FIXED(-0.5,0)", "\"-1\""},
      {u"=FIXED(1234.567,-2)", "\"1,200\""},
      {u"=FIXED(0.5,17)", "\"0.50000000000000000\""},
      {u"=FIXED(1,2,\"x\")", "#VALUE!"},
      {u"=FIXED(1E20,0)", "\"100,000,000,000,000,000,000\""},  // every integer digit, as "#,##0" shows it
  });
}

// DOLLAR writes the amount as the workbook's currency format (built-in format 7) places its symbol
// and sign, with the separators of the settings; the currency pattern of the process's settings
// (the C locale's is "$ 1") plays no part.
TEST_F(TextConversions, DollarFollowsTheCurrencyFormatOfTheWorkbook) {
  TRegionalSettings settings = CopyInvariantFormatSettings();
  settings.CurrencyString = u"¤";
  settings.CurrencyFormat = 2;  // "¤ 1"
  settings.NegCurrFormat = 9;   // "-¤ 1"
  TScopedSystemFormatSettings scoped(settings);
  ExpectCases(Book, {
      {u"=DOLLAR(4.567)", "\"$4.57\""},
      {u"=DOLLAR(-1)", "\"($1.00)\""},
  });
  Book.NumberFormats[7] = u"\"£\"#,##0.00;[Red]\\-\"£\"#,##0.00";
  ExpectCases(Book, {
      {u"=DOLLAR(1234.567)", "\"£1,234.57\""},
      {u"=DOLLAR(-1234.567,0)", "\"-£1,235\""},
  });
  Book.NumberFormats[7] = u"#,##0.00\\ \"€\";\\-#,##0.00\\ \"€\"";
  settings.DecimalSeparator = u',';
  settings.ThousandSeparator = u'.';
  TScopedSystemFormatSettings separators(settings);
  ExpectCases(Book, {
      {u"=DOLLAR(1234.5)", "\"1.234,50 €\""},
      {u"=DOLLAR(-1234.5)", "\"-1.234,50 €\""},
      // Decimals beyond 15 are zeros after the last digit, before the trailing symbol.
      {u"=DOLLAR(1,18)", "\"1,000000000000000000 €\""},
      {u"=FIXED(1234.5,1)", "\"1.234,5\""},
  });
  Book.NumberFormats[7] = u"[$€-407] #,##0.00";  // one section: a minus sign for negative amounts
  ExpectCases(Book, {{u"=DOLLAR(-2)", "\"-€ 2,00\""}});
}

}  // namespace
