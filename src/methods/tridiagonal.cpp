#include "methods/tridiagonal.h"

#include <stdexcept>

namespace korvane {

Tridiagonal::Tridiagonal(int size) {
    if (size < 1) throw std::out_of_range("a tridiagonal system needs at least one row");
    const auto n = static_cast<std::size_t>(size);
    m_sub.assign(n - 1, 0.0);
    m_diag.assign(n, 0.0);
    m_super.assign(n - 1, 0.0);
}

// The multipliers are all formed first, then the right-hand side is swept, then the back
// substitution runs: the operations and their order fix the last digits of the solution.
void SolveTridiagonal(const Tridiagonal& A, const std::vector<double>& r, std::vector<double>& x) {
    const int n = A.Size();
    if (static_cast<int>(r.size()) != n) throw std::out_of_range("right-hand side of the wrong size");
    const auto size = static_cast<std::size_t>(n);

    std::vector<double> l(size, 0.0);  // l[0] unused
    std::vector<double> u(size, 0.0);
    std::vector<double> y(size, 0.0);

    u[0] = A.Diag(0);
    for (int i = 1; i < n; ++i) {
        l[i] = A.Sub(i) / u[i - 1];
        u[i] = A.Diag(i) - l[i] * A.Super(i - 1);
    }

    y[0] = r[0];
    for (int i = 1; i < n; ++i) {
        y[i] = r[i] - l[i] * y[i - 1];
    }

    x.assign(size, 0.0);
    x[size - 1] = y[size - 1] / u[size - 1];
    for (int i = n - 2; i >= 0; --i) {
        x[i] = (y[i] - A.Super(i) * x[i + 1]) / u[i];
    }
}

}  // namespace korvane
