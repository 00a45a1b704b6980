// Reading function tables and writing numbers: an accepted table of the largest row length, a pasted
// text far beyond it (refused after reading only as far as the limit), the 32 767-node spline table,
// the two number texts, and the peak memory of reading a 60 MiB table.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formula/number_text.h"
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

std::string Fifteen(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15g", v);
    return buffer;
}

// The natural spline's table: x = i/10, y = sin x, 15 significant digits.
std::string SplineTable() {
    std::string x, y;
    for (int i = 0; i < 32767; ++i) {
        x += Fifteen(i / 10.0) + " ";
        y += Fifteen(std::sin(i / 10.0)) + " ";
    }
    return x + "\r\n" + y;
}

void BM_ReadSplineTable(benchmark::State& state) {
    const std::string text = SplineTable();
    for (auto _ : state) {
        const korvane::FunctionTable table = korvane::ReadFunctionTable(text);
        if (table.x.size() != 32767 || table.y.size() != 32767) state.SkipWithError("table not read");
        benchmark::DoNotOptimize(table.echo.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Values as the results hold them: the spline's nodes and values, their products, small and large.
std::vector<double> ResultValues() {
    std::vector<double> values;
    for (int i = 0; i < 4096; ++i) {
        const double x = i / 10.0;
        values.insert(values.end(), {x, std::sin(x), std::sin(x) / 6e-3, x * 1e-7, std::exp(x / 9)});
    }
    return values;
}

template <std::string (*Format)(double)>
void BM_Format(benchmark::State& state) {
    const std::vector<double> values = ResultValues();
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (double v : values) {
            const std::string text = Format(v);
            bytes += text.size();
            benchmark::DoNotOptimize(text.data());
        }
    }
    if (bytes == 0) state.SkipWithError("nothing written");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}

// The text written into a buffer, without a string of its own.
void BM_WriteNumberText(benchmark::State& state) {
    const std::vector<double> values = ResultValues();
    std::size_t bytes = 0;
    char buffer[korvane::kNumberTextCapacity];
    for (auto _ : state) {
        for (double v : values) {
            bytes += korvane::WriteNumberText(v, false, buffer);
            benchmark::DoNotOptimize(buffer);
        }
    }
    if (bytes == 0) state.SkipWithError("nothing written");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}

// A generated table of about 60 MiB in the given shape, within the row limit: 32 767 long decimals
// or sums a row (shapes 0 and 1), or one formula of 30 MiB a row (shape 2).
int EntriesOf(int shape) {
    return shape == 2 ? 1 : 32767;
}

std::string LargeTable(int shape) {
    constexpr std::size_t kTarget = 60u << 20;
    const int kEntries = EntriesOf(shape);
    const std::size_t entry = kTarget / (2 * kEntries) - 1;
    std::string text;
    text.reserve(kTarget + 2 * kEntries + 16);
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < kEntries; ++i) {
            const std::size_t start = text.size();
            if (shape == 0) {  // long decimals: the integer part, a point and digits
                text += std::to_string(row == 0 ? i : i % 97) + ".";
                while (text.size() - start < entry)
                    text += static_cast<char>('0' + (text.size() % 10));
            } else if (shape == 1) {  // formulas: a sum of terms
                text += std::to_string(row == 0 ? i : i % 97);
                while (text.size() - start + 2 < entry)
                    text += "+0";
            } else {  // one long formula in x (which stands for 0)
                text += std::to_string(row + 1);
                while (text.size() - start + 6 < entry)
                    text += "+x*3.5";
            }
            text += ' ';
        }
        text += "\r\n";
    }
    return text;
}

long ResidentKilobytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE) / 1024;
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Peak memory (getrusage) and time of reading the table, measured in a child process that does
// nothing else: the peak after generating the text, the peak after reading it, the seconds of the
// reading.
struct LargeRead {
    long start = 0;  // resident at the start: the pages shared with the benchmark process
    long before = 0;
    long after = 0;
    double seconds = 0;
    std::size_t input = 0;
    bool read = false;
};

LargeRead ReadInChild(int shape) {
    int pipeEnds[2];
    LargeRead result;
    if (pipe(pipeEnds) != 0) return result;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        LargeRead r;
        r.start = ResidentKilobytes();
        const std::string text = LargeTable(shape);
        r.input = text.size();
        r.before = PeakKilobytes();
        const auto start = std::chrono::steady_clock::now();
        const korvane::FunctionTable table = korvane::ReadFunctionTable(text);
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        r.after = PeakKilobytes();
        const std::size_t entries = static_cast<std::size_t>(EntriesOf(shape));
        r.read = table.x.size() == entries && table.y.size() == entries && table.y.back() > 1;
        const ssize_t written = write(pipeEnds[1], &r, sizeof r);
        _exit(written == sizeof r ? 0 : 1);
    }
    close(pipeEnds[1]);
    const ssize_t got = read(pipeEnds[0], &result, sizeof result);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got != sizeof result) result.read = false;
    return result;
}

void BM_ReadLargeTable(benchmark::State& state) {
    LargeRead r;
    for (auto _ : state) {
        r = ReadInChild(static_cast<int>(state.range(0)));
        if (!r.read) state.SkipWithError("table not read");
        state.SetIterationTime(r.seconds);
    }
    const double input = static_cast<double>(r.input);
    state.counters["input_MB"] = input / 1e6;
    // The peak of the child beyond what it shares with this process: the text and its reading.
    state.counters["peak_MB"] = static_cast<double>(r.after - r.start) * 1024 / 1e6;
    // The text is held by the caller: what the reader adds to the peak, per input byte.
    state.counters["reader_bytes_per_byte"] = static_cast<double>(r.after - r.before) * 1024 / input;
}

}  // namespace

// First, while this process is small: the child shares its pages, and reused ones would not count.
BENCHMARK(BM_ReadLargeTable)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFunctionTable)->Arg(32767)->Arg(2000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSplineTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Format<korvane::FormatNumber>)->Name("BM_FormatNumber");
BENCHMARK(BM_Format<korvane::FormatShortNumber>)->Name("BM_FormatShortNumber");
BENCHMARK(BM_WriteNumberText);
