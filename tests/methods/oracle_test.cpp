// The result formulas read back by the evaluator reproduce the polynomials they interpolate.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "formula/number_text.h"
#include "support/run_helpers.h"

namespace korvane {
namespace {

using test::A;
using test::Cancel;
using test::RunFunction;
using test::RunMethod;
using test::ValueOf;

using Function = std::function<double(double)>;

// Values are written with the program's own FormatNumber, so a method gets them as text, with
// whatever rounding that brings. Each number is followed by a blank, the last one included.
std::string Row(const std::vector<double>& values, const Function& f) {
    std::string row;
    for (double v : values)
        row += FormatNumber(f(v)) + " ";
    return row;
}

// The first row is made by passing the nodes through the identity function, so x and f(x) are
// formatted alike.
std::string Table(const std::vector<double>& nodes, const Function& f) {
    return Row(nodes, [](double v) { return v; }) + "\r\n" + Row(nodes, f);
}

// The tolerance is 1e-9 as long as |f(x)| is at most 1 and grows with it beyond that: a value of
// 500 may be off by 5e-7. A faulty formula is reported separately, so that its value cannot pass
// by chance.
void ExpectReproduces(const std::string& formula, const Function& f, const std::vector<double>& at,
                      const char* name) {
    for (double x : at) {
        const Evaluation e = ValueOf(formula, x);
        EXPECT_FALSE(e.Faulty()) << name << " at " << x;
        EXPECT_NEAR(e.value, f(x), 1e-9 * std::max(1.0, std::abs(f(x)))) << name << " at " << x << "\n"
                                                                         << formula;
    }
}

double Quartic(double x) {
    return 2 - x + 0.5 * x * x - 0.25 * x * x * x + 0.1 * x * x * x * x;
}

TEST(Oracle, NPlusOneNodesReproduceAPolynomialOfDegreeN) {
    // Six nodes are one more than a quartic needs, so the fifth-degree part of the interpolant has
    // to cancel out. The uneven and descending tables have exactly five.
    const std::vector<double> equidistant{-1, -0.5, 0, 0.5, 1, 1.5};
    const std::vector<double> uneven{0, 0.7, 1.1, 2, 3.5};
    // Falling nodes with the constant step -0.5, so they also suit the forward and backward
    // formulas, which need equal spacing.
    const std::vector<double> descending{3, 2.5, 2, 1.5, 1};
    // None of these is a node, and some lie outside the tables: 3.3 is beyond the last equidistant
    // node, 1.5. The interpolant is the quartic itself, so it must agree there as well.
    const std::vector<double> offNodes{-0.8, 0.3, 1.7, 2.9, 3.3};
    const struct {
        const char* name;
        RunFunction run;
        // A reference, not a copy: the node vectors above must outlive the cases.
        const std::vector<double>& nodes;
    } cases[] = {
        {"lagrange, equidistant", RunLagrange, equidistant},
        {"lagrange, uneven", RunLagrange, uneven},
        {"newton, equidistant", RunNewton, equidistant},
        {"newton, uneven", RunNewton, uneven},
        {"newton, descending", RunNewton, descending},
        {"forward", RunNewtonForward, equidistant},
        {"backward", RunNewtonBackward, equidistant},
        {"forward, descending", RunNewtonForward, descending},
        {"backward, descending", RunNewtonBackward, descending},
    };
    for (const auto& c : cases) {
        // Cancel declines the prompt for a value of x and "yes" accepts the plot, without which
        // there is no formula to read back.
        const auto run = RunMethod(c.run, Table(c.nodes, Quartic), {Cancel(), A("yes")});
        ASSERT_TRUE(run.FiledPlot()) << c.name;
        ExpectReproduces(run.FiledPlot()->Formula, Quartic, offNodes, c.name);
    }
}

TEST(Oracle, TheValueLineHoldsTheInterpolantsValue) {
    const std::vector<double> nodes{0, 0.5, 1, 1.5, 2};
    for (RunFunction method : {RunLagrange, RunNewton, RunNewtonForward, RunNewtonBackward}) {
        // 1.25 lies between two nodes, so the value has to be interpolated: Quartic(1.25) =
        // 1.287109375. The value line must close the result and match the formatted number
        // exactly.
        const auto run = RunMethod(method, Table(nodes, Quartic), {A("1.25"), A("no")});
        EXPECT_TRUE(run.ResultText().ends_with(")=" + FormatNumber(Quartic(1.25)) + "\r\n"))
            << run.ResultText();
    }
}

TEST(Oracle, ManyNodesStillEvaluate) {
    // 30 nodes of a quadratic: more terms than the evaluator's basic pass limit allows for.
    std::vector<double> nodes;
    // The step 0.0625 is 1/16, exact in binary, so the nodes from 0 to 1.8125 carry no rounding
    // error.
    for (int i = 0; i < 30; ++i)
        nodes.push_back(i * 0.0625);
    const Function f = [](double x) { return 1 + x * x; };
    for (RunFunction method : {RunLagrange, RunNewton}) {
        const auto run = RunMethod(method, Table(nodes, f), {Cancel(), A("yes")});
        ExpectReproduces(run.FiledPlot()->Formula, f, {0.1, 0.9, 1.7}, "30 nodes");
    }
}

TEST(Oracle, ParabolaReproducesAQuadratic) {
    const Function f = [](double x) { return 3 - 2 * x + 0.75 * x * x; };
    const auto run = RunMethod(RunParabola, Table({-1, 0.5, 4}, f), {Cancel(), A("yes")});
    // -3 and 7 lie outside the nodes, where an error in a coefficient shows more strongly than
    // between them.
    ExpectReproduces(run.FiledPlot()->Formula, f, {-3, 0.1, 2.2, 7}, "parabola");
}

TEST(Oracle, LinearReproducesALine) {
    const Function f = [](double x) { return 0.5 - 1.25 * x; };
    const auto run = RunMethod(RunLinear, Table({-1.5, 2.5}, f), {Cancel(), A("yes")});
    ExpectReproduces(run.FiledPlot()->Formula, f, {-3, 0.1, 2.2}, "linear");
}

TEST(Oracle, HermiteMatchesValuesAndDerivatives) {
    // With n+1 nodes the Hermite polynomial has degree 2n+1: it reproduces a quintic through three.
    const Function p = [](double x) {
        return 1 + x - 2 * x * x + 0.5 * std::pow(x, 3) + 0.3 * std::pow(x, 4) - 0.1 * std::pow(x, 5);
    };
    // The derivative of p worked out by hand; it fills the table's third row and serves as the
    // expected slope, so it must be changed together with p.
    const Function dp = [](double x) {
        return 1 - 4 * x + 1.5 * x * x + 1.2 * std::pow(x, 3) - 0.5 * std::pow(x, 4);
    };
    const std::vector<double> nodes{0, 1, 2.5};
    // The rows come in the order x, f(x), f'(x).
    const auto run = RunMethod(RunHermite, Table(nodes, p) + "\r\n" + Row(nodes, dp), {Cancel(), A("yes")});
    const std::string& formula = run.FiledPlot()->Formula;
    ExpectReproduces(formula, p, {-0.5, 0, 0.4, 1, 1.8, 2.5, 3}, "hermite");
    for (double x : nodes) {
        const double h = 1e-5;
        // A central difference: its error shrinks with h squared, here 1e-10 times a factor from
        // the third derivative, which leaves ample room within 1e-6.
        const double slope = (ValueOf(formula, x + h).value - ValueOf(formula, x - h).value) / (2 * h);
        EXPECT_NEAR(slope, dp(x), 1e-6) << "slope at " << x;
    }
}

TEST(Oracle, PiecewisePiecesReproduceLinesAndParabolasOnTheirIntervals) {
    const std::vector<double> nodes{0, 0.5, 1.25, 2, 3};
    const Function f = [](double x) { return std::sin(x) + 2; };
    const auto linear = RunMethod(RunPiecewiseLinear, Table(nodes, f), {Cancel(), A("yes")});
    const PlotRequest& l = *linear.FiledPlot();
    // Pieces are counted from 1, and piece k runs from nodes[k - 1] to nodes[k], so five nodes
    // give four pieces.
    for (int k = 1; k <= 4; ++k) {
        const double a = nodes[k - 1], b = nodes[k];
        // The sine values have more digits than the table text may keep. Passing them through
        // FormatNumber and back gives the line through the numbers the method really read.
        const double ya = std::stod(FormatNumber(f(a))), yb = std::stod(FormatNumber(f(b)));
        const Function line = [&](double x) { return ya + (yb - ya) * (x - a) / (b - a); };
        ExpectReproduces(l.Pieces.At(k), line, {a, (a + b) / 2, b}, "piecewise linear");
    }

    // A quadratic, because each piece is a parabola through three nodes and so must reproduce it;
    // a sine would be met just at the nodes.
    const Function q = [](double x) { return 1 - x + 2 * x * x; };
    const auto parabolic = RunMethod(RunPiecewiseParabola, Table(nodes, q), {Cancel(), A("yes")});
    const PlotRequest& p = *parabolic.FiledPlot();
    // Neighbouring pieces overlap: piece k rests on nodes k - 1, k and k + 1, so five nodes give
    // three. For k = 1 the checks are at 0, 0.6 and 1.25.
    for (int k = 1; k <= 3; ++k) {
        ExpectReproduces(p.Pieces.At(k), q, {nodes[k - 1], nodes[k] + 0.1, nodes[k + 1]},
                         "piecewise parabola");
    }
}

}  // namespace
}  // namespace korvane
