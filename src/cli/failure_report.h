#pragma once
// What korvane-cli does when a command fails in a way no command reports itself: a memory shortage or
// any other exception that escapes it.

#include <functional>

namespace korvane::cli {

// Runs the command and returns its exit status. A std::bad_alloc that escapes it is reported as
// "korvane-cli: out of memory" on standard error, any other exception by its text the same way, and
// the status is then 2.
int ReportingFailures(const std::function<int()>& command);

}  // namespace korvane::cli
