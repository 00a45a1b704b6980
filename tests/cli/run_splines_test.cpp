// korvane-cli run on the spline and least-squares commands.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace korvane {
namespace {

struct Outcome {
    std::string out;
    int status = -1;
};

Outcome RunCli(const std::string& arguments) {
    const char* bin = std::getenv("KORVANE_BIN");
    const std::string cli = bin ? std::string(bin) + "/korvane-cli" : std::string(KORVANE_CLI_PATH);
    Outcome outcome;
    FILE* pipe = ::popen((cli + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe) return outcome;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        outcome.out.append(buffer, n);
    const int status = ::pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

TEST(SplineCli, CommandsRunByTheirNamesWithScriptedAnswers) {
    const auto path =
        std::filesystem::temp_directory_path() / ("korvane-splines-" + std::to_string(::getpid()));
    const struct {
        const char* table;
        const char* arguments;
        const char* expectedTail;
    } cases[] = {
        {"0 1 2\n0 1 8\n", "spline-slopes-d1 --answer 0 --answer 12 --answer no",
         "    S2(x)=1*(x-2)^2*(1+2*(x-1))+8*(x-1)^2*(1+2*(2-x))+3*(x-2)^2*(x-1)+12*(x-1)^2*(x-2)\r\n"},
        {"0 1 2 3\n0 1 8 27\n", "cTBRTRankTwo --answer 0 --answer 18 --answer no",
         "    S3(x)=2*(3-x)^3+3*(x-2)^3+6*(3-x)+24*(x-2)\r\n"},
        {"0 1 2 3\n1 3 5 7\n", "least-squares --answer 1 --answer no", " y= 1+2*x^1"},
    };
    for (const auto& c : cases) {
        std::ofstream(path, std::ios::binary) << c.table;
        const Outcome outcome = RunCli("run --input " + path.string() + " " + c.arguments);
        EXPECT_EQ(outcome.status, 0) << c.arguments;
        const std::string tail = c.expectedTail;
        ASSERT_GE(outcome.out.size(), tail.size()) << c.arguments;
        EXPECT_EQ(outcome.out.substr(outcome.out.size() - tail.size()), tail) << c.arguments;
    }
    std::ofstream(path, std::ios::binary) << "0 1\n0 1\n";
    EXPECT_EQ(RunCli("run --input " + path.string() + " spline-moments-d1").status, 1);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace korvane
