// The cost of one drawing: two passes of sampling through the plot model.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "filed_plot.h"
#include "methods/methods.h"
#include "plot/plot_model.h"

namespace {

void BM_PlotFormulaParabola(benchmark::State& state) {
    for (auto _ : state) {
        korvane::PlotRequest request;
        // The Lagrange form through (1,1), (2,4) and (3,9), which is x squared: at x = 2 the outer
        // terms vanish and the middle one gives 4.
        request.Formula =
            "1*(x-2)*(x-3)/((1-2)*(1-3))+4*(x-1)*(x-3)/((2-1)*(2-3))+9*(x-1)*(x-2)/((3-1)*(3-2))";
        request.XStart = 1;
        request.XEnd = 3;
        request.Mode = korvane::PlotMode::Formula;
        benchmark::DoNotOptimize(korvane::PlotFormula(request));
    }
}
BENCHMARK(BM_PlotFormulaParabola);

void BM_PlotPiecesTwentyLines(benchmark::State& state) {
    std::vector<double> nodes;
    std::vector<std::string> pieces;
    for (int i = 0; i <= 20; ++i)
        nodes.push_back(i);
    // Piece i is written from its left node i-1: for i = 3 the text is 2*(x-2)+3, which runs from
    // 3 at x = 2 to 5 at x = 3, where the next piece starts at 4, so neighbours do not join.
    for (int i = 1; i <= 20; ++i)
        pieces.push_back("2*(x-" + std::to_string(i - 1) + ")+" + std::to_string(i));
    for (auto _ : state) {
        korvane::PlotRequest request;
        request.Mode = korvane::PlotMode::Pieces;
        // Nodes count from 0 and pieces from 1, so piece i lies between nodes i-1 and i; 21 nodes
        // bound 20 pieces.
        request.Nodes = korvane::BoundedArray<double>(0, nodes);
        request.Pieces = korvane::BoundedArray<std::string>(1, pieces);
        benchmark::DoNotOptimize(korvane::PlotPieces(request));
    }
}
BENCHMARK(BM_PlotPiecesTwentyLines);

// A drawing of a 1000-node result normalises and compiles the formula (about 1e6 operations for
// Lagrange), then samples it.
void PlotResult(benchmark::State& state, void (*method)(korvane::RunContext&), bool derivatives) {
    const korvane::PlotRequest filed = korvane_bench::FiledPlotOf1000Nodes(method, derivatives);
    // A run that filed nothing yields a request with Mode None; stopping here keeps an empty or
    // short formula from being timed as a large one.
    if (filed.Mode != korvane::PlotMode::Formula || filed.Formula.size() < 100000) {
        state.SkipWithError("the run filed no 1000-node formula");
        return;
    }
    int samples = 0;
    for (auto _ : state) {
        // Each pass draws from its own copy of the filed request, so the time includes copying the
        // formula text.
        korvane::PlotRequest request = filed;
        const korvane::Drawing drawing = korvane::PlotFormula(request);
        samples = drawing.rangeSamples;
        benchmark::DoNotOptimize(drawing.points.data());
    }
    if (samples == 0) state.SkipWithError("the drawing sampled nothing");
    state.counters["range_samples"] = samples;
}
BENCHMARK_CAPTURE(PlotResult, Lagrange1000, korvane::RunLagrange, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlotResult, Hermite1000, korvane::RunHermite, true)->Unit(benchmark::kMillisecond);

}  // namespace
