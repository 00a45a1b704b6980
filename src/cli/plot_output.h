#pragma once
// Renders a filed plot request exactly as the plot window would draw it.

#include <optional>
#include <string>

#include "methods/plot_request.h"
#include "plot/plot_model.h"

namespace korvane::cli {

struct PlotOutput {
    bool written = false;            // the picture was written
    std::string error;               // why not, when it was not
    std::optional<Drawing> drawing;  // what the plot window drew; nothing on a cleared surface (mode 0)

    bool Stopped() const { return drawing && !drawing->Complete(); }
    std::string drawingJson;  // the drawing object of --json: labels, message, points, scale
};

// Draws the request and writes the picture to path, as SVG when the name ends in ".svg" (any case)
// and as PNG otherwise; the file is replaced whole or left as it was. A drawing that stops early
// writes nothing (the plot window shows why instead of a picture). The request's Mode and Pieces
// change as the plot window changes them.
PlotOutput RenderPlot(PlotRequest& request, const std::string& path);

// The plugin file that paints pictures, beside the executable as built and as installed.
std::string RendererPath();

}  // namespace korvane::cli
