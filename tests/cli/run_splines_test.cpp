// korvane-cli run on the spline and least-squares commands.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cli_runner.h"

namespace korvane {
namespace {

// Runs two spline commands and a least-squares fit with scripted answers and compares only the end
// of each output, where the last formula stands. A two-point table must then be refused with
// status 1.
TEST(SplineCli, CommandsRunByTheirNamesWithScriptedAnswers) {
    const test::ScratchFolder scratch;
    const std::string path = scratch.Path("t.txt");
    // The spline tables sample x^3, so the answers are its end derivatives: slopes 0 and 12 at 0
    // and 2, then second derivatives 0 and 18 at 0 and 3. The last table lies on 1+2x.
    const struct {
        const char* table;
        std::vector<std::string> arguments;
        const char* expectedTail;
    } cases[] = {
        {"0 1 2\n0 1 8\n",
         {"spline-slopes-d1", "--answer", "0", "--answer", "12", "--answer", "no"},
         "    S2(x)=1*(x-2)^2*(1+2*(x-1))+8*(x-1)^2*(1+2*(2-x))+3*(x-2)^2*(x-1)+12*(x-1)^2*(x-2)\r\n"},
        {"0 1 2 3\n0 1 8 27\n",
         {"cTBRTRankTwo", "--answer", "0", "--answer", "18", "--answer", "no"},
         "    S3(x)=2*(3-x)^3+3*(x-2)^3+6*(3-x)+24*(x-2)\r\n"},
        {"0 1 2 3\n1 3 5 7\n", {"least-squares", "--answer", "1", "--answer", "no"}, " y= 1+2*x^1"},
    };
    for (const auto& c : cases) {
        // Rewrites the same file, so path stays valid for every case.
        scratch.File("t.txt", c.table);
        std::vector<std::string> args{"run", "--input", path};
        args.insert(args.end(), c.arguments.begin(), c.arguments.end());
        const test::CliOutcome outcome = test::RunCli(args);
        EXPECT_EQ(outcome.status, 0) << test::Joined(c.arguments);
        const std::string tail = c.expectedTail;
        // Stops here on short output; the unsigned subtraction below would otherwise wrap round.
        ASSERT_GE(outcome.out.size(), tail.size()) << test::Joined(c.arguments);
        EXPECT_EQ(outcome.out.substr(outcome.out.size() - tail.size()), tail) << test::Joined(c.arguments);
    }
    scratch.File("t.txt", "0 1\n0 1\n");
    EXPECT_EQ(test::RunCli({"run", "--input", path, "spline-moments-d1"}).status, 1);
}

}  // namespace
}  // namespace korvane
