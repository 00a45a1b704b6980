// Runs the built korvane-cli on formulas and on bad usage.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "formula/documented_cases.h"
#include "formula/number_text.h"
#include "support/cli_runner.h"

namespace {

using korvane::test::CliOutcome;
using korvane::test::RunCli;

TEST(CliEval, PrintsValueStepCountAndNormalisedText) {
    struct Case {
        std::vector<std::string> args;
        const char* out;
    };
    // The fields are value, step count and normalised text, separated by tabs. sin(pi) isn't 0
    // because pi enters as 3.14159265358979, which is short of the true value by about 3.2E-15.
    // -x^2 at x = 2 gives -4, since it is read as 0-x^2. "abc" and the empty formula give 0 and
    // still exit with status 0: only bad arguments count as errors.
    const Case cases[] = {
        {{"eval", "sin(pi)"}, "3.23108914886517E-15\t6\tsin(+3.14159265358979)\n"},
        {{"eval", "--x", "2", "--", "-x^2"}, "-4\t10\t0-x^2\n"},
        {{"eval", "--x", "1.5", "--", "-3*(x-2)+5*(x-1)"}, "4\t25\t-3*(x-+2)++5*(x-+1)\n"},
        {{"eval", "--x", "2", "F(x)=x^2"}, "0\t5001\tf(x)\n"},
        {{"eval", "abc"}, "0\t5001\tabc\n"},
        {{"eval", ""}, "0\t1\t\n"},
        {{"eval", "x"}, "0\t4\tx\n"},
        {{"eval", "--x", "-1e-5", "x"}, "-1E-05\t4\tx\n"},
    };
    for (const Case& c : cases) {
        const CliOutcome o = RunCli(c.args);
        EXPECT_EQ(o.status, 0) << c.args.back();
        EXPECT_EQ(o.out, c.out) << c.args.back();
    }
}

TEST(CliEval, GivesEveryDocumentedValueAndStepCount) {
    for (const korvane::EvalCase& c : korvane::kDocumentedCases) {
        // The "--" is needed for formulas that begin with a minus sign, which would otherwise be
        // refused as unknown options.
        const CliOutcome o = RunCli({"eval", "--x", korvane::FormatNumber(c.x), "--", c.formula});
        EXPECT_EQ(o.status, 0) << c.formula;
        // The documented cases don't give the normalised text, so only the start of the line is
        // compared. The closing tab makes the step count match as a whole: an expected 25 doesn't
        // accept 250.
        const std::string expected = std::string(c.value) + "\t" + std::to_string(c.steps) + "\t";
        EXPECT_EQ(o.out.substr(0, expected.size()), expected) << c.formula;
    }
}

TEST(CliSample, PrintsOneValuePerPointOverTheRange) {
    // Three points from 0 to 1 lie at 0, 0.5 and 1, hence 0, 0.25 and 1. A range may also run
    // downwards, a single point is the start (5+1 = 6), and a division by zero prints Infinity
    // without ending the run.
    EXPECT_EQ(RunCli({"sample", "x^2", "0", "1", "3"}).out, "0\n0.25\n1\n");
    EXPECT_EQ(RunCli({"sample", "--", "-x", "2", "-2", "2"}).out, "-2\n2\n");
    EXPECT_EQ(RunCli({"sample", "x+1", "5", "9", "1"}).out, "6\n");
    EXPECT_EQ(RunCli({"sample", "1/x", "-1", "1", "3"}).out, "-1\nInfinity\n1\n");
}

TEST(CliSample, ReachesBothEndsOfRangesWhoseWidthOverflows) {
    struct Case {
        std::vector<std::string> args;
        const char* out;
    };
    // From -1e308 to 1e308 the width is 2e308, above the largest double of about 1.8e308. A step
    // computed as end minus start would be infinite, yet the middle point has to be exactly 0.
    // Leading zeros in the count are allowed.
    const Case cases[] = {
        {{"sample", "--", "x", "-1e308", "1e308", "3"}, "-1E+308\n0\n1E+308\n"},
        {{"sample", "--", "x", "-1.5e308", "1.5e308", "5"}, "-1.5E+308\n-7.5E+307\n0\n7.5E+307\n1.5E+308\n"},
        {{"sample", "x", "5", "5", "2"}, "5\n5\n"},
        {{"sample", "x", "0", "1", "0000000001"}, "0\n"},
        {{"sample", "x", "0", "1", "0003"}, "0\n0.5\n1\n"},
    };
    for (const Case& c : cases) {
        const CliOutcome o = RunCli(c.args);
        EXPECT_EQ(o.status, 0) << c.args[2] << " " << c.args[3];
        EXPECT_EQ(o.out, c.out) << c.args[2] << " " << c.args[3];
    }
}

TEST(CliUsage, RefusesBadArgumentsWithStatusTwo) {
    // The point count is judged by its value, not its length: 1000001 is refused with or without
    // leading zeros, while 0000000001 is accepted above. Numbers that overflow, such as 1e999, are
    // refused like inf and nan.
    const std::vector<std::string> bad[] = {
        {"eval"},
        {"eval", "1", "2"},
        {"eval", "--x"},
        {"eval", "--x", "abc", "x"},
        {"eval", "--x", "1e999", "x"},
        {"eval", "--x", "nan", "x"},
        {"eval", "-x^2"},
        {"eval", "--y", "1", "x"},
        {"sample", "x", "0", "1"},
        {"sample", "x", "0", "one", "5"},
        {"sample", "x", "0", "1", "0"},
        {"sample", "x", "0", "1", "-3"},
        {"sample", "x", "0", "1", "2.5"},
        {"sample", "x", "0", "1", "99999999999"},
        {"sample", "x", "0", "1", "1000001"},
        {"sample", "x", "0", "1", "00000000001000001"},
        {"sample", "x", "0", "1", ""},
        {"sample", "x", "1e999", "1", "3"},
        {"sample", "x", "0", "-1e999", "3"},
        {"sample", "x", "inf", "1", "3"},
        {"sample", "x", "0", "nan", "3"},
    };
    for (const auto& args : bad) {
        const CliOutcome o = RunCli(args);
        std::string joined;
        for (const auto& a : args)
            joined += a + " ";
        EXPECT_EQ(o.status, 2) << joined;
        EXPECT_EQ(o.out, "") << joined;
    }
}

}  // namespace
