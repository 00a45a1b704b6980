// The plot window at scale factor 2 on a 1600 x 1000 screen (QT_SCALE_FACTOR=2, set by the test's
// environment): it opens inside the screen, and its picture leaves it with the screen's pixels.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QScreen>
#include <QTemporaryDir>

#include "platform/twips.h"
#include "plot/plot_window.h"
#include "plot/plot_window_form.h"
#include "support/qt_application.h"

namespace korvane {
namespace {

using test::SpinUntil;

std::uint32_t g_plotColour = 0;

TEST(PlotWindowAtScale2, OpensCentredInsideTheScreenAndGivesItsPictureInTheScreensPixels) {
    test::Application();
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->devicePixelRatio(), 2.0) << "the test's environment sets QT_SCALE_FACTOR=2";
    const QRect available = screen->availableGeometry();
    ASSERT_LT(available.height(), TwipsToPixels(7875)) << "the screen is smaller than the design size";

    PlotRequest request;
    request.Formula = "x";
    request.XStart = 0;
    request.XEnd = 100;
    request.Mode = PlotMode::Formula;
    ShowPlotWindow(request, g_plotColour);
    auto* window = qobject_cast<FrmFunPicture*>(CurrentPlotWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(SpinUntil([&request] { return request.Mode == PlotMode::None; }));

    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(available.contains(frame)) << "the title bar stays on the screen";
    EXPECT_EQ(frame.width(), TwipsToPixels(10560)) << "as wide as designed, where the screen has room";
    EXPECT_EQ(frame.height(), available.height());
    EXPECT_LE((frame.center() - available.center()).manhattanLength(), 2);

    // Two device pixels to every pixel of the window, both on the screen and in the copied picture.
    const QSize drawn = window->Picture1()->size();
    const QImage picture = window->DrawnPicture();
    EXPECT_EQ(picture.size(), drawn * 2);
    EXPECT_EQ(picture.devicePixelRatio(), 2.0);
    QApplication::clipboard()->clear();
    window->CopyPicture();
    EXPECT_EQ(QApplication::clipboard()->image().size(), drawn * 2);

    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(window->SavePicture({png, false}));
    EXPECT_EQ(QImage(png).size(), drawn * 2);
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32),
              picture.convertToFormat(QImage::Format_RGB32));

    // Shrunk and grown again it shows the same picture, at the same sharpness.
    const QSize size = window->size();
    window->resize(200, 150);
    SpinUntil([] { return false; }, 50);
    window->resize(size);
    SpinUntil([] { return false; }, 50);
    EXPECT_EQ(window->DrawnPicture(), picture);
    window->close();
}

}  // namespace
}  // namespace korvane
