// A failure that escapes a command: its reason on standard error and exit status 2.

#include "cli/failure_report.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

namespace {

using korvane::cli::ReportingFailures;

TEST(FailureReport, AnEscapingFailureIsNamedAndEndsWithStatusTwo) {
    const struct {
        const char* name;
        // The throwing lambdas spell out "-> int" because a body that only throws would be deduced
        // as void, which std::function<int()> does not accept.
        std::function<int()> command;
        int status;
        std::string error;
    } cases[] = {
        {"success", [] { return 1; }, 1, ""},
        {"memory", []() -> int { throw std::bad_alloc(); }, 2, "korvane-cli: out of memory\n"},
        {"exception", []() -> int { throw std::runtime_error("the disk caught fire"); }, 2,
         "korvane-cli: the disk caught fire\n"},
        {"anything", []() -> int { throw 42; }, 2, "korvane-cli: unexpected failure\n"},
    };
    // The command that succeeds returns 1, not 0, to show that its own status is passed through
    // unchanged.
    for (const auto& c : cases) {
        // Capturing starts before the command runs, and GetCapturedStderr ends it, so each case
        // sees only its own text.
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReportingFailures(c.command), c.status) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error) << c.name;
    }
}

}  // namespace
