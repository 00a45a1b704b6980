/*
 * Turns whatever exception escapes a command into one line on standard error and status 2; a
 * command that returns keeps its own status.
 */
#include "cli/failure_report.h"

#include <cstdio>
#include <exception>
#include <new>

namespace korvane::cli {

namespace {

// Written without allocating: memory may be short.
int Failed(const char* reason) {
    std::fputs("korvane-cli: ", stderr);
    std::fputs(reason, stderr);
    std::fputc('\n', stderr);
    return 2;
}

}  // namespace

int ReportingFailures(const std::function<int()>& command) {
    try {
        return command();
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base, whose handler would otherwise take it.
        return Failed("out of memory");
    } catch (const std::exception& failure) {
        return Failed(failure.what());
    } catch (...) {
        return Failed("unexpected failure");
    }
}

}  // namespace korvane::cli
