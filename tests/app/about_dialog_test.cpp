// FrmAbout: caption, labels, link labels and what a click on them opens; one dialog at a time.

#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "app/about_dialog.h"
#include "app/about_exit.h"
#include "app/expected_texts.h"
#include "app/maker_info.h"
#include "platform/web_browser.h"
#include "support/gui_fixture.h"

namespace korvane {
namespace {

using AboutDialog = test::GuiTest;

// Checks the dialog without showing it, then clicks each link and compares what the fixture
// recorded in m_opened with the expected page.
TEST_F(AboutDialog, ShowsTitleVersionMakerAndFourBlueUnderlinedLinks) {
    FrmAbout about;
    EXPECT_EQ(about.windowTitle(), "关于Korvane");
    EXPECT_EQ(about.Label1->text(), "Korvane");
    EXPECT_EQ(about.Label2->text(), "1.2");
    EXPECT_EQ(about.Label3->text(), expected::kMakerName);
    EXPECT_FALSE(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    EXPECT_EQ(about.minimumSize(), about.maximumSize());

    // The entries stand in their order on screen, left to right, which the loop checks through
    // previousLeft. The page is an index into kMakerWebPages, so the unnumbered caption at the end
    // belongs to index 3.
    const struct {
        LinkLabel* label;
        const char* caption;
        int page;
    } links[] = {{about.lblBlog1, "作者博客1", 0},
                 {about.lblBlog2, "作者博客2", 1},
                 {about.lblBlog3, "作者博客3", 2},
                 {about.lblBlog, "作者博客", 3}};
    int previousLeft = -1;
    for (const auto& link : links) {
        EXPECT_EQ(link.label->text(), link.caption);
        EXPECT_EQ(link.label->toolTip(), "点击打开");
        EXPECT_TRUE(link.label->font().underline());
        EXPECT_EQ(link.label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        EXPECT_EQ(link.label->parentWidget(), about.Frame2);
        EXPECT_GT(link.label->x(), previousLeft);
        previousLeft = link.label->x();
        // Emptied before each click, so the comparison below also fails if one click opens two
        // pages.
        m_opened.clear();
        QTest::mouseClick(link.label, Qt::LeftButton);
        EXPECT_EQ(m_opened, QStringList{expected::kMakerWebPages[link.page]}) << link.caption;
    }
    EXPECT_LE(about.Frame2->geometry().bottom(), about.height());
}

TEST_F(AboutDialog, OneModelessDialogThatCloseAboutDialogCloses) {
    ShowAboutDialog(nullptr);
    // Counts visible dialogs only, so one that is closed but not yet deleted does not count.
    const auto count = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<FrmAbout*>(w) && w->isVisible()) ++n;
        return n;
    };
    EXPECT_EQ(count(), 1);
    ShowAboutDialog(nullptr);
    EXPECT_EQ(count(), 1);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* about = qobject_cast<FrmAbout*>(w)) {
            EXPECT_FALSE(about->isModal());
        }
    CloseAboutDialog();
    EXPECT_EQ(count(), 0);
    // Closing again with no dialog open must do no harm.
    CloseAboutDialog();
}

// A link clicked on a desktop without a browser: the launcher is missing, or finds no browser and
// fails. The user is told so in Chinese, with the address to copy; a launcher that succeeds is quiet.
TEST_F(AboutDialog, ALinkWithoutABrowserShowsTheAddressToCopy) {
    platform::SetBrowserWindowOpener({});  // the desktop's own launcher, found on PATH
    QList<QUrl> unopened;
    // Records the address and still shows the real message, so both can be checked. The lambda
    // refers to the local unopened, so the saved handler is put back at the end.
    const platform::BrowserFailureHandler saved = platform::SetBrowserFailureHandler([&](const QUrl& url) {
        unopened << url;
        ShowNoBrowserMessage(url);
    });
    const QByteArray path = qgetenv("PATH");
    const struct {
        const char* name;
        const char* launcher;  // the script of a stand-in xdg-open; nullptr: there is none
        bool told;
    } cases[] = {
        {"no launcher", nullptr, true},
        {"a launcher without a browser", "echo 'xdg-open: no method available' >&2; exit 3", true},
        {"a launcher that opens the page", "exit 0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unopened.clear();
        // A new directory for each case, so no launcher is left over from the case before.
        QTemporaryDir bin;
        if (c.launcher != nullptr) {
            QFile script(bin.filePath(QStringLiteral("xdg-open")));
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write(QByteArray("#!/bin/sh\n") + c.launcher + "\n");
            // Closing writes out the buffered script before anything tries to run it.
            script.close();
            // A script needs read permission as well as execute permission, because the shell has
            // to read it.
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        qputenv("PATH", bin.path().toLocal8Bit() + (c.launcher != nullptr ? ":/bin:/usr/bin" : ""));
        FrmAbout about;
        about.show();
        QTest::mouseClick(about.lblBlog2, Qt::LeftButton);
        QElapsedTimer clock;
        clock.start();
        // An expected failure ends the wait as soon as it is reported, within 5 seconds at most.
        // For the launcher that succeeds, the full 500 ms must pass in silence. Events are
        // processed meanwhile so that a report can arrive through the event loop.
        while (clock.elapsed() < (c.told ? 5000 : 500) && unopened.isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Put back before the assertion below, which may leave the test.
        qputenv("PATH", path);
        ASSERT_EQ(unopened.size(), c.told ? 1 : 0);
        if (!c.told) continue;
        EXPECT_EQ(unopened[0].toString(), about.lblBlog2->Address());
        // Found by its object name among the visible top-level windows. A QPointer turns null if
        // the box is deleted, so the later uses cannot reach a dead one unnoticed.
        QPointer<QMessageBox> box;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("NoBrowserMessage") && w->isVisible())
                box = qobject_cast<QMessageBox*>(w);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(),
                  QStringLiteral("没有找到可以打开网页的浏览器。请把下面的网址复制到浏览器中打开：\n") +
                      about.lblBlog2->Address());
        EXPECT_TRUE(box->text().startsWith(QString::fromUtf8("没有找到可以打开网页的浏览器")));
        // This is the name Qt itself gives the text label inside a QMessageBox, so the lookup
        // depends on Qt keeping it.
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse) << "the address can be copied";
        // Closing hides the box, so a later case cannot mistake it for its own.
        box->close();
    }
    platform::SetBrowserFailureHandler(saved);
}

}  // namespace
}  // namespace korvane
