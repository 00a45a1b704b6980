/*
 * Tests a solver for tridiagonal systems against hand-worked answers, a large random system whose
 * solution is put back into its equations, a zero first pivot, and bad sizes or indices. Each test
 * fills the three diagonals of a Tridiagonal by row number, then hands SolveTridiagonal the
 * right-hand side and a vector that receives the solution.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "methods/tridiagonal.h"

namespace korvane {
namespace {

bool AllFinite(const std::vector<double>& v) {
    for (double e : v)
        if (!std::isfinite(e)) return false;
    return true;
}

TEST(SolveTridiagonal, SmallSystemsGiveTheirExactSolutions) {
    Tridiagonal one(1);
    one.Diag(0) = 4.0;
    std::vector<double> x{7.0, 7.0, 7.0};  // the caller's size does not matter
    SolveTridiagonal(one, {2.0}, x);
    EXPECT_EQ(x, std::vector<double>{0.5});

    Tridiagonal three(3);
    for (int i = 0; i < 3; ++i)
        three.Diag(i) = 2.0;
    for (int i = 1; i < 3; ++i)
        three.Sub(i) = 1.0;
    for (int i = 0; i < 2; ++i)
        three.Super(i) = 1.0;
    // With x all ones the rows give 2+1 = 3, 1+2+1 = 4 and 1+2 = 3; x comes in with one element
    // from the solve above.
    SolveTridiagonal(three, {3.0, 4.0, 3.0}, x);
    EXPECT_EQ(x, (std::vector<double>{1.0, 1.0, 1.0}));
}

TEST(SolveTridiagonal, LargeDominantSystemHasASmallResidual) {
    const int n = 2000;
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> off(-1.0, 1.0);
    Tridiagonal A(n);
    std::vector<double> r(n);
    for (int i = 0; i < n; ++i) {
        if (i > 0) A.Sub(i) = off(gen);
        if (i < n - 1) A.Super(i) = off(gen);
        // Diagonal entries fall in [1.5, 3.5), so they stay away from zero.
        A.Diag(i) = 2.5 + off(gen);
        r[i] = 10.0 * off(gen);
    }
    std::vector<double> x;
    SolveTridiagonal(A, r, x);
    ASSERT_EQ(x.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        double row = A.Diag(i) * x[i];
        if (i > 0) row += A.Sub(i) * x[i - 1];
        if (i < n - 1) row += A.Super(i) * x[i + 1];
        ASSERT_NEAR(row, r[i], 1e-12) << "row " << i;
    }
}

TEST(SolveTridiagonal, ZeroFirstPivotSpreadsNonFiniteValuesWithoutStopping) {
    Tridiagonal A(3);
    // Diag(0) stays unset and is the zero pivot, though the determinant is -2, so the system
    // itself is solvable.
    A.Diag(1) = A.Diag(2) = 2.0;
    A.Sub(1) = A.Sub(2) = A.Super(0) = A.Super(1) = 1.0;
    std::vector<double> x;
    SolveTridiagonal(A, {1.0, 2.0, 3.0}, x);
    ASSERT_EQ(x.size(), 3u);
    EXPECT_FALSE(AllFinite(x));
}

TEST(SolveTridiagonal, IndicesOutsideTheDiagonalsAreRefused) {
    Tridiagonal A(2);
    EXPECT_THROW(A.Sub(0), std::out_of_range);
    EXPECT_THROW(A.Super(1), std::out_of_range);
    EXPECT_THROW(A.Diag(2), std::out_of_range);
    std::vector<double> x;
    EXPECT_THROW(SolveTridiagonal(A, {1.0}, x), std::out_of_range);
}

}  // namespace
}  // namespace korvane
