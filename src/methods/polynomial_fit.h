#pragma once
// The coefficients of a least-squares polynomial, obtained from the points themselves rather than from
// the normal equations: those are far too ill-conditioned in powers of x (a condition number near 1e26
// for yearly x values and a cubic).

#include <cstddef>
#include <span>
#include <vector>

namespace korvane {

// The coefficients a(0..m), a(k) belonging to x^k, of the polynomial of degree m that fits the points
// (x(i), y(i)) best in the least-squares sense. Needs at least m+1 distinct x values and m >= 0.
//
// The fit is solved by Householder QR of the Vandermonde matrix in t = (x - c) / s (c the middle of the
// x range, s a power of two at least half its width, so t is exact in double-double). A few steps of
// iterative refinement then carry the coefficients in t to double-double accuracy: the residual of the
// points and its projection onto the powers of t are formed in double-double, each correction is solved
// with the factor of the first solve; the refinement stops once a step leaves the rounded coefficients
// in powers of x as they were. The change back to powers of x, which is what is ill-conditioned, is
// done in double-double too, and each coefficient is rounded once. A coefficient whose contribution
// the points cannot tell apart from zero is written as 0, so exact polynomial data keep their short
// texts.
//
// For very large problems (points times the square of the order beyond 1e8) the first solve uses the
// normal equations in t instead of QR, to keep the run within seconds; powers that are numerically
// dependent there are left out.
//
// Points with an undefined or infinite coordinate give undefined coefficients.
std::vector<double> FitPolynomial(const std::vector<double>& x, const std::vector<double>& y, int m);

// The sums of the normal equations in powers of x as they are written out: S(k) = the sum of
// std::pow(x(i), k) for k = 0..2m (S(0) the count, as a double) and b(r) = the sum of
// std::pow(x(i), r) * y(i) for r = 0..m, each accumulated in rising i. The values are those bits; most
// powers come from a product chain in double-double instead of pow, taken only where it provably rounds
// to what pow returns (far enough from the midpoint between two doubles for pow's error bound).
struct NormalEquationSums {
    std::vector<double> S;
    std::vector<double> b;
};

NormalEquationSums PowerSums(const std::vector<double>& x, const std::vector<double>& y, int m);

// The arithmetic of the fit's passes over the points: the best the CPU offers (checked at run time)
// is used, at most the limit set here (for tests that compare them; every level gives the same bits).
enum class FitArithmetic { Plain, Fma, Lanes };  // scalar; scalar with FMA; four lanes (AVX2, FMA)

void LimitFitArithmetic(FitArithmetic highest);

// FitPolynomial, and the values of the exact least-squares solution at the abscissae `at`, to double
// precision (taken from the refined coefficients in t, before the change to powers of x): what the
// printed curve is checked against. The values are undefined where the coefficients are.
struct PolynomialFit {
    std::vector<double> coefficients;
    std::vector<double> exactValues;
};

PolynomialFit FitPolynomialWithValues(const std::vector<double>& x, const std::vector<double>& y, int m,
                                      std::span<const double> at);

// The statistics of the exact least-squares solution of degree m for the points, each to about 12
// significant digits of its exact value also on ill-conditioned tables (yearly x, clustered x): the
// sums of squares from the refined solution in t in double-double, the covariance from the QR factor
// in t corrected with the Gram matrix in double-double and changed to powers of x in double-double,
// never from the normal equations in x. Where the powers of t themselves are numerically dependent
// (fits of many tens of degrees; the fit then solves the normal equations in t) the solution, and with
// it every statistic, is only as good as FitPolynomial's. A residual sum below double-double resolution
// counts as 0 (data on a polynomial): then rsd and the deviations are 0, R² is 1 and F infinite.
// Undefined (NaN): everything but n, m, df and the coefficients for a negative degree, fewer points
// than coefficients or undefined or infinite coordinates; rsd, adjusted R², F and the deviations when
// df = 0; R², adjusted R² and F when y has no spread; F for degree 0 (where R² and adjusted R² are 0).
struct FitStatistics {
    std::size_t n = 0;   // points
    int degree = 0;      // m
    std::size_t df = 0;  // degrees of freedom n - m - 1
    double sse = 0.0;    // residual sum of squares
    double rsd = 0.0;    // residual standard deviation sqrt(sse / df)
    double r2 = 0.0;     // 1 - sse / sst, sst about the mean of y
    double r2Adjusted = 0.0;
    double f = 0.0;                    // ((sst - sse) / m) / (sse / df)
    std::vector<double> coefficients;  // a(0..m), a(k) belonging to x^k, unrounded
    std::vector<double> sd;            // standard deviation of each coefficient, a(0) first
};

FitStatistics ComputeFitStatistics(const std::vector<double>& x, const std::vector<double>& y, int m);

}  // namespace korvane
