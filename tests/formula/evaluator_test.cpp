/*
 * Checks the formula language end to end: reading a number, rewriting a typed formula into
 * canonical text, and evaluating that text at an x. Most tests send a formula through Normalised
 * and then EvaluateFormula, and compare the value, and often the step count, with a table. The
 * random tests need no table; they set a fast path against a slower or independent one, such as
 * the quick rewrite against the full passes, the interpreter against CompiledFormula, or the
 * evaluator against a recursive generator that knows its own answer. Random sources start from
 * fixed seeds, so a failing text comes up again on the next run.
 */
#include "formula/evaluator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "formula/compiled_formula.h"
#include "formula/documented_cases.h"
#include "formula/evaluator_internal.h"
#include "formula/number_text.h"

namespace korvane {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Takes its argument by value because NormaliseFormula rewrites in place; the caller keeps the
// typed text for its failure message.
std::string Normalised(std::string text) {
    NormaliseFormula(text);
    return text;
}

// The order matters: EvaluateFormula is meant to get canonical text. Tests that already hold
// canonical text, or want raw text evaluated, call EvaluateFormula themselves.
Evaluation Evaluated(const std::string& formula, double x) {
    return EvaluateFormula(Normalised(formula), x);
}

TEST(LeadingNumber, ReadsTheNumberAtTheStartOfTheText) {
    struct Case {
        const char* text;
        double value;
    };
    // Spaces, tabs and line feeds inside a number are skipped, so "1 2" is 12, but a carriage
    // return ends it and "1\r2" is 1. One sign is read, so "-+5" is 0. An exponent without digits
    // is dropped: "2e+x" is 2. Hexadecimal does not wrap to a negative: "&HFFFFFFFF" is
    // 4294967295. In the last row the exponent alone is beyond a double, yet the result is 1e285,
    // so the leading zeros and the exponent must be combined before the range is judged.
    const Case cases[] = {
        {"-12.5abc", -12.5},
        {".5", 0.5},
        {"1.2.3", 1.2},
        {"2e3", 2000},
        {"-+5", 0},
        {"x", 0},
        {"", 0},
        {"+7", 7},
        {"1 2", 12},
        {" \t-\n3", -3},
        {"1\r2", 1},
        {"2d3", 2000},
        {"2D-2", 0.02},
        {"2E", 2},
        {"2e+", 2},
        {"2e+x", 2},
        {"1 e - 2", 0.01},
        {"5.e1", 50},
        {"-.e5", 0},
        {".", 0},
        {"&H1F", 31},
        {"&h ff", 255},
        {"&o17", 15},
        {"&O8", 0},
        {"&HFFFFFFFF", 4294967295.0},
        {"&", 0},
        {"&x1", 0},
        {"1e400", kInf},
        {"-1e400", -kInf},
        {"1e-400", 0},
        {"1e99999999999999999999", kInf},
        {"0.000000000000000000000000000000000000000000001e330", 1e285},
    };
    for (const Case& c : cases) {
        // Compares the doubles exactly, so a result one bit off fails; 0 and -0 count as equal
        // here.
        EXPECT_EQ(LeadingNumber(c.text), c.value) << '"' << c.text << '"';
    }
    // Lengths no double can follow: 400 nines exceed the largest double, a 1 after 400 decimal
    // zeros lies below the smallest, and a hexadecimal 1 with 300 zeros is 2 to the power 1200.
    EXPECT_EQ(LeadingNumber(std::string(400, '9')), kInf);
    EXPECT_EQ(LeadingNumber("0." + std::string(400, '0') + "1"), 0);
    EXPECT_EQ(LeadingNumber("&H1" + std::string(300, '0')), kInf);
}

TEST(NormaliseFormula, RewritesIntoCanonicalForm) {
    struct Case {
        const char* text;
        const char* canonical;
    };
    // After a binary "+" or "-" an unsigned number gets its own plus, so "3-2" becomes "3-+2"; a
    // sign after "*", "/", "\" or "^" already belongs to the number and stays. A leading minus
    // before something other than a number becomes "0-". Function names end up three letters long,
    // and "eyp" holds no x to be confused with the variable. The part before "=" is kept except
    // after a lowercase "f(x)=", so "F(x)=x^2" gives "f(x)". Spaces and line breaks go, a tab
    // stays.
    const Case cases[] = {
        {"-3*(x-2)+5*(x-1)", "-3*(x-+2)++5*(x-+1)"},
        {"3-2", "3-+2"},
        {"3+0.5", "3++0.5"},
        {"2*-3", "2*-3"},
        {"2^+3", "2^+3"},
        {"6/-2", "6/-2"},
        {"7\\-2", "7\\-2"},
        {"2*x-3", "2*x-+3"},
        {"1E-05", "1E-05"},
        {"1e+5", "1E+5"},
        {"-2", "-2"},
        {"(-2)", "(-2)"},
        {"3--2", "3--2"},
        {"3+-2", "3+-2"},
        {"3-.5", "3-+.5"},
        {"3-", "3-+"},
        {"-(x+1)", "0-(x++1)"},
        {"-x^2", "0-x^2"},
        {"-sin(x)", "0-sin(x)"},
        {"-pi", "-+3.14159265358979"},
        {"2*PI", "2*+3.14159265358979"},
        {"Exp(X) + LOG10(x) - Log2(x)", "eyp(x)+lgg(x)-lg2(x)"},
        {"f(x)=x^2", "x^2"},
        {"F(x)=x^2", "f(x)"},
        {"2*x=y", "2*x"},
        {"y=2*x", "y"},
        {"1 +\r\n 2", "1++2"},
        {"1\t+2", "1\t++2"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Normalised(c.text), c.canonical) << c.text;
    }
}

// Canonical text normally comes back unchanged from a second rewrite, but not in each case:
// "F(x)=x^2" gives "f(x)", and "f(x)" normalised again gives the empty text.
TEST(NormaliseFormula, GivesTheDocumentedCanonicalTexts) {
    for (const NormaliseCase& c : kDocumentedNormalisations) {
        EXPECT_EQ(Normalised(c.text), c.canonical) << c.text;
    }
}

// The one-pass rewrite of the methods' texts against the passes: random texts over the characters it
// takes (and a few it must leave to the passes), the table above and printed result shapes.
TEST(NormaliseFormula, OnePassGivesThePassesText) {
    std::vector<std::string> texts = {"-0.166666666666667*(x-2)*(x-3)+2*(x-1)*(x-3)-4.5*(x-1)*(x-2)",
                                      "1+3*(x-1)+1*(x-1)*(x-2)-3.16666666666667E-05*(x-1)*(x-2)*(x-3)",
                                      "-E5",
                                      "-E-5",
                                      "E",
                                      "x-",
                                      "1E-",
                                      "1E+",
                                      "-(x-1)",
                                      "-x",
                                      "(x--1)",
                                      "2*-x",
                                      "3.5E+300*x^2",
                                      "x^-2",
                                      "(-.5)*(x+.5)",
                                      "x/-3E-2"};
    // The draws below use the generator's raw output with a remainder. The standard fixes that
    // output, so the same texts arise with every standard library, which the distribution classes
    // would not promise.
    std::mt19937 random(20);
    const std::string alphabet = "0123456789.Ex+-*/^()e \\";
    for (int i = 0; i < 200000; ++i) {
        std::string text(random() % 12, ' ');
        for (char& c : text) {
            // Every third text may use the whole alphabet. The others stop short of its last three
            // characters, the lowercase e, the space and the backslash.
            c = alphabet[random() % (i % 3 == 0 ? alphabet.size() : alphabet.size() - 3)];
        }
        texts.push_back(std::move(text));
    }
    std::size_t quick = 0;
    for (const std::string& text : texts) {
        std::string once = text, full = text;
        formula_detail::NormaliseInFull(full);
        // A refusal must leave the text as it was, since the full passes then have to start from
        // it.
        if (!formula_detail::NormaliseQuickly(once)) {
            EXPECT_EQ(once, text);
            continue;
        }
        ++quick;
        ASSERT_EQ(once, full) << text;
    }
    // Keeps the test from passing emptily: a quick rewrite that refused each text would never
    // reach the comparison above. Of the 200016 texts, more than 50004 must be taken.
    EXPECT_GT(quick, texts.size() / 4);
}

// Values are compared as FormatNumber prints them, so differences beyond the fifteenth significant
// digit do not fail a case. A zero step count can serve as "not checked" because even the empty
// formula takes one step.
void ExpectEvaluations(const std::vector<EvalCase>& cases) {
    for (const EvalCase& c : cases) {
        const Evaluation e = Evaluated(c.formula, c.x);
        EXPECT_EQ(FormatNumber(e.value), c.value) << c.formula << " at " << c.x;
        if (c.steps != 0) {
            EXPECT_EQ(e.StepCount, c.steps) << c.formula << " at " << c.x;
        }
    }
}

// Several rows look odd but follow from the rules. "2^3^2" groups from the left, (2^3)^2 = 64.
// "-2^2" is 4 because the sign is part of the number, while "-x^2" is 0-x^2 = -4. "sin(pi)" is
// about 3.23E-15 because pi is the fifteen-digit text 3.14159265358979. A count of 5001 is the
// limit of 5000 plus one, the mark of a formula whose reduction got stuck.
TEST(EvaluateFormula, GivesTheDocumentedValuesAndStepCounts) {
    ExpectEvaluations(kDocumentedCases);
}

TEST(EvaluateFormula, BindsAndGroupsByThePrecedenceTable) {
    // Each grouping row would change with another grouping: "8/4/2" is (8/4)/2 = 1, not 4, and
    // "7*3\2" is 21\2 = 10, not 7*1. In "2+3*4^2/8-1" the steps are 16, 48, 6, 8, 7. "abs-3" shows
    // a function without an argument: abs takes 0, and the 3 is then subtracted.
    ExpectEvaluations({
        {"8/4/2", 0, "1", 0},
        {"2*3^2", 0, "18", 0},
        {"2^3*2", 0, "16", 0},
        {"2+3*4^2/8-1", 0, "7", 0},
        {"100\\7\\2", 0, "7", 0},
        {"7*3\\2", 0, "10", 0},
        {"2*(3+4)", 0, "14", 0},
        {"((2))", 0, "2", 0},
        {"sin(x)^2", 2, "0.826821810431806", 0},
        {"abs-3", 0, "-3", 0},
        {"abs(-3)^2", 0, "9", 0},
        {"sqr(16)+1", 0, "5", 0},
        {"x^2", -0.5, "0.25", 0},
        {"x", 1e-5, "1E-05", 0},
        {"x*1000000", 1.0 / 3, "333333.333333333", 0},
    });
}

// A sign after an operator or "(" acts on what follows it: as part of a number, or as a subtraction
// from 0 of the operand with its "^" chain. The interpreter and the compiled form read the same
// canonical text, and normalising that text again leaves it unchanged.
TEST(NormaliseFormula, ReadsSignsAfterAnOperatorOrParenthesisAsUnary) {
    struct Case {
        const char* formula;
        double x;
        const char* canonical;
        const char* value;
        int steps;
    };
    // A sign before a plain number belongs to the number, so "2*-3^2" is 2*9 = 18. Before a
    // variable, a function, pi or a parenthesis it covers the operand with its powers, so "2*-x^2"
    // is 2*(0-4) = -8. The bracket ends there: "1/-x/2" is (1/(0-2))/2 = -0.25. The rows with 5001
    // steps have unbalanced parentheses or an unknown letter, and still have a defined value.
    const Case cases[] = {
        {"2*-3", 2, "2*-3", "-6", 5},
        {"10^-3", 2, "10^-3", "0.001", 5},
        {"x^-1", 2, "x^-1", "0.5", 7},
        {"6/-2", 2, "6/-2", "-3", 5},
        {"7\\-2", 2, "7\\-2", "-3", 5},
        {"2^+3", 2, "2^+3", "8", 5},
        {"2^-3^2", 2, "2^-3^2", "0.015625", 8},
        {"2*-3^2", 2, "2*-3^2", "18", 8},
        {"3*(-x)", 2, "3*(0-x)", "-6", 12},
        {"3*(+x)", 2, "3*(0+x)", "6", 12},
        {"3*(-pi)", 2, "3*(0-+3.14159265358979)", "-9.42477796076937", 10},
        {"2*-pi", 2, "2*(0-+3.14159265358979)", "-6.28318530717958", 10},
        {"2*-pi^2", 2, "2*(0-+3.14159265358979^2)", "-19.7392088021787", 13},
        {"2*-x^2", 2, "2*(0-x^2)", "-8", 15},
        {"2^-x^2", 3, "2^(0-x^2)", "0.001953125", 15},
        {"2*-(x+1)^2", 2, "2*(0-(x++1)^2)", "-18", 20},
        {"1/-x/2", 2, "1/(0-x)/2", "-0.25", 15},
        {"7\\-x", 2, "7\\(0-x)", "-3", 12},
        {"-x*-x", 2, "0-x*(0-x)", "4", 17},
        {"2^-sin(x)", 2, "2^(0-sin(x))", "0.532444321358444", 16},
        {"2*-sin2^x", 2, "2*(0-sin2^x)", "-1.65364362086361", 17},
        {"2*-sinsinx", 2, "2*(0-sinsinx)", "-1.57814468714578", 16},
        {"2*-x^-x", 2, "2*(0-x^(0-x))", "-0.5", 22},
        {"2*-sqr1e2", 2, "2*(0-sqr1e2)", "-20", 12},
        {"2*-sin1e-3^2", 2, "2*(0-sin1E-3^2)", "-1.99999933333342E-06", 15},
        {"2*-x^1e-1", 2, "2*(0-x^1E-1)", "-2.14354692507259", 15},
        {"2*-x^-1E+1", 2, "2*(0-x^-1E+1)", "-0.001953125", 15},
        {"2*-x^-1e+1^x", 2, "2*(0-x^-1E+1^x)", "-1.9073486328125E-06", 20},
        {"2*-(x+1", 2, "2*(0-(x++1)", "2", 5001},
        {"2*-sin(x", 2, "2*(0-sin(x)", "2", 5001},
        {"(-x", 2, "(0-x", "-2", 5001},
        {"2*-x)", 2, "2*(0-x))", "-4", 5001},
        {"2*-y", 2, "2*(0-y)", "2", 5001},
    };
    for (const Case& c : cases) {
        const std::string canonical = Normalised(c.formula);
        EXPECT_EQ(canonical, c.canonical) << c.formula;
        // Canonical text must be a fixed point here; otherwise a stored formula would change each
        // time it was read back.
        EXPECT_EQ(Normalised(canonical), canonical) << c.formula;
        // Evaluates the canonical text directly instead of through Evaluated, which would
        // normalise it a second time.
        const Evaluation e = EvaluateFormula(canonical, c.x);
        EXPECT_EQ(FormatNumber(e.value), c.value) << c.formula;
        EXPECT_EQ(e.StepCount, c.steps) << c.formula;
        const Evaluation compiled = CompiledFormula(canonical).Evaluate(c.x);
        EXPECT_EQ(FormatNumber(compiled.value), c.value) << c.formula;
        // The compiled form has to report the same count as the interpreter, down to the 5001 of a
        // stuck formula.
        EXPECT_EQ(compiled.StepCount, c.steps) << c.formula;
    }
}

// The unary signs rewritten as the rule states it, on the text as it grows: right to left, each
// operand found by scanning the current text.
std::string BracketedByTheRule(std::string t) {
    // Only lowercase letters count. Canonical text writes the exponent mark as a capital E, which
    // therefore never passes for an operand.
    const auto isLetter = [](char c) { return c >= 'a' && c <= 'z'; };
    // Returns the position after the number at p, or p itself when no digit or point follows the
    // optional sign. The exponent is taken only if a digit comes after its own optional sign:
    // "1E-3" is consumed whole, while "2e+x" ends after the 2.
    const auto numberEnd = [](const std::string& s, std::size_t p) {
        std::size_t q = p;
        if (q < s.size() && (s[q] == '+' || s[q] == '-')) ++q;
        const std::size_t digits = q;
        while (q < s.size() && (std::isdigit(static_cast<unsigned char>(s[q])) || s[q] == '.'))
            ++q;
        if (q == digits) return p;
        if (q < s.size() && (s[q] == 'E' || s[q] == 'e')) {
            std::size_t r = q + 1;
            if (r < s.size() && (s[r] == '+' || s[r] == '-')) ++r;
            if (r < s.size() && std::isdigit(static_cast<unsigned char>(s[r]))) {
                q = r;
                while (q < s.size() && (std::isdigit(static_cast<unsigned char>(s[q])) || s[q] == '.'))
                    ++q;
            }
        }
        return q;
    };
    const std::string pi = "+3.14159265358979";
    const std::vector<std::string> functions = {"sin", "cos", "tan", "eyp", "sqr",
                                                "abs", "log", "atn", "lgg", "lg2"};
    // Finds the end of the operand at p, or returns p when none starts there. The flag says
    // whether a plain number qualifies: not directly after the sign under study, which would be
    // part of that number, but yes after "^" or a function name. It is a std::function because a
    // function's operand may itself be a function, as in "sinsinx".
    std::function<std::size_t(std::size_t, bool)> operand = [&](std::size_t p, bool number) -> std::size_t {
        if (p >= t.size()) return p;
        if (t[p] == '(') {
            int depth = 0;
            for (std::size_t q = p; q < t.size(); ++q) {
                depth += t[q] == '(' ? 1 : t[q] == ')' ? -1 : 0;
                if (depth == 0) return q + 1;
            }
            // An unclosed parenthesis reaches to the end of the text, so "2*-(x+1" gets its
            // closing bracket at the very end.
            return t.size();
        }
        // Pi carries its own plus in canonical text. It must be recognised before the number rule,
        // because it counts as an operand even where a plain number does not:
        // "2*-+3.14159265358979" is bracketed, "2*-3" is not.
        if (t.compare(p, pi.size(), pi) == 0) return numberEnd(t, p);
        for (const std::string& f : functions) {
            // Tried before the single letter below, or "sin" would end after its s.
            if (t.compare(p, 3, f) == 0) return operand(p + 3, true);
        }
        if (isLetter(t[p])) return p + 1;
        return number ? numberEnd(t, p) : p;
    };
    // Runs from the end so that an inner sign is bracketed before an outer one measures its
    // operand: "2*-x^-x" first becomes "2*-x^(0-x)" and then "2*(0-x^(0-x))". Insertions happen at
    // i or later, so positions still to be visited do not move. The loop ends at index 1 because
    // each step looks at the character before the sign; a sign at the very start is not this
    // rule's business.
    for (std::size_t i = t.size(); i-- > 1;) {
        if (t[i] != '+' && t[i] != '-') continue;
        const bool operandAfter = i + 1 < t.size() && (isLetter(t[i + 1]) || t[i + 1] == '(' ||
                                                       t.compare(i + 1, pi.size(), pi) == 0);
        if (!operandAfter) continue;
        // The parenthesis already there bounds the subtraction, so a 0 is enough: "(-x)" becomes
        // "(0-x)".
        if (t[i - 1] == '(') {
            t.insert(i, "0");
        } else if (std::string("*/\\^").find(t[i - 1]) != std::string::npos) {
            // Extends the operand over its whole chain of powers. In "2*-x^2" the end moves from
            // after the x to after the 2.
            std::size_t end = operand(i + 1, false);
            while (end < t.size() && t[end] == '^')
                end = operand(end + 1, true);
            // The closing bracket goes in first; inserting "(0" in front would shift the end by
            // two.
            t.insert(end, ")");
            t.insert(i, "(0");
        }
    }
    return t;
}

TEST(NormaliseFormula, BracketsUnarySignsAsTheRuleDoesOnRandomTexts) {
    // The pieces are in canonical spelling already, with pi written out and "eyp" for the
    // exponential, because the bracketing step is called on its own here. Fragments such as "^-x"
    // and "*-(" make nested unary signs frequent.
    static const char* pieces[] = {
        "*-",  "^-",  "(-",  "/+",  "\\-", "^+", "(+", "x",  "y",  "+3.14159265358979",
        "sin", "eyp", "lg2", "abs", "(",   "(",  ")",  ")",  "2",  "1E-3",
        "e5",  "^",   "-",   "+",   "*",   ".",  "0-", "-+", "x^", "^-x",
        "*-("};
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 30);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text += pieces[piece(random)];
        std::string fast = text;
        formula_detail::BracketUnarySigns(fast);
        ASSERT_EQ(fast, BracketedByTheRule(text)) << text;
        std::string again = fast;
        // A second run must find nothing left to bracket: the "0" it inserted stands before the
        // sign, which makes the sign binary.
        formula_detail::BracketUnarySigns(again);
        ASSERT_EQ(again, fast) << text;
    }
}

TEST(EvaluateFormula, ReadsMissingOperandsAsZeroAndStopsWhereNothingFits) {
    // A missing operand is read as 0, so "*2" is 0*2 and "+" is 0+0, without a fault. Two operands
    // side by side are no fault either: "2x" ends in 5 steps with the first one as its value. A
    // character or parenthesis that fits nowhere uses up the limit, hence 5001, and the value is
    // then the operand at the bottom, as in "x+q" giving x.
    ExpectEvaluations({
        {"*2", 0, "0", 4},
        {"()", 0, "0", 3},
        {"+", 0, "0", 3},
        {"2x", 3, "2", 5},
        {"1+2)", 0, "3", 5001},
        {"1,2", 0, "1", 5001},
        {"1;2", 0, "1", 5001},
        {"2d3", 0, "2000", 5001},
        {"1\t2", 0, "12", 5001},
        {"x+q", 5, "5", 5001},
        {"#2", 0, "2", 5001},
    });
}

// The four basic operators pass infinity and NaN on, unlike "^" and the functions, where a result
// that cannot be formed becomes 0. NaN needs isnan because it is unequal even to itself.
TEST(EvaluateFormula, KeepsInfiniteAndUndefinedValuesOfTheArithmeticOperators) {
    EXPECT_EQ(Evaluated("1/0", 0).value, kInf);
    EXPECT_EQ(Evaluated("-1/0", 0).value, -kInf);
    EXPECT_TRUE(std::isnan(Evaluated("0/0", 0).value));
    EXPECT_EQ(Evaluated("1e308*10", 0).value, kInf);
    EXPECT_EQ(Evaluated("1/0-1", 0).value, kInf);
    EXPECT_EQ(FormatNumber(Evaluated("1e400", 0).value), "Infinity");
}

TEST(EvaluateFormula, ReportsTheLimitThatApplied) {
    const Evaluation shortOne = Evaluated("abc", 0);
    EXPECT_EQ(shortOne.limit, 5000);
    EXPECT_TRUE(shortOne.Faulty());
    EXPECT_FALSE(Evaluated("1+2", 0).Faulty());
    // The empty formula counts as faulty although it takes a single step and has the value 0, so
    // Faulty is not just a matter of running past the limit.
    EXPECT_TRUE(Evaluated("", 0).Faulty());
    const std::string longStuck = std::string(4000, '1') + ",";
    const Evaluation cut = EvaluateFormula(longStuck, 0);
    // The text has 4001 characters, but the limit is worked out from 4002, since the working text
    // is one longer than the formula. That makes 8004, and a stuck reduction stops one step later,
    // at 8005.
    EXPECT_EQ(cut.limit, 2 * 4002);
    EXPECT_EQ(cut.StepCount, cut.limit + 1);
    EXPECT_EQ(EvaluationLimit(0), 5000);
    // At 2500 characters twice the length just equals the floor of 5000; 2501 is the first length
    // at which the limit grows.
    EXPECT_EQ(EvaluationLimit(2500), 5000);
    EXPECT_EQ(EvaluationLimit(2501), 5002);
}

// The shape of a Lagrange result: one coefficient per node times the factors (x - node) of the others.
std::vector<std::string> LagrangeTerms(int nodes) {
    std::vector<std::string> terms;
    for (int i = 0; i < nodes; ++i) {
        // Nodes lie half a unit apart from -3 upwards. Such values are exact in binary and print
        // in full, so the text holds the very nodes used for the denominator.
        const double xi = i * 0.5 - 3;
        double denominator = 1;
        for (int j = 0; j < nodes; ++j) {
            if (j != i) denominator *= xi - (j * 0.5 - 3);
        }
        // The sine plus 2 is at least 1, so no coefficient is zero and no term drops out of the
        // comparison.
        std::string term = FormatNumber((std::sin(xi) + 2) / denominator);
        for (int j = 0; j < nodes; ++j) {
            // A negative node gives two signs in a row, as in "(x--3)"; the caller therefore
            // passes the text through CleanSigns before normalising it.
            if (j != i) term += "*(x-" + FormatNumber(j * 0.5 - 3) + ")";
        }
        terms.push_back(term);
    }
    return terms;
}

TEST(EvaluateFormula, EvaluatesALongLagrangeFormulaAsTheSumOfItsTerms) {
    const std::vector<std::string> terms = LagrangeTerms(30);
    std::string formula;
    for (const std::string& term : terms)
        formula += (formula.empty() ? "" : "+") + term;
    formula = Normalised(CleanSigns(formula));
    for (const double x : {-2.75, 0.3, 1.0, 7.5}) {
        double sum = 0;
        for (const std::string& term : terms)
            sum += Evaluated(CleanSigns(term), x).value;
        const Evaluation whole = EvaluateFormula(formula, x);
        // Exact equality is possible because the loop adds the terms from left to right, the same
        // grouping the evaluator uses for a sum. Adding in another order could round differently.
        EXPECT_EQ(whole.value, sum) << x;
        // The formula needs more steps than the floor of 5000 and must still not be faulty, which
        // holds only because the limit grows with the length of the text.
        EXPECT_GT(whole.StepCount, 5000);
        EXPECT_FALSE(whole.Faulty());
    }
}

// Texts of a megabyte and nesting a hundred thousand deep end with the value the rules give, in the
// interpreter and in the compiled form alike.
TEST(EvaluateFormula, EndsOnHugeAndDeeplyNestedTexts) {
    const auto repeat = [](std::string_view piece, int times) {
        std::string text;
        for (int i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    struct Case {
        const char* name;
        std::string formula;
        double value;
        bool faulty;
    };
    // All rows are evaluated at x = 2, so the sum of 500001 x is 1000002, which a double holds
    // exactly. A run of signs has nothing but missing operands and gives 0 without a fault. The
    // long exponent must end at infinity instead of wrapping round in an integer.
    const Case cases[] = {
        {"unclosed parentheses", std::string(100000, '('), 0, true},
        {"balanced parentheses", std::string(100000, '(') + "x" + std::string(100000, ')'), 2, false},
        {"nested functions", repeat("abs(", 100000) + "x" + std::string(100000, ')'), 2, false},
        {"a megabyte of sums", "x" + repeat("+x", 500000), 1000002, false},
        {"a megabyte of signs", std::string(1000000, '-'), 0, false},
        {"a megabyte-long exponent", "1e" + std::string(1000000, '9'), kInf, false},
        {"a megabyte of digits", std::string(1000000, '9'), kInf, false},
    };
    for (const Case& c : cases) {
        const std::string canonical = Normalised(c.formula);
        const Evaluation e = EvaluateFormula(canonical, 2);
        EXPECT_EQ(e.value, c.value) << c.name;
        EXPECT_EQ(e.Faulty(), c.faulty) << c.name;
        const Evaluation compiled = CompiledFormula(canonical).Evaluate(2);
        EXPECT_EQ(compiled.value, e.value) << c.name;
        EXPECT_EQ(compiled.StepCount, e.StepCount) << c.name;
    }
}

// Long texts push more operands than the interpreter keeps: it drops those no reduction can reach
// any more. The compiled form keeps every one, so it is the judge: a long run of operands, then a
// run of operators that reaches down into them, to about the depth kept.
TEST(EvaluateFormula, DropsOnlyTheOperandsNoReductionReaches) {
    // The first six push an operand and leave the operator stack as it was.
    static const char* operands[] = {"x", "2", "(3)", "x1", "7", "(x)", "(", "sqr"};
    static const char* operators[] = {"+", "-", "*", "/", "^", "\\", ")", "(", "+5", "(1"};
    std::mt19937 random(21);
    std::uniform_int_distribution<int> pushes(9000, 14000);
    std::uniform_int_distribution<int> reductions(1500, 2600);
    std::uniform_int_distribution<std::size_t> plain(0, 5);
    std::uniform_int_distribution<std::size_t> operand(0, std::size(operands) - 1);
    std::uniform_int_distribution<std::size_t> op(0, std::size(operators) - 1);
    // Odd rounds begin with "1-(", which puts an operand and open operators beneath the long run.
    // Every third round also draws the last two operand pieces, "(" and "sqr", which do change the
    // operator stack. Two rounds in four end in a plain run of "-", each reducing one operand
    // further down; the others mix the operators.
    for (int i = 0; i < 40; ++i) {
        std::string text = i % 2 == 0 ? "" : "1-(";
        for (int n = pushes(random); n > 0; --n)
            text += operands[i % 3 == 2 ? operand(random) : plain(random)];
        for (int n = reductions(random); n > 0; --n)
            text += i % 4 < 2 ? "-" : operators[op(random)];
        for (const double x : {0.0, 1.5}) {
            // The text is used as generated, without normalising; both evaluators must read it
            // alike even so.
            const Evaluation e = EvaluateFormula(text, x);
            const Evaluation compiled = CompiledFormula(text).Evaluate(x);
            // Comparing bits lets a NaN match itself and tells -0 from 0, which comparing the
            // doubles would not.
            ASSERT_EQ(std::bit_cast<std::uint64_t>(e.value), std::bit_cast<std::uint64_t>(compiled.value))
                << i;
            ASSERT_EQ(e.StepCount, compiled.StepCount) << i;
        }
    }
}

// A sink that drops every operand the reach allows at every number: the reduction must give the
// value and passes of the evaluator all the same.
struct EagerDroppingSink {
    std::vector<double> values;
    // An empty stack yields 0, which is how a missing operand gets its value.
    double Pop() {
        if (values.empty()) return 0.0;
        const double v = values.back();
        values.pop_back();
        return v;
    }
    void Push(double v, std::size_t) { values.push_back(v); }
    void Operator(char op) {
        // The right operand was pushed last, so it comes off first; swapping the two would turn
        // a-b into b-a.
        const double b = Pop();
        const double a = Pop();
        values.push_back(formula_detail::OperateUnguarded(a, op, b));
    }
    void Function(std::uint8_t code) { values.push_back(formula_detail::ApplyFunctionCode(code, Pop())); }
    // Not the real count but the largest possible one, so that Reduce sees an overfull stack and
    // asks for a drop even in short texts.
    std::size_t Size() const { return std::numeric_limits<std::size_t>::max(); }
    // Keeps the bottom operand, which is the value of the formula in the end, and the top ones up
    // to depth. With depth 2, the stack a, b, c, d becomes a, c, d. The size check also keeps the
    // erased range from running backwards.
    void KeepTop(std::size_t depth) {
        if (values.size() > depth + 1)
            values.erase(values.begin() + 1, values.end() - static_cast<std::ptrdiff_t>(depth));
    }
};

TEST(EvaluateFormula, ReachesNoOperandBeyondTheDepthItKeeps) {
    static const char* pieces[] = {"x", "2", "(3)", "x1", "7", "(",  ")",  "sqr",
                                   "+", "-", "*",   "/",  "^", "\\", "+5", "-x"};
    std::mt19937 random(23);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(1, 60);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text += pieces[piece(random)];
        const double x = i % 2 == 0 ? 0.0 : 1.5;
        // Reduce is called directly to plug in the other sink, so the x substitution, the working
        // text and the limit have to be prepared here first.
        const std::string t = formula_detail::WorkingText(text, formula_detail::SubstitutedX(x));
        EagerDroppingSink sink;
        const int steps = formula_detail::Reduce(t, EvaluationLimit(t.size()), sink);
        const Evaluation e = EvaluateFormula(text, x);
        // The result is the operand at the bottom, not the top, because operands left side by side
        // stay on the stack.
        const double bottom = sink.values.empty() ? 0.0 : sink.values.front();
        ASSERT_EQ(std::bit_cast<std::uint64_t>(bottom), std::bit_cast<std::uint64_t>(e.value)) << text;
        ASSERT_EQ(steps, e.StepCount) << text;
    }
}

TEST(EvaluateFormula, LeavesTheCallersFloatingPointFlagsAlone) {
    const char* formulas[] = {"1/0",  "0/0",   "10^400", "1e308*10", "sqr(-1)",   "log(0)", "exp(1000)",
                              "7\\0", "2^0.5", "1e400",  "1e-400",   "tan(pi/2)", "abc"};
    // Computed before the flags are cleared, since the division is inexact and could set a flag of
    // its own.
    const double third = 1.0 / 3;
    // Starting from flags both clear and set catches an evaluator that leaks a flag as well as one
    // that clears the caller's. Underflow is paired with inexact because raising underflow may
    // raise inexact too.
    for (const int preset : {0, FE_DIVBYZERO, FE_INEXACT | FE_UNDERFLOW}) {
        std::feclearexcept(FE_ALL_EXCEPT);
        if (preset != 0) std::feraiseexcept(preset);
        for (const char* f : formulas) {
            std::string text = f;
            NormaliseFormula(text);
            (void)EvaluateFormula(text, third);
            (void)ReadNumber(f);
            (void)LeadingNumber(f);
        }
        (void)ApplyOperator(1, '/', 0);
        (void)ApplyFunction("log", -1);
        EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), preset);
    }
    // Leaves clean flags for the tests that run afterwards in the same process.
    std::feclearexcept(FE_ALL_EXCEPT);
}

// A table entry may be a whole expression, and an x in it is 0, so "x+5" reads as 5. Text that
// cannot be evaluated, such as "abc", gives 0 and no error. The short results have lost a trailing
// zero: the root of 2 is 1.41421356237310 to fifteen digits.
TEST(ReadNumber, ReadsATableEntryAsAFormulaAtZero) {
    EXPECT_EQ(FormatNumber(ReadNumber("pi/2")), "1.5707963267949");
    EXPECT_EQ(FormatNumber(ReadNumber("sqr(2)")), "1.4142135623731");
    EXPECT_EQ(ReadNumber(""), 0);
    EXPECT_EQ(ReadNumber("abc"), 0);
    EXPECT_EQ(ReadNumber("x+5"), 5);
    EXPECT_EQ(ReadNumber("-3"), -3);
    EXPECT_EQ(ReadNumber("1E-05"), 1e-5);
}

// The reading as the formula language defines it: normalised, then evaluated at x = 0.
double ReadByTheEvaluator(std::string_view token) {
    std::string text(token);
    NormaliseFormula(text);
    return EvaluateFormula(text, 0.0).value;
}

// Tokens near and in the plain-number form: sign, digits, point, exponent in random combinations,
// with the pieces that take a token out of that form (blanks, a second point or sign, "d", "&H",
// letters) and very long digit runs.
std::vector<std::string> GeneratedTokens() {
    // The last entries sit at the edges of the double range. 4.9406564584124654e-324 is the
    // smallest positive double, and the two entries after it lie just below and just above half of
    // it, where rounding turns from 0 to that value. At the top, 1.7976931348623157e308 is the
    // largest double, the next entry is past the rounding point to infinity, and the final one is
    // barely short of it.
    std::vector<std::string> tokens = {
        "0",
        "-0",
        "+0",
        ".0",
        "-.0",
        "+.0",
        "-.0e5",
        "0.",
        "-0.",
        ".",
        "-",
        "+",
        "e5",
        "1e",
        "1e+",
        "1e-",
        "-1e-400",
        "1e-400",
        "+1e-400",
        "-0e-400",
        "1e400",
        "-1e400",
        "1E+5",
        "1e+05",
        "1E-05",
        "2.50",
        "1.2.3",
        "--5",
        "+-5",
        "-+5",
        "1d5",
        "1D-5",
        " 5",
        "5 ",
        "\t5",
        "-\t5",
        "5\n",
        "&h1F",
        "&H",
        "&o17",
        "-&h1",
        "&O9",
        "pi",
        "-pi",
        "x",
        "-x",
        "2x",
        "1,2",
        "(1)",
        "1e5.5",
        "00001",
        "1e0005",
        "9" + std::string(400, '9'),
        "0." + std::string(400, '0') + "1",
        "1" + std::string(5000, '0'),
        "." + std::string(330, '0') + "5",
        "1e-" + std::string(30, '9'),
        "4.9406564584124654e-324",
        "2.4703282292062327e-324",
        "2.4703282292062328e-324",
        "1.7976931348623157e308",
        "1.7976931348623159e308",
        "179769313486231580793728971405301e276",
    };
    static const char* pieces[] = {"0",    "1",     "5",  "9",  "12345678901234567890",
                                   ".",    "e",     "E",  "+",  "-",
                                   "e-",   "E+",    "d",  " ",  "&h",
                                   "&o",   "x",     "pi", "(",  "3",
                                   "exp(", "log10", ")",  "*-", "2*"};
    std::mt19937 random(22);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(1, 8);
    std::uniform_int_distribution<int> digits(0, 40);
    std::uniform_int_distribution<int> exponent(-400, 400);
    std::uniform_int_distribution<int> coin(0, 3);
    for (int i = 0; i < 40000; ++i) {
        std::string t;
        if (i % 2 == 0) {  // the plain form: sign, digits, point, digits, exponent
            const char* signs[] = {"", "", "-", "+"};
            t += signs[coin(random)];
            // Up to 40 digits, far more than a double can hold, so that rounding of long digit
            // runs is exercised too. Zero digits are possible, which gives tokens such as "-" and
            // ".".
            for (int n = digits(random); n > 0; --n)
                t += static_cast<char>('0' + random() % 10);
            if (coin(random) != 0) t += '.';
            for (int n = coin(random) == 0 ? digits(random) : 0; n > 0; --n)
                t += static_cast<char>('0' + random() % 10);
            // Exponents from -400 to 400 pass the range of a double at both ends.
            if (coin(random) == 0) t += (coin(random) < 2 ? "e" : "E") + std::to_string(exponent(random));
            // In one token of sixteen an extra exponent follows, which breaks the plain form if
            // there was one already, as in "1e5e+3".
            if (coin(random) == 0 && coin(random) == 0) t += "e+3";
        } else {
            for (int n = length(random); n > 0; --n)
                t += pieces[piece(random)];
        }
        tokens.push_back(t);
    }
    return tokens;
}

TEST(ReadNumber, ReadsEveryTokenWithTheEvaluatorsValueBitForBit) {
    for (const std::string& token : GeneratedTokens()) {
        // Bits are compared because "-0" and "-1e-400" are about the sign of a zero, which
        // comparing the doubles would ignore.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(ReadNumber(token)),
                  std::bit_cast<std::uint64_t>(ReadByTheEvaluator(token)))
            << '"' << token << '"';
    }
}

// The relations decide grouping: "^" against "^" is greater, so the left power is reduced first,
// and a function against "^" is greater too, so "sin(x)^2" squares the sine. The equal sign marks
// pairs that close each other, "(" with ")" and "#" with "#". The table knows "exp" and "lgg" but
// neither "eyp" nor "log10".
TEST(PrecedenceRelation, FollowsTheTable) {
    // Rows: top of stack; columns: + - * / \ ^ ( ) #; '.' for no relation.
    const struct {
        std::vector<std::string> tops;
        const char* row;
    } rows[] = {
        {{"+", "-"}, ">><<<<<>>"},
        {{"*", "/", "\\"}, ">>>>><<>>"},
        {{"^"}, ">>>>>><>>"},
        {{"("}, "<<<<<<<=."},
        {{"#"}, "<<<<<<<.="},
        {{"sin", "cos", "tan", "exp", "sqr", "abs", "log", "atn", "lgg", "lg2"}, ">>>>>><>>"},
        {{"", "x", "eyp", "log10", ")", "1"}, "........."},
    };
    // Must keep the order of the characters in the row strings, as both are read with the same
    // index.
    const std::string columns = "+-*/\\^()#";
    for (const auto& r : rows) {
        for (const std::string& top : r.tops) {
            for (std::size_t k = 0; k < columns.size(); ++k) {
                const Relation expected = r.row[k] == '<'   ? Relation::Less
                                          : r.row[k] == '=' ? Relation::Equal
                                          : r.row[k] == '>' ? Relation::Greater
                                                            : Relation::None;
                EXPECT_EQ(PrecedenceRelation(top, columns[k]), expected) << top << ' ' << columns[k];
            }
            for (const char next : {'x', '2', 'a', ',', '\0', '.'}) {
                EXPECT_EQ(PrecedenceRelation(top, next), Relation::None) << top << ' ' << next;
            }
        }
    }
}

TEST(ApplyOperator, RoundsIntegerDivisionAndGivesZeroForUnformedPowers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double a;
        char op;
        double b;
        double result;
    };
    // Integer division rounds both operands first, halves to the even neighbour, and then
    // truncates: 7.5 becomes 8 and gives 4, 6.5 becomes 6 and gives 3. A divisor of 0.4 rounds to
    // 0 and the result is 0. The 32-bit range is checked after rounding, so 2147483647.4 passes
    // and 2147483647.5 does not. Only the operands are bound to that range: -2147483648 divided by
    // -1 is 2147483648. An unknown operator gives 0.
    const Case cases[] = {
        {7, '\\', 2, 3},
        {7.5, '\\', 2, 4},
        {6.5, '\\', 2, 3},
        {-7.5, '\\', 2, -4},
        {-7, '\\', 2, -3},
        {7, '\\', 2.5, 3},
        {7, '\\', 0.4, 0},
        {2147483647.4, '\\', 1, 2147483647},
        {2147483647.5, '\\', 1, 0},
        {-2147483648.0, '\\', -1, 2147483648.0},
        {-2147483648.6, '\\', 1, 0},
        {kInf, '\\', 1, 0},
        {nan, '\\', 1, 0},
        {0, '^', 0, 1},
        {0, '^', -1, 0},
        {-2, '^', 2, 4},
        {-2, '^', 3, -8},
        {-8, '^', 1.0 / 3, 0},
        {10, '^', 400, 0},
        {2, '^', -1, 0.5},
        {kInf, '^', 1, 0},
        {1, '+', 2, 3},
        {1, '-', 2, -1},
        {3, '*', 4, 12},
        {1, '/', 0, kInf},
        {-1, '/', 0, -kInf},
        {1, '%', 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplyOperator(c.a, c.op, c.b), c.result) << c.a << c.op << c.b;
    }
    EXPECT_TRUE(std::isnan(ApplyOperator(0, '/', 0)));
}

TEST(ApplyFunction, GivesZeroWhereNoResultCanBeFormed) {
    struct Case {
        const char* name;
        double a;
        const char* result;
    };
    // An infinite or undefined argument gives 0 even where mathematics has an answer, as for abs
    // of minus infinity or exp of minus infinity. An overflowing result such as exp(1000) is 0
    // too. The function is known here as "exp"; the canonical spelling "eyp" counts as unknown,
    // and unknown names give 0.
    const Case cases[] = {
        {"sqr", -1, "0"},
        {"sqr", 16, "4"},
        {"log", 0, "0"},
        {"log", -1, "0"},
        {"lgg", 0, "0"},
        {"lg2", -2, "0"},
        {"exp", 1000, "0"},
        {"exp", 1, "2.71828182845905"},
        {"lgg", 1000, "2.99999999999999"},
        {"lg2", 8, "3"},
        {"atn", 1, "0.785398163397448"},
        {"sin", kInf, "0"},
        {"cos", 0, "1"},
        {"tan", 0, "0"},
        {"abs", -kInf, "0"},
        {"abs", std::numeric_limits<double>::quiet_NaN(), "0"},
        {"exp", -kInf, "0"},
        {"sqr", kInf, "0"},
        {"abs", -2.5, "2.5"},
        {"eyp", 1, "0"},
        {"foo", 1, "0"},
        {"", 1, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatNumber(ApplyFunction(c.name, c.a)), c.result) << c.name << '(' << c.a << ')';
    }
}

// A random well-formed formula over small integers, with its value computed by recursive descent
// with the same precedence (all operators grouping from the left, "^" included). A sign directly
// after an operator or "(" (or at the start) is part of a number it precedes; before anything else
// it subtracts from 0: after "*", "\" or "^" the operand with its power, after "(" or at the start
// the whole first product. Intermediate values stay small integers so both sides are exact.
class IntegerFormulas {
  public:
    explicit IntegerFormulas(unsigned seed) : m_random(seed) {}

    // A formula text and its value, or nothing when an intermediate value left the exact range.
    std::optional<std::pair<std::string, std::int64_t>> Next() {
        // Cleared per formula, or one refused formula would make all later ones fail.
        m_ok = true;
        std::string text;
        const std::int64_t value = Sum(0, text);
        if (!m_ok) return std::nullopt;
        return std::make_pair(text, value);
    }

  private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    // Operands outside the 32-bit range or a zero divisor give 0.
    static std::int64_t IntegerQuotient(std::int64_t a, std::int64_t b) {
        // The operands are integers already, so no rounding is needed, and C++ division truncates
        // towards zero like the "\" operator. With 64 bits, -2147483648 divided by -1 does not
        // overflow.
        const auto outside = [](std::int64_t v) { return v > 2147483647LL || v < -2147483648LL; };
        return (b == 0 || outside(a) || outside(b)) ? 0 : a / b;
    }
    // Both factors are within the exact range; a product beyond it is refused before it is formed.
    std::int64_t Multiply(std::int64_t a, std::int64_t b) {
        // Dividing the bound avoids forming a product that is too large: with a = 2^20, b may be
        // at most 2^20. The bound 2^40 is well inside the 2^53 up to which a double holds every
        // integer.
        if (a != 0 && std::llabs(b) > (1LL << 40) / std::llabs(a)) {
            m_ok = false;
            return 0;
        }
        return a * b;
    }
    // Records the overflow but still returns the value; the loops of the callers stop at m_ok, and
    // Next throws the formula away.
    std::int64_t Check(std::int64_t v) {
        if (v > (1LL << 40) || v < -(1LL << 40)) m_ok = false;
        return v;
    }
    void Blank(std::string& text) {
        if (Pick(6) == 0) text += ' ';
    }
    // A sign written one time in four: '+', '-', or none (0).
    char Sign(std::string& text) {
        if (Pick(4) != 0) return 0;
        const char sign = Pick(2) == 0 ? '-' : '+';
        text += sign;
        return sign;
    }
    static std::int64_t Signed(char sign, std::int64_t v) { return sign == '-' ? -v : v; }

    std::int64_t Sum(int depth, std::string& text) {
        // Sign runs as an argument, before the body of Product, so the sign is in the text ahead
        // of the operand it belongs to.
        std::int64_t v = Product(depth, text, Sign(text));
        for (int n = Pick(3); n > 0 && m_ok; --n) {
            const bool plus = Pick(2) == 0;
            text += plus ? '+' : '-';
            Blank(text);
            // No sign is written after a binary "+" or "-", hence the 0.
            const std::int64_t w = Product(depth, text, 0);
            v = Check(plus ? v + w : v - w);
        }
        return v;
    }
    // leading: the sign written before the product, which a non-number first operand leaves to
    // the whole product.
    std::int64_t Product(int depth, std::string& text, char leading) {
        bool whole = false;
        std::int64_t v = Power(depth, text, leading, &whole);
        for (int n = Pick(3); n > 0 && m_ok; --n) {
            const int op = Pick(2);
            text += op == 0 ? '*' : '\\';
            // From the second factor on, the null pointer tells Power to apply the sign itself, to
            // this operand and its power and not to the product.
            const std::int64_t w = Power(depth, text, Sign(text), nullptr);
            v = Check(op == 0 ? Multiply(v, w) : IntegerQuotient(v, w));
        }
        return whole ? Signed(leading, v) : v;
    }
    // sign: written before the base. It belongs to a number; before anything else it applies to
    // the power, or is handed to the caller through whole.
    std::int64_t Power(int depth, std::string& text, char sign, bool* whole) {
        bool number = false;
        std::int64_t v = Atom(depth, text, number);
        // A number takes its sign before the power is formed, so "-2^2" is 4; a parenthesis takes
        // it afterwards, so "-(2)^2" is -4.
        if (number) v = Signed(sign, v);
        if (Pick(4) == 0 && m_ok) {
            text += '^';
            const char exponentSign = Sign(text);
            bool exponentNumber = false;
            const std::int64_t e = Signed(exponentSign, Atom(depth, text, exponentNumber));
            // A negative exponent would leave the integers, and one above 12 would mostly leave
            // the exact range; such formulas are discarded.
            if (e < 0 || e > 12) {
                m_ok = false;
                return 0;
            }
            // Starting from 1 makes a zero exponent give 1 for any base, 0 included, as the
            // evaluator does for 0^0.
            std::int64_t p = 1;
            for (std::int64_t k = 0; k < e && m_ok; ++k)
                p = Check(Multiply(p, v));
            v = p;
        }
        if (!number) {
            if (whole) {
                *whole = true;
            } else {
                v = Signed(sign, v);
            }
        }
        return v;
    }
    std::int64_t Atom(int depth, std::string& text, bool& number) {
        // From depth 3 on only plain numbers are produced, which ends the recursion through Sum.
        const int kind = depth >= 3 ? 0 : Pick(5);
        number = kind == 0 || kind == 1;
        if (number) {
            const int n = Pick(13);
            text += std::to_string(n);
            return n;
        }
        if (kind == 2) {
            // Not reported as a number, although it looks like one: a sign in front applies after
            // the power, so "-(-3)^2" is -9.
            const int n = Pick(9) + 1;
            text += "(-" + std::to_string(n) + ")";
            return -n;
        }
        const bool abs = kind == 3 && Pick(2) == 0;
        // Written in capitals, so the formula also depends on the normaliser turning names into
        // lowercase.
        text += abs ? "ABS(" : "(";
        Blank(text);
        const std::int64_t v = Sum(depth + 1, text);
        text += ')';
        return abs ? (v < 0 ? -v : v) : v;
    }

    std::mt19937 m_random;
    // False once an intermediate value of the current formula has left the exact range; the text
    // may then be cut short and must not be used.
    bool m_ok = true;
};

TEST(EvaluateFormula, AgreesWithARecursiveEvaluationOnRandomIntegerFormulas) {
    IntegerFormulas formulas(20261220);
    int checked = 0;
    for (int attempt = 0; attempt < 20000 && checked < 3000; ++attempt) {
        const auto next = formulas.Next();
        if (!next) continue;
        ++checked;
        const Evaluation e = Evaluated(next->first, 0);
        // The cast is exact because each value passed the 2^40 bound.
        ASSERT_EQ(e.value, static_cast<double>(next->second))
            << next->first << " -> " << Normalised(next->first);
        ASSERT_FALSE(e.Faulty()) << next->first;
    }
    // Refused formulas are skipped, so this makes sure that 3000 were really compared within the
    // 20000 attempts.
    EXPECT_EQ(checked, 3000);
}

}  // namespace
}  // namespace korvane
