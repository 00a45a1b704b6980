#include "app/text_file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

namespace korvane {

namespace {

// Closes a file descriptor on every path.
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

ReadFileResult ReadFileBytes(const QString& path, std::int64_t limit) {
    ReadFileResult result;
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; fstat then refuses it.
    const FdCloser file{::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
        result.failure = ReadFailure::CannotOpen;
        return result;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        result.failure = ReadFailure::CannotOpen;
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.failure = ReadFailure::NotRegularFile;
        return result;
    }
    ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
    if (info.st_size > limit) {
        result.length = info.st_size;
        return result;
    }
    // Read until the end rather than trusting st_size: files of the proc kind report 0 and still
    // have content. One byte beyond the limit tells that the file has grown past it.
    std::string bytes(static_cast<std::size_t>(limit) + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.failure = ReadFailure::CannotRead;
            return result;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    result.length = static_cast<std::int64_t>(got);
    if (result.length <= limit) {
        bytes.resize(got);
        result.bytes = std::move(bytes);
    }
    return result;
}

bool WriteFileAtomically(const QString& path, std::string_view bytes) {
    if (path.isEmpty()) return false;
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return false;
        // A file that nobody may write is marked read-only; the superuser would otherwise replace it
        // and QSaveFile would give the new file an owner write permission.
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    // QSaveFile commits whatever reached the disk after a short write, so every write is checked
    // here and the temporary file is dropped on the first shortfall.
    constexpr std::size_t kBlock = std::size_t{64} * 1024;
    bool good = true;
    for (std::size_t done = 0; good && done < bytes.size();) {
        const std::size_t block = std::min(kBlock, bytes.size() - done);
        const qint64 written = file.write(bytes.data() + done, static_cast<qint64>(block));
        good = written == static_cast<qint64>(block);
        done += block;
    }
    good = good && file.flush() && file.error() == QFileDevice::NoError &&
           file.size() == static_cast<qint64>(bytes.size());
    if (!good) {
        file.cancelWriting();
        file.commit();  // discards the temporary file
        return false;
    }
    return file.commit();
}

}  // namespace korvane
