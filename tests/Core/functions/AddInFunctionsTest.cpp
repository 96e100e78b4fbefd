// The analysis-pack functions, called by name through the add-in list: number bases, integer and
// rate functions, months, week numbers and working days, coupons and year fractions, cash flows at
// dates, unit conversions. Each table is
// evaluated by the engine and, over the same cells, by gnumeric; the cases where gnumeric answers
// otherwise (a negative number given places, HEX2BIN of a negative text, XNPV at a rate of 0, the
// months of EDATE, which are truncated, the .INTL forms, which gnumeric lacks, error codes it
// answers otherwise) are evaluated by the engine alone. Dates are from 1 March 1900 on, where both
// calendars agree; a date result is compared as the text of its serial number (gnumeric shows
// dates formatted).

#include "GnumericCheck.h"
#include "support/CellValues.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

using AddInFunctions = FunctionTest;


// A1:A2 the holiday 5 January 2011 twice; B1:B3 24, empty, 36; C1:C2 12, "x"; D1:D5 cash flows and
// E1:E5 their dates; F1:F4 the same flows with one date less (E1:E4).
const std::vector<TDataCell> kAddInData = {
    {1, 1, Num(40548)},  {2, 1, Num(40548)},  {1, 2, Num(24)},     {3, 2, Num(36)},
    {1, 3, Num(12)},     {2, 3, TCellValue::CreateString(u"x")},
    {1, 4, Num(-10000)}, {2, 4, Num(2750)},   {3, 4, Num(4250)},   {4, 4, Num(3250)},  {5, 4, Num(2750)},
    {1, 5, Num(39448)},  {2, 5, Num(39508)},  {3, 5, Num(39751)},  {4, 5, Num(39859)}, {5, 5, Num(39904)},
};

TEST_F(AddInFunctions, NumberBases) {
  ExpectCasesWithGnumeric(Book, kAddInData, {
      {u"=BIN2DEC(\"1111111111\")", "-1"},
      {u"=BIN2DEC(\"111\")", "7"},
      {u"=BIN2DEC(\"12\")", "#NUM!"},
      {u"=BIN2DEC(\"11111111111\")", "#NUM!"},
      {u"=BIN2HEX(\"1111111111\")", "\"FFFFFFFFFF\""},
      {u"=HEX2BIN(\"1FF\")", "\"111111111\""},
      {u"=DEC2BIN(9,8)", "\"00001001\""},
      {u"=DEC2BIN(9,3)", "#NUM!"},
      {u"=DEC2BIN(-1)", "\"1111111111\""},
      {u"=DEC2BIN(512)", "#NUM!"},
      {u"=DEC2BIN(-512)", "\"1000000000\""},
      {u"=DEC2HEX(255.9)", "\"FF\""},
      {u"=DEC2BIN(5,0)", "#NUM!"},
      {u"=DEC2BIN(5,11)", "#NUM!"},
      {u"=DEC2OCT(-1)", "\"7777777777\""},
      {u"=DEC2HEX(549755813887)", "\"7FFFFFFFFF\""},
      {u"=DEC2HEX(549755813888)", "#NUM!"},
      {u"=HEX2DEC(\"ff\")", "255"},                        // lower-case digits
      {u"=HEX2DEC(10)", "16"},                             // a number reads as its text
      {u"=OCT2DEC(\"7777777777\")", "-1"},
      {u"=OCT2HEX(\"7777777777\")", "\"FFFFFFFFFF\""},
      {u"=HEX2OCT(\"FFDFFFFFFF\")", "#NUM!"},              // below the octal range
      {u"=BIN2DEC(#N/A)", "#N/A"},
  });
  ExpectCases(Book, {
      {u"=HEX2BIN(\"FFFFFFFE00\")", "\"1000000000\""},      // -512, the smallest binary number
      {u"=DEC2BIN(-1,3)", "\"1111111111\""},               // places do not apply to negative numbers
      {u"=BIN2DEC(\"\")", "0"},
      {u"=BIN2DEC(\"1\",2)", "#VALUE!"},                   // no places for a number
      {u"=HEX2BIN(\"200\")", "#NUM!"},
      {u"=HEX2OCT(\"FFE0000000\")", "\"4000000000\""},
  });
}

TEST_F(AddInFunctions, IntegersAndRates) {
  ExpectCasesWithGnumeric(Book, kAddInData, {
      {u"=ISODD(-3)", "TRUE"},
      {u"=ISEVEN(2.9)", "TRUE"},
      {u"=DELTA(5)", "0"},
      {u"=DELTA(0)", "1"},
      {u"=GESTEP(-1)", "0"},
      {u"=GESTEP(5,5)", "1"},
      {u"=DOLLARDE(1.02,16)", "1.125"},
      {u"=DOLLARFR(1.125,16)", "1.02"},
      {u"=DOLLARDE(1.02,0)", "#DIV/0!"},
      {u"=DOLLARDE(1.02,-1)", "#NUM!"},
      {u"=EFFECT(0.0525,4)", "~0.05354266737075819"},
      {u"=NOMINAL(0.053543,4)", "~0.052500319868356016"},
      {u"=EFFECT(0,4)", "#NUM!"},
      {u"=EFFECT(0.05,0.5)", "#NUM!"},
      {u"=QUOTIENT(-10,3)", "-3"},
      {u"=QUOTIENT(1,0)", "#DIV/0!"},
      {u"=MROUND(10,3)", "9"},
      {u"=MROUND(-10,-3)", "-9"},
      {u"=MROUND(5,-2)", "#NUM!"},
      {u"=MROUND(7.5,5)", "10"},
      {u"=MROUND(-7.5,-5)", "-10"},                        // a half goes away from 0
      {u"=MROUND(0,5)", "0"},
      {u"=FACTDOUBLE(6)", "48"},
      {u"=FACTDOUBLE(7)", "105"},
      {u"=GCD(24,36)", "12"},
      {u"=GCD(5,0)", "5"},
      {u"=GCD(-1,5)", "#NUM!"},
      {u"=LCM(4,6)", "12"},
      {u"=GCD(B1:B3)", "12"},                              // the empty cell is 0
      {u"=MULTINOMIAL(2,3,4)", "1260"},
      {u"=SERIESSUM(2,1,1,{1,2,3})", "34"},
      {u"=SQRTPI(1)", "~1.7724538509055159"},
      {u"=SQRTPI(-1)", "#NUM!"},
      {u"=RANDBETWEEN(5,5)", "5"},
      {u"=RANDBETWEEN(6,5)", "#NUM!"},
  });
  ExpectCases(Book, {
      {u"=FACTDOUBLE(-1)", "1"},
      {u"=FACTDOUBLE(-2)", "#NUM!"},
      {u"=SERIESSUM(-2,0.5,1,{1})", "0"},                  // a root of a negative number is left out
      {u"=RANDBETWEEN(1.5,2.5)", "2"},                     // whole numbers only
      {u"=MOD(RANDBETWEEN(1,10),1)", "0"},
      {u"=AND(RANDBETWEEN(1,10)>=1,RANDBETWEEN(1,10)<=10,RANDBETWEEN(-3,-1)<=-1)", "TRUE"},
      {u"=ISODD(A1:A2)", "#VALUE!"},                       // a reference to two cells
      {u"=GCD()", "#N/A"},
      {u"=ISODD(\"x\")", "#VALUE!"},
      {u"=FACTDOUBLE(301)", "#NUM!"},
      {u"=LCM(0,5)", "0"},
      {u"=GCD(C1:C2)", "#VALUE!"},
      {u"=MULTINOMIAL(100,100)", "#NUM!"},
  });
}

// A list of numbers over a block is read row by row, each row left to right, an empty cell as 0,
// and ends at the first cell in that order that is no number.
TEST_F(AddInFunctions, ListsOverBlocksReadRowByRow) {
  const std::vector<TDataCell> block = {
      {1, 7, Num(1)},   {1, 8, Num(2)},  {2, 7, Num(3)},  {2, 8, Num(4)},   // G1:H2
      {3, 7, Num(8)},   {4, 7, Num(12)}, {4, 8, Num(20)},                   // G3:H4, H3 empty
      {5, 7, Num(12)},  {5, 8, TCellValue::CreateString(u"x")},              // G5:H6
      {6, 7, TCellValue::CreateError(kErrorDiv0)}, {6, 8, Num(6)},
  };
  ExpectCasesWithGnumeric(Book, block, {
      {u"=SERIESSUM(2,0,1,G1:H2)", "49"},  // 1 + 2x2 + 3x4 + 4x8; by columns it would be 47
      {u"=GCD(G6:H6)", "#DIV/0!"},
  });
  ExpectCases(Book, {
      {u"=SERIESSUM(2,0,1,G3:H4)", "216"},  // 8 + 0x2 + 12x4 + 20x8
      {u"=GCD(G5:H6)", "#VALUE!"},          // the text of the first row comes before the error below
      {u"=GCD(H6,G6)", "#DIV/0!"},
      {u"=GCD(G3:H4,G5:H5)", "#VALUE!"},
  });
}

TEST_F(AddInFunctions, MonthsWeeksAndWorkingDays) {
  ExpectCasesWithGnumeric(Book, kAddInData, {
      {u"=EDATE(DATE(2011,1,31),1)&\"\"", "\"40602\""},             // the last day of February
      {u"=EDATE(DATE(2011,3,31),-1)&\"\"", "\"40602\""},
      {u"=EOMONTH(DATE(2011,1,15),0)&\"\"", "\"40574\""},
      {u"=EOMONTH(DATE(2011,1,15),1.9)&\"\"", "\"40602\""},
      {u"=EOMONTH(DATE(2011,1,15),-1)&\"\"", "\"40543\""},
      {u"=WEEKNUM(DATE(2011,1,1))", "1"},
      {u"=WEEKNUM(DATE(2011,1,2))", "2"},
      {u"=WEEKNUM(DATE(2011,1,2),2)", "1"},
      {u"=WEEKNUM(DATE(2011,1,3),2)", "2"},
      {u"=WEEKNUM(DATE(2011,1,1),21)", "52"},              // ISO: the week of the year before
      {u"=WEEKNUM(DATE(2012,12,31),21)", "1"},
      {u"=NETWORKDAYS(DATE(2011,1,3),DATE(2011,1,7))", "5"},
      {u"=NETWORKDAYS(DATE(2011,1,1),DATE(2011,1,2))", "0"},
      {u"=NETWORKDAYS(DATE(2011,1,3),DATE(2011,1,7),DATE(2011,1,5))", "4"},
      {u"=NETWORKDAYS(DATE(2011,1,3),DATE(2011,1,7),DATE(2011,1,8))", "5"},  // a holiday on a Saturday
      {u"=NETWORKDAYS(DATE(2011,1,3),DATE(2011,1,7),A1:A2)", "4"},           // listed twice, counted once
      {u"=NETWORKDAYS(DATE(2011,1,1),DATE(2011,12,31))", "260"},
      {u"=WORKDAY(DATE(2011,1,7),1)&\"\"", "\"40553\""},            // Friday to Monday
      {u"=WORKDAY(DATE(2011,1,8),1)&\"\"", "\"40553\""},
      {u"=WORKDAY(DATE(2011,1,10),-1)&\"\"", "\"40550\""},
      {u"=WORKDAY(DATE(2011,1,8),0)&\"\"", "\"40551\""},
      {u"=WORKDAY(DATE(2011,1,7),1,DATE(2011,1,10))&\"\"", "\"40554\""},
      {u"=WORKDAY(DATE(2011,1,3),30,A1:A2)&\"\"", "\"40589\""},
  });
  ExpectCases(Book, {
      {u"=EDATE(DATE(2011,1,15),1.5)", "40589"},           // months are truncated
      {u"=EDATE(DATE(2011,1,15),2.5)", "40617"},
      {u"=EDATE(-1,1)", "#VALUE!"},                        // no date
      {u"=WEEKNUM(DATE(2011,1,1),22)", "#NUM!"},
      {u"=NETWORKDAYS.INTL(DATE(2011,1,3),DATE(2011,1,9),11)", "6"},  // only Sunday off
      {u"=NETWORKDAYS.INTL(DATE(2011,1,3),DATE(2011,1,9),\"0000011\")", "5"},
      {u"=NETWORKDAYS.INTL(DATE(2011,1,3),DATE(2011,1,9),\"1111111\")", "0"},
      {u"=NETWORKDAYS.INTL(DATE(2011,1,3),DATE(2011,1,9),\"000001\")", "#VALUE!"},
      {u"=NETWORKDAYS.INTL(DATE(2011,1,3),DATE(2011,1,9),8)", "#NUM!"},
      {u"=NETWORKDAYS.INTL(DATE(2011,1,3),DATE(2011,1,9),7,A1)", "4"},   // Friday and Saturday off
      {u"=NETWORKDAYS(1,2,3,4,5)", "#N/A"},
      {u"=WORKDAY.INTL(DATE(2011,1,7),1,\"1111111\")", "#VALUE!"},
      {u"=WORKDAY.INTL(DATE(2011,1,7),1,16)", "40551"},    // only Friday off: Saturday works
      {u"=WORKDAY(DATE(2011,1,7),2E+9)", "#NUM!"},         // beyond the calendar, found at once
      {u"=WEEKNUM(DATE(2011,1,1),3)", "#NUM!"},
      {u"=WEEKNUM(DATE(2011,1,1),0)", "#NUM!"},
      {u"=NETWORKDAYS(DATE(2011,1,7),DATE(2011,1,3))", "-5"},
  });
}

TEST_F(AddInFunctions, CouponsDurationsAndYearFractions) {
  ExpectCasesWithGnumeric(Book, kAddInData, {
      {u"=COUPDAYBS(DATE(2011,1,25),DATE(2011,11,15),2,1)", "71"},
      {u"=COUPDAYS(DATE(2011,1,25),DATE(2011,11,15),2,1)", "181"},
      {u"=COUPDAYSNC(DATE(2011,1,25),DATE(2011,11,15),2,1)", "110"},
      {u"=COUPNCD(DATE(2011,1,25),DATE(2011,11,15),2,1)&\"\"", "\"40678\""},
      {u"=COUPNUM(DATE(2011,1,25),DATE(2011,11,15),2,1)", "2"},
      {u"=COUPPCD(DATE(2011,1,25),DATE(2011,11,15),2,1)&\"\"", "\"40497\""},
      {u"=COUPDAYBS(DATE(2011,1,25),DATE(2011,11,15),2)", "70"},          // 30/360
      {u"=COUPDAYS(DATE(2011,1,25),DATE(2011,11,15),4,3)", "91.25"},
      {u"=COUPNCD(DATE(2011,1,25),DATE(2011,11,30),2)&\"\"", "\"40694\""},         // month ends stay month ends
      {u"=COUPDAYBS(DATE(2011,11,15),DATE(2011,1,25),2,1)", "#NUM!"},    // settlement after maturity
      {u"=COUPDAYBS(DATE(2011,1,25),DATE(2011,11,15),3,1)", "#NUM!"},
      {u"=DURATION(DATE(2008,1,1),DATE(2016,1,1),0.08,0.09,2,1)", "~5.993774955545185"},
      {u"=MDURATION(DATE(2008,1,1),DATE(2016,1,1),0.08,0.09,2,1)", "~5.735669813918838"},
      {u"=YEARFRAC(DATE(2012,1,1),DATE(2012,7,30))", "~0.5805555555555556"},
      {u"=YEARFRAC(DATE(2012,1,1),DATE(2012,7,30),1)", "~0.5765027322404371"},
      {u"=YEARFRAC(DATE(2012,1,1),DATE(2012,7,30),3)", "~0.5780821917808219"},
      {u"=YEARFRAC(DATE(2012,7,30),DATE(2012,1,1),2)", "~0.5861111111111111"},  // either order
      {u"=YEARFRAC(DATE(2011,6,1),DATE(2012,5,31),1)", "~0.9972677595628415"},  // over 29 February
      {u"=YEARFRAC(DATE(2012,1,1),DATE(2012,1,1))", "0"},
  });
  ExpectCases(Book, {
      {u"=COUPDAYBS(DATE(2011,1,25),DATE(2011,11,15))", "#N/A"},
      {u"=YEARFRAC(DATE(2012,1,1))", "#N/A"},
      {u"=COUPDAYBS(DATE(2011,1,25),DATE(2011,11,15),2,5)", "#NUM!"},
      {u"=DURATION(DATE(2008,1,1),DATE(2016,1,1),-0.08,0.09,2,1)", "#NUM!"},
  });
}

TEST_F(AddInFunctions, CashFlowsAtDates) {
  ExpectCasesWithGnumeric(Book, kAddInData, {
      {u"=XIRR(D1:D5,E1:E5)", "~0.37336253351883153"},
      {u"=XNPV(0.09,D1:D5,E1:E5)", "~2086.6476020315367"},
      {u"=XNPV(0.09,D1:D5,E1:E4)", "#NUM!"},
  });
  ExpectCases(Book, {
      {u"=XNPV(0,D1:D5,E1:E5)", "#NUM!"},
      {u"=XIRR(D1:D5,E1:E4)", "#NUM!"},                    // a value without a date
      {u"=XIRR(D1:D5,E1:E5,0.1,1)", "#VALUE!"},
      {u"=XIRR(D1:D5,E1:E5,0.5)", "~0.37336253351883153"},
      {u"=XIRR(D1,E1)", "#NUM!"},
  });
}

TEST_F(AddInFunctions, ConvertBetweenUnits) {
  ExpectCasesWithGnumeric(Book, kAddInData, {
      {u"=CONVERT(1,\"km\",\"m\")", "1000"},
      {u"=CONVERT(1,\"m\",\"km\")", "0.001"},
      {u"=CONVERT(1,\"mm\",\"in\")", "~0.03937007874015748"},
      {u"=CONVERT(100,\"C\",\"F\")", "212"},
      {u"=CONVERT(212,\"F\",\"C\")", "100"},
      {u"=CONVERT(0,\"C\",\"K\")", "273.15"},
      {u"=CONVERT(1,\"lbm\",\"kg\")", "0.45359237"},
      {u"=CONVERT(1,\"kg\",\"lbm\")", "~2.2046226218487757"},
      {u"=CONVERT(1,\"hr\",\"mn\")", "60"},
      {u"=CONVERT(1,\"yr\",\"day\")", "365.25"},
      {u"=CONVERT(1,\"ms\",\"sec\")", "#N/A"},  // s is no unit here
      {u"=CONVERT(1,\"atm\",\"mmHg\")", "~759.9999999999979"},
      {u"=CONVERT(1,\"kmmHg\",\"mmHg\")", "1000"},  // mmHg is not milli-mHg
      {u"=CONVERT(1,\"gal\",\"l\")", "~3.7854117839998977"},
      {u"=CONVERT(1,\"uk_pt\",\"pt\")", "~1.2009499255048542"},
      {u"=CONVERT(1,\"ml\",\"tsp\")", "~0.202884136211058"},
      {u"=CONVERT(1,\"G\",\"g\")", "#N/A"},  // G is a prefix, not a unit
      {u"=CONVERT(1,\"em\",\"m\")", "10"},  // e is the deka prefix
      {u"=CONVERT(1,\"T\",\"ga\")", "10000"},
      {u"=CONVERT(\"x\",\"m\",\"m\")", "#VALUE!"},
      {u"=CONVERT(#DIV/0!,\"m\",\"m\")", "#DIV/0!"},
      {u"=CONVERT(1,\"Nmi\",\"mi\")", "~1.1507794480235425"},
  });
  // gnumeric knows newer units and factors (horsepower, BTU, pound-force, prefixed seconds and
  // kelvins) and treats some unknown units otherwise.
  ExpectCases(Book, {
      {u"=CONVERT(1,\"mK\",\"K\")", "~0.001"},  // the prefix applies to the kelvin: a thousandth above 0 K
      {u"=CONVERT(1,\"msec\",\"sec\")", "0.001"},
      {u"=CONVERT(1,\"HP\",\"W\")", "~745.6998715822701"},
      {u"=CONVERT(1,\"W\",\"w\")", "1"},  // two texts of one unit
      {u"=CONVERT(1,\"m\",\"g\")", "#N/A"},  // another category
      {u"=CONVERT(1,\"kft\",\"m\")", "#N/A"},  // a unit that takes no prefix
      {u"=CONVERT(1,\"Pica\",\"m\")", "#N/A"},  // units are case-sensitive
      {u"=CONVERT(1,\"BTU\",\"J\")", "~1055.05585262"},
      {u"=CONVERT(1,\"lbf\",\"dyn\")", "~444822.16152605"},
      {u"=CONVERT(1,\"m\")", "#VALUE!"},
  });
}

}  // namespace
