#pragma once
// Linear systems with three diagonals, solved by the chasing method.

#include <vector>

namespace korvane {

// A square tridiagonal matrix of order N, rows and columns 0..N-1, holding only its three central
// diagonals: Sub(i) = A(i, i-1) for i = 1..N-1, Diag(i) = A(i, i) for i = 0..N-1,
// Super(i) = A(i, i+1) for i = 0..N-2. All entries start at 0. An index outside its diagonal throws
// std::out_of_range.
class Tridiagonal {
  public:
    explicit Tridiagonal(int size);

    int Size() const { return static_cast<int>(m_diag.size()); }

    double& Sub(int row) { return m_sub.at(SubOffset(row)); }
    double Sub(int row) const { return m_sub.at(SubOffset(row)); }
    double& Diag(int row) { return m_diag.at(static_cast<std::size_t>(row)); }
    double Diag(int row) const { return m_diag.at(static_cast<std::size_t>(row)); }
    double& Super(int row) { return m_super.at(static_cast<std::size_t>(row)); }
    double Super(int row) const { return m_super.at(static_cast<std::size_t>(row)); }

  private:
    static std::size_t SubOffset(int row) { return static_cast<std::size_t>(row - 1); }

    std::vector<double> m_sub;
    std::vector<double> m_diag;
    std::vector<double> m_super;
};

// Solves A x = r by forward elimination and back substitution without pivoting; r has A.Size()
// entries (otherwise std::out_of_range, as for a system of no rows). x is replaced by a vector of A.Size()
// entries. A zero pivot is not tested: its divisions give infinite or undefined values, which are stored and
// carried into x.
void SolveTridiagonal(const Tridiagonal& A, const std::vector<double>& r, std::vector<double>& x);

}  // namespace korvane
