/*
 * Plays a drawing through the shared painter into an SVG generator that writes to the caller's
 * device.
 */
#include "plot/plot_svg.h"

#include <QPainter>
#include <QSvgGenerator>

#include "plot/plot_painter.h"

namespace korvane {

bool WriteDrawingSvg(QIODevice& device, QSize size, const Drawing& drawing, std::uint32_t plotColour,
                     const QString& title) {
    QSvgGenerator svg;
    svg.setOutputDevice(&device);
    svg.setSize(size);
    // Equal to the size, so one painter unit is one pixel.
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(title);
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    PaintDrawing(painter, size, drawing, plotColour);
    return painter.end();
}

}  // namespace korvane
