// The dialogue of each method, its refusals, and what duplicate nodes do in each method.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "formula/number_text.h"
#include "methods/expected_texts.h"
#include "support/run_helpers.h"
#include "table/function_table.h"

namespace korvane {
namespace {

using std::string;
using test::A;
using test::Cancel;
using test::RunFunction;
using test::RunMethod;

// A complete record of the plot question answered with no. The empty field is the default answer,
// which a question does not have.
const BoxRecord kPlotNo{
    BoxKind::Question, string(expected::kPlotQuestion), string(expected::kPlotTitle), "", "no", false, false};

// Each case carries what differs between the dialogues: the first prompt line, the title and the
// default x. The forward and backward formulas have their own texts, and forward proposes 0 where
// the others propose 1. The Hermite input needs a third row with the derivatives.
TEST(Dialogue, EachMethodAsksForAnXThenWhetherToPlot) {
    const struct {
        const char* name;
        RunFunction run;
        const char* input;
        std::string_view firstLine;
        std::string_view title;
        const char* defaultAnswer;
    } cases[] = {
        {"linear", RunLinear, "1 2\r\n3 5", expected::kPromptFirstLine, expected::kApplicationTitle, "1"},
        {"parabola", RunParabola, "1 2 3\r\n1 4 9", expected::kPromptFirstLine, expected::kApplicationTitle,
         "1"},
        {"lagrange", RunLagrange, "1 2 3\r\n1 4 9", expected::kPromptFirstLine, expected::kApplicationTitle,
         "1"},
        {"newton", RunNewton, "1 2 3\r\n1 4 9", expected::kPromptFirstLine, expected::kApplicationTitle, "1"},
        {"forward", RunNewtonForward, "1 2 3\r\n1 4 9", expected::kForwardPromptFirstLine,
         expected::kForwardTitle, "0"},
        {"backward", RunNewtonBackward, "1 2 3\r\n1 4 9", expected::kBackwardPromptFirstLine,
         expected::kBackwardTitle, "1"},
        {"piecewise linear", RunPiecewiseLinear, "1 2\r\n3 5", expected::kPromptFirstLine,
         expected::kApplicationTitle, "1"},
        {"piecewise parabola", RunPiecewiseParabola, "1 2 3\r\n1 4 9", expected::kPromptFirstLine,
         expected::kApplicationTitle, "1"},
        {"hermite", RunHermite, "1 2 3\r\n1 4 9\r\n2 4 6", expected::kPromptFirstLine,
         expected::kApplicationTitle, "1"},
    };
    for (const auto& c : cases) {
        const auto run = RunMethod(c.run, c.input, {A("2"), A("no")});
        const BoxRecord ask{
            BoxKind::Input, test::StandardPrompt(c.firstLine), string(c.title), c.defaultAnswer, "2", false,
            false};
        // Comparing the whole transcript fixes the order of the two boxes and also rules out any
        // extra one. Zero answers left then shows that both scripted answers were really asked
        // for.
        EXPECT_EQ(run.Transcript(), (std::vector<BoxRecord>{ask, kPlotNo})) << c.name;
        EXPECT_EQ(run.AnswersLeft(), 0u) << c.name;
        EXPECT_FALSE(run.Refused()) << c.name;

        // Cancel skips the value lines; the plot question still comes.
        const auto cancelled = RunMethod(c.run, c.input, {Cancel(), A("no")});
        // The count is asserted first because the next line indexes the second box.
        ASSERT_EQ(cancelled.Transcript().size(), 2u) << c.name;
        EXPECT_EQ(cancelled.Transcript()[1], kPlotNo) << c.name;
        EXPECT_EQ(cancelled.ResultText().find(expected::kValueLead), string::npos) << c.name;
    }
}

TEST(Refusal, TablesWithUnequalRowsOrTooFewNodesAreRefused) {
    // 1001 nodes: beyond what the methods whose text grows with the square of the node count take.
    string row;
    // The loop includes both ends, 0 and 1000, which makes 1001 nodes. They are all different, so
    // the refusal comes from the count and not from equal nodes.
    for (int i = 0; i <= 1000; ++i)
        row += std::to_string(i) + " ";
    const string tooMany = row + "\r\n" + row;
    // Hermite reads three rows; without the third this table would be refused for its shape before
    // the node count could matter.
    const string tooManyHermite = tooMany + "\r\n" + row;
    // A row beyond the 16-bit indices.
    string longRow;
    // 32768 entries are one more than 32767, the largest signed 16-bit value. All of them are 1,
    // yet the limit message is expected and not the one for equal nodes, so the limit has to be
    // checked first.
    for (int i = 0; i < 32768; ++i)
        longRow += "1,";
    const string beyondIndices = longRow + "\r\n" + longRow;
    // The input is a string, not a pointer to a literal, because some rows are built at run time.
    // Shape faults have two messages: Hermite uses its own, which also covers a missing or short
    // derivative row.
    const struct {
        const char* name;
        RunFunction run;
        string input;
        std::string_view message;
    } cases[] = {
        {"parabola, two nodes", RunParabola, "1 2\r\n1 4", expected::kTableMismatch},
        {"parabola, unequal rows", RunParabola, "1 2 3\r\n1 4", expected::kTableMismatch},
        {"lagrange, two nodes", RunLagrange, "1 2\r\n1 4", expected::kTableMismatch},
        {"lagrange, one line", RunLagrange, "1 2 3", expected::kTableMismatch},
        {"newton, two nodes", RunNewton, "1 2\r\n1 4", expected::kTableMismatch},
        {"newton, unequal rows", RunNewton, "1 2 3 4\r\n1 4 9", expected::kTableMismatch},
        {"forward, two nodes", RunNewtonForward, "1 2\r\n1 4", expected::kTableMismatch},
        {"backward, unequal rows", RunNewtonBackward, "1 2 3\r\n1 4 9 16", expected::kTableMismatch},
        {"piecewise linear, one node", RunPiecewiseLinear, "1\r\n1", expected::kTableMismatch},
        {"piecewise linear, unequal rows", RunPiecewiseLinear, "1 2\r\n1", expected::kTableMismatch},
        {"piecewise parabola, two nodes", RunPiecewiseParabola, "1 2\r\n1 4", expected::kTableMismatch},
        {"hermite, two nodes", RunHermite, "1 2\r\n1 4\r\n0 0", expected::kHermiteTableMismatch},
        {"hermite, no derivative row", RunHermite, "1 2 3\r\n1 4 9", expected::kHermiteTableMismatch},
        {"hermite, short derivative row", RunHermite, "1 2 3\r\n1 4 9\r\n2 4",
         expected::kHermiteTableMismatch},
        {"piecewise linear, a row beyond the indices", RunPiecewiseLinear, beyondIndices,
         expected::kTableLimitMessage},
        {"lagrange, too many nodes", RunLagrange, tooMany, expected::kTooManyNodes},
        {"newton, too many nodes", RunNewton, tooMany, expected::kTooManyNodes},
        {"forward, too many nodes", RunNewtonForward, tooMany, expected::kTooManyNodes},
        {"backward, too many nodes", RunNewtonBackward, tooMany, expected::kTooManyNodes},
        {"hermite, too many nodes", RunHermite, tooManyHermite, expected::kTooManyNodes},
    };
    for (const auto& c : cases) {
        // The answers are there although a refusal must not use them. A method that wrongly went
        // on would compute at 2 and file a plot, and the checks on the transcript and on FiledPlot
        // below would catch it.
        ScriptedContext run(c.input, {A("2"), A("yes")});
        // Gives the refusal something to clear, so that an untouched result is told apart from an
        // emptied one.
        run.SetResultText("earlier");
        c.run(run);
        EXPECT_EQ(run.ResultText(), "") << c.name;
        EXPECT_TRUE(run.Refused()) << c.name;
        EXPECT_EQ(run.Transcript(),
                  (std::vector<BoxRecord>{{BoxKind::Message, string(c.message),
                                           string(expected::kApplicationTitle), "", "ok", false, false}}))
            << c.name;
        EXPECT_FALSE(run.FiledPlot()) << c.name;
    }
}

// A table the method refuses: the message with OK and the application title, Text2 emptied, no plot.
void ExpectRefused(const ScriptedContext& run, std::string_view message, const string& name) {
    EXPECT_EQ(run.ResultText(), "") << name;
    EXPECT_TRUE(run.Refused()) << name;
    // The list holds exactly one record, so this also proves that neither the x nor the plot
    // question was asked.
    EXPECT_EQ(run.Transcript(),
              (std::vector<BoxRecord>{{BoxKind::Message, string(message), string(expected::kApplicationTitle),
                                       "", "ok", false, false}}))
        << name;
    EXPECT_FALSE(run.FiledPlot()) << name;
}

// Every interpolation method refuses a table with two equal nodes; that check comes before the
// others (equal steps, node order, coefficient range).
TEST(DuplicateNodes, RefusedByEveryInterpolationMethod) {
    // Equal nodes are placed next to each other and apart, because a comparison of neighbours
    // alone would miss 1 2 1. Some tables have a second fault: 0 1 5 5 has steps 1, 4 and 0, and 0
    // 1 0 also turns back, but the message for duplicates must win.
    const struct {
        const char* name;
        RunFunction run;
        const char* input;
    } cases[] = {
        {"linear", RunLinear, "2 2\r\n3 5"},
        {"parabola", RunParabola, "1 1 2\r\n1 4 9"},
        {"parabola, first and third", RunParabola, "1 2 1 5\r\n1 4 9 7"},
        {"lagrange", RunLagrange, "1 2 1\r\n1 4 9"},
        {"lagrange, zero and negative zero", RunLagrange, "0 1 -0\r\n1 4 9"},
        {"newton", RunNewton, "1 1 2\r\n1 2 3"},
        {"newton, apart", RunNewton, "1 2 3 1\r\n1 2 3 4"},
        {"forward, zero step", RunNewtonForward, "1 1 2\r\n5 6 7"},
        {"backward, unequal steps too", RunNewtonBackward, "0 1 5 5\r\n5 6 7 8"},
        {"hermite", RunHermite, "0 0 1\r\n1 2 3\r\n0 0 0"},
        {"piecewise linear", RunPiecewiseLinear, "0 1 1 2\r\n1 2 3 4"},
        {"piecewise linear, apart", RunPiecewiseLinear, "0 1 0\r\n1 2 3"},
        {"piecewise parabola, outer nodes of a piece", RunPiecewiseParabola, "0 1 0 2\r\n1 2 3 4"},
    };
    // No answers are supplied, since a refusal asks for nothing.
    for (const auto& c : cases)
        ExpectRefused(RunMethod(c.run, c.input, {}), expected::kDuplicateNodes, c.name);

    // The parabola uses the first three nodes only; a repeat among the others is no fault.
    const auto parabola = RunMethod(RunParabola, "1 2 3 1\r\n1 4 9 7", {A("4"), A("no")});
    // The fourth node repeats the first but lies outside the three that are used. Through (1,1),
    // (2,4) and (3,9) the parabola is x^2, so x = 4 gives 16.
    EXPECT_FALSE(parabola.Refused());
    EXPECT_TRUE(parabola.ResultText().ends_with(" L(4)=16")) << parabola.ResultText();
}

// Newton's forward and backward formulas hold for equal steps only; unequal ones are refused with a
// pointer to the divided-difference method. Decimal steps pass within a relative 1e-9 of h.
TEST(EquidistantNodes, UnequalStepsAreRefused) {
    // The steps 1, 2, 1 fail at once. In the second table the last step is 0.10000001, off by a
    // relative 1e-7 and so beyond the tolerance. In 0 1 2 3 3.5 only the last step differs, so
    // every step must be looked at. Falling nodes such as 3 2 1 have the equal step -1 and are
    // accepted, and so are negative ones.
    const struct {
        const char* input;
        bool refused;
    } cases[] = {
        {"0 1 3 4\r\n1 2 4 8", true},       {"0 0.1 0.2 0.30000001\r\n1 2 4 8", true},
        {"0 1 2 3 3.5\r\n1 2 4 8 9", true}, {"0.1 0.2 0.3 0.4 0.5 0.6 0.7\r\n1 2 4 8 16 32 64", false},
        {"3 2 1\r\n9 4 1", false},          {"-1.5 -1.2 -0.9 -0.6\r\n1 0 1 0", false},
    };
    for (const auto method : {RunNewtonForward, RunNewtonBackward}) {
        for (const auto& c : cases) {
            // Only an accepted table gets answers, one for x and one for the plot question, which
            // are the two boxes counted below.
            const auto run =
                RunMethod(method, c.input, c.refused ? test::Answers{} : test::Answers{A("2"), A("no")});
            if (c.refused) {
                ExpectRefused(run, expected::kNotEquidistant, c.input);
            } else {
                EXPECT_FALSE(run.Refused()) << c.input;
                EXPECT_EQ(run.Transcript().size(), 2u) << c.input;
            }
        }
    }
    // Decimal steps: the forward formula through 2^(10x) at x = 0.1 .. 0.7 meets the table.
    const auto decimal = RunMethod(RunNewtonForward, cases[3].input, {A("0.45"), A("yes")});
    // The formula comes from the filed plot, which is why the answer is yes; the typed 0.45 plays
    // no part in this check. 0.5 is the fifth node and its table value is 16. A tolerance is
    // needed because 0.1 has no exact double value.
    EXPECT_NEAR(test::ValueOf(decimal.FiledPlot()->Formula, 0.5).value, 16, 1e-9);
}

// Formulas whose coefficients are quotients of products: a coefficient that overflows or underflows
// would vanish or poison the formula, so the table is refused and the message says what to use.
TEST(CoefficientRange, TablesWhoseCoefficientsLeaveTheDoubleRangeAreRefused) {
    // Joins value(i) for i from from to to, both included, with a blank after each. The value
    // functions return int, so std::to_string writes plain digits; for a double it would write six
    // decimals.
    auto row = [](int from, int to, auto value) {
        string text;
        for (int i = from; i <= to; ++i)
            text += std::to_string(value(i)) + " ";
        return text;
    };
    // Squares taken modulo 97 keep the table values small however long the row is, so the
    // coefficients leave the range because of the node products and not because of the values. For
    // example, 10 gives 100 % 97 = 3.
    auto squaresMod97 = [](int i) { return i * i % 97; };
    auto identity = [](int i) { return i; };
    auto zeros = [](int) { return 0; };
    string tinySteps = "0 ";
    // The nodes are 0 and 1E-20 to 19E-20, written with an exponent as text because six decimals
    // would turn them into zeros. With 20 nodes the highest power is h^19 = 1e-380, far below the
    // smallest double.
    for (int i = 1; i < 20; ++i)
        tinySteps += std::to_string(i) + "E-20 ";
    tinySteps += "\r\n" + row(0, 19, squaresMod97);
    const string lagrange175 = row(1, 175, identity) + "\r\n" + row(1, 175, squaresMod97);
    // Long tables fail through their products: with nodes 1 to 175 the product for the first node
    // is 174!, beyond the double range. Short ones fail through their spacing or values. A gap of
    // 1E-320 gives a quotient near 1e320. Newton's nodes 0, 1E+200, 2E+200 have first differences
    // of 1e-200 and -1e-200, so the second is -2e-200/2e200 = -1e-400, which becomes 0. In the
    // next table -1E+308 - 1E+308 overflows in the first subtraction.
    const struct {
        const char* name;
        RunFunction run;
        string input;
        std::string_view message;
    } cases[] = {
        {"lagrange, 175 nodes", RunLagrange, lagrange175, expected::kCoefficientsOutOfRange},
        {"lagrange, a subnormal spacing", RunLagrange, "0 1E-320 1\r\n1 2 3",
         expected::kCoefficientsOutOfRange},
        {"newton, a difference underflows", RunNewton, "0 1E+200 2E+200\r\n1 2 1",
         expected::kCoefficientsOutOfRange},
        {"newton, differences overflow", RunNewton, "0 1 2\r\n1E+308 -1E+308 1E+308",
         expected::kCoefficientsOutOfRange},
        {"forward, 172 nodes (171! overflows)", RunNewtonForward,
         row(0, 171, identity) + "\r\n" + row(0, 171, squaresMod97), expected::kCoefficientsOutOfRange},
        {"backward, h^19 underflows", RunNewtonBackward, tinySteps, expected::kCoefficientsOutOfRange},
        {"hermite, 175 nodes", RunHermite, lagrange175 + "\r\n" + row(1, 175, zeros),
         expected::kCoefficientsOutOfRange},
        {"hermite, a subnormal spacing", RunHermite, "0 1E-320 1\r\n1 2 3\r\n0 0 0",
         expected::kCoefficientsOutOfRange},
        {"parabola, the product overflows", RunParabola, "0 1E-300 1\r\n1E+308 1 1",
         expected::kPieceCoefficientsOutOfRange},
        {"parabola, the quotient underflows", RunParabola, "-1E+200 0 1E+200\r\n1 1 1",
         expected::kPieceCoefficientsOutOfRange},
        {"piecewise linear, one piece overflows", RunPiecewiseLinear, "0 1E-310 1\r\n1E+308 1 1",
         expected::kPieceCoefficientsOutOfRange},
        {"piecewise parabola", RunPiecewiseParabola, "-1E+200 0 1E+200 2E+200\r\n1 1 1 1",
         expected::kPieceCoefficientsOutOfRange},
    };
    // The parabola and piecewise cases expect another message than the rest. One bad piece is
    // enough: the linear table 0 1E-310 1 overflows in its first interval only, and the whole
    // table is still refused.
    for (const auto& c : cases) {
        ScriptedContext run(c.input, {A("4"), A("yes")});
        run.SetResultText("earlier");
        c.run(run);
        ExpectRefused(run, c.message, c.name);
    }

    // 170 nodes are still within range: the value at a node is the table's.
    const auto within =
        RunMethod(RunLagrange, row(1, 170, identity) + "\r\n" + row(1, 170, squaresMod97), {A("4"), A("no")});
    // The largest product is now 169!, about 4e304 and still finite. The value at node 4 is 16 %
    // 97 = 16. On failure only the first 200 characters are printed, because the text for 170
    // nodes is very long.
    EXPECT_TRUE(within.ResultText().ends_with(" N(4)=16\r\n")) << within.ResultText().substr(0, 200);
    // A zero value with a zero coefficient is exact, not lost.
    const auto zero = RunMethod(RunLagrange, "0 1 2\r\n0 0 4", {A("3"), A("no")});
    // Only the third node contributes: 4*(3-0)*(3-1)/((2-0)*(2-1)) = 12. A zero coefficient must
    // therefore be told apart from one that underflowed, or this table would be refused.
    EXPECT_TRUE(zero.ResultText().ends_with(" N(3)=12\r\n")) << zero.ResultText();
}

// Piecewise methods on falling nodes pick the piece whose interval holds x, the mirror image of the
// rules for rising nodes (a halfway point goes to the earlier centre); turning nodes are refused.
TEST(NodeOrder, PiecewiseMethodsMirrorTheirRulesOnFallingNodes) {
    // Linear, x = 3 lies between the nodes 4 and 2.5: 2 + 0.5/1.5 = 2.333. Outside the table the
    // end piece is extended, so 7 gives -5. For the parabolas 1.5 is halfway between the centres 2
    // and 1 and goes to 2, the earlier one: (1.5-2)^2 = 0.25. At 1.4 the centre is 1, and 1 -
    // 0.4^2 = 0.84.
    const struct {
        RunFunction run;
        const char* input;
        const char* x;
        const char* value;
    } cases[] = {
        {RunPiecewiseLinear, "5 4 2.5 1 0\r\n1 3 2 -1 0.5", "3", "2.33333333333333"},
        {RunPiecewiseLinear, "2 1 0\r\n0 1 0", "7", "-5"},
        {RunPiecewiseLinear, "2 1 0\r\n0 1 0", "-5", "-5"},
        {RunPiecewiseLinear, "2 1 0\r\n0 1 0", "0.5", "0.5"},
        {RunPiecewiseParabola, "3 2 1 0\r\n1 0 1 0", "1.5", "0.25"},
        {RunPiecewiseParabola, "3 2 1 0\r\n1 0 1 0", "1.6", "0.16"},
        {RunPiecewiseParabola, "3 2 1 0\r\n1 0 1 0", "1.4", "0.84"},
        {RunPiecewiseParabola, "3 2 1 0\r\n1 0 1 0", "2.7", "0.49"},
        {RunPiecewiseParabola, "3 2 1 0\r\n1 0 1 0", "-1", "-3"},
    };
    for (const auto& c : cases) {
        const auto run = RunMethod(c.run, c.input, {A(c.x), A("no")});
        // The x is echoed as typed and the value has up to 15 significant digits, so the line can
        // be compared as text.
        const string expected = "\r\n    F(" + string(c.x) + ")=" + c.value + "\r\n";
        EXPECT_TRUE(run.ResultText().ends_with(expected)) << c.input << " at " << c.x << "\n"
                                                          << run.ResultText();
    }
    for (const auto method : {RunPiecewiseLinear, RunPiecewiseParabola}) {
        // Both tables have four different nodes, enough for either method, so only the change of
        // direction can refuse them: 0 2 1 turns after rising, 2 2.5 0 after falling.
        for (const char* input : {"0 2 1 3\r\n1 2 3 4", "3 2 2.5 0\r\n1 2 3 4"})
            ExpectRefused(RunMethod(method, input, {}), expected::kNodesNotMonotone, input);
    }
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// Whatever the table, a method either refuses it (empty result, one message) or writes a result
// and ends with the plot question.
TEST(BadInput, EveryMethodEndsWithAResultOrARefusal) {
    // The inputs range from no text at all through separators, words and stray brackets to values
    // at both ends of the double range and bytes that are not valid UTF-8. Most have three lines,
    // so that Hermite gets a derivative row as well. The blank after \xC3 also ends the escape,
    // which would otherwise take in the digit 3.
    const char* inputs[] = {
        "",
        "   \r\n \r\n",
        ",,, ,\r\n,,",
        "#\r\n#",
        "abc def ghi\r\njkl mno pqr\r\nstu vwx yz",
        "1/0 -1/0 0/0\r\n1 2 3\r\n4 5 6",
        "1E+308 -1E+308 1E+308\r\n1E+308 1E+308 -1E+308\r\n1 1 1",
        "0 1E-320 2E-320\r\n1 2 3\r\n1 1 1",
        "1 2 3 (\r\n1 2 3 )\r\n1 2 3 4",
        "\xFF\xFE 2 3\r\n1 \xC3 3\r\n1 2 3",
    };
    // These are the nine methods that ask for an x. With ten inputs and three answers this makes
    // 270 runs.
    const test::RunFunction methods[] = {RunLinear,          RunParabola,          RunLagrange,
                                         RunNewton,          RunNewtonForward,     RunNewtonBackward,
                                         RunPiecewiseLinear, RunPiecewiseParabola, RunHermite};
    for (const char* input : inputs) {
        for (const auto method : methods) {
            // An ordinary x, one whose square overflows, and a sign without digits.
            for (const char* answer : {"2", "1E+308", "-"}) {
                // A refused table asks nothing, so its answers stay unused.
                const auto run = RunMethod(method, input, {A(answer), A("yes")}, test::Unused::Allowed);
                // Asserted, not just expected, because back() on an empty transcript is undefined.
                ASSERT_FALSE(run.Transcript().empty()) << input;
                // Which way a given table goes is left open; the test only demands that the
                // outcome is consistent. A refusal leaves one message and no text.
                if (run.Refused()) {
                    EXPECT_EQ(run.ResultText(), "") << input;
                    EXPECT_EQ(run.Transcript().size(), 1u) << input;
                } else {
                    EXPECT_FALSE(run.ResultText().empty()) << input;
                    EXPECT_EQ(run.Transcript().back().kind, BoxKind::Question) << input;
                    // The last answer is yes, so a method that ran to its end must have opened the
                    // plot window exactly once.
                    EXPECT_EQ(run.PlotWindowShown(), 1) << input;
                }
            }
        }
    }
}

}  // namespace
}  // namespace korvane
