#pragma once
// The FluidSynth plugin (korvane-fluidsynth) and its loader: the plugin is loaded when the tune is
// first wanted, or in the background once the main window has been painted.

#include <QString>

namespace korvane::platform {

class MediaBackend;

// The plugin's entry points: a backend playing with the soundfont (the caller owns it), and the
// file renderer of RenderMidiToWav.
using MakeBackendFunction = MediaBackend* (*)(const QString* soundFont);
using RenderFunction = bool (*)(const QString* midiFile, const QString* soundFont, const QString* wavFile,
                                QString* error);
inline constexpr const char* kMakeBackendSymbol = "korvane_fluidsynth_backend";
inline constexpr const char* kRenderSymbol = "korvane_fluidsynth_render";

// Where the plugin lies: beside the program's library folder, as installed and in the build tree.
QString FluidSynthPluginPath();

// Loads the plugin once, from any thread; later calls wait for the first. Empty on success, else why
// it could not be loaded.
QString LoadFluidSynthPlugin();

// Starts loading the plugin on a thread of its own, so that the tune starts at once when wanted.
void PreloadFluidSynthPlugin();

}  // namespace korvane::platform
