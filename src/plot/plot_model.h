#pragma once
// The plot model: turns the program's plot request into a drawing (plain data) the way the plot
// window draws it: a range pass for the extent of y, the scale rule, the axes, the points in drawing
// order and the labels, or where the drawing stopped and why.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "methods/plot_request.h"

namespace korvane {

inline constexpr std::string_view kMaxLabelPrefix = " max(Y)=";
inline constexpr std::string_view kMinLabelPrefix = " min(Y)=";
inline constexpr std::string_view kYAxisLabel = "Y";
inline constexpr std::string_view kXAxisLabel = "X";

struct PlotPoint {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const PlotPoint&) const = default;
};

struct PlotLine {
    PlotPoint from;
    PlotPoint to;
    bool operator==(const PlotLine&) const = default;
};

// A printed text; (x, y) is where its top-left corner goes.
struct PlotLabel {
    std::string text;
    double x = 0.0;
    double y = 0.0;
    bool operator==(const PlotLabel&) const = default;
};

// The user scale: (left, top) is the top-left corner, (right, bottom) the bottom-right; y grows upwards.
struct PlotScale {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    bool operator==(const PlotScale&) const = default;
};

// Why a drawing ended.
enum class PlotStop {
    Complete,
    FaultyFormula,   // the evaluator could not read a formula at some sample
    EmptyInterval,   // the plotted interval has no width, so a walk would never end
    ZeroHeight,      // every sample of the range pass was 0: the scale has no height
    Overflow,        // a bound, the scale or a point cannot be placed on the surface
    IndexOutside,    // the request's Nodes or Pieces lack an index the drawing needs
    TooManySamples,  // a walk would take far more samples than a drawing has
};

// The message shown for a drawing that stopped early; empty for a complete one.
std::string_view PlotStopMessage(PlotStop stop);

// What one drawing put on the cleared surface, in drawing order: the axes first, then the points,
// then the labels. A drawing that stopped keeps what it had drawn up to that point.
struct Drawing {
    std::optional<PlotScale> scale;  // set once the range pass is done and the scale could be set
    std::vector<PlotLine> axes;      // the y axis, then the x axis
    std::vector<PlotPoint> points;
    std::vector<PlotLabel> labels;
    PlotStop stop = PlotStop::Complete;
    std::string message;  // PlotStopMessage(stop)

    int rangeSamples = 0;  // samples the range pass took
    double maxY = 0.0;     // extent of the range pass, 0 always included
    double minY = 0.0;

    bool Complete() const { return stop == PlotStop::Complete; }
};

// PlotMode::Formula: Formula over XStart..XEnd. Resets Mode to PlotMode::None after a complete drawing.
Drawing PlotFormula(PlotRequest& request);

// PlotMode::Pieces: piece k over Nodes(k-1)..Nodes(k). Normalises every piece in place; resets Mode
// when complete.
Drawing PlotPieces(PlotRequest& request);

// PlotMode::ParabolicPieces: piece k over Nodes(k-1)..Nodes(k+1). Normalises every piece in place;
// resets Mode when complete.
Drawing PlotParabolicPieces(PlotRequest& request);

// The drawing for the request's Mode; nothing (the surface is left alone) for PlotMode::None or a value
// that is no mode.
std::optional<Drawing> DrawPlotRequest(PlotRequest& request);

// The scale rule for the extent of y and the ends of the plotted interval.
PlotScale ScaleFor(double maxY, double minY, double xStart, double xEnd);

}  // namespace korvane
