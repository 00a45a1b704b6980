#pragma once
// The drawing as an SVG picture (Qt SVG): for korvane-cli's picture plugin, and for the plot window
// through the SVG plugin (plot_svg_plugin.h), so that the window's start-up does without Qt SVG.

#include <QIODevice>
#include <QSize>
#include <QString>
#include <cstdint>

#include "plot/plot_model.h"

namespace korvane {

// Writes the drawing as an SVG picture of the given size in pixels, drawn by the same painter as the
// window's image; false when it could not be written.
bool WriteDrawingSvg(QIODevice& device, QSize size, const Drawing& drawing, std::uint32_t plotColour,
                     const QString& title);

}  // namespace korvane
