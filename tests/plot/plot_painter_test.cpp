/*
 * Paints hand-made drawings, and one from the plot model, onto a small image and reads the pixels
 * back. The surface is chosen so that one unit of the scale is one pixel, which lets expected
 * positions be worked out by hand. PaintDrawing clears the surface to white and then puts down
 * axes, points and labels through the drawing's scale; without a scale it only clears. Tests that
 * look for stray ink remove the axes first, because those would count as ink too.
 */
#include "plot/plot_painter.h"

#include <gtest/gtest.h>

#include <QImage>

#include "support/qt_application.h"

namespace korvane {
namespace {

// A 130 x 130 surface over the scale -10..120 in both directions: one pixel per unit, y up, so the
// point (x, y) lies in pixel (floor(x + 10), floor(120 - y)).
constexpr PlotScale kScale{-10, 120, 120, -10};

// Green counts as ink, so a painter that failed to clear the surface would be noticed. The
// application object is requested first because Qt needs one before it can draw text.
QImage Surface() {
    test::Application();
    QImage image(130, 130, QImage::Format_RGB32);
    image.fill(Qt::green);
    return image;
}

// Axes as the model sets them: the y axis from top to bottom at x = 0 and the x axis from left to
// right at y = 0.
Drawing WithScale() {
    Drawing drawing;
    drawing.scale = kScale;
    drawing.axes = {{{0, kScale.top}, {0, kScale.bottom}}, {{kScale.left, 0}, {kScale.right, 0}}};
    return drawing;
}

bool Inked(QRgb pixel) {
    return pixel != QColor(Qt::white).rgb();
}

// QRect's right() and bottom() are the last column and row inside it, hence <=. QRect(9, 30, 2, 1)
// covers columns 9 and 10.
int InkedIn(const QImage& image, QRect area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += Inked(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

TEST(PlotPainter, PointsLandInTheirPixelsInThePlotColour) {
    struct Case {
        std::uint32_t plotColour;
        QColor expected;
    };
    // The plot colour holds red in its lowest byte and blue in its third: 0x123456 is red 0x56,
    // green 0x34, blue 0x12.
    const Case cases[] = {
        {0x000000u, QColor(0, 0, 0)},   {0x0000FFu, QColor(255, 0, 0)},        {0x00FF00u, QColor(0, 255, 0)},
        {0xFF0000u, QColor(0, 0, 255)}, {0x123456u, QColor(0x56, 0x34, 0x12)},
    };
    for (const Case& c : cases) {
        QImage image = Surface();
        Drawing drawing = WithScale();
        // Half units put the points in the middle of a pixel, away from rounding at the edges:
        // (50.5, 50.5) goes to floor(60.5) = 60 and floor(69.5) = 69. The next two hit opposite
        // corners, and (30.5, -5.5) lies below the x axis at (40, 125). The white neighbours show
        // that a point is a single pixel.
        drawing.points = {{50.5, 50.5}, {-9.5, 119.5}, {119.5, -9.5}, {30.5, -5.5}};
        PaintDrawing(image, drawing, c.plotColour);
        EXPECT_EQ(QColor(image.pixel(60, 69)), c.expected) << std::hex << c.plotColour;
        EXPECT_EQ(QColor(image.pixel(0, 0)), c.expected);
        EXPECT_EQ(QColor(image.pixel(129, 129)), c.expected);
        EXPECT_EQ(QColor(image.pixel(40, 125)), c.expected);
        EXPECT_EQ(QColor(image.pixel(61, 69)), QColor(Qt::white));
        EXPECT_EQ(QColor(image.pixel(60, 68)), QColor(Qt::white));
    }
}

// The mapping to pixels depends only on where a point lies within the scale, however large or
// small the numbers of the scale are.
TEST(PlotPainter, ScalesOfAnyMagnitudeMapPointsAxesAndLabelsAlike) {
    // At 1e306 the scale is 1.3e308 wide, close to the largest double, so multiplying a distance
    // by the 130 pixels before dividing by the width would overflow. At 1e-300 the product of two
    // distances would vanish.
    for (const double factor : {1e-300, 1e-5, 1e5, 1e300, 1e306}) {
        QImage image = Surface();
        Drawing drawing;
        drawing.scale = PlotScale{kScale.left * factor, kScale.top * factor, kScale.right * factor,
                                  kScale.bottom * factor};
        drawing.axes = {{{0, drawing.scale->top}, {0, drawing.scale->bottom}},
                        {{drawing.scale->left, 0}, {drawing.scale->right, 0}}};
        drawing.points = {{50.5 * factor, 50.5 * factor}, {119.5 * factor, -9.5 * factor}};
        drawing.labels = {{"X", 60 * factor, 60 * factor}};
        PaintDrawing(image, drawing, 0x0000FFu);
        EXPECT_EQ(QColor(image.pixel(60, 69)), QColor(255, 0, 0)) << factor;
        EXPECT_EQ(QColor(image.pixel(129, 129)), QColor(255, 0, 0)) << factor;
        // The axes lie on a pixel edge, so rounding may put them one pixel either side.
        EXPECT_EQ(InkedIn(image, QRect(9, 30, 2, 1)), 1) << factor;
        EXPECT_EQ(InkedIn(image, QRect(100, 119, 1, 2)), 1) << factor;
        EXPECT_GT(InkedIn(image, QRect(70, 60, 30, 30)), 0) << factor;
    }
}

TEST(PlotPainter, AxesAreBlackLinesThroughTheOriginOnAWhiteSurface) {
    QImage image = Surface();
    PaintDrawing(image, WithScale(), 0x0000FFu);
    // Zero maps to column 0 + 10 = 10 and row 120 - 0 = 120. The white pixels on either side
    // checked below show lines one pixel wide.
    for (int i = 0; i < 130; ++i) {
        EXPECT_EQ(QColor(image.pixel(10, i)), QColor(Qt::black)) << i;
        EXPECT_EQ(QColor(image.pixel(i, 120)), QColor(Qt::black)) << i;
    }
    EXPECT_EQ(QColor(image.pixel(9, 50)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(11, 50)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(70, 119)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(100, 20)), QColor(Qt::white));
}

TEST(PlotPainter, PointsOffTheSurfaceAreLeftOut) {
    QImage image = Surface();
    Drawing drawing = WithScale();
    drawing.axes.clear();
    // -11 would fall in column -1 and 121 in column 131. For 1e300 the pixel number does not fit
    // an int, and converting it would be undefined, so the range has to be tested on the double.
    drawing.points = {{-11, 50}, {121, 50}, {50, 1e300}, {50, -1e300}};
    PaintDrawing(image, drawing, 0x0000FFu);
    EXPECT_EQ(InkedIn(image, image.rect()), 0);
}

TEST(PlotPainter, ALabelHangsDownRightFromItsAnchor) {
    QImage image = Surface();
    Drawing drawing = WithScale();
    drawing.axes.clear();
    // The anchor (60, 60) lies at pixel (70, 60). Of the four squares around it only the one to
    // the right and below may hold ink.
    drawing.labels = {{"X", 60, 60}};
    PaintDrawing(image, drawing, 0);
    EXPECT_GT(InkedIn(image, QRect(70, 60, 30, 30)), 0);
    EXPECT_EQ(InkedIn(image, QRect(40, 30, 30, 30)), 0);
    EXPECT_EQ(InkedIn(image, QRect(40, 60, 30, 30)), 0);
    EXPECT_EQ(InkedIn(image, QRect(70, 30, 30, 30)), 0);
}

TEST(PlotPainter, ADrawingWithoutScaleLeavesTheSurfaceCleared) {
    QImage image = Surface();
    Drawing drawing;
    // The point shows that nothing is placed without a scale, while the green must still give way
    // to white.
    drawing.points = {{1, 1}};
    PaintDrawing(image, drawing, 0);
    EXPECT_EQ(InkedIn(image, image.rect()), 0);
}

TEST(PlotPainter, AModelDrawingOfTheIdentityFallsOnTheDiagonal) {
    QImage image = Surface();
    PlotRequest request;
    request.Formula = "x";
    request.XStart = 0;
    request.XEnd = 100;
    request.Mode = PlotMode::Formula;
    const Drawing drawing = PlotFormula(request);
    // The pixel arithmetic below holds only for this scale, so a different one ends the test.
    ASSERT_EQ(drawing.scale, kScale);
    PaintDrawing(image, drawing, 0x0000FFu);
    // Red separates the curve from the black axes.
    const QRgb red = QColor(255, 0, 0).rgb();
    int redPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != red) continue;
            ++redPixels;
            // Turns the pixel back into units. On y = x both are equal, except that rounding at a
            // pixel edge may move one of them by 1.
            const int ux = x - 10;
            const int uy = 120 - y;
            EXPECT_LE(std::abs(ux - uy), 1) << x << "," << y;
        }
    }
    // The curve spans 100 units and so about 100 pixels; the bound leaves room for a few that are
    // covered or shared.
    EXPECT_GE(redPixels, 90);
}

}  // namespace
}  // namespace korvane
