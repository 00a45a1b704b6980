#include "methods/polynomial_fit.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

// The double-double arithmetic below relies on every product and sum being rounded as written: no
// multiply-add contracted into one rounding, also in the functions compiled for CPUs with FMA.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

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

DoubleDouble Negated(DoubleDouble a) {
    return {-a.hi, -a.lo};
}

DoubleDouble Ldexp(DoubleDouble a, int e) {
    return {std::ldexp(a.hi, e), std::ldexp(a.lo, e)};
}

double Rounded(DoubleDouble a) {
    return a.hi + a.lo;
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
    return Ldexp(TwoSum(x, -s.c), -s.e);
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

    // The inverse P of the upper factor (row-major, upper triangular), so that P^T (V^T V) P is close
    // to the identity. The directions a normal-equations factor left out get zero columns.
    std::vector<double> InverseFactor() const {
        const std::size_t p = m_p;
        auto u = [&](std::size_t r, std::size_t c) { return m_upper[r * p + c]; };
        const bool ldl = !m_diagonal.empty();
        std::vector<double> inverse(p * p, 0.0);
        for (std::size_t j = 0; j < p; ++j) {
            inverse[j * p + j] = ldl ? 1.0 : 1.0 / u(j, j);
            for (std::size_t i = j; i-- > 0;) {
                double s = 0.0;
                for (std::size_t k = i + 1; k <= j; ++k) {
                    s -= u(i, k) * inverse[k * p + j];
                }
                inverse[i * p + j] = ldl ? s : s / u(i, i);
            }
            if (!ldl) continue;
            const double scale = std::isfinite(m_diagonal[j]) ? 1.0 / std::sqrt(m_diagonal[j]) : 0.0;
            for (std::size_t i = 0; i <= j; ++i) {
                inverse[i * p + j] *= scale;
            }
        }
        return inverse;
    }

  private:
    std::size_t m_p;
    std::vector<double> m_upper;
    std::vector<double> m_diagonal;
};

// The Householder steps below reflect the columns j+1 .. width-1 of the row-major matrix a (n rows) by
// H = I - f v v^T, v(j..n-1) given apart: for each column k, s = the sum of v(i) * a(i, k) over rows i
// in rising order, then a(i, k) -= (f s) * v(i). The columns are independent, so taking several at once
// (as the vector versions do) leaves every rounding as it is; and the sums of step j + 1 are taken in
// the pass that reflects step j, row by row as each row is done, so the matrix is walked once a step.

// s(k) for the columns `first` .. width-1: the sums of v(i) * a(i, k) over rows i from `from` on.
void SumColumns(const double* a, std::size_t n, std::size_t width, std::size_t from, std::size_t first,
                const double* v, double* s) {
    std::fill(s + first, s + width, 0.0);
    for (std::size_t i = from; i < n; ++i) {
        const double* row = &a[i * width];
        for (std::size_t k = first; k < width; ++k) {
            s[k] += v[i] * row[k];
        }
    }
}

// Reflects the columns j+2 .. width-1 of rows j .. n-1 by the scaled sums fs (column j+1 is done
// apart); with next (the vector of step j + 1), takes that step's sums of the reflected rows into
// nextSums.
void ReflectAndSumColumns(double* a, std::size_t n, std::size_t width, std::size_t j, const double* fs,
                          const double* v, const double* next, double* nextSums) {
    const std::size_t first = j + 2;
    if (next) std::fill(nextSums + first, nextSums + width, 0.0);
    for (std::size_t i = j; i < n; ++i) {
        double* row = &a[i * width];
        for (std::size_t k = first; k < width; ++k) {
            row[k] -= fs[k] * v[i];
        }
        if (!next || i == j) continue;
        for (std::size_t k = first; k < width; ++k) {
            nextSums[k] += next[i] * row[k];
        }
    }
}

// The same four columns to a vector, for the columns first .. last-1 (a share of them).
void SumColumnsInLanes(const double* a, std::size_t n, std::size_t width, std::size_t from, std::size_t first,
                       std::size_t last, const double* v, double* s);
void ReflectAndSumColumnsInLanes(double* a, std::size_t n, std::size_t width, std::size_t j,
                                 std::size_t first, std::size_t last, const double* fs, const double* v,
                                 const double* next, double* nextSums);
bool UseLanes();
void PowersOf(double x, std::size_t count, double* powers);
void FillBeyondRange(double x, double power, std::size_t k, std::size_t count, double* powers);
NormalEquationSums PowerSumsBody(const std::vector<double>& x, const std::vector<double>& y, int m);

// The Householder reflector of column j, held in v(j..n-1): v becomes its vector (1 at j), with the
// factor f of H = I - f v v^T and the diagonal entry alpha of R. None for a zero column.
struct Reflector {
    double alpha;
    double f;
};

// The passes of MakeReflector over v(from..n-1): the largest magnitude, the sum of the squares of
// v(i) / scale taken row by row, v divided by d.
double LargestMagnitude(const double* v, std::size_t from, std::size_t n) {
    double scale = 0.0;
    for (std::size_t i = from; i < n; ++i) {
        scale = std::max(scale, std::fabs(v[i]));
    }
    return scale;
}

double ScaledSquareSum(const double* v, std::size_t from, std::size_t n, double scale) {
    double sum = 0.0;
    for (std::size_t i = from; i < n; ++i) {
        sum += (v[i] / scale) * (v[i] / scale);
    }
    return sum;
}

void Divide(double* v, std::size_t from, std::size_t n, double d) {
    for (std::size_t i = from; i < n; ++i) {
        v[i] /= d;
    }
}

double LargestMagnitudeInLanes(const double* v, std::size_t from, std::size_t n);
double ScaledSquareSumInLanes(const double* v, std::size_t from, std::size_t n, double scale);
void DivideInLanes(double* v, std::size_t from, std::size_t n, double d);

std::optional<Reflector> MakeReflector(std::vector<double>& v, std::size_t j, std::size_t n) {
    const bool lanes = UseLanes();
    const double scale = lanes ? LargestMagnitudeInLanes(v.data(), j, n) : LargestMagnitude(v.data(), j, n);
    if (scale == 0.0) return std::nullopt;
    const double sum =
        lanes ? ScaledSquareSumInLanes(v.data(), j, n, scale) : ScaledSquareSum(v.data(), j, n, scale);
    const double norm = scale * std::sqrt(sum);
    const double alpha = v[j] > 0 ? -norm : norm;
    const double vj = v[j] - alpha;
    // v / vj has a 1 at j and entries of magnitude at most 1; H = I - f v v^T with f = -vj / alpha.
    if (lanes) {
        DivideInLanes(v.data(), j + 1, n, vj);
    } else {
        Divide(v.data(), j + 1, n, vj);
    }
    v[j] = 1.0;
    return Reflector{alpha, -vj / alpha};
}

// Threads kept through the rounds of one computation (the steps of a QR, the phases of a pass over
// the points), so that a round costs a wake-up rather than the start of threads. The work of a round
// is shared so that each result is still computed by one thread in its order (a column of the QR,
// a power's sum), which changes no rounding. The work must not throw. The flags the threads raise
// are raised on the calling thread when the team ends.
class WorkTeam {
  public:
    explicit WorkTeam(std::size_t helpers) {
        try {
            for (std::size_t h = 1; h <= helpers; ++h) {
                m_threads.emplace_back([this, h] { Serve(h); });
            }
        } catch (const std::system_error&) {  // fewer threads to be had: the team is those it got
        }
    }
    WorkTeam(const WorkTeam&) = delete;
    WorkTeam& operator=(const WorkTeam&) = delete;
    ~WorkTeam() {
        m_stop.store(true, std::memory_order_relaxed);
        m_round.fetch_add(1, std::memory_order_release);
        m_round.notify_all();
        for (std::thread& thread : m_threads) {
            thread.join();
        }
        if (const int flags = m_flags.load(); flags != 0) std::feraiseexcept(flags);
    }

    std::size_t Size() const { return m_threads.size() + 1; }

    // work(share, shares) for share = 0 .. shares - 1 (shares at most Size()), share 0 on the calling
    // thread; returns when every share is done.
    template <class Work>
    void Run(std::size_t shares, const Work& work) {
        if (m_threads.empty()) {
            work(0, 1);
            return;
        }
        m_work = [](const void* w, std::size_t share, std::size_t count) {
            (*static_cast<const Work*>(w))(share, count);
        };
        m_context = &work;
        m_shares = shares;
        m_pending.store(m_threads.size(), std::memory_order_relaxed);
        m_round.fetch_add(1, std::memory_order_release);
        m_round.notify_all();
        work(0, shares);
        for (std::size_t left = m_pending.load(std::memory_order_acquire); left != 0;
             left = m_pending.load(std::memory_order_acquire)) {
            if (!Spun(m_pending, left)) m_pending.wait(left, std::memory_order_acquire);
        }
    }

  private:
    // Waits a while for value to change from old without sleeping (a sleeping thread takes long to
    // wake, and the steps come a fraction of a millisecond apart); false when it has not.
    template <class T>
    static bool Spun(const std::atomic<T>& value, T old) {
        for (int k = 0; k < kSpins; ++k) {
            if (value.load(std::memory_order_acquire) != old) return true;
            Relax();
        }
        return false;
    }
    static void Relax() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#else
        std::this_thread::yield();
#endif
    }
    static constexpr int kSpins = 20000;

    // Every thread takes part in every round (those without a share only report back), so none is
    // still reading a round's work when the next is set.
    void Serve(std::size_t h) {
        std::feclearexcept(FE_ALL_EXCEPT);
        std::uint64_t seen = 0;
        for (;;) {
            if (!Spun(m_round, seen)) m_round.wait(seen, std::memory_order_acquire);
            seen = m_round.load(std::memory_order_acquire);
            if (m_stop.load(std::memory_order_relaxed)) break;
            if (h < m_shares) m_work(m_context, h, m_shares);
            if (m_pending.fetch_sub(1, std::memory_order_acq_rel) == 1) m_pending.notify_one();
        }
        m_flags.fetch_or(std::fetestexcept(FE_ALL_EXCEPT));
    }

    std::vector<std::thread> m_threads;
    std::atomic<std::uint64_t> m_round{0};
    std::atomic<std::size_t> m_pending{0};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_flags{0};
    void (*m_work)(const void*, std::size_t, std::size_t) = nullptr;
    const void* m_context = nullptr;
    std::size_t m_shares = 0;
};

// The doubles of a cache line.
constexpr std::size_t kLineDoubles = 8;

// The columns first .. last-1 of share `share` of `shares`, split at whole cache lines of a row that
// starts one.
std::pair<std::size_t, std::size_t> ColumnShare(std::size_t first, std::size_t last, std::size_t share,
                                                std::size_t shares) {
    const auto bound = [&](std::size_t k) {
        if (k == shares) return last;
        return std::max(first, (first + (last - first) * k / shares) / kLineDoubles * kLineDoubles);
    };
    return {bound(share), bound(share + 1)};
}

// A QR of at least this much work (rows times columns squared) shares each step's columns among
// threads, at least this many columns to a share.
constexpr double kSharedQrWork = 1e7;
constexpr std::size_t kColumnsPerShare = 8;
constexpr std::size_t kMostQrThreads = 8;

// Householder QR of the Vandermonde matrix of t (n rows, p columns), applied to y alongside (as a
// last column). Returns the coefficients in t of the first solve; fills the factor R.
std::vector<double> SolveByQr(const std::vector<DoubleDouble>& t, const std::vector<double>& y, std::size_t p,
                              GramFactor& factor) {
    const std::size_t n = t.size();
    const std::size_t width = p + 1;
    const bool lanes = UseLanes();
    const bool shared = lanes && static_cast<double>(n) * static_cast<double>(width * width) >= kSharedQrWork;
    const std::size_t threads =
        shared ? std::min<std::size_t>(
                     {kMostQrThreads, std::thread::hardware_concurrency(), width / kColumnsPerShare})
               : 1;
    WorkTeam team(std::max<std::size_t>(threads, 1) - 1);
    const auto sharesOf = [&](std::size_t columns) {
        return std::clamp<std::size_t>(columns / kColumnsPerShare, 1, team.Size());
    };
    // Every entry is written below: not zeroed first (megabytes for large fits), by rows shared among
    // the team. Row-major for the scalar passes; for the vector passes in panels of eight columns (a
    // cache line), each panel row-major, so that a share of the columns is whole panels, which its
    // thread walks front to back.
    const std::size_t panels = (width + kLineDoubles - 1) / kLineDoubles;
    const std::size_t entries = n * (lanes ? panels * kLineDoubles : width);
    const std::unique_ptr<double[]> memory = std::make_unique_for_overwrite<double[]>(entries + kLineDoubles);
    void* start = memory.get();
    std::size_t room = (entries + kLineDoubles) * sizeof(double);
    double* const a = static_cast<double*>(
        std::align(kLineDoubles * sizeof(double), entries * sizeof(double), start, room));  // a line's start
    // The panel of column k, as a row-major matrix of rows kLineDoubles long whose column k it holds.
    const auto panelOf = [&](std::size_t k) {
        const std::size_t panel = k / kLineDoubles;
        return a + panel * (n - 1) * kLineDoubles;
    };
    const auto index = [&](std::size_t i, std::size_t k) {
        return lanes ? (k / kLineDoubles * (n - 1) + i) * kLineDoubles + k : i * width + k;
    };
    team.Run(team.Size(), [&](std::size_t share, std::size_t shares) {
        for (std::size_t i = n * share / shares; i < n * (share + 1) / shares; ++i) {
            double power = 1.0;
            for (std::size_t k = 0; k < p; ++k) {
                a[index(i, k)] = power;
                power *= t[i].hi;
            }
            a[index(i, p)] = y[i];
        }
    });
    auto at = [&](std::size_t i, std::size_t j) -> double& { return a[index(i, j)]; };
    // f(panel, first, last) for the columns first .. last-1 of the share, panel by panel.
    const auto byPanels = [&](std::size_t first, std::size_t last, const auto& f) {
        for (std::size_t k = first; k < last;) {
            const std::size_t end = std::min(last, (k / kLineDoubles + 1) * kLineDoubles);
            f(panelOf(k), k, end);
            k = end;
        }
    };
    // v: column j as the step begins (then its Householder vector), next: column j + 1; s: the sums
    // of step j, fs: those times f, nextSums: the sums of step j + 1, when taken in step j's pass.
    std::vector<double> v(n, 1.0), next(n), s(width), fs(width), nextSums(width);
    std::optional<Reflector> h = MakeReflector(v, 0, n);
    bool summed = false;
    for (std::size_t j = 0; j < p; ++j) {
        if (!h) {  // a zero column: R(j, j) stays 0
            for (std::size_t i = j + 1; i < n; ++i) {
                v[i] = at(i, j + 1);
            }
            h = j + 1 < p ? MakeReflector(v, j + 1, n) : std::nullopt;
            summed = false;
            continue;
        }
        if (!summed) {
            if (lanes) {
                team.Run(sharesOf(width - j - 1), [&](std::size_t share, std::size_t shares) {
                    const auto [first, last] = ColumnShare(j + 1, width, share, shares);
                    byPanels(first, last, [&](const double* panel, std::size_t from, std::size_t to) {
                        SumColumnsInLanes(panel, n, kLineDoubles, j, from, to, v.data(), s.data());
                    });
                });
            } else {
                SumColumns(a, n, width, j, j + 1, v.data(), s.data());
            }
        }
        for (std::size_t k = j + 1; k < width; ++k) {
            fs[k] = s[k] * h->f;
        }
        // Column j + 1 first: it gives the vector of the next step, whose sums the pass then takes.
        for (std::size_t i = j; i < n; ++i) {
            at(i, j + 1) -= fs[j + 1] * v[i];
            next[i] = at(i, j + 1);
        }
        const std::optional<Reflector> following = j + 1 < p ? MakeReflector(next, j + 1, n) : std::nullopt;
        const double* nextVector = following ? next.data() : nullptr;
        if (lanes) {
            team.Run(sharesOf(width - std::min(j + 2, width)), [&](std::size_t share, std::size_t shares) {
                const auto [first, last] = ColumnShare(j + 2, width, share, shares);
                byPanels(first, last, [&](double* panel, std::size_t from, std::size_t to) {
                    ReflectAndSumColumnsInLanes(panel, n, kLineDoubles, j, from, to, fs.data(), v.data(),
                                                nextVector, nextSums.data());
                });
            });
        } else {
            ReflectAndSumColumns(a, n, width, j, fs.data(), v.data(), nextVector, nextSums.data());
        }
        factor.R(j, j) = h->alpha;
        for (std::size_t k = j + 1; k < p; ++k) {
            factor.R(j, k) = at(j, k);
        }
        std::swap(v, next);
        std::swap(s, nextSums);
        h = following;
        summed = following.has_value();
    }

    std::vector<double> b(p);
    for (std::size_t i = p; i-- > 0;) {
        double s = at(i, p);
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

// The same operations in double precision, for the change of basis of very large problems.
double Add(double a, double b) {
    return a + b;
}
double Mul(double a, double b) {
    return a * b;
}
double Negated(double a) {
    return -a;
}
double Ldexp(double a, int e) {
    return std::ldexp(a, e);
}

// Coefficients in t to coefficients in powers of x: scale by s^-k (exact), then shift the variable by
// c. This change of basis is what is ill-conditioned (for yearly x values its terms cancel by many
// digits), hence double-double numbers wherever the work allows.
template <class Number>
std::vector<Number> ToPowersOfX(std::vector<Number> b, const Scaling& s) {
    const std::size_t p = b.size();
    for (std::size_t k = 0; k < p; ++k) {
        b[k] = Ldexp(b[k], -static_cast<int>(k) * s.e);
    }
    for (std::size_t i = 0; i + 1 < p; ++i) {
        for (std::size_t j = p - 1; j-- > i;) {
            b[j] = Add(b[j], Negated(Mul(b[j + 1], s.c)));
        }
    }
    return b;
}

// q(t) for coefficients b in t, by Horner's rule in double-double.
DoubleDouble ValueInT(const std::vector<DoubleDouble>& b, DoubleDouble t) {
    DoubleDouble value = b.back();
    for (std::size_t k = b.size() - 1; k-- > 0;) {
        value = Add(Mul(value, t), b[k]);
    }
    return value;
}

// The residual y - q(t) of coefficients b in t.
std::vector<DoubleDouble> ResidualInT(const std::vector<double>& y, const std::vector<DoubleDouble>& t,
                                      const std::vector<DoubleDouble>& b) {
    std::vector<DoubleDouble> r(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        r[i] = Add(DoubleDouble{y[i], 0.0}, Negated(ValueInT(b, t[i])));
    }
    return r;
}

std::vector<double> RoundedAll(const std::vector<DoubleDouble>& g) {
    std::vector<double> rounded(g.size());
    for (std::size_t k = 0; k < g.size(); ++k) {
        rounded[k] = Rounded(g[k]);
    }
    return rounded;
}

// q(t) at W points at once (independent chains that the CPU overlaps), each as ValueInT.
template <std::size_t W>
std::array<DoubleDouble, W> ValuesInT(const std::vector<DoubleDouble>& b, const DoubleDouble* t) {
    std::array<DoubleDouble, W> value;
    value.fill(b.back());
    for (std::size_t k = b.size() - 1; k-- > 0;) {
        for (std::size_t w = 0; w < W; ++w) {
            value[w] = Add(Mul(value[w], t[w]), b[k]);
        }
    }
    return value;
}

// p(x) for coefficients a in powers of x at W points at once, by Horner's rule in double-double.
template <std::size_t W>
std::array<DoubleDouble, W> ValuesInX(const std::vector<double>& a, const double* x) {
    std::array<DoubleDouble, W> value;
    value.fill(DoubleDouble{a.back(), 0.0});
    for (std::size_t k = a.size() - 1; k-- > 0;) {
        for (std::size_t w = 0; w < W; ++w) {
            value[w] = Add(Mul(value[w], x[w]), DoubleDouble{a[k], 0.0});
        }
    }
    return value;
}

// Points taken together by the passes below.
constexpr std::size_t kBlock = 8;

// The right-hand sides of corrections in t, V^T r for each of Count residuals r, V the powers of t at
// the points: the residuals and their projections in one pass, in double-double. The points go in
// blocks of kBlock whose chains the CPU overlaps, but every sum takes its terms point by point, so
// each rounding is the one of a pass over single points.
template <std::size_t Count, class Residuals>
std::array<std::vector<double>, Count> ProjectedResiduals(const std::vector<DoubleDouble>& t, std::size_t p,
                                                          Residuals residuals) {
    std::array<std::vector<DoubleDouble>, Count> g;
    g.fill(std::vector<DoubleDouble>(p));
    auto accumulate = [&]<std::size_t W>(std::size_t i) {
        // r[j][w]: residual j of point i + w.
        const std::array<std::array<DoubleDouble, W>, Count> r = residuals.template operator()<W>(i);
        std::array<DoubleDouble, W> power;
        power.fill(DoubleDouble{1.0, 0.0});
        for (std::size_t k = 0; k < p; ++k) {
            for (std::size_t w = 0; w < W; ++w) {
                for (std::size_t j = 0; j < Count; ++j) {
                    g[j][k] = Add(g[j][k], Mul(power[w], r[j][w]));
                }
            }
            for (std::size_t w = 0; w < W; ++w) {
                power[w] = Mul(power[w], t[i + w]);
            }
        }
    };
    std::size_t i = 0;
    for (; i + kBlock <= t.size(); i += kBlock) {
        accumulate.template operator()<kBlock>(i);
    }
    for (; i < t.size(); ++i) {
        accumulate.template operator()<1>(i);
    }
    std::array<std::vector<double>, Count> rounded;
    for (std::size_t j = 0; j < Count; ++j) {
        rounded[j] = RoundedAll(g[j]);
    }
    return rounded;
}

// y - value for W points.
template <std::size_t W>
std::array<DoubleDouble, W> Residuals(const double* y, const std::array<DoubleDouble, W>& value) {
    std::array<DoubleDouble, W> r;
    for (std::size_t w = 0; w < W; ++w) {
        r[w] = Add(DoubleDouble{y[w], 0.0}, Negated(value[w]));
    }
    return r;
}

// The right-hand side of a refinement step: V^T r for the residual of coefficients b in t.
std::vector<double> RefinementSideBody(const std::vector<double>& y, const std::vector<DoubleDouble>& t,
                                       const std::vector<DoubleDouble>& b) {
    return ProjectedResiduals<1>(t, b.size(), [&]<std::size_t W>(std::size_t i) {
        return std::array<std::array<DoubleDouble, W>, 1>{Residuals<W>(&y[i], ValuesInT<W>(b, &t[i]))};
    })[0];
}

// The right-hand sides of the zero test: V^T r for the residuals of coefficients a and zeroed in
// powers of x.
std::array<std::vector<double>, 2> ZeroTestSidesBody(const std::vector<double>& x,
                                                     const std::vector<double>& y,
                                                     const std::vector<DoubleDouble>& t,
                                                     const std::vector<double>& a,
                                                     const std::vector<double>& zeroed) {
    return ProjectedResiduals<2>(t, a.size(), [&]<std::size_t W>(std::size_t i) {
        return std::array<std::array<DoubleDouble, W>, 2>{Residuals<W>(&y[i], ValuesInX<W>(a, &x[i])),
                                                          Residuals<W>(&y[i], ValuesInX<W>(zeroed, &x[i]))};
    });
}

}  // namespace

}  // namespace korvane

// The passes over the points once more for CPUs with AVX2 and FMA: four points in the four lanes of
// a vector, each lane performing exactly the operations of the scalar pass (the same roundings), the
// sums of the projection taken across the powers, point after point.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#pragma GCC push_options
#pragma GCC target("avx2,fma")

namespace korvane {
namespace {

// Four double-double numbers, one in each lane, with the operations of DoubleDouble.
struct Quad {
    __m256d hi;
    __m256d lo;
};

Quad TwoSum(__m256d a, __m256d b) {
    const __m256d s = a + b;
    const __m256d bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

Quad QuickTwoSum(__m256d a, __m256d b) {
    const __m256d s = a + b;
    return {s, b - (s - a)};
}

Quad Add(Quad a, Quad b) {
    Quad s = TwoSum(a.hi, b.hi);
    const Quad t = TwoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = QuickTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return QuickTwoSum(s.hi, s.lo);
}

Quad Mul(Quad a, Quad b) {
    const __m256d p = a.hi * b.hi;
    const __m256d e = _mm256_fmsub_pd(a.hi, b.hi, p) + (a.hi * b.lo + a.lo * b.hi);
    return QuickTwoSum(p, e);
}

Quad Mul(Quad a, __m256d b) {
    const __m256d p = a.hi * b;
    const __m256d e = _mm256_fmsub_pd(a.hi, b, p) + a.lo * b;
    return QuickTwoSum(p, e);
}

Quad Negated(Quad a) {
    return {-a.hi, -a.lo};
}

Quad Broadcast(DoubleDouble a) {
    return {_mm256_set1_pd(a.hi), _mm256_set1_pd(a.lo)};
}

Quad Gathered(const DoubleDouble* a) {
    return {_mm256_set_pd(a[3].hi, a[2].hi, a[1].hi, a[0].hi),
            _mm256_set_pd(a[3].lo, a[2].lo, a[1].lo, a[0].lo)};
}

Quad Loaded(const double* hi, const double* lo) {
    return {_mm256_loadu_pd(hi), _mm256_loadu_pd(lo)};
}

void Stored(Quad a, double* hi, double* lo) {
    _mm256_storeu_pd(hi, a.hi);
    _mm256_storeu_pd(lo, a.lo);
}

// Vectors of points taken together by the passes: their chains overlap in the CPU.
constexpr std::size_t kQuads = 4;
constexpr std::size_t kLanePoints = 4 * kQuads;
using Quads = std::array<Quad, kQuads>;

// y - q(t) for the points of a block, q given by its coefficients in t (Horner's rule as ValueInT).
Quads ResidualsInT(const double* y, const Quads& t, const std::vector<DoubleDouble>& b) {
    Quads value;
    value.fill(Broadcast(b.back()));
    for (std::size_t k = b.size() - 1; k-- > 0;) {
        const Quad bk = Broadcast(b[k]);
        for (std::size_t q = 0; q < kQuads; ++q) {
            value[q] = Add(Mul(value[q], t[q]), bk);
        }
    }
    for (std::size_t q = 0; q < kQuads; ++q) {
        value[q] = Add(Quad{_mm256_loadu_pd(y + 4 * q), _mm256_setzero_pd()}, Negated(value[q]));
    }
    return value;
}

// y - p(x) for the points of a block, p given by its coefficients in powers of x (as ValuesInX).
Quads ResidualsInX(const double* y, const double* x, const std::vector<double>& a) {
    Quads value;
    value.fill(Quad{_mm256_set1_pd(a.back()), _mm256_setzero_pd()});
    __m256d xs[kQuads];
    for (std::size_t q = 0; q < kQuads; ++q) {
        xs[q] = _mm256_loadu_pd(x + 4 * q);
    }
    for (std::size_t k = a.size() - 1; k-- > 0;) {
        const Quad ak{_mm256_set1_pd(a[k]), _mm256_setzero_pd()};
        for (std::size_t q = 0; q < kQuads; ++q) {
            value[q] = Add(Mul(value[q], xs[q]), ak);
        }
    }
    for (std::size_t q = 0; q < kQuads; ++q) {
        value[q] = Add(Quad{_mm256_loadu_pd(y + 4 * q), _mm256_setzero_pd()}, Negated(value[q]));
    }
    return value;
}

// ProjectedResiduals with kLanePoints points at a time: their residuals and powers in the lanes, then
// for each point in turn its terms added to the sums, four powers to a vector. The points left over
// go one by one as in the scalar pass.
//
// A large pass shares its work among threads without changing a rounding: first the points'
// residuals, each thread a share of the points; then the sums, each thread a range of the powers,
// taking every point's terms in the points' order (each thread carries the points' powers up to the
// end of its range itself). The flags the threads' arithmetic raises are raised on the calling
// thread, as the pass on one thread would leave them.
template <std::size_t Count, class BlockResiduals, class PointResiduals>
class LanePass {
  public:
    LanePass(const std::vector<DoubleDouble>& t, std::size_t p, BlockResiduals& block, PointResiduals& point)
        : m_t(t), m_p(p), m_full(p / 4 * 4), m_block(block), m_point(point), m_sums(p) {}

    std::array<std::vector<double>, Count> Run() {
        const std::size_t groups = m_t.size() / kLanePoints;
        const double work = static_cast<double>(m_t.size()) * static_cast<double>(m_p) * Count;
        const std::size_t wanted =
            work < kSharedPassWork ? 1
                                   : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1,
                                                             std::min<std::size_t>(kMaxPassThreads, m_p / 8));
        Powers powers(m_p);
        if (wanted <= 1) {
            for (std::size_t g = 0; g < groups; ++g) {
                AddGroup(g, Residuals(m_block(g * kLanePoints, GroupPoints(g))), powers, m_sums, 0, m_p);
            }
        } else {
            Shared(groups, wanted);
        }
        for (std::size_t i = groups * kLanePoints; i < m_t.size(); ++i) {
            DoubleDouble power{1.0, 0.0};
            for (std::size_t k = 0; k < m_p; ++k) {
                powers.hi[k] = power.hi;
                powers.lo[k] = power.lo;
                power = Mul(power, m_t[i]);
            }
            Accumulate(powers, 0, m_point(i), m_sums, 0, m_p);
        }
        std::array<std::vector<double>, Count> rounded;
        for (std::size_t j = 0; j < Count; ++j) {
            rounded[j].resize(m_p);
            for (std::size_t k = 0; k < m_p; ++k) {
                rounded[j][k] = m_sums.hi[j][k] + m_sums.lo[j][k];
            }
        }
        return rounded;
    }

  private:
    // The most threads a pass takes, and below how many terms (points times powers times sums) one
    // thread is done sooner.
    static constexpr std::size_t kMaxPassThreads = 8;
    static constexpr double kSharedPassWork = 1e6;

    using GroupResiduals = std::array<std::array<DoubleDouble, Count>, kLanePoints>;

    // The sums of the pass, as double-double numbers.
    struct Sums {
        explicit Sums(std::size_t p) {
            for (std::size_t j = 0; j < Count; ++j) {
                hi[j].assign(p, 0.0);
                lo[j].assign(p, 0.0);
            }
        }
        std::array<std::vector<double>, Count> hi, lo;
    };

    // The powers of the points of a group, [point][power].
    struct Powers {
        explicit Powers(std::size_t p) : hi(kLanePoints * p), lo(kLanePoints * p) {}
        std::vector<double> hi, lo;
    };

    Quads GroupPoints(std::size_t group) const {
        Quads ti;
        for (std::size_t q = 0; q < kQuads; ++q) {
            ti[q] = Gathered(&m_t[group * kLanePoints + 4 * q]);
        }
        return ti;
    }

    static GroupResiduals Residuals(const std::array<Quads, Count>& r) {
        GroupResiduals out;
        alignas(32) double hi[4], lo[4];
        for (std::size_t j = 0; j < Count; ++j) {
            for (std::size_t q = 0; q < kQuads; ++q) {
                _mm256_store_pd(hi, r[j][q].hi);
                _mm256_store_pd(lo, r[j][q].lo);
                for (std::size_t w = 0; w < 4; ++w) {
                    out[4 * q + w][j] = {hi[w], lo[w]};
                }
            }
        }
        return out;
    }

    // The terms of the points of group `group` added to the sums of the powers from..to-1: their
    // powers below `to` by the chain in the lanes, then point after point.
    void AddGroup(std::size_t group, const GroupResiduals& r, Powers& powers, Sums& g, std::size_t from,
                  std::size_t to) {
        const Quads ti = GroupPoints(group);
        Quads power;
        power.fill(Broadcast(DoubleDouble{1.0, 0.0}));
        alignas(32) double hi[4], lo[4];
        for (std::size_t k = 0; k < to; ++k) {
            for (std::size_t q = 0; q < kQuads; ++q) {
                if (k >= from) {
                    _mm256_store_pd(hi, power[q].hi);
                    _mm256_store_pd(lo, power[q].lo);
                    for (std::size_t w = 0; w < 4; ++w) {
                        powers.hi[(4 * q + w) * m_p + k] = hi[w];
                        powers.lo[(4 * q + w) * m_p + k] = lo[w];
                    }
                }
                power[q] = Mul(power[q], ti[q]);
            }
        }
        for (std::size_t w = 0; w < kLanePoints; ++w) {
            Accumulate(powers, w, r[w], g, from, to);
        }
    }

    // The terms of the point in row `row` of the powers added to the sums of the powers from..to-1
    // (from a multiple of 4; the vectors end at m_full).
    void Accumulate(const Powers& powers, std::size_t row, const std::array<DoubleDouble, Count>& r, Sums& g,
                    std::size_t from, std::size_t to) {
        const double* powerHi = &powers.hi[row * m_p];
        const double* powerLo = &powers.lo[row * m_p];
        for (std::size_t j = 0; j < Count; ++j) {
            const Quad rw = Broadcast(r[j]);
            std::size_t k = from;
            for (; k + 4 <= std::min(to, m_full); k += 4) {
                const Quad term = Mul(Loaded(&powerHi[k], &powerLo[k]), rw);
                Stored(Add(Loaded(&g.hi[j][k], &g.lo[j][k]), term), &g.hi[j][k], &g.lo[j][k]);
            }
            for (; k < to; ++k) {
                const DoubleDouble sum = Add(DoubleDouble{g.hi[j][k], g.lo[j][k]},
                                             Mul(DoubleDouble{powerHi[k], powerLo[k]}, r[j]));
                g.hi[j][k] = sum.hi;
                g.lo[j][k] = sum.lo;
            }
        }
    }

    // The residuals by groups of points, then the sums by ranges of powers, each range on one thread
    // over every point in the points' order.
    void Shared(std::size_t groups, std::size_t wanted) {
        WorkTeam team(wanted - 1);
        const std::size_t threads = team.Size();
        // Each thread its own powers and sums (threads writing next to each other would share cache
        // lines), made before the rounds, which allocate nothing; the sums are copied to the pass's.
        std::vector<GroupResiduals> residuals(groups);
        std::vector<Powers> powersOf(threads, Powers(m_p));
        std::vector<Sums> sumsOf(threads, Sums(m_p));
        team.Run(threads, [&](std::size_t id, std::size_t) {
            for (std::size_t g = groups * id / threads; g < groups * (id + 1) / threads; ++g) {
                residuals[g] = Residuals(m_block(g * kLanePoints, GroupPoints(g)));
            }
        });
        team.Run(threads, [&](std::size_t id, std::size_t) {
            // Powers from..to-1, vectors of four, the last thread also the rest; the ranges shrink
            // towards the high powers, whose chains are longer.
            const auto bound = [&](std::size_t n) {
                const double part = std::sqrt(static_cast<double>(n) / static_cast<double>(threads));
                return static_cast<std::size_t>(part * static_cast<double>(m_full / 4)) * 4;
            };
            const std::size_t from = bound(id);
            const std::size_t to = id + 1 == threads ? m_p : bound(id + 1);
            Powers& powers = powersOf[id];
            Sums& sums = sumsOf[id];
            for (std::size_t g = 0; g < groups && from < to; ++g) {
                AddGroup(g, residuals[g], powers, sums, from, to);
            }
            for (std::size_t j = 0; j < Count; ++j) {
                std::copy(sums.hi[j].begin() + from, sums.hi[j].begin() + to, m_sums.hi[j].begin() + from);
                std::copy(sums.lo[j].begin() + from, sums.lo[j].begin() + to, m_sums.lo[j].begin() + from);
            }
        });
    }

    const std::vector<DoubleDouble>& m_t;
    std::size_t m_p, m_full;
    BlockResiduals& m_block;
    PointResiduals& m_point;
    Sums m_sums;
};

template <std::size_t Count, class BlockResiduals, class PointResiduals>
std::array<std::vector<double>, Count> ProjectedResidualsInLanes(const std::vector<DoubleDouble>& t,
                                                                 std::size_t p, BlockResiduals block,
                                                                 PointResiduals point) {
    return LanePass<Count, BlockResiduals, PointResiduals>(t, p, block, point).Run();
}

std::vector<double> RefinementSideInLanes(const std::vector<double>& y, const std::vector<DoubleDouble>& t,
                                          const std::vector<DoubleDouble>& b) {
    return ProjectedResidualsInLanes<1>(
        t, b.size(),
        [&](std::size_t i, const Quads& ti) { return std::array<Quads, 1>{ResidualsInT(&y[i], ti, b)}; },
        [&](std::size_t i) {
            return std::array<DoubleDouble, 1>{Add(DoubleDouble{y[i], 0.0}, Negated(ValueInT(b, t[i])))};
        })[0];
}

std::array<std::vector<double>, 2> ZeroTestSidesInLanes(const std::vector<double>& x,
                                                        const std::vector<double>& y,
                                                        const std::vector<DoubleDouble>& t,
                                                        const std::vector<double>& a,
                                                        const std::vector<double>& zeroed) {
    return ProjectedResidualsInLanes<2>(
        t, a.size(),
        [&](std::size_t i, const Quads&) {
            return std::array<Quads, 2>{ResidualsInX(&y[i], &x[i], a), ResidualsInX(&y[i], &x[i], zeroed)};
        },
        [&](std::size_t i) {
            const DoubleDouble yi{y[i], 0.0};
            const std::array<DoubleDouble, 1> value = ValuesInX<1>(a, &x[i]);
            const std::array<DoubleDouble, 1> zero = ValuesInX<1>(zeroed, &x[i]);
            return std::array<DoubleDouble, 2>{Add(yi, Negated(value[0])), Add(yi, Negated(zero[0]))};
        });
}

// SumColumns and ReflectAndSumColumns four columns to a vector.
void SumColumnsInLanes(const double* a, std::size_t n, std::size_t width, std::size_t from, std::size_t first,
                       std::size_t last, const double* v, double* s) {
    const std::size_t full = first + (last - first) / 4 * 4;
    std::fill(s + first, s + last, 0.0);
    for (std::size_t i = from; i < n; ++i) {
        const double* row = &a[i * width];
        const __m256d vi = _mm256_set1_pd(v[i]);
        for (std::size_t k = first; k < full; k += 4) {
            _mm256_storeu_pd(&s[k], _mm256_loadu_pd(&s[k]) + vi * _mm256_loadu_pd(&row[k]));
        }
        for (std::size_t k = full; k < last; ++k) {
            s[k] += v[i] * row[k];
        }
    }
}

// MakeReflector's passes four rows to a vector: the same maximum (a NaN never taken, as std::max
// takes none), quotients and squares; the squares still added row by row.
double LargestMagnitudeInLanes(const double* v, std::size_t from, std::size_t n) {
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
    __m256d largest = _mm256_setzero_pd();
    std::size_t i = from;
    for (; i + 4 <= n; i += 4) {
        // (x > largest ? x : largest): a NaN x leaves largest.
        largest = _mm256_max_pd(_mm256_and_pd(_mm256_loadu_pd(&v[i]), magnitude), largest);
    }
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, largest);
    double scale = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
    for (; i < n; ++i) {
        scale = std::max(scale, std::fabs(v[i]));
    }
    return scale;
}

double ScaledSquareSumInLanes(const double* v, std::size_t from, std::size_t n, double scale) {
    const __m256d s = _mm256_set1_pd(scale);
    double sum = 0.0;
    std::size_t i = from;
    alignas(32) double squares[4];
    for (; i + 4 <= n; i += 4) {
        const __m256d q = _mm256_loadu_pd(&v[i]) / s;
        _mm256_store_pd(squares, q * q);
        sum = (((sum + squares[0]) + squares[1]) + squares[2]) + squares[3];
    }
    for (; i < n; ++i) {
        sum += (v[i] / scale) * (v[i] / scale);
    }
    return sum;
}

void DivideInLanes(double* v, std::size_t from, std::size_t n, double d) {
    const __m256d divisor = _mm256_set1_pd(d);
    std::size_t i = from;
    for (; i + 4 <= n; i += 4) {
        _mm256_storeu_pd(&v[i], _mm256_loadu_pd(&v[i]) / divisor);
    }
    for (; i < n; ++i) {
        v[i] /= d;
    }
}

// ReflectAndSumColumns for the columns k .. k + 4 * Vectors + Tail - 1 of rows j .. n-1, the next
// step's sums held in registers through the rows (a sum kept in memory would wait on its own store
// every row).
template <std::size_t Vectors, std::size_t Tail>
void ReflectAndSumBlock(double* a, std::size_t n, std::size_t width, std::size_t j, std::size_t k,
                        const double* fs, const double* v, const double* next, double* nextSums) {
    // (Arrays of at least one element: a block may have no vectors or no tail.)
    __m256d f[std::max<std::size_t>(Vectors, 1)], sum[std::max<std::size_t>(Vectors, 1)];
    double tailSum[std::max<std::size_t>(Tail, 1)] = {};
    for (std::size_t u = 0; u < Vectors; ++u) {
        f[u] = _mm256_loadu_pd(&fs[k + 4 * u]);
        sum[u] = _mm256_setzero_pd();
    }
    for (std::size_t i = j; i < n; ++i) {
        double* row = &a[i * width + k];
        const __m256d vi = _mm256_set1_pd(v[i]);
        __m256d r[std::max<std::size_t>(Vectors, 1)];
        for (std::size_t u = 0; u < Vectors; ++u) {
            r[u] = _mm256_loadu_pd(row + 4 * u) - f[u] * vi;
            _mm256_storeu_pd(row + 4 * u, r[u]);
        }
        for (std::size_t u = 0; u < Tail; ++u) {
            row[4 * Vectors + u] -= fs[k + 4 * Vectors + u] * v[i];
        }
        if (!next || i == j) continue;
        const __m256d ni = _mm256_set1_pd(next[i]);
        for (std::size_t u = 0; u < Vectors; ++u) {
            sum[u] = sum[u] + ni * r[u];
        }
        for (std::size_t u = 0; u < Tail; ++u) {
            tailSum[u] += next[i] * row[4 * Vectors + u];
        }
    }
    if (!next) return;
    for (std::size_t u = 0; u < Vectors; ++u) {
        _mm256_storeu_pd(&nextSums[k + 4 * u], sum[u]);
    }
    for (std::size_t u = 0; u < Tail; ++u) {
        nextSums[k + 4 * Vectors + u] = tailSum[u];
    }
}

using BlockPass = void (*)(double*, std::size_t, std::size_t, std::size_t, std::size_t, const double*,
                           const double*, const double*, double*);

// The block of 4 * vectors + tail columns, vectors and tail below 4.
template <std::size_t... Tails>
constexpr std::array<BlockPass, 4> BlocksOf(std::index_sequence<Tails...>, auto vectors) {
    return {&ReflectAndSumBlock<decltype(vectors)::value, Tails>...};
}
constexpr std::array<std::array<BlockPass, 4>, 4> kBlockPasses = {
    BlocksOf(std::make_index_sequence<4>(), std::integral_constant<std::size_t, 0>()),
    BlocksOf(std::make_index_sequence<4>(), std::integral_constant<std::size_t, 1>()),
    BlocksOf(std::make_index_sequence<4>(), std::integral_constant<std::size_t, 2>()),
    BlocksOf(std::make_index_sequence<4>(), std::integral_constant<std::size_t, 3>()),
};

// ReflectAndSumColumns sixteen columns at a time, then the rest in one block.
void ReflectAndSumColumnsInLanes(double* a, std::size_t n, std::size_t width, std::size_t j,
                                 std::size_t first, std::size_t last, const double* fs, const double* v,
                                 const double* next, double* nextSums) {
    std::size_t k = first;
    for (; k + 16 <= last; k += 16) {
        ReflectAndSumBlock<4, 0>(a, n, width, j, k, fs, v, next, nextSums);
    }
    const std::size_t rest = last - std::min(k, last);
    if (rest > 0) kBlockPasses[rest / 4][rest % 4](a, n, width, j, k, fs, v, next, nextSums);
}

// PowersOf for four points at once: the double-double chains in the lanes, each power taken where
// the scalar rule takes it, std::pow (through PowersOf's rule for the rest of a lane) elsewhere.
void PowersOfFour(const double* x, std::size_t count, double* powers) {
    const __m256d xs = _mm256_loadu_pd(x);
    const __m256i magnitude = _mm256_set1_epi64x(0x7fffffffffffffff);
    const __m256i mantissa = _mm256_set1_epi64x(0x000fffffffffffff);
    const __m256d finite = _mm256_cmp_pd(_mm256_and_pd(xs, _mm256_castsi256_pd(magnitude)),
                                         _mm256_set1_pd(std::numeric_limits<double>::max()), _CMP_LE_OQ);
    __m256i alive =
        _mm256_castpd_si256(_mm256_and_pd(finite, _mm256_cmp_pd(xs, _mm256_setzero_pd(), _CMP_NEQ_OQ)));
    Quad chain = Broadcast(DoubleDouble{1.0, 0.0});
    std::vector<unsigned char> taken(4 * count);
    alignas(32) double c4[4];
    alignas(32) std::int64_t ok4[4];
    for (std::size_t k = 1; k <= count; ++k) {
        chain = Mul(chain, xs);
        const __m256d c = chain.hi + chain.lo;
        const __m256d d = (chain.hi - c) + chain.lo;
        const __m256i bits = _mm256_and_si256(_mm256_castpd_si256(c), magnitude);
        const __m256i exponent = _mm256_srli_epi64(bits, 52);
        alive =
            _mm256_and_si256(alive, _mm256_and_si256(_mm256_cmpgt_epi64(exponent, _mm256_set1_epi64x(63)),
                                                     _mm256_cmpgt_epi64(_mm256_set1_epi64x(2023), exponent)));
        const __m256d unit =
            _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_sub_epi64(exponent, _mm256_set1_epi64x(52)), 52));
        const __m256i fraction =
            _mm256_andnot_si256(_mm256_cmpeq_epi64(_mm256_and_si256(bits, mantissa), _mm256_setzero_si256()),
                                _mm256_set1_epi64x(-1));
        const __m256d near = _mm256_cmp_pd(_mm256_and_pd(d, _mm256_castsi256_pd(magnitude)),
                                           _mm256_set1_pd(0.45) * unit, _CMP_LE_OQ);
        const __m256i ok = _mm256_and_si256(_mm256_and_si256(alive, fraction), _mm256_castpd_si256(near));
        _mm256_store_pd(c4, c);
        _mm256_store_si256(reinterpret_cast<__m256i*>(ok4), ok);
        for (std::size_t w = 0; w < 4; ++w) {
            powers[w * count + k - 1] = c4[w];
            taken[w * count + k - 1] = ok4[w] != 0 ? 1 : 0;
        }
        // Every chain out of range: the higher powers are pow's below.
        if (_mm256_testz_si256(alive, alive) != 0) break;
    }
    for (std::size_t w = 0; w < 4; ++w) {
        for (std::size_t k = 1; k <= count; ++k) {
            if (taken[w * count + k - 1] != 0) continue;
            const double power = std::pow(x[w], static_cast<double>(k));
            powers[w * count + k - 1] = power;
            if (std::isinf(power) || power == 0) {
                FillBeyondRange(x[w], power, k, count, powers + w * count);
                break;
            }
        }
    }
}

// The terms of one point added to the sums of PowerSums, four sums to a vector: the same additions
// as one by one.
void AddPowers(const double* power, double y, NormalEquationSums& sums) {
    const std::size_t highest = sums.S.size() - 1;
    std::size_t k = 1;
    for (; k + 4 <= highest + 1; k += 4) {
        _mm256_storeu_pd(&sums.S[k], _mm256_loadu_pd(&sums.S[k]) + _mm256_loadu_pd(&power[k - 1]));
    }
    for (; k <= highest; ++k) {
        sums.S[k] = sums.S[k] + power[k - 1];
    }
    sums.b[0] = sums.b[0] + 1.0 * y;
    const __m256d ys = _mm256_set1_pd(y);
    std::size_t r = 1;
    for (; r + 4 <= sums.b.size(); r += 4) {
        _mm256_storeu_pd(&sums.b[r], _mm256_loadu_pd(&sums.b[r]) + _mm256_loadu_pd(&power[r - 1]) * ys);
    }
    for (; r < sums.b.size(); ++r) {
        sums.b[r] = sums.b[r] + power[r - 1] * y;
    }
}

NormalEquationSums PowerSumsInLanes(const std::vector<double>& x, const std::vector<double>& y, int m) {
    const auto order = static_cast<std::size_t>(m) + 1;
    const std::size_t highest = 2 * order - 2;
    NormalEquationSums sums{std::vector<double>(highest + 1, 0.0), std::vector<double>(order, 0.0)};
    sums.S[0] = static_cast<double>(x.size());
    std::vector<double> powers(4 * highest);
    for (std::size_t i = 0; i < x.size(); i += 4) {
        const std::size_t width = std::min<std::size_t>(4, x.size() - i);
        if (width == 4) {
            PowersOfFour(&x[i], highest, powers.data());
        } else {
            for (std::size_t w = 0; w < width; ++w) {
                PowersOf(x[i + w], highest, powers.data() + w * highest);
            }
        }
        for (std::size_t w = 0; w < width; ++w) {
            AddPowers(powers.data() + w * highest, y[i + w], sums);
        }
    }
    return sums;
}

}  // namespace
}  // namespace korvane

#pragma GCC pop_options

// The scalar passes compiled for CPUs with FMA: the same roundings, the exact product error in one
// instruction instead of a library call.
namespace korvane {
namespace {

[[gnu::target("fma"), gnu::flatten]] std::vector<double> RefinementSideFma(
    const std::vector<double>& y, const std::vector<DoubleDouble>& t, const std::vector<DoubleDouble>& b) {
    return RefinementSideBody(y, t, b);
}

[[gnu::target("fma"), gnu::flatten]] std::array<std::vector<double>, 2> ZeroTestSidesFma(
    const std::vector<double>& x, const std::vector<double>& y, const std::vector<DoubleDouble>& t,
    const std::vector<double>& a, const std::vector<double>& zeroed) {
    return ZeroTestSidesBody(x, y, t, a, zeroed);
}

[[gnu::target("fma"), gnu::flatten]] NormalEquationSums PowerSumsFma(const std::vector<double>& x,
                                                                     const std::vector<double>& y, int m) {
    return PowerSumsBody(x, y, m);
}

FitArithmetic SupportedArithmetic() {
    if (__builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0)
        return FitArithmetic::Lanes;
    return __builtin_cpu_supports("fma") != 0 ? FitArithmetic::Fma : FitArithmetic::Plain;
}

}  // namespace
}  // namespace korvane
#else
namespace korvane {
namespace {
FitArithmetic SupportedArithmetic() {
    return FitArithmetic::Plain;
}
std::vector<double> RefinementSideFma(const std::vector<double>& y, const std::vector<DoubleDouble>& t,
                                      const std::vector<DoubleDouble>& b) {
    return RefinementSideBody(y, t, b);
}
std::array<std::vector<double>, 2> ZeroTestSidesFma(const std::vector<double>& x,
                                                    const std::vector<double>& y,
                                                    const std::vector<DoubleDouble>& t,
                                                    const std::vector<double>& a,
                                                    const std::vector<double>& zeroed) {
    return ZeroTestSidesBody(x, y, t, a, zeroed);
}
NormalEquationSums PowerSumsFma(const std::vector<double>& x, const std::vector<double>& y, int m) {
    return PowerSumsBody(x, y, m);
}
void SumColumnsInLanes(const double*, std::size_t, std::size_t, std::size_t, std::size_t, std::size_t,
                       const double*, double*) {}
void ReflectAndSumColumnsInLanes(double*, std::size_t, std::size_t, std::size_t, std::size_t, std::size_t,
                                 const double*, const double*, const double*, double*) {}
double LargestMagnitudeInLanes(const double*, std::size_t, std::size_t) {
    return 0.0;
}
double ScaledSquareSumInLanes(const double*, std::size_t, std::size_t, double) {
    return 0.0;
}
void DivideInLanes(double*, std::size_t, std::size_t, double) {}
NormalEquationSums PowerSumsInLanes(const std::vector<double>&, const std::vector<double>&, int) {
    return {};
}
std::vector<double> RefinementSideInLanes(const std::vector<double>&, const std::vector<DoubleDouble>&,
                                          const std::vector<DoubleDouble>&) {
    return {};
}
std::array<std::vector<double>, 2> ZeroTestSidesInLanes(const std::vector<double>&,
                                                        const std::vector<double>&,
                                                        const std::vector<DoubleDouble>&,
                                                        const std::vector<double>&,
                                                        const std::vector<double>&) {
    return {};
}
}  // namespace
}  // namespace korvane
#endif

namespace korvane {
namespace {

// The arithmetic of the passes: the best the CPU has, at most the limit tests set.
std::atomic<FitArithmetic> g_arithmeticLimit{FitArithmetic::Lanes};

FitArithmetic Arithmetic() {
    static const FitArithmetic supported = SupportedArithmetic();
    return std::min(supported, g_arithmeticLimit.load());
}

bool UseLanes() {
    return Arithmetic() == FitArithmetic::Lanes;
}

std::vector<double> RefinementSide(const std::vector<double>& y, const std::vector<DoubleDouble>& t,
                                   const std::vector<DoubleDouble>& b) {
    switch (Arithmetic()) {
        case FitArithmetic::Lanes:
            return RefinementSideInLanes(y, t, b);
        case FitArithmetic::Fma:
            return RefinementSideFma(y, t, b);
        case FitArithmetic::Plain:
            break;
    }
    return RefinementSideBody(y, t, b);
}

std::array<std::vector<double>, 2> ZeroTestSides(const std::vector<double>& x, const std::vector<double>& y,
                                                 const std::vector<DoubleDouble>& t,
                                                 const std::vector<double>& a,
                                                 const std::vector<double>& zeroed) {
    switch (Arithmetic()) {
        case FitArithmetic::Lanes:
            return ZeroTestSidesInLanes(x, y, t, a, zeroed);
        case FitArithmetic::Fma:
            return ZeroTestSidesFma(x, y, t, a, zeroed);
        case FitArithmetic::Plain:
            break;
    }
    return ZeroTestSidesBody(x, y, t, a, zeroed);
}

// x^1 .. x^count into powers, each the bits std::pow(x, k) returns. The double-double chain carries
// a relative error below k * 2^-103 (under 1e-11 units in the last place for every degree fitted);
// its rounding c is taken where the chain's value lies within 0.45 of a unit in the last place of c
// (c not a power of two, whose spacing below is half), so that every other double is more than 0.55
// units from x^k, beyond the error bound of pow (0.54 units in glibc), which therefore returns c.
// Elsewhere, and outside the range where the chain is exact enough (subnormal, huge or non-finite
// values), pow itself.
void PowersOf(double x, std::size_t count, double* powers) {
    DoubleDouble chain{1.0, 0.0};
    bool inRange = std::isfinite(x) && x != 0;
    for (std::size_t k = 1; k <= count; ++k) {
        if (inRange) {
            chain = Mul(chain, x);
            const double c = chain.hi + chain.lo;
            const double d = (chain.hi - c) + chain.lo;
            const auto bits = std::bit_cast<std::uint64_t>(c) & ~(std::uint64_t{1} << 63);
            const auto exponent = bits >> 52;
            constexpr std::uint64_t kMantissa = (std::uint64_t{1} << 52) - 1;
            // Normal values between 2^-960 and 2^1000: the chain's products neither underflow nor
            // overflow.
            inRange = exponent > 63 && exponent < 2023;
            const double unit = std::bit_cast<double>((exponent - 52) << 52);
            if (inRange && (bits & kMantissa) != 0 && std::fabs(d) <= 0.45 * unit) {
                powers[k - 1] = c;
                continue;
            }
        }
        const double power = std::pow(x, static_cast<double>(k));
        powers[k - 1] = power;
        if (std::isinf(power) || power == 0) {
            FillBeyondRange(x, power, k, count, powers);
            return;
        }
    }
}

// x^k = power came out infinite or zero: beyond the range of doubles, and so are all higher powers,
// infinite or zero with the sign of x for odd exponents, as pow gives them.
void FillBeyondRange(double x, double power, std::size_t k, std::size_t count, double* powers) {
    for (std::size_t j = k + 1; j <= count; ++j) {
        powers[j - 1] = std::signbit(x) && j % 2 == 1 ? -std::fabs(power) : std::fabs(power);
    }
}

// The points of PowerSums taken in blocks: their powers first, then the sums point by point.
NormalEquationSums PowerSumsBody(const std::vector<double>& x, const std::vector<double>& y, int m) {
    const auto order = static_cast<std::size_t>(m) + 1;
    const std::size_t highest = 2 * order - 2;
    NormalEquationSums sums{std::vector<double>(highest + 1, 0.0), std::vector<double>(order, 0.0)};
    sums.S[0] = static_cast<double>(x.size());
    std::vector<double> powers(kBlock * highest);
    for (std::size_t i = 0; i < x.size(); i += kBlock) {
        const std::size_t width = std::min(kBlock, x.size() - i);
        for (std::size_t w = 0; w < width; ++w) {
            PowersOf(x[i + w], highest, powers.data() + w * highest);
        }
        for (std::size_t w = 0; w < width; ++w) {
            const double* power = powers.data() + w * highest;
            for (std::size_t k = 1; k <= highest; ++k) {
                sums.S[k] = sums.S[k] + power[k - 1];
            }
            sums.b[0] = sums.b[0] + 1.0 * y[i + w];
            for (std::size_t r = 1; r < order; ++r) {
                sums.b[r] = sums.b[r] + power[r - 1] * y[i + w];
            }
        }
    }
    return sums;
}

// Beyond this many multiplications (points times the square of the order) QR takes too long.
constexpr double kQrWork = 1e8;
constexpr int kMaxRefinements = 6;
// Each refinement step and each zero test costs some points times order double-double operations;
// beyond this many in all (only fits of several hundred degrees on thousands of points come near it)
// fewer steps are taken, at least one.
constexpr double kRefinementWork = 6e7;

// The least-squares solution in the scaled variable t: the scaling, t at the points, the factor of the
// first solve and the coefficients in t refined to double-double. `solved` is false when the first
// solve gave undefined or infinite coefficients (then in `first`).
struct FitInT {
    Scaling scaling;
    std::vector<DoubleDouble> t;
    GramFactor factor;
    std::vector<double> first;
    std::vector<DoubleDouble> b;
    std::vector<double> rounded;  // b in powers of x, each coefficient rounded once
    bool solved = false;
};

std::vector<double> RoundedPowersOfX(const std::vector<DoubleDouble>& b, const Scaling& scaling) {
    return RoundedAll(ToPowersOfX(b, scaling));
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](double u, double v) {
        return std::bit_cast<std::uint64_t>(u) == std::bit_cast<std::uint64_t>(v);
    });
}

// Refinement of the coefficients in t, carried in double-double: each correction solves for the
// residual with the factor of the first solve. It stops when the corrections no longer shrink.
void Refine(const std::vector<double>& y, FitInT& fit) {
    const std::size_t p = fit.first.size();
    fit.b.assign(p, DoubleDouble{});
    for (std::size_t k = 0; k < p; ++k) {
        fit.b[k] = {fit.first[k], 0.0};
    }
    const double size = MaxAbs(fit.first);
    const double stepWork = static_cast<double>(y.size()) * static_cast<double>(p);
    const int steps = std::clamp(static_cast<int>(kRefinementWork / stepWork), 1, kMaxRefinements);
    double previous = std::numeric_limits<double>::infinity();
    fit.rounded = RoundedPowersOfX(fit.b, fit.scaling);
    for (int step = 0; step < steps; ++step) {
        const std::vector<double> d = fit.factor.Solve(RefinementSide(y, fit.t, fit.b));
        const double correction = MaxAbs(d);
        if (!AllFinite(d) || !(correction < previous)) break;
        for (std::size_t k = 0; k < p; ++k) {
            fit.b[k] = Add(fit.b[k], DoubleDouble{d[k], 0.0});
        }
        std::vector<double> rounded = RoundedPowersOfX(fit.b, fit.scaling);
        const bool unchanged = SameBits(rounded, fit.rounded);
        fit.rounded = std::move(rounded);
        // Converged, converging too slowly for further steps to pay (an ill-conditioned basis), or
        // done as far as the coefficients in powers of x show: further corrections are smaller.
        if (correction <= std::ldexp(size, -104) || correction > previous / 2 || unchanged) break;
        previous = correction;
    }
}

FitInT SolveInT(const std::vector<double>& x, const std::vector<double>& y, std::size_t p) {
    FitInT fit{ScalingOf(x), std::vector<DoubleDouble>(x.size()), GramFactor(p), {}, {}, {}, false};
    for (std::size_t i = 0; i < x.size(); ++i) {
        fit.t[i] = ScaledVariable(x[i], fit.scaling);
    }
    const double work = static_cast<double>(x.size()) * static_cast<double>(p) * static_cast<double>(p);
    fit.first = work <= kQrWork ? SolveByQr(fit.t, y, p, fit.factor)
                                : SolveByNormalEquations(fit.t, y, p, fit.factor);
    if (!AllFinite(fit.first)) return fit;
    Refine(y, fit);
    fit.solved = true;
    return fit;
}

// Coefficients whose whole contribution over the points is below the resolution of the others are
// tried as 0: kept at 0 when that leaves the fit as close to the exact solution (exact polynomial
// data then keep their short texts). Contributions |a(k)| * max|x|^k are compared as logarithms,
// which neither overflow nor underflow.
void ZeroUnresolvedCoefficients(const std::vector<double>& x, const std::vector<double>& y, const FitInT& fit,
                                std::vector<double>& a) {
    const std::size_t p = a.size();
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
    const double stepWork = static_cast<double>(x.size()) * static_cast<double>(p);
    if (!tried || 2 * stepWork > kRefinementWork) return;
    const std::array<std::vector<double>, 2> sides = ZeroTestSides(x, y, fit.t, a, zeroed);
    const double now = MaxAbs(fit.factor.Solve(sides[0]));
    const double then = MaxAbs(fit.factor.Solve(sides[1]));
    if (then <= now + std::ldexp(MaxAbs(fit.first), -52)) a = std::move(zeroed);
}

std::vector<double> CoefficientsOf(const std::vector<double>& x, const std::vector<double>& y,
                                   const FitInT& fit) {
    if (!fit.solved) return fit.first;
    std::vector<double> a = fit.rounded;
    if (AllFinite(a)) ZeroUnresolvedCoefficients(x, y, fit, a);
    return a;
}

bool FitDefined(const std::vector<double>& x, const std::vector<double>& y) {
    return !x.empty() && x.size() == y.size() && AllFinite(x) && AllFinite(y);
}

}  // namespace

NormalEquationSums PowerSums(const std::vector<double>& x, const std::vector<double>& y, int m) {
    switch (Arithmetic()) {
        case FitArithmetic::Lanes:
            return PowerSumsInLanes(x, y, m);
        case FitArithmetic::Fma:
            return PowerSumsFma(x, y, m);
        case FitArithmetic::Plain:
            break;
    }
    return PowerSumsBody(x, y, m);
}

void LimitFitArithmetic(FitArithmetic highest) {
    g_arithmeticLimit.store(highest);
}

std::vector<double> FitPolynomial(const std::vector<double>& x, const std::vector<double>& y, int m) {
    return FitPolynomialWithValues(x, y, m, {}).coefficients;
}

PolynomialFit FitPolynomialWithValues(const std::vector<double>& x, const std::vector<double>& y, int m,
                                      std::span<const double> at) {
    const auto p = static_cast<std::size_t>(m) + 1;
    const double undefined = std::numeric_limits<double>::quiet_NaN();
    PolynomialFit result{std::vector<double>(p, undefined), std::vector<double>(at.size(), undefined)};
    if (!FitDefined(x, y)) return result;
    const FitInT fit = SolveInT(x, y, p);
    result.coefficients = CoefficientsOf(x, y, fit);
    if (!fit.solved) return result;
    for (std::size_t i = 0; i < at.size(); ++i) {
        result.exactValues[i] = Rounded(ValueInT(fit.b, ScaledVariable(at[i], fit.scaling)));
    }
    return result;
}

namespace {

// a / b to double precision, for a and b in double-double.
double Quotient(DoubleDouble a, DoubleDouble b) {
    const double q = a.hi / b.hi;
    const DoubleDouble r = Add(a, Negated(Mul(b, q)));
    return q + Rounded(r) / b.hi;
}

DoubleDouble SumOfSquares(const std::vector<DoubleDouble>& v) {
    DoubleDouble sum;
    for (const DoubleDouble& e : v) {
        sum = Add(sum, Mul(e, e));
    }
    return sum;
}

// The sum of squares of y about its mean, in double-double.
DoubleDouble SpreadAboutMean(const std::vector<double>& y) {
    DoubleDouble total;
    for (double v : y) {
        total = Add(total, DoubleDouble{v, 0.0});
    }
    const double n = static_cast<double>(y.size());
    const double q = total.hi / n;
    const DoubleDouble mean{q, Rounded(Add(total, Negated(Mul(DoubleDouble{n, 0.0}, q)))) / n};
    DoubleDouble sum;
    for (double v : y) {
        const DoubleDouble d = Add(DoubleDouble{v, 0.0}, Negated(mean));
        sum = Add(sum, Mul(d, d));
    }
    return sum;
}

// Beyond 1e7 double-double operations (the cube of the order) the covariance is taken from the factor
// of the first solve as it is, and changed to powers of x in double precision.
bool CovarianceInDoubleDouble(std::size_t p) {
    return static_cast<double>(p) * static_cast<double>(p) * static_cast<double>(p) <= 1e7;
}

// The power sums of t, s(k) = sum t(i)^k for k = 0..2(p-1), in double-double: the Gram matrix of the
// powers of t is the Hankel matrix s(i + j).
std::vector<DoubleDouble> PowerSumsOfT(const std::vector<DoubleDouble>& t, std::size_t p) {
    std::vector<DoubleDouble> sums(2 * p - 1);
    for (const DoubleDouble& ti : t) {
        DoubleDouble power{1.0, 0.0};
        for (DoubleDouble& s : sums) {
            s = Add(s, power);
            power = Mul(power, ti);
        }
    }
    return sums;
}

// Cholesky C^T C = h (upper C, row-major) in double precision; empty when a pivot is not positive.
std::vector<double> Cholesky(const std::vector<double>& h, std::size_t p) {
    std::vector<double> c(p * p, 0.0);
    for (std::size_t i = 0; i < p; ++i) {
        for (std::size_t j = i; j < p; ++j) {
            double s = h[i * p + j];
            for (std::size_t k = 0; k < i; ++k) {
                s -= c[k * p + i] * c[k * p + j];
            }
            if (j == i) {
                if (!(s > 0)) return {};
                c[i * p + i] = std::sqrt(s);
            } else {
                c[i * p + j] = s / c[i * p + i];
            }
        }
    }
    return c;
}

// The product of two upper triangular matrices (row-major).
std::vector<double> UpperProduct(const std::vector<double>& a, const std::vector<double>& b, std::size_t p) {
    std::vector<double> c(p * p, 0.0);
    for (std::size_t i = 0; i < p; ++i) {
        for (std::size_t k = i; k < p; ++k) {
            for (std::size_t j = k; j < p; ++j) {
                c[i * p + j] += a[i * p + k] * b[k * p + j];
            }
        }
    }
    return c;
}

// The inverse of an upper triangular matrix (row-major).
std::vector<double> UpperInverse(const std::vector<double>& u, std::size_t p) {
    std::vector<double> inverse(p * p, 0.0);
    for (std::size_t j = 0; j < p; ++j) {
        inverse[j * p + j] = 1.0 / u[j * p + j];
        for (std::size_t i = j; i-- > 0;) {
            double s = 0.0;
            for (std::size_t k = i + 1; k <= j; ++k) {
                s -= u[i * p + k] * inverse[k * p + j];
            }
            inverse[i * p + j] = s / u[i * p + i];
        }
    }
    return inverse;
}

// An upper triangular Y with Y Y^T = (V^T V)^-1, V the powers of t at the points. The factor of the
// first solve gives P with P^T (V^T V) P = H close to the identity; H is formed in double-double, so
// that with H = C^T C, Y = P C^-1 is accurate to double precision however ill-conditioned V is.
std::vector<double> CovarianceFactorInT(const FitInT& fit, std::size_t p) {
    std::vector<double> inverse = fit.factor.InverseFactor();
    if (!CovarianceInDoubleDouble(p)) return inverse;
    const std::vector<DoubleDouble> sums = PowerSumsOfT(fit.t, p);
    // K = G P, then H = P^T K (upper part); H - I is kept, rounded, to factor I + (H - I).
    std::vector<DoubleDouble> k(p * p);
    for (std::size_t i = 0; i < p; ++i) {
        for (std::size_t j = 0; j < p; ++j) {
            for (std::size_t l = 0; l <= j; ++l) {
                k[i * p + j] = Add(k[i * p + j], Mul(sums[i + l], inverse[l * p + j]));
            }
        }
    }
    std::vector<double> h(p * p, 0.0);
    for (std::size_t i = 0; i < p; ++i) {
        for (std::size_t j = i; j < p; ++j) {
            DoubleDouble s{i == j ? -1.0 : 0.0, 0.0};
            for (std::size_t l = 0; l <= i; ++l) {
                s = Add(s, Mul(k[l * p + j], inverse[l * p + i]));
            }
            h[i * p + j] = h[j * p + i] = (i == j ? 1.0 : 0.0) + Rounded(s);
        }
    }
    const std::vector<double> c = Cholesky(h, p);
    if (c.empty()) return inverse;
    return UpperProduct(inverse, UpperInverse(c, p), p);
}

// The diagonal of (X^T X)^-1, X the powers of x at the points: the squared lengths of the rows of
// T Y, T the change of basis to powers of x (applied to each column of Y).
template <class Number>
std::vector<double> InverseGramDiagonal(const std::vector<double>& y, const Scaling& scaling, std::size_t p) {
    std::vector<Number> sums(p, Number{});
    for (std::size_t j = 0; j < p; ++j) {
        std::vector<Number> column(j + 1);
        for (std::size_t i = 0; i <= j; ++i) {
            column[i] = Number{y[i * p + j]};
        }
        column = ToPowersOfX(std::move(column), scaling);
        for (std::size_t i = 0; i <= j; ++i) {
            sums[i] = Add(sums[i], Mul(column[i], column[i]));
        }
    }
    std::vector<double> diagonal(p);
    for (std::size_t i = 0; i < p; ++i) {
        diagonal[i] = Rounded(DoubleDouble{sums[i]});
    }
    return diagonal;
}

}  // namespace

namespace {

// The sums of squares of a fit: residual (about the fit) and total (about the mean of y). A residual
// sum below the resolution of double-double arithmetic on the data (2^-80 of the data's own sum of
// squares, in length) is that of data lying exactly on a polynomial, and counts as 0.
struct SumsOfSquares {
    DoubleDouble sse;
    DoubleDouble sst;
};

SumsOfSquares SumsOfSquaresOf(const std::vector<double>& y, const FitInT& fit) {
    SumsOfSquares sums{SumOfSquares(ResidualInT(y, fit.t, fit.b)), SpreadAboutMean(y)};
    DoubleDouble scale;
    for (double v : y) {
        scale = Add(scale, Mul(DoubleDouble{v, 0.0}, v));
    }
    if (Rounded(sums.sse) <= std::ldexp(Rounded(scale), -160)) sums.sse = {};
    return sums;
}

// R², adjusted R² and F from the sums of squares, each formed so that nothing cancels:
// R² = SSR / SST and adjusted R² = (SSR df - SSE m) / (SST df), with SSR = SST - SSE.
void FillGoodness(FitStatistics& s, const SumsOfSquares& sums) {
    const double undefined = std::numeric_limits<double>::quiet_NaN();
    const DoubleDouble ssr =
        Rounded(sums.sst) > Rounded(sums.sse) ? Add(sums.sst, Negated(sums.sse)) : DoubleDouble{};
    const auto df = static_cast<double>(s.df);
    const auto m = static_cast<double>(s.degree);
    s.sse = Rounded(sums.sse);
    const bool spread = Rounded(sums.sst) > 0;
    s.r2 = !spread ? undefined : s.degree == 0 ? 0.0 : Quotient(ssr, sums.sst);
    if (s.df == 0) return;
    s.rsd = std::sqrt(s.sse / df);
    if (!spread) return;
    s.r2Adjusted =
        s.degree == 0 ? 0.0 : Quotient(Add(Mul(ssr, df), Negated(Mul(sums.sse, m))), Mul(sums.sst, df));
    if (s.degree == 0) return;
    s.f = s.sse == 0 ? std::numeric_limits<double>::infinity() : Quotient(Mul(ssr, df), Mul(sums.sse, m));
}

}  // namespace

// n, m and df always; the rest undefined where it has no meaning: everything beyond the coefficients
// for points that do not determine the fit, rsd, adjusted R², F and the deviations without degrees of
// freedom, R² and its adjustment and F for y without spread, F for degree 0.
FitStatistics ComputeFitStatistics(const std::vector<double>& x, const std::vector<double>& y, int m) {
    FitStatistics s;
    const double undefined = std::numeric_limits<double>::quiet_NaN();
    const auto p = static_cast<std::size_t>(std::max(m, 0)) + 1;
    s.n = x.size();
    s.degree = m;
    s.df = x.size() > p ? x.size() - p : 0;
    s.sse = s.rsd = s.r2 = s.r2Adjusted = s.f = undefined;
    s.coefficients.assign(p, undefined);
    s.sd.assign(p, undefined);
    if (m < 0 || !FitDefined(x, y) || x.size() < p) return s;
    const FitInT fit = SolveInT(x, y, p);
    s.coefficients = CoefficientsOf(x, y, fit);
    if (!fit.solved) return s;
    const SumsOfSquares sums = SumsOfSquaresOf(y, fit);
    FillGoodness(s, sums);
    if (s.df == 0) return s;
    const std::vector<double> factor = CovarianceFactorInT(fit, p);
    const std::vector<double> diagonal = CovarianceInDoubleDouble(p)
                                             ? InverseGramDiagonal<DoubleDouble>(factor, fit.scaling, p)
                                             : InverseGramDiagonal<double>(factor, fit.scaling, p);
    const double variance = s.sse / static_cast<double>(s.df);
    for (std::size_t k = 0; k < p; ++k) {
        s.sd[k] = std::sqrt(variance * diagonal[k]);
    }
    return s;
}

}  // namespace korvane
