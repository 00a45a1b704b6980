#pragma once
// Reading and writing the bytes of text files without blocking on special files and without ever
// leaving a half-written file in place of a good one.

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

enum class ReadFailure { CannotOpen, NotRegularFile, CannotRead };

struct ReadFileResult {
    std::optional<ReadFailure> failure;
    std::int64_t length = 0;  // the file's length in bytes
    std::string bytes;        // its bytes, when the length is at most the limit
};

// Reads a regular file whole when it holds at most `limit` bytes; a longer file reports its length
// only. Devices, FIFOs and directories are refused before anything is read from them.
ReadFileResult ReadFileBytes(const QString& path, std::int64_t limit);

// Replaces (or creates) the regular file `path` with `bytes` through a temporary file in the same
// folder that is renamed over it only when every byte has been written and synced. On failure the
// previous file is untouched and the temporary file is gone. A target that exists but is not a
// regular file, or is marked read-only, is refused.
bool WriteFileAtomically(const QString& path, std::string_view bytes);

}  // namespace korvane
