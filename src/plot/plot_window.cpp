#include "plot/plot_window.h"

namespace korvane {

std::uint32_t& PlotColour() {
    static std::uint32_t colour = 0;
    return colour;
}

void ShowPlotWindow(PlotRequest&) {}

QWidget* CurrentPlotWindow() { return nullptr; }

}  // namespace korvane
