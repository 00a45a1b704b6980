/*
 * Forks a child, wires up its streams, limits and environment, executes the program and then waits
 * for it. Captured output goes to temporary files instead of pipes, so the parent can wait first
 * and read afterwards without the child stalling on a full pipe. Setup failures in the child come
 * back as exit status 120 (a stream file did not open) or 121 (exec failed).
 */
#include "support/cli_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace korvane::test {

std::string CliPath() {
    // KORVANE_BIN names a folder and takes precedence over the path compiled in.
    const char* bin = std::getenv("KORVANE_BIN");
    return bin ? std::string(bin) + "/korvane-cli" : std::string(KORVANE_CLI_PATH);
}

namespace {

// The whole content of an open file, read from its start.
std::string Drain(std::FILE* file) {
    std::string bytes;
    // The child wrote through a duplicate of this descriptor and so moved the shared offset to the
    // end of its output; without the rewind nothing would be read.
    std::rewind(file);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

}  // namespace

CliOutcome RunCli(const CliCall& call) {
    const std::string cli = CliPath();
    CliOutcome outcome;
    std::FILE* err = std::tmpfile();
    std::FILE* out = call.out.kind == CliStream::Default ? std::tmpfile() : nullptr;
    if (err == nullptr || (call.out.kind == CliStream::Default && out == nullptr)) {
        ADD_FAILURE() << "no temporary file for the CLI's output";
        return outcome;
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // An ignored signal stays ignored across exec, so a disposition inherited from the test
        // program has to be undone here.
        std::signal(SIGXFSZ, SIG_DFL);
        const auto place = [](const CliStream& stream, int fd, int flags) {
            if (stream.kind == CliStream::Closed) ::close(fd);
            if (stream.kind == CliStream::File) {
                const int opened = ::open(stream.path.c_str(), flags, 0644);
                if (opened < 0) ::_exit(120);
                ::dup2(opened, fd);
                ::close(opened);
            }
        };
        place(call.in, 0, O_RDONLY);
        if (out != nullptr) {
            ::dup2(::fileno(out), 1);
        } else {
            place(call.out, 1, O_WRONLY | O_CREAT | O_TRUNC);
        }
        ::dup2(::fileno(err), 2);
        const auto limit = [](int resource, const std::optional<rlim_t>& value) {
            if (!value) return;
            const rlimit limit{*value, *value};
            ::setrlimit(resource, &limit);
        };
        // Set after the stream files are opened; the file-size limit also covers the temporary
        // files that capture output.
        limit(RLIMIT_FSIZE, call.fileSizeLimit);
        limit(RLIMIT_AS, call.addressSpaceLimit);
        // putenv keeps the pointer itself, which stays valid because the strings belong to `call`
        // until exec replaces the process.
        for (const std::string& variable : call.environment)
            ::putenv(const_cast<char*>(variable.c_str()));
        std::vector<char*> argv{const_cast<char*>(cli.c_str())};
        for (const std::string& a : call.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(cli.c_str(), argv.data());
        ::_exit(121);
    }
    int status = 0;
    // When fork fails, pid is -1 and the outcome keeps status -1 and signal 0.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    }
    if (out != nullptr) outcome.out = Drain(out);
    outcome.err = Drain(err);
    return outcome;
}

std::string Joined(const std::vector<std::string>& args) {
    std::string joined;
    for (const std::string& a : args)
        joined += (joined.empty() ? "" : " ") + a;
    return joined;
}

}  // namespace korvane::test
