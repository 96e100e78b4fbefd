// SUMPRODUCT and the functions that pair two arrays or ranges position by position: the sums of
// squares of pairs, the least-squares family, CORREL and COVAR, and MMULT. Checked by the engine
// and by gnumeric over the same cells; where gnumeric reads other argument kinds, by the engine alone.

#include "GnumericCheck.h"
#include "support/CellValues.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

using PairedFunctions = FunctionTest;


// A1:A3 1, 2, 3; B1:B3 4, 5, 6; C1:C3 1, "x", 3; D1:D3 4, #N/A, 6. The sheet is used down to row 3.
const std::vector<TDataCell> kPairedData = {
    {1, 1, Num(1)}, {2, 1, Num(2)},  {3, 1, Num(3)}, {1, 2, Num(4)},
    {2, 2, Num(5)}, {3, 2, Num(6)},  {1, 3, Num(1)}, {2, 3, TCellValue::CreateString(u"x")},
    {3, 3, Num(3)}, {1, 4, Num(4)},  {2, 4, TCellValue::CreateError(kErrorNA)}, {3, 4, Num(6)},
};

TEST_F(PairedFunctions, SumProduct) {
  ExpectCasesWithGnumeric(Book, kPairedData, {
      {u"=SUMPRODUCT(A1:A3,B1:B3)", "32"},
      {u"=SUMPRODUCT(C1:C3,B1:B3)", "22"},          // the text's position is skipped
      {u"=SUMPRODUCT(A1:A3,D1:D3)", "#N/A"},
      {u"=SUMPRODUCT(A1:A3,B1:C3)", "#VALUE!"},
      {u"=SUMPRODUCT(A1:A4,B1:C2)", "#VALUE!"},     // as many cells, not the same shape
      {u"=SUMPRODUCT((A1:A3>1)*B1:B3)", "11"},
      {u"=SUMPRODUCT(A1:A3>1)", "0"},               // booleans are skipped
      {u"=SUMPRODUCT(--(A1:A3>1))", "2"},
      {u"=SUMPRODUCT({1,2,3})", "6"},
      {u"=SUMPRODUCT(5)", "5"},
      {u"=SUMPRODUCT({1,2;3,4},{5,6;7,8})", "70"},
      // Ranges keep their written shape: the rows below the last used one are empty positions.
      {u"=SUMPRODUCT(A1:A1000,B1:B1000*1)", "32"},
      {u"=SUMPRODUCT(A1:A1000,B1:B1000)", "32"},
      {u"=SUMPRODUCT(A15:A20,B15:B20)", "0"},
  });
  ExpectCases(Book, {
      {u"=SUMPRODUCT(TRUE)", "1"},
      {u"=SUMPRODUCT(\"x\")", "#REF!"},
      {u"=SUMPRODUCT((A1:B2,C3))", "#VALUE!"},
      {u"=SUMPRODUCT(A1:A3,{1;2})", "#VALUE!"},
  });
}

TEST_F(PairedFunctions, SumsOfSquaresOfPairs) {
  ExpectCasesWithGnumeric(Book, kPairedData, {
      {u"=SUMXMY2({2,3},{1,1})", "5"},
      {u"=SUMX2MY2({2,3},{1,1})", "11"},
      {u"=SUMX2PY2({2,3},{1,1})", "15"},
      {u"=SUMXMY2({2,\"a\"},{1,1})", "1"},          // the text drops its pair
      {u"=SUMXMY2(A1:A3,{1;1;1})", "5"},
      {u"=SUMXMY2(A1:A3,{1,1,1})", "5"},            // as many elements pair in row order
      {u"=SUMX2PY2(C1:C3,B1:B3)", "62"},
      {u"=SUMXMY2(A1:A3,D1:D3)", "#N/A"},
  });
  // By the engine alone: gnumeric gives #VALUE! for counts that differ and reads typed numbers with
  // more digits than a double holds.
  ExpectCases(Book, {
      {u"=SUMXMY2(A1:A3,{1,1})", "#N/A"},
      {u"=SUMXMY2({100000000.1},{100000000})", "0.00999999880790714"},  // the square of the difference
      {u"=SUMXMY2({\"a\"},{1})", "#DIV/0!"},        // no pair of numbers
      {u"=SUMX2PY2(C2,B2)", "#DIV/0!"},
  });
}

TEST_F(PairedFunctions, LeastSquares) {
  ExpectCasesWithGnumeric(Book, kPairedData, {
      {u"=SLOPE({1,2,3},{1,2,3})", "1"},
      {u"=SLOPE(B1:B3,A1:A3)", "1"},
      {u"=INTERCEPT({2,4,6},{1,2,3})", "0"},
      {u"=INTERCEPT(B1:B3,A1:A3)", "3"},
      {u"=RSQ({2,4,6},{1,2,3})", "1"},
      {u"=PEARSON({1,2,3},{3,2,1})", "-1"},
      {u"=PEARSON(C1:C3,B1:B3)", "1"},               // the pair with the text is left out
      {u"=STEYX({1,2,4},{1,2,3})", "0.4082482904638623"},
      {u"=SLOPE(D1:D3,A1:A3)", "#N/A"},
  });
  // By the engine alone: gnumeric gives 0 where no slope exists and #VALUE! for counts that differ.
  ExpectCases(Book, {
      {u"=STEYX({1,2},{3,4})", "#DIV/0!"},
      {u"=SLOPE({1,2,3},{5,5,5})", "#DIV/0!"},
      {u"=SLOPE({1,2},{1,2,3})", "#N/A"},
      {u"=SLOPE({\"a\",\"b\"},{1,2})", "#VALUE!"},
  });
}

TEST_F(PairedFunctions, CorrelationAndCovariance) {
  ExpectCasesWithGnumeric(Book, kPairedData, {
      {u"=CORREL({1,2,3},{2,4,6})", "1"},
      {u"=COVAR({1,2,3},{1,2,3})", "0.6666666666666666"},
      {u"=COVARIANCE.P(A1:A3,B1:B3)", "0.6666666666666666"},
      {u"=COVAR(A1:A3,C1:C3)", "1"},
  });
  // By the engine alone: gnumeric passes errors in the data on and gives #VALUE! where the shapes
  // do not pair or a side does not vary.
  ExpectCases(Book, {
      {u"=CORREL({1,2,3},{1,1,1})", "#DIV/0!"},
      {u"=CORREL(A1:A3,D1:D3)", "1"},               // the pair with #N/A is left out
      {u"=CORREL({1,2,3},{1,2,3,4})", "#N/A"},
      {u"=CORREL({1,2,3},{3;2;1})", "-1"},          // a row and a column pair in order
      {u"=CORREL(NA(),A1:A3)", "#DIV/0!"},
      {u"=COVAR(5,5)", "0"},
      {u"=CORREL(5,5)", "#DIV/0!"},
  });
}

TEST_F(PairedFunctions, MatrixProduct) {
  ExpectCasesWithGnumeric(Book, kPairedData, {
      {u"{=MMULT({1,2;3,4},{5;6})}", "{17;39}"},
      {u"=MMULT({1,2},{3,4})", "#VALUE!"},
      {u"=MMULT(A1:B1,A2:A3)", "14"},
      {u"=MMULT(A1:B2,D1:D2)", "#N/A"},
      {u"=MMULT(2,3)", "6"},
  });
  // By the engine alone: gnumeric reads texts and empty cells as 0.
  ExpectCases(Book, {
      {u"=MMULT(A1:B2,C1:C2)", "#VALUE!"},          // a text factor
      {u"=MMULT({1,2;3,4},{5;6})", "{17;39}"},
      {u"=MMULT(A1:B2,G1:G2)", "#VALUE!"},          // empty cells
      {u"=MMULT(A:A,1:1)", "#NUM!"},                // 1,048,576 x 16,384 elements: refused, not allocated
  });
}

}  // namespace
