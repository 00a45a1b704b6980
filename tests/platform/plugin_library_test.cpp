// The plugins' loader: where a plugin lies, its entry points, and a load that failed and is tried again.

#include "platform/plugin_library.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace korvane::platform {
namespace {

const QString kPlugin = QStringLiteral("korvane-fluidsynth.so");

TEST(PluginPath, IsInTheLibraryFolderBesideTheProgramsBinFolder) {
    // canonicalFilePath gives an empty string for a file that does not exist, so the plugin has to
    // be built for the paths to match.
    EXPECT_EQ(QDir::cleanPath(PluginPath(kPlugin)),
              QFileInfo(QStringLiteral(KORVANE_PLUGIN_BUILD_DIR "/") + kPlugin).canonicalFilePath());
}

TEST(LazyPlugin, ResolvesEntryPointsAndSaysWhyOneIsMissing) {
    LazyPlugin plugin(kPlugin);
    QString error;
    EXPECT_NE(plugin.Function("korvane_fluidsynth_render", &error), nullptr) << error.toStdString();
    // The library is loaded by now, so this failure concerns the entry point alone, and the
    // message has to name it.
    EXPECT_EQ(plugin.Function("korvane_no_such_entry", &error), nullptr);
    EXPECT_TRUE(error.contains(QLatin1String("korvane_no_such_entry"))) << error.toStdString();
}

TEST(LazyPlugin, AFailedLoadSaysWhyAndIsTriedAgainFromAnotherPath) {
    LazyPlugin plugin(QStringLiteral("korvane-missing.so"));
    QString error;
    EXPECT_EQ(plugin.Function("korvane_fluidsynth_render", &error), nullptr);
    EXPECT_TRUE(error.contains(plugin.Path())) << error.toStdString();
    EXPECT_TRUE(plugin.Path().endsWith(QLatin1String("/korvane-missing.so")));

    // The same object must try again after its failed load once it has a new path. error is
    // cleared first, so the last check shows that a successful call writes no message.
    plugin.UsePath(PluginPath(kPlugin));
    error.clear();
    EXPECT_NE(plugin.Function("korvane_fluidsynth_render", &error), nullptr) << error.toStdString();
    EXPECT_EQ(error, QString());
}

}  // namespace
}  // namespace korvane::platform
