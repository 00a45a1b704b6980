#pragma once
// The browser control: a document written line by line whose scripts may open new browser windows.
// It runs the one kind of script statement a written page needs, window.open('ADDRESS'), and opens
// the address in the desktop's browser; other statements end the script, as a script error would.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace korvane::platform {

class WebBrowser {
  public:
    // Only "about:blank" is known: it empties the document.
    void Navigate(const QString& address);

    void OpenDocument();
    void WriteLine(const QString& line);
    // Ends writing and runs the document's scripts.
    void CloseDocument();

    const QStringList& DocumentLines() const { return m_lines; }

  private:
    QStringList m_lines;
    bool m_writing = false;
};

// The text of a JavaScript string literal in single quotes (without the quotes) that reads back as
// TEXT, also safe inside a <SCRIPT> element.
QString JavaScriptStringText(const QString& text);

// The addresses a script may open: absolute http and https addresses with a host.
bool IsWebAddress(const QUrl& url);

// Runs a script's text; returns the addresses handed to window.open, in order, whether opened or not.
QStringList RunPageScript(const QString& script);

// Opens a web address in the desktop's browser (xdg-open); when none can be started, the failure
// handler hears of it, once the launcher has given up.
void OpenInDesktopBrowser(const QUrl& url);

// Told of every address no browser window could be opened for (nothing by default).
using BrowserFailureHandler = std::function<void(const QUrl&)>;
BrowserFailureHandler SetBrowserFailureHandler(BrowserFailureHandler handler);

// Opens a web address in a new browser window (OpenInDesktopBrowser by default; tests record).
using BrowserWindowOpener = std::function<bool(const QUrl&)>;
BrowserWindowOpener SetBrowserWindowOpener(BrowserWindowOpener opener);

}  // namespace korvane::platform
