#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "methods/expected_texts.h"
#include "methods/least_squares_reference.h"
#include "methods/method_texts.h"
#include "methods/methods.h"
#include "methods/polynomial_fit.h"
#include "methods/scripted_context.h"
#include "support/spline_helpers.h"

namespace korvane {
namespace {

using namespace test;

std::string CurveLine(const std::string& text) {
    const std::string start =
        std::string(expected::kCurveHeading) + kCrLf + std::string(expected::kCurveStart);
    const auto at = text.find(start);
    return at == std::string::npos ? std::string("<none>") : text.substr(at + start.size());
}

TEST(LeastSquares, WorkedExampleWritesTheNormalEquationsAndTheLine) {
    // The points lie on y = 1 + 2x. The sums are n = 4, Σx = 6, Σx² = 14, Σy = 16 and Σxy = 0 + 3
    // + 10 + 21 = 34, which are the numbers expected below. Solving 4a + 6b = 16 and 6a + 14b = 34
    // gives a = 1 and b = 2.
    const std::vector<double> x = {0, 1, 2, 3}, y = {1, 3, 5, 7};
    ScriptedContext run(TableInput(x, y), {"1", "yes"});
    RunLeastSquares(run);
    const std::string expected = Echo(x, y) + kCrLf + std::string(expected::kCoefficientsHeading) + kCrLf +
                                 "   4   6" + kCrLf + "   6   14" + kCrLf +
                                 std::string(expected::kRightSideHeading) + kCrLf + "   16" + kCrLf +
                                 "   34" + kCrLf + std::string(expected::kCurveHeading) + kCrLf +
                                 std::string(expected::kCurveStart) + " 1+2*x^1";
    // The whole text is compared, so each blank, line end and the order of the sections count.
    EXPECT_EQ(run.ResultText(), expected);

    const auto& boxes = run.Transcript();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].kind, BoxKind::Input);
    EXPECT_EQ(boxes[0].prompt, expected::kDegreePrompt);
    EXPECT_EQ(boxes[0].title, expected::kDegreeTitle);
    // The box proposes 2 whatever the script answers; this run replies 1.
    EXPECT_EQ(boxes[0].defaultAnswer, "2");
    EXPECT_EQ(boxes[1].kind, BoxKind::Question);
    EXPECT_EQ(boxes[1].prompt, expected::kPlotQuestion);

    ASSERT_TRUE(run.FiledPlot().has_value());
    EXPECT_EQ(run.FiledPlot()->Mode, PlotMode::Formula);
    // The plot spans the table's x values, here from 0 to 3.
    EXPECT_EQ(run.FiledPlot()->XStart, 0);
    EXPECT_EQ(run.FiledPlot()->XEnd, 3);
    // The plot holds the formula in normalised form, so the printed text goes through the same
    // function, which changes it in place, before the comparison.
    std::string normalised = " 1+2*x^1";
    NormaliseFormula(normalised);
    EXPECT_EQ(run.FiledPlot()->Formula, normalised);
}

// Data of an exact polynomial of degree <= m comes back as that polynomial.
TEST(LeastSquares, ExactPolynomialDataIsReturned) {
    // The lambdas capture nothing, so they convert to plain function pointers. One quadratic is
    // fitted with degree 2 and again with 3, where the surplus cubic term has to vanish within the
    // tolerance.
    const struct {
        double (*f)(double);
        const char* degree;
    } cases[] = {
        {[](double t) { return 1 - 2 * t + 0.5 * t * t; }, "2"},
        {[](double t) { return 1 - 2 * t + 0.5 * t * t; }, "3"},
        {[](double t) { return -3 + 0.25 * t; }, "1"},
        {[](double t) { return t * t * t - t; }, "3"},
        {[](double) { return 4.5; }, "0"},
    };
    const std::vector<double> x = {-2, -1, 0, 0.5, 1, 2, 3};
    for (const auto& c : cases) {
        std::vector<double> y;
        for (double v : x)
            y.push_back(c.f(v));
        // The "yes" accepts the plot; the formula checked below is read from the filed plot, not
        // from the printed line.
        ScriptedContext run(TableInput(x, y), {c.degree, "yes"});
        RunLeastSquares(run);
        ASSERT_TRUE(run.FiledPlot().has_value()) << c.degree;
        // -0.3 and 1.7 are not among the table's x values, so the curve is also checked between
        // the points.
        for (double t : {-2.0, -0.3, 0.0, 1.7, 3.0})
            EXPECT_NEAR(Evaluate(run.FiledPlot()->Formula, t), c.f(t), 1e-9)
                << "degree " << c.degree << " at " << t;
    }
}

// Ties go to the even neighbour: 1.5 and 2.5 both become 2, and 3.5 becomes 4. Text that is no
// number counts as 0, and -0.4 rounds to 0 and is therefore not refused as negative.
TEST(LeastSquares, DegreeAnswersAreRoundedHalfToEven) {
    const struct {
        const char* answer;
        int degree;
    } cases[] = {{"1.5", 2}, {"2.5", 2}, {"3.5", 4}, {"abc", 0}, {"0.4", 0}, {"-0.4", 0}};
    // Six points are enough for degree 4, the highest in the cases, so the question about adding
    // points does not get in the way.
    const std::string input = "0 1 2 3 4 5\r\n1 0 2 5 3 4";
    for (const auto& c : cases) {
        ScriptedContext run(input, {c.answer, "no"});
        RunLeastSquares(run);
        const std::string line = CurveLine(run.ResultText());
        const std::string last = c.degree == 0 ? "" : "*x^" + std::to_string(c.degree);
        // The degree is pinned from both sides: for the answer 2.5 the line must hold "*x^2" but
        // not "*x^3".
        EXPECT_EQ(line.find("*x^" + std::to_string(c.degree + 1)), std::string::npos)
            << c.answer << ": " << line;
        if (c.degree > 0)
            EXPECT_NE(line.find(last), std::string::npos) << c.answer << ": " << line;
        else
            EXPECT_EQ(line.find("*x^"), std::string::npos) << c.answer << ": " << line;
    }
}

// With degree 0 the equations shrink to one: the number of points, 3, times the constant equals
// the sum 1 + 2 + 6 = 9, so the constant is 3.
TEST(LeastSquares, DegreeZeroFitsTheMean) {
    ScriptedContext run("0 1 2\r\n1 2 6", {"0", "no"});
    RunLeastSquares(run);
    const std::string& text = run.ResultText();
    EXPECT_NE(text.find(std::string(expected::kCoefficientsHeading) + kCrLf + "   3" + kCrLf +
                        std::string(expected::kRightSideHeading) + kCrLf + "   9" + kCrLf),
              std::string::npos);
    EXPECT_EQ(CurveLine(text), " 3");
}

// Tens of thousands of points: the normal equations are built beside the fit and written before the
// curve, a failing sum (S(4) overflows) leaving its value as on the run's own thread.
TEST(LeastSquares, LargeTablesWriteTheNormalEquationsBeforeTheCurve) {
    const struct {
        double scale;
        std::string_view equations;
    } cases[] = {
        {1, "   30000   30000   50000\r\n   30000   50000   90000\r\n   50000   90000   170000\r\n"},
        {1e80,
         "   30000   3.00000000000038E+84   5.00000000000057E+164\r\n"
         "   3.00000000000038E+84   5.00000000000057E+164   9.00000000000148E+244\r\n"
         "   5.00000000000057E+164   9.00000000000148E+244   Infinity\r\n"},
    };
    for (const auto& c : cases) {
        std::vector<double> x, y;
        for (int i = 0; i < 30000; ++i) {
            x.push_back(c.scale * (i % 3));
            y.push_back((i % 3) * (i % 3));
        }
        ScriptedContext run(TableInput(x, y), {"2", "no"});
        RunLeastSquares(run);
        const std::string& text = run.ResultText();
        const std::size_t equations =
            text.find(std::string(expected::kCoefficientsHeading) + kCrLf + std::string(c.equations) +
                      std::string(expected::kRightSideHeading) + kCrLf);
        EXPECT_NE(equations, std::string::npos) << c.scale;
        EXPECT_LT(equations, text.find(expected::kCurveHeading)) << c.scale;
        if (c.scale == 1) {
            EXPECT_EQ(CurveLine(text), " 0+0*x^1+1*x^2");
        }
    }
}

// A negative coefficient brings its own minus in place of the plus between terms, so "+-1" must
// not appear. The factor 1 is still written out.
TEST(LeastSquares, NegativeCoefficientsFoldTheirSigns) {
    // y = 2 - x at four points: the line " 2-1*x^1".
    ScriptedContext run("-1 0 1 2\r\n3 2 1 0", {"1", "no"});
    RunLeastSquares(run);
    EXPECT_EQ(CurveLine(run.ResultText()), " 2-1*x^1");
}

// Three points allow degree 1; degree 2 gets the question, and Yes gives the input area the focus.
TEST(LeastSquares, DegreeTooHighForThePointsAsksToAddPoints) {
    // A parabola has three coefficients and would simply pass through these three points, leaving
    // nothing to fit.
    const std::vector<double> x = {0, 1, 2}, y = {1, 2, 6};
    for (const char* answer : {"yes", "no"}) {
        ScriptedContext run(TableInput(x, y), {"2", answer});
        RunLeastSquares(run);
        // Either answer ends the run with just the echoed table; the sole difference is whether
        // the input area gets the focus.
        EXPECT_EQ(run.ResultText(), Echo(x, y) + kCrLf) << answer;
        ASSERT_EQ(run.Transcript().size(), 2u);
        EXPECT_EQ(run.Transcript()[1].kind, BoxKind::Question);
        EXPECT_EQ(run.Transcript()[1].prompt, expected::kTooHighQuestion);
        EXPECT_EQ(run.Transcript()[1].title, expected::kTooHighTitle);
        EXPECT_EQ(run.InputFocused(), std::string(answer) == "yes" ? 1 : 0);
        EXPECT_FALSE(run.FiledPlot().has_value());
    }
    // The other side of the limit: with the same three points, degree 1 goes through to the plot
    // question.
    ScriptedContext accepted(TableInput(x, y), {"1", "no"});
    RunLeastSquares(accepted);
    EXPECT_EQ(accepted.Transcript().back().prompt, expected::kPlotQuestion);
}

// A negative degree, and a degree beyond the supported maximum on a table with enough points, are
// refused with a message; the echoed table stays.
TEST(LeastSquares, NegativeAndExcessiveDegreesAreRefused) {
    // 1010 points are more than degree 1001 needs. With a short table the question about adding
    // points would come first and hide the limit on the degree.
    std::string many[2];
    for (int i = 0; i < 1010; ++i) {
        many[0] += std::to_string(i) + " ";
        many[1] += "1 ";
    }
    const struct {
        std::string input;
        // One answer is enough, because the second box is a message and asks for nothing.
        const char* answer;
    } cases[] = {
        {"0 1 2 3\r\n1 2 3 4", "-1"}, {"0 1 2 3\r\n1 2 3 4", "-7.6"}, {many[0] + "\r\n" + many[1], "1001"}};
    for (const auto& c : cases) {
        ScriptedContext run(c.input, {c.answer});
        RunLeastSquares(run);
        ASSERT_EQ(run.Transcript().size(), 2u) << c.answer;
        const BoxRecord& box = run.Transcript()[1];
        EXPECT_EQ(box.kind, BoxKind::Message) << c.answer;
        EXPECT_EQ(box.prompt, "拟合曲线的次数应在0到1000之间，请重新输入！") << c.answer;
        EXPECT_EQ(box.title, expected::kApplicationTitle);
        EXPECT_EQ(CurveLine(run.ResultText()), "<none>");
        EXPECT_FALSE(run.ResultText().empty());
    }
}

// The inputs are two complete pairs, rows of unequal length and a missing second row. They are
// refused before the echo and before the degree prompt, hence the empty result and a script
// without answers.
TEST(LeastSquares, RefusalsAndCancel) {
    for (const char* input : {"0 1\r\n1 2", "0 1 2\r\n1 2", "0 1 2"}) {
        ScriptedContext run(input);
        RunLeastSquares(run);
        EXPECT_EQ(run.ResultText(), "") << input;
        ASSERT_EQ(run.Transcript().size(), 1u) << input;
        EXPECT_EQ(run.Transcript()[0].prompt, expected::kTooFewPairs) << input;
    }
    const std::vector<double> x = {0, 1, 2}, y = {1, 2, 6};
    ScriptedContext cancelled(TableInput(x, y), std::vector<ScriptedAnswer>{ScriptedAnswer::Cancel()});
    RunLeastSquares(cancelled);
    // The table is echoed before the degree is asked, so cancelling that prompt leaves the echo in
    // place.
    EXPECT_EQ(cancelled.ResultText(), Echo(x, y) + kCrLf);
    EXPECT_EQ(cancelled.Transcript().size(), 1u);
}

// Fewer distinct x values than coefficients leave the curve undetermined: refused after the degree,
// the echoed table staying. Repeated x values are otherwise fine.
TEST(LeastSquares, TooFewDistinctXValuesAreRefused) {
    // Degree m needs m + 1 different x values. "1 1 2 2" has two: too few for degree 2 but enough
    // for a line. Its four points pass the check on their number, so the refusal comes from the
    // repeated values. 0 and -0 are equal, which leaves two values with 5, again enough for a
    // line.
    const struct {
        const char* input;
        const char* degree;
        bool refused;
    } cases[] = {
        {"1 1 1\r\n2 3 4", "1", true},  {"1 1 2 2\r\n2 3 4 5", "2", true}, {"1 1 2 2\r\n2 3 4 6", "1", false},
        {"1 1 1\r\n2 3 7", "0", false}, {"0 -0 5\r\n1 2 3", "1", false},
    };
    for (const auto& c : cases) {
        ScriptedContext run(c.input, {c.degree, "no"});
        RunLeastSquares(run);
        EXPECT_EQ(run.Refused(), c.refused) << c.input << " degree " << c.degree;
        if (c.refused) {
            ASSERT_EQ(run.Transcript().size(), 2u) << c.input;
            EXPECT_EQ(run.Transcript()[1].kind, BoxKind::Message);
            EXPECT_EQ(run.Transcript()[1].prompt, expected::kTooFewDistinctPoints);
            EXPECT_EQ(run.Transcript()[1].title, expected::kApplicationTitle);
            EXPECT_EQ(CurveLine(run.ResultText()), "<none>");
            // Two line ends after the echo's closing sentence, and nothing more: no heading of the
            // normal equations is written before the refusal.
            EXPECT_TRUE(run.ResultText().ends_with(std::string(expected::kTableEchoEnd) + kCrLf + kCrLf));
        } else {
            EXPECT_EQ(run.Transcript().back().prompt, expected::kPlotQuestion) << c.input;
            // find_first_of looks for either letter, not for the word "IN". A formula of finite
            // numbers, signs and powers of x holds neither.
            EXPECT_EQ(CurveLine(run.ResultText()).find_first_of("IN"), std::string::npos)
                << CurveLine(run.ResultText());
        }
    }
    // With a single distinct x, degree 0 still gives the mean: (2 + 3 + 7) / 3 = 4.
    ScriptedContext mean("1 1 1\r\n2 3 7", {"0", "no"});
    RunLeastSquares(mean);
    EXPECT_EQ(CurveLine(mean.ResultText()), " 4");
}

// Fits of a degree far beyond what the powers of x can resolve (here solved through the normal
// equations in the scaled variable, the points being many) still end with finite numbers and the plot
// question.
TEST(LeastSquares, VeryHighDegreesEndWithAFiniteCurve) {
    // 2000 x values from 0 to 0.9995, which is ample for degree 249.
    std::vector<double> x, y;
    for (int i = 0; i < 2000; ++i) {
        x.push_back(i / 2000.0);
        y.push_back(std::sin(7 * x.back()));
    }
    ScriptedContext run(TableInput(x, y), {"249", "no"});
    RunLeastSquares(run);
    const std::string line = CurveLine(run.ResultText());
    EXPECT_NE(line.find("*x^249"), std::string::npos);
    // The failure message shows the first 200 characters, since a curve of 250 terms is very long.
    EXPECT_EQ(line.find_first_of("IN"), std::string::npos) << line.substr(0, 200);
    EXPECT_EQ(run.Transcript().back().prompt, expected::kPlotQuestion);
}

// The coefficients of the curve line, read back in order.
std::vector<double> CurveCoefficients(const std::string& line) {
    std::vector<double> coefficients;
    const char* at = line.c_str();
    // strtod takes the sign along, so the plus or minus between terms belongs to the next number.
    // For " 2-1*x^1" it reads 2 and stops at the minus, then reads -1 and stops at "*x^1", which
    // is skipped: the result is {2, -1}.
    while (*at != '\0') {
        char* end = nullptr;
        coefficients.push_back(std::strtod(at, &end));
        if (end == at) return {};
        at = end;
        // The exponent is skipped unchecked: a coefficient's place in the list stands for its
        // power, which relies on the method writing zero terms too.
        if (std::string_view(at).starts_with("*x^")) {
            at += 3;
            while (*at >= '0' && *at <= '9')
                ++at;
        }
    }
    return coefficients;
}

// Against the exact least-squares solution of the typed doubles (rational arithmetic): every printed
// coefficient to 12 significant digits, also where the normal equations in powers of x have a
// condition number near 1e26 (yearly x values).
TEST(LeastSquares, CoefficientsAgreeWithTheExactFit) {
    for (const auto& c : reference::kLeastSquaresCases) {
        ScriptedContext run(c.table, {std::to_string(c.degree), "no"});
        RunLeastSquares(run);
        const std::string line = CurveLine(run.ResultText());
        const std::vector<double> printed = CurveCoefficients(line);
        ASSERT_EQ(printed.size(), c.coefficients.size()) << c.name << ": " << line;
        // The tolerance is relative to the expected coefficient, so large and tiny ones are held
        // to the same number of digits; an expected zero would allow no deviation.
        for (std::size_t k = 0; k < printed.size(); ++k)
            EXPECT_NEAR(printed[k], c.coefficients[k], 1e-12 * std::fabs(c.coefficients[k]))
                << c.name << ", coefficient of x^" << k << ": " << line;
    }
    // The cubic of the yearly table, as the user reads it.
    ScriptedContext run(reference::kLeastSquaresCases[2].table, {"3", "no"});
    // The table is picked by position, so the yearly data must remain the third entry of the
    // reference cases.
    RunLeastSquares(run);
    // Just the first two coefficients are compared as text, each with 15 significant digits.
    EXPECT_TRUE(CurveLine(run.ResultText()).starts_with(" 62643894.2144522-93724.4327894328*x^1+"))
        << CurveLine(run.ResultText());
}

// Data of an exact polynomial keep the short texts of their coefficients, zeros included.
TEST(LeastSquares, ExactPolynomialDataKeepShortTexts) {
    // Rounding noise must not show: a vanishing coefficient is written as a plain 0 and its term
    // is kept. In the table starting at x = 2000 the constant lies far outside the data: 1 - 2 *
    // 2000 = -3999.
    const struct {
        const char* input;
        const char* degree;
        const char* curve;
    } cases[] = {
        {"0 1 2 3 4 5\r\n0 1 4 9 16 25", "2", " 0+0*x^1+1*x^2"},
        {"0 1 2 3 4 5\r\n0 1 4 9 16 25", "3", " 0+0*x^1+1*x^2+0*x^3"},
        {"-2 -1 0 0.5 1 2 3\r\n7 3.5 1 0.125 -0.5 -1 -0.5", "3", " 1-2*x^1+0.5*x^2+0*x^3"},
        {"2000 2001 2002 2003 2004\r\n1 3 5 7 9", "1", " -3999+2*x^1"},
        {"1 2 3 4\r\n5 5 5 5", "2", " 5+0*x^1+0*x^2"},
        {"-1 0 1 2 3\r\n0 0 0 6 24", "3", " 0-1*x^1+0*x^2+1*x^3"},
    };
    for (const auto& c : cases) {
        ScriptedContext run(c.input, {c.degree, "no"});
        RunLeastSquares(run);
        EXPECT_EQ(CurveLine(run.ResultText()), c.curve) << c.input << " degree " << c.degree;
    }
}

// The two lines of a reference table as numbers (plain decimals, as the reference writes them).
std::pair<std::vector<double>, std::vector<double>> Points(std::string_view table) {
    const auto lineEnd = table.find("\r\n");
    std::vector<double> rows[2];
    for (int r = 0; r < 2; ++r) {
        std::istringstream line(std::string(r == 0 ? table.substr(0, lineEnd) : table.substr(lineEnd + 2)));
        for (double v; line >> v;)
            rows[r].push_back(v);
    }
    return {rows[0], rows[1]};
}

// Whether the run showed the accuracy warning, and the box before the plot question.
bool Warned(const ScriptedContext& run) {
    const auto& boxes = run.Transcript();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (!boxes[i].prompt.starts_with(texts::kAccuracyWarningLead)) continue;
        EXPECT_EQ(boxes[i].kind, BoxKind::Message);
        EXPECT_EQ(boxes[i].title, expected::kApplicationTitle);
        EXPECT_TRUE(i + 1 < boxes.size() && boxes[i + 1].prompt == expected::kPlotQuestion);
        return true;
    }
    return false;
}

// The run keeps its result as data once the curve is written: the table, the curve exactly as
// printed over the points' range, and the fit with its unrounded coefficients.
TEST(LeastSquares, KeepsTheResultOnceTheCurveIsWritten) {
    ScriptedContext run("3 0 1 2\r\n7 1 3 5", {"1", "no"});
    RunLeastSquares(run);
    ASSERT_TRUE(run.Result().has_value());
    const RunResult& result = *run.Result();
    EXPECT_EQ(result.method, "least-squares");
    EXPECT_EQ(result.x, (std::vector<double>{3, 0, 1, 2}));
    EXPECT_EQ(result.y, (std::vector<double>{7, 1, 3, 5}));
    EXPECT_EQ(result.shape, ResultShape::Single);
    ASSERT_EQ(result.pieces.size(), 1u);
    EXPECT_EQ(result.pieces[0].formula, " 1+2*x^1");
    EXPECT_EQ(result.pieces[0].from, 0.0);
    EXPECT_EQ(result.pieces[0].to, 3.0);
    EXPECT_EQ(result.pieces[0].degree, 1);
    ASSERT_TRUE(result.fit.has_value());
    EXPECT_EQ(result.fit->x, result.x);
    EXPECT_EQ(result.fit->y, result.y);
    EXPECT_EQ(result.fit->degree, 1);
    EXPECT_EQ(result.fit->coefficients, (std::vector<double>{1, 2}));

    // The unrounded coefficients, not the printed ones.
    ScriptedContext third("0 1 2 3\r\n0 0 1 0", {"0", "no"});
    RunLeastSquares(third);
    ASSERT_TRUE(third.Result().has_value());
    EXPECT_EQ(third.Result()->pieces[0].formula, " 0.25");
    EXPECT_EQ(third.Result()->fit->coefficients, std::vector<double>{0.25});

    // No curve, no result: refused tables, Cancel, a degree refused.
    for (const auto& [input, answers] : {std::pair{"0 1\r\n1 2", std::vector<std::string>{}},
                                         std::pair{"0 1 2\r\n1 2 6", std::vector<std::string>{"2", "no"}},
                                         std::pair{"1 1 1\r\n2 3 4", std::vector<std::string>{"1"}},
                                         std::pair{"0 1 2\r\n1 2 6", std::vector<std::string>{"-1"}}}) {
        std::vector<ScriptedAnswer> scripted;
        for (const std::string& a : answers)
            scripted.push_back(ScriptedAnswer::Typed(a));
        ScriptedContext refused(input, scripted);
        RunLeastSquares(refused);
        EXPECT_FALSE(refused.Result().has_value()) << input;
    }
}

// A curve whose printed coefficients cancel in double precision gets the warning before the plot
// question: degree 40 on x from 2000 to 6681, and among the reference tables those whose printed
// curves, evaluated in double precision, miss the exact fit by more than a thousandth of its residual
// (yearly x at degree 5 misses it by 2.8 even taken as exact decimals; x = 2000 + i/7 at degree 5 by
// 0.0035 on values of sin). Curves that reproduce the fit do not, the yearly cubic included.
TEST(LeastSquares, WarnsWhenThePrintedCurveLosesTheFit) {
    std::string xs, ys;
    for (int i = 0; i < 32767; ++i) {
        xs += FormatNumber(2000 + i / 7.0) + " ";
        ys += FormatNumber(std::sin(i / 7.0)) + " ";
    }
    ScriptedContext lost(xs + "\r\n" + ys, {"40", "no"});
    RunLeastSquares(lost);
    EXPECT_TRUE(Warned(lost));
    EXPECT_TRUE(lost.Result().has_value());
    EXPECT_EQ(lost.Transcript().size(), 3u);

    const std::set<std::string_view> lostCurves = {"yearly x, degree 5", "x clustered at 3, degree 10",
                                                   "x clustered at 1000, degree 10",
                                                   "x = 2000 + i/7, degree 5"};
    std::vector<std::tuple<std::string, std::string, int>> cases = {
        {"worked example", "0 1 2 3\r\n1 3 5 7", 1}, {"the mean", "0 1 2\r\n1 2 6", 0}};
    for (const auto& c : reference::kLeastSquaresCases)
        cases.emplace_back(c.name, c.table, c.degree);
    for (const auto& c : reference::kFitStatisticsCases)
        cases.emplace_back(c.name, c.table, c.degree);
    for (const auto& [name, table, degree] : cases) {
        ScriptedContext run(table, {std::to_string(degree), "no"});
        RunLeastSquares(run);
        EXPECT_EQ(Warned(run), lostCurves.contains(name)) << name;
    }
}

constexpr FitArithmetic kArithmetics[] = {FitArithmetic::Plain, FitArithmetic::Fma, FitArithmetic::Lanes};

// The power sums of the normal equations bit for bit as the loop of std::pow calls gives them (as the
// text writes them), with every
// arithmetic, on abscissae that take every route: exact powers, powers near a rounding midpoint, negative and
// zero x, powers that overflow or underflow on the way, subnormal, infinite and undefined x.
TEST(PowerSums, AreThoseOfPowCallsBitForBit) {
    std::vector<std::vector<double>> tables;
    std::vector<double> weekly, wide, years, small;
    for (int i = 0; i < 1003; ++i) {
        weekly.push_back(2000 + i / 7.0);
        wide.push_back(std::ldexp(std::sin(i * 1.3), (i % 61) - 30));
        years.push_back(2000 + i % 11);
        small.push_back((i % 2 == 0 ? -1 : 1) * std::ldexp(1.0 + i / 1024.0, -(i % 400)));
    }
    tables = {weekly,
              wide,
              years,
              small,
              {0.0, -0.0, 1.0, -1.0, 2.0, 0.5, -3.0, 1e300, -1e-300, 4e-320, 1e-310},
              {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
               std::numeric_limits<double>::quiet_NaN(), 7.0, 1.1}};
    // Undefined values compare as such (their sign bit is not part of the arithmetic's result).
    auto bits = [](double v) {
        return std::isnan(v) ? 0x7ff8000000000000u : std::bit_cast<std::uint64_t>(v);
    };
    for (const FitArithmetic level : kArithmetics)
        for (const auto& x : tables) {
            LimitFitArithmetic(level);
            std::vector<double> y(x.size());
            for (std::size_t i = 0; i < x.size(); ++i)
                y[i] = std::cos(3.0 * static_cast<double>(i)) * 10;
            for (int m : {0, 1, 3, 40, 130, 1000}) {
                const NormalEquationSums sums = PowerSums(x, y, m);
                ASSERT_EQ(sums.S.size(), static_cast<std::size_t>(2 * m + 1));
                ASSERT_EQ(sums.b.size(), static_cast<std::size_t>(m + 1));
                EXPECT_EQ(sums.S[0], static_cast<double>(x.size()));
                for (int k = 1; k <= 2 * m; ++k) {
                    double expected = 0;
                    for (double v : x)
                        expected = expected + std::pow(v, k);
                    ASSERT_EQ(bits(sums.S[k]), bits(expected))
                        << "S(" << k << ") of table " << x[1] << ", degree " << m;
                }
                for (int r = 0; r <= m; ++r) {
                    double expected = 0;
                    for (std::size_t i = 0; i < x.size(); ++i)
                        expected = expected + std::pow(x[i], r) * y[i];
                    ASSERT_EQ(bits(sums.b[r]), bits(expected))
                        << "b(" << r << ") of table " << x[1] << ", degree " << m;
                }
            }
        }
    LimitFitArithmetic(FitArithmetic::Lanes);
}

// Every arithmetic the CPU may offer writes the same result texts (the passes round alike).
TEST(LeastSquares, EveryArithmeticWritesTheSameText) {
    std::vector<std::pair<std::string, int>> cases;
    for (const auto& c : reference::kFitStatisticsCases)
        cases.emplace_back(c.table, c.degree);
    // Yearly x at 2003 points; at 25 000 points the passes over the points are shared among threads
    // (degree 40 solved first by QR, degree 100 by the normal equations).
    for (const auto& [points, degrees] :
         {std::pair{2003, std::vector{3, 30, 150}}, std::pair{25000, std::vector{40, 100}}}) {
        std::string xs, ys;
        for (int i = 0; i < points; ++i) {
            xs += FormatNumber(2000 + i / 7.0) + " ";
            ys += FormatNumber(std::sin(i / 7.0) + i % 3) + " ";
        }
        for (const int degree : degrees) {
            cases.emplace_back(xs + "\r\n" + ys, degree);
        }
    }
    for (const auto& [table, degree] : cases) {
        std::string texts[3];
        for (std::size_t level = 0; level < 3; ++level) {
            LimitFitArithmetic(kArithmetics[level]);
            ScriptedContext run(table, {std::to_string(degree), "no"});
            RunLeastSquares(run);
            texts[level] = run.ResultText();
        }
        LimitFitArithmetic(FitArithmetic::Lanes);
        EXPECT_EQ(texts[1], texts[0]) << "degree " << degree;
        EXPECT_EQ(texts[2], texts[0]) << "degree " << degree;
    }
}

// 12 significant digits of an exact value.
::testing::AssertionResult AgreesTo12Digits(double computed, double exact) {
    if (std::fabs(computed - exact) <= 1e-12 * std::fabs(exact)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << computed << " against the exact " << exact << " (relative error "
                                         << std::fabs(computed - exact) / std::fabs(exact) << ")";
}

// Against the exact statistics of the typed doubles (rational arithmetic, square roots to 40 digits):
// yearly x up to degree 5, x clustered at 3 and at 1000 at degree 10, data within rounding of a cubic.
TEST(FitStatistics, AgreeWithTheExactStatistics) {
    for (const auto& c : reference::kFitStatisticsCases) {
        const auto [x, y] = Points(c.table);
        const FitStatistics s = ComputeFitStatistics(x, y, c.degree);
        EXPECT_EQ(s.n, static_cast<std::size_t>(c.n)) << c.name;
        EXPECT_EQ(s.degree, c.degree) << c.name;
        EXPECT_EQ(s.df, static_cast<std::size_t>(c.df)) << c.name;
        EXPECT_TRUE(AgreesTo12Digits(s.sse, c.sse)) << c.name << ": SSE";
        EXPECT_TRUE(AgreesTo12Digits(s.rsd, c.rsd)) << c.name << ": rsd";
        EXPECT_TRUE(AgreesTo12Digits(s.r2, c.r2)) << c.name << ": R²";
        EXPECT_TRUE(AgreesTo12Digits(s.r2Adjusted, c.r2Adjusted)) << c.name << ": adjusted R²";
        EXPECT_TRUE(AgreesTo12Digits(s.f, c.f)) << c.name << ": F";
        ASSERT_EQ(s.sd.size(), c.sd.size()) << c.name;
        ASSERT_EQ(s.coefficients.size(), c.sd.size()) << c.name;
        for (std::size_t k = 0; k < c.sd.size(); ++k)
            EXPECT_TRUE(AgreesTo12Digits(s.sd[k], c.sd[k])) << c.name << ": sd of a(" << k << ")";
    }
}

// Data lying exactly on a polynomial of the fitted degree: the exact SSE, rsd and deviations are 0,
// R² and its adjustment 1 and F infinite; printed as such or within 1e-13 of the data's scale.
TEST(FitStatistics, ExactPolynomialDataHaveNoResidual) {
    const struct {
        const char* table;
        int degree;
    } cases[] = {
        {"0 1 2 3\r\n1 3 5 7", 1},
        {"2000 2001 2002 2003 2004 2005\r\n4000000 4004001 4008004 4012009 4016016 4020025", 2},
        {"-2 -1 0 0.5 1 2 3\r\n7 3.5 1 0.125 -0.5 -1 -0.5", 3},
    };
    for (const auto& c : cases) {
        const auto [x, y] = Points(c.table);
        double scale = 0;
        for (double v : y)
            scale = std::max(scale, std::fabs(v));
        const FitStatistics s = ComputeFitStatistics(x, y, c.degree);
        EXPECT_LE(s.sse, 1e-26 * scale * scale) << c.table;
        EXPECT_LE(s.rsd, 1e-13 * scale) << c.table;
        EXPECT_NEAR(s.r2, 1.0, 1e-13) << c.table;
        EXPECT_NEAR(s.r2Adjusted, 1.0, 1e-13) << c.table;
        EXPECT_GT(s.f, 1e20) << c.table;
        for (double sd : s.sd)
            EXPECT_LE(sd, 1e-13 * scale) << c.table;
    }
}

// Without degrees of freedom, for degree 0, for y without spread and for points that cannot be fitted
// the statistics without meaning are undefined; nothing fails.
TEST(FitStatistics, StatisticsWithoutMeaningAreUndefined) {
    const std::vector<double> x = {0, 1, 2, 4}, y = {1, 2, 6, 3};
    const FitStatistics interpolation = ComputeFitStatistics(x, y, 3);
    EXPECT_EQ(interpolation.df, 0u);
    EXPECT_LE(interpolation.sse, 1e-26);
    EXPECT_NEAR(interpolation.r2, 1.0, 1e-13);
    for (double v : {interpolation.rsd, interpolation.r2Adjusted, interpolation.f})
        EXPECT_TRUE(std::isnan(v));
    for (double sd : interpolation.sd)
        EXPECT_TRUE(std::isnan(sd));

    // Degree 0: the mean, R² 0, no F; the deviation of the mean is rsd / sqrt(n).
    const FitStatistics mean = ComputeFitStatistics(x, y, 0);
    EXPECT_DOUBLE_EQ(mean.coefficients.at(0), 3.0);
    EXPECT_DOUBLE_EQ(mean.sse, 14.0);
    EXPECT_EQ(mean.r2, 0.0);
    EXPECT_EQ(mean.r2Adjusted, 0.0);
    EXPECT_TRUE(std::isnan(mean.f));
    EXPECT_DOUBLE_EQ(mean.sd.at(0), std::sqrt(14.0 / 3) / 2);

    const FitStatistics flat = ComputeFitStatistics(x, {5, 5, 5, 5}, 1);
    EXPECT_EQ(flat.sse, 0.0);
    EXPECT_EQ(flat.rsd, 0.0);
    EXPECT_TRUE(std::isnan(flat.r2) && std::isnan(flat.r2Adjusted) && std::isnan(flat.f));

    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& [px, py, m] :
         {std::tuple{x, std::vector<double>{1, inf, 6, 3}, 1}, std::tuple{x, y, 4},
          std::tuple{std::vector<double>{}, std::vector<double>{}, 1}, std::tuple{x, y, -1}}) {
        const FitStatistics s = ComputeFitStatistics(px, py, m);
        EXPECT_EQ(s.n, px.size());
        EXPECT_TRUE(std::isnan(s.sse) && std::isnan(s.r2) && std::isnan(s.f)) << m;
        for (double sd : s.sd)
            EXPECT_TRUE(std::isnan(sd)) << m;
    }
}

}  // namespace
}  // namespace korvane
