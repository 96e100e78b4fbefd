#pragma once
// RANK (RANK.EQ), PERCENTRANK (PERCENTRANK.INC) and FREQUENCY, which place numbers among the numbers
// of a range or array without keeping the data; and the one-number statistics FISHER, FISHERINV and
// the roundings to a multiple whose sign does not matter (CEILING.PRECISE, ISO.CEILING,
// FLOOR.PRECISE).

#include <cstdint>

#include "Core/functions/NumericArgTokens.h"

namespace Vexilo {

// RANK(number, ref, [order]): 1 + the numbers of ref above it (below it when order is not 0); #N/A
// when ref does not hold it. ref must be a reference.
VEXILO_EVALUATING_FUNCTION(TRankToken);
// PERCENTRANK(data, x, [significance]): where x lies among the data, 0 to 1, cut to significance
// decimals.
VEXILO_EVALUATING_FUNCTION(TPercentRankToken);
// FREQUENCY(data, bins): a column of the counts of the data at or below each bin (in the bins' own
// order) and above its next smaller bin, then the count above every bin.
VEXILO_EVALUATING_FUNCTION(TFrequencyToken);

VEXILO_ONE_NUMBER_FUNCTION(TFisherToken);
VEXILO_ONE_NUMBER_FUNCTION(TFisherInvToken);
VEXILO_NUMBERS_FUNCTION(TCeilingPreciseToken);
VEXILO_NUMBERS_FUNCTION(TFloorPreciseToken);

}  // namespace Vexilo
