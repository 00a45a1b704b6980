// Help/ and music/: beside the program in a build tree, in share/korvane/ once installed; the
// plugins in lib/korvane/ beside the program's bin folder in both.

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "app/analysis_window_loader.h"
#include "app/common_module.h"
#include "app/exit_screen.h"
#include "app/program_folder.h"
#include "build_config.h"
#include "platform/fluidsynth_plugin.h"
#include "platform/plugin_library.h"
#include "plot/plot_svg_plugin.h"
#include "support/gui_fixture.h"
#include "support/recording_launcher.h"

namespace korvane {
namespace {

TEST(ProgramFolderFrom, PrefersTheFolderBesideTheProgramThenTheInstalledOne) {
    const struct {
        const char* name;
        QStringList folders;  // made under the scratch root
        const char* program;  // the program's folder
        const char* expected;
    } cases[] = {
        {"a build tree", {"build/bin/Help"}, "build/bin", "build/bin/Help"},
        {"an installed tree", {"usr/bin", "usr/share/korvane/Help"}, "usr/bin", "usr/share/korvane/Help"},
        {"both: the build tree wins", {"x/bin/Help", "x/share/korvane/Help"}, "x/bin", "x/bin/Help"},
        {"a prefix with a blank and Chinese",
         {"opt/我的 程序/bin", "opt/我的 程序/share/korvane/Help"},
         "opt/我的 程序/bin",
         "opt/我的 程序/share/korvane/Help"},
        {"neither: beside the program", {"empty/bin"}, "empty/bin", "empty/bin/Help"},
        {"a file is no folder", {"f/bin", "f/share/korvane"}, "f/bin", "f/bin/Help"},
    };
    for (const auto& c : cases) {
        // A fresh root keeps the folders of one case from being found by the next.
        QTemporaryDir root;
        for (const QString& folder : c.folders)
            ASSERT_TRUE(QDir(root.path()).mkpath(folder));
        // The case is picked out by its name, so a new name in the table must be changed here too.
        // An empty file called Help stands where the installed folder would be, and the answer
        // must still be the path beside the program.
        if (QString(c.name) == "a file is no folder") {
            QFile file(root.filePath("f/share/korvane/Help"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // The expected path need not exist: with neither folder there, the answer is still the one
        // beside the program.
        EXPECT_EQ(ProgramFolderFrom(root.filePath(c.program), "Help"), root.filePath(c.expected)) << c.name;
    }
}

TEST(ProgramFolderFrom, FollowsTheInstallLayoutOfThisBuild) {
    QTemporaryDir root;
    const QString bin = root.filePath("prefix/bin");
    // cleanPath takes any .. parts out of the joined path, since the result is compared as text.
    // The folder bin/music is not made, which leaves the installed one as the only match.
    const QString installed = QDir::cleanPath(bin + "/" KORVANE_DATA_FROM_BIN "/music");
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QDir().mkpath(installed));
    EXPECT_EQ(ProgramFolderFrom(bin, "music"), installed);
}

// Run from the build tree this finds bin/Help and bin/music; a copy run from the bin folder of an
// unpacked package finds share/korvane/ (scripts/check-package does that).
using RunningProgram = test::GuiTest;

TEST_F(RunningProgram, TheHelpCommandAndTheExitScreenFindTheirFilesFromWhereTheProgramIs) {
    std::vector<test::Launch> launches;
    // The former launcher goes back before the first ASSERT. A failed ASSERT leaves the test at
    // once, and the recorder, which was given a pointer to the local launches, would otherwise
    // stay installed after that vector is gone.
    auto saved = platform::SetProcessLauncher(std::make_unique<test::RecordingLauncher>(&launches));
    test::FakePath path({"xchm"});
    ShowHelpFile(nullptr, QStringLiteral("VantrelHelp.CHM"));
    platform::SetProcessLauncher(std::move(saved));
    ASSERT_EQ(launches.size(), 1u);
    // A relative argument is taken from the launch's working folder, as the started program would
    // take it; filePath returns an absolute one unchanged.
    const QString helpFile = QDir(launches[0].workingFolder).filePath(launches[0].arguments.value(0));
    EXPECT_TRUE(QFileInfo(helpFile).isFile()) << helpFile.toStdString();

    { FrmExit screen; }
    const QString open = m_commands.filter(QStringLiteral("open ")).value(0);
    ASSERT_TRUE(open.endsWith(" alias tune1")) << open.toStdString();
    // 5 is the length of "open " and 12 that of " alias tune1", whose presence was asserted above.
    // From open /m/a.mid alias tune1, 25 characters long, mid(5, 8) takes /m/a.mid.
    const QString tune = open.mid(5, open.size() - 5 - 12);
    EXPECT_TRUE(QFileInfo(tune).isFile()) << tune.toStdString();
    std::printf("help file: %s\ntune: %s\n", qPrintable(helpFile), qPrintable(tune));
}

// The plugins load from the program's plugin folder: the analysis window's, the SVG writer's and
// FluidSynth's.
TEST_F(RunningProgram, ThePluginsLoadFromWhereTheProgramIs) {
    QString error;
    EXPECT_NE(AnalysisWindowFactory(&error), nullptr) << error.toStdString();
    QBuffer svg;
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    EXPECT_TRUE(WriteDrawingSvgByPlugin(svg, QSize(10, 10), Drawing{}, 0, QStringLiteral("p"), &error))
        << error.toStdString();
    EXPECT_TRUE(svg.data().startsWith("<?xml"));
    // Success is an empty string here; otherwise the returned text shows up in the failure.
    EXPECT_EQ(platform::LoadFluidSynthPlugin(), QString());
    // canonicalFilePath resolves links and is empty for a file that does not exist, so the output
    // shows which file each path leads to.
    std::printf(
        "analysis window plugin: %s\nSVG plugin: %s\nFluidSynth plugin: %s\n",
        qPrintable(QFileInfo(AnalysisWindowPluginPath()).canonicalFilePath()),
        qPrintable(
            QFileInfo(platform::PluginPath(QStringLiteral("korvane-plot-svg.so"))).canonicalFilePath()),
        qPrintable(QFileInfo(platform::FluidSynthPluginPath()).canonicalFilePath()));
}

}  // namespace
}  // namespace korvane
