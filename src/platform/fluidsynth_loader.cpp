// Loads the FluidSynth plugin on first use and stands in for its backend until then.

#include <QLibrary>
#include <memory>
#include <mutex>

#include "platform/fluidsynth_plugin.h"
#include "platform/joined_thread.h"
#include "platform/media_control.h"
#include "platform/plugin_library.h"

namespace korvane::platform {

namespace {

// The one load result that the functions here share. Its fields are written only inside the
// call_once of LoadFluidSynthPlugin, so read them only after that function has returned.
struct Plugin {
    std::once_flag once;
    std::unique_ptr<QLibrary> library;  // never unloaded: the backends it made live in static storage
    QString error;
    MakeBackendFunction makeBackend = nullptr;
    RenderFunction render = nullptr;
};

// A local static is made on the first call, even when two threads make that call at once.
Plugin& ThePlugin() {
    static Plugin plugin;
    return plugin;
}

// The FluidSynth backend, made by the plugin when the first "open" comes.
class LazyFluidSynthBackend final : public MediaBackend {
  public:
    explicit LazyFluidSynthBackend(QString soundFont) : m_soundFont(std::move(soundFont)) {}

    bool Open(const QString& file, const QString& alias) override {
        // A failed load leaves m_backend null, so the next "open" asks again and gets the stored
        // error without a second try at loading.
        if (!m_backend) {
            if (!LoadFluidSynthPlugin().isEmpty()) return false;
            m_backend.reset(ThePlugin().makeBackend(&m_soundFont));
        }
        return m_backend && m_backend->Open(file, alias);
    }
    // Without a backend no alias can be open, so these three answer false and do not load the
    // plugin.
    bool Play(const QString& alias) override { return m_backend && m_backend->Play(alias); }
    bool Stop(const QString& alias) override { return m_backend && m_backend->Stop(alias); }
    bool Close(const QString& alias) override { return m_backend && m_backend->Close(alias); }

  private:
    QString m_soundFont;
    std::unique_ptr<MediaBackend> m_backend;
};

}  // namespace

QString FluidSynthPluginPath() {
    return PluginPath(QStringLiteral(KORVANE_FLUIDSYNTH_PLUGIN));
}

QString LoadFluidSynthPlugin() {
    Plugin& plugin = ThePlugin();
    // Leaving the lambda early still counts as done for call_once, so a failed load is kept for
    // the rest of the run. Callers that arrive during the load block here until its outcome is
    // stored.
    std::call_once(plugin.once, [&plugin] {
        plugin.library = std::make_unique<QLibrary>(FluidSynthPluginPath());
        QLibrary* library = plugin.library.get();
        if (!library->load()) {
            plugin.error = library->errorString();
            return;
        }
        plugin.makeBackend = reinterpret_cast<MakeBackendFunction>(library->resolve(kMakeBackendSymbol));
        plugin.render = reinterpret_cast<RenderFunction>(library->resolve(kRenderSymbol));
        // One missing symbol fails the whole plugin, because callers test only the returned text
        // before they call through a pointer.
        if (plugin.makeBackend == nullptr || plugin.render == nullptr) {
            plugin.error = library->fileName() + QStringLiteral(" lacks the FluidSynth entry points");
        }
    });
    return plugin.error;
}

void PreloadFluidSynthPlugin() {
    ThePlugin();  // made first, so that it is destroyed only after the thread has been joined
    static JoinedThread thread;
    // The thread stays joinable after its work ends, so a second call starts nothing.
    thread.Start([] { LoadFluidSynthPlugin(); });
}

QString GeneralMidiSoundFont() {
    return QStringLiteral("/usr/share/sounds/sf2/FluidR3_GM.sf2");
}

std::unique_ptr<MediaBackend> MakeFluidSynthBackend(const QString& soundFont) {
    return std::make_unique<LazyFluidSynthBackend>(soundFont);
}

bool RenderMidiToWav(const QString& midiFile, const QString& soundFont, const QString& wavFile,
                     QString* error) {
    const QString failure = LoadFluidSynthPlugin();
    if (!failure.isEmpty()) {
        *error = QStringLiteral("cannot load the FluidSynth plugin: ") + failure;
        return false;
    }
    return ThePlugin().render(&midiFile, &soundFont, &wavFile, error);
}

}  // namespace korvane::platform
