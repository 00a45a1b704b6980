/*
 * Solves a symmetric linear system held as a packed lower triangle. The matrix class maps either
 * index order to one stored entry; the solver reads it through that mapping, builds its factors in
 * separate storage and leaves the matrix unchanged.
 */
#include "methods/normal_equations.h"

#include <stdexcept>
#include <utility>

namespace korvane {

SymmetricMatrix::SymmetricMatrix(int order) : m_order(order) {
    if (order < 1) throw std::length_error("a symmetric matrix needs at least one row");
    const auto p = static_cast<std::size_t>(order);
    // Widening to size_t first keeps p * (p + 1) from overflowing int.
    m_lower.assign(p * (p + 1) / 2, 0.0);
}

std::size_t SymmetricMatrix::Offset(int row, int col) const {
    // After the swap col is the smaller index, so two tests cover both bounds; (1, 2) becomes row
    // 2, col 1, offset 3 + 1 = 4.
    if (row < col) std::swap(row, col);
    if (col < 0 || row >= m_order) throw std::out_of_range("matrix index outside the order");
    const auto r = static_cast<std::size_t>(row);
    return r * (r + 1) / 2 + static_cast<std::size_t>(col);
}

namespace {

// The strictly lower part of a unit lower-triangular matrix, packed row by row.
class UnitLower {
  public:
    explicit UnitLower(std::size_t order) : m_values(order * (order - 1) / 2, 0.0) {}
    // Needs col < row, unchecked; the unit diagonal is implied, not stored.
    double& At(std::size_t row, std::size_t col) { return m_values[row * (row - 1) / 2 + col]; }

  private:
    std::vector<double> m_values;
};

}  // namespace

// Every sum is accumulated in rising k and every product formed left to right, so the digits of
// the solution are reproducible.
void SolveNormalEquations(const SymmetricMatrix& A, std::vector<double>& X, const std::vector<double>& B) {
    const auto p = static_cast<std::size_t>(A.Order());
    if (B.size() != p) throw std::invalid_argument("right-hand side of the wrong size");
    auto a = [&](std::size_t r, std::size_t c) { return A.At(static_cast<int>(r), static_cast<int>(c)); };

    UnitLower L(p);
    std::vector<double> D(p, 0.0);
    std::vector<double> C(p, 0.0);
    // X is cleared before B is read, so they must be different vectors.
    X.assign(p, 0.0);

    D[0] = a(0, 0);
    for (std::size_t i = 1; i < p; ++i) {
        // Row i needs D and the rows of L above it, hence the rising order. For rows (4, 2), (2,
        // 3): L(1, 0) = 0.5, D = 4, 2.
        for (std::size_t j = 0; j < i; ++j) {
            double s = 0.0;
            for (std::size_t k = 0; k < j; ++k)
                s = s + L.At(i, k) * D[k] * L.At(j, k);
            L.At(i, j) = (a(i, j) - s) / D[j];
        }
        double s = 0.0;
        for (std::size_t k = 0; k < i; ++k)
            s = s + L.At(i, k) * L.At(i, k) * D[k];
        D[i] = a(i, i) - s;
    }

    for (std::size_t i = 0; i < p; ++i) {
        double s = 0.0;
        for (std::size_t k = 0; k < i; ++k)
            s = s + L.At(i, k) * C[k];
        C[i] = B[i] - s;
    }

    // L(k, i) reads L as its transpose; the test-then-decrement ends the unsigned loop after row
    // 0.
    for (std::size_t i = p; i-- > 0;) {
        double s = 0.0;
        for (std::size_t k = i + 1; k < p; ++k)
            s = s + L.At(k, i) * X[k];
        X[i] = C[i] / D[i] - s;
    }
}

}  // namespace korvane
