#pragma once
// The probability distributions and the two tests: GAMMADIST, GAMMAINV, GAMMALN, BINOMDIST,
// NEGBINOMDIST, HYPGEOMDIST, POISSON, EXPONDIST, WEIBULL, NORMDIST, NORMSDIST, NORMINV, NORMSINV,
// LOGNORMDIST, LOGINV, STANDARDIZE, CHIDIST, CHIINV, CONFIDENCE, ZTEST and CHITEST, which the newer
// names with the same arguments share. Each checks its arguments' ranges (#NUM!) and computes with
// the kernels of DistributionKernels.h.

#include "Core/functions/NumericArgTokens.h"
#include "Core/functions/SumProductFunctions.h"

namespace Vexilo {

VEXILO_KIND_ARGS_FUNCTION(TGammaDistToken, "nnnb");
VEXILO_KIND_ARGS_FUNCTION(TGammaInvToken, "nnn");
VEXILO_KIND_ARGS_FUNCTION(TBinomDistToken, "iinb");
VEXILO_KIND_ARGS_FUNCTION(TNegBinomDistToken, "iin");
VEXILO_KIND_ARGS_FUNCTION(THypGeomDistToken, "iiii");
VEXILO_KIND_ARGS_FUNCTION(TPoissonToken, "inb");
VEXILO_KIND_ARGS_FUNCTION(TExponDistToken, "nnb");
VEXILO_KIND_ARGS_FUNCTION(TWeibullToken, "nnnb");
VEXILO_KIND_ARGS_FUNCTION(TNormDistToken, "nnnb");
VEXILO_KIND_ARGS_FUNCTION(TNormInvToken, "nnn");
VEXILO_KIND_ARGS_FUNCTION(TLogNormDistToken, "nnn");
VEXILO_KIND_ARGS_FUNCTION(TLogInvToken, "nnn");
VEXILO_KIND_ARGS_FUNCTION(TChiDistToken, "ni");
VEXILO_KIND_ARGS_FUNCTION(TChiInvToken, "ni");
VEXILO_KIND_ARGS_FUNCTION(TConfidenceToken, "nni");

VEXILO_ONE_NUMBER_FUNCTION(TGammaLnToken);
VEXILO_ONE_NUMBER_FUNCTION(TNormsDistToken);
VEXILO_ONE_NUMBER_FUNCTION(TNormsInvToken);
VEXILO_NUMBERS_FUNCTION(TStandardizeToken);

// ZTEST(array, x, sigma): the one-tailed probability of the array's mean against x, sigma estimated
// from the numbers when it is left out. The array is evaluated once.
VEXILO_EVALUATING_FUNCTION(TZTestToken);

// CHITEST(actual, expected): the chi-squared test of two ranges of the same number of cells.
class TChiTestToken final : public TFunctionClass<TChiTestToken, TBaseSumProductToken> {
 public:
  using TFunctionClass::TFunctionClass;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  bool MatchByCount() const override { return true; }
  double CombineValue(double x, double accumulated) const override;
};

}  // namespace Vexilo
