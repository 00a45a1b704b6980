#pragma once
// What the 分析 commands ask of the analysis window, which lives in a plugin of its own
// (korvane-analysis-window, with Qt Charts) loaded when the window is first wanted: the main
// window starts without Qt Charts and the OpenGL libraries it pulls in.

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "analysis/analysis.h"
#include "methods/run_result.h"

namespace korvane {

class AnalysisView {
  public:
    virtual ~AnalysisView() = default;

    // The window itself, to place, show and raise; it is a child window of its parent, which deletes it.
    virtual QWidget& Widget() = 0;

    // The result the window is about: the table is emptied and the charts are drawn anew; nothing
    // leaves both empty.
    virtual void SetResult(const std::optional<RunResult>& result) = 0;

    // Appends the report's rows under their captions, newest last, and scrolls to them.
    virtual void AddReport(const AnalysisReport& report) = 0;
};

// Chooses the file that 保存为 CSV writes, proposing the last one; empty when the user cancelled.
using CsvFileChooser = std::function<QString(QWidget* parent, const QString& proposed)>;

// The plugin's entry point: a new analysis window over `parent`, asking for CSV files with `chooser`.
using MakeAnalysisWindowFunction = AnalysisView* (*)(QWidget* parent, const CsvFileChooser& chooser);
inline constexpr const char* kMakeAnalysisWindowSymbol = "korvane_make_analysis_window";

}  // namespace korvane
