/*
 * Draws a plot request once and uses that drawing twice: for its JSON text and for the picture.
 * The painting is done by a plugin looked up beside the executable and loaded when the first
 * picture is to be painted. The bytes it returns are written to the file here, and a step that
 * fails ends the work with output.error passed along for the reason.
 */
#include "cli/plot_output.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "cli/cli_io.h"
#include "cli/json_text.h"
#include "cli/plot_renderer.h"

namespace korvane::cli {

namespace {

PictureFormat FormatFor(const std::string& path) {
    // A name shorter than four characters has an empty tail and so gets PNG.
    std::string tail = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".svg" ? PictureFormat::Svg : PictureFormat::Png;
}

// The folder of the running executable, with its final slash.
std::string ExecutableFolder() {
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink adds no terminator and cuts a long path silently, so a completely full buffer
    // counts as failure, like an error.
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return "./";
    const std::string path(buffer.data(), static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

// Loads the renderer once; nothing, with the reason in error, when it cannot be loaded.
RenderPictureFunction LoadRenderer(std::string& error) {
    static std::optional<RenderPictureFunction> loaded;
    static std::string loadError;
    if (!loaded) {
        // Set before loading is tried, so a failure is remembered too: later calls return null
        // with the same loadError and do not try again.
        loaded = nullptr;
#ifndef KORVANE_HAS_RENDERER
        loadError = "this build has no plot output (built without Qt)";
        error = loadError;
        return nullptr;
#endif
        const std::string path = RendererPath();
        if (void* plugin = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            // The plugin is left open, as the cached function pointer lives in it.
            loaded = reinterpret_cast<RenderPictureFunction>(::dlsym(plugin, kRenderPictureSymbol));
            if (*loaded == nullptr) loadError = path + " has no " + kRenderPictureSymbol;
        } else {
            const char* why = ::dlerror();
            loadError = "cannot load the plot renderer: " + std::string(why ? why : path);
        }
    }
    error = loadError;
    return *loaded;
}

}  // namespace

std::string RendererPath() {
    return ExecutableFolder() + KORVANE_RENDERER_RELATIVE_PATH;
}

PlotOutput RenderPlot(PlotRequest& request, const std::string& path) {
    PlotOutput output;
    // An activation of the plot window: one drawing, or nothing on a cleared surface for mode 0.
    output.drawing = DrawPlotRequest(request);
    const Json drawingJson = DrawingJson(output.drawing);
    // Filled in ahead of the steps that can fail, so the JSON is there even when no picture is
    // written.
    output.drawingJson = JsonText(drawingJson, &drawingJson);
    if (output.Stopped()) {
        output.error = "the drawing stopped";
        return output;
    }

    const RenderPictureFunction render = LoadRenderer(output.error);
    if (render == nullptr) return output;
    const Drawing cleared;
    std::string bytes;
    if (!render(output.drawing ? *output.drawing : cleared, FormatFor(path), bytes, output.error)) {
        return output;
    }
    output.written = WriteFileAtomically(path, bytes, output.error);
    return output;
}

}  // namespace korvane::cli
