/*
 * Checks the structured result that an interpolation run keeps beside its printed text, and the
 * accuracy check made on it. The first tests run a method on an input table with scripted answers
 * for its boxes, then compare the kept result with the result text, the filed plot and the record
 * of boxes. The last ones build results with MakeResult and hand them to LargestDeviation or
 * KeepResult, to pin down which nodes are read and when the warning comes. Box order matters,
 * since a result has to be kept before the x is asked.
 */
#include "methods/kept_result.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "formula/number_text.h"
#include "methods/registry.h"
#include "support/run_helpers.h"
#include "text/text_passes.h"

namespace korvane {
namespace {

using test::A;
using test::Answers;
using test::Cancel;
using test::RunFunction;

// A scripted run that notes, at every input box, whether the result was already kept.
class ObservedRun : public ScriptedContext {
  public:
    using ScriptedContext::ScriptedContext;
    std::string InputBox(std::string_view prompt, std::string_view title,
                         std::string_view defaultAnswer) override {
        // Noted before the base call answers, so the entry tells the state at the moment the box
        // opens.
        keptAtInput.push_back(Result().has_value());
        return ScriptedContext::InputBox(prompt, title, defaultAnswer);
    }
    std::vector<bool> keptAtInput;
};

// Only the lead is compared, as the deviation that follows it differs from run to run.
bool Warned(const ScriptedContext& run) {
    return std::any_of(run.Transcript().begin(), run.Transcript().end(), [](const BoxRecord& box) {
        return box.prompt.starts_with(texts::kAccuracyWarningLead);
    });
}

std::string_view CliName(RunFunction method) {
    for (const MethodEntry& entry : MethodRegistry()) {
        if (entry.run == method) return entry.cliName;
    }
    return {};
}

struct KeptCase {
    const char* name;
    RunFunction run;
    const char* input;
    Answers answers;  // the last answer says yes to the plot
    // The nodes the result should keep, in the order typed. They can be fewer than the input: the
    // parabola case types five and keeps the first three.
    std::vector<double> x, y;
    ResultShape shape;
    // Expected of each piece. Hermite through three nodes has six conditions, three values and
    // three slopes, hence degree 5.
    int degree;
    std::size_t inputBoxesBefore;  // the end-value boxes of a spline, asked before the result exists
};

// Every method on a worked example of its own: the result kept before the x is asked, its pieces the
// texts the plot gets, each written into the result text; nothing warns.
TEST(KeptResult, EveryMethodKeepsItsPrintedResultBeforeAskingAndDoesNotWarnOnItsWorkedExample) {
    std::vector<KeptCase> cases = {
        {"linear", RunLinear, "1 2\r\n3 5", {Cancel(), A("yes")}, {1, 2}, {3, 5}, ResultShape::Single, 1, 0},
        {"parabola, first three nodes",
         RunParabola,
         "-1 0 1 5 6\r\n1 0 1 7 7",
         {Cancel(), A("yes")},
         {-1, 0, 1},
         {1, 0, 1},
         ResultShape::Single,
         2,
         0},
        {"lagrange",
         RunLagrange,
         "1 2 3\r\n1 4 9",
         {Cancel(), A("yes")},
         {1, 2, 3},
         {1, 4, 9},
         ResultShape::Single,
         2,
         0},
        {"newton, falling nodes",
         RunNewton,
         "3 2 1\r\n9 4 1",
         {Cancel(), A("yes")},
         {3, 2, 1},
         {9, 4, 1},
         ResultShape::Single,
         2,
         0},
        {"forward",
         RunNewtonForward,
         "0 1 2 3\r\n1 2 4 8",
         {Cancel(), A("yes")},
         {0, 1, 2, 3},
         {1, 2, 4, 8},
         ResultShape::Single,
         3,
         0},
        {"backward",
         RunNewtonBackward,
         "0 1 2 3\r\n1 2 4 8",
         {Cancel(), A("yes")},
         {0, 1, 2, 3},
         {1, 2, 4, 8},
         ResultShape::Single,
         3,
         0},
        {"hermite",
         RunHermite,
         "0 1 2\r\n0 1 2\r\n1 1 1",
         {Cancel(), A("yes")},
         {0, 1, 2},
         {0, 1, 2},
         ResultShape::Single,
         5,
         0},
        {"piecewise linear",
         RunPiecewiseLinear,
         "0 1 3\r\n0 1 0",
         {Cancel(), A("yes")},
         {0, 1, 3},
         {0, 1, 0},
         ResultShape::Pieces,
         1,
         0},
        {"piecewise parabola, falling",
         RunPiecewiseParabola,
         "3 2 1 0\r\n1 0 1 0",
         {Cancel(), A("yes")},
         {3, 2, 1, 0},
         {1, 0, 1, 0},
         ResultShape::ParabolicPieces,
         2,
         0},
        {"spline moments d2",
         RunSplineMomentsD2,
         "0 1 2 3\r\n0 1 8 27",
         {A("0"), A("18"), A("yes")},
         {0, 1, 2, 3},
         {0, 1, 8, 27},
         ResultShape::Pieces,
         3,
         2},
    };
    // One pair of end values serves both kinds of end condition: for x^3 on 0 to 2 the first
    // derivative 3x^2 and the second derivative 6x both give 0 at the left end and 12 at the
    // right.
    for (RunFunction spline : {RunSplineSlopesD1, RunSplineSlopesD2, RunSplineMomentsD1}) {
        cases.push_back({"spline through a cube",
                         spline,
                         "0 1 2\r\n0 1 8",
                         {A("0"), A("12"), A("yes")},
                         {0, 1, 2},
                         {0, 1, 8},
                         ResultShape::Pieces,
                         3,
                         2});
    }
    for (const KeptCase& c : cases) {
        // The three splines added above share one name, so the trace tells them apart by method.
        SCOPED_TRACE(CliName(c.run));
        ObservedRun run(c.input, c.answers);
        c.run(run);
        ASSERT_TRUE(run.Result().has_value()) << c.name;
        ASSERT_TRUE(run.FiledPlot().has_value()) << c.name;
        const RunResult& kept = *run.Result();
        EXPECT_EQ(kept.method, CliName(c.run)) << c.name;
        EXPECT_EQ(kept.x, c.x) << c.name;
        EXPECT_EQ(kept.y, c.y) << c.name;
        EXPECT_EQ(kept.shape, c.shape) << c.name;
        EXPECT_FALSE(Warned(run)) << c.name;
        // False for the end-value boxes, true for each input box after them. The length comes from
        // the run, so the number of boxes is not checked here.
        std::vector<bool> expectedKept(c.inputBoxesBefore, false);
        expectedKept.resize(run.keptAtInput.size(), true);
        EXPECT_EQ(run.keptAtInput, expectedKept) << c.name;

        const PlotRequest& plot = *run.FiledPlot();
        // A single formula reaches the plot in Formula, pieces in Pieces. The single cases cancel
        // the x box; after an evaluation the plot would get the canonical text, which need not
        // match the printed one.
        const std::vector<std::string> printed =
            c.shape == ResultShape::Single ? std::vector<std::string>{plot.Formula} : plot.Pieces.Values();
        ASSERT_EQ(kept.pieces.size(), printed.size()) << c.name;
        // Falling nodes make this necessary: for 3 2 1 the single formula runs from 1 to 3. Pieces
        // keep the typed order instead, so there from can be greater than to.
        const auto [low, high] = std::minmax_element(c.x.begin(), c.x.end());
        // A parabolic piece covers three nodes and starts one node after the piece before it: 3 2
        // 1 0 gives 3 to 1 and 2 to 0.
        const std::size_t span = c.shape == ResultShape::ParabolicPieces ? 2 : 1;
        for (std::size_t k = 0; k < printed.size(); ++k) {
            const ResultPiece& piece = kept.pieces[k];
            EXPECT_EQ(piece.formula, printed[k]) << c.name << " piece " << k + 1;
            const std::size_t at = run.ResultText().find("=" + piece.formula);
            ASSERT_NE(at, std::string::npos) << c.name;
            // The formula must end at a blank or a line end, so a match with the beginning of a
            // longer formula does not count.
            const char after = run.ResultText().at(at + 1 + piece.formula.size());
            EXPECT_TRUE(after == '\r' || after == ' ') << c.name;
            EXPECT_EQ(piece.from, c.shape == ResultShape::Single ? *low : c.x[k]) << c.name;
            EXPECT_EQ(piece.to, c.shape == ResultShape::Single ? *high : c.x[k + span]) << c.name;
            EXPECT_EQ(piece.degree, c.degree) << c.name;
        }
    }
}

TEST(KeptResult, HermiteKeepsItsDerivativesAndAnEvaluatedRunKeepsTheTextAsPrinted) {
    auto run = test::RunMethod(RunHermite, "0 1 2\r\n0 1 2\r\n1 1 1", {A("1.5"), A("no")});
    ASSERT_TRUE(run.Result());
    EXPECT_EQ(run.Result()->dy, (std::vector<double>{1, 1, 1}));
    const std::string& formula = run.Result()->pieces.at(0).formula;
    // Evaluating at 1.5 must leave the kept text as printed, with four blanks and a line end
    // behind it.
    EXPECT_NE(run.ResultText().find(" H(x)=" + formula + "    \r\n"), std::string::npos);
}

// A refused table, or a spline cancelled before its pieces are written, leaves no result.
// A run that compiles ahead (the window's) plots the program the thread compiled: the one the result
// keeps, with the values of the text read anew; and a run that never plots leaves it to the thread.
TEST(KeptResult, AProgramCompiledAheadIsTheOneThePlotAndTheResultGet) {
    class AheadRun : public ScriptedContext {
      public:
        using ScriptedContext::ScriptedContext;
        bool CompilesAhead() const override { return true; }
    };
    for (const char* plot : {"yes", "no"}) {
        AheadRun run("1 2 3 4.5\r\n1 4 9 20.25", {A("2.5"), A(plot)});
        RunLagrange(run);
        ASSERT_TRUE(run.Result());
        if (std::string_view(plot) == "no") {
            EXPECT_FALSE(run.FiledPlot());
            continue;
        }
        ASSERT_TRUE(run.FiledPlot() && run.FiledPlot()->Compiled);
        EXPECT_EQ(run.FiledPlot()->Compiled, run.Result()->pieces.front().compiled);
        const std::shared_ptr<const CompiledFormula> anew =
            CompileFormula(run.Result()->pieces.front().formula);
        // Two nodes, a point between nodes and one outside them are compared without tolerance, so
        // both programs must give the very same values.
        for (double x : {1.0, 2.5, 4.5, -3.0}) {
            EXPECT_EQ(run.FiledPlot()->Compiled->Evaluate(x).value, anew->Evaluate(x).value) << x;
        }
        EXPECT_EQ(run.FiledPlot()->Formula, anew->Canonical()) << "evaluated: the canonical text";
    }
}

TEST(KeptResult, NoResultWithoutAWrittenFormula) {
    // No formula can come from equal nodes, whose difference in x is zero, nor from a spline that
    // lacks an end value; the cancel is tried at both boxes.
    const struct {
        const char* name;
        RunFunction run;
        const char* input;
        Answers answers;
    } cases[] = {
        {"refused: duplicate nodes", RunLagrange, "1 1 2\r\n1 2 3", {}},
        {"refused: linear with equal nodes", RunLinear, "1 1\r\n2 3", {}},
        {"spline cancelled at its first end value", RunSplineSlopesD1, "0 1 2\r\n0 1 8", {Cancel()}},
        {"spline cancelled at its second end value",
         RunSplineMomentsD1,
         "0 1 2\r\n0 1 8",
         {A("0"), Cancel()}},
    };
    for (const auto& c : cases) {
        auto run = test::RunMethod(c.run, c.input, c.answers);
        EXPECT_FALSE(run.Result().has_value()) << c.name;
    }
}

// n nodes x = 3i/n on [0, 3), the values of sin (each written to 15 significant digits).
std::string SineTable(int nodes) {
    std::string x, y;
    for (int i = 0; i < nodes; ++i) {
        x += FormatNumber(3.0 * i / nodes) + " ";
        y += FormatNumber(std::sin(3.0 * i / nodes)) + " ";
    }
    return x + "\r\n" + y;
}

// The printed Newton form through many equidistant nodes cancels catastrophically in double precision:
// the warning comes after the formula and before the x is asked, with the deviation the check found.
TEST(AccuracyCheck, NewtonThroughManyEquidistantNodesWarnsBeforeTheXIsAsked) {
    for (const int nodes : {200, 300}) {
        auto run = test::RunMethod(RunNewton, SineTable(nodes), {Cancel(), A("no")});
        const auto& boxes = run.Transcript();
        // The warning, the input box for x and the plot question; the indexing below relies on
        // this count.
        ASSERT_EQ(boxes.size(), 3u) << nodes;
        EXPECT_TRUE(boxes[0].prompt.starts_with(texts::kAccuracyWarningLead)) << nodes;
        EXPECT_TRUE(boxes[0].prompt.ends_with(texts::kAccuracyWarningTail)) << nodes;
        EXPECT_EQ(boxes[0].title, expected::kApplicationTitle) << nodes;
        EXPECT_EQ(boxes[1].kind, BoxKind::Input) << nodes;
        ASSERT_TRUE(run.Result()) << nodes;
        // Worked out anew from the kept result, so the warning must show this same number as
        // FormatNumber writes it. A deviation above 1 exceeds the sine itself.
        const double deviation = LargestDeviation(*run.Result());
        EXPECT_GT(deviation, 1.0) << nodes;
        EXPECT_EQ(boxes[0].prompt, Concat({texts::kAccuracyWarningLead, FormatNumber(deviation),
                                           texts::kAccuracyWarningTail}));
    }
}

TEST(AccuracyCheck, StableResultsOfAnySizeDoNotWarn) {
    std::string shortX, shortY;
    for (int i = 0; i < 32767; ++i) {
        shortX += std::to_string(i) + " ";
        // The digits run 0 7 4 1 8 5 2 9 6 3 and repeat, so neighbouring values keep jumping and
        // the splines have to bend throughout.
        shortY += std::to_string(i * 7 % 10) + " ";
    }
    const std::string largest = shortX + "\r\n" + shortY;
    // Lagrange stays accurate on the 300 sine nodes where the Newton form above warns, and Newton
    // itself is still good at 20. The end slopes 1 and -1 of the sine spline lie close to cos 0 =
    // 1 and cos 3 = -0.99.
    const struct {
        const char* name;
        RunFunction run;
        std::string input;
        Answers answers;
    } cases[] = {
        {"lagrange, 300 nodes", RunLagrange, SineTable(300), {Cancel(), A("no")}},
        {"newton, 20 nodes", RunNewton, SineTable(20), {Cancel(), A("no")}},
        {"piecewise linear, 2000 nodes", RunPiecewiseLinear, SineTable(2000), {Cancel(), A("no")}},
        {"piecewise parabola, 2000 nodes", RunPiecewiseParabola, SineTable(2000), {Cancel(), A("no")}},
        {"spline slopes d1, 32767 nodes", RunSplineSlopesD1, largest, {A("1"), A("1"), A("no")}},
        {"spline slopes d2, 32767 nodes", RunSplineSlopesD2, largest, {A("0"), A("0"), A("no")}},
        {"spline moments d1, sin", RunSplineMomentsD1, SineTable(3000), {A("1"), A("-1"), A("no")}},
        {"spline moments d2, 32767 nodes", RunSplineMomentsD2, largest, {A("0"), A("0"), A("no")}},
    };
    for (const auto& c : cases) {
        auto run = test::RunMethod(c.run, c.input, c.answers);
        ASSERT_TRUE(run.Result()) << c.name;
        EXPECT_FALSE(Warned(run)) << c.name;
        EXPECT_LE(LargestDeviation(*run.Result()), AllowedDeviation(run.Result()->y)) << c.name;
    }
}

// The check on results built by hand: which nodes it reads, and what counts as a deviation.
TEST(AccuracyCheck, ReadsTheNodesOfEveryPieceAndBothEndsOfASingleFormula) {
    std::vector<double> x, y;
    for (int i = 0; i < 100; ++i) {
        x.push_back(i);
        y.push_back(i);
    }
    const auto single = [&](std::vector<double> values, std::string formula) {
        return MakeResult("probe", x, std::move(values), ResultShape::Single, {std::move(formula)}, 1);
    };
    std::vector<double> lastOff = y, firstOff = y;
    // The formula x gives 99 at the last node and 0 at the first, so the errors are 1.5 and 2.
    // Finding both shows that the two ends are read.
    lastOff.back() = 100.5;
    firstOff.front() = -2;
    EXPECT_EQ(LargestDeviation(single(y, "x")), 0.0);
    EXPECT_EQ(LargestDeviation(single(lastOff, "x")), 1.5);
    EXPECT_EQ(LargestDeviation(single(firstOff, "x")), 2.0);
    // The added term divides by zero at x = 50 and is 0 at the other nodes. A deviation of 0
    // therefore means node 50 was skipped: a single formula is checked on a spread of nodes.
    EXPECT_EQ(LargestDeviation(single(y, "1/(x-50)*0+x")), 0.0)
        << "nodes between the spread ones are not read";
    // Here the division by zero falls on the last node, which is read. A formula without a finite
    // value there counts as infinitely far off.
    EXPECT_EQ(LargestDeviation(single(y, "x+1/(x-99)")), std::numeric_limits<double>::infinity());
    EXPECT_EQ(LargestDeviation(single(y, "Infinity*(x-1)")), 0.0)
        << "a formula the evaluator cannot read is left to it";

    // Squares at 0 to 3. The first two pieces meet their nodes; the third would need 5*x-6 and is
    // 0.25 low at both 2 and 3.
    const std::vector<double> px{0, 1, 2, 3}, py{0, 1, 4, 9};
    const RunResult pieces = MakeResult("probe", px, py, ResultShape::Pieces, {"x", "3*x-2", "5*x-6.25"},
                                        1);  // piece 3 misses 3 by 0.25
    EXPECT_EQ(LargestDeviation(pieces), 0.25);
    EXPECT_EQ(pieces.pieces[2].from, 2);
    EXPECT_EQ(pieces.pieces[2].to, 3);
    // The second piece strays from x^2 by 0, 0.5 and 1 at its nodes 1, 2 and 3, so the maximum is
    // found only if its last node is read.
    const RunResult parabolic =
        MakeResult("probe", px, py, ResultShape::ParabolicPieces, {"x^2", "x^2+(x-1)*0.5"}, 2);
    EXPECT_EQ(LargestDeviation(parabolic), 1.0);  // the second piece at x = 3
    EXPECT_EQ(parabolic.pieces[1].from, 1);
    EXPECT_EQ(parabolic.pieces[1].to, 3);
    // The allowance here is 1e-9 of the largest finite magnitude: -4e9 counts as 4e9, and the
    // infinity is left out.
    EXPECT_DOUBLE_EQ(AllowedDeviation({1, -4e9, std::numeric_limits<double>::infinity()}), 4.0);
}

TEST(AccuracyCheck, KeepResultWarnsOnlyBeyondTheAllowedDeviation) {
    // The largest value, 2e9, allows a deviation of 2, so 0.5 passes quietly and 3 warns.
    const std::vector<double> x{0, 1, 2}, y{0, 1e9, 2e9};
    const struct {
        const char* formula;
        bool warns;
    } cases[] = {{"1e9*x", false}, {"1e9*x+0.5", false}, {"1e9*x+3", true}};
    for (const auto& c : cases) {
        ScriptedContext run("", {});
        KeepResult(run, MakeResult("probe", x, y, ResultShape::Single, {c.formula}, 1));
        // The result is kept with its text unchanged in each case; the warning informs and does
        // not reject.
        ASSERT_TRUE(run.Result()) << c.formula;
        EXPECT_EQ(run.Result()->pieces.at(0).formula, c.formula);
        EXPECT_EQ(Warned(run), c.warns) << c.formula;
        if (c.warns) {
            EXPECT_EQ(run.Transcript().at(0).title, expected::kApplicationTitle);
        }
    }
}

}  // namespace
}  // namespace korvane
