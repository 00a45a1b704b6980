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

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "formula/compiled_formula.h"
#include "formula/evaluator.h"
#include "formula/number_text.h"

namespace korvane::cli {

namespace {

constexpr long kMaxSampleCount = 1'000'000;

// Reads a finite decimal number; false for anything else.
bool ReadDecimal(const std::string& text, double& value) {
    if (!IsPlainNumber(text)) {
        return false;
    }
    errno = 0;
    value = std::strtod(text.c_str(), nullptr);
    return errno != ERANGE || std::fabs(value) < 1;
}

// A decimal whole number (leading zeros allowed); -1 for anything else or for more than the largest
// sample count.
long ReadCount(std::string_view text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return -1;
    long count = 0;
    for (const char c : text) {
        count = count * 10 + (c - '0');
        if (count > kMaxSampleCount) return -1;
    }
    return count;
}

// Point i of count over from..to: from·(1 − t) + to·t with t = i/(count − 1). Exact at both ends, and
// never forms the width to − from, which overflows for ends of opposite sign near the largest
// doubles. The rounding of the two products can step just past an end; the point is held within.
double SamplePoint(double from, double to, long i, long count) {
    if (count == 1 || i == 0) return from;
    if (i == count - 1) return to;
    const double t = static_cast<double>(i) / static_cast<double>(count - 1);
    const double x = from * (1.0 - t) + to * t;
    return std::clamp(x, std::min(from, to), std::max(from, to));
}

}  // namespace

int EvalCommand(const FormulaArguments& args) {
    if (args.operands.size() != 1) {
        return UsageError("eval", "expected exactly one FORMULA");
    }
    double x = 0.0;
    if (args.x && !ReadDecimal(*args.x, x)) {
        return UsageError("eval", "X must be a finite decimal number, not '" + *args.x + "'");
    }
    std::string formula = args.operands[0];
    NormaliseFormula(formula);
    const Evaluation result = EvaluateFormula(formula, x);
    WriteOut(FormatNumber(result.value) + "\t" + std::to_string(result.StepCount) + "\t" + formula + "\n");
    return 0;
}

int SampleCommand(const FormulaArguments& args) {
    const std::vector<std::string>& operands = args.operands;
    if (operands.size() != 4) {
        return UsageError("sample", "expected FORMULA FROM TO COUNT");
    }
    double from = 0.0;
    double to = 0.0;
    if (!ReadDecimal(operands[1], from)) {
        return UsageError("sample", "FROM must be a finite decimal number, not '" + operands[1] + "'");
    }
    if (!ReadDecimal(operands[2], to)) {
        return UsageError("sample", "TO must be a finite decimal number, not '" + operands[2] + "'");
    }
    const std::string& countText = operands[3];
    const long count = ReadCount(countText);
    if (count < 1 || count > kMaxSampleCount) {
        return UsageError("sample", "COUNT must be a whole number from 1 to " +
                                        std::to_string(kMaxSampleCount) + ", not '" + countText + "'");
    }
    std::string formula = operands[0];
    NormaliseFormula(formula);
    const CompiledFormula compiled(formula);
    std::vector<double> xs(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) {
        xs[static_cast<std::size_t>(i)] = SamplePoint(from, to, i, count);
    }
    // Evaluated a block at a time: the batch keeps the flags once and takes several x per operation.
    constexpr std::size_t kBlock = 4096;
    std::vector<Evaluation> values;
    std::string out;
    for (std::size_t start = 0; start < xs.size() && !OutputFailed(); start += kBlock) {
        const std::span<const double> block =
            std::span<const double>(xs).subspan(start, std::min(kBlock, xs.size() - start));
        values.resize(block.size());
        compiled.EvaluateMany(block, values);
        for (const Evaluation& value : values) {
            out += FormatNumber(value.value);
            out += '\n';
        }
        if (out.size() > 1 << 16) {
            WriteOut(out);
            out.clear();
        }
    }
    WriteOut(out);
    return 0;
}

}  // namespace korvane::cli
