/*
 * Turns media command strings into calls on a backend and keeps the table of open aliases. Send
 * splits off the verb; Open parses a file and an alias and fills the table, while OnAlias looks
 * the alias up for play, stop and close. SendMediaCommand passes a string to the installed sender,
 * or else to one shared MediaControl over the FluidSynth backend. The form of a command is checked
 * before the backend is called.
 */
#include "platform/media_control.h"

#include <QStringList>
#include <utility>

namespace korvane::platform {

namespace {

// Splits off the first blank-separated word.
std::pair<QString, QString> FirstWord(const QString& text) {
    const QString trimmed = text.trimmed();
    // Only a blank splits words, and the second trim drops extra ones: "play  A from 0" gives
    // "play" and "A from 0".
    const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
    if (blank < 0) return {trimmed, QString()};
    return {trimmed.left(blank), trimmed.mid(blank + 1).trimmed()};
}

// A file name may be written in double quotes, as the media control interface allows.
QString Unquote(const QString& name) {
    // The length check leaves a lone quote as it is, since it both starts and ends with one.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"'))) {
        return name.mid(1, name.size() - 2);
    }
    return name;
}

}  // namespace

MediaControl::MediaControl(std::unique_ptr<MediaBackend> backend) : m_backend(std::move(backend)) {}

MediaControl::~MediaControl() {
    for (const auto& entry : m_open) {
        m_backend->Stop(entry.second);
        m_backend->Close(entry.second);
    }
}

// One command string: the verb, then its arguments.
int MediaControl::Send(const QString& command) {
    const auto [verb, arguments] = FirstWord(command);
    const QString lowerVerb = verb.toLower();
    if (lowerVerb == QLatin1String("open")) return Open(arguments);
    if (lowerVerb == QLatin1String("play") || lowerVerb == QLatin1String("stop") ||
        lowerVerb == QLatin1String("close")) {
        return OnAlias(lowerVerb, arguments);
    }
    return MediaBadCommand;
}

// "open FILE alias A": the alias is the word after the last " alias ", so a file name may hold
// blanks (and even the word "alias").
int MediaControl::Open(const QString& arguments) {
    const QString padded = QLatin1Char(' ') + arguments;
    const qsizetype keyword = padded.lastIndexOf(QLatin1String(" alias "), -1, Qt::CaseInsensitive);
    if (keyword < 0) return MediaBadCommand;
    const QString file = Unquote(padded.left(keyword).trimmed());
    // The 7 is the length of " alias ": for "a.mid alias bg" the padded text has the keyword at 6,
    // so the alias starts at 13.
    const QString alias = padded.mid(keyword + 7).trimmed();
    if (file.isEmpty() || alias.isEmpty() || alias.contains(QLatin1Char(' '))) return MediaBadCommand;
    if (m_open.count(alias.toLower())) return MediaAliasInUse;
    if (!m_backend->Open(file, alias)) return MediaOpenFailed;
    // Recorded only after the backend succeeds. The lower-case key makes "BG" and "bg" one alias,
    // while the value keeps the spelling the backend was given.
    m_open.emplace(alias.toLower(), alias);
    return MediaOk;
}

// "play A [from 0]", "stop A", "close A".
int MediaControl::OnAlias(const QString& verb, const QString& arguments) {
    const QStringList words = arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) return MediaBadCommand;
    if (verb == QLatin1String("play")) {
        const bool fromStart = words.size() == 3 &&
                               words[1].compare(QLatin1String("from"), Qt::CaseInsensitive) == 0 &&
                               words[2] == QLatin1String("0");
        if (words.size() != 1 && !fromStart) return MediaBadCommand;
    } else if (words.size() != 1) {
        return MediaBadCommand;
    }
    const auto found = m_open.find(words[0].toLower());
    if (found == m_open.end()) return MediaUnknownAlias;
    // Copied because close erases the entry before the backend gets the alias.
    const QString alias = found->second;
    if (verb == QLatin1String("play")) return m_backend->Play(alias) ? MediaOk : MediaDeviceFailed;
    if (verb == QLatin1String("stop")) return m_backend->Stop(alias) ? MediaOk : MediaDeviceFailed;
    // The alias becomes free even when the backend then reports a failure.
    m_open.erase(found);
    return m_backend->Close(alias) ? MediaOk : MediaDeviceFailed;
}

namespace {

MediaCommandSender& Sender() {
    static MediaCommandSender sender;
    return sender;
}

MediaControl& DefaultMediaControl() {
    // Built on first use, so no FluidSynth backend is made while a sender takes the commands.
    static MediaControl control(MakeFluidSynthBackend());
    return control;
}

}  // namespace

int SendMediaCommand(const QString& command) {
    if (Sender()) return Sender()(command);
    return DefaultMediaControl().Send(command);
}

// An empty sender brings the default control back.
MediaCommandSender SetMediaCommandSender(MediaCommandSender sender) {
    return std::exchange(Sender(), std::move(sender));
}

}  // namespace korvane::platform
