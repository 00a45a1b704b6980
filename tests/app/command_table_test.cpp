// The command table through the real window: every menu item starts its own command, and a failure
// escaping a command, however it was started, is shown and the window goes on.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolBar>
#include <functional>
#include <new>
#include <stdexcept>

#include "app/vantrel.h"
#include "methods/registry.h"
#include "support/gui_support.h"
#include "support/recording_launcher.h"

namespace korvane {
namespace {

using test::DialogScript;
using test::SeenBox;

// Triggers the main window's menu actions one after another and checks what each did, then rebinds
// one command so that it throws and starts it in three ways. The helpers queue answers in the
// inherited m_dialogs before an action runs, because a modal dialog holds the test inside the
// trigger until something closes it. The effect is then read from the input area, the clipboard,
// the colours or the recorded boxes. The cases of the first test share one window and build on
// what earlier ones left behind, so their order matters.
class CommandTableTest : public test::MainWindowTest {
  protected:
    // The next dialog must be of this class; it is cancelled.
    void CancelDialog(const char* className) {
        // The callback runs later, when the dialog is up, and keeps only the pointer. The callers
        // pass string literals, which live long enough.
        m_dialogs.Then([className](QWidget* dialog) {
            EXPECT_STREQ(dialog->metaObject()->className(), className);
            qobject_cast<QDialog*>(dialog)->reject();
        });
    }
    void ChooseColour(QColor colour) {
        m_dialogs.Then([colour](QWidget* dialog) {
            auto* colours = qobject_cast<QColorDialog*>(dialog);
            ASSERT_NE(colours, nullptr);
            // The colour has to be set before accept(), which takes whatever is current as the
            // user's choice.
            colours->setCurrentColor(colour);
            colours->accept();
        });
    }
    // last() must not be called on an empty list, so a null string is returned while no box has
    // been seen.
    QString LastText() const { return m_dialogs.Seen().isEmpty() ? QString() : m_dialogs.Seen().last().text; }
};

// Each case tells its command from the others by what it does, so an item bound to a neighbour's
// command fails here.
TEST_F(CommandTableTest, EveryMenuItemStartsItsOwnCommand) {
    std::vector<test::Launch> launches;
    auto savedLauncher = platform::SetProcessLauncher(std::make_unique<test::RecordingLauncher>(&launches));
    // The help command looks for a viewer program; with none to be found it would show a message
    // box instead of launching.
    test::FakePath path({"xchm"});
    QClipboard* clipboard = QApplication::clipboard();
    const QColor background(1, 2, 3);
    struct Case {
        const char* item;
        // Runs before the trigger: it sets up the window's state or queues the answers to the
        // dialogs the command will open.
        std::function<void()> prepare;
        std::function<void()> check;
    };
    // The edit cases form a chain: Select All marks "1 2", Copy and Cut need that selection, Paste
    // needs what Cut put on the clipboard, and Delete at the start turns "1 2" into " 2". FileSave
    // likewise finds the result area empty because FileNew cleared it. File comes last since it
    // closes the window.
    const Case cases[] = {
        {"FileNew",
         [&] {
             Text1()->setPlainText(QStringLiteral("1 2"));
             Window().SetResultText("result\r\n");
         },
         [&] {
             EXPECT_TRUE(Text1()->toPlainText().isEmpty());
             EXPECT_EQ(Window().ResultText(), "");
             EXPECT_EQ(Window().StatusText(), QStringLiteral("状态"));
         }},
        {"FileOpen", [&] { CancelDialog("QFileDialog"); }, [] {}},
        {"FileSave", [&] { m_dialogs.PressOk(); },
         [&] { EXPECT_EQ(LastText(), QStringLiteral("结果为空，不能保存#")); }},
        {"FileSaveAs",
         [&] {
             // Answers are used in the order queued: first the file dialog is cancelled, then the
             // box about unsaved data gets its OK.
             CancelDialog("QFileDialog");
             m_dialogs.PressOk();
         },
         [&] { EXPECT_EQ(LastText(), QStringLiteral("你没有存盘,数据没有被保存下来！")); }},
        {"EditSelectAll", [&] { Text1()->setPlainText(QStringLiteral("1 2")); },
         [&] { EXPECT_EQ(Text1()->textCursor().selectedText(), QStringLiteral("1 2")); }},
        {"EditCopy", [&] { clipboard->clear(); },
         [&] {
             EXPECT_EQ(clipboard->text(), QStringLiteral("1 2"));
             EXPECT_EQ(Text1()->toPlainText(), QStringLiteral("1 2"));
         }},
        {"EditCut", [&] { clipboard->clear(); },
         [&] {
             EXPECT_EQ(clipboard->text(), QStringLiteral("1 2"));
             EXPECT_TRUE(Text1()->toPlainText().isEmpty());
         }},
        {"EditPaste", [] {}, [&] { EXPECT_EQ(Text1()->toPlainText(), QStringLiteral("1 2")); }},
        {"EditDelete", [&] { Text1()->moveCursor(QTextCursor::Start); },
         [&] { EXPECT_EQ(Text1()->toPlainText(), QStringLiteral(" 2")); }},
        {"ShowStyle", [&] { CancelDialog("QFontDialog"); }, [] {}},
        {"ShowBackcolor", [&] { ChooseColour(background); },
         [&] {
             EXPECT_EQ(Text1()->palette().color(QPalette::Base), background);
             // The plot colour is still 0, which tells this command from mnuShowPicture; that one
             // in turn must leave the background at (1, 2, 3).
             EXPECT_EQ(Window().PlotColour(), 0u);
         }},
        {"mnuShowPicture", [&] { ChooseColour(QColor(4, 5, 6)); },
         [&] {
             // Red sits in the lowest byte: QColor(4, 5, 6) gives 4 + 5 * 0x100 + 6 * 0x10000 =
             // 0x060504.
             EXPECT_EQ(Window().PlotColour(), 0x060504u);
             EXPECT_EQ(Text1()->palette().color(QPalette::Base), background);
         }},
        {"ShowDefault",
         [&] {
             QFont font = Text1()->font();
             font.setPointSize(12);
             Text1()->setFont(font);
         },
         [&] {
             EXPECT_EQ(Text1()->font().pointSize(), 9);
             // The previous case left 0x060504 here, so 0 shows that the defaults cover the plot
             // colour as well as the font.
             EXPECT_EQ(Window().PlotColour(), 0u);
         }},
        {"mnuHelpFile", [] {},
         [&] {
             ASSERT_EQ(launches.size(), 1u);
             EXPECT_EQ(launches[0].arguments, QStringList{"VantrelHelp.CHM"});
         }},
        {"mnuAbout", [] {},
         [&] {
             auto* about = Window().findChild<QDialog*>(QStringLiteral("FrmAbout"));
             ASSERT_NE(about, nullptr);
             // The trigger has already returned while the dialog is visible, so this command does
             // not wait for it to be closed.
             EXPECT_TRUE(about->isVisible());
             about->close();
         }},
        {"File", [] {}, [&] { EXPECT_EQ(m_closings, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        c.prepare();
        QAction* item = Item(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        item->trigger();
        c.check();
    }
    // The recorder holds a pointer to the local launches, so it is taken out before that vector is
    // destroyed.
    platform::SetProcessLauncher(std::move(savedLauncher));
}

// A command that throws, started from the toolbar, its menu item and its accelerator: each time the
// user is told, in the program's own words, and the next command runs as usual.
TEST_F(CommandTableTest, AFailureEscapingACommandIsShownHoweverTheCommandWasStarted) {
    auto* toolbar = Window().findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    ASSERT_NE(toolbar, nullptr);
    QAction* newButton = toolbar->findChild<QAction*>(QStringLiteral("新建"));
    ASSERT_NE(newButton, nullptr);
    const QString unexpected = QStringLiteral("出现意外错误，命令没有完成！");
    const QString outOfMemory = QStringLiteral("内存不足，命令没有完成！");
    struct Case {
        const char* name;
        std::function<void()> failure;
        std::function<void()> start;
        QString message;
    };
    // The cases cover a standard exception, a failed allocation with a message of its own, and a
    // thrown int, which a handler for std::exception would not catch. The text "disk on fire" must
    // not reach the user: the expected box holds only the program's wording.
    const Case cases[] = {
        {"toolbar, runtime error", [] { throw std::runtime_error("disk on fire"); },
         [&] { QTest::mouseClick(toolbar->widgetForAction(newButton), Qt::LeftButton); }, unexpected},
        {"menu item, out of memory", [] { throw std::bad_alloc(); }, [&] { Item("FileNew")->trigger(); },
         outOfMemory},
        {"accelerator, not an exception class", [] { throw 42; },
         [&] {
             // Keys reach the window's accelerators once it is active again after the last box.
             m_window->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
             QTest::keyClick(Text1(), Qt::Key_N, Qt::ControlModifier);
         },
         unexpected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the command under its name, so the button, the menu item and Ctrl+N all reach
        // the throwing function.
        Window().Commands().Bind(QStringLiteral("FileNew"), c.failure);
        m_dialogs.PressOk();
        c.start();
        ASSERT_FALSE(m_dialogs.Seen().isEmpty());
        EXPECT_EQ(m_dialogs.Seen().last(),
                  (SeenBox{"message", "Korvane", c.message, "", QMessageBox::Critical}));
    }
    m_dialogs.ExpectAllAnswered();
    // One box for each start: a failure reported twice would raise this count.
    EXPECT_EQ(m_dialogs.Seen().size(), 3);

    Text1()->setPlainText(QStringLiteral("1 2"));
    Text1()->selectAll();
    // A mouse click needs a widget, so the toolbar is asked for the button that shows the action.
    // Cut was not rebound and must work as before.
    QTest::mouseClick(toolbar->widgetForAction(toolbar->findChild<QAction*>(QStringLiteral("剪切"))),
                      Qt::LeftButton);
    EXPECT_TRUE(Text1()->toPlainText().isEmpty()) << "the window goes on";
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1 2"));
}

}  // namespace
}  // namespace korvane
