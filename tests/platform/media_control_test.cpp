// Command strings of the media control: parsing, aliases and results, on a recording backend.

#include <gtest/gtest.h>

#include <QStringList>

#include "platform/media_control.h"

namespace korvane::platform {
namespace {

// Writes each call into a list owned by the test. That list must outlive the MediaControl that
// owns the backend, because destroying the control can still append Stop and Close; the tests
// therefore declare the list first.
class RecordingBackend final : public MediaBackend {
  public:
    explicit RecordingBackend(QStringList* calls, bool openSucceeds = true)
        : m_calls(calls), m_openSucceeds(openSucceeds) {}
    bool Open(const QString& file, const QString& alias) override {
        // Recorded before the result is returned, so a failed open shows up in the list too. The
        // brackets make stray blanks around the file or alias visible.
        m_calls->append(QStringLiteral("Open[%1][%2]").arg(file, alias));
        return m_openSucceeds;
    }
    bool Play(const QString& alias) override { return Record("Play", alias); }
    bool Stop(const QString& alias) override { return Record("Stop", alias); }
    bool Close(const QString& alias) override { return Record("Close", alias); }

  private:
    bool Record(const char* verb, const QString& alias) {
        m_calls->append(QStringLiteral("%1[%2]").arg(QLatin1String(verb), alias));
        return true;
    }
    QStringList* m_calls;
    bool m_openSucceeds;
};

// A path may contain blanks and even the word alias, so the last keyword is the one that separates
// file from alias. Keywords match in either case, quotes around the file are removed, and the
// alias keeps its spelling: Tune stays Tune.
TEST(MediaControl, OpenSplitsTheFileAtTheLastAliasKeyword) {
    const struct {
        const char* command;
        const char* call;
    } cases[] = {
        {"open /opt/k/music/END.MID alias tune1", "Open[/opt/k/music/END.MID][tune1]"},
        {"open /home/li ming/My Music/END.MID alias tune1", "Open[/home/li ming/My Music/END.MID][tune1]"},
        {"open /tmp/alias x/a alias b.mid alias t", "Open[/tmp/alias x/a alias b.mid][t]"},
        {"OPEN \"/tmp/quoted name.mid\" ALIAS Tune", "Open[/tmp/quoted name.mid][Tune]"},
        {"  open   /tmp/a.mid   alias   t  ", "Open[/tmp/a.mid][t]"},
    };
    for (const auto& c : cases) {
        QStringList calls;
        MediaControl control(std::make_unique<RecordingBackend>(&calls));
        EXPECT_EQ(control.Send(QString::fromUtf8(c.command)), MediaOk) << c.command;
        EXPECT_EQ(calls, QStringList{QString::fromUtf8(c.call)}) << c.command;
    }
}

TEST(MediaControl, MalformedCommandsFailWithoutReachingTheBackend) {
    for (const char* command : {"", "open", "open /tmp/a.mid", "open alias t", "open /tmp/a.mid alias ",
                                "open /tmp/a.mid alias two words", "rewind t", "play", "play t from 5",
                                "play t to 0", "stop t now"}) {
        QStringList calls;
        MediaControl control(std::make_unique<RecordingBackend>(&calls));
        // Accepts any code except MediaOk, so the test does not fix which error belongs to which
        // malformed command.
        EXPECT_NE(control.Send(QString::fromUtf8(command)), MediaOk) << command;
        EXPECT_TRUE(calls.isEmpty()) << command;
    }
}

TEST(MediaControl, TheTuneSequenceReachesTheBackendAndClosingForgetsTheAlias) {
    QStringList calls;
    MediaControl control(std::make_unique<RecordingBackend>(&calls));
    // Commands for an alias that is not open are answered by the control itself, which is why the
    // final list begins with Open.
    EXPECT_EQ(control.Send(QStringLiteral("stop tune1")), MediaUnknownAlias);
    EXPECT_EQ(control.Send(QStringLiteral("close tune1")), MediaUnknownAlias);
    EXPECT_EQ(control.Send(QStringLiteral("open /m/END.MID alias tune1")), MediaOk);
    // Aliases are compared without regard to case, so TUNE1 collides with tune1. The refusal comes
    // before the backend is asked, and other.mid never appears in the list.
    EXPECT_EQ(control.Send(QStringLiteral("open /m/other.mid alias TUNE1")), MediaAliasInUse);
    EXPECT_EQ(control.Send(QStringLiteral("play tune1 from 0")), MediaOk);
    EXPECT_EQ(control.Send(QStringLiteral("stop tune1")), MediaOk);
    EXPECT_EQ(control.Send(QStringLiteral("close tune1")), MediaOk);
    EXPECT_EQ(control.Send(QStringLiteral("play tune1 from 0")), MediaUnknownAlias);
    EXPECT_EQ(calls, (QStringList{"Open[/m/END.MID][tune1]", "Play[tune1]", "Stop[tune1]", "Close[tune1]"}));
}

TEST(MediaControl, AFailedOpenLeavesNoAliasBehind) {
    QStringList calls;
    MediaControl control(std::make_unique<RecordingBackend>(&calls, false));
    EXPECT_EQ(control.Send(QStringLiteral("open /m/END.MID alias tune1")), MediaOpenFailed);
    EXPECT_EQ(control.Send(QStringLiteral("play tune1 from 0")), MediaUnknownAlias);
    // One entry proves that the later play was turned away before it reached the backend.
    EXPECT_EQ(calls, QStringList{"Open[/m/END.MID][tune1]"});
}

TEST(MediaControl, DestroyingTheControlStopsAndClosesWhatIsStillOpen) {
    QStringList calls;
    {
        MediaControl control(std::make_unique<RecordingBackend>(&calls));
        control.Send(QStringLiteral("open /m/END.MID alias tune1"));
        control.Send(QStringLiteral("play tune1"));
    }
    // The destructor must stop the tune before closing it, and do so without any command being
    // sent.
    EXPECT_EQ(calls, (QStringList{"Open[/m/END.MID][tune1]", "Play[tune1]", "Stop[tune1]", "Close[tune1]"}));
}

TEST(MediaControl, TheSenderCanBeReplacedAndRestored) {
    QStringList sent;
    // The setter returns the sender it replaces. The lambda captures a local list by reference, so
    // the previous sender has to be put back before this test returns; otherwise a later command
    // would write to a destroyed list.
    const MediaCommandSender previous = SetMediaCommandSender([&](const QString& command) {
        sent.append(command);
        return 7;
    });
    // The replacement's result comes back unchanged.
    EXPECT_EQ(SendMediaCommand(QStringLiteral("stop tune1")), 7);
    SetMediaCommandSender(previous);
    EXPECT_EQ(sent, QStringList{"stop tune1"});
}

}  // namespace
}  // namespace korvane::platform
