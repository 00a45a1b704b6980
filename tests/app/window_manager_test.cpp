// The exit screen and the plot window under a real window manager (openbox on a virtual display, as
// tests/support/with-window-manager runs this program): Alt+F4, Esc and a click on the exit screen
// end the program with a plot window still open, and the plot window opens with its title bar on
// the screen.

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <cstdlib>

#include "app/about_exit.h"
#include "app/exit_screen.h"
#include "plot/plot_window.h"
#include "plot/plot_window_form.h"
#include "support/gui_fixture.h"

namespace korvane {
namespace {

// Window managers take their time.
bool SpinUntil(const std::function<bool()>& done, int milliseconds = 5000) {
    return test::SpinUntil(done, milliseconds);
}

class UnderWindowManager : public test::GuiTest {
  protected:
    void SetUp() override {
        if (std::getenv("KORVANE_WINDOW_MANAGER") == nullptr) {
            GTEST_SKIP() << "needs a window manager: run it through tests/support/with-window-manager";
        }
        GuiTest::SetUp();
    }
};

// xdotool's input goes to the window that has the focus, as a user's would.
void Xdotool(const QStringList& arguments) {
    QProcess::startDetached(QStringLiteral("xdotool"), arguments);
}

// The window the window manager holds active (_NET_ACTIVE_WINDOW), which its key bindings and xdotool's
// keys go to; Qt may see its own window active a moment before the manager has made it so.
bool ManagerHoldsActive(const QWidget* window) {
    QProcess query;
    query.start(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
    if (!query.waitForFinished(2000)) return false;
    return query.readAllStandardOutput().trimmed().toULongLong() == window->winId();
}

FrmExit* OpenExitScreen() {
    ShowExitScreen();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<FrmExit*>(w); s && s->isVisible()) return s;
    return nullptr;
}

TEST_F(UnderWindowManager, TheExitScreenEndsTheProgramHoweverItIsLeftWithAPlotWindowOpen) {
    const struct {
        const char* name;
        QStringList xdotool;  // %x %y: a point on the screen
    } ways[] = {
        {"Alt+F4", {"key", "alt+F4"}},
        {"Esc", {"key", "Escape"}},
        {"a click", {"mousemove", "%x", "%y", "click", "1"}},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        PlotRequest request;
        std::uint32_t colour = 0;
        ShowPlotWindow(request, colour);
        QPointer<QWidget> plot = CurrentPlotWindow();
        ASSERT_TRUE(plot);
        ASSERT_TRUE(SpinUntil([&plot] { return plot->isActiveWindow(); }));

        QPointer<FrmExit> screen = OpenExitScreen();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(SpinUntil([&screen] { return screen->isActiveWindow(); }))
            << "the exit screen has the focus";
        ASSERT_TRUE(SpinUntil([&screen] { return ManagerHoldsActive(screen); }))
            << "the window manager holds the exit screen active";
        m_commands.clear();
        QStringList arguments = way.xdotool;
        const QPoint centre = screen->frameGeometry().center();
        arguments.replaceInStrings(QStringLiteral("%x"), QString::number(centre.x()));
        arguments.replaceInStrings(QStringLiteral("%y"), QString::number(centre.y()));
        QTimer::singleShot(0, [arguments] { Xdotool(arguments); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(10000);
        EXPECT_EQ(QApplication::exec(), 0) << "the program ended";
        EXPECT_EQ(m_commands.mid(0, 2), (QStringList{"stop tune1", "close tune1"})) << "the tune stopped";
        delete screen;
        delete plot;
        SpinUntil([] { return false; }, 100);
    }
}

TEST_F(UnderWindowManager, ThePlotWindowOpensCentredWithItsTitleBarOnTheScreen) {
    PlotRequest request;
    std::uint32_t colour = 0;
    ShowPlotWindow(request, colour);
    QPointer<QWidget> plot = CurrentPlotWindow();
    ASSERT_TRUE(plot);
    ASSERT_TRUE(
        SpinUntil([&plot] { return plot->isActiveWindow() && plot->frameGeometry() != plot->geometry(); }));
    SpinUntil([] { return false; }, 200);
    const QRect available = plot->screen()->availableGeometry();
    const QRect frame = plot->frameGeometry();
    EXPECT_TRUE(available.contains(frame))
        << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_GT(plot->geometry().top(), frame.top()) << "a title bar above the surface";
    EXPECT_LE((frame.center() - available.center()).manhattanLength(), 4);
    delete plot;
}

}  // namespace
}  // namespace korvane
