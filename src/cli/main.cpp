// korvane-cli: every method and the formula evaluator from the command line.

#include <cstdio>
#include <string>
#include <string_view>

#include "cli/cli_io.h"
#include "cli/commands.h"

namespace {

constexpr const char* kUsage =
    "usage: korvane-cli methods\n"
    "       korvane-cli eval [--x X] [--] FORMULA\n"
    "       korvane-cli sample [--] FORMULA FROM TO COUNT\n"
    "       korvane-cli run METHOD [--input FILE] [--answer TEXT | --cancel]... [--json] [--plot OUT.png] "
    "[--lf]\n";

struct Subcommand {
    std::string_view name;
    int (*run)(const korvane::cli::Arguments&);
};

constexpr Subcommand kSubcommands[] = {
    {"eval", korvane::cli::EvalCommand},
    {"sample", korvane::cli::SampleCommand},
    {"methods", korvane::cli::MethodsCommand},
    {"run", korvane::cli::RunCommand},
};

}  // namespace

int main(int argc, char** argv) {
    korvane::cli::PrepareProcess();
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        std::fputs(kUsage, stdout);
        return korvane::cli::FinishOutput(0);
    }
    korvane::cli::Arguments args(argv + 2, argv + argc);
    for (const auto& sub : kSubcommands) {
        if (sub.name == name) return korvane::cli::FinishOutput(sub.run(args));
    }
    std::fprintf(stderr, "korvane-cli: unknown command '%s'\n%s", argv[1], kUsage);
    return 2;
}
