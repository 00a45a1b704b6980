#pragma once
// The plot request a 1000-node method run files when the plot is asked for: nodes in [0, 3),
// y = sin x and, for Hermite, y' = cos x. A request with Mode None when the run did not get as far.

#include <cmath>
#include <string>

#include "formula/number_text.h"
#include "methods/run_context.h"
#include "methods/scripted_context.h"

namespace korvane_bench {

inline korvane::PlotRequest FiledPlotOf1000Nodes(void (*method)(korvane::RunContext&), bool derivatives) {
    std::string x, y, dy;
    for (int i = 0; i < 1000; ++i) {
        const double v = 3.0 * i / 1000;
        x += korvane::FormatNumber(v) + " ";
        y += korvane::FormatNumber(std::sin(v)) + " ";
        dy += korvane::FormatNumber(std::cos(v)) + " ";
    }
    korvane::ScriptedContext run(x + "\r\n" + y + (derivatives ? "\r\n" + dy : ""),
                                 {korvane::ScriptedAnswer::Cancel(), korvane::ScriptedAnswer::Typed("yes")});
    method(run);
    return run.FiledPlot().value_or(korvane::PlotRequest{});
}

}  // namespace korvane_bench
