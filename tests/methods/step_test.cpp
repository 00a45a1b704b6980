#include "methods/step.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "methods/methods.h"
#include "methods/scripted_context.h"

namespace korvane {
namespace {

// Values kept out of the compiler's sight so the arithmetic happens at run time.
volatile double zero = 0.0;
volatile double one = 1.0;
// Ten times this exceeds the largest double, about 1.8e308, and so overflows to infinity.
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
    // Divided outside Step, so this failure belongs to no statement; doubling an infinity raises
    // no new floating-point exception.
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
            [&](std::string t) { text = std::move(t); }))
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

// How a run under a lowered address-space limit ended in the child process; a completed run also
// tells the size and hash of its text.
struct LimitedRun {
    enum { kComplete, kOutOfMemory, kOtherFailure } outcome = kOtherFailure;
    std::size_t size = 0, hash = 0;
};

using RunFunction = void (*)(RunContext&);

// A method run in a child process under an address-space limit.
LimitedRun RunUnderLimit(RunFunction method, const std::string& table,
                         const std::vector<std::string>& answers, long long limit) {
    int channel[2];
    if (pipe(channel) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const rlimit lowered{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        setrlimit(RLIMIT_AS, &lowered);
        LimitedRun result;
        try {
            std::vector<ScriptedAnswer> script;
            for (const std::string& answer : answers) {
                script.push_back(ScriptedAnswer::Typed(answer));
            }
            ScriptedContext run(table, std::move(script));
            method(run);
            result = {LimitedRun::kComplete, run.ResultText().size(),
                      std::hash<std::string>{}(run.ResultText())};
        } catch (const std::bad_alloc&) {
            result.outcome = LimitedRun::kOutOfMemory;
        } catch (...) {
        }
        const bool written = write(channel[1], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    LimitedRun result;
    const bool read = ::read(channel[0], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result : LimitedRun{};
}

// Runs under ever larger address-space limits: each ends either out of memory or with its whole text,
// never with a part left out of a result that looks complete. Every run is a child of a process that
// has run nothing, so that no memory freed earlier serves it. The least-squares run allocates most of
// its memory inside guarded statements (the normal equations' text, the fit), the spline run in its
// pieces.
TEST(SkipRule, AMemoryShortageEndsTheRunInsteadOfShorteningItsText) {
    if (!kAddressSpaceLimitWorks) GTEST_SKIP() << "no address-space limit under the address sanitizer";
    const auto table = [](int nodes) {
        std::string xs, ys;
        for (int i = 0; i < nodes; ++i) {
            xs += std::to_string(i) + " ";
            ys += std::to_string(i * 7 % 10) + " ";
        }
        return xs + "\r\n" + ys;
    };
    const struct {
        const char* name;
        RunFunction method;
        std::string table;
        std::vector<std::string> answers;
    } cases[] = {
        {"least squares", RunLeastSquares, table(400), {"60", "no"}},
        {"spline", RunSplineSlopesD1, table(3000), {"1", "1", "no"}},
    };
    for (const auto& c : cases) {
        const long long base = AddressSpaceInUse();
        ASSERT_GT(base, 0);
        const LimitedRun whole = RunUnderLimit(c.method, c.table, c.answers, 1LL << 40);
        ASSERT_EQ(whole.outcome, LimitedRun::kComplete) << c.name;
        ASSERT_GT(whole.size, 100000u) << c.name;
        int outOfMemory = 0;
        bool complete = false;
        for (long long extra = 0; extra <= 64LL << 20 && !complete; extra += 32LL << 10) {
            const LimitedRun run = RunUnderLimit(c.method, c.table, c.answers, base + extra);
            ASSERT_NE(run.outcome, LimitedRun::kOtherFailure) << c.name << ", limit " << extra;
            outOfMemory += run.outcome == LimitedRun::kOutOfMemory;
            complete = run.outcome == LimitedRun::kComplete;
            if (complete) {
                EXPECT_EQ(run.size, whole.size)
                    << c.name << ": a shortened text passed for a result, limit " << extra;
                EXPECT_EQ(run.hash, whole.hash) << c.name;
            }
        }
        EXPECT_GT(outOfMemory, 0) << c.name;
        EXPECT_TRUE(complete) << c.name;
    }
}

}  // namespace
}  // namespace korvane
