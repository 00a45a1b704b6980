#pragma once
// korvane-cli's command line: one CLI::App with the subcommands, which reads the arguments, writes the
// usage and help texts and runs the command named.

#include <string>
#include <vector>

namespace korvane::cli {

// The exit status of a command, and whether standard output is still to be finished: flushed,
// closed and checked (a command line that names no command wrote nothing to it).
struct CommandOutcome {
    int status = 0;
    bool finishOutput = false;
};

// Runs the command the arguments (those after the program's name) name, leaving standard output
// open: what an in-process caller (the fuzz target) needs.
CommandOutcome ExecuteCommandLine(const std::vector<std::string>& args);

// ExecuteCommandLine, then standard output finished where it is due; returns the exit status.
int RunCommandLine(const std::vector<std::string>& args);

}  // namespace korvane::cli
