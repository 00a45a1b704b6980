/*
 * Pins down the exact text produced for doubles and the folding of doubled signs in formula text.
 * Each number is written in a full and a short form, which must agree on digits and exponent.
 * Writing a number must also leave the floating-point flags as they were. The sign tests run two
 * folding orders side by side, because they differ on some inputs.
 */
#include "formula/number_text.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

namespace korvane {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The short form drops the zero before the point and puts a blank where a minus would stand, so
// 0.5 is " .5" and -0.5 is "-.5".
struct NumberCase {
    double value;
    const char* full;
    const char* shortForm;
};

TEST(NumberTexts, WriteFifteenDigitsInPlainOrExponentForm) {
    // Rounding to fifteen digits comes before the choice of form. 999999999999999.9 rounds up to
    // sixteen integer digits and so becomes 1E+15, while 0.00009999999999999995 rounds up to
    // 0.0001 and stays plain. Negative zero loses its sign.
    const NumberCase cases[] = {
        {0.1 + 0.2, "0.3", " .3"},
        {1.0 / 3, "0.333333333333333", " .333333333333333"},
        {2.0 / 3, "0.666666666666667", " .666666666666667"},
        {100000, "100000", " 100000"},
        {123456789012345, "123456789012345", " 123456789012345"},
        {1e15, "1E+15", " 1E+15"},
        {1234567890123456, "1.23456789012346E+15", " 1.23456789012346E+15"},
        {999999999999999.9, "1E+15", " 1E+15"},
        {99999999999999.95, "100000000000000", " 100000000000000"},
        {0.00009999999999999995, "0.0001", " .0001"},
        {0.0000999999999999999, "9.99999999999999E-05", " 9.99999999999999E-05"},
        {1e-4, "0.0001", " .0001"},
        {1e-5, "1E-05", " 1E-05"},
        {-2.5e-7, "-2.5E-07", "-2.5E-07"},
        {1e100, "1E+100", " 1E+100"},
        {-0.5, "-0.5", "-.5"},
        {-0.25, "-0.25", "-.25"},
        {0.5, "0.5", " .5"},
        {2, "2", " 2"},
        {-3, "-3", "-3"},
        {12345678901234.5, "12345678901234.5", " 12345678901234.5"},
        {0.000123456789012345678, "0.000123456789012346", " .000123456789012346"},
        {0.9999999999999999, "1", " 1"},
        {0, "0", " 0"},
        {-0.0, "0", " 0"},
        {std::numeric_limits<double>::max(), "1.79769313486232E+308", " 1.79769313486232E+308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324", " 4.94065645841247E-324"},
        {kInf, "Infinity", " Infinity"},
        {-kInf, "-Infinity", "-Infinity"},
        {kNaN, "NaN", " NaN"},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(FormatNumber(c.value), c.full) << c.full;
        EXPECT_EQ(FormatShortNumber(c.value), c.shortForm) << c.full;
    }
}

TEST(NumberTexts, LeaveTheCallersFloatingPointFlagsAlone) {
    const double values[] = {1.0 / 3, kInf, -kInf, kNaN, std::numeric_limits<double>::denorm_min(),
                             1e300,   0.1};
    // The presets cover clear flags, one set flag and a pair, so both raising a flag and wiping
    // the caller's flags would be caught.
    for (const int preset : {0, FE_OVERFLOW, FE_INVALID | FE_INEXACT}) {
        std::feclearexcept(FE_ALL_EXCEPT);
        if (preset != 0) std::feraiseexcept(preset);
        for (const double v : values) {
            (void)FormatNumber(v);
            (void)FormatShortNumber(v);
        }
        EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), preset);
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(CleanSigns, FoldsDoubledSignsInEitherOrder) {
    struct Case {
        const char* text;
        const char* standard;
        const char* doubledFirst;
    };
    // The order of folding matters in "a---b": turning "--" into "+" leaves "a+-b", and only the
    // variant that folds "+-" afterwards reaches "a-b". In "2+--3" the standard order folds "+-"
    // first and gets "2+3", while the other ends with "2++3". "x+++y" keeps two signs in both, so
    // callers can't rely on a single sign remaining.
    const Case cases[] = {
        {"2+--3", "2+3", "2++3"},
        {"a---b", "a+-b", "a-b"},
        {"+-2", "-2", "-2"},
        {"(x--1)", "(x+1)", "(x+1)"},
        {"-1*(x-1)+2*(x--1)", "-1*(x-1)+2*(x+1)", "-1*(x-1)+2*(x+1)"},
        {"1-+2++3", "1-2+3", "1-2+3"},
        {"x+++y", "x++y", "x++y"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CleanSigns(c.text), c.standard) << c.text;
        EXPECT_EQ(CleanSignsDoubledFirst(c.text), c.doubledFirst) << c.text;
    }
}

}  // namespace
}  // namespace korvane
