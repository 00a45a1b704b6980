// Spline and least-squares runs on large tables: time, and the size of the result text that
// dominates their memory. The tables use short entries so that the largest still fits the table
// reader's 32 767 characters.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "methods/methods.h"
#include "methods/scripted_context.h"
#include "methods/tridiagonal.h"

namespace korvane {
namespace {

// Nodes 0, 1, 2, ... with one-digit values.
std::string ShortTable(int nodes) {
    std::string xs, ys;
    for (int i = 0; i < nodes; ++i) {
        xs += std::to_string(i) + " ";
        ys += std::to_string(i * 7 % 10) + " ";
    }
    return xs + "\r\n" + ys;
}

void SplineRun(benchmark::State& state, void (*run)(RunContext&)) {
    const std::string table = ShortTable(static_cast<int>(state.range(0)));
    std::size_t resultSize = 0;
    for (auto _ : state) {
        ScriptedContext context(table, {"1", "1", "yes"});
        run(context);
        resultSize = context.ResultText().size();
        if (!context.FiledPlot()) state.SkipWithError("the spline run did not reach the plot");
        benchmark::DoNotOptimize(resultSize);
    }
    state.counters["result_bytes"] = static_cast<double>(resultSize);
}

void BM_SplineSlopesD1(benchmark::State& state) {
    SplineRun(state, RunSplineSlopesD1);
}
void BM_SplineMomentsD2(benchmark::State& state) {
    SplineRun(state, RunSplineMomentsD2);
}
BENCHMARK(BM_SplineSlopesD1)->Arg(1000)->Arg(4700)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplineMomentsD2)->Arg(4700)->Unit(benchmark::kMillisecond);

// The solver alone at the largest system a table can ask for.
void BM_SolveTridiagonal(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Tridiagonal A(n);
    std::vector<double> r(static_cast<std::size_t>(n), 1.0), x;
    for (int i = 0; i < n; ++i) {
        A.Diag(i) = 4;
        if (i > 0) A.Sub(i) = 1;
        if (i < n - 1) A.Super(i) = 1;
    }
    for (auto _ : state) {
        SolveTridiagonal(A, r, x);
        benchmark::DoNotOptimize(x.data());
    }
}
BENCHMARK(BM_SolveTridiagonal)->Arg(8000)->Arg(32767);

void BM_LeastSquares(benchmark::State& state) {
    const std::string table = ShortTable(2000);
    const std::string degree = std::to_string(state.range(0));
    std::size_t resultSize = 0;
    for (auto _ : state) {
        ScriptedContext context(table, {degree, "no"});
        RunLeastSquares(context);
        resultSize = context.ResultText().size();
        benchmark::DoNotOptimize(resultSize);
    }
    state.counters["result_bytes"] = static_cast<double>(resultSize);
}
BENCHMARK(BM_LeastSquares)->Arg(3)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
