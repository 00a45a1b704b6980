// The analysis of large results: the residuals and the integral of a spline of 32 767 pieces (one
// sweep finds the piece of every x), and the value with its derivatives of a 300-node formula.

#include <benchmark/benchmark.h>

#include <string>

#include "analysis/analysis.h"
#include "formula/number_text.h"

namespace korvane {
namespace {

// Builds pieces + 1 nodes 0.001 apart, with y cycling through 0, 0.5, up to 3. The cubic
// coefficients are fixed, not solved from the table.
RunResult Spline(int pieces) {
    RunResult result;
    result.method = "spline-moments-d2";
    result.shape = ResultShape::Pieces;
    for (int k = 0; k <= pieces; ++k) {
        result.x.push_back(k * 0.001);
        result.y.push_back((k % 7) * 0.5);
    }
    // Starts at 1 because piece k spans nodes k - 1 and k; k = 1 covers x from 0 to 0.001 with end
    // weights 0 and 0.5.
    for (int k = 1; k <= pieces; ++k) {
        const std::string a = FormatNumber(result.x[k - 1]);
        const std::string b = FormatNumber(result.x[k]);
        result.pieces.push_back({"0.5*(" + b + "-x)^3-0.25*(x-" + a + ")^3+" + FormatNumber(result.y[k - 1]) +
                                     "*(" + b + "-x)+" + FormatNumber(result.y[k]) + "*(x-" + a + ")",
                                 result.x[k - 1], result.x[k], 3});
    }
    return result;
}

// Each of the terms has nodes - 1 factors, so the text grows with the square of nodes: 300 give 89
// 700 factors. Needs at least one node, for front() and back().
RunResult Lagrange(int nodes) {
    RunResult result;
    result.method = "lagrange";
    std::string formula;
    for (int i = 0; i < nodes; ++i) {
        result.x.push_back(3.0 * i / nodes);
        result.y.push_back(0.5);
        // The std::string makes this a string concatenation; two bare literals cannot be added.
        formula += (i == 0 ? "" : "+") + std::string("1E-20");
        for (int j = 0; j < nodes; ++j) {
            if (j != i) formula += "*(x-" + FormatNumber(3.0 * j / nodes) + ")";
        }
    }
    result.pieces.push_back({formula, result.x.front(), result.x.back(), nodes - 1});
    return result;
}

void BM_SplineResiduals(benchmark::State& state) {
    // Built before the loop, so that formatting the pieces is not timed.
    const RunResult result = Spline(32767);
    for (auto _ : state)
        benchmark::DoNotOptimize(AnalyseResiduals(result));
}
BENCHMARK(BM_SplineResiduals)->Unit(benchmark::kMillisecond);

void BM_SplineIntegral(benchmark::State& state) {
    const RunResult result = Spline(32767);
    // The limits reach past both ends of the table, which runs from 0 to 32.767.
    for (auto _ : state)
        benchmark::DoNotOptimize(Integrate(result, -1, 40));
}
BENCHMARK(BM_SplineIntegral)->Unit(benchmark::kMillisecond);

void BM_LagrangePoint(benchmark::State& state) {
    const RunResult result = Lagrange(300);
    // The x lies between the nodes 1.23 and 1.24, so no factor is zero.
    for (auto _ : state)
        benchmark::DoNotOptimize(AnalysePoint(result, 1.2345));
}
BENCHMARK(BM_LagrangePoint)->Unit(benchmark::kMillisecond);

void BM_LagrangeIntegral(benchmark::State& state) {
    const RunResult result = Lagrange(300);
    // The upper limit 3 lies just past the last node, 2.99.
    for (auto _ : state)
        benchmark::DoNotOptimize(Integrate(result, 0, 3));
}
BENCHMARK(BM_LagrangeIntegral)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
