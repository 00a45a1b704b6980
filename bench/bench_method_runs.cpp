// Whole method runs where the skip rule's statements and the plot's sampling carry the time: a spline
// through 8000 nodes, run and then drawn (8000 piece formulas), and a 300-node Lagrange run. Each
// fails when its run did not produce what it is meant to measure.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "formula/number_text.h"
#include "methods/methods.h"
#include "methods/scripted_context.h"
#include "plot/plot_model.h"

namespace korvane {
namespace {

// Short entries: x = i, y = 7i mod 10; otherwise x = first + i * step, y = sin x in 15 digits.
std::string Table(int nodes, bool shortEntries, double first = 1.0, double step = 1 / 7.0) {
    std::string xs, ys;
    for (int i = 0; i < nodes; ++i) {
        const double v = first + i * step;
        xs += (shortEntries ? std::to_string(i) : FormatNumber(v)) + " ";
        ys += (shortEntries ? std::to_string(i * 7 % 10) : FormatNumber(std::sin(v))) + " ";
    }
    return xs + "\r\n" + ys;
}

void BM_SplineRun8000(benchmark::State& state) {
    const std::string table = Table(8000, true);
    for (auto _ : state) {
        ScriptedContext run(table, {"1", "1", "no"});
        RunSplineSlopesD1(run);
        if (run.Refused() || run.ResultText().find("]  时") == std::string::npos) {
            state.SkipWithError("the spline run wrote no pieces");
            return;
        }
        benchmark::DoNotOptimize(run.ResultText().size());
    }
}
BENCHMARK(BM_SplineRun8000)->Unit(benchmark::kMillisecond);

// The drawing of the filed request alone: normalising and compiling 8000 pieces, two sample passes.
void BM_SplinePlot8000(benchmark::State& state) {
    ScriptedContext run(Table(8000, true), {"1", "1", "yes"});
    RunSplineSlopesD1(run);
    if (!run.FiledPlot()) {
        state.SkipWithError("the spline run did not reach the plot");
        return;
    }
    for (auto _ : state) {
        PlotRequest request = *run.FiledPlot();
        const std::optional<Drawing> drawing = DrawPlotRequest(request);
        if (!drawing || !drawing->Complete()) {
            state.SkipWithError("the spline's drawing did not complete");
            return;
        }
        benchmark::DoNotOptimize(drawing->points.size());
    }
}
BENCHMARK(BM_SplinePlot8000)->Unit(benchmark::kMillisecond);

void BM_LagrangeRun300(benchmark::State& state) {
    // Nodes in [0, 3): farther apart, the products of the node differences leave the double range.
    const std::string table = Table(300, false, 0.0, 0.01);
    for (auto _ : state) {
        ScriptedContext run(table, {ScriptedAnswer::Cancel(), ScriptedAnswer::Typed("no")});
        RunLagrange(run);
        if (run.Refused() || run.ResultText().find(" L(x)=") == std::string::npos) {
            state.SkipWithError("the Lagrange run wrote no formula");
            return;
        }
        benchmark::DoNotOptimize(run.ResultText().size());
    }
}
BENCHMARK(BM_LagrangeRun300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
