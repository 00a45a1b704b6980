#pragma once
// The size limits that the window and the command line share.

#include <cstddef>

namespace korvane {

// A table file (or the CLI's standard input) of this many bytes or more is refused: far more than
// any table a method accepts, small enough to read whole.
inline constexpr std::size_t kInputLimit = std::size_t{64} * 1024 * 1024;

}  // namespace korvane
