/*
 * Runs statements through Step and StepThen and checks both the reported success and what each
 * statement leaves behind. Step gets one callable that assigns for itself, so an infinite result
 * stays in its variable even though the call returns false. StepThen hands the first callable's
 * text to a second one, which must not run once the first has failed.
 */
#include "methods/step.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace korvane
