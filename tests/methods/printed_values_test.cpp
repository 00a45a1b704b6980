/*
 * Compares two ways of getting a method's values: straight from its printed numbers, and by
 * compiling and evaluating its printed formula text; the two must agree in every bit. Random
 * tables, then long sine tables, go through a ScriptedContext, and the run's pieces are evaluated
 * both ways at the same x. The other tests take single parts this agreement rests on: several x in
 * one call, the power function, and the rounding of a number to what its printed text reads back
 * as. The random generators have fixed seeds, so a failure can be repeated.
 */
#include "methods/printed_values.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "formula/compiled_formula.h"
#include "formula/evaluator.h"
#include "formula/number_text.h"
#include "methods/protocol.h"
#include "methods/run_result.h"
#include "support/run_helpers.h"
#include "text/text_passes.h"

namespace korvane {
namespace {

using test::A;
using test::Answers;
using test::Cancel;
using test::RunFunction;

// Bit patterns tell 0.0 from -0.0, which == calls equal, and let two identical NaNs match, which
// == never does.
std::uint64_t Bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

// A number of 1 to 15 significant digits with a random sign and decimal exponent in -span..span.
double RandomNumber(std::mt19937_64& random, int span) {
    std::uniform_int_distribution<int> digits(1, 15), exponent(-span, span), sign(0, 1);
    const int count = digits(random);
    // For a count of 3 this draws from 1 to 999, so the mantissa may have fewer digits than count.
    // The largest bound, 999999999999999, is below 2^53, so the conversion to double is exact.
    std::uniform_int_distribution<std::int64_t> mantissa(
        1, static_cast<std::int64_t>(std::pow(10.0, count)) - 1);
    // Subtracting count - 1 places the first digit of a full mantissa at the drawn exponent: 123
    // with count 3 and exponent 2 is 123 * 10^0, that is 1.23E+2.
    const double v = static_cast<double>(mantissa(random)) * std::pow(10.0, exponent(random) - count + 1);
    return sign(random) != 0 ? -v : v;
}

// Nodes first + k * step, rising or falling, written as their 15 digits; the second row random
// values with some zeros; a third row of derivatives when asked for.
std::string Table(std::mt19937_64& random, int nodes, bool derivatives) {
    std::uniform_real_distribution<double> first(-60, 60), spacing(-3, 1);
    // The step's size lies between 0.001 and 10, and about one table in four falls.
    const double step = std::pow(10.0, spacing(random)) * (random() % 4 == 0 ? -1 : 1);
    const double start = std::round(first(random) * 1e4) / 1e4;
    std::string x, y, d;
    for (int k = 0; k < nodes; ++k) {
        // Each node is computed from the start, not from its neighbour, so rounding errors do not
        // pile up along the row.
        x += FormatNumber(start + k * step) + " ";
        y += (random() % 7 == 0 ? std::string("0") : FormatNumber(RandomNumber(random, 6))) + " ";
        // Drawn even when no derivatives are wanted, so the numbers taken from the generator do
        // not depend on the flag.
        d += FormatNumber(RandomNumber(random, 3)) + " ";
    }
    return Concat({x, "\r\n", y, derivatives ? "\r\n" : "", derivatives ? d : ""});
}

struct MethodCase {
    const char* name;
    RunFunction run;
    int smallest, largest;  // node counts
    bool derivatives;
    Answers answers;  // the evaluation cancelled, no plot
};

// The x each piece is compared at: its nodes, points between them, and points outside the table.
std::vector<double> ComparedAt(const RunResult& result, std::size_t k, std::mt19937_64& random) {
    // Nodes may fall, and the distribution below needs its lower bound first.
    const double low = std::min(result.pieces[k].from, result.pieces[k].to);
    const double high = std::max(result.pieces[k].from, result.pieces[k].to);
    std::vector<double> xs;
    if (result.shape == ResultShape::Single) {
        xs = result.x;
    } else {
        // A parabolic piece has three nodes beginning at node k, the other pieces two: for k = 1
        // these are x[1] to x[3] or x[1] to x[2]. The table must therefore reach node k + span -
        // 1.
        const std::size_t span = result.shape == ResultShape::ParabolicPieces ? 3 : 2;
        xs.assign(result.x.begin() + static_cast<std::ptrdiff_t>(k),
                  result.x.begin() + static_cast<std::ptrdiff_t>(k + span));
    }
    std::uniform_real_distribution<double> inside(low, high), outside(-2, 2);
    for (int i = 0; i < 6; ++i) {
        xs.push_back(inside(random));
        // For a piece from 0 to 1 this gives x between -4 and 4. The added 1 keeps the spread wide
        // when the piece is very narrow.
        xs.push_back(low + (high - low + 1) * outside(random));
    }
    xs.push_back(0.0);
    return xs;
}

// Every method on a few hundred random tables: the values its result gives from the printed numbers
// are those of the printed texts compiled, bit for bit, at the nodes, between them and outside.
TEST(PrintedValues, EveryMethodsValuesAreThoseOfItsPrintedTexts) {
    const std::vector<MethodCase> cases = {
        {"lagrange", RunLagrange, 2, 24, false, {Cancel(), A("no")}},
        {"newton", RunNewton, 2, 24, false, {Cancel(), A("no")}},
        {"newton forward", RunNewtonForward, 2, 20, false, {Cancel(), A("no")}},
        {"newton backward", RunNewtonBackward, 2, 20, false, {Cancel(), A("no")}},
        {"hermite", RunHermite, 2, 12, true, {Cancel(), A("no")}},
        {"piecewise linear", RunPiecewiseLinear, 2, 12, false, {Cancel(), A("no")}},
        {"piecewise parabolic", RunPiecewiseParabola, 3, 12, false, {Cancel(), A("no")}},
        {"spline slopes, end slopes", RunSplineSlopesD1, 3, 12, false, {A("0.5"), A("-2"), A("no")}},
        {"spline slopes, end curvatures", RunSplineSlopesD2, 3, 12, false, {A("1E-3"), A("3"), A("no")}},
        {"spline moments, end slopes", RunSplineMomentsD1, 3, 12, false, {A("-1.25"), A("7"), A("no")}},
        {"spline moments, end curvatures", RunSplineMomentsD2, 4, 12, false, {A("0"), A("0"), A("no")}},
        {"least squares", RunLeastSquares, 4, 30, false, {A("3"), A("no")}},
    };
    std::mt19937_64 random(20270102);
    for (const MethodCase& c : cases) {
        int compared = 0;
        for (int table = 0; table < 150; ++table) {
            // Both limits can occur: 2 and 24 give 2 + (0 to 22).
            const int nodes = c.smallest + static_cast<int>(random() % (c.largest - c.smallest + 1));
            // A new context for each table, so that the script starts again at its first answer.
            ScriptedContext run(Table(random, nodes, c.derivatives), c.answers);
            c.run(run);
            if (!run.Result() || !run.Result()->printed) continue;  // refused, or read from the text
            const RunResult& result = *run.Result();
            for (std::size_t k = 0; k < result.pieces.size(); ++k) {
                if (result.pieces[k].formula.empty()) continue;
                const std::shared_ptr<const CompiledFormula> program =
                    CompileFormula(result.pieces[k].formula);
                for (double x : ComparedAt(result, k, random)) {
                    // The printed route expects x already rounded as its text would be, whereas
                    // Evaluate does that rounding itself.
                    const double at = PrintedValue(x);
                    double value = 0.0;
                    ASSERT_TRUE(result.printed(result, k, std::span(&at, 1), std::span(&value, 1))) << c.name;
                    const Evaluation expected = program->Evaluate(x);
                    ASSERT_FALSE(expected.Faulty()) << c.name;
                    ASSERT_EQ(Bits(value), Bits(expected.value))
                        << c.name << ", piece " << k + 1 << " at x = " << FormatNumber(x) << ": " << value
                        << " against " << expected.value << "\n"
                        << result.pieces[k].formula;
                    ++compared;
                }
            }
        }
        // Skipped tables fail nothing, so without this bound a method that always refused would
        // pass. A single formula gives at least 2 nodes + 12 random points + zero = 15
        // comparisons, so 67 of the 150 tables are enough.
        EXPECT_GT(compared, 1000) << c.name << ": too few tables gave a result";
    }
}

// Long formulas, where the reduction's order matters most: Lagrange and Newton through 300 nodes and
// Hermite through 200, the sine tables of the accuracy check, at every node and between them.
TEST(PrintedValues, LongFormulasGiveTheirTextsValues) {
    const struct {
        RunFunction run;
        int nodes;
        double span;
        bool derivatives;
    } cases[] = {{RunLagrange, 300, 3, false}, {RunNewton, 300, 3, false}, {RunHermite, 200, 0.762, true}};
    for (const auto& c : cases) {
        std::string x, y, d;
        for (int i = 0; i < c.nodes; ++i) {
            // The last node stops one step short of the span: 3 * 299 / 300 = 2.99.
            const double v = c.span * i / c.nodes;
            x += FormatNumber(v) + " ";
            y += FormatNumber(std::sin(v)) + " ";
            d += FormatNumber(std::cos(v)) + " ";
        }
        std::string table = Concat({x, "\r\n", y});
        if (c.derivatives) table += Concat({"\r\n", d});
        ScriptedContext run(table, {Cancel(), A("no")});
        c.run(run);
        ASSERT_TRUE(run.Result() && run.Result()->printed);
        const RunResult& result = *run.Result();
        const std::shared_ptr<const CompiledFormula> program = CompileFormula(result.pieces[0].formula);
        std::vector<double> at = result.x;
        // The midpoint of every seventh interval; 300 nodes add 43 points. The condition i + 1 <
        // size keeps the right neighbour inside the table.
        for (std::size_t i = 0; i + 1 < result.x.size(); i += 7) {
            at.push_back((result.x[i] + result.x[i + 1]) / 2);
        }
        // One call gets at most kPrintedLanes values of x; the last batch may be shorter, and both
        // spans take its length.
        for (std::size_t i = 0; i < at.size(); i += kPrintedLanes) {
            const std::size_t count = std::min(kPrintedLanes, at.size() - i);
            std::vector<double> read(count), values(count);
            for (std::size_t k = 0; k < count; ++k) {
                read[k] = PrintedValue(at[i + k]);
            }
            ASSERT_TRUE(result.printed(result, 0, read, values));
            for (std::size_t k = 0; k < count; ++k) {
                ASSERT_EQ(Bits(values[k]), Bits(program->Evaluate(at[i + k]).value)) << at[i + k];
            }
        }
    }
}

// Several x at once give what each gives alone.
TEST(PrintedValues, LanesAreIndependent) {
    const double nodes[] = {0.1, -2.5, 3.75, 1E-5};
    ProductForm form(ProductForm::Factors::AllBut, nodes);
    for (std::size_t i = 0; i < 4; ++i) {
        form.AddTerm(1.0 / (3.0 + static_cast<double>(i)), i);
    }
    // At 1E+300 a product of three factors is far beyond the range of a double, so one lane
    // overflows while its neighbours must keep their ordinary values.
    const std::vector<double> xs = {0.3, -1, 7, 0, 1E+300, 2.5, -0.125, 4};
    std::vector<double> together(xs.size());
    form.Values(xs, together);
    for (std::size_t k = 0; k < xs.size(); ++k) {
        double alone = 0.0;
        form.Values(std::span(&xs[k], 1), std::span(&alone, 1));
        EXPECT_EQ(Bits(alone), Bits(together[k])) << xs[k];
    }
}

// The powers decided without pow are pow's: a zero base and the exponent 1, over doubles of every
// magnitude.
TEST(PrintedValues, PowersDecidedWithoutPowArePows) {
    std::mt19937_64 random(11);
    for (int i = 0; i < 100000; ++i) {
        // Random bits spread over all exponents, subnormal numbers included; infinities and NaNs
        // are skipped below.
        const double a = std::bit_cast<double>(random());
        if (!std::isfinite(a)) continue;
        ASSERT_EQ(Bits(PrintedPower(a, 1)), Bits(PowerUnguarded(a, 1))) << a;
    }
    // The sign of the result matters: pow gives -0.0 for -0.0 to the power 3 but 0.0 for the power
    // 2.
    for (double zero : {0.0, -0.0}) {
        for (double b : {1.0, 2.0, 3.0, 2.5, 1E-300, 1E+300, 7.0}) {
            EXPECT_EQ(Bits(PrintedPower(zero, b)), Bits(PowerUnguarded(zero, b))) << zero << " ^ " << b;
        }
    }
}

// The number as the evaluator reads it back: from the long and the short text, and as x.
TEST(PrintedValues, PrintedValueIsWhatTheEvaluatorReads) {
    std::mt19937_64 random(7);
    // Chosen for the edges: both zeros, neighbours of 1E-8 and 1E+15, the smallest and largest
    // doubles, and numbers that need more than 15 digits. So 0.30000000000000004 prints as 0.3,
    // which is a different double.
    std::vector<double> values = {0.0,       -0.0,
                                  1.0,       0.1,
                                  1E-8,      9.99999999999999E-9,
                                  1E+15,     999999999999999.5,
                                  5E-324,    std::numeric_limits<double>::max(),
                                  2.5E-310,  0.30000000000000004,
                                  -12345,    999999999999999,
                                  1E+15 + 2, 4503599627370497,
                                  -7};
    for (int i = 0; i < 20000; ++i) {
        values.push_back(std::bit_cast<double>(random()));
    }
    // The formula x returns its argument, so its value shows how the evaluator rounds x on the way
    // in.
    const CompiledFormula identity("x");
    for (double v : values) {
        if (!std::isfinite(v)) {
            // Infinities, too, must become NaN; random bits supply both kinds.
            EXPECT_TRUE(std::isnan(PrintedValue(v)));
            continue;
        }
        const double printed = PrintedValue(v);
        ASSERT_EQ(Bits(printed), Bits(LeadingNumber(FormatNumber(v)))) << FormatNumber(v);
        ASSERT_EQ(Bits(printed), Bits(LeadingNumber(FormatShortNumber(v)))) << FormatNumber(v);
        ASSERT_EQ(Bits(printed), Bits(identity.Evaluate(v).value)) << FormatNumber(v);
    }
}

}  // namespace
}  // namespace korvane
