// The evaluator on the formulas a plot samples: a 30-term polynomial and a 300-node Lagrange formula,
// interpreted and compiled, with muparser on the same polynomial as the peer.

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <string>

#include "formula/compiled_formula.h"
#include "formula/evaluator.h"
#include "formula/number_text.h"

namespace {

// 30 terms c*x^k, written as the least-squares fit writes them.
std::string Polynomial() {
    std::string text;
    for (int k = 0; k < 30; ++k) {
        if (k > 0) text += '+';
        text += korvane::FormatNumber(1.0 / (k + 1)) + "*x^" + std::to_string(k);
    }
    return korvane::CleanSigns(text);
}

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

void BM_InterpretPolynomial(benchmark::State& state) {
    const std::string text = Canonical(Polynomial());
    double x = 0.37;
    for (auto _ : state) {
        benchmark::DoNotOptimize(korvane::EvaluateFormula(text, x));
        x += 1e-9;
    }
}
BENCHMARK(BM_InterpretPolynomial);

void BM_CompiledPolynomial(benchmark::State& state) {
    const korvane::CompiledFormula compiled(Canonical(Polynomial()));
    double x = 0.37;
    for (auto _ : state) {
        benchmark::DoNotOptimize(compiled.Evaluate(x));
        x += 1e-9;
    }
}
BENCHMARK(BM_CompiledPolynomial);

void BM_MuparserPolynomial(benchmark::State& state) {
    std::string text;
    for (int k = 0; k < 30; ++k) {
        if (k > 0) text += '+';
        text += korvane::FormatNumber(1.0 / (k + 1)) + "*x^" + std::to_string(k);
    }
    double x = 0.37;
    mu::Parser parser;
    parser.DefineVar("x", &x);
    parser.SetExpr(text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser.Eval());
        x += 1e-9;
    }
}
BENCHMARK(BM_MuparserPolynomial);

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

}  // namespace
