// korvane-cli --help and --version tell what its manual page tells.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <string>
#include <vector>

#include "build_config.h"
#include "support/cli_runner.h"

namespace {

struct Output {
    int status = -1;
    QString out;
};

Output RunCli(std::vector<std::string> arguments) {
    const korvane::test::CliOutcome outcome = korvane::test::RunCli(std::move(arguments));
    return {outcome.status, QString::fromStdString(outcome.out)};
}

// The manual page as plain words: roff's escaped hyphens and quotes undone.
QString ManualText() {
    // A page that cannot be opened is reported with EXPECT, since ASSERT cannot leave a function
    // that returns a value; the callers then compare against an empty text.
    QFile file(QStringLiteral(KORVANE_CLI_MANUAL));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << KORVANE_CLI_MANUAL;
    return QString::fromUtf8(file.readAll()).replace("\\-", "-").replace("\\(aq", "'").replace("\\en", "\\n");
}

// The options a text names, sorted and without repeats, as one line.
std::string Options(const QString& text) {
    QStringList options;
    // The lookbehind keeps a hyphen inside a word from starting an option: korvane-cli yields
    // nothing, while --help is taken whole. A letter must follow the hyphens, so -1 is passed
    // over.
    for (const auto& match : QRegularExpression(R"((?<![\w-])--?[a-z][a-z-]*)").globalMatch(text))
        options.append(match.captured());
    options.sort();
    options.removeDuplicates();
    return options.join(' ').toStdString();
}

TEST(CliManual, VersionIsTheProjectVersion) {
    const Output version = RunCli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "korvane-cli " KORVANE_VERSION "\n");
    EXPECT_TRUE(ManualText().contains("\"Korvane " KORVANE_VERSION "\""));
}

TEST(CliManual, HelpAndManualNameTheSameOptionsMethodsAndExamples) {
    const Output help = RunCli({"--help"});
    ASSERT_EQ(help.status, 0);
    const QString manual = ManualText();
    EXPECT_EQ(Options(help.out), Options(manual));

    const Output methods = RunCli({"methods"});
    ASSERT_EQ(methods.status, 0);
    const QStringList lines = methods.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines) {
        const QString name = line.section('\t', 0, 0);
        // The comma or full stop after the name keeps a longer name that merely begins with it
        // from counting as a match.
        EXPECT_TRUE(help.out.contains(name + ",") || help.out.contains(name + ".")) << name.toStdString();
        EXPECT_TRUE(manual.contains(name + ",") || manual.contains(name + ".")) << name.toStdString();
    }

    // 10 is the length of the heading with its line break. The rest of the help up to its end
    // counts as examples, so other text placed after them would be looked up in the manual too.
    const QString examples = help.out.mid(help.out.indexOf("Examples:\n") + 10);
    ASSERT_FALSE(examples.isEmpty());
    for (const QString& example : examples.split('\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(manual.contains(example.trimmed())) << example.toStdString();
}

}  // namespace
