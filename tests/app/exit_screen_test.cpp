// FrmExit: the tune, the scroll arithmetic, and a click that ends the program.

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/about_dialog.h"
#include "app/about_exit.h"
#include "app/exit_screen.h"
#include "platform/twips.h"
#include "support/gui_fixture.h"

namespace korvane {
namespace {

using ExitScreen = test::GuiTest;

// Checks the closing screen from its scroll arithmetic to the end of the program. Two plain
// functions give the step and the label's next position in twips, and the real screen's timer
// handler is then called by hand and followed tick by tick. The later tests run the application's
// event loop themselves, because leaving the screen ends it; the clicks and closings are queued as
// timers before the loop starts, and a late timer ends a loop that would otherwise go on.
TEST(ExitScrollArithmetic, TheStepIsAFifthOfOnePercentOfTheHeightWithHalvesToEven) {
    // The step is the height divided by 250, rounded with ties to even: 6875 gives 27.5 and so 28,
    // 6625 gives 26.5 and so 26, and 125 gives 0.5 and so 0. The heights 6624 and 6626 lie just
    // beside a tie, at 26.496 and 26.504.
    const struct {
        int height;
        int step;
    } cases[] = {{6885, 28}, {6875, 28}, {6625, 26}, {6624, 26}, {6626, 27}, {250, 1}, {125, 0}, {126, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ExitScrollStep(c.height), c.step) << c.height;
}

TEST(ExitScrollArithmetic, TheLabelWrapsOnlyOnceItHasLeftTheTop) {
    EXPECT_EQ(NextLabelTop(6885, 28, 4000, 6885), 6857);
    // At -4000 a label 4000 high is just out of sight, and that position is still used; the next
    // step puts it back at the window's height, 6885.
    EXPECT_EQ(NextLabelTop(-3972, 28, 4000, 6885), -4000);
    EXPECT_EQ(NextLabelTop(-4000, 28, 4000, 6885), 6885);
}

TEST_F(ExitScreen, StartsTheTuneAndScrollsFromJustBelowTheWindow) {
    FrmExit screen;
    EXPECT_EQ(m_commands,
              (QStringList{"stop tune1", "close tune1",
                           "open " + QCoreApplication::applicationDirPath() + "/music/END.MID alias tune1",
                           "play tune1 from 0"}));
    EXPECT_TRUE(screen.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(screen.palette().color(QPalette::Window), QColor(0, 0, 255));
    EXPECT_EQ(screen.Timer1->interval(), 30);
    EXPECT_TRUE(screen.Timer1->isActive());
    EXPECT_TRUE(screen.Label1->text().startsWith("Korvane\n\n"));

    const int inner = screen.InnerHeightTwips();
    // One pixel is 15 twips at 96 dpi, which allows for rounding to whole pixels.
    EXPECT_NEAR(inner, 6885, 15);
    EXPECT_EQ(screen.LabelTopTwips(), inner);
    EXPECT_EQ(screen.Label1->y(), screen.height());
    EXPECT_EQ(screen.ScrollStep(), ExitScrollStep(inner));
    // The step of 28 is certain only where 6885 twips make whole pixels, as at 96 dpi with 459.
    if (TwipsToPixels(6885) * 1440 == 6885 * ScreenDpi()) {
        EXPECT_EQ(screen.ScrollStep(), 28);
    }

    const int height = screen.LabelHeightTwips();
    int ticks = 0;
    int previous = screen.LabelTopTwips();
    while (ticks < 10000) {
        // Calling the handler directly saves waiting for the 30 ms interval, and no events are
        // processed here, so the running timer adds no ticks.
        screen.Timer1_Timer();
        ++ticks;
        // A larger top means the label has wrapped. Leaving before the update keeps in previous
        // the last position before the wrap, which the checks below need.
        if (screen.LabelTopTwips() > previous) break;
        EXPECT_EQ(screen.LabelTopTwips(), previous - screen.ScrollStep());
        previous = screen.LabelTopTwips();
    }
    EXPECT_LT(previous, -height + screen.ScrollStep());
    EXPECT_GE(previous, -height);
    EXPECT_EQ(screen.LabelTopTwips(), inner);
    // The whole steps that fit, and one tick for the wrap: with 6885 and a label of 4000, 10885 /
    // 28 gives 388 moves and the wrap comes on tick 389.
    EXPECT_EQ(ticks, (inner + height) / screen.ScrollStep() + 1);
}

// Each way of leaving the screen stops the tune and ends the program's event loop at once.
TEST_F(ExitScreen, AClickEscOrClosingItStopsTheTuneAndEndsTheProgram) {
    const struct {
        const char* name;
        std::function<void(FrmExit&)> leave;
    } ways[] = {
        {"a click on the label",
         [](FrmExit& s) { QTest::mouseClick(s.Label1, Qt::LeftButton, {}, QPoint(5, 5)); }},
        {"a click beside it", [](FrmExit& s) { QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(2, 2)); }},
        {"Esc", [](FrmExit& s) { QTest::keyClick(&s, Qt::Key_Escape); }},
        {"closing the window", [](FrmExit& s) { s.close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ShowExitScreen();
        QPointer<FrmExit> screen;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<FrmExit*>(w); s && s->isVisible()) screen = s;
        ASSERT_TRUE(screen);
        // Starting the tune has already sent a stop and a close, which would satisfy the check
        // below if they stayed in the list.
        m_commands.clear();
        // The application's own loop: an ended loop stays ended until exec() starts anew.
        QTimer::singleShot(0, screen, [&] { way.leave(*screen); });
        // Being local, the watchdog goes with its case and cannot end the loop of a later one.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(5000);
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_EQ(m_commands.mid(0, 2), (QStringList{"stop tune1", "close tune1"}));
        delete screen;  // the process goes on to the next case
    }
}

// The main window's closing sequence: the exit screen appears, the About dialog closes, a plot window
// stays open, and the program does not quit because its main window has gone.
TEST_F(ExitScreen, ClosingTheMainWindowLeavesTheExitScreenAndThePlotWindowOpen) {
    // Shows the exit screen before the About dialog closes, so a window of the program is open
    // throughout.
    class MainWindow : public QWidget {
      protected:
        void closeEvent(QCloseEvent*) override {
            ShowExitScreen();
            CloseAboutDialog();
        }
    };
    auto* main = new MainWindow;
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();
    ShowAboutDialog(main);
    QWidget plot;
    plot.show();
    // A count of -1 means the check never ran; it matches neither expected number.
    int exitScreens = -1;
    int aboutDialogs = -1;
    bool plotOpen = false;
    bool survived = false;
    QTimer::singleShot(0, [&] { main->close(); });
    // The windows are counted after the closing has been handled. Then the plot closes too, so
    // that from here to the 300 ms mark the exit screen alone must keep the loop running; if the
    // program quit earlier, survived would stay false.
    QTimer::singleShot(50, [&] {
        exitScreens = aboutDialogs = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<FrmExit*>(w) && w->isVisible()) ++exitScreens;
            if (qobject_cast<FrmAbout*>(w) && w->isVisible()) ++aboutDialogs;
        }
        plotOpen = plot.isVisible();
        plot.close();
    });
    QTimer::singleShot(300, [&] {
        survived = true;
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
    QApplication::exec();

    EXPECT_EQ(exitScreens, 1);
    EXPECT_EQ(aboutDialogs, 0);
    EXPECT_TRUE(plotOpen);
    EXPECT_TRUE(survived) << "the program quit although the exit screen was open";
}

}  // namespace
}  // namespace korvane
