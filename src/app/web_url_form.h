#pragma once
// The hidden browser form frmWebUrl: writes a page whose script opens its target address in a new
// browser window, then closes.

#include <QStringList>
#include <QWidget>

#include "platform/web_browser.h"

namespace korvane {

// The browser control WebBrowser1.
class WebBrowserControl : public QWidget {
    Q_OBJECT
  public:
    explicit WebBrowserControl(QWidget* parent = nullptr);
    platform::WebBrowser& Browser() { return m_browser; }

  private:
    platform::WebBrowser m_browser;
};

// The nine lines of the page that opens ADDRESS; the address is written as an escaped string.
QStringList WebUrlPageLines(const QString& address);

class FrmWebUrl : public QWidget {
    Q_OBJECT
  public:
    // A form that opens `targetUrl` (TargetUrl).
    explicit FrmWebUrl(QString targetUrl, QWidget* parent = nullptr);

    // What the form does when it is activated: navigate, write the page, close.
    void Form_Activate();

    WebBrowserControl* WebBrowser1;

  private:
    QString m_targetUrl;
};

}  // namespace korvane
