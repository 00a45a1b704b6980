// The cost of one drawing: two passes of sampling through the plot model.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "plot/plot_model.h"

namespace {

// The request is built inside the timed loop, so filling it in, including the copy of the formula
// text, counts towards the measured time.
void BM_PlotFormulaParabola(benchmark::State& state) {
    for (auto _ : state) {
        korvane::PlotRequest request;
        // The Lagrange parabola through (1, 1), (2, 4) and (3, 9), which equals x^2: at x = 2 only
        // the middle term is left, 4*1*(-1)/(1*(-1)) = 4.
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
    // Piece i starts at the value i at x = i - 1 with slope 2: piece 1 is 2*(x-0)+1 and reaches 3
    // at x = 1, where piece 2 starts at 2, so neighbouring lines do not join.
    for (int i = 1; i <= 20; ++i)
        pieces.push_back("2*(x-" + std::to_string(i - 1) + ")+" + std::to_string(i));
    for (auto _ : state) {
        korvane::PlotRequest request;
        request.Mode = korvane::PlotMode::Pieces;
        // 21 nodes counted from 0 and 20 pieces counted from 1 pair piece i with the interval from
        // node i - 1 to node i.
        request.Nodes = korvane::BoundedArray<double>(0, nodes);
        request.Pieces = korvane::BoundedArray<std::string>(1, pieces);
        benchmark::DoNotOptimize(korvane::PlotPieces(request));
    }
}
BENCHMARK(BM_PlotPiecesTwentyLines);

}  // namespace
