// korvane-cli methods / run: the methods of the registry through a scripted context.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/json_text.h"
#include "cli/plot_output.h"
#include "methods/registry.h"
#include "methods/scripted_context.h"
#include "text/line_ends.h"
#include "text/text_file_encoding.h"

namespace korvane::cli {

namespace {

constexpr const char* kRunUsage =
    "usage: korvane-cli run METHOD [--input FILE] [--answer TEXT | --cancel]... [--json] "
    "[--plot OUT.png|OUT.svg] [--lf]\n";

// For mistakes in the arguments: the reason comes first, then the usage text, and the caller
// passes the 2 on as exit status.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "korvane-cli run: %s\n%s", message.c_str(), kRunUsage);
    return 2;
}

// The table cannot be had: the arguments were fine, so no usage text.
int InputError(const std::string& message) {
    std::fprintf(stderr, "korvane-cli run: %s\n", message.c_str());
    return 2;
}

// The table text, decoded by the rule of the window's Open: UTF-8 or GBK.
std::optional<std::string> DecodeTableText(const std::string& bytes, const std::string& source,
                                           std::string& error) {
    if (auto decoded = text::DecodeTextFile(bytes)) return std::move(decoded->text);
    // The NUL byte is looked for only after decoding has failed, to give the more exact reason.
    error = bytes.find('\0') != std::string::npos ? source + " holds a NUL byte; it is not a text file"
                                                  : source + " is neither UTF-8 nor GBK text";
    return std::nullopt;
}

// What the arguments ask for. answers keeps typed texts and cancellations in one list, in
// command-line order, because each is meant for the next box; an absent inputFile means standard
// input.
struct RunOptions {
    std::string method;
    std::optional<std::string> inputFile;
    std::vector<ScriptedAnswer> answers;
    bool json = false;
    bool lf = false;
    std::optional<std::string> plotFile;
};

// Options may stand before or after METHOD; "--" ends them.
std::optional<RunOptions> ParseRunOptions(const Arguments& args, std::string& error) {
    RunOptions options;
    bool optionsEnded = false;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the following argument whatever it looks like and moves i past it, so --answer -5
        // types -5 and --answer --cancel types the text --cancel. At the end of the list it sets
        // error instead.
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = std::string(name) + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        // An empty string and a lone - count as METHOD candidates, not as options.
        if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
            positional.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--input") {
            // A second --input is refused, whereas a repeated --plot replaces the earlier path.
            if (options.inputFile) {
                error = "--input given twice";
                return std::nullopt;
            }
            auto v = value("--input");
            if (!v) return std::nullopt;
            options.inputFile = *v;
        } else if (a == "--answer") {
            auto v = value("--answer");
            if (!v) return std::nullopt;
            options.answers.push_back(ScriptedAnswer::Typed(*v));
        } else if (a == "--cancel") {
            options.answers.push_back(ScriptedAnswer::Cancel());
        } else if (a == "--json") {
            options.json = true;
        } else if (a == "--lf") {
            options.lf = true;
        } else if (a == "--plot") {
            auto v = value("--plot");
            if (!v) return std::nullopt;
            options.plotFile = *v;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    if (positional.empty()) {
        error = "no METHOD given (korvane-cli methods lists them)";
        return std::nullopt;
    }
    if (positional.size() > 1) {
        error = "unexpected argument '" + positional[1] + "'";
        return std::nullopt;
    }
    options.method = positional[0];
    return options;
}

}  // namespace

int MethodsCommand(const Arguments& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "korvane-cli methods: unexpected argument '%s'\nusage: korvane-cli methods\n",
                     args[0].c_str());
        return 2;
    }
    std::string out;
    for (const MethodEntry& entry : MethodRegistry()) {
        out += std::string(entry.cliName) + '\t' + std::string(entry.itemName) + '\t' +
               std::string(entry.caption) + '\n';
    }
    WriteOut(out);
    return 0;
}

// Checks the arguments and the method name before reading any input, so a mistyped name does not
// wait on standard input. After the method has run, its messages go to standard error, the result
// to standard output, and the plot outcome is reported last. The status is 2 for a usage, input or
// plot failure, 1 for a refusal and 0 otherwise.
int RunCommand(const Arguments& args) {
    std::string error;
    const std::optional<RunOptions> options = ParseRunOptions(args, error);
    if (!options) return UsageError(error);
    const MethodEntry* method = FindMethod(options->method);
    if (!method) {
        return UsageError("unknown method '" + options->method + "' (korvane-cli methods lists them)");
    }

    const std::optional<std::string> bytes = ReadInput(options->inputFile, error);
    if (!bytes) return InputError(error);
    std::optional<std::string> input =
        DecodeTableText(*bytes, options->inputFile ? "'" + *options->inputFile + "'" : "the input", error);
    if (!input) return InputError(error);

    ScriptedContext run(std::move(*input), options->answers);
    // Stays empty unless the method requests a plot, which later tells a missing request from a
    // failed picture. A further request replaces the earlier outcome.
    std::optional<PlotOutput> rendered;
    if (options->plotFile) {
        // The hook holds references to rendered and options, so both must live as long as it can
        // be called.
        run.SetPlotWindowHook(
            [&](PlotRequest& request) { rendered = RenderPlot(request, *options->plotFile); });
    }

    // OK boxes go to stderr, so a refusal explains itself.
    method->run(run);
    for (const BoxRecord& box : run.Transcript()) {
        if (box.kind == BoxKind::Message) std::cerr << box.title << ": " << box.prompt << '\n';
        if (box.unclear) {
            std::cerr << "korvane-cli run: an answer to \"" << box.prompt
                      << "\" was neither yes nor no; taken as no\n";
        }
    }
    // Leftover answers are reported but do not change the exit status.
    if (run.AnswersLeft() > 0) {
        std::cerr << "korvane-cli run: " << run.AnswersLeft() << " answer(s) left unused\n";
    }

    // The conversion comes before the JSON branch, so --lf also affects the text inside the
    // object.
    const std::string shown = options->lf ? text::CrLfToLf(run.ResultText()) : run.ResultText();
    if (options->json) {
        std::optional<Json> drawing;
        // Without --plot the optional stays empty; with it but no request it holds a JSON null;
        // with a request it holds the drawing object, even if the picture could not be written.
        if (options->plotFile) drawing = rendered ? DrawingJson(rendered->drawing) : Json();
        WriteOut(RunJsonText(shown, run, drawing) + "\n");
    } else {
        WriteOut(shown);
    }

    // Comes after the output, so a failed picture changes the status but does not cost the result
    // text. A method that requested no plot gets a note and keeps its usual status.
    if (options->plotFile) {
        if (!rendered) {
            std::cerr << "korvane-cli run: no plot was requested; " << *options->plotFile << " not written\n";
        } else if (!rendered->written) {
            std::cerr << "korvane-cli run: " << *options->plotFile << " not written: " << rendered->error
                      << '\n';
            // Takes precedence over the 1 of a refusal.
            return 2;
        }
    }
    return run.Refused() ? 1 : 0;
}

}  // namespace korvane::cli
