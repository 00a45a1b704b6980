#include "plot/plot_painter.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

// Position on the surface in pixels (fractional), or nothing when it cannot be formed. The share of
// the scale is taken first, so a scale near the largest doubles does not overflow on the way.
std::optional<QPointF> Position(const PlotScale& scale, QSize size, double x, double y) {
    const double px = (x - scale.left) / (scale.right - scale.left) * size.width();
    const double py = (y - scale.top) / (scale.bottom - scale.top) * size.height();
    if (!std::isfinite(px) || !std::isfinite(py)) return std::nullopt;
    return QPointF(px, py);
}

// A pixel index held within the surface, for the ends of lines that reach its edges.
int Clamp(double pixel, int extent) {
    return static_cast<int>(std::clamp(std::floor(pixel), 0.0, static_cast<double>(std::max(extent - 1, 0))));
}

}  // namespace

QColor ColourFromPlotColour(std::uint32_t plotColour) {
    return QColor(static_cast<int>(plotColour & 0xFFu), static_cast<int>((plotColour >> 8) & 0xFFu),
                  static_cast<int>((plotColour >> 16) & 0xFFu));
}

std::optional<QPoint> PixelFor(const PlotScale& scale, QSize size, double x, double y) {
    const std::optional<QPointF> p = Position(scale, size, x, y);
    if (!p) return std::nullopt;
    const double px = std::floor(p->x());
    const double py = std::floor(p->y());
    if (px < 0 || py < 0 || px >= size.width() || py >= size.height()) return std::nullopt;
    return QPoint(static_cast<int>(px), static_cast<int>(py));
}

void PaintDrawing(QPainter& painter, QSize size, const Drawing& drawing, std::uint32_t plotColour) {
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    if (!drawing.scale || size.isEmpty()) {
        painter.restore();
        return;
    }
    const PlotScale& scale = *drawing.scale;

    // On an image a one-pixel line covers the pixels it names; a vector picture draws it through their
    // centres, so that rasterised it covers the same pixels and an axis on the last row stays inside.
    const bool raster = dynamic_cast<QImage*>(painter.device()) != nullptr;
    painter.setPen(raster ? QPen(Qt::black, 0) : QPen(Qt::black, 1.0, Qt::SolidLine, Qt::SquareCap));
    for (const PlotLine& line : drawing.axes) {
        const std::optional<QPointF> from = Position(scale, size, line.from.x, line.from.y);
        const std::optional<QPointF> to = Position(scale, size, line.to.x, line.to.y);
        if (!from || !to) continue;
        const QPoint a(Clamp(from->x(), size.width()), Clamp(from->y(), size.height()));
        const QPoint b(Clamp(to->x(), size.width()), Clamp(to->y(), size.height()));
        if (raster) {
            painter.drawLine(a, b);
        } else {
            painter.drawLine(QPointF(a) + QPointF(0.5, 0.5), QPointF(b) + QPointF(0.5, 0.5));
        }
    }

    // Each point fills its one pixel: on an image that sets the pixel, in a vector picture it is a
    // square of one unit that stays sharp when scaled.
    const QColor pointColour = ColourFromPlotColour(plotColour);
    for (const PlotPoint& point : drawing.points) {
        if (const std::optional<QPoint> pixel = PixelFor(scale, size, point.x, point.y)) {
            painter.fillRect(QRect(*pixel, QSize(1, 1)), pointColour);
        }
    }

    painter.setPen(Qt::black);
    const double reach = 4.0 * std::max(size.width(), size.height());
    for (const PlotLabel& label : drawing.labels) {
        const std::optional<QPointF> at = Position(scale, size, label.x, label.y);
        if (!at) continue;
        const QPointF corner(std::clamp(std::floor(at->x()), -reach, reach),
                             std::clamp(std::floor(at->y()), -reach, reach));
        painter.drawText(QRectF(corner, QSizeF(reach, reach)),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, QString::fromStdString(label.text));
    }
    painter.restore();
}

void PaintDrawing(QImage& image, const Drawing& drawing, std::uint32_t plotColour) {
    if (image.isNull()) return;
    QPainter painter(&image);
    PaintDrawing(painter, image.size(), drawing, plotColour);
}

}  // namespace korvane
