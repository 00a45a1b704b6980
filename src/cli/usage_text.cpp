#include "cli/usage_text.h"

#include <algorithm>
#include <string>
#include <vector>

#include "methods/registry.h"

namespace korvane::cli {

namespace {

// What each command takes, in the order of the usage lines; the parts of a long synopsis go on lines of
// their own in the usage of every command and are joined on the usage line of the command itself.
struct Synopsis {
    std::string_view command;
    std::vector<std::string_view> parts;
};

const std::vector<Synopsis>& Synopses() {
    static const std::vector<Synopsis> synopses = {
        {"methods", {"methods"}},
        {"eval", {"eval [--x X] [--] FORMULA"}},
        {"sample", {"sample [--] FORMULA FROM TO COUNT"}},
        {"run",
         {"run METHOD [--input FILE] [--answer TEXT | --cancel]... [--json]",
          "[--plot OUT.png|OUT.svg] [--lf]", "[--at X]... [--integral A B]... [--residuals]"}},
    };
    return synopses;
}

constexpr std::string_view kProgram = "korvane-cli ";
constexpr std::size_t kHelpWidth = 100;

// A description's later lines indented to the column of its first.
std::string Indented(const std::string& text, std::size_t column) {
    std::string out;
    for (const char c : text) {
        out += c;
        if (c == '\n') out.append(column, ' ');
    }
    return out;
}

// One entry of a two-column list: the name padded to width, then the description; a name too long for
// the column has the description on the next line.
std::string Entry(std::string name, const std::string& description, std::size_t width) {
    name +=
        name.size() + 2 > width ? "\n" + std::string(width + 2, ' ') : std::string(width - name.size(), ' ');
    return "  " + name + Indented(description, width + 2) + "\n";
}

// The words joined by blanks, a line broken before a word that would pass the help's width.
std::string Wrapped(const std::vector<std::string>& words) {
    std::string out;
    std::size_t lineStart = 0;
    for (const std::string& word : words) {
        if (out.size() > lineStart && out.size() - lineStart + 1 + word.size() > kHelpWidth) {
            out += '\n';
            lineStart = out.size();
        } else if (out.size() > lineStart) {
            out += ' ';
        }
        out += word;
    }
    return out + "\n";
}

std::string MethodsParagraph() {
    std::vector<std::string> words = {"METHOD", "is", "a", "CLI", "name", "or", "a", "menu", "item", "name:"};
    const auto methods = MethodRegistry();
    for (std::size_t i = 0; i < methods.size(); ++i) {
        words.push_back(std::string(methods[i].cliName) + (i + 1 < methods.size() ? "," : "."));
    }
    return Wrapped(words);
}

std::string CommandsSection(const CLI::App& app) {
    std::string out = "Commands:\n";
    for (const CLI::App* command :
         app.get_subcommands([](const CLI::App* sub) { return !sub->get_group().empty(); })) {
        out += Entry(command->get_name(), command->get_description(), 10);
    }
    return out;
}

// An option as the list shows it: "-h, --help", "--input FILE".
std::string OptionName(const CLI::Option& option) {
    std::string name;
    for (const std::string& s : option.get_snames()) {
        name += "-" + s + ", ";
    }
    for (const std::string& l : option.get_lnames()) {
        name += "--" + l + ", ";
    }
    name.resize(name.size() - 2);
    if (option.get_type_size() != 0) name += " " + option.get_type_name();
    return name;
}

// The options of the commands, those of the command with most options first, then those of the
// program itself.
std::string OptionsSection(const CLI::App& app) {
    std::string out =
        "Options (those of run before or after METHOD, those of eval before the formula; -- ends them):\n";
    std::vector<const CLI::App*> owners = app.get_subcommands({});
    std::stable_sort(owners.begin(), owners.end(), [](const CLI::App* a, const CLI::App* b) {
        return a->get_options().size() > b->get_options().size();
    });
    owners.push_back(&app);
    for (const CLI::App* owner : owners) {
        for (const CLI::Option* option : owner->get_options()) {
            if (!option->get_positional()) out += Entry(OptionName(*option), option->get_description(), 15);
        }
    }
    return out;
}

}  // namespace

std::string UsageText() {
    std::string out = "usage: ";
    for (const Synopsis& synopsis : Synopses()) {
        if (out.size() > 7) out += "       ";
        out += std::string(kProgram) + std::string(synopsis.parts[0]);
        for (std::size_t i = 1; i < synopsis.parts.size(); ++i) {
            out += "\n" + std::string(27, ' ') + std::string(synopsis.parts[i]);
        }
        out += '\n';
    }
    return out + "       " + std::string(kProgram) + "--help | --version\n";
}

std::string CommandUsage(std::string_view command) {
    std::string out = "usage: " + std::string(kProgram);
    for (const Synopsis& synopsis : Synopses()) {
        if (synopsis.command != command) continue;
        for (std::size_t i = 0; i < synopsis.parts.size(); ++i) {
            out += (i > 0 ? " " : "") + std::string(synopsis.parts[i]);
        }
    }
    return out + "\n";
}

std::string HelpText(const CLI::App& app) {
    return UsageText() +
           "\n"
           "Runs the interpolation and curve-fitting methods of Korvane and its formula evaluator\n"
           "without a window.\n"
           "\n" +
           CommandsSection(app) + "\n" + MethodsParagraph() + "\n" + OptionsSection(app) +
           "\n"
           "Exit status:\n"
           "  0  the command ran; for run, the method ended normally\n"
           "  1  the method refused the table (its message is on standard error) or, asked to examine\n"
           "     the result, wrote none\n"
           "  2  bad usage, an unreadable table, a plot that could not be drawn or written, or a failure\n"
           "     such as a shortage of memory\n"
           "\n"
           "Examples:\n"
           "  printf '1 2 3\\n1 4 9\\n' | korvane-cli run lagrange --answer 4 --answer no\n"
           "  korvane-cli eval --x 2 -- '-x^2'\n"
           "  korvane-cli methods\n";
}

}  // namespace korvane::cli
