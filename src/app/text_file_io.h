#pragma once
// The window's side of the one file reader and writer of the text layer: file names as QString.

#include <QString>
#include <cstdint>
#include <string_view>

#include "text/files.h"

namespace korvane {

using ReadFailure = text::ReadFailure;
using ReadFileResult = text::FileRead;

// Reads a regular file whole when it holds at most `limit` bytes; a longer file reports its length
// only. Devices, FIFOs and directories are refused before anything is read from them.
ReadFileResult ReadFileBytes(const QString& path, std::int64_t limit);

// Replaces (or creates) the file `path` with `bytes`, whole or not at all (text::WriteFile): a
// target that is not a regular file, or is marked read-only, is refused.
bool WriteFileAtomically(const QString& path, std::string_view bytes);

}  // namespace korvane
