#pragma once
// Results as the methods keep them, built by hand for the analysis tests of the core and the window.

#include "methods/run_result.h"

namespace korvane::test {

// Lagrange through (1,1) (2,4) (3,9): the parabola x^2.
inline RunResult SquareResult() {
    RunResult result;
    result.method = "lagrange";
    result.x = {1, 2, 3};
    result.y = {1, 4, 9};
    result.pieces = {{"0.5*(x-2)*(x-3)-4*(x-1)*(x-3)+4.5*(x-1)*(x-2)", 1, 3, 2}};
    return result;
}

// The least-squares line through (0,1) (1,3) (2,4) (3,7): y = 0.9 + 1.9x, SSE 0.7 of SST 18.75.
inline RunResult LineResult() {
    RunResult result;
    result.method = "least-squares";
    result.x = {0, 1, 2, 3};
    result.y = {1, 3, 4, 7};
    result.pieces = {{" 0.9+1.9*x^1", 0, 3, 1}};
    result.fit = LeastSquaresFit{result.x, result.y, 1, {0.9, 1.9}};
    return result;
}

}  // namespace korvane::test
