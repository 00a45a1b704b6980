#include "methods/polynomial_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvane {

namespace {

// Double-double numbers: hi + lo, with lo below half an ulp of hi (about 32 significant digits).
struct DoubleDouble {
    double hi = 0.0;
    double lo = 0.0;
};

DoubleDouble TwoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

DoubleDouble QuickTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

DoubleDouble Add(DoubleDouble a, DoubleDouble b) {
    DoubleDouble s = TwoSum(a.hi, b.hi);
    const DoubleDouble t = TwoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = QuickTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return QuickTwoSum(s.hi, s.lo);
}

DoubleDouble Mul(DoubleDouble a, DoubleDouble b) {
    const double p = a.hi * b.hi;
    const double e = std::fma(a.hi, b.hi, -p) + (a.hi * b.lo + a.lo * b.hi);
    return QuickTwoSum(p, e);
}

DoubleDouble Mul(DoubleDouble a, double b) {
    const double p = a.hi * b;
    const double e = std::fma(a.hi, b, -p) + a.lo * b;
    return QuickTwoSum(p, e);
}

// t = (x - c) * 2^-e, so that t lies in [-1, 1]; x - c is exact as a double-double and the scaling by a
// power of two keeps it exact.
struct Scaling {
    double c = 0.0;
    int e = 0;
};

Scaling ScalingOf(const std::vector<double>& x) {
    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    Scaling s;
    s.c = *lo / 2 + *hi / 2;
    const double half = *hi / 2 - *lo / 2;
    if (half > 0) std::frexp(half, &s.e);
    return s;
}

DoubleDouble ScaledVariable(double x, const Scaling& s) {
    const DoubleDouble d = TwoSum(x, -s.c);
    return {std::ldexp(d.hi, -s.e), std::ldexp(d.lo, -s.e)};
}

double MaxAbs(const std::vector<double>& v) {
    double m = 0.0;
    for (double e : v) {
        m = std::max(m, std::fabs(e));
    }
    return m;
}

bool AllFinite(const std::vector<double>& v) {
    return std::all_of(v.begin(), v.end(), [](double e) { return std::isfinite(e); });
}

// A factor F of the Gram matrix of the powers of t, F^T F = V^T V (or L D L^T = V^T V), and the
// solve of V^T V d = g with it.
class GramFactor {
  public:
    explicit GramFactor(std::size_t order) : m_p(order), m_upper(order * order, 0.0) {}

    // QR: m_upper holds R (row-major, upper triangle).
    double& R(std::size_t row, std::size_t col) { return m_upper[row * m_p + col]; }
    // Normal equations: m_upper holds L^T (unit upper) and m_diagonal D.
    std::vector<double>& Diagonal() { return m_diagonal; }

    std::vector<double> Solve(std::vector<double> g) const {
        const std::size_t p = m_p;
        auto u = [&](std::size_t r, std::size_t c) { return m_upper[r * p + c]; };
        const bool ldl = !m_diagonal.empty();
        // Forward: (upper)^T z = g.
        for (std::size_t i = 0; i < p; ++i) {
            double s = g[i];
            for (std::size_t k = 0; k < i; ++k) {
                s -= u(k, i) * g[k];
            }
            g[i] = ldl ? s : s / u(i, i);
        }
        if (ldl) {
            for (std::size_t i = 0; i < p; ++i) {
                g[i] /= m_diagonal[i];
            }
        }
        // Back: upper d = z.
        for (std::size_t i = p; i-- > 0;) {
            double s = g[i];
            for (std::size_t k = i + 1; k < p; ++k) {
                s -= u(i, k) * g[k];
            }
            g[i] = ldl ? s : s / u(i, i);
        }
        return g;
    }

    std::vector<double>& Upper() { return m_upper; }

  private:
    std::size_t m_p;
    std::vector<double> m_upper;
    std::vector<double> m_diagonal;
};

// Householder QR of the Vandermonde matrix of t (n rows, p columns), applied to y alongside.
// Returns the coefficients in t of the first solve; fills the factor R.
std::vector<double> SolveByQr(const std::vector<DoubleDouble>& t, const std::vector<double>& y, std::size_t p,
                              GramFactor& factor) {
    const std::size_t n = t.size();
    std::vector<double> a(n * p);  // column-major
    for (std::size_t i = 0; i < n; ++i) {
        double power = 1.0;
        for (std::size_t k = 0; k < p; ++k) {
            a[k * n + i] = power;
            power *= t[i].hi;
        }
    }
    std::vector<double> q = y;

    auto reflect = [&](const double* v, double f, std::size_t j, double* column) {
        double s = 0.0;
        for (std::size_t i = j; i < n; ++i) {
            s += v[i] * column[i];
        }
        s *= f;
        for (std::size_t i = j; i < n; ++i) {
            column[i] -= s * v[i];
        }
    };

    for (std::size_t j = 0; j < p; ++j) {
        double* v = &a[j * n];
        double scale = 0.0;
        for (std::size_t i = j; i < n; ++i) {
            scale = std::max(scale, std::fabs(v[i]));
        }
        if (scale == 0.0) continue;  // a zero column: R(j, j) stays 0
        double sum = 0.0;
        for (std::size_t i = j; i < n; ++i) {
            sum += (v[i] / scale) * (v[i] / scale);
        }
        const double norm = scale * std::sqrt(sum);
        const double alpha = v[j] > 0 ? -norm : norm;
        const double vj = v[j] - alpha;
        // v / vj has a 1 at j and entries of magnitude at most 1; H = I - f v v^T with f = -vj / alpha.
        for (std::size_t i = j + 1; i < n; ++i) {
            v[i] /= vj;
        }
        v[j] = 1.0;
        const double f = -vj / alpha;
        for (std::size_t k = j + 1; k < p; ++k) {
            reflect(v, f, j, &a[k * n]);
        }
        reflect(v, f, j, q.data());
        factor.R(j, j) = alpha;
        for (std::size_t k = j + 1; k < p; ++k) {
            factor.R(j, k) = a[k * n + j];
        }
    }

    std::vector<double> b(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(p));
    for (std::size_t i = p; i-- > 0;) {
        double s = b[i];
        for (std::size_t k = i + 1; k < p; ++k) {
            s -= factor.R(i, k) * b[k];
        }
        b[i] = s / factor.R(i, i);
    }
    return b;
}

// The normal equations in t (a Hankel matrix of power sums of t), factorised as L D L^T: the first
// solve of very large problems.
std::vector<double> SolveByNormalEquations(const std::vector<DoubleDouble>& t, const std::vector<double>& y,
                                           std::size_t p, GramFactor& factor) {
    std::vector<double> sums(2 * p - 1, 0.0);
    std::vector<double> g(p, 0.0);
    for (std::size_t i = 0; i < t.size(); ++i) {
        double power = 1.0;
        for (std::size_t k = 0; k < sums.size(); ++k) {
            sums[k] += power;
            if (k < p) g[k] += power * y[i];
            power *= t[i].hi;
        }
    }
    std::vector<double>& d = factor.Diagonal();
    d.assign(p, 0.0);
    std::vector<double>& u = factor.Upper();  // u[j * p + i] = L(i, j)
    for (std::size_t i = 0; i < p; ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            double s = sums[i + j];
            for (std::size_t k = 0; k < j; ++k) {
                if (std::isfinite(d[k])) s -= u[k * p + i] * d[k] * u[k * p + j];
            }
            u[j * p + i] = std::isfinite(d[j]) ? s / d[j] : 0.0;
        }
        double s = sums[2 * i];
        for (std::size_t k = 0; k < i; ++k) {
            if (std::isfinite(d[k])) s -= u[k * p + i] * u[k * p + i] * d[k];
        }
        // A pivot lost in rounding (the powers of t are numerically dependent at high degrees): its
        // direction is left out, which an infinite pivot does in the solves.
        d[i] = s > std::ldexp(sums[2 * i], -50) ? s : std::numeric_limits<double>::infinity();
        u[i * p + i] = 1.0;
    }
    return factor.Solve(std::move(g));
}

DoubleDouble Negated(DoubleDouble a) {
    return {-a.hi, -a.lo};
}

// Coefficients in t to coefficients in powers of x, in double-double: scale by s^-k (exact), then
// shift the variable by c. This change of basis is what is ill-conditioned (for yearly x values its
// terms cancel by many digits), hence the extra precision.
std::vector<DoubleDouble> ToPowersOfX(std::vector<DoubleDouble> b, const Scaling& s) {
    const std::size_t p = b.size();
    for (std::size_t k = 0; k < p; ++k) {
        const int e = -static_cast<int>(k) * s.e;
        b[k] = {std::ldexp(b[k].hi, e), std::ldexp(b[k].lo, e)};
    }
    for (std::size_t i = 0; i + 1 < p; ++i) {
        for (std::size_t j = p - 1; j-- > i;) {
            b[j] = Add(b[j], Negated(Mul(b[j + 1], s.c)));
        }
    }
    return b;
}

// The right-hand side of a correction in t: V^T r, with V the powers of t at the points and r the
// residual of the points, both in double-double.
std::vector<double> Projected(const std::vector<DoubleDouble>& t, const std::vector<DoubleDouble>& r,
                              std::size_t p) {
    std::vector<DoubleDouble> g(p);
    for (std::size_t i = 0; i < t.size(); ++i) {
        DoubleDouble power{1.0, 0.0};
        for (std::size_t k = 0; k < p; ++k) {
            g[k] = Add(g[k], Mul(power, r[i]));
            power = Mul(power, t[i]);
        }
    }
    std::vector<double> rounded(p);
    for (std::size_t k = 0; k < p; ++k) {
        rounded[k] = g[k].hi + g[k].lo;
    }
    return rounded;
}

// The residual y - q(t) of coefficients b in t.
std::vector<DoubleDouble> ResidualInT(const std::vector<double>& y, const std::vector<DoubleDouble>& t,
                                      const std::vector<DoubleDouble>& b) {
    const std::size_t p = b.size();
    std::vector<DoubleDouble> r(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        DoubleDouble value = b[p - 1];
        for (std::size_t k = p - 1; k-- > 0;) {
            value = Add(Mul(value, t[i]), b[k]);
        }
        r[i] = Add(DoubleDouble{y[i], 0.0}, Negated(value));
    }
    return r;
}

// The residual y - p(x) of coefficients a in powers of x.
std::vector<DoubleDouble> ResidualInX(const std::vector<double>& x, const std::vector<double>& y,
                                      const std::vector<double>& a) {
    const std::size_t p = a.size();
    std::vector<DoubleDouble> r(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        DoubleDouble value{a[p - 1], 0.0};
        for (std::size_t k = p - 1; k-- > 0;) {
            value = Add(Mul(value, x[i]), DoubleDouble{a[k], 0.0});
        }
        r[i] = Add(DoubleDouble{y[i], 0.0}, Negated(value));
    }
    return r;
}

// Beyond this many multiplications (points times the square of the order) QR takes too long.
constexpr double kQrWork = 1e8;
constexpr int kMaxRefinements = 6;
// Each refinement step and each zero test costs some points times order double-double operations;
// beyond this many in all (only fits of several hundred degrees on thousands of points come near it)
// fewer steps are taken, at least one.
constexpr double kRefinementWork = 6e7;

}  // namespace

std::vector<double> FitPolynomial(const std::vector<double>& x, const std::vector<double>& y, int m) {
    const auto p = static_cast<std::size_t>(m) + 1;
    if (x.empty() || x.size() != y.size() || !AllFinite(x) || !AllFinite(y)) {
        return std::vector<double>(p, std::numeric_limits<double>::quiet_NaN());
    }

    const Scaling scaling = ScalingOf(x);
    std::vector<DoubleDouble> t(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        t[i] = ScaledVariable(x[i], scaling);
    }

    GramFactor factor(p);
    const double work = static_cast<double>(x.size()) * static_cast<double>(p) * static_cast<double>(p);
    std::vector<double> first =
        work <= kQrWork ? SolveByQr(t, y, p, factor) : SolveByNormalEquations(t, y, p, factor);
    if (!AllFinite(first)) return first;

    // Refinement of the coefficients in t, carried in double-double: each correction solves for the
    // residual with the factor of the first solve. It stops when the corrections no longer shrink.
    std::vector<DoubleDouble> b(p);
    for (std::size_t k = 0; k < p; ++k) {
        b[k] = {first[k], 0.0};
    }
    const double size = MaxAbs(first);
    const double stepWork = static_cast<double>(x.size()) * static_cast<double>(p);
    const int steps = std::clamp(static_cast<int>(kRefinementWork / stepWork), 1, kMaxRefinements);
    double previous = std::numeric_limits<double>::infinity();
    for (int step = 0; step < steps; ++step) {
        const std::vector<double> d = factor.Solve(Projected(t, ResidualInT(y, t, b), p));
        const double correction = MaxAbs(d);
        if (!AllFinite(d) || !(correction < previous)) break;
        for (std::size_t k = 0; k < p; ++k) {
            b[k] = Add(b[k], DoubleDouble{d[k], 0.0});
        }
        // Converged, or converging too slowly for further steps to pay (an ill-conditioned basis).
        if (correction <= std::ldexp(size, -104) || correction > previous / 2) break;
        previous = correction;
    }

    const std::vector<DoubleDouble> powers = ToPowersOfX(b, scaling);
    std::vector<double> a(p);
    for (std::size_t k = 0; k < p; ++k) {
        a[k] = powers[k].hi + powers[k].lo;
    }
    if (!AllFinite(a)) return a;

    // Coefficients whose whole contribution over the points is below the resolution of the others are
    // tried as 0: kept at 0 when that leaves the fit as close to the exact solution (exact
    // polynomial data then keep their short texts).
    // Contributions |a(k)| * max|x|^k are compared as logarithms, which neither overflow nor underflow.
    const double reach = std::max(std::fabs(*std::min_element(x.begin(), x.end())),
                                  std::fabs(*std::max_element(x.begin(), x.end())));
    std::vector<double> contribution(p, -std::numeric_limits<double>::infinity());
    double largest = -std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < p; ++k) {
        if (a[k] == 0) continue;
        contribution[k] =
            std::log2(std::fabs(a[k])) + (k == 0 ? 0.0 : static_cast<double>(k) * std::log2(reach));
        largest = std::max(largest, contribution[k]);
    }
    std::vector<double> zeroed = a;
    bool tried = false;
    for (std::size_t k = 0; k < p; ++k) {
        if (a[k] != 0 && contribution[k] <= largest - 40) {
            zeroed[k] = 0.0;
            tried = true;
        }
    }
    if (tried && 2 * stepWork <= kRefinementWork) {
        const double now = MaxAbs(factor.Solve(Projected(t, ResidualInX(x, y, a), p)));
        const double then = MaxAbs(factor.Solve(Projected(t, ResidualInX(x, y, zeroed), p)));
        if (then <= now + std::ldexp(size, -52)) a = std::move(zeroed);
    }
    return a;
}

// Placeholder until the statistics are built: the coefficients only, every statistic undefined.
FitStatistics ComputeFitStatistics(const std::vector<double>& x, const std::vector<double>& y, int m) {
    FitStatistics statistics;
    const double undefined = std::numeric_limits<double>::quiet_NaN();
    statistics.n = x.size();
    statistics.degree = m;
    statistics.df =
        x.size() > static_cast<std::size_t>(m) + 1 ? x.size() - static_cast<std::size_t>(m) - 1 : 0;
    statistics.sse = statistics.rsd = statistics.r2 = statistics.r2Adjusted = statistics.f = undefined;
    statistics.coefficients = FitPolynomial(x, y, m);
    statistics.sd.assign(statistics.coefficients.size(), undefined);
    return statistics;
}

}  // namespace korvane
