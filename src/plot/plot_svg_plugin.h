#pragma once
// The plot window's SVG writer: WriteDrawingSvg in the SVG plugin, loaded on the first call.

#include <QIODevice>
#include <QSize>
#include <QString>
#include <cstdint>

#include "plot/plot_model.h"

namespace korvane {

// False when the picture could not be written; *pluginError then says why the plugin could not be
// loaded, or is empty when it was.
bool WriteDrawingSvgByPlugin(QIODevice& device, QSize size, const Drawing& drawing, std::uint32_t plotColour,
                             const QString& title, QString* pluginError);

// Where the plugin is loaded from from now on (another build of it, a missing file).
void UseSvgPlugin(const QString& path);

}  // namespace korvane
