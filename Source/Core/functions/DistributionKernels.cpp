#include "Core/functions/DistributionKernels.h"

#include <cmath>
#include <limits>

#include "Core/formula/MathError.h"
#include "Core/formula/tokens/OperatorTokens.h"
#include "Core/functions/MathFunctions.h"

namespace Vexilo {

namespace {

constexpr double kDistNaN = std::numeric_limits<double>::quiet_NaN();
const double kMachineEpsilon = std::ldexp(1.0, -52);
constexpr double kInvSqrt2Pi = 0.398942280401433;
// Every series, continued fraction and walk of terms ends after this many rounds at the latest:
// shapes, means and trial counts up to 1E6 need a few thousand.
constexpr int64_t kSeriesCap = 1000000;
constexpr int64_t kRatioCap = 10000000;
constexpr int64_t kNoIndexLimit = std::numeric_limits<int64_t>::max();

// c0 x^(n-1) + ... + c(n-1)
template <size_t N>
double PolyEval(const double (&c)[N], double x) {
  double sum = c[0];
  for (size_t i = 1; i < N; ++i) sum = sum * x + c[i];
  return sum;
}

// x^n + c0 x^(n-1) + ... + c(n-1)
template <size_t N>
double PolyEvalMonic(const double (&c)[N], double x) {
  double sum = x + c[0];
  for (size_t i = 1; i < N; ++i) sum = sum * x + c[i];
  return sum;
}

// c0 + c1 x + c2 x^2 + ...
template <size_t N>
double PolyAscending(const double (&c)[N], double x) {
  double sum = c[N - 1];
  for (size_t i = N - 1; i-- > 0;) sum = sum * x + c[i];
  return sum;
}

// Cody's coefficients for the normal distribution function.
constexpr double kCodyA[5] = {2.2352520354606839287, 161.02823106855587881, 1067.6894854603709582,
                              18154.981253343561249, 0.065682337918207449113};
constexpr double kCodyB[4] = {47.20258190468824187, 976.09855173777669322, 10260.932208618978205,
                              45507.789335026729956};
constexpr double kCodyC[9] = {0.39894151208813466764, 8.8831497943883759412, 93.506656132177855979,
                              597.27027639480026226,  2494.5375852903726711, 6848.1904505362823326,
                              11602.651437647350124,  9842.7148383839780218, 1.0765576773720192317e-8};
constexpr double kCodyD[8] = {22.266688044328115691, 235.38790178262499861, 1519.377599407554805,
                              6485.558298266760755,  18615.571640885098091, 34900.952721145977266,
                              38912.003286093271411, 19685.429676859990727};
constexpr double kCodyP[6] = {0.21589853405795699,     0.1274011611602473639, 0.022235277870649807,
                              0.001421619193227893466, 2.9112874951168792e-5, 0.02307344176494017303};
constexpr double kCodyQ[5] = {1.28426009614491121, 0.468238212480865118, 0.0659881378689285515,
                              0.00378239633202758244, 7.29751555083966205e-5};

// The Odeh-Evans starting approximation of the normal quantile.
constexpr double kStartNumerator[5] = {-0.322232431088, -1, -0.342242088547, -0.0204231210245,
                                       -0.0000453642210148};
constexpr double kStartDenominator[5] = {0.099348462606, 0.588581570495, 0.531103462366, 0.10353775285,
                                         0.0038560700634};

// The gamma function's rational approximation on [2, 3] and Stirling's series.
constexpr double kGammaP[7] = {1.60119522476751861407e-4, 1.19135147006586384913e-3, 1.04213797561761569935e-2,
                               4.76367800457137231464e-2, 2.07448227648435975150e-1, 4.94214826801497100753e-1,
                               9.99999999999999996796e-1};
constexpr double kGammaQ[8] = {-2.31581873324120129819e-5, 5.39605580493303397842e-4, -4.45641913851797240494e-3,
                               1.18139785222060435552e-2,  3.58236398605498653373e-2, -2.34591795718243348568e-1,
                               7.14304917030273074085e-2,  1.00000000000000000320e0};
constexpr double kStirling[5] = {7.87311395793093628397e-4, -2.29549961613378126380e-4, -2.68132617805781232825e-3,
                                 3.47222221605458667310e-3, 8.33333333333482257126e-2};

// The log-gamma function's asymptotic series and rational approximation on [2, 3].
constexpr double kLogGammaA[5] = {8.11614167470508450300e-4, -5.95061904284301438324e-4, 7.93650340457716943945e-4,
                                  -2.77777777730099687205e-3, 8.33333333333331927722e-2};
constexpr double kLogGammaB[6] = {-1.37825152569120859100e3, -3.88016315134637840924e4, -3.31612992738871184744e5,
                                  -1.16237097492762307383e6, -1.72173700820839662146e6, -8.53555664245765465627e5};
constexpr double kLogGammaC[6] = {-3.51815701436523470549e2, -1.70642106651881159223e4, -2.20528590553854454839e5,
                                  -1.13933444367982507207e6, -2.53252307177582951285e6, -2.01889141433532773231e6};
constexpr double kLogSqrt2Pi = 0.91893853320467274178;

double LogOfPositiveNumber(double x) {
  if (!(x > 0)) throw EMathError(u"Invalid floating point operation");
  return std::log(x);
}

double NormalQuantileStart(double q) {
  const double y = std::sqrt(-2 * LogOfPositiveNumber(q));
  return -(y + PolyAscending(kStartNumerator, y) / PolyAscending(kStartDenominator, y));
}

double StirlingGamma(double x) {
  const double w = 1 + 1 / x * PolyEval(kStirling, 1 / x);
  double y = std::exp(x);
  if (x <= 143.01608) {
    y = std::pow(x, x - 0.5) / y;
  } else {
    const double v = std::pow(x, 0.5 * x - 0.25);  // in two halves, so that the power does not overflow
    y = v * (v / y);
  }
  return 2.506628274631 * y * w;
}

}  // namespace

// ---- the normal distribution ----

double NormalCdf(double x) {
  if (std::isnan(x)) return 0;
  const double y = std::fabs(x);
  double result = 0;
  if (y <= 0.66291) {
    const double s = y > kMachineEpsilon ? x * x : 0;
    double xnum = kCodyA[4] * s, xden = s;
    for (int i = 0; i < 3; ++i) {
      xnum = (xnum + kCodyA[i]) * s;
      xden = (xden + kCodyB[i]) * s;
    }
    return 0.5 + x * (xnum + kCodyA[3]) / (xden + kCodyB[3]);
  }
  double t = 0, z = 0;
  if (y <= std::sqrt(32.0)) {
    double xnum = kCodyC[8] * y, xden = y;
    for (int i = 0; i < 7; ++i) {
      xnum = (xnum + kCodyC[i]) * y;
      xden = (xden + kCodyD[i]) * y;
    }
    t = (xnum + kCodyC[7]) / (xden + kCodyD[7]);
    z = std::floor(1.6 * y) / 1.6;
    result = std::exp(-z * z / 2) * std::exp(-(y - z) * (y + z) / 2) * t;
  } else {
    const double s = 1 / (x * x);
    double xnum = kCodyP[5] * s, xden = s;
    for (int i = 0; i < 4; ++i) {
      xnum = (xnum + kCodyP[i]) * s;
      xden = (xden + kCodyQ[i]) * s;
    }
    t = s * (xnum + kCodyP[4]) / (xden + kCodyQ[4]);
    t = (kInvSqrt2Pi - t) / y;
    z = std::floor(1.6 * x) / 1.6;
    result = std::exp(-z * z / 2) * std::exp(-(x - z) * (x + z) / 2) * t;
  }
  if (x > 0) result = 1 - result;
  return std::isnan(result) || result < 4.94065645841247e-324 ? 0 : result;
}

// Newton steps stop when the step is below 1E-13 of the iterate; an iterate of exactly 0 with no
// step left (the median) is the answer.
double NormalQuantile(double p) {
  // The median of the symmetric distribution: the iteration below ends on rounding noise near 0,
  // which a test relative to the root can never accept.
  if (p == 0.5) return 0;
  const double x = p <= 0.5 ? p : 1 - p;
  const double start = NormalQuantileStart(x);
  double w = start;
  bool converged = false;
  for (int round = 0; round < 100 && !converged; ++round) {
    const double e = (NormalCdf(w) - x) / (std::exp(-w * w / 2) * kInvSqrt2Pi);
    w -= e;
    converged = std::fabs(e) <= 1e-13 * std::fabs(w);
  }
  if (!converged) w = start;
  return p > 0.5 ? -w : w;
}

// ---- the gamma function ----

double GammaFunction(double x) {
  if (std::isnan(x)) return kDistNaN;
  if (x > 33) return StirlingGamma(x);
  double z = 1;
  while (x >= 3) {
    x -= 1;
    z *= x;
  }
  while (x < 2) {
    if (x == 0) return std::numeric_limits<double>::infinity();
    if (x < 1e-9) return z / ((1 + 0.577215664901533 * x) * x);
    z /= x;
    x += 1;
  }
  if (x == 2) return z;
  const double w = x - 2;
  return z * PolyEval(kGammaP, w) / PolyEval(kGammaQ, w);
}

namespace {

// ln Gamma(x) - ((x - 0.5) ln x - x + ln sqrt(2 pi)) for x >= 13: the tail of Stirling's series.
double StirlingCorrection(double x) {
  if (x > 1e8) return 0;
  const double s = 1 / (x * x);
  if (x >= 1000) return ((7.9365079365079365079365e-4 * s - 2.7777777777777777777778e-3) * s + 0.0833333333333333333333) / x;
  return PolyEval(kLogGammaA, s) / x;
}

}  // namespace

double LogGamma(double x) {
  if (std::isnan(x)) return kDistNaN;
  if (x >= 13) return (x - 0.5) * std::log(x) - x + kLogSqrt2Pi + StirlingCorrection(x);
  double z = 1;
  while (x >= 3) {
    x -= 1;
    z *= x;
  }
  while (x < 2) {
    z = CheckedResult(z / x);
    x += 1;
  }
  if (x == 2) return std::log(z);
  const double w = x - 2;
  return std::log(z) + w * PolyEval(kLogGammaB, w) / PolyEvalMonic(kLogGammaC, w);
}

// a ln x - x - ln Gamma(a), the logarithm of x^a e^-x / Gamma(a). For large shapes the three terms
// are millions that cancel to a few units; written about x = a they keep their digits.
double LogGammaKernel(double a, double x) {
  if (a < 13) return a * std::log(x) - x - LogGamma(a);
  const double t = (x - a) / a;
  return a * (std::log1p(t) - t) + 0.5 * std::log(a) - kLogSqrt2Pi - StirlingCorrection(a);
}

double LowerRegGamma(double a, double x) {
  if (std::isnan(a) || std::isnan(x)) return kDistNaN;
  if (x <= 0 || a <= 0) return 0;
  if (std::isinf(x)) return 1;
  if (x > 1 && x > a) return 1 - UpperRegGamma(a, x);
  const double f = std::exp(LogGammaKernel(a, x));
  double r = a, c = 1, s = 1;
  for (int64_t round = 0;; ++round) {
    if (round == kSeriesCap) return kDistNaN;
    r += 1;
    c *= x / r;
    s += c;
    if (!(c / s > kMachineEpsilon)) break;
  }
  return s * f / a;
}

double UpperRegGamma(double a, double x) {
  if (std::isnan(a) || std::isnan(x)) return kDistNaN;
  if (x <= 0 || a <= 0) return 1;
  if (std::isinf(x)) return 0;
  if (x < 1 || x < a) return 1 - LowerRegGamma(a, x);
  const double f = std::exp(LogGammaKernel(a, x));
  double y = 1 - a, z = x + y + 1, c = 0;
  double p2 = 1, q2 = x, p1 = x + 1, q1 = z * x;
  double r = p1 / q1, t = 1;
  for (int64_t round = 0;; ++round) {
    if (round == kSeriesCap || std::isnan(t)) return kDistNaN;
    c += 1;
    y += 1;
    z += 2;
    const double yc = y * c;
    const double pk = p1 * z - p2 * yc, qk = q1 * z - q2 * yc;
    if (qk != 0) {
      const double next = pk / qk;
      t = std::fabs((r - next) / next);
      r = next;
    } else {
      t = 1;
    }
    p2 = p1, p1 = pk, q2 = q1, q1 = qk;
    if (std::fabs(pk) > 4.5035996273705e15) {
      p2 *= 2.22044604925031e-16, p1 *= 2.22044604925031e-16;
      q2 *= 2.22044604925031e-16, q1 *= 2.22044604925031e-16;
    }
    if (t <= kMachineEpsilon) break;
  }
  return r * f;
}

// Newton's method inside a bracket that bisection keeps; the bracket is widened upward from the
// lower end when the iterate leaves it before the upper end is known.
double GammaQuantile(double scale, double p, double shape) {
  constexpr double kUnknownHigh = 1.7e308;
  double lo = 0, pLo = 0, hi = kUnknownHigh, pHi = 1;
  const double d = 1 / (9 * shape);
  const double y = 1 - d - NormalQuantile(p) * std::sqrt(d);
  double x = shape * y * y * y * scale;
  for (int round = 0; round < 100; ++round) {
    if (!(x > lo && x < hi)) {
      if (hi == kUnknownHigh) {
        double step = 0.0625, t = lo + 1;
        for (int widen = 0; widen < 2100 && LowerRegGamma(shape, t / scale) < p; ++widen) {
          lo = t;
          t *= 1 + step;
          step *= 2;
        }
        hi = t;
      }
      x = (lo + hi) / 2;
    }
    if (x == lo || x == hi) return x;
    const double probability = LowerRegGamma(shape, x / scale);
    if (std::isnan(probability)) return kDistNaN;
    if (std::fabs((probability - p) / p) < 1e-14) return x;
    if (probability < pLo || probability > pHi) return kDistNaN;
    if (probability < p) lo = x, pLo = probability;
    else hi = x, pHi = probability;
    if (hi - lo <= 4 * kMachineEpsilon * hi) return x;  // the bracket holds one number
    const double g = LogGammaKernel(shape, x / scale) - std::log(x / scale);
    if (g <= -709.782712893384) {
      x = (lo + hi) / 2;  // the density underflows: bisect
      continue;
    }
    const double step = (probability - p) / -std::exp(g) * scale;
    if (std::fabs(step / x) < kMachineEpsilon) return x;
    x += step;
  }
  return kDistNaN;
}

// ---- terms and mode-centred sums ----

namespace {

// The probability of k (or of 0..k) in units of the mode's term: terms are multiplied outward from
// the mode by the ratios up(i) (to i from i - 1) and down(i) (to i from i + 1), each side stopping
// after its first term of at most 1E-12.
template <class TUp, class TDown>
double SumByRatios(int64_t mode, int64_t k, bool cumulative, int64_t upper, TUp up, TDown down) {
  double total = 0, sum = 0;
  auto add = [&](int64_t i, double term) {
    total += term;
    if (i == k || (cumulative && i < k)) sum += term;
  };
  add(mode, 1);
  double term = 1;
  for (int64_t i = mode + 1; i <= upper; ++i) {
    if (i - mode > kRatioCap) return kDistNaN;
    term *= up(i);
    if (std::isnan(term)) return kDistNaN;
    add(i, term);
    if (term <= 1e-12) break;
  }
  term = 1;
  for (int64_t i = mode - 1; i >= 0; --i) {
    if (mode - i > kRatioCap) return kDistNaN;
    term *= down(i);
    if (std::isnan(term)) return kDistNaN;
    add(i, term);
    if (term <= 1e-12) break;
  }
  return sum / total;
}

}  // namespace

double BinomialTerm(int64_t i, int64_t n, double p) {
  return BinomialCoefficient(n, i) * RealPower(p, double(i)) * RealPower(1 - p, double(n - i));
}

double BinomialByRatios(int64_t k, int64_t n, bool cumulative, double p) {
  const double q = 1 - p;
  return SumByRatios(
      int64_t(double(n) * p), k, cumulative, n, [&](int64_t i) { return double(n - i + 1) * p / (double(i) * q); },
      [&](int64_t i) { return double(i + 1) * q / (double(n - i) * p); });
}

double HypGeomTerm(int64_t k, int64_t n, int64_t M, int64_t N) {
  return BinomialCoefficient(M, k) * BinomialCoefficient(N - M, n - k) / BinomialCoefficient(N, n);
}

double HypGeomByRatios(int64_t k, int64_t n, int64_t M, int64_t N) {
  return SumByRatios(
      M * n / N, k, false, M,
      [&](int64_t i) { return double(n - i + 1) * double(M - i + 1) / (double(i) * double(N - n - M + i)); },
      [&](int64_t i) { return double(i + 1) * double(N - n - M + i + 1) / (double(n - i) * double(M - i)); });
}

double NegBinomialTerm(int64_t f, int64_t r, double p) {
  return BinomialCoefficient(f + r - 1, r - 1) * RealPower(p, double(r)) * RealPower(1 - p, double(f));
}

double PoissonTerm(int64_t i, double factorial, double lambda) {
  return std::exp(-lambda) * RealPower(lambda, double(i)) / factorial;
}

double PoissonByRatios(int64_t k, bool cumulative, double lambda) {
  if (!(lambda < 9.2e18)) return kDistNaN;  // no whole-number mode
  // The upward terms run until they are negligible: an index limit below a mean of 100000 or more
  // would leave out the upper half of the distribution and double the probabilities.
  return SumByRatios(
      int64_t(lambda), k, cumulative, kNoIndexLimit, [&](int64_t i) { return lambda / double(i); },
      [&](int64_t i) { return double(i + 1) / lambda; });
}

}  // namespace Vexilo
