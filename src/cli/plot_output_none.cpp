/*
 * Reports picture output as unavailable, leaving the request undrawn and unchanged.
 */
#include "cli/plot_output.h"

namespace korvane::cli {

PlotOutput RenderPlot(PlotRequest&, const std::string&) {
    return {false, "this build has no plot output (built without Qt)", "null"};
}

}  // namespace korvane::cli
