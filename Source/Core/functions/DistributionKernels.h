#pragma once
// The numerical routines behind the distribution functions: the standard normal distribution and
// its inverse, the gamma function and its logarithm, the regularized incomplete gamma integrals and
// the gamma quantile, and the terms and mode-centred sums of the binomial, hypergeometric, negative
// binomial and Poisson distributions. Plain functions of doubles without state. A routine that
// cannot answer (a NaN operand, a series or iteration past its cap) returns NaN; a math fault inside
// one raises EMathError. The callers turn both into #NUM!.

#include <cstdint>

namespace Vexilo {

// Phi(x), the lower-tail probability of the standard normal distribution (Cody's rational
// Chebyshev approximation); never NaN for a number.
double NormalCdf(double x);
// The inverse of NormalCdf for 0 < p < 1: Newton's method from the Odeh-Evans start; for 0 and 1
// the start's logarithm is a math fault.
double NormalQuantile(double p);

// Gamma(x) for x >= 0 (+infinity at 0).
double GammaFunction(double x);
// ln Gamma(x) for x > 0.
double LogGamma(double x);
// a ln x - x - ln Gamma(a), accurate for large a: the logarithm of the gamma density's core.
double LogGammaKernel(double a, double x);
// The regularized lower and upper incomplete gamma integrals P(a, x) and Q(a, x) = 1 - P(a, x).
double LowerRegGamma(double a, double x);
double UpperRegGamma(double a, double x);
// The x with P(shape, x / scale) = p, or NaN.
double GammaQuantile(double scale, double p, double shape);

// C(n, i) p^i (1 - p)^(n - i).
double BinomialTerm(int64_t i, int64_t n, double p);
// P(X = k), or with cumulative P(X <= k), of a binomial (n, p), summed outward from the mode.
double BinomialByRatios(int64_t k, int64_t n, bool cumulative, double p);
// C(M, k) C(N - M, n - k) / C(N, n).
double HypGeomTerm(int64_t k, int64_t n, int64_t M, int64_t N);
double HypGeomByRatios(int64_t k, int64_t n, int64_t M, int64_t N);
// C(f + r - 1, r - 1) p^r (1 - p)^f.
double NegBinomialTerm(int64_t f, int64_t r, double p);
// e^-lambda lambda^i / i!, i! given.
double PoissonTerm(int64_t i, double factorial, double lambda);
double PoissonByRatios(int64_t k, bool cumulative, double lambda);

}  // namespace Vexilo
