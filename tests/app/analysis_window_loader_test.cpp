// The analysis window from its plugin, as the program gets it: loaded when a 分析 command first
// shows the window, and a clear message instead of the window when the plugin cannot be loaded.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QTableWidget>

#include "analysis/sample_results.h"
#include "app/analysis_commands.h"
#include "app/analysis_window_loader.h"
#include "app/vantrel.h"
#include "support/gui_support.h"

namespace korvane {
namespace {

bool Mapped(const char* name) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

void LeaveSquare(RunContext& run) {
    run.SetResultText("square\r\n");
    run.Result() = test::SquareResult();
}

const MethodEntry kProbes[] = {{"probeSquare", "square", "square", "", LeaveSquare}};

class AnalysisWindowPlugin : public ::testing::Test {
  protected:
    void SetUp() override {
        m_window.show();
        m_window.RunMethod(kProbes[0]);
    }
    void TearDown() override {
        m_dialogs.ExpectAllAnswered();
        UseAnalysisWindowPlugin(AnalysisWindowPluginPath());
    }
    void ShowResiduals() { m_window.findChild<QAction*>(QStringLiteral("mnuAnalyseResiduals"))->trigger(); }

    test::DialogScript m_dialogs;
    Vantrel m_window{kProbes};
};

TEST_F(AnalysisWindowPlugin, IsLoadedWhenTheWindowIsFirstWanted) {
    EXPECT_FALSE(Mapped("libQt6Charts")) << "Qt Charts came before the analysis window was wanted";
    ShowResiduals();
    AnalysisView* view = m_window.Analysis().Window();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Mapped("korvane-analysis-window"));
    EXPECT_TRUE(Mapped("libQt6Charts"));
    QWidget& window = view->Widget();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("分析"));
    EXPECT_EQ(window.parentWidget(), &m_window);
    const auto* table = window.findChild<QTableWidget*>(QStringLiteral("AnalysisTable"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 6);  // the captions, three nodes, the caption and the largest residual

    // The same window takes the next report and follows the next result.
    ShowResiduals();
    EXPECT_EQ(m_window.Analysis().Window(), view);
    EXPECT_EQ(table->rowCount(), 12);
    m_window.RunMethod(kProbes[0]);
    EXPECT_EQ(table->rowCount(), 0);
}

TEST_F(AnalysisWindowPlugin, AMissingPluginIsReportedAndTheNextCommandTriesAgain) {
    UseAnalysisWindowPlugin(QStringLiteral("/nonexistent/korvane-analysis-window.so"));
    m_dialogs.PressOk();
    ShowResiduals();
    ASSERT_EQ(m_dialogs.Seen().size(), 1);
    const test::SeenBox& box = m_dialogs.Seen()[0];
    EXPECT_EQ(box.kind, QStringLiteral("message"));
    EXPECT_EQ(box.title, QStringLiteral("Korvane"));
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("无法载入分析窗口的组件，不能显示分析结果！\n")))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("/nonexistent/korvane-analysis-window.so")))
        << box.text.toStdString();
    EXPECT_EQ(m_window.Analysis().Window(), nullptr);
    EXPECT_TRUE(m_window.isVisible());

    UseAnalysisWindowPlugin(AnalysisWindowPluginPath());
    ShowResiduals();
    ASSERT_NE(m_window.Analysis().Window(), nullptr);
    EXPECT_EQ(m_dialogs.Seen().size(), 1);
}

}  // namespace
}  // namespace korvane
