/*
 * Renders plot requests to a PNG file and checks both the picture and the JSON text that describes
 * the drawing. The picture is compared with one painted directly by PlotFormula and PaintDrawing,
 * so the command line and the painter must agree pixel for pixel. A drawing that stops still
 * produces a file and reports its message in the JSON; a path that cannot be written is reported
 * through written and error.
 */
#include "cli/plot_output.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "platform/twips.h"
#include "plot/plot_model.h"
#include "plot/plot_painter.h"
#include "plot_gui_app.h"

namespace korvane {
namespace {

PlotRequest IdentityRequest() {
    PlotRequest request;
    request.Formula = "x";
    request.XStart = 0;
    request.XEnd = 100;
    request.Mode = 1;
    return request;
}

// A parse error is recorded as a failure together with the text, but does not end the test; the
// caller then reads from an empty object.
QJsonObject Parse(const std::string& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return document.object();
}

TEST(RenderPlot, WritesThePictureTheWindowDrawsAndReportsTheDrawing) {
    testing::GuiApp();
    QTemporaryDir dir;
    const QString path = dir.filePath("p.png");
    PlotRequest request = IdentityRequest();
    const cli::PlotOutput output = cli::RenderPlot(request, path.toStdString());

    ASSERT_TRUE(output.written) << output.error;
    EXPECT_EQ(request.Mode, 0);
    const QImage written(path);
    // At 1440 twips to the inch and 96 dots per inch this is 704 by 525 pixels.
    ASSERT_EQ(written.size(), QSize(TwipsToPixels(10560, 96), TwipsToPixels(7875, 96)));

    // The first request was reset to mode 0 by its completed drawing, so the comparison starts
    // from a new one.
    PlotRequest again = IdentityRequest();
    QImage expected(written.size(), QImage::Format_RGB32);
    // 96 dots per inch is about 3780 per metre. Font sizes in points depend on the resolution, so
    // a different value could change the labels and break the comparison.
    expected.setDotsPerMeterX(3780);
    expected.setDotsPerMeterY(3780);
    PaintDrawing(expected, PlotFormula(again), 0);
    // A PNG may load in another pixel format, and images of different formats do not compare
    // equal.
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), expected);

    const QJsonObject drawing = Parse(output.drawingJson);
    const QJsonObject scale = drawing["scale"].toObject();
    EXPECT_EQ(scale["left"].toDouble(), -10);
    EXPECT_EQ(scale["top"].toDouble(), 120);
    EXPECT_EQ(scale["right"].toDouble(), 120);
    EXPECT_EQ(scale["bottom"].toDouble(), -10);
    // The JSON gives the number of points, whereas the labels are listed in full.
    EXPECT_EQ(drawing["points"].toInt(), 401);
    const QJsonArray labels = drawing["labels"].toArray();
    ASSERT_EQ(labels.size(), 6);
    EXPECT_EQ(labels[4].toObject()["text"].toString(), " 100 ");
    EXPECT_EQ(labels[4].toObject()["x"].toDouble(), 100);
    EXPECT_EQ(labels[4].toObject()["y"].toDouble(), 0);
    EXPECT_TRUE(drawing["message"].isNull());
}

TEST(RenderPlot, AStoppedDrawingReportsItsMessage) {
    testing::GuiApp();
    QTemporaryDir dir;
    PlotRequest request = IdentityRequest();
    request.Formula = "abc";
    const cli::PlotOutput output = cli::RenderPlot(request, dir.filePath("p.png").toStdString());

    // The picture is written although the formula is faulty; what marks the stop is the null
    // scale, the zero points and the message, with the mode kept at 1.
    ASSERT_TRUE(output.written) << output.error;
    EXPECT_EQ(request.Mode, 1);
    const QJsonObject drawing = Parse(output.drawingJson);
    EXPECT_TRUE(drawing["scale"].isNull());
    EXPECT_EQ(drawing["points"].toInt(), 0);
    EXPECT_TRUE(drawing["labels"].toArray().isEmpty());
    EXPECT_EQ(drawing["message"].toString().toStdString(), kFaultyFormulaMessage);
}

TEST(RenderPlot, AnUnwritablePathIsReportedNotWritten) {
    testing::GuiApp();
    PlotRequest request = IdentityRequest();
    const cli::PlotOutput output = cli::RenderPlot(request, "/nonexistent-dir/p.png");
    EXPECT_FALSE(output.written);
    EXPECT_FALSE(output.error.empty());
}

}  // namespace
}  // namespace korvane
