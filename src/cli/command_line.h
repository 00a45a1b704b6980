#pragma once
// korvane-cli's command line: one CLI::App with the subcommands, which reads the arguments, writes the
// usage and help texts and runs the command named.

#include <string>
#include <vector>

namespace korvane::cli {

// Runs the command the arguments (those after the program's name) name and returns the exit status.
int RunCommandLine(const std::vector<std::string>& args);

}  // namespace korvane::cli
