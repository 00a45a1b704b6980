// The memory a small `korvane-cli run` takes: a two-point linear run, its table from a file or a pipe
// on standard input. Each iteration runs the real program in a child; the counters are its peak
// resident memory and the least address space (RLIMIT_AS, found by bisection to 1 MiB) in which
// the run still succeeds.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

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

}  // namespace
