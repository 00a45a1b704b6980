#pragma once
// Small helpers for the spline and least-squares tests: echo texts, piece evaluation and the local
// cubic of a piece.

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "formula/evaluator.h"
#include "formula/number_text.h"
#include "methods/expected_texts.h"

namespace korvane::test {

inline constexpr const char* kCrLf = "\r\n";

// The echoed table: each number right-aligned in 24 characters, then the closing line.
inline std::string Echo(const std::vector<double>& x, const std::vector<double>& y) {
    std::string text;
    for (const auto* row : {&x, &y}) {
        for (double v : *row) {
            const std::string n = FormatNumber(v);
            text += std::string(24 - n.size(), ' ') + n;
        }
        text += kCrLf;
    }
    return text + std::string(expected::kTableEchoEnd) + kCrLf;
}

// The two table lines of the input area.
inline std::string TableInput(const std::vector<double>& x, const std::vector<double>& y) {
    std::string text;
    for (const auto* row : {&x, &y}) {
        for (double v : *row)
            text += FormatNumber(v) + " ";
        text += kCrLf;
    }
    return text;
}

// A result formula evaluated as the plot window reads it.
inline double Evaluate(std::string formula, double x) {
    NormaliseFormula(formula);
    return EvaluateFormula(formula, x).value;
}

// The cubic a piece is over [a, b], found from four of its values: value, slope and curvature.
struct Cubic {
    double a = 0, h = 1;
    std::array<double, 4> c{};  // in s = (x - a) / h

    double Value(double x) const {
        const double s = (x - a) / h;
        return c[0] + s * (c[1] + s * (c[2] + s * c[3]));
    }
    double Slope(double x) const {
        const double s = (x - a) / h;
        return (c[1] + s * (2 * c[2] + s * 3 * c[3])) / h;
    }
    double Curvature(double x) const {
        const double s = (x - a) / h;
        return (2 * c[2] + 6 * c[3] * s) / (h * h);
    }
};

inline Cubic CubicOfPiece(const std::string& piece, double a, double b) {
    Cubic cubic;
    cubic.a = a;
    cubic.h = b - a;
    // Vandermonde system in s = 0, 1/3, 2/3, 1, solved by Gaussian elimination.
    std::array<std::array<double, 5>, 4> m{};
    for (int i = 0; i < 4; ++i) {
        const double s = i / 3.0;
        for (int k = 0; k < 4; ++k)
            m[i][k] = std::pow(s, k);
        m[i][4] = Evaluate(piece, a + s * cubic.h);
    }
    for (int col = 0; col < 4; ++col)
        for (int row = col + 1; row < 4; ++row) {
            const double f = m[row][col] / m[col][col];
            for (int k = col; k < 5; ++k)
                m[row][k] -= f * m[col][k];
        }
    for (int row = 3; row >= 0; --row) {
        double v = m[row][4];
        for (int k = row + 1; k < 4; ++k)
            v -= m[row][k] * cubic.c[k];
        cubic.c[row] = v / m[row][row];
    }
    return cubic;
}

}  // namespace korvane::test
