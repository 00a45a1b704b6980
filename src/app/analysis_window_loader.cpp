/*
 * Hands out the function that makes analysis windows, either one set directly or the one looked up
 * in the plugin, from a single process-wide source.
 */
#include "app/analysis_window_loader.h"

#include "platform/plugin_library.h"

namespace korvane {

namespace {

struct Source {
    platform::LazyPlugin plugin{QStringLiteral(KORVANE_ANALYSIS_WINDOW_PLUGIN)};
    MakeAnalysisWindowFunction make = nullptr;  // set: used instead of the plugin
};

// Made on first use, so nothing touches the plugin's setup at program start.
Source& TheSource() {
    static Source source;
    return source;
}

}  // namespace

QString AnalysisWindowPluginPath() {
    return platform::PluginPath(QStringLiteral(KORVANE_ANALYSIS_WINDOW_PLUGIN));
}

MakeAnalysisWindowFunction AnalysisWindowFactory(QString* error) {
    Source& source = TheSource();
    if (source.make != nullptr) return source.make;
    return reinterpret_cast<MakeAnalysisWindowFunction>(
        source.plugin.Function(kMakeAnalysisWindowSymbol, error));
}

void UseAnalysisWindowPlugin(const QString& path) {
    // AnalysisWindowFactory prefers a set function, which would hide the new path.
    TheSource().make = nullptr;
    TheSource().plugin.UsePath(path);
}

void UseAnalysisWindowFactory(MakeAnalysisWindowFunction make) {
    TheSource().make = make;
}

}  // namespace korvane
