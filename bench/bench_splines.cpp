// Spline and least-squares runs on large tables: time, and the size of the result text that
// dominates their memory.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "formula/number_text.h"
#include "methods/methods.h"
#include "methods/scripted_context.h"

namespace korvane {
namespace {

std::string SineTable(int nodes) {
    std::string xs, ys;
    for (int i = 0; i < nodes; ++i) {
        const double x = i * 0.01;
        xs += FormatNumber(x) + " ";
        ys += FormatNumber(std::sin(x)) + " ";
    }
    return xs + "\r\n" + ys;
}

void SplineRun(benchmark::State& state, void (*run)(RunContext&)) {
    const std::string table = SineTable(static_cast<int>(state.range(0)));
    std::size_t resultSize = 0;
    for (auto _ : state) {
        ScriptedContext context(table, {"1", "1", "yes"});
        run(context);
        resultSize = context.ResultText().size();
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
BENCHMARK(BM_SplineSlopesD1)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplineMomentsD2)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_LeastSquares(benchmark::State& state) {
    const std::string table = SineTable(2000);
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
