#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "methods/run_context.h"
#include "platform/twips.h"
#include "plot/plot_window.h"
#include "plot/plot_window_form.h"
#include "plot_gui_app.h"

namespace korvane {
namespace {

constexpr char kCaption[] = "散点图";

struct SeenBox {
    std::string text;
    std::string title;
    int buttons = 0;
};

// Closes every modal message box that comes up, noting what it showed.
class BoxWatchdog {
  public:
    BoxWatchdog() {
        testing::GuiApp();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) return;
            seen.push_back({box->text().toStdString(), box->windowTitle().toStdString(),
                            static_cast<int>(box->buttons().size())});
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
        });
        m_timer.start(10);
    }
    std::vector<SeenBox> seen;

  private:
    QTimer m_timer;
};

// Runs the event loop until the condition holds or the time is up.
bool SpinUntil(const std::function<bool()>& done, int milliseconds = 3000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

void Spin(int milliseconds) {
    SpinUntil([] { return false; }, milliseconds);
}

FrmFunPicture* OpenPlotWindow(PlotRequest& request) {
    testing::GuiApp();
    ShowPlotWindow(request);
    auto* window = qobject_cast<FrmFunPicture*>(CurrentPlotWindow());
    EXPECT_NE(window, nullptr);
    return window;
}

PlotRequest IdentityRequest() {
    PlotRequest request;
    request.Formula = "x";
    request.XStart = 0;
    request.XEnd = 100;
    request.Mode = 1;
    return request;
}

int CountPixels(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour ? 1 : 0;
    }
    return count;
}

TEST(PlotWindow, IsTheCaptionedCentredWindowWithItsSurface) {
    PlotRequest request;
    FrmFunPicture* window = OpenPlotWindow(request);
    ASSERT_NE(window, nullptr);
    SpinUntil([window] { return window->isActiveWindow(); }, 500);

    EXPECT_EQ(window->objectName(), "FrmFunPicture");
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8(kCaption));
    const QSize expected(TwipsToPixels(10560), TwipsToPixels(7875));
    EXPECT_EQ(window->frameGeometry().size(), expected);
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((window->frameGeometry().center() - centre).manhattanLength(), 2);
    EXPECT_TRUE(window->windowFlags() & Qt::Window);
    EXPECT_NE(window->minimumSize(), window->maximumSize());

    PlotSurface* picture = window->Picture1();
    EXPECT_EQ(picture->objectName(), "Picture1");
    EXPECT_EQ(picture->pos(), QPoint(0, 0));
    EXPECT_EQ(picture->size(), window->frameGeometry().size());
    EXPECT_EQ(picture->Image().size(), picture->size());
    EXPECT_EQ(CountPixels(picture->Image(), QColor(Qt::white).rgb()), expected.width() * expected.height());
    window->close();
}

TEST(PlotWindow, ACompleteDrawingIsKeptThroughResizeAndActivation) {
    BoxWatchdog watchdog;
    PlotColour() = 0x0000FFu;
    PlotRequest request = IdentityRequest();
    FrmFunPicture* window = OpenPlotWindow(request);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(SpinUntil([&request] { return request.Mode == 0; }));
    PlotColour() = 0;

    ASSERT_TRUE(window->LastDrawing());
    EXPECT_EQ(window->LastDrawing()->points.size(), 401u);
    const QRgb red = QColor(255, 0, 0).rgb();
    const QImage drawn = window->Picture1()->Image();
    const int redPixels = CountPixels(drawn, red);
    EXPECT_GT(redPixels, 100);

    window->resize(window->width() + 40, window->height() + 30);
    Spin(50);
    EXPECT_EQ(window->Picture1()->size(), window->frameGeometry().size());
    EXPECT_EQ(window->Picture1()->Image().copy(drawn.rect()), drawn);

    QWidget other;
    other.show();
    other.activateWindow();
    SpinUntil([&other] { return other.isActiveWindow(); }, 500);
    window->activateWindow();
    SpinUntil([window] { return window->isActiveWindow(); }, 500);
    Spin(50);
    EXPECT_EQ(CountPixels(window->Picture1()->Image(), red), redPixels);
    EXPECT_TRUE(watchdog.seen.empty());
    window->close();
}

TEST(PlotWindow, AFaultyFormulaIsReportedOncePerActivationAndRetried) {
    BoxWatchdog watchdog;
    PlotRequest request = IdentityRequest();
    request.Formula = "abc";
    FrmFunPicture* window = OpenPlotWindow(request);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(SpinUntil([&watchdog] { return !watchdog.seen.empty(); }));
    Spin(300);
    ASSERT_EQ(watchdog.seen.size(), 1u);
    EXPECT_EQ(watchdog.seen[0].text, kFaultyFormulaMessage);
    EXPECT_EQ(watchdog.seen[0].title, kApplicationTitle);
    EXPECT_EQ(watchdog.seen[0].buttons, 1);
    EXPECT_EQ(request.Mode, 1);

    // Coming back from its own message box is no activation by the user.
    window->activateWindow();
    Spin(300);
    EXPECT_EQ(watchdog.seen.size(), 1u);

    QWidget other;
    other.show();
    other.activateWindow();
    SpinUntil([&other] { return other.isActiveWindow(); }, 500);
    window->activateWindow();
    ASSERT_TRUE(SpinUntil([&watchdog] { return watchdog.seen.size() >= 2; }));
    Spin(300);
    EXPECT_EQ(watchdog.seen.size(), 2u);
    EXPECT_EQ(request.Mode, 1);
    window->close();
}

TEST(PlotWindow, ShowingANewRequestReplacesTheWindow) {
    PlotRequest request;
    QPointer<FrmFunPicture> first = OpenPlotWindow(request);
    FrmFunPicture* second = OpenPlotWindow(request);
    Spin(50);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(CurrentPlotWindow(), second);
    EXPECT_TRUE(second->isVisible());
    second->close();
    Spin(50);
    EXPECT_EQ(CurrentPlotWindow(), nullptr);
}

}  // namespace
}  // namespace korvane
