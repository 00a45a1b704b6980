// CommonModule: the tune's command strings, the help launch and the web-page form.

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

#include "app/common_module.h"
#include "app/expected_texts.h"
#include "app/maker_info.h"
#include "app/web_url_form.h"
#include "support/gui_fixture.h"
#include "support/recording_launcher.h"

namespace korvane {
namespace {

using test::GuiTest;

using CommonModule = GuiTest;

// Checks the shared helpers by what they send out: media commands, a process launch, a message
// box, the lines of a page and the addresses opened. The fixture collects commands in m_commands
// and addresses in m_opened, and m_openResult sets the answer to an open command. Tests that
// exchange the process launcher put the former one back themselves before they check anything.
TEST_F(CommonModule, PlayTuneStopsFirstThenOpensAndPlays) {
    EXPECT_TRUE(PlayTune(QStringLiteral("/opt/my apps/korvane/music/END.MID"), QStringLiteral("tune1")));
    EXPECT_EQ(m_commands,
              (QStringList{"stop tune1", "close tune1", "open /opt/my apps/korvane/music/END.MID alias tune1",
                           "play tune1 from 0"}));
}

TEST_F(CommonModule, AFailedOpenIsNotFollowedByPlay) {
    // The open command reports failure, so PlayTune returns false and sends no play; the stop and
    // close that clear the alias have gone out by then.
    m_openResult = platform::MediaOpenFailed;
    EXPECT_FALSE(PlayTune(QStringLiteral("/nowhere/END.MID"), QStringLiteral("tune1")));
    EXPECT_EQ(m_commands, (QStringList{"stop tune1", "close tune1", "open /nowhere/END.MID alias tune1"}));
}

TEST_F(CommonModule, StopTuneStopsAndCloses) {
    StopTune(QStringLiteral("tune1"));
    EXPECT_EQ(m_commands, (QStringList{"stop tune1", "close tune1"}));
}

TEST_F(CommonModule, ShowHelpFileStartsTheViewerInTheProgramsHelpFolder) {
    std::vector<test::Launch> launches;
    // The recorder writes into the local vector, so it must be replaced again before this test
    // returns.
    auto saved = platform::SetProcessLauncher(std::make_unique<test::RecordingLauncher>(&launches));
    test::FakePath path({"xchm"});
    ShowHelpFile(nullptr, QStringLiteral("VantrelHelp.CHM"));
    platform::SetProcessLauncher(std::move(saved));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].program, path.Program("xchm"));
    // The bare file name is enough because the viewer starts in the Help folder.
    EXPECT_EQ(launches[0].arguments, QStringList{"VantrelHelp.CHM"});
    EXPECT_EQ(launches[0].workingFolder, QCoreApplication::applicationDirPath() + "/Help/");
}

TEST_F(CommonModule, WithoutAViewerTheUserIsToldWhichPackageProvidesOne) {
    std::vector<test::Launch> launches;
    auto saved = platform::SetProcessLauncher(std::make_unique<test::RecordingLauncher>(&launches));
    // An empty search path, so no viewer can be found.
    test::FakePath path({});
    QString shown;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // The message box blocks inside ShowHelpFile and runs its own event loop. The timer is
    // therefore set before the call; it fires in that loop, notes what the box shows and closes
    // it, which lets the call return.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->windowTitle() + "|" + box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            box->accept();
        }
    });
    ShowHelpFile(nullptr, QStringLiteral("VantrelHelp.CHM"));
    platform::SetProcessLauncher(std::move(saved));
    EXPECT_TRUE(launches.empty());
    EXPECT_EQ(shown, "Korvane|找不到帮助文件查看程序。请安装 Debian 软件包 xchm 后再试。");
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_EQ(buttons, QMessageBox::Ok);
}

TEST_F(CommonModule, TheWebPageIsTheNineLinePageWithTheAddressEscaped) {
    EXPECT_EQ(WebUrlPageLines("https://korvane.example.org/blog/numerics/"),
              (QStringList{"<HTML>", "<HEAD>", "<TITLE>", "</TITLE>", "<SCRIPT>",
                           "window.open('https://korvane.example.org/blog/numerics/');", "</SCRIPT>",
                           "</HEAD>", "</HTML>"}));
    // An apostrophe would end the script's quoted string early, so it is written as \x27. Index 5
    // is the line with the window.open call.
    EXPECT_EQ(WebUrlPageLines("http://a.example.org/it's")[5],
              "window.open('http://a.example.org/it\\x27s');");
}

TEST_F(CommonModule, OpenWebPageOpensTheAddressOrTheFirstPageWhenBlank) {
    const struct {
        QString address;
        QStringList opened;
    } cases[] = {
        {"https://korvane.example.org/blog/numerics/", {"https://korvane.example.org/blog/numerics/"}},
        {"   ", {expected::kMakerWebPages[0]}},
        {"", {expected::kMakerWebPages[0]}},
        {"\t", {}},  // only blanks are trimmed: a tab is an address, and not a web one
        {"http://a.example.org/x');window.open('http://evil.example.org/",
         {"http://a.example.org/x');window.open('http://evil.example.org/"}},
        {"javascript:alert(1)", {}},
    };
    for (const auto& c : cases) {
        // The list is shared by all the cases, so each starts from an empty one.
        m_opened.clear();
        OpenWebPage(c.address);
        EXPECT_EQ(m_opened.size(), c.opened.size()) << c.address.toStdString();
        if (!c.opened.isEmpty()) {
            EXPECT_EQ(m_opened, c.opened);
        }
        const bool blank = c.address.isEmpty() || c.address == "   ";
        // TargetUrlFor only picks the address: blank input gives the first page, and anything else
        // comes back unchanged, even the tab and the javascript address. Declining to open those
        // two is left to OpenWebPage.
        EXPECT_EQ(TargetUrlFor(c.address), blank ? kMakerWebPages[0] : c.address);
    }
}

}  // namespace
}  // namespace korvane
