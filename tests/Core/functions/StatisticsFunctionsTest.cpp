// The statistics of a list of numbers: deviations and variances, moments and means, order
// statistics. Each table is evaluated by the engine and, over the same cells, by gnumeric; the
// cases where gnumeric reads typed arguments by other rules (it ignores booleans and numeric texts
// typed as arguments) or breaks ties otherwise are evaluated by the engine alone.

#include "GnumericCheck.h"
#include "support/CellValues.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

using StatisticsFunctions = FunctionTest;


// A1:A5 1, 3, 5, 3, 2; B1:B3 1, "x", 3; C1:C3 2, TRUE, FALSE; D1:D2 4, 5; E1:E3 10, #N/A, 30;
// F1:F4 1, 2, 3, 4; G is empty.
const std::vector<TDataCell> kStatisticsData = {
    {1, 1, Num(1)},     {2, 1, Num(3)},       {3, 1, Num(5)},        {4, 1, Num(3)}, {5, 1, Num(2)},
    {1, 2, Num(1)},     {2, 2, Text(u"x")},   {3, 2, Num(3)},        {1, 3, Num(2)}, {2, 3, Bool(true)},
    {3, 3, Bool(false)}, {1, 4, Num(4)},      {2, 4, Num(5)},        {1, 5, Num(10)},
    {2, 5, TCellValue::CreateError(kErrorNA)}, {3, 5, Num(30)},      {1, 6, Num(1)}, {2, 6, Num(2)},
    {3, 6, Num(3)},     {4, 6, Num(4)},
};

TEST_F(StatisticsFunctions, DeviationsAndVariances) {
  ExpectCasesWithGnumeric(Book, kStatisticsData, {
      {u"=STDEV(5)", "#DIV/0!"},            // one number has no sample deviation
      {u"=VAR(5)", "#DIV/0!"},
      {u"=STDEVP(5)", "0"},
      {u"=VARP(5)", "0"},
      {u"=STDEV(B1:B3)", "1.4142135623730951"},     // the text in the range is passed over
      {u"=STDEVA(B1:B3)", "1.5275252316519468"},    // ... and counts 0 with STDEVA
      {u"=STDEVA(C1:C3)", "1"},                     // TRUE 1, FALSE 0: {2, 1, 0}
      {u"=STDEVPA(C1:C3)", "0.816496580927726"},
      {u"=VARA(C1:C3)", "1"},
      {u"=VARPA(C1:C3)", "0.6666666666666666"},
      {u"=STDEV(C1:C3)", "#DIV/0!"},                // only the 2 is a number
      {u"=VAR(1,2,3,4)", "1.6666666666666667"},
      {u"=VARP(1,2,3,4)", "1.25"},
      {u"=VAR.S(1,2,3,4)", "1.6666666666666667"},
      {u"=VAR.P(1,2,3,4)", "1.25"},
      {u"=STDEV.S(1,2,3,4)", "1.2909944487358056"},
      {u"=STDEV.P(1,2,3,4)", "1.118033988749895"},
      {u"=STDEV(A1:A5)", "1.4832396974191326"},
      {u"=STDEV(E1:E3)", "#N/A"},                   // an error cell is the result
      {u"=STDEV(G1:G9)", "#DIV/0!"},
      {u"=STDEV(A1:A2,D1:D2)", "1.707825127659933"},
      {u"=STDEV((A1:A2,D1:D2))", "1.707825127659933"},  // both areas of a union
      {u"=STDEV({1,2,3})", "1"},
      {u"=STDEV(A1:A1048576)", "1.4832396974191326"},
  });
  // By the engine alone: gnumeric passes over typed booleans, texts and missing arguments. Typed
  // booleans and numeric texts count as numbers, a missing argument as 0, another text is #VALUE!.
  ExpectCases(Book, {
      {u"=STDEV(1,,3)", "1.5275252316519468"},
      {u"=STDEV(1,\"a\",3)", "#VALUE!"},
      {u"=STDEV(1,TRUE,3)", "1.1547005383792515"},
      {u"=STDEV(1,\"2\",3)", "1"},
      {u"=STDEV(\"1\",\"2\")", "0.7071067811865476"},
      {u"=VAR(TRUE,FALSE,TRUE)", "0.3333333333333333"},
      {u"=STDEVA(1,\"x\")", "#VALUE!"},
  });
}

TEST_F(StatisticsFunctions, EveryOperandIsEvaluatedOnce) {
  // The deviations of one number from its own mean: a second evaluation of RAND() would differ.
  ExpectCases(Book, {
      {u"=DEVSQ(RAND())", "=0"},
      {u"=VARP(RAND())", "=0"},
      {u"=STDEVP(RAND(),RAND())>0", "TRUE"},
      {u"=AVEDEV(RAND())", "=0"},
  });
}

TEST_F(StatisticsFunctions, MomentsAndMeans) {
  ExpectCasesWithGnumeric(Book, kStatisticsData, {
      {u"=KURT(1,2,3,4)", "-1.2"},
      {u"=KURT(1,2,3)", "#DIV/0!"},
      {u"=KURT(5,5,5,5)", "#DIV/0!"},
      {u"=KURT((A1:A2,D1:D2))", "0.3428571428571452"},
      {u"=KURT(A1:A5)", "0.8677685950413228"},
      {u"=SKEW(1,2,3)", "0"},
      {u"=SKEW(1,2,10)", "1.6523167403329908"},
      {u"=SKEW(1,2)", "#DIV/0!"},
      {u"=AVEDEV(1,2,3,4)", "1"},
      {u"=AVEDEV(G1:G2)", "#NUM!"},
      {u"=DEVSQ(1,2,3)", "2"},
      {u"=DEVSQ(E1:E3)", "#N/A"},
      {u"=GEOMEAN(2,8)", "4"},
      {u"=GEOMEAN(2,0)", "#NUM!"},
      {u"=GEOMEAN(B1:B3)", "1.7320508075688772"},  // the text is passed over
      {u"=GEOMEAN(1E+200,1E+200,1E+200)", "1e+200"},  // the product is beyond the doubles, the mean is not
      {u"=HARMEAN(1,2,4)", "1.7142857142857142"},
      {u"=HARMEAN(-1,2)", "#NUM!"},
  });
  ExpectCases(Book, {
      {u"=AVEDEV(\"a\")", "#VALUE!"},
      {u"=HARMEAN(1,,2)", "#NUM!"},                // the missing argument is 0
      {u"=DEVSQ(TRUE,3)", "2"},
      {u"=DEVSQ(\"1\",\"2\",2)", "0.6666666666666666"},
      {u"=HARMEAN(\"2\",2)", "2"},
      {u"=HARMEAN(TRUE,2)", "1.3333333333333333"},
      {u"=HARMEAN(G1:G2)", "#N/A"},
      {u"=GEOMEAN(\"x\",2)", "#VALUE!"},
  });
}

TEST_F(StatisticsFunctions, MedianAndMode) {
  // H8:K8 1, 2, 2, 1: a tie that only the order of the numbers breaks.
  std::vector<TDataCell> cells = kStatisticsData;
  for (int32_t col = 8; col <= 11; ++col) cells.push_back({8, col, Num(col == 9 || col == 10 ? 2 : 1)});
  ExpectCasesWithGnumeric(Book, cells, {
      {u"=MEDIAN(1,2,3,4)", "2.5"},
      {u"=MEDIAN(5,1,3)", "3"},
      {u"=MEDIAN(A1:A5)", "3"},
      {u"=MEDIAN((A1:A2,D1:D2))", "3.5"},
      {u"=MEDIAN(G1:G3)", "#NUM!"},
      {u"=MEDIAN(E1:E3)", "#N/A"},
      {u"=MEDIAN(C1:C3)", "2"},                     // booleans in ranges are passed over
      {u"=MODE(1,2,2,3,3)", "2"},
      {u"=MODE(1,2,3)", "#N/A"},
      {u"=MODE(7)", "#N/A"},
      {u"=MODE(A1:A5)", "3"},
      {u"=MODE.SNGL(F1:F4,4)", "4"},
      // Of numbers as frequent, the one that comes first, not the smallest.
      {u"=MODE(5,3,3,5)", "5"},
      {u"=MODE(3,5,5,3)", "3"},
      {u"=MODE(3,3,2,2)", "3"},
      {u"=MODE.SNGL(5,3,3,5)", "5"},
      {u"=MODE(H8:K8)", "1"},                       // a row from the left
      {u"=MODE(J8:K8,H8:I8)", "2"},                 // operands from the first
      {u"=MODE(K8,H8:J8)", "1"},
      {u"=MODE({2,1,1,2})", "2"},
      {u"=MODE(H8:K8,9,9,9)", "9"},
      // MODE takes its operands as arrays: a typed text, numeric or not, is passed over as a text
      // in an array is (#N/A where a numeric text would make a pair, as in Excel).
      {u"=MODE(A1,\"1\",2,5)", "#N/A"},
      {u"=MODE(1,\"1\",\"x\")", "#N/A"},
      {u"=MODE(\"2\",2,1)", "#N/A"},
      {u"=MODE(\"abc\",1,1)", "1"},
      {u"=MODE(2,2,\"\")", "2"},
      {u"=MODE(B1:B3,3)", "3"},                     // a text in a range is passed over
      {u"=MODE(C1:C3,1)", "#N/A"},                  // ... and so is a boolean
      // A reference to an error cell gives its error, wherever it stands.
      {u"=MODE(E2,2,2)", "#N/A"},
      {u"=MODE(2,2,E1:E2)", "#N/A"},
      {u"=MODE(2,2,1/0)", "#DIV/0!"},
      {u"=MODE(2,2,D7:D8)", "2"},                   // the empty cells of a block are passed over
  });
  ExpectCases(Book, {
      {u"=MEDIAN(1,,3)", "1"},                      // {0, 1, 3}
      {u"=MEDIAN(TRUE,2)", "1.5"},
      {u"=MEDIAN(\"a\",TRUE)", "#VALUE!"},
      // A typed boolean is an argument of the wrong kind for MODE: #VALUE!, as in Excel, where
      // gnumeric passes it over.
      {u"=MODE(TRUE,2,2)", "#VALUE!"},
      {u"=MODE(2,FALSE,2)", "#VALUE!"},
      {u"=MODE(TRUE,TRUE,2)", "#VALUE!"},
  });
  // Excel's stored values quoted in the issue (B9 holds 2, D7 is empty): a reference to one empty
  // cell is #VALUE!, in the older .xls and in Excel 2013's copy alike. Where the two disagree on a
  // typed text (the older #N/A, Excel 2013 #VALUE!), the older file's #N/A stands.
  Book.SetValue(1, 8, 2, Num(1));
  Book.SetValue(1, 9, 2, Num(2));
  ExpectCases(Book, {
      {u"=MODE(B9,2,D7)", "#VALUE!"},
      {u"=MODE(B8,\"1\",2,3)", "#N/A"},
  });
  // By the engine alone: one empty cell written as a block is one cell too; AGGREGATE's MODE.SNGL
  // reads its operands as MODE does.
  ExpectCases(Book, {
      {u"=MODE(B9,2,D7:D7)", "#VALUE!"},
      {u"=MODE.SNGL(D7,B9,2)", "#VALUE!"},
      {u"=MODE(B9,2,B9)", "2"},
      {u"=AGGREGATE(13,6,B9,2,D7)", "#VALUE!"},
      {u"=AGGREGATE(13,6,B9,2,D7:D8)", "2"},
  });
}

TEST_F(StatisticsFunctions, LargeAndSmall) {
  ExpectCasesWithGnumeric(Book, kStatisticsData, {
      {u"=LARGE({3,5,5,1},2)", "5"},
      {u"=SMALL(F1:F4,5)", "#NUM!"},
      {u"=LARGE(A1:A5,0)", "#NUM!"},
      {u"=LARGE(A1:A5,2.9)", "3"},                  // k is truncated
      {u"=SMALL(A1:A5,2)", "2"},
      {u"=SMALL(A1:A5,5)", "5"},
      {u"=LARGE(7,1)", "7"},
      {u"=LARGE(7,2)", "#NUM!"},
      {u"=LARGE(E1:E3,1)", "#N/A"},
      {u"=LARGE(A1:A5,#DIV/0!)", "#DIV/0!"},
      {u"=LARGE(A1:A5,{1,2})", "{5,3}"},
      {u"=SMALL(A1:A5,{1;4})", "{1;3}"},
  });
  ExpectCases(Book, {
      {u"=LARGE(\"7\",1)", "7"},
      {u"=LARGE(\"x\",1)", "#VALUE!"},
      {u"=LARGE(A1:A5,{1,0})", "#NUM!"},            // one k out of range: the whole result
      {u"=LARGE((A1:A2,D1:D2),2)", "4"},            // the areas' numbers are pooled
      {u"=SMALL((A1:A2,D1:D2),3)", "4"},
  });
}

TEST_F(StatisticsFunctions, PercentilesAndQuartiles) {
  ExpectCasesWithGnumeric(Book, kStatisticsData, {
      {u"=PERCENTILE({1,2,3,4},0.5)", "2.5"},
      {u"=PERCENTILE.EXC({1,2,3,4},0.5)", "2.5"},
      {u"=PERCENTILE.EXC({1,2,3,4},0.1)", "#NUM!"},  // below 1/(n+1)
      {u"=PERCENTILE.EXC({1,2,3,4},0.2)", "1"},
      {u"=PERCENTILE.EXC({1,2,3,4},0.9)", "#NUM!"},  // above n/(n+1)
      {u"=PERCENTILE(A1:A5,0.3)", "2.2"},
      {u"=PERCENTILE.INC(F1:F4,1)", "4"},
      {u"=PERCENTILE(F1:F4,1.1)", "#NUM!"},
      {u"=PERCENTILE(G1:G4,0.5)", "#NUM!"},
      {u"=PERCENTILE(F1:F4,\"x\")", "#VALUE!"},
      {u"=QUARTILE(F1:F4,2.9)", "2.5"},             // quartile 2: the median
      {u"=QUARTILE(F1:F4,5)", "#NUM!"},
      {u"=QUARTILE.INC(F1:F4,1)", "1.75"},
      {u"=QUARTILE.EXC(F1:F4,1)", "1.25"},
      {u"=QUARTILE.EXC(F1:F4,0)", "#NUM!"},
      {u"=PERCENTILE(F1:F4,{0,1})", "{1,4}"},
  });
}

}  // namespace
