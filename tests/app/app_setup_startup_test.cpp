// The start-up: the window paints without FluidSynth, which is loaded afterwards in the background,
// without Qt Charts, OpenGL and Qt SVG, which only plugins loaded on first use link, and without
// Qt's image plugins: its icons come from the program's resources without an image reader or the SVG
// engine, and the bars' extension icons are read when first drawn.

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QToolBar>

#include "app/app_setup.h"
#include "app/vantrel.h"
#include "methods/registry.h"
#include "platform/fluidsynth_plugin.h"
#include "support/qt_application.h"

namespace korvane {
namespace {

// Whether a shared library whose file name holds `name` is mapped into this process.
bool Mapped(const char* name) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

TEST(StartUp, TheWindowPaintsFirstAndFluidSynthIsLoadedAfterwards) {
    QApplication& app = test::Application();
    SetUpApplication(app);
    ASSERT_FALSE(Mapped("libfluidsynth")) << "FluidSynth is loaded before the window exists";
    Vantrel window(MethodRegistry());
    bool painted = false;
    bool loadedAtPaint = true;
    struct PaintSpy : QObject {
        std::function<void()> seen;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint && seen) std::exchange(seen, nullptr)();
            return false;
        }
    } spy;
    spy.seen = [&] {
        painted = true;
        loadedAtPaint = Mapped("libfluidsynth");
    };
    window.Text1()->viewport()->installEventFilter(&spy);
    window.show();
    AfterFirstPaint(window);
    QElapsedTimer clock;
    clock.start();
    while (!(painted && Mapped("libfluidsynth")) && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(painted);
    EXPECT_FALSE(loadedAtPaint) << "the first paint waited for FluidSynth";
    EXPECT_TRUE(Mapped("libfluidsynth")) << "FluidSynth was not loaded after the first paint";
    EXPECT_EQ(platform::LoadFluidSynthPlugin(), QString()) << "the plugin is complete";
    // (Qt SVG itself comes with Qt's image plugins, which the menu bar's standard icon loads.)
    for (const char* library :
         {"libQt6Charts", "libQt6OpenGL", "korvane-analysis-window", "korvane-plot-svg"}) {
        EXPECT_FALSE(Mapped(library)) << library << " was loaded for the start-up";
    }
}

TEST(StartUp, TheIconsComeFromTheResourcesAtTheirSizes) {
    test::Application();
    const QIcon program = ProgramIcon();
    EXPECT_EQ(program.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}}));
    Vantrel window(MethodRegistry());
    const auto* toolbar = window.findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    ASSERT_NE(toolbar, nullptr);
    int buttons = 0;
    for (const QAction* action : toolbar->actions()) {
        if (action->isSeparator()) continue;
        ++buttons;
        EXPECT_EQ(action->icon().availableSizes(), (QList<QSize>{{16, 16}, {32, 32}}))
            << action->text().toStdString();
        const QImage image = action->icon().pixmap(16).toImage();
        EXPECT_FALSE(image.isNull());
        int ink = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                ink += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        }
        EXPECT_GT(ink, 10) << "the picture is drawn: " << action->text().toStdString();
    }
    EXPECT_EQ(buttons, 8);
    EXPECT_FALSE(Mapped("libqsvgicon")) << "an icon went through the SVG engine";
}

}  // namespace
}  // namespace korvane
