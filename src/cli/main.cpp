// korvane-cli: every method and the formula evaluator from the command line.

#include <cstdio>
#include <string>
#include <string_view>

#include "build_config.h"
#include "cli/cli_io.h"
#include "cli/commands.h"

namespace {

// Goes to standard error with status 2 when the command is missing or unknown, and to standard
// output ahead of kHelp when help is asked for, so kHelp does not repeat it.
constexpr const char* kUsage =
    "usage: korvane-cli methods\n"
    "       korvane-cli eval [--x X] [--] FORMULA\n"
    "       korvane-cli sample [--] FORMULA FROM TO COUNT\n"
    "       korvane-cli run METHOD [--input FILE] [--answer TEXT | --cancel]... [--json]\n"
    "                           [--plot OUT.png|OUT.svg] [--lf]\n"
    "       korvane-cli --help | --version\n";

// The rest of --help: what the manual page korvane-cli(1) says, in short.
constexpr const char* kHelp =
    "\n"
    "Runs the interpolation and curve-fitting methods of Korvane and its formula evaluator\n"
    "without a window.\n"
    "\n"
    "Commands:\n"
    "  methods   list the methods: CLI name, menu item name, caption (tab-separated)\n"
    "  eval      normalise FORMULA and evaluate it at X (default 0); print the value, the number of\n"
    "            reduction steps and the normalised formula (tab-separated)\n"
    "  sample    print COUNT values of FORMULA at evenly spaced x from FROM to TO, one per line\n"
    "  run       run METHOD on the table read from FILE or else from standard input and print the result\n"
    "            text (UTF-8, CR LF line ends); OK-only message boxes go to standard error as title: text\n"
    "\n"
    "METHOD is a CLI name or a menu item name: linear, parabola, piecewise-linear, piecewise-parabola,\n"
    "lagrange, newton, newton-forward, newton-backward, hermite, spline-slopes-d1, spline-slopes-d2,\n"
    "spline-moments-d1, spline-moments-d2, least-squares.\n"
    "\n"
    "Options (those of run before or after METHOD, those of eval before the formula; -- ends them):\n"
    "  --input FILE   read the table from FILE (UTF-8 or GBK text) instead of standard input\n"
    "  --answer TEXT  type TEXT into the next input box; for a yes/no question, answer yes or no\n"
    "  --cancel       cancel the next input box; when the answers run out, an input box is cancelled\n"
    "                 and a question is answered no\n"
    "  --json         print one JSON object instead: text, boxes, plot and, with --plot, drawing\n"
    "  --plot OUT     draw the requested plot into OUT (a .png or .svg file) as the plot window would\n"
    "  --lf           end the lines of the result text in LF instead of CR LF\n"
    "  --x X          for eval: the value of x, a decimal number (default 0)\n"
    "  -h, --help     print this summary and exit\n"
    "  --version      print the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  the command ran; for run, the method ended normally\n"
    "  1  the method refused the table (its message is on standard error)\n"
    "  2  bad usage, an unreadable table or a plot file that could not be written\n"
    "\n"
    "Examples:\n"
    "  printf '1 2 3\\n1 4 9\\n' | korvane-cli run lagrange --answer 4 --answer no\n"
    "  korvane-cli eval --x 2 -- '-x^2'\n"
    "  korvane-cli methods\n";

// run receives the arguments after the command name, and its return value is the status main hands
// to FinishOutput.
struct Subcommand {
    std::string_view name;
    int (*run)(const korvane::cli::Arguments&);
};

// Searched in order by exact name. A new command needs a row here and its lines in kUsage and
// kHelp; it cannot be called help, -h, --help or --version, since main tests those first and the
// row would not be reached.
constexpr Subcommand kSubcommands[] = {
    {"eval", korvane::cli::EvalCommand},
    {"sample", korvane::cli::SampleCommand},
    {"methods", korvane::cli::MethodsCommand},
    {"run", korvane::cli::RunCommand},
};

}  // namespace

// Picks the command from the first argument alone. Paths that write to standard output end in
// FinishOutput, while the two usage errors return 2 directly. In korvane-cli run --help the option
// is not caught here: it reaches RunCommand, which refuses it as unknown.
int main(int argc, char** argv) {
    korvane::cli::PrepareProcess();
    // Without a command argv[1] is a null pointer, from which a string_view cannot be built, so
    // this check has to come first.
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        korvane::cli::WriteOut(kUsage);
        korvane::cli::WriteOut(kHelp);
        return korvane::cli::FinishOutput(0);
    }
    if (name == "--version") {
        // KORVANE_VERSION has to be a string literal, since it is joined to its neighbours at
        // compile time.
        korvane::cli::WriteOut("korvane-cli " KORVANE_VERSION "\n");
        return korvane::cli::FinishOutput(0);
    }
    // With argc at least 2 the range is valid, though it may be empty: korvane-cli eval --x 2 x
    // has argc 5 and passes on three strings.
    korvane::cli::Arguments args(argv + 2, argv + argc);
    for (const auto& sub : kSubcommands) {
        if (sub.name == name) return korvane::cli::FinishOutput(sub.run(args));
    }
    std::fprintf(stderr, "korvane-cli: unknown command '%s'\n%s", argv[1], kUsage);
    return 2;
}
