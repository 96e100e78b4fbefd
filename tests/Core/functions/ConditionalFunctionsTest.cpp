#include "FunctionCases.h"
#include "GnumericCheck.h"
#include "support/CellValues.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

using ConditionalFunctions = FunctionTest;


// Each criterion tested against one cell: COUNTIF of a one-cell range is 1 when the cell matches.
// The comparison operators take two numbers as equal when they agree to 15 significant digits, as a
// worksheet keeps them, and otherwise order them as they are: no wider tolerance.
TEST_F(ConditionalFunctions, ComparisonOperatorsAgreeToFifteenDigits) {
  ExpectCasesWithGnumeric(Book, {{1, 1, Num(1e-13)}}, {
      {u"=0.1+0.2=0.3", "TRUE"},
      {u"=(0.1+0.2)>0.3", "FALSE"},
      {u"=3*(1/3)=1", "TRUE"},
      {u"=1E-13=0", "FALSE"},
      {u"=1E-13>0", "TRUE"},
      {u"=A1>E5", "TRUE"},                 // an empty cell counts 0
      {u"=IF(A1=0,\"zero\",\"not\")", "\"not\""},
      {u"=2.0000000000001>2", "TRUE"},
      {u"=(1+1E-14)=1", "FALSE"},
      {u"=1E-300>0", "TRUE"},
  });
  // By the engine alone: gnumeric takes 1 + 2E-16 for a number other than 1, where both have the
  // same 15 digits.
  ExpectCases(Book, {
      {u"=(1+2E-16)=1", "TRUE"},
      {u"=(1+2E-16)>1", "FALSE"},
  });
}

TEST_F(ConditionalFunctions, CriteriaMatchCellsByTheirKind) {
  const TCellValue cells[] = {
      Num(5),                             // A1
      Text(u"5"),                         // A2
      Num(6),                             // A3
      TCellValue(),                       // A4 (not stored)
      Num(0.1 + 0.2),                     // A5
      Num(0.5),                           // A6
      TCellValue::CreateBoolean(true),    // A7
      Num(1),                             // A8
      Text(u"TRUE"),                      // A9
      Text(u""),                          // A10
      TCellValue::CreateError(kErrorNA),  // A11
      Text(u"apple"),                     // A12
      Text(u"A"),                         // A13
      Text(u"ab"),                        // A14
      Text(u"b"),                         // A15
      Text(u"*"),                         // A16
      Num(50),                            // A17
      Text(u"a"),                         // A18
      Num(0),                             // A19
      Num(2015),                          // A20
      Text(u">5"),                        // A21
      TCellValue::CreateDateTime(43831),  // A22: 1 January 2020
      Text(u"~TRUE"),                     // A23
  };
  for (int32_t row = 1; row <= int32_t(std::size(cells)); ++row)
    if (!cells[row - 1].IsEmpty()) Book.SetValue(1, row, 1, cells[row - 1]);
  ExpectCases(Book, {
      {u"=COUNTIF(A1,\"=5\")", "1"},
      {u"=COUNTIF(A1,\"5\")", "1"},
      {u"=COUNTIF(A1,\" 5 \")", "1"},
      {u"=COUNTIF(A1,5)", "1"},
      {u"=COUNTIF(A2,\"=5\")", "1"},       // a numeric text equals the number
      {u"=COUNTIF(A2,5)", "1"},
      {u"=COUNTIF(A2,\">4\")", "0"},       // ... but is never ordered against it
      {u"=COUNTIF(A1,\"<>5\")", "0"},
      {u"=COUNTIF(A2,\"<>5\")", "1"},
      {u"=COUNTIF(A3,\"<>5\")", "1"},
      {u"=COUNTIF(A4,\"<>5\")", "1"},
      // 0.1+0.2 is 0.3 within the tolerance for "=" and "<>" alike: exactly one of them holds
      {u"=COUNTIF(A5,\"=0.3\")", "1"},
      {u"=COUNTIF(A5,\"<>0.3\")", "0"},
      {u"=COUNTIF(A5,\">0.3\")", "0"},
      {u"=COUNTIF(A5,\">=0.3\")", "1"},
      {u"=COUNTIF(A6,\"50%\")", "1"},
      {u"=COUNTIF(A7,\"TRUE\")", "1"},
      {u"=COUNTIF(A7,\"true\")", "1"},
      {u"=COUNTIF(A7,TRUE)", "1"},
      {u"=COUNTIF(A8,TRUE)", "0"},
      {u"=COUNTIF(A9,TRUE)", "0"},
      {u"=COUNTIF(A7,\"<>FALSE\")", "1"},
      {u"=COUNTIF(A4,\"\")", "1"},
      {u"=COUNTIF(A4,\"=\")", "1"},
      {u"=COUNTIF(A10,\"\")", "1"},
      {u"=COUNTIF(A1,\"\")", "0"},
      {u"=COUNTIF(A1,\"<>\")", "1"},
      {u"=COUNTIF(A4,\"<>\")", "0"},
      {u"=COUNTIF(A10,\"<>\")", "1"},    // the empty text is not blank to "=" and "<>"
      {u"=COUNTIF(A10,\"=\")", "0"},
      // a reference to an empty cell is the criterion 0: it matches 0, not empty cells
      {u"=COUNTIF(A19,Z1)", "1"},
      {u"=COUNTIF(A4,Z1)", "0"},
      {u"=COUNTIF(A12,\"a*\")", "1"},
      {u"=COUNTIF(A13,\"a*\")", "1"},
      {u"=COUNTIF(A14,\"?b\")", "1"},
      {u"=COUNTIF(A15,\"?b\")", "0"},
      {u"=COUNTIF(A16,\"~*\")", "1"},
      {u"=COUNTIF(A12,\"~*\")", "0"},
      {u"=COUNTIF(A18,\"a~\")", "1"},
      // "~" escapes only "*", "?" and "~": "~TRUE" is that text, neither TRUE nor "TRUE" (gnumeric's
      // sumif.xls, Sheet1!A40: Excel stored 0 for =COUNTIF($K$6:$K$8,"~TRUE") over TRUE and "TRUE")
      {u"=COUNTIF(A7,\"~TRUE\")", "0"},
      {u"=COUNTIF(A9,\"~TRUE\")", "0"},
      {u"=COUNTIF(A23,\"~TRUE\")", "1"},
      {u"=COUNTIF(A23,\"~T*\")", "1"},
      {u"=COUNTIF(A12,\"APPLE\")", "1"},
      {u"=COUNTIF(A17,\"5*\")", "0"},     // a pattern matches texts only, not the number 50
      {u"=COUNTIF(A18,\"<b\")", "1"},
      {u"=COUNTIF(A13,\"<b\")", "1"},
      {u"=COUNTIF(A1,\"<b\")", "0"},
      {u"=COUNTIF(A20,\">=2010\")", "1"},
      {u"=COUNTIF(A17,\">=2010\")", "0"},
      {u"=COUNTIF(A1,\"=>5\")", "0"},     // only the leading "=" is an operator
      {u"=COUNTIF(A21,\"=>5\")", "1"},
      {u"=COUNTIF(A11,#N/A)", "1"},
      {u"=COUNTIF(A11,\"=5\")", "0"},
      {u"=COUNTIF(A11,\">5\")", "0"},
      {u"=COUNTIF(A11,\"<>5\")", "1"},
      {u"=COUNTIF(A22,\">1/1/2020\")", "0"},  // the date read as its serial, 43831
      {u"=COUNTIF(A22,DATE(2020,1,1))", "1"},
      {u"=COUNTIF(A22,43831)", "1"},
  });
}

// A criterion's text is read as a number as an operator reads it: "1,000" is 1000 and a date text
// its serial (Excel counts the cell of 1000 for "1,000", where nothing was counted). A cell's text
// is read so for equality, as a numeric text equals its number.
TEST_F(ConditionalFunctions, CriteriaReadTextsAsOperatorsDo) {
  const TCellValue cells[] = {
      Num(1000),                          // A1
      Num(999),                           // A2
      Text(u"1,000"),                     // A3
      TCellValue::CreateDateTime(43831),  // A4: 1 January 2020
      Num(1.5),                           // A5
      Text(u"1,0"),                       // A6
  };
  for (int32_t row = 1; row <= int32_t(std::size(cells)); ++row) Book.SetValue(1, row, 1, cells[row - 1]);
  ExpectCases(Book, {
      {u"=COUNTIF(A1:A6,\"1,000\")", "2"},  // the number and the text
      {u"=COUNTIF(A1:A6,\"=$1,000\")", "2"},
      {u"=COUNTIF(A1:A6,\">=1,000\")", "2"},  // a text is never ordered against a number
      {u"=SUMIF(A1:A6,\">=1,000\")", "44831"},
      {u"=SUMIF(A1:A2,\"<1,000\")", "999"},
      {u"=COUNTIF(A1:A6,\">=1/1/2020\")", "1"},
      {u"=COUNTIF(A1:A6,\"1/1/2020\")", "1"},
      {u"=COUNTIF(A1:A6,\"1 1/2\")", "1"},
      {u"=COUNTIF(A1:A6,\"(1000)\")", "0"},
      {u"=COUNTIF(A1:A6,\"1,0\")", "1"},  // no number: the text itself
      {u"=COUNTIFS(A1:A6,\">=1,000\",A1:A6,\"<=1/1/2020\")", "2"},
  });
}

TEST_F(ConditionalFunctions, CountIfCountsCellsThatAreNotStoredBySubtraction) {
  Book.SetValue(1, 1, 1, Num(1));
  Book.SetValue(1, 2, 1, Text(u"x"));
  ExpectCases(Book, {
      {u"=COUNTIF(A1:A10,\"\")", "8"},
      {u"=COUNTIF(A1:A10,\"<>\")", "2"},
      {u"=COUNTIF(A1:B10,\"<>1\")", "19"},
      {u"=COUNTIF(A:A,\"\")", "1048574"},
      {u"=COUNTIF(A:B,\"x\")", "1"},
      {u"=COUNTIF(Data!A1:C3,\"\")", "9"},
      {u"=COUNTIF(A1:A10,\"*\")", "1"},   // a pattern matches texts only: neither 1 nor an empty cell
      {u"=COUNTIF(A1:A10,\"<>*\")", "9"},
      {u"=COUNTIF(A1:A10,\"?\")", "1"},
      {u"=COUNTIF(A:A,\"*\")", "1"},
      {u"=COUNTIF(A1:A10,\"~*\")", "0"},
  });
}

// "=" and "<>" alone ask for blank cells and for the others; a cell holding the empty text is not
// blank to them, while the criteria text "" takes it for blank. A1 the empty text, A2 not stored, A3
// "x"; B1:B3 5, 7, 1.
TEST_F(ConditionalFunctions, EqualsAloneAsksForBlankCells) {
  Book.SetValue(1, 1, 1, Text(u""));
  Book.SetValue(1, 3, 1, Text(u"x"));
  for (int32_t row = 1; row <= 3; ++row) Book.SetValue(1, row, 2, Num(row == 1 ? 5 : row == 2 ? 7 : 1));
  // Excel's stored values quoted in the issue.
  ExpectCases(Book, {
      {u"=COUNTIF(A1,\"=\")", "0"},
      {u"=COUNTIF(A1,\"<>\")", "1"},
  });
  // By the engine alone (gnumeric's check writes the empty text as a blank cell): the functions that
  // share the criteria read them alike.
  ExpectCases(Book, {
      {u"=COUNTIF(A1,\"\")", "1"},
      {u"=COUNTIF(A1:A3,\"=\")", "1"},
      {u"=COUNTIF(A1:A3,\"<>\")", "2"},
      {u"=COUNTIF(A1:A3,\"\")", "2"},
      {u"=COUNTIF(A1:A9,\"=\")", "7"},     // the cells that are not stored are blank
      {u"=COUNTIFS(A1:A3,\"=\")", "1"},
      {u"=COUNTIFS(A1:A3,\"<>\",B1:B3,\">2\")", "1"},
      {u"=SUMIF(A1:A3,\"=\",B1:B3)", "7"},
      {u"=SUMIF(A1:A3,\"<>\",B1:B3)", "6"},
      {u"=SUMIF(A1:A3,\"\",B1:B3)", "12"},
      {u"=SUMIFS(B1:B3,A1:A3,\"<>\")", "6"},
      {u"=AVERAGEIF(A1:A3,\"<>\",B1:B3)", "3"},
      {u"=AVERAGEIFS(B1:B3,A1:A3,\"=\")", "7"},
  });
}

// A pattern with a "*" or "?" of its own matches texts only, as Excel's stored results show: COUNTIF
// "*" over the numbers 1 to 7 is 0, SUMIF "?" over them 0, and a cell holding 12342 does not match
// "1*". A criterion without wildcards of its own still matches a number by its value or its text.
// A1:A7 the numbers 1 to 7, A8 12342, A9 the text 12342, A10 the text 1, A11 TRUE, A12 #N/A; B1:B12
// 10, 20, ... 120.
TEST_F(ConditionalFunctions, AWildcardCriterionMatchesTextsOnly) {
  for (int32_t row = 1; row <= 7; ++row) Book.SetValue(1, row, 1, Num(row));
  Book.SetValue(1, 8, 1, Num(12342));
  Book.SetValue(1, 9, 1, Text(u"12342"));
  Book.SetValue(1, 10, 1, Text(u"1"));
  Book.SetValue(1, 11, 1, TCellValue::CreateBoolean(true));
  Book.SetValue(1, 12, 1, TCellValue::CreateError(kErrorNA));
  for (int32_t row = 1; row <= 12; ++row) Book.SetValue(1, row, 2, Num(row * 10));
  // Excel's stored values quoted in the issue.
  ExpectCases(Book, {
      {u"=COUNTIF(A1:A7,\"*\")", "0"},
      {u"=SUMIF(A1:A7,\"?\")", "0"},
      {u"=COUNTIF(A8,\"1*\")", "0"},
  });
  ExpectCases(Book, {
      {u"=COUNTIF(A1:A12,\"*\")", "2"},
      {u"=COUNTIF(A1:A12,\"?\")", "1"},
      {u"=COUNTIF(A1:A12,\"1*\")", "2"},
      {u"=COUNTIF(A1:A12,\"<>*\")", "10"},   // numbers, the boolean and the error
      {u"=COUNTIF(A11,\"T*\")", "0"},
      {u"=COUNTIF(A12,\"#N/?\")", "0"},
      {u"=COUNTIF(A1:A12,\"12342\")", "2"},  // no wildcard: the number and the numeric text
      {u"=COUNTIF(A1:A12,\"=1\")", "2"},
      {u"=COUNTIF(A1:A12,\"1\")", "2"},
      // the functions that share the criteria
      {u"=SUMIF(A1:A12,\"1*\",B1:B12)", "190"},
      {u"=SUMIF(A1:A12,\"<>*\",B1:B12)", "590"},
      {u"=AVERAGEIF(A1:A7,\"*\",B1:B7)", "#DIV/0!"},
      {u"=AVERAGEIF(A1:A12,\"?*\",B1:B12)", "95"},
      {u"=COUNTIFS(A1:A7,\"*\")", "0"},
      {u"=COUNTIFS(A1:A12,\"1*\",B1:B12,\">90\")", "1"},
      {u"=SUMIFS(B1:B12,A1:A12,\"?\")", "100"},
      {u"=AVERAGEIFS(B1:B12,A1:A12,\"*\")", "95"},
  });
}

// An order operator alone ("<=" or ">=") holds for no cell holding the empty text, as in Excel
// (COUNTIF over such a cell counts 0), nor for a blank cell; "<" and ">" alone neither. A1 the empty
// text, A2 not stored, A3 "x", A4 5.
TEST_F(ConditionalFunctions, AnOrderOperatorAloneTakesNoEmptyText) {
  Book.SetValue(1, 1, 1, Text(u""));
  Book.SetValue(1, 3, 1, Text(u"x"));
  Book.SetValue(1, 4, 1, Num(5));
  // Excel's stored values quoted in the issue.
  ExpectCases(Book, {
      {u"=COUNTIF(A1,\"<=\")", "0"},
      {u"=COUNTIF(A1,\">=\")", "0"},
  });
  ExpectCases(Book, {
      {u"=COUNTIF(A1,\"<\")", "0"},
      {u"=COUNTIF(A1,\">\")", "0"},
      {u"=COUNTIF(A2,\">=\")", "0"},
      {u"=COUNTIF(A4,\">=\")", "0"},
      {u"=COUNTIFS(A1:A4,\"<=\")", "0"},
      {u"=SUMIF(A1:A4,\">=\",A4)", "0"},
  });
}

TEST_F(ConditionalFunctions, SumIfReadsTheSumRangeFromItsTopLeftCorner) {
  for (int32_t row = 1; row <= 3; ++row) Book.SetValue(1, row, 1, Num(row));  // A1:A3 1, 2, 3
  for (int32_t row = 5; row <= 7; ++row) Book.SetValue(1, row, 3, Num(row * 10 - 40));  // C5:C7 10, 20, 30
  Book.SetValue(1, 1, 4, Num(100));  // D1:D3 100, (empty), 300, beside E1:E3 x, (empty), y
  Book.SetValue(1, 3, 4, Num(300));
  Book.SetValue(1, 2, 5, Num(7));    // E2: a sum cell beside an empty criteria cell (F2)
  Book.SetValue(1, 1, 6, Text(u"x"));
  Book.SetValue(1, 3, 6, Text(u"y"));
  Book.SetValue(1, 4, 1, TCellValue::CreateError(kErrorDiv0));  // A4
  Book.SetValue(2, 8, 2, Num(4));   // Data!B8, below every used row of Sheet1
  ExpectCases(Book, {
      {u"=SUMIF(A1:A3,\">1\",C5)", "50"},        // the one-cell sum range is read as C5:C7
      {u"=SUMIF(A1:A3,\">1\",C5:C5)", "50"},
      {u"=SUMIF(A1:A3,\">1\")", "5"},
      {u"=SUMIF(F1:F3,\"\",E1:E3)", "7"},        // the sum cell beside an empty criteria cell
      {u"=SUMIF(F1:F3,\"\",E1)", "7"},
      {u"=SUMIF(F1:F3,\"x\")", "0"},             // the matching cells are texts
      {u"=SUMIF(F1:F3,\"x\",D1:D3)", "100"},
      {u"=SUMIF(F1:F3,\"<>x\",D1:D3)", "300"},
      {u"=SUMIF(A1:A4,\">0\")", "6"},            // an error cell does not end the sum
      {u"=COUNTIF(A1:A4,\"#DIV/0!\")", "1"},
      {u"=SUMIF(A1:A12,\"\",Data!B1)", "4"},     // ... down to the sum range's last used row
      {u"=SUMIF(A1:A3,2,Data!B1:B3)", "0"},
      {u"=AVERAGEIF(A1:A3,\">1\")", "2.5"},
      {u"=AVERAGEIF(A1:A3,\">1\",C5)", "25"},
      {u"=AVERAGEIF(A1:A3,\">100\")", "#DIV/0!"},
      {u"=SUMIF(A1:A3,{1,2},C5:C7)", "{10,20}"},
      {u"=SUMIF(A1:A3,{1;3})", "{1;3}"},
      {u"=SUMIF((A1:A2,A4),1)", "#VALUE!"},
      {u"=SUMIF(Sheet1:Data!A1:A3,1)", "#VALUE!"},
      {u"=SUMIF(A1:A3,1,(C5,C6))", "#VALUE!"},
      {u"=SUMIF(A1:A3,1/0)", "0"},               // an error criterion is the text it shows
      {u"=COUNTIF(A1:A4,1/0)", "1"},
  });
}

TEST_F(ConditionalFunctions, IfsFunctionsTestEveryPairAtTheSamePosition) {
  for (int32_t row = 1; row <= 3; ++row) {
    Book.SetValue(1, row, 1, Num(row));             // A1:A3 1, 2, 3
    Book.SetValue(1, row, 3, Num(row * 100));       // C1:C3 100, 200, 300
  }
  Book.SetValue(1, 1, 2, Num(5));                   // B1:B3 5, x, 5
  Book.SetValue(1, 2, 2, Text(u"x"));
  Book.SetValue(1, 3, 2, Num(5));
  Book.SetValue(1, 5, 1, Text(u"x"));               // A5, C5 x; B5 empty
  Book.SetValue(1, 5, 3, Text(u"x"));
  ExpectCases(Book, {
      {u"=SUMIFS(C1:C3,A1:A3,\">1\",B1:B3,5)", "300"},
      {u"=SUMIFS(C1:C3,A1:A3,\">=1\",B1:B3,\"<>x\")", "400"},
      {u"=COUNTIFS(A1:A3,\">1\")", "2"},
      {u"=COUNTIFS(A1:A3,\">1\",B1:B3,5)", "1"},
      {u"=AVERAGEIFS(C1:C3,B1:B3,5)", "200"},
      {u"=AVERAGEIFS(C1:C3,B1:B3,\"y\")", "#DIV/0!"},
      {u"=COUNTIFS(Data!A1:A5,\"\",Data!B1:B5,\"\")", "5"},
      {u"=COUNTIFS(A5:C5,\"x\")", "2"},
      {u"=COUNTIFS(A5:C5,\"\")", "1"},
      {u"=COUNTIFS(A1:A3,1,B1:B4,2)", "#VALUE!"},
      {u"=SUMIFS(C1:C2,A1:A3,1)", "#VALUE!"},
      {u"=COUNTIFS(A1:A3,1,B1:B3)", "#N/A"},
      {u"=SUMIFS(C1:C3,A1:A3,1,B1:B3)", "#N/A"},
      {u"=COUNTIFS(A1:A3,{1,2},B1:B3,5)", "{1,0}"},
      // the second criteria array does not reach three of the four elements: they match nothing
      {u"=COUNTIFS(A1:A3,{1,2},B1:B3,{5;6})", "{1,0;0,0}"},
      {u"=SUMIFS(C1:C3,A1:A3,{1,3})", "{100,300}"},
      {u"=COUNTIFS((A1:A2,A3),1)", "#VALUE!"},
  });
}

TEST_F(ConditionalFunctions, IfErrorReplacesErrorsElementByElement) {
  ExpectCases(Book, {
      {u"=IFERROR(1/0,9)", "9"},
      {u"=IFERROR(5,1/0)", "5"},
      {u"=IFERROR(#N/A,\"none\")", "\"none\""},
      {u"=IFERROR(1/0,{1,2})", "{1,2}"},
      {u"=IFERROR({1,#N/A},0)", "{1,0}"},
      {u"=IFERROR({1,#N/A},{5,6})", "{1,6}"},
      {u"=IFERROR({1;#N/A},{5,6})", "{1;5}"},
      {u"=IFERROR({#N/A,#N/A,#N/A},{5,6})", "{5,6,#N/A}"},
      {u"=SUM(5,IFERROR(A1=B1,0))", "6"},
  });
}

}  // namespace
