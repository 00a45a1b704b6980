#pragma once
// The one way both programs read and write files: reads that never block on special files and stop
// at a size limit, and writes that replace a file whole or leave it exactly as it was.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::text {

// A file descriptor, closed on every path.
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    // Gives the descriptor up without closing it.
    int Release();
    // Closes now; whether the close succeeded (a write can fail only at the close on some file systems).
    bool Close();

  private:
    int m_fd = -1;
};

enum class ReadFailure { CannotOpen, NotRegularFile, CannotRead };

struct FileRead {
    std::optional<ReadFailure> failure;
    int error = 0;            // the errno of the failure
    std::int64_t length = 0;  // bytes in the file, or limit + 1 for a stream that went on past it
    std::string bytes;        // the bytes, when the length is at most the limit
};

// Whether a file that is not a regular one (a FIFO, a device, a directory) is refused before
// anything is read from it, or read like a stream.
enum class SpecialFiles { Refuse, Read };

// Reads the file whole when it holds at most `limit` bytes; a longer one reports its length only.
// Memory grows with what is read, never to the limit up front.
FileRead ReadFile(const std::string& path, std::size_t limit, SpecialFiles special = SpecialFiles::Refuse);

// The same for an open descriptor of any kind (standard input), read from where it stands.
FileRead ReadOpenFile(int fd, std::size_t limit);

enum class WriteFailure {
    NoName,          // the path is empty
    NotRegularFile,  // the target exists and is a FIFO, a device, a directory...
    ReadOnly,        // the target has no write permission for anyone (checked also for the superuser)
    CannotCreate,    // no temporary file can be made in the target's folder
    CannotWrite,     // a write, the sync, the close or the rename failed
    ShortFile,       // the temporary file does not hold every byte
};

struct FileWrite {
    std::optional<WriteFailure> failure;
    int error = 0;              // the errno of the failure
    std::int64_t written = 0;   // for ShortFile: what the temporary file holds
    std::int64_t expected = 0;  // for ShortFile: what it should hold
    bool Ok() const { return !failure; }
};

// How the temporary file is made: one that has no name until it is complete (O_TMPFILE, so that
// even a killed process leaves nothing behind) where the file system has such files, else a hidden
// file beside the target; Named forces the second way (for tests of it).
enum class TemporaryFile { Unnamed, Named };

// Replaces (or creates) the file `path` with `bytes`: written completely to a temporary file in the
// target's folder, synced and renamed over it. A symbolic link stays and the file it names is
// replaced; an existing file keeps its permission bits (and, where allowed, its owner). On failure the
// target is untouched and no temporary file remains.
FileWrite WriteFile(const std::string& path, std::string_view bytes,
                    TemporaryFile temporary = TemporaryFile::Unnamed);

// Why a write failed, in a few words ("the file is read-only", or the system's text of the errno).
std::string WriteFailureText(const FileWrite& result);

// Called once at the start of each program: a write beyond the file-size limit (ulimit -f) then
// fails with EFBIG, reported like any other failed write, instead of ending the process.
void IgnoreFileSizeSignal();

}  // namespace korvane::text
