// Closing the program after a plot that stopped early: the real main window, plot window and exit
// screen, with the window manager's activation of the plot window played by the test.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include "app/exit_screen.h"
#include "app/vantrel.h"
#include "methods/registry.h"
#include "platform/media_control.h"
#include "plot/plot_window.h"
#include "support/gui_support.h"

namespace korvane {
namespace {

using test::DialogScript;

void SpinFor(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

FrmExit* VisibleExitScreen() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* screen = qobject_cast<FrmExit*>(w); screen && screen->isVisible()) return screen;
    }
    return nullptr;
}

struct TrapCase {
    const char* name;
    const char* method;  // the menu item that runs it
    const char* table;
    const char* stopMessage;
    bool accuracyWarning;  // the printed formula misses its table (OK before the evaluation box)
};
void PrintTo(const TrapCase& c, std::ostream* out) {
    *out << c.name;
}

class ExitTrapTest : public ::testing::TestWithParam<TrapCase> {
  protected:
    void SetUp() override {
        m_savedSender = platform::SetMediaCommandSender([this](const QString& command) {
            m_commands.append(command);
            return 0;
        });
    }
    void TearDown() override {
        platform::SetMediaCommandSender(m_savedSender);
        if (QWidget* plot = CurrentPlotWindow()) plot->close();
    }

    QStringList m_commands;
    platform::MediaCommandSender m_savedSender;
};

// A method on a table whose plot stops with a message; Cancel, Yes, OK; then the main window
// closes and the plot window is activated again, as a window manager does. No box may come up, and
// one click on the exit screen ends the program.
TEST_P(ExitTrapTest, OneClickOnTheExitScreenEndsTheProgramAfterAStoppedDrawing) {
    DialogScript dialogs;
    auto owned = std::make_unique<Vantrel>(MethodRegistry());  // lives on, as in the program's main
    Vantrel* window = owned.get();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->Text1()->setPlainText(QString::fromUtf8(GetParam().table));

    const qsizetype boxes = GetParam().accuracyWarning ? 4 : 3;
    if (GetParam().accuracyWarning) dialogs.PressOk();
    dialogs.CancelInput();
    dialogs.PressYes();
    dialogs.PressOk();
    window->findChild<QAction*>(QString::fromUtf8(GetParam().method))->trigger();
    QElapsedTimer clock;
    clock.start();
    while ((dialogs.Seen().size() < boxes || QApplication::activeModalWidget()) && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(dialogs.Seen().size(), boxes);
    EXPECT_EQ(dialogs.Seen().last().text, QString::fromUtf8(GetParam().stopMessage));
    dialogs.ExpectAllAnswered();
    QWidget* plot = CurrentPlotWindow();
    ASSERT_NE(plot, nullptr);

    window->close();
    plot->activateWindow();
    SpinFor(300);  // an unexpected box fails the test through the dialog script
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(plot->isVisible()) << "the plot window stays open beside the exit screen";
    FrmExit* screen = VisibleExitScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->windowFlags() & Qt::WindowStaysOnTopHint);

    m_commands.clear();
    QTimer::singleShot(0, screen, [screen] { QTest::mouseClick(screen, Qt::LeftButton, {}, QPoint(5, 5)); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0) << "the click did not end the program";
    EXPECT_EQ(m_commands, (QStringList{"stop tune1", "close tune1"}));
    delete screen;  // the process goes on to the next test
}

INSTANTIATE_TEST_SUITE_P(
    StoppedDrawings, ExitTrapTest,
    ::testing::Values(TrapCase{"FaultyFormula", "cLinerInsert", "1 2\n1e308*10 1", "函数表达式有误！", false},
                      TrapCase{"ValuesBeyondThePicture", "cParabolaInsert", "1 2 3\n1E300 -1E308 1E308",
                               "数值太大或没有意义，超出了画图的范围！", true}),
    [](const ::testing::TestParamInfo<TrapCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane
