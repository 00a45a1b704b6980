// The dialogue of each method, its refusals, and what duplicate nodes do in each method.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "formula/number_text.h"
#include "run_helpers.h"
#include "table/function_table.h"

namespace korvane {
namespace {

using std::string;
using testing::A;
using testing::Cancel;
using testing::RunFunction;
using testing::RunMethod;

const BoxRecord kPlotNo{
    BoxKind::Question, string(texts::kPlotQuestion), string(texts::kPlotTitle), "", "no", false, false};

TEST(Dialogue, EachMethodAsksForAnXThenWhetherToPlot) {
    const struct {
        const char* name;
        RunFunction run;
        const char* input;
        std::string_view firstLine;
        std::string_view title;
        const char* defaultAnswer;
    } cases[] = {
        {"linear", RunLinear, "1 2\r\n3 5", texts::kPromptFirstLine, kApplicationTitle, "1"},
        {"parabola", RunParabola, "1 2 3\r\n1 4 9", texts::kPromptFirstLine, kApplicationTitle, "1"},
        {"lagrange", RunLagrange, "1 2 3\r\n1 4 9", texts::kPromptFirstLine, kApplicationTitle, "1"},
        {"newton", RunNewton, "1 2 3\r\n1 4 9", texts::kPromptFirstLine, kApplicationTitle, "1"},
        {"forward", RunNewtonForward, "1 2 3\r\n1 4 9", texts::kForwardPromptFirstLine, texts::kForwardTitle,
         "0"},
        {"backward", RunNewtonBackward, "1 2 3\r\n1 4 9", texts::kBackwardPromptFirstLine,
         texts::kBackwardTitle, "1"},
        {"piecewise linear", RunPiecewiseLinear, "1 2\r\n3 5", texts::kPromptFirstLine, kApplicationTitle,
         "1"},
        {"piecewise parabola", RunPiecewiseParabola, "1 2 3\r\n1 4 9", texts::kPromptFirstLine,
         kApplicationTitle, "1"},
        {"hermite", RunHermite, "1 2 3\r\n1 4 9\r\n2 4 6", texts::kPromptFirstLine, kApplicationTitle, "1"},
    };
    for (const auto& c : cases) {
        const auto run = RunMethod(c.run, c.input, {A("2"), A("no")});
        const BoxRecord ask{BoxKind::Input,
                            testing::StandardPrompt(c.firstLine),
                            string(c.title),
                            c.defaultAnswer,
                            "2",
                            false,
                            false};
        EXPECT_EQ(run.Transcript(), (std::vector<BoxRecord>{ask, kPlotNo})) << c.name;
        EXPECT_EQ(run.AnswersLeft(), 0u) << c.name;
        EXPECT_FALSE(run.Refused()) << c.name;

        // Cancel skips the value lines; the plot question still comes.
        const auto cancelled = RunMethod(c.run, c.input, {Cancel(), A("no")});
        ASSERT_EQ(cancelled.Transcript().size(), 2u) << c.name;
        EXPECT_EQ(cancelled.Transcript()[1], kPlotNo) << c.name;
        EXPECT_EQ(cancelled.ResultText().find(texts::kValueLead), string::npos) << c.name;
    }
}

TEST(Refusal, TablesWithUnequalRowsOrTooFewNodesAreRefused) {
    // 1001 nodes: beyond what the methods whose text grows with the square of the node count take.
    string row;
    for (int i = 0; i <= 1000; ++i)
        row += std::to_string(i) + " ";
    const string tooMany = row + "\r\n" + row;
    const string tooManyHermite = tooMany + "\r\n" + row;
    // A row beyond the 16-bit indices.
    string longRow;
    for (int i = 0; i < 32768; ++i)
        longRow += "1,";
    const string beyondIndices = longRow + "\r\n" + longRow;
    const struct {
        const char* name;
        RunFunction run;
        string input;
        std::string_view message;
    } cases[] = {
        {"parabola, two nodes", RunParabola, "1 2\r\n1 4", texts::kTableMismatch},
        {"parabola, unequal rows", RunParabola, "1 2 3\r\n1 4", texts::kTableMismatch},
        {"lagrange, two nodes", RunLagrange, "1 2\r\n1 4", texts::kTableMismatch},
        {"lagrange, one line", RunLagrange, "1 2 3", texts::kTableMismatch},
        {"newton, two nodes", RunNewton, "1 2\r\n1 4", texts::kTableMismatch},
        {"newton, unequal rows", RunNewton, "1 2 3 4\r\n1 4 9", texts::kTableMismatch},
        {"forward, two nodes", RunNewtonForward, "1 2\r\n1 4", texts::kTableMismatch},
        {"backward, unequal rows", RunNewtonBackward, "1 2 3\r\n1 4 9 16", texts::kTableMismatch},
        {"piecewise linear, one node", RunPiecewiseLinear, "1\r\n1", texts::kTableMismatch},
        {"piecewise linear, unequal rows", RunPiecewiseLinear, "1 2\r\n1", texts::kTableMismatch},
        {"piecewise parabola, two nodes", RunPiecewiseParabola, "1 2\r\n1 4", texts::kTableMismatch},
        {"hermite, two nodes", RunHermite, "1 2\r\n1 4\r\n0 0", texts::kHermiteTableMismatch},
        {"hermite, no derivative row", RunHermite, "1 2 3\r\n1 4 9", texts::kHermiteTableMismatch},
        {"hermite, short derivative row", RunHermite, "1 2 3\r\n1 4 9\r\n2 4", texts::kHermiteTableMismatch},
        {"piecewise linear, a row beyond the indices", RunPiecewiseLinear, beyondIndices, kTableLimitMessage},
        {"lagrange, too many nodes", RunLagrange, tooMany, texts::kTooManyNodes},
        {"newton, too many nodes", RunNewton, tooMany, texts::kTooManyNodes},
        {"forward, too many nodes", RunNewtonForward, tooMany, texts::kTooManyNodes},
        {"backward, too many nodes", RunNewtonBackward, tooMany, texts::kTooManyNodes},
        {"hermite, too many nodes", RunHermite, tooManyHermite, texts::kTooManyNodes},
    };
    for (const auto& c : cases) {
        ScriptedContext run(c.input, {A("2"), A("yes")});
        run.SetResultText("earlier");
        c.run(run);
        EXPECT_EQ(run.ResultText(), "") << c.name;
        EXPECT_TRUE(run.Refused()) << c.name;
        EXPECT_EQ(run.Transcript(),
                  (std::vector<BoxRecord>{{BoxKind::Message, string(c.message), string(kApplicationTitle), "",
                                           "ok", false, false}}))
            << c.name;
        EXPECT_FALSE(run.FiledPlot()) << c.name;
    }
}

// The methods where a duplicate node leaves no usable formula refuse the table.
TEST(DuplicateNodes, RefusedWhereTheyLeaveNoFormula) {
    const struct {
        const char* name;
        RunFunction run;
        const char* input;
    } cases[] = {
        {"linear", RunLinear, "2 2\r\n3 5"},
        {"lagrange", RunLagrange, "1 2 1\r\n1 4 9"},
        {"lagrange, zero and negative zero", RunLagrange, "0 1 -0\r\n1 4 9"},
        {"piecewise linear", RunPiecewiseLinear, "0 1 1 2\r\n1 2 3 4"},
        {"piecewise parabola, outer nodes of a piece", RunPiecewiseParabola, "0 1 0 2\r\n1 2 3 4"},
    };
    for (const auto& c : cases) {
        const auto run = RunMethod(c.run, c.input, {A("2"), A("yes")});
        EXPECT_EQ(run.ResultText(), "") << c.name;
        EXPECT_TRUE(run.Refused()) << c.name;
        ASSERT_EQ(run.Transcript().size(), 1u) << c.name;
        EXPECT_EQ(run.Transcript()[0].prompt, texts::kDuplicateNodes) << c.name;
    }

    // Repeated nodes that never meet in one piece are fine.
    const auto apart = RunMethod(RunPiecewiseLinear, "0 1 0\r\n1 2 3", {Cancel(), A("no")});
    EXPECT_FALSE(apart.Refused());
}

TEST(DuplicateNodes, ParabolaSkipsItsFormulaAndTheEmptyFormulaIsReportedFaulty) {
    const auto run = RunMethod(RunParabola, "1 1 2\r\n1 4 9", {A("4"), A("yes")});
    EXPECT_TRUE(run.ResultText().ends_with("\r\n L(x)=\r\n")) << run.ResultText();
    ASSERT_EQ(run.Transcript().size(), 3u);
    EXPECT_EQ(run.Transcript()[1].prompt, texts::kFaultyFormula);
    EXPECT_EQ(run.Transcript()[2].kind, BoxKind::Question);
    ASSERT_TRUE(run.FiledPlot());
    EXPECT_EQ(run.FiledPlot()->Formula, "");
}

TEST(DuplicateNodes, NewtonKeepsTheNonFiniteDifferencesAndWritesThem) {
    const auto run = RunMethod(RunNewton, "1 1 2\r\n1 2 3", {A("4"), A("no")});
    const string inf = FormatNumber(std::numeric_limits<double>::infinity());
    const string text = run.ResultText();
    EXPECT_NE(text.find(testing::Cell(FormatShortNumber(std::numeric_limits<double>::infinity())) + "\r\n"),
              string::npos)
        << text;
    EXPECT_NE(text.find(" N(x)=1+" + inf + "*(x-1)-" + inf + "*(x-1)*(x-1)\r\n"), string::npos) << text;
    // The formula holds no number the evaluator can read, so no value is presented for it.
    EXPECT_EQ(text.find(texts::kValueLead), string::npos);
    EXPECT_EQ(run.Transcript()[1].prompt, texts::kFaultyFormula);
}

TEST(DuplicateNodes, EquidistantFormulasWithAZeroStepKeepOnlyTheConstant) {
    const auto forward = RunMethod(RunNewtonForward, "1 1 2\r\n5 6 7", {A("3"), A("no")});
    EXPECT_TRUE(forward.ResultText().find(string(texts::kResultLead) + "2" +
                                          string(texts::kForwardDegreeText) + "\r\n N(x)=5\r\n") !=
                string::npos)
        << forward.ResultText();
    EXPECT_TRUE(forward.ResultText().ends_with(" N(3)=5\r\n"));

    const auto backward = RunMethod(RunNewtonBackward, "1 1 2\r\n5 6 7", {Cancel(), A("no")});
    EXPECT_TRUE(backward.ResultText().ends_with(" N(x)=7\r\n")) << backward.ResultText();
}

TEST(DuplicateNodes, HermiteWritesTheZeroDenominatorAndTheInfiniteSlope) {
    const auto run = RunMethod(RunHermite, "0 0 1\r\n1 2 3\r\n0 0 0", {A("0.5"), A("yes")});
    const string& f = run.FiledPlot()->Formula;
    EXPECT_FALSE(run.Refused());
    const string text = run.ResultText();
    EXPECT_NE(text.find("/(0))^2"), string::npos) << text;
    EXPECT_NE(text.find("*(" + FormatNumber(std::numeric_limits<double>::infinity()) + "))"), string::npos)
        << text;
    EXPECT_FALSE(f.empty());
}

TEST(SkipRule, AFailingTermIsLeftOutWholeWhileTheOthersAreWritten) {
    // 1e308 / (1e-300 * 1e-10) overflows: the first term of the parabola fails, so the whole formula
    // step is skipped; in the piecewise method only the piece holding it is empty.
    const auto parabola = RunMethod(RunParabola, "0 1E-300 1\r\n1E+308 1 1", {Cancel(), A("no")});
    EXPECT_TRUE(parabola.ResultText().ends_with(" L(x)=\r\n")) << parabola.ResultText();

    const auto pieces = RunMethod(RunPiecewiseLinear, "0 1E-310 1\r\n1E+308 1 1", {Cancel(), A("yes")});
    EXPECT_EQ(pieces.FiledPlot()->Pieces.At(1), "");
    EXPECT_NE(pieces.FiledPlot()->Pieces.At(2), "");
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// Whatever the table, a method either refuses it (empty result, one message) or writes a result
// and ends with the plot question.
TEST(BadInput, EveryMethodEndsWithAResultOrARefusal) {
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
    const testing::RunFunction methods[] = {RunLinear,          RunParabola,          RunLagrange,
                                            RunNewton,          RunNewtonForward,     RunNewtonBackward,
                                            RunPiecewiseLinear, RunPiecewiseParabola, RunHermite};
    for (const char* input : inputs) {
        for (const auto method : methods) {
            for (const char* answer : {"2", "1E+308", "-"}) {
                const auto run = RunMethod(method, input, {A(answer), A("yes")});
                ASSERT_FALSE(run.Transcript().empty()) << input;
                if (run.Refused()) {
                    EXPECT_EQ(run.ResultText(), "") << input;
                    EXPECT_EQ(run.Transcript().size(), 1u) << input;
                } else {
                    EXPECT_FALSE(run.ResultText().empty()) << input;
                    EXPECT_EQ(run.Transcript().back().kind, BoxKind::Question) << input;
                    EXPECT_EQ(run.PlotWindowShown(), 1) << input;
                }
            }
        }
    }
}

}  // namespace
}  // namespace korvane
