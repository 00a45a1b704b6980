#include "cli/cli_io.h"

#include "text/large_buffers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace korvane::cli {

namespace {

int g_outputError = 0;  // errno of the first failed write to standard output, 0 while none failed

void NoteOutputError(int error) {
    if (g_outputError == 0) g_outputError = error != 0 ? error : EIO;
}

std::string Reason(int error) {
    return std::strerror(error);
}

// Closes a descriptor on every path.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    // Closes now and reports whether the close succeeded.
    bool Close() {
        const int f = fd;
        fd = -1;
        return ::close(f) == 0;
    }
};

bool WriteAll(int fd, std::string_view bytes, int& error) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Creates a new file beside target, named after it, with the permissions a new file gets.
int CreateTemporary(const std::string& target, std::string& name) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::random_device device;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder;
        name.append(".").append(base).append(".").append(std::to_string(::getpid())).append("-");
        name.append(std::to_string(device() % 1000000)).append(".tmp");
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

void PrepareProcess() {
    std::signal(SIGXFSZ, SIG_IGN);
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
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) NoteOutputError(errno);
}

bool OutputFailed() {
    return g_outputError != 0 || std::ferror(stdout) != 0;
}

int FinishOutput(int status) {
    errno = 0;
    if (std::fflush(stdout) != 0) NoteOutputError(errno);
    if (std::ferror(stdout) != 0) NoteOutputError(EIO);
    errno = 0;
    if (std::fclose(stdout) != 0) NoteOutputError(errno);
    if (g_outputError == 0) return status;
    std::fprintf(stderr, "korvane-cli: cannot write standard output: %s\n", Reason(g_outputError).c_str());
    return 2;
}

std::optional<std::string> ReadInput(const std::optional<std::string>& file, std::string& error) {
    const std::string source = file ? "'" + *file + "'" : std::string("standard input");
    Descriptor opened;
    if (file) {
        opened.fd = ::open(file->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (opened.fd < 0) {
            error = "cannot read " + source + ": " + Reason(errno);
            return std::nullopt;
        }
    }
    const int fd = file ? opened.fd : STDIN_FILENO;
    std::string bytes;
    constexpr std::size_t kBlock = std::size_t{64} * 1024;
    // Address space for the largest input at once: pages that are never read into are never touched,
    // and no regrowth copies the text.
    bytes.reserve(kInputLimit + kBlock);
    for (;;) {
        const std::size_t start = bytes.size();
        bytes.resize(start + kBlock);
        const ssize_t n = ::read(fd, bytes.data() + start, kBlock);
        bytes.resize(start + static_cast<std::size_t>(n > 0 ? n : 0));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // A directory fails here with EISDIR, a closed standard input with EBADF.
            error = "cannot read " + source + ": " + Reason(errno);
            return std::nullopt;
        }
        if (n == 0) return bytes;
        if (bytes.size() > kInputLimit) {
            error = source + " holds more than 64 MiB; no table a method accepts is that large";
            return std::nullopt;
        }
    }
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
    const auto fail = [&](const std::string& why) {
        error = why;
        return false;
    };
    if (path.empty()) return fail("no file name");

    // A symbolic link stays; the file it names is replaced.
    std::string target = path;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }
    std::optional<mode_t> keptMode;
    if (::stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return fail("not a regular file");
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return fail("the file is read-only");
        keptMode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        return fail(Reason(errno));
    }

    std::string temporary;
    Descriptor file(CreateTemporary(target, temporary));
    if (file.fd < 0) return fail(Reason(errno));
    const auto discard = [&](const std::string& why) {
        if (file.fd >= 0) file.Close();
        ::unlink(temporary.c_str());
        return fail(why);
    };
    int writeError = 0;
    if (!WriteAll(file.fd, bytes, writeError)) return discard(Reason(writeError));
    if (keptMode && ::fchmod(file.fd, *keptMode) != 0) return discard(Reason(errno));
    struct stat written {};
    if (::fstat(file.fd, &written) != 0) return discard(Reason(errno));
    if (written.st_size != static_cast<off_t>(bytes.size())) {
        return discard("the file holds " + std::to_string(written.st_size) + " bytes instead of " +
                       std::to_string(bytes.size()));
    }
    if (::fsync(file.fd) != 0 && errno != EINVAL) return discard(Reason(errno));
    if (!file.Close()) return discard(Reason(errno));
    if (::rename(temporary.c_str(), target.c_str()) != 0) return discard(Reason(errno));
    return true;
}

}  // namespace korvane::cli
