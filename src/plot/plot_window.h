#pragma once
// The plot window FrmFunPicture and the program-wide plot colour.

#include <cstdint>

#include "methods/plot_request.h"

class QWidget;

namespace korvane {

// The colour of plotted points, 0x00BBGGRR (red in the low byte); 0 (black) at start.
// Written by the display settings, read when a drawing starts.
std::uint32_t& PlotColour();

// Closes an open plot window (its drawing is discarded) and shows a new one, modeless and centred,
// which draws `request`. The request must outlive the window (it is the program's single record).
void ShowPlotWindow(PlotRequest& request);

// The open plot window, or nullptr.
QWidget* CurrentPlotWindow();

// The program is closing: the open plot window no longer starts a drawing when it is activated, so
// no message of a stopped drawing can come up over the exit screen.
void EndPlotDrawings();

}  // namespace korvane
