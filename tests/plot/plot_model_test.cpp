/*
 * Checks that a plot request turns into the right drawing: its scale, axes, sample points and
 * labels, or the reason it stopped. The helpers build a request with one formula or with nodes and
 * piece texts; the tests pass it to the plot function for its kind, or to DrawPlotRequest, which
 * goes by Mode. A completed drawing sets Mode to None, a stopped one leaves it, and piece texts
 * are normalised in place, so a request is not the same after drawing. Later tests compare points
 * with EvaluateFormula bit for bit, and drawings made from compiled programs with those made from
 * text.
 */
#include "plot/plot_model.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "formula/compiled_formula.h"
#include "formula/evaluator.h"
#include "formula/number_text.h"
#include "methods/methods.h"
#include "methods/scripted_context.h"
#include "plot/expected_texts.h"

namespace korvane {
namespace {

PlotRequest FormulaRequest(std::string formula, double xStart, double xEnd) {
    PlotRequest request;
    request.Formula = std::move(formula);
    request.XStart = xStart;
    request.XEnd = xEnd;
    request.Mode = PlotMode::Formula;
    return request;
}

// The first argument of BoundedArray is the lowest index. Nodes count from 0 and the tests count
// pieces from 1, so piece k runs from node k-1 to node k, or to node k+1 when the pieces are
// parabolic.
PlotRequest PiecesRequest(PlotMode mode, std::vector<double> nodes, int piecesLower,
                          std::vector<std::string> pieces) {
    PlotRequest request;
    request.Mode = mode;
    request.Nodes = BoundedArray<double>(0, std::move(nodes));
    request.Pieces = BoundedArray<std::string>(piecesLower, std::move(pieces));
    return request;
}

TEST(PlotFormula, IdentityOverZeroToHundredGivesTheWorkedFigures) {
    PlotRequest request = FormulaRequest("x", 0, 100);
    const Drawing drawing = PlotFormula(request);

    ASSERT_TRUE(drawing.Complete()) << drawing.message;
    EXPECT_TRUE(drawing.message.empty());
    EXPECT_EQ(request.Mode, PlotMode::None);
    // The range pass steps by 100/100 = 1 and takes 101 samples with both ends; the drawing pass
    // steps by 100/400 = 0.25 and takes 401. Both steps are exact in binary, so the walk lands on
    // 100 itself.
    EXPECT_EQ(drawing.rangeSamples, 101);
    EXPECT_EQ(drawing.maxY, 100);
    EXPECT_EQ(drawing.minY, 0);
    ASSERT_TRUE(drawing.scale);
    // The order is left, top, right, bottom: a fifth is added beyond 100 and a tenth of the span
    // is left below 0.
    EXPECT_EQ(*drawing.scale, (PlotScale{-10, 120, 120, -10}));
    EXPECT_EQ(drawing.axes, (std::vector<PlotLine>{{{0, 120}, {0, -10}}, {{-10, 0}, {120, 0}}}));

    ASSERT_EQ(drawing.points.size(), 401u);
    for (std::size_t i = 0; i < drawing.points.size(); ++i) {
        EXPECT_EQ(drawing.points[i].x, 0.25 * static_cast<double>(i));
        EXPECT_EQ(drawing.points[i].y, drawing.points[i].x);
    }

    ASSERT_EQ(drawing.labels.size(), 6u);
    const std::vector<std::string> texts = {" 0 ", "Y",     "X",
                                            " 0 ", " 100 ", std::string(expected::kMaxLabelPrefix) + "100"};
    // The anchors follow the order of the texts: the origin, the axis names at 0.96 * 120 = 115.2
    // and 0.95 * 120 = 114, the interval's two ends on the x axis, then the maximum. The minimum
    // of 0 gets no label.
    const std::vector<PlotPoint> anchors = {{0, 0}, {0, 115.2}, {114, 0}, {0, 0}, {100, 0}, {0, 100}};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(drawing.labels[i].text, texts[i]) << i;
        EXPECT_DOUBLE_EQ(drawing.labels[i].x, anchors[i].x) << i;
        EXPECT_DOUBLE_EQ(drawing.labels[i].y, anchors[i].y) << i;
    }
}

TEST(PlotFormula, ZeroToFourStopsJustShortOfTheEnd) {
    PlotRequest request = FormulaRequest("x", 0, 4);
    const Drawing drawing = PlotFormula(request);

    ASSERT_TRUE(drawing.Complete()) << drawing.message;
    // Neither 4/100 = 0.04 nor 4/400 = 0.01 is exact in binary. The added steps overshoot 4 in the
    // range pass, which loses its 101st sample and finds 3.96 as the maximum, but fall just short
    // of it in the drawing pass, which keeps all 401 points.
    EXPECT_EQ(drawing.rangeSamples, 100);
    EXPECT_NEAR(drawing.maxY, 3.96, 1e-12);
    ASSERT_EQ(drawing.points.size(), 401u);
    EXPECT_LT(drawing.points.back().x, 4.0);
    EXPECT_NEAR(drawing.points.back().x, 3.99999999999996, 1e-14);
}

TEST(PlotFormula, NegativeStartAndMinimumLabel) {
    PlotRequest request = FormulaRequest("x", -2, 1);
    const Drawing drawing = PlotFormula(request);

    ASSERT_TRUE(drawing.Complete()) << drawing.message;
    ASSERT_TRUE(drawing.scale);
    EXPECT_DOUBLE_EQ(drawing.scale->left, -4.8);
    EXPECT_DOUBLE_EQ(drawing.scale->right, 3.6);
    EXPECT_DOUBLE_EQ(drawing.scale->top, (drawing.maxY + 2) * 1.2);
    EXPECT_DOUBLE_EQ(drawing.scale->bottom, (-2 - drawing.maxY) * 1.2);
    EXPECT_EQ(drawing.labels[3].text, "-2 ");
    EXPECT_EQ(drawing.labels[4].text, " 1 ");
    // A negative minimum adds its label last, at the height of the minimum.
    EXPECT_EQ(drawing.labels.back().text, std::string(expected::kMinLabelPrefix) + "-2");
    EXPECT_EQ(drawing.labels.back().y, -2);
}

TEST(PlotFormula, DownwardIntervalWalksWithANegativeStep) {
    PlotRequest request = FormulaRequest("x*x", 1, 0);
    const Drawing drawing = PlotFormula(request);

    ASSERT_TRUE(drawing.Complete()) << drawing.message;
    // The step is -1/400 = -0.0025, and rounding decides whether the sample at 0 itself is still
    // reached, so 400 points are enough.
    ASSERT_GE(drawing.points.size(), 400u);
    EXPECT_EQ(drawing.points.front().x, 1);
    for (std::size_t i = 1; i < drawing.points.size(); ++i) {
        EXPECT_LT(drawing.points[i].x, drawing.points[i - 1].x);
        EXPECT_GE(drawing.points[i].x, 0);
    }
    EXPECT_EQ(drawing.labels[3].text, " 1 ");
    EXPECT_EQ(drawing.labels[4].text, " 0 ");
}

TEST(PlotFormula, TheRequestFormulaIsNotChanged) {
    PlotRequest request = FormulaRequest("3 - 2*X", 0, 1);
    PlotFormula(request);
    EXPECT_EQ(request.Formula, "3 - 2*X");
}

TEST(ScaleRule, BoundsFollowTheirConditions) {
    struct Case {
        const char* name;
        double maxY, minY, xs, xe;
        PlotScale expected;
    };
    // Expected bounds are left, top, right, bottom. Where the start (for left), the end (for
    // right) or the extreme value lies beyond zero on that side, the factor is 1.2: the second
    // case has left = 2 * -2 * 1.2 = -4.8, top = (1 + 2) * 1.2 = 3.6 and bottom = (-2 - 1) * 1.2 =
    // -3.6. Otherwise the bound is a tenth of the span past zero: the third case has left = -(3 -
    // 1) * 0.1 = -0.2 and top = 5 * 0.1 = 0.5.
    const Case cases[] = {
        {"positive values, interval from 0", 100, 0, 0, 100, {-10, 120, 120, -10}},
        {"negative start is doubled", 1, -2, -2, 1, {-4.8, 3.6, 3.6, -3.6}},
        {"only negative values", 0, -5, 1, 3, {-0.2, 0.5, 4.8, -6}},
        {"interval entirely below zero", 4, 0, -4, -1, {-9.6, 4.8, 0.3, -0.4}},
        {"descending interval from 0", 2, 0, 0, -5, {-0.5, 2.4, 0.5, -0.2}},
    };
    for (const Case& c : cases) {
        const PlotScale s = ScaleFor(c.maxY, c.minY, c.xs, c.xe);
        EXPECT_DOUBLE_EQ(s.left, c.expected.left) << c.name;
        EXPECT_DOUBLE_EQ(s.top, c.expected.top) << c.name;
        EXPECT_DOUBLE_EQ(s.right, c.expected.right) << c.name;
        EXPECT_DOUBLE_EQ(s.bottom, c.expected.bottom) << c.name;
        EXPECT_LE(s.left, 0) << c.name;
        EXPECT_GE(s.right, 0) << c.name;
    }
}

TEST(PlotPieces, NodesZeroHundredThreeHundredShareTheFineStep) {
    PlotRequest request = PiecesRequest(PlotMode::Pieces, {0, 100, 300}, 1, {"1", "2"});
    const Drawing drawing = PlotPieces(request);

    ASSERT_TRUE(drawing.Complete()) << drawing.message;
    EXPECT_EQ(request.Mode, PlotMode::None);
    // Here the range pass uses the same step as the drawing, 300/400 = 0.75; a step of 3 would
    // give 34 + 67 = 101 samples.
    EXPECT_EQ(drawing.rangeSamples, 401);
    ASSERT_EQ(drawing.points.size(), 401u);
    std::size_t first = 0;
    while (first < drawing.points.size() && drawing.points[first].y == 1)
        ++first;
    // The first piece gives samples 0 to 133, as 133 * 0.75 = 99.75 and the next would pass 100.
    // The second starts afresh at its node 100 instead of carrying on at 100.5, and its 267
    // samples end at 100 + 266 * 0.75 = 299.5.
    EXPECT_EQ(first, 134u);
    EXPECT_EQ(drawing.points[0].x, 0);
    EXPECT_EQ(drawing.points[1].x, 0.75);
    EXPECT_EQ(drawing.points[133].x, 99.75);
    EXPECT_EQ(drawing.points[134].x, 100);
    EXPECT_DOUBLE_EQ(drawing.points.back().x, 299.5);
    for (std::size_t i = first; i < drawing.points.size(); ++i)
        EXPECT_EQ(drawing.points[i].y, 2) << i;
    EXPECT_EQ(drawing.labels[3].text, " 0 ");
    EXPECT_EQ(drawing.labels[4].text, " 300 ");
}

TEST(PlotPieces, PiecesAreReplacedByTheirNormalisedForm) {
    const std::vector<std::string> typed = {"-3*(x-2)+5*(x-1)", "F(x)=2 * X"};
    PlotRequest request = PiecesRequest(PlotMode::Pieces, {1, 2, 3}, 1, typed);
    PlotPieces(request);
    for (std::size_t i = 0; i < typed.size(); ++i) {
        std::string normalised = typed[i];
        NormaliseFormula(normalised);
        EXPECT_EQ(request.Pieces.Values()[i], normalised);
    }
}

// Enough pieces to be compiled before the drawing, on several threads: each text normalised in
// place, each sample its piece's value as the evaluator reads the text.
TEST(PlotPieces, ManyPiecesAreNormalisedAndSampledAsTheyRead) {
    const std::size_t count = 1500;
    std::vector<double> nodes;
    std::vector<std::string> typed;
    for (std::size_t k = 0; k <= count; ++k) {
        nodes.push_back(static_cast<double>(k));
        if (k < count) typed.push_back(k % 2 == 0 ? "-3*(x-2)+5*(x-" + std::to_string(k) + ")" : "2 * X");
    }
    PlotRequest request = PiecesRequest(PlotMode::Pieces, nodes, 1, typed);
    const Drawing drawing = PlotPieces(request);
    ASSERT_TRUE(drawing.Complete()) << drawing.message;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        std::string normalised = typed[i];
        NormaliseFormula(normalised);
        ASSERT_EQ(request.Pieces.Values()[i], normalised) << i;
    }
    ASSERT_FALSE(drawing.points.empty());
    for (const PlotPoint& p : drawing.points) {
        // Nodes are whole numbers from 0, so cutting off the fraction of x gives the index of its
        // piece; x = 1500 would give 1500 and is held to the last piece, 1499.
        const auto k = std::min(static_cast<std::size_t>(p.x), count - 1);
        ASSERT_EQ(p.y, EvaluateFormula(request.Pieces.Values()[k], p.x).value) << p.x;
    }
}

TEST(PlotPieces, APieceAgainstTheOverallDirectionIsWalkedZeroTimes) {
    PlotRequest request = PiecesRequest(PlotMode::Pieces, {0, 2, 1}, 1, {"1", "2"});
    const Drawing drawing = PlotPieces(request);

    ASSERT_TRUE(drawing.Complete()) << drawing.message;
    ASSERT_FALSE(drawing.points.empty());
    for (const PlotPoint& p : drawing.points)
        EXPECT_EQ(p.y, 1);
    // The overall direction is from 0 to 1 with a step of 1/400. The first piece runs on to 2 and
    // gives about 800 samples; the second, from 2 down to 1, goes against that direction and gives
    // none.
    EXPECT_GE(drawing.points.size(), 800u);
}

TEST(PlotParabolicPieces, EachPieceSpansTwoNodeIntervalsAndOverlapsAreAllDrawn) {
    PlotRequest request = PiecesRequest(PlotMode::ParabolicPieces, {0, 1, 2, 3, 4}, 1, {"1", "2", "3"});
    const Drawing drawing = PlotParabolicPieces(request);

    ASSERT_TRUE(drawing.Complete()) << drawing.message;
    EXPECT_EQ(request.Mode, PlotMode::None);
    const double from[] = {0, 1, 2};
    const double to[] = {2, 3, 4};
    double lastPiece = 1;
    std::vector<int> counts(3, 0);
    // Each piece is a constant equal to its number, so a point's y tells which piece drew it.
    for (const PlotPoint& p : drawing.points) {
        EXPECT_GE(p.y, lastPiece) << "pieces are drawn in index order";
        lastPiece = p.y;
        const int k = static_cast<int>(p.y) - 1;
        ++counts[static_cast<std::size_t>(k)];
        EXPECT_GE(p.x, from[k]);
        EXPECT_LE(p.x, to[k]);
    }
    // The step is 4/400 = 0.01, so a width of 2 holds 200 steps, and rounding may add or drop a
    // sample at the end.
    for (int count : counts)
        EXPECT_NEAR(count, 200, 1);
    EXPECT_EQ(drawing.labels[4].text, " 4 ");
}

TEST(PlotFailures, StopWithTheirMessageAndKeepTheMode) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        PlotRequest request;
        PlotStop stop;
        bool scaled;  // the scale and the axes were set before the stop
    };
    // Why some of these stop: 5, 6, 5 begins and ends on the same node; 512/400 = 1.28 is far
    // below 16, the spacing of doubles near 1e17, so adding it leaves x unchanged; nodes 0, 1e6, 1
    // give a step of 1/400 and would need 4e8 samples to reach 1e6; the span from -1e308 to 1e308
    // is 2e308, above the largest double. x/x is undefined at 0, yet the stop comes only after the
    // scale is set. Three parabolic pieces on nodes 0 to 3 need a node 4.
    const Case cases[] = {
        {"a formula the evaluator rejects", FormulaRequest("abc", 0, 100), PlotStop::FaultyFormula, false},
        {"every range sample is zero", FormulaRequest("x*0", -1, 1), PlotStop::ZeroHeight, false},
        {"empty interval", FormulaRequest("x", 3, 3), PlotStop::EmptyInterval, false},
        {"empty interval of pieces", PiecesRequest(PlotMode::Pieces, {5, 6, 5}, 1, {"x", "x"}),
         PlotStop::EmptyInterval, false},
        {"infinite end", FormulaRequest("x", 0, inf), PlotStop::Overflow, false},
        {"undefined start", FormulaRequest("x", nan, 1), PlotStop::Overflow, false},
        {"values beyond the double range", FormulaRequest("1E+308*x", 0, 100), PlotStop::Overflow, false},
        {"an undefined point in the drawing pass", FormulaRequest("x/x", 0, 1), PlotStop::Overflow, true},
        {"a step too small to move x", FormulaRequest("x", 1e17, 1e17 + 512), PlotStop::TooManySamples,
         false},
        {"a node far outside the interval", PiecesRequest(PlotMode::Pieces, {0, 1e6, 1}, 1, {"x", "x"}),
         PlotStop::TooManySamples, false},
        {"bounds beyond the double range", FormulaRequest("x", -1e308, 1e308), PlotStop::Overflow, false},
        {"a single node", PiecesRequest(PlotMode::Pieces, {5}, 1, {"x"}), PlotStop::EmptyInterval, false},
        {"empty piece texts", PiecesRequest(PlotMode::Pieces, {0, 1, 2}, 1, {"", ""}),
         PlotStop::FaultyFormula, false},
        {"no nodes", PiecesRequest(PlotMode::Pieces, {}, 1, {"x"}), PlotStop::IndexOutside, false},
        {"no pieces", PiecesRequest(PlotMode::ParabolicPieces, {0, 1, 2}, 1, {}), PlotStop::IndexOutside,
         false},
        {"a missing piece", PiecesRequest(PlotMode::Pieces, {0, 1, 2}, 1, {"x"}), PlotStop::IndexOutside,
         false},
        {"a parabolic piece past the last node",
         PiecesRequest(PlotMode::ParabolicPieces, {0, 1, 2, 3}, 1, {"x", "x", "x"}), PlotStop::IndexOutside,
         false},
    };
    for (const Case& c : cases) {
        PlotRequest request = c.request;
        const PlotMode mode = request.Mode;
        const std::optional<Drawing> drawing = DrawPlotRequest(request);
        ASSERT_TRUE(drawing) << c.name;
        EXPECT_EQ(drawing->stop, c.stop) << c.name;
        EXPECT_EQ(drawing->message, PlotStopMessage(c.stop)) << c.name;
        EXPECT_FALSE(drawing->message.empty()) << c.name;
        EXPECT_EQ(request.Mode, mode) << c.name;
        EXPECT_EQ(drawing->scale.has_value(), c.scaled) << c.name;
        EXPECT_EQ(drawing->axes.empty(), !c.scaled) << c.name;
        EXPECT_TRUE(drawing->labels.empty()) << c.name;
        // A stop before the scale is set must leave the drawing empty; after it, the points drawn
        // so far are not checked.
        if (!c.scaled) {
            EXPECT_TRUE(drawing->points.empty()) << c.name;
        }
    }
}

TEST(PlotFormula, IntervalsNearTheEndsOfTheDoubleRangeAreDrawnWhole) {
    // The 400th part of 1e-310 is about 2.5e-313, a subnormal number that still moves x, so the
    // walk must give the usual 401 points, with one more or less allowed for rounding.
    const double ends[][2] = {{1e307, 1.1e307}, {-1e-310, 0}, {0, 1e-300}};
    for (const auto& end : ends) {
        PlotRequest request = FormulaRequest("x", end[0], end[1]);
        const Drawing drawing = PlotFormula(request);
        EXPECT_TRUE(drawing.Complete()) << end[0] << " " << drawing.message;
        EXPECT_NEAR(static_cast<double>(drawing.points.size()), 401, 1) << end[0];
        EXPECT_EQ(request.Mode, PlotMode::None) << end[0];
    }
}

TEST(PlotFailures, FaultyFormulaShowsTheFixedText) {
    EXPECT_EQ(PlotStopMessage(PlotStop::FaultyFormula), expected::kFaultyFormulaMessage);
    const PlotStop kinds[] = {PlotStop::FaultyFormula, PlotStop::EmptyInterval, PlotStop::ZeroHeight,
                              PlotStop::Overflow,      PlotStop::IndexOutside,  PlotStop::TooManySamples};
    for (PlotStop a : kinds) {
        for (PlotStop b : kinds) {
            if (a != b) {
                EXPECT_NE(PlotStopMessage(a), PlotStopMessage(b));
            }
        }
    }
}

TEST(PlotFailures, ARetryGivesTheSameOutcome) {
    PlotRequest request = FormulaRequest("abc", 0, 1);
    const Drawing first = PlotFormula(request);
    const Drawing second = PlotFormula(request);
    EXPECT_EQ(first.stop, PlotStop::FaultyFormula);
    EXPECT_EQ(second.stop, first.stop);
    EXPECT_EQ(request.Mode, PlotMode::Formula);
}

TEST(DrawPlotRequest, ModeZeroAndUnknownModesDrawNothing) {
    for (std::uint8_t value : {0, 4, 255}) {
        PlotRequest request = FormulaRequest("x", 0, 1);
        request.Mode = static_cast<PlotMode>(value);
        // No drawing comes back at all, unlike a stopped one, which carries a message. int{value}
        // makes the failure text show a number instead of a character.
        EXPECT_FALSE(DrawPlotRequest(request)) << int{value};
        EXPECT_EQ(request.Mode, static_cast<PlotMode>(value));
    }
}

// The walks are evaluated a batch at a time: every drawn point must still be the interpreter's value
// at its x, bit for bit, and the drawing must stop at the sample where a walk one x at a time would.
TEST(PlotSampling, PointsAreTheInterpretersValuesAndStopsFallOnTheSameSample) {
    struct Case {
        const char* name;
        PlotRequest request;
        PlotStop stop;
    };
    // The third case is undefined only at x = 2, where 0/(x-2) is 0/0: that is the first sample of
    // the third piece, so the first two are already drawn.
    const Case cases[] = {
        {"a formula", FormulaRequest("3*(x-0.1)*(x-0.7)/(x+2.05)+sin(x)^2-x\\3", -5, 7), PlotStop::Complete},
        {"pieces", PiecesRequest(PlotMode::Pieces, {0, 1, 2.5, 4}, 1, {"x^2-1", "1/(x-3)", "sqr(x)*exp(-x)"}),
         PlotStop::Complete},
        {"an undefined value inside the first pieces",
         PiecesRequest(PlotMode::Pieces, {0, 1, 2, 3, 4}, 1, {"x", "x", "0/(x-2)", "x"}), PlotStop::Overflow},
    };
    for (const Case& c : cases) {
        PlotRequest request = c.request;
        const std::optional<Drawing> drawing = DrawPlotRequest(request);
        ASSERT_TRUE(drawing) << c.name;
        EXPECT_EQ(drawing->stop, c.stop) << c.name;
        ASSERT_FALSE(drawing->points.empty()) << c.name;
        for (const PlotPoint& point : drawing->points) {
            // The request keeps the formula as typed and the pieces normalised in place; a point on a
            // node may come from either piece that ends there.
            std::vector<std::string> formulas;
            if (c.request.Mode == PlotMode::Formula) {
                formulas.push_back(request.Formula);
                NormaliseFormula(formulas.back());
            }
            // The mode is read from c.request because a completed drawing has reset request.Mode.
            for (int k = request.Nodes.Lower() + 1;
                 c.request.Mode == PlotMode::Pieces && k <= request.Nodes.Upper(); ++k) {
                if (point.x >= request.Nodes.At(k - 1) && point.x <= request.Nodes.At(k))
                    formulas.push_back(request.Pieces.At(k));
            }
            bool found = false;
            for (const std::string& formula : formulas) {
                const double expected = EvaluateFormula(formula, point.x).value;
                // Comparing bits also matches a NaN with itself and tells -0 from 0, which == does
                // not.
                found =
                    found || std::bit_cast<std::uint64_t>(point.y) == std::bit_cast<std::uint64_t>(expected);
            }
            EXPECT_TRUE(found) << c.name << " at " << point.x << ": " << point.y;
        }
    }
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// A table of n nodes in [0, 3) with y = sin x and, when asked, y' = cos x.
std::string SineTable(int n, bool slopes) {
    std::string x, y, d;
    for (int i = 0; i < n; ++i) {
        const double v = 3.0 * i / n;
        x += FormatNumber(v) + " ";
        y += FormatNumber(std::sin(v)) + " ";
        d += FormatNumber(std::cos(v)) + " ";
    }
    return x + "\r\n" + y + (slopes ? "\r\n" + d : "");
}

// Evaluates the program and the normalised text at the same x. The value is compared by its bits,
// so even a different rounding in the last place or another sign of zero fails, and the step count
// and limit have to agree as well.
void ExpectSameEvaluation(const CompiledFormula& program, const std::string& text, double x) {
    std::string canonical = text;
    NormaliseFormula(canonical);
    const Evaluation a = program.Evaluate(x), b = EvaluateFormula(canonical, x);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.value), std::bit_cast<std::uint64_t>(b.value)) << x;
    EXPECT_EQ(a.StepCount, b.StepCount) << x;
    EXPECT_EQ(a.limit, b.limit) << x;
}

void ExpectSameDrawing(const Drawing& a, const Drawing& b) {
    EXPECT_EQ(a.scale, b.scale);
    EXPECT_EQ(a.axes, b.axes);
    EXPECT_EQ(a.points, b.points);
    EXPECT_EQ(a.labels, b.labels);
    EXPECT_EQ(a.stop, b.stop);
    EXPECT_EQ(a.rangeSamples, b.rangeSamples);
}

// The program a single-formula method hands to the plot (the one its accuracy check compiled), and
// programs compiled for the pieces of the others, give the text route's values, StepCount and limit
// at the nodes and between them, and the same drawing; worked examples and 1000-node formulas.
TEST(CompiledRequest, DrawsAndEvaluatesAsTheTextRoute) {
    struct Case {
        const char* name;
        void (*run)(RunContext&);
        std::string input;
        std::vector<std::string> answers;  // the last says yes to the plot
    };
    const std::vector<Case> cases = {
        {"linear", RunLinear, "1 2\r\n3 5", {"", "yes"}},
        {"parabola", RunParabola, "-1 0 1\r\n1 0 1", {"", "yes"}},
        {"lagrange", RunLagrange, "1 2 3\r\n1 4 9", {"", "yes"}},
        {"lagrange, evaluated", RunLagrange, "1 2 3\r\n1 4 9", {"4", "yes"}},
        {"newton", RunNewton, "1 2 3 4\r\n1 4 9 -3", {"", "yes"}},
        {"forward", RunNewtonForward, "0 1 2 3\r\n1 2 4 8", {"", "yes"}},
        {"backward", RunNewtonBackward, "0 1 2 3\r\n1 2 4 8", {"", "yes"}},
        {"hermite", RunHermite, "1 2 3\r\n1 4 9\r\n2 4 6", {"", "yes"}},
        {"piecewise linear", RunPiecewiseLinear, "0 1 3\r\n0 1 0", {"", "yes"}},
        {"piecewise parabola", RunPiecewiseParabola, "3 2 1 0\r\n1 0 1 0", {"", "yes"}},
        {"spline", RunSplineMomentsD2, "0 1 2 3\r\n0 1 8 27", {"0", "18", "yes"}},
        {"lagrange 1000", RunLagrange, SineTable(1000, false), {"", "yes"}},
        {"hermite 1000", RunHermite, SineTable(1000, true), {"", "yes"}},
        {"newton 300", RunNewton, SineTable(300, false), {"", "yes"}},
        {"spline 3000", RunSplineSlopesD1, SineTable(3000, false), {"1", "1", "yes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ScriptedAnswer> answers;
        for (const std::string& a : c.answers) {
            // An empty entry cancels the prompt instead of answering it; "lagrange, evaluated"
            // differs from "lagrange" only in typing 4 there.
            answers.push_back(a.empty() ? ScriptedAnswer::Cancel() : ScriptedAnswer::Typed(a));
        }
        ScriptedContext run(c.input, std::move(answers));
        c.run(run);
        ASSERT_TRUE(run.FiledPlot().has_value());
        PlotRequest compiled = *run.FiledPlot();
        // Two requests for the same plot: the second loses its programs, so it has to be drawn
        // from the texts.
        PlotRequest text = compiled;
        text.Compiled = nullptr;
        text.CompiledPieces.clear();
        const std::vector<double>& x = run.Result()->x;
        const double between = x.size() > 1 ? (x[0] + x[1]) / 2 : 0.5;
        if (compiled.Mode == PlotMode::Formula) {
            ASSERT_TRUE(compiled.Compiled);
            // This compares pointers: the plot must share the program of the result, not hold an
            // equal one compiled again.
            EXPECT_EQ(compiled.Compiled, run.Result()->pieces.front().compiled);
            for (double at : {x.front(), x.back(), between, 1.5}) {
                ExpectSameEvaluation(*compiled.Compiled, compiled.Formula, at);
            }
        } else {
            // These methods file their pieces as text alone, so the test compiles them here, from
            // copies: the texts in the request stay as filed until the drawing normalises them.
            EXPECT_TRUE(compiled.CompiledPieces.empty());
            for (std::string piece : compiled.Pieces.Values()) {
                NormaliseFormula(piece);
                compiled.CompiledPieces.push_back(std::make_shared<const CompiledFormula>(piece));
            }
            for (std::size_t k = 0; k < compiled.Pieces.Size(); ++k) {
                for (double at : {x[k], x[k + 1], (x[k] + x[k + 1]) / 2}) {
                    ExpectSameEvaluation(*compiled.CompiledPieces[k], compiled.Pieces.Values()[k], at);
                }
            }
        }
        // Both requests are changed by drawing, so the two checks after this show that each route
        // leaves the same piece texts and mode behind.
        ExpectSameDrawing(DrawPlotRequest(compiled).value(), DrawPlotRequest(text).value());
        EXPECT_EQ(compiled.Pieces, text.Pieces);
        EXPECT_EQ(compiled.Mode, text.Mode);
    }
}

}  // namespace
}  // namespace korvane
