#include "FunctionCases.h"
#include "GnumericCheck.h"
#include "support/CellValues.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

using RangeFunctions = FunctionTest;


TEST_F(RangeFunctions, DirectOperandsAndMissingArguments) {
  ExpectCases(Book, {
      {u"=SUM()", "0"},
      {u"=COUNT()", "0"},
      {u"=COUNTA()", "0"},
      {u"=SUM(\"5\",TRUE)", "6"},           // direct texts and booleans are read as numbers
      {u"=SUM(\"abc\")", "#VALUE!"},
      {u"=SUM(\"\")", "#VALUE!"},
      {u"=SUM(1,,2)", "3"},
      {u"=SUM(#DIV/0!,#N/A)", "#DIV/0!"},    // the first operand in error
      {u"=MIN(5,)", "0"},                    // a missing argument is 0
      {u"=MAX(-5,)", "0"},
      {u"=AVERAGE(5,)", "2.5"},
      {u"=AVERAGE(#N/A,1)", "#N/A"},
      {u"=AVERAGE(\"abc\",2)", "2"},
      {u"=AVERAGEA(\"5\",3)", "4"},          // a typed text reads as a number (in a range it counts 0)
      {u"=AVERAGEA(\"x\",3)", "#VALUE!"},
      {u"=AVERAGEA(\"\",3)", "#VALUE!"},
      {u"=AVERAGEA(\"x\",#N/A)", "#VALUE!"},   // the first operand in error
      {u"=AVERAGEA(TRUE,2)", "1.5"},
      {u"=COUNTA(\"x\",\"\")", "2"},            // while COUNTA counts every typed text
      {u"=COUNT(5,)", "2"},
      {u"=COUNT(#N/A,1)", "1"},
      {u"=COUNT(\"7\",\"x\",TRUE)", "2"},  // a typed numeric text and a typed boolean count
      {u"=COUNT(TRUE,1)", "2"},
      {u"=COUNT(FALSE,{TRUE,1})", "2"},      // a boolean in an array does not
      {u"=COUNTA(,)", "2"},
      {u"=COUNTA(#N/A)", "1"},
      {u"=PRODUCT(2,3,\"4\")", "24"},
      {u"=SUMSQ(1,2,3)", "=14"},
      {u"=SUMSQ(1,2,3)-14", "=0"},           // no root taken and squared back
      {u"=SUMSQ({1,2;3,4})", "=30"},
      {u"=MAX({1,5,\"9\"},2)", "5"},         // array texts are passed over
      {u"=SUM({1,#REF!,2})", "#REF!"},
      {u"=AVERAGE({1,\"x\",#N/A,3})", "2"},  // arrays: only numbers are averaged
  });
  // Excel's stored value quoted in the issue: a typed text that reads as no number is #VALUE! to
  // AVERAGEA, "TRUE" included.
  ExpectCases(Book, {{u"=AVERAGEA(\"TRUE\",1)", "#VALUE!"}});
}

TEST_F(RangeFunctions, RangesFoldStoredCellsOnly) {
  Book.SetValue(1, 1, 1, Text(u"5"));
  Book.SetValue(1, 2, 1, TCellValue::CreateBoolean(true));
  Book.SetValue(1, 3, 1, Num(4));
  Book.SetValue(1, 4, 1, Text(u"x"));
  Book.SetValue(1, 5, 1, Text(u""));
  ExpectCases(Book, {
      {u"=SUM(A1:A2)", "0"},             // texts and booleans in ranges are passed over
      {u"=SUM(A1:A4)", "4"},
      {u"=MIN(A1:A2)", "0"},             // no number: the range adds nothing
      {u"=MIN(A1:A2,7)", "7"},
      {u"=MINA(A2:A3)", "1"},
      {u"=MIN(A2:A3)", "4"},
      {u"=MAXA(A1:A2)", "1"},
      {u"=AVERAGEA(A2:A4)", "1.6666666666666667"},  // TRUE counts 1, the text 0
      {u"=AVERAGE(A1:A2)", "#DIV/0!"},
      {u"=AVERAGE(C1:C9)", "#DIV/0!"},
      {u"=COUNTA(A1:A9)", "5"},          // the empty text is a value
      {u"=COUNTBLANK(A1:A9)", "5"},      // ... and blank: A5 and the four cells not stored
      {u"=COUNTBLANK(D1:E3)", "6"},
      {u"=COUNT(A1:A9)", "1"},
      {u"=COUNT(A2,TRUE)", "1"},         // a boolean cell is passed over, a typed boolean counts
      {u"=PRODUCT(C1:C3)", "0"},         // only empty cells
      {u"=PRODUCT(A3:A4,2)", "8"},
      {u"=SUMSQ(3,A3:A5)", "=25"},
      {u"=SUM((A3,A3:A4))", "8"},        // a union folds each area
      {u"=COUNT((A1:A3,A3))", "2"},
  });
}

TEST_F(RangeFunctions, FirstErrorMetEndsTheFold) {
  Book.SetValue(1, 1, 1, TCellValue::CreateError(kErrorDiv0));
  Book.SetValue(1, 1, 2, TCellValue::CreateError(kErrorNA));
  Book.SetValue(1, 2, 1, Num(3));
  ExpectCases(Book, {
      {u"=SUM(A1:B1)", "#DIV/0!"},  // a row's first error from the left
      {u"=SUM(A1,B1)", "#DIV/0!"},  // of two operands, the first one's error
      {u"=SUM(A2:B2,A1:A2)", "#DIV/0!"},
      {u"=MAX(A1:B2)", "#DIV/0!"},
      {u"=COUNT(A1:B2)", "1"},     // COUNT passes errors over
      {u"=COUNTA(A1:B2)", "3"},
      {u"=COUNTBLANK(A1:B2)", "1"},
      {u"=AND(A1:B2)", "#DIV/0!"},
  });
}

// A block's first error in reading order is the result, though its rows are walked right to left:
// rows from the top, each row from the left; a union's left side before its right one; an answer AND
// or OR reaches before an error does not hide it.
TEST_F(RangeFunctions, TheFirstErrorOfABlockInReadingOrder) {
  const TCellValue div0 = TCellValue::CreateError(kErrorDiv0), na = TCellValue::CreateError(kErrorNA);
  const TCellValue num = TCellValue::CreateError(kErrorNum), ref = TCellValue::CreateError(kErrorRef);
  ExpectCasesWithGnumeric(Book, {{1, 3, div0}, {1, 4, na},   // C1 #DIV/0!, D1 #N/A
                                 {2, 3, Num(5)}, {2, 4, num},  // C2 5, D2 #NUM!
                                 {3, 3, TCellValue::CreateBoolean(true)}, {3, 4, Num(7)},
                                 {4, 3, ref}},                 // C4 #REF!
                          {
                              {u"=SUM(C1:D1)", "#DIV/0!"},
                              {u"=SUM(C1:D2)", "#DIV/0!"},
                              {u"=SUM(C2:D4)", "#NUM!"},  // D2 before C4
                              {u"=SUM(D1:D4)", "#N/A"},
                              {u"=SUM((D1,C1))", "#N/A"},  // the union's left side first
                              {u"=SUM((C1,D1))", "#DIV/0!"},
                              {u"=COUNT((D1,C2))", "1"},
                              {u"=PRODUCT(C1:D1)", "#DIV/0!"},
                              {u"=MAX(C1:D2)", "#DIV/0!"},
                              {u"=MINA(C1:D1)", "#DIV/0!"},
                              {u"=AVERAGE(C1:D1)", "#DIV/0!"},
                              {u"=AVERAGEA(C2:D2)", "#NUM!"},
                              {u"=SUMSQ(C1:D1)", "#DIV/0!"},
                              {u"=STDEV(C1:D2)", "#DIV/0!"},
                              {u"=VAR(C2:D4)", "#NUM!"},
                              {u"=MEDIAN(C1:D1)", "#DIV/0!"},
                              {u"=OR(C3:D4)", "#REF!"},  // row 3 decides OR, the error below it stays the result
                              {u"=AND(C3:D4)", "#REF!"},
                              {u"=AND(C1:D1)", "#DIV/0!"},
                              {u"=SUMPRODUCT(C1:D1)", "#DIV/0!"},
                              {u"=NPV(0.1,C1:D1)", "#DIV/0!"},
                          });
}

// Of several operands in error, or not readable as numbers, the first one in the formula's order is
// the result. A1 holds #DIV/0! and B1 #N/A.
TEST_F(RangeFunctions, TheFirstOperandInErrorIsTheResult) {
  ExpectCasesWithGnumeric(Book, {{1, 1, TCellValue::CreateError(kErrorDiv0)}, {1, 2, TCellValue::CreateError(kErrorNA)}}, {
      {u"=SUM(#N/A,#REF!)", "#N/A"},
      {u"=SUM(1,A1,B1)", "#DIV/0!"},
      {u"=SUM(B1,A1)", "#N/A"},
      {u"=PRODUCT(#NUM!,#N/A)", "#NUM!"},
      {u"=MAX(1/0,NA())", "#DIV/0!"},
      {u"=MIN(#REF!,1,#N/A)", "#REF!"},
      {u"=AVERAGE(A1,1,B1)", "#DIV/0!"},
      {u"=AVERAGEA(#N/A,#REF!)", "#N/A"},
      {u"=AND(#N/A,#REF!)", "#N/A"},
      {u"=OR(#REF!,TRUE,#N/A)", "#REF!"},
      {u"=STDEV(#N/A,#REF!,1)", "#N/A"},
      {u"=VAR(1,A1,B1)", "#DIV/0!"},
  });
  // By the engine alone: gnumeric answers an error operand before a text one wherever it stands.
  ExpectCases(Book, {
      {u"=SUM(\"abc\",#N/A)", "#VALUE!"},
      {u"=STDEV(1,\"a\",#N/A)", "#VALUE!"},
  });
  // By the engine alone: gnumeric passes typed booleans over in AVERAGE; a typed TRUE or FALSE is the
  // number 1 or 0 to the mean as to SUM and MAX, while in a range it is passed over.
  Book.SetValue(1, 1, 1, TCellValue::CreateBoolean(true));
  Book.SetValue(1, 2, 1, Num(3));
  ExpectCases(Book, {
      {u"=AVERAGE(TRUE,FALSE)", "0.5"},
      {u"=AVERAGE(TRUE,3)", "2"},
      {u"=AVERAGE(FALSE,A1:A2)", "1.5"},     // {0, 3}: the TRUE cell does not count
      {u"=AVERAGE(A1:A2)", "3"},
      {u"=SUM(TRUE,FALSE)", "1"},
      {u"=MAX(TRUE,0)", "1"},
      {u"=MEDIAN(TRUE,FALSE)", "0.5"},
  });
}

TEST_F(RangeFunctions, LogicalFunctions) {
  // A reference or an array gives AND and OR its numbers and booleans; its texts (even "false") and
  // empty cells are passed over, a single cell as much as a larger block, and only operands without
  // any logical value at all give #VALUE!.
  // G1:H2 a lookup table whose second column holds an empty cell (H1) beside a TRUE (H2).
  ExpectCasesWithGnumeric(Book, {{1, 1, Text(u"abc")}, {2, 1, TCellValue::CreateBoolean(true)}, {3, 1, Text(u"false")},
                                 {1, 7, Text(u"k1")}, {2, 7, Text(u"k2")}, {2, 8, TCellValue::CreateBoolean(true)}}, {
      {u"=AND(C1:C3)", "#VALUE!"},        // empty cells have no logical value
      {u"=AND(A1)", "#VALUE!"},           // nor has a text
      {u"=AND(A1:A2)", "TRUE"},
      {u"=AND(A1:A3)", "TRUE"},           // "false" in a cell is a text, passed over
      {u"=OR(A1:A3)", "TRUE"},
      {u"=OR(A1,A3)", "#VALUE!"},
      {u"=AND(A1,A3,A2)", "TRUE"},
      {u"=AND(TRUE,E33)", "TRUE"},        // an empty cell beside a logical value
      {u"=AND(E33)", "#VALUE!"},
      {u"=OR(E33)", "#VALUE!"},
      {u"=AND(TRUE,A1)", "TRUE"},
      {u"=AND(A2,1)", "TRUE"},
      {u"=OR(C1:C3,A1,FALSE)", "FALSE"},
      {u"=AND(TRUE,)", "FALSE"},
      {u"=OR({0,\"x\"})", "FALSE"},      // a text in an array is passed over too
      {u"=AND({1,\"x\"})", "TRUE"},
      {u"=AND({TRUE,1})", "TRUE"},
      {u"=OR(#REF!,TRUE)", "#REF!"},      // a TRUE met first does not stop the operands
      {u"=AND(1,#REF!)", "#REF!"},
      // A function's value from an empty cell is no reference: it reads as 0, so FALSE, as in Excel.
      {u"=AND(TRUE,VLOOKUP(\"k1\",G1:H2,2,FALSE))", "FALSE"},
      {u"=OR(FALSE,VLOOKUP(\"k1\",G1:H2,2,FALSE))", "FALSE"},
      {u"=AND(TRUE,VLOOKUP(\"k2\",G1:H2,2,FALSE))", "TRUE"},
      {u"=AND(VLOOKUP(\"k1\",G1:H2,2,FALSE))", "FALSE"},
      {u"=AND(TRUE,H1:H2)", "TRUE"},
      {u"=AND(TRUE,(H1,E33))", "TRUE"},
      {u"=NOT(\"abc\")", "#VALUE!"},
      {u"=NOT(\"1\")", "#VALUE!"},
      {u"=NOT(\"TRUE\")", "FALSE"},
      {u"=NOT(0)", "TRUE"},
      {u"=NOT(#NUM!)", "#NUM!"},
      {u"=NOT(E33)", "TRUE"},             // an empty cell reads as FALSE
      {u"=NOT(A1)", "#VALUE!"},
      {u"=NOT(A2)", "FALSE"},
      {u"=NOT(A3)", "TRUE"},              // a single value: the text "false" reads as FALSE
  });
  // By the engine alone: gnumeric passes typed texts over in AND and OR, even "TRUE" and "FALSE",
  // where a typed text is a value of its own that must read "TRUE" or "FALSE"; a numeric text is no
  // logical value.
  ExpectCases(Book, {
      {u"=OR(0,\"TRUE\")", "TRUE"},
      {u"=AND(\"FALSE\",1)", "FALSE"},
      {u"=AND(\"0\",1)", "#VALUE!"},
      {u"=OR(\"0\",0)", "#VALUE!"},
      {u"=OR(\" 2 \",0)", "#VALUE!"},
      {u"=AND(TRUE,\"x\")", "#VALUE!"},
      {u"=AND(TRUE,\"\")", "#VALUE!"},
      {u"{=NOT({1,0,\"x\"})}", "{FALSE,TRUE,#VALUE!}"},
  });
  // Excel's stored values quoted in the issue (Excel 2013's file; E14 and E17 hold texts there): a
  // typed numeric text is no logical value, beside a number or beside references passed over.
  Book.SetValue(1, 14, 5, Text(u"Total"));
  Book.SetValue(1, 17, 5, Text(u"n/a"));
  ExpectCases(Book, {
      {u"=AND(\"1\",1)", "#VALUE!"},
      {u"=AND(E14,E17,\"1\")", "#VALUE!"},
  });
}

TEST(RangeFunctionsOverSheets, ThreeDimensionalRangesHiddenRowsAndIgnoredErrors) {
  SetUpFormulaText();
  TScopedSystemFormatSettings settings{"en-US"};
  TFakeWorkbook book{{u"Sheet1", u"Sheet2", u"Sheet3"}};
  for (int32_t sheet = 1; sheet <= 3; ++sheet) book.SetValue(sheet, 1, 1, Num(sheet));
  book.SetValue(1, 2, 1, Num(10));
  book.SetValue(1, 3, 1, TCellValue::CreateError(kErrorNA));
  book.HiddenRows.push_back({1, 2});
  ExpectCases(book, {{u"=SUM(Sheet1:Sheet3!A1)", "6"}, {u"=SUM(A1:A2)", "11"}, {u"=SUM(A1:A3)", "#N/A"}});

  auto tokens = ParseText(&book, u"=SUM(A1:A3)+COUNTBLANK(A1:A4)");
  TWorkbookInfo info(&book, 1, 5, 5, 0, 0, 0, 0, false);
  TCalcState state;
  state.SkipHiddenRows = true;
  state.IgnoreErrors = true;
  TFormulaValue result;
  tokens->Evaluate(info, state, 0, result);
  // SUM skips the hidden 10 and the error; COUNTBLANK counts the hidden row and A4.
  EXPECT_EQ(ResultText(result), "3");
}

TEST(RangeFunctionsOverSheets, BlockFarBeyondUsedCellsCostsOnlyItsStoredCells) {
  SetUpFormulaText();
  TScopedSystemFormatSettings settings{"en-US"};
  TFakeWorkbook book{{u"Sheet1"}};
  book.SetValue(1, 2, 3, Num(2));
  book.SetValue(1, 2, 16384, Num(5));
  ExpectCases(book, {{u"=SUM(A1:XFD1048576)", "7"}, {u"=COUNTBLANK(A1:XFD1048576)", "17179869182"}});
}

}  // namespace
