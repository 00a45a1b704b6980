// `korvane-cli run` in-process on any table with any arguments and scripted answers. The exit
// status is 0, 1 or 2; with --json standard output is one valid JSON document (nothing at all is
// allowed after bad usage), whose text has CR LF line ends; without it the result text has CR LF
// line ends, or none but LF with --lf.
//
// Input: the table, then after each NUL one argument: its first byte picks the kind (a method's CLI
// or menu item name, --answer with the rest as its text, --cancel, --json, --lf, --plot to a file of
// the scratch folder, --input of the table as a file there, or the rest as it stands when it names
// no folder and spells none of those options). The scratch folder is emptied after every run.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "fuzz_checks.h"
#include "methods/registry.h"

namespace {

using korvane::fuzz::HasCrLfLineEnds;
using korvane::fuzz::Require;

struct Scratch {
    std::filesystem::path folder;
    int out = -1;  // standard output of the run, a memory file
    int in = -1;   // standard input of the run, a memory file
    int null = -1;

    void Empty() const {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
};

Scratch& TheScratch() {
    static Scratch scratch;
    return scratch;
}

// Options a free argument must not spell: those whose effect the fixed kinds control.
bool SpellsOption(std::string_view arg) {
    if (arg.starts_with("-") && !arg.starts_with("--")) return arg.size() > 1;
    if (!arg.starts_with("--") || arg == "--") return false;
    const std::string_view name = arg.substr(2, arg.find('=') - 2);
    for (std::string_view option : {"input", "plot", "json", "lf", "answer", "cancel", "help", "version"}) {
        if (!name.empty() && option.starts_with(name)) return true;
    }
    return false;
}

struct Invocation {
    std::vector<std::string> args;
    bool json = false;
    bool lf = false;
};

Invocation ArgumentsFrom(std::string_view rest, std::string_view table, const std::filesystem::path& folder) {
    Invocation call;
    const auto in = [&](const char* name) { return (folder / name).string(); };
    const auto methods = korvane::MethodRegistry();
    while (!rest.empty() && call.args.size() < 24) {
        const std::size_t next = rest.find('\0');
        std::string_view field = rest.substr(0, next);
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
        const unsigned kind = field.empty() ? 0 : static_cast<unsigned char>(field[0]) % 9;
        const std::string_view value = field.empty() ? field : field.substr(1);
        const auto& method =
            methods[(value.empty() ? 0 : static_cast<unsigned char>(value[0])) % methods.size()];
        switch (kind) {
            case 0:
                call.args.emplace_back(method.cliName);
                break;
            case 1:
                call.args.emplace_back(method.itemName);
                break;
            case 2:
                call.args.insert(call.args.end(), {"--answer", std::string(value)});
                break;
            case 3:
                call.args.emplace_back("--cancel");
                break;
            case 4:
                call.args.emplace_back("--json"), call.json = true;
                break;
            case 5:
                call.args.emplace_back("--lf"), call.lf = true;
                break;
            case 6:
                call.args.insert(call.args.end(), {"--plot", in(value.empty() ? "out.svg" : "out.png")});
                break;
            case 7: {
                std::ofstream(in("table.txt"), std::ios::binary) << table;
                call.args.insert(call.args.end(),
                                 {"--input", in(value.empty() ? "table.txt" : "missing.txt")});
                break;
            }
            default:
                if (value.find('/') == std::string_view::npos && !SpellsOption(value)) {
                    call.args.emplace_back(value);
                }
        }
    }
    return call;
}

// Runs the command with the table on standard input, standard error silenced; returns its status
// and puts its standard output into out.
int Run(const Scratch& s, const std::vector<std::string>& args, std::string_view table, std::string& out) {
    Require(::ftruncate(s.in, 0) == 0 &&
                ::pwrite(s.in, table.data(), table.size(), 0) == static_cast<ssize_t>(table.size()),
            "the scratch input cannot be written");
    ::lseek(s.in, 0, SEEK_SET);
    ::ftruncate(s.out, 0);
    ::lseek(s.out, 0, SEEK_SET);
    std::fflush(stderr);
    const int savedError = ::dup(STDERR_FILENO);
    ::dup2(s.null, STDERR_FILENO);
    std::vector<std::string> commandLine{"run"};
    commandLine.insert(commandLine.end(), args.begin(), args.end());
    const int status = korvane::cli::ExecuteCommandLine(commandLine).status;
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedError, STDERR_FILENO);
    ::close(savedError);
    out.resize(static_cast<std::size_t>(::lseek(s.out, 0, SEEK_END)));
    Require(::pread(s.out, out.data(), out.size(), 0) == static_cast<ssize_t>(out.size()),
            "the captured output cannot be read");
    return status;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Scratch& s = TheScratch();
    char name[] = "/tmp/korvane-fuzz-cli-XXXXXX";
    Require(::mkdtemp(name) != nullptr, "no scratch folder");
    s.folder = name;
    s.out = ::memfd_create("stdout", MFD_CLOEXEC);
    s.in = ::memfd_create("stdin", MFD_CLOEXEC);
    s.null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    Require(s.out >= 0 && s.in >= 0 && s.null >= 0, "no scratch streams");
    ::dup2(s.out, STDOUT_FILENO);
    ::dup2(s.in, STDIN_FILENO);
    std::atexit([] { std::filesystem::remove_all(TheScratch().folder); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Small tables only: the methods are meant to run in quadratic time on long ones.
    if (size > 4096) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.find('\0');
    const std::string_view table = bytes.substr(0, split);
    const Scratch& s = TheScratch();
    const Invocation call = ArgumentsFrom(
        split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1), table, s.folder);

    std::string out;
    const int status = Run(s, call.args, table, out);
    s.Empty();
    Require(status == 0 || status == 1 || status == 2, "the exit status is not 0, 1 or 2");
    if (call.json && (status != 2 || !out.empty())) {
        Require(out.ends_with('\n'), "the JSON document does not end its line");
        const nlohmann::json document = nlohmann::json::parse(out, nullptr, false);
        Require(!document.is_discarded() && document.is_object(), "--json printed no single JSON object");
        Require(document.contains("text") && document["text"].is_string(), "the JSON document has no text");
        const std::string text = document["text"];
        Require(call.lf ? text.find('\r') == std::string::npos : HasCrLfLineEnds(text),
                "the JSON text has the wrong line ends");
    } else if (!call.json) {
        Require(call.lf ? out.find('\r') == std::string::npos : HasCrLfLineEnds(out),
                "the result text has the wrong line ends");
    }
    return 0;
}
