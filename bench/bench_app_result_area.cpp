// The result area with large results: a run that writes megabytes in many appends, shown in Text2.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <string>

#include "app/vantrel.h"

namespace {

void WriteManyLines(korvane::RunContext& run) {
    run.SetResultText("head\r\n");
    for (int i = 0; i < 50000; ++i)
        run.AppendResultText("  " + std::to_string(i * 0.25) + "    1.5E+15\r\n");
}

const korvane::MethodEntry kMethods[] = {
    {"probeLong", "long", "long", "", WriteManyLines},
};

void BM_RunWritingMegabytes(benchmark::State& state) {
    korvane::Vantrel window(kMethods);
    for (auto _ : state) {
        window.RunMethod(kMethods[0]);
        benchmark::DoNotOptimize(window.Text2()->document()->blockCount());
    }
    state.counters["bytes"] = static_cast<double>(window.ResultText().size());
}
BENCHMARK(BM_RunWritingMegabytes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
