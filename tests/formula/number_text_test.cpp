/*
 * Checks how a double is written as text and how runs of signs in a formula text are folded. For
 * numbers, a table of exact texts comes first, then more than 400,000 probes are compared with a
 * slow reference built on std::to_chars. Another test guards the caller's floating-point flags.
 * The folds are checked the same way, by a short table and then on random texts against plain
 * search and replace. The random engines have fixed seeds, so a failure comes back on the next
 * run.
 */
#include "formula/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct NumberCase {
    double value;
    const char* full;
    const char* shortForm;
};

// Plain form covers decimal exponents from -4 to 14, and the choice falls after rounding to 15
// digits: 999999999999999.9 rounds up to 1E+15 and leaves plain form, while 0.00009999999999999995
// rounds up to 0.0001 and enters it. The short form drops the zero before the point and puts a
// blank where a minus sign would stand.
TEST(NumberTexts, WriteFifteenDigitsInPlainOrExponentForm) {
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
    // Starting from no flags shows those the writers raise, and starting from a preset shows those
    // they clear. The final state must equal the preset exactly.
    for (const int preset : {0, FE_OVERFLOW, FE_INVALID | FE_INEXACT}) {
        std::feclearexcept(FE_ALL_EXCEPT);
        if (preset != 0) std::feraiseexcept(preset);
        for (const double v : values) {
            (void)FormatNumber(v);
            (void)FormatShortNumber(v);
        }
        EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), preset);
    }
    // Flags belong to the thread, so the last preset would otherwise stay raised for later tests.
    std::feclearexcept(FE_ALL_EXCEPT);
}

// The writer as it was first built, by way of the library's 15-digit scientific text: the
// reference the fast writer must match character for character.
std::string ReferenceText(double value, bool shortForm) {
    const std::string lead = shortForm ? " " : "";
    if (std::isnan(value)) return lead + "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : lead + "Infinity";
    // True for -0.0 as well, so negative zero loses its sign before to_chars could write a minus.
    if (value == 0) return lead + "0";
    char buffer[64];
    // One digit before the point and 14 after make 15 significant digits. The longest text, such
    // as -4.94065645841247e-324, has 22 characters, so the buffer cannot overflow.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const bool negative = text[0] == '-';
    const std::size_t mark = text.find('e');
    std::string digits;
    for (char c : text.substr(negative ? 1 : 0, mark - (negative ? 1 : 0)))
        if (c != '.') digits.push_back(c);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int exponent = std::atoi(std::string(text.substr(mark + 1)).c_str());
    std::string out = negative ? "-" : lead;
    if (exponent >= -4 && exponent <= 14) {
        if (exponent >= 0) {
            // A number with exponent e has e + 1 digits before the point. 100000 has the digit 1
            // and whole = 6, so five zeros are added; 12345678901234.5 has 15 digits and whole =
            // 14, so the point goes before the last 5.
            const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= whole) {
                out += digits;
                out.append(whole - digits.size(), '0');
            } else {
                out.append(digits, 0, whole);
                out += '.';
                out.append(digits, whole, std::string::npos);
            }
        } else {
            if (!shortForm) out += '0';
            out += '.';
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        }
        return out;
    }
    out += digits[0];
    if (digits.size() > 1) {
        out += '.';
        out.append(digits, 1, std::string::npos);
    }
    out += exponent < 0 ? "E-" : "E+";
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
    return out;
}

// Doubles where the writer's decisions change: every power of ten and its neighbours (the form
// boundaries and the rounding up to a new exponent), the 15-digit ties (..5 at the 16th digit),
// subnormals, the extremes, zeros and non-finite values; then random bit patterns and random values
// of every magnitude.
std::vector<double> WriterProbes() {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  kInf,
                                  -kInf,
                                  kNaN,
                                  -kNaN,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  1e15 + 5,
                                  1e15 + 15,
                                  2e15 + 10,
                                  123456789012345.5,
                                  0.5,
                                  1.5,
                                  2.5};
    for (int k = -325; k <= 309; ++k) {
        // from_chars leaves p as it is when the result is out of range, so 1e-325 and 1e309 probe
        // around this zero.
        double p = 0;
        const std::string text = "1e" + std::to_string(k);
        std::from_chars(text.data(), text.data() + text.size(), p);
        // 9.999999999999995 has a 5 at its 16th digit and can round up to the next power of ten;
        // 9.99999999999999 is the largest mantissa of 15 digits and stays below it.
        for (const double base :
             {p, 9.999999999999995 * p, 9.99999999999999 * p, 5 * p, 1.000000000000005 * p}) {
            double v = base;
            // Starting three steps nearer zero, the next loop covers three neighbours below the
            // base, the base itself and two above. A base that overflowed to infinity steps down
            // onto the largest finite doubles.
            for (int step = 0; step < 3; ++step)
                v = std::nextafter(v, 0.0);
            for (int step = 0; step < 6; ++step, v = std::nextafter(v, kInf)) {
                values.push_back(v);
                values.push_back(-v);
            }
        }
    }
    std::mt19937_64 random(20);
    for (int i = 0; i < 200000; ++i)
        values.push_back(std::bit_cast<double>(random()));
    std::uniform_real_distribution<double> exponent(-330, 310);
    std::uniform_real_distribution<double> mantissa(1, 10);
    for (int i = 0; i < 200000; ++i)
        values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
    for (std::uint64_t bits = 1; bits < 1000; ++bits)
        values.push_back(std::bit_cast<double>(bits * 0x10001));
    return values;
}

TEST(NumberTexts, WriteWhatTheLibrarysScientificFormGivesForEveryDouble) {
    for (const double v : WriterProbes()) {
        for (const bool shortForm : {false, true}) {
            const std::string expected = ReferenceText(v, shortForm);
            const std::string written = shortForm ? FormatShortNumber(v) : FormatNumber(v);
            ASSERT_EQ(written, expected) << std::bit_cast<std::uint64_t>(v);
            // The call that writes into a caller's buffer must give the same text. Only the part
            // marked by its return value is compared, so no terminating zero is needed.
            char buffer[kNumberTextCapacity];
            ASSERT_EQ(std::string_view(buffer, WriteNumberText(v, shortForm, buffer)), expected);
        }
    }
}

TEST(CleanSigns, FoldsDoubledSignsInEitherOrder) {
    struct Case {
        const char* text;
        const char* standard;
        const char* doubledFirst;
    };
    // The order of the replacements decides the result. For a---b the standard order is past its
    // +- step when -- becomes +, so a+-b stays; with the doubled pairs first, the later +- step
    // folds it to a-b.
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

// The four replacements, each over the whole text in turn, as the folds are defined.
std::string ReplacedPairByPair(std::string t, const std::vector<std::pair<std::string, std::string>>& pairs) {
    for (const auto& [from, to] : pairs) {
        // The search goes on behind the inserted text, so a pair formed by a replacement is not
        // folded again in the same pass: x+++y becomes x++y.
        for (std::size_t at = t.find(from); at != std::string::npos; at = t.find(from, at + to.size())) {
            t.replace(at, from.size(), to);
        }
    }
    return t;
}

// Random texts of signs, digits and brackets, with runs of every length: both folds give what their
// replacements in order give.
TEST(CleanSigns, FoldsAsTheReplacementsInOrderDo) {
    std::mt19937_64 random(3);
    // Six of the first alphabet's eleven characters are signs, which gives long runs; in the
    // second only two of seventeen are, so signs are sparse among the digits.
    const std::string alphabets[] = {"++--+-x1(.E", "+-x1234567890(*)."};
    for (int i = 0; i < 20000; ++i) {
        std::string text(random() % 64, ' ');
        const std::string& alphabet = alphabets[i % 2];
        for (char& c : text) {
            c = alphabet[random() % alphabet.size()];
        }
        ASSERT_EQ(CleanSigns(text),
                  ReplacedPairByPair(text, {{"+-", "-"}, {"-+", "-"}, {"--", "+"}, {"++", "+"}}))
            << text;
        ASSERT_EQ(CleanSignsDoubledFirst(text),
                  ReplacedPairByPair(text, {{"++", "+"}, {"--", "+"}, {"+-", "-"}, {"-+", "-"}}))
            << text;
    }
}

}  // namespace
}  // namespace korvane
