/*
 * Collects the lines of an HTML page and, when the page is closed, opens a browser window for the
 * addresses its scripts pass to window.open. Lines count only between OpenDocument and
 * CloseDocument; closing joins them, cuts out the script elements and reads each with a tiny
 * parser instead of a JavaScript engine. Addresses that pass the http/https check go to the opener
 * that has been set, or else to xdg-open. The opener and the failure handler are process-wide and
 * replaced through the two setters at the end.
 */
#include "platform/web_browser.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <optional>
#include <utility>

namespace korvane::platform {

namespace {

// Empty until a setter fills it, which selects the desktop browser. It is returned by reference so
// that SetBrowserWindowOpener can exchange it in place.
BrowserWindowOpener& Opener() {
    static BrowserWindowOpener opener;
    return opener;
}

BrowserFailureHandler& FailureHandler() {
    static BrowserFailureHandler handler;
    return handler;
}

void ReportNoBrowser(const QUrl& url) {
    if (FailureHandler()) FailureHandler()(url);
}

void OpenBrowserWindow(const QUrl& url) {
    // The address comes from page text, so the check stands before both routes: a file: or
    // javascript: address is dropped without a report.
    if (!IsWebAddress(url)) return;
    if (Opener()) {
        Opener()(url);
    } else {
        OpenInDesktopBrowser(url);
    }
}

// The character a one-letter escape stands for; any other escaped character stands for itself.
QChar EscapedCharacter(QChar letter) {
    constexpr std::pair<char16_t, char16_t> kEscapes[] = {{u'n', u'\n'}, {u'r', u'\r'}, {u't', u'\t'},
                                                          {u'b', u'\b'}, {u'f', u'\f'}, {u'v', u'\v'},
                                                          {u'0', u'\0'}};
    for (const auto& [escape, character] : kEscapes) {
        if (letter.unicode() == escape) return QChar(character);
    }
    return letter;
}

// Reads a JavaScript string literal at text[pos] (which holds the quote); moves pos past it.
std::optional<QString> ReadStringLiteral(const QString& text, qsizetype& pos) {
    // pos moves only when the closing quote is found; on failure it still points at the opening
    // quote.
    const QChar quote = text[pos];
    QString value;
    for (qsizetype i = pos + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == quote) {
            pos = i + 1;
            return value;
        }
        // A raw line break may not stand inside a literal, so a string split over two written
        // lines is refused.
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) return std::nullopt;
        if (c != QLatin1Char('\\')) {
            value += c;
            continue;
        }
        if (++i >= text.size()) return std::nullopt;
        const QChar e = text[i];
        const auto hex = [&](int digits) -> std::optional<char16_t> {
            // i stands on the x or u. For '\x27' (6 characters) i is 2, and 2 + 2 < 6 lets "27" be
            // read; i becomes 4 and the loop's ++i reaches the closing quote.
            if (i + digits >= text.size()) return std::nullopt;
            bool ok = false;
            const uint code = text.mid(i + 1, digits).toUInt(&ok, 16);
            if (!ok) return std::nullopt;
            i += digits;
            return static_cast<char16_t>(code);
        };
        if (e == QLatin1Char('x') || e == QLatin1Char('u')) {
            const std::optional<char16_t> code = hex(e == QLatin1Char('x') ? 2 : 4);
            if (!code) return std::nullopt;
            value += QChar(*code);
        } else {
            value += EscapedCharacter(e);
        }
    }
    return std::nullopt;
}

void SkipBlanks(const QString& text, qsizetype& pos) {
    while (pos < text.size() && text[pos].isSpace()) {
        ++pos;
    }
}

// On a mismatch the blanks are already skipped but the token is not consumed. Near the end of the
// text mid() returns a shorter string, which simply fails to match.
bool Expect(const QString& text, qsizetype& pos, QLatin1String token) {
    SkipBlanks(text, pos);
    if (text.mid(pos, token.size()) != token) return false;
    pos += token.size();
    return true;
}

}  // namespace

void WebBrowser::Navigate(const QString& address) {
    if (address.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0) m_lines.clear();
}

void WebBrowser::OpenDocument() {
    m_lines.clear();
    m_writing = true;
}

void WebBrowser::WriteLine(const QString& line) {
    if (m_writing) m_lines.append(line);
}

// The flag is cleared before any window opens, so a second close without a new OpenDocument does
// nothing.
void WebBrowser::CloseDocument() {
    if (!m_writing) return;
    m_writing = false;
    // The lazy (.*?) ends at the first closing tag, which keeps two script elements apart. A
    // closing tag inside a string would also end the match, so JavaScriptStringText escapes "<".
    static const QRegularExpression scriptElement(
        QStringLiteral("<script[^>]*>(.*?)</script\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QString page = m_lines.join(QLatin1Char('\n'));
    for (auto match = scriptElement.globalMatch(page); match.hasNext();) {
        for (const QString& address : RunPageScript(match.next().captured(1))) {
            // StrictMode makes a malformed address an invalid QUrl, which IsWebAddress then
            // refuses, instead of repairing it.
            OpenBrowserWindow(QUrl(address, QUrl::StrictMode));
        }
    }
}

QString JavaScriptStringText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\') {
            out += QLatin1String("\\\\");
        } else if (u == '\'' || u == '"') {
            out += QStringLiteral("\\x%1").arg(static_cast<uint>(u), 2, 16, QLatin1Char('0'));
        } else if (u < 0x20 || u == 0x7F || u == '<' || u == '>' || u == '&' || u > 0x7E) {
            out += QStringLiteral("\\u%1").arg(static_cast<uint>(u), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

bool IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// Understands nothing but a run of window.open calls with one string argument each. It stops at
// the first other thing and keeps what it has: window.open("A"); x(); window.open("B") yields only
// A.
QStringList RunPageScript(const QString& script) {
    QStringList addresses;
    qsizetype pos = 0;
    for (;;) {
        SkipBlanks(script, pos);
        if (pos >= script.size()) break;
        if (!Expect(script, pos, QLatin1String("window.open")) || !Expect(script, pos, QLatin1String("("))) {
            break;
        }
        SkipBlanks(script, pos);
        if (pos >= script.size() || (script[pos] != QLatin1Char('\'') && script[pos] != QLatin1Char('"'))) {
            break;
        }
        const std::optional<QString> address = ReadStringLiteral(script, pos);
        // The address is added only once the bracket closes, so a call with a second argument ends
        // the run without adding its address.
        if (!address || !Expect(script, pos, QLatin1String(")"))) break;
        addresses.append(*address);
        // The semicolon is optional, so the result is ignored.
        Expect(script, pos, QLatin1String(";"));
    }
    return addresses;
}

// xdg-open hands the address to the desktop's browser. It reports a desktop without one only
// through its exit status (and standard error), so the status is watched: a failed start or a
// status other than 0 means no browser window came up. A browser that keeps xdg-open waiting until
// it closes leaves nothing to report.
void OpenInDesktopBrowser(const QUrl& url) {
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, url](QProcess::ProcessError error) {
                         // A process that never started emits no finished signal, so it is
                         // reported and deleted here. A crash emits both signals and is left to
                         // the handler below, which avoids a double report.
                         if (error != QProcess::FailedToStart) return;
                         ReportNoBrowser(url);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [process, url](int status, QProcess::ExitStatus how) {
                         if (how != QProcess::NormalExit || status != 0) ReportNoBrowser(url);
                         process->deleteLater();
                     });
    // The address is passed as one argument without a shell, so an "&" in its query needs no
    // quoting.
    process->start(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

// Returns the previous handler so that the caller can put it back; an empty handler turns reports
// off.
BrowserFailureHandler SetBrowserFailureHandler(BrowserFailureHandler handler) {
    return std::exchange(FailureHandler(), std::move(handler));
}

BrowserWindowOpener SetBrowserWindowOpener(BrowserWindowOpener opener) {
    return std::exchange(Opener(), std::move(opener));
}

}  // namespace korvane::platform
