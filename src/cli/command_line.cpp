#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "build_config.h"
#include "cli/argument_list.h"
#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/usage_text.h"
#include "formula/evaluator.h"

namespace korvane::cli {

namespace {

// Thrown while the arguments are read: a usage fault of the command being read, or a request for the
// help or the version.
struct UsageFault {
    std::string message;
};
struct HelpAsked {};
struct VersionAsked {};

// Everything the commands were given.
struct Parsed {
    FormulaArguments formula;
    RunArguments run;
};

// The arguments of a command that are no options: all of them, however many, in order. Its appetite
// is never met, so CLI11 keeps "--" with the command instead of handing the rest back to the program.
CLI::Option* AddOperands(CLI::App& command) {
    return command.add_option("operands")
        ->expected(std::numeric_limits<int>::max())
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

std::vector<std::string> Operands(const CLI::App& command, const ArgumentList& list) {
    std::vector<std::string> out;
    for (const std::string& given : command.get_option("operands")->results()) {
        out.push_back(list.Original(given));
    }
    return out;
}

// An option that takes one value, each occurrence handled as it is read.
CLI::Option* AddValue(CLI::App& command, const std::string& name, const std::string& type,
                      const std::string& description, const ArgumentList& list,
                      const std::function<void(const std::string&)>& take) {
    return command
        .add_option_function<std::string>(
            name, [&list, take](const std::string& given) { take(list.Original(given)); }, description)
        ->type_name(type)
        ->trigger_on_parse();
}

CLI::Option* AddFlag(CLI::App& command, const std::string& name, const std::string& description,
                     std::function<void()> take) {
    return command.add_flag_callback(name, std::move(take), description)->trigger_on_parse();
}

// A subcommand and what runs it once its arguments are read.
struct Command {
    CLI::App* app;
    std::string unknownOptionHint;  // after "unknown option 'X'"
    std::function<int()> run;
};

Command AddMethods(CLI::App& app, const ArgumentList& list) {
    CLI::App* methods =
        app.add_subcommand("methods", "list the methods: CLI name, menu item name, caption (tab-separated)");
    methods->preparse_callback([&list](std::size_t left) {
        if (left > 0) throw UsageFault{"unexpected argument '" + list[list.size() - left] + "'"};
    });
    return {methods, "", [] { return MethodsCommand(); }};
}

// eval and sample: options first, the first other argument (or "--") ends them.
CLI::App* AddFormulaCommand(CLI::App& app, const std::string& name, const std::string& description) {
    CLI::App* command = app.add_subcommand(name, description);
    command->allow_extras()->positionals_at_end();
    return command;
}

constexpr const char* kFormulaHint = " (put -- before a formula that starts with -)";

Command AddEval(CLI::App& app, Parsed& parsed, const ArgumentList& list) {
    CLI::App* eval =
        AddFormulaCommand(app, "eval",
                          "normalise FORMULA and evaluate it at X (default 0); print the value, the "
                          "number of\nreduction steps and the normalised formula (tab-separated)");
    FormulaArguments& f = parsed.formula;
    AddValue(*eval, "--x", "X", "for eval: the value of x, a decimal number (default 0)", list,
             [&f](const std::string& x) { f.x = x; });
    AddOperands(*eval);
    return {eval, kFormulaHint, [eval, &f, &list] {
                f.operands = Operands(*eval, list);
                return EvalCommand(f);
            }};
}

Command AddSample(CLI::App& app, Parsed& parsed, const ArgumentList& list) {
    CLI::App* sample = AddFormulaCommand(
        app, "sample", "print COUNT values of FORMULA at evenly spaced x from FROM to TO, one per line");
    AddOperands(*sample);
    FormulaArguments& f = parsed.formula;
    return {sample, kFormulaHint, [sample, &f, &list] {
                f.operands = Operands(*sample, list);
                return SampleCommand(f);
            }};
}

constexpr const char* kInputTwice = "--input given twice";

void AddRunOptions(CLI::App& run, RunArguments& r, const ArgumentList& list) {
    AddValue(run, "--input", "FILE", "read the table from FILE (UTF-8 or GBK text) instead of standard input",
             list, [&r](const std::string& file) {
                 if (r.inputFile) throw UsageFault{kInputTwice};
                 r.inputFile = file;
             });
    AddValue(run, "--answer", "TEXT",
             "type TEXT into the next input box; for a yes/no question, answer yes or no", list,
             [&r](const std::string& text) { r.answers.push_back(ScriptedAnswer::Typed(text)); });
    AddFlag(
        run, "--cancel",
        "cancel the next input box; when the answers run out, an input box is cancelled\nand a question is "
        "answered no",
        [&r] { r.answers.push_back(ScriptedAnswer::Cancel()); });
    AddFlag(run, "--json",
            "print one JSON object instead: text, boxes, plot and, with --plot, drawing; with\n--at, "
            "--integral or --residuals also analysis",
            [&r] { r.json = true; });
    AddValue(run, "--plot", "OUT",
             "draw the requested plot into OUT (a .png or .svg file) as the plot window would", list,
             [&r](const std::string& file) { r.plotFile = file; });
    AddFlag(run, "--lf", "end the lines of the result text in LF instead of CR LF", [&r] { r.lf = true; });
}

// --at, --integral and --residuals: what to examine of the run's result. The numbers are read like the
// entries of a table.
void AddAnalysisOptions(CLI::App& run, AnalysisRequest& request, const ArgumentList& list) {
    AddValue(run, "--at", "X",
             "print the result's value and first and second derivatives at X (read like an entry\nof the "
             "table); may be given more than once",
             list, [&request](const std::string& x) { request.at.push_back(ReadNumber(x)); });
    using Ends = std::pair<std::string, std::string>;
    run.add_option_function<Ends>(
           "--integral",
           [&request, &list](const Ends& ends) {
               request.integrals.emplace_back(ReadNumber(list.Original(ends.first)),
                                              ReadNumber(list.Original(ends.second)));
           },
           "print the integral of the result from A to B; may be given more than once")
        ->type_name("A B")
        ->trigger_on_parse();
    AddFlag(run, "--residuals", "print the residual at every node and, for least squares, the fit statistics",
            [&request] { request.residuals = true; });
}

Command AddRun(CLI::App& app, Parsed& parsed, const ArgumentList& list) {
    CLI::App* run =
        app.add_subcommand("run",
                           "run METHOD on the table read from FILE or else from standard input and print "
                           "the result\ntext (UTF-8, CR LF line ends); OK-only message boxes go to "
                           "standard error as title: text");
    run->allow_extras();
    RunArguments& r = parsed.run;
    AddRunOptions(*run, r, list);
    AddAnalysisOptions(*run, r.analysis, list);
    AddOperands(*run);
    return {run, "", [run, &r, &list] {
                r.operands = Operands(*run, list);
                return RunCommand(r);
            }};
}

// The program's own options, --help and --version, and the word help.
void AddProgramOptions(CLI::App& app) {
    app.add_subcommand("help")->group("")->preparse_callback([](std::size_t) { throw HelpAsked{}; });
    AddFlag(app, "-h,--help", "print this summary and exit", [] { throw HelpAsked{}; });
    AddFlag(app, "--version", "print the version and exit", [] { throw VersionAsked{}; });
}

// The first argument the command took for an option of its own but has not.
std::optional<std::string> UnknownOption(const CLI::App& command, const ArgumentList& list) {
    for (const std::string& given : command.remaining()) {
        if (given != "--") return list.Original(given);
    }
    return std::nullopt;
}

// CLI11's complaint that the values of the command's option are missing, as "NAME needs a value" (or
// "two values"). A second --input is refused before its value is looked for.
std::string MissingValue(const CLI::App& command, const CLI::ArgumentMismatch& mismatch,
                         const Parsed& parsed) {
    const std::string what = mismatch.what();
    const std::string name = what.substr(0, what.find(':'));
    if (name == "--input" && parsed.run.inputFile) return kInputTwice;
    const CLI::Option* option = command.get_option_no_throw(name);
    return name + (option && option->get_items_expected_min() == 2 ? " needs two values" : " needs a value");
}

// How the reading of the arguments ended: the help or the version asked for, or a fault of the command
// being read, which is reported once it is known which command that is.
struct Reading {
    bool help = false;
    bool version = false;
    std::optional<std::string> fault;
};

Reading Read(CLI::App& app, const ArgumentList& list, const Parsed& parsed) {
    Reading reading;
    try {
        std::vector<std::string> reversed = list.ForParser(app);
        app.parse(reversed);
    } catch (const HelpAsked&) {
        reading.help = true;
    } catch (const VersionAsked&) {
        reading.version = true;
    } catch (const UsageFault& usage) {
        reading.fault = usage.message;
    } catch (const CLI::ArgumentMismatch& mismatch) {
        // Only the commands' options take values.
        reading.fault = MissingValue(*app.get_subcommands().front(), mismatch, parsed);
    } catch (const CLI::ExtrasError&) {
        // Arguments the program itself did not take: the first names no command.
    }
    return reading;
}

}  // namespace

CommandOutcome ExecuteCommandLine(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fputs(UsageText().c_str(), stderr);
        return {2, false};
    }
    const ArgumentList list(args);
    Parsed parsed;
    CLI::App app("", "korvane-cli");
    app.set_help_flag();
    app.require_subcommand(0, 1);
    const std::vector<Command> commands = {AddMethods(app, list), AddEval(app, parsed, list),
                                           AddSample(app, parsed, list), AddRun(app, parsed, list)};
    AddProgramOptions(app);

    const Reading reading = Read(app, list, parsed);
    // Anything the program itself did not take means that the first argument names no command.
    if (!app.remaining().empty() || (!reading.help && !reading.version && app.get_subcommands().empty())) {
        std::fprintf(stderr, "korvane-cli: unknown command '%s'\n%s", args[0].c_str(), UsageText().c_str());
        return {2, false};
    }
    if (reading.help || reading.version) {
        WriteOut(reading.help ? HelpText(app) : "korvane-cli " KORVANE_VERSION "\n");
        return {0, true};
    }
    const CLI::App* named = app.get_subcommands().front();
    const auto command =
        std::find_if(commands.begin(), commands.end(), [named](const Command& c) { return c.app == named; });
    if (auto unknown = UnknownOption(*named, list)) {
        return {
            UsageError(named->get_name(), "unknown option '" + *unknown + "'" + command->unknownOptionHint),
            true};
    }
    if (reading.fault) return {UsageError(named->get_name(), *reading.fault), true};
    return {command->run(), true};
}

int RunCommandLine(const std::vector<std::string>& args) {
    const CommandOutcome outcome = ExecuteCommandLine(args);
    return outcome.finishOutput ? FinishOutput(outcome.status) : outcome.status;
}

int UsageError(std::string_view command, std::string_view message) {
    std::fprintf(stderr, "korvane-cli %.*s: %.*s\n%s", static_cast<int>(command.size()), command.data(),
                 static_cast<int>(message.size()), message.data(), CommandUsage(command).c_str());
    return 2;
}

}  // namespace korvane::cli
