// The main window as the user meets it: menus, enabling rule, focus texts, accelerators, edit
// commands, toolbar, layout, display settings and the closing sequence.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "app/vantrel.h"
#include "methods/registry.h"
#include "platform/twips.h"
#include "plot/plot_window.h"
#include "support/gui_support.h"

namespace korvane {
namespace {

using test::DialogScript;

// Text1(), Text2(), Window(), Item(), m_dialogs and m_closings are used throughout the tests below
// but come from the base fixture, which has the same name in namespace test. The helpers added
// here send real key events and place the caret in Text1.
class MainWindowTest : public test::MainWindowTest {
  protected:
    // Types a key into the focused control, as the keyboard would.
    void Key(QWidget* control, QKeySequence keys) {
        // Takes the first key combination of the sequence and drops the rest, so callers pass
        // single strokes such as Ctrl+C.
        const QKeyCombination combination = keys[0];
        QTest::keyClick(control, combination.key(), combination.keyboardModifiers());
    }
    // The caret ends at position, and anchor is the other end of the selection; a negative anchor
    // means no selection. In "1 2 3", SetCaret(4, 2) selects "2 ". An anchor greater than the
    // position gives a selection made backwards.
    void SetCaret(int position, int anchor = -1) {
        QTextCursor cursor = Text1()->textCursor();
        // The first move sets caret and anchor together. The second, with KeepAnchor, moves just
        // the caret and so opens the selection; with the moves swapped the selection would run the
        // other way.
        cursor.setPosition(anchor < 0 ? position : anchor);
        if (anchor >= 0) cursor.setPosition(position, QTextCursor::KeepAnchor);
        // textCursor() returns a copy, so the edit control sees the new position only once the
        // cursor is handed back.
        Text1()->setTextCursor(cursor);
    }
};

// depth, name, caption, shortcut, visible
struct MenuRow {
    // Nesting level: 0 for a menu in the menu bar, one more for each submenu below it.
    int depth;
    QString name;
    QString caption;
    QKeySequence shortcut;
    // True by default, so the expected table spells this out just for the hidden entries.
    bool visible = true;
    // Compares all five fields, which lets whole vectors of rows be compared with a single
    // EXPECT_EQ.
    bool operator==(const MenuRow&) const = default;
};

// GoogleTest finds this function through the namespace of MenuRow, so the two have to stay in the
// same namespace for failures to show readable rows.
void PrintTo(const MenuRow& row, std::ostream* out) {
    *out << row.depth << " " << row.name.toStdString() << " " << row.caption.toStdString() << " "
         << row.shortcut.toString().toStdString() << (row.visible ? "" : " hidden");
}

// Walks the menus depth first and adds each entry before the entries of its submenu, so the rows
// come out in the order a reader sees with every menu unfolded.
void CollectMenu(const QList<QAction*>& actions, int depth, std::vector<MenuRow>& rows) {
    for (QAction* action : actions) {
        // Separators leave no row, so adding or moving one does not affect the comparison.
        if (action->isSeparator()) continue;
        rows.push_back(
            {depth, action->objectName(), action->text(), action->shortcut(), action->isVisible()});
        // An action that opens a submenu is listed like any other and then descended into.
        // cThreeBatten gives a row at depth 1, cTBRankOne below it one at depth 2, and
        // cTBRORankOne one at depth 3.
        if (QMenu* sub = action->menu()) CollectMenu(sub->actions(), depth + 1, rows);
    }
}

// The vectors are compared in order, so a new, moved or renamed menu entry needs its row changed
// at the matching place in the table. The name column holds object names, by which other tests
// look up entries.
TEST_F(MainWindowTest, MenuTreeHasEveryItemWithItsCaptionNameAndAccelerator) {
    const QKeySequence none;
    const std::vector<MenuRow> expected = {
        {0, "mnuFile", "文件(&F)", none},
        {1, "FileNew", "新建", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {1, "FileOpen", "打开", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {1, "FileSave", "保存", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {1, "FileSaveAs", "另存为", none},
        {1, "File", "退出", none},
        {0, "mnuEdit", "编辑(&E)", none},
        {1, "EditSelectAll", "全选(&A)", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {1, "EditUndo", "撤消", none, false},
        {1, "EditRecall", "还原", none, false},
        {1, "EditCut", "剪切", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {1, "EditCopy", "复制", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {1, "EditPaste", "粘贴", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {1, "EditDelete", "删除(&L)", QKeySequence(Qt::Key_Delete)},
        {0, "mnuShow", "显示设置(&V)", none},
        {1, "ShowStyle", "字体", none},
        {1, "ShowBackcolor", "背景", none},
        {1, "ShowDefault", "默认", none},
        {1, "mnuShowPicture", "散点图颜色", none},
        {0, "mnuCalculate", "插值法(&C)", none},
        {1, "cLinerInsert", "线性插值", none},
        {1, "cParabolaInsert", "抛物线插值", none},
        {1, "cSubsectionLInS", "分段线性插值", none},
        {1, "cSubsectionPInS", "分段抛物线插值", none},
        {1, "cLagrangeInsert", "拉格朗日插值多项式", none},
        {1, "cNewtonInsert", "牛顿插值多项式", none},
        {1, "cIsometryNode", "等距节点插值多项式", none},
        {2, "cINPreNewton", "牛顿前插公式", none},
        {2, "cINPostNewton", "牛顿后插公式", none},
        {1, "cHermite", "埃尔米特插值", none},
        {1, "cThreeBatten", "三次样条插值", none},
        {2, "cTBRankOne", "用节点处一阶导数表示的样条函数", none},
        {3, "cTBRORankOne", "给定两端点处的一阶导数值", none},
        {3, "cTBRORankTwo", "给定两端点处的二阶导数值", none},
        {2, "cTBRankTwo", "用节点处二阶导数表示的样条函数", none},
        {3, "cTBRTRankOne", "给定两端点处的一阶导数值", none},
        {3, "cTBRTRankTwo", "给定两端点处的二阶导数值", none},
        {1, "CMinRideCurve", "最小二乘曲线拟合", none},
        {0, "mnuAnalysis", "分析(&A)", none},
        {1, "mnuAnalyseAt", "求值…", none},
        {1, "mnuAnalyseIntegral", "积分…", none},
        {1, "mnuAnalyseResiduals", "残差与拟合优度", none},
        {0, "mnuHelp", "帮助(&H)", none},
        {1, "mnuHelpFile", "帮助文件", none},
        {1, "mnuAbout", "关于", none},
    };
    std::vector<MenuRow> actual;
    // The actions of the menu bar itself are the top-level menus, hence depth 0.
    CollectMenu(Window().menuBar()->actions(), 0, actual);
    EXPECT_EQ(actual, expected);
}

// Only the space character counts as blank here: a lone tab or line break already enables the
// entries, so a check that trims all white space would fail the "\n" and "\t" cases.
TEST_F(MainWindowTest, MethodEntriesAreEnabledOnOpeningOnlyWhenTheInputHoldsMoreThanSpaces) {
    struct Case {
        QString input;
        bool enabled;
    };
    const Case cases[] = {{"", false},  {"   ", false}, {"\n", true},
                          {"\t", true}, {" \n ", true}, {" 1 ", true}};
    QMenu* menu = Window().findChild<QMenu*>(QStringLiteral("mnuCalculate"));
    ASSERT_NE(menu, nullptr);
    for (const Case& c : cases) {
        Text1()->setPlainText(c.input);
        // Opening the menu is what brings the enabled states up to date. popup() returns at once,
        // whereas exec() would wait for a choice and stall the test.
        menu->popup(QPoint(0, 0));
        for (QAction* entry : menu->actions()) {
            EXPECT_EQ(entry->isEnabled(), c.enabled)
                << entry->objectName().toStdString() << " for input \"" << c.input.toStdString() << "\"";
        }
        // Counts the direct children of the menu. The two entries that open submenus count once
        // each and their contents not at all; a separator would raise the number.
        EXPECT_EQ(menu->actions().size(), 10);
        menu->hide();
    }
}

// The enabled state is worked out when the menu opens, not on each keystroke. Opening it over
// empty input leaves the entries disabled, typing "1 2" does not touch them, and the next opening
// enables them.
TEST_F(MainWindowTest, TypingWhileTheMethodsMenuIsClosedChangesNothingUntilItOpens) {
    QMenu* menu = Window().findChild<QMenu*>(QStringLiteral("mnuCalculate"));
    menu->popup(QPoint(0, 0));
    menu->hide();
    QTest::keyClicks(Text1(), QStringLiteral("1 2"));
    EXPECT_FALSE(Item("cLagrangeInsert")->isEnabled());
    // cThreeBatten opens a submenu, so this covers an entry that leads to further entries as well
    // as a plain command.
    EXPECT_FALSE(Item("cThreeBatten")->isEnabled());
    menu->popup(QPoint(0, 0));
    EXPECT_TRUE(Item("cLagrangeInsert")->isEnabled());
    EXPECT_TRUE(Item("cThreeBatten")->isEnabled());
    menu->hide();
}

TEST_F(MainWindowTest, StatusPanelFollowsTheFocusBetweenTheAreas) {
    EXPECT_EQ(Window().StatusText(), QStringLiteral("函数表输入区(可编辑)"));
    // Tab has to move the focus here; if Text1 took it as a character, the status text would not
    // change either.
    QTest::keyClick(Text1(), Qt::Key_Tab);
    EXPECT_TRUE(Text2()->hasFocus());
    EXPECT_EQ(Window().StatusText(), QStringLiteral("结果显示区(不可编辑)"));
    // A scroll area such as QPlainTextEdit receives mouse events on its viewport, so the click is
    // sent there and not to the control itself.
    QTest::mouseClick(Text1()->viewport(), Qt::LeftButton);
    EXPECT_TRUE(Text1()->hasFocus());
    EXPECT_EQ(Window().StatusText(), QStringLiteral("函数表输入区(可编辑)"));
    // Another status text stays until the focus really moves to the other area.
    Window().SetStatusText(QStringLiteral("/tmp/table.txt"));
    // Text1 already has the focus, so this call produces no focus change and the path set above
    // must survive it.
    Text1()->setFocus();
    EXPECT_EQ(Window().StatusText(), QStringLiteral("/tmp/table.txt"));
}

// The date and time panels use the Chinese short formats whatever the system locale is.
TEST_F(MainWindowTest, StatusBarShowsDateAndTimePanelsInChineseShortFormats) {
    auto* bar = Window().findChild<QWidget*>(QStringLiteral("StatusBar1"));
    ASSERT_NE(bar, nullptr);
    // The patterns check the shape and not the value, since the clock runs on during the test.
    // Months, days and hours may have one digit, while the year needs four and the minutes two;
    // Panel1 just has to hold some text.
    const struct {
        const char* name;
        const char* pattern;
    } panels[] = {{"Panel1", "."}, {"Panel2", "^\\d{4}/\\d{1,2}/\\d{1,2}$"}, {"Panel3", "^\\d{1,2}:\\d{2}$"}};
    for (const auto& panel : panels) {
        auto* label = bar->findChild<QLabel*>(QString::fromLatin1(panel.name));
        ASSERT_NE(label, nullptr) << panel.name;
        EXPECT_TRUE(QRegularExpression(QString::fromLatin1(panel.pattern)).match(label->text()).hasMatch())
            << panel.name << ": " << label->text().toStdString();
    }
}

TEST_F(MainWindowTest, ControlsCarryTheirNamesAndTheAreasTheirModes) {
    for (const char* name :
         {"Text1", "Text2", "picSplitter", "imgSplitter", "StatusBar1", "Toolbar1", "ProgressBar1"}) {
        EXPECT_NE(Window().findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    }
    // Both bars exist from the start and are merely hidden; later tests show them by loading
    // progress and by dragging the splitter.
    EXPECT_FALSE(Window().findChild<QWidget*>(QStringLiteral("ProgressBar1"))->isVisible());
    EXPECT_FALSE(Window().findChild<QWidget*>(QStringLiteral("picSplitter"))->isVisible());
    EXPECT_TRUE(Text2()->isReadOnly());
    EXPECT_FALSE(Text1()->isReadOnly());
    EXPECT_EQ(Text1()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(Text2()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(Window().windowTitle(), QStringLiteral("Korvane"));
    EXPECT_FALSE(Window().windowIcon().isNull());
}

// A read-only area could easily lose its caret as well. Down and Shift+End prove that the caret
// still moves and selects, then a letter and Backspace prove that neither replaces the selected
// word.
TEST_F(MainWindowTest, TheResultAreaCanBeReadAndSelectedFromTheKeyboardButNotChanged) {
    Window().SetResultText("first\r\nsecond\r\n");
    Text2()->setFocus();
    Key(Text2(), QKeySequence(Qt::Key_Down));
    Key(Text2(), QKeySequence(Qt::SHIFT | Qt::Key_End));
    EXPECT_EQ(Text2()->textCursor().selectedText(), QStringLiteral("second"));
    Key(Text2(), QKeySequence(Qt::Key_X));
    Key(Text2(), QKeySequence(Qt::Key_Backspace));
    // The text went in with CR LF, but the control reports each line break as a single line feed.
    EXPECT_EQ(Text2()->toPlainText(), QStringLiteral("first\nsecond\n"));
}

// Accelerators belong to the window: they act on Text1 whichever area has the focus.

// Copy takes the selection of Text2 when the focus is there and something is selected in it, by
// every route (accelerator, toolbar, menu); otherwise the selection of Text1, even an empty one.
TEST_F(MainWindowTest, CopyTakesTheResultSelectionOnlyWhenTheFocusIsThereAndItHasOne) {
    // The numeric value of the route appears in the failure trace: 0 for the accelerator, 1 for
    // the toolbar, 2 for the menu.
    enum class Route { Accelerator, Toolbar, Menu };
    struct Case {
        const char* name;
        bool focusInText2;
        bool text2Selection;
        bool text1Selection;
        const char* copied;
    };
    // The copied column follows from fixed positions: characters 4 to 10 of "the result text" are
    // "result", and characters 2 to 4 of "1 2 3" are "2 ".
    const Case cases[] = {
        {"result selection with the focus in Text2", true, true, true, "result"},
        {"result selection and nothing selected in Text1", true, true, false, "result"},
        {"no result selection: Text1's", true, false, true, "2 "},
        {"no selection anywhere: empty text", true, false, false, ""},
        {"focus in Text1: Text1's", false, true, true, "2 "},
        {"focus in Text1 with nothing selected there: empty text", false, true, false, ""},
    };
    QToolBar* toolbar = Window().findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    ASSERT_NE(toolbar, nullptr);
    // The toolbar action is found by its object name, which is the same text as its key, and
    // widgetForAction gives the button that stands for it, so that a real click can be sent.
    QWidget* copyButton = toolbar->widgetForAction(toolbar->findChild<QAction*>(QStringLiteral("复制")));
    ASSERT_NE(copyButton, nullptr);
    // Each of the three routes runs through all six cases, 18 runs in total, and each run sets up
    // text, selections, focus and clipboard afresh.
    for (const Route route : {Route::Accelerator, Route::Toolbar, Route::Menu}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << ", route " << static_cast<int>(route));
            Text1()->setPlainText(QStringLiteral("1 2 3"));
            Window().SetResultText("the result text");
            if (c.text1Selection) SetCaret(4, 2);
            // A new cursor on the document starts at 0 with nothing selected, so setting it also
            // clears a selection that the previous case left in Text2.
            QTextCursor result(Text2()->document());
            if (c.text2Selection) {
                result.setPosition(4);
                result.setPosition(10, QTextCursor::KeepAnchor);
            }
            Text2()->setTextCursor(result);
            QPlainTextEdit* focused = c.focusInText2 ? Text2() : Text1();
            focused->setFocus();
            // The marker tells an empty copy from no copy at all: where the expected text is
            // empty, a command that did nothing would leave "before" behind.
            QApplication::clipboard()->setText(QStringLiteral("before"));
            switch (route) {
                case Route::Accelerator:
                    Key(focused, QKeySequence(Qt::CTRL | Qt::Key_C));
                    break;
                case Route::Toolbar:
                    // The choice depends on which area has the focus, so this route also requires
                    // that pressing the button does not take the focus away from the area.
                    QTest::mouseClick(copyButton, Qt::LeftButton);
                    break;
                case Route::Menu:
                    Item("EditCopy")->trigger();
                    break;
            }
            EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8(c.copied));
        }
    }
}

// Cut, paste and delete keep to Text1 although Text2 has the focus and a selection.
TEST_F(MainWindowTest, CutWithTheFocusInTheResultAreaCutsTheInputSelection) {
    Text1()->setPlainText(QStringLiteral("1 2 3"));
    Window().SetResultText("result text");
    SetCaret(4, 2);
    // The whole result is selected as a decoy: if Text2 handled Ctrl+X itself, the clipboard would
    // hold "result text" instead of "2 ".
    Text2()->selectAll();
    Text2()->setFocus();
    Key(Text2(), QKeySequence(Qt::CTRL | Qt::Key_X));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("2 "));
    EXPECT_EQ(Text1()->toPlainText(), QStringLiteral("1 3"));
    EXPECT_EQ(Text2()->toPlainText(), QStringLiteral("result text"));
}

TEST_F(MainWindowTest, SelectAllInTheResultAreaSelectsTheWholeInput) {
    Text1()->setPlainText(QStringLiteral("1 2\n3 4"));
    Text2()->setFocus();
    Key(Text2(), QKeySequence(Qt::CTRL | Qt::Key_A));
    EXPECT_EQ(Text1()->textCursor().selectionStart(), 0);
    // characterCount() includes the closing paragraph mark of the document. "1 2\n3 4" has 7
    // characters and a count of 8, so a full selection ends at 7.
    EXPECT_EQ(Text1()->textCursor().selectionEnd(), Text1()->document()->characterCount() - 1);
    // Shows that Text2 did not act on Ctrl+A as well, although the key was sent to it.
    EXPECT_FALSE(Text2()->textCursor().hasSelection());
}

TEST_F(MainWindowTest, CutAndPasteWorkOnTheInputArea) {
    Text1()->setPlainText(QStringLiteral("1 2 3"));
    // Selects from 2 to the end, "2 3", so the cut leaves "1 " and puts a known text on the
    // clipboard for the paste that follows.
    SetCaret(5, 2);
    Key(Text1(), QKeySequence(Qt::CTRL | Qt::Key_X));
    EXPECT_EQ(Text1()->toPlainText(), QStringLiteral("1 "));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("2 3"));

    // Pasting goes to the caret of Text1 even while Text2 has the focus: "2 3" lands before "1 "
    // and the caret stays behind it at position 3, which is where the next paste continues.
    SetCaret(0);
    Text2()->setFocus();
    Key(Text2(), QKeySequence(Qt::CTRL | Qt::Key_V));
    EXPECT_EQ(Text1()->toPlainText(), QStringLiteral("2 31 "));
    EXPECT_TRUE(Text2()->toPlainText().isEmpty());

    // A CR LF from another program arrives as one line break; an empty clipboard inserts nothing.
    QApplication::clipboard()->setText(QStringLiteral("4\r\n5"));
    Window().PasteClipboard();
    EXPECT_EQ(Text1()->toPlainText(), QStringLiteral("2 34\n51 "));
    QApplication::clipboard()->clear();
    Window().PasteClipboard();
    EXPECT_EQ(Text1()->toPlainText(), QStringLiteral("2 34\n51 "));
}

TEST_F(MainWindowTest, DeleteRemovesALineBreakWholeAndNothingAtTheEnd) {
    struct Case {
        QString text;
        int caret, anchor;
        QString expected;
    };
    // An anchor of -1 means no selection. In the third case characters 1 to 5 of "1\n2\n3\n4" are
    // "\n2\n3", so "1\n4" remains; in the last one the caret stands before its anchor, and " 2 "
    // goes from "1 2 3".
    const Case cases[] = {
        {"1 2\r\n3 4", 3, -1, "1 23 4"},  // caret before the line break: both characters go
        {"1 2\n3 4", 7, -1, "1 2\n3 4"},  // caret at the very end: nothing changes
        {"1\n2\n3\n4", 5, 1, "1\n4"},     // a selection of several lines goes whole
        {"1 2", 0, -1, " 2"},
        {"1 2 3", 1, 4, "13"},  // selection made backwards
    };
    for (const Case& c : cases) {
        Window().SetInputText(c.text);
        SetCaret(c.caret, c.anchor);
        Key(Text1(), QKeySequence(Qt::Key_Delete));
        EXPECT_EQ(Text1()->toPlainText(), c.expected) << c.text.toStdString();
    }
    // From the result area, Del still deletes in Text1.
    Window().SetInputText(QStringLiteral("ab"));
    SetCaret(0);
    Text2()->setFocus();
    Key(Text2(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(Text1()->toPlainText(), QStringLiteral("b"));
}

// The three typed characters form one undo step, so a single Ctrl+Z empties the area and a single
// Ctrl+Y brings all of them back. The keys work while both menu entries stay hidden.
TEST_F(MainWindowTest, UndoAndRedoTypingInTheInputArea) {
    QTest::keyClicks(Text1(), QStringLiteral("1 2"));
    Key(Text1(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_TRUE(Text1()->toPlainText().isEmpty());
    Key(Text1(), QKeySequence(Qt::CTRL | Qt::Key_Y));
    EXPECT_EQ(Text1()->toPlainText(), QStringLiteral("1 2"));
    EXPECT_FALSE(Item("EditUndo")->isVisible());
    EXPECT_FALSE(Item("EditRecall")->isVisible());
}

TEST_F(MainWindowTest, InputTextReachesTheMethodsWithCrLfLineBreaks) {
    // A trailing CR may be the first half of a CR LF whose LF comes with the next append. The
    // pieces hold three line breaks; treating each CR and LF at the seams separately would give
    // five.
    Window().SetInputText(QStringLiteral("1 2\r\n3\r"));
    Window().AppendInputText(QStringLiteral("\n4\r"));  // a CR LF split between two appends
    Window().AppendInputText(QStringLiteral("\n"));
    // TextUtf8() returns CR LF breaks, unlike toPlainText(), which gives bare line feeds.
    EXPECT_EQ(Window().Text1()->TextUtf8(), "1 2\r\n3\r\n4\r\n");
}

// The toolbar: eleven positions; a button's key is its tooltip and chooses its command.

TEST_F(MainWindowTest, ToolbarHasElevenPositionsWithKeysAndPictures) {
    auto* toolbar = Window().findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    ASSERT_NE(toolbar, nullptr);
    // Eight buttons and three separators make the eleven positions; an empty string stands for a
    // separator, so the grouping is checked along with the order.
    const QStringList expected = {"新建", "打开", "", "保存", "", "剪切", "复制", "粘贴", "", "撤消", "恢复"};
    QStringList keys;
    for (QAction* action : toolbar->actions()) {
        keys.append(action->isSeparator() ? QString() : action->data().toString());
        // A separator has neither picture nor button, so the checks below would fail on it.
        if (action->isSeparator()) continue;
        EXPECT_EQ(action->toolTip(), action->data().toString());
        EXPECT_FALSE(action->icon().pixmap(16, 16).isNull()) << action->toolTip().toStdString();
        auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
    EXPECT_EQ(keys, expected);
}

TEST_F(MainWindowTest, ToolbarButtonsRunTheirCommands) {
    auto* toolbar = Window().findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    // Looks the button up by the key stored as its data and clicks it with the mouse. A key
    // without a button is reported as a failure, because otherwise the later checks would fail
    // without showing the cause.
    auto click = [toolbar](const QString& key) {
        for (QAction* action : toolbar->actions()) {
            if (action->data().toString() == key) {
                QTest::mouseClick(toolbar->widgetForAction(action), Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button " << key.toStdString();
    };
    // The text is typed so that the area has an undo history, as it would for a user.
    QTest::keyClicks(Text1(), QStringLiteral("1 2 3"));
    SetCaret(5, 4);
    click(QStringLiteral("复制"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("3"));
    click(QStringLiteral("剪切"));
    EXPECT_EQ(Text1()->toPlainText(), QStringLiteral("1 2 "));
    // With the caret at 0 the "3" is pasted in front of "1 2 ", giving "31 2 ". Undo must take
    // back exactly this paste and not the cut before it, and redo must bring it back.
    SetCaret(0);
    click(QStringLiteral("粘贴"));
    EXPECT_EQ(Text1()->toPlainText(), QStringLiteral("31 2 "));
    click(QStringLiteral("撤消"));
    EXPECT_EQ(Text1()->toPlainText(), QStringLiteral("1 2 "));
    click(QStringLiteral("恢复"));
    EXPECT_EQ(Text1()->toPlainText(), QStringLiteral("31 2 "));

    Window().SetResultText("x\r\n");
    click(QStringLiteral("新建"));
    EXPECT_TRUE(Text1()->toPlainText().isEmpty());
    EXPECT_TRUE(Text2()->toPlainText().isEmpty());
    // The result is checked both in the control and through ResultText(), since New has to clear
    // it in either view.
    EXPECT_EQ(Window().ResultText(), "");
    EXPECT_EQ(Window().StatusText(), QStringLiteral("状态"));

    Window().Toolbar1ButtonClick(QStringLiteral("no such key"));  // an unknown key does nothing
    EXPECT_TRUE(Text1()->toPlainText().isEmpty());
}

TEST_F(MainWindowTest, ToolbarFileButtonsReachTheFileCommands) {
    auto* toolbar = Window().findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    // Triggers the action directly, without a mouse click; the buttons themselves are covered by
    // the previous test.
    auto click = [toolbar](const QString& key) {
        for (QAction* action : toolbar->actions()) {
            if (action->data().toString() == key) action->trigger();
        }
    };
    Text1()->setPlainText(QStringLiteral("1 2 3"));
    // Answers are queued before the command that opens the dialog, because the command does not
    // return until the dialog has been answered.
    m_dialogs.Then([](QWidget* dialog) {
        EXPECT_NE(qobject_cast<QFileDialog*>(dialog), nullptr);
        qobject_cast<QDialog*>(dialog)->reject();
    });
    click(QStringLiteral("打开"));
    EXPECT_EQ(Text1()->toPlainText(), QStringLiteral("1 2 3")) << "a cancelled Open changes nothing";

    m_dialogs.PressOk();
    click(QStringLiteral("保存"));
    // ASSERT and not EXPECT, because the next line indexes the list. The cancelled file dialog is
    // entry 0 and the message about the empty result entry 1.
    ASSERT_EQ(m_dialogs.Seen().size(), 2);
    EXPECT_EQ(m_dialogs.Seen()[1].text, QStringLiteral("结果为空，不能保存#"));

    // No button carries the key of Save As, yet the key selects it.
    m_dialogs.Then([](QWidget* dialog) {
        EXPECT_NE(qobject_cast<QFileDialog*>(dialog), nullptr);
        qobject_cast<QDialog*>(dialog)->reject();
    });
    m_dialogs.PressOk();
    Window().Toolbar1ButtonClick(QStringLiteral("另存为"));
    // Save As adds two dialogs: the cancelled file dialog at index 2 and the message that nothing
    // was saved at index 3.
    ASSERT_EQ(m_dialogs.Seen().size(), 4);
    EXPECT_EQ(m_dialogs.Seen()[3].text, QStringLiteral("你没有存盘,数据没有被保存下来！"));
}

TEST_F(MainWindowTest, LoadProgressBarSitsBelowTheInputAreaWhileAFileLoads) {
    auto* bar = Window().findChild<QWidget*>(QStringLiteral("ProgressBar1"));
    // Taken as a copy, so that it keeps the old measures after the layout changes.
    const TwipsRect before = Window().Layout().text1;
    Window().ShowLoadProgress(100);
    EXPECT_TRUE(bar->isVisible());
    const double statusTop = Window().ScaleHeightTwips() - 390;
    // The bar is 350 twips high and ends where the status bar begins, 390 twips above the bottom
    // edge. Each value is converted to pixels by itself, as rounding a sum could differ by a pixel
    // from summing rounded values.
    EXPECT_EQ(bar->geometry(), QRect(TwipsToPixels(before.left), TwipsToPixels(statusTop - 350),
                                     TwipsToPixels(before.width), TwipsToPixels(350)));
    // The input area gives up exactly the height of the progress bar, in the layout and in the
    // real control, and gets it back on hiding.
    EXPECT_EQ(Window().Layout().text1.height, before.height - 350);
    EXPECT_EQ(Text1()->height(), TwipsToPixels(before.height - 350));
    Window().HideLoadProgress();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(Window().Layout().text1, before);
}

// Layout: the real window follows the rules, converted to pixels in one place.

TEST_F(MainWindowTest, WindowOpensAtItsDesignSizeWithTheAreasLaidOut) {
    // The window has a size in whole pixels, and at 96 dots per inch one pixel is 15 twips, hence
    // the tolerance.
    EXPECT_NEAR(Window().OuterWidthTwips(), 8790, 15);
    EXPECT_NEAR(Window().OuterHeightTwips(), 5970, 15);
    const MainLayout& layout = Window().Layout();
    EXPECT_EQ(layout.text1.left, 0);
    EXPECT_EQ(layout.text1.top, 480);
    EXPECT_EQ(layout.text1.width, 3000);
    EXPECT_EQ(layout.text1.height, Window().ScaleHeightTwips() - 390 - 420);
    // The control must match the layout after conversion: at 96 dots per inch a top of 480 twips
    // is 32 pixels and a width of 3000 twips is 200.
    EXPECT_EQ(Text1()->geometry(),
              QRect(0, TwipsToPixels(480), TwipsToPixels(3000), TwipsToPixels(layout.text1.height)));
    EXPECT_EQ(Text2()->x(), TwipsToPixels(layout.text2.left));
}

TEST_F(MainWindowTest, ShrinkingBelow3000TwipsBringsTheWindowBackTo3500) {
    // The limit and the restored size differ: a width below 3000 twips goes to 3500, not to 3000.
    // The height follows the same rule by itself.
    Window().resize(TwipsToPixels(2800), TwipsToPixels(5000));
    // The correction may arrive with later events, so the event loop runs until the width is back,
    // for at most two seconds.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Window().OuterWidthTwips() >= 3000; }, 2000));
    EXPECT_NEAR(Window().OuterWidthTwips(), 3500, 15);
    Window().resize(TwipsToPixels(5000), TwipsToPixels(2800));
    EXPECT_TRUE(QTest::qWaitFor([this] { return Window().OuterHeightTwips() >= 3000; }, 2000));
    EXPECT_NEAR(Window().OuterHeightTwips(), 3500, 15);
    EXPECT_EQ(Window().width(), TwipsToPixels(5000)) << "a width large enough stays";
}

// In a window narrower than the three panels together, the bar is cut at the window's right edge
// rather than drawing the panels over one another.
TEST_F(MainWindowTest, StatusPanelsNeverOverlapInASmallWindow) {
    Window().SetStatusText(QStringLiteral("/home/user/some rather long folder/table.txt"));
    // Three panels of at least 1440 twips need 4320, more than the 3500 the window offers, so the
    // bar has to run past the right edge.
    Window().resize(TwipsToPixels(3500), TwipsToPixels(3500));
    QTest::qWait(50);
    auto* bar = Window().findChild<QWidget*>(QStringLiteral("StatusBar1"));
    QRect previous;
    for (const char* name : {"Panel1", "Panel2", "Panel3"}) {
        const QRect panel = bar->findChild<QLabel*>(QString::fromLatin1(name))->geometry();
        EXPECT_GE(panel.width(), TwipsToPixels(1440)) << name;
        if (!previous.isNull()) {
            // QRect::right() is the last pixel inside the rectangle, so a strictly greater left
            // edge allows panels that touch but none that overlap.
            EXPECT_GT(panel.left(), previous.right()) << name;
        }
        previous = panel;
    }
    EXPECT_EQ(bar->x(), 0);
    EXPECT_EQ(bar->y() + bar->height(), Window().centralWidget()->height());
}

TEST_F(MainWindowTest, DraggingTheSplitterMovesTheBarThenTheAreasOnRelease) {
    auto* handle = Window().findChild<QWidget*>(QStringLiteral("imgSplitter"));
    auto* bar = Window().findChild<QWidget*>(QStringLiteral("picSplitter"));
    ASSERT_NE(handle, nullptr);
    // The press is at x = 0 of the handle, which makes the x of the later moves the distance
    // dragged.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(0, 10));
    EXPECT_TRUE(bar->isVisible());
    const int to = TwipsToPixels(1000);  // well past the right limit of the drag
    QTest::mouseMove(handle, QPoint(TwipsToPixels(8000), 10));
    // Dragging 8000 twips from about 3000 would reach 11000, so the bar stops at 500 twips short
    // of the outer width, about 8290 for a window 8790 wide.
    EXPECT_EQ(Window().Layout().picSplitter.left, Window().OuterWidthTwips() - 500);
    // While the button is down only the bar moves; the areas keep their widths until the release.
    EXPECT_EQ(Window().Layout().text1.width, 3000);
    QTest::mouseMove(handle, QPoint(to, 10));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(to, 10));
    EXPECT_FALSE(bar->isVisible());
    // 3000 twips plus the 1000 dragged. The distance was rounded to whole pixels, hence the
    // tolerance of one pixel.
    EXPECT_NEAR(Window().Layout().text1.width, 4000, 15);
    EXPECT_EQ(Text1()->width(), TwipsToPixels(Window().Layout().text1.width));
}

// Display settings.

TEST_F(MainWindowTest, FontChoiceAppliesToBothAreasAndDefaultsRestoreAllButTheFace) {
    Text1()->setPlainText(QStringLiteral("1 2 3"));
    Window().SetResultText("result\r\n");
    QFont chosen(QStringLiteral("Noto Sans CJK SC"));
    chosen.setPointSize(12);
    // The three queued steps follow the order in which dialogs ask for an answer: the font dialog,
    // the colour dialog opened from its button, then the font dialog again, which the last step
    // accepts.
    m_dialogs.Then([](QWidget* dialog) {  // the font dialog: pick the text colour first
        auto* colour = dialog->findChild<QPushButton*>(QStringLiteral("FontColour"));
        ASSERT_NE(colour, nullptr);
        colour->click();
    });
    m_dialogs.Then([](QWidget* dialog) {
        auto* colours = qobject_cast<QColorDialog*>(dialog);
        ASSERT_NE(colours, nullptr);
        colours->setCurrentColor(Qt::red);
        colours->accept();
    });
    m_dialogs.Then([chosen](QWidget* dialog) {
        auto* fonts = qobject_cast<QFontDialog*>(dialog);
        ASSERT_NE(fonts, nullptr);
        fonts->setCurrentFont(chosen);
        // The user picks the bold style in the dialog's style list.
        QListView* styles = fonts->findChildren<QListView*>().value(1);
        ASSERT_NE(styles, nullptr);
        const QModelIndexList bold =
            styles->model()->match(styles->model()->index(0, 0), Qt::DisplayRole, "Bold");
        ASSERT_FALSE(bold.isEmpty());
        styles->setCurrentIndex(bold.first());
        fonts->accept();
    });
    // All three steps queued above run inside this call.
    Window().ShowStyle();
    for (QPlainTextEdit* area : {Text1(), Text2()}) {
        EXPECT_EQ(area->font().pointSize(), 12);
        EXPECT_TRUE(area->font().bold());
        EXPECT_EQ(area->palette().color(QPalette::Text), QColor(Qt::red));
    }
    // The face is read back from the control, so the later check compares with the family in use
    // and not with the name that was asked for.
    const QString face = Text1()->font().family();
    EXPECT_EQ(face, Text2()->font().family());

    // Reopening the dialog and pressing OK keeps the style chosen before.
    m_dialogs.Then([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->accept(); });
    Window().ShowStyle();
    EXPECT_TRUE(Text1()->font().bold());
    EXPECT_EQ(Text1()->font().pointSize(), 12);
    EXPECT_EQ(Text1()->palette().color(QPalette::Text), QColor(Qt::red));

    Window().ShowDefault();
    const QPalette system = QApplication::palette();
    // The defaults bring back size 9, a plain style and the colours of the system palette, while
    // the face chosen before remains.
    for (QPlainTextEdit* area : {Text1(), Text2()}) {
        EXPECT_EQ(area->font().pointSize(), 9);
        EXPECT_FALSE(area->font().bold());
        EXPECT_FALSE(area->font().italic());
        EXPECT_FALSE(area->font().underline());
        EXPECT_FALSE(area->font().strikeOut());
        EXPECT_EQ(area->font().family(), face);
        EXPECT_EQ(area->palette().color(QPalette::Text), system.color(QPalette::Text));
        EXPECT_EQ(area->palette().color(QPalette::Base), system.color(QPalette::Base));
    }
    EXPECT_EQ(Text1()->toPlainText(), QStringLiteral("1 2 3"));
    // Changing the display must leave the result intact, including its CR LF line break.
    EXPECT_EQ(Window().ResultText(), "result\r\n");
}

TEST_F(MainWindowTest, ColourChoicesSetTheBackgroundAndThePlotColourAndCancelKeepsThem) {
    auto answerColour = [this](QColor colour) {
        // The colour is captured by value because the step runs later, when the dialog opens and
        // the call that queued it has already returned.
        m_dialogs.Then([colour](QWidget* dialog) {
            auto* colours = qobject_cast<QColorDialog*>(dialog);
            ASSERT_NE(colours, nullptr);
            colours->setCurrentColor(colour);
            colours->accept();
        });
    };
    answerColour(QColor(255, 255, 200));
    Window().ShowBackcolor();
    EXPECT_EQ(Text1()->palette().color(QPalette::Base), QColor(255, 255, 200));
    EXPECT_EQ(Text2()->palette().color(QPalette::Base), QColor(255, 255, 200));

    answerColour(QColor(0x12, 0x34, 0x56));
    Window().ShowPlotColour();
    // The components 0x12, 0x34 and 0x56 are packed as 0x12 + (0x34 << 8) + (0x56 << 16) =
    // 0x563412, the reverse of the usual RRGGBB order.
    EXPECT_EQ(Window().PlotColour(), 0x563412u) << "red in the low byte";

    m_dialogs.Then([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    Window().ShowPlotColour();
    EXPECT_EQ(Window().PlotColour(), 0x563412u);

    Window().ShowDefault();
    // Zero is black, so the defaults reset the plot colour along with the colours of the two
    // areas.
    EXPECT_EQ(Window().PlotColour(), 0u);
}

TEST_F(MainWindowTest, ClosingRunsTheClosingSequenceOnce) {
    // "File" is the object name of the exit entry inside the file menu, not of the menu, which is
    // mnuFile.
    Item("File")->trigger();
    // The count must be exactly one: an exit that ran the sequence itself and then again through
    // the closing of the window would give two.
    EXPECT_EQ(m_closings, 1);
    EXPECT_FALSE(Window().isVisible());
}

}  // namespace
}  // namespace korvane
