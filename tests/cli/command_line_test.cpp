// How korvane-cli reads its arguments: an option only by its whole name, every other argument that starts
// with '-' an unknown option until -- ends the options, run's options before or after METHOD, eval's
// before the formula, and of two faults the one met first.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cli_runner.h"

namespace {

using korvane::test::CliOutcome;
using korvane::test::RunCli;

// The first line korvane-cli writes on standard error.
std::string FirstErrorLine(const CliOutcome& outcome) {
    // If the text holds no line feed, find returns npos and substr yields the whole text, so an
    // empty standard error gives "". That is what the cases with status 0 expect.
    return outcome.err.substr(0, outcome.err.find('\n'));
}

// Each case runs the whole program with one argument list and compares the exit status and the
// first error line. Where two faults share a line, the expected text shows which one is met first:
// in "run --bogus --input a --input b" the unknown option is named, not the second --input.
TEST(CliCommandLine, ReadsArgumentsByTheProgramsOwnRules) {
    korvane::test::ScratchFolder scratch;
    const std::string table = scratch.File("t.txt", "1 2 3\n1 4 9\n");
    // An option that needs values takes the next arguments whatever they look like. In "--answer
    // --json" the word --json is the answer, and in "--integral -1 -2 --bogus" the two numbers are
    // used up before --bogus is judged. After -- nothing is an option: in "run -- --help lagrange"
    // the word --help fills the place of METHOD, so lagrange is the argument too many.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string error;  // the first line on standard error
    } cases[] = {
        {{"run", "lagrange", "--answer=4"}, 2, "korvane-cli run: unknown option '--answer=4'"},
        {{"run", "-5", "lagrange"}, 2, "korvane-cli run: unknown option '-5'"},
        {{"run", "---x", "lagrange"}, 2, "korvane-cli run: unknown option '---x'"},
        {{"run", "lagrange", "-h"}, 2, "korvane-cli run: unknown option '-h'"},
        {{"run", "lagrange", "++"}, 2, "korvane-cli run: unexpected argument '++'"},
        {{"run", "--", "--help", "lagrange"}, 2, "korvane-cli run: unexpected argument 'lagrange'"},
        {{"run", "lagrange", "--", "--json"}, 2, "korvane-cli run: unexpected argument '--json'"},
        {{"run", "eval"}, 2, "korvane-cli run: unknown method 'eval' (korvane-cli methods lists them)"},
        {{"run", "lagrange", "--cancel", "--answer"}, 2, "korvane-cli run: --answer needs a value"},
        {{"run", "--input", "a", "--input"}, 2, "korvane-cli run: --input given twice"},
        {{"run", "--bogus", "--input", "a", "--input", "b"}, 2, "korvane-cli run: unknown option '--bogus'"},
        {{"run", "--answer", "--json", "--input", table, "lagrange"}, 0, ""},  // a value may start with -
        {{"run", "lagrange", "--integral", "-1", "-2", "--bogus"},
         2,
         "korvane-cli run: unknown option '--bogus'"},
        {{"run", "lagrange", "--integral", "1"}, 2, "korvane-cli run: --integral needs two values"},
        {{"run", "lagrange", "--at"}, 2, "korvane-cli run: --at needs a value"},
        {{"run", "--residuals=1", "lagrange"}, 2, "korvane-cli run: unknown option '--residuals=1'"},
        {{"eval", "-5"},
         2,
         "korvane-cli eval: unknown option '-5' (put -- before a formula that starts with -)"},
        {{"eval", "--", "-5"}, 0, ""},
        {{"eval", "-"}, 0, ""},
        {{"eval", "--x=2", "x"},
         2,
         "korvane-cli eval: unknown option '--x=2' (put -- before a formula that starts with -)"},
        {{"eval", "x", "--x", "2"}, 2, "korvane-cli eval: expected exactly one FORMULA"},
        {{"eval", "--bogus", "--x"},
         2,
         "korvane-cli eval: unknown option '--bogus' (put -- before a formula that starts with -)"},
        {{"sample", "--x", "1", "x", "0", "1", "2"},
         2,
         "korvane-cli sample: unknown option '--x' (put -- before a formula that starts with -)"},
        {{"methods", "--"}, 2, "korvane-cli methods: unexpected argument '--'"},
        {{"--help=1"}, 2, "korvane-cli: unknown command '--help=1'"},
        {{"-hx"}, 2, "korvane-cli: unknown command '-hx'"},
        {{"--", "run"}, 2, "korvane-cli: unknown command '--'"},
        {{"foo", "--help"}, 2, "korvane-cli: unknown command 'foo'"},
        {{"help", "--bogus"}, 0, ""},
        {{"--version", "--help"}, 0, ""},
    };
    for (const auto& c : cases) {
        const CliOutcome o = RunCli({.args = c.args, .in = korvane::test::CliStream::Of(table)});
        // Status and text are checked apart, and the arguments are printed with both, because the
        // cases have no names of their own.
        EXPECT_EQ(o.status, c.status) << korvane::test::Joined(c.args) << ": " << o.err;
        EXPECT_EQ(FirstErrorLine(o), c.error) << korvane::test::Joined(c.args);
    }
}

TEST(CliCommandLine, AnswersAreTakenInTheirOrderAroundMethod) {
    korvane::test::ScratchFolder scratch;
    const std::string table = scratch.File("t.txt", "1 2 3\n1 4 9\n");
    // The method stands between the two answers here. The answer 4 must still go to the first box
    // and --cancel to the second, as in the next run, where both follow the method.
    const CliOutcome split =
        RunCli(std::vector<std::string>{"run", "--answer", "4", "lagrange", "--cancel", "--input", table});
    const CliOutcome together =
        RunCli(std::vector<std::string>{"run", "lagrange", "--input", table, "--answer", "4", "--cancel"});
    const CliOutcome swapped =
        RunCli(std::vector<std::string>{"run", "lagrange", "--input", table, "--cancel", "--answer", "4"});
    EXPECT_EQ(split.status, 0);
    // The whole output is compared, so an answer that reached another box would show up even
    // though the exit status stayed 0.
    EXPECT_EQ(split.out, together.out);
    EXPECT_NE(split.out, swapped.out);  // cancelling the x first asks no x
}

}  // namespace
