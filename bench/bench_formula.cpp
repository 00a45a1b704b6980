// The evaluator on the formulas a plot samples, with muparser on the same formula texts as the peer:
// Lagrange-shaped formulas through 3, 12, 20 and 50 nodes swept over 800 x in [0, 1] one x at a time
// and as one batch, parsing and compiling against muparser's parse, the 300-node formula, and the
// compilation of the 1000-node Lagrange and Hermite results against their first sampling.
// muparser refuses the 50-node text as too long; those runs report its message.

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <span>
#include <string>
#include <thread>
#include <vector>

#include "filed_plot.h"
#include "formula/compiled_formula.h"
#include "formula/evaluator.h"
#include "formula/number_text.h"
#include "methods/methods.h"

namespace {

constexpr int kSweep = 800;

// A Lagrange-shaped formula through n nodes: coefficient times the factors (x - node) of the others.
std::string Lagrange(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        double denominator = 1;
        for (int j = 0; j < n; ++j) {
            if (j != i) denominator *= (i - j) / static_cast<double>(n);
        }
        if (i > 0) text += '+';
        text += korvane::FormatNumber((i % 7 - 3) / denominator);
        for (int j = 0; j < n; ++j) {
            if (j != i) text += "*(x-" + korvane::FormatNumber(j / static_cast<double>(n)) + ")";
        }
    }
    return korvane::CleanSigns(text);
}

std::string Canonical(std::string text) {
    korvane::NormaliseFormula(text);
    return text;
}

// muparser reports a text it cannot take by an exception: the benchmark is skipped with its message.
bool MuparserTakes(benchmark::State& state, mu::Parser& parser, const std::string& text) {
    try {
        parser.SetExpr(text);
        parser.Eval();
        return true;
    } catch (const mu::Parser::exception_type& e) {
        state.SkipWithError(e.GetMsg().c_str());
        return false;
    }
}

std::vector<double> Sweep() {
    std::vector<double> xs(kSweep);
    for (int i = 0; i < kSweep; ++i)
        xs[static_cast<std::size_t>(i)] = i / static_cast<double>(kSweep - 1);
    return xs;
}

// Per x: the items processed are the x values of the sweep.
void CountSweeps(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSweep);
}

void BM_Interpret(benchmark::State& state) {
    const std::string text = Canonical(Lagrange(static_cast<int>(state.range(0))));
    const std::vector<double> xs = Sweep();
    for (auto _ : state) {
        for (const double x : xs)
            benchmark::DoNotOptimize(korvane::EvaluateFormula(text, x));
    }
    CountSweeps(state);
}

void BM_CompiledSingle(benchmark::State& state) {
    const korvane::CompiledFormula compiled(Canonical(Lagrange(static_cast<int>(state.range(0)))));
    const std::vector<double> xs = Sweep();
    for (auto _ : state) {
        for (const double x : xs)
            benchmark::DoNotOptimize(compiled.Evaluate(x));
    }
    CountSweeps(state);
}

void BM_CompiledBatch(benchmark::State& state) {
    const korvane::CompiledFormula compiled(Canonical(Lagrange(static_cast<int>(state.range(0)))));
    const std::vector<double> xs = Sweep();
    std::vector<korvane::Evaluation> out(xs.size());
    for (auto _ : state) {
        compiled.EvaluateMany(xs, out);
        benchmark::DoNotOptimize(out.data());
    }
    CountSweeps(state);
}

void BM_MuparserSingle(benchmark::State& state) {
    double x = 0;
    mu::Parser parser;
    parser.DefineVar("x", &x);
    if (!MuparserTakes(state, parser, Lagrange(static_cast<int>(state.range(0))))) return;
    const std::vector<double> xs = Sweep();
    for (auto _ : state) {
        for (const double v : xs) {
            x = v;
            benchmark::DoNotOptimize(parser.Eval());
        }
    }
    CountSweeps(state);
}

void BM_NormaliseAndCompile(benchmark::State& state) {
    const std::string text = Lagrange(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(korvane::CompiledFormula(Canonical(text)));
}

// muparser parses lazily on the first evaluation: the parse is SetExpr and that first Eval.
void BM_MuparserParse(benchmark::State& state) {
    const std::string text = Lagrange(static_cast<int>(state.range(0)));
    double x = 0.5;
    {
        mu::Parser parser;
        parser.DefineVar("x", &x);
        if (!MuparserTakes(state, parser, text)) return;
    }
    for (auto _ : state) {
        mu::Parser parser;
        parser.DefineVar("x", &x);
        parser.SetExpr(text);
        benchmark::DoNotOptimize(parser.Eval());
    }
}

// A spline piece as the spline commands write it, compiled the way a plot of many pieces does.
void BM_CompileSplinePiece(benchmark::State& state) {
    const std::string piece =
        Canonical("1.5*(x-3)^3/6+(-0.25)*(4-x)^3/6+(2.125-1.5/6)*(x-3)+(0.75+0.25/6)*(4-x)");
    for (auto _ : state)
        benchmark::DoNotOptimize(korvane::CompiledFormula(piece));
}

#define KORVANE_LAGRANGE_SIZES ->Arg(3)->Arg(12)->Arg(20)->Arg(50)
BENCHMARK(BM_Interpret) KORVANE_LAGRANGE_SIZES;
BENCHMARK(BM_CompiledSingle) KORVANE_LAGRANGE_SIZES;
BENCHMARK(BM_CompiledBatch) KORVANE_LAGRANGE_SIZES;
BENCHMARK(BM_MuparserSingle) KORVANE_LAGRANGE_SIZES;
BENCHMARK(BM_NormaliseAndCompile) KORVANE_LAGRANGE_SIZES;
BENCHMARK(BM_MuparserParse) KORVANE_LAGRANGE_SIZES;
BENCHMARK(BM_CompileSplinePiece);

void BM_NormaliseLagrange300(benchmark::State& state) {
    const std::string text = Lagrange(300);
    for (auto _ : state)
        benchmark::DoNotOptimize(Canonical(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NormaliseLagrange300)->Unit(benchmark::kMillisecond);

void BM_InterpretLagrange300(benchmark::State& state) {
    const std::string text = Canonical(Lagrange(300));
    for (auto _ : state)
        benchmark::DoNotOptimize(korvane::EvaluateFormula(text, 0.123));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_InterpretLagrange300)->Unit(benchmark::kMillisecond);

void BM_CompileLagrange300(benchmark::State& state) {
    const std::string text = Canonical(Lagrange(300));
    for (auto _ : state)
        benchmark::DoNotOptimize(korvane::CompiledFormula(text));
}
BENCHMARK(BM_CompileLagrange300)->Unit(benchmark::kMillisecond);

void BM_CompiledLagrange300(benchmark::State& state) {
    const korvane::CompiledFormula compiled(Canonical(Lagrange(300)));
    double x = 0.123;
    for (auto _ : state) {
        benchmark::DoNotOptimize(compiled.Evaluate(x));
        x += 1e-9;
    }
}
BENCHMARK(BM_CompiledLagrange300)->Unit(benchmark::kMillisecond);

// The formula a 1000-node method run hands to the plot; empty when the run did not get as far.
std::string PlottedFormula(void (*method)(korvane::RunContext&), bool derivatives) {
    const korvane::PlotRequest plot = korvane_bench::FiledPlotOf1000Nodes(method, derivatives);
    return plot.Mode == korvane::PlotMode::Formula ? plot.Formula : std::string();
}
// Compiling the result of a 1000-node run (about 1e6 operations for Lagrange), against its first
// sampling: the plot evaluates it at some 500 x. Cold: each compilation on a thread of its own, as the
// first compilation of a process finds its memory, no scratch kept from an earlier one.
void CompileResult(benchmark::State& state, void (*method)(korvane::RunContext&), bool derivatives,
                   bool cold) {
    const std::string text = Canonical(PlottedFormula(method, derivatives));
    if (text.size() < 100000) {
        state.SkipWithError("the run wrote no 1000-node result formula");
        return;
    }
    const auto compile = [&] { benchmark::DoNotOptimize(korvane::CompiledFormula(text)); };
    for (auto _ : state) {
        if (cold) {
            std::thread(compile).join();
        } else {
            compile();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(CompileResult, Lagrange1000, korvane::RunLagrange, false, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CompileResult, Hermite1000, korvane::RunHermite, true, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CompileResult, Lagrange1000Cold, korvane::RunLagrange, false, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(CompileResult, Hermite1000Cold, korvane::RunHermite, true, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The first sampling of the plot that the compilation precedes: 500 x over the nodes' range.
void SampleResult(benchmark::State& state, void (*method)(korvane::RunContext&), bool derivatives) {
    const korvane::CompiledFormula compiled(Canonical(PlottedFormula(method, derivatives)));
    std::vector<double> xs(500);
    for (std::size_t i = 0; i < xs.size(); ++i)
        xs[i] = 3.0 * static_cast<double>(i) / 499;
    std::vector<korvane::Evaluation> out(xs.size());
    for (auto _ : state) {
        compiled.EvaluateMany(xs, out);
        benchmark::DoNotOptimize(out.data());
    }
    if (out.front().Faulty() || out.front().StepCount < 1000)
        state.SkipWithError("no 1000-node result sampled");
}
BENCHMARK_CAPTURE(SampleResult, Lagrange1000, korvane::RunLagrange, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SampleResult, Hermite1000, korvane::RunHermite, true)->Unit(benchmark::kMillisecond);

}  // namespace
