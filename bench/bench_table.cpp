// Reading function tables: an accepted table of the largest row length, and a pasted text far
// beyond it, which is refused after reading only as far as the limit.

#include <benchmark/benchmark.h>

#include <string>

#include "table/function_table.h"

namespace {

std::string Rows(int entries) {
    std::string x, y;
    for (int i = 0; i < entries; ++i) {
        x += std::to_string(i) + " ";
        y += std::to_string(i % 97) + " ";
    }
    return x + "\r\n" + y;
}

void BM_ReadFunctionTable(benchmark::State& state) {
    const std::string text = Rows(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const korvane::FunctionTable table = korvane::ReadFunctionTable(text);
        benchmark::DoNotOptimize(table.echo.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(BM_ReadFunctionTable)->Arg(32767)->Arg(2000000)->Unit(benchmark::kMillisecond);
