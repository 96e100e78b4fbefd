// Time value of money and depreciation. Each table is evaluated by the engine and, over the same
// cells, by gnumeric; the cases where gnumeric answers other errors or numbers (a life of 0, a
// period past the life, a bad month, interest of a first payment made at once, a single text
// cell) are evaluated by the engine alone, as is the order of a union's areas.

#include "GnumericCheck.h"
#include "support/CellValues.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

using FinancialFunctions = FunctionTest;


// A1:A3 "x", empty, 100; B1:B2 -100, 50; C1:C2 60, 70; D1:D4 0, 0, -100, 110; E1:E2 1, #N/A;
// F1:G2 -100, 30 / 40, 50 (row by row); H1:H5 -70000, 12000, 15000, 18000, 21000, 26000 (H6).
const std::vector<TDataCell> kFinancialData = {
    {1, 1, Text(u"x")}, {3, 1, Num(100)},   {1, 2, Num(-100)}, {2, 2, Num(50)},   {1, 3, Num(60)},
    {2, 3, Num(70)},    {1, 4, Num(0)},     {2, 4, Num(0)},    {3, 4, Num(-100)}, {4, 4, Num(110)},
    {1, 5, Num(1)},     {2, 5, TCellValue::CreateError(kErrorNA)},                 {1, 6, Num(-100)},
    {1, 7, Num(30)},    {2, 6, Num(40)},    {2, 7, Num(50)},   {1, 8, Num(-70000)}, {2, 8, Num(12000)},
    {3, 8, Num(15000)}, {4, 8, Num(18000)}, {5, 8, Num(21000)}, {6, 8, Num(26000)},
};

TEST_F(FinancialFunctions, Annuities) {
  ExpectCasesWithGnumeric(Book, kFinancialData, {
      {u"=PV(0.05,10,-100)", "772.1734929184817"},
      {u"=PV(0.08/12,240,500)", "-59777.14585118777"},
      {u"=PV(0.1,5,-100,-1000,1)", "1037.9078676940844"},   // payments at the start
      {u"=PV(0,10,-100,50)", "950"},
      {u"=FV(0.06/12,10,-200,-500,1)", "2581.4033740601362"},
      {u"=FV(0.12/12,12,-1000)", "12682.503013196978"},
      {u"=FV(0,12,-100,-50)", "1250"},
      {u"=PMT(0.08/12,10,10000)", "-1037.0320893591638"},
      {u"=PMT(0.08/12,10,10000,0,1)", "-1030.1643271779772"},
      {u"=PMT(0.06/12,18*12,0,50000)", "~-129.0811608679954"},
      {u"=PMT(0,4,100)", "-25"},
      {u"=NPER(0.12/12,-100,-1000,10000,1)", "59.67386567429468"},
      {u"=NPER(0.12/12,-100,-1000,10000)", "60.0821228537616"},
      {u"=NPER(0.12/12,-100,-1000)", "-9.57859403981306"},
      {u"=NPER(0,-100,1000)", "10"},
      {u"=NPER(0,0,100)", "#DIV/0!"},
      {u"=IPMT(0.1/12,1,36,8000)", "-66.66666666666667"},
      {u"=IPMT(0.1,3,3,8000)", "-292.4471299093658"},
      {u"=IPMT(0.1,1,3,1000)", "-100"},
      {u"=IPMT(0.1,2,3,1000,0,1)", "-63.44410876132934"},
      {u"=IPMT(0.1,0,3,1000)", "#NUM!"},
      {u"=IPMT(0.1,4,3,1000)", "#NUM!"},
      {u"=PPMT(0.1/12,1,24,2000)", "-75.62318600836664"},
      {u"=PPMT(0.08,10,10,200000)", "-27598.053462421365"},
      {u"=PV(\"x\",10,-100)", "#VALUE!"},
      {u"=PV(0.05,10,#N/A)", "#N/A"},
      {u"=FV(0.1,A3/10,-10)", "159.37424601000023"},        // a cell as an argument
  });
  ExpectCases(Book, {
      {u"=NPER(-1,-100,1000)", "#NUM!"},
      {u"=IPMT(0.1,3.5,3,1000)", "-18.71338178674223"},     // a fractional period is used as it is
      {u"=PV(-1,2,100)", "#NUM!"},                           // (1 + rate)^nper is 0: a division by 0
      {u"=INDEX(PMT({0.1,0},2,100),2)", "-50"},             // an array runs the function per element
      {u"=INDEX(PMT({0.1,0},2,100),1)", "~-57.61904761904763"},
      {u"=PV(TRUE,1,-2)", "1"},
      {u"=PMT(0.1,0,100)", "#DIV/0!"},
      {u"=NPER(0.1,100,-2000)", "#NUM!"},                   // the payments never reach the balance
      {u"=IPMT(0.1,1,3,1000,0,1)", "0"},                    // paid at the start: no interest yet
  });
}

TEST_F(FinancialFunctions, RateSolver) {
  ExpectCasesWithGnumeric(Book, kFinancialData, {
      {u"=RATE(12,-100,1000)", "~0.02922854076913372"},
      {u"=RATE(4*12,-200,8000)", "~0.007701472488201888"},
      {u"=RATE(48,-3E+7,1E+9)", "~0.015990923743395065"},            // large amounts
      {u"=RATE(10,-1E-9,5E-9)", "~0.15098414477112565"},            // tiny amounts
      {u"=RATE(0,-100,1000)", "#NUM!"},
  });
  ExpectCases(Book, {
      {u"=RATE(10,100,1000)", "#NUM!"},                     // no rate makes both inflows worth nothing
      {u"=RATE(12,-100,1000,0,0,0.02)", "~0.02922854076913372"},
  });
}

TEST_F(FinancialFunctions, CashFlows) {
  ExpectCasesWithGnumeric(Book, kFinancialData, {
      {u"=NPV(0.1,100,200)", "256.19834710743805"},
      {u"=NPV(0.1,-10000,3000,4200,6800)", "1188.4434123352216"},
      {u"=NPV(0.1,A1:A3)", "90.9090909090909"},            // the text and the empty cell take no period
      {u"=NPV(-1,100)", "#DIV/0!"},
      {u"=NPV(0.1,F1:G2)", "~-1.9124376750221899"},          // row by row, each from left to right
      {u"=NPV(0.1,E1:E2)", "#N/A"},
      {u"=NPV(0.1,{100,200})", "256.19834710743805"},
      {u"=MIRR({-100,50,60},0.1,0.12)", "0.07703296142690075"},
      {u"=MIRR({100,50},0.1,0.1)", "#DIV/0!"},
      {u"=MIRR(B1:C2,0.1,0.12)", "0.2625697115380434"},
      {u"=IRR({-100,110})", "~0.1"},
      {u"=IRR(D1:D4)", "~0.1"},                              // leading zeros are ignored
      {u"=IRR({-100})", "#NUM!"},
      {u"=IRR(H1:H5)", "~-0.021244848273410943"},
      {u"=IRR(H1:H6)", "~0.0866309480365316"},
      {u"=IRR(H1:H3,-0.1)", "~-0.44350694133474045"},
      {u"=IRR(E1:E2)", "#N/A"},
  });
  ExpectCases(Book, {
      {u"=NPV(0.1,(B1:B2,C1:C2))", "43.303053070145495"},  // a union's left areas first
      {u"=NPV(0.1,\"x\")", "#VALUE!"},
      {u"=NPV(0.1,A1,#DIV/0!,E1:E2)", "#DIV/0!"},          // an error operand wins over errors in cells
      {u"=NPV(0.1,E1:E2,F1)", "#N/A"},
      {u"=MIRR({-100},0.1,0.1)", "#NUM!"},
      {u"=IRR({0,0})", "#DIV/0!"},
      {u"=IRR({-100,110},-1)", "#VALUE!"},
      {u"=NPV(0.1,A1)", "#VALUE!"},
  });
}

TEST_F(FinancialFunctions, Depreciation) {
  ExpectCasesWithGnumeric(Book, kFinancialData, {
      {u"=SLN(30000,7500,10)", "2250"},
      {u"=SLN(-100,10,5)", "-22"},
      {u"=SYD(30000,7500,10,1)", "4090.909090909091"},
      {u"=SYD(30000,7500,10,10)", "409.09090909090907"},
      {u"=DDB(2400,300,3650,1)", "1.3150684931506849"},
      {u"=DDB(2400,300,120,1,2)", "40"},
      {u"=DDB(2400,300,10,1,2)", "480"},
      {u"=DDB(2400,300,10,2,1.5)", "306"},
      {u"=DDB(2400,300,10,10)", "22.122547200000184"},
      {u"=DDB(1000,100,5,1)", "400"},
      {u"=DDB(1000,100,5,1,0)", "#NUM!"},
      {u"=DB(1000000,100000,6,1,7)", "186083.33333333334"},
      {u"=DB(1000000,100000,6,2,7)", "259639.41666666666"},
      {u"=DB(1000000,100000,6,4,7)", "120410.63551274998"},
      {u"=DB(1000000,100000,6,6,7)", "55841.75673602846"},
      {u"=DB(1000000,100000,6,7,7)", "15845.098473848071"},  // the last, partial year
      {u"=DB(10000,1000,5,1)", "3690"},                       // the rate rounded to 0.369
      {u"=DB(10000,1000,5,3)", "1469.2140900000002"},
      {u"=DB(10000,1000,5,6,6)", "238.52712458788187"},
  });
  ExpectCases(Book, {
      {u"=SLN(0,100,0)", "0"},
      {u"=SYD(1000,100,5,6)", "#NUM!"},                       // past the life
      {u"=SYD(0,100,5,1)", "0"},
      {u"=DDB(1000,100,2,1,1.5)", "900"},                     // a life of 2: all in the first period
      {u"=DDB(1000,100,2,2)", "0"},
      {u"=DDB(1000,100,1.5,1)", "900"},
      {u"=DDB(2400,300,10,2.5)", "343.46004134396776"},       // a fractional period is used as it is
      {u"=DB(10000,1000,5,0.5)", "3690"},                     // a period below 1 is the first
      {u"=DB(10000,1000,5,1,\"x\")", "#VALUE!"},
      {u"=DB(10000,1000,5,1,3E+10)", "#NUM!"},                // the month is a 32-bit whole number
      // A period as long as the count allows costs no more than a short one.
      {u"=DB(10000,0,2E+9,2E+9-1)", "=0"},
      {u"=DB(10000,1000,5,3E+9)", "#N/A"},
      {u"=SLN(100,10,0)", "#DIV/0!"},
      {u"=SYD(30000,-1,10,1)", "#NUM!"},
      {u"=DB(10000,1000,5,6)", "#NUM!"},
      {u"=DB(10000,1000,5,1,13)", "#NUM!"},
  });
}

}  // namespace
