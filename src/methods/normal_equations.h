#pragma once
// Symmetric positive definite systems (the normal equations of a least-squares fit), solved by a
// square-root-free Cholesky factorisation.

#include <cstddef>
#include <vector>

namespace korvane {

// A symmetric matrix of order p, rows and columns 0..p-1, storing its lower triangle only:
// At(r, c) and At(c, r) are the same entry. All entries start at 0.
class SymmetricMatrix {
  public:
    explicit SymmetricMatrix(int order);

    int Order() const { return m_order; }
    double& At(int row, int col) { return m_lower.at(Offset(row, col)); }
    double At(int row, int col) const { return m_lower.at(Offset(row, col)); }

  private:
    std::size_t Offset(int row, int col) const;

    int m_order;
    std::vector<double> m_lower;
};

// Solves A X = B by A = L D L^T without pivoting or reordering, then forward and back
// substitution; B has A.Order() entries and X is replaced by a vector of as many. A zero pivot
// is not tested: its divisions give infinite or undefined values, which are carried into X.
void SolveNormalEquations(const SymmetricMatrix& A, std::vector<double>& X, const std::vector<double>& B);

}  // namespace korvane
