#pragma once
// The CLI's side of the operating system: standard output whose every write is checked, the table
// input with its size cap, and files written whole or not at all.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/size_limits.h"

namespace korvane::cli {

using korvane::kInputLimit;

// Called first in main: a write beyond the file-size limit then fails with EFBIG instead of ending
// the process, and closed standard streams are held by descriptors that refuse every transfer, so
// a file the command opens cannot take their place and receive its output. Large buffers go back to
// the system when freed.
void PrepareProcess();

// Appends to standard output. The first failure is remembered; later writes are dropped.
void WriteOut(std::string_view text);

// Whether a write to standard output has failed so far.
bool OutputFailed();

// Flushes and closes standard output. When a write, the flush or the close failed, says so on
// standard error and returns 2; otherwise returns status.
int FinishOutput(int status);

// All bytes of the file, or of standard input when there is no file, read by the text layer's one
// reader (memory in proportion to the input). Nothing, with the reason in error, when it cannot be
// opened or read (a directory, a closed stream, a device that fails) or holds more than kInputLimit bytes.
std::optional<std::string> ReadInput(const std::optional<std::string>& file, std::string& error);

// Writes the bytes to path by the text layer's one writer (text::WriteFile): whole or not at all,
// mode and symbolic links kept. On failure the target is untouched and error says why (without
// naming the file). A target that is not a regular file (a device, a FIFO, a directory) or that
// nobody may write is refused.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace korvane::cli
