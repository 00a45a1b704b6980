#pragma once
// The QApplication for the widget tests, and recorders for the media commands and web windows.

#include <gtest/gtest.h>

#include <QStringList>

#include "platform/media_control.h"
#include "platform/web_browser.h"
#include "support/qt_application.h"

namespace korvane::test {

// Records every media command (answering OPEN_RESULT for "open", 0 otherwise) and every web
// address the browser control opens.
class GuiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Application();
        m_savedSender = platform::SetMediaCommandSender([this](const QString& command) {
            m_commands.append(command);
            return command.startsWith(QLatin1String("open ")) ? m_openResult : 0;
        });
        m_savedOpener = platform::SetBrowserWindowOpener([this](const QUrl& url) {
            m_opened.append(url.toString());
            return true;
        });
    }
    void TearDown() override {
        platform::SetMediaCommandSender(m_savedSender);
        platform::SetBrowserWindowOpener(m_savedOpener);
    }

    QStringList m_commands;
    QStringList m_opened;
    int m_openResult = 0;

  private:
    platform::MediaCommandSender m_savedSender;
    platform::BrowserWindowOpener m_savedOpener;
};

}  // namespace korvane::test
