#pragma once
// The usage lines and the --help text of korvane-cli, written from the definition of its command line
// (the commands' and options' descriptions) and from the method registry.

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>

namespace korvane::cli {

// The usage lines of every command, as written after a command that does not exist.
std::string UsageText();

// The usage line of one command ("usage: korvane-cli eval [--x X] [--] FORMULA\n").
std::string CommandUsage(std::string_view command);

// The whole of --help: the usage lines, the commands, the methods, the options of app and its
// subcommands, the exit statuses and the examples.
std::string HelpText(const CLI::App& app);

}  // namespace korvane::cli
