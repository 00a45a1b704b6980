#pragma once
// The entry point of the SVG plugin (korvane-plot-svg), which the plot window loads when a picture is
// first wanted as SVG, so that its start-up does without Qt SVG.

#include <QIODevice>
#include <QSize>
#include <QString>
#include <cstdint>

#include "plot/plot_model.h"

namespace korvane {

// WriteDrawingSvg (plot/plot_svg.h) as the plugin exports it.
using WriteDrawingSvgFunction = bool (*)(QIODevice& device, QSize size, const Drawing& drawing,
                                         std::uint32_t plotColour, const QString& title);
inline constexpr const char* kWriteDrawingSvgSymbol = "korvane_write_drawing_svg";

}  // namespace korvane
