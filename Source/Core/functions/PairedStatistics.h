#pragma once
// The functions that pair the elements of two arrays or ranges: the least-squares family (SLOPE,
// INTERCEPT, PEARSON, RSQ, STEYX) over the paired grid of SumProductFunctions.h, the correlation and
// covariance (CORREL, COVAR, COVARIANCE.P) over the two operands as arrays, and the matrix product
// MMULT.

#include <cstdint>

#include "Core/functions/SumProductFunctions.h"

namespace Vexilo {

// The sums of the pairs of numbers (x, y) at the same positions, about their means.
struct TXYSums {
  double N = 0;
  double MeanX = 0;
  double MeanY = 0;
  double Sxy = 0;
  double Sxx = 0;
  double Syy = 0;
};

// f(known y, known x): x is collected first, into the second grid; a position where either holds no
// number is left out; operands of different element counts are #N/A; no pair at all #VALUE!.
class TBaseXYStatToken : public TBaseSumProductToken {
 public:
  using TBaseSumProductToken::TBaseSumProductToken;
  bool MatchByCount() const override { return true; }
  double FirstValue(double x) const override { return x; }
  double CombineValue(double x, double) const override { return x; }
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  virtual void FromSums(const TXYSums& sums, TFormulaValue& result) const = 0;
};

#define VEXILO_XY_FUNCTION(Name)                                                 \
  class Name final : public TFunctionClass<Name, TBaseXYStatToken> {            \
   public:                                                                       \
    using TFunctionClass::TFunctionClass;                                        \
    void FromSums(const TXYSums& sums, TFormulaValue& result) const override;    \
  }

VEXILO_XY_FUNCTION(TSlopeToken);
VEXILO_XY_FUNCTION(TInterceptToken);
VEXILO_XY_FUNCTION(TPearsonToken);
VEXILO_XY_FUNCTION(TRsqToken);
VEXILO_XY_FUNCTION(TSteyxToken);

#undef VEXILO_XY_FUNCTION

// CORREL and COVAR: the operands as arrays (a range as the array of its cells), paired in row-major
// order when their shapes are equal or one is the other transposed; pairs with a non-number on
// either side are left out, errors too.
VEXILO_EVALUATING_FUNCTION(TCorrelToken);
VEXILO_EVALUATING_FUNCTION(TCoVarToken);

// MMULT(a, b): the rows of a by the columns of b. Results above 16,777,216 elements are #NUM!.
VEXILO_EVALUATING_FUNCTION(TMMultToken);

}  // namespace Vexilo
