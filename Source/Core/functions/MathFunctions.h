#pragma once
// Math and trigonometry: arithmetic, rounding, logarithms, powers, factorials and combinations,
// random numbers, trigonometric and hyperbolic functions. Most derive from the numeric bases and
// only compute; LOG and TRUNC read their optional second argument themselves and do not run per
// element; PI and RAND read nothing.

#include <cstdint>

#include "Core/functions/NumericArgTokens.h"

namespace Vexilo {

// n! for 0 <= n <= 170 (1 below 2); NaN outside.
double Factorial(int32_t n);
// The number of ways to choose numberChosen of number (0 <= numberChosen <= number); EMathError
// when it exceeds the double range.
double BinomialCoefficient(int64_t number, int64_t numberChosen);
// The next value in [0, 1) of the generator RAND and RANDBETWEEN share.
double NextRandom();
// x as a whole number of the 32-bit range, truncated toward zero; false outside it (NaN too).
bool TryTruncateToInt32(double x, int32_t& value);

VEXILO_ONE_NUMBER_FUNCTION(TAbsToken);
VEXILO_ONE_NUMBER_FUNCTION(TExpToken);
VEXILO_ONE_NUMBER_FUNCTION(TIntToken);
VEXILO_ONE_NUMBER_FUNCTION(TLnToken);
VEXILO_ONE_NUMBER_FUNCTION(TLog10Token);
VEXILO_ONE_NUMBER_FUNCTION(TSignToken);
VEXILO_ONE_NUMBER_FUNCTION(TSqrtToken);
VEXILO_ONE_NUMBER_FUNCTION(TFactToken);
VEXILO_ONE_NUMBER_FUNCTION(TRadiansToken);
VEXILO_ONE_NUMBER_FUNCTION(TDegreesToken);
VEXILO_ONE_NUMBER_FUNCTION(TSinToken);
VEXILO_ONE_NUMBER_FUNCTION(TCosToken);
VEXILO_ONE_NUMBER_FUNCTION(TTanToken);
VEXILO_ONE_NUMBER_FUNCTION(TAtanToken);
VEXILO_ONE_NUMBER_FUNCTION(TAsinToken);
VEXILO_ONE_NUMBER_FUNCTION(TAcosToken);
VEXILO_ONE_NUMBER_FUNCTION(TSinhToken);
VEXILO_ONE_NUMBER_FUNCTION(TCoshToken);
VEXILO_ONE_NUMBER_FUNCTION(TTanhToken);
VEXILO_ONE_NUMBER_FUNCTION(TAsinhToken);
VEXILO_ONE_NUMBER_FUNCTION(TAcoshToken);
VEXILO_ONE_NUMBER_FUNCTION(TAtanhToken);
VEXILO_ONE_NUMBER_FUNCTION(TEvenToken);
VEXILO_ONE_NUMBER_FUNCTION(TOddToken);

VEXILO_NUMBERS_FUNCTION(TModToken);
VEXILO_NUMBERS_FUNCTION(TRoundToken);
VEXILO_NUMBERS_FUNCTION(TCeilingToken);
VEXILO_NUMBERS_FUNCTION(TFloorToken);
VEXILO_NUMBERS_FUNCTION(TPowerFuncToken);
VEXILO_NUMBERS_FUNCTION(TAtan2Token);
VEXILO_NUMBERS_FUNCTION(TRoundUpToken);
VEXILO_NUMBERS_FUNCTION(TRoundDownToken);
VEXILO_NUMBERS_FUNCTION(TCombinToken);
VEXILO_NUMBERS_FUNCTION(TPermutToken);

VEXILO_EVALUATING_FUNCTION(TLogToken);
VEXILO_EVALUATING_FUNCTION(TTruncToken);
VEXILO_EVALUATING_FUNCTION(TPiToken);
VEXILO_EVALUATING_FUNCTION(TRandToken);
// ROMAN: a whole number 0..3999 as a Roman numeral, from the classic form 0 to the concise form 4.
VEXILO_EVALUATING_FUNCTION(TRomanToken);

}  // namespace Vexilo
