// The result area with large results: a run that writes megabytes in many appends, shown in Text2.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QPlainTextEdit>
#include <cmath>
#include <string>

#include "app/result_rows.h"
#include "app/vantrel.h"
#include "formula/number_text.h"
#include "methods/methods.h"
#include "methods/scripted_context.h"
#include "offscreen_main.h"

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
    if (window.ResultText().size() < 1000000) state.SkipWithError("the run wrote less than a megabyte");
    state.counters["bytes"] = static_cast<double>(window.ResultText().size());
}
BENCHMARK(BM_RunWritingMegabytes)->Unit(benchmark::kMillisecond);

// The Text2 text of a 1000-node Lagrange run through nodes in [0, 3): the echoed table and a formula
// line of megabytes. Empty when the method refused the table, which the benchmarks report.
const QString& LagrangeResult() {
    static const QString text = [] {
        std::string x, y;
        for (int i = 0; i < 1000; ++i) {
            x += korvane::FormatNumber(3.0 * i / 1000) + " ";
            y += korvane::FormatNumber(std::sin(3.0 * i / 1000)) + " ";
        }
        korvane::ScriptedContext run(
            x + "\r\n" + y, {korvane::ScriptedAnswer::Cancel(), korvane::ScriptedAnswer::Typed("no")});
        korvane::RunLagrange(run);
        if (run.Refused() || run.ResultText().find(" L(x)=") == std::string::npos) return QString();
        QString shown = QString::fromStdString(run.ResultText());
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return shown;
    }();
    return text;
}

// From the finished result to its first paint in a result area of the window's size, with rows of
// the given length (0: lines unbroken); with `paintOnly` the time of setting the text is left out.
void FirstPaint(benchmark::State& state, bool paintOnly) {
    const QString& text = LagrangeResult();
    if (text.isEmpty()) {
        state.SkipWithError("the 1000-node Lagrange run wrote no formula");
        return;
    }
    const qsizetype rowLength = state.range(0) > 0 ? state.range(0) : text.size();
    for (auto _ : state) {
        if (paintOnly) state.PauseTiming();
        QPlainTextEdit area;
        area.setLineWrapMode(QPlainTextEdit::NoWrap);
        area.resize(400, 300);
        QList<int> continued;
        area.setPlainText(korvane::ResultRows(text, rowLength, continued));
        if (paintOnly) state.ResumeTiming();
        const QPixmap painted = area.viewport()->grab();
        benchmark::DoNotOptimize(painted.cacheKey());
    }
    state.counters["chars"] = static_cast<double>(text.size());
}
void BM_FirstPaintOfALongResult(benchmark::State& state) {
    FirstPaint(state, false);
}
void BM_FirstPaintOfALongResultPaintOnly(benchmark::State& state) {
    FirstPaint(state, true);
}
BENCHMARK(BM_FirstPaintOfALongResultPaintOnly)
    ->Arg(0)
    ->Arg(49152)
    ->Arg(9600)
    ->Arg(4800)
    ->Arg(2400)
    ->Arg(1200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPaintOfALongResult)
    ->Arg(0)
    ->Arg(49152)
    ->Arg(19200)
    ->Arg(9600)
    ->Arg(4800)
    ->Arg(2400)
    ->Arg(1200)
    ->Arg(600)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
