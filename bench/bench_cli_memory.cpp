// The memory a small `korvane-cli run` takes: a two-point linear run, its table from a file or a pipe
// on standard input. Each iteration runs the real program in a child; the counters are its peak
// resident memory and the least address space (RLIMIT_AS, found by bisection to 1 MiB) in which
// the run still succeeds. Beside it, the reader alone on a 60 MiB input, from a file or a pipe: its
// peak resident memory per input byte.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "text/files.h"
#include "text/size_limits.h"

namespace {

constexpr char kTable[] = "1 2\r\n3 5\r\n";

struct ChildRun {
    bool ok = false;
    long peakKib = 0;
};

// Runs `korvane-cli run linear --answer 1.5 --answer no` with the table on standard input, read from
// a file or from a pipe, under an address-space limit (0: none).
ChildRun RunCli(bool pipeInput, rlim_t addressSpace) {
    char tableFile[] = "/tmp/korvane-bench-table-XXXXXX";
    const int file = ::mkstemp(tableFile);
    if (file < 0 || ::write(file, kTable, sizeof kTable - 1) != static_cast<ssize_t>(sizeof kTable - 1))
        return {};
    ::lseek(file, 0, SEEK_SET);
    int pipeEnds[2] = {-1, -1};
    if (pipeInput && ::pipe(pipeEnds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeInput ? pipeEnds[0] : file, STDIN_FILENO);
        for (const int fd : {file, pipeEnds[0], pipeEnds[1]}) {
            if (fd > STDERR_FILENO) ::close(fd);
        }
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        if (addressSpace != 0) {
            const rlimit limit{addressSpace, addressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        ::execl(KORVANE_CLI_PATH, "korvane-cli", "run", "linear", "--answer", "1.5", "--answer", "no",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pipeInput) {
        ::close(pipeEnds[0]);
        const bool written =
            ::write(pipeEnds[1], kTable, sizeof kTable - 1) == static_cast<ssize_t>(sizeof kTable - 1);
        ::close(pipeEnds[1]);
        if (!written) std::fputs("cannot feed the pipe\n", stderr);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    ::close(file);
    ::unlink(tableFile);
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, usage.ru_maxrss};
}

// The least address space, in MiB, in which the run succeeds.
double LeastAddressSpaceMib(bool pipeInput) {
    constexpr rlim_t kMib = 1 << 20;
    rlim_t low = 1;     // fails
    rlim_t high = 512;  // succeeds
    if (!RunCli(pipeInput, high * kMib).ok) return -1;
    while (high - low > 1) {
        const rlim_t middle = (low + high) / 2;
        (RunCli(pipeInput, middle * kMib).ok ? high : low) = middle;
    }
    return static_cast<double>(high);
}

void BM_CliTwoPointRunMemory(benchmark::State& state) {
    const bool pipeInput = state.range(0) == 1;
    long peakKib = 0;
    for (auto _ : state) {
        const ChildRun run = RunCli(pipeInput, 0);
        if (!run.ok) {
            state.SkipWithError("korvane-cli run failed");
            return;
        }
        peakKib = std::max(peakKib, run.peakKib);
    }
    state.counters["peak_rss_kib"] = static_cast<double>(peakKib);
    state.counters["address_space_mib"] = LeastAddressSpaceMib(pipeInput);
    state.SetLabel(pipeInput ? "table from a pipe" : "table from a file");
}
BENCHMARK(BM_CliTwoPointRunMemory)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);

// Reads 60 MiB in a child, from a file or through a pipe that the parent fills; its peak RSS in KiB.
long ReadSixtyMibPeakKib(bool pipeInput) {
    constexpr std::size_t kSize = std::size_t{60} << 20;
    // Written a block at a time, so that the child inherits no copy of the input.
    const std::string block(std::size_t{1} << 20, '7');
    const auto feed = [&block](int fd) {
        for (std::size_t done = 0; done < kSize; done += block.size()) {
            if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) return false;
        }
        return true;
    };
    char name[] = "/tmp/korvane-bench-input-XXXXXX";
    const int file = ::mkstemp(name);
    if (file < 0) return -1;
    ::unlink(name);
    if (!pipeInput && !feed(file)) return -1;
    ::lseek(file, 0, SEEK_SET);
    int ends[2] = {-1, -1};
    if (pipeInput && ::pipe(ends) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        if (pipeInput) ::close(ends[1]);
        const korvane::text::FileRead read =
            korvane::text::ReadOpenFile(pipeInput ? ends[0] : file, korvane::kInputLimit);
        ::_exit(read.bytes.size() == kSize ? 0 : 1);
    }
    if (pipeInput) {
        ::close(ends[0]);
        feed(ends[1]);
        ::close(ends[1]);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    ::close(file);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

void BM_ReadSixtyMibMemory(benchmark::State& state) {
    const bool pipeInput = state.range(0) == 1;
    long peakKib = 0;
    for (auto _ : state)
        peakKib = std::max(peakKib, ReadSixtyMibPeakKib(pipeInput));
    state.counters["peak_rss_kib"] = static_cast<double>(peakKib);
    state.counters["bytes_per_input_byte"] =
        static_cast<double>(peakKib) * 1024 / static_cast<double>(60 << 20);
    state.SetLabel(pipeInput ? "from a pipe" : "from a file");
}
BENCHMARK(BM_ReadSixtyMibMemory)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
