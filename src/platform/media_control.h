#pragma once
// Media control: the command strings "open FILE alias A", "play A from 0", "stop A" and "close A",
// carried out by a backend (FluidSynth by default). A command returns 0 on success.

#include <QString>
#include <functional>
#include <map>
#include <memory>

namespace korvane::platform {

// Results of a media command; everything but MediaOk is a failure.
enum MediaResult : int {
    MediaOk = 0,
    MediaBadCommand = 1,    // unknown verb, missing alias or file, unsupported option
    MediaUnknownAlias = 2,  // no device is open under that alias
    MediaAliasInUse = 3,    // "open" with an alias that is already open
    MediaOpenFailed = 4,    // file not playable or no audio output
    MediaDeviceFailed = 5,  // the open device refused play, stop or close
};

// What plays the files. Open prepares FILE under ALIAS without starting it.
class MediaBackend {
  public:
    virtual ~MediaBackend() = default;
    virtual bool Open(const QString& file, const QString& alias) = 0;
    virtual bool Play(const QString& alias) = 0;  // from the start
    virtual bool Stop(const QString& alias) = 0;
    virtual bool Close(const QString& alias) = 0;
};

// Parses command strings, keeps the open aliases and hands the work to the backend.
class MediaControl {
  public:
    explicit MediaControl(std::unique_ptr<MediaBackend> backend);
    ~MediaControl();
    MediaControl(const MediaControl&) = delete;
    MediaControl& operator=(const MediaControl&) = delete;

    int Send(const QString& command);

  private:
    int Open(const QString& arguments);
    int OnAlias(const QString& verb, const QString& arguments);

    std::unique_ptr<MediaBackend> m_backend;
    std::map<QString, QString> m_open;  // lower-case alias -> alias as opened
};

// The General MIDI soundfont that the FluidSynth backend plays with.
QString GeneralMidiSoundFont();

// The FluidSynth backend: one synthesizer, MIDI player and audio driver per alias. Open fails where
// no audio output can be opened (a headless machine), or the file is not a MIDI file.
std::unique_ptr<MediaBackend> MakeFluidSynthBackend(const QString& soundFont = GeneralMidiSoundFont());

// Renders a MIDI file to a WAV file with FluidSynth's file renderer (no audio device needed).
// On failure returns false and says why in *error.
bool RenderMidiToWav(const QString& midiFile, const QString& soundFont, const QString& wavFile,
                     QString* error);

// Sends a command string to the program's media control (FluidSynth unless replaced).
int SendMediaCommand(const QString& command);

// Replaces where SendMediaCommand goes (tests record the strings); returns the previous sender.
using MediaCommandSender = std::function<int(const QString&)>;
MediaCommandSender SetMediaCommandSender(MediaCommandSender sender);

}  // namespace korvane::platform
