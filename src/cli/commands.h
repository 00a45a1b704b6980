#pragma once
// The subcommands of korvane-cli, each given its arguments as the command line read them. Each returns
// the exit status: 0 done, 1 the method refused its table, 2 bad usage or a failed read or write.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"
#include "methods/scripted_context.h"

namespace korvane::cli {

// eval [--x X] [--] FORMULA and sample [--] FORMULA FROM TO COUNT.
struct FormulaArguments {
    std::optional<std::string> x;       // the text of --x, the last one given
    std::vector<std::string> operands;  // the arguments after the options
};

// run METHOD and its options, which may stand before or after METHOD.
struct RunArguments {
    std::vector<std::string> operands;  // METHOD, and whatever else is no option
    std::optional<std::string> inputFile;
    std::vector<ScriptedAnswer> answers;  // --answer and --cancel in their order
    bool json = false;
    bool lf = false;
    std::optional<std::string> plotFile;
    AnalysisRequest analysis;  // --at, --integral and --residuals

    // Whether the result is to be examined (any of --at, --integral, --residuals given).
    bool Examines() const {
        return !analysis.at.empty() || !analysis.integrals.empty() || analysis.residuals;
    }
};

int EvalCommand(const FormulaArguments& args);
int SampleCommand(const FormulaArguments& args);
int MethodsCommand();
int RunCommand(const RunArguments& args);

// Writes "korvane-cli COMMAND: MESSAGE" and the command's usage line to standard error; returns 2.
int UsageError(std::string_view command, std::string_view message);

}  // namespace korvane::cli
