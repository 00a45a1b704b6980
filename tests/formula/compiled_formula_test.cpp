#include "formula/compiled_formula.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "formula/documented_cases.h"
#include "formula/evaluator.h"
#include "formula/evaluator_internal.h"
#include "formula/fp_flags.h"
#include "formula/number_text.h"
#include "formula/number_text_internal.h"

namespace korvane {
namespace {

using Limits = std::numeric_limits<double>;

// The x that decide between the quick and the text route for x, and the x that only the text or
// the interpreter can take.
const std::vector<double> kEdgeXs = {
    0.0,
    -0.0,
    2,
    -0.5,
    1.5,
    0.1,
    1.0 / 3,
    -2.5e-7,
    1e-5,
    1e-8,
    std::nextafter(1e-8, 0.0),
    std::nextafter(1e-8, 1.0),
    -9.999999999999996e-9,
    1e15,
    std::nextafter(1e15, 0.0),
    -999999999999999.9,
    999999999999999.4,
    100000000000000.5,   // an exact tie of the 15-digit rounding
    -12345678901234.25,  // another
    123456789.123456789,
    -1e300,
    1e-300,
    Limits::max(),
    -Limits::max(),
    Limits::min(),
    Limits::denorm_min(),
    -2.5e-320,
    Limits::infinity(),
    -Limits::infinity(),
    Limits::quiet_NaN(),
};

std::string Canonical(std::string text) {
    NormaliseFormula(text);
    return text;
}

std::string Describe(const std::string& canonical, double x) {
    return '"' + canonical + "\" at " + FormatNumber(x);
}

// On a disagreement the message shows the program (built only then).
void ExpectSame(const Evaluation& expected, const Evaluation& actual, const std::string& what,
                const CompiledFormula& compiled) {
    ASSERT_EQ(std::bit_cast<std::uint64_t>(actual.value), std::bit_cast<std::uint64_t>(expected.value))
        << what << ": " << actual.value << " vs " << expected.value << "\n"
        << compiled.Dump();
    ASSERT_EQ(actual.StepCount, expected.StepCount) << what << "\n" << compiled.Dump();
    ASSERT_EQ(actual.limit, expected.limit) << what;
}

// The register program, one x at a time and in batches of several lengths (full blocks, a tail, a
// single x), must give the interpreter's value bits, step count and limit for every x.
void ExpectAllRoutesAgree(const std::string& canonical, const std::vector<double>& xs) {
    const CompiledFormula compiled(canonical);
    std::vector<Evaluation> expected;
    for (const double x : xs) {
        expected.push_back(EvaluateFormula(canonical, x));
        ExpectSame(expected.back(), compiled.Evaluate(x), "single, " + Describe(canonical, x), compiled);
    }
    for (const std::size_t batch : {std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{19}}) {
        for (std::size_t start = 0; start < xs.size(); start += batch) {
            const std::size_t n = std::min(batch, xs.size() - start);
            std::vector<Evaluation> out(n);
            compiled.EvaluateMany(std::span(xs).subspan(start, n), out);
            for (std::size_t i = 0; i < n; ++i) {
                ExpectSame(expected[start + i], out[i],
                           "batch of " + std::to_string(batch) + ", " + Describe(canonical, xs[start + i]),
                           compiled);
            }
        }
    }
}

// A Lagrange-shaped formula as the methods write it: long enough to share its factors through the
// sharing table and to need more registers than fit on the stack.
std::string Lagrange(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        double denominator = 1;
        for (int j = 0; j < n; ++j) {
            if (j != i) denominator *= (i - j) / static_cast<double>(n);
        }
        if (i > 0) text += '+';
        text += FormatNumber((i % 7 - 3) / denominator);
        for (int j = 0; j < n; ++j) {
            if (j != i) text += "*(x-" + FormatNumber(j / static_cast<double>(n)) + ")";
        }
    }
    return CleanSigns(text);
}

TEST(CompiledFormula, AgreesWithTheInterpreterOnTheDocumentedCasesAtEveryEdgeX) {
    std::vector<std::string> texts;
    for (const EvalCase& c : kDocumentedCases)
        texts.push_back(Canonical(c.formula));
    for (const char* f : {"x*x*x-x/x",
                          "x\\3+x^x",
                          "exp(x)^-x",
                          "1,x",
                          "x2",
                          "xx",
                          "(x",
                          "x)",
                          "1\tx",
                          "2E",
                          "2Ex",
                          "2E+x",
                          "&Hx",
                          "&H1F+x",
                          "x&H2",
                          "1/x",
                          "1/x-1/x",
                          "(x-1)*(x-1)+(x-1)",
                          "0*x+x*0",
                          "x-+0.5++x/3-x*x^2",
                          "sqr(x)+log(x)+lgg(x)+lg2(x)+abs(x)+tan(x)+cos(x)+atn(x)",
                          "2*3*x+x*2*3",
                          "sin(1)*x/cos(2)",
                          "x*(1/0)",
                          "(0/0)*x",
                          "-3*(x-2)+5*(x-1)"})
        texts.push_back(Canonical(f));
    texts.push_back("x-+2");  // already canonical, also as it is
    for (const std::string& text : texts)
        ExpectAllRoutesAgree(text, kEdgeXs);
}

TEST(CompiledFormula, AgreesWithTheInterpreterOnLongFormulasOverASweep) {
    std::vector<double> sweep;
    for (int i = 0; i <= 40; ++i)
        sweep.push_back(i / 40.0 * 1.2 - 0.1);
    sweep.insert(sweep.end(), kEdgeXs.begin(), kEdgeXs.end());
    for (const int nodes : {3, 12, 30}) {
        ExpectAllRoutesAgree(Canonical(Lagrange(nodes)), sweep);
    }
    ExpectAllRoutesAgree(Canonical(Lagrange(150)), {0.37, -0.0, 1e-8, 1e15, Limits::infinity(), 0.5, 2});
}

TEST(CompiledFormula, AgreesWithTheInterpreterWhenTheLimitDependsOnTheLengthOfX) {
    std::string stuck;
    for (int i = 0; i < 1500; ++i)
        stuck += "x+";
    stuck += ",";
    std::string longSum;
    for (int i = 0; i < 2000; ++i)
        longSum += "x*x-+1++";
    longSum += "x";
    ExpectAllRoutesAgree(stuck, kEdgeXs);
    ExpectAllRoutesAgree(longSum, kEdgeXs);
    const Evaluation shortX = CompiledFormula(stuck).Evaluate(2);
    const Evaluation longX = CompiledFormula(stuck).Evaluate(-1.23456789012345e-100);
    EXPECT_LT(shortX.limit, longX.limit);
    EXPECT_EQ(longX.StepCount, longX.limit + 1);
}

// The dump names every instruction with its registers: the accumulator runs, the store of a value
// needed twice, the registers reused, the function call and the power.
TEST(CompiledFormula, DumpsItsProgram) {
    EXPECT_EQ(CompiledFormula(Canonical("(x-1)*(x-2)*(x-3)+sin(x)^2")).Dump(),
              "11 instructions, 6 registers, result r4, StepCount 41\n"
              "r0 = x\nr1 = 1\nr2 = 2\nr3 = 3\n"
              "r4 = sin(r0)\nr4 = r4 ^ r2\nacc = r0 - r1\nr5 = acc\nacc = r0 - r2\nacc = r5 * acc\n"
              "r5 = acc\nacc = r0 - r3\nacc = r5 * acc\nacc = acc + r4\nr4 = acc\n");
    EXPECT_EQ(CompiledFormula(Canonical("2.5*x*x*x\\3+x,")).Dump(),
              "3 instructions, 4 registers, result r3, StepCount limit + 1\n"
              "r0 = x\nr1 = 2.5\nr2 = 3\nacc = r1 * r0 * r0 * r0\nr3 = acc\nr3 = r3 \\ r2\n");
}

// The operations the program performs, counted in its dump (a run counts each of its operators).
std::size_t OperationCount(const CompiledFormula& compiled) {
    const std::string dump = compiled.Dump();
    std::size_t count = 0;
    for (const char* op : {" + ", " - ", " * ", " / ", " \\ ", " ^ ", "("}) {
        for (std::size_t at = dump.find(op); at != std::string::npos; at = dump.find(op, at + 1))
            ++count;
    }
    return count;
}

// A repeated product, function call or factor is computed once, in short formulas and in long ones,
// also where its first occurrence was an operation on a fresh value (a product's second factor): each
// further copy costs its addition only.
TEST(CompiledFormula, SharesRepeatedOperations) {
    for (const char* piece : {"2.5*(x-1)*(x-2)*(x-3)*(x-4)", "sin(x-1)^2", "(x-1)*(x-2)\\(x+3)"}) {
        for (const char* prefix : {"", "3*x+4*x^2+5*x^3+6*x^4-7/x+"}) {
            std::string text = prefix + std::string(piece);
            const std::size_t once = OperationCount(CompiledFormula(Canonical(text)));
            for (int k = 1; k < 10; ++k)
                text += "+" + std::string(piece);
            EXPECT_EQ(OperationCount(CompiledFormula(Canonical(text))), once + 9) << text;
        }
    }
}

// Random texts from the pieces of the language, with x next to digits, exponent letters, &H, tabs
// and signs, and a few pieces that fit nowhere.
std::string RandomText(std::mt19937& random) {
    static const char* pieces[] = {"x",    "x",   "1",   "2",   "0",   "0.5", ".",  "7",  "+",   "-",
                                   "*",    "/",   "\\",  "^",   "(",   "(",   ")",  ")",  "sin", "exp",
                                   "sqr",  "log", "abs", "lgg", "pi",  "E-",  "e",  "E+", "E",   "d",
                                   ",",    " ",   "#",   "\t",  "1e5", "-x",  "+0", "-0", "&h",  "&H1",
                                   "f(x)", "=",   "9.9", "atn", "lg2", "tan", "2E", "x\t"};
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 24);
    std::string text;
    for (int n = length(random); n > 0; --n)
        text += pieces[piece(random)];
    return text;
}

// The i-th generated text: every other one normalised, the others as they are.
std::string GeneratedText(std::mt19937& random, int i) {
    std::string text = RandomText(random);
    if (i % 2 == 0) NormaliseFormula(text);
    return text;
}

TEST(CompiledFormula, AgreesWithTheInterpreterOnGeneratedTexts) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> spread(-10, 10);
    for (int i = 0; i < 1500; ++i) {
        const std::string text = GeneratedText(random, i);
        std::vector<double> xs = {spread(random), spread(random), 0.0};
        for (int k = 0; k < 6; ++k)
            xs.push_back(kEdgeXs[static_cast<std::size_t>(i * 6 + k) % kEdgeXs.size()]);
        ExpectAllRoutesAgree(text, xs);
    }
}

// x enters as "(" number ")": the reader takes the whole number, sign, point and exponent included,
// and nothing before or after it, and its value is never a 0 that could be taken for no number. So
// the passes of the reduction are the same for every finite x; only the limit, and with it the count
// of a formula that gets stuck, depends on the length of the text of x.
TEST(CompiledFormula, StepCountDoesNotDependOnAFiniteX) {
    std::mt19937 random(11);
    for (int i = 0; i < 600; ++i) {
        const std::string text = GeneratedText(random, i);
        const Evaluation atZero = EvaluateFormula(text, 0.0);
        for (const double x : kEdgeXs) {
            if (!std::isfinite(x)) continue;
            const Evaluation e = EvaluateFormula(text, x);
            if (atZero.StepCount > atZero.limit) {
                EXPECT_EQ(e.StepCount, e.limit + 1) << Describe(text, x);
            } else {
                EXPECT_EQ(e.StepCount, atZero.StepCount) << Describe(text, x);
            }
        }
    }
}

// A long sum is recorded in parts on threads: the program (its dump: instructions, registers, shared
// values, StepCount) is the one recorded at once, and its values, counts and limits the
// interpreter's. The texts cut where parts fold into constants, share factors across the cuts, cut
// after x or a bracket and before a function; and texts that cannot be cut so (a part that leaves
// two values or finds none, a stuck or unbalanced text, nothing to cut), which are recorded at once.
TEST(CompiledFormula, RecordsALongTextInPartsAsAtOnce) {
    std::mt19937 random(5);
    std::vector<std::string> texts = {Canonical(Lagrange(40)),
                                      Canonical("1+2-3+4*5-x*(x-1)*(x-2)+(x-1)*(x-2)-sin(x)+x-exp(x-1)+7"),
                                      Canonical("2(3)+1-x+x*x-(x)+4"),
                                      Canonical("x+1-2*x+3-(x+4)-5+x,"),
                                      Canonical("x+1-(2*x+3-(x+4)-5+x"),
                                      Canonical("x+1-2*x+3)-(x+4)-5+x"),
                                      Canonical("-(x+1)-(x-2)+-3*x-+4"),
                                      Canonical("x*(1+2*(x-3)*(x-4)-5*(x-6))"),
                                      "x*2-3+x-(2)-x*4-.5+x",
                                      Canonical(Lagrange(20) + "-x*2(3)")};
    static const char* factors[] = {"x",      "2.5",    "(x-1)", "sin(x)", "x^2", "0", "(x+1)*(x-2)",
                                    "exp(x)", "abs(x)", "1E-3",  "(2-x)",  ".5",  "7", "(x-1)"};
    static const char* operators[] = {"*", "/", "\\", "^"};
    std::uniform_int_distribution<std::size_t> factor(0, std::size(factors) - 1);
    std::uniform_int_distribution<std::size_t> op(0, std::size(operators) - 1);
    for (int k = 0; k < 40; ++k) {
        std::string sum = "x";
        for (int term = 0; term < 12; ++term) {
            sum += term % 2 == 0 ? "+" : "-";
            if (random() % 40 == 0) {
                sum += RandomText(random);
                continue;
            }
            sum += factors[factor(random)];
            for (unsigned n = random() % 3; n > 0; --n)
                sum += std::string(operators[op(random)]) + factors[factor(random)];
        }
        texts.push_back(k % 2 == 0 ? Canonical(sum) : sum);
    }
    const std::vector<double> xs = {0.37, -0.0, 2, 1e-8, -1e300, Limits::infinity(), Limits::quiet_NaN()};
    for (const std::string& text : texts) {
        const std::string atOnce = CompiledFormula(std::string(text), 1).Dump();
        for (const std::size_t parts : {2, 3, 7, 50}) {
            const CompiledFormula inParts(std::string(text), parts);
            ASSERT_EQ(inParts.Dump(), atOnce) << text << " in " << parts << " parts";
            for (const double x : xs)
                ExpectSame(EvaluateFormula(text, x), inParts.Evaluate(x),
                           std::to_string(parts) + " parts, " + Describe(text, x), inParts);
        }
    }
}

// The quick route must read x as the text route does wherever it decides, and leave ties and the
// magnitudes outside its range to the text.
TEST(QuickSubstitutedX, ReadsXAsItsTextDoes) {
    using formula_detail::QuickSubstitutedX;
    const auto textRoute = [](double x, double& value, std::size_t& length) {
        const std::string text = formula_detail::SubstitutedX(x);
        value = formula_detail::ReadLeadingNumber(std::string_view(text).substr(1));
        length = text.size();
    };
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> exponent(-9.5, 15.5);
    std::uniform_int_distribution<std::uint64_t> bits;
    std::vector<double> xs = kEdgeXs;
    for (int i = 0; i < 200000; ++i) {
        const double x = std::pow(10.0, exponent(random)) * (i % 2 == 0 ? 1 : -1);
        xs.push_back(x);
        xs.push_back(std::nextafter(x, 0.0));
        xs.push_back(std::bit_cast<double>(bits(random)));
    }
    for (int e = -9; e <= 15; ++e) {
        const double p = std::pow(10.0, e);
        xs.insert(xs.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, 2 * p), p * 0.99999999999999995,
                             p * 9.999999999999995});
    }
    int quick = 0;
    for (const double x : xs) {
        double value = 0.0;
        std::size_t length = 0;
        if (!QuickSubstitutedX(x, value, length)) continue;
        ++quick;
        double expected = 0.0;
        std::size_t expectedLength = 0;
        textRoute(x, expected, expectedLength);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected))
            << FormatNumber(x);
        ASSERT_EQ(length, expectedLength) << formula_detail::SubstitutedX(x);
    }
    EXPECT_GT(quick, 360000);  // nearly all of the 400 000 in the range

    struct Case {
        double x;
        bool quick;
    };
    const Case cases[] = {{0.0, true},
                          {-0.0, true},
                          {1e-8, true},
                          {std::nextafter(1e-8, 0.0), false},
                          {std::nextafter(1e15, 0.0), true},
                          {1e15, false},
                          {100000000000000.5, false},
                          {-12345678901234.25, false},
                          {Limits::denorm_min(), false},
                          {Limits::infinity(), false},
                          {Limits::quiet_NaN(), false}};
    for (const Case& c : cases) {
        double value = 0.0;
        std::size_t length = 0;
        EXPECT_EQ(QuickSubstitutedX(c.x, value, length), c.quick) << FormatNumber(c.x);
    }
}

// Short decimals are read by one exact division: the value must be from_chars' correctly rounded one.
TEST(LeadingNumber, ReadsDecimalsOfEveryLengthCorrectlyRounded) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> count(1, 18);
    std::vector<std::string> texts = {"0.1",
                                      "123456789012345",
                                      ".000000000000001",
                                      "999999999999999.",
                                      "0.30000000000000004",
                                      "9007199254740993",
                                      "1.7976931348623157",
                                      "00000000000000012.5"};
    for (int i = 0; i < 50000; ++i) {
        const int n = count(random);
        std::string text;
        for (int k = 0; k < n; ++k)
            text += static_cast<char>('0' + digit(random));
        text.insert(static_cast<std::size_t>(std::uniform_int_distribution<int>(0, n)(random)), 1, '.');
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        double expected = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        for (const std::string& variant : {text, "-" + text, text + "*x"}) {
            const double read = LeadingNumber(variant);
            ASSERT_EQ(std::bit_cast<std::uint64_t>(read),
                      std::bit_cast<std::uint64_t>(variant[0] == '-' ? -expected : expected))
                << variant;
        }
    }
}

// Raises an x87 exception flag, which the SSE arithmetic never does.
void RaiseX87DivideByZero() {
    volatile long double one = 1;
    volatile long double zero = 0;
    volatile long double q = one / zero;
    (void)q;
}

TEST(CompiledFormula, LeavesTheCallersFloatingPointFlagsAsTheyWere) {
    const std::string text = Canonical("1/x+log(x)+10^(400*x)+x/0+x\\0+sqr(-x)+(x*1E300)*1E300");
    const std::vector<double> xs = {0.0, -1.5, 1e-300, Limits::denorm_min(), Limits::infinity(), 2, 3,
                                    4,   5,    6};
    const int startFlags[] = {0, FE_INEXACT, FE_DIVBYZERO | FE_INVALID, FE_ALL_EXCEPT};
    for (const int flags : startFlags) {
        std::feclearexcept(FE_ALL_EXCEPT);
        std::feraiseexcept(flags);
        const CompiledFormula compiled(text);
        for (const double x : xs)
            (void)compiled.Evaluate(x);
        std::vector<Evaluation> out(xs.size());
        compiled.EvaluateMany(xs, out);
        (void)EvaluateFormula(text, 0.0);
        EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), flags) << "flags set before: " << flags;
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    {
        FpFlagsGuard guard;
        RaiseX87DivideByZero();
        EXPECT_NE(std::fetestexcept(FE_DIVBYZERO), 0);
    }
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0) << "an x87 flag raised under the guard";
    RaiseX87DivideByZero();
    {
        FpFlagsGuard guard;
        std::feclearexcept(FE_ALL_EXCEPT);
    }
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), FE_DIVBYZERO) << "an x87 flag cleared under the guard";
    std::feclearexcept(FE_ALL_EXCEPT);
}

// A formula with its exact derivatives: the cases are the polynomials in the forms the methods print
// (Lagrange products, Newton's nested products, spline pieces, powers, negative numbers) and the
// functions. The printed 15-digit numbers are part of the formulas, so the references are written
// with the same numbers.
struct JetCase {
    const char* formula;
    double x;
    double d1;
    double d2;
    double scale;  // the size of the terms the derivatives add up
};

TEST(CompiledFormulaJet, DifferentiatesPrintedPolynomialsAndFunctionsExactly) {
    const double a = 0.155555555555555, b = 1.68888888888889, c = 0.844444444444445, d = 2.31111111111111;
    const double x0 = 0.3, ln2 = std::log(2.0);
    const JetCase cases[] = {
        {"x^3", 2, 12, 12, 12},
        {"x^1", -1.5, 1, 0, 1},
        {"x^2", 0, 0, 2, 2},
        {" 0.3+8.3*x^1-2.5*x^2", 1.2, 8.3 - 5 * 1.2, -5, 15},
        {"-2.5*x^2", 3, -15, -5, 15},
        {"x*-2", 3, -2, 0, 2},
        {"(x-1)*-0.5", 3, -0.5, 0, 1},
        {"1E-05*x^2-2.5E+3*x", 2, 4e-5 - 2500, 2e-5, 2500},
        {"x^-2", 2, -0.25, 0.375, 1},
        // 1 2 3 4 / 1 8 27 64 through Lagrange: x^3, with the coefficients rounded as printed
        {"-0.166666666666667*(x-2)*(x-3)*(x-4)+4*(x-1)*(x-3)*(x-4)-13.5*(x-1)*(x-2)*(x-4)"
         "+10.6666666666667*(x-1)*(x-2)*(x-3)",
         2.5, 3 * 2.5 * 2.5, 6 * 2.5, 300},
        {"1+(x-1)*(7+(x-2)*(6+(x-3)*1))", 1.5, 3 * 1.5 * 1.5, 6 * 1.5, 60},
        {"1+7*(x-1)+6*(x-1)*(x-2)+1*(x-1)*(x-2)*(x-3)", 3, 27, 18, 60},
        {"27+19*(x-3)+6*(x-3)*(x-2)+1*(x-3)*(x-2)*(x-1)", 1.25, 3 * 1.5625, 7.5, 60},
        // 0 1 2 / 0 1 8 / 0 3 12 through Hermite: x^3 again
        {"0*(1-2*(x-0)*(-1.5))*((x-1)*(x-2)/(2))^2+1*(1-2*(x-1)*(0))*((x-0)*(x-2)/(-1))^2"
         "+8*(1-2*(x-2)*(1.5))*((x-0)*(x-1)/(2))^2+0*(x-0)*((x-1)*(x-2)/(2))^2"
         "+3*(x-1)*((x-0)*(x-2)/(-1))^2+12*(x-2)*((x-0)*(x-1)/(2))^2",
         0.7, 3 * 0.49, 6 * 0.7, 60},
        {"0.155555555555555*(1-x)^3+1.68888888888889*(x-0)^3+0.844444444444445*(1-x)+2.31111111111111*(x-0)",
         x0, -3 * a * (1 - x0) * (1 - x0) + 3 * b * x0 * x0 - c + d, 6 * a * (1 - x0) + 6 * b * x0, 10},
        {"2.5-1.25*(x-0.5)+0.75*(x-0.5)^2-0.125*(x-0.5)^3", 1, -1.25 + 0.75 - 0.09375, 1.5 - 0.375, 3},
        {"sin(x)*exp(x)", 0.7, std::exp(0.7) * (std::sin(0.7) + std::cos(0.7)),
         2 * std::exp(0.7) * std::cos(0.7), 4},
        {"cos(x^2)", 1.1, -2.2 * std::sin(1.21), -2 * std::sin(1.21) - 4 * 1.21 * std::cos(1.21), 10},
        {"tan(x)", 0.4, 1 / std::pow(std::cos(0.4), 2), 2 * std::tan(0.4) / std::pow(std::cos(0.4), 2), 3},
        {"sqr(x)", 4, 0.25, -1.0 / 32, 1},
        {"log(x)+log10(x)+log2(x)", 2, 0.5 * (1 + 1 / 2.30258509299405 + 1 / 0.693147180559945),
         -0.25 * (1 + 1 / 2.30258509299405 + 1 / 0.693147180559945), 3},
        {"abs(x)", -2, -1, 0, 1},
        {"atn(x)", 2, 0.2, -4.0 / 25, 1},
        {"x^x", 1, 1, 2, 2},
        {"2^x", 3, 8 * ln2, 8 * ln2 * ln2, 8},
        {"sin(x)/x", 1, std::cos(1.0) - std::sin(1.0), -std::sin(1.0) - 2 * std::cos(1.0) + 2 * std::sin(1.0),
         4},
        {"exp(-x^2)", 0.5, -std::exp(-0.25), (4 * 0.25 - 2) * std::exp(-0.25), 2},
    };
    for (const JetCase& jc : cases) {
        const std::string canonical = Canonical(jc.formula);
        const CompiledFormula compiled(canonical);
        const FormulaJet jet = compiled.EvaluateJet(jc.x);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(jet.value),
                  std::bit_cast<std::uint64_t>(compiled.Evaluate(jc.x).value))
            << jc.formula;
        EXPECT_NEAR(jet.d1, jc.d1, 1e-14 * jc.scale) << jc.formula;
        EXPECT_NEAR(jet.d2, jc.d2, 1e-14 * jc.scale) << jc.formula;
    }
}

// Where the evaluator replaces what cannot be formed by 0, and at the points where an operation has no
// derivative: 0 where the replaced or piecewise-constant value holds around x, undefined (NaN) or
// infinite where it jumps or has no finite slope.
TEST(CompiledFormulaJet, GivesTheLocalDerivativesOfReplacedAndPiecewiseConstantResults) {
    const double nan = Limits::quiet_NaN(), inf = Limits::infinity();
    struct Case {
        const char* formula;
        double x;
        double value;
        double d1;
        double d2;
    };
    const Case cases[] = {
        {"sqr(x-3)", 2, 0, 0, 0},
        {"log(x-3)", 2, 0, 0, 0},
        {"log(x)", 0, 0, nan, nan},
        {"log10(x*x)", 0, 0, nan, nan},
        {"abs(x)", 0, 0, nan, nan},
        {"abs(x*x)", 0, 0, 0, 2},
        {"abs(x-x)", 0, 0, 0, 0},
        {"exp(1000*x)", 1, 0, 0, 0},
        {"10^(400*x)", 1, 0, 0, 0},
        {"(0-x)^0.5", 2, 0, 0, 0},
        {"x^0.5", 0, 0, inf, -inf},
        {"x^-1", 0, 0, nan, nan},
        {"x^0", 0, 1, 0, 0},
        {"(0-2)^x", 2, 4, nan, nan},
        {"(0-2)^x", 2.5, 0, 0, 0},
        {"x\\1", 2.3, 2, 0, 0},
        {"x\\1", 2.5, 2, nan, nan},
        {"1\\x", 2.5, 0, 0, 0},
        {"10\\x", 2.5, 5, nan, nan},
        {"x\\0", 1.5, 0, 0, 0},
        {"(x*1E300*1E300)\\2", 1, 0, nan, nan},
        {"7", 2, 7, 0, 0},
        {"2x", 3, 2, 0, 0},
        {"sqr(x)", 0, 0, inf, -inf},
    };
    const auto same = [](double actual, double expected) {
        return std::isnan(expected) ? std::isnan(actual) : actual == expected;
    };
    for (const Case& c : cases) {
        const FormulaJet jet = CompiledFormula(Canonical(c.formula)).EvaluateJet(c.x);
        EXPECT_EQ(jet.value, c.value) << c.formula << " at " << c.x;
        EXPECT_TRUE(same(jet.d1, c.d1)) << c.formula << " at " << c.x << ": d1 " << jet.d1;
        EXPECT_TRUE(same(jet.d2, c.d2)) << c.formula << " at " << c.x << ": d2 " << jet.d2;
    }
}

// The value is that of the program (and of the interpreter) for every text and x; a non-finite x,
// which only the interpreter reads, has undefined derivatives.
TEST(CompiledFormulaJet, KeepsTheValueBitsOfTheProgramOnGeneratedTexts) {
    std::mt19937 random(13);
    std::uniform_real_distribution<double> spread(-10, 10);
    for (int i = 0; i < 1500; ++i) {
        const std::string text = GeneratedText(random, i);
        const CompiledFormula compiled(text);
        std::vector<double> xs = {spread(random), 0.0};
        xs.insert(xs.end(), kEdgeXs.begin(), kEdgeXs.end());
        for (const double x : xs) {
            const FormulaJet jet = compiled.EvaluateJet(x);
            ASSERT_EQ(std::bit_cast<std::uint64_t>(jet.value),
                      std::bit_cast<std::uint64_t>(EvaluateFormula(text, x).value))
                << Describe(text, x);
            if (!std::isfinite(x)) {
                ASSERT_TRUE(std::isnan(jet.d1) && std::isnan(jet.d2)) << Describe(text, x);
            }
        }
    }
}

// A long Lagrange sum against its derivatives formed independently: the product of the factors
// x - xj differentiated through the sums of 1 / (x - xj), in long double.
TEST(CompiledFormulaJet, DifferentiatesALongLagrangeSum) {
    const int n = 40;
    std::string text;
    std::vector<long double> coefficients;
    for (int i = 0; i < n; ++i) {
        const std::string coefficient = FormatNumber(std::sin(i * 0.7) * 100);
        text += (i > 0 ? "+" : "") + coefficient;
        coefficients.push_back(LeadingNumber(coefficient));
        for (int j = 0; j < n; ++j) {
            if (j != i) text += "*(x-" + FormatNumber(j * 0.075) + ")";
        }
    }
    const CompiledFormula compiled(Canonical(CleanSigns(text)));
    for (const double x : {0.0123, 1.51, 2.9876}) {
        long double d1 = 0, d2 = 0, scale = 0;
        for (int i = 0; i < n; ++i) {
            long double product = coefficients[static_cast<std::size_t>(i)], s1 = 0, s2 = 0;
            for (int j = 0; j < n; ++j) {
                if (j == i) continue;
                const long double factor =
                    x - static_cast<long double>(LeadingNumber(FormatNumber(j * 0.075)));
                product *= factor;
                s1 += 1 / factor;
                s2 += 1 / (factor * factor);
            }
            d1 += product * s1;
            d2 += product * (s1 * s1 - s2);
            scale += std::fabs(product * s1) + std::fabs(product * (s1 * s1 + s2));
        }
        const FormulaJet jet = compiled.EvaluateJet(x);
        EXPECT_NEAR(jet.d1, static_cast<double>(d1), 1e-13 * static_cast<double>(scale)) << x;
        EXPECT_NEAR(jet.d2, static_cast<double>(d2), 1e-13 * static_cast<double>(scale)) << x;
    }
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// A long program over many x is shared among threads: every x gets Evaluate's value, count and
// limit, including the x only the interpreter reads and those whose terms overflow.
TEST(CompiledFormula, ManyXOfALongProgramGiveEvaluatesResults) {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += (i == 0 ? "" : "+") + FormatNumber(1.0 / (i + 1));
        for (int j = 0; j < 200; ++j) {
            if (j != i) text += "*(x-" + FormatNumber(j / 50.0) + ")";
        }
    }
    NormaliseFormula(text);
    const CompiledFormula compiled(text);
    std::vector<double> xs(509);
    for (std::size_t k = 0; k < xs.size(); ++k) {
        xs[k] = static_cast<double>(k) / 100.0 - 1.0;
    }
    xs[17] = std::numeric_limits<double>::infinity();
    xs[300] = 1e200;
    std::vector<Evaluation> out(xs.size());
    compiled.EvaluateMany(xs, out);
    for (std::size_t k = 0; k < xs.size(); ++k) {
        const Evaluation one = compiled.Evaluate(xs[k]);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(out[k].value), std::bit_cast<std::uint64_t>(one.value))
            << xs[k];
        ASSERT_EQ(out[k].StepCount, one.StepCount) << xs[k];
        ASSERT_EQ(out[k].limit, one.limit) << xs[k];
    }
}

}  // namespace
}  // namespace korvane
