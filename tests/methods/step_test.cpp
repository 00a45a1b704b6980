#include "methods/step.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "methods/methods.h"
#include "methods/scripted_context.h"

namespace korvane {
namespace {

// Values kept out of the compiler's sight so the arithmetic happens at run time.
volatile double zero = 0.0;
volatile double one = 1.0;
volatile double huge = 1e308;

TEST(SkipRule, NumericAssignmentKeepsItsInfiniteValueAndReportsFailure) {
    double w = 5.0;
    EXPECT_FALSE(Step([&] { w = one / zero; }));
    EXPECT_EQ(w, std::numeric_limits<double>::infinity());
}

TEST(SkipRule, TextStatementIsAbandonedWholeWhenItsArithmeticFails) {
    std::string text = "keep";
    const struct {
        const char* name;
        double (*value)();
    } failing[] = {
        {"division by zero", [] { return one / zero; }},
        {"overflow", [] { return huge * 10.0; }},
        {"invalid 0/0", [] { return zero / zero; }},
    };
    for (const auto& c : failing) {
        EXPECT_FALSE(StepThen([&] { return std::to_string(Checked(c.value())) + "!"; },
                              [&](std::string t) { text += t; }))
            << c.name;
        EXPECT_EQ(text, "keep") << c.name;
    }
}

TEST(SkipRule, CleanStatementCommitsAndLaterStatementsRunAfterAFailure) {
    std::vector<std::string> lines;
    StepThen([&] { return std::to_string(one / zero); }, [&](std::string t) { lines.push_back(t); });
    EXPECT_TRUE(StepThen([&] { return std::string("next"); }, [&](std::string t) { lines.push_back(t); }));
    EXPECT_EQ(lines, std::vector<std::string>{"next"});
}

TEST(SkipRule, IndexErrorAbandonsTheStatement) {
    std::vector<double> a{1.0};
    double v = 0.0;
    EXPECT_FALSE(Step([&] { v = a.at(3); }));
    EXPECT_EQ(v, 0.0);
}

TEST(SkipRule, ArithmeticOnAStoredInfinityIsNotAFailure) {
    const double inf = one / zero;
    double v = 0.0;
    EXPECT_TRUE(Step([&] { v = inf * 2.0; }));
    EXPECT_EQ(v, inf);
}

// Only the failures of a statement are skipped: a shortage of memory or any other exception ends the
// run, from a numeric statement and from a text statement alike.
TEST(SkipRule, EveryOtherExceptionPassesThrough) {
    const struct {
        const char* name;
        void (*raise)();
    } cases[] = {
        {"out of memory", [] { throw std::bad_alloc(); }},
        {"runtime error", [] { throw std::runtime_error("disk on fire"); }},
        {"invalid argument", [] { throw std::invalid_argument("bad"); }},
        {"not an exception class", [] { throw 42; }},
    };
    for (const auto& c : cases) {
        EXPECT_ANY_THROW(Step([&] { c.raise(); })) << c.name;
        std::string text = "keep";
        EXPECT_ANY_THROW(StepThen(
            [&] {
                c.raise();
                return std::string("built");
            },
            [&](std::string t) { text = t; }))
            << c.name;
        EXPECT_ANY_THROW(
            StepThen([] { return std::string("built"); }, [&](const std::string&) { c.raise(); }))
            << c.name;
        EXPECT_EQ(text, "keep") << c.name;
    }
    EXPECT_THROW(Step([] { throw std::bad_alloc(); }), std::bad_alloc);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimitWorks = false;  // the sanitizer reserves terabytes of shadow memory
#else
constexpr bool kAddressSpaceLimitWorks = true;
#endif

// The process's address space in bytes, from /proc/self/status.
long long AddressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmSize:") {
            long long kib = 0;
            status >> kib;
            return kib * 1024;
        }
    }
    return -1;
}

// How a run under a lowered address-space limit ended in the child process.
enum Outcome { kComplete = 0, kShortened = 1, kOutOfMemory = 3, kOtherFailure = 4 };

Outcome RunSplineUnderLimit(const std::string& table, const std::string& fullText, long long limit) {
    const pid_t child = fork();
    if (child == 0) {
        const rlimit lowered{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        setrlimit(RLIMIT_AS, &lowered);
        int code = kOtherFailure;
        try {
            ScriptedContext run(table, {"1", "1", "no"});
            RunSplineSlopesD1(run);
            code = run.ResultText() == fullText ? kComplete : kShortened;
        } catch (const std::bad_alloc&) {
            code = kOutOfMemory;
        } catch (...) {
        }
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? static_cast<Outcome>(WEXITSTATUS(status)) : kOtherFailure;
}

// A spline run under ever larger address-space limits: each ends either out of memory or with its
// whole text, never with pieces left out of a result that looks complete.
TEST(SkipRule, AMemoryShortageEndsTheRunInsteadOfShorteningItsText) {
    if (!kAddressSpaceLimitWorks) GTEST_SKIP() << "no address-space limit under the address sanitizer";
    std::string xs, ys;
    for (int i = 0; i < 3000; ++i) {
        xs += std::to_string(i) + " ";
        ys += std::to_string(i * 7 % 10) + " ";
    }
    const std::string table = xs + "\r\n" + ys;
    ScriptedContext unlimited(table, {"1", "1", "no"});
    RunSplineSlopesD1(unlimited);
    const std::string fullText = unlimited.ResultText();
    ASSERT_GT(fullText.size(), 500000u);

    const long long base = AddressSpaceInUse();
    ASSERT_GT(base, 0);
    int outOfMemory = 0, complete = 0;
    for (long long extra = 0; extra <= 16LL << 20 && complete == 0; extra += 128LL << 10) {
        const Outcome outcome = RunSplineUnderLimit(table, fullText, base + extra);
        ASSERT_NE(outcome, kShortened) << "limit " << extra << " bytes above the start";
        ASSERT_NE(outcome, kOtherFailure) << "limit " << extra << " bytes above the start";
        outOfMemory += outcome == kOutOfMemory;
        complete += outcome == kComplete;
    }
    EXPECT_GT(outOfMemory, 0);
    EXPECT_GT(complete, 0);
}

}  // namespace
}  // namespace korvane
