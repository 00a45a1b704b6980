#include "cli/cli_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "text/files.h"
#include "text/large_buffers.h"

namespace korvane::cli {

namespace {

int g_outputError = 0;  // errno of the first failed write to standard output, 0 while none failed

// Keeps the first error, as later ones are often only its consequences. A zero errno becomes EIO,
// because zero in g_outputError means that nothing failed.
void NoteOutputError(int error) {
    if (g_outputError == 0) g_outputError = error != 0 ? error : EIO;
}

std::string Reason(int error) {
    return std::strerror(error);
}

}  // namespace

void PrepareProcess() {
    text::IgnoreFileSizeSignal();
    ReturnLargeBuffersToTheSystem();
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Opened the other way round, so every read or write on it fails with EBADF.
        const int held = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

void WriteOut(std::string_view text) {
    if (g_outputError != 0 || text.empty()) return;
    // Cleared so that a short write which sets no errno is recorded as EIO and not as some older
    // error.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) NoteOutputError(errno);
}

bool OutputFailed() {
    return g_outputError != 0 || std::ferror(stdout) != 0;
}

int FinishOutput(int status) {
    errno = 0;
    if (std::fflush(stdout) != 0) NoteOutputError(errno);
    // The stream's error flag also catches a failure that the flush itself doesn't report.
    if (std::ferror(stdout) != 0) NoteOutputError(EIO);
    errno = 0;
    if (std::fclose(stdout) != 0) NoteOutputError(errno);
    if (g_outputError == 0) return status;
    std::fprintf(stderr, "korvane-cli: cannot write standard output: %s\n", Reason(g_outputError).c_str());
    return 2;
}

std::optional<std::string> ReadInput(const std::optional<std::string>& file, std::string& error) {
    const std::string source = file ? "'" + *file + "'" : std::string("standard input");
    // Any kind of file: a FIFO or a process substitution is how a table comes from another command.
    text::FileRead read = file ? text::ReadFile(*file, kInputLimit, text::SpecialFiles::Read)
                               : text::ReadOpenFile(STDIN_FILENO, kInputLimit);
    if (read.failure) {
        // A directory fails with EISDIR, a closed standard input with EBADF.
        error = "cannot read " + source + ": " + Reason(read.error);
        return std::nullopt;
    }
    if (read.length > static_cast<std::int64_t>(kInputLimit)) {
        error = source + " holds more than 64 MiB; no table a method accepts is that large";
        return std::nullopt;
    }
    return std::move(read.bytes);
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
    const text::FileWrite written = text::WriteFile(path, bytes);
    error = text::WriteFailureText(written);
    return written.Ok();
}

}  // namespace korvane::cli
