// korvane-cli eval and sample: the formula evaluator from the command line.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "formula/compiled_formula.h"
#include "formula/evaluator.h"
#include "formula/number_text.h"

namespace korvane::cli {

namespace {

constexpr long kMaxSampleCount = 1'000'000;

int UsageError(const char* command, const std::string& message) {
    std::fprintf(stderr, "korvane-cli %s: %s\n", command, message.c_str());
    if (std::string_view(command) == "eval") {
        std::fputs("usage: korvane-cli eval [--x X] [--] FORMULA\n", stderr);
    } else {
        std::fputs("usage: korvane-cli sample [--] FORMULA FROM TO COUNT\n", stderr);
    }
    return 2;
}

// A plain decimal number: optional sign, digits with at most one point, optional exponent.
bool IsPlainDecimal(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
        }
        if (i == start) {
            return false;
        }
    }
    return i == text.size();
}

// Reads a finite decimal number; false for anything else.
bool ReadDecimal(const std::string& text, double& value) {
    if (!IsPlainDecimal(text)) {
        return false;
    }
    errno = 0;
    value = std::strtod(text.c_str(), nullptr);
    return errno != ERANGE || std::fabs(value) < 1;
}

// Splits options from positional arguments: options come first, "--" ends them.
struct Parsed {
    std::string xText;
    bool hasX = false;
    Arguments positional;
    std::string error;
};

Parsed ParseArguments(const Arguments& args, bool allowX) {
    Parsed parsed;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (allowX && arg == "--x") {
            if (i + 1 >= args.size()) {
                parsed.error = "--x needs a value";
                return parsed;
            }
            parsed.xText = args[++i];
            parsed.hasX = true;
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-') {
            parsed.error = "unknown option '" + arg + "' (put -- before a formula that starts with -)";
            return parsed;
        }
        break;
    }
    parsed.positional.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    return parsed;
}

}  // namespace

int EvalCommand(const Arguments& args) {
    const Parsed parsed = ParseArguments(args, true);
    if (!parsed.error.empty()) {
        return UsageError("eval", parsed.error);
    }
    if (parsed.positional.size() != 1) {
        return UsageError("eval", "expected exactly one FORMULA");
    }
    double x = 0.0;
    if (parsed.hasX && !ReadDecimal(parsed.xText, x)) {
        return UsageError("eval", "X must be a finite decimal number, not '" + parsed.xText + "'");
    }
    std::string formula = parsed.positional[0];
    NormaliseFormula(formula);
    const Evaluation result = EvaluateFormula(formula, x);
    std::printf("%s\t%d\t%s\n", FormatNumber(result.value).c_str(), result.StepCount, formula.c_str());
    return 0;
}

int SampleCommand(const Arguments& args) {
    const Parsed parsed = ParseArguments(args, false);
    if (!parsed.error.empty()) {
        return UsageError("sample", parsed.error);
    }
    if (parsed.positional.size() != 4) {
        return UsageError("sample", "expected FORMULA FROM TO COUNT");
    }
    double from = 0.0;
    double to = 0.0;
    if (!ReadDecimal(parsed.positional[1], from)) {
        return UsageError("sample",
                          "FROM must be a finite decimal number, not '" + parsed.positional[1] + "'");
    }
    if (!ReadDecimal(parsed.positional[2], to)) {
        return UsageError("sample", "TO must be a finite decimal number, not '" + parsed.positional[2] + "'");
    }
    const std::string& countText = parsed.positional[3];
    const bool countDigits = !countText.empty() && countText.size() <= 9 &&
                             countText.find_first_not_of("0123456789") == std::string::npos;
    const long count = countDigits ? std::strtol(countText.c_str(), nullptr, 10) : 0;
    if (count < 1 || count > kMaxSampleCount) {
        return UsageError("sample", "COUNT must be a whole number from 1 to " +
                                        std::to_string(kMaxSampleCount) + ", not '" + countText + "'");
    }
    std::string formula = parsed.positional[0];
    NormaliseFormula(formula);
    const CompiledFormula compiled(formula);
    std::vector<double> xs(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) {
        xs[static_cast<std::size_t>(i)] =
            count == 1 ? from : from + static_cast<double>(i) * (to - from) / static_cast<double>(count - 1);
    }
    // Evaluated a block at a time: the batch keeps the flags once and takes several x per operation.
    constexpr std::size_t kBlock = 4096;
    std::vector<Evaluation> values;
    std::string out;
    for (std::size_t start = 0; start < xs.size(); start += kBlock) {
        const std::span<const double> block =
            std::span<const double>(xs).subspan(start, std::min(kBlock, xs.size() - start));
        values.resize(block.size());
        compiled.EvaluateMany(block, values);
        for (const Evaluation& value : values) {
            out += FormatNumber(value.value);
            out += '\n';
            if (out.size() > 1 << 16) {
                std::fwrite(out.data(), 1, out.size(), stdout);
                out.clear();
            }
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

}  // namespace korvane::cli
