// The 分析 menu and the analysis window through the real main window: the menu follows the last
// result, the input boxes add rows, the table copies and saves, the charts follow the result.

#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>

#include "analysis/sample_results.h"
#include "app/analysis_commands.h"
#include "app/analysis_window.h"
#include "app/analysis_window_loader.h"
#include "app/vantrel.h"
#include "support/files.h"
#include "support/gui_support.h"
#include "support/qt_application.h"

namespace korvane {
namespace {

using test::DialogScript;

// Runs probe methods in the real main window, each leaving a prepared result or none, and checks
// what the analysis menu and window make of it. RunMethod passes the result on, a triggered menu
// action asks for its numbers through the scripted dialogs, and the tests read the rows and chart
// series back. Answers must be queued before the action is triggered, and Analysis() is null until
// a command has had something to show. Two tests go without the fixture: one fills an analysis
// window directly, the other calls the number reader.
void LeaveSquare(RunContext& run) {
    run.SetResultText("square\r\n");
    run.Result() = test::SquareResult();
}

void LeaveLine(RunContext& run) {
    run.SetResultText("line\r\n");
    run.Result() = test::LineResult();
}

// The least-squares cubic through six points as the fit prints it.
void LeaveCubic(RunContext& run) {
    run.SetResultText("cubic\r\n");
    RunResult result;
    result.method = "least-squares";
    result.x = {0, 1, 2, 3, 4, 5};
    result.y = {1, 2, 0, 3, 5, 4.5};
    result.pieces = {
        {" 1.41269841269841-1.88227513227513*x^1+1.2281746031746*x^2-0.143518518518519*x^3", 0, 5, 3}};
    // The fit gets the same six points and the degree 3. By the printed formula F(0) is
    // 1.41269841269841 where the table has 1, so this probe leaves residuals that are not zero,
    // about -0.41 at the first node.
    result.fit = LeastSquaresFit{result.x, result.y, 3, {}};
    run.Result() = result;
}

// Writes text but leaves Result() alone, as a run that refuses its input does. The menu has to
// follow the missing result, not the presence of output.
void LeaveNothing(RunContext& run) {
    run.SetResultText("refused\r\n");
}

// The tests choose a probe by its index here, so a new one belongs at the end.
const MethodEntry kProbes[] = {
    {"probeSquare", "square", "square", "", LeaveSquare},
    {"probeLine", "line", "line", "", LeaveLine},
    {"probeNothing", "nothing", "nothing", "", LeaveNothing},
    {"probeCubic", "cubic", "cubic", "", LeaveCubic},
};

class AnalysisWindowTest : public ::testing::Test {
  protected:
    // The factory has to be in place before the first analysis command, because that command
    // creates the window.
    void SetUp() override {
        UseAnalysisWindowFactory(MakeAnalysisWindow);
        m_window.show();
    }
    void TearDown() override { m_dialogs.ExpectAllAnswered(); }

    // Returns the state of the menu's own action and checks it against the items. The flag turns
    // false at the first disabled item, so a menu that is on with one item off fails, and so does
    // a menu that is off with all its items on.
    bool MenuEnabled() {
        auto* menu = m_window.findChild<QMenu*>(QStringLiteral("mnuAnalysis"));
        EXPECT_NE(menu, nullptr);
        bool items = true;
        for (QAction* item : menu->actions())
            items = items && item->isEnabled();
        EXPECT_EQ(items, menu->menuAction()->isEnabled());
        return menu->menuAction()->isEnabled();
    }
    void Trigger(const char* name) { m_window.findChild<QAction*>(QString::fromLatin1(name))->trigger(); }
    // The cast relies on the factory set in SetUp, which makes an AnalysisWindow. A null pointer
    // stays null through it, so tests can compare the result with nullptr.
    AnalysisWindow* Analysis() { return static_cast<AnalysisWindow*>(m_window.Analysis().Window()); }
    // The texts of one table row, trailing empty cells left out.
    QStringList Row(int row) {
        QStringList cells;
        QTableWidget* table = Analysis()->Table();
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem* item = table->item(row, column);
            cells << (item != nullptr ? item->text() : QString());
        }
        // Only cells at the end are dropped, so the remaining ones keep their column numbers. Rows
        // of different kinds fill different numbers of columns and can still be compared with
        // short lists.
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        return cells;
    }
    // The answer is queued first because the input box opens and closes inside trigger(); once it
    // returns, the new rows can be read.
    void Evaluate(const QString& answer) {
        m_dialogs.TypeAnswer(answer);
        Trigger("mnuAnalyseAt");
    }

    // Declared before the window, so the script exists before the window is built and outlives it.
    DialogScript m_dialogs;
    Vantrel m_window{kProbes};
};

TEST_F(AnalysisWindowTest, MenuIsEnabledWhileTheLastRunLeftAResult) {
    EXPECT_FALSE(MenuEnabled());
    m_window.RunMethod(kProbes[0]);
    EXPECT_TRUE(MenuEnabled());
    m_window.RunMethod(kProbes[2]);
    EXPECT_FALSE(MenuEnabled());
    // Brings a result back first, so that the disabled menu below is the work of FileNew and not
    // left over from the refused run.
    m_window.RunMethod(kProbes[0]);
    Trigger("FileNew");
    EXPECT_FALSE(MenuEnabled());
    EXPECT_FALSE(m_window.LastResult().has_value());
}

TEST_F(AnalysisWindowTest, EvaluationAsksForSeveralXAndAppendsARowForEach) {
    m_window.RunMethod(kProbes[0]);
    // The comma, the blank and the full-width comma all separate entries, while pi/4 stays one
    // expression. That makes four values, and with the caption row five rows.
    Evaluate(QStringLiteral(" 2.5, 0 pi/4，3 "));
    ASSERT_EQ(m_dialogs.Seen().size(), 1);
    EXPECT_EQ(m_dialogs.Seen()[0].kind, QStringLiteral("input"));
    EXPECT_EQ(m_dialogs.Seen()[0].title, QStringLiteral("求值"));
    ASSERT_NE(Analysis(), nullptr);
    EXPECT_TRUE(Analysis()->isVisible());
    EXPECT_EQ(Analysis()->windowTitle(), QStringLiteral("分析"));
    EXPECT_EQ(Analysis()->Table()->rowCount(), 5);
    EXPECT_EQ(Row(0), QStringList({"求值", "x", "F(x)", "F′(x)", "F″(x)", "分段", "说明"}));
    EXPECT_EQ(Row(1).mid(0, 3), QStringList({"求值", "2.5", "6.25"}));
    EXPECT_EQ(Row(2).value(1), QStringLiteral("0"));
    // The table runs from 1 to 3, so 0 and pi/4 lie outside it and are marked as extrapolated,
    // while 2.5 and 3 are not.
    EXPECT_EQ(Row(2).value(6), QStringLiteral("外推"));
    EXPECT_EQ(Row(3).value(1), QStringLiteral("0.785398163397448"));
    EXPECT_EQ(Row(3).value(6), QStringLiteral("外推"));
    EXPECT_EQ(Row(4).mid(0, 3), QStringList({"求值", "3", "9"}));
    // The trailing empty cells were cut off, and value() gives an empty string for an index past
    // the end.
    EXPECT_EQ(Row(4).value(6), QString());

    // A second request of the same kind goes on under the same captions; Cancel adds nothing.
    Evaluate(QStringLiteral("1"));
    m_dialogs.CancelInput();
    Trigger("mnuAnalyseAt");
    EXPECT_EQ(Analysis()->Table()->rowCount(), 6);
}

TEST_F(AnalysisWindowTest, IntegralNeedsTwoNumbersAndResidualsListEveryNode) {
    m_window.RunMethod(kProbes[0]);
    // One number is too few: the input box is followed by a message, which makes two boxes seen,
    // and no analysis window is created.
    m_dialogs.TypeAnswer(QStringLiteral("1"));
    m_dialogs.PressOk();
    Trigger("mnuAnalyseIntegral");
    ASSERT_EQ(m_dialogs.Seen().size(), 2);
    EXPECT_EQ(m_dialogs.Seen()[1].text, QStringLiteral("请输入两个数：积分的下限 a 和上限 b。"));
    EXPECT_EQ(Analysis(), nullptr);

    m_dialogs.TypeAnswer(QStringLiteral("3 1"));
    Trigger("mnuAnalyseIntegral");
    EXPECT_EQ(Row(0), QStringList({"积分", "下限 a", "上限 b", "积分值", "说明"}));
    EXPECT_EQ(Row(1).mid(0, 3), QStringList({"积分", "3", "1"}));
    // The limits are reversed, so the integral of x² from 3 to 1 is (1 - 27)/3 = -8.666…; only the
    // leading digits are compared because the last ones depend on rounding.
    EXPECT_TRUE(Row(1).value(3).startsWith(QStringLiteral("-8.666666666666")))
        << Row(1).value(3).toStdString();

    // Another kind of row starts with its own caption. Rows 2 to 5 are the residual caption and
    // three nodes, 6 and 7 the caption and value of the largest residual, eight rows in all with
    // the integral's two.
    Trigger("mnuAnalyseResiduals");
    EXPECT_EQ(Row(2), QStringList({"残差", "x", "y", "F(x)", "残差 y−F(x)"}));
    EXPECT_EQ(Row(3), QStringList({"残差", "1", "1", "1", "0"}));
    EXPECT_EQ(Row(5), QStringList({"残差", "3", "9", "9", "0"}));
    EXPECT_EQ(Row(7), QStringList({"最大残差", "0"}));
    EXPECT_EQ(Analysis()->Table()->rowCount(), 8);
}

TEST_F(AnalysisWindowTest, CtrlCCopiesTheSelectionAsTabSeparatedText) {
    m_window.RunMethod(kProbes[0]);
    Trigger("mnuAnalyseResiduals");
    QTableWidget* table = Analysis()->Table();
    // The ranges are given as top, left, bottom, right. Together they span rows 1 to 2 and columns
    // 1 to 4, and cells of that rectangle outside the selection are copied as empty text, so row 2
    // becomes 2, 4 and two empty cells.
    table->setRangeSelected(QTableWidgetSelectionRange(1, 1, 2, 2), true);
    table->setRangeSelected(QTableWidgetSelectionRange(1, 4, 1, 4), true);
    QApplication::clipboard()->clear();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1\t1\t\t0\n2\t4\t\t\n"));
}

TEST_F(AnalysisWindowTest, SavesEveryRowAsCsvWithAByteOrderMark) {
    m_window.RunMethod(kProbes[0]);
    Evaluate(QStringLiteral("2.5"));
    Trigger("mnuAnalyseResiduals");
    // The two derivative cells are taken from the table, so the test demands that file and table
    // agree without fixing their digits. Empty cells at the end of a row get no commas: the first
    // data row has five fields under a caption of seven.
    const std::string expected =
        "\xEF\xBB\xBF"
        "求值,x,F(x),F′(x),F″(x),分段,说明\r\n"
        "求值,2.5,6.25," +
        Analysis()->Table()->item(1, 3)->text().toStdString() + "," +
        Analysis()->Table()->item(1, 4)->text().toStdString() +
        "\r\n"
        "残差,x,y,F(x),残差 y−F(x)\r\n"
        "残差,1,1,1,0\r\n"
        "残差,2,4,4,0\r\n"
        "残差,3,9,9,0\r\n"
        "最大残差,|残差|的最大值\r\n"
        "最大残差,0\r\n";
    EXPECT_EQ(Analysis()->CsvBytes().toStdString(), expected);

    const test::ScratchFolder folder;
    const QString path = QString::fromStdString(folder.Path("分析.csv"));
    // A start value that no chooser call would leave behind: an empty proposal then proves that
    // the chooser was asked and had no earlier file name.
    QString proposed = QStringLiteral("<not asked>");
    Analysis()->SetFileChooser([&](QWidget*, const QString& name) {
        proposed = name;
        return path;
    });
    Analysis()->SaveCsv();
    EXPECT_EQ(proposed, QString());
    EXPECT_EQ(test::ReadFile(path.toStdString()), expected);
    // The second save proposes the path chosen the first time.
    Analysis()->SaveCsv();
    EXPECT_EQ(proposed, path);
}

TEST_F(AnalysisWindowTest, ChartSamplesTheCurveOverTheVisibleRangeAndReturnsToTheWhole) {
    m_window.RunMethod(kProbes[0]);
    Evaluate(QStringLiteral("2"));
    AnalysisWindow* window = Analysis();
    // Returns the smallest and largest x of the curve's points and checks each point against x² on
    // the way. An empty curve would return the start values and fail the comparisons.
    auto range = [window] {
        double lo = 1e300, hi = -1e300;
        for (const QPointF& p : window->Curve()->points()) {
            lo = std::min(lo, p.x());
            hi = std::max(hi, p.x());
            EXPECT_NEAR(p.y(), p.x() * p.x(), 1e-12);
        }
        return std::pair{lo, hi};
    };
    EXPECT_EQ(range(), std::pair(1.0, 3.0));
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("ResidualChart"))->isVisible());

    auto* axis = qobject_cast<QValueAxis*>(window->ResultChart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    // Narrowing the axis must sample the curve anew: more than 100 points have to lie within a
    // tenth of a unit, with the ends exactly on the visible range.
    axis->setRange(1.5, 1.6);
    EXPECT_EQ(range(), std::pair(1.5, 1.6));
    EXPECT_GT(window->Curve()->count(), 100);

    window->ShowWholePicture();
    EXPECT_EQ(range(), std::pair(1.0, 3.0));
    // The whole picture leaves a margin beside the table, though the curve itself stops at 1 and
    // 3.
    EXPECT_LT(axis->min(), 1.0);
    EXPECT_GT(axis->max(), 3.0);

    // The keys zoom the chart that has the focus, and Home returns to the whole picture.
    auto* view = window->findChild<QWidget*>(QStringLiteral("AnalysisChart"));
    const double width = axis->max() - axis->min();
    QTest::keyClick(view, Qt::Key_Plus);
    // One press of Plus leaves four fifths of the width, so a range 2.5 wide would become 2.
    EXPECT_NEAR(axis->max() - axis->min(), width * 0.8, width * 1e-6);
    EXPECT_GE(range().first, axis->min());
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_NEAR(axis->max() - axis->min(), width, width * 1e-9);

    window->ShowPointer(2.5);
    EXPECT_EQ(window->PointerText(), QStringLiteral("指针处：x=2.5，F(x)=6.25"));
}

TEST_F(AnalysisWindowTest, LeastSquaresShowsTheResidualsAndTheFitRowsAndANewRunStartsAfresh) {
    m_window.RunMethod(kProbes[1]);
    Trigger("mnuAnalyseResiduals");
    AnalysisWindow* window = Analysis();
    auto* residualView = window->findChild<QWidget*>(QStringLiteral("ResidualChart"));
    EXPECT_TRUE(residualView->isVisible());
    const QList<QAbstractSeries*> series = window->ResidualChart()->series();
    // The residual chart may hold further series, so the one with the four residuals is found by
    // its name.
    const auto named = std::ranges::find_if(
        series, [](QAbstractSeries* s) { return s->name() == QStringLiteral("残差 y−F(x)"); });
    ASSERT_NE(named, series.end());
    EXPECT_EQ(static_cast<QXYSeries*>(*named)->count(), 4);
    // The residuals take rows 0 to 6: a caption, four nodes, and the caption and value of the
    // largest. The fit row then reads 4 points, degree 1 and 4 - 1 - 1 = 2 degrees of freedom.
    EXPECT_EQ(Row(7).value(0), QStringLiteral("拟合优度"));
    EXPECT_EQ(Row(8).mid(0, 4), QStringList({"拟合优度", "4", "1", "2"}));
    EXPECT_EQ(Row(10).mid(0, 2), QStringList({"系数", "0"}));
    EXPECT_EQ(Row(11).mid(0, 2), QStringList({"系数", "1"}));

    // The window stays the same object over the runs, so the pointers taken above remain usable; a
    // new result empties its table and hides the residual chart.
    m_window.RunMethod(kProbes[0]);
    EXPECT_EQ(window->Table()->rowCount(), 0);
    EXPECT_FALSE(residualView->isVisible());
    m_window.RunMethod(kProbes[2]);
    EXPECT_EQ(window->Curve()->count(), 0);
}

// A long table shows every k-th point, its first and last always; the curve spans all of it.
TEST(AnalysisChart, ALongTableIsThinnedToSomeThousandMarkers) {
    // Without the fixture the application object has to be created here, before any widget.
    test::Application();
    RunResult result = test::LineResult();
    result.x.clear();
    result.y.clear();
    for (int i = 0; i < 20000; ++i) {
        result.x.push_back(i);
        result.y.push_back(i % 7);
    }
    result.fit = LeastSquaresFit{result.x, result.y, 1, {}};
    AnalysisWindow window;
    window.SetResult(result);
    const QList<QAbstractSeries*> series = window.ResultChart()->series();
    const auto markers = std::ranges::find_if(
        series, [](QAbstractSeries* s) { return s->type() == QAbstractSeries::SeriesTypeScatter; });
    ASSERT_NE(markers, series.end());
    const QList<QPointF> points = static_cast<QXYSeries*>(*markers)->points();
    EXPECT_LE(points.size(), 4000);
    EXPECT_GE(points.size(), 1000);
    EXPECT_EQ(points.front(), QPointF(0, 0));
    // The last point needs care of its own: with a step of 5, for example, the thinning would end
    // at 19995.
    EXPECT_EQ(points.back(), QPointF(19999, 19999 % 7));
    EXPECT_EQ(window.Curve()->points().back().x(), 19999);
}

TEST(AnalysisNumbers, EachIsReadLikeATableEntry) {
    EXPECT_EQ(ReadAnalysisNumbers(QStringLiteral("  ")), std::vector<double>{});
    // Blanks, commas and tabs separate, several in a row count as one, and an entry may be an
    // expression: sqr is the square root, so sqr(4) gives 2.
    const std::vector<double> read = ReadAnalysisNumbers(QStringLiteral("1,2  -3e2\tsqr(4)"));
    EXPECT_EQ(read, (std::vector<double>{1, 2, -300, 2}));
}

// The window as a user sees it after the three commands; with KORVANE_SCREENSHOT set to a file name
// the picture is saved there (scripts/take-analysis-screenshot).
TEST_F(AnalysisWindowTest, DrawsALeastSquaresCubicWithItsRowsAndCharts) {
    m_window.RunMethod(kProbes[3]);
    Evaluate(QStringLiteral("2.5 6"));
    m_dialogs.TypeAnswer(QStringLiteral("0 5"));
    Trigger("mnuAnalyseIntegral");
    Trigger("mnuAnalyseResiduals");
    AnalysisWindow* window = Analysis();
    window->resize(1120, 1000);
    window->Table()->scrollToTop();
    window->activateWindow();
    window->ShowPointer(3.2);
    // Lets the event loop handle the resize and the painting before the window is grabbed.
    QTest::qWait(200);
    // Evaluation fills rows 0 to 2, the integral 3 and 4, the residuals 5 to 13, so the fit values
    // stand in row 15: 6 points, degree 3 and 6 - 3 - 1 = 2.
    EXPECT_EQ(Row(15).mid(0, 4), QStringList({"拟合优度", "6", "3", "2"}));
    const QList<QAbstractSeries*> residuals = window->ResidualChart()->series();
    EXPECT_TRUE(std::ranges::any_of(
        residuals, [](QAbstractSeries* s) { return static_cast<QXYSeries*>(s)->count() == 6; }));
    const QPixmap picture = window->grab();
    EXPECT_FALSE(picture.isNull());
    const QByteArray file = qgetenv("KORVANE_SCREENSHOT");
    if (!file.isEmpty()) {
        EXPECT_TRUE(picture.save(QString::fromLocal8Bit(file)));
    }
}

}  // namespace
}  // namespace korvane
