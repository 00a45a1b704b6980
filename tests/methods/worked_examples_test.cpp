// Whole result texts of the methods on small tables, CR LF included.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "methods/expected_texts.h"
#include "support/run_helpers.h"

namespace korvane {
namespace {

using std::string;
using test::A;
using test::Cancel;
using test::Cell;
using test::Echo;
using test::RunMethod;

// Constructed as std::string so that ValueLines can join them with +.
const string kValueLead(expected::kValueLead);
const string kValueMiddle(expected::kValueMiddle);

// The standard value lines of the polynomial methods.
string ValueLines(const string& xLabel, const string& valueLabel, const string& x, const string& value,
                  bool finalLineBreak = true) {
    // x is written twice, after xLabel and again inside the parenthesis that valueLabel leaves
    // open. With " N(", "4" and "16" the last line reads " N(4)=16".
    return "\r\n" + kValueLead + xLabel + x + kValueMiddle + "\r\n" + valueLabel + x + ")=" + value +
           (finalLineBreak ? "\r\n" : "");
}

TEST(Linear, WritesTheTwoPointsTheFormulaAndTheValue) {
    // The first answer is the x to evaluate at, the second replies to the plot question. The
    // coefficients are 3/(1-2)=-3 and 5/(2-1)=5, so x=1.5 gives 1.5+2.5=4.
    const auto run = RunMethod(RunLinear, "1 2\r\n3 5", {A("1.5"), A("no")});
    EXPECT_EQ(run.ResultText(), "  1    2\r\n  3    5\r\n\r\n" + string(expected::kLinearTableNote) +
                                    "\r\n\r\n" + string(expected::kLinearHeading) +
                                    "\r\n     L(x)=-3*(x-2)+5*(x-1)\r\n\r\n" +
                                    string(expected::kLinearValueLead) + "1.5" +
                                    string(expected::kLinearValueTail) + "\r\n    4");
    // An unused answer would mean that one of the two questions was never asked.
    EXPECT_EQ(run.AnswersLeft(), 0u);
}

// Separators decide which four numbers count. In "3 , 5" the blank and the comma enclose an empty
// piece that reads as 0, so the second value is 0 and the 5 is dropped as a third number, just
// like the 7 in the row before it.
TEST(Linear, PicksItsFourNumbersOutOfTheText) {
    const struct {
        const char* name;
        const char* input;
        const char* firstLines;
        // Null skips the formula check, as for the nodes given as multiples of pi.
        const char* formula;
    } cases[] = {
        {"a negative node folds its signs", "-1 1\r\n2 4", "  -1    1\r\n  2    4", "-1*(x-1)+2*(x+1)"},
        {"empty line, blank runs, a third number", "1,2\r\n\r\n   3  5   7", "  1    2\r\n  3    5",
         "-3*(x-2)+5*(x-1)"},
        {"a comma between blanks reads an empty piece", "1 2\r\n3 , 5", "  1    2\r\n  3    0",
         "-3*(x-2)+0*(x-1)"},
        {"nodes written as formulas", "pi 2*pi\r\n1 1", "  3.14159265358979    6.28318530717958\r\n  1    1",
         nullptr},
    };
    for (const auto& c : cases) {
        // Cancelling the value question leaves out the value lines but still leads to the plot
        // question, so the text ends right after the formula and its empty line.
        const auto run = RunMethod(RunLinear, c.input, {Cancel(), A("no")});
        const string& text = run.ResultText();
        // Cuts at the first empty line, which leaves just the two table rows without their last
        // line break.
        EXPECT_EQ(text.substr(0, text.find("\r\n\r\n")), c.firstLines) << c.name;
        if (c.formula) {
            EXPECT_TRUE(text.ends_with(" L(x)=" + string(c.formula) + "\r\n\r\n")) << c.name << "\n" << text;
        }
    }
}

TEST(Linear, AnAnswerWithoutANumberEvaluatesAtZero) {
    // "abc" counts as x=0 instead of cancelling: -3*(0-2)+5*(0-1)=6-5=1.
    const auto run = RunMethod(RunLinear, "1 2\r\n3 5", {A("abc"), A("no")});
    EXPECT_TRUE(run.ResultText().ends_with(string(expected::kLinearValueLead) + "0" +
                                           string(expected::kLinearValueTail) + "\r\n    1"));
}

// The nodes are not sorted: the plot starts at 2 and ends at 1. The terms keep the typed order
// too, with 5/(2-1)=5 first and 3/(1-2)=-3 second.
TEST(Linear, PlotsFromTheFirstToTheSecondNodeAsTyped) {
    const auto run = RunMethod(RunLinear, "2 1\r\n5 3", {Cancel(), A("yes")});
    ASSERT_TRUE(run.FiledPlot());
    EXPECT_EQ(run.FiledPlot()->Formula, "5*(x-1)-3*(x-2)");
    EXPECT_EQ(run.FiledPlot()->XStart, 2);
    EXPECT_EQ(run.FiledPlot()->XEnd, 1);
    EXPECT_EQ(run.FiledPlot()->Mode, PlotMode::Formula);
}

TEST(Parabola, WritesItsOwnTableTheFormulaAndTheValue) {
    // Each coefficient is the value over the product of node distances: 1/((1-2)*(1-3))=0.5,
    // 4/((2-1)*(2-3))=-4 and 9/((3-1)*(3-2))=4.5. At x=4 the terms are 1, -12 and 27, which sum to
    // 16. The text must stop at the value without a line break, hence the false passed to
    // ValueLines.
    const auto run = RunMethod(RunParabola, "1 2 3\r\n1 4 9", {A("4"), A("no")});
    EXPECT_EQ(run.ResultText(), "  1   2   3\r\n  1   4   9\r\n\r\n" + string(expected::kParabolaTableNote) +
                                    "\r\n\r\n" + string(expected::kParabolaHeading) +
                                    "\r\n L(x)=0.5*(x-2)*(x-3)-4*(x-1)*(x-3)+4.5*(x-1)*(x-2)\r\n" +
                                    ValueLines("  x=", " L(", "4", "16", false));
}

TEST(Parabola, UsesOnlyTheFirstThreeNodes) {
    // Nodes 5 and 6 must leave no trace: the echoed table has three columns, the formula has three
    // terms, and the plot ends at 1 rather than 6.
    const auto run = RunMethod(RunParabola, "-1 0 1 5 6\r\n1 0 1 7 7", {Cancel(), A("yes")});
    EXPECT_TRUE(run.ResultText().starts_with("  -1   0   1\r\n  1   0   1\r\n"));
    EXPECT_TRUE(run.ResultText().ends_with(" L(x)=0.5*(x-0)*(x-1)+0*(x+1)*(x-1)+0.5*(x+1)*(x-0)\r\n"))
        << run.ResultText();
    EXPECT_EQ(run.FiledPlot()->XStart, -1);
    EXPECT_EQ(run.FiledPlot()->XEnd, 1);
}

TEST(Lagrange, WritesTheEchoTheHeadingTheFormulaAndTheValue) {
    // Same formula as the parabola's, but here the degree, nodes minus one, is written, and the
    // value line is labelled N although the formula is L(x). Unlike the parabola's text, this one
    // ends with a line break.
    const auto run = RunMethod(RunLagrange, "1 2 3\r\n1 4 9", {A("4"), A("no")});
    EXPECT_EQ(run.ResultText(), Echo({{"1", "2", "3"}, {"1", "4", "9"}}) + "\r\n" +
                                    string(expected::kResultLead) + "2" +
                                    string(expected::kLagrangeDegreeText) +
                                    "\r\n L(x)=0.5*(x-2)*(x-3)-4*(x-1)*(x-3)+4.5*(x-1)*(x-2)\r\n" +
                                    ValueLines("  x=", " N(", "4", "16"));

    // Between the nodes the terms are -0.125, 3 and 3.375, which sum to 6.25, the square of 2.5.
    const auto atTwoAndAHalf = RunMethod(RunLagrange, "1 2 3\r\n1 4 9", {A("2.5"), A("no")});
    EXPECT_TRUE(atTwoAndAHalf.ResultText().ends_with(ValueLines("  x=", " N(", "2.5", "6.25")));
}

// A zero value still yields its term, so the number of terms matches the number of nodes. A
// negative coefficient brings its own sign, which is why no plus stands before -1.
TEST(Lagrange, WritesEveryTermInTypedOrderAlsoWithAZeroCoefficient) {
    const auto run = RunMethod(RunLagrange, "2 1 0\r\n4 1 0", {Cancel(), A("yes")});
    EXPECT_EQ(run.FiledPlot()->Formula, "2*(x-1)*(x-0)-1*(x-2)*(x-0)+0*(x-2)*(x-1)");
    EXPECT_EQ(run.FiledPlot()->XStart, 2);
    EXPECT_EQ(run.FiledPlot()->XEnd, 0);
}

string NewtonHeader(int n, std::string_view label) {
    string header = Cell("X(i)") + Cell("Y(i)");
    for (int j = 1; j <= n; ++j) {
        const string l = std::to_string(j) + string(label);
        // Subtracting 6 turns the byte count into a character count. For one digit, 10 bytes are 4
        // characters, so 17 blanks go in front and the column is 21 characters wide; padding by
        // bytes would make it too narrow.
        header += string(21 - (l.size() - 6), ' ') + l;  // three wide characters of three bytes each
    }
    return header;
}

TEST(Newton, WritesTheDividedDifferenceTableAndTheNewtonForm) {
    // Blanks around the input must not add cells to the echo. The first differences are
    // (4-1)/(2-1)=3 and (9-4)/(3-2)=5, the second is (5-3)/(3-1)=1. Each row ends with the
    // differences that its node completes, and the formula takes the last entry of each row: 1, 3,
    // 1. At x=4 that is 1+9+6=16.
    const auto run = RunMethod(RunNewton, "  1 2 3\r\n1 4 9  ", {A("4"), A("no")});
    const string expected =
        Echo({{"1", "2", "3"}, {"1", "4", "9"}}) + "\r\n" + string(expected::kNewtonTableHeading) + "\r\n" +
        NewtonHeader(2, expected::kDividedDifferenceLabel) + "\r\n" + Cell("1") + Cell("1") + "\r\n" +
        Cell("2") + Cell("4") + Cell("3") + "\r\n" + Cell("3") + Cell("9") + Cell("5") + Cell("1") + "\r\n" +
        "\r\n" + string(expected::kResultLead) + "2" + string(expected::kNewtonDegreeText) +
        "\r\n N(x)=1+3*(x-1)+1*(x-1)*(x-2)\r\n" + ValueLines("  x=", " N(", "4", "16");
    EXPECT_EQ(run.ResultText(), expected);
}

TEST(Newton, ShortNumbersInTheTableFullNumbersInTheFormula) {
    const auto run = RunMethod(RunNewton, "0 1 2\r\n0 0.5 2", {Cancel(), A("no")});
    // The table drops the zero before the decimal point while the formula keeps it, so one
    // coefficient appears as .5 here and as 0.5 below.
    EXPECT_NE(run.ResultText().find(Cell("1") + Cell(".5") + Cell(".5") + "\r\n"), string::npos)
        << run.ResultText();
    EXPECT_TRUE(run.ResultText().ends_with(" N(x)=0+0.5*(x-0)+0.5*(x-0)*(x-1)\r\n"));
}

TEST(Newton, NegativeNodesFoldTheirSigns) {
    // Node -2 is written as x+2, and the first difference (0-4)/(0+2)=-2 joins the formula with
    // its own minus sign.
    const auto run = RunMethod(RunNewton, "-2 0 1\r\n4 0 1", {Cancel(), A("no")});
    EXPECT_TRUE(run.ResultText().ends_with(" N(x)=4-2*(x+2)+1*(x+2)*(x-0)\r\n")) << run.ResultText();
}

TEST(NewtonEquidistant, ForwardFormulaOfTheWorkedExample) {
    // The step h is 1, so the k-th coefficient is the k-th difference over k factorial: 1, 1, 1/2
    // and 1/6. These differences, the last cell of each row, are all 1.
    const auto run = RunMethod(RunNewtonForward, "0 1 2 3\r\n1 2 4 8", {Cancel(), A("no")});
    const string table = "\r\n" + NewtonHeader(3, expected::kDifferenceLabel) + "\r\n" + Cell("0") +
                         Cell("1") + "\r\n" + Cell("1") + Cell("2") + Cell("1") + "\r\n" + Cell("2") +
                         Cell("4") + Cell("2") + Cell("1") + "\r\n" + Cell("3") + Cell("8") + Cell("4") +
                         Cell("2") + Cell("1") + "\r\n";
    EXPECT_EQ(run.ResultText(),
              Echo({{"0", "1", "2", "3"}, {"1", "2", "4", "8"}}) + "\r\n" +
                  string(expected::kDifferenceTableHeading) + table + "\r\n" + string(expected::kResultLead) +
                  "3" + string(expected::kForwardDegreeText) +
                  "\r\n N(x)=1+1*(x-0)+0.5*(x-0)*(x-1)+0.166666666666667*(x-0)*(x-1)*(x-2)\r\n");

    // The table is the same, but the backward formula starts at the last node and reads the bottom
    // row 8, 4, 2, 1, giving the coefficients 8, 4, 2/2=1 and 1/6.
    const auto backward = RunMethod(RunNewtonBackward, "0 1 2 3\r\n1 2 4 8", {Cancel(), A("no")});
    EXPECT_EQ(backward.ResultText(),
              Echo({{"0", "1", "2", "3"}, {"1", "2", "4", "8"}}) + "\r\n" +
                  string(expected::kDifferenceTableHeading) + table + "\r\n" + string(expected::kResultLead) +
                  "3" + string(expected::kBackwardDegreeText) +
                  "\r\n N(x)=8+4*(x-3)+1*(x-3)*(x-2)+0.166666666666667*(x-3)*(x-2)*(x-1)\r\n");
}

TEST(NewtonEquidistant, ValueLinesAndDescendingNodes) {
    // At node 2 the cubic term vanishes and 1+2+1=4 returns the tabulated value.
    const auto forward = RunMethod(RunNewtonForward, "0 1 2 3\r\n1 2 4 8", {A("2"), A("no")});
    EXPECT_TRUE(forward.ResultText().ends_with(ValueLines("  x=", " N(", "2", "4")));

    // h = -1: the coefficients alternate in sign, the plot runs down from the first node.
    const auto descending = RunMethod(RunNewtonForward, "3 2 1\r\n9 4 1", {Cancel(), A("yes")});
    // The first difference 4-9=-5 over h gives 5, and the second difference -3+5=2 over 2*h*h
    // gives 1.
    EXPECT_TRUE(descending.ResultText().ends_with(" N(x)=9+5*(x-3)+1*(x-3)*(x-2)\r\n"))
        << descending.ResultText();
    EXPECT_EQ(descending.FiledPlot()->XStart, 3);
    EXPECT_EQ(descending.FiledPlot()->XEnd, 1);
}

TEST(PiecewiseLinear, WritesOnePiecePerIntervalAndEvaluatesTheChosenPiece) {
    // Two nodes make a single interval, so the one piece is the same line that Linear writes for
    // this table.
    const auto run = RunMethod(RunPiecewiseLinear, "1 2\r\n3 5", {A("1.5"), A("no")});
    EXPECT_EQ(run.ResultText(),
              Echo({{"1", "2"}, {"3", "5"}}) + "\r\n\r\n" + string(expected::kPiecewiseLinearHeading) +
                  "\r\n\r\n" + string(expected::kIntervalLead) + "1,2" +
                  string(expected::kPiecewiseLinearLabel) + "\r\n    F(x)=-3*(x-2)+5*(x-1)\r\n\r\n" +
                  ValueLines(" x=", "    F(", "1.5", "4"));
}

TEST(PiecewiseParabola, WritesOnePiecePerCentreNode) {
    // Three nodes have one inner node, whose parabola spans the whole interval 0,2. The answer 3
    // lies outside it and is still evaluated with that piece: -1*3*1+2*3*2=9.
    const auto run = RunMethod(RunPiecewiseParabola, "0 1 2\r\n0 1 4", {A("3"), A("no")});
    EXPECT_EQ(run.ResultText(), Echo({{"0", "1", "2"}, {"0", "1", "4"}}) + "\r\n\r\n" +
                                    string(expected::kPiecewiseParabolaHeading) + "\r\n\r\n" +
                                    string(expected::kIntervalLead) + "0,2" +
                                    string(expected::kPiecewiseParabolaLabel) +
                                    "\r\n    F(x)=0*(x-1)*(x-2)-1*(x-0)*(x-2)+2*(x-0)*(x-1)\r\n\r\n" +
                                    ValueLines(" x=", "    F(", "3", "9"));
}

TEST(Piecewise, PicksThePieceThatServesTheAnswer) {
    // Linear pieces of 0 1 0: piece 1 is x, piece 2 is 2-x. Parabolic pieces of 0 1 0 1: piece 1 is
    // 2x-x^2, piece 2 is (x-2)^2.
    const struct {
        test::RunFunction run;
        const char* input;
        const char* x;
        // The expected value reveals which piece was used. Halfway between two centres the left
        // one wins: at 1.5 piece 1 gives 0.75, where piece 2 would give 0.25. Beyond the end nodes
        // the outer piece is extended, so x=7 on the linear table gives 2-7=-5.
        const char* value;
    } cases[] = {
        {RunPiecewiseLinear, "0 1 2\r\n0 1 0", "0.2", "0.2"},
        {RunPiecewiseLinear, "0 1 2\r\n0 1 0", "1", "1"},
        {RunPiecewiseLinear, "0 1 2\r\n0 1 0", "1.2", "0.8"},
        {RunPiecewiseLinear, "0 1 2\r\n0 1 0", "-5", "-5"},
        {RunPiecewiseLinear, "0 1 2\r\n0 1 0", "7", "-5"},
        {RunPiecewiseParabola, "0 1 2 3\r\n0 1 0 1", "1.5", "0.75"},
        {RunPiecewiseParabola, "0 1 2 3\r\n0 1 0 1", "1.6", "0.16"},
        {RunPiecewiseParabola, "0 1 2 3\r\n0 1 0 1", "0.3", "0.51"},
        {RunPiecewiseParabola, "0 1 2 3\r\n0 1 0 1", "2.7", "0.49"},
        {RunPiecewiseParabola, "0 1 2 3\r\n0 1 0 1", "2", "0"},
    };
    for (const auto& c : cases) {
        const auto run = RunMethod(c.run, c.input, {A(c.x), A("no")});
        EXPECT_TRUE(run.ResultText().ends_with(ValueLines(" x=", "    F(", c.x, c.value)))
            << c.input << " at " << c.x << "\n"
            << run.ResultText();
    }
}

TEST(Piecewise, PlotsAllPiecesWithTheNodes) {
    const auto linear = RunMethod(RunPiecewiseLinear, "0 1 3\r\n0 1 0", {Cancel(), A("yes")});
    const PlotRequest& l = *linear.FiledPlot();
    EXPECT_EQ(l.Mode, PlotMode::Pieces);
    // Nodes count from 0 and pieces from 1: linear piece i joins nodes i-1 and i, so three nodes
    // give pieces 1 to 2.
    EXPECT_EQ(l.Nodes, BoundedArray<double>(0, {0, 1, 3}));
    EXPECT_EQ(l.Pieces.Lower(), 1);
    EXPECT_EQ(l.Pieces.Upper(), 2);
    EXPECT_EQ(l.Pieces.At(1), "0*(x-1)+1*(x-0)");

    const auto parabolic = RunMethod(RunPiecewiseParabola, "0 1 2 3\r\n0 1 0 1", {Cancel(), A("yes")});
    const PlotRequest& p = *parabolic.FiledPlot();
    EXPECT_EQ(p.Mode, PlotMode::ParabolicPieces);
    EXPECT_EQ(p.Pieces.Lower(), 1);
    // A parabolic piece is numbered by its centre node. Four nodes have the inner nodes 1 and 2,
    // hence two pieces, although there are three intervals.
    EXPECT_EQ(p.Pieces.Upper(), 2);
    EXPECT_EQ(p.Nodes.Upper(), 3);
}

TEST(Hermite, WritesTheDegreeTheFormulaWithItsFourBlanksAndTheNote) {
    // The third row holds the slopes at the nodes. Three values and three slopes fix a polynomial
    // of degree 5. The blank answer is not a cancel: it evaluates at x=0 and the value lines are
    // written.
    const auto run = RunMethod(RunHermite, "0 1 2\r\n0 1 2\r\n1 1 1", {A("   "), A("no")});
    // In each value term the inner number is the sum of 1/(own node - other node), and the divisor
    // is the product of those distances. For node 0 that is -1-0.5=-1.5 and (-1)*(-2)=2; for node
    // 1 the sum cancels to 0 and the divisor is -1.
    const string v =
        "0*(1-2*(x-0)*(-1.5))*((x-1)*(x-2)/(2))^2+1*(1-2*(x-1)*(0))*((x-0)*(x-2)/(-1))^2+"
        "2*(1-2*(x-2)*(1.5))*((x-0)*(x-1)/(2))^2";
    // The slope terms reuse the same squared factors, each multiplied by its slope and by the
    // distance from its node.
    const string w = "+1*(x-0)*((x-1)*(x-2)/(2))^2+1*(x-1)*((x-0)*(x-2)/(-1))^2+1*(x-2)*((x-0)*(x-1)/(2))^2";
    EXPECT_EQ(run.ResultText(), Echo({{"0", "1", "2"}, {"0", "1", "2"}, {"1", "1", "1"}}) + "\r\n" +
                                    string(expected::kResultLead) + "5" +
                                    string(expected::kHermiteDegreeText) + "\r\n H(x)=" + v + w +
                                    "    \r\n\r\n" + string(expected::kHermiteNote) + "\r\n" +
                                    ValueLines("  x=", " H(", "0", "0"));
}

TEST(Hermite, ANegativeNodeFoldsItsSignsInsideTheValueTerm) {
    const auto run = RunMethod(RunHermite, "-1 0 1\r\n1 0 1\r\n0 0 0", {Cancel(), A("yes")});
    const string& f = run.FiledPlot()->Formula;
    EXPECT_TRUE(f.starts_with("1*(1-2*(x+1)*(-1.5))*((x-0)*(x-1)/(2))^2")) << f;
    // All slopes are zero here, yet their terms must still be written, with node -1 folded to x+1
    // as in the value terms.
    EXPECT_NE(f.find("+0*(x+1)*("), string::npos) << f;
    EXPECT_EQ(run.FiledPlot()->XStart, -1);
    EXPECT_EQ(run.FiledPlot()->XEnd, 1);
}

}  // namespace
}  // namespace korvane
