/*
 * Forwards SVG writing to a function looked up by name in a plugin, through one loader object that
 * both public functions share.
 */
#include "plot/plot_svg_plugin.h"

#include "platform/plugin_library.h"
#include "plot/plot_svg_entry.h"

namespace korvane {

namespace {

platform::LazyPlugin& ThePlugin() {
    static platform::LazyPlugin plugin(QStringLiteral(KORVANE_SVG_PLUGIN));
    return plugin;
}

}  // namespace

bool WriteDrawingSvgByPlugin(QIODevice& device, QSize size, const Drawing& drawing, std::uint32_t plotColour,
                             const QString& title, QString* pluginError) {
    // pluginError must not be null; clearing it keeps an earlier call's text from passing for a
    // load failure.
    pluginError->clear();
    const auto write =
        reinterpret_cast<WriteDrawingSvgFunction>(ThePlugin().Function(kWriteDrawingSvgSymbol, pluginError));
    return write != nullptr && write(device, size, drawing, plotColour, title);
}

void UseSvgPlugin(const QString& path) {
    ThePlugin().UsePath(path);
}

}  // namespace korvane
