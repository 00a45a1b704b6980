// The entry point of the analysis window's plugin, which the 分析 commands load when the window is
// first wanted.

#include <type_traits>

#include "app/analysis_view.h"
#include "app/analysis_window.h"

extern "C" __attribute__((visibility("default"))) korvane::AnalysisView* korvane_make_analysis_window(
    QWidget* parent, const korvane::CsvFileChooser& chooser) {
    return korvane::MakeAnalysisWindow(parent, chooser);
}

static_assert(std::is_same_v<decltype(&korvane_make_analysis_window), korvane::MakeAnalysisWindowFunction>);
