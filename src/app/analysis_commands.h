#pragma once
// The commands of the 分析 menu: they examine the result of the last method run and append what they
// find to the analysis window. The menu is enabled while there is a result.

#include <QPointer>
#include <QString>
#include <optional>
#include <vector>

#include "app/analysis_view.h"
#include "methods/run_result.h"

class QMenu;
class QWidget;

namespace korvane {

// The numbers of an answer, each read like a table entry (blanks or commas between them, so a
// formula such as pi/4 is one number).
std::vector<double> ReadAnalysisNumbers(const QString& answer);

class AnalysisCommands {
  public:
    // `result` is the main window's last result, which outlives these commands.
    AnalysisCommands(QWidget& parent, const std::optional<RunResult>& result);
    ~AnalysisCommands();

    // The 分析 menu, whose state follows the result.
    void SetMenu(QMenu* menu);
    // After a run and after 新建: the menu's state, and the window shows the new result.
    void ResultChanged();

    void At();         // 求值…
    void Integral();   // 积分…
    void Residuals();  // 残差与拟合优度

    // The analysis window; nothing before a command first showed it.
    AnalysisView* Window() const { return m_window ? m_view : nullptr; }

  private:
    // The window, made on first use by the plugin (a message says so when it cannot be loaded).
    AnalysisView* ShowWindow();
    // The typed text of an input box; nothing on Cancel.
    std::optional<QString> Ask(const QString& prompt, const QString& title);
    void Message(const QString& text);

    QWidget& m_parent;
    const std::optional<RunResult>& m_result;
    QMenu* m_menu = nullptr;
    QPointer<QWidget> m_window;
    AnalysisView* m_view = nullptr;  // the window, while m_window is there
};

}  // namespace korvane
