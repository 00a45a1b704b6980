#include "text/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <random>
#include <utility>

namespace korvane::text {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = other.Release();
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
}

int FileDescriptor::Release() {
    return std::exchange(m_fd, -1);
}

bool FileDescriptor::Close() {
    const int fd = Release();
    return fd < 0 || ::close(fd) == 0;
}

namespace {

constexpr std::size_t kReadBlock = std::size_t{64} * 1024;

FileRead ReadFailed(ReadFailure failure, int error) {
    FileRead result;
    result.failure = failure;
    result.error = error;
    return result;
}

// Room for the next read: the file's remaining length when it tells it, else twice what was read
// so far, never more than one byte beyond the limit.
void MakeRoom(std::string& bytes, std::size_t expected, std::size_t ceiling) {
    if (bytes.size() < bytes.capacity()) return;
    const std::size_t wanted = std::max({expected + 1, bytes.size() * 2, kReadBlock});
    bytes.reserve(std::min(wanted, ceiling));
}

}  // namespace

FileRead ReadOpenFile(int fd, std::size_t limit) {
    limit = std::min<std::size_t>(limit, PTRDIFF_MAX - 1);
    struct stat info {};
    std::size_t expected = 0;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const off_t position = std::max<off_t>(::lseek(fd, 0, SEEK_CUR), 0);
        const auto remaining = static_cast<std::int64_t>(std::max<off_t>(info.st_size - position, 0));
        if (remaining > static_cast<std::int64_t>(limit)) {
            FileRead result;
            result.length = remaining;
            return result;
        }
        expected = static_cast<std::size_t>(remaining);
    }
    // Read until the end rather than trusting st_size: files of the proc kind report 0 and still
    // have content. One byte beyond the limit tells that the file has grown past it.
    std::string bytes;
    const std::size_t ceiling = limit + 1;
    while (bytes.size() < ceiling) {
        MakeRoom(bytes, expected, ceiling);
        const std::size_t start = bytes.size();
        bytes.resize(std::min(bytes.capacity(), ceiling));
        const ssize_t n = ::read(fd, bytes.data() + start, bytes.size() - start);
        bytes.resize(start + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ReadFailed(ReadFailure::CannotRead, errno);
        if (n == 0) break;
    }
    FileRead result;
    result.length = static_cast<std::int64_t>(bytes.size());
    if (bytes.size() <= limit) result.bytes = std::move(bytes);
    return result;
}

FileRead ReadFile(const std::string& path, std::size_t limit, SpecialFiles special) {
    const bool refuse = special == SpecialFiles::Refuse;
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; fstat then refuses it.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (refuse ? O_NONBLOCK : 0)));
    if (!file.Valid()) return ReadFailed(ReadFailure::CannotOpen, errno);
    if (refuse) {
        struct stat info {};
        if (::fstat(file.Get(), &info) != 0) return ReadFailed(ReadFailure::CannotOpen, errno);
        if (!S_ISREG(info.st_mode)) return ReadFailed(ReadFailure::NotRegularFile, 0);
        ::fcntl(file.Get(), F_SETFL, ::fcntl(file.Get(), F_GETFL) & ~O_NONBLOCK);
    }
    return ReadOpenFile(file.Get(), limit);
}

namespace {

FileWrite WriteFailed(WriteFailure failure, int error = 0) {
    FileWrite result;
    result.failure = failure;
    result.error = error;
    return result;
}

// The folder part of a path, with its final slash; empty for a bare name.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a path names once the symbolic links of its last part are followed, also when the last
// link names a file that does not exist yet; nothing, with errno set, on a loop of links.
std::optional<std::string> FollowLinks(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4095) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return path;
        target.resize(static_cast<std::size_t>(n));
        if (!target.starts_with('/')) target.insert(0, FolderOf(path));
        path = std::move(target);
    }
    errno = ELOOP;
    return std::nullopt;
}

// The start of the hidden names of the target's temporary files: ".name." (then pid-number.tmp).
std::string TemporaryPrefix(const std::string& target) {
    const std::string folder = FolderOf(target);
    return "." + target.substr(folder.size()) + ".";
}

// A hidden name beside the target for the temporary file.
std::string TemporaryName(const std::string& target) {
    static std::random_device device;
    return FolderOf(target) + TemporaryPrefix(target) + std::to_string(::getpid()) + "-" +
           std::to_string(device() % 1000000) + ".tmp";
}

// Removes the temporary files of this target whose writer is gone: a writer killed in the instant
// between naming its finished file and renaming it over the target leaves one behind.
void RemoveOrphanedTemporaries(const std::string& target) {
    const std::string folder = FolderOf(target);
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return;
    const std::string prefix = TemporaryPrefix(target);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix) || !name.ends_with(".tmp")) continue;
        const std::string_view rest = name.substr(prefix.size());
        int pid = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        if (error != std::errc() || end == rest.data() || *end != '-' || pid <= 0) continue;
        if (::kill(pid, 0) != 0 && errno == ESRCH) ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// The temporary file: its descriptor and, once it has one, its name, which is removed unless the
// file was renamed into place.
struct Temporary {
    FileDescriptor file;
    std::string name;
    Temporary() = default;
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary() {
        if (!name.empty()) ::unlink(name.c_str());
    }
};

// Gives the temporary file a new hidden name beside the target: TAKE tries one (true when the name
// is now the file's); up to 100 are tried while the names are in use, any other failure ends it.
template <class Take>
bool TakeFreshName(const std::string& target, Temporary& temporary, Take take) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TemporaryName(target);
        if (take(name)) {
            temporary.name = std::move(name);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// Opens the temporary file: unnamed in the target's folder where the file system allows it, else
// under a new hidden name. Permissions are those of a new file; the umask applies.
bool CreateTemporary(const std::string& target, TemporaryFile kind, Temporary& temporary) {
    if (kind == TemporaryFile::Unnamed && ::access("/proc/self/fd", X_OK) == 0) {
        const std::string folder = FolderOf(target);
        temporary.file = FileDescriptor(
            ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        if (temporary.file.Valid()) return true;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
    }
    return TakeFreshName(target, temporary, [&temporary](const std::string& name) {
        temporary.file =
            FileDescriptor(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
        return temporary.file.Valid();
    });
}

// Gives an unnamed temporary file its hidden name, the step before the rename.
bool NameTemporary(const std::string& target, Temporary& temporary) {
    if (!temporary.name.empty()) return true;
    const std::string self = "/proc/self/fd/" + std::to_string(temporary.file.Get());
    return TakeFreshName(target, temporary, [&self](const std::string& name) {
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    });
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Syncs the folder so that the rename itself survives a crash; a folder that cannot be synced
// costs only that.
void SyncFolder(const std::string& target) {
    const std::string folder = FolderOf(target);
    const FileDescriptor dir(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Valid()) ::fsync(dir.Get());
}

// Writes, sets the kept permissions and owner, checks the length and syncs.
FileWrite FillTemporary(int fd, std::string_view bytes, const std::optional<struct stat>& old) {
    if (!WriteAll(fd, bytes)) return WriteFailed(WriteFailure::CannotWrite, errno);
    struct stat written {};
    if (::fstat(fd, &written) != 0) return WriteFailed(WriteFailure::CannotWrite, errno);
    if (written.st_size != static_cast<off_t>(bytes.size())) {
        FileWrite result = WriteFailed(WriteFailure::ShortFile);
        result.written = written.st_size;
        result.expected = static_cast<std::int64_t>(bytes.size());
        return result;
    }
    if (old) {
        // The owner, or the group at least, where the system allows it; else the file becomes the
        // writer's, as any new file would.
        if ((old->st_uid != written.st_uid || old->st_gid != written.st_gid) &&
            ::fchown(fd, old->st_uid, old->st_gid) != 0 &&
            ::fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0) {
            errno = 0;
        }
        // Only a mode that differs is set: file systems without modes (FAT) refuse any change.
        const mode_t mode = old->st_mode & 0777;
        if ((written.st_mode & 0777) != mode && ::fchmod(fd, mode) != 0) {
            return WriteFailed(WriteFailure::CannotWrite, errno);
        }
    }
    if (::fsync(fd) != 0 && errno != EINVAL) return WriteFailed(WriteFailure::CannotWrite, errno);
    return {};
}

}  // namespace

FileWrite WriteFile(const std::string& path, std::string_view bytes, TemporaryFile kind) {
    if (path.empty()) return WriteFailed(WriteFailure::NoName);
    const std::optional<std::string> target = FollowLinks(path);
    if (!target) return WriteFailed(WriteFailure::CannotWrite, errno);
    std::optional<struct stat> old;
    if (struct stat info{}; ::stat(target->c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return WriteFailed(WriteFailure::NotRegularFile);
        // Refused by its permission bits, not by access(): the superuser may write anything.
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return WriteFailed(WriteFailure::ReadOnly);
        old = info;
    } else if (errno != ENOENT) {
        return WriteFailed(WriteFailure::CannotWrite, errno);
    }

    Temporary temporary;
    if (!CreateTemporary(*target, kind, temporary)) return WriteFailed(WriteFailure::CannotCreate, errno);
    if (FileWrite filled = FillTemporary(temporary.file.Get(), bytes, old); !filled.Ok()) return filled;
    if (!NameTemporary(*target, temporary) || !temporary.file.Close() ||
        ::rename(temporary.name.c_str(), target->c_str()) != 0) {
        return WriteFailed(WriteFailure::CannotWrite, errno);
    }
    temporary.name.clear();
    RemoveOrphanedTemporaries(*target);
    SyncFolder(*target);
    return {};
}

std::string WriteFailureText(const FileWrite& result) {
    if (!result.failure) return {};
    switch (*result.failure) {
        case WriteFailure::NoName:
            return "no file name";
        case WriteFailure::NotRegularFile:
            return "not a regular file";
        case WriteFailure::ReadOnly:
            return "the file is read-only";
        case WriteFailure::ShortFile:
            return "the file holds " + std::to_string(result.written) + " bytes instead of " +
                   std::to_string(result.expected);
        case WriteFailure::CannotCreate:
        case WriteFailure::CannotWrite:
            break;
    }
    return std::strerror(result.error != 0 ? result.error : EIO);
}

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace korvane::text
