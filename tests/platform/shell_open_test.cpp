// The shell's "open" of the help viewer: which program starts, with which arguments and folder.

#include <gtest/gtest.h>

#include "support/recording_launcher.h"

namespace korvane::platform {
namespace {

using test::FakePath;
using test::Launch;
using test::RecordingLauncher;

// Each test runs with a RecordingLauncher that writes into m_launches. SetProcessLauncher hands
// back the launcher it replaces; TearDown puts that one back while m_launches still exists, so no
// recorder is left pointing at a destroyed vector.
class ShellOpen : public ::testing::Test {
  protected:
    void SetUp() override { m_saved = SetProcessLauncher(std::make_unique<RecordingLauncher>(&m_launches)); }
    void TearDown() override { SetProcessLauncher(std::move(m_saved)); }
    std::vector<Launch> m_launches;
    std::unique_ptr<ProcessLauncher> m_saved;
};

TEST_F(ShellOpen, TheHelpViewerIsAnInstalledChmViewerStartedOnTheFileInTheFolder) {
    const struct {
        QStringList installed;
        const char* expected;
    } cases[] = {
        {{"xchm", "kchmviewer"}, "xchm"},
        {{"kchmviewer"}, "kchmviewer"},
    };
    for (const auto& c : cases) {
        // The cases share one recorder, so without this the second case would find two launches.
        m_launches.clear();
        FakePath path(c.installed);
        EXPECT_EQ(ShellExecute("open", "hh.exe", "VantrelHelp.CHM", "/opt/korvane/Help/", kShowNormal),
                  ShellResult::Started);
        ASSERT_EQ(m_launches.size(), 1u);
        EXPECT_EQ(m_launches[0].program, path.Program(QString::fromLatin1(c.expected)));
        EXPECT_EQ(m_launches[0].arguments, QStringList{"VantrelHelp.CHM"});
        EXPECT_EQ(m_launches[0].workingFolder, "/opt/korvane/Help/");
    }
}

TEST_F(ShellOpen, AFileNameWithBlanksAndQuotesStaysOneArgument) {
    FakePath path({"xchm"});
    // Splitting at blanks or going through a shell would tear this name apart, so the expected
    // list holds it as one unaltered element. The capital HH.EXE is accepted too.
    const QString name = QStringLiteral("my help; 'x' \"y\" $(rm -rf).chm");
    EXPECT_EQ(ShellExecute("open", "HH.EXE", name, "/tmp", kShowNormal), ShellResult::Started);
    ASSERT_EQ(m_launches.size(), 1u);
    EXPECT_EQ(m_launches[0].arguments, QStringList{name});
}

TEST_F(ShellOpen, WithoutAViewerNothingStartsAndThePackageIsNamed) {
    FakePath path({"okular"});
    // An installed okular does not count as a viewer.
    EXPECT_EQ(ShellExecute("open", "hh.exe", "VantrelHelp.CHM", "/tmp", kShowNormal), ShellResult::NoProgram);
    EXPECT_TRUE(m_launches.empty());
    EXPECT_EQ(StandInPackage("hh.exe"), "xchm");
}

TEST_F(ShellOpen, ARefusedStartAndAnUnknownOperationAreReported) {
    FakePath path({"xchm"});
    EXPECT_EQ(ShellExecute("print", "hh.exe", "VantrelHelp.CHM", "/tmp"), ShellResult::BadOperation);
    EXPECT_TRUE(m_launches.empty());
    // Replaces the fixture's recorder by one built with false, which refuses to start. m_saved
    // still holds the launcher from before the test, so TearDown restores the right one.
    SetProcessLauncher(std::make_unique<RecordingLauncher>(&m_launches, false));
    EXPECT_EQ(ShellExecute("open", "hh.exe", "VantrelHelp.CHM", "/missing/Help/"), ShellResult::StartFailed);
}

}  // namespace
}  // namespace korvane::platform
