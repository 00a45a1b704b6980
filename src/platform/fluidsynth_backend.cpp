// The media-control backend on FluidSynth: a synthesizer with the General MIDI soundfont, a MIDI
// player and an audio driver for each open alias. It is a plugin (korvane-fluidsynth), loaded by the
// program when the tune is first wanted: FluidSynth and its forty audio libraries stay out of the
// start-up.

#include <fluidsynth.h>

#include <QByteArray>
#include <QFileInfo>
#include <map>

#include "platform/fluidsynth_plugin.h"
#include "platform/media_control.h"

namespace korvane::platform {

namespace {

// FluidSynth reports a missing sound device as an error on stderr; the caller hears of it through
// the result of "open", so the library stays quiet.
void SilenceFluidSynthLog() {
    static const bool silenced = [] {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
            fluid_set_log_function(level, nullptr, nullptr);
        }
        return true;
    }();
    (void)silenced;
}

// Audio drivers tried in turn for live playback; the file driver is left out on purpose.
constexpr const char* kAudioDrivers[] = {"pulseaudio", "alsa", "sdl2", "oss"};

// One open device: owns the FluidSynth objects and frees them in the reverse order.
struct FluidDevice {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    fluid_player_t* player = nullptr;

    FluidDevice() = default;
    FluidDevice(const FluidDevice&) = delete;
    FluidDevice& operator=(const FluidDevice&) = delete;
    ~FluidDevice() {
        if (driver) delete_fluid_audio_driver(driver);
        if (player) delete_fluid_player(player);
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }
};

// FluidSynth's default gain (0.2) leaves the tune faint; 0.5 keeps its chords clear of clipping.
constexpr double kGain = 0.5;

// Synthesizer and soundfont for file rendering.
bool MakeSynth(FluidDevice& device, const QString& soundFont) {
    fluid_settings_setnum(device.settings, "synth.gain", kGain);
    device.synth = new_fluid_synth(device.settings);
    if (!device.synth) return false;
    const QByteArray path = QFile::encodeName(soundFont);
    return fluid_synth_sfload(device.synth, path.constData(), 1) != FLUID_FAILED;
}

bool AddSong(FluidDevice& device, const QString& midiFile) {
    const QByteArray path = QFile::encodeName(midiFile);
    if (!fluid_is_midifile(path.constData())) return false;
    device.player = new_fluid_player(device.synth);
    return device.player && fluid_player_add(device.player, path.constData()) == FLUID_OK;
}

class FluidSynthBackend final : public MediaBackend {
  public:
    explicit FluidSynthBackend(QString soundFont) : m_soundFont(std::move(soundFont)) {}

    // The audio driver comes first: without a sound device "open" fails before the soundfont loads.
    bool Open(const QString& file, const QString& alias) override {
        SilenceFluidSynthLog();
        if (!QFileInfo(file).isFile() || !QFileInfo(m_soundFont).isFile()) return false;
        auto device = std::make_unique<FluidDevice>();
        device->settings = new_fluid_settings();
        if (!device->settings) return false;
        fluid_settings_setint(device->settings, "synth.dynamic-sample-loading", 1);
        fluid_settings_setnum(device->settings, "synth.gain", kGain);
        device->synth = new_fluid_synth(device->settings);
        if (!device->synth) return false;
        for (const char* name : kAudioDrivers) {
            fluid_settings_setstr(device->settings, "audio.driver", name);
            device->driver = new_fluid_audio_driver(device->settings, device->synth);
            if (device->driver) break;
        }
        if (!device->driver) return false;
        const QByteArray soundFont = QFile::encodeName(m_soundFont);
        if (fluid_synth_sfload(device->synth, soundFont.constData(), 1) == FLUID_FAILED) return false;
        if (!AddSong(*device, file)) return false;
        m_devices[alias] = std::move(device);
        return true;
    }

    bool Play(const QString& alias) override {
        FluidDevice* device = Find(alias);
        if (!device) return false;
        fluid_player_stop(device->player);
        fluid_player_seek(device->player, 0);
        return fluid_player_play(device->player) == FLUID_OK;
    }

    bool Stop(const QString& alias) override {
        FluidDevice* device = Find(alias);
        if (!device) return false;
        fluid_player_stop(device->player);
        fluid_synth_all_sounds_off(device->synth, -1);
        return true;
    }

    bool Close(const QString& alias) override { return m_devices.erase(alias) == 1; }

  private:
    FluidDevice* Find(const QString& alias) {
        const auto found = m_devices.find(alias);
        return found == m_devices.end() ? nullptr : found->second.get();
    }

    QString m_soundFont;
    std::map<QString, std::unique_ptr<FluidDevice>> m_devices;
};

// Renders with FluidSynth's file renderer, which needs no audio device.
bool RenderToWav(const QString& midiFile, const QString& soundFont, const QString& wavFile, QString* error) {
    SilenceFluidSynthLog();
    FluidDevice device;
    device.settings = new_fluid_settings();
    const QByteArray out = QFile::encodeName(wavFile);
    fluid_settings_setstr(device.settings, "audio.file.name", out.constData());
    fluid_settings_setstr(device.settings, "audio.file.type", "wav");
    fluid_settings_setstr(device.settings, "player.timing-source", "sample");
    fluid_settings_setint(device.settings, "synth.lock-memory", 0);
    if (!MakeSynth(device, soundFont)) {
        *error = QStringLiteral("cannot load the soundfont %1").arg(soundFont);
        return false;
    }
    if (!AddSong(device, midiFile)) {
        *error = QStringLiteral("%1 is not a playable MIDI file").arg(midiFile);
        return false;
    }
    fluid_file_renderer_t* renderer = new_fluid_file_renderer(device.synth);
    if (!renderer) {
        *error = QStringLiteral("cannot write %1").arg(wavFile);
        return false;
    }
    fluid_player_play(device.player);
    bool written = true;
    while (fluid_player_get_status(device.player) == FLUID_PLAYER_PLAYING) {
        if (fluid_file_renderer_process_block(renderer) != FLUID_OK) {
            written = false;
            break;
        }
    }
    fluid_player_join(device.player);
    delete_fluid_file_renderer(renderer);
    if (!written) *error = QStringLiteral("writing %1 failed").arg(wavFile);
    return written;
}

}  // namespace
}  // namespace korvane::platform

// The plugin's two entry points (fluidsynth_plugin.h), with C names for the loader to find.
extern "C" __attribute__((visibility("default"))) korvane::platform::MediaBackend* korvane_fluidsynth_backend(
    const QString* soundFont) {
    return new korvane::platform::FluidSynthBackend(*soundFont);
}

extern "C" __attribute__((visibility("default"))) bool korvane_fluidsynth_render(const QString* midiFile,
                                                                                 const QString* soundFont,
                                                                                 const QString* wavFile,
                                                                                 QString* error) {
    return korvane::platform::RenderToWav(*midiFile, *soundFont, *wavFile, error);
}
