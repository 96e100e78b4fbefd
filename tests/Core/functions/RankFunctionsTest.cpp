// RANK, PERCENTRANK, FREQUENCY and the one-number statistics, checked by the engine and by gnumeric
// over the same cells (gnumeric lacks the .PRECISE roundings: those by the engine alone).

#include "GnumericCheck.h"
#include "support/CellValues.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

using RankFunctions = FunctionTest;


// A1:A5 1, 3, 5, 3, 2; B1:B4 1, #N/A, "x", 4.
const std::vector<TDataCell> kRankData = {
    {1, 1, Num(1)}, {2, 1, Num(3)}, {3, 1, Num(5)}, {4, 1, Num(3)}, {5, 1, Num(2)},
    {1, 2, Num(1)}, {2, 2, TCellValue::CreateError(kErrorNA)}, {3, 2, TCellValue::CreateString(u"x")},
    {4, 2, Num(4)},
};

TEST_F(RankFunctions, Rank) {
  ExpectCasesWithGnumeric(Book, kRankData, {
      {u"=RANK(3,A1:A5)", "2"},                     // only 5 is larger
      {u"=RANK(3,A1:A5,1)", "3"},
      {u"=RANK(5,A1:A5)", "1"},
      {u"=RANK.EQ(1,A1:A5,2)", "1"},
      {u"=RANK(\"x\",A1:A5)", "#VALUE!"},
  });
  // By the engine alone: gnumeric ranks a number ref does not hold, passes errors on and refuses
  // unions.
  ExpectCases(Book, {
      {u"=RANK(4,A1:A5)", "#N/A"},
      {u"=RANK(4,B1:B4)", "1"},                     // errors and texts are passed over
      {u"=RANK(2,(A1:A2,A4:A5))", "3"},
      {u"=RANK(3,{1,3,5})", "#N/A"},                // ref must be a reference
  });
}

TEST_F(RankFunctions, PercentRank) {
  ExpectCasesWithGnumeric(Book, kRankData, {
      {u"=PERCENTRANK({1,2,3,4},2)", "0.333"},
      {u"=PERCENTRANK({1,2,3,4},2.5)", "0.5"},
      {u"=PERCENTRANK({1,2,3,4},5)", "#N/A"},
      {u"=PERCENTRANK({1,2,3,4},2,1)", "0.3"},      // cut, not rounded
      {u"=PERCENTRANK({7},7)", "1"},
      {u"=PERCENTRANK({1,2,3,4},2,0)", "#NUM!"},
      {u"=PERCENTRANK(A1:A5,3)", "0.5"},
  });
  ExpectCases(Book, {
      {u"=PERCENTRANK.INC(B1:B4,2)", "0.333"},      // the error and the text are passed over
  });
}

TEST_F(RankFunctions, Frequency) {
  ExpectCasesWithGnumeric(Book, kRankData, {
      {u"=FREQUENCY({1,2,3,4,5},{2,4})", "{2;2;1}"},
      {u"=FREQUENCY(A1:A5,2)", "{2;3}"},
      {u"=FREQUENCY(A1:A5,{1,#N/A})", "#N/A"},
      {u"=FREQUENCY(B1:B4,{1,2})", "#N/A"},         // an error in the data
  });
  ExpectCases(Book, {
      {u"=FREQUENCY({1,2,3},{3,1})", "{2;1;0}"},    // counts in the bins' written order
      {u"=FREQUENCY({1,2,3},{\"a\"})", "{0;3}"},    // no numeric bin: one bin at 0
      {u"=FREQUENCY({1,2,3},{2,2})", "{2;0;1}"},    // of equal bins the first written counts
      {u"=FREQUENCY(5,{2,4})", "#N/A"},
  });
}

TEST_F(RankFunctions, FisherAndRoundingToAMultiple) {
  ExpectCasesWithGnumeric(Book, kRankData, {
      {u"=FISHER(0.5)", "0.5493061443340549"},
      {u"=FISHER(1)", "#NUM!"},
      {u"=FISHER(-1)", "#NUM!"},
      {u"=FISHERINV(0)", "0"},
      {u"=FISHERINV(0.5)", "0.46211715726000974"},
  });
  ExpectCases(Book, {
      {u"=FISHERINV(1000)", "1"},
      {u"=CEILING.PRECISE(4.3)", "5"},
      {u"=CEILING.PRECISE(-4.3)", "-4"},
      {u"=CEILING.PRECISE(4.3,-2)", "6"},
      {u"=ISO.CEILING(-4.3,2)", "-4"},
      {u"=FLOOR.PRECISE(-4.3)", "-5"},
      {u"=FLOOR.PRECISE(4.3,0)", "0"},
      {u"=FLOOR.PRECISE(4.3,-2)", "4"},
      {u"=CEILING.PRECISE(\"x\")", "#VALUE!"},
  });
}

}  // namespace
