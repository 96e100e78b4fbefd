#include <set>

#include "Core/formula/tokens/FunctionTokenFactory.h"
#include "Core/functions/MathFunctions.h"
#include "FunctionCases.h"
#include "GnumericCheck.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

using MathFunctions = FunctionTest;

TEST_F(MathFunctions, ArgumentsAreReadAsNumbers) {
  Book.SetValue(1, 5, 1, TCellValue::CreateString(u"12%"));
  ExpectCases(Book, {
      {u"=ABS(\"\")", "#VALUE!"},
      {u"=ABS(\"12%\")", "0.12"},
      {u"=ABS(A5)", "0.12"},
      {u"=ABS(TRUE)", "1"},
      {u"=ABS(B9)", "0"},                  // an empty cell
      {u"=ABS(\"1/2/1900\")", "2"},       // a date text is its serial
      {u"=ABS(\"abc\")", "#VALUE!"},
      {u"=ABS({-5})", "5"},               // a 1 x 1 array is a single value
      {u"=ROUND(5,)", "5"},               // a missing argument is 0
  });
}

TEST_F(MathFunctions, ArraysAreComputedPerElementWithBroadcasting) {
  ExpectCases(Book, {
      {u"=ABS({-1,2;\"x\",TRUE})", "{1,2;#VALUE!,1}"},
      {u"=MOD({5,7},{2;3})", "{1,1;2,1}"},
      {u"=MOD({1,2,3},{1,2})", "{0,0,#N/A}"},
      {u"=SQRT({4,-1,#DIV/0!})", "{2,#NUM!,#DIV/0!}"},
      {u"=POWER({2,3},2)", "{4,9}"},
  });
}

// Of several arguments in error, or not readable as the numbers or texts asked for, the first one in
// the formula's order is the result.
TEST_F(MathFunctions, TheFirstArgumentInErrorIsTheResult) {
  ExpectCasesWithGnumeric(Book, {}, {
      {u"=ATAN2(#N/A,#NAME?)", "#N/A"},
      {u"=ATAN2(1,#NAME?)", "#NAME?"},
      {u"=ATAN2(\"x\",#NAME?)", "#VALUE!"},
      {u"=MOD(#DIV/0!,#N/A)", "#DIV/0!"},
      {u"=ROUND(\"x\",#N/A)", "#VALUE!"},
      {u"=POWER(#NUM!,#N/A)", "#NUM!"},
      {u"=DATE(#N/A,1,#REF!)", "#N/A"},
      {u"=MID(#N/A,#REF!,#NUM!)", "#N/A"},
      {u"=ADDRESS(#N/A,#REF!)", "#N/A"},
      {u"{=MOD({#N/A,1,\"x\"},{#DIV/0!,#REF!,0})}", "{#N/A,#REF!,#VALUE!}"},
      {u"=EXACT(#N/A,#DIV/0!)", "#N/A"},
      {u"=EXACT(1/0,NA())", "#DIV/0!"},
      {u"=ROMAN(#N/A,#DIV/0!)", "#N/A"},
      {u"=ROMAN(-1,#N/A)", "#N/A"},    // an error before a number out of range
      {u"=ROMAN(5000,#N/A)", "#N/A"},
      {u"=ROMAN(\"x\",#N/A)", "#VALUE!"},
      {u"=VLOOKUP(1,#REF!,#DIV/0!)", "#REF!"},
      {u"=VLOOKUP(1,A1:B5,#DIV/0!,#N/A)", "#DIV/0!"},
      {u"=VLOOKUP(1,A1:B5,\"x\",#N/A)", "#VALUE!"},
      {u"=VLOOKUP(1,A1:B5,0,#N/A)", "#N/A"},  // an error before an index out of range
      {u"=VLOOKUP(#N/A,A1:B5,0)", "#N/A"},
      {u"=HLOOKUP(1,#REF!,#DIV/0!,#N/A)", "#REF!"},
      {u"=MATCH(1,#REF!,#DIV/0!)", "#REF!"},
      {u"=MATCH(1,A1:A5,#DIV/0!)", "#DIV/0!"},
      {u"=LOOKUP(1,#REF!,#DIV/0!)", "#REF!"},
  });
  // By the engine alone: gnumeric reads the value looked up after the other arguments.
  ExpectCases(Book, {
      {u"=VLOOKUP(#N/A,A1:B5,#DIV/0!)", "#N/A"},
      {u"=HLOOKUP(#NUM!,A1:B5,#DIV/0!)", "#NUM!"},
      {u"=MATCH(#N/A,A1:A5,#DIV/0!)", "#N/A"},
      {u"=LOOKUP(#N/A,A1:A5,#DIV/0!)", "#N/A"},
  });
}

// An error or a text in an array operand of an arithmetic operator is the result at its own
// position only; the left operand's error comes before the right one's.
TEST_F(MathFunctions, ArrayArithmeticKeepsErrorsAtTheirElements) {
  ExpectCasesWithGnumeric(Book, {}, {
      {u"{={1,#N/A,3}*2}", "{2,#N/A,6}"},
      {u"{=2-{1,#N/A,3}}", "{1,#N/A,-1}"},
      {u"{=({1,2,3})+({10,#DIV/0!,30})}", "{11,#DIV/0!,33}"},
      {u"{={1,\"a\",3}*2}", "{2,#VALUE!,6}"},
      {u"{=({1,#N/A,3})-({#REF!,1,1})}", "{#REF!,#N/A,2}"},
      {u"{=({#N/A,1})/({#DIV/0!,0})}", "{#N/A,#DIV/0!}"},
      {u"{=({1,#N/A})*({1,2,3})}", "{1,#N/A,#N/A}"},  // past the shorter operand: #N/A
  });
}

TEST_F(MathFunctions, RangesIntersectOutsideArrayFormulasAndBecomeArraysInside) {
  Book.SetValue(1, 1, 3, TCellValue::CreateNumber(4));
  Book.SetValue(1, 2, 3, TCellValue::CreateNumber(9));
  // The formula stands in A1: the one-column range C1:C2 meets row 1.
  ExpectCases(Book, {
      {u"=SQRT(C1:C2)", "2"},
      {u"{=SQRT(C1:C2)}", "{2;3}"},
      {u"=SQRT(C2:C3)", "#VALUE!"},  // no cell of the range in the formula's row
  });
}

TEST_F(MathFunctions, Rounding) {
  ExpectCases(Book, {
      {u"=ROUND(2.5,0)", "=3"},
      {u"=ROUND(-2.5,0)", "=-3"},
      {u"=ROUND(1234.5678,-2)", "=1200"},
      {u"=ROUND(1.005,20)", "=1.005"},
      {u"=ROUND(5.555,2.9)", "=5.56"},  // digits are truncated
      {u"=ROUNDUP(1.21,1)", "1.3"},
      {u"=ROUNDUP(-1.21,1)", "-1.3"},
      {u"=ROUNDDOWN(-1.29,1)", "-1.2"},
      {u"=ROUNDUP(1234,-2)", "=1300"},
      {u"=ROUNDDOWN(1234,-2)", "=1200"},
      {u"=ROUNDDOWN(2.5,5)", "=2.5"},
      {u"=ROUNDUP(1.5,3E9)", "#NUM!"},
      {u"=ROUNDUP(1,-400)", "#NUM!"},
      {u"=CEILING(2.5,1)", "=3"},
      {u"=CEILING(-2.5,2)", "#NUM!"},
      {u"=CEILING(-2.5,-2)", "=-4"},
      {u"=FLOOR(-2.5,-2)", "=-2"},
      {u"=FLOOR(7,2)", "=6"},
      {u"=EVEN(1.5)", "=2"},
      {u"=EVEN(-1)", "=-2"},
      {u"=EVEN(2)", "=2"},
      {u"=EVEN(0)", "=0"},
      {u"=ODD(0)", "=1"},
      {u"=ODD(-1.5)", "=-3"},
      {u"=ODD(2)", "=3"},
      {u"=INT(-2.5)", "=-3"},
      {u"=SIGN(-0.001)", "=-1"},
      {u"=SIGN(0)", "=0"},
  });
  // A significance of 0: CEILING gives 0, FLOOR divides by it, but for the number 0. FLOOR(1,0) is
  // Excel's stored value quoted in the issue; the table is checked against gnumeric too.
  ExpectCasesWithGnumeric(Book, {}, {
      {u"=FLOOR(1,0)", "#DIV/0!"},
      {u"=FLOOR(2.5,0)", "#DIV/0!"},
      {u"=FLOOR(-2.5,0)", "#DIV/0!"},
      {u"=FLOOR(0,0)", "=0"},
      {u"=FLOOR(-2.5,2)", "#NUM!"},       // signs that differ come first
      {u"=CEILING(2.5,0)", "=0"},
      {u"=CEILING(0,0)", "=0"},
  });
}

TEST_F(MathFunctions, TruncationDropsDigitsTowardZero) {
  ExpectCases(Book, {
      {u"=TRUNC(-2.5)", "=-2"},
      {u"=TRUNC(1234.567,2)", "=1234.56"},
      {u"=TRUNC(1234.567,-2)", "=1200"},
      {u"=TRUNC(4.35,2)", "=4.35"},        // 4.35 * 100 lies a hair below 435
      {u"=TRUNC(12345,-5)", "=0"},          // all digits are dropped
      {u"=TRUNC(1.5,15)", "=1.5"},          // more digits than the number has
      {u"=TRUNC(1.5,400)", "=1.5"},
      {u"=TRUNC(3000000000.75,1)", "=3000000000.7"},
      {u"=TRUNC(-1E300,-400)", "=0"},
      {u"=TRUNC(5,\"x\")", "#VALUE!"},
      {u"=TRUNC({1.5,2.5})", "#VALUE!"},   // not computed per element
  });
}

TEST_F(MathFunctions, RemainderTakesTheDivisorsSign) {
  ExpectCases(Book, {
      {u"=MOD(-3,2)", "=1"},
      {u"=MOD(3,-2)", "=-1"},
      {u"=MOD(-3,-2)", "=-1"},
      {u"=MOD(7,0)", "#DIV/0!"},
      {u"=MOD(0,5)", "=0"},
      {u"=MOD(5.5,2)", "=1.5"},
  });
}

TEST_F(MathFunctions, LogarithmsPowersAndRoots) {
  ExpectCases(Book, {
      {u"=LOG(8,2)", "3"},
      {u"=LOG(100)", "2"},
      {u"=LOG(8,1)", "#NUM!"},
      {u"=LOG(-1)", "#NUM!"},
      {u"=LOG(#N/A,2)", "#N/A"},
      {u"=LOG(8,\"two\")", "#VALUE!"},
      {u"=LOG(1E-300,1E-300)", "1"},
      {u"=LN(0)", "#NUM!"},
      {u"=LN(EXP(2))", "2"},
      {u"=LOG10(1000)", "3"},
      {u"=LOG10(0)", "#NUM!"},
      {u"=SQRT(-1)", "#NUM!"},
      {u"=SQRT(16)", "=4"},
      {u"=EXP(710)", "#NUM!"},
      {u"=POWER(0,0)", "=1"},
      {u"=POWER(0,-1)", "#NUM!"},
      {u"=POWER(-8,1/3)", "#NUM!"},
      {u"=POWER(-2,3)", "=-8"},
      {u"=POWER(0,0.5)", "=0"},
      {u"=POWER(2,0.5)", "1.4142135623730951"},
      {u"=POWER(10,400)", "#NUM!"},
  });
}

TEST_F(MathFunctions, FactorialsAndCombinations) {
  ExpectCases(Book, {
      {u"=FACT(0)", "=1"},
      {u"=FACT(5.9)", "=120"},
      {u"=FACT(20)", "=2432902008176640000"},
      {u"=FACT(170)", "7.257415615307999e+306"},
      {u"=FACT(170.5)", "#NUM!"},
      {u"=FACT(-0.5)", "#NUM!"},
      {u"=COMBIN(5,2)", "=10"},
      {u"=COMBIN(5.9,2.9)", "=10"},
      {u"=COMBIN(2,3)", "#NUM!"},
      {u"=COMBIN(60,30)", "=118264581564861424"},
      {u"=COMBIN(1030,515)", "#NUM!"},
      {u"=COMBIN(3E9,1)", "#NUM!"},
      {u"=PERMUT(5,2)", "=20"},
      {u"=PERMUT(200,180)", "#NUM!"},
  });
}

TEST_F(MathFunctions, TrigonometryAndHyperbolicFunctions) {
  ExpectCases(Book, {
      {u"=PI()", "=3.141592653589793"},
      {u"=SIN(PI()/2)", "1"},
      {u"=COS(0)", "=1"},
      {u"=TAN(PI()/4)", "1"},
      {u"=ATAN(1)*4", "3.141592653589793"},
      {u"=ATAN2(0,0)", "#DIV/0!"},
      {u"=ATAN2(-1,0)", "=3.141592653589793"},
      {u"=ATAN2(1,1)", "0.7853981633974483"},
      {u"=ASIN(1)", "1.5707963267948966"},
      {u"=ASIN(1.0000001)", "#NUM!"},
      {u"=ACOS(-1)", "3.141592653589793"},
      {u"=ACOS(-1.5)", "#NUM!"},
      {u"=DEGREES(PI())", "180"},
      {u"=RADIANS(180)", "3.141592653589793"},
      {u"=SINH(1E-13)", "1e-13"},  // tiny values are not forced to 0 and 1
      {u"=COSH(1E-13)", "1"},
      {u"=TANH(1E-13)", "1e-13"},
      {u"=TANH(711)", "=1"},
      {u"=SINH(711)", "#NUM!"},
      {u"=ASINH(-1E10)", "-23.7189981105004"},
      {u"=ACOSH(0.5)", "#NUM!"},
      {u"=ACOSH(1)", "=0"},
      {u"=ATANH(1)", "#NUM!"},
      {u"=ATANH(0.5)", "0.5493061443340549"},
  });
}

TEST_F(MathFunctions, RandomNumbersLieInTheUnitIntervalAndDiffer) {
  std::set<double> seen;
  for (int i = 0; i < 100; ++i) {
    const TFormulaValue value = EvaluateFormulaText(Book, u"=RAND()");
    ASSERT_TRUE(value.IsNumber());
    EXPECT_GE(value.AsNumber(), 0.0);
    EXPECT_LT(value.AsNumber(), 1.0);
    seen.insert(value.AsNumber());
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST_F(MathFunctions, EveryFunctionNumberMakesItsClass) {
  auto token = CreateFunctionToken(0x42, GetFunctionById(27), 2);
  EXPECT_NE(dynamic_cast<TRoundToken*>(token.get()), nullptr);
  auto copy = token->CloneWithId(0x62);
  EXPECT_NE(dynamic_cast<TRoundToken*>(copy.get()), nullptr);
  EXPECT_EQ(copy->ArgCount, 2);
}

}  // namespace

namespace {

TEST_F(MathFunctions, RomanNumeralsInFiveForms) {
  ExpectCases(Book, {
      {u"=ROMAN(499)", "\"CDXCIX\""},
      {u"=ROMAN(499,1)", "\"LDVLIV\""},
      {u"=ROMAN(499,2)", "\"XDIX\""},
      {u"=ROMAN(499,3)", "\"VDIV\""},
      {u"=ROMAN(499,4)", "\"ID\""},
      {u"=ROMAN(499,TRUE)", "\"CDXCIX\""},
      {u"=ROMAN(499,FALSE)", "\"ID\""},
      {u"=ROMAN(3999)", "\"MMMCMXCIX\""},
      {u"=ROMAN(3999,4)", "\"MMMIM\""},
      {u"=ROMAN(3999.9)", "\"MMMCMXCIX\""},
      {u"=ROMAN(1994)", "\"MCMXCIV\""},
      {u"=ROMAN(0)", "\"\""},
      {u"=ROMAN(4000)", "#VALUE!"},
      {u"=ROMAN(-1)", "#VALUE!"},
      {u"=ROMAN(1,5)", "#VALUE!"},
      {u"=ROMAN(1E10)", "#NUM!"},
      {u"=ROMAN(#N/A,#REF!)", "#N/A"},  // the number's error before the form's
  });
}

}  // namespace
