// Worksheet functions that need a real workbook (cell formats, column widths, formula cells read as
// text): CELL and the database functions, formula text evaluated in a workbook object the test
// builds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "Core/functions/FunctionCases.h"
#include "Core/functions/GnumericCheck.h"
#include "Core/text/FormatSettings.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"

namespace Vexilo {
namespace {

using Testing::GnumericResults;
using Testing::ResultText;
using Testing::SameAsGnumeric;
using Testing::TDataCell;
using Testing::SameResult;
using Testing::TFormulaCase;

class WorkbookFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeEngine();
    Book.NewFile(2, 0);
  }

  // The value formula text gives in a cell of sheet 1 right of the test's data, in its first row
  // (so that the sheet's used rows stay those of the data).
  std::string Evaluate(const std::u16string& formula) {
    Book.SetCellValueOnSheet(1, 1, 200, TCellValue::CreateFormula(TFormula::CreateFromText(formula)), -1);
    return ResultText(Book.RecalcCell(1, 1, 200, true).ToFormulaValue());
  }
  void ExpectCases(const std::vector<TFormulaCase>& cases) {
    for (const TFormulaCase& c : cases) {
      const std::string actual = Evaluate(c.Formula);
      EXPECT_TRUE(SameResult(actual, c.Expected))
          << ToUtf8(c.Formula) << "\n  gives    " << actual << "\n  expected " << c.Expected;
    }
  }
  // A cell format like XF 0 changed by the caller.
  template <class TChange>
  int32_t FormatWith(TChange change) {
    TVxlFormat format = Book.GetFormat(0);
    change(format);
    return Book.AddFormat(format);
  }
  void SetText(int32_t sheet, int32_t row, int32_t col, const char16_t* text, int32_t xf = -1) {
    Book.SetCellValueOnSheet(sheet, row, col, TCellValue::CreateString(text), xf);
  }
  void SetNumber(int32_t sheet, int32_t row, int32_t col, double number, int32_t xf = -1) {
    Book.SetCellValueOnSheet(sheet, row, col, TCellValue::CreateNumber(number), xf);
  }

  TScopedSystemFormatSettings Settings{"en-US"};
  TXlsFile Book;
};

TEST_F(WorkbookFunctions, CellPrefixFollowsTheAlignmentOfATextCell) {
  const auto align = [&](THVxlAlignment a) { return FormatWith([&](TVxlFormat& f) { f.HAlignment = a; }); };
  SetText(1, 1, 1, u"plain");
  SetText(1, 1, 2, u"middle", align(THVxlAlignment::Center));
  SetText(1, 1, 3, u"right", align(THVxlAlignment::Right));
  SetText(1, 1, 4, u"fill", align(THVxlAlignment::Fill));
  SetText(1, 1, 5, u"across", align(THVxlAlignment::CenteredAcrossSelection));
  SetText(1, 1, 6, u"left", align(THVxlAlignment::Left));
  SetNumber(1, 1, 7, 5, align(THVxlAlignment::Right));
  SetText(2, 3, 3, u"other sheet", align(THVxlAlignment::Right));
  Book.SetCellValueOnSheet(1, 1, 8, TCellValue::CreateFormula(TFormula::CreateFromText(u"=\"a\"&\"b\"")), -1);
  ExpectCases({
      {u"=CELL(\"prefix\",A1)", "\"'\""},
      {u"=CELL(\"prefix\",B1)", "\"^\""},
      {u"=CELL(\"PREFIX\",C1)", "\"\"\""},
      {u"=CELL(\"prefix\",D1)", "\"\\\""},
      {u"=CELL(\"prefix\",E1)", "\"^\""},
      {u"=CELL(\"prefix\",F1)", "\"'\""},
      {u"=CELL(\"prefix\",G1)", "\"\""},   // a number has no prefix, whatever its alignment
      {u"=CELL(\"prefix\",Z9)", "\"\""},   // nor has an empty cell
      {u"=CELL(\"prefix\",H1)", "\"\""},   // nor a formula, even one that gives a text
      {u"=CELL(\"prefix\",Sheet2!C3)", "\"\"\""},
      {u"=CELL(\"prefix\",B1:C1)", "\"^\""},  // the top-left cell of a range
  });
}

TEST_F(WorkbookFunctions, CellProtectReadsTheLockOfTheFormatTheCellShows) {
  const int32_t unlocked = FormatWith([](TVxlFormat& f) { f.Locked = false; });
  const int32_t locked = FormatWith([](TVxlFormat& f) { f.Locked = true; });
  SetNumber(1, 2, 1, 1, unlocked);
  SetNumber(1, 2, 2, 1, locked);
  SetText(1, 2, 3, u"x");
  SetText(2, 2, 1, u"x", unlocked);
  ExpectCases({
      {u"=CELL(\"protect\",A2)", "0"},
      {u"=CELL(\"protect\",B2)", "1"},
      {u"=CELL(\"protect\",C2)", "1"},   // the default format is locked
      {u"=CELL(\"protect\",Q50)", "1"},  // so is an empty cell
      {u"=CELL(\"protect\",Sheet2!A2)", "0"},
      {u"=CELL(\"protect\",Sheet2!B2)", "1"},
  });
}

TEST_F(WorkbookFunctions, CellWidthIsTheColumnWidthInWholeCharacters) {
  Book.SetActiveSheet(1);
  Book.SetColWidth(1, 2340);  // 8.43 characters, the usual default
  Book.SetColWidth(2, 3000);  // 11.72 characters with 0.75 of padding: 10.97
  Book.SetColWidth(3, 2880);  // exactly 10.5: rounded to even
  Book.SetColWidth(4, 3136);  // exactly 11.5
  Book.SetColWidth(5, 100);   // narrower than the padding
  Book.SetColWidth(6, 3000);
  Book.SetColHidden(6, true);
  Book.SetActiveSheet(2);
  Book.SetColWidth(2, 5000);
  Book.SetActiveSheet(1);
  ExpectCases({
      {u"=CELL(\"width\",A1)", "8"},
      {u"=CELL(\"width\",B7)", "11"},
      {u"=CELL(\"width\",C1)", "10"},
      {u"=CELL(\"width\",D1)", "12"},
      {u"=CELL(\"width\",E1)", "0"},
      {u"=CELL(\"width\",F1)", "0"},  // hidden
      {u"=CELL(\"width\",Sheet2!B1)", "19"},
      {u"=CELL(\"width\",B1:C1)", "11"},
      {u"=CELL(\"color\",A1)", "#VALUE!"},
  });
}

// The database A1:C6 (Region, Month, Amount) and its criteria ranges, all on sheet 1.
class DatabaseFunctions : public WorkbookFunctions {
 protected:
  void SetUp() override {
    WorkbookFunctions::SetUp();
    const char16_t* records[][3] = {{u"Region", u"Month", u"Amount"}, {u"North", u"May", nullptr},
                                    {u"South", u"May", nullptr},      {u"North", u"June", nullptr},
                                    {u"West", u"June", u"n/a"},       {u"South", u"July", nullptr}};
    const double amounts[] = {0, 100, 200, 150, 0, 50};
    for (int32_t row = 1; row <= 6; ++row) {
      SetText(1, row, 1, records[row - 1][0]);
      SetText(1, row, 2, records[row - 1][1]);
      if (records[row - 1][2] != nullptr) SetText(1, row, 3, records[row - 1][2]);
      else SetNumber(1, row, 3, amounts[row - 1]);
    }
    // Criteria ranges: E1:E2 Region North; E1:F2 and Month May; G1:G3 North or South; H1:H2 a row
    // without conditions; I1:I2 a computed criterion; J, K, L: headers that name no field.
    SetText(1, 1, 5, u"Region");
    SetText(1, 2, 5, u"North");
    SetText(1, 1, 6, u"month");
    SetText(1, 2, 6, u"May");
    SetText(1, 1, 7, u"REGION");
    SetText(1, 2, 7, u"North");
    SetText(1, 3, 7, u"South");
    SetText(1, 1, 8, u"Region");
    SetFormula(1, 2, 9, u"=C2>120");
    SetText(1, 1, 10, u"Nothing");
    Book.SetCellValueOnSheet(1, 2, 10, TCellValue::CreateBoolean(false), -1);
    SetText(1, 1, 11, u"Nothing");
    Book.SetCellValueOnSheet(1, 2, 11, TCellValue::CreateBoolean(true), -1);
    SetText(1, 1, 12, u"Nothing");
    SetText(1, 2, 12, u"abc");
    SetText(1, 1, 13, u"Region");
    SetText(1, 2, 13, u"Nobody");
    SetText(1, 1, 14, u"Region");
    SetText(1, 2, 14, u"=");  // selects records whose region is empty
    SetFormula(1, 2, 16, u"=$C$1:$C$10>120");  // P2: the row of the record by implicit intersection
  }
  void SetFormula(int32_t sheet, int32_t row, int32_t col, const char16_t* text) {
    Book.SetCellValueOnSheet(sheet, row, col, TCellValue::CreateFormula(TFormula::CreateFromText(text)), -1);
  }
};

TEST_F(DatabaseFunctions, CriteriaRowsJoinTheirConditionsAndEachOtherAsTheySay) {
  ExpectCases({
      {u"=DSUM(A1:C6,\"Amount\",E1:E2)", "250"},
      {u"=DSUM(A1:C6,\"Amount\",E1:F2)", "100"},   // both conditions of a row
      {u"=DSUM(A1:C6,\"Amount\",G1:G3)", "500"},   // either row
      {u"=DSUM(A1:C6,\"Amount\",H1:H2)", "500"},   // a row without conditions selects every record
      {u"=DSUM(A1:C6,\"Amount\",I1:I2)", "350"},   // the computed criterion moves down with the record
      {u"=DSUM(A1:C6,\"Amount\",P1:P2)", "350"},   // ... and stands in the record's row
      {u"=DCOUNTA(A1:C6,\"Amount\",I1:I2)", "3"},  // a text compares above any number
      {u"=DSUM(A1:C6,\"Amount\",J1:J2)", "0"},     // FALSE under a header that names no field
      {u"=DSUM(A1:C6,\"Amount\",K1:K2)", "500"},   // TRUE adds no condition
      {u"=DSUM(A1:C6,\"Amount\",L1:L2)", "0"},     // a text selects nothing either
      {u"=DSUM(A:C,\"Amount\",E1:E2)", "250"},     // whole columns
      {u"=DSUM(A1:C6,\"amount\",E1:E2)", "250"},
      {u"=DSUM(A1:C6,3,E1:E2)", "250"},
      {u"=DSUM(A1:C6,3.9,E1:E2)", "250"},
      {u"=DSUM(A1:C6,0,E1:E2)", "#VALUE!"},
      {u"=DSUM(A1:C6,4,E1:E2)", "#VALUE!"},
      {u"=DSUM(A1:C6,\"Nope\",E1:E2)", "#VALUE!"},
      {u"=DSUM(A1:C6,3,E1:E1)", "#VALUE!"},       // criteria without a condition row
      {u"=DSUM(A1:C1,3,E1:E2)", "#VALUE!"},       // a database without records
      {u"=DSUM(A1:C6,3,1/0)", "#VALUE!"},         // an error operand: #VALUE!, not its error
      {u"=DSUM(A1:C6,1/0,E1:E2)", "#DIV/0!"},     // ... except the field's
      {u"=DSUM((A1:C3,A4:C6),3,E1:E2)", "#VALUE!"},
      {u"=DSUM(Sheet1:Sheet2!A1:C6,3,E1:E2)", "#VALUE!"},
  });
}

TEST_F(DatabaseFunctions, EachFunctionFoldsTheSelectedFieldValues) {
  ExpectCases({
      {u"=DCOUNT(A1:C6,\"Amount\",H1:H2)", "4"},
      {u"=DCOUNTA(A1:C6,\"Amount\",H1:H2)", "5"},
      {u"=DCOUNT(A1:C6,\"Region\",H1:H2)", "0"},
      {u"=DAVERAGE(A1:C6,\"Amount\",E1:E2)", "125"},
      {u"=DAVERAGE(A1:C6,\"Amount\",M1:M2)", "#DIV/0!"},
      {u"=DMIN(A1:C6,\"Amount\",H1:H2)", "50"},
      {u"=DMAX(A1:C6,\"Amount\",H1:H2)", "200"},
      {u"=DMIN(A1:C6,\"Amount\",M1:M2)", "0"},
      {u"=DPRODUCT(A1:C6,\"Amount\",E1:E2)", "15000"},
      {u"=DPRODUCT(A1:C6,\"Amount\",M1:M2)", "0"},
      {u"=DGET(A1:C6,\"Amount\",E1:F2)", "100"},
      {u"=DGET(A1:C6,\"Month\",E1:F2)", "\"May\""},
      {u"=DGET(A1:C6,\"Amount\",E1:E2)", "#NUM!"},
      {u"=DGET(A1:C6,\"Amount\",M1:M2)", "#VALUE!"},
      {u"=DGET(A1:C6,\"Amount\",G1:G3)", "#NUM!"},     // several records by two criteria rows
      {u"=DGET(A1:C6,\"Amount\",H1:H2)", "#NUM!"},     // every record
      {u"=DGET(A1:C6,\"Nope\",E1:F2)", "#VALUE!"},     // a field that is not in the database
      {u"=DGET(A1:C6,\"Nope\",E1:E2)", "#VALUE!"},     // ... before several records are looked at
      {u"=DGET(A1:C6,4,E1:F2)", "#VALUE!"},
      {u"=DGET(A1:C6,\"Amount\",J1:J2)", "#VALUE!"},   // a criteria field not in the database: FALSE
      {u"=DGET(A1:C6,\"Amount\",L1:L2)", "#VALUE!"},   // ... or a text selects no record
      {u"=DGET(A1:C6,\"Amount\",K1:K2)", "#NUM!"},     // TRUE adds no condition
      // empty records below the used rows: one selected is DGET's value, two are too many
      {u"=DGET(A1:C7,\"Amount\",N1:N2)", "0"},  // the empty record: a formula cell holds it as 0
      {u"=DGET(A1:C8,\"Amount\",N1:N2)", "#NUM!"},
      {u"=DGET(A:C,\"Amount\",N1:N2)", "#NUM!"},
      {u"=DCOUNTA(A:C,\"Amount\",N1:N2)", "0"},
  });
}

TEST_F(DatabaseFunctions, VariancesTakeTwoPassesOverTheSameRecords) {
  const double values[] = {2, 4, 4, 4, 5, 5, 7, 9};
  SetText(2, 1, 1, u"V");
  for (int32_t i = 0; i < 8; ++i) SetNumber(2, i + 2, 1, values[i]);
  SetText(2, 1, 2, u"V");
  SetText(2, 2, 2, u"=9");
  SetText(2, 1, 3, u"V");
  SetText(2, 2, 3, u"<0");
  SetNumber(2, 12, 1, 1);  // below the database
  ExpectCases({
      {u"=DSTDEV(Sheet2!A1:A9,1,H1:H2)", "2.138089935299395"},
      {u"=DSTDEVP(Sheet2!A1:A9,1,H1:H2)", "2"},
      {u"=DVAR(Sheet2!A1:A9,1,H1:H2)", "4.571428571428571"},
      {u"=DVARP(Sheet2!A1:A9,1,H1:H2)", "4"},
      {u"=DVAR(Sheet2!A1:A9,1,Sheet2!B1:B2)", "#DIV/0!"},  // one selected number
      {u"=DVARP(Sheet2!A1:A9,1,Sheet2!B1:B2)", "0"},
      {u"=DVARP(Sheet2!A1:A9,1,Sheet2!C1:C2)", "#DIV/0!"},
      {u"=DSTDEV(A1:C6,3,H1:H2)", "64.54972243679028"},   // the text is passed over
  });
}

TEST_F(DatabaseFunctions, AnErrorInTheFieldEndsTheFoldsThatAddIt) {
  SetText(2, 1, 5, u"X");
  SetNumber(2, 2, 5, 1);
  Book.SetCellValueOnSheet(2, 3, 5, TCellValue::CreateError(kErrorDiv0), -1);
  ExpectCases({
      {u"=DSUM(Sheet2!E1:E3,1,H1:H2)", "#DIV/0!"},
      {u"=DMAX(Sheet2!E1:E3,1,H1:H2)", "#DIV/0!"},
      {u"=DCOUNT(Sheet2!E1:E3,1,H1:H2)", "1"},
      {u"=DCOUNTA(Sheet2!E1:E3,1,H1:H2)", "2"},
  });
}

// A names table A1:B5 (topaz 1, stop 2, other 3, atop 4) with criteria ranges beside it: a plain
// text criterion finds the names that begin with it, as in Excel; the results are checked against
// gnumeric too, which reads such criteria alike.
TEST_F(WorkbookFunctions, ADatabaseTextCriterionFindsTheTextsThatBeginWithIt) {
  const auto text = [](const char16_t* t) { return TCellValue::CreateString(t); };
  const auto number = [](double n) { return TCellValue::CreateNumber(n); };
  const std::vector<TDataCell> cells = {
      {1, 1, text(u"Name")},   {1, 2, text(u"Amount")}, {2, 1, text(u"topaz")}, {2, 2, number(1)},
      {3, 1, text(u"stop")},   {3, 2, number(2)},       {4, 1, text(u"other")}, {4, 2, number(3)},
      {5, 1, text(u"atop")},   {5, 2, number(4)},
      {1, 4, text(u"Name")},   {2, 4, text(u"top")},     // D: begins with "top"
      {1, 5, text(u"Name")},   {2, 5, text(u"=top")},    // E: the whole text "top"
      {1, 6, text(u"name")},   {2, 6, text(u"<>top")},   // F: any name but "top"
      {1, 7, text(u"Name")},   {2, 7, text(u"T")},       // G: a letter, any case
      {1, 8, text(u"Name")},   {2, 8, text(u"?to")},     // H: wildcards and then anything
      {1, 9, text(u"Amount")}, {2, 9, text(u"2")},       // I: a numeric text is a number
      {1, 10, text(u"Name")},  {2, 10, text(u"topaz")},  // J: a whole name begins with itself
      {1, 11, text(u"Name")},  {2, 11, text(u"o")},     {1, 12, text(u"Amount")}, {2, 12, text(u">2")},
  };
  for (const TDataCell& cell : cells) Book.SetCellValueOnSheet(1, cell.Row, cell.Col, cell.Value, -1);
  const std::vector<TFormulaCase> cases = {
      {u"=DGET(A1:B5,\"Name\",D1:D2)", "\"topaz\""},
      {u"=DCOUNTA(A1:B5,\"Name\",D1:D2)", "1"},
      {u"=DSUM(A1:B5,\"Amount\",D1:D2)", "1"},
      {u"=DCOUNTA(A1:B5,\"Name\",E1:E2)", "0"},
      {u"=DGET(A1:B5,\"Name\",E1:E2)", "#VALUE!"},
      {u"=DCOUNTA(A1:B5,\"Name\",F1:F2)", "4"},
      {u"=DGET(A1:B5,\"Amount\",G1:G2)", "1"},
      {u"=DSUM(A1:B5,\"Amount\",H1:H2)", "6"},     // stop and atop
      {u"=DGET(A1:B5,\"Name\",I1:I2)", "\"stop\""},
      {u"=DGET(A1:B5,\"Amount\",J1:J2)", "1"},
      {u"=DGET(A1:B5,\"Name\",K1:L2)", "\"other\""},  // both conditions of the row
      {u"=DMAX(A1:B5,\"Amount\",F1:G2)", "1"},
  };
  ExpectCases(cases);
  const std::vector<std::string> gnumeric = GnumericResults(cells, cases);
  ASSERT_EQ(gnumeric.size(), cases.size()) << gnumeric[0];
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_TRUE(SameAsGnumeric(gnumeric[i], cases[i].Expected))
        << ToUtf8(cases[i].Formula) << "\n  gnumeric gives " << gnumeric[i] << "\n  expected       " << cases[i].Expected;
}

// A database criterion with a "*" or "?" of its own selects texts only, as COUNTIF's does (Excel's
// COUNTIF of 12342 against "1*" is 0); a number or a criterion without wildcards still selects a
// number by its value. A1:A5: k; 12342; the text 12342; 1x; 7. Criteria C: "1*"; D: "*"; E: 12342;
// F: "=?".
TEST_F(WorkbookFunctions, ADatabaseWildcardCriterionSelectsTextsOnly) {
  SetText(1, 1, 1, u"k");
  SetNumber(1, 2, 1, 12342);
  SetText(1, 3, 1, u"12342");
  SetText(1, 4, 1, u"1x");
  SetNumber(1, 5, 1, 7);
  const char16_t* criteria[] = {u"1*", u"*", nullptr, u"=?"};
  for (int32_t col = 3; col <= 6; ++col) {
    SetText(1, 1, col, u"k");
    if (criteria[col - 3] != nullptr) SetText(1, 2, col, criteria[col - 3]);
    else SetNumber(1, 2, col, 12342);
  }
  ExpectCases({
      {u"=DCOUNTA(A1:A5,1,C1:C2)", "2"},
      {u"=DCOUNT(A1:A5,1,C1:C2)", "0"},
      {u"=DCOUNTA(A1:A5,1,D1:D2)", "2"},
      {u"=DCOUNTA(A1:A5,1,E1:E2)", "2"},   // the number and the numeric text
      {u"=DCOUNTA(A1:A5,1,F1:F2)", "0"},   // a text of one character: not the number 7
      {u"=DSUM(A1:A5,1,E1:E2)", "12342"},
  });
}

// A criteria cell of "=" alone selects the records whose field is blank, "<>" alone the others; a field
// holding the empty text is not blank to them, as for COUNTIF (COUNTIF over such a cell with "=" is 0
// and with "<>" 1 in Excel). A1:B4: k, v; the empty text (a formula's), 5; nothing, 7; x, 1. By the
// engine alone: gnumeric's check writes the empty text as a blank cell.
TEST_F(WorkbookFunctions, ADatabaseCriterionOfEqualsAloneSelectsBlankFields) {
  SetText(1, 1, 1, u"k");
  SetText(1, 1, 2, u"v");
  Book.SetCellValueOnSheet(1, 2, 1, TCellValue::CreateFormula(TFormula::CreateFromText(u"=\"\"")), -1);
  SetNumber(1, 2, 2, 5);
  SetNumber(1, 3, 2, 7);
  SetText(1, 4, 1, u"x");
  SetNumber(1, 4, 2, 1);
  SetText(1, 1, 4, u"k");
  SetText(1, 2, 4, u"=");
  SetText(1, 1, 5, u"k");
  SetText(1, 2, 5, u"<>");
  ExpectCases({
      {u"=DSUM(A1:B4,\"v\",D1:D2)", "7"},
      {u"=DSUM(A1:B4,\"v\",E1:E2)", "6"},
      {u"=DCOUNTA(A1:B4,\"k\",E1:E2)", "2"},
      {u"=COUNTIF(A2:A4,\"=\")", "1"},
      {u"=COUNTIF(A2:A4,\"<>\")", "2"},
  });
}

// Computed criteria: a formula under a header that is blank or names no field, written for the first
// record row, selects the records for which it is TRUE. By the engine alone: gnumeric selects no
// record by such a criterion.
TEST_F(WorkbookFunctions, ADatabaseFormulaCriterionSelectsTheRecordsItIsTrueFor) {
  const char16_t* names[] = {u"topaz", u"stop", u"other", u"atop"};
  SetText(1, 1, 1, u"Name");
  SetText(1, 1, 2, u"Amount");
  for (int32_t row = 2; row <= 5; ++row) {
    SetText(1, row, 1, names[row - 2]);
    SetNumber(1, row, 2, row - 1);
  }
  const auto formula = [&](int32_t row, int32_t col, const char16_t* text) {
    Book.SetCellValueOnSheet(1, row, col, TCellValue::CreateFormula(TFormula::CreateFromText(text)), -1);
  };
  formula(2, 4, u"=B2>2");                 // D1 blank
  SetText(1, 1, 5, u"Big");                // E1 names no field
  formula(2, 5, u"=B2>2");
  SetText(1, 1, 6, u"Starts");
  formula(2, 6, u"=LEFT(A2,1)=\"o\"");
  formula(2, 7, u"=B2>AVERAGE($B$2:$B$5)");  // G1 blank, an absolute range stays
  SetText(1, 1, 8, u"Name");                 // H: a field condition beside a computed one
  SetText(1, 2, 8, u"top");
  formula(2, 9, u"=B2<2");
  ExpectCases({
      {u"=DSUM(A1:B5,\"Amount\",D1:D2)", "7"},
      {u"=DSUM(A1:B5,\"Amount\",E1:E2)", "7"},
      {u"=DGET(A1:B5,\"Name\",F1:F2)", "\"other\""},
      {u"=DCOUNT(A1:B5,\"Amount\",G1:G2)", "2"},
      {u"=DGET(A1:B5,\"Amount\",H1:I2)", "1"},
      {u"=DCOUNTA(A1:B5,\"Name\",E1:F2)", "1"},  // both formulas of one row
  });
}

}  // namespace
}  // namespace Vexilo
