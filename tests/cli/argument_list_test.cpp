// The arguments as CLI11 is given them: names and "--" as they are, everything else by a stand-in that
// CLI11 classifies as korvane-cli does and that maps back to the argument.

#include "cli/argument_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using korvane::cli::ArgumentList;

TEST(ArgumentList, HandsCliElevenNamesAsTheyAreAndStandInsForTheRest) {
    CLI::App app;
    app.set_help_flag();
    app.add_flag("--json");
    CLI::App* run = app.add_subcommand("run");
    run->add_option("--input");
    const std::string standIn = "\x1f";  // an argument that looks like a stand-in is replaced too
    const std::vector<std::string> args = {"run", "--input", "--input=f",   "-h",
                                           "--",  "--json",  "-",           "",
                                           "++",  "-5",      standIn + "0", "--" + standIn + "1"};
    const ArgumentList list(args);
    std::vector<std::string> given = list.ForParser(app);
    ASSERT_EQ(given.size(), args.size());
    std::reverse(given.begin(), given.end());  // CLI11 takes the last argument first
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool name = i < 2 || i == 4 || i == 5;
        EXPECT_EQ(given[i] == args[i], name) << i << " " << given[i];
        EXPECT_EQ(list.Original(given[i]), args[i]) << i;
        // An argument that starts with '-' and is longer stands for an option, every other for an operand.
        if (!name) {
            EXPECT_EQ(given[i].starts_with("--"), args[i].size() > 1 && args[i][0] == '-') << i;
        }
    }
}

}  // namespace
