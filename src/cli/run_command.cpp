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

// The table cannot be had: the arguments were fine, so no usage text.
int InputError(const std::string& message) {
    std::fprintf(stderr, "korvane-cli run: %s\n", message.c_str());
    return 2;
}

// The table text, decoded by the rule of the window's Open: UTF-8 or GBK.
std::optional<std::string> DecodeTableText(const std::string& bytes, const std::string& source,
                                           std::string& error) {
    if (auto decoded = text::DecodeTextFile(bytes)) return std::move(decoded->text);
    error = bytes.find('\0') != std::string::npos ? source + " holds a NUL byte; it is not a text file"
                                                  : source + " is neither UTF-8 nor GBK text";
    return std::nullopt;
}

}  // namespace

int MethodsCommand() {
    std::string out;
    for (const MethodEntry& entry : MethodRegistry()) {
        out += std::string(entry.cliName) + '\t' + std::string(entry.itemName) + '\t' +
               std::string(entry.caption) + '\n';
    }
    WriteOut(out);
    return 0;
}

int RunCommand(const RunArguments& args) {
    if (args.operands.empty()) return UsageError("run", "no METHOD given (korvane-cli methods lists them)");
    if (args.operands.size() > 1) return UsageError("run", "unexpected argument '" + args.operands[1] + "'");
    const std::string& name = args.operands[0];
    const MethodEntry* method = FindMethod(name);
    if (!method) return UsageError("run", "unknown method '" + name + "' (korvane-cli methods lists them)");
    std::string error;

    const std::optional<std::string> bytes = ReadInput(args.inputFile, error);
    if (!bytes) return InputError(error);
    std::optional<std::string> input =
        DecodeTableText(*bytes, args.inputFile ? "'" + *args.inputFile + "'" : "the input", error);
    if (!input) return InputError(error);

    ScriptedContext run(std::move(*input), args.answers);
    std::optional<PlotOutput> rendered;
    if (args.plotFile) {
        run.SetPlotWindowHook([&](PlotRequest& request) { rendered = RenderPlot(request, *args.plotFile); });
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
    if (run.AnswersLeft() > 0) {
        std::cerr << "korvane-cli run: " << run.AnswersLeft() << " answer(s) left unused\n";
    }

    const std::string shown = args.lf ? text::CrLfToLf(run.ResultText()) : run.ResultText();
    if (args.json) {
        std::optional<Json> drawing;
        if (args.plotFile) drawing = rendered ? DrawingJson(rendered->drawing) : Json();
        WriteOut(RunJsonText(shown, run, drawing) + "\n");
    } else {
        WriteOut(shown);
    }

    if (args.plotFile) {
        if (!rendered) {
            std::cerr << "korvane-cli run: no plot was requested; " << *args.plotFile << " not written\n";
        } else if (!rendered->written) {
            std::cerr << "korvane-cli run: " << *args.plotFile << " not written: " << rendered->error << '\n';
            return 2;
        }
    }
    return run.Refused() ? 1 : 0;
}

}  // namespace korvane::cli
