// The SVG plugin's entry point: the plot window's SVG writer, loaded on first use.

#include <type_traits>

#include "plot/plot_svg.h"
#include "plot/plot_svg_entry.h"

extern "C" __attribute__((visibility("default"))) bool korvane_write_drawing_svg(
    QIODevice& device, QSize size, const korvane::Drawing& drawing, std::uint32_t plotColour,
    const QString& title) {
    return korvane::WriteDrawingSvg(device, size, drawing, plotColour, title);
}

static_assert(std::is_same_v<decltype(&korvane_write_drawing_svg), korvane::WriteDrawingSvgFunction>);
