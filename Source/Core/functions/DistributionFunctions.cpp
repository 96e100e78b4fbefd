/*
 * Turns worksheet arguments into probabilities, densities, quantiles and the results of two tests.
 * The distribution functions share one path: take the converted arguments, reject values out of
 * range with #NUM!, reduce to a standard form such as z or x / scale, and hand that to a kernel.
 * Discrete distributions choose between exact terms and sums by ratios, depending on the size of
 * their counts. The two tests read their own operands from the token list, last argument first, so
 * an early exit must leave that list at the right place.
 */
#include "Core/functions/DistributionFunctions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Core/errors/ErrorCodes.h"
#include "Core/formula/ArgumentReaders.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/functions/DistributionKernels.h"
#include "Core/functions/MathFunctions.h"
#include "Core/functions/StatNumbers.h"

namespace Vexilo {

namespace {

// The largest binomial coefficient of 1029 trials, about 1.4E308, still fits a double; that of
// 1030, about 2.9E308, does not.
constexpr int64_t kRatioSumsFrom = 1030;  // trial counts and populations summed by ratios from here on

// #NUM! unless the argument passes its range check.
bool InRange(bool passes, TFormulaValue& result) {
  // Only a failure writes to result, so the caller must return at once on false. The checks are
  // phrased as what must hold, which makes a NaN fail them too.
  if (!passes) result.SetError(kErrorNum);
  return passes;
}

// 64 bits keep sums and products of two counts, such as failures + successes, from wrapping before
// they are compared with the 32-bit limit.
int64_t Whole(const TKindArgs& args, int32_t i) { return int64_t(args[i]); }

// x^(shape - 1) e^(-x / scale) / scale^shape / Gamma(shape), in logarithms so that neither the
// powers nor the gamma function overflow.
double GammaDensity(double x, double shape, double scale) {
  // Handled apart because the general formula would take the logarithm of 0 and then divide by 0.
  if (x == 0) return shape == 1 ? 1 / scale : 0;  // 0^0 is 1, 0 to another power 0
  // The kernel gives ln(t^shape e^-t / Gamma(shape)) for t = x / scale; dividing by x restores the
  // power shape - 1 and the scale. Shape 1, scale 2, x 2: e^-1 / 2 = 0.184.
  return std::exp(LogGammaKernel(shape, x / scale)) / x;
}

double WeibullDensity(double x, double shape, double scale) {
  if (x == 0) return shape == 1 ? 1 / scale : 0;
  const double ratio = x / scale;
  // Adding logarithms avoids infinity times 0 for a large ratio: if its power overflows, the
  // exponent is minus infinity and the density 0.
  return std::exp(std::log(shape / scale) + (shape - 1) * std::log(ratio) - std::pow(ratio, shape));
}

}  // namespace

// Every check below is made in the order the arguments are read, the last argument first.

void TGammaDistToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  const double x = args[0], shape = args[1], scale = args[2];
  if (!InRange(scale > 0 && shape > 0 && x >= 0, result)) return;
  result.SetNumber(args.Flag(3) ? LowerRegGamma(shape, x / scale) : GammaDensity(x, shape, scale));
}

void TGammaInvToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  const double p = args[0], shape = args[1], scale = args[2];
  if (!InRange(scale > 0 && shape > 0 && p >= 0 && p <= 1, result)) return;
  result.SetNumber(GammaQuantile(scale, p, shape));
}

void TBinomDistToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  const double p = args[2];
  const int64_t k = Whole(args, 0), trials = Whole(args, 1);
  if (!InRange(p >= 0 && p <= 1 && trials >= 0 && k >= 0 && k <= trials, result)) return;
  const bool cumulative = args.Flag(3);
  if (trials >= kRatioSumsFrom) return result.SetNumber(BinomialByRatios(k, trials, cumulative, p));
  if (!cumulative) return result.SetNumber(BinomialTerm(k, trials, p));
  double sum = 0;
  // At most 1030 terms, since k <= trials < kRatioSumsFrom here.
  for (int64_t i = 0; i <= k; ++i) sum += BinomialTerm(i, trials, p);
  result.SetNumber(sum);
}

void TNegBinomDistToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  const double p = args[2];
  const int64_t failures = Whole(args, 0), successes = Whole(args, 1);
  if (!InRange(p >= 0 && p <= 1 && successes >= 1 && failures >= 0, result)) return;
  // The last trial is always the final success, so only the trials before it can be arranged
  // freely.
  const int64_t trials = failures + successes - 1;
  if (trials >= 2147483647) return result.SetError(kErrorNA);  // beyond the 32-bit counts
  if (trials < kRatioSumsFrom) return result.SetNumber(NegBinomialTerm(failures, successes, p));
  // The chance of successes - 1 in the earlier trials, times p for the last one. One failure, two
  // successes, p 0.5: trials is 2, and 0.5 * 0.5 = 0.25.
  result.SetNumber(p * BinomialByRatios(successes - 1, trials, false, p));
}

void THypGeomDistToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  const int64_t k = Whole(args, 0), n = Whole(args, 1), M = Whole(args, 2), N = Whole(args, 3);
  // The lower bound on k applies when the draw exceeds the N - M failures available: N 10, M 8, n
  // 5 leaves 2 failures, so k is at least 3.
  if (!InRange(N >= 0 && M >= 0 && M <= N && n >= 0 && n <= N && k >= 0 && k <= std::min(n, M) &&
                   k >= std::max<int64_t>(0, n - N + M),
               result))
    return;
  if (N < kRatioSumsFrom) return result.SetNumber(HypGeomTerm(k, n, M, N));
  if (M * n > 2147483647) return result.SetError(kErrorNA);  // the mode's product is a 32-bit count
  result.SetNumber(HypGeomByRatios(k, n, M, N));
}

void TPoissonToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  const int64_t x = Whole(args, 0);
  const double mean = args[1];
  if (!InRange(mean >= 0 && x >= 0, result)) return;
  // The mean of 0 is tested first so that its logarithm is not taken. By ratios its mode is 0 and
  // the next term 0, which gives 1 for x = 0.
  const bool cumulative = args.Flag(2);
  // The terms overflow for large means and counts: summed by ratios from the mode there.
  if (mean == 0 || std::log10(mean) * double(x) >= 290 || x > 170)
    return result.SetNumber(PoissonByRatios(x, cumulative, mean));
  // x is at most 170 here, and 170! is about 7.3E306, so the factorial still fits a double.
  if (!cumulative) return result.SetNumber(PoissonTerm(x, Factorial(int32_t(x)), mean));
  double sum = 0, factorial = 1;
  for (int64_t i = 0; i <= x; ++i) {
    // Keeps factorial equal to i! without recomputing it; 0! and 1! both stay at the initial 1.
    if (i > 1) factorial *= double(i);
    sum += PoissonTerm(i, factorial, mean);
  }
  result.SetNumber(sum);
}

void TExponDistToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  const double x = args[0], lambda = args[1];
  if (!InRange(lambda > 0 && x >= 0, result)) return;
  const double tail = std::exp(-x * lambda);
  result.SetNumber(args.Flag(2) ? 1 - tail : tail * lambda);
}

void TWeibullToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  const double x = args[0], shape = args[1], scale = args[2];
  if (!InRange(scale > 0 && shape > 0 && x >= 0, result)) return;
  if (!args.Flag(3)) return result.SetNumber(WeibullDensity(x, shape, scale));
  result.SetNumber(1 - std::exp(-std::pow(x / scale, shape)));
}

void TNormDistToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  const double sd = args[2];
  if (!InRange(sd > 0, result)) return;
  const double z = (args[0] - args[1]) / sd;
  // The density at z is divided by sd because z is measured in units of sd.
  result.SetNumber(args.Flag(3) ? NormalCdf(z) : 0.398942280401433 / sd * std::exp(-z * z / 2));
}

void TNormInvToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  const double p = args[0], sd = args[2];
  // The ends 0 and 1 are excluded because their quantiles are infinite.
  if (!InRange(sd > 0 && p > 0 && p < 1, result)) return;
  result.SetNumber(NormalQuantile(p) * sd + args[1]);
}

void TLogNormDistToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  const double x = args[0], sd = args[2];
  if (!InRange(sd > 0 && x > 0, result)) return;
  result.SetNumber(NormalCdf((std::log(x) - args[1]) / sd));
}

void TLogInvToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  const double p = args[0], sd = args[2];
  if (!InRange(sd > 0 && p > 0 && p < 1, result)) return;
  result.SetNumber(std::exp(sd * NormalQuantile(p) + args[1]));
}

void TChiDistToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  const double x = args[0], degrees = args[1];
  if (!InRange(degrees >= 1 && x >= 0, result)) return;
  // Chi-squared is a gamma distribution of shape degrees / 2 and scale 2. With 2 degrees and x 2
  // the upper tail is e^-1 = 0.368.
  result.SetNumber(UpperRegGamma(degrees / 2, x / 2));
}

void TChiInvToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  const double p = args[0], degrees = args[1];
  if (!InRange(degrees >= 1 && p > 0 && p <= 1, result)) return;
  // p is an upper tail, while GammaQuantile expects the lower one, hence 1 - p.
  result.SetNumber(GammaQuantile(2, 1 - p, degrees / 2));
}

void TConfidenceToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  const double alpha = args[0], sd = args[1], size = args[2];
  if (!InRange(size >= 1 && sd > 0 && alpha > 0 && alpha < 1, result)) return;
  // alpha / 2 is below 0.5, so its quantile is negative and the minus makes the half-width
  // positive. Alpha 0.05, sd 1, size 100: 1.96 / 10 = 0.196.
  result.SetNumber(-NormalQuantile(alpha / 2) * sd / std::sqrt(size));
}

void TGammaLnToken::CalcNumber(TFormulaValue& result, double x) const {
  if (!InRange(x > 0, result)) return;
  SetCheckedNumber(result, LogGamma(x));
}

void TNormsDistToken::CalcNumber(TFormulaValue& result, double z) const { result.SetNumber(NormalCdf(z)); }

void TNormsInvToken::CalcNumber(TFormulaValue& result, double p) const {
  if (!InRange(p > 0 && p < 1, result)) return;
  SetCheckedNumber(result, NormalQuantile(p));
}

void TStandardizeToken::CalcNumbers(const std::vector<double>& numbers, TFormulaValue& result) const {
  // This array holds the last argument first, the reverse of TKindArgs: numbers[2] is the value
  // and numbers[1] the mean.
  const double sd = numbers[0];
  if (!InRange(sd > 0, result)) return;
  SetCheckedNumber(result, (numbers[2] - numbers[1]) / sd);
}

// ---- the tests ----

void TZTestToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                           uint8_t options, TFormulaValue& result) {
  if (SkipWrongArgCount(ArgCount, 2, 3, list, result)) return;
  double sigma = -1, x = 0;  // a sigma below 0: estimated from the numbers
  if (ArgCount == 3) {
    if (!ReadScalarNumberArg(list, info, calcState, options, 2, sigma, result)) return;
    // Rejecting these keeps -1 unambiguous below as the mark of an omitted sigma. The array and x
    // are still unread and must be skipped.
    if (sigma <= 0) {
      list.SkipOperands(2);
      return result.SetError(kErrorNum);
    }
  }
  if (!ReadScalarNumberArg(list, info, calcState, options, 1, x, result)) return;
  std::vector<double> numbers;
  if (!CollectStatNumbers(1, TStatRules{}, list, info, calcState, options, numbers, result)) return;
  if (numbers.empty()) return result.SetError(kErrorNA);
  const double count = double(numbers.size());
  const double mean = MeanOf(numbers);
  if (sigma < 0) {
    // A single number would make the divisor count - 1 zero.
    if (numbers.size() <= 1) return result.SetError(kErrorDiv0);
    const double variance = SumOfDeviations(numbers, mean, 2) / (count - 1);
    // Equal numbers have no spread to divide by; the negated test also catches a NaN.
    if (!(variance > 0)) return result.SetError(kErrorDiv0);
    sigma = std::sqrt(variance);
  }
  // The upper tail: four numbers with mean 3, x 2 and sigma 1 give z = 2 and about 0.023.
  SetCheckedNumber(result, 1 - NormalCdf(std::sqrt(count) * (mean - x) / sigma));
}

double TChiTestToken::CombineValue(double actual, double expected) const {
  // The infinity survives the summation in Evaluate, whose isfinite test then reports #DIV/0!.
  if (std::fabs(expected) <= 5e-324) return HUGE_VAL;
  return (actual - expected) * (actual - expected) / expected;
}

void TChiTestToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                             uint8_t options, TFormulaValue& result) {
  TPairedGrid grid;
  if (!CollectArguments(list, info, calcState, options, false, grid, result)) return;
  double statistic = 0;
  for (size_t p = 0; p < grid.Live; ++p)
    if (grid.Skip[p] == 0) statistic += grid.Accumulated[p];
  // An expected 0 makes the statistic infinite; equal ranges make it 0.
  if (!std::isfinite(statistic) || statistic == 0) return result.SetError(kErrorDiv0);
  const int32_t rows = grid.Rows, cols = grid.Cols;
  if (rows == 1 && cols == 1) return result.SetError(kErrorNA);
  // A single row or column has cells - 1 degrees, a table (rows - 1)(cols - 1): 1 by 5 gives 4, 3
  // by 4 gives 6. The grid's shape counts here, not the number of pairs summed. The product is
  // taken in doubles so that it cannot overflow 32 bits.
  const double degrees = rows == 1 ? cols - 1 : cols == 1 ? rows - 1 : double(rows - 1) * double(cols - 1);
  SetCheckedNumber(result, UpperRegGamma(degrees / 2, statistic / 2));
}

}  // namespace Vexilo
