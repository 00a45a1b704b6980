/*
 * Renders plot requests to PNG and SVG files and checks both the picture and the JSON that
 * describes it. The expected picture is not stored: the same request is drawn again through
 * PlotFormula and then painted with PaintDrawing or located with PixelFor, so the file is held to
 * what those functions give. A successful rendering changes the request's mode, so the second
 * drawing starts from a fresh request. The tests that render call test::Application first. The
 * last test compares the drawing's number format with Qt's own JSON writer.
 */
#include "cli/plot_output.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <cmath>
#include <random>

#include "cli/json_text.h"
#include "platform/twips.h"
#include "plot/expected_texts.h"
#include "plot/plot_model.h"
#include "plot/plot_painter.h"
#include "support/qt_application.h"

namespace korvane {
namespace {

// The line y = x over 0 to 100, built anew on each call so that no test sees a request that a
// drawing has already changed.
PlotRequest IdentityRequest() {
    PlotRequest request;
    request.Formula = "x";
    request.XStart = 0;
    request.XEnd = 100;
    request.Mode = PlotMode::Formula;
    return request;
}

// If the text does not parse, the expectation fails and an empty object is returned, so the
// caller's checks fail in turn instead of crashing.
QJsonObject Parse(const std::string& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return document.object();
}

TEST(RenderPlot, WritesThePictureTheWindowDrawsAndReportsTheDrawing) {
    test::Application();
    QTemporaryDir dir;
    const QString path = dir.filePath("p.png");
    PlotRequest request = IdentityRequest();
    const cli::PlotOutput output = cli::RenderPlot(request, path.toStdString());

    ASSERT_TRUE(output.written) << output.error;
    // A finished drawing sets the mode to None. The stopped drawing further down leaves it at
    // Formula.
    EXPECT_EQ(request.Mode, PlotMode::None);
    const QImage written(path);
    // A twip is 1/1440 inch, so at 96 dots per inch 15 twips make a pixel and the picture is 704
    // by 525 pixels.
    ASSERT_EQ(written.size(), QSize(TwipsToPixels(10560, 96), TwipsToPixels(7875, 96)));

    PlotRequest again = IdentityRequest();
    QImage expected(written.size(), QImage::Format_RGB32);
    // 3780 dots per metre is 96 dots per inch, rounded. Fonts sized in points scale with the
    // resolution of the image they are painted on, so it is set before painting.
    expected.setDotsPerMeterX(3780);
    expected.setDotsPerMeterY(3780);
    PaintDrawing(expected, PlotFormula(again), 0);
    // The loaded PNG may have another pixel format, and QImage treats images of different formats
    // as unequal, hence the conversion.
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), expected);

    const QJsonObject drawing = Parse(output.drawingJson);
    const QJsonObject scale = drawing["scale"].toObject();
    // The scale reaches beyond the data, from -10 to 120 on both axes for values of 0 to 100. Top
    // is the larger y, as the y axis points upwards.
    EXPECT_EQ(scale["left"].toDouble(), -10);
    EXPECT_EQ(scale["top"].toDouble(), 120);
    EXPECT_EQ(scale["right"].toDouble(), 120);
    EXPECT_EQ(scale["bottom"].toDouble(), -10);
    EXPECT_EQ(drawing["points"].toInt(), 401);
    const QJsonArray labels = drawing["labels"].toArray();
    ASSERT_EQ(labels.size(), 6);
    // The label's spaces belong to its text and must survive into the JSON. Its position is in the
    // plot's own units, here on the x axis at 100, not in pixels.
    EXPECT_EQ(labels[4].toObject()["text"].toString(), " 100 ");
    EXPECT_EQ(labels[4].toObject()["x"].toDouble(), 100);
    EXPECT_EQ(labels[4].toObject()["y"].toDouble(), 0);
    EXPECT_TRUE(drawing["message"].isNull());
}

// The SVG, rasterised by Qt's SVG renderer, shows the window's points and axes on the same pixels,
// and carries the labels as text.
TEST(RenderPlot, AnSvgNameGivesTheSameDrawingAsVectorGraphics) {
    test::Application();
    QTemporaryDir dir;
    // Both spellings must give SVG: the ending is matched without regard to case.
    for (const char* name : {"p.svg", "P.SVG"}) {
        const QString path = dir.filePath(name);
        PlotRequest request = IdentityRequest();
        request.Formula = "x*x/100";
        const cli::PlotOutput output = cli::RenderPlot(request, path.toStdString());
        ASSERT_TRUE(output.written) << output.error;

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray svg = file.readAll();
        ASSERT_TRUE(svg.startsWith("<?xml")) << name;
        QSvgRenderer renderer(svg);
        ASSERT_TRUE(renderer.isValid()) << name;
        const QSize size(TwipsToPixels(10560, 96), TwipsToPixels(7875, 96));
        // With a view box of exactly the picture's size, one SVG unit becomes one pixel of the
        // raster below. Under any other box the positions from PixelFor would not fit.
        EXPECT_EQ(renderer.viewBox(), QRect(QPoint(0, 0), size));
        QImage raster(size, QImage::Format_RGB32);
        // A new QImage has undefined contents. Filling it with white means that a dark pixel can
        // only come from the SVG.
        raster.fill(Qt::white);
        QPainter painter(&raster);
        renderer.render(&painter);
        painter.end();

        PlotRequest again = IdentityRequest();
        again.Formula = "x*x/100";
        const Drawing drawing = PlotFormula(again);
        ASSERT_TRUE(drawing.scale);
        // The limit at half brightness still accepts pixels that smoothing has made somewhat
        // lighter than black.
        const auto dark = [&](QPoint p) { return qGray(raster.pixel(p)) < 128; };
        int points = 0;
        for (const PlotPoint& point : drawing.points) {
            // PixelFor gives nothing for a point that has no pixel in the picture. Such points are
            // skipped, and the count afterwards makes sure that the loop did not pass by skipping
            // nearly all of them.
            if (const auto pixel = PixelFor(*drawing.scale, size, point.x, point.y)) {
                EXPECT_TRUE(dark(*pixel)) << name << " point " << point.x;
                ++points;
            }
        }
        EXPECT_GT(points, 300);
        // The axes: x = 0 and y = 0 of the user scale.
        const auto origin = PixelFor(*drawing.scale, size, 0, 0);
        ASSERT_TRUE(origin);
        // Both edges and the middle are probed, so an axis that stops short of the picture's
        // border is noticed.
        for (int y : {0, size.height() / 2, size.height() - 1})
            EXPECT_TRUE(dark(QPoint(origin->x(), y))) << name << " y axis at " << y;
        for (int x : {0, size.width() / 2, size.width() - 1})
            EXPECT_TRUE(dark(QPoint(x, origin->y()))) << name << " x axis at " << x;
        for (const PlotLabel& label : drawing.labels)
            EXPECT_TRUE(svg.contains(">" + QByteArray::fromStdString(label.text) + "</text>")) << label.text;
    }
}

TEST(RenderPlot, AStoppedDrawingReportsItsMessageAndWritesNoPicture) {
    test::Application();
    QTemporaryDir dir;
    PlotRequest request = IdentityRequest();
    request.Formula = "abc";
    const cli::PlotOutput output = cli::RenderPlot(request, dir.filePath("p.png").toStdString());

    EXPECT_FALSE(output.written);
    EXPECT_TRUE(output.Stopped());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("p.png")));
    EXPECT_EQ(request.Mode, PlotMode::Formula);
    const QJsonObject drawing = Parse(output.drawingJson);
    // The drawing object is written even when nothing was drawn: its scale is null, its lists are
    // empty and the message says why.
    EXPECT_TRUE(drawing["scale"].isNull());
    EXPECT_EQ(drawing["points"].toInt(), 0);
    EXPECT_TRUE(drawing["labels"].toArray().isEmpty());
    EXPECT_EQ(drawing["message"].toString().toStdString(), expected::kFaultyFormulaMessage);
}

TEST(RenderPlot, AnUnwritablePathIsReportedNotWritten) {
    test::Application();
    PlotRequest request = IdentityRequest();
    // The folder does not exist, so the file cannot be created. The failure comes back in the
    // result and is not thrown.
    const cli::PlotOutput output = cli::RenderPlot(request, "/nonexistent-dir/p.png");
    EXPECT_FALSE(output.written);
    EXPECT_FALSE(output.error.empty());
}

// The drawing object was written by Qt's JSON writer before the CLI dropped Qt; its numbers keep
// that form.
TEST(DrawingJson, NumbersKeepTheFormQtGaveThem) {
    // QJsonDocument takes an array or an object, not a bare number, so the value is wrapped in an
    // array and the brackets are cut off again: "[2.5]" becomes "2.5".
    const auto qt = [](double v) {
        const QByteArray text = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        return text.mid(1, text.size() - 2).toStdString();
    };
    // Besides both zeros these include values on either side of the change to exponent form, 2^53
    // and the next double after it, and the smallest and largest positive doubles.
    const double edges[] = {0.0,
                            -0.0,
                            1,
                            -10,
                            100000,
                            1e15,
                            1e16,
                            1e21,
                            0.1,
                            0.0001234,
                            0.00001234,
                            1.5e10,
                            2.5e-7,
                            9007199254740992.0,
                            9007199254740994.0,
                            3.167713990524198e+20,
                            4.5e22,
                            1e-300,
                            5e-324,
                            1.7976931348623157e308,
                            -0.8880399999999999,
                            10.2302208};
    for (double v : edges)
        EXPECT_EQ(cli::DrawingNumber(v), qt(v)) << v;
    // The fixed seed repeats the same values on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937_64 random(16);
    std::uniform_real_distribution<double> mantissa(1, 10);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 5000; ++i) {
        double v = mantissa(random) * std::pow(10.0, exponent(random));
        // Every third value is made whole, and for small exponents that often means zero. Negating
        // odd rounds then yields minus zero too.
        if (i % 3 == 0) v = std::round(v);
        if (i % 2 == 1) v = -v;
        // ASSERT ends the loop at the first difference, which spares the log thousands of similar
        // lines.
        ASSERT_EQ(cli::DrawingNumber(v), qt(v)) << v;
    }
    EXPECT_EQ(cli::DrawingNumber(std::nan("")), "null");
}

}  // namespace
}  // namespace korvane
