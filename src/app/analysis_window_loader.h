#pragma once
// Where the 分析 commands get their window from: the plugin korvane-analysis-window in the program's
// plugin folder, loaded when the window is first wanted.

#include <QString>

#include "app/analysis_view.h"

namespace korvane {

// Where the plugin lies for the running program (lib/korvane/ beside its bin folder).
QString AnalysisWindowPluginPath();

// The factory of analysis windows, loading the plugin on the first call; nothing, with the loader's
// reason in *error, when the plugin cannot be loaded (then the next call tries again).
MakeAnalysisWindowFunction AnalysisWindowFactory(QString* error);

// From now on the factory is the one of the plugin at `path` (another build, a missing file) ...
void UseAnalysisWindowPlugin(const QString& path);
// ... or `make` itself, for tests that link the window's layer.
void UseAnalysisWindowFactory(MakeAnalysisWindowFunction make);

}  // namespace korvane
