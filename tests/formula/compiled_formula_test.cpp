#include "formula/compiled_formula.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "formula/evaluator.h"
#include "formula/number_text.h"

namespace korvane {
namespace {

const double kXs[] = {0.0,
                      -0.0,
                      2,
                      -0.5,
                      1.5,
                      1e-5,
                      -2.5e-7,
                      1.0 / 3,
                      123456789.123456789,
                      1e15,
                      -1e300,
                      std::numeric_limits<double>::max(),
                      -std::numeric_limits<double>::max(),
                      std::numeric_limits<double>::denorm_min(),
                      std::numeric_limits<double>::infinity(),
                      -std::numeric_limits<double>::infinity(),
                      std::numeric_limits<double>::quiet_NaN()};

// The compiled form must give the interpreter's value bits, step count and limit.
void ExpectSameAsInterpreter(const std::string& canonical, double x) {
    const Evaluation expected = EvaluateFormula(canonical, x);
    const Evaluation actual = CompiledFormula(canonical).Evaluate(x);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(actual.value), std::bit_cast<std::uint64_t>(expected.value))
        << '"' << canonical << "\" at " << FormatNumber(x) << ": " << actual.value << " vs "
        << expected.value;
    ASSERT_EQ(actual.StepCount, expected.StepCount) << '"' << canonical << "\" at " << FormatNumber(x);
    ASSERT_EQ(actual.limit, expected.limit) << '"' << canonical << "\" at " << FormatNumber(x);
}

TEST(CompiledFormula, MatchesTheInterpreterOnTheDocumentedFormulas) {
    const char* formulas[] = {"2^3^2",
                              "1+2*3",
                              "-x^2",
                              "-pi",
                              "sin(pi)",
                              "sinx",
                              "sin2*3",
                              "log10(1000)",
                              "(-8)^(1/3)",
                              "f(x)=x^2",
                              "y=2*x",
                              "F(x)=x^2",
                              "1.2.3",
                              "abc",
                              "",
                              "x",
                              "(1+2",
                              "2x",
                              "*2",
                              "x*x*x-x/x",
                              "x\\3+x^x",
                              "exp(x)^-x",
                              "1,x",
                              "x2",
                              "xx",
                              "(x",
                              "x)",
                              "1\tx",
                              "-3*(x-2)+5*(x-1)",
                              "sqr(x)+log(x)+lgg(x)+lg2(x)+abs(x)+tan(x)+cos(x)+atn(x)"};
    for (const char* f : formulas) {
        std::string canonical = f;
        NormaliseFormula(canonical);
        for (const double x : kXs)
            ExpectSameAsInterpreter(canonical, x);
    }
}

TEST(CompiledFormula, MatchesTheInterpreterWhenTheLimitDependsOnTheLengthOfX) {
    std::string stuck;
    for (int i = 0; i < 1500; ++i)
        stuck += "x+";
    stuck += ",";
    std::string longSum;
    for (int i = 0; i < 2000; ++i)
        longSum += "x*x-+1++";
    longSum += "x";
    for (const double x : kXs) {
        ExpectSameAsInterpreter(stuck, x);
        ExpectSameAsInterpreter(longSum, x);
    }
    const Evaluation shortX = CompiledFormula(stuck).Evaluate(2);
    const Evaluation longX = CompiledFormula(stuck).Evaluate(-1.23456789012345e-100);
    EXPECT_LT(shortX.limit, longX.limit);
    EXPECT_EQ(longX.StepCount, longX.limit + 1);
}

// Random texts from the pieces of the language and a few that fit nowhere.
std::string RandomText(std::mt19937& random) {
    static const char* pieces[] = {"x",   "x",   "1",  "2",  "0",  "0.5",  ".", "7",   "+",   "-",   "*",
                                   "/",   "\\",  "^",  "(",  "(",  ")",    ")", "sin", "exp", "sqr", "log",
                                   "abs", "lgg", "pi", "E-", "e",  "E+",   "d", ",",   " ",   "#",   "\t",
                                   "1e5", "-x",  "+0", "-0", "&h", "f(x)", "=", "9.9", "atn", "lg2", "tan"};
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 24);
    std::string text;
    for (int n = length(random); n > 0; --n)
        text += pieces[piece(random)];
    return text;
}

TEST(CompiledFormula, MatchesTheInterpreterOnRandomTexts) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> spread(-10, 10);
    for (int i = 0; i < 4000; ++i) {
        std::string text = RandomText(random);
        if (i % 2 == 0) NormaliseFormula(text);
        ExpectSameAsInterpreter(text, spread(random));
        ExpectSameAsInterpreter(text, kXs[static_cast<std::size_t>(i) % std::size(kXs)]);
    }
}

TEST(CompiledFormula, LeavesTheCallersFloatingPointFlagsAlone) {
    std::string text = "1/x+log(x)+10^(400*x)+x/0";
    NormaliseFormula(text);
    std::feclearexcept(FE_ALL_EXCEPT);
    const CompiledFormula compiled(text);
    for (const double x : kXs)
        (void)compiled.Evaluate(x);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

}  // namespace
}  // namespace korvane
