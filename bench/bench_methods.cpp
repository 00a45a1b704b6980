// Building the result texts of the polynomial methods: a 300-node Lagrange run writes about 1.6 MB.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "formula/number_text.h"
#include "methods/kept_result.h"
#include "methods/method_texts.h"
#include "methods/methods.h"
#include "methods/polynomial_fit.h"
#include "methods/scripted_context.h"

namespace {

std::string Table(int nodes) {
    std::string x, y;
    for (int i = 0; i < nodes; ++i) {
        const double v = 1 + i / 7.0;
        x += korvane::FormatNumber(v) + " ";
        y += korvane::FormatNumber(std::sin(v)) + " ";
    }
    return x + "\r\n" + y;
}

// The whole run, answers Cancel and No: reading, the formula, the result text.
void RunWithoutEvaluation(benchmark::State& state, void (*method)(korvane::RunContext&)) {
    const std::string table = Table(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        korvane::ScriptedContext run(
            table, {korvane::ScriptedAnswer::Cancel(), korvane::ScriptedAnswer::Typed("no")});
        method(run);
        bytes = run.ResultText().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["text_bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_Lagrange(benchmark::State& state) {
    RunWithoutEvaluation(state, korvane::RunLagrange);
}
void BM_Newton(benchmark::State& state) {
    RunWithoutEvaluation(state, korvane::RunNewton);
}
void BM_Hermite(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    std::string table = Table(nodes) + "\r\n";
    for (int i = 0; i < nodes; ++i)
        table += "1 ";
    std::size_t bytes = 0;
    for (auto _ : state) {
        korvane::ScriptedContext run(
            table, {korvane::ScriptedAnswer::Cancel(), korvane::ScriptedAnswer::Typed("no")});
        korvane::RunHermite(run);
        bytes = run.ResultText().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["text_bytes"] = static_cast<double>(bytes);
}

// A 300-node Lagrange run with an evaluation at one x: the formula read back by the evaluator.
void BM_LagrangeEvaluated(benchmark::State& state) {
    const std::string table = Table(300);
    for (auto _ : state) {
        korvane::ScriptedContext run(
            table, {korvane::ScriptedAnswer::Typed("1.5"), korvane::ScriptedAnswer::Typed("no")});
        korvane::RunLagrange(run);
        benchmark::DoNotOptimize(run.ResultText().size());
    }
}

}  // namespace

BENCHMARK(BM_Lagrange)->Arg(100)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Newton)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hermite)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LagrangeEvaluated)->Unit(benchmark::kMillisecond);

namespace {

// n nodes x = span*i/n with the values of sin: the table of the accuracy check's cases.
std::string SineTable(int nodes, double span, bool withSlopes) {
    std::string x, y, d;
    for (int i = 0; i < nodes; ++i) {
        const double v = span * i / nodes;
        x += korvane::FormatNumber(v) + " ";
        y += korvane::FormatNumber(std::sin(v)) + " ";
        d += korvane::FormatNumber(std::cos(v)) + " ";
    }
    return withSlopes ? x + "\r\n" + y + "\r\n" + d : x + "\r\n" + y;
}

// The whole run on that table, with these answers.
void RunOn(benchmark::State& state, void (*method)(korvane::RunContext&), const std::string& table,
           const std::vector<std::string>& answers) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::vector<korvane::ScriptedAnswer> script;
        script.reserve(answers.size());
        for (const std::string& a : answers) {
            script.push_back(a.empty() ? korvane::ScriptedAnswer::Cancel()
                                       : korvane::ScriptedAnswer::Typed(a));
        }
        korvane::ScriptedContext run(table, std::move(script));
        method(run);
        bytes = run.ResultText().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["text_bytes"] = static_cast<double>(bytes);
}

// Lagrange and Newton through n nodes of sin on [0, 3), evaluation cancelled.
void BM_LagrangeSine(benchmark::State& state) {
    RunOn(state, korvane::RunLagrange, SineTable(static_cast<int>(state.range(0)), 3, false), {"", "no"});
}
void BM_NewtonSine(benchmark::State& state) {
    RunOn(state, korvane::RunNewton, SineTable(static_cast<int>(state.range(0)), 3, false), {"", "no"});
}
// The same runs evaluated at one x: the evaluation reads the formula the check has already read.
void BM_LagrangeSineEvaluated(benchmark::State& state) {
    RunOn(state, korvane::RunLagrange, SineTable(static_cast<int>(state.range(0)), 3, false), {"1.5", "no"});
}
void BM_NewtonSineEvaluated(benchmark::State& state) {
    RunOn(state, korvane::RunNewton, SineTable(static_cast<int>(state.range(0)), 3, false), {"1.5", "no"});
}
// Hermite through 1000 nodes of sin with their slopes, spaced so that no denominator leaves the range.
void BM_HermiteSine(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    RunOn(state, korvane::RunHermite, SineTable(nodes, 0.00381 * nodes, true), {"", "no"});
}
// The largest spline a table holds: nodes 0..32766 with one-digit values, end slopes 1 and 1.
void BM_SplineLargest(benchmark::State& state) {
    std::string x, y;
    for (int i = 0; i < 32767; ++i) {
        x += std::to_string(i) + " ";
        y += std::to_string(i * 7 % 10) + " ";
    }
    RunOn(state, korvane::RunSplineSlopesD1, x + "\r\n" + y, {"1", "1", "no"});
}
// Piecewise linear through 32 767 nodes of sin, evaluation cancelled.
void BM_PiecewiseLargest(benchmark::State& state) {
    RunOn(state, korvane::RunPiecewiseLinear, SineTable(32767, 3, false), {"", "no"});
}

// The accuracy check alone on the kept result of a run (the spline and piecewise runs above, Lagrange
// through 300 nodes, Hermite through 1000), as LargestDeviation does it from the result's printed
// values: what the check adds to a single-formula run. (Piecewise and spline runs check their pieces
// as they build them, from the numbers at hand there, cheaper still.)
void BM_Check(benchmark::State& state) {
    struct Checked {
        void (*method)(korvane::RunContext&);
        std::string table;
        std::vector<std::string> answers;
    };
    std::string x, y;
    for (int i = 0; i < 32767; ++i) {
        x += std::to_string(i) + " ";
        y += std::to_string(i * 7 % 10) + " ";
    }
    const Checked cases[] = {{korvane::RunSplineSlopesD1, x + "\r\n" + y, {"1", "1", "no"}},
                             {korvane::RunPiecewiseLinear, SineTable(32767, 3, false), {"", "no"}},
                             {korvane::RunLagrange, SineTable(300, 3, false), {"", "no"}},
                             {korvane::RunHermite, SineTable(1000, 3.81, true), {"", "no"}}};
    const Checked& c = cases[state.range(0)];
    std::vector<korvane::ScriptedAnswer> script;
    for (const std::string& a : c.answers) {
        script.push_back(a.empty() ? korvane::ScriptedAnswer::Cancel() : korvane::ScriptedAnswer::Typed(a));
    }
    korvane::ScriptedContext run(c.table, std::move(script));
    c.method(run);
    if (!run.Result() || !run.Result()->printed) {
        state.SkipWithError("the run kept no result with printed values");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(korvane::LargestDeviation(*run.Result()));
    }
}

}  // namespace

BENCHMARK(BM_Check)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LagrangeSine)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewtonSine)->Arg(200)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LagrangeSineEvaluated)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewtonSineEvaluated)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HermiteSine)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplineLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PiecewiseLargest)->Unit(benchmark::kMillisecond);

namespace {

// The points of the least-squares benchmarks: x = 2000 + i/7, y = sin(i/7), as the table reads them.
std::pair<std::vector<double>, std::vector<double>> WeeklyPoints(int points) {
    std::vector<double> x, y;
    for (int i = 0; i < points; ++i) {
        x.push_back(std::stod(korvane::FormatNumber(2000 + i / 7.0)));
        y.push_back(std::stod(korvane::FormatNumber(std::sin(i / 7.0))));
    }
    return {x, y};
}

// A least-squares run (the normal-equation text and the fitted curve, the accuracy check) on points
// of sin at i/7, with the degree asked; answers the plot question with No. A run that wrote no curve
// fails the benchmark.
void BM_LeastSquares(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    const std::string degree = std::to_string(state.range(1));
    std::string x, y;
    for (int i = 0; i < points; ++i) {
        x += korvane::FormatNumber(2000 + i / 7.0) + " ";
        y += korvane::FormatNumber(std::sin(i / 7.0)) + " ";
    }
    const std::string table = x + "\r\n" + y;
    for (auto _ : state) {
        korvane::ScriptedContext run(
            table, {korvane::ScriptedAnswer::Typed(degree), korvane::ScriptedAnswer::Typed("no")});
        korvane::RunLeastSquares(run);
        if (run.ResultText().find(korvane::texts::kFittedCurveHeading) == std::string::npos) {
            state.SkipWithError("the run wrote no curve");
            break;
        }
        benchmark::DoNotOptimize(run.ResultText().size());
    }
}

// The fit statistics of the analysis (the solve, the sums of squares and the covariance).
void BM_FitStatistics(benchmark::State& state) {
    const auto [x, y] = WeeklyPoints(static_cast<int>(state.range(0)));
    const int degree = static_cast<int>(state.range(1));
    for (auto _ : state) {
        const korvane::FitStatistics statistics = korvane::ComputeFitStatistics(x, y, degree);
        if (!std::isfinite(statistics.sse)) {
            state.SkipWithError("no statistics");
            break;
        }
        benchmark::DoNotOptimize(statistics.sd.data());
    }
}

}  // namespace

// Degrees 10 to 1000 at 32 767 points: the time should not fall as the degree rises.
BENCHMARK(BM_LeastSquares)
    ->Args({11, 3})
    ->Args({200, 10})
    ->Args({2000, 30})
    ->Args({32767, 10})
    ->Args({32767, 40})
    ->Args({32767, 80})
    ->Args({32767, 320})
    ->Args({32767, 640})
    ->Args({32767, 800})
    ->Args({32767, 1000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitStatistics)
    ->Args({11, 3})
    ->Args({2000, 10})
    ->Args({32767, 40})
    ->Unit(benchmark::kMillisecond);
