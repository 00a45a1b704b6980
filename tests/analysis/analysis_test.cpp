/*
 * Checks the analysis of a run result: values, derivatives, integrals, residuals and the report
 * text. ResultOf turns each reference case into a RunResult, and the AnalysisCases tests hold the
 * analysis functions to that case's numbers within kBound times a scale the case supplies. The
 * Analysis tests work on a few results with known closed-form answers or deliberately damaged
 * data. The AnalysisText tests fill reports by hand, so they check the wording without computing
 * anything. Several tests pick cases by index, so the order of kAnalysisCases matters.
 */
#include "analysis/analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/analysis_reference.h"
#include "analysis/sample_results.h"
#include "formula/evaluator.h"

namespace korvane {
namespace {

using reference::AnalysisCase;
using reference::kAnalysisCases;

// The error bound of every quantity: 1e-11 of the sum of the magnitudes of the terms it adds up.
constexpr double kBound = 1e-11;

// Copies the case field by field and leaves fit alone. That is why ResidualsAtEveryNode expects no
// fit statistics, and why LeastSquaresResidualsCarryTheFitStatistics adds a fit of its own.
RunResult ResultOf(const AnalysisCase& c) {
    RunResult result;
    result.method = c.method;
    result.x = c.x;
    result.y = c.y;
    result.shape = c.shape;
    for (const auto& piece : c.pieces) {
        result.pieces.push_back({piece.formula, piece.from, piece.to, piece.degree});
    }
    return result;
}

// What the evaluation dialogue prints for this piece at x: the text normalised, then evaluated.
double AsEvaluated(const AnalysisCase& c, int piece, double x) {
    // Piece numbers count from 1, and 0 stands for a result that reports no piece number. So 3
    // reads pieces[2], while both 0 and 1 read pieces[0].
    std::string canonical = c.pieces[static_cast<std::size_t>(piece == 0 ? 0 : piece - 1)].formula;
    NormaliseFormula(canonical);
    return EvaluateFormula(canonical, x).value;
}

}  // namespace
}  // namespace korvane

namespace korvane::reference {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// AnalysisCase and outside the unnamed one. Otherwise a failing case would not be shown by its
// name.
void PrintTo(const AnalysisCase& c, std::ostream* out) {
    *out << c.name;
}
}  // namespace korvane::reference

namespace korvane {
namespace {

// Holds no state. Each TEST_P below runs once for every entry of kAnalysisCases.
class AnalysisCases : public ::testing::TestWithParam<AnalysisCase> {};

TEST_P(AnalysisCases, ValueIsTheEvaluatedPieceAndExactToRounding) {
    const AnalysisCase& c = GetParam();
    const RunResult result = ResultOf(c);
    for (const auto& want : c.points) {
        SCOPED_TRACE("x = " + std::to_string(want.x));
        const PointAnalysis got = AnalysePoint(result, want.x);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.piece.value_or(0), want.piece);
        EXPECT_EQ(got.outside, want.outside);
        // Exact equality is meant here: the analysis and the evaluation dialogue must not show
        // different digits for the same x. Only the comparison with the reference value below
        // allows for rounding.
        EXPECT_EQ(got.value, AsEvaluated(c, want.piece, want.x));
        // The bound follows the size of the added terms, not the result, because large terms may
        // cancel. With a valueScale of 100 the error may reach 1e-9, even if the value itself is
        // near zero.
        EXPECT_LE(std::abs(got.value - want.value), kBound * want.valueScale);
    }
}

// All x of a case at once, in the order asked, whatever their order on the axis.
TEST_P(AnalysisCases, ManyPointsAtOnceAreThePointsOneByOne) {
    const AnalysisCase& c = GetParam();
    const RunResult result = ResultOf(c);
    std::vector<double> xs;
    for (const auto& want : c.points)
        xs.push_back(want.x);
    const std::vector<PointAnalysis> got = AnalysePoints(result, xs);
    // Stops the test on a wrong count, since the loop indexes got by the positions of xs.
    ASSERT_EQ(got.size(), xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const PointAnalysis one = AnalysePoint(result, xs[i]);
        EXPECT_EQ(got[i].x, xs[i]);
        // Compares the optionals themselves, so a missing piece number and a piece number 0 would
        // count as different.
        EXPECT_EQ(got[i].piece, one.piece) << xs[i];
        EXPECT_EQ(got[i].value, one.value) << xs[i];
        EXPECT_EQ(got[i].d1, one.d1) << xs[i];
        EXPECT_EQ(got[i].outside, one.outside) << xs[i];
    }
}

// The derivatives come from the compiled form's jets.
TEST_P(AnalysisCases, DerivativesAreExactToRounding) {
    const AnalysisCase& c = GetParam();
    const RunResult result = ResultOf(c);
    for (const auto& want : c.points) {
        SCOPED_TRACE("x = " + std::to_string(want.x));
        const PointAnalysis got = AnalysePoint(result, want.x);
        EXPECT_LE(std::abs(got.d1 - want.d1), kBound * want.d1Scale) << got.d1 << " " << want.d1;
        EXPECT_LE(std::abs(got.d2 - want.d2), kBound * want.d2Scale) << got.d2 << " " << want.d2;
    }
}

TEST_P(AnalysisCases, IntegralsAreExactToRoundingAcrossPieces) {
    const AnalysisCase& c = GetParam();
    const RunResult result = ResultOf(c);
    for (const auto& want : c.integrals) {
        SCOPED_TRACE("from " + std::to_string(want.from) + " to " + std::to_string(want.to));
        const IntegralAnalysis got = Integrate(result, want.from, want.to);
        EXPECT_EQ(got.from, want.from);
        EXPECT_EQ(got.to, want.to);
        EXPECT_EQ(got.outside, want.outside);
        EXPECT_LE(std::abs(got.value - want.value), kBound * want.scale) << got.value << " " << want.value;
    }
}

TEST_P(AnalysisCases, ResidualsAtEveryNode) {
    const AnalysisCase& c = GetParam();
    const ResidualAnalysis got = AnalyseResiduals(ResultOf(c));
    ASSERT_EQ(got.rows.size(), c.residuals.size());
    // Starts at 0, so a case whose residuals are all zero expects a largest residual of exactly 0.
    double largest = 0.0;
    for (std::size_t i = 0; i < got.rows.size(); ++i) {
        SCOPED_TRACE("node " + std::to_string(i));
        const auto& want = c.residuals[i];
        EXPECT_EQ(got.rows[i].x, c.x[i]);
        EXPECT_EQ(got.rows[i].y, c.y[i]);
        EXPECT_LE(std::abs(got.rows[i].value - want.value), kBound * want.scale);
        EXPECT_LE(std::abs(got.rows[i].residual - want.residual), kBound * want.scale);
        // Fixes the sign as y minus F(x). It can be exact because it repeats one subtraction on
        // the same doubles.
        EXPECT_EQ(got.rows[i].residual, c.y[i] - got.rows[i].value);
        largest = std::max(largest, std::abs(got.rows[i].residual));
    }
    // The maximum is taken over the returned rows, not the reference ones, so it must match to the
    // last bit.
    EXPECT_EQ(got.maxResidual, largest);
    EXPECT_FALSE(got.fit.has_value());
}

// GoogleTest allows only letters, digits and underscores in a parameter name, so a case called
// "a-b" runs as "a_b". Names must stay distinct after this replacement. The cast is needed because
// std::isalnum is undefined for negative char values, which bytes outside ASCII can be.
INSTANTIATE_TEST_SUITE_P(PrintedResults, AnalysisCases, ::testing::ValuesIn(kAnalysisCases),
                         [](const ::testing::TestParamInfo<AnalysisCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

// Relies on the first reference case being the parabola x^2 through the nodes 1, 2 and 3. Putting
// another case first would break the tests that use this.
RunResult ThreeNodeLagrange() {
    return ResultOf(kAnalysisCases[0]);
}

TEST(Analysis, LagrangeThroughThreeNodesGivesTheSquare) {
    const RunResult result = ThreeNodeLagrange();
    EXPECT_EQ(AnalysePoint(result, 2.5).value, 6.25);
    // The range includes its end nodes: 0 lies outside, 1 does not.
    EXPECT_TRUE(AnalysePoint(result, 0).outside);
    EXPECT_FALSE(AnalysePoint(result, 1).outside);
    EXPECT_FALSE(AnalysePoint(result, 2.5).piece.has_value());
    // The integral of x^2 from 1 to 3 is (27 - 1) / 3 = 26/3.
    EXPECT_NEAR(Integrate(result, 1, 3).value, 26.0 / 3, 1e-13);
    // Looping over a member of the temporary is sound because the reference to rows keeps the
    // whole temporary alive. If rows became a function returning a reference, the result would
    // need a variable of its own.
    for (const ResidualRow& row : AnalyseResiduals(result).rows) {
        EXPECT_EQ(row.residual, 0.0);
    }
}

// The formula language reads x as its 15-digit text; the integral corrects for that with the first
// derivative, and so comes out as the double nearest to 26/3.
TEST(Analysis, LagrangeThroughThreeNodesHasTheSquaresDerivativesAndIntegral) {
    const PointAnalysis point = AnalysePoint(ThreeNodeLagrange(), 2.5);
    EXPECT_DOUBLE_EQ(point.d1, 5.0);
    EXPECT_DOUBLE_EQ(point.d2, 2.0);
    EXPECT_DOUBLE_EQ(Integrate(ThreeNodeLagrange(), 1, 3).value, 26.0 / 3);
}

// The rule has as many points as the piece's degree needs, also for high degrees.
TEST(Analysis, AHighDegreeIsIntegratedExactly) {
    RunResult result;
    result.x = {-1, 1};
    result.y = {1, 1};
    for (int degree : {7, 64, 398, 1999}) {
        result.pieces = {{"x^" + std::to_string(degree - 1) + "*(x-0.5)", -1, 1, degree}};
        // The piece is x^d - 0.5*x^(d-1), so from 0 to 1 it gives a - b, with a = 1/(d+1) and b =
        // 0.5/d. From -1 to 1 the odd power cancels: an even d leaves 2a, an odd d leaves -2b. For
        // d = 7 that is 1/8 - 1/14 and -1/7. The y values above do not fit this formula and play
        // no part in the expected numbers.
        const double a = 1.0 / (degree + 1);
        const double b = 0.5 / degree;
        EXPECT_NEAR(Integrate(result, 0, 1).value, a - b, 1e-14) << degree;
        EXPECT_NEAR(Integrate(result, -1, 1).value, degree % 2 == 0 ? 2 * a : -2 * b, 1e-14) << degree;
    }
}

TEST(Analysis, AResultWithoutPiecesHasNoValues) {
    RunResult result = ThreeNodeLagrange();
    result.pieces.clear();
    EXPECT_TRUE(std::isnan(AnalysePoint(result, 2).value));
    EXPECT_TRUE(std::isnan(Integrate(result, 1, 2).value));
    const ResidualAnalysis residuals = AnalyseResiduals(result);
    // The nodes still get their rows without pieces, but the largest residual must be NaN, since 0
    // would read as a perfect fit.
    ASSERT_EQ(residuals.rows.size(), 3u);
    EXPECT_TRUE(std::isnan(residuals.maxResidual));
}

TEST(Analysis, UndefinedOrInfiniteLimitsGiveAnUndefinedIntegral) {
    const RunResult result = ThreeNodeLagrange();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Only the first pair names its type. The element type of the list is deduced from it, and the
    // plain braces after it are converted.
    for (const auto& [a, b] : {std::pair{nan, 1.0}, {1.0, inf}, {-inf, inf}}) {
        const IntegralAnalysis got = Integrate(result, a, b);
        EXPECT_TRUE(std::isnan(got.value));
        EXPECT_TRUE(got.outside);
    }
    // NaN compares false with everything, so a plain test of x < 1 || x > 3 would call it inside.
    EXPECT_TRUE(AnalysePoint(result, nan).outside);
}

// A piece whose formula the evaluator cannot read gives its undefined or faulty values, never a crash.
TEST(Analysis, AnUnreadablePieceGivesWhatTheEvaluatorGives) {
    RunResult result = ResultOf(kAnalysisCases[6]);  // piecewise linear
    // Index 1 is piece number 2, the one that x = 2 is expected to fall in.
    result.pieces[1].formula = "(x-";
    const PointAnalysis point = AnalysePoint(result, 2);
    EXPECT_EQ(point.piece, 2);
    EXPECT_EQ(point.value, EvaluateFormula("(x-", 2).value);
    const ResidualAnalysis residuals = AnalyseResiduals(result);
    EXPECT_EQ(residuals.rows.size(), 4u);
}

TEST(Analysis, LeastSquaresResidualsCarryTheFitStatistics) {
    RunResult result = ResultOf(kAnalysisCases[8]);
    // The last field, the coefficients, is left empty, yet the statistics must list degree + 1 = 4
    // of them. With 6 points and degree 3, df is 6 - 3 - 1 = 2.
    result.fit = LeastSquaresFit{result.x, result.y, 3, {}};
    const ResidualAnalysis residuals = AnalyseResiduals(result);
    ASSERT_TRUE(residuals.fit.has_value());
    EXPECT_EQ(residuals.fit->n, 6u);
    EXPECT_EQ(residuals.fit->degree, 3);
    EXPECT_EQ(residuals.fit->df, 2u);
    EXPECT_EQ(residuals.fit->coefficients.size(), 4u);
}

TEST(Analysis, TheFitStatisticsAreThoseOfTheExactFit) {
    const RunResult result = test::LineResult();
    const ResidualAnalysis residuals = AnalyseResiduals(result);
    ASSERT_TRUE(residuals.fit.has_value());
    // The line gives 0.9, 2.8, 4.7 and 6.6 against 1, 3, 4 and 7, so the residuals are 0.1, 0.2,
    // -0.7 and 0.4, and their squares add up to 0.7. The largest by magnitude is the negative one,
    // which shows that maxResidual ignores the sign.
    EXPECT_NEAR(residuals.fit->sse, 0.7, 1e-13);
    EXPECT_NEAR(residuals.fit->r2, 1 - 0.7 / 18.75, 1e-13);
    EXPECT_NEAR(residuals.maxResidual, 0.7, 1e-13);
}

TEST(Analysis, AnalyseAnswersInTheOrderAsked) {
    const RunResult result = ThreeNodeLagrange();
    // The points and the limits are deliberately out of order: 0 must stay behind 2.5, and the
    // integral from 3 to 1 must be the exact negative of the one from 1 to 3.
    const AnalysisReport report = Analyse(result, {{2.5, 0}, {{1, 3}, {3, 1}}, false});
    ASSERT_EQ(report.at.size(), 2u);
    EXPECT_EQ(report.at[1].x, 0);
    ASSERT_EQ(report.integrals.size(), 2u);
    EXPECT_EQ(report.integrals[1].value, -report.integrals[0].value);
    EXPECT_FALSE(report.residuals.has_value());
    EXPECT_TRUE(Analyse(result, {{}, {}, true}).residuals.has_value());
}

TEST(AnalysisText, OneLinePerRowWithCaptionsAndCrLf) {
    AnalysisReport report;
    // The second row carries a piece number and the outside flag, the two optional endings of a
    // line; the first row has neither.
    report.at = {{2.5, 6.25, 5, 2, std::nullopt, false}, {0, 0, 0, 2, 3, true}};
    report.integrals = {{1, 3, 26.0 / 3, false}};
    ResidualAnalysis residuals;
    residuals.rows = {{1, 1, 1, 0}, {2, 4, 3.5, 0.5}};
    residuals.maxResidual = 0.5;
    report.residuals = residuals;
    EXPECT_EQ(AnalysisReportText(report),
              "求值：x=2.5，F(x)=6.25，F′(x)=5，F″(x)=2\r\n"
              "求值：x=0，F(x)=0，F′(x)=0，F″(x)=2，分段=3，外推\r\n"
              "积分：下限 a=1，上限 b=3，积分值=8.66666666666667\r\n"
              "残差：x=1，y=1，F(x)=1，残差 y−F(x)=0\r\n"
              "残差：x=2，y=4，F(x)=3.5，残差 y−F(x)=0.5\r\n"
              "最大残差：|残差|的最大值=0.5\r\n");
}

TEST(AnalysisText, FitStatisticsAndOneRowPerCoefficient) {
    AnalysisReport report;
    ResidualAnalysis residuals;
    FitStatistics fit;
    fit.n = 5;
    fit.degree = 1;
    fit.df = 3;
    fit.sse = 0.5;
    fit.rsd = 0.408248290463863;
    fit.r2 = 0.95;
    fit.r2Adjusted = 0.933333333333333;
    fit.f = 57;
    fit.coefficients = {1, 2};
    // An undefined standard deviation must be printed as NaN, not left out. There are no residual
    // rows here, yet the line for the largest residual still appears.
    fit.sd = {0.25, std::numeric_limits<double>::quiet_NaN()};
    residuals.fit = fit;
    report.residuals = residuals;
    EXPECT_EQ(AnalysisReportText(report),
              "最大残差：|残差|的最大值=0\r\n"
              "拟合优度：点数 n=5，次数 m=1，自由度 n−m−1=3，残差平方和=0.5，残差标准差=0.408248290463863，"
              "R²=0.95，调整后的 R²=0.933333333333333，F 统计量=57\r\n"
              "系数：x 的次数 k=0，系数 a(k)=1，标准差=0.25\r\n"
              "系数：x 的次数 k=1，系数 a(k)=2，标准差=NaN\r\n");
}

// Without residuals even the line for the largest residual is left out, unlike in the test above.
TEST(AnalysisText, AnEmptyReportIsEmpty) {
    EXPECT_EQ(AnalysisReportText({}), "");
}

}  // namespace
}  // namespace korvane
