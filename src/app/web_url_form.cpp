/*
 * Opens an address in a new browser window by means of a short-lived form that never shows. The
 * constructor sets up the form and its browser control; activating it writes the page line by line
 * into that control and closes the form.
 */
#include "app/web_url_form.h"

#include "platform/twips.h"

namespace korvane {

WebBrowserControl::WebBrowserControl(QWidget* parent) : QWidget(parent) {}

QStringList WebUrlPageLines(const QString& address) {
    return {
        QStringLiteral("<HTML>"),
        QStringLiteral("<HEAD>"),
        QStringLiteral("<TITLE>"),
        QStringLiteral("</TITLE>"),
        QStringLiteral("<SCRIPT>"),
        QStringLiteral("window.open('") + platform::JavaScriptStringText(address) + QStringLiteral("');"),
        QStringLiteral("</SCRIPT>"),
        QStringLiteral("</HEAD>"),
        QStringLiteral("</HTML>"),
    };
}

// A borderless form outside the task bar; it is never drawn on the screen, since it exists only
// for the moment of writing its page.
FrmWebUrl::FrmWebUrl(QString targetUrl, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_targetUrl(std::move(targetUrl)) {
    setObjectName(QStringLiteral("frmWebUrl"));
    setAttribute(Qt::WA_DontShowOnScreen);
    // Without this, closing the form could count as closing the last window and end the
    // application.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(TwipsToPixels(795), TwipsToPixels(180));
    WebBrowser1 = new WebBrowserControl(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    // The control is larger than the form, so its right and bottom edges are clipped.
    WebBrowser1->setGeometry(0, 0, TwipsToPixels(855), TwipsToPixels(255));
}

void FrmWebUrl::Form_Activate() {
    platform::WebBrowser& browser = WebBrowser1->Browser();
    // The blank page is loaded first, so the lines go into an empty document.
    browser.Navigate(QStringLiteral("about:blank"));
    browser.OpenDocument();
    for (const QString& line : WebUrlPageLines(m_targetUrl)) {
        browser.WriteLine(line);
    }
    browser.CloseDocument();
    close();
}

}  // namespace korvane
