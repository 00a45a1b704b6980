// Method runs through the real window: the Qt boxes of the run context, the result model shown in
// Text2, and a method of the registry end to end with scripted answers.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/result_area.h"
#include "app/result_rows.h"
#include "app/vantrel.h"
#include "methods/registry.h"
#include "plot/plot_window.h"
#include "support/gui_support.h"
#include "support/qt_application.h"

namespace korvane {
namespace {

using test::DialogScript;
using test::SeenBox;

// AskTwice assigns its first answer here and appends the rest, so text left by an earlier test
// doesn't leak into the next one.
std::string g_answers;  // what the probe methods received

// Ends every recorded answer with a bar, so that an empty answer still shows: "4", a cancelled box
// and Yes give "4||yes|". The empty titles make the run context supply its own.
void AskTwice(RunContext& run) {
    run.SetResultText("start\r\n");
    g_answers = run.InputBox("first line\r\nsecond line", "", "1") + "|";
    g_answers += run.InputBox("again", "Own title", "") + "|";
    const MessageAnswer question =
        run.MessageBox("plot?", "Question", MessageButtons::YesNo, MessageIcon::Question);
    g_answers += question == MessageAnswer::Yes ? "yes|" : "no|";
    run.MessageBox("refused", "", MessageButtons::Ok, MessageIcon::Critical);
    run.MessageBox("note", "", MessageButtons::Ok, MessageIcon::Exclamation);
}

// Writes a long result in many appends, with a CR LF split around a box.
void WriteLong(RunContext& run) {
    // The text stops between CR and LF while the box is open, so the area has to show a lone CR as
    // a line break and must not add a second one when the LF arrives.
    run.SetResultText("head\r");
    run.MessageBox("midway", "", MessageButtons::Ok, MessageIcon::None);
    run.AppendResultText("\n");
    for (int i = 0; i < 20000; ++i)
        run.AppendResultText("line " + std::to_string(i) + "\r\n");
}

// The exception text speaks of memory, yet the test expects the general message: the message
// follows the type of the exception and not its text.
void Fail(RunContext& run) {
    run.SetResultText("partial\r\n");
    throw std::runtime_error("out of memory while building the table");
}

void FailWithoutAnExceptionClass(RunContext& run) {
    run.SetResultText("partial\r\n");
    // An int is caught by no handler for std::exception, so this probe reaches only a handler that
    // takes everything.
    throw 42;
}

void RunOutOfMemory(RunContext& run) {
    run.SetResultText("partial\r\n");
    throw std::bad_alloc();
}

// The tests pick probes by index, so a new entry belongs at the end; inserting one earlier changes
// which method they run.
const MethodEntry kProbes[] = {
    {"probeAsk", "ask", "ask", "", AskTwice},
    {"probeLong", "long", "long", "", WriteLong},
    {"probeFail", "fail", "fail", "", Fail},
    {"probeOddFail", "odd", "odd", "", FailWithoutAnExceptionClass},
    {"probeNoMemory", "memory", "memory", "", RunOutOfMemory},
};

class MethodRunTest : public ::testing::Test {
  protected:
    // A plot window outlives its main window, so it is closed here; otherwise the next test would
    // find it through CurrentPlotWindow.
    void TearDown() override {
        m_dialogs.ExpectAllAnswered();
        if (QWidget* plot = CurrentPlotWindow()) plot->close();
    }
    // Answers are queued before the run, in the order the boxes will appear, because a modal box
    // holds up the run until it is answered.
    DialogScript m_dialogs;
};

TEST_F(MethodRunTest, BoxesShowTheirTextsTitlesAndButtonsAndCancelGivesTheEmptyText) {
    Vantrel window(kProbes);
    window.show();
    // One answer for each box of AskTwice, in its order: two inputs, the question, then the two
    // notices.
    m_dialogs.TypeAnswer(QStringLiteral("4"));
    m_dialogs.CancelInput();
    m_dialogs.PressYes();
    m_dialogs.PressOk();
    m_dialogs.PressOk();
    window.RunMethod(kProbes[0]);

    EXPECT_EQ(g_answers, "4||yes|");
    // Each entry holds the kind, title, text, preset input and icon. CR LF in a prompt is shown as
    // one line break, an empty title becomes the program's name, and Exclamation maps to the
    // Warning icon.
    const QList<SeenBox> expected = {
        {"input", "Korvane", "first line\nsecond line", "1", 0},
        {"input", "Own title", "again", "", 0},
        {"message", "Question", "plot?", "", QMessageBox::Question},
        {"message", "Korvane", "refused", "", QMessageBox::Critical},
        {"message", "Korvane", "note", "", QMessageBox::Warning},
    };
    EXPECT_EQ(m_dialogs.Seen(), expected);
    EXPECT_EQ(window.Text2()->toPlainText(), QStringLiteral("start\n"));
}

TEST_F(MethodRunTest, QuestionAnsweredNoOrClosedGivesNo) {
    Vantrel window(kProbes);
    window.show();
    // Accepting an empty input gives the method the same empty text as cancelling it, hence "||"
    // at the start of the expected answers.
    m_dialogs.TypeAnswer(QString());
    m_dialogs.TypeAnswer(QString());
    // Rejecting the dialog stands for closing it without pressing a button, which the method must
    // receive as No.
    m_dialogs.Then([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    m_dialogs.PressOk();
    m_dialogs.PressOk();
    window.RunMethod(kProbes[0]);
    EXPECT_EQ(g_answers, "||no|");
}

TEST_F(MethodRunTest, ResultAreaShowsTheTextSoFarAtEachBoxAndTheWholeModelAtTheEnd) {
    Vantrel window(kProbes);
    window.show();
    // This runs inside RunMethod, while the box is still open. It has to press OK itself, or the
    // run would never continue.
    m_dialogs.Then([&window](QWidget* dialog) {
        EXPECT_EQ(window.Text2()->toPlainText(), QStringLiteral("head\n"));
        qobject_cast<QMessageBox*>(dialog)->button(QMessageBox::Ok)->click();
    });
    window.RunMethod(kProbes[1]);

    std::string model = "head\r\n";
    QString shown = QStringLiteral("head\n");
    for (int i = 0; i < 20000; ++i) {
        model += "line " + std::to_string(i) + "\r\n";
        shown += QStringLiteral("line %1\n").arg(i);
    }
    EXPECT_EQ(window.ResultText(), model) << "the model keeps CR LF";
    EXPECT_EQ(window.Text2()->toPlainText(), shown);
    // One block for the head, 20000 for the lines and an empty one after the last line break.
    EXPECT_EQ(window.Text2()->document()->blockCount(), 20002);
}

// A text of more lines than the area shows at once: its first lines at once, the rest while the event
// loop runs (more text appended meanwhile follows in order), and at once when a key, a click or a
// copy works the area. Replacing the model drops what was still to come.
TEST_F(MethodRunTest, ALongAppendedTextCatchesUpWhileTheLoopRunsOrAtOnceWhenTheAreaIsWorked) {
    Vantrel window(kProbes);
    window.show();
    ResultArea& area = *window.Text2();
    // Gives the same lines twice: with CR LF as the model takes them, and with LF as toPlainText
    // returns them.
    const auto lines = [](int from, int count) {
        std::pair<std::string, QString> text;
        for (int i = from; i < from + count; ++i) {
            text.first += "line " + std::to_string(i) + "\r\n";
            text.second += QStringLiteral("line %1\n").arg(i);
        }
        return text;
    };
    // More lines than the area takes in one go, so that Refresh has to leave a remainder for
    // later.
    const int many = static_cast<int>(ResultArea::kLinesAtOnce) + 5000;
    const auto [head, shownHead] = lines(0, 10);
    const auto [body, shownBody] = lines(10, many);
    const auto [tail, shownTail] = lines(10 + many, 3);
    // The loop below relies on these positions: entry 0 waits for the event loop instead of being
    // called, and entry 3 is the copy whose clipboard text is checked.
    const std::function<void()> works[] = {
        [] {},  // nothing: the event loop catches up
        [&] { QTest::keyClick(&area, Qt::Key_Down); },
        [&] { QTest::mouseClick(area.viewport(), Qt::LeftButton); },
        [&] {
            area.selectAll();
            area.copy();
        },
    };
    for (std::size_t w = 0; w < std::size(works); ++w) {
        SCOPED_TRACE(w);
        area.SetText(head);
        area.Append(body);
        area.Refresh();
        EXPECT_TRUE(area.CatchingUp());
        // The 10 head lines, the first part of the body and the empty block after the last line
        // break.
        EXPECT_EQ(area.document()->blockCount(), 10 + static_cast<int>(ResultArea::kFirstLines) + 1);
        // Appended while part of the body is still waiting, so the tail must queue behind it and
        // not be shown ahead of it.
        area.Append(tail);
        area.Refresh();
        if (w == 0) {
            ASSERT_TRUE(test::SpinUntil([&] { return !area.CatchingUp(); }, 10000));
        } else {
            works[w]();
            EXPECT_FALSE(area.CatchingUp());
        }
        EXPECT_EQ(area.toPlainText(), shownHead + shownBody + shownTail);
        if (w == 3) {
            EXPECT_EQ(QApplication::clipboard()->text(), shownHead + shownBody + shownTail);
        }
    }
    area.SetText(head);
    area.Append(body);
    area.Refresh();
    area.SetText("new\r\n");
    // The condition is never true, so this just runs the event loop for 50 ms, giving any leftover
    // catching up the chance to add old lines after the new text.
    test::SpinUntil([] { return false; }, 50);
    EXPECT_FALSE(area.CatchingUp());
    EXPECT_EQ(area.toPlainText(), QStringLiteral("new\n"));
}

// A formula line of megabytes is shown in rows broken between terms, so the result area stays quick
// to paint; the model, and what copying from the area gives, keep the line whole.
TEST_F(MethodRunTest, ALineLongerThanARowIsShownInRowsAndCopiedWhole) {
    Vantrel window(kProbes);
    window.show();
    const int row = ResultArea::kRowLength;
    std::string formula = "L(x)=1.5E+15*(x-1)";
    // Each term adds 14 characters, so the length ends between 2 * row + 7 and 2 * row + 20: too
    // long for two rows, and expected to fill three.
    while (formula.size() < static_cast<std::size_t>(2 * row + 7))
        formula += "-2*(x-1)*(x+3)";
    const QString shownFormula = QString::fromStdString(formula);
    const QString indent(kContinuationIndent, u' ');

    for (const bool inOnePiece : {true, false}) {
        SCOPED_TRACE(inOnePiece ? "replaced" : "appended after a shown part");
        if (inOnePiece) {
            window.Text2()->Replace("head\r\n" + formula + "\r\nend\r\n");
        } else {
            // Shows the first five characters, "L(x)=", as an unfinished line. The append below
            // starts at offset 5, so the area must extend a line already on screen and still break
            // it into the same rows.
            window.Text2()->Replace("head\r\nL(x)=");
            window.Text2()->Refresh();
            window.Text2()->Append(formula.substr(5) + "\r\nend\r\n");
        }
        window.Text2()->Refresh();

        EXPECT_EQ(window.ResultText(), "head\r\n" + formula + "\r\nend\r\n");
        const QTextDocument* shown = window.Text2()->document();
        // The head, three rows of the formula, the end line and the empty block after the last
        // line break.
        ASSERT_EQ(shown->blockCount(), 1 + 3 + 2);
        QString joined;
        for (int number = 1; number <= 3; ++number) {
            const QString text = shown->findBlockByNumber(number).text();
            // The indent of a continuation row comes on top of the row length. It is not part of
            // the formula, so it is cut off before the rows are joined.
            EXPECT_LE(text.size(), row + (number > 1 ? kContinuationIndent : 0));
            if (number > 1) {
                EXPECT_TRUE(text.startsWith(indent + u'-')) << "row " << number << " starts between terms";
                joined += text.mid(kContinuationIndent);
            } else {
                joined += text;
            }
        }
        EXPECT_EQ(joined, shownFormula);

        // Cleared so that text copied in the previous round can't satisfy the check.
        QApplication::clipboard()->clear();
        window.Text2()->selectAll();
        window.Text2()->copy();
        EXPECT_EQ(QApplication::clipboard()->text(), "head\n" + shownFormula + "\nend\n");

        // From three characters before the end of the first row to three after the indent of the next.
        const QTextBlock first = shown->findBlockByNumber(1);
        QTextCursor part(window.Text2()->document());
        // QTextBlock::length() counts the block's separator, hence the - 1. With a first row of
        // 100 characters, length() is 101 and the selection starts at 97; it spans three
        // characters, the row break, the indent and three more, and must copy as the six formula
        // characters from 97 on.
        part.setPosition(first.position() + first.length() - 1 - 3);
        part.setPosition(shown->findBlockByNumber(2).position() + kContinuationIndent + 3,
                         QTextCursor::KeepAnchor);
        window.Text2()->setTextCursor(part);
        window.Text2()->copy();
        EXPECT_EQ(QApplication::clipboard()->text(), shownFormula.mid(first.length() - 1 - 3, 6));
    }
}

TEST_F(MethodRunTest, AFailureEscapingAMethodIsReportedAndTheWindowGoesOn) {
    Vantrel window(kProbes);
    window.show();
    const struct {
        const MethodEntry& method;
        QString message;
    } cases[] = {
        {kProbes[2], QStringLiteral("出现意外错误，命令没有完成！")},
        {kProbes[3], QStringLiteral("出现意外错误，命令没有完成！")},
        {kProbes[4], QStringLiteral("内存不足，命令没有完成！")},
    };
    for (const auto& c : cases) {
        // Emptied before each case, so "partial" must come from this run: what a method wrote
        // before failing stays visible.
        window.SetResultText({});
        m_dialogs.PressOk();
        // Goes through the menu action, found by the probe's item name, so the failure takes the
        // path of a user's command.
        window.findChild<QAction*>(QString::fromUtf8(c.method.itemName))->trigger();
        ASSERT_FALSE(m_dialogs.Seen().isEmpty());
        EXPECT_EQ(m_dialogs.Seen().last().text, c.message);
        EXPECT_EQ(m_dialogs.Seen().last().icon, QMessageBox::Critical);
        EXPECT_EQ(window.Text2()->toPlainText(), QStringLiteral("partial\n"));
    }
    // The list grows over all the cases, so three entries mean exactly one box for each failure.
    EXPECT_EQ(m_dialogs.Seen().size(), 3);
}

TEST(DialogWatchdog, FailsAndClosesADialogNoTestExpected) {
    static Vantrel* window = nullptr;
    Vantrel shown(kProbes);
    window = &shown;
    // The failing probe opens a message box for which no answer is queued. The script must report
    // it as a test failure, which is expected here, and close it, or RunMethod would not return.
    EXPECT_NONFATAL_FAILURE(
        {
            DialogScript unanswered;
            window->RunMethod(kProbes[2]);
        },
        "unexpected modal dialog");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MethodRunTest, ARefusedTableShowsTheMethodsMessageAndEmptiesTheResultArea) {
    Vantrel window(MethodRegistry());
    window.show();
    // Put there first so that the empty result at the end proves the refused run cleared it.
    window.SetResultText("earlier result\r\n");
    window.Text1()->setPlainText(QStringLiteral("1 2\n1 4"));
    m_dialogs.PressOk();
    window.findChild<QAction*>(QStringLiteral("cLagrangeInsert"))->trigger();
    ASSERT_EQ(m_dialogs.Seen().size(), 1);
    EXPECT_EQ(m_dialogs.Seen()[0].text,
              QStringLiteral("函数表中，变量x与函数值f(x)没有一一对应或少于两组，请重新输入！"));
    EXPECT_EQ(m_dialogs.Seen()[0].title, QStringLiteral("Korvane"));
    EXPECT_EQ(window.ResultText(), "");
    EXPECT_TRUE(window.Text2()->toPlainText().isEmpty());
}

TEST_F(MethodRunTest, LagrangeFromTheMenuWritesTheWorkedSolutionAndOpensThePlot) {
    Vantrel window(MethodRegistry());
    window.show();
    QTest::keyClicks(window.Text1(), QStringLiteral("1 2 3"));
    QTest::keyClick(window.Text1(), Qt::Key_Return);
    QTest::keyClicks(window.Text1(), QStringLiteral("1 4 9"));
    m_dialogs.TypeAnswer(QStringLiteral("4"));
    m_dialogs.PressYes();
    QAction* item = window.findChild<QAction*>(QStringLiteral("cLagrangeInsert"));
    ASSERT_NE(item, nullptr);
    item->trigger();

    const QList<SeenBox>& seen = m_dialogs.Seen();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], (SeenBox{"input", "Korvane",
                                QStringLiteral("想要求出f(x)在x=？处的近似值吗？\n如果要，请输入 x "
                                               "的值，然后单击确定\n如果不需要，单击取消退出。"),
                                "1", 0}));
    EXPECT_EQ(seen[1].text, QStringLiteral("是否要画出该插值函数的散点图的图形？"));
    EXPECT_EQ(seen[1].title, QStringLiteral("画图询问"));

    // For x = 1, 2, 3 and f = 1, 4, 9 the coefficients are 1/((1-2)(1-3)) = 0.5, 4/((2-1)(2-3)) =
    // -4 and 9/((3-1)(3-2)) = 4.5. At x = 4 the terms are 1 - 12 + 27 = 16.
    const std::string tail = std::string(
                                 "得出 "
                                 "2"
                                 " 次拉格朗日插值多项式为："
                                 "\r\n"
                                 " L(x)=") +
                             "0.5*(x-2)*(x-3)-4*(x-1)*(x-3)+4.5*(x-1)*(x-2)" + "\r\n" +
                             "\r\n"
                             "函数式 F(x) 在"
                             "  x="
                             "4"
                             " 的近似值为："
                             "\r\n"
                             " N("
                             "4"
                             ")="
                             "16"
                             "\r\n";
    const std::string& result = window.ResultText();
    // Stops the test when the result is too short; the unsigned subtraction below would wrap and
    // substr would throw.
    ASSERT_GE(result.size(), tail.size());
    EXPECT_EQ(result.substr(result.size() - tail.size()), tail);
    EXPECT_EQ(window.Text2()->toPlainText(),
              QString::fromStdString(result).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    // The plot spans the table's first to last x, not the point 4 that was asked for.
    EXPECT_EQ(window.Plot().XStart, 1);
    EXPECT_EQ(window.Plot().XEnd, 3);
    QWidget* plot = CurrentPlotWindow();
    ASSERT_NE(plot, nullptr);
    EXPECT_TRUE(plot->isVisible());

    // Closing the main window leaves the plot window open.
    int closings = 0;
    // Counts calls in place of the usual closing sequence, showing that close() runs it exactly
    // once.
    window.SetClosingSequence([&closings] { ++closings; });
    window.close();
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(CurrentPlotWindow(), plot);
    EXPECT_TRUE(plot->isVisible());
}

}  // namespace
}  // namespace korvane
