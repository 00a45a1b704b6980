#pragma once
// Runs the built korvane-cli as a shell would: arguments as given (no shell quoting), standard input
// and output from or to a file or closed, standard output and error captured.

#include <sys/resource.h>

#include <optional>
#include <string>
#include <vector>

#include "support/files.h"

namespace korvane::test {

// What the child's standard input or output is. Standard input is inherited by default, standard
// output captured into CliOutcome::out.
struct CliStream {
    enum Kind { Default, Closed, File } kind = Default;
    std::string path = {};
    static CliStream Close() { return {Closed, {}}; }
    static CliStream Of(std::string p) { return {File, std::move(p)}; }
};

struct CliCall {
    std::vector<std::string> args = {};
    CliStream in = {};
    CliStream out = {};
    std::optional<rlim_t> fileSizeLimit = {};
    std::optional<rlim_t> addressSpaceLimit = {};  // RLIMIT_AS, in bytes
    std::vector<std::string> environment = {};     // NAME=VALUE added to the child's
};

struct CliOutcome {
    int status = -1;  // exit status; -1 when the child did not exit normally
    int signal = 0;   // the signal that ended it, if one did
    std::string out;  // standard output, when it was captured
    std::string err;
};

// The korvane-cli of this build.
std::string CliPath();

// Runs korvane-cli in a child with SIGXFSZ at its default action, as a shell starts it.
CliOutcome RunCli(const CliCall& call);
inline CliOutcome RunCli(std::vector<std::string> args) {
    return RunCli(CliCall{.args = std::move(args)});
}

// The arguments joined by spaces, for failure messages.
std::string Joined(const std::vector<std::string>& args);

}  // namespace korvane::test
