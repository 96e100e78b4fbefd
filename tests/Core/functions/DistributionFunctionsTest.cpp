// Probability distributions and tests. Each table is evaluated by the engine and, over the same
// cells, by gnumeric, to 1E-9 relative (NORMSDIST and NORMSINV are written in lower case: the writer
// of the workbook for gnumeric mistakes them for the newer NORM.DIST and NORM.INV); the reference values were found independently with
// arbitrary-precision arithmetic. The cases where gnumeric answers other errors or numbers for
// arguments out of range (CONFIDENCE at alpha 1, GAMMAINV at 0, ZTEST with sigma 0, POISSON with a
// mean of 0, CHITEST of equal ranges) are evaluated by the engine alone.

#include "GnumericCheck.h"
#include "support/CellValues.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

using DistributionFunctions = FunctionTest;


// A1:A10 3, 6, 7, 8, 6, 5, 4, 2, 1, 9; B1:B2 "x", 5; C1:D2 actual 58, 35 / 11, 25; E1:F2 expected
// 45.35, 47.65 / 17.65, 18.35; G1:H1 1, 0 and G2:H2 2, 3 (an expected 0); I1:I3 10, 20, 30.
const std::vector<TDataCell> kDistributionData = {
    {1, 1, Num(3)},      {2, 1, Num(6)},     {3, 1, Num(7)},      {4, 1, Num(8)},      {5, 1, Num(6)},
    {6, 1, Num(5)},      {7, 1, Num(4)},     {8, 1, Num(2)},      {9, 1, Num(1)},      {10, 1, Num(9)},
    {1, 2, Text(u"x")},  {2, 2, Num(5)},     {1, 3, Num(58)},     {1, 4, Num(35)},     {2, 3, Num(11)},
    {2, 4, Num(25)},     {1, 5, Num(45.35)}, {1, 6, Num(47.65)},  {2, 5, Num(17.65)},  {2, 6, Num(18.35)},
    {1, 7, Num(1)},      {1, 8, Num(0)},     {2, 7, Num(2)},      {2, 8, Num(3)},      {1, 9, Num(10)},
    {2, 9, Num(20)},     {3, 9, Num(30)},
};

TEST_F(DistributionFunctions, Normal) {
  ExpectCasesWithGnumeric(Book, kDistributionData, {
      {u"=normsdist(1.96)", "~0.9750021048517795"},
      {u"=normsdist(0)", "0.5"},
      {u"=normsdist(0.5)", "~0.6914624612740131"},
      {u"=normsdist(-8)", "~6.220960574271784e-16"},
      {u"=normsdist(-40)", "~0"},
      {u"=normsdist(40)", "1"},
      {u"=normsinv(0.975)", "~1.9599639845400543"},
      {u"=normsinv(0.3)", "~-0.5244005127080408"},
      {u"=normsinv(1E-100)", "~-21.27345356097"},
      {u"=normsinv(0.5)", "=0"},   // exactly: the median of the symmetric distribution
      {u"=normsinv(0)", "#NUM!"},
      {u"=normsinv(1)", "#NUM!"},
      {u"=NORM.S.INV(0.975)", "~1.9599639845400543"},
      {u"=NORM.S.INV(0.5)", "=0"},
      {u"=NORMDIST(0,0,1,FALSE)", "~0.3989422804014327"},
      {u"=NORMDIST(42,40,1.5,TRUE)", "~0.9087887802741321"},
      {u"=NORMDIST(42,40,1.5,FALSE)", "~0.10934004978399575"},
      {u"=NORMDIST(1,0,0,TRUE)", "#NUM!"},
      {u"=NORM.DIST(42,40,1.5,TRUE)", "~0.9087887802741321"},
      {u"=NORMINV(0.908789,40,1.5)", "~42.00000200956616"},
      {u"=NORM.INV(0.5,10,2)", "=10"},
      {u"=NORMINV(1,10,2)", "#NUM!"},
      {u"=LOGNORMDIST(4,3.5,1.2)", "~0.03908355570680047"},
      {u"=LOGNORMDIST(0,0,1)", "#NUM!"},
      {u"=LOGINV(0.039084,3.5,1.2)", "~4.000025218680635"},
      {u"=LOGNORM.INV(0.5,0,1)", "=1"},
      {u"=STANDARDIZE(42,40,1.5)", "~1.3333333333333333"},
      {u"=STANDARDIZE(1,0,0)", "#NUM!"},
      {u"=CONFIDENCE(0.05,2.5,50)", "~0.692951912174839"},
      {u"=normsdist(\"x\")", "#VALUE!"},
      {u"=NORMDIST(B1,0,1,TRUE)", "#VALUE!"},
  });
  ExpectCases(Book, {
      {u"=INDEX(normsinv({0.3,0.975}),2)", "~1.9599639845400543"},  // per element
      {u"=SUM(normsinv({0.975,0.025}))", "~0"},
      {u"=NORMDIST(\"x\",0,0,TRUE)", "#VALUE!"},
      {u"=CONFIDENCE(1,2.5,50)", "#NUM!"},
  });
}

TEST_F(DistributionFunctions, GammaAndChiSquared) {
  ExpectCasesWithGnumeric(Book, kDistributionData, {
      {u"=GAMMADIST(10,9,2,FALSE)", "~0.032639019674079374"},
      {u"=GAMMADIST(10,9,2,TRUE)", "~0.06809363472184855"},
      {u"=GAMMADIST(200,150,1,FALSE)", "~2.5928107665078455e-05"},  // powers beyond the doubles
      {u"=GAMMADIST(0,1,2,FALSE)", "0.5"},
      {u"=GAMMADIST(1000500,1000000,1,TRUE)", "~0.6915504757714972"},              // a shape of a million
      {u"=GAMMADIST(1000500,1000000,1,FALSE)", "~0.0003519040096146755"},
      {u"=GAMMADIST(-1,9,2,TRUE)", "#NUM!"},
      {u"=GAMMA.DIST(10,9,2,TRUE)", "~0.06809363472184855"},
      {u"=GAMMAINV(0.068094,9,2)", "~10.000011191437178"},
      {u"=GAMMAINV(0.5,1,1)", "~0.6931471805599453"},
      {u"=GAMMAINV(0.99,1000000,2)", "~2004655.6368055157"},
      {u"=GAMMAINV(1,9,2)", "#NUM!"},
      {u"=GAMMALN(4.5)", "~2.4537365708424423"},
      {u"=GAMMALN(100)", "~359.1342053695754"},
      {u"=GAMMALN(0.001)", "~6.907178885383853"},
      {u"=GAMMALN(1)", "0"},
      {u"=GAMMALN(0)", "#NUM!"},
      {u"=CHIDIST(18.307,10)", "~0.050000589091398095"},
      {u"=CHIDIST(1,2.9)", "~0.6065306597126334"},            // 2 degrees of freedom
      {u"=CHIDIST(1,0)", "#NUM!"},
      {u"=CHIINV(0.05,10)", "~18.307038053275146"},
      {u"=CHIINV(0.5,1000000)", "~999999.3333334123"},
      {u"=CHIINV(0,10)", "#NUM!"},
      {u"=CHISQ.INV.RT(0.05,10)", "~18.307038053275146"},
      {u"=EXPONDIST(0.2,10,TRUE)", "~0.8646647167633873"},
      {u"=EXPONDIST(0.2,10,FALSE)", "~1.353352832366127"},
      {u"=WEIBULL(105,20,100,TRUE)", "~0.9295813900692768"},
      {u"=WEIBULL(105,20,100,FALSE)", "~0.03558886402450438"},
      {u"=WEIBULL(100,200,100,FALSE)", "~0.7357588823428847"},  // powers beyond the doubles
  });
  ExpectCases(Book, {
      {u"=GAMMADIST(0,0.5,1,FALSE)", "0"},
      {u"=GAMMAINV(GAMMADIST(7.5,3,2,TRUE),3,2)", "~7.5"},
      {u"=GAMMAINV(GAMMADIST(149000,100000,1.5,TRUE),100000,1.5)", "~149000"},
      {u"=GAMMAINV(GAMMADIST(999000,1000000,1,TRUE),1000000,1)", "~999000"},
      // Past the series' cap instead of 4.5E15 rounds.
      {u"=GAMMADIST(1E+300,1E+300,1,TRUE)", "#NUM!"},
      {u"=GAMMAINV(0,9,2)", "#NUM!"},
      {u"=WEIBULL(0,0.5,1,FALSE)", "0"},
  });
}

TEST_F(DistributionFunctions, Discrete) {
  ExpectCasesWithGnumeric(Book, kDistributionData, {
      {u"=BINOMDIST(6,10,0.5,FALSE)", "~0.205078125"},
      {u"=BINOMDIST(6,10,0.5,TRUE)", "~0.828125"},
      {u"=BINOMDIST(2,4,0.5,FALSE)", "0.375"},
      {u"=BINOMDIST(5,4,0.5,FALSE)", "#NUM!"},
      {u"=BINOMDIST(500,2000,0.25,FALSE)", "~0.02059757143332068"},  // summed by ratios
      {u"=BINOMDIST(480,2000,0.25,TRUE)", "~0.15695182026602458"},
      {u"=BINOM.DIST(6.9,10,0.5,FALSE)", "~0.205078125"},           // counts are truncated
      {u"=NEGBINOMDIST(10,5,0.25)", "~0.05504866037517786"},
      {u"=NEGBINOMDIST(2000,600,0.25)", "~0.00031507553126414054"},
      {u"=NEGBINOMDIST(10,0,0.25)", "#NUM!"},
      {u"=HYPGEOMDIST(1,4,8,20)", "~0.3632610939112487"},
      {u"=HYPGEOMDIST(100,400,500,2000)", "~0.05145442944802347"},
      {u"=POISSON(2,5,FALSE)", "~0.08422433748856833"},
      {u"=POISSON(2,5,TRUE)", "~0.12465201948308115"},
      {u"=POISSON(200,150,FALSE)", "~1.503802787828403e-05"},
      {u"=POISSON(1000000,1000000,FALSE)", "~0.00039894224715624404"},
      {u"=POISSON.DIST(-1,5,TRUE)", "#NUM!"},
  });
  ExpectCases(Book, {
      {u"=HYPGEOMDIST(5,4,8,20)", "#NUM!"},
      {u"=POISSON(0,0,TRUE)", "1"},
      {u"=POISSON(3,0,FALSE)", "0"},
  });
}

TEST_F(DistributionFunctions, Tests) {
  ExpectCasesWithGnumeric(Book, kDistributionData, {
      {u"=ZTEST(A1:A10,4)", "~0.09057419685136377"},
      {u"=ZTEST(A1:A10,6)", "~0.8630433891295299"},
      {u"=ZTEST(A1:A10,4,1)", "~0.0002521091147245031"},
      {u"=Z.TEST(A1:A10,4)", "~0.09057419685136377"},
      {u"=ZTEST(B2,4)", "#DIV/0!"},                            // one number: no spread
      {u"=CHITEST(C1:D2,E1:F2)", "~0.0005915536802365965"},
      {u"=CHITEST(G1:H2,G1:H2)", "#DIV/0!"},                   // expected 0
      {u"=CHITEST(I1:I3,{11,19,30})", "~0.9307446307989679"},
      {u"=CHISQ.TEST(C1:D2,E1:F2)", "~0.0005915536802365965"},
      {u"=CHITEST(C1:D2,E1:E2)", "#N/A"},                      // counts differ
  });
  ExpectCases(Book, {
      {u"=CHITEST(C1:D2,C1:D2)", "#DIV/0!"},                   // equal ranges: a statistic of 0
      {u"=CHITEST(5,6)", "#N/A"},                              // a single pair
      {u"=ZTEST(A1:A10,4,0)", "#NUM!"},
      {u"=ZTEST(B1,4)", "#N/A"},                               // no numbers
  });
}

}  // namespace
