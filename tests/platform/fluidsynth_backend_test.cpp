// The FluidSynth backend: the tune renders to audible sound, and "open" refuses what it cannot play.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>

#include "platform/media_control.h"

namespace korvane::platform {
namespace {

QString TuneFile() {
    return QStringLiteral(KORVANE_RUNTIME_DIR "/music/END.MID");
}

// Fields keep their zeros when the matching chunk is absent, so such a file fails the caller's
// lower bounds. Peak and rms are in 16-bit sample units, where full scale is 32767.
struct WavSummary {
    int channels = 0;
    int sampleRate = 0;
    double seconds = 0;
    int peak = 0;
    double rms = 0;
};

// Reads a 16-bit PCM WAV file: format, length, peak and RMS of its samples.
WavSummary ReadWav(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = file.readAll();
    WavSummary summary;
    // A RIFF file opens with 12 bytes: the tag, a size and the form type; chunks follow from
    // offset 12.
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        ADD_FAILURE() << "not a WAV file";
        return summary;
    }
    int bits = 0;
    // Each chunk is a 4-byte id and a little-endian 4-byte length ahead of its body; the bound
    // makes sure those 8 bytes exist before they are read.
    for (qsizetype pos = 12; pos + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(pos, 4);
        const qsizetype size = qFromLittleEndian<quint32>(bytes.constData() + pos + 4);
        const char* body = bytes.constData() + pos + 8;
        if (id == "fmt ") {
            summary.channels = qFromLittleEndian<quint16>(body + 2);
            summary.sampleRate = static_cast<int>(qFromLittleEndian<quint32>(body + 4));
            bits = qFromLittleEndian<quint16>(body + 14);
        } else if (id == "data") {
            // bits is still 0 unless the format chunk came first, so this also checks the order of
            // the chunks.
            EXPECT_EQ(bits, 16);
            // The declared length is cut to the bytes left, so a truncated file is not read past
            // its end. The count covers all channels together.
            const qsizetype count = std::min(size, bytes.size() - pos - 8) / 2;
            double sum = 0;
            for (qsizetype i = 0; i < count; ++i) {
                const int sample = qFromLittleEndian<qint16>(body + 2 * i);
                summary.peak = std::max(summary.peak, std::abs(sample));
                sum += double(sample) * sample;
            }
            summary.rms = count ? std::sqrt(sum / count) : 0;
            // With 88200 samples, 2 channels and 44100 Hz this gives 88200 / 2 / 44100 = 1 second.
            if (summary.channels && summary.sampleRate)
                summary.seconds = double(count) / summary.channels / summary.sampleRate;
        }
        // Chunks start on even offsets: a body of 5 bytes is followed by one pad byte, so pos
        // moves by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    return summary;
}

TEST(FluidSynth, TheTuneRendersToAudibleSound) {
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("end.wav"));
    QString error;
    ASSERT_TRUE(RenderMidiToWav(TuneFile(), GeneralMidiSoundFont(), wav, &error)) << error.toStdString();
    const WavSummary sound = ReadWav(wav);
    EXPECT_EQ(sound.channels, 2);
    EXPECT_GT(sound.sampleRate, 8000);
    EXPECT_GT(sound.seconds, 8.0);
    EXPECT_LT(sound.seconds, 60.0);
    EXPECT_GT(sound.peak, 2000);
    EXPECT_GT(sound.rms, 200.0);
    // A peak at full scale of either sign is taken as clipped, since -32768 counts as 32768.
    EXPECT_LT(sound.peak, 32767) << "clipped";
}

TEST(FluidSynth, RenderingSaysWhyItFails) {
    QTemporaryDir dir;
    QFile notMidi(dir.filePath(QStringLiteral("text.mid")));
    ASSERT_TRUE(notMidi.open(QIODevice::WriteOnly));
    notMidi.write("this is no MIDI file");
    // Closing writes out the buffered text before the renderer opens the file by name.
    notMidi.close();
    const struct {
        QString midi;
        QString soundFont;
    } cases[] = {
        {notMidi.fileName(), GeneralMidiSoundFont()},
        {dir.filePath(QStringLiteral("missing.mid")), GeneralMidiSoundFont()},
        {TuneFile(), dir.filePath(QStringLiteral("missing.sf2"))},
    };
    // Only one input is bad in each case, so a failure can be traced to the tune or to the sound
    // font.
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(RenderMidiToWav(c.midi, c.soundFont, dir.filePath(QStringLiteral("out.wav")), &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(FluidSynth, OpenRefusesFilesItCannotPlay) {
    QTemporaryDir dir;
    MediaControl control(MakeFluidSynthBackend());
    EXPECT_EQ(control.Send(QStringLiteral("open ") + dir.filePath(QStringLiteral("no such tune.mid")) +
                           QStringLiteral(" alias tune1")),
              MediaOpenFailed);
    // The failed open must leave no alias behind.
    EXPECT_EQ(control.Send(QStringLiteral("play tune1 from 0")), MediaUnknownAlias);
}

// On a machine with a sound device the tune opens and plays; on one without (CI) "open" fails and
// nothing follows. Either way the commands answer and close cleanly.
TEST(FluidSynth, TheTuneOpensWhereThereIsSoundAndFailsCleanlyWhereThereIsNone) {
    MediaControl control(MakeFluidSynthBackend());
    const int opened = control.Send(QStringLiteral("open ") + TuneFile() + QStringLiteral(" alias tune1"));
    if (opened == MediaOk) {
        EXPECT_EQ(control.Send(QStringLiteral("play tune1 from 0")), MediaOk);
        EXPECT_EQ(control.Send(QStringLiteral("stop tune1")), MediaOk);
        EXPECT_EQ(control.Send(QStringLiteral("close tune1")), MediaOk);
    } else {
        EXPECT_EQ(opened, MediaOpenFailed);
        EXPECT_EQ(control.Send(QStringLiteral("play tune1 from 0")), MediaUnknownAlias);
    }
}

}  // namespace
}  // namespace korvane::platform
