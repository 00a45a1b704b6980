#pragma once
// The plot renderer: the one part of korvane-cli that needs Qt. It is a plugin that the CLI loads
// only to write a picture, so the commands that draw nothing start without Qt.

#include <string>

#include "plot/plot_model.h"

namespace korvane::cli {

enum class PictureFormat { Png, Svg };

// Paints the drawing as the plot window shows it (window size at 96 DPI, default plot colour) and
// returns the bytes of the picture file. False, with the reason in error, when it cannot.
using RenderPictureFunction = bool (*)(const Drawing& drawing, PictureFormat format, std::string& bytes,
                                       std::string& error);

// The name under which the plugin exports its RenderPictureFunction.
inline constexpr const char* kRenderPictureSymbol = "korvane_render_picture";

}  // namespace korvane::cli
