// The browser control: written pages, their window.open scripts, string escaping, the http/https rule.

#include <gtest/gtest.h>

#include "platform/web_browser.h"

namespace korvane::platform {
namespace {

// The opener set here captures the fixture, collects addresses in m_opened and reports success.
// TearDown must restore the earlier opener, or the lambda would outlive the object it points to.
class WebBrowserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_saved = SetBrowserWindowOpener([this](const QUrl& url) {
            m_opened.append(url.toString());
            return true;
        });
    }
    void TearDown() override { SetBrowserWindowOpener(m_saved); }

    // Scripts run in CloseDocument, so m_opened is filled when this returns.
    void WritePage(const QStringList& lines) {
        WebBrowser browser;
        browser.Navigate(QStringLiteral("about:blank"));
        browser.OpenDocument();
        for (const QString& line : lines)
            browser.WriteLine(line);
        browser.CloseDocument();
    }

    QStringList m_opened;
    BrowserWindowOpener m_saved;
};

TEST_F(WebBrowserTest, EscapedAddressesReadBackExactly) {
    for (const char* address :
         {"https://korvane.example.org/blog/", "http://a.example.org/it's \"q\"\\x",
          "http://a.example.org/</script><script>alert(1)</script>", "http://a.example.org/\n');alert('",
          "https://例子.example.org/页面?q=数值&r=1", "http://a.example.org/\u2028\u2029\t"}) {
        const QString text = QString::fromUtf8(address);
        const QString literal = JavaScriptStringText(text);
        // A raw quote would end the literal, a '<' could begin a closing script tag, and a line
        // feed is not allowed inside a quoted JavaScript string. The round trip through
        // RunPageScript then shows that escaping lost nothing.
        EXPECT_FALSE(literal.contains(QLatin1Char('\''))) << address;
        EXPECT_FALSE(literal.contains(QLatin1Char('<'))) << address;
        EXPECT_FALSE(literal.contains(QLatin1Char('\n'))) << address;
        EXPECT_EQ(RunPageScript(QStringLiteral("window.open('") + literal + QStringLiteral("');")),
                  QStringList{text})
            << address;
    }
}

TEST_F(WebBrowserTest, OnlyHttpAndHttpsAddressesWithAHostAreOpened) {
    const struct {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://korvane.example.org/blog/", true},
        {"HTTP://korvane.example.org", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://korvane.example.org/", false},
        {"korvane.example.org", false},
        {"http://", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // Addresses pile up over the cases; the count below is meant for one page.
        m_opened.clear();
        WritePage({"<SCRIPT>", "window.open('" + JavaScriptStringText(QString::fromUtf8(c.address)) + "');",
                   "</SCRIPT>"});
        EXPECT_EQ(m_opened.size(), c.opened ? 1 : 0) << c.address;
    }
}

TEST_F(WebBrowserTest, ScriptsRunWhenTheDocumentClosesAndStopAtTheFirstUnknownStatement) {
    // Either kind of quote is accepted, and the last statement needs no semicolon.
    EXPECT_EQ(RunPageScript("window.open(\"http://a.example.org/1\"); window.open('http://a.example.org/2')"),
              (QStringList{"http://a.example.org/1", "http://a.example.org/2"}));
    // The address before alert(1) is kept and the one after it is dropped: the script stops there
    // without undoing what it has found.
    EXPECT_EQ(RunPageScript("window.open('http://a.example.org/1'); alert(1); window.open('http://b/')"),
              QStringList{"http://a.example.org/1"});
    EXPECT_TRUE(RunPageScript("window.open('http://a.example.org/unterminated);").isEmpty());

    WebBrowser browser;
    browser.OpenDocument();
    browser.WriteLine("<script type=\"text/javascript\">window.open('http://a.example.org/');</script>");
    // The line is stored but its script has not run yet; only CloseDocument opens the address.
    // Navigating to about:blank afterwards empties the stored lines.
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_EQ(browser.DocumentLines().size(), 1);
    browser.CloseDocument();
    EXPECT_EQ(m_opened, QStringList{"http://a.example.org/"});
    browser.Navigate("about:blank");
    EXPECT_TRUE(browser.DocumentLines().isEmpty());
}

}  // namespace
}  // namespace korvane::platform
