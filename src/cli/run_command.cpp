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

#include "analysis/analysis.h"
#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/json_text.h"
#include "cli/plot_output.h"
#include "methods/application_title.h"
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
    // The NUL byte is looked for only after decoding has failed, to give the more exact reason.
    error = bytes.find('\0') != std::string::npos ? source + " holds a NUL byte; it is not a text file"
                                                  : source + " is neither UTF-8 nor GBK text";
    return std::nullopt;
}

// The table of the run, from the file or else from standard input, decoded; nothing when it cannot be
// had, which is then reported.
std::optional<std::string> ReadTable(const RunArguments& args) {
    std::string error;
    const std::optional<std::string> bytes = ReadInput(args.inputFile, error);
    std::optional<std::string> input;
    if (bytes) {
        input = DecodeTableText(*bytes, args.inputFile ? "'" + *args.inputFile + "'" : "the input", error);
    }
    if (!input) InputError(error);
    return input;
}

// The picture of --plot, and how many boxes the run had shown when it showed the plot window.
struct PlotCapture {
    std::optional<PlotOutput> rendered;
    std::size_t boxesBefore = 0;
};

// The run's boxes on standard error: OK boxes as "title: text", so a refusal explains itself, with the
// plot window's own box in its place when the drawing stopped; then the answers left unused.
void ReportBoxes(const ScriptedContext& run, const PlotCapture& plot) {
    const std::vector<BoxRecord>& boxes = run.Transcript();
    for (std::size_t i = 0; i <= boxes.size(); ++i) {
        if (plot.rendered && plot.rendered->Stopped() && plot.boxesBefore == i) {
            std::cerr << kApplicationTitle << ": " << plot.rendered->drawing->message << '\n';
        }
        if (i == boxes.size()) break;
        const BoxRecord& box = boxes[i];
        if (box.kind == BoxKind::Message) std::cerr << box.title << ": " << box.prompt << '\n';
        if (box.unclear) {
            std::cerr << "korvane-cli run: an answer to \"" << box.prompt
                      << "\" was neither yes nor no; taken as no\n";
        }
    }
    if (run.AnswersLeft() > 0) {
        std::cerr << "korvane-cli run: " << run.AnswersLeft() << " answer(s) left unused\n";
    }
}

// Writes everything the run writes on standard output, once the run has ended: the result text and the
// analysis block, or the JSON object. The plain result text (megabytes for a long formula) is written
// as it stands.
void WriteResultOutput(const RunArguments& args, const ScriptedContext& run, const PlotCapture& plot,
                       const std::optional<AnalysisReport>& report) {
    const bool block = report && !args.json;
    if (!block && !args.lf && !args.json) {
        WriteOut(run.ResultText());
        return;
    }
    std::string text = run.ResultText();
    // The block stands apart from the result text by an empty line, as the paragraphs of that text do.
    if (block) text += "\r\n" + AnalysisReportText(*report);
    if (args.lf) text = text::CrLfToLf(text);
    if (!args.json) {
        WriteOut(text);
        return;
    }
    std::optional<Json> drawing;
    if (args.plotFile) drawing = plot.rendered ? DrawingJson(plot.rendered->drawing) : Json();
    std::optional<Json> analysis;
    if (args.Examines()) analysis = report ? AnalysisJson(*report) : Json();
    WriteOut(RunJsonText(text, run, drawing, analysis) + "\n");
}

// The exit status of a run whose output is written, with what kept the picture or the analysis from
// being made on standard error.
int Status(const RunArguments& args, const ScriptedContext& run, const PlotCapture& plot, bool examined) {
    if (args.plotFile && !plot.rendered) {
        std::cerr << "korvane-cli run: no plot was requested; " << *args.plotFile << " not written\n";
    } else if (args.plotFile && !plot.rendered->written) {
        std::cerr << "korvane-cli run: " << *args.plotFile << " not written: " << plot.rendered->error
                  << '\n';
        return 2;
    }
    if (args.Examines() && !examined) {
        std::cerr << "korvane-cli run: the method wrote no result, so --at, --integral and --residuals have "
                     "nothing to examine\n";
        return 1;
    }
    return run.Refused() ? 1 : 0;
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
    std::optional<std::string> input = ReadTable(args);
    if (!input) return 2;

    ScriptedContext run(std::move(*input), args.answers);
    PlotCapture plot;
    if (args.plotFile) {
        run.SetPlotWindowHook([&](PlotRequest& request) {
            plot.boxesBefore = run.Transcript().size();
            plot.rendered = RenderPlot(request, *args.plotFile);
        });
    }
    method->run(run);
    std::optional<AnalysisReport> report;
    if (args.Examines() && run.Result()) report = Analyse(*run.Result(), args.analysis);

    ReportBoxes(run, plot);
    WriteResultOutput(args, run, plot, report);
    return Status(args, run, plot, report.has_value());
}

}  // namespace korvane::cli
