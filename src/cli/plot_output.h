#pragma once
// Renders a filed plot request exactly as the plot window would draw it.

#include <string>

#include "methods/plot_request.h"

namespace korvane::cli {

struct PlotOutput {
    bool written = false;      // the PNG was written
    std::string error;         // why not, when it was not
    std::string drawingJson;   // the drawing as a JSON object: scale, points, labels, message
};

// Draws the request (with the default plot colour) and writes it to pngPath. The request's Mode
// and Pieces change as the plot window changes them.
PlotOutput RenderPlot(PlotRequest& request, const std::string& pngPath);

}  // namespace korvane::cli
