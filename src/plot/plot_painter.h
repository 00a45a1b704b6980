#pragma once
// Draws a plot drawing onto the plot surface with the drawing's user scale, for the plot window and for
// the pictures korvane-cli writes.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <cstdint>
#include <optional>

#include "plot/plot_model.h"

namespace korvane {

// The plot window's measures, in twips: its surface, and so every picture of a drawing, has that size.
inline constexpr double kPlotWindowWidthTwips = 10560;
inline constexpr double kPlotWindowHeightTwips = 7875;

// The colour of a 0x00BBGGRR value (red in the low byte).
QColor ColourFromPlotColour(std::uint32_t plotColour);

// The pixel of a size-sized surface that holds the point (x, y) of the user scale; nothing when the
// point lies off the surface.
std::optional<QPoint> PixelFor(const PlotScale& scale, QSize size, double x, double y);

// Clears the image to white and draws the drawing on it: the axes, the points as single pixels in
// plotColour, then the labels with their top-left corners at their anchors. Axes and labels are
// black; the labels use the default font.
void PaintDrawing(QImage& image, const Drawing& drawing, std::uint32_t plotColour);

// The same drawing on any paint device of the given size (an image, a vector picture).
void PaintDrawing(QPainter& painter, QSize size, const Drawing& drawing, std::uint32_t plotColour);

}  // namespace korvane
